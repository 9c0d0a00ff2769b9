/*
 * Writes a file by making a hidden temporary file beside the target and renaming it into place.
 * Open checks the target and creates the temporary file, Write and WriteAt fill it through pwrite,
 * and Commit fsyncs, renames over the target and fsyncs the directory. Discard closes and unlinks
 * the temporary file, and it runs on every failure through Fail and in the destructor. m_tempPath
 * is cleared once the rename succeeds, which keeps Discard away from the committed file. Free
 * functions build atomic writes and copies on this scheme, and find and remove temporary files
 * left behind by a crash.
 */
#include "store/SaveFile.h"

#include "store/FilePath.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace store {

namespace {

// Placed between the target's name and mkostemp's six-character suffix; IsSaveFileLeftover looks
// for it at exactly that position.
constexpr const char* kTempMark = ".bidtmp-";
constexpr std::size_t kTempSuffixLength = 6; // mkstemp's XXXXXX

// For a symbolic link, returns its canonical target so the rename replaces the pointed-to file and
// the link stays; any other path, or one whose check fails, is returned unchanged.
std::string ResolveLinkOnce(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_symlink(p, ec))
        return path;
    const std::filesystem::path resolved = std::filesystem::canonical(p, ec);
    if (ec)
        return path; // a dangling link: Open() refuses it rather than replace the link by a file
    return resolved.string();
}

void SyncDirectoryOf(const std::string& directory)
{
    // An empty directory part means the current directory.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The file is complete either way; a directory that cannot be synced does not fail the save.
    [[maybe_unused]] const int ignored = ::fsync(fd);
    ::close(fd);
}

// Earlier versions wrote their temporary files as "." + the file's name + "." + a random suffix
// ("XXXXXX" of mkstemp, eight letters and digits, or "tmp" + process number + "-" + a count). Only
// the names of this program's own files are recognised, so nothing a user keeps is matched.
bool IsOlderLeftover(const std::string& name)
{
    static const char* const kOwnFiles[] = {"BID.DBF", "BIDCHG.DBF", "BID.MEM", "BID.CDX"};
    if (name.size() < 2 || name[0] != '.')
        return false;
    // The name is split at its second dot: ".bid.mem.a1b2c3" has dots at 4 and 8, giving the file
    // "BID.MEM" after upper-casing and the suffix "a1b2c3". Any later dot stays in the suffix and
    // fails the character check.
    const std::size_t dot = name.find('.', 1);
    const std::size_t suffixDot = dot == std::string::npos ? dot : name.find('.', dot + 1);
    if (suffixDot == std::string::npos)
        return false;
    const std::string file = UpperAscii(name.substr(1, suffixDot - 1));
    const std::string suffix = name.substr(suffixDot + 1);
    if (suffix.size() < kTempSuffixLength)
        return false;
    for (char c : suffix) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    for (const char* own : kOwnFiles)
        if (file == own)
            return true;
    // The report work tables BIDRPT1 to BIDRPT4, with their index.
    return file.size() == 11 && file.compare(0, 6, "BIDRPT") == 0 && file[6] >= '1' && file[6] <= '4' &&
           (file.compare(7, 4, ".DBF") == 0 || file.compare(7, 4, ".CDX") == 0);
}

} // namespace

void SyncDirectory(const std::string& directory)
{
    SyncDirectoryOf(directory);
}

