// bidctl library add DIR and bidctl library fill DIR [--apply] [--json]: the company's price
// library from the command line, through the same functions as the window's 작업 menu.
#include "Commands.h"

#include "app/model/BidData.h"
#include "library/LibrarySettings.h"
#include "library/PriceLibrary.h"
#include "library/StatementPrices.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceMatch.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Printed for an unknown word, a second directory, a missing directory, or options for both
// backend kinds at once.
const char* const kLibraryUsage =
    "library add DIR [라이브러리] | library fill DIR [--projects N] [--choose latest|median] [--apply] [--json] "
    "[라이브러리]\n  라이브러리: --sqlite FILE | --pg-host H [--pg-port P] --pg-db D --pg-user U "
    "(비밀번호는 PGPASSWORD 또는 ~/.pgpass)";

// Qt SQL loads its drivers as plugins, for which a core application must exist.
void EnsureCoreApplication(std::unique_ptr<QCoreApplication>& holder)
{
    // These are static because QCoreApplication keeps using argc and argv for as long as it
    // exists, which here is until CmdLibrary returns.
    static int argc = 1;
    static char name[] = "bidctl";
    static char* argv[] = {name, nullptr};
    // An application that already exists is reused and the holder stays empty. Otherwise the
    // caller's holder owns the new one and destroys it on return.
    if (!QCoreApplication::instance())
        holder = std::make_unique<QCoreApplication>(argc, argv);
}

