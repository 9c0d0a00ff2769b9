#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// An allocator that leaves new elements uninitialised: the table image is read from the file right
// after it is sized, and zero-filling tens of megabytes first would cost as much as the read.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// One field descriptor of a table. Offsets count from the start of the record, whose first byte is
// the deletion flag.
struct DbfField {
    std::string name;  // upper-case ASCII as stored
    char type = 'C';   // C, N, F, L or D
    int width = 0;
    int decimals = 0;
    int offset = 0;
};

enum class OpenMode { Shared, ReadOnly, Exclusive };

// Why an open failed: the file is held by another opener, or it is missing or damaged.
enum class OpenFault { None, Busy, Missing, Damaged };

// A dBASE III table file held in memory while it is open.
//
// The whole file is read at open: the statements are at most a few hundred megabytes and every
// view, pass and report reads them end to end. Writes go to the in-memory image; the changed
// records are remembered one by one and written back on Flush (called by commit, close, pack and
// whenever a few megabytes of changed records lie densely enough together to be written in few
// calls). The header's record count and date are rewritten only when something changed, followed
// by the 0x1A end mark.
//
// While the file is open it carries a whole-file open-file-description lock: a write lock when it
// is open exclusively, a read lock otherwise. A second opener in this or another process is refused
// at once instead of sharing a file it must not.
class DbfFile {
public:
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Opens and validates the table. On failure: nullptr, `fault` and a Korean error text naming the
    // file and the fault. A symbolic link is resolved here, once; anything but a regular file is
    // refused, and so is a file marked read-only unless it is opened read-only. The header is
    // checked against the file's size before the records are read: the file must hold exactly the
    // counted records and at most the end mark after them.
    static std::unique_ptr<DbfFile> Open(const std::string& path, OpenMode mode, OpenFault& fault,
                                         std::string& error);

    // Writes an empty table with these fields (names upper-cased, offsets computed): version 0x03,
    // today's date, code page byte 0x79, the 0x0D terminator and the 0x1A end mark. The file is
    // written beside its final name and renamed into place.
    static bool Create(const std::string& path, std::vector<DbfField> fields, std::string& error);

    // Field descriptors as a table of this layout would be created; checks names, types and widths.
    static bool ValidateFields(const std::vector<DbfField>& fields, std::string& error);

    const std::string& Path() const { return m_path; }
    OpenMode Mode() const { return m_mode; }
    const std::vector<DbfField>& Fields() const { return m_fields; }
    int FieldIndex(std::string_view name) const; // -1 when absent; letter case ignored
    int RecordLength() const { return m_recordLength; }
    std::uint32_t RecordCount() const { return m_recordCount; }

    // The stored bytes of record `recno` (1-based, within RecordCount()).
    const char* Record(std::uint32_t recno) const
    {
        return m_image.data() + m_headerLength + static_cast<std::size_t>(recno - 1) * static_cast<std::size_t>(m_recordLength);
    }
    bool IsDeleted(std::uint32_t recno) const { return Record(recno)[0] == '*'; }
    std::uint32_t DeletedCount() const { return m_deletedCount; }

    // Replaces record `recno` with `data` (RecordLength() bytes). Throws StoreError on a read-only
    // table or when an automatic flush fails.
    void WriteRecord(std::uint32_t recno, const char* data);
    // Adds a record at the end and returns its number.
    std::uint32_t AppendRecord(const char* data);

    // Writes what changed back to the file. Throws StoreError when the file cannot be written.
    void Flush();
    // Flush, then fsync.
    void Sync();

    // Removes the records marked deleted: the live records are written to a temporary table in the
    // same directory, which is renamed over this one. On failure the table is unchanged and a
    // StoreError is thrown.
    void Pack();

    bool Modified() const { return m_modified; }

private:
    DbfFile() = default;
    bool Load(std::uint64_t size, std::string& error);
    bool Parse(std::string& error);
    void MarkDirty(std::uint32_t recno);
    bool IsDirty(std::uint32_t recno) const
    {
        return (m_dirtyBits[(recno - 1) / 64] >> ((recno - 1) % 64)) & 1u;
    }
    void WriteDirtyRecords();
    void WriteAll(int fd, std::size_t from, std::size_t to) const;

    std::string m_path;
    OpenMode m_mode = OpenMode::Shared;
    int m_fd = -1;
    std::vector<char, UninitialisedAllocator<char>> m_image; // header, then the records
    std::vector<DbfField> m_fields;
    int m_headerLength = 0;
    int m_recordLength = 0;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_deletedCount = 0;
    // Records changed since the last flush: one bit per record, their number and the span they
    // lie in (m_dirtyFirst 0: nothing changed).
    std::vector<std::uint64_t> m_dirtyBits;
    std::uint32_t m_dirtyCount = 0;
    std::uint32_t m_dirtyFirst = 0;
    std::uint32_t m_dirtyLast = 0;
    bool m_headerDirty = false;
    bool m_modified = false;
};

// Numeric field text: right-aligned, exactly `decimals` digits, rounded half away from zero.
// False when the value does not fit the width (or is not finite): the field is never filled with
// stars or a cut number.
bool FormatNumericField(double value, int width, int decimals, std::string& out);

// Reads numeric field text. All blanks read as 0. False for anything that is not one optional sign
// and digits with at most one point, blanks only around it (stars, commas, inner blanks).
bool ParseNumericField(std::string_view text, double& value);

} // namespace store
