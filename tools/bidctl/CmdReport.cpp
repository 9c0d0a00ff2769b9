// bidctl report DIR --kind K [--part P] [--first-page N] [--portrait] --out FILE.pdf: the start-up
// preparation, the report's work table built as the report dialog builds it, then every page
// printed to a PDF file through the same drawing as the window's printing.
#include "Commands.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "reports/model/PageLayout.h"
#include "reports/model/WorkTables.h"
#include "reports/ui/PageDrawing.h"
#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Whether `out` names one of the project's own files: the statement, the memory file, the index or
// a report work table, by name in the data directory or as the same file under any other name.
bool IsProjectFile(const std::string& out, const std::string& dataDir)
{
    namespace fs = std::filesystem;
    // Errors of the checks below go into error codes, never thrown; a failed comparison counts as
    // a different file.
    std::error_code ec;
    const std::string name = store::UpperAscii(store::FileNameOf(out));
    // Own names are BID.DBF, BID.MEM, BID.CDX, and any 11-character BIDRPT name with one character
    // before .DBF or .CDX, such as BIDRPT3.DBF; case is ignored.
    const bool ownName = name == "BID.DBF" || name == "BID.MEM" || name == "BID.CDX" ||
                         (name.size() == 11 && name.compare(0, 6, "BIDRPT") == 0 &&
                          (name.compare(7, 4, ".DBF") == 0 || name.compare(7, 4, ".CDX") == 0));
    // A bare file name lies in the current directory.
    const fs::path outDir = fs::path(out).has_parent_path() ? fs::path(out).parent_path() : fs::path(".");
    // A matching name counts only when the output directory is the data directory itself.
    if (ownName && fs::equivalent(outDir, dataDir, ec))
        return true;
    // Catches links and other names for a data file: every BID or BIDRPT entry is compared with
    // the output by file identity. A listing error ends the search with false.
    for (auto it = fs::directory_iterator(dataDir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = store::UpperAscii(it->path().filename().string());
        const bool dataFile = entry == "BID.DBF" || entry == "BID.MEM" || entry == "BID.CDX" || entry.rfind("BIDRPT", 0) == 0;
        std::error_code same;
        if (dataFile && fs::equivalent(it->path(), out, same))
            return true;
    }
    return false;
}


// Accepts only one to six decimal digits, so stoi cannot overflow, then checks the range. "007"
// reads 7, while "-1" or "4 " is refused.
bool ReadWhole(const std::string& text, int low, int high, int& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

// The caption of the sub-work as the main window shows it: the description of its summary line
// "T" + part in a compound project, nothing in a single-work one.
std::string SubWorkCaption(store::TOrvTable& table, const std::string& part)
{
    if (part.empty())
        return std::string();
    // Scans from the first record and leaves the cursor on the match or at the end.
    store::RecordSet& t = table.Table();
    for (t.First(); !t.Eof(); t.Next())
        if (t.GetString(store::F_PART) == "T" + part)
            return statement::TrimmedText(t.GetString(store::F_DES));
    return std::string();
}

} // namespace

int CmdReport(const std::vector<std::string>& args)
{
    const char* usage = "report DIR --kind 0-4 [--part P] [--first-page N] [--portrait] --out FILE.pdf";
    std::string dir;
    std::string part;
    std::string out;
    // -1 marks --kind as not given.
    int kind = -1;
    int firstPage = 1;
    bool portrait = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--kind" && i + 1 < args.size()) {
            if (!ReadWhole(args[++i], 0, 4, kind))
                return UsageError("--kind 는 0(총괄 집계장), 1(총괄 내역서), 2(입찰 내역서), 3(재/노/경), 4(입찰 표지)입니다");
        } else if (a == "--part" && i + 1 < args.size()) {
            part = args[++i];
        } else if (a == "--first-page" && i + 1 < args.size()) {
            // 0 is accepted; it reaches CreateWorkTable unchanged, but printing then starts at
            // page 1.
            if (!ReadWhole(args[++i], 0, 900, firstPage))
                return UsageError("--first-page 는 0부터 900까지입니다");
        } else if (a == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--portrait") {
            portrait = true;
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            dir = a;
        } else {
            return UsageError(usage);
        }
    }
    if (dir.empty() || kind < 0 || out.empty())
        return UsageError(usage);
    if (kind == reports::kBidStatementSplit && portrait)
        return UsageError("재/노/경 입찰 내역서는 횡방향으로만 인쇄합니다");
    // One character of any kind passes; a longer part must be all digits, so "12" passes and "1a"
    // is refused.
    if (part.size() > 1 && part.find_first_not_of("0123456789") != std::string::npos)
        return UsageError("--part 는 세부공사 번호입니다");

    // An output naming a project file is refused before the project is prepared or any work table
    // is built.
    if (IsProjectFile(out, app::DataDirectoryOf(dir)))
        return Fail(out + ": 공사 자료 파일에는 보고서를 쓸 수 없습니다. 다른 출력 파일을 지정하세요.");

    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    const bool compound = data.projectType == app::kProjectCompound;
    if (!compound && kind == reports::kSummaryLedger)
        return Fail("단일공사에는 총괄 집계장이 없습니다");
    // A compound project without --part reports sub-work 1; a single-work one always runs with no
    // part.
    if (compound && part.empty())
        part.assign(1, '1');
    if (!compound)
        part.clear();

    // The window's painting needs a GUI application; without a display it runs off screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bidctl";
    char* argv[] = {name, nullptr};
    // Lives until the command returns, through the drawing and printing below.
    QGuiApplication application(argc, argv);
    QFont::insertSubstitution(QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"));

    store::TOrvTable& table = *data.table;
    const std::string memPath = store::ResolvePath(data.dataDir, app::kBidMemName);
    reports::ReportContext context;
    context.kind = static_cast<reports::ReportKind>(kind);
    context.companyName = app::ReadProjectHeader(memPath).comp;
    context.memPath = memPath;
    context.subWorkCaption = SubWorkCaption(table, part);

    int lastPage = 1;
    int first = 1;
    // The cover needs no work table: its amounts are checked from the memory file and it prints as
    // page 1 to 1.
    if (context.kind == reports::kBidCover) {
        const std::string amountError = reports::CoverAmountError(memPath);
        if (!amountError.empty())
            return Fail(amountError);
    } else {
        reports::ReportState state;
        state.projectType = data.projectType;
        state.subWork = part.empty() ? 1 : std::stoi(part);
        table.Apollo().Query("");
        const std::string base = reports::WorkTableBaseName(context.kind);
        // Builds the kind's work table in the data directory from firstPage and leaves the start
        // page in state. The table is then reopened only to find its last page.
        if (!reports::CreateWorkTable(context.kind, base, data.dataDir, firstPage, state, table))
            return Fail(base + ".DBF 를 만들 수 없습니다");
        context.startPage = state.startPage;
        store::TOrvTable work;
        if (!work.OpenShared(data.dataDir, base + ".DBF", "CDX"))
            return Fail(base + ".DBF: " + work.LastError());
        first = firstPage == 0 ? 1 : firstPage;
        // The last page is at least the first, so a work table reporting fewer pages still prints
        // the first page.
        lastPage = std::max(first, reports::LastPageOf(work));
        work.Close();
    }
    // The statement is closed before printing, which gets only the context, the data directory and
    // the page range.
    table.Close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(out.c_str()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A4 landscape unless --portrait is given.
    printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("BID"));
    std::string error;
    if (!reports::PrintReport(printer, context, data.dataDir, first, lastPage, &error))
        return Fail(out + ": " + error);
    // Reports the file and the printed page range, e.g. out.pdf: 1-12.
    std::printf("%s: %d-%d\n", out.c_str(), first, lastPage);
    return 0;
}
