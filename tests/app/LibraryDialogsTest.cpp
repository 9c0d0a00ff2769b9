// The library's dialogs: what the settings dialog gives back (the password only in its result),
// and the rows of the history table.
#include "app/LibraryDialogs.h"
#include "app/PasswordKeyring.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// BID_TEST_SHOT_DIR=dir saves a picture of each dialog there, to look at.
void SavePicture(QWidget& widget, const char* name)
{
    if (const char* dir = std::getenv("BID_TEST_SHOT_DIR"))
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

TEST(LibraryDialogs, SettingsGiveTheChosenBackEndAndKeepThePasswordHidden)
{
    library::LibraryConfig config;
    config.backend = library::Backend::Postgres;
    config.host = "db.office.lan";
    config.port = 5433;
    config.database = "bidprices";
    config.user = "estimator";
    app::LibrarySettingsDialog dialog(config, 7);
    dialog.show();
    EXPECT_TRUE(dialog.PostgresChoice()->isChecked());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.HostEdit()->isEnabled());
    EXPECT_FALSE(dialog.SqlitePathEdit()->isEnabled());
    dialog.PasswordEdit()->setText("비밀 1");
    SavePicture(dialog, "library_settings");
    library::LibraryConfig chosen = dialog.Config();
    EXPECT_EQ(chosen.backend, library::Backend::Postgres);
    EXPECT_EQ(chosen.host, "db.office.lan");
    EXPECT_EQ(chosen.port, 5433);
    EXPECT_EQ(chosen.database, "bidprices");
    EXPECT_EQ(chosen.user, "estimator");
    EXPECT_EQ(chosen.password, "비밀 1");
    EXPECT_EQ(dialog.FillProjects(), 7);
    // The keyring is offered only where the program has it, and only asked for explicitly.
    EXPECT_EQ(dialog.KeyringChoice()->isVisible(), app::KeyringBuiltIn());
    EXPECT_FALSE(dialog.StoreInKeyring());
    dialog.KeyringChoice()->setChecked(true);
    EXPECT_EQ(dialog.StoreInKeyring(), app::KeyringBuiltIn());

    dialog.SqliteChoice()->setChecked(true);
    EXPECT_FALSE(dialog.HostEdit()->isEnabled());
    EXPECT_FALSE(dialog.PasswordEdit()->isEnabled());
    EXPECT_EQ(dialog.Config().backend, library::Backend::Sqlite);
    EXPECT_FALSE(dialog.StoreInKeyring());

    // A server that is not there: the test says why, the dialog stays.
    dialog.PostgresChoice()->setChecked(true);
    dialog.HostEdit()->setText("/nonexistent-socket-directory");
    dialog.TestConnection();
    EXPECT_TRUE(dialog.TestResult()->text().startsWith("단가 라이브러리에 연결할 수 없습니다."))
        << dialog.TestResult()->text().toStdString();
}

TEST(LibraryDialogs, HistoryShowsEveryPriceNewestFirstWithFixedOnesMarked)
{
    library::HistoryEntry own;
    own.project = "나 공사";
    own.mtno = "2026-2";
    own.auth = "가나시청";
    own.recorded = "2026-03-02 10:15";
    own.price = 1234567;
    own.material = 1000000;
    own.labour = 200000;
    own.expense = 34567;
    library::HistoryEntry fixed = own;
    fixed.project = "가 공사";
    fixed.price = 900;
    fixed.fixed = true;
    app::LibraryHistoryDialog dialog("레미콘  25-240-15  M3", {own, fixed});
    dialog.show();
    SavePicture(dialog, "library_history");
    auto* table = dialog.findChild<QTableWidget*>("history");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "단가");
    EXPECT_EQ(table->item(0, 1)->text(), "나 공사");
    EXPECT_EQ(table->item(0, 4)->text(), "1,234,567");
    EXPECT_EQ(table->item(0, 7)->text(), "34,567");
    EXPECT_EQ(table->item(0, 8)->text(), "자사");
    EXPECT_EQ(table->item(1, 8)->text(), "단가고정");
}

} // namespace
