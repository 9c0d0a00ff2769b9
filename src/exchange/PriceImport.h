#pragma once

#include "exchange/XlsxReader.h"
#include "statement/model/PriceMatch.h"

#include <string>
#include <vector>

// The prices a workbook offers, as rows for the review list. A sheet takes part when one of its
// first rows is a header naming a column 명칭, 공종명 or 품명 and a price column (단가, or 재료비
// 단가 / 노무비 단가 / 경비 단가); 규격 and 단위 are read when present, blanks in the header
// texts do not count. A workbook this program exported also has the key column 내역키: its rows
// name their line directly.
namespace exchange {

struct PriceRowsResult {
    std::vector<statement::SourceRow> rows;
    std::size_t sheetsRead = 0;
    // Faults that refuse the whole workbook (a text in a price cell, no sheet with a header): one
    // line each, UTF-8. Nothing is to be written when any is present.
    std::vector<std::string> errors;
};

PriceRowsResult ReadPriceRows(const XlsxWorkbook& book);

// The faults as one message: the first ten lines, then how many more.
std::string JoinErrors(const std::vector<std::string>& errors);

} // namespace exchange
