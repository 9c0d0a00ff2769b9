#pragma once

#include <string>

namespace store {

// The global switches of the table engine. The engine environment component (TApolloEnv) sets
// them; every open table and every expression reads them when it acts, so a change applies at once.
struct EngineSettings {
    bool deleted = false;   // records marked deleted are skipped by navigation and counts
    bool exact = false;     // "=" on texts needs equal texts (trailing blanks aside)
    bool softSeek = false;  // a failed seek stays on the next greater key
    bool century = false;
    int epoch = 1900;
    int dateFormat = 99;    // ordinal of the date format; 99 is the system default
    int lockTimeout = 1;
    int memoBlockSize = 64;
    std::string shortDatePattern = "yyyy-MM-dd";
    char dateSeparator = '-';
};

EngineSettings& Engine();

} // namespace store
