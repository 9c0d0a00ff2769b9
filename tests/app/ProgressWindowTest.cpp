/*
 * Walks ProgressWindow through its start, step and end protocol. Before a start, steps and ends
 * return false and there is no form; ProgressStart shows a frameless, always-on-top form centered
 * on the primary screen, ProgressStep moves the gauge and heading, and ProgressEnd fills the gauge
 * and frees the form. A QPointer follows the form so its deletion can be seen.
 */
#include "app/ProgressWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

TEST(ProgressWindowTest, ProtocolOnTheWindow)
{
    app::ProgressWindow progress;
    EXPECT_FALSE(progress.ProgressStep(1, "x"));
    EXPECT_FALSE(progress.ProgressEnd());
    EXPECT_EQ(progress.Form(), nullptr);

    // Maximum 4 becomes a gauge of 5, so each step of 1 is 20%.
    ASSERT_TRUE(progress.ProgressStart(4, "데이타정보를 확인하고 있습니다."));
    QPointer<app::TFm_Progress> form = progress.Form();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(367, 39));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("진행"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_EQ(form->Head()->objectName(), QStringLiteral("C_Pnl_Head"));
    EXPECT_EQ(form->Gauge()->objectName(), QStringLiteral("C_Gag_Progress"));
    EXPECT_EQ(form->Head()->text(), QStringLiteral("데이타정보를 확인하고 있습니다."));
    EXPECT_EQ(form->Gauge()->Text(), QStringLiteral("0%"));

    // Maximum 4 + 1. Steps: 1 advances, -1 stays, others set; a blank heading keeps the old one.
    const struct {
        int step;
        const char* heading;
        const char* text;
        const char* shownHeading;
    } steps[] = {
        {1, "", "20%", "데이타정보를 확인하고 있습니다."},
        {1, "  ", "40%", "데이타정보를 확인하고 있습니다."},
        {-1, "다음 단계", "40%", "다음 단계"},
        {4, "", "80%", "다음 단계"},
        {9, "", "100%", "다음 단계"}, // held at the maximum
        {0, "", "0%", "다음 단계"},
    };
    // Traced: 1 → 1 of 5 = 20%, 1 → 40%, -1 stays at 40%, 4 → 80%, 9 is held at 5 = 100%, 0 → 0%.
    for (const auto& s : steps) {
        EXPECT_TRUE(progress.ProgressStep(s.step, s.heading));
        EXPECT_EQ(form->Gauge()->Text(), QString::fromUtf8(s.text)) << s.step;
        EXPECT_EQ(form->Head()->text(), QString::fromUtf8(s.shownHeading)) << s.step;
    }

    // A second start on the shown window: same window, gauge restarts, -1 keeps the maximum.
    ASSERT_TRUE(progress.ProgressStart(-1, "다시"));
    EXPECT_EQ(progress.Form(), form.data());
    EXPECT_EQ(progress.Gauge().Maximum(), 5);
    EXPECT_EQ(progress.Gauge().Position(), 0);

    EXPECT_TRUE(progress.ProgressEnd());
    // Ending fills the gauge to 100% before the form is freed.
    EXPECT_EQ(progress.Gauge().PercentDone(), 100);
    EXPECT_FALSE(form); // closing frees the window
    EXPECT_FALSE(progress.Shown());
    // A second end with nothing shown returns false.
    EXPECT_FALSE(progress.ProgressEnd());

    // A new window starts with a new gauge.
    ASSERT_TRUE(progress.ProgressStart(-1, ""));
    // With -1 on a fresh window the gauge takes its default maximum of 100.
    EXPECT_EQ(progress.Gauge().Maximum(), 100);
    EXPECT_TRUE(progress.ProgressEnd());
}
