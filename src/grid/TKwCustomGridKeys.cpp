// Keyboard handling of the grid base.
#include "grid/TKwCustomGrid.h"

#include <QKeyEvent>

#include <algorithm>

namespace grid {

bool TKwCustomGrid::event(QEvent* e)
{
    // With goTabs, Tab and Shift+Tab move between cells instead of leaving the grid.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_options.testFlag(goTabs)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TKwCustomGrid::keyPressEvent(QKeyEvent* e)
{
    HandleKeyPress(e);
    e->accept();
}

// A key press is a key-down (the Qt key code) followed, for a key that types a character, by a
// key press of that character. The character is delivered even when the key-down handlers
// consumed the key: the two steps are independent, so a handler of one never swallows the other.
void TKwCustomGrid::HandleKeyPress(QKeyEvent* e)
{
    int key = e->key();
    TShiftState shift = KeyShift(e);
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift.keys |= Qt::ShiftModifier;
    }
    KeyDown(key, shift);

    QChar ch;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (!e->text().isEmpty())
        ch = e->text().at(0);
    if (ch.isNull() || shift.alt())
        return;

    const ushort code = ch.unicode();
    const bool editorCanOpen = m_options.testFlag(goEditing) && !m_options.testFlag(goRowSelect);
    // A blank does not open a closed editor: it is passed on only while the editor is open.
    if (editorCanOpen && (code == 8 || code >= 32) && !(code == 32 && !m_editorMode))
        ShowEditorChar(e);
    else
        KeyPress(ch);
}

void TKwCustomGrid::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int key = e->key();
    TShiftState shift = KeyShift(e);
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift.keys |= Qt::ShiftModifier;
    }
    KeyUp(key, shift);
    e->accept();
}

// The owner sees the key first. Home, End, Ctrl+Home, Ctrl+End and F2 are left to the owner.
void TKwCustomGrid::KeyDown(int& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0)
        return;

    const DrawInfo info = CalcDrawInfo();
    const int pageWidth = std::max(1, VisibleCellCount(info.horz));
    const int pageHeight = std::max(1, VisibleCellCount(info.vert));
    const bool rowSelect = m_options.testFlag(goRowSelect);
    TGridCoord newTopLeft = m_topLeft;
    TGridCoord newCurrent = m_current;
    bool moveAnchor = !shift.shift();

    if (shift.ctrl()) {
        switch (key) {
        case Qt::Key_Up: --newTopLeft.y; break;
        case Qt::Key_Down: ++newTopLeft.y; break;
        case Qt::Key_Left:
            if (!rowSelect) {
                newCurrent.x -= pageWidth;
                newTopLeft.x -= pageWidth;
            }
            break;
        case Qt::Key_Right:
            if (!rowSelect) {
                newCurrent.x += pageWidth;
                newTopLeft.x += pageWidth;
            }
            break;
        case Qt::Key_PageUp: newCurrent.y = m_topLeft.y; break;
        case Qt::Key_PageDown: newCurrent.y = info.vert.lastFullVisibleCell; break;
        default: break;
        }
    } else {
        switch (key) {
        case Qt::Key_Up: --newCurrent.y; break;
        case Qt::Key_Down: ++newCurrent.y; break;
        case Qt::Key_Left:
            if (rowSelect)
                --newCurrent.y;
            else
                --newCurrent.x;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                ++newCurrent.y;
            else
                ++newCurrent.x;
            break;
        case Qt::Key_PageDown:
            newCurrent.y += pageHeight;
            newTopLeft.y += pageHeight;
            break;
        case Qt::Key_PageUp:
            newCurrent.y -= pageHeight;
            newTopLeft.y -= pageHeight;
            break;
        case Qt::Key_Tab:
            if (m_options.testFlag(goTabs) && !shift.alt()) {
                const bool back = shift.shift();
                moveAnchor = true;
                do {
                    if (back) {
                        if (--newCurrent.x < m_fixedCols) {
                            newCurrent.x = m_colCount - 1;
                            if (--newCurrent.y < m_fixedRows)
                                newCurrent.y = m_rowCount - 1;
                        }
                    } else {
                        if (++newCurrent.x >= m_colCount) {
                            newCurrent.x = m_fixedCols;
                            if (++newCurrent.y >= m_rowCount)
                                newCurrent.y = m_fixedRows;
                        }
                    }
                } while (!TabStops(newCurrent.x) && newCurrent.x != m_current.x);
            }
            break;
        default: break;
        }
    }

    if (!(newTopLeft == m_topLeft)) {
        const int maxLeft = std::max(m_fixedCols, MaxFirstCell(info.horz));
        const int maxTop = std::max(m_fixedRows, MaxFirstCell(info.vert));
        newTopLeft.x = std::clamp(newTopLeft.x, m_fixedCols, maxLeft);
        newTopLeft.y = std::clamp(newTopLeft.y, m_fixedRows, maxTop);
        if (!(newTopLeft == m_topLeft))
            MoveTopLeft(newTopLeft.x, newTopLeft.y);
    }
    newCurrent.x = std::clamp(newCurrent.x, m_fixedCols, m_colCount - 1);
    newCurrent.y = std::clamp(newCurrent.y, m_fixedRows, m_rowCount - 1);
    if (!(newCurrent == m_current))
        FocusCell(newCurrent.x, newCurrent.y, moveAnchor);
}

// Enter, after the owner has seen it, toggles the editor mode, also where no editor can appear.
void TKwCustomGrid::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (!m_options.testFlag(goAlwaysShowEditor) && key.unicode() == 13) {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        key = QChar(0);
    }
}

void TKwCustomGrid::KeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

} // namespace grid