// Korean texts for the errno values a save or copy most often meets; any other number is shown as
// "시스템 오류 " followed by the number.
std::string SystemErrorText(int err)
{
    switch (err) {
    case ENOSPC:
        return "디스크 공간이 부족합니다";
    case EDQUOT:
        return "디스크 사용 한도를 넘었습니다";
    case EFBIG:
        return "파일이 너무 큽니다";
    case EACCES:
    case EPERM:
        return "권한이 없습니다";
    case EROFS:
        return "읽기 전용 파일 시스템입니다";
    case EIO:
        return "입출력 오류입니다";
    case ENOENT:
        return "파일이나 폴더가 없습니다";
    case ENOTDIR:
        return "폴더가 아닙니다";
    case EISDIR:
        return "폴더입니다";
    case EBUSY:
    case ETXTBSY:
        return "사용 중입니다";
    case EMFILE:
    case ENFILE:
        return "열린 파일이 너무 많습니다";
    case ENAMETOOLONG:
        return "경로가 너무 깁니다";
    case EXDEV:
        return "다른 파일 시스템으로 옮길 수 없습니다";
    default:
        return "시스템 오류 " + std::to_string(err);
    }
}

// The link is resolved here, once, so every later step and every error text use the resolved path.
SaveFile::SaveFile(std::string targetPath) : m_target(ResolveLinkOnce(targetPath)) {}

SaveFile::~SaveFile()
{
    Discard();
}

// Every failure returns through here. The message names the target, and the system cause when err
// is nonzero, and the temporary file is removed at once, so a failed SaveFile leaves nothing
// behind.
bool SaveFile::Fail(const char* what, int err)
{
    m_errno = err;
    m_error = m_target + ": " + what;
    if (err != 0)
        m_error += " (" + SystemErrorText(err) + ")";
    Discard();
    return false;
}

bool SaveFile::Open()
{
    Discard();
    m_error.clear();
    m_errno = 0;
    m_offset = 0;

    struct stat old = {};
    if (::stat(m_target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return Fail("일반 파일이 아니므로 바꿀 수 없습니다", 0);
        // Only the mode bits are checked, so a file with no write bit is refused whoever runs the
        // program.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Fail("읽기 전용 파일이므로 바꿀 수 없습니다", 0);
        m_hasOld = true;
        // The permission bits, setuid, setgid and sticky included, are kept for the temporary
        // file.
        m_oldMode = old.st_mode & 07777;
        m_oldUid = old.st_uid;
        m_oldGid = old.st_gid;
    } else if (errno != ENOENT) {
        return Fail("파일을 확인할 수 없습니다", errno);
    } else if (::lstat(m_target.c_str(), &old) == 0) {
        return Fail("연결된 파일이 없습니다", ENOENT);
    } else {
        m_hasOld = false;
    }

    // A target of /d/BID.MEM gives /d/.BID.MEM.bidtmp-XXXXXX. Because it sits in the same
    // directory, the rename in Commit stays on one file system.
    std::string pattern = JoinPath(DirectoryOf(m_target), "." + FileNameOf(m_target) + kTempMark + "XXXXXX");
    // mkostemp fills in the XXXXXX of pattern in place, so pattern then holds the real name.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("임시 파일을 만들 수 없습니다", errno);
    m_fd = fd;
    m_tempPath = pattern;

    if (m_hasOld) {
        if (::fchmod(m_fd, m_oldMode) != 0)
            return Fail("파일의 권한을 옮길 수 없습니다", errno);
        // Keeps the owner when an administrator saves a user's file; refused (and not needed) for
        // an ordinary user.
        [[maybe_unused]] const int ignored = ::fchown(m_fd, m_oldUid, m_oldGid);
    } else {
        // mkstemp makes 0600; a new file gets the mode any file the user creates gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // umask 022 a new file gets 0644.
        if (::fchmod(m_fd, 0666 & ~mask) != 0)
            return Fail("파일의 권한을 정할 수 없습니다", errno);
    }
    return true;
}

bool SaveFile::WriteAt(const void* data, std::size_t size, off_t offset)
{
    if (m_fd < 0)
        return Fail("파일이 열려 있지 않습니다", EBADF);
    const char* p = static_cast<const char*>(data);
    // pwrite may write fewer bytes than asked for, so the loop goes on from where it stopped; an
    // interrupted call is retried.
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("파일을 쓸 수 없습니다", errno);
        }
        // A write of zero bytes would loop forever, so it is treated as a full disk.
        if (n == 0)
            return Fail("파일을 쓸 수 없습니다", ENOSPC);
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool SaveFile::Write(const void* data, std::size_t size)
{
    if (!WriteAt(data, size, m_offset))
        return false;
    // m_offset moves only after a successful append; WriteAt alone never moves it, so writing at
    // an offset does not change where the next Write goes.
    m_offset += static_cast<off_t>(size);
    return true;
}

bool SaveFile::Sync()
{
    if (m_fd < 0)
        return Fail("파일이 열려 있지 않습니다", EBADF);
    if (::fsync(m_fd) != 0)
        return Fail("파일을 디스크에 쓸 수 없습니다", errno);
    return true;
}

bool SaveFile::Commit(int* keptHandle)
{
    if (m_fd < 0)
        return Fail("파일이 열려 있지 않습니다", EBADF);
    if (::fsync(m_fd) != 0)
        return Fail("파일을 디스크에 쓸 수 없습니다", errno);
    // Without keptHandle, the descriptor is closed before the rename, so a failing close still
    // leaves the target untouched.
    if (keptHandle == nullptr) {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            return Fail("파일을 쓸 수 없습니다", errno);
    }
    // After a failed rename, the Discard run by Fail removes the temporary file and the target is
    // unchanged.
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return Fail("파일을 바꿀 수 없습니다", errno);
    // Cleared right after the rename, so a later Discard, from the destructor or a failure, no
    // longer unlinks the file that now has the target's name.
    m_tempPath.clear();
    if (keptHandle != nullptr)
        *keptHandle = std::exchange(m_fd, -1);
    // Runs only after success; a failure here is ignored, since the file is already in place.
    SyncDirectoryOf(DirectoryOf(m_target));
    return true;
}

void SaveFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    SaveFile file(path);
    // A failed step skips the steps after it, and the SaveFile's destructor removes any temporary
    // file.
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok)
        error = file.Error();
    return ok;
}

