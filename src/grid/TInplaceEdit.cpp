/*
 * Line editor that the grid places over the current cell; it sends keys, focus changes and double
 * clicks back to its TKwCustomGrid. keyPressEvent sorts each key. Keys that move between cells go
 * to the grid's EditorKeyDown and then through CharPhase. Any other key first reaches
 * EditorParentKeyDown. Typed characters and Enter then go through CharPhase, which hands the
 * character to EditorKeyPress and inserts it only if the editor is still visible. event catches
 * Tab and Backtab under goTabs so that they reach keyPressEvent instead of moving focus.
 */
#include "grid/TInplaceEdit.h"

#include "grid/TKwCustomGrid.h"

#include <QApplication>
#include <QKeyEvent>

namespace grid {

// The viewport is the parent, so the editor's geometry is in viewport coordinates. It stays hidden
// until the grid shows it. textEdited fires only for user edits, not for setText, so text the grid
// loads is not echoed back to EditorTextEdited.
TInplaceEdit::TInplaceEdit(TKwCustomGrid* grid) : QLineEdit(grid->viewport()), m_grid(grid)
{
    setFrame(false);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_grid->EditorTextEdited(text); });
}

bool TInplaceEdit::event(QEvent* e)
{
    // With goTabs, Tab moves between cells instead of leaving the grid.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Without goTabs the event falls through to QLineEdit::event, where Tab moves focus out of
        // the editor as usual.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_grid->Options().testFlag(goTabs)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = true;
        break;
    case Qt::Key_Left:
        // Left goes to the grid only with the caret at the very start and no selection. With text
        // "abc" and the caret at 2, Left just moves the caret.
        toGrid = !hasSelectedText() && cursorPosition() == 0;
        break;
    case Qt::Key_Right:
        toGrid = !hasSelectedText() && cursorPosition() == text().size();
        break;
    default:
        break;
    }

    if (toGrid) {
        m_grid->EditorKeyDown(e, key);
        // Tab and Escape carry text, so CharPhase also reports them to EditorKeyPress without
        // inserting them. Arrow and page keys have no text, so CharPhase returns at once for them.
        CharPhase(e);
        e->accept();
        return;
    }

    m_grid->EditorParentKeyDown(e, key);
    const QString typed = e->text();
    // Return and Enter count as characters even when the event's text is empty.
    const bool isChar = !typed.isEmpty() || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Alt combinations skip CharPhase and go straight to QLineEdit, so they are never reported to
    // EditorKeyPress.
    if (isChar && !e->modifiers().testFlag(Qt::AltModifier)) {
        CharPhase(e);
        return;
    }
    // A key code of 0 is not passed on to QLineEdit.
    if (key != 0)
        QLineEdit::keyPressEvent(e);
    e->accept();
}

// Skips EditorParentKeyDown, so the key that opened the editor is not seen twice as a key-down.
void TInplaceEdit::TypeChar(QKeyEvent* e)
{
    CharPhase(e);
}

void TInplaceEdit::CharPhase(QKeyEvent* e)
{
    QChar ch;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (!e->text().isEmpty())
        ch = e->text().at(0);
    else
        return;

    // The grid sees the character before it is inserted. The isVisible check below stops the
    // insertion if the editor is no longer visible after this call.
    m_grid->EditorKeyPress(ch);
    // Tab, Escape and Enter never reach the text.
    if (ch.unicode() == 9 || ch.unicode() == 27 || ch.unicode() == 13)
        ch = QChar(0);
    if (ch.isNull() || !isVisible())
        return;
    QLineEdit::keyPressEvent(e);
    e->accept();
}

void TInplaceEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    m_grid->FocusEntered();
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Losing focus to another window or to a popup such as a context menu does not count as
    // leaving the grid.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    // Focus that moves from the editor back to the grid itself stays inside the grid.
    if (QApplication::focusWidget() != m_grid)
        m_grid->FocusLeft();
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    m_grid->DblClick();
}

} // namespace grid
