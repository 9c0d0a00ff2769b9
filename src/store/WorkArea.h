#pragma once

#include "store/DbfFile.h"
#include "store/Expression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class IndexTag;

// Index kinds by the extension of their index file: the table kind chooses the engine driver.
enum class IndexKind { Ntx = 1, Cdx = 2, Nsx = 3 };

// One table open in the engine: the file, its index tags, the current order and filter, the
// record pointer and the current-record buffer.
//
// Navigation follows the current order (record order for order 0) and shows only the records that
// pass the filter and, while the environment's Deleted switch is on, are not marked deleted. When
// the filter demands a fixed beginning of the field the order's key starts with (F_PART = "U2"
// under the key F_PART + str(F_Seq,6)), navigation and counting stay inside that key range instead
// of scanning the table.
class WorkArea {
public:
    ~WorkArea();
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // Opens the table and the tags of its compound index (an index file that cannot be read is
    // ignored: indexes are rebuilt, never trusted). nullptr with fault and error on failure.
    static std::unique_ptr<WorkArea> Open(const std::string& path, OpenMode mode, IndexKind kind, OpenFault& fault,
                                          std::string& error);

    // Engine alias: the first eight characters of the base name with "~", "-" and blanks made "_",
    // made unique among the open tables by "_1", "_2", ...
    const std::string& Alias() const { return m_alias; }
    const DbfFile& File() const { return *m_file; }
    const std::string& Path() const { return m_file->Path(); }
    const std::string& IndexPath() const { return m_indexPath; }
    const std::vector<DbfField>& Fields() const { return m_file->Fields(); }
    int FieldIndex(std::string_view name) const { return m_file->FieldIndex(name); }

    // --- index ----------------------------------------------------------------------------------
    // Creates (or replaces) a tag in the table's compound index and makes it the current order. The
    // tag is written to the index file unless the table is open read-only.
    bool CreateTag(const std::string& name, const std::string& expression, std::string& error);
    int TagCount() const { return static_cast<int>(m_tags.size()); }
    std::string TagName(int order) const; // order 1..TagCount()
    // 0: record order; 1..TagCount(): that tag. Out of range: unchanged, false. The record pointer
    // stays on its record.
    bool SetOrder(int order);
    int Order() const { return m_order; }

    // --- filter ---------------------------------------------------------------------------------
    // An empty text removes the filter. A text that does not compile (or is not logical) leaves the
    // filter as it was and gives false with the error.
    bool SetFilter(const std::string& expression, std::string& error);
    const std::string& FilterText() const;

    // --- movement -------------------------------------------------------------------------------
    void GoTop();
    void GoBottom();
    // To a record by number, whatever the filter; a number out of range gives end of file.
    void Go(std::uint32_t recno);
    // Moves n visible records (negative: back) and returns how many it moved.
    long Skip(long n);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // The current record number; RecCount() + 1 at end of file.
    std::uint32_t RecNo() const;
    // Position of the current record in the current order, from 1 (record number in record order).
    std::uint32_t OrderRecNo() const;
    std::uint32_t RecCount() const { return m_file->RecordCount(); }
    // Number of visible records (filter and Deleted switch).
    std::uint32_t Count();
    // Position of the current record among the visible records in the current order, from 1; 0 at
    // end of file. GoVisible goes to the visible record at such a position (end of file past the
    // last). Both answer from a list of visible positions built once per filter and table change.
    std::uint32_t VisiblePosition();
    void GoVisible(std::uint32_t position);
    // Seeks `key` in the current order: true when a visible record's key begins with it. On failure
    // the pointer stays on the next greater key when soft seek is on, else goes to end of file.
    bool Seek(std::string_view key);

    // --- current record -------------------------------------------------------------------------
    enum class State { Browse, Edit, Append };
    State CurrentState() const { return m_state; }
    void Edit();
    void Append();
    void Post();
    void Cancel();
    // Marks / unmarks the current record deleted, at once.
    void Delete();
    void Recall();
    bool IsDeleted() const;

