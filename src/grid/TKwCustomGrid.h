#pragma once

#include "grid/GridAxis.h"
#include "grid/GridTypes.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QPainter;
class QTimer;

namespace grid {

class TInplaceEdit;
class TKwCustomGrid;

// Events. Every one may be left unassigned. The owner assigns a callable:
//   grid->OnKeyDown = [this](TKwCustomGrid*, int& key, TShiftState shift) { ... };
// Key codes are Qt key codes (Qt::Key_Down ...); a handler that sets the key to 0 consumes it.
using TNotifyEvent = std::function<void(TKwCustomGrid* sender)>;
using TKeyEvent = std::function<void(TKwCustomGrid* sender, int& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TKwCustomGrid* sender, QChar& key)>;
using TMouseEvent =
    std::function<void(TKwCustomGrid* sender, Qt::MouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TKwCustomGrid* sender, TShiftState shift, int x, int y)>;
using TEditModeChEvent = std::function<void(TKwCustomGrid* sender, bool mode)>;
using TPaintChEvent = TNotifyEvent;

// The grid base: geometry, painting, the current cell and the selection, keyboard and mouse, sizing
// and moving of columns and rows, scrolling and the inplace editor. It draws no cell content of its
// own; TKWDrawGrid raises the cell events and TKW_StringGrid keeps the texts.
//
// Mouse positions and cell rectangles are in client coordinates (the viewport of the scroll area).
// Errors of shape and index raise EInvalidGridOperation.
class TKwCustomGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TKwCustomGrid(QWidget* parent = nullptr);
    ~TKwCustomGrid() override;

    // --- Shape -------------------------------------------------------------------------------
    int ColCount() const { return m_colCount; }
    void SetColCount(int value);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int value);

    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    // The individual sizes exist only once one was set; until then every column and row has the
    // default size.
    bool HasColWidths() const { return !m_colWidths.empty(); }
    bool HasRowHeights() const { return !m_rowHeights.empty(); }
    bool TabStops(int col) const;
    void SetTabStops(int col, bool value);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int value);

    // --- Look and behaviour --------------------------------------------------------------------
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& value);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& value);
    QColor FixedTopColor() const { return m_fixedTopColor; }
    void SetFixedTopColor(const QColor& value);
    QColor FixedLTopColor() const { return m_fixedLTopColor; }
    void SetFixedLTopColor(const QColor& value);
    QColor FixedLeftColor() const { return m_fixedLeftColor; }
    void SetFixedLeftColor(const QColor& value);
    // Stored for the owner; the grid never reads it.
    int KwClickStatus() const { return m_kwClickStatus; }
    void SetKwClickStatus(int value) { m_kwClickStatus = value; }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value);
    // Shown at the pointer on a context-menu request (right button release, menu key).
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

    // --- Position ------------------------------------------------------------------------------
    // Writing Col or Row moves the current cell through the selection check and raises OnClick.
    int Col() const { return m_current.x; }
    void SetCol(int value);
    int Row() const { return m_current.y; }
    void SetRow(int value);
    int LeftCol() const { return m_topLeft.x; }
    void SetLeftCol(int value);
    int TopRow() const { return m_topLeft.y; }
    void SetTopRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // The cell's client rectangle, clipped to the client area; an empty rectangle (all edges 0)
    // when the cell is not in view.
    QRect CellRect(int col, int row) const;
    // The cell under a client point; column and row -1 for a point outside every cell.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;

    // The painter of the paint in progress: valid inside the cell-drawing step and OnDrawCell,
    // null otherwise. Before each cell the grid sets its brush to the cell's background, its pen
    // to the text colour and its font to the grid's font.
    QPainter* Canvas() const { return m_canvas; }

    // The editor-mode flag ("the inplace editor is open"). It is set and cleared whether or not
    // an editor can appear on screen (without goEditing, or in row-select mode, none can).
    bool EditorMode() const { return m_editorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return m_editor; }

    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    // Moves the row to the end, then removes the last row.
    virtual void DeleteRow(int row);

    void InvalidateCell(int col, int row);
    void InvalidateGrid();

    // --- Events --------------------------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TEditModeChEvent OnEditModeCh;
    TPaintChEvent OnPaintCh;
    // The wheel turned by `lines` lines (three a notch, negative downwards). An owner that shows a
    // window on a longer list scrolls that list and answers true; otherwise each notch moves the
    // current row by one.
    std::function<bool(TKwCustomGrid* sender, int lines)> OnWheelLines;

signals:
    // Emitted right after OnEditModeCh.
    void editModeChanged(bool mode);

