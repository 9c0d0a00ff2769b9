/*
 * Tests the data check that follows opening a bid directory. SetInit packs deleted lines out of
 * BID.DBF. It upgrades an older field layout to store::BidTableLayout by copying through a work
 * table, BIDChg. It then leaves the table open exclusively in F_PS order, with the progress window
 * ready for the quantity pass. WriteOldBid gives every field of an old table a distinct value, so
 * any field the copy loses or moves shows up when records are compared by name before and after.
 * The fixture's Start must pass OpenBidData before SetInit is called, the order the program's
 * start-up uses.
 */
#include "app/model/DataCheck.h"
#include "app/model/StartUp.h"
#include "store/FilePath.h"

#include "BidFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using fixture::MessageRecorder;
using fixture::RecordingProgress;

namespace {

// An older-layout BID.DBF with `count` lines whose every field holds a value of its own: texts
// named after the field and line, numbers that fit.
void WriteOldBid(const TempDir& dir, const std::vector<store::DbfField>& fields, int count)
{
    // CreateTable writes the empty table with exactly `fields`, in their order, so each caller
    // chooses which current fields are absent and where extra ones sit.
    fixture::CreateTable(dir.file("BID.DBF"), fields);
    store::TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
    store::WorkArea& area = table.Table().Area();
    for (int r = 1; r <= count; ++r) {
        area.Append();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const store::DbfField& f = fields[i];
            const int field = static_cast<int>(i);
            if (f.name == "F_PART")
                area.SetString(field, "U1");
            else if (f.name == "F_SEQ")
                area.SetNumber(field, r);
            else if (f.name == "F_LVL")
                area.SetString(field, r == 1 ? "1" : "2");
            else if (f.name == "F_DES")
                area.SetString(field, fixture::Cp("터파기 및 되메우기 " + std::to_string(r)));
            else if (f.type == 'C')
                area.SetString(field, f.name.substr(2, 2) + std::to_string(r));
            else if (f.type == 'N')
                area.SetNumber(field, f.decimals > 0 ? r * 1.125 + static_cast<double>(i) : r * 1000.0 + static_cast<double>(i));
        }
        area.Post();
    }
    // Closed here because SetInit and later opens are refused while another opener holds the
    // table, as TableInUseIsReportedBusy shows.
    table.Close();
}

// Names come in the file's own field order, so comparing them with Names(BidTableLayout()) checks
// the order as well as the presence of each field.
std::vector<std::string> FieldNames(const std::string& dir)
{
    store::TOrvTable table;
    EXPECT_TRUE(table.OpenShared(dir, "BID.DBF", "CDX"));
    std::vector<std::string> names;
    for (const auto& f : table.Table().Area().Fields())
        names.push_back(f.name);
    return names;
}

std::vector<std::string> Names(const std::vector<store::DbfField>& fields)
{
    std::vector<std::string> names;
    for (const auto& f : fields)
        names.push_back(f.name);
    return names;
}

// True while either file of the upgrade's work table is still in the directory; after a finished
// upgrade neither may remain.
bool WorkFilesLeft(const TempDir& dir)
{
    return store::FileExistsIn(dir.str(), "BIDChg.DBF") || store::FileExistsIn(dir.str(), "BIDChg.CDX");
}

class DataCheckTest : public ::testing::Test {
protected:
    // The start-up up to the data check.
    void Start()
    {
        fixture::WriteMem(m_dir.str(), "1");
        // started is set first because OpenBidData clears it on failure, and the tests later read
        // it to tell whether the start was abandoned.
        m_data.started = true;
        ASSERT_TRUE(app::OpenBidData(m_data, m_dir.str()));
    }

    TempDir m_dir;
    app::BidData m_data;
    MessageRecorder m_messages;
    RecordingProgress m_progress;
};

} // namespace

