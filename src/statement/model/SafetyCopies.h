#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The copies of BID.DBF and BID.MEM kept inside the data directory:
//   원본/            the files as the program first saw them (the authority's statement), written once
//                    and never overwritten;
//   백업/YYYYMMDD-HHMMSS/  the files as they were before the first change of a run; the last 20
//                    are kept.
// Every copy is exact and goes through CopyFileAtomically: a temporary name, then a rename. Neither
// folder goes on the submission medium, which takes BID.DBF and BID.MEM alone.
namespace statement {

inline constexpr const char* kOriginalFolder = "원본";
inline constexpr const char* kBackupFolder = "백업";
inline constexpr std::size_t kBackupsKept = 20;

// 원본/ of a data directory.
std::string OriginalDirectory(const std::string& dataDir);

// Takes the original when the data directory has none: BID.DBF and BID.MEM (found whatever their
// letter case) copied into 원본/ as "BID.DBF" and "BID.MEM". An existing original is left alone.
// False with `error` (Korean) when the copy failed; nothing then counts as the original.
bool KeepOriginal(const std::string& dataDir, std::string& error);

// A copy of the statement in 백업/.
struct BackupEntry {
    std::string name; // YYYYMMDD-HHMMSS, with "-2", "-3", ... when taken twice in one second
    std::string path; // the folder
    std::string when; // "YYYY-MM-DD HH:MM:SS" from the name
    long double bidAmount = 0; // CMN_IPMT of its BID.MEM
    std::uint32_t lineCount = 0; // live lines of its BID.DBF
};

// Copies BID.DBF and BID.MEM into a new folder 백업/<now>, then removes the oldest backups beyond
// kBackupsKept. False with `error` when either copy failed; the new folder is then removed and
// the older backups stay. `now` (seconds since the epoch, local time) is for tests; 0 takes the
// clock. The backup named `keep` is never removed (the one about to be restored).
bool TakeBackup(const std::string& dataDir, std::string& error, long long now = 0, const std::string& keep = {});

// The backups of a data directory, newest first. Folders whose name is not a backup name, or that
// lack either file, are not listed.
std::vector<BackupEntry> ListBackups(const std::string& dataDir);

// Puts a backup's BID.DBF and BID.MEM back in place of the data directory's (the table must be
// closed). The caller takes a backup of the present state first. Both files are written whole
// before either is replaced: False with `error` and the present pair as it was, except when the
// very last rename fails (BID.DBF restored, BID.MEM not), which the error says.
bool RestoreBackup(const std::string& dataDir, const BackupEntry& backup, std::string& error);

// The backup of one run: taken before its first change, once. Every command that changes the
// statement (price entry, calculation, and the like) asks for it first and refuses the change when
// it cannot be taken.
class RunBackup {
public:
    explicit RunBackup(std::string dataDir = {}) : m_dataDir(std::move(dataDir)) {}
    void SetDataDirectory(const std::string& dataDir);
    // True when the run's backup exists (taken now or earlier in the run).
    bool Ensure(std::string& error);
    bool Taken() const { return m_taken; }
    // A new backup is taken before the next change (after a restore, the data is another).
    void Reset() { m_taken = false; }

private:
    std::string m_dataDir;
    bool m_taken = false;
};

// The message shown when a change is refused for want of its backup.
std::string BackupRefusedText(const std::string& error);

} // namespace statement
