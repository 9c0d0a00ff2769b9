/*
 * Checks the geometry and text of the printed reports: picture sizes at 80 units per inch and
 * sheets in tenths of a millimetre, table boxes, rows and column bounds for each report kind, the
 * cover layout, cell formatting, header and footer texts drawn from a report context and the
 * memory file, and the pages of 18 rows read from a work table. The report code works in CP949, so
 * literals are converted on the way in and results on the way out.
 */
#include "BidFixture.h"

#include "reports/model/PageLayout.h"
#include "reports/model/WorkTables.h"
#include "store/Cp949.h"
#include "store/MemFile.h"
#include "store/StoreError.h"

using namespace reports;

namespace {

// Turns a UTF-8 literal into the CP949 text the report code takes.
std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

std::string Utf8(const std::string& cp949)
{
    return cp949::ToUtf8(cp949).value();
}

// Inner boundaries relative to the first one's origin.
std::vector<int> Inner(const TableLayout& layout, int origin)
{
    std::vector<int> inner;
    // The first and last bounds are skipped; the tests compare them with the box's left and right
    // edges instead.
    for (std::size_t i = 1; i + 1 < layout.bounds.size(); ++i)
        inner.push_back(layout.bounds[i] - origin);
    return inner;
}

} // namespace

TEST(PageLayoutTest, PictureIsEightyUnitsPerInchOfPaper)
{
    // 297 mm is 11.69 inches, × 80 = 935.4, so 935; 210 mm gives 661.4, so 661.
    EXPECT_EQ(PictureSize(297, 210).width, 935);
    EXPECT_EQ(PictureSize(297, 210).height, 661);
    EXPECT_EQ(PictureSize(210, 297).width, 661);
    // 0.5 inch is 40 units, 1/160 inch is half a unit and goes to the even neighbour.
    EXPECT_EQ(PictureSize(25.4 / 160, 25.4 * 3 / 160).width, 0);
    EXPECT_EQ(PictureSize(25.4 / 160, 25.4 * 3 / 160).height, 2);
    // Sheets are in tenths of a millimetre: 297 mm is 2970.
    EXPECT_EQ(SheetSize(297, 210).width, 2970);
}

TEST(PageLayoutTest, PictureTablesOnA4WithTheDefaultMargins)
{
    struct Case {
        ReportKind kind;
        PageSize picture;
        Rect box;
        int firstRowTop;
        int rowHeight;
        std::vector<int> inner;
    };
    // Landscape kinds share the A4 box 26 to 904 by 53 to 616; the portrait summary statement has
    // a taller box, taller rows and narrower columns.
    const Case cases[] = {
        {kBidStatement, {935, 661}, {26, 53, 904, 616}, 99, 28, {253, 416, 506, 560, 696, 832}},
        {kSummaryLedger, {935, 661}, {26, 53, 904, 616}, 99, 28, {253, 416, 506, 560, 696, 832}},
        {kSummaryStatement, {661, 935}, {26, 53, 630, 890}, 107, 43, {176, 290, 353, 391, 485, 580}},
        // Two title rows: rem 3, rows below 53 + 3 + 2 × 28.
        {kBidStatementSplit, {935, 661}, {26, 53, 904, 616}, 112, 28,
         {181, 240, 289, 320, 384, 448, 516, 584, 651, 719, 786, 853}},
    };
    for (const Case& c : cases) {
        const TableLayout layout = PictureTableLayout(c.kind, c.picture, Margins{});
        EXPECT_EQ(layout.box, c.box) << c.kind;
        // Every kind has 18 rows, the rows of one page.
        ASSERT_EQ(layout.rows.size(), 18u);
        EXPECT_EQ(layout.rows[0].first, c.firstRowTop) << c.kind;
        EXPECT_EQ(layout.rows[1].first - layout.rows[0].first, c.rowHeight) << c.kind;
        // Rows step by the row height, but the last one closes exactly on the box bottom.
        EXPECT_EQ(layout.rows[17].second, c.box.bottom) << c.kind;
        EXPECT_EQ(Inner(layout, 0), c.inner) << c.kind;
        EXPECT_EQ(layout.bounds.front(), c.box.left);
        EXPECT_EQ(layout.bounds.back(), c.box.right);
        // The header and footer bands are 25 units high, directly above and below the box, across
        // its full width.
        EXPECT_EQ(layout.headerBand, (Rect{c.box.left, c.box.top - 25, c.box.right, c.box.top}));
        EXPECT_EQ(layout.footerBand, (Rect{c.box.left, c.box.bottom, c.box.right, c.box.bottom + 25}));
    }
}

