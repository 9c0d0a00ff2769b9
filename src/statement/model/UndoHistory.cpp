/*
 * Records each step by taking every record of the work area as one byte image, running the step,
 * then comparing record by record. Only changed fields and the deletion flag are kept, each with
 * its before and after bytes, together with the whole BID.MEM when it differs. Undo and redo move
 * a step between two stacks through Apply. Apply first checks that every field still holds what
 * the other direction left, then writes the opposite bytes and commits. A mismatch or a failed
 * write clears both stacks, and m_lastRecord follows the first changed record of the step last
 * kept or applied.
 */
#include "statement/model/UndoHistory.h"

#include "store/SaveFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace statement {
namespace {

// The bytes of a file; empty for a missing one.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every record of the table, one after the other.
std::string RecordImage(const store::WorkArea& area)
{
    const store::DbfFile& file = area.File();
    // Records are read back to back from record 1, so count times length covers the table; e.g.
    // 200 records of 150 bytes give a 30000-byte image.
    const std::size_t size = static_cast<std::size_t>(file.RecordCount()) * static_cast<std::size_t>(file.RecordLength());
    return size == 0 ? std::string() : std::string(file.Record(1), size);
}

// Record has already checked that the count still equals the image's count, so every offset into
// `before` is in range. A whole-record compare skips unchanged records before the field-by-field
// pass.
void Diff(const store::WorkArea& area, const std::string& before, UndoHistory::Step& step)
{
    const store::DbfFile& file = area.File();
    const std::size_t length = static_cast<std::size_t>(file.RecordLength());
    const std::uint32_t count = file.RecordCount();
    for (std::uint32_t recno = 1; recno <= count; ++recno) {
        const char* old = before.data() + (recno - 1) * length;
        const char* now = file.Record(recno);
        if (std::memcmp(old, now, length) == 0)
            continue;
        // Byte 0 is the deletion flag, kept as field -1 so that Apply calls Delete or Recall on
        // it.
        if (old[0] != now[0])
            step.fields.push_back({recno, -1, std::string(1, old[0]), std::string(1, now[0])});
        const auto& fields = area.Fields();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::size_t at = static_cast<std::size_t>(fields[f].offset);
            const std::size_t width = static_cast<std::size_t>(fields[f].width);
            if (std::memcmp(old + at, now + at, width) != 0)
                step.fields.push_back({recno, static_cast<int>(f), std::string(old + at, width),
                                       std::string(now + at, width)});
        }
    }
}

// A view into the live record of either one flag byte or the field's width, compared in Apply
// without copying.
std::string_view CurrentBytes(const store::WorkArea& area, const UndoHistory::FieldChange& c)
{
    const char* record = area.File().Record(c.recno);
    if (c.field < 0)
        return {record, 1};
    const store::DbfField& f = area.Fields()[static_cast<std::size_t>(c.field)];
    return {record + f.offset, static_cast<std::size_t>(f.width)};
}

} // namespace

void UndoHistory::Record(store::TOrvTable& table, const std::string& memPath, const std::string& label,
                         const std::function<void()>& step)
{
    store::WorkArea& area = table.Table().Area();
    area.Commit(); // a posted change of earlier is not this step's
    const std::uint32_t countBefore = area.RecCount();
    const std::string before = RecordImage(area);
    Step s;
    s.label = label;
    if (!memPath.empty())
        s.memBefore = FileBytes(memPath);

    // Runs on both the normal and the exception path, so what a failing step had already written
    // is still kept before the exception goes on.
    auto keep = [&] {
        if (!table.IsOpen())
            return;
        store::WorkArea& now = table.Table().Area();
        // With a different count, offsets no longer match the image, so no field diff is possible.
        // Older steps could then land on shifted records, so all history goes.
        if (now.RecCount() != countBefore) {
            Clear();
            return;
        }
        Diff(now, before, s);
        if (!memPath.empty()) {
            s.memAfter = FileBytes(memPath);
            s.memChanged = s.memAfter != s.memBefore;
        }
        if (s.fields.empty() && !s.memChanged)
            return;
        m_lastRecord = s.fields.empty() ? 0 : s.fields.front().recno;
        m_undo.push_back(std::move(s));
        // Redo steps assumed the state before this step, so they can no longer apply.
        m_redo.clear();
    };
    try {
        step();
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

const std::string& UndoHistory::UndoLabel() const
{
    static const std::string none;
    return m_undo.empty() ? none : m_undo.back().label;
}

const std::string& UndoHistory::RedoLabel() const
{
    static const std::string none;
    return m_redo.empty() ? none : m_redo.back().label;
}

bool UndoHistory::Apply(store::TOrvTable& table, const std::string& memPath, const Step& step, bool forward,
                        std::string& error)
{
    store::WorkArea& area = table.Table().Area();
    area.Commit();
    // Every field must hold what the other direction left; otherwise something else wrote the
    // statement since, and putting bytes back would undo that as well.
    for (const FieldChange& c : step.fields) {
        // All fields are checked before any is written, so a refused step leaves the table as it
        // was. Redo expects the before bytes, undo the after bytes.
        if (c.recno > area.RecCount() || CurrentBytes(area, c) != (forward ? c.before : c.after)) {
            error = "실행 취소 기록 뒤에 자료가 바뀌어 되돌릴 수 없습니다.";
            Clear();
            return false;
        }
    }
    if (step.memChanged && FileBytes(memPath) != (forward ? step.memBefore : step.memAfter)) {
        error = "실행 취소 기록 뒤에 BID.MEM이 바뀌어 되돌릴 수 없습니다.";
        Clear();
        return false;
    }
    try {
        std::uint32_t open = 0;
        for (const FieldChange& c : step.fields) {
            // Diff emits changes grouped by record, so each record needs one Go. Post flushes the
            // previous record's edits before moving.
            if (c.recno != open) {
                area.Post();
                area.Go(c.recno);
                open = c.recno;
            }
            const std::string& bytes = forward ? c.after : c.before;
            if (c.field < 0) {
                // "*" is a deleted record's flag byte; any other byte recalls the record.
                if (bytes == "*")
                    area.Delete();
                else
                    area.Recall();
            } else {
                area.SetFieldBytes(c.field, bytes);
            }
        }
        area.Post();
        area.Commit();
    } catch (const store::StoreError& e) {
        error = e.what();
        Clear();
        return false;
    }
    // BID.MEM is replaced whole, only after the table's fields are committed.
    if (step.memChanged && !store::WriteFileAtomically(memPath, forward ? step.memAfter : step.memBefore, error)) {
        Clear();
        return false;
    }
    m_lastRecord = step.fields.empty() ? 0 : step.fields.front().recno;
    return true;
}

bool UndoHistory::Undo(store::TOrvTable& table, const std::string& memPath, std::string& error)
{
    if (m_undo.empty())
        return false;
    // The step is popped before Apply; on failure Apply has cleared both stacks and the step is
    // dropped.
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    if (!Apply(table, memPath, step, false, error))
        return false;
    m_redo.push_back(std::move(step));
    return true;
}

bool UndoHistory::Redo(store::TOrvTable& table, const std::string& memPath, std::string& error)
{
    if (m_redo.empty())
        return false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    if (!Apply(table, memPath, step, true, error))
        return false;
    m_undo.push_back(std::move(step));
    return true;
}

void UndoHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_lastRecord = 0;
}

} // namespace statement
