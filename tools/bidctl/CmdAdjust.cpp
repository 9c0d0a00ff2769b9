// bidctl adjust DIR (--target WON | --rate PCT) [--part P]... [--level0] [--limit PCT] [--dry-run] [--json]:
// the start-up preparation of `bidctl check`, then the landing on the bid amount as the window's
// 목표금액 맞추기 does it: the preview, and the prices written and calculated unless --dry-run.
#include "Commands.h"

#include "app/model/BidData.h"
#include "statement/model/Calculation.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/SafetyCopies.h"
#include "statement/model/TargetAdjust.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <cmath>
#include <cstdio>

namespace {

// This text is shown for any argument that is not recognised, is repeated where that is not
// allowed, or is missing its value.
const char* const kAdjustUsage =
    "adjust DIR (--target WON | --rate PCT) [--part P]... [--level0] [--limit PCT] [--dry-run] [--json]";

std::string Won(long double x)
{
    // Zero is written as "0" directly; any other amount goes through the grouped-won formatter.
    return x == 0 ? std::string("0") : statement::FormatGroupedWon(x);
}

std::string Percent(long double x)
{
    // Always signed with three decimals: 2.5 prints "+2.500" and -0.25 prints "-0.250".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%+.3Lf", x);
    return buffer;
}

std::string JsonText(const std::string& utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(ch)));
            out += buffer;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string JsonNumber(long double x)
{
    char buffer[48];
    // %.6Lg keeps six significant digits: 12.3456789 gives 12.3457, and 1234567 gives 1.23457e+06.
    // Won totals therefore go through GeneralNumberText instead.
    std::snprintf(buffer, sizeof buffer, "%.6Lg", x);
    return buffer;
}

std::string SubWorkLabel(const statement::SubWorkInfo& info)
{
    // An empty code stands for the single-work label. Otherwise the code is followed by the name
    // converted lossily from CP949 to UTF-8.
    if (info.code.empty())
        return "단일공사";
    return info.code + " " + cp949::ToUtf8Lossy(info.name);
}

void PrintPlanTable(const statement::AdjustPlan& plan)
{
    std::printf("%-28s %18s %18s %9s %7s %9s %12s\n", "세부공사", "현재금액", "조정금액", "증감(%)", "변경줄",
                "최대(%)", "최대(원)");
    for (const statement::SubWorkAdjust& s : plan.subWorks) {
        // The change is relative to the present amount. Present 1,000,000 and adjusted 1,020,000
        // give +2.000. A present amount of 0 gives 0 instead of a division by zero.
        const long double change = s.present == 0 ? 0 : (s.adjusted - s.present) * 100 / s.present;
        // Only positive amounts get an added "+"; zero and negative amounts are shown as Won
        // writes them.
        const std::string largestWon = (s.largestWon > 0 ? "+" : "") + Won(s.largestWon);
        std::printf("%-28s %18s %18s %9s %7d %9s %12s\n", SubWorkLabel(s.info).c_str(), Won(s.present).c_str(),
                    Won(s.adjusted).c_str(), Percent(change).c_str(), s.linesChanged,
                    Percent(s.largestPercent).c_str(), largestWon.c_str());
    }
    std::printf("조정 후 총입찰금액: %s\n", Won(plan.total).c_str());
}

std::string PlanJson(const statement::AdjustPlan& plan)
{
    // The top-level linesChanged is the number of entries in plan.changes. Each sub-work's own
    // count comes from its linesChanged field.
    std::string json = "{\"total\":" + statement::GeneralNumberText(plan.total) + ",\"linesChanged\":" +
                       std::to_string(plan.changes.size()) + ",\"subWorks\":[";
    bool first = true;
    for (const statement::SubWorkAdjust& s : plan.subWorks) {
        json += first ? "" : ",";
        first = false;
        const long double change = s.present == 0 ? 0 : (s.adjusted - s.present) * 100 / s.present;
        json += "{\"part\":" + JsonText(s.info.code) + ",\"name\":" + JsonText(cp949::ToUtf8Lossy(s.info.name)) +
                ",\"present\":" + statement::GeneralNumberText(s.present) +
                ",\"adjusted\":" + statement::GeneralNumberText(s.adjusted) + ",\"changePercent\":" +
                JsonNumber(change) + ",\"linesChanged\":" + std::to_string(s.linesChanged) +
                ",\"largestPercent\":" + JsonNumber(s.largestPercent) +
                ",\"largestWon\":" + statement::GeneralNumberText(s.largestWon) + "}";
    }
    return json + "]}";
}

bool ReadPercent(const std::string& text, long double& value)
{
    // IsNumberText takes a non-const string, so it checks a copy, and the value is then read from
    // the unchanged text. Empty text is refused before either step.
    std::string copy = text;
    if (text.empty() || !statement::IsNumberText(copy))
        return false;
    value = statement::TextToNumber(text);
    return true;
}

} // namespace