TEST(PageLayoutTest, SplitStatementGroupsTitlesOverTwoColumns)
{
    const TableLayout layout = PictureTableLayout(kBidStatementSplit, {935, 661}, Margins{});
    // The middle title line runs from the left of 재료비 to the left of 비고.
    const Rule middle{layout.bounds[4], 53 + 3 + 28, layout.bounds[12], 53 + 3 + 28};
    EXPECT_NE(std::find(layout.rules.begin(), layout.rules.end(), middle), layout.rules.end());
    // The rules left of the amount columns start at that line, the others at the box top.
    for (std::size_t i : {5u, 7u, 9u, 11u})
        EXPECT_NE(std::find(layout.rules.begin(), layout.rules.end(), Rule{layout.bounds[i], 84, layout.bounds[i], 616}),
                  layout.rules.end());
    EXPECT_NE(std::find(layout.rules.begin(), layout.rules.end(), Rule{layout.bounds[4], 53, layout.bounds[4], 616}),
              layout.rules.end());
    std::vector<std::string> texts;
    for (const PlacedText& t : layout.titles)
        texts.push_back(Utf8(t.text));
    // Each group title comes before the two column titles under it.
    const std::vector<std::string> expected = {
        "명           칭", "규      격", "수   량", "단 위", "재  료  비", "단 가", "금 액", "노  무  비", "단 가",
        "금 액", "경      비", "단 가", "금 액", "합      계", "단 가", "금 액", "비 고"};
    EXPECT_EQ(texts, expected);
    // 재료비 spans its two columns in the upper row.
    EXPECT_EQ(layout.titles[4].rect, (Rect{layout.bounds[4], 53, layout.bounds[6], 84}));
}

TEST(PageLayoutTest, SheetsInTenthsOfAMillimetre)
{
    struct Case {
        ReportKind kind;
        int rowHeight;
        int firstRowTop; // below the box top
        int firstColumn; // from the box's left edge
        std::vector<int> inner;
    };
    const Case cases[] = {
        {kBidStatement, 97, 97, 0, {787, 1293, 1574, 1742, 2164, 2585}},
        {kBidStatementSplit, 92, 184, 80, {562, 731, 899, 1023, 1200, 1408, 1624, 1843, 2060, 2276, 2492, 2709}},
    };
    for (const Case& c : cases) {
        const TableLayout layout = SheetTableLayout(c.kind, {2970, 2100}, Margins{});
        // On a 2970 by 2100 sheet the box leaves 80 left and right, 160 on top and 100 below,
        // which the footer band fills.
        EXPECT_EQ(layout.box, (Rect{80, 160, 80 + 2810, 160 + 1840})) << c.kind;
        EXPECT_EQ(layout.rows[0].first - 160, c.firstRowTop) << c.kind;
        EXPECT_EQ(layout.rows[1].first - layout.rows[0].first, c.rowHeight) << c.kind;
        // Sheet rows only have to fit inside the box, unlike picture rows, which reach its bottom.
        EXPECT_LE(layout.rows[17].second, layout.box.bottom) << c.kind;
        EXPECT_EQ(layout.bounds.front() - 80, c.firstColumn) << c.kind;
        EXPECT_EQ(Inner(layout, 80), c.inner) << c.kind;
        EXPECT_EQ(layout.cellInset, 10);
        EXPECT_EQ(layout.footerBand, (Rect{80, 2000, 2890, 2100}));
    }
    // A portrait sheet is laid out for its own width.
    EXPECT_EQ(SheetTableLayout(kBidStatement, {2100, 2970}, Margins{}).box.right, 2100 - 80);
    // Margins of 20 everywhere still leave a page.
    const TableLayout wide = SheetTableLayout(kBidStatement, {2970, 2100}, MarginsFromTyped(20, 20, 20, 20));
    EXPECT_EQ(wide.box, (Rect{400, 400, 2570, 1600}));
    // Even in a box 2170 by 1200 the rows still step downward.
    EXPECT_GT(wide.rows[1].first, wide.rows[0].first);
}