TEST_F(DataCheckTest, CurrentLayoutIsPackedAndKeptWithoutCopy)
{
    fixture::WriteBid(m_dir.str(), {{"U ", 1}, {"U ", 2, "2", 0, 0, "", true}, {"U ", 3}, {"U ", 4, "2", 0, 0, "", true}});
    Start();
    app::DataCheckInfo info;
    ASSERT_TRUE(app::SetInit(m_data, m_progress, &info));
    EXPECT_TRUE(m_messages.messages.empty());
    EXPECT_EQ(info.lines, 2u);
    EXPECT_EQ(info.removed, 2u);
    EXPECT_FALSE(info.upgraded);

    // Open, exclusive, in statement order, the progress window open for the quantity pass.
    ASSERT_TRUE(m_data.table->Table().Active());
    EXPECT_TRUE(m_data.table->Table().Exclusive());
    EXPECT_EQ(m_data.table->Table().Area().TagName(m_data.table->Apollo().Order()), "F_PS");
    EXPECT_TRUE(m_progress.Shown());
    EXPECT_EQ(m_progress.Heading(), "데이타정보를 확인하고 있습니다.");
    // The gauge maximum is lines plus one: 2 packed lines give 3. No step has been taken yet,
    // because the quantity pass runs later.
    EXPECT_EQ(m_progress.Gauge().Maximum(), 3);
    EXPECT_EQ(m_progress.steps, 0);

    // Another opener is kept out.
    store::TOrvTable other;
    // The exclusive open made by SetInit must refuse a shared open by anyone else.
    EXPECT_FALSE(other.OpenShared(m_dir.str(), "BID.DBF", "CDX"));

    m_data.table->Close();
    const auto records = fixture::ReadRecords(m_dir.str(), "BID.DBF");
    ASSERT_EQ(records.size(), 2u);
    // The second surviving record is the line with F_SEQ 3, since F_SEQ 2 was packed away.
    EXPECT_EQ(std::get<double>(records[1].at("F_SEQ")), 3);
    EXPECT_EQ(FieldNames(m_dir.str()), Names(store::BidTableLayout()));
    EXPECT_FALSE(WorkFilesLeft(m_dir));
}

TEST_F(DataCheckTest, TableWithoutExpenseAmountIsUpgraded)
{
    const auto oldFields = fixture::LayoutWithout({"F_EQ"});
    WriteOldBid(m_dir, oldFields, 3);
    const auto before = fixture::ReadRecords(m_dir.str(), "BID.DBF");
    Start();
    app::DataCheckInfo info;
    ASSERT_TRUE(app::SetInit(m_data, m_progress, &info));
    EXPECT_TRUE(m_messages.messages.empty());
    EXPECT_TRUE(info.upgraded);
    EXPECT_EQ(info.lines, 3u);
    EXPECT_TRUE(m_data.started);
    ASSERT_TRUE(m_data.table->Table().Active());
    EXPECT_TRUE(m_data.table->Table().Exclusive());
    EXPECT_EQ(m_data.table->Table().Area().TagName(m_data.table->Apollo().Order()), "F_PS");
    // The upgrade doubles the work: 2*3 lines + 1 gives a maximum of 7, and the copy has already
    // taken 3 steps.
    EXPECT_EQ(m_progress.steps, 3); // the copy; the quantity pass follows
    EXPECT_EQ(m_progress.Gauge().Maximum(), 7);
    m_data.table->Close();

    EXPECT_EQ(FieldNames(m_dir.str()), Names(store::BidTableLayout()));
    const auto after = fixture::ReadRecords(m_dir.str(), "BID.DBF");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) {
        // Every old field keeps its value by name, and F_EQ, which is new to the table, starts at
        // 0.
        for (const auto& [name, value] : before[r])
            EXPECT_EQ(after[r].at(name), value) << name << " of line " << r + 1;
        EXPECT_EQ(std::get<double>(after[r].at("F_EQ")), 0) << r;
    }
    EXPECT_FALSE(WorkFilesLeft(m_dir));
    // An index exists again after the old table has been replaced.
    EXPECT_TRUE(store::FileExistsIn(m_dir.str(), "Bid.CDX"));
}

