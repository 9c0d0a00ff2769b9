#pragma once

#include <Qt>

class QWidget;

namespace grid {

// Action codes of NavigationKey. Any other result is the key the field receives.
inline constexpr int kNavSwallow = 0;    // the key is swallowed
inline constexpr int kNavPrevious = 1;   // move to the previous field
inline constexpr int kNavNext = 2;       // move to the next field
inline constexpr int kNavClose = 27;     // close the dialog
inline constexpr int kNavListPage = 99;  // Page Down while a drop-down list is open

// Turns a key press (a Qt key code) in a dialog field into an action code. A QComboBox is the
// drop-down list (open: its popup is shown); a TNumberEdit is the numeric edit. The drop-down list
// may be opened, closed or cleared on the way. Every key not named passes: the result is the key.
int NavigationKey(QWidget* control, int key, Qt::KeyboardModifiers shift);

} // namespace grid
