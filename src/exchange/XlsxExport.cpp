/*
 * Writes the open statement table to an .xlsx workbook through libxlsxwriter and also provides the
 * line-key and sheet-name helpers declared beside it. ExportWorkbook checks the target through
 * SaveFile and makes a scratch file next to it. It clears the table's filter and walks the table
 * in F_PS order, giving the summary lines ('T' parts) one sheet and each sub-work part its own
 * sheet. Writer owns the sheets while they are written: Open adds the project rows and the header,
 * Write adds one row per line and tracks column widths, and Finish applies those widths before
 * workbook_close. The finished scratch bytes are then copied into SaveFile and committed, and the
 * table's filter, order and record are restored.
 */
#include "exchange/XlsxExport.h"

#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace exchange {

// The entries follow the ExportColumn enum order, so kExportHeaders[ColKey] is the key header.
// Open writes this array as the header row and seeds each column's width from it.
const char* const kExportHeaders[ExportColumnCount] = {
    "공종명", "규격", "수량", "단위", "단가", "금액", "비고",
    "재료비 단가", "재료비 금액", "노무비 단가", "노무비 금액", "경비 단가", "경비 금액", kKeyHeader};

namespace {

// Rows above the header; the header row follows them after one blank row.
constexpr lxw_row_t kHeaderRow = 5;
// Widths are capped here so that a very long name or remark cannot make its column unreadably
// wide.
constexpr int kMaxColumnWidth = 60;

std::string Utf8(std::string_view cp949Bytes)
{
    return cp949::ToUtf8Lossy(cp949Bytes);
}

// Cuts a UTF-8 text to at most `units` UTF-16 units, on a character boundary.
std::string CutUtf16(const std::string& utf8, std::size_t units)
{
    // n counts UTF-16 units taken so far, and i is the byte offset where the kept text ends.
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // A lead byte of 0xF0 or more starts a four-byte character, which needs a surrogate pair
        // (two units). For example, "가나" is six bytes and two units, so a limit of 1 keeps only
        // "가".
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const std::size_t w = b >= 0xF0 ? 2 : 1;
        if (n + w > units)
            break;
        n += w;
        i += len;
    }
    // If even the first character does not fit, i stays 0 and the result is empty.
    return utf8.substr(0, i);
}

// Only ASCII letters are folded, and other bytes pass through unchanged. So the case-insensitive
// sheet-name comparison treats only Latin letters alike.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Display width of a text in columns: a wide (Korean) character counts two.
int DisplayWidth(const std::string& utf8)
{
    // ASCII bytes count one column, every lead byte of a multibyte character counts two, and
    // continuation bytes count nothing. For example, "공종명" is nine bytes and a width of 6, and
    // "A가" has a width of 3.
    int w = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            ++w;
        else if ((b & 0xC0) != 0x80)
            w += 2;
    }
    return w;
}

// All formats are created once per workbook and shared by every sheet. name is indexed by outline
// level 0–4 and by whether the line is a heading.
struct Formats {
    lxw_format* header = nullptr;
    lxw_format* label = nullptr;
    lxw_format* money = nullptr;
    lxw_format* moneyBold = nullptr;
    lxw_format* quantity = nullptr;
    lxw_format* fixedMark = nullptr;
    lxw_format* name[5][2] = {}; // [level][heading]
};

