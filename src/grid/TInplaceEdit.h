#pragma once

#include <QLineEdit>

namespace grid {

class TKwCustomGrid;

// The editor the grid places over the current cell. It belongs to the grid: it takes its text and
// mask from the grid and hands every change back, and passes the keys that move between cells
// (Up, Down, Page Up, Page Down, Tab, Escape, Left at the start and Right at the end of the text)
// to the grid. Every other key is seen by the grid's OnKeyDown first, every typed character by the
// grid's OnKeyPress, as if the grid had received it.
class TInplaceEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TInplaceEdit(TKwCustomGrid* grid);

    TKwCustomGrid* Grid() const { return m_grid; }

    // The character that opened the editor: inserted as typed, without a second key-down.
    void TypeChar(QKeyEvent* e);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void CharPhase(QKeyEvent* e);

    TKwCustomGrid* m_grid;
};

} // namespace grid
