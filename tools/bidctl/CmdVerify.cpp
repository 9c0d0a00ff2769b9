// bidctl verify DIR [--json]: the pre-submission check of the window, on a table opened read-only.
#include "Commands.h"
#include "LineJson.h"

#include "app/model/BidData.h"
#include "statement/model/SafetyCopies.h"
#include "statement/model/SubmissionCheck.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/TOrvTable.h"

#include <cstdio>

namespace {

// Builds the JSON by hand: line count, finding count, then for each finding its kind id and text,
// part, sequence, record number, description and name-value figures, every text escaped by
// AppendJsonString.
std::string Json(const statement::CheckReport& report)
{
    std::string out = "{\"lines\":" + std::to_string(report.lineCount) +
                      ",\"count\":" + std::to_string(report.findings.size()) + ",\"findings\":[";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const statement::Finding& f = report.findings[i];
        out += i ? ",{" : "{";
        out += "\"kind\":";
        AppendJsonString(out, statement::FindingKindId(f.kind));
        out += ",\"kindText\":";
        AppendJsonString(out, statement::FindingKindText(f.kind));
        out += ",\"part\":";
        AppendJsonString(out, f.part);
        out += ",\"seq\":" + std::to_string(f.seq) + ",\"rec\":" + std::to_string(f.recno) + ",\"description\":";
        AppendJsonString(out, f.description);
        out += ",\"figures\":[";
        for (std::size_t k = 0; k < f.figures.size(); ++k) {
            out += k ? ",{\"name\":" : "{\"name\":";
            AppendJsonString(out, f.figures[k].name);
            out += ",\"value\":";
            AppendJsonString(out, f.figures[k].value);
            out += "}";
        }
        out += "]}";
    }
    return out + "]}";
}

// Gives one line such as "[kind] P 순번 12: text (name value, name value)". The part is left out
// when empty, the sequence when 0, and the parentheses when there are no figures.
std::string Text(const statement::Finding& f)
{
    std::string line = std::string("[") + statement::FindingKindText(f.kind) + "]";
    if (!f.part.empty())
        line += " " + f.part;
    if (f.seq != 0)
        line += " 순번 " + std::to_string(f.seq);
    line += ": " + f.description;
    for (std::size_t k = 0; k < f.figures.size(); ++k)
        line += (k ? ", " : " (") + f.figures[k].name + " " + f.figures[k].value + (k + 1 == f.figures.size() ? ")" : "");
    return line;
}

} // namespace

int CmdVerify(const std::vector<std::string>& args)
{
    std::string dir;
    bool json = false;
    // --json may stand anywhere; the first word without '-' is the directory and anything else is
    // a usage error.
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (!a.empty() && a[0] != '-' && dir.empty())
            dir = a;
        else
            return UsageError("verify DIR [--json]");
    }
    if (dir.empty())
        return UsageError("verify 에는 디렉토리가 필요합니다");

    // Kept in a local so it lasts until the command returns.
    const auto env = store::InitEnvironment();
    store::TOrvTable table;
    // Set before OpenShared so the table is opened read-only.
    table.Table().SetReadOnly(true);
    if (!table.OpenShared(dir, app::kBidTableFile, app::kIndexKindCdxText))
        return Fail(table.LastError().empty() ? store::ResolvePath(dir, app::kBidDbfName) + " 화일을 열 수 없습니다"
                                              : table.LastError());
    std::string error;
    // The PS tag is made on the open table before the check; failing that ends the command with
    // exit 1.
    if (!table.Table().Area().CreateTag(store::kTagPS, store::kKeyPS, error))
        return Fail(error);
    statement::CheckSettings settings;
    settings.memPath = store::ResolvePath(dir, app::kBidMemName);
    // The project type comes from CMN_TYPE of the memory file, as WriteSampleProject stores it.
    settings.projectType = store::ReadMemVar(settings.memPath, "CMN_TYPE");
    settings.originalDir = statement::OriginalDirectory(dir);
    const statement::CheckReport report = statement::CheckSubmission(table, settings);
    table.Close();

    if (json) {
        std::printf("%s\n", Json(report).c_str());
    } else {
        for (const statement::Finding& f : report.findings)
            std::printf("%s\n", Text(f).c_str());
        if (report.findings.empty())
            std::printf("제출 전 검사: %u줄에서 찾은 문제가 없습니다\n", report.lineCount);
        else
            std::printf("제출 전 검사: %u줄에서 %zu건을 찾았습니다\n", report.lineCount, report.findings.size());
    }
    // Exits 1 whenever there is any finding, after the report has been printed, so a script can
    // test the result.
    return report.findings.empty() ? 0 : 1;
}