Formats MakeFormats(lxw_workbook* book, int quantityDecimals)
{
    Formats f;
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    format_set_align(f.header, LXW_ALIGN_CENTER);
    format_set_bg_color(f.header, 0xD9D9D9);
    format_set_border(f.header, LXW_BORDER_THIN);
    f.label = workbook_add_format(book);
    format_set_bold(f.label);
    f.money = workbook_add_format(book);
    format_set_num_format(f.money, "#,##0");
    f.moneyBold = workbook_add_format(book);
    format_set_num_format(f.moneyBold, "#,##0");
    format_set_bold(f.moneyBold);
    f.quantity = workbook_add_format(book);
    // The quantity format follows the decimals of the quantity field. With 2 decimals it is
    // "#,##0.00", and with 0 it is "#,##0".
    const std::string qty = quantityDecimals > 0 ? "#,##0." + std::string(static_cast<std::size_t>(quantityDecimals), '0') : "#,##0";
    format_set_num_format(f.quantity, qty.c_str());
    f.fixedMark = workbook_add_format(book);
    format_set_font_color(f.fixedMark, LXW_COLOR_RED);
    for (int level = 0; level < 5; ++level)
        for (int heading = 0; heading < 2; ++heading) {
            lxw_format* format = workbook_add_format(book);
            // Levels 0 and 1 get no indent, and level n above 1 is indented n-1 steps. Write adds
            // 2*(n-1) width to match.
            if (level > 1)
                format_set_indent(format, static_cast<uint8_t>(level - 1));
            if (heading) {
                format_set_bold(format);
                format_set_font_color(format, LXW_COLOR_NAVY);
            }
            f.name[level][heading] = format;
        }
    return f;
}

// One sheet being written: its next row and the widths its texts need.
struct Sheet {
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = kHeaderRow + 1;
    int widths[ExportColumnCount] = {};
};

// Calls must come in the order Open, then Write for each line, then Finish once, all before
// workbook_close, because Finish sets the widths gathered by Text and Number.
class Writer {
public:
    Writer(lxw_workbook* book, const ExportProject& project, int quantityDecimals)
        : m_book(book), m_project(project), m_formats(MakeFormats(book, quantityDecimals))
    {
    }

    Sheet& Open(const std::string& wantedName)
    {
        // Sheets are held by unique_ptr so that the Sheet& returned here stays valid when later
        // Opens grow the vector.
        m_sheets.push_back(std::make_unique<Sheet>());
        Sheet& s = *m_sheets.back();
        // Names go through SheetName with the names already used in this workbook, so a repeated
        // sub-work name gets a " (2)" suffix instead of failing.
        const std::string name = SheetName(wantedName, m_names);
        s.sheet = workbook_add_worksheet(m_book, name.c_str());
        if (!s.sheet)
            throw store::StoreError("시트를 만들 수 없습니다: " + name);
        // Rows 0–2 take the project texts and row 3 the total as a bold money number. values
        // therefore has only three entries, and the r < 3 branch keeps row 3 from indexing it.
        const char* labels[] = {"공사명", "관리번호", "수요기관", "총 공사 금액"};
        const std::string* values[] = {&m_project.projectName, &m_project.managementNo, &m_project.agency};
        for (lxw_row_t r = 0; r < 4; ++r) {
            worksheet_write_string(s.sheet, r, 0, labels[r], m_formats.label);
            if (r < 3)
                worksheet_write_string(s.sheet, r, 1, values[r]->c_str(), nullptr);
            else
                worksheet_write_number(s.sheet, r, 1, static_cast<double>(m_project.totalAmount), m_formats.moneyBold);
        }
        for (int c = 0; c < ExportColumnCount; ++c) {
            worksheet_write_string(s.sheet, kHeaderRow, static_cast<lxw_col_t>(c), kExportHeaders[c], m_formats.header);
            s.widths[c] = DisplayWidth(kExportHeaders[c]);
        }
        // The header stays visible while scrolling and repeats on each printed page. Printing is
        // landscape A4, one page wide and as many pages tall as needed.
        worksheet_freeze_panes(s.sheet, kHeaderRow + 1, 0);
        worksheet_repeat_rows(s.sheet, kHeaderRow, kHeaderRow);
        worksheet_set_landscape(s.sheet);
        worksheet_set_paper(s.sheet, 9); // A4
        worksheet_fit_to_pages(s.sheet, 1, 0);
        return s;
    }

    struct Line {
        int level = 0;
        bool heading = false;
        bool item = false;
        bool fixed = false;
        std::string name, size, unit, remark, key;
        double qty = 0, price = 0, amount = 0, ma0 = 0, ma = 0, la0 = 0, la = 0, eq0 = 0, eq = 0;
    };

