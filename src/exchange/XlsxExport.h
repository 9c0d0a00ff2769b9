#pragma once

#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// The statement as an Excel workbook: a sheet "총괄집계" (compound projects) and one sheet per
// sub-work, the columns of the statement view with the 재료비/노무비/경비 unit prices and amounts,
// numbers as numbers, and a hidden key column (part:sequence) that lets prices come back.
namespace exchange {

// Texts of the sheets (UTF-8).
inline constexpr const char* kSummarySheet = "총괄집계";
inline constexpr const char* kSingleWorkSheet = "공사내역";
inline constexpr const char* kKeyHeader = "내역키";

// Header row of every sheet, in column order.
enum ExportColumn {
    ColName, ColSize, ColQty, ColUnit, ColPrice, ColAmount, ColRemark,
    ColMaterial, ColMaterialAmount, ColLabour, ColLabourAmount, ColExpense, ColExpenseAmount, ColKey,
    ExportColumnCount
};
extern const char* const kExportHeaders[ExportColumnCount];

// The rows above the header: 공사명, 관리번호, 수요기관 (UTF-8) and 총 공사 금액.
struct ExportProject {
    std::string projectName;
    std::string managementNo;
    std::string agency;
    long double totalAmount = 0;
    std::string projectType; // CMN_TYPE: "1" single work
};
// Read from BID.MEM; CP949 values become UTF-8 (an invalid byte shows as U+FFFD).
ExportProject ReadExportProject(const std::string& memPath);

// The key of a line: trimmed part, ":", sequence number ("U1:12", "U:3").
std::string LineKey(const std::string& part, long seq);
// Part and sequence from a key; false when the text is not a key.
bool ParseLineKey(const std::string& key, std::string& part, long& seq);

// Excel's sheet-name rules: no []:*?/\ (each becomes "_"), no apostrophe at either end, at most
// 31 characters (UTF-16 units), not empty, unique among `taken` regardless of letter case (a
// number in parentheses is added). The name returned is added to `taken`.
std::string SheetName(const std::string& wanted, std::vector<std::string>& taken);

// Writes the workbook to `path` (replaced as a whole, never half written). `parts`: the sub-works
// to write by part code ("1", "2", ...); empty for all. The table's filter, order and record pointer
// are restored. False with the error.
bool ExportWorkbook(store::TOrvTable& table, const ExportProject& project, const std::string& path,
                    const std::vector<std::string>& parts, std::string& error);

} // namespace exchange
