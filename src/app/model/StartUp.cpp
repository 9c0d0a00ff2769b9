#include "app/model/StartUp.h"

#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"

#include "statement/model/NumberFunctions.h"
#include "statement/model/SafetyCopies.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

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
            std::filesystem::remove(store::JoinPath(dir, entry), removeError);
        }
    }
}

// Whether another opener holds the table. The engine locks the whole file while a table is open
// (a write lock when exclusive, a read lock when shared); any lock of another opener conflicts with
// the write lock asked about here. Asking reads nothing of the file.
bool TableInUse(const std::string& dir)
{
    const std::string path = store::ResolvePath(dir, kBidTableFile);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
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
    // Taken as given: a blank at either end is part of the name ("proj " is another directory).
    std::string dir = directory;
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

    // The statement as the program first sees it, before the start-up passes touch it: what the
    // pre-submission check compares with. Without it nothing is changed.
    std::string originalError;
    if (!statement::KeepOriginal(dir, originalError)) {
        store::ReportMessage("원본을 보관할 수 없어 자료를 열지 않습니다.\r" + originalError, store::kCaptionError,
                             store::MessageIcon::Error);
        data.started = false;
        return false;
    }

    // The index is never trusted across runs (another program may have left a stale one).
    const bool inUse = TableInUse(dir);
    if (!inUse)
        DeleteNoCase(dir, kBidIndexFile);

    data.table = std::make_unique<store::TOrvTable>();
    store::TOrvTable& table = *data.table;
    store::RecordSet& set = table.Table();
    set.SetDatabaseName(dir);
    set.SetTableName(kBidTableFile);
    set.SetTableType(store::IndexKind::Cdx);

    if (!inUse && !store::FileExistsIn(dir, kBidIndexFile)) {
        // Silent: a table that cannot be taken is reported once, by the data check.
        set.SetExclusive(true);
        if (set.Open()) {
            table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, "");
            set.Close();
        }
        set.SetExclusive(false);
    }

    if (table.OpenShared(dir, kBidTableFile, kIndexKindCdxText)) {
        table.Apollo().SetOrder(1);
        table.Apollo().SetOrder(0);
        table.Close();
    }
    return true;
}

PrepareResult PrepareProject(BidData& data, const std::string& directory, ProgressSink& progress,
                             DataCheckInfo* info)
{
    data.started = true;
    if (!OpenBidData(data, directory))
        return PrepareResult::MissingData;
    data.projectType = ReadProjectHeader(store::ResolvePath(data.dataDir, kBidMemName)).type;
    if (!SetInit(data, progress, info) || !RunStartPasses(data, progress))
        return PrepareResult::DataError;
    return PrepareResult::Ready;
}

} // namespace app
