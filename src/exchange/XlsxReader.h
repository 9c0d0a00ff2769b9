#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading the cells of an .xlsx workbook: the zip container through libzip, its XML parts through
// Qt's stream reader. Shared strings, inline strings, formula results, numbers and booleans are
// read with their cell references; styles, formulas and everything else are ignored. Damaged or
// unsupported files (an old .xls, a password-protected workbook, a truncated zip, broken XML) give
// an error text, never a crash.
namespace exchange {

struct XlsxCell {
    enum class Kind { Text, Number, Boolean, Error };
    int column = 0; // from 0 (A)
    Kind kind = Kind::Text;
    double number = 0;
    std::string text; // UTF-8: the text, or the value as written for other kinds
};

struct XlsxRow {
    int number = 0; // from 1, as Excel shows it
    std::vector<XlsxCell> cells; // by column, ascending
    const XlsxCell* Cell(int column) const;
};

struct XlsxSheet {
    std::string name;
    std::vector<XlsxRow> rows; // ascending
};

struct XlsxWorkbook {
    std::vector<XlsxSheet> sheets; // in workbook order
};

// Limits that keep a hostile file from taking all memory: one part of the zip may unpack to at
// most this many bytes.
inline constexpr std::size_t kMaxPartBytes = 512u * 1024u * 1024u;

bool ReadXlsxFile(const std::string& path, XlsxWorkbook& book, std::string& error);
bool ReadXlsxBytes(const std::string& bytes, XlsxWorkbook& book, std::string& error);

// "A" → 0, "AB" → 27; -1 when not a column (more than XFD).
int ColumnIndex(std::string_view letters);

} // namespace exchange
