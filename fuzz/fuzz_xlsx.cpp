// Feeds arbitrary bytes, as an .xlsx file, to the workbook reader. Besides crashes, hangs and
// sanitizer findings it checks what every reader of the result relies on: rows ascending and
// within Excel's limits, the cells of a row ascending by column.
#include "exchange/XlsxReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    exchange::XlsxWorkbook book;
    std::string error;
    if (!exchange::ReadXlsxBytes(bytes, book, error)) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const exchange::XlsxSheet& sheet : book.sheets) {
        int previousRow = 0;
        for (const exchange::XlsxRow& row : sheet.rows) {
            if (row.number <= previousRow || row.number > 1048576)
                std::abort();
            previousRow = row.number;
            int previousColumn = -1;
            for (const exchange::XlsxCell& cell : row.cells) {
                if (cell.column <= previousColumn || cell.column >= 16384)
                    std::abort();
                previousColumn = cell.column;
                if (row.Cell(cell.column) != &cell)
                    std::abort();
            }
        }
    }
    return 0;
}
