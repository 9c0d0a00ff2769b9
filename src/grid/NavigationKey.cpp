#include "grid/NavigationKey.h"

#include "grid/TNumberEdit.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace grid {

// Maps a dialog key to an action code, and treats a QComboBox with a visible popup as an open
// list. Escape and Delete first close an open list. Down, Up, Page Down and Enter become field
// moves unless an open list or Ctrl+Page Down claims them.
int NavigationKey(QWidget* control, int key, Qt::KeyboardModifiers shift)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    const bool listOpen = combo && combo->view() && combo->view()->isVisible();

    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        if (listOpen) {
            combo->hidePopup();
            return kNavSwallow;
        }
        if (key == Qt::Key_Escape)
            return kNavClose;
        if (combo) {
            // The list loses its selection and its owner hears of the change (once, also when
            // nothing was selected).
            if (combo->currentIndex() == -1)
                emit combo->currentIndexChanged(-1);
            else
                combo->setCurrentIndex(-1);
            return kNavSwallow;
        }
        return key;

    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_PageDown && shift.testFlag(Qt::ControlModifier))
            return key;
        if (key == Qt::Key_PageDown && combo && !listOpen) {
            combo->showPopup();
            return kNavSwallow;
        }
        if (key == Qt::Key_PageDown && listOpen)
            return kNavListPage;
        if (listOpen)
            return enter ? kNavNext : key;
        // Enter in a numeric edit is swallowed instead of moving on. Page Down on a field that is
        // not a drop-down list moves to the next field.
        if (enter && qobject_cast<TNumberEdit*>(control))
            return kNavSwallow;
        return key == Qt::Key_Up ? kNavPrevious : kNavNext;
    }

    default:
        return key;
    }
}

} // namespace grid
