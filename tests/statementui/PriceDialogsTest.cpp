/*
 * Tests the price dialogs, which write typed prices back through the pointers given to Initialise,
 * together with a flag byte. ExecWith runs each scenario inside the modal loop and closes the
 * dialog afterwards, so a scenario that leaves it open cannot hang the run. The flag is cleared
 * when the dialog is shown and set to 1 only by 확인, which is also the only time the caller's
 * values change. Enter moves focus field by field and then onto 확인, so a column of prices can be
 * typed with keys alone.
 */
#include "grid/TNumberEdit.h"
#include "statement/ui/PriceDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace statement;

namespace {

// Runs `act` once the modal dialog is up, then lets exec() return.
int ExecWith(QDialog& dialog, const std::function<void()>& act)
{
    // The zero-delay timer fires only once exec() has started its event loop, so the scenario sees
    // the dialog already shown with its initial focus set.
    QTimer::singleShot(0, &dialog, [&] {
        // Making the dialog the active window lets QApplication::focusWidget report its fields and
        // lets simulated keys reach the field that holds focus.
        QApplication::setActiveWindow(&dialog);
        if (QWidget* first = dialog.focusWidget())
            first->setFocus();
        act();
        // A scenario that neither accepted nor rejected the dialog has it rejected here, so exec()
        // returns and reports QDialog::Rejected.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

// Collects the texts of all labels under the widget, in the order findChildren returns them, to
// compare the captions each dialog shows.
QStringList Labels(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

} // namespace

TEST(PriceDialogs, CaptionsLabelsAndFields)
{
    Tfm_BidLineInsert unit;
    Tfm_BidFixPrice split;
    EXPECT_EQ(unit.windowTitle(), "단가 수정");
    EXPECT_EQ(Labels(unit), QStringList{"단  가:"});
    EXPECT_EQ(split.windowTitle(), "단가(재/노/경) 수정");
    EXPECT_EQ(Labels(split), (QStringList{"재료비:", "노무비:", "경  비:"}));
    EXPECT_EQ(split.Field(0)->objectName(), "C_NED_ma");
    EXPECT_EQ(split.Field(2)->objectName(), "C_NED_Eq");
    const grid::TNumberEdit* field = unit.Field(0);
    EXPECT_EQ(field->objectName(), "C_NED_PRIC");
    EXPECT_TRUE(field->IsComa());
    EXPECT_EQ(field->Digits(), 0);
    EXPECT_EQ(field->Max(), 999999999999.0L);
    EXPECT_EQ(field->FormatStr(), "%12.0n");
    EXPECT_EQ(unit.OkButton()->text(), "확인");
    EXPECT_EQ(unit.CancelButton()->text(), "취소");
}

TEST(PriceDialogs, OkWritesTheValuesAndSetsTheFlag)
{
    struct Case {
        const char* what;
        std::function<void(TPriceDialog&)> act;
        unsigned char flag;
        double price;
    };
    // Each case starts from a price of 1000 and a cleared flag. Only pressing 확인 writes 2500 and
    // sets the flag; Cancel after typing 9, and Escape, leave both values as they were.
    const Case cases[] = {
        {"ok", [](TPriceDialog& d) {
             d.Field(0)->selectAll();
             QTest::keyClicks(d.Field(0), "2500");
             d.OkButton()->click();
         }, 1, 2500},
        {"cancel after typing", [](TPriceDialog& d) {
             QTest::keyClicks(d.Field(0), "9");
             d.CancelButton()->click();
         }, 0, 1000},
        {"escape", [](TPriceDialog& d) { QTest::keyClick(d.Field(0), Qt::Key_Escape); }, 0, 1000},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case keeps anything typed in one case out of the next.
        Tfm_BidLineInsert dialog;
        double price = 1000;
        unsigned char ok = 0;
        dialog.Initialise({&price}, &ok);
        dialog.setWindowTitle("다른 제목");
        ExecWith(dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), "단가 수정") << c.what; // the flag was 0: its own caption
            EXPECT_EQ(ok, 0) << c.what;
            c.act(dialog);
        });
        EXPECT_EQ(ok, c.flag) << c.what;
        EXPECT_EQ(price, c.price) << c.what;
    }
}

TEST(PriceDialogs, CallerCaptionStaysWhenTheFlagIsSet)
{
    Tfm_BidLineInsert dialog;
    double price = 5;
    unsigned char ok = 1;
    dialog.Initialise({&price}, &ok);
    dialog.setWindowTitle("단가 입력");
    ExecWith(dialog, [&] { EXPECT_EQ(dialog.windowTitle(), "단가 입력"); });
    EXPECT_EQ(ok, 0); // set to 0 on show; closed without 확인
}

// Enter after typing 100 moves from the first field to the second, and Down and Up move between
// the fields. Only the first value was changed, so 확인 writes 100 and keeps 2 and 3.
TEST(PriceDialogs, EnterMovesThroughTheSplitFields)
{
    Tfm_BidFixPrice dialog;
    double m = 1, l = 2, e = 3;
    unsigned char ok = 0;
    dialog.Initialise({&m, &l, &e}, &ok);
    ExecWith(dialog, [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog.Field(0));
        dialog.Field(0)->selectAll();
        QTest::keyClicks(dialog.Field(0), "100");
        QTest::keyClick(dialog.Field(0), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Field(1));
        QTest::keyClick(dialog.Field(1), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Field(2));
        QTest::keyClick(dialog.Field(2), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Field(1));
        if (const char* shots = std::getenv("BID_TEST_SHOTS"))
            dialog.grab().save(QString::fromLocal8Bit(shots) + "/split-dialog.png");
        dialog.OkButton()->click();
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(m, 100);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(e, 3);
}

TEST(PriceDialogs, InputTypeDialogShowsTheCurrentType)
{
    // Both starting states are tried, so the checked button is shown to follow the value the
    // dialog is built with rather than being fixed.
    for (bool single : {true, false}) {
        Tfm_BidInputType dialog(single);
        EXPECT_EQ(dialog.windowTitle(), "입력형식");
        EXPECT_EQ(dialog.SingleButton()->text(), "단가");
        EXPECT_EQ(dialog.SplitButton()->text(), "재/노/경");
        EXPECT_EQ(dialog.SingleChecked(), single);
    }
}

// Prices by keys only, as a column of prices is typed: the value, Enter (the focus goes on to the
// next field, after the last to 확인), Enter on 확인 saves.
TEST(PriceDialogs, TypeEnterEnterSavesByKeysOnly)
{
    struct Case {
        const char* what;
        bool split;
        std::vector<const char*> typed;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"unit price", false, {"12345"}, {12345}},
        {"material/labour/expense", true, {"100", "200", "300"}, {100, 200, 300}},
        {"a price of 1,500,000,000", false, {"1500000000"}, {1500000000}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPriceDialog> dialog;
        if (c.split)
            dialog = std::make_unique<Tfm_BidFixPrice>();
        else
            dialog = std::make_unique<Tfm_BidLineInsert>();
        // Every value starts at 7, which no case types, so a field left unwritten shows up as a
        // mismatch.
        std::vector<double> values(c.expected.size(), 7);
        std::vector<double*> pointers;
        for (double& v : values)
            pointers.push_back(&v);
        unsigned char ok = 0;
        dialog->Initialise(pointers, &ok);
        const int result = ExecWith(*dialog, [&] {
            for (std::size_t i = 0; i < c.typed.size(); ++i) {
                // Focus must already be on field i when its text is typed, which means the Enter
                // of the previous field moved it there; after the last field it must rest on 확인.
                QWidget* field = QApplication::focusWidget();
                ASSERT_EQ(field, dialog->Field(static_cast<int>(i))) << c.what;
                QTest::keyClicks(field, c.typed[i]);
                QTest::keyClick(field, Qt::Key_Return);
            }
            ASSERT_EQ(QApplication::focusWidget(), dialog->OkButton()) << c.what;
            QTest::keyClick(dialog->OkButton(), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.what;
        EXPECT_EQ(ok, 1) << c.what;
        EXPECT_EQ(values, c.expected) << c.what;
    }
}

TEST(PriceDialogs, EnterOnAFocusedCancelCancels)
{
    Tfm_BidLineInsert dialog;
    double price = 5;
    unsigned char ok = 0;
    dialog.Initialise({&price}, &ok);
    const int result = ExecWith(dialog, [&] {
        QTest::keyClicks(dialog.Field(0), "9");
        // With focus on 취소, Enter presses that button instead of the default one, so the dialog is
        // rejected and the typed 9 never reaches the price.
        dialog.CancelButton()->setFocus();
        QTest::keyClick(dialog.CancelButton(), Qt::Key_Enter);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(price, 5);
}

TEST(PriceDialogs, InputTypeIsChosenWithTheArrowKeys)
{
    struct Case {
        bool single;
        Qt::Key arrow;
        bool singleAfter;
    };
    // Down from the single-price button goes to the split one, and Up goes back. The arrow moves
    // focus and check together, which SingleChecked then shows before and after 확인.
    const Case cases[] = {{true, Qt::Key_Down, false}, {false, Qt::Key_Up, true}};
    for (const Case& c : cases) {
        Tfm_BidInputType dialog(c.single);
        const int result = ExecWith(dialog, [&] {
            QRadioButton* from = c.single ? dialog.SingleButton() : dialog.SplitButton();
            QRadioButton* to = c.single ? dialog.SplitButton() : dialog.SingleButton();
            from->setFocus();
            QTest::keyClick(from, c.arrow);
            EXPECT_EQ(QApplication::focusWidget(), to);
            EXPECT_EQ(dialog.SingleChecked(), c.singleAfter);
            // Enter goes on to 확인, Enter again confirms.
            QTest::keyClick(to, Qt::Key_Return);
            QWidget* ok = QApplication::focusWidget();
            ASSERT_TRUE(qobject_cast<QPushButton*>(ok));
            EXPECT_EQ(static_cast<QPushButton*>(ok)->text(), "확인");
            QTest::keyClick(ok, Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.SingleChecked(), c.singleAfter);
    }
}
