/*
 * Keeps safety copies of the statement's BID.DBF and BID.MEM under the data directory: one
 * original copy taken once, and timestamped backup folders. TakeBackup names a folder by local
 * time, copies both files into it and prunes the older folders beyond kBackupsKept, sparing
 * `keep`. ListBackups reads each complete folder's time, bid amount and record count.
 * RestoreBackup writes both files back through SaveFile. RunBackup takes at most one backup per
 * data directory.
 */
#include "statement/model/SafetyCopies.h"

#include "statement/model/NumberFunctions.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/SaveFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace statement {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDbfName = "BID.DBF";
constexpr const char* kMemName = "BID.MEM";

std::string BackupRoot(const std::string& dataDir)
{
    return store::JoinPath(dataDir, kBackupFolder);
}

bool IsDigits(const std::string& s, std::size_t from, std::size_t count)
{
    // A string too short for the range is not digits.
    if (s.size() < from + count)
        return false;
    return std::all_of(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// YYYYMMDD-HHMMSS, optionally followed by "-N".
bool IsBackupName(const std::string& name)
{
    // The name must be 8 digits, '-' and 6 digits (15 characters), optionally followed by '-' and
    // at least one digit. A trailing "-" alone (16 characters) is rejected.
    if (!IsDigits(name, 0, 8) || name.size() < 15 || name[8] != '-' || !IsDigits(name, 9, 6))
        return false;
    return name.size() == 15 || (name.size() > 16 && name[15] == '-' && IsDigits(name, 16, name.size() - 16));
}

// Newest first: by time, then by the number of a second backup within the same second.
bool Newer(const std::string& a, const std::string& b)
{
    const std::string ta = a.substr(0, 15);
    const std::string tb = b.substr(0, 15);
    if (ta != tb)
        return ta > tb;
    // An unsuffixed folder counts as number 1. Within one second, "-2" therefore sorts before the
    // plain name, and "-3" before "-2".
    const long na = a.size() > 16 ? std::stol(a.substr(16)) : 1;
    const long nb = b.size() > 16 ? std::stol(b.substr(16)) : 1;
    return na > nb;
}

std::vector<std::string> BackupNames(const std::string& dataDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload, a missing backup folder yields an empty list instead of
    // throwing.
    for (const fs::directory_entry& e : fs::directory_iterator(BackupRoot(dataDir), ec)) {
        const std::string name = e.path().filename().string();
        if (IsBackupName(name) && e.is_directory(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), Newer);
    return names;
}

// Copies BID.DBF and BID.MEM of `dataDir` into `folder` (which exists).
bool CopyPair(const std::string& dataDir, const std::string& folder, std::string& error)
{
    for (const char* name : {kDbfName, kMemName}) {
        const std::string source = store::ResolvePath(dataDir, name);
        // A missing source fails the copy. Because BID.DBF goes first, a failure on BID.MEM can
        // leave one file behind, which TakeBackup removes with the folder.
        if (!store::FileExistsIn(dataDir, name)) {
            error = source + " 화일이 없습니다";
            return false;
        }
        if (!store::CopyFileAtomically(source, store::JoinPath(folder, name), error))
            return false;
    }
    return true;
}

bool MakeDirectory(const std::string& path, std::string& error)
{
    std::error_code ec;
    // An existing directory is not an error here, so an existing folder passes.
    fs::create_directories(path, ec);
    if (ec) {
        error = path + " 폴더를 만들 수 없습니다: " + store::SystemErrorText(ec.value());
        return false;
    }
    return true;
}

std::uint32_t RecordCountOf(const std::string& dbfPath)
{
    std::ifstream in(dbfPath, std::ios::binary);
    unsigned char header[8] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    // The dBASE header stores the record count as a little-endian 32-bit number in bytes 4 to 7. A
    // file shorter than 8 bytes gives 0.
    return static_cast<std::uint32_t>(header[4]) | static_cast<std::uint32_t>(header[5]) << 8 |
           static_cast<std::uint32_t>(header[6]) << 16 | static_cast<std::uint32_t>(header[7]) << 24;
}

} // namespace

std::string OriginalDirectory(const std::string& dataDir)
{
    return store::JoinPath(dataDir, kOriginalFolder);
}

bool KeepOriginal(const std::string& dataDir, std::string& error)
{
    const std::string folder = OriginalDirectory(dataDir);
    std::error_code ec;
    // Both files there: the original is kept. A folder with one file left by a failed copy is
    // completed (the missing file has never been taken).
    const bool hasDbf = fs::exists(store::JoinPath(folder, kDbfName), ec);
    const bool hasMem = fs::exists(store::JoinPath(folder, kMemName), ec);
    // Errors from exists are ignored, so an unreadable folder is treated as lacking the file.
    if (hasDbf && hasMem)
        return true;
    if (!MakeDirectory(folder, error))
        return false;
    for (const char* name : {kDbfName, kMemName}) {
        if (fs::exists(store::JoinPath(folder, name), ec))
            continue;
        if (!store::CopyFileAtomically(store::ResolvePath(dataDir, name), store::JoinPath(folder, name), error))
            return false;
    }
    return true;
}

bool TakeBackup(const std::string& dataDir, std::string& error, long long now, const std::string& keep)
{
    // A `now` of 0 means the current time. Any other value fixes the stamp.
    const std::time_t t = now != 0 ? static_cast<std::time_t>(now) : std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const std::string root = BackupRoot(dataDir);
    if (!MakeDirectory(root, error))
        return false;
    std::string name = stamp;
    std::string folder = store::JoinPath(root, name);
    std::error_code ec;
    // Suffixes start at 2, matching Newer's treatment of the plain name as number 1.
    for (int n = 2; fs::exists(folder, ec); ++n) {
        name = std::string(stamp) + "-" + std::to_string(n);
        folder = store::JoinPath(root, name);
    }
    if (!MakeDirectory(folder, error))
        return false;
    if (!CopyPair(dataDir, folder, error)) {
        fs::remove_all(folder, ec);
        return false;
    }
    // Pruning runs only after the new backup is complete. Names are newest first, so the folders
    // deleted are the oldest.
    std::vector<std::string> names = BackupNames(dataDir);
    std::erase(names, keep);
    // `keep` is taken out of the list so it is never deleted, and it uses up one of the kept
    // places.
    const std::size_t kept = keep.empty() ? kBackupsKept : kBackupsKept - 1;
    for (std::size_t i = kept; i < names.size(); ++i)
        fs::remove_all(store::JoinPath(root, names[i]), ec);
    return true;
}

std::vector<BackupEntry> ListBackups(const std::string& dataDir)
{
    std::vector<BackupEntry> list;
    for (const std::string& name : BackupNames(dataDir)) {
        BackupEntry e;
        e.name = name;
        e.path = store::JoinPath(BackupRoot(dataDir), name);
        std::error_code ec;
        const std::string dbf = store::JoinPath(e.path, kDbfName);
        const std::string mem = store::JoinPath(e.path, kMemName);
        // A folder missing either file is left out of the list.
        if (!fs::is_regular_file(dbf, ec) || !fs::is_regular_file(mem, ec))
            continue;
        // Fields are cut from the name by position, which IsBackupName guarantees.
        e.when = name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + " " + name.substr(9, 2) +
                 ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
        const std::string amount = store::ReadMemVar(mem, "CMN_IPMT");
        // An absent CMN_IPMT shows as 0.
        e.bidAmount = amount.empty() ? 0 : TextToNumber(amount);
        e.lineCount = RecordCountOf(dbf);
        list.push_back(std::move(e));
    }
    return list;
}

bool RestoreBackup(const std::string& dataDir, const BackupEntry& backup, std::string& error)
{
    // Both files are written under temporary names and synced before either replaces the present
    // one: a failure leaves the data directory's pair as it was, never one file of each state.
    std::unique_ptr<store::SaveFile> outs[2];
    const char* const names[] = {kDbfName, kMemName};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string source = store::JoinPath(backup.path, names[i]);
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            error = source + ": 파일을 읽을 수 없습니다";
            return false;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            error = source + ": 파일을 읽을 수 없습니다";
            return false;
        }
        outs[i] = std::make_unique<store::SaveFile>(store::ResolvePath(dataDir, names[i]));
        if (!outs[i]->Open() || !outs[i]->Write(bytes) || !outs[i]->Sync()) {
            error = outs[i]->Error();
            return false;
        }
    }
    // BID.DBF is replaced first. If BID.MEM's commit then fails, the message says that only
    // BID.DBF was restored.
    if (!outs[0]->Commit()) {
        error = outs[0]->Error();
        return false;
    }
    if (!outs[1]->Commit()) {
        error = "BID.DBF는 복원되었으나 BID.MEM을 복원하지 못했습니다: " + outs[1]->Error();
        return false;
    }
    return true;
}

void RunBackup::SetDataDirectory(const std::string& dataDir)
{
    // Only a change of directory allows a new backup. Setting the same directory again keeps the
    // one already taken.
    if (dataDir != m_dataDir)
        m_taken = false;
    m_dataDir = dataDir;
}

bool RunBackup::Ensure(std::string& error)
{
    // Once a backup succeeded, later calls take none until the directory changes. A failed attempt
    // leaves the next call to try again.
    if (m_taken)
        return true;
    if (!TakeBackup(m_dataDir, error))
        return false;
    m_taken = true;
    return true;
}

std::string BackupRefusedText(const std::string& error)
{
    // A carriage return separates the refusal from the error text.
    return "백업을 만들 수 없어 변경하지 않았습니다.\r" + error;
}

} // namespace statement
