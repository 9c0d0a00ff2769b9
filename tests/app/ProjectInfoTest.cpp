/*
 * Tests the project-info dialog over a BID.MEM file: what it loads, that Ok rewrites every
 * variable, that Escape closes only from some fields, and that a read-only file, text the code
 * page cannot hold or a disk that fills up each leave one error box, the old file and the open
 * dialog. RunDialog runs the dialog modally and does each test's actions from a zero-delay timer
 * inside the dialog's own event loop.
 */
#include "app/TFM_BidJungBo.h"
#include "app/TFm_BidMain.h"
#include "grid/TNumberEdit.h"
#include "store/FilePath.h"
#include "store/MemFile.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

using apptest::MessageCapture;

namespace {

// The path of BID.MEM in the directory as the store resolves it.
std::string MemPath(const TempDir& dir)
{
    return store::ResolvePath(dir.str(), "BID.MEM");
}

// A BID.MEM whose unused variables hold values, as an authority's file may.
void WriteAuthorityMem(const TempDir& dir)
{
    // Besides fields the dialog shows, CMN_MAXD, CMN_MRG and CMN_WRIT are set here so the save
    // test can see them reset.
    store::MemValues v;
    v[store::CMN_AUTH] = fixture::Cp("가나시");
    v[store::CMN_DESC] = fixture::Cp("  청사 신축공사  ");
    v[store::CMN_IPMT] = "125000000";
    v[store::CMN_MAXD] = "7";
    v[store::CMN_MRG] = "3";
    v[store::CMN_TYPE] = "2";
    v[store::CMN_WRIT] = "x";
    v[store::CMN_TEL] = "02-1";
    // A failed ASSERT here returns only from this helper; the test goes on.
    ASSERT_TRUE(store::WriteMemFile(dir.file("BID.MEM"), v));
}

bool RunDialog(app::TFM_BidJungBo& dialog, const std::function<void()>& act)
{
    // The single shot fires once exec has started its loop, so the actions run against the shown
    // modal dialog.
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        act();
        // Rejects a dialog the actions left open, so exec always returns.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TEST(ProjectInfo, SavingRewritesTheWholeFile)
{
    TempDir dir;
    WriteAuthorityMem(dir);
    MessageCapture capture;
    app::TFM_BidJungBo dialog(MemPath(dir));
    EXPECT_EQ(dialog.windowTitle(), "공사정보");
    // Leading and trailing spaces from the file are trimmed on load.
    EXPECT_EQ(dialog.Edit("C_EDT_DES")->text(), "청사 신축공사"); // trimmed
    EXPECT_EQ(dialog.Edit("C_EDT_DES")->maxLength(), 50);
    EXPECT_FALSE(dialog.Edit("C_EDT_AUTH")->isEnabled());
    EXPECT_TRUE(dialog.Amount()->isReadOnly());
    EXPECT_EQ(dialog.Amount()->Value(), 125000000);

    const bool saved = RunDialog(dialog, [&] {
        if (const char* shots = std::getenv("BID_TEST_SHOTS"))
            dialog.grab().save(QString::fromLocal8Bit(shots) + "/project-info.png");
        dialog.Edit("C_EDT_COMP")->setText("가나건설");
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(capture.shown.empty());
    const std::string mem = MemPath(dir);
    // After saving: the typed company, the trimmed description, the amount, type, authority and
    // phone are kept, MAXD, MRG, PRT and TOP are written as 0 and WRIT as empty.
    const std::pair<const char*, std::string> expected[] = {
        {"CMN_COMP", fixture::Cp("가나건설")}, {"CMN_DESC", fixture::Cp("청사 신축공사")}, {"CMN_IPMT", "125000000"},
        {"CMN_MAXD", "0"}, {"CMN_MRG", "0"}, {"CMN_PRT", "0"}, {"CMN_TOP", "0"}, {"CMN_WRIT", ""}, {"CMN_TYPE", "2"},
        {"CMN_AUTH", fixture::Cp("가나시")}, {"CMN_TEL", "02-1"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(store::ReadMemVar(mem, name), value) << name;
}

TEST(ProjectInfo, EscapeClosesOnlyFromTheFieldsWithTheDialogKeys)
{
    TempDir dir;
    WriteAuthorityMem(dir);
    const std::string before = ReadFileBytes(MemPath(dir));
    struct Case {
        const char* field;
        bool closes;
    };
    // Escape from C_EDT_MTNO closes the dialog; from C_EDT_Name it does not.
    for (const Case& c : {Case{"C_EDT_MTNO", true}, Case{"C_EDT_Name", false}}) {
        app::TFM_BidJungBo dialog(MemPath(dir));
        bool stillOpen = false;
        RunDialog(dialog, [&] {
            QLineEdit* edit = dialog.Edit(c.field);
            edit->setFocus();
            edit->setText("바뀐 값");
            QTest::keyClick(edit, Qt::Key_Escape);
            stillOpen = dialog.isVisible();
        });
        EXPECT_EQ(!stillOpen, c.closes) << c.field;
        // The file is unchanged either way, also when RunDialog had to reject the dialog.
        EXPECT_EQ(ReadFileBytes(MemPath(dir)), before) << c.field; // nothing saved
    }
}

TEST(ProjectInfo, ReadOnlyFileKeepsTheDialogOpenWithTheMessage)
{
    TempDir dir;
    WriteAuthorityMem(dir);
    // Owner read only, so writing the file fails.
    std::filesystem::permissions(MemPath(dir), std::filesystem::perms::owner_read);
    MessageCapture capture;
    app::TFM_BidJungBo dialog(MemPath(dir));
    bool open = false;
    const bool saved = RunDialog(dialog, [&] {
        dialog.OkButton()->click();
        open = dialog.isVisible();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(open);
    ASSERT_EQ(capture.shown.size(), 1u);
    // The error names the full path of BID.MEM.
    EXPECT_EQ(capture.shown[0], "오류|error|ok|정보 화일(" + MemPath(dir) + "를 저장할 수 없습니다.");
}

TEST(ProjectInfo, TextTheCodePageCannotHoldIsRefusedNotLost)
{
    TempDir dir;
    WriteAuthorityMem(dir);
    const std::string before = ReadFileBytes(MemPath(dir));
    MessageCapture capture;
    app::TFM_BidJungBo dialog(MemPath(dir));
    bool open = false;
    const bool saved = RunDialog(dialog, [&] {
        // Puts text in the company field that the code page cannot hold.
        dialog.Edit("C_EDT_COMP")->setText(QString::fromUtf8("가나건설 \xF0\x9F\x98\x80"));
        dialog.OkButton()->click();
        open = dialog.isVisible();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(open);
    ASSERT_EQ(capture.shown.size(), 1u);
    // Only the start is checked: one error box with an Ok button.
    EXPECT_EQ(capture.shown[0].rfind("오류|error|ok|", 0), 0u) << capture.shown[0];
    EXPECT_EQ(ReadFileBytes(MemPath(dir)), before);
}

// A disk that fills up while BID.MEM is written: the old file stays byte for byte, no temporary
// file is left, the dialog says so and stays open with what was typed.
TEST(ProjectInfo, ADiskFullWhileSavingKeepsTheOldFileAndTheDialog)
{
    TempDir dir;
    WriteAuthorityMem(dir);
    const std::string before = ReadFileBytes(MemPath(dir));
    MessageCapture capture;
    app::TFM_BidJungBo dialog(MemPath(dir));
    bool open = false;
    const bool saved = RunDialog(dialog, [&] {
        dialog.Edit("C_EDT_COMP")->setText("가나건설");
        // The limit lives only for the rest of this block, so it covers the save and is lifted
        // before the checks below.
        FileSizeLimit limit(64);
        dialog.OkButton()->click();
        open = dialog.isVisible();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(open);
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0], "오류|error|ok|정보 화일(" + MemPath(dir) + "를 저장할 수 없습니다.");
    EXPECT_EQ(ReadFileBytes(MemPath(dir)), before);
    // Counts every entry left in the directory; only BID.MEM may remain.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
    // What was typed stays in the field.
    EXPECT_EQ(dialog.Edit("C_EDT_COMP")->text(), "가나건설");
}
