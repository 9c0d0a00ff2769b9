#include "app/model/StartUp.h"

#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <filesystem>
#include <system_error>

namespace app {
namespace {

std::string TrimControls(const std::string& s)
{
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(first, last - first);
}

void ReportMissing(const std::string& dir, const char* fileName)
{
    store::ReportMessage("\"" + dir + "\"디렉토리에 데이타화일(" + fileName + ")이 없습니다.",
                         store::kCaptionConfirm, store::MessageIcon::Warning);
}

// Deletes every spelling of `name` in `dir`.
void DeleteNoCase(const std::string& dir, const std::string& name)
{
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (store::EqualsNoCase(entry, name)) {
            std::error_code removeError;
            std::filesystem::remove(NormalizePath(store::JoinPath(dir, entry)), removeError);
        }
    }
}

// Whether the table can be opened now: not held exclusively elsewhere and readable. Silent.
bool TableUsable(const std::string& dir)
{
    store::RecordSet probe;
    probe.SetDatabaseName(dir);
    probe.SetTableName(kBidTableFile);
    const bool ok = probe.Open();
    probe.Close();
    return ok;
}

} // namespace

std::string NormalizePath(const std::string& path)
{
    std::string p = TrimControls(path);
    if (!p.empty() && p.front() == '.')
        p.erase(0, 1);
    p = statement::ReplaceText(p, "//", "/");
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    return p;
}

std::string DataDirectoryOf(const std::string& directory)
{
    std::string dir = TrimControls(directory);
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir.empty() ? std::string(".") : dir, ec);
    if (ec)
        p = dir;
    dir = p.lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool OpenBidData(BidData& data, const std::string& directory)
{
    if (!data.env)
        data.env = store::InitEnvironment();
    data.dataDir = DataDirectoryOf(directory);
    const std::string& dir = data.dataDir;

    if (!store::FileExistsIn(dir, kBidDbfName)) {
        ReportMissing(dir, "BID.DBF");
        data.started = false;
        return false;
    }
    if (!store::FileExistsIn(dir, kBidMemName)) {
        ReportMissing(dir, "BID.MEM");
        data.started = false;
        return false;
    }

    // The index is never trusted across runs (another program may have left a stale one).
    const bool usable = TableUsable(dir);
    if (usable)
        DeleteNoCase(dir, kBidIndexFile);

    data.table = std::make_unique<store::TOrvTable>();
    store::TOrvTable& table = *data.table;
    table.Table().SetDatabaseName(dir);
    table.Table().SetTableName(kBidTableFile);

    if (usable && !store::FileExistsIn(dir, kBidIndexFile)) {
        if (table.OpenExclusive(dir, kBidTableFile, kIndexKindCdxText)) {
            table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, "");
            table.Close();
        }
        table.Table().SetExclusive(false);
    }

    if (table.OpenShared(dir, kBidTableFile, kIndexKindCdxText)) {
        table.Apollo().SetOrder(1);
        table.Apollo().SetOrder(0);
        table.Close();
    }
    return true;
}

} // namespace app
