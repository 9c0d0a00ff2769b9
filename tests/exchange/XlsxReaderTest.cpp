/*
 * Tests the XLSX reader, the price import built on it and the export's naming helpers. Package
 * zips named parts with libzip and hands back the bytes. Book wraps row XML in a minimal workbook
 * with one sheet named 견적, plus shared strings when given. Reader tests check sheets, rows and
 * typed cells, and check that damaged or foreign input is refused with a message naming the
 * problem. Price tests feed a read workbook to ReadPriceRows and check the offers or errors.
 * Export tests check SheetName against a growing list of taken names and round-trip LineKey
 * through ParseLineKey.
 */
#include "exchange/PriceImport.h"
#include "exchange/XlsxExport.h"
#include "exchange/XlsxReader.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace exchange;

namespace {

// A package with the given parts, written by libzip, as bytes.
std::string Package(const std::map<std::string, std::string>& parts)
{
    // libzip's zip_open works on a path, so the archive goes through a file in a scratch
    // directory; the file and directory vanish when Package returns, after the bytes were read
    // back.
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, text] : parts) {
        // The trailing 0 tells libzip not to free the buffer; libzip reads it only at zip_close,
        // and text still lives then because parts outlives this call.
        zip_source_t* source = zip_source_buffer(z, text.data(), text.size(), 0);
        EXPECT_GE(zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // zip_close is where the archive is actually written, so a failure in any earlier step shows
    // up here.
    EXPECT_EQ(zip_close(z), 0);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="견적" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is absolute and takes a ../ detour, so the sheet is only found if the reader resolves
// it to xl/worksheets/sheet1.xml.
const std::string kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/sheet1.xml"/></Relationships>)";

std::string Sheet(const std::string& rows)
{
    // The main namespace is bound to the prefix x, so elements must be matched by namespace and
    // not by their literal tag names.
    return R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)" + rows +
           "</x:sheetData></x:worksheet>";
}

std::map<std::string, std::string> Book(const std::string& rows, const std::string& shared = {})
{
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/worksheets/sheet1.xml", Sheet(rows)}};
    // Without shared strings the part is left out of the package altogether.
    if (!shared.empty())
        parts["xl/sharedStrings.xml"] = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared + "</sst>";
    return parts;
}

} // namespace

TEST(XlsxReader, ReadsSharedInlineAndNumberCellsWithOrWithoutReferences)
{
    // Shared string 0 has two runs and a phonetic guide that is not part of the text.
    const std::string shared = "<si><r><t>철근 </t></r><r><t>가공</t></r><rPh sb=\"0\" eb=\"1\"><t>てっきん</t></rPh></si><si><t>D10</t></si>";
    // Row 2: B2 shared string 0, a cell with no reference, E2 inline text, F2 a number with blanks
    // and an exponent, G2 a boolean, H2 a formula with a cached string, and an empty I2; row 3 has
    // no r attribute.
    const std::string rows =
        R"(<x:row r="2"><x:c r="B2" t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c>)"
        R"(<x:c r="E2" t="inlineStr"><x:is><x:t>ton</x:t></x:is></x:c><x:c r="F2"><x:v> 4.5e5 </x:v></x:c>)"
        R"(<x:c r="G2" t="b"><x:v>1</x:v></x:c><x:c r="H2" t="str"><x:f>A1</x:f><x:v>식</x:v></x:c><x:c r="I2"/></x:row>)"
        R"(<x:row><x:c r="A3"><x:v>-7</x:v></x:c></x:row>)";
    XlsxWorkbook book;
    std::string error;
    ASSERT_TRUE(ReadXlsxBytes(Package(Book(rows, shared)), book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "견적");
    const std::vector<XlsxRow>& r = book.sheets[0].rows;
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].number, 2);
    ASSERT_EQ(r[0].cells.size(), 6u); // the empty I2 holds nothing
    EXPECT_EQ(r[0].Cell(1)->text, "철근 가공");
    EXPECT_EQ(r[0].Cell(2)->text, "D10"); // no reference: the column after the previous cell
    EXPECT_EQ(r[0].Cell(4)->text, "ton");
    EXPECT_EQ(r[0].Cell(5)->kind, XlsxCell::Kind::Number);
    // The blanks around 4.5e5 are ignored and the exponent applies: 4.5 × 10^5 = 450000.
    EXPECT_EQ(r[0].Cell(5)->number, 450000);
    EXPECT_EQ(r[0].Cell(6)->kind, XlsxCell::Kind::Boolean);
    EXPECT_EQ(r[0].Cell(7)->text, "식");
    // Column D was never written, so index 3 has no cell, even though the unreferenced cell before
    // it and E2 after it do.
    EXPECT_EQ(r[0].Cell(3), nullptr);
    EXPECT_EQ(r[1].number, 3); // no row number: the row after the previous one
    EXPECT_EQ(r[1].Cell(0)->number, -7);
}

