// NavigationKey: the action code of every key on each kind of dialog field, and what it does to a
// drop-down list on the way.
#include "GridTestSupport.h"

#include "grid/NavigationKey.h"
#include "grid/TNumberEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::TestWindow;

namespace {

// The four kinds of field a case builds; the two list kinds differ only in whether the popup is
// shown before the key is sent.
enum class Field { Edit, NumberEdit, ListClosed, ListOpen };

// One table row: the key and modifiers given to NavigationKey, the code it must return, and, for
// the list kinds only, whether the popup is visible afterwards and which index is current.
struct Case {
    const char* name;
    Field field;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
    bool listOpenAfter;
    int indexAfter;  // for a list: the selection afterwards (it starts at 1)
};

TEST(GridNavigationKey, CodesForEveryFieldKind)
{
    // Where a key passes through, the expected code is the Qt key value itself, e.g.
    // Qt::Key_Delete in an edit; 0 marks a key NavigationKey consumes; list cases also fix the
    // popup state and index left behind.
    const Case cases[] = {
        {"Escape closes the dialog", Field::Edit, Qt::Key_Escape, Qt::NoModifier, 27, false, 1},
        {"Escape closes an open list first", Field::ListOpen, Qt::Key_Escape, Qt::NoModifier, 0, false, 1},
        {"Escape on a closed list", Field::ListClosed, Qt::Key_Escape, Qt::NoModifier, 27, false, 1},
        {"Delete passes in an edit", Field::Edit, Qt::Key_Delete, Qt::NoModifier, Qt::Key_Delete, false, 1},
        {"Delete passes in a numeric edit", Field::NumberEdit, Qt::Key_Delete, Qt::NoModifier, Qt::Key_Delete,
         false, 1},
        {"Delete clears a list's selection", Field::ListClosed, Qt::Key_Delete, Qt::NoModifier, 0, false, -1},
        {"Delete closes an open list only", Field::ListOpen, Qt::Key_Delete, Qt::NoModifier, 0, false, 1},
        {"Up to the previous field", Field::Edit, Qt::Key_Up, Qt::NoModifier, 1, false, 1},
        {"Down to the next field", Field::Edit, Qt::Key_Down, Qt::NoModifier, 2, false, 1},
        {"Page Down to the next field", Field::Edit, Qt::Key_PageDown, Qt::NoModifier, 2, false, 1},
        {"Enter to the next field", Field::Edit, Qt::Key_Return, Qt::NoModifier, 2, false, 1},
        {"keypad Enter to the next field", Field::Edit, Qt::Key_Enter, Qt::NoModifier, 2, false, 1},
        {"Enter in a numeric edit is swallowed", Field::NumberEdit, Qt::Key_Return, Qt::NoModifier, 0, false, 1},
        {"Up in a numeric edit", Field::NumberEdit, Qt::Key_Up, Qt::NoModifier, 1, false, 1},
        {"Down on a closed list", Field::ListClosed, Qt::Key_Down, Qt::NoModifier, 2, false, 1},
        {"Page Down opens a closed list", Field::ListClosed, Qt::Key_PageDown, Qt::NoModifier, 0, true, 1},
        {"Page Down with the list open", Field::ListOpen, Qt::Key_PageDown, Qt::NoModifier, 99, true, 1},
        {"Up passes to an open list", Field::ListOpen, Qt::Key_Up, Qt::NoModifier, Qt::Key_Up, true, 1},
        {"Down passes to an open list", Field::ListOpen, Qt::Key_Down, Qt::NoModifier, Qt::Key_Down, true, 1},
        {"Enter with the list open", Field::ListOpen, Qt::Key_Return, Qt::NoModifier, 2, true, 1},
        {"Ctrl+Page Down passes", Field::Edit, Qt::Key_PageDown, Qt::ControlModifier, Qt::Key_PageDown, false, 1},
        {"Ctrl+Page Down leaves a list closed", Field::ListClosed, Qt::Key_PageDown, Qt::ControlModifier,
         Qt::Key_PageDown, false, 1},
        {"other keys pass", Field::Edit, Qt::Key_A, Qt::NoModifier, Qt::Key_A, false, 1},
        {"function keys pass", Field::NumberEdit, Qt::Key_F3, Qt::NoModifier, Qt::Key_F3, false, 1},
        {"Page Up passes", Field::Edit, Qt::Key_PageUp, Qt::NoModifier, Qt::Key_PageUp, false, 1},
    };
    for (const Case& c : cases) {
        // A fresh window per case, so focus, popup and selection state from one case cannot carry
        // into the next.
        TestWindow window;
        QWidget* field = nullptr;
        QComboBox* list = nullptr;
        switch (c.field) {
        case Field::Edit: field = window.Add(std::make_unique<QLineEdit>()); break;
        case Field::NumberEdit: field = window.Add(std::make_unique<TNumberEdit>()); break;
        case Field::ListClosed:
        case Field::ListOpen:
            list = window.Add(std::make_unique<QComboBox>());
            // Three items with index 1 current, so a cleared selection (-1) and an untouched one
            // (1) are told apart by indexAfter.
            list->addItems({"A:", "B:", "다른 위치…"});
            list->setCurrentIndex(1);
            field = list;
            break;
        }
        // ShowActive waits until the window is exposed and active; the open-list cases then also
        // assert that the popup really is visible before the key goes in.
        ASSERT_TRUE(window.ShowActive());
        if (c.field == Field::ListOpen) {
            list->showPopup();
            ASSERT_TRUE(list->view()->isVisible()) << c.name;
        }
        // The spy is made after setCurrentIndex(1) and after opening the popup, so it counts only
        // the index changes NavigationKey causes.
        std::unique_ptr<QSignalSpy> changes;
        if (list)
            changes = std::make_unique<QSignalSpy>(list, &QComboBox::currentIndexChanged);

        // NavigationKey is called directly rather than through a key event, so only its return
        // value and its effect on the list are observed.
        EXPECT_EQ(NavigationKey(field, c.key, c.modifiers), c.code) << c.name;

        if (list) {
            EXPECT_EQ(list->view()->isVisible(), c.listOpenAfter) << c.name;
            EXPECT_EQ(list->currentIndex(), c.indexAfter) << c.name;
            // The owner hears of a cleared selection once.
            EXPECT_EQ(changes->count(), c.indexAfter == -1 ? 1 : 0) << c.name;
            // Closed again before the window goes, whatever state the case left the popup in.
            list->hidePopup();
        }
    }
}

// Starting from no selection, Delete leaves the index at -1, yet exactly one
// currentIndexChanged(-1) is required, so NavigationKey must announce the clearing even when the
// index value does not change.
TEST(GridNavigationKey, DeleteOnAnEmptyListStillTellsTheOwner)
{
    QComboBox list;
    list.addItems({"A:", "B:"});
    list.setCurrentIndex(-1);
    QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
    EXPECT_EQ(NavigationKey(&list, Qt::Key_Delete, Qt::NoModifier), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), -1);
}

} // namespace