    void Write(Sheet& s, const Line& line)
    {
        // Each call takes the next row, so lines appear in the order they are written.
        const lxw_row_t r = s.row++;
        // Levels outside 0–4 (for example a non-digit level byte) are clamped so that they can
        // index the name formats.
        const int level = std::clamp(line.level, 0, 4);
        Text(s, r, ColName, line.name, m_formats.name[level][line.heading ? 1 : 0], level > 1 ? 2 * (level - 1) : 0);
        Text(s, r, ColSize, line.size, nullptr);
        // Items always show their quantity, even 0. Other lines show it only when it is nonzero,
        // and the same holds for the amount below.
        if (line.item || line.qty != 0)
            Number(s, r, ColQty, line.qty, m_formats.quantity);
        Text(s, r, ColUnit, line.unit, nullptr);
        if (line.item)
            Number(s, r, ColPrice, line.price, m_formats.money);
        if (line.item || line.amount != 0)
            Number(s, r, ColAmount, line.amount, line.heading ? m_formats.moneyBold : m_formats.money);
        if (line.fixed)
            Text(s, r, ColRemark, "단가고정", m_formats.fixedMark);
        else
            Text(s, r, ColRemark, line.remark, nullptr);
        // The shares only where a line has them: an empty cell reads back as no share, and a
        // long statement stays quick to write and read.
        if (line.item) {
            const std::pair<int, double> shares[] = {{ColMaterial, line.ma0}, {ColMaterialAmount, line.ma},
                                                     {ColLabour, line.la0},   {ColLabourAmount, line.la},
                                                     {ColExpense, line.eq0},  {ColExpenseAmount, line.eq}};
            for (const auto& [column, value] : shares)
                if (value != 0)
                    Number(s, r, column, value, m_formats.money);
        }
        // The key is written even for headings. It goes directly rather than through Text, so it
        // never widens its column, which Finish hides anyway.
        worksheet_write_string(s.sheet, r, ColKey, line.key.c_str(), nullptr);
    }