TEST(XlsxReader, DamagedOrForeignFilesAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The workbook and its relationship still name the sheet, but the part they point to is gone.
    std::map<std::string, std::string> noSheetPart = Book("");
    noSheetPart.erase("xl/worksheets/sheet1.xml");
    // Cutting 30 bytes off the end removes the tail of the archive, where a zip keeps its
    // directory of entries.
    const std::string good = Package(Book(R"(<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>)"));
    // A comma-grouped value and nan are not numbers; XFE is one column past XFD, the last column
    // Excel allows; A2 inside row 1 contradicts its row; rows must ascend.
    const Case cases[] = {
        {"empty file", "", "엑셀 통합 문서(.xlsx)가 아닙니다"},
        {"old .xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'), "옛 엑셀 형식(.xls)"},
        {"truncated zip", good.substr(0, good.size() - 30), "엑셀 파일이 손상되었습니다"},
        {"zip without a workbook", Package({{"a.txt", "x"}}), "엑셀 통합 문서(.xlsx)가 아닙니다"},
        {"sheet part missing", Package(noSheetPart), "시트 견적 이(가) 없습니다"},
        {"broken XML", Package(Book(R"(<x:row r="1"><x:c r="A1"><x:v>1</x:c>)")), "올바른 XML이 아닙니다"},
        {"shared string out of range", Package(Book(R"(<x:row r="1"><x:c r="A1" t="s"><x:v>5</x:v></x:c></x:row>)")), "공유 문자열 번호 5"},
        {"text in a number cell", Package(Book(R"(<x:row r="1"><x:c r="A1"><x:v>12,000</x:v></x:c></x:row>)")), "숫자 12,000"},
        {"nan in a number cell", Package(Book(R"(<x:row r="1"><x:c r="A1"><x:v>nan</x:v></x:c></x:row>)")), "숫자 nan"},
        {"column beyond XFD", Package(Book(R"(<x:row r="1"><x:c r="XFE1"><x:v>1</x:v></x:c></x:row>)")), "칸 주소 XFE1"},
        {"cell of another row", Package(Book(R"(<x:row r="1"><x:c r="A2"><x:v>1</x:v></x:c></x:row>)")), "칸 주소 A2"},
        {"rows out of order", Package(Book(R"(<x:row r="3"/><x:row r="2"/>)")), "행 순서"},
    };
    // Each case checks only that its fragment occurs somewhere in the message, not the whole text.
    for (const Case& c : cases) {
        // Names the failing case in the report, since every case runs in the same test.
        SCOPED_TRACE(c.what);
        XlsxWorkbook book;
        std::string error;
        EXPECT_FALSE(ReadXlsxBytes(c.bytes, book, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(PriceImport, HeaderFoundBelowTitlesAndRowsReadAsOffers)
{
    // A title row, a header with blanks in its texts and extra columns, a row with 재/노/경 whose
    // sum differs from its 단가 (two offers), a heading row without a price, a "-" price, a key
    // column naming a summary line (skipped) and a sub-work line.
    const std::string rows =
        R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>견적서</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="3"><x:c r="A3" t="inlineStr"><x:is><x:t>번호</x:t></x:is></x:c><x:c r="B3" t="inlineStr"><x:is><x:t>품 명</x:t></x:is></x:c>)"
        R"(<x:c r="C3" t="inlineStr"><x:is><x:t>단위</x:t></x:is></x:c><x:c r="D3" t="inlineStr"><x:is><x:t>단 가</x:t></x:is></x:c>)"
        R"(<x:c r="E3" t="inlineStr"><x:is><x:t>재료비 단가</x:t></x:is></x:c><x:c r="F3" t="inlineStr"><x:is><x:t>노무비단가</x:t></x:is></x:c>)"
        R"(<x:c r="G3" t="inlineStr"><x:is><x:t>내역키</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="4"><x:c r="B4" t="inlineStr"><x:is><x:t>철근</x:t></x:is></x:c><x:c r="D4"><x:v>1000</x:v></x:c><x:c r="E4"><x:v>600</x:v></x:c><x:c r="F4"><x:v>300</x:v></x:c></x:row>)"
        R"(<x:row r="5"><x:c r="B5" t="inlineStr"><x:is><x:t>토공</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="6"><x:c r="B6" t="inlineStr"><x:is><x:t>잡비</x:t></x:is></x:c><x:c r="D6" t="inlineStr"><x:is><x:t>-</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="7"><x:c r="B7" t="inlineStr"><x:is><x:t>건축</x:t></x:is></x:c><x:c r="D7"><x:v>5</x:v></x:c><x:c r="G7" t="inlineStr"><x:is><x:t>T1:1</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="8"><x:c r="B8" t="inlineStr"><x:is><x:t>배관</x:t></x:is></x:c><x:c r="D8"><x:v>70</x:v></x:c><x:c r="E8"><x:v>70</x:v></x:c><x:c r="G8" t="inlineStr"><x:is><x:t>U2:14</x:t></x:is></x:c></x:row>)";
    XlsxWorkbook book;
    std::string error;
    ASSERT_TRUE(ReadXlsxBytes(Package(Book(rows)), book, error)) << error;
    // The header is found in row 3, below the title, and its columns are matched despite blanks
    // such as 단 가 and 재료비 단가.
    const PriceRowsResult result = ReadPriceRows(book);
    ASSERT_TRUE(result.errors.empty()) << JoinErrors(result.errors);
    // Three offers: row 4 gives two because 600 + 300 = 900 differs from its 단가 of 1000, rows 5 to
    // 7 give none, and row 8 gives one.
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].source, "시트 '견적' 4행 단가");
    EXPECT_EQ(result.rows[0].alternatives[0].unit, 1000);
    EXPECT_EQ(result.rows[1].source, "시트 '견적' 4행 재/노/경");
    EXPECT_TRUE(result.rows[1].alternatives[0].split);
    EXPECT_EQ(result.rows[1].alternatives[0].labour, 300);
    EXPECT_EQ(result.rows[2].part, "U2");
    EXPECT_EQ(result.rows[2].seq, 14);
    EXPECT_FALSE(result.rows[2].alternatives[0].split); // 재료비 alone is the unit price
    // A row with a single offer carries no suffix in its source, unlike the two from row 4.
    EXPECT_EQ(result.rows[2].source, "시트 '견적' 8행");
}

TEST(PriceImport, ATextInAPriceCellOrNoHeaderRefusesTheWorkbook)
{
    const std::string header =
        R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>명칭</x:t></x:is></x:c><x:c r="B1" t="inlineStr"><x:is><x:t>단가</x:t></x:is></x:c></x:row>)";
    XlsxWorkbook book;
    std::string error;
    // Text in the price column is an error reported with sheet, row and column, not a row that is
    // skipped.
    ASSERT_TRUE(ReadXlsxBytes(Package(Book(header + R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>철근</x:t></x:is></x:c><x:c r="B2" t="inlineStr"><x:is><x:t>만원</x:t></x:is></x:c></x:row>)")),
                              book, error));
    PriceRowsResult result = ReadPriceRows(book);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], "시트 '견적' 2행 B열: 단가 칸에 숫자가 아닌 값 '만원'이(가) 있습니다");

    // book is reused, so this also relies on ReadXlsxBytes replacing the earlier sheets; a
    // leftover header would let the search succeed.
    ASSERT_TRUE(ReadXlsxBytes(Package(Book(R"(<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>)")), book, error));
    result = ReadPriceRows(book);
    ASSERT_EQ(result.errors.size(), 1u);
    // Row 1 holds only a number, so no sheet has a header to read prices from.
    EXPECT_NE(result.errors[0].find("단가를 읽을 시트가 없습니다"), std::string::npos);
}