int CmdAdjust(const std::vector<std::string>& args)
{
    std::string dir;
    std::string targetText;
    std::string rateText;
    statement::AdjustScope scope;
    bool dryRun = false;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --target and --rate exclude each other. Once either has a value, a second --target or
        // --rate falls through to the usage error. --part may repeat and adds to the scope each
        // time.
        if (a == "--target" && i + 1 < args.size() && targetText.empty() && rateText.empty()) {
            targetText = args[++i];
        } else if (a == "--rate" && i + 1 < args.size() && targetText.empty() && rateText.empty()) {
            rateText = args[++i];
        } else if (a == "--part" && i + 1 < args.size()) {
            scope.parts.push_back(args[++i]);
        } else if (a == "--level0") {
            scope.levelZero = true;
        } else if (a == "--limit" && i + 1 < args.size()) {
            // The per-line limit must be between 0 and 100 inclusive; anything outside that, or
            // text that is not a number, ends with a usage error.
            if (!ReadPercent(args[++i], scope.limitPercent) || scope.limitPercent < 0 || scope.limitPercent > 100)
                return UsageError("--limit 는 0에서 100 사이의 % 입니다");
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            dir = a;
        } else {
            return UsageError(kAdjustUsage);
        }
    }
    if (dir.empty() || (targetText.empty() && rateText.empty()))
        return UsageError(kAdjustUsage);
    long double target = 0;
    if (!targetText.empty()) {
        std::string copy = targetText;
        if (!statement::IsNumberText(copy))
            return UsageError("--target 에는 원 단위 금액이 필요합니다");
        target = statement::TextToNumber(targetText);
        // The target must be whole won: 1000000.5 passes the number check but is refused here.
        if (target != std::trunc(target))
            return UsageError("--target 에는 원 단위 금액이 필요합니다");
    } else {
        long double ignored = 0;
        // The rate is only checked here to be a number above 0; its value is thrown away.
        // TargetFromPercent later works from the same text.
        if (!ReadPercent(rateText, ignored) || ignored <= 0)
            return UsageError("--rate 에는 0보다 큰 % 가 필요합니다");
    }

    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    store::TOrvTable& table = *data.table;
    const std::string memPath = store::ResolvePath(data.dataDir, app::kBidMemName);
    // With --rate, the present total over the same scope (parts, level 0) is taken first, and the
    // target is derived from it.
    if (!rateText.empty()) {
        long double present = 0;
        std::string error;
        if (!statement::PresentTotal(table, data.projectType, scope, present, error))
            return Fail(error);
        if (!statement::TargetFromPercent(present, rateText, target))
            return Fail("목표금액을 구할 수 없습니다 (현재 " + Won(present) + " × " + rateText + " %)");
    }
    // The proposal only plans the change. Nothing in the statement is written until
    // ApplyTargetAdjust below.
    const statement::AdjustProposal proposal = statement::ProposeTargetAdjust(table, data.projectType, target, scope);
    if (!proposal.error.empty())
        return Fail(TerminalText(proposal.error));

    if (json) {
        std::string out = "{\"present\":" + statement::GeneralNumberText(proposal.presentTotal) +
                          ",\"target\":" + statement::GeneralNumberText(proposal.target) +
                          ",\"adjustableLines\":" + std::to_string(proposal.adjustableLines) +
                          ",\"reached\":" + (proposal.reached ? "true" : "false");
        if (proposal.reached)
            out += ",\"plan\":" + PlanJson(proposal.plan);
        out += ",\"below\":" + (proposal.below ? statement::GeneralNumberText(proposal.below->total) : "null");
        out += ",\"above\":" + (proposal.above ? statement::GeneralNumberText(proposal.above->total) : "null");
        // "applied" is worked out and printed before the backup and write further down.
        out += ",\"applied\":" + std::string(proposal.reached && !dryRun ? "true" : "false") + "}";
        std::printf("%s\n", out.c_str());
    } else {
        std::printf("현재 총입찰금액: %s\n목표금액: %s\n조정할 수 있는 줄: %d\n", Won(proposal.presentTotal).c_str(),
                    Won(proposal.target).c_str(), proposal.adjustableLines);
        if (proposal.reached)
            PrintPlanTable(proposal.plan);
    }
    // An exact target that cannot be reached within the per-line limit ends with a failure status,
    // even without --dry-run. The nearest totals below and above are reported, or "없음" where there
    // is none.
    if (!proposal.reached) {
        std::string text = "목표금액 " + Won(target) + "원을 한 줄 ±" + JsonNumber(scope.limitPercent) +
                           " % 한도 안에서 정확히 맞출 수 없습니다. 바꾼 것은 없습니다.";
        text += "\n  가장 가까운 아래 금액: " + (proposal.below ? Won(proposal.below->total) : std::string("없음"));
        text += "\n  가장 가까운 위 금액: " + (proposal.above ? Won(proposal.above->total) : std::string("없음"));
        return Fail(text);
    }
    if (dryRun)
        return 0;

    std::string error;
    // A backup is taken before any write, and a refused backup stops the command before the plan
    // is applied.
    if (!statement::TakeBackup(data.dataDir, error))
        return Fail(TerminalText(statement::BackupRefusedText(error)));
    const std::vector<statement::BackupEntry> backups = statement::ListBackups(data.dataDir);
    // The reported backup is the path of the first entry ListBackups returns; it is empty when
    // none is listed.
    const std::string backupDir = backups.empty() ? std::string() : backups.front().path;
    const statement::AdjustResult result = statement::ApplyTargetAdjust(table, memPath, proposal.plan, {});
    // The table is closed right after applying, so it is closed whether or not the apply
    // succeeded.
    table.Close();
    if (!result.ok)
        return Fail(result.error);
    if (!json)
        std::printf("적용했습니다: 총입찰금액 %s (백업 %s)\n", Won(result.total).c_str(), backupDir.c_str());
    return 0;
}
