#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Every file this program writes in full (BID.MEM, a packed or upgraded BID.DBF, the index file,
// report work tables, backups, copies for submission, exported files) is written one way:
//
//   1. a new file beside the target, in the same directory, named "." + name + ".bidtmp-XXXXXX",
//   2. every byte written (short writes continued, EINTR retried),
//   3. the mode of the file it replaces (and its owner where the system allows it), fsync,
//   4. renamed over the target, then the directory fsynced so the rename itself is durable.
//
// Until step 4 the target is untouched: a full disk, a failing device or a crash leaves the old
// file whole, and the temporary file is removed (or, after a crash, recognised by its name and
// removed at the next exclusive open through RemoveLeftovers).
//
// A target that is a symbolic link is resolved once, when the SaveFile is made: the file the link
// points to is replaced and the link stays. A target that exists but is not a regular file, or
// whose mode has no write bit (the user's read-only mark, honoured for every user, root included),
// is refused before anything is created.
namespace store {

class SaveFile {
public:
    explicit SaveFile(std::string targetPath);
    ~SaveFile(); // discards the temporary file unless Commit() succeeded
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Checks the target and creates the temporary file. False with Error() set on failure.
    bool Open();
    // Appends `size` bytes. False with Error() set when not every byte could be written.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes at an offset of the temporary file (for formats written out of order).
    bool WriteAt(const void* data, std::size_t size, off_t offset);
    // The temporary file's descriptor, for callers that need it (ftruncate, reading back); -1 when
    // not open.
    int Handle() const { return m_fd; }
    // fsync of the temporary file, before any Commit: a caller that replaces several files
    // together has all of them on disk before the first rename. False with Error() set.
    bool Sync();
    // fsync, close, rename over the target, fsync of the directory. After a failure the target is
    // as it was and the temporary file is gone. With `keptHandle`, the descriptor is not closed but
    // handed over once the rename is done: a table that replaces its own file (a pack) goes on
    // with the new file, and a lock taken on Handle() before the commit is held throughout.
    bool Commit(int* keptHandle = nullptr);
    // Removes the temporary file; the target stays as it was.
    void Discard();

    // The path finally written (the link's target when the path named a link).
    const std::string& TargetPath() const { return m_target; }
    const std::string& TempPath() const { return m_tempPath; }
    // Korean, names the file and the cause ("디스크 공간이 부족합니다", ...).
    const std::string& Error() const { return m_error; }
    // errno of the failure, 0 when none.
    int ErrorCode() const { return m_errno; }

private:
    bool Fail(const char* what, int err);

    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_errno = 0;
    int m_fd = -1;
    off_t m_offset = 0;
    bool m_hasOld = false;
    unsigned m_oldMode = 0;
    unsigned m_oldUid = 0;
    unsigned m_oldGid = 0;
};

// Writes `bytes` as the whole content of `path` through a SaveFile. False with `error` set.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Copies the file `source` byte for byte to `target` through a SaveFile (a new target gets the
// source's mode). False with `error` set; the target is then as it was.
bool CopyFileAtomically(const std::string& source, const std::string& target, std::string& error);

// Whether `name` is the name of a temporary file a SaveFile makes for some target, or of one that
// earlier versions of this program made for its own files: "." + BID.DBF, BIDCHG.DBF, BID.MEM,
// BID.CDX or BIDRPTn.DBF/.CDX (any letter case) + "." and a suffix of six or more letters, digits
// or "-".
bool IsSaveFileLeftover(const std::string& name);

// Removes the temporary files of SaveFiles (and of the engine's own work files) that a crash left
// in `directory`. Call only while this program holds the directory's table exclusively. Returns
// the number of files removed.
int RemoveLeftovers(const std::string& directory);

// fsync of a directory, so that a rename in it lasts through a crash. Failures are ignored: the
// files are complete either way.
void SyncDirectory(const std::string& directory);

// A system error number in Korean, for messages: "디스크 공간이 부족합니다" for ENOSPC, ...
std::string SystemErrorText(int err);

} // namespace store