TEST(XlsxExport, SheetNamesFollowExcelRules)
{
    std::vector<std::string> taken;
    EXPECT_EQ(SheetName("총괄집계", taken), "총괄집계");
    // Each of / : [ ] * ? and backslash becomes an underscore; the blank and the Hangul pass
    // through.
    EXPECT_EQ(SheetName("1/2: 토목[A]*?\\", taken), "1_2_ 토목_A____");
    // Enclosing apostrophes are dropped.
    EXPECT_EQ(SheetName("'인용'", taken), "인용");
    // A name of blanks only falls back to 시트.
    EXPECT_EQ(SheetName("   ", taken), "시트");
    const std::string longName(40, 'x');
    // Cut to 31 characters, Excel's limit; each returned name is added to taken.
    EXPECT_EQ(SheetName(longName, taken), std::string(31, 'x'));
    // The second 40-character name collides, so it gets " (2)" and its base shrinks to 27 so that
    // the whole still fits in 31.
    EXPECT_EQ(SheetName(longName, taken), std::string(27, 'x') + " (2)");
    EXPECT_EQ(SheetName("Sheet", taken), "Sheet");
    // "Sheet" and "SHEET" match once case is ignored, so the second takes the suffix.
    EXPECT_EQ(SheetName("SHEET", taken), "SHEET (2)"); // names differing in case only collide
    const std::string korean = "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마"; // 33 characters
    // The limit counts characters, not bytes: 31 three-byte UTF-8 Hangul characters are 93 bytes,
    // and the 32nd and 33rd are cut.
    EXPECT_EQ(SheetName(korean, taken), korean.substr(0, 31 * 3));

    std::string part;
    long seq = 0;
    // A key built by LineKey parses back; the blank after U does not survive the round trip.
    EXPECT_TRUE(ParseLineKey(LineKey("U ", 12), part, seq));
    EXPECT_EQ(part, "U");
    EXPECT_EQ(seq, 12);
    // Refused: empty, no colon, empty part, empty or non-numeric sequence, a three-letter part and
    // a seven-digit sequence.
    for (const char* bad : {"", "U1", ":3", "U1:", "U1:1a", "ABC:1", "U1:1234567"})
        EXPECT_FALSE(ParseLineKey(bad, part, seq)) << bad;
}
