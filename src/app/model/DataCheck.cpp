#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"

#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {
namespace {

using store::TOrvTable;

void ReportError(const std::string& text)
{
    store::ReportMessage(text, store::kCaptionError, store::MessageIcon::Error);
}

// Makes the F_PS tag the current order, building it when the index lacks it. The engine builds a
// listed tag's keys from the table itself when it opens, so a listed tag is never stale.
void SelectPartOrder(TOrvTable& table)
{
    store::WorkArea& area = table.Table().Area();
    for (int order = 1; order <= area.TagCount(); ++order)
        if (store::EqualsNoCase(area.TagName(order), store::kTagPS)) {
            area.SetOrder(order);
            return;
        }
    if (!table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, ""))
        throw store::StoreError(table.Apollo().LastError());
}

// Removes every spelling of the work files; false when one of them stays.
bool RemoveWorkFiles(const std::string& dir)
{
    bool ok = true;
    for (const char* ext : {".DBF", ".CDX"}) {
        const std::string name = std::string(kUpgradeWorkName) + ext;
        std::error_code ec;
        while (std::filesystem::exists(store::ResolvePath(dir, name), ec)) {
            if (!std::filesystem::remove(store::ResolvePath(dir, name), ec) || ec) {
                ok = false;
                break;
            }
        }
    }
    return ok;
}

// Appends one record to `to` for every record of `from` in record order.
void CopyRecords(TOrvTable& from, TOrvTable& to, ProgressSink& progress)
{
    struct FieldPair {
        int from;
        int to;
        char type;
    };
    store::WorkArea& src = from.Table().Area();
    store::WorkArea& dst = to.Table().Area();
    std::vector<FieldPair> pairs;
    std::vector<bool> carried(dst.Fields().size(), false);
    const auto& fields = src.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const char type = fields[i].type;
        if (type != 'C' && type != 'N')
            continue;
        // Assigning a field the new layout lacks fails; that field is skipped in every record.
        const int target = dst.FieldIndex(fields[i].name);
        if (target >= 0) {
            pairs.push_back({static_cast<int>(i), target, type});
            carried[static_cast<std::size_t>(target)] = true;
        }
    }
    // A blank numeric field is 0 here, but null to many other xBase readers: every numeric field
    // the old layout lacked is written as 0 in every record.
    std::vector<int> zeroed;
    for (std::size_t i = 0; i < dst.Fields().size(); ++i)
        if (dst.Fields()[i].type == 'N' && !carried[i])
            zeroed.push_back(static_cast<int>(i));

    src.SetOrder(0);
    for (src.GoTop(); !src.Eof(); src.Skip(1)) {
        progress.ProgressStep(1, "");
        dst.Append();
        for (const int field : zeroed)
            dst.SetNumber(field, 0);
        for (const FieldPair& p : pairs) {
            try {
                if (p.type == 'C')
                    dst.SetString(p.to, std::string(src.FieldBytes(p.from)));
                else
                    dst.SetNumber(p.to, src.GetNumber(p.from));
            } catch (const store::StoreError&) {
                // A value the new field cannot hold, or an old number that does not read: this
                // field of this record stays empty, a number field 0.
                if (p.type == 'N')
                    dst.SetNumber(p.to, 0);
            }
        }
        dst.Post();
    }
}

// Builds the work table from the open old table and renames it over the old table's file. False
// when that did not happen; the old table is then untouched. The shared table is closed in every
// case.
bool ReplaceByCurrentLayout(BidData& data, ProgressSink& progress)
{
    const std::string& dir = data.dataDir;
    TOrvTable& table = *data.table;
    const std::string tablePath = table.Table().Area().Path();
    const std::string workName = std::string(kUpgradeWorkName) + ".DBF";
    bool replaced = false;
    try {
        if (RemoveWorkFiles(dir) && store::CreateBidTable(dir, kUpgradeWorkName, store::kIndexKindCdx)) {
            TOrvTable work;
            if (work.OpenExclusive(dir, workName, kIndexKindCdxText)) {
                CopyRecords(table, work, progress);
                work.Table().Area().Sync();
                // Renamed while both tables are still open: the old table's lock and the work
                // table's lock (which moves with the file) leave no moment in which another
                // program could take BID.DBF. The directory is synced so the rename lasts.
                replaced = std::rename(work.Table().Area().Path().c_str(), tablePath.c_str()) == 0;
                if (replaced)
                    store::SyncDirectory(dir);
                work.Close();
                table.Close();
            }
        }
    } catch (const std::exception&) {
        replaced = false;
    }
    table.Close();
    RemoveWorkFiles(dir);
    return replaced;
}

} // namespace

bool HasCurrentLayout(const TOrvTable& table)
{
    const store::RecordSet& set = table.Table();
    return set.FindField(store::F_NLVL) && set.FindField(store::F_LA) && set.FindField(store::F_MA) &&
           set.FindField(store::F_EQ);
}

bool SetInit(BidData& data, ProgressSink& progress, DataCheckInfo* info)
{
    if (!data.table)
        data.table = std::make_unique<TOrvTable>();
    TOrvTable& table = *data.table;
    if (!table.OpenExclusive(data.dataDir, kBidDbfName, kIndexKindCdxText))
        return false;

    DataCheckInfo result;
    try {
        SelectPartOrder(table);
        // A start that fails changes nothing: the level check that would stop the start-up passes
        // runs before the pack removes the deleted lines.
        if (auto levelError = FindLevelError(table)) {
            table.Close();
            data.started = false;
            store::ReportMessage(*levelError, store::kCaptionError, store::MessageIcon::Error);
            return false;
        }
        const std::uint32_t before = table.Table().Area().RecCount();
        table.Apollo().Pack();
        result.lines = table.Apollo().Count();
        result.removed = before - table.Table().Area().RecCount();

        if (HasCurrentLayout(table)) {
            progress.ProgressStart(static_cast<int>(result.lines), kCheckHeading);
        } else {
            progress.ProgressStart(static_cast<int>(2 * result.lines), kCheckHeading);
            if (!ReplaceByCurrentLayout(data, progress)) {
                progress.ProgressEnd();
                data.started = false;
                ReportError(kUpgradeFailedText);
                return false;
            }
            result.upgraded = true;
            if (!table.OpenExclusive(data.dataDir, kBidDbfName, kIndexKindCdxText)) {
                progress.ProgressEnd();
                return false;
            }
            SelectPartOrder(table);
        }
    } catch (const std::exception& e) {
        table.Close();
        progress.ProgressEnd();
        ReportError(e.what());
        return false;
    }
    if (info)
        *info = result;
    return true;
}

} // namespace app
