#pragma once

#include <string>

// A realistic project for demos, tests and benchmarks: BID.DBF and BID.MEM as a contracting
// authority hands them out (명칭, 규격, quantities and units filled in, price
// columns empty but for the fixed-price lines).
struct SampleOptions {
    int type = 2;          // "1" single work, "2" compound works
    int parts = 3;         // sub-works of a compound project
    int lines = 60;        // approximate number of lines in all
    unsigned seed = 1;
};

// Writes the two files into `directory` (created if missing). Refuses to overwrite an existing
// BID.DBF or BID.MEM. The same options give the same bytes.
bool WriteSampleProject(const std::string& directory, const SampleOptions& options, std::string& error);
