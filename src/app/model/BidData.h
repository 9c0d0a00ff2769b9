#pragma once

#include "store/TApolloEnv.h"
#include "store/TOrvTable.h"

#include <memory>
#include <string>

namespace app {

// Names of the files in the data directory. Lookups ignore letter case (store/FilePath.h): the
// authority's programs write BID.DBF, Bid.dbf and Bid.CDX alike.
inline constexpr const char* kBidTableFile = "Bid.dbf";
inline constexpr const char* kBidDbfName = "BID.DBF";
inline constexpr const char* kBidIndexFile = "Bid.CDX";
inline constexpr const char* kBidMemName = "BID.MEM";
inline constexpr const char* kIndexKindCdxText = "CDX";

// Project types of CMN_TYPE.
inline constexpr const char* kProjectSingle = "1";
inline constexpr const char* kProjectCompound = "2";

// The application-wide state of a run: the engine environment, the data directory, the shared bid
// table and what the start-up read. The window owns one; bidctl makes its own.
struct BidData {
    // Declared first so that it outlives the table.
    std::unique_ptr<store::TApolloEnv> env;
    // Without a trailing separator (a root directory keeps its own).
    std::string dataDir;
    // The one table on BID.DBF that every part of the program shares.
    std::unique_ptr<store::TOrvTable> table;
    // CMN_TYPE: "1" single work, "2" compound works.
    std::string projectType;
    // The sub-work the work views show: one character or empty.
    std::string partCode;
    // True from window creation while the data is usable; gates the show sequence and the exit
    // question.
    bool started = false;
    // Rows of the statement grid and the row a view selects when it loads.
    int visibleRows = 21;
    int startRow = 1;
};

// 28 rows on screens wider than 1000 pixels, else 21.
int VisibleRowsFor(int screenWidth);

// The project header of BID.MEM as the window shows it; values are CP949 bytes as stored.
struct ProjectHeader {
    std::string desc; // CMN_DESC 공사명
    std::string type; // CMN_TYPE
    std::string mtno; // CMN_MTNO 관리번호
    std::string cdno; // CMN_CDNO 코드번호
    std::string auth; // CMN_AUTH 수요기관
    std::string name; // CMN_NAME 담당자
    std::string tel;  // CMN_TEL 연락처
    std::string comp; // CMN_COMP 회사명
};

// Reads the header variables one by one (ReadMemVar); missing ones are empty.
ProjectHeader ReadProjectHeader(const std::string& memPath);

} // namespace app
