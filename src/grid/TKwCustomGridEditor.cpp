// The inplace editor and the focus of the grid base.
#include "grid/TKwCustomGrid.h"

#include "grid/TInplaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace grid {

// Focus on either the grid or its inplace editor counts as active, so the editor stays showable
// while the user types in it.
bool TKwCustomGrid::IsActiveControl() const
{
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

bool TKwCustomGrid::CanEditShow() const
{
    // The editor can appear only with goEditing, without goRowSelect and with the mode flag set;
    // it also needs goAlwaysShowEditor or focus.
    return m_options.testFlag(goEditing) && !m_options.testFlag(goRowSelect) && m_editorMode
           && (m_options.testFlag(goAlwaysShowEditor) || IsActiveControl());
}

void TKwCustomGrid::SetEditorMode(bool value)
{
    if (!value) {
        HideEditor();
    } else {
        ShowEditor();
        // UpdateEdit selects all the text when it fills the editor for a new cell; deselecting
        // here leaves the caret without a selection.
        if (m_editor)
            m_editor->deselect();
    }
}

void TKwCustomGrid::ShowEditor()
{
    // OnEditModeCh and editModeChanged fire only when the flag actually turns on; a repeated
    // ShowEditor just refreshes the editor.
    const bool wasOpen = m_editorMode;
    m_editorMode = true;
    UpdateEdit();
    if (!wasOpen) {
        if (OnEditModeCh)
            OnEditModeCh(this, true);
        emit editModeChanged(true);
    }
}

void TKwCustomGrid::HideEditor()
{
    const bool wasOpen = m_editorMode;
    m_editorMode = false;
    HideEdit();
    if (wasOpen) {
        if (OnEditModeCh)
            OnEditModeCh(this, false);
        emit editModeChanged(false);
        InvalidateGrid();
    }
}

// The typed character opens the editor and is then typed into it.
void TKwCustomGrid::ShowEditorChar(QKeyEvent* e)
{
    ShowEditor();
    if (m_editor && m_editor->isVisible())
        m_editor->TypeChar(e);
}

void TKwCustomGrid::UpdateEdit()
{
    // The editor is refilled only when the current cell differs from the cell it holds. For
    // example, moving from (2,3) to (3,3) first writes the old text back to (2,3) through
    // HideEdit, then loads the mask and text of (3,3).
    if (m_destroying || m_updatingEdit || !CanEditShow())
        return;
    m_updatingEdit = true;
    if (!m_editor)
        m_editor = new TInplaceEdit(this);
    if (m_inplaceCol != m_current.x || m_inplaceRow != m_current.y) {
        HideEdit();
        m_inplaceCol = m_current.x;
        m_inplaceRow = m_current.y;
        m_editor->setInputMask(GetEditMask(m_inplaceCol, m_inplaceRow));
        m_editor->setText(GetEditText(m_inplaceCol, m_inplaceRow));
        m_editor->selectAll();
    }
    m_updatingEdit = false;
    // PlaceEditor runs on every call, so the editor follows scrolling and resizing even when the
    // cell is unchanged.
    PlaceEditor();
}

// Hands the editor's text back to its cell and hides it. The focus stays in the grid.
void TKwCustomGrid::HideEdit()
{
    if (!m_editor || m_inplaceCol < 0)
        return;
    const int col = m_inplaceCol;
    const int row = m_inplaceRow;
    const QString text = m_editor->text();
    // The cell is cleared before the write-back, so a nested HideEdit returns early at the guard
    // above.
    m_inplaceCol = -1;
    m_inplaceRow = -1;
    if (m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editor->hide();
    // After ColCount or RowCount has shrunk, the edited cell may no longer exist, and its text is
    // dropped.
    if (col < m_colCount && row < m_rowCount) {
        m_writingFromEditor = true;
        SetEditText(col, row, text);
        m_writingFromEditor = false;
    }
    InvalidateGrid();
}

// The editor lies one pixel inside its cell, so that its navy frame falls on the grid lines.
void TKwCustomGrid::PlaceEditor()
{
    if (!m_editor || m_inplaceCol < 0)
        return;
    const QRect cell = CanEditShow() ? CellRect(m_inplaceCol, m_inplaceRow) : QRect();
    // The editor is inset by one pixel on each side, so a cell of 2 pixels would leave it no room.
    // An empty rectangle, out of view or not showable, also hides it.
    if (cell.width() <= 2 || cell.height() <= 2) {
        if (m_editor->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_editor->hide();
    } else {
        m_editor->setGeometry(cell.adjusted(1, 1, -1, -1));
        if (!m_editor->isVisible())
            m_editor->show();
        if (hasFocus())
            m_editor->setFocus(Qt::OtherFocusReason);
    }
    InvalidateGrid();
}

bool TKwCustomGrid::EditorShowsCell(int col, int row) const
{
    // Writes coming from the editor itself are excluded, so the owner does not push back the text
    // the editor just sent.
    return m_editor && !m_writingFromEditor && m_inplaceCol == col && m_inplaceRow == row;
}

void TKwCustomGrid::RefreshEditorText()
{
    if (m_editor && m_inplaceCol >= 0)
        m_editor->setText(GetEditText(m_inplaceCol, m_inplaceRow));
}

void TKwCustomGrid::EditorKeyDown(QKeyEvent* e, int& key)
{
    TShiftState shift = KeyShift(e);
    // Backtab is reported as Shift+Tab, matching HandleKeyPress.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift.keys |= Qt::ShiftModifier;
    }
    KeyDown(key, shift);
}

void TKwCustomGrid::EditorParentKeyDown(QKeyEvent* e, int& key)
{
    // Keys meant for the editor's parent reach only the owner; no grid navigation follows.
    if (OnKeyDown)
        OnKeyDown(this, key, KeyShift(e));
}

void TKwCustomGrid::EditorKeyPress(QChar& key)
{
    KeyPress(key);
}

void TKwCustomGrid::EditorTextEdited(const QString& text)
{
    if (m_inplaceCol < 0)
        return;
    m_writingFromEditor = true;
    // Each edit is written straight to the cell, so the cell's text follows the typing.
    SetEditText(m_inplaceCol, m_inplaceRow, text);
    m_writingFromEditor = false;
}

// --- Focus -----------------------------------------------------------------------------------------

void TKwCustomGrid::FocusEntered()
{
    // m_active makes OnEnter fire once, even when focus moves between the grid and its editor.
    if (m_destroying || m_active)
        return;
    m_active = true;
    if (OnEnter)
        OnEnter(this);
}

// Leaving the grid (and its editor) ends the editor mode unless the editor is always shown.
void TKwCustomGrid::FocusLeft()
{
    if (m_destroying || !m_active)
        return;
    m_active = false;
    if (!m_options.testFlag(goAlwaysShowEditor))
        HideEditor();
    if (OnExit)
        OnExit(this);
    InvalidateGrid();
}

void TKwCustomGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    FocusEntered();
    UpdateEdit();
    InvalidateGrid();
}

void TKwCustomGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    InvalidateGrid();
    // Switching windows or opening a popup menu does not leave the grid.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    // Focus passing into the grid's own editor does not count as leaving the grid.
    if (m_editor && QApplication::focusWidget() == m_editor)
        return;
    FocusLeft();
}

} // namespace grid
