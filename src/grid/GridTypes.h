#pragma once

#include <QFlags>
#include <QRect>
#include <Qt>

namespace grid {

// The fifteen grid options. A grid keeps them as one set (TGridOptions).
enum TGridOption : unsigned {
    goFixedVertLine = 0x0001,
    goFixedHorzLine = 0x0002,
    goVertLine = 0x0004,
    goHorzLine = 0x0008,
    goRangeSelect = 0x0010,
    goDrawFocusSelected = 0x0020,
    goRowSizing = 0x0040,
    goColSizing = 0x0080,
    goRowMoving = 0x0100,
    goColMoving = 0x0200,
    goEditing = 0x0400,
    goTabs = 0x0800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)

// State of a cell handed to the cell-drawing step.
enum TGridDrawStateFlag : unsigned {
    gdSelected = 0x1,
    gdFocused = 0x2,
    gdFixed = 0x4,
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TBorderStyle { bsNone, bsSingle };

// A cell by column (x) and row (y).
struct TGridCoord {
    int x = 0;
    int y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A block of cells, corners included.
struct TGridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Keys and mouse buttons held during a key or mouse event.
struct TShiftState {
    Qt::KeyboardModifiers keys;
    Qt::MouseButtons buttons;
    bool doubleClick = false;

    bool shift() const { return keys.testFlag(Qt::ShiftModifier); }
    bool ctrl() const { return keys.testFlag(Qt::ControlModifier); }
    bool alt() const { return keys.testFlag(Qt::AltModifier); }
    bool left() const { return buttons.testFlag(Qt::LeftButton); }
    bool right() const { return buttons.testFlag(Qt::RightButton); }
    bool middle() const { return buttons.testFlag(Qt::MiddleButton); }
};

// Right and bottom edges of a rectangle as exclusive coordinates (left + width, top + height);
// both are 0 for the empty rectangle that CellRect gives for a cell out of view.
inline int RectRight(const QRect& r) { return r.x() + r.width(); }
inline int RectBottom(const QRect& r) { return r.y() + r.height(); }

} // namespace grid

Q_DECLARE_OPERATORS_FOR_FLAGS(grid::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(grid::TGridDrawState)
