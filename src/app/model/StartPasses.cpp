/*
 * Runs the start-up passes over the bid table. Every F_LVL is validated first, then F_NLVL is
 * linked from the bottom up, then heading lines take their total quantity, and finally the table
 * is committed. RequireField and LevelErrorText turn a missing field or an unreadable level into
 * StoreError text, which RunStartPasses catches and reports after ending the progress. The passes
 * share the table's work area and move its record pointer, so each one starts with GoTop or
 * GoBottom.
 */
#include "app/model/StartPasses.h"

#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/MessageSink.h"
#include "store/StoreError.h"

namespace app {
namespace {

using store::TOrvTable;
using store::WorkArea;

// A missing field throws StoreError naming the table path; callers look each field up once, before
// their loops.
int RequireField(const WorkArea& area, const char* name)
{
    const int index = area.FieldIndex(name);
    if (index < 0)
        throw store::StoreError(area.Path() + ": 필드 " + name + "이(가) 없습니다");
    return index;
}

// "F_PART "U1", F_SEQ 7 줄의 단계(F_LVL) "A"이(가) 숫자가 아닙니다."
std::string LevelErrorText(const WorkArea& area, const char* levelField)
{
    // F_PART and F_SEQ are optional here: a missing one shows as empty text in the message.
    const int part = area.FieldIndex(store::F_PART);
    const int seq = area.FieldIndex(store::F_SEQ);
    const int level = area.FieldIndex(levelField);
    const std::string partText = part >= 0 ? cp949::ToUtf8Lossy(area.FieldBytes(part)) : std::string();
    const std::string seqText = seq >= 0 ? statement::TrimmedText(area.FieldBytes(seq)) : std::string();
    const std::string levelText = cp949::ToUtf8Lossy(area.FieldBytes(level));
    return "F_PART \"" + partText + "\", F_SEQ " + seqText + " 줄의 단계(" + levelField + ") \"" + levelText +
           "\"이(가) 숫자가 아닙니다.";
}

} // namespace

bool ReadLevel(std::string_view text, int& level)
{
    // Trimmed of blanks in place: every line's level passes here several times at start.
    const std::size_t first = text.find_first_not_of(' ');
    const std::string_view t = first == std::string_view::npos
                                   ? std::string_view()
                                   : text.substr(first, text.find_last_not_of(' ') - first + 1);
    // More than nine digits is refused so that the value fits an int; 999999999 is the largest
    // level accepted.
    if (t.empty() || t.size() > 9)
        return false;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    level = value;
    return true;
}

std::optional<std::string> FindLevelError(TOrvTable& table)
{
    WorkArea& area = table.Table().Area();
    const int lvl = RequireField(area, store::F_LVL);
    int level = 0;
    for (area.GoTop(); !area.Eof(); area.Skip(1))
        if (!ReadLevel(area.FieldBytes(lvl), level))
            return LevelErrorText(area, store::F_LVL);
    return std::nullopt;
}

void LevelLinkPass(TOrvTable& table)
{
    WorkArea& area = table.Table().Area();
    const int lvl = RequireField(area, store::F_LVL);
    const int nlvl = RequireField(area, store::F_NLVL);
    const int part = RequireField(area, store::F_PART);

    area.GoTop();
    if (area.Eof())
        return;
    // The first record's number is where the walk back stops.
    const std::uint32_t first = area.RecNo();
    area.GoBottom();
    std::string currentPart = area.GetString(part);
    // The last line of the table has no next line, so it takes its own level.
    area.SetString(nlvl, area.GetString(lvl));
    area.Post();
    while (area.RecNo() != first) {
        const std::string nextLevel = area.GetString(lvl);
        // A Skip that cannot move ends the walk instead of looping.
        if (area.Skip(-1) == 0)
            break;
        const std::string thisPart = area.GetString(part);
        if (thisPart != currentPart) {
            // The last line of its part carries its own level.
            area.SetString(nlvl, area.GetString(lvl));
            currentPart = thisPart;
        } else {
            // Example: part U1 with levels 1, 2, 2 and then part U2 with level 1 gives F_NLVL 2,
            // 2, 2 for U1 and 1 for U2, so only the first U1 line is a heading.
            area.SetString(nlvl, nextLevel);
        }
        area.Post();
    }
}

void QuantityPass(TOrvTable& table, ProgressSink& progress)
{
    WorkArea& area = table.Table().Area();
    const int lvl = RequireField(area, store::F_LVL);
    const int nlvl = RequireField(area, store::F_NLVL);
    const int qqty = RequireField(area, store::F_QQTY);
    const int tqty = RequireField(area, store::F_TQTY);

    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        // One step per line, as the data check opened the progress for.
        progress.ProgressStep(1, "");
        int level = 0;
        int next = 0;
        if (!ReadLevel(area.FieldBytes(lvl), level))
            throw store::StoreError(LevelErrorText(area, store::F_LVL));
        if (!ReadLevel(area.FieldBytes(nlvl), next))
            throw store::StoreError(LevelErrorText(area, store::F_NLVL));
        // A level-"0" line goes straight into its part's totals and heads nothing: its quantity
        // is the authority's and stays, whatever follows it.
        if (level != 0 && level < next) {
            area.SetNumber(qqty, area.GetNumber(tqty));
            area.Post();
        }
    }
    progress.ProgressEnd();
}

bool RunStartPasses(BidData& data, ProgressSink& progress)
{
    std::string error;
    try {
        if (!data.table)
            throw store::StoreError(data.dataDir + ": 내역 테이블이 열려 있지 않습니다");
        TOrvTable& table = *data.table;
        // The check runs before LevelLinkPass posts anything, so no line is left half linked when
        // a level is bad.
        if (auto levelError = FindLevelError(table)) {
            error = *levelError;
        } else {
            LevelLinkPass(table);
            QuantityPass(table, progress);
            // Reached only when both passes have finished; a throw from either one skips the
            // commit.
            table.Table().Commit();
            return true;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // QuantityPass ends the progress only on success; on this path it may still be open, so it is
    // ended before the message.
    progress.ProgressEnd();
    data.started = false;
    store::ReportMessage(error, store::kCaptionError, store::MessageIcon::Error);
    return false;
}

} // namespace app