    void Finish()
    {
        for (const auto& s : m_sheets) {
            for (int c = 0; c < ExportColumnCount; ++c) {
                // A column whose widest text is 10 gets width 12, and one needing 70 gets the 60
                // cap.
                const double width = std::min(kMaxColumnWidth, s->widths[c] + 2);
                if (c == ColKey) {
                    lxw_row_col_options hidden = {};
                    hidden.hidden = 1;
                    // The key column is hidden but still present, so the key travels with the rows
                    // when the workbook is read back.
                    worksheet_set_column_opt(s->sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr, &hidden);
                } else {
                    worksheet_set_column(s->sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
                }
            }
        }
    }

private:
    // Empty texts leave the cell blank and do not touch the width. extraWidth lets an indented
    // name claim the room its indent takes.
    void Text(Sheet& s, lxw_row_t r, int c, const std::string& text, lxw_format* format, int extraWidth = 0)
    {
        if (text.empty())
            return;
        worksheet_write_string(s.sheet, r, static_cast<lxw_col_t>(c), text.c_str(), format);
        s.widths[c] = std::max(s.widths[c], DisplayWidth(text) + extraWidth);
    }
    void Number(Sheet& s, lxw_row_t r, int c, double value, lxw_format* format)
    {
        worksheet_write_number(s.sheet, r, static_cast<lxw_col_t>(c), value, format);
        // Digits, grouping commas and sign of the shown number, without formatting it.
        int digits = 1;
        // digits counts the integer digits of the value, stopping at 20 so that a huge value
        // cannot loop for long.
        for (double v = std::fabs(value); v >= 10 && digits < 20; v /= 10)
            ++digits;
        // Commas come one per three digits after the first, and a minus sign adds one. Quantities
        // reserve four more columns for their decimal part. For example, 1234567 gives 7 + 2 = 9,
        // and -1234567 gives 10.
        const int shown = digits + (digits - 1) / 3 + (value < 0 ? 1 : 0) + (format == m_formats.quantity ? 4 : 0);
        s.widths[c] = std::max(s.widths[c], shown);
    }

    lxw_workbook* m_book;
    // Only a reference is held, so the ExportProject must outlive the Writer.
    const ExportProject& m_project;
    Formats m_formats;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::string> m_names;
};

// Reads the whole file as binary. It returns false when the file cannot be opened or a read fails.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// Every field is trimmed. projectType stays in its raw bytes and is converted by neither Utf8 nor
// TextToNumber, because it is only compared as a code.
ExportProject ReadExportProject(const std::string& memPath)
{
    ExportProject project;
    project.projectName = statement::TrimmedText(Utf8(store::ReadMemVar(memPath, "CMN_DESC")));
    project.managementNo = statement::TrimmedText(Utf8(store::ReadMemVar(memPath, "CMN_MTNO")));
    project.agency = statement::TrimmedText(Utf8(store::ReadMemVar(memPath, "CMN_AUTH")));
    project.totalAmount = statement::TextToNumber(store::ReadMemVar(memPath, "CMN_IPMT"));
    project.projectType = statement::TrimmedText(store::ReadMemVar(memPath, "CMN_TYPE"));
    return project;
}

// The part is trimmed before joining. For example, part "U1 " with sequence 12 gives "U1:12".
std::string LineKey(const std::string& part, long seq)
{
    return statement::TrimmedText(part) + ":" + std::to_string(seq);
}

bool ParseLineKey(const std::string& key, std::string& part, long& seq)
{
    const std::size_t colon = key.rfind(':');
    // The key is split at its last colon. It is accepted only with a part of one or two characters
    // and one to six characters after the colon. So "U1:12" and "U:3" parse, while "U123:4", ":5"
    // and "U1:1234567" do not.
    if (colon == std::string::npos || colon == 0 || colon > 2 || colon + 1 >= key.size() || key.size() - colon > 7)
        return false;
    long value = 0;
    for (std::size_t i = colon + 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return false;
        // Six digits at most keep value below 1000000, so this cannot overflow.
        value = value * 10 + (key[i] - '0');
    }
    // The part is not trimmed again here. It is returned exactly as it stood before the colon.
    part = key.substr(0, colon);
    seq = value;
    return true;
}

std::string SheetName(const std::string& wanted, std::vector<std::string>& taken)
{
    std::string name;
    for (char c : wanted)
        name += std::string_view("[]:*?/\\").find(c) != std::string_view::npos ? '_' : c;
    name = statement::TrimmedText(name);
    while (!name.empty() && name.front() == '\'')
        name.erase(0, 1);
    while (!name.empty() && name.back() == '\'')
        name.pop_back();
    // A name left empty by trimming, or made only of apostrophes, becomes "시트".
    if (name.empty())
        name = "시트";
    name = CutUtf16(name, 31);
    std::string candidate = name;
    // The first candidate is the cut name itself. Each clash then tries the name cut short enough
    // for " (n)" to fit within 31 units. For example, "내역" when "내역" and "내역 (2)" are taken
    // becomes "내역 (3)".
    for (int n = 2;; ++n) {
        const std::string lower = Lower(candidate);
        if (std::none_of(taken.begin(), taken.end(), [&](const std::string& t) { return Lower(t) == lower; }))
            break;
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = CutUtf16(name, 31 - suffix.size()) + suffix;
    }
    taken.push_back(candidate);
    return candidate;
}

// Errors are returned in Korean through error. On every return after the scratch file is made,
// that file is deleted.
bool ExportWorkbook(store::TOrvTable& table, const ExportProject& project, const std::string& path,
                    const std::vector<std::string>& parts, std::string& error)
{
    if (!table.IsOpen()) {
        error = "내역 파일이 열려 있지 않습니다";
        return false;
    }
    // The target is checked (a regular file or none, not marked read-only) and its temporary file
    // made before anything else: a device or a folder as the target gets no work file beside it.
    store::SaveFile out(path);
    // SaveFile is opened before the scratch file is made. A target it refuses therefore leaves
    // nothing behind in its folder.
    if (!out.Open()) {
        error = out.Error();
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The scratch file is hidden in the target's folder. For "out/a.xlsx" it is
    // "out/.a.xlsx.xlsxw-" plus six characters filled in by mkstemp.
    std::string scratch = (dir / ("." + target.filename().string() + ".xlsxw-XXXXXX")).string();
    const int fd = mkstemp(scratch.data());
    if (fd < 0) {
        error = path + ": 파일을 만들 수 없습니다";
        return false;
    }
    ::close(fd);
    // The destructor deletes the scratch file on each return path, including the error returns
    // that follow.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } removeScratch{scratch};

    store::TApollo& apollo = table.Apollo();
    // The filter, order and record are saved now so that they can be restored after the walk,
    // whether it succeeds or throws.
    const std::string filter = apollo.Filter();
    const int order = apollo.Order();
    const std::uint32_t recno = table.Table().Area().RecNo();

    lxw_workbook_options options = {};
    // constant_memory is off, so rows may be written in any order. This is needed because several
    // sheets are filled as the table is walked.
    options.constant_memory = 0;
    lxw_workbook* book = workbook_new_opt(scratch.c_str(), &options);
    if (!book) {
        error = path + ": 통합 문서를 만들 수 없습니다";
        return false;
    }
    bool ok = true;
    try {
        store::WorkArea& area = table.Table().Area();
        // The filter is cleared so that every line is exported, not just those the user's current
        // filter shows.
        if (!apollo.Query(""))
            throw store::StoreError("내역 파일의 필터를 풀 수 없습니다");
        int psOrder = 0;
        // When several tags match, the last one found is used. Without an F_PS tag the export is
        // refused, since sheets depend on that order.
        for (int i = 1; i <= area.TagCount(); ++i)
            if (store::EqualsNoCase(area.TagName(i), store::kTagPS))
                psOrder = i;
        if (psOrder == 0 || !apollo.SetOrder(psOrder))
            throw store::StoreError("내역 파일의 색인(F_PS)을 쓸 수 없습니다");
        // Field positions are found by name, ignoring case. A missing field throws a StoreError,
        // which the catch below turns into the error text.
        const auto field = [&](const char* name) {
            for (std::size_t i = 0; i < area.Fields().size(); ++i)
                if (store::EqualsNoCase(area.Fields()[i].name, name))
                    return static_cast<int>(i);
            throw store::StoreError(std::string("필드가 없습니다: ") + name);
        };
        const int fPart = field(store::F_PART), fSeq = field(store::F_SEQ), fLvl = field(store::F_LVL),
                  fNlvl = field(store::F_NLVL), fDes = field(store::F_DES), fSize = field(store::F_SIZE),
                  fQty = field(store::F_QQTY), fUnit = field(store::F_QUNIT), fPric = field(store::F_PRIC),
                  fCost = field(store::F_COST), fBigo = field(store::F_BIGO), f3sw = field(store::F_3SW),
                  fMa0 = field(store::F_MA0), fLa0 = field(store::F_LA0), fEq0 = field(store::F_EQ0),
                  fMa = field(store::F_MA), fLa = field(store::F_LA), fEq = field(store::F_EQ);
        Writer writer(book, project, area.Fields()[static_cast<std::size_t>(fQty)].decimals);
        const bool single = statement::IsSingleWork(project.projectType);
        // Summary lines record the names of their sub-works. A 'U' part then finds its sheet name
        // here when its summary line came earlier in the F_PS order.
        std::map<std::string, std::string> subWorkNames; // part code → name from its summary line
        Sheet* sheet = nullptr;
        std::string sheetPart;
        for (area.GoTop(); !area.Eof(); area.Skip(1)) {
            const std::string part(area.FieldBytes(fPart));
            // Only summary ('T') and sub-work ('U') parts are exported, and empty or other parts
            // are skipped.
            if (part.empty() || (part[0] != 'T' && part[0] != 'U'))
                continue;
            const std::string code = part.size() > 1 ? statement::TrimmedText(part.substr(1)) : std::string();
            const bool summary = part[0] == 'T';
            // Single-work projects have no summary sheet, so their 'T' lines are dropped entirely.
            if (summary && single)
                continue;
            if (summary)
                subWorkNames[code] = statement::TrimmedText(Utf8(area.FieldBytes(fDes)));
            // The parts filter applies only to sub-work lines. Summary lines are always written,
            // even when parts names only some sub-works.
            if (!summary && !parts.empty() && std::find(parts.begin(), parts.end(), code) == parts.end())
                continue;
            // All summary lines share the key "T", while each sub-work part is its own key. A new
            // sheet opens whenever the key changes, so a part that reappears later opens another
            // sheet with a numbered name.
            const std::string sheetKey = summary ? std::string("T") : part;
            if (!sheet || sheetKey != sheetPart) {
                // If no summary line named the code, subWorkNames[code] is empty and the sheet
                // becomes "공사 " plus the code, for example "공사 2".
                std::string wanted = summary ? kSummarySheet : single ? kSingleWorkSheet : subWorkNames[code];
                if (wanted.empty())
                    wanted = "공사 " + code;
                sheet = &writer.Open(wanted);
                sheetPart = sheetKey;
            }
            Writer::Line line;
            const std::string_view lvl = area.FieldBytes(fLvl);
            const std::string_view nlvl = area.FieldBytes(fNlvl);
            const std::string_view fixed = area.FieldBytes(f3sw);
            line.qty = area.GetNumber(fQty);
            const statement::LineKind kind = statement::ClassifyLine(lvl.empty() ? ' ' : lvl[0], nlvl.empty() ? ' ' : nlvl[0],
                                                                     line.qty, fixed.empty() ? ' ' : fixed[0]);
            // The level is the first level byte's digit value, so "3" gives 3. Write clamps
            // anything outside 0–4.
            line.level = lvl.empty() ? 0 : lvl[0] - '0';
            line.heading = kind == statement::LineKind::Heading || kind == statement::LineKind::FixedHeading;
            // Every summary line counts as an item, so its quantity, price and shares are written
            // even when they are zero.
            line.item = summary || kind == statement::LineKind::Item || kind == statement::LineKind::LevelZero;
            line.fixed = !summary && statement::TrimmedText(fixed) == "*";
            line.name = statement::TrimmedText(Utf8(area.FieldBytes(fDes)));
            line.size = statement::TrimmedText(Utf8(area.FieldBytes(fSize)));
            line.unit = statement::TrimmedText(Utf8(area.FieldBytes(fUnit)));
            line.remark = statement::TrimmedText(Utf8(area.FieldBytes(fBigo)));
            // This is the key that ParseLineKey reads back. The sequence is truncated from the
            // stored number, so 12.0 gives "U1:12".
            line.key = LineKey(part, static_cast<long>(area.GetNumber(fSeq)));
            line.price = area.GetNumber(fPric);
            line.amount = area.GetNumber(fCost);
            line.ma0 = area.GetNumber(fMa0);
            line.la0 = area.GetNumber(fLa0);
            line.eq0 = area.GetNumber(fEq0);
            line.ma = area.GetNumber(fMa);
            line.la = area.GetNumber(fLa);
            line.eq = area.GetNumber(fEq);
            writer.Write(*sheet, line);
        }
        // When nothing was written, one empty sheet with the project rows and header is still
        // added.
        if (!sheet)
            writer.Open(single ? kSingleWorkSheet : kSummarySheet);
        writer.Finish();
    } catch (const store::StoreError& e) {
        error = e.what();
        ok = false;
    }
    // The table state is restored on both success and StoreError, before the workbook outcome is
    // looked at.
    apollo.SetOrder(order);
    apollo.Query(filter);
    apollo.Go(recno);

    // The workbook is always closed, which also frees it, even after a failure. The result of the
    // close matters only when the walk succeeded.
    const lxw_error closed = workbook_close(book);
    if (!ok)
        return false;
    if (closed != LXW_NO_ERROR) {
        error = path + ": 통합 문서를 쓸 수 없습니다 (" + lxw_strerror(closed) + ")";
        return false;
    }
    std::string bytes;
    // The finished workbook is read back whole from the scratch file and handed to SaveFile, which
    // replaces the target only on Commit.
    if (!ReadFile(scratch, bytes)) {
        error = path + ": 통합 문서를 쓸 수 없습니다";
        return false;
    }
    if (!out.Write(bytes) || !out.Commit()) {
        error = out.Error();
        return false;
    }
    return true;
}

} // namespace exchange