bool CopyFileAtomically(const std::string& source, const std::string& target, std::string& error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = source + ": 파일을 읽을 수 없습니다 (" + SystemErrorText(errno) + ")";
        return false;
    }
    struct stat info = {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = source + ": 일반 파일이 아니므로 복사할 수 없습니다";
        ::close(in);
        return false;
    }
    SaveFile out(target);
    // If Open fails, the loop never runs and the error is taken from out.Error() below.
    bool ok = out.Open();
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = source + ": 파일을 읽을 수 없습니다 (" + SystemErrorText(errno) + ")";
            ::close(in);
            return false; // out discards its temporary file
        }
        if (n == 0)
            break;
        ok = out.Write(buffer, static_cast<std::size_t>(n));
    }
    ::close(in);
    ok = ok && out.Commit();
    if (!ok)
        error = out.Error();
    return ok;
}

bool IsSaveFileLeftover(const std::string& name)
{
    // A name too short to hold the dot, the mark and six suffix characters can only be an older
    // leftover. Otherwise the mark must sit just before the last six characters, whatever the
    // target's name: ".X.DAT.bidtmp-Ab12Cd" matches.
    if (name.size() < 1 + std::strlen(kTempMark) + kTempSuffixLength || name[0] != '.')
        return IsOlderLeftover(name);
    const std::size_t mark = name.size() - kTempSuffixLength - std::strlen(kTempMark);
    return name.compare(mark, std::strlen(kTempMark), kTempMark) == 0 || IsOlderLeftover(name);
}

int RemoveLeftovers(const std::string& directory)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    // Failing to open the directory, or to unlink a matched file, is not reported; such a file is
    // simply left out of the count.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsSaveFileLeftover(name))
            continue;
        const std::string path = JoinPath(directory, name);
        struct stat info = {};
        // Only regular files: never follow a link a leftover's name might be given.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    // The count covers only files that were actually unlinked.
    return removed;
}

} // namespace store