TEST_F(DataCheckTest, OlderLayoutIsCopiedFieldByFieldByName)
{
    // No split prices at all, the fields in another order, a field the current layout lacks, a date
    // field, and a unit price too wide for the new F_PRIC in one line.
    auto fields = fixture::LayoutWithout({"F_NLVL", "F_MA0", "F_LA0", "F_EQ0", "F_MA", "F_LA", "F_EQ", "F_PRIC"});
    // Reversing the field order checks that the copy matches fields by name, not by position.
    std::reverse(fields.begin(), fields.end());
    fields.push_back({"F_OLDNOTE", 'C', 10, 0, 0});
    fields.push_back({"F_DATE", 'D', 8, 0, 0});
    // F_PRIC moves to the end with 16 digits, which is wider than the current F_PRIC.
    fields.push_back({"F_PRIC", 'N', 16, 0, 0});
    WriteOldBid(m_dir, fields, 3);
    {
        store::TOrvTable t;
        ASSERT_TRUE(t.OpenShared(m_dir.str(), "BID.DBF", "CDX"));
        // Record 2, which is after[1] below, gets a 15-digit price that the new F_PRIC cannot
        // hold, plus a cost of 99.
        t.Table().Area().Go(2);
        t.Table().SetFloat("F_PRIC", 123456789012345.0);
        t.Table().SetFloat("F_COST", 99);
        t.Table().Post();
        t.Close();
    }
    const auto before = fixture::ReadRecords(m_dir.str(), "BID.DBF");
    Start();
    ASSERT_TRUE(app::SetInit(m_data, m_progress));
    m_data.table->Close();

    EXPECT_EQ(FieldNames(m_dir.str()), Names(store::BidTableLayout()));
    const auto after = fixture::ReadRecords(m_dir.str(), "BID.DBF");
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t r = 0; r < after.size(); ++r) {
        for (const auto& [name, value] : before[r]) {
            // Fields that the current layout lacks are dropped together with their values.
            if (name == "F_OLDNOTE" || name == "F_DATE")
                EXPECT_EQ(after[r].count(name), 0u);
            else if (name == "F_PRIC" && r == 1)
                EXPECT_EQ(std::get<double>(after[r].at(name)), 0); // did not fit: that field only
            else
                EXPECT_EQ(after[r].at(name), value) << name << " of line " << r + 1;
        }
        for (const char* name : {"F_MA0", "F_LA0", "F_EQ0", "F_MA", "F_LA", "F_EQ"})
            EXPECT_EQ(std::get<double>(after[r].at(name)), 0) << name;
        // The added F_NLVL stays blank after SetInit alone; the start passes fill it later.
        EXPECT_EQ(std::get<std::string>(after[r].at("F_NLVL")), " ");
    }
    EXPECT_EQ(std::get<double>(after[1].at("F_COST")), 99);
}

TEST_F(DataCheckTest, FailedUpgradeLeavesTheOldTableInPlace)
{
    // Two ways to break the upgrade: RecordingProgress fails the copy at its second line, or a
    // non-empty directory named BIDChg.DBF stands where the work table is created.
    const struct {
        const char* fault;
        int failAtStep;       // the copy fails at this line
        bool blockWorkFile;   // a directory stands where the work table goes
    } cases[] = {{"copy fails", 2, false}, {"work table cannot be made", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteOldBid(dir, fixture::LayoutWithout({"F_EQ"}), 3);
        fixture::WriteMem(dir.str(), "1");
        if (c.blockWorkFile) {
            std::filesystem::create_directory(dir.file("BIDChg.DBF"));
            WriteFileBytes(dir.file("BIDChg.DBF/x"), "x");
        }
        const auto before = fixture::ReadRecords(dir.str(), "BID.DBF");
        MessageRecorder messages;
        RecordingProgress progress;
        progress.failAtStep = c.failAtStep;
        app::BidData data;
        data.started = true;
        ASSERT_TRUE(app::OpenBidData(data, dir.str()));

        // A failed upgrade ends the start: one error message, started cleared, the progress window
        // closed and the table left inactive.
        EXPECT_FALSE(app::SetInit(data, progress));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "구버전 Bid를 신버전 Bid로 갱신하는데 실패했습니다.");
        EXPECT_EQ(messages.messages[0].caption, "오류");
        EXPECT_EQ(messages.messages[0].icon, store::MessageIcon::Error);
        EXPECT_FALSE(data.started);
        EXPECT_FALSE(progress.Shown());
        EXPECT_FALSE(data.table->Table().Active());

        // The old records, the old layout and the old index must all survive, and no work index
        // may remain.
        EXPECT_EQ(fixture::ReadRecords(dir.str(), "BID.DBF"), before);
        EXPECT_EQ(FieldNames(dir.str()), Names(fixture::LayoutWithout({"F_EQ"})));
        EXPECT_TRUE(store::FileExistsIn(dir.str(), "Bid.CDX"));
        EXPECT_FALSE(store::FileExistsIn(dir.str(), "BIDChg.CDX"));
        if (!c.blockWorkFile) {
            // When the copy itself failed, the work table it made is gone too; in the blocked case
            // the blocking directory stays.
            EXPECT_FALSE(std::filesystem::exists(dir.file("BIDChg.DBF")));
        }
        std::vector<std::string> entries;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            entries.push_back(e.path().filename().string());
        std::sort(entries.begin(), entries.end());
        // 원본/: the original kept when the directory was opened.
        EXPECT_EQ(entries, (c.blockWorkFile ? std::vector<std::string>{"BID.CDX", "BID.DBF", "BID.MEM", "BIDChg.DBF", "원본"}
                                            : std::vector<std::string>{"BID.CDX", "BID.DBF", "BID.MEM", "원본"}));
    }
}