// Adds thousands commas from the right on the absolute value. For 1234567 a comma goes before
// index 4, then before index 1, giving 1,234,567; -5000 gives -5,000.
std::string Won(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

QJsonObject OfferJson(const library::PriceOffer& o)
{
    QJsonObject j;
    j["price"] = static_cast<qint64>(o.price);
    j["material"] = static_cast<qint64>(o.material);
    j["labour"] = static_cast<qint64>(o.labour);
    j["expense"] = static_cast<qint64>(o.expense);
    j["project"] = QString::fromStdString(o.project);
    j["recorded"] = QString::fromStdString(o.recorded);
    return j;
}

// Builds one compact JSON object per proposal, printed on its own line for --json: the trimmed
// part, the line's identity, both offers, the low-high range and the names of the projects behind
// it.
std::string ProposalJson(const library::FillProposal& p)
{
    QJsonObject j;
    j["part"] = QString::fromStdString(statement::TrimmedText(p.line.part));
    j["seq"] = static_cast<qint64>(p.line.seq);
    j["name"] = QString::fromStdString(p.line.name);
    j["size"] = QString::fromStdString(p.line.size);
    j["unit"] = QString::fromStdString(p.line.unit);
    j["latest"] = OfferJson(p.latest);
    j["median"] = OfferJson(p.median);
    j["low"] = static_cast<qint64>(p.low);
    j["high"] = static_cast<qint64>(p.high);
    QJsonArray projects;
    for (const std::string& name : p.projects)
        projects.append(QString::fromStdString(name));
    j["projects"] = projects;
    return QJsonDocument(j).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

int CmdLibrary(const std::vector<std::string>& args)
{
    if (args.empty() || (args[0] != "add" && args[0] != "fill"))
        return UsageError(kLibraryUsage);
    const bool fill = args[0] == "fill";
    std::unique_ptr<QCoreApplication> application;
    // Made before the library is opened below, and kept until CmdLibrary returns.
    EnsureCoreApplication(application);

    std::string dir;
    bool apply = false;
    bool json = false;
    int projects = 0;
    library::FillChoice choice = library::FillChoice::Latest;
    bool sqliteGiven = false;
    bool pgGiven = false;
    library::LibraryConfig config;
    // Backend options collect here. They replace the saved settings only when given, and the
    // backend is chosen after parsing.
    library::LibraryConfig given;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option whose value is missing at the end fails its branch; since it starts with '-',
        // it ends in the usage error.
        const bool hasValue = i + 1 < args.size();
        if (a == "--sqlite" && hasValue) {
            given.sqlitePath = args[++i];
            sqliteGiven = true;
        } else if (a == "--pg-host" && hasValue) {
            given.host = args[++i];
            pgGiven = true;
        } else if (a == "--pg-port" && hasValue) {
            // atoi gives 0 for text that is not a number, so such a port is rejected by the range
            // check.
            given.port = std::atoi(args[++i].c_str());
            pgGiven = true;
            if (given.port <= 0 || given.port > 65535)
                return UsageError("--pg-port 는 1에서 65535 사이입니다");
        } else if (a == "--pg-db" && hasValue) {
            given.database = args[++i];
            pgGiven = true;
        } else if (a == "--pg-user" && hasValue) {
            given.user = args[++i];
            pgGiven = true;
        } else if (fill && a == "--apply") {
            apply = true;
        } else if (fill && a == "--json") {
            json = true;
        } else if (fill && a == "--projects" && hasValue) {
            projects = std::atoi(args[++i].c_str());
            // 0 stays the mark for "not given", so an explicit --projects 0 or a non-number is
            // refused here.
            if (projects < 1)
                return UsageError("--projects 는 1 이상입니다");
        } else if (fill && a == "--choose" && hasValue) {
            const std::string& c = args[++i];
            if (c == "latest")
                choice = library::FillChoice::Latest;
            else if (c == "median")
                choice = library::FillChoice::Median;
            else
                return UsageError("--choose 는 latest 또는 median 입니다");
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            dir = a;
        } else {
            return UsageError(kLibraryUsage);
        }
    }
    if (dir.empty() || (sqliteGiven && pgGiven))
        return UsageError(kLibraryUsage);
    if (sqliteGiven) {
        config = given;
        config.backend = library::Backend::Sqlite;
    } else if (pgGiven) {
        config = given;
        config.backend = library::Backend::Postgres;
    } else {
        config = library::LoadLibraryConfig();
    }
    // Without --projects the saved count is used.
    if (projects == 0)
        projects = library::LoadFillProjects();

    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    store::TOrvTable& table = *data.table;

    library::PriceLibrary priceLibrary;
    if (!priceLibrary.Open(config))
        return Fail(priceLibrary.ErrorString());

    std::string error;
    if (!fill) {
        std::vector<library::LibraryEntry> entries;
        if (!library::CollectPricedLines(table, entries, error))
            return Fail(error);
        // Recording uses only the collected entries and the project read from the memory file, so
        // the table is closed first.
        table.Close();
        const library::LibraryProject project =
            library::ReadLibraryProject(store::ResolvePath(data.dataDir, app::kBidMemName));
        if (!priceLibrary.Record(project, entries))
            return Fail(priceLibrary.ErrorString());
        std::printf("단가 라이브러리에 %zu줄을 등록했습니다 (%s).\n", entries.size(), project.name.c_str());
        return 0;
    }

    std::vector<library::FillProposal> proposals;
    if (!library::ProposeFill(table, priceLibrary, projects, proposals, error))
        return Fail(error);
    for (library::FillProposal& p : proposals) {
        // Each proposal gets the --choose choice so that Chosen() returns the matching offer. It
        // may be null, and then no arrow follows the line.
        p.choice = choice;
        if (json) {
            std::printf("%s\n", ProposalJson(p).c_str());
            continue;
        }
        const library::PriceOffer* chosen = p.Chosen();
        std::printf("%s %ld  %s %s %s  최근 %s (%s)  중앙값 %s (%s)  범위 %s~%s  %zu개 공사%s\n",
                    statement::TrimmedText(p.line.part).c_str(),
                    p.line.seq, p.line.name.c_str(), p.line.size.c_str(), p.line.unit.c_str(),
                    Won(p.latest.price).c_str(), p.latest.project.c_str(), Won(p.median.price).c_str(),
                    p.median.project.c_str(), Won(p.low).c_str(), Won(p.high).c_str(), p.projects.size(),
                    apply && chosen ? (" -> " + Won(chosen->price)).c_str() : "");
    }
    // Without --apply nothing is written. The closing count is left out under --json so the output
    // stays one object per line.
    if (!apply) {
        if (!json)
            std::printf("단가를 넣을 수 있는 줄 %zu개 (--apply 로 넣습니다).\n", proposals.size());
        return 0;
    }
    // The proposals become a review list with the chosen offers, and ApplyProposals writes it into
    // the statement. The table is closed whatever the result.
    const statement::ReviewList review = library::FillReview(proposals, choice);
    const statement::ApplyResult result = statement::ApplyProposals(table, review);
    table.Close();
    if (!result.ok) {
        // On failure each line error goes to standard error with its CR breaks made terminal new
        // lines, and the command exits 1.
        for (const std::string& line : result.lineErrors)
            std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
        return Fail("단가를 넣지 않았습니다.");
    }
    // Under --json a successful apply prints nothing beyond the proposal objects.
    if (!json)
        std::printf("%zu줄에 단가를 넣었습니다. 내역서계산으로 금액을 다시 계산하십시오.\n", result.written);
    return 0;
}
