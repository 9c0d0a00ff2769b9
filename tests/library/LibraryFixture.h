#pragma once

// Libraries and projects for the price library tests: a fresh library on either back end, raw SQL
// beside the library's own connection, and sample projects priced in code.
#include "library/PriceLibrary.h"

#include "TempDir.h"

#include <map>
#include <string>
#include <vector>

namespace libtest {

// The back ends every library test runs against. The PostgreSQL cluster is the one the test
// command starts (tests/library/pg_cluster.sh); its state file is named by BID_TEST_PG_STATE.
std::string BackendName(library::Backend backend);

// True when the PostgreSQL cluster of the test command is available; false (the test is skipped)
// when the tests run outside ctest. Under ctest a missing cluster fails the test.
bool PostgresAvailable(std::string& socketDir);

// A fresh, empty library: an SQLite file in `dir`, or a new database in the test cluster.
library::LibraryConfig FreshLibrary(library::Backend backend, const TempDir& dir);

// Runs statements on the library through a connection of its own. Fails the test on an error.
void ExecRaw(const library::LibraryConfig& config, const std::vector<std::string>& statements);

// A sample project (compound, two sub-works) in `dir` with its own 공사명 and 관리번호.
void WriteProject(const std::string& dir, unsigned seed, const std::string& name, const std::string& mtno,
                  int lines = 80);

struct Priced {
    std::int64_t price = 0;
    std::int64_t material = 0;
    std::int64_t labour = 0;
    std::int64_t expense = 0;
};
// The price a priced project gives the key: the same for every line of the key, `offset` apart
// from project to project. Some keys are priced as 재/노/경 shares.
Priced PriceFor(const std::string& key, std::int64_t offset);

// Prices every line that can take a price as PriceFor says; returns the price of each key.
std::map<std::string, Priced> PriceProject(const std::string& dir, std::int64_t offset);

} // namespace libtest
