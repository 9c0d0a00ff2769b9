/*
 * Drives the find and find-result dialogs through real Qt events. Each test queues its typing and
 * clicks on a zero-delay timer, so they run inside exec(), and exec() returns once that code
 * closes the dialog. Search text made only of blanks is refused, and accepted text is kept trimmed
 * at both ends.
 */
#include "grid/TKW_StringGrid.h"
#include "statement/ui/FindDialogs.h"
#include "store/Cp949.h"

#include "RecordingSink.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace statement;

TEST(FindDialogs, EmptyTextIsRefusedAndTheDialogStays)
{
    // The sink collects the messages the dialog shows, so the refusal can be counted: exactly one
    // is expected, raised by the blank text, while the second text is accepted silently.
    RecordingSink sink;
    TFM_BidFind dialog(cp949::FromUtf8("레미콘").value());
    EXPECT_EQ(dialog.windowTitle(), "공종찾기");
    EXPECT_EQ(dialog.Field()->text(), "레미콘");
    EXPECT_EQ(dialog.Field()->objectName(), "C_EDT_Find");
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Field()->setText("   ");
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Field()->setText("  토 공 ");
        QTest::keyClick(dialog.Field(), Qt::Key_Return);
    });
    dialog.exec();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "찾을 공종을 입력하십시요.");
    EXPECT_EQ(sink.messages[0].caption, "알림");
    EXPECT_TRUE(dialog.Found());
    EXPECT_EQ(dialog.SearchText(), "토 공");
}

TEST(FindDialogs, ResultListChoosesARowWithARecordNumber)
{
    const std::vector<FoundLine> lines = {{cp949::FromUtf8("토공사").value(), "", 12},
                                          {cp949::FromUtf8("기초 토공").value(), cp949::FromUtf8("기계 0.7M3").value(), 40}};
    TFM_BidFilter dialog(lines);
    EXPECT_EQ(dialog.windowTitle(), "찾기 결과");
    grid::TKW_StringGrid* list = dialog.List();
    EXPECT_EQ(list->objectName(), "C_STG_Find");
    EXPECT_EQ(list->ColCount(), 3);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->ColWidths(0), 293);
    EXPECT_EQ(list->ColWidths(1), 219);
    EXPECT_EQ(list->Cells(2, 1), "40");
    QTimer::singleShot(0, &dialog, [&] {
        // With BID_TEST_SHOTS set to a directory, a picture of the open list is saved there before
        // a row is chosen.
        if (const char* shots = std::getenv("BID_TEST_SHOTS"))
            dialog.grab().save(QString::fromLocal8Bit(shots) + "/find-result.png");
        // Row 1 is the second line, whose third column holds 40, so Enter must report 40 and not
        // the 12 of the first line.
        list->SetRow(1);
        QTest::keyClick(list, Qt::Key_Return);
    });
    dialog.exec();
    EXPECT_TRUE(dialog.Selected());
    EXPECT_EQ(dialog.SelectedRecord(), 40u);
}
