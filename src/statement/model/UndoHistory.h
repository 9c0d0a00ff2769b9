#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Undo and redo of the changes of one run. A change is any callable that writes the statement
// (a price entry, a calculation, ...): Record runs it and keeps what it changed, found by comparing
// every record of BID.DBF and the bytes of BID.MEM before and after, so callers need not say what
// they write. Undo puts back the exact bytes each changed field held before, redo the bytes after.
namespace statement {

class UndoHistory {
public:
    // One field of one record as the step found and left it. Field -1 is the deletion flag.
    struct FieldChange {
        std::uint32_t recno = 0;
        int field = 0;
        std::string before;
        std::string after;
    };
    struct Step {
        std::string label; // what the menu says: "단가 입력", "내역서계산"
        std::vector<FieldChange> fields;
        bool memChanged = false;
        std::string memBefore;
        std::string memAfter;
    };

    // Runs `step` on the open table and keeps what it changed as one step; a step that changed
    // nothing is not kept. Redo steps go. A step that added or removed records cannot be taken back
    // field by field: the history is cleared instead. An exception of `step` is passed on after
    // what it had changed is kept.
    void Record(store::TOrvTable& table, const std::string& memPath, const std::string& label,
                const std::function<void()>& step);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t RedoCount() const { return m_redo.size(); }

    // Puts back the bytes before the last step (after the last undone one). The fields must still
    // hold what the step left; when anything else changed them since, nothing is written, the
    // history is cleared and false returned with `error`. The table is committed; its record
    // pointer is left on the last record written (the caller reloads its view).
    bool Undo(store::TOrvTable& table, const std::string& memPath, std::string& error);
    bool Redo(store::TOrvTable& table, const std::string& memPath, std::string& error);

    // The record of the last step's first changed line (where the view goes after undo or redo);
    // 0 when the step changed no line.
    std::uint32_t LastRecord() const { return m_lastRecord; }

    void Clear();

private:
    bool Apply(store::TOrvTable& table, const std::string& memPath, const Step& step, bool forward,
               std::string& error);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    std::uint32_t m_lastRecord = 0;
};

} // namespace statement
