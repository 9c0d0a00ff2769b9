// bidctl calc DIR [--part P] and bidctl price DIR [--part P] --seq S (--price X | --split M L E):
// the start-up preparation of `bidctl check`, then the calculation (F3) or the price entry of one
// line, through the same functions as the window.
#include "Commands.h"
#include "LineJson.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/SafetyCopies.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <cstdio>
#include <cstdlib>

namespace {


// Empty text is refused, and the number check runs on a copy because IsNumberText may change its
// argument. The long double result is narrowed to double.
bool ReadNumber(const std::string& text, double& value)
{
    std::string copy = text;
    if (!statement::IsNumberText(copy) || text.empty())
        return false;
    value = static_cast<double>(statement::TextToNumber(text));
    return true;
}

// The sub-work: --part P, by default "1" in a compound project and none in a single-work one.
std::string PartCode(const app::BidData& data, const std::string& given)
{
    if (data.projectType == app::kProjectSingle)
        return std::string();
    return given.empty() ? std::string("1") : given;
}

// The backup of this run before its change; false when it cannot be taken (said on standard error).
bool BackUp(const app::BidData& data)
{
    std::string error;
    if (statement::TakeBackup(data.dataDir, error))
        return true;
    Fail(TerminalText(statement::BackupRefusedText(error)));
    return false;
}

} // namespace

int CmdCalc(const std::vector<std::string>& args)
{
    std::string dir;
    std::string part;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--part" && i + 1 < args.size())
            part = args[++i];
        else if (!args[i].empty() && args[i][0] != '-' && dir.empty())
            dir = args[i];
        else
            return UsageError("calc DIR [--part P]");
    }
    if (dir.empty())
        return UsageError("calc 에는 디렉토리가 필요합니다");
    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    // The part can only be resolved after preparation, because the project type comes from the
    // prepared data.
    part = PartCode(data, part);
    store::TOrvTable& table = *data.table;
    // The sub-work is selected in view "2" before calculating, the same view the benchmark uses
    // for calculation.
    if (!statement::SetViewFilter(table, "2", part, data.projectType))
        return Fail("내역을 선택할 수 없습니다");
    // The backup follows a successful selection and comes before the calculation. BackUp has
    // already printed why it failed, so only the status is returned.
    if (!BackUp(data))
        return 1;
    statement::CalculationSettings settings;
    settings.projectType = data.projectType;
    settings.partCode = part;
    settings.memPath = store::ResolvePath(data.dataDir, app::kBidMemName);
    const statement::CalculationResult result = statement::CalculateStatement(table, settings);
    table.Close();
    // With an empty error the status is 1 and nothing more is printed here.
    if (!result.ok)
        return result.error.empty() ? 1 : Fail(result.error);
    std::printf("%s\n", result.message.c_str());
    return 0;
}

int CmdPrice(const std::vector<std::string>& args)
{
    const char* usage = "price DIR [--part P] --seq S (--price X | --split M L E)";
    std::string dir;
    std::string part;
    // -1 marks "not given"; any value below 1 makes the usage check after the loop fail.
    double seq = -1;
    std::vector<double> prices;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--part" && i + 1 < args.size()) {
            part = args[++i];
        } else if (a == "--seq" && i + 1 < args.size()) {
            // A fractional sequence number such as 2.5 passes here. It then matches no line,
            // because F_SEQ is compared with exact equality.
            if (!ReadNumber(args[++i], seq) || seq < 1)
                return UsageError("--seq 는 1 이상의 순번입니다");
        } else if (a == "--price" && i + 1 < args.size() && prices.empty()) {
            // The size of `prices` records which form was given: 1 for a single unit price, 3 for
            // the material, labour and expense split. The `prices.empty()` test lets only one of
            // --price and --split through.
            prices.resize(1);
            if (!ReadNumber(args[++i], prices[0]))
                return UsageError("--price 에는 숫자가 필요합니다");
        } else if (a == "--split" && i + 3 < args.size() && prices.empty()) {
            prices.resize(3);
            for (double& p : prices)
                if (!ReadNumber(args[++i], p))
                    return UsageError("--split 에는 숫자 세 개가 필요합니다");
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            dir = a;
        } else {
            return UsageError(usage);
        }
    }
    if (dir.empty() || seq < 1 || prices.empty())
        return UsageError(usage);

    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    part = PartCode(data, part);
    store::TOrvTable& table = *data.table;
    // The line in the 공사내역 view of the sub-work.
    table.Apollo().Query(statement::ViewFilterText("3", part, data.projectType));
    store::RecordSet& t = table.Table();
    bool found = false;
    // This is a linear search through view "3" that stops on the first record whose F_SEQ equals
    // seq. The cursor is left on that record, which CanEnterPrice, the Apply functions and
    // LineJson all act on.
    for (t.First(); !t.Eof() && !found; ) {
        if (t.GetFloat(store::F_SEQ) == seq)
            found = true;
        else
            t.Next();
    }
    if (!found)
        return Fail("공사내역에 순번 " + statement::TrimmedText(std::to_string(static_cast<long>(seq))) + "인 줄이 없습니다");

    switch (statement::CanEnterPrice(table, "3")) {
    case statement::EntryCheck::Allowed:
        break;
    case statement::EntryCheck::NoLine:
    case statement::EntryCheck::NotPriceable:
        return Fail("단가를 입력할 수 없는 줄입니다 (제목이나 수량 없는 줄)");
    case statement::EntryCheck::FixedPrice:
        return Fail("단가가 고정된 줄입니다 (단가고정)");
    }
    // The backup is taken only after the line is found and accepted for entry, so a refused line
    // leaves no backup.
    if (!BackUp(data))
        return 1;
    const statement::PriceResult result = prices.size() == 1
                                              ? statement::ApplyUnitPrice(table, prices[0])
                                              : statement::ApplySplitPrice(table, prices[0], prices[1], prices[2]);
    // A price that was not written prints each message on standard error and returns 1.
    if (!result.written) {
        for (const store::Message& m : result.messages)
            std::fprintf(stderr, "%s\n", TerminalText(m.text).c_str());
        return 1;
    }
    std::string json;
    std::string error;
    // The JSON describes the current record, which is the line just priced, as written.
    if (!LineJson(t.Area(), json, error))
        return Fail(error);
    table.Close();
    std::printf("%s\n", json.c_str());
    return 0;
}
