#pragma once

#include "RecordingSink.h"
#include "store/MemFile.h"
#include "store/MessageSink.h"
#include "store/TApolloEnv.h"
#include "store/TOrvTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One line of a bid table built for a test. Unset numbers are 0 and unset texts blank.
struct BidLine {
    std::string part{};
    int seq = 0;
    std::string level{};
    double qqty = 0;
    double pric = 0;
    double tqty = 0;
    // Empty: linked as the start-up pass links them (the level of the next line of the same part,
    // the line's own level for the last line of a part).
    std::string nextLevel{};
    double ma0 = 0;
    double la0 = 0;
    double eq0 = 0;
    double cost = 0;
    std::string unit{};
    std::string fixed{}; // F_3SW
    double ma = 0;
    double la = 0;
    double eq = 0;
    std::string des{};  // empty: part ":" sequence
    std::string remk{}; // F_REMK; its 12th character marks an aggregation line
};


// A data directory with BID.DBF (the given lines, appended in order, so line i is record i + 1),
// its tag F_PS and BID.MEM, the table open exclusively as at start-up.
class BidTableTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Build(const std::vector<BidLine>& lines, const std::string& projectType = "1", const std::string& ipmt = "0");

    // Field values of line `index` of the lines built (moves the record pointer).
    double Number(std::size_t index, const char* field);
    std::string Text(std::size_t index, const char* field);
    // Puts the record pointer on line `index`.
    void GoLine(std::size_t index);

    std::string DbfPath() const { return m_dir.file("BID.DBF"); }
    std::string MemPath() const { return m_dir.file("BID.MEM"); }

    std::unique_ptr<store::TApolloEnv> m_env;
    RecordingSink m_sink;
    TempDir m_dir;
    store::TOrvTable m_table;
    std::string m_projectType;
};