TEST(PageLayoutTest, CoverLines)
{
    const CoverLayout landscape = PictureCoverLayout({935, 661}, Margins{});
    EXPECT_EQ(landscape.box, (Rect{26, 53, 904, 616}));
    // G = 616 div 20 + 10 = 40; the title on line 2, labels from M − 2G − L, values from M + L.
    EXPECT_EQ(landscape.title, (Rect{26, 53 + 80, 904, 53 + 120}));
    ASSERT_EQ(landscape.labels.size(), 6u);
    EXPECT_EQ(landscape.labels[0], (Rect{467 - 80 - 26, 53 + 160, 904, 53 + 200}));
    EXPECT_EQ(landscape.values[5], (Rect{467 + 26, 53 + 360, 904, 53 + 400}));
    EXPECT_EQ(PictureCoverLayout({661, 935}, Margins{}).title.top, 53 + 2 * 54);

    const CoverLayout sheet = SheetCoverLayout({2970, 2100}, Margins{});
    // a = 1940 div 20 = 97; labels end 1 mm before the middle, values start 1 mm after 51 %.
    EXPECT_EQ(sheet.title, (Rect{90, 160 + 4 * 97, 2880, 160 + 5 * 97}));
    // 1405 is half of the 2810 box width; 1433 is 51 % of it, 2810 × 0.51 = 1433.1.
    EXPECT_EQ(sheet.labels[0], (Rect{90, 160 + 6 * 97, 80 + 1405 - 10, 160 + 7 * 97}));
    EXPECT_EQ(sheet.values[0].left, 80 + 1433 + 10);
    // Labels are aligned right, toward the middle where the values begin.
    EXPECT_EQ(sheet.labelAlign, 'R');
}