TEST_F(DataCheckTest, TableInUseIsReportedBusy)
{
    fixture::WriteBid(m_dir.str(), {{"U ", 1}});
    Start();
    store::TOrvTable holder;
    // A second, shared opener held by the test makes the exclusive open in SetInit fail.
    ASSERT_TRUE(holder.OpenShared(m_dir.str(), "BID.DBF", "CDX"));

    EXPECT_FALSE(app::SetInit(m_data, m_progress));
    ASSERT_EQ(m_messages.messages.size(), 1u);
    // Path and text are joined by a carriage return here, where the command-line check prints a
    // newline instead.
    EXPECT_EQ(m_messages.messages[0].text, m_dir.str() + "/BID.DBF\r다른 사용자가 사용하고 있습니다.");
    EXPECT_EQ(m_messages.messages[0].caption, "오류");
    EXPECT_EQ(m_messages.messages[0].icon, store::MessageIcon::Error);
    EXPECT_TRUE(m_data.started); // the window closes through its exit question
    // The busy table is found before the progress window would open, so it never opened.
    EXPECT_EQ(m_progress.opened, 0);
}

// Other xBase readers take a blank number for null: every numeric field the old layout lacked (and
// one whose old value did not fit) holds the digits of 0 in every record after the upgrade.
TEST_F(DataCheckTest, UpgradedTableHoldsZeroInEveryNumericFieldItLacked)
{
    // F_TQTY is left out too, so a numeric field with decimals is among the fields the upgrade
    // adds.
    auto fields = fixture::LayoutWithout({"F_NLVL", "F_MA0", "F_LA0", "F_EQ0", "F_MA", "F_LA", "F_EQ", "F_PRIC", "F_TQTY"});
    fields.push_back({"F_PRIC", 'N', 16, 0, 0});
    WriteOldBid(m_dir, fields, 3);
    {
        store::TOrvTable t;
        ASSERT_TRUE(t.OpenShared(m_dir.str(), "BID.DBF", "CDX"));
        t.Table().Area().Go(2);
        t.Table().SetFloat("F_PRIC", 123456789012345.0);
        t.Table().Post();
        t.Close();
    }
    Start();
    ASSERT_TRUE(app::SetInit(m_data, m_progress));
    m_data.table->Close();

    store::TOrvTable table;
    ASSERT_TRUE(table.OpenShared(m_dir.str(), "BID.DBF", "CDX"));
    store::WorkArea& area = table.Table().Area();
    // Order 0 is used instead of the F_PS tag, so records come by record number and RecNo 2 is the
    // line changed above.
    area.SetOrder(0);
    int records = 0;
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        ++records;
        for (const char* name : {"F_MA0", "F_LA0", "F_EQ0", "F_MA", "F_LA", "F_EQ", "F_TQTY"}) {
            const std::string_view bytes = area.FieldBytes(area.FieldIndex(name));
            // Each number is right-aligned in its field with blanks. F_TQTY has three decimals, so
            // its zero is 0.000; the other fields are whole numbers. For example, a 12-byte field
            // gives eleven blanks followed by 0.
            const std::string expected = name == std::string("F_TQTY") ? "0.000" : "0";
            EXPECT_EQ(std::string(bytes), std::string(bytes.size() - expected.size(), ' ') + expected)
                << name << " of record " << area.RecNo();
        }
        const std::string_view price = area.FieldBytes(area.FieldIndex("F_PRIC"));
        if (area.RecNo() == 2)
            EXPECT_EQ(std::string(price), "           0"); // did not fit the new field
        else
            EXPECT_EQ(price.find_first_not_of(' ') == std::string_view::npos, false);
    }
    EXPECT_EQ(records, 3);
}