    // Field bytes of the current record (the pending buffer while editing; blanks at end of file).
    std::string_view FieldBytes(int field) const;
    // Blank-padded text of a field (any type).
    std::string GetString(int field) const;
    // Numeric value; a character field reads by its text. Throws StoreError for text that is not a
    // number (stars, commas), naming the file, record and field.
    double GetNumber(int field) const;
    // Assigning puts the record into edit state. A text longer than a character field is cut to
    // the width, never inside a two-byte character. A number too wide for its field throws.
    void SetString(int field, std::string_view value);
    void SetNumber(int field, double value);
    // Puts `bytes` into the field exactly as given (undo and redo put back what a field held);
    // `bytes` must be the field's width. Throws StoreError otherwise.
    void SetFieldBytes(int field, std::string_view bytes);

    // Evaluates an expression on the current record.
    const char* CurrentRecord() const;

    // --- file -----------------------------------------------------------------------------------
    void Pack();
    // Writes pending changes to the file (throws StoreError on a write failure).
    void Commit();
    // Commit, then flushes the file to disk (throws StoreError on a failure).
    void Sync();
    void Close();

private:
    WorkArea() = default;
    // The tag of the current order, built on first use.
    IndexTag& CurrentTag() const;
    std::size_t SequenceSize() const;
    std::uint32_t RecordAt(std::size_t position) const;
    std::size_t PositionOf(std::uint32_t recno) const;
    // m_position, found again after an order change or a post moved the record.
    std::size_t Position() const;
    bool Visible(std::uint32_t recno) const;
    bool VisibleRecord(const char* record) const;
    void Range(std::size_t& lo, std::size_t& hi);
    void SetEof();
    void Load(std::size_t position);
    void PostIfEditing();
    void Invalidate();
    bool WriteIndexFile(std::string& error) const;
    void ReadIndexFile();
    [[noreturn]] void FieldError(int field, const char* what) const;

    std::unique_ptr<DbfFile> m_file;
    std::string m_alias;
    std::string m_indexPath;
    std::vector<std::unique_ptr<IndexTag>> m_tags;
    int m_order = 0;
    std::unique_ptr<Expression> m_filter;

    mutable std::size_t m_position = 0; // in the current sequence
    mutable bool m_positionStale = false;
    std::uint32_t m_recno = 0;  // 0 at end of file
    bool m_eof = true;
    bool m_bof = true;

    State m_state = State::Browse;
    std::vector<char> m_buffer;  // the pending record while editing or appending
    std::vector<char> m_blank;   // the blank record shown at end of file

    // Key range of the filter within the current order, kept with what it was computed from.
    bool m_rangeValid = false;
    std::uint64_t m_rangeVersion = 0;
    bool m_rangeExact = false;
    std::size_t m_rangeLo = 0;
    std::size_t m_rangeHi = 0;
    bool m_rangeAlone = false; // the filter is that range and nothing else

    // Positions of the visible records in the current sequence, when asked for. The lists of the
    // last few filters are kept while the table does not change, so that switching between views
    // does not scan the table again.
    void VisibleList();
    // The visible records are exactly the key range of the filter (or every record).
    bool PositionsByRange();
    bool m_visibleValid = false;
    std::shared_ptr<const std::vector<std::uint32_t>> m_visible;
    struct VisibleMemo {
        std::string filter;
        int order = 0;
        std::uint64_t modification = 0;
        bool deleted = false;
        bool exact = false;
        std::shared_ptr<const std::vector<std::uint32_t>> list;
    };
    std::vector<VisibleMemo> m_memos;
    std::uint64_t m_modifications = 0; // counts the changes of records

    // Number of visible records, kept up to date across posts while it is valid.
    bool m_countValid = false;
    bool m_countDeleted = false;
    bool m_countExact = false;
    std::uint32_t m_count = 0;
};

} // namespace store