TEST(PageLayoutTest, CellTexts)
{
    const std::vector<ReportColumn> columns = ColumnLayout(kBidStatement);
    struct Case {
        std::size_t column;
        std::string stored;
        double number;
        std::string text;
    };
    // Text cells lose trailing blanks down to one, numbers end in two blanks, and a zero amount
    // prints as blanks only.
    const Case cases[] = {
        {0, "   철근콘크리트   ", 0, "   철근콘크리트 "}, // indentation kept
        {3, "  m3  ", 0, "m3 "},                       // a centred unit is trimmed
        {2, "", 2.5, "2.5  "},                           // a quantity keeps its decimals
        {5, "", 1234567, "1,234,567  "},
        {5, "", 0, "  "},
        {6, "단가고정    ", 0, "단가고정 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(CellText(columns[c.column], Cp(c.stored.c_str()), c.number)), c.text) << c.stored << c.number;
    ReportColumn plain = columns[5];
    // With cell kind 'I' the number prints with no grouping and a single trailing blank.
    plain.cellKind = 'I';
    EXPECT_EQ(CellText(plain, "", 12), "12 ");
}

// Writes the memory file that the header and cover texts are read from.
class PageTextsTest : public BidTableTest {
protected:
    void WriteMem(const std::string& name, const std::string& ipmt)
    {
        store::MemValues values{};
        values[store::CMN_NAME] = Cp(name.c_str());
        values[store::CMN_DESC] = Cp("○○지구 하수관로 정비공사");
        values[store::CMN_MTNO] = "2024-101";
        values[store::CMN_CDNO] = "A-77";
        values[store::CMN_COMP] = Cp("한빛건설(주)");
        values[store::CMN_CONA] = Cp("김대표");
        // The bid amount is stored as text; "0" leaves the cover without an amount.
        values[store::CMN_IPMT] = ipmt;
        values[store::CMN_TYPE] = "1";
        ASSERT_TRUE(store::WriteMemFile(MemPath(), values));
    }
};

TEST_F(PageTextsTest, HeaderAndFooterByKind)
{
    Build({});
    WriteMem("공무과장 홍길동", "0");
    struct Case {
        ReportKind kind;
        int startPage;
        bool sheet;
        std::string left;
        std::string right;
    };
    // The ledger has no header texts; a picture wraps the caption in angle brackets, a sheet keeps
    // it as stored; a start page of 0 drops the page number; the author line does not depend on
    // the start page.
    const Case cases[] = {
        {kSummaryLedger, 1, false, "", ""},
        {kSummaryStatement, 1, false, " <제1공구> ", "(작성자 직책/성명 : 공무과장 홍길동) "},
        {kSummaryStatement, 0, true, " 제1공구 ", "(작성자 직책/성명 : 공무과장 홍길동) "},
        {kBidStatement, 1, false, " <제1공구> ", "Page : 7 "},
        {kBidStatement, 1, true, " 제1공구 ", "Page : 7"},
        {kBidStatement, 0, false, " <제1공구> ", ""},
        {kBidStatementSplit, 3, false, " <제1공구> ", "Page : 7 "},
        {kBidStatementSplit, 0, true, " 제1공구 ", ""},
    };
    for (const Case& c : cases) {
        ReportContext context;
        context.kind = c.kind;
        context.startPage = c.startPage;
        context.subWorkCaption = Cp(" 제1공구 ");
        context.companyName = Cp("한빛건설(주)   ");
        context.memPath = MemPath();
        const TablePageTexts texts = TableHeaderTexts(context, 7, c.sheet);
        EXPECT_EQ(Utf8(texts.headerLeft), c.left) << c.kind << c.sheet;
        EXPECT_EQ(Utf8(texts.headerRight), c.right) << c.kind << c.sheet;
        // The company name loses its trailing blanks in the footer.
        EXPECT_EQ(Utf8(texts.footer), "한빛건설(주)");
    }
    ReportContext noCaption;
    noCaption.kind = kBidStatement;
    // Without a caption the left header is empty.
    EXPECT_EQ(TableHeaderTexts(noCaption, 1, false).headerLeft, "");
}

TEST_F(PageTextsTest, CoverTextsFromTheMemoryFile)
{
    Build({});
    WriteMem("", "123456789");
    const CoverTexts texts = ReadCoverTexts(MemPath());
    EXPECT_EQ(Utf8(texts.title), "○○지구 하수관로 정비공사");
    ASSERT_EQ(texts.labels.size(), 6u);
    for (const std::string& label : texts.labels)
        EXPECT_TRUE(label.empty() || label.size() == 18u) << Utf8(label);
    EXPECT_EQ(Utf8(texts.labels[2]), "입  찰    금  액 :");
    // Values follow the label order: 관리번호, the other number, the amount in words and in figures,
    // company and representative.
    const std::vector<std::string> values = {"2024-101", "A-77", "일억이천삼백사십오만육천칠백팔십구 원정",
                                             "(123,456,789 \\)", "한빛건설(주)", "김대표"};
    std::vector<std::string> shown;
    for (const std::string& v : texts.values)
        shown.push_back(Utf8(v));
    EXPECT_EQ(shown, values);
}

TEST_F(PageTextsTest, PageRowsAndPrintedSheetsFollowTheWorkTable)
{
    std::vector<BidLine> lines;
    // Nineteen level-2 lines of 10 and a level-1 line carrying their total of 190.
    for (int i = 1; i <= 19; ++i)
        lines.push_back({.part = "U ", .seq = i, .level = "2", .qqty = 1, .pric = 10, .cost = 10, .unit = "EA"});
    lines.push_back({.part = "U ", .seq = 20, .level = "1", .cost = 190});
    Build(lines);
    ReportState state;
    m_table.Apollo().Query("");
    ASSERT_TRUE(CreateWorkTable(kBidStatement, "BidRpt3", m_dir.str(), 4, state, m_table));
    store::TOrvTable work;
    ASSERT_TRUE(work.OpenShared(m_dir.str(), "BidRpt3.DBF", "CDX"));
    // Numbered from page 4, the lines fill two pages, 4 and 5.
    EXPECT_EQ(LastPageOf(work), 5);
    const std::vector<ReportColumn> columns = ColumnLayout(kBidStatement);

    const auto first = PageRows(work, columns, 4);
    ASSERT_EQ(first.size(), 18u);
    EXPECT_EQ(first[0][3], "EA ");
    EXPECT_EQ(first[0][5], "10  ");
    const auto second = PageRows(work, columns, 5);
    ASSERT_EQ(second.size(), 18u);
    // Page 5 closes with the totals row, showing the 190 of the level-1 line.
    EXPECT_EQ(Utf8(second[17][0]), "                     계 ");
    EXPECT_EQ(second[17][5], "190  ");
    // A page past the last has no rows.
    EXPECT_TRUE(PageRows(work, columns, 6).empty());

    struct Case {
        int first;
        int last;
        std::vector<int> numbers;
    };
    // A range beyond the last page still gives one sheet, numbered with the range's first page and
    // holding no rows.
    const Case cases[] = {{4, 5, {4, 5}}, {5, 5, {5}}, {6, 9, {6}}};
    for (const Case& c : cases) {
        const std::vector<Sheet> sheets = RangeSheets(work, columns, c.first, c.last);
        std::vector<int> numbers;
        for (const Sheet& s : sheets)
            numbers.push_back(s.pageNumber);
        EXPECT_EQ(numbers, c.numbers) << c.first;
    }
    EXPECT_TRUE(RangeSheets(work, columns, 6, 9)[0].rows.empty());
    EXPECT_EQ(RangeSheets(work, columns, 4, 5)[1].rows.size(), 18u);
}

TEST_F(PageTextsTest, CoverWithoutAnAmountYet)
{
    Build({});
    WriteMem("", "0");
    const CoverTexts texts = ReadCoverTexts(MemPath());
    // With an amount of 0 the words and figures lines are only their bare endings, as
    // CoverWordsLine gives for zero.
    EXPECT_EQ(Utf8(texts.values[2]), " 원정");
    EXPECT_EQ(Utf8(texts.values[3]), "( \\)");
}