protected:
    // Overridable steps. Derived grids call the base where the order matters.
    virtual bool SelectCell(int col, int row);
    virtual void DrawCell(int col, int row, const QRect& rect, TGridDrawState state);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void TopLeftChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    virtual QString GetEditMask(int col, int row);

    // The editor has not been closed since it was last filled: a change of the cell by the owner
    // must be shown in it.
    bool EditorShowsCell(int col, int row) const;
    void RefreshEditorText();

    // Qt events.
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TInplaceEdit;

    enum class GridState { Normal, Selecting, RowSizing, ColSizing, RowMoving, ColMoving };

    struct DrawInfo {
        GridAxisInfo horz;
        GridAxisInfo vert;
    };

    static TShiftState KeyShift(const QKeyEvent* e);

    DrawInfo CalcDrawInfo() const;
    DrawInfo CalcDrawInfoFor(int clientWidth, int clientHeight) const;
    int HorzLineWidth() const;
    int VertLineWidth() const;

    void ChangeSize(int newColCount, int newRowCount);
    void Initialize();
    void CheckCol(int col) const;
    void CheckRow(int row) const;

    void FocusCell(int col, int row, bool moveAnchor);
    void MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void MoveAnchor(const TGridCoord& cell);
    void ClampInView(const TGridCoord& cell);
    void MoveTopLeft(int left, int top);
    void TopLeftMoved();
    void SelectionMoved();
    void UpdateScrollRange();
    void UpdateScrollPos();
    void UpdateFrame();

    // Editor.
    bool CanEditShow() const;
    bool IsActiveControl() const;
    void ShowEditor();
    void HideEditor();
    void ShowEditorChar(QKeyEvent* e);
    void UpdateEdit();
    void HideEdit();
    void PlaceEditor();
    void SetEditorModeFlag(bool value);
    void EditorKeyDown(QKeyEvent* e, int& key);
    void EditorParentKeyDown(QKeyEvent* e, int& key);
    void EditorKeyPress(QChar& key);
    void EditorTextEdited(const QString& text);
    void FocusLeft();
    void FocusEntered();

    // Mouse.
    GridState CalcSizingState(int x, int y, const DrawInfo& info, int& index, int& offset) const;
    void TimedScroll();
    void StartScrollTimer();
    void StopScrollTimer();

    // Keyboard.
    void HandleKeyPress(QKeyEvent* e);

    // Painting.
    void PaintGrid(QPainter& painter, const QRect& dirty);
    void DrawLines(QPainter& painter, const DrawInfo& info);
    void DrawCells(QPainter& painter, const DrawInfo& info, int firstCol, int firstRow, int lastCol,
                   int lastRow, const QColor& background, bool fixed, const QRect& dirty);
    void DrawEditorFrame(QPainter& painter);

    // Shape.
    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    std::vector<int> m_colWidths;   // empty until an individual width is set
    std::vector<int> m_rowHeights;  // empty until an individual height is set
    std::vector<bool> m_tabStops;   // empty until a tab stop is switched off

    // Look.
    TGridOptions m_options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle m_scrollBars = ssBoth;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_ctl3D = true;
    bool m_defaultDrawing = true;
    QColor m_color;
    QColor m_fixedColor;
    QColor m_fixedTopColor;
    QColor m_fixedLTopColor;
    QColor m_fixedLeftColor;
    int m_kwClickStatus = 0;
    bool m_tabStop = true;
    QPointer<QMenu> m_popupMenu;

    // Position.
    TGridCoord m_current{1, 1};
    TGridCoord m_anchor{1, 1};
    TGridCoord m_topLeft{1, 1};

    // Mouse state.
    GridState m_gridState = GridState::Normal;
    int m_sizingIndex = 0;
    int m_sizingOffset = 0;
    int m_sizingPos = 0;
    int m_moveIndex = 0;
    int m_movePos = 0;
    QPoint m_lastMouse;
    QTimer* m_scrollTimer = nullptr;

    // Editor.
    TInplaceEdit* m_editor = nullptr;
    bool m_editorMode = false;
    int m_inplaceCol = -1;
    int m_inplaceRow = -1;
    bool m_writingFromEditor = false;
    bool m_active = false;  // the grid or its editor has the focus
    bool m_updatingEdit = false;

    QPainter* m_canvas = nullptr;
    bool m_updatingScrollBars = false;
    int m_wheelRest = 0; // wheel eighths of a degree not yet a whole notch
    bool m_clampWhenShown = false;
    bool m_destroying = false;
};

} // namespace grid
