#pragma once

#include "store/DbfFile.h"
#include "store/TApolloEnv.h"

#include <memory>
#include <string>
#include <vector>

// BID.DBF: one record per line of the bid statement, and its index tag F_PS.
namespace store {

inline constexpr const char* F_SEQ = "F_SEQ";
inline constexpr const char* F_LVL = "F_LVL";
inline constexpr const char* F_NLVL = "F_NLVL";
inline constexpr const char* F_DES = "F_DES";
inline constexpr const char* F_SIZE = "F_SIZE";
inline constexpr const char* F_QQTY = "F_QQTY";
inline constexpr const char* F_TQTY = "F_TQTY";
inline constexpr const char* F_QUNIT = "F_QUNIT";
inline constexpr const char* F_PRIC = "F_PRIC";
inline constexpr const char* F_COST = "F_COST";
inline constexpr const char* F_BIGO = "F_BIGO";
inline constexpr const char* F_REMK = "F_REMK";
inline constexpr const char* F_CODE = "F_CODE";
inline constexpr const char* F_3SW = "F_3SW";
inline constexpr const char* F_MA0 = "F_MA0";
inline constexpr const char* F_LA0 = "F_LA0";
inline constexpr const char* F_EQ0 = "F_EQ0";
inline constexpr const char* F_MA = "F_MA";
inline constexpr const char* F_LA = "F_LA";
inline constexpr const char* F_EQ = "F_EQ";
inline constexpr const char* F_PART = "F_PART";

// The index tag that orders the lines by part and sequence number.
inline constexpr const char* kTagPS = "F_PS";
inline constexpr const char* kKeyPS = "F_PART + str(F_Seq,6)";

// Index kind number of the compound index, as CreateBidTable takes it.
inline constexpr int kIndexKindCdx = 2;

// Widths the application sets rather than the table layout: the description (명칭) and 규격
// widths, and the item code width, which starts at 12 and is 10 once the environment is set up.
struct BidFieldWidths {
    int des = 40;
    int size = 40;
    int code = 12;
};
BidFieldWidths& BidWidths();

// The 21 fields of the current layout, in order, with the widths above.
std::vector<DbfField> BidTableLayout();

// Creates <directory>/<baseName>.DBF with the 21 fields. An existing file is left untouched and is
// success. The new table is closed and has no index. Reports failure by its result only.
bool CreateBidTable(const std::string& directory, const std::string& baseName, int indexKind);

// Start-up of the engine: creates the one environment with Deleted and Exact on and sets the item
// code width to 10. The caller (the application) owns the environment.
std::unique_ptr<TApolloEnv> InitEnvironment();

} // namespace store
