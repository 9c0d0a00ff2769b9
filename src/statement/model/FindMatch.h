#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Finding a work item (공종) by a piece of its name or 규격, blanks ignored on both sides, among the
// lines of the view on screen (the table's filter stays in force).
namespace statement {

// The find options file: section "FINDBID", key "fbid" gives the text the find dialog starts
// with. It sits in the root directory; tests name another file.
inline constexpr const char* kFindOptionPath = "/FindOption.INI";
std::string ReadFindDefault(const std::string& iniPath = kFindOptionPath);

// A line matches when the search text without blanks occurs in F_DES without blanks, or else in
// F_SIZE without blanks. Texts are CP949 bytes; a match starts on a character, never on the
// second byte of a two-byte character.
bool LineMatches(const std::string& des, const std::string& size, const std::string& search);

struct FoundLine {
    std::string des;  // F_DES as read (blank padded)
    std::string size; // F_SIZE as read
    std::uint32_t recno = 0;
};

// Whether any line of the table (from its first line, under its filter) matches.
bool AnyLineMatches(store::TOrvTable& table, const std::string& search);
// Every matching line in table order, once each.
std::vector<FoundLine> MatchingLines(store::TOrvTable& table, const std::string& search);

} // namespace statement
