/*
 * Implements the BidTableTest fixture. SetUp creates the store environment. Build writes BID.DBF
 * from the given lines, adds its index tag, commits, and writes BID.MEM. The readers move the
 * record pointer to a line before reading a field. TearDown closes the table before dropping the
 * environment.
 */
#include "BidFixture.h"

#include "store/BidTable.h"

void BidTableTest::SetUp()
{
    m_env = store::InitEnvironment();
}

void BidTableTest::TearDown()
{
    m_table.Close();
    m_env.reset();
}

void BidTableTest::Build(const std::vector<BidLine>& lines, const std::string& projectType, const std::string& ipmt)
{
    using namespace store;
    m_projectType = projectType;
    // Build fails the test when the DBF cannot be created or opened; the calling test ends there.
    ASSERT_TRUE(CreateBidTable(m_dir.str(), "BID", kIndexKindCdx));
    ASSERT_TRUE(m_table.OpenExclusive(m_dir.str(), "BID.DBF", "CDX"));
    RecordSet& t = m_table.Table();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BidLine& l = lines[i];
        std::string next = l.nextLevel;
        // An empty next level is derived: the next line's level when it belongs to the same part,
        // else the line's own level. Example: levels 1, 2, 2 of one part get next levels 2, 2, 2.
        if (next.empty())
            next = i + 1 < lines.size() && lines[i + 1].part == l.part ? lines[i + 1].level : l.level;
        t.Append();
        t.SetString(F_PART, l.part);
        t.SetFloat(F_SEQ, l.seq);
        t.SetString(F_LVL, l.level);
        t.SetString(F_NLVL, next);
        // Default description is part, colon, sequence, such as "U :2", which the report tests
        // look for.
        t.SetString(F_DES, l.des.empty() ? l.part + ":" + std::to_string(l.seq) : l.des);
        t.SetString(F_REMK, l.remk);
        t.SetFloat(F_QQTY, l.qqty);
        t.SetFloat(F_TQTY, l.tqty);
        t.SetString(F_QUNIT, l.unit);
        t.SetFloat(F_PRIC, l.pric);
        t.SetFloat(F_COST, l.cost);
        t.SetString(F_3SW, l.fixed);
        t.SetFloat(F_MA0, l.ma0);
        t.SetFloat(F_LA0, l.la0);
        t.SetFloat(F_EQ0, l.eq0);
        t.SetFloat(F_MA, l.ma);
        t.SetFloat(F_LA, l.la);
        t.SetFloat(F_EQ, l.eq);
        t.Post();
    }
    // The tag is built only after all lines are appended, then the table is committed.
    ASSERT_TRUE(m_table.Apollo().IndexTag("", kTagPS, kKeyPS, 0, false, ""));
    t.Commit();

    MemValues values;
    values[CMN_DESC] = "Road works";
    values[CMN_NAME] = "Kim";
    // CMN_IPMT starts at ipmt; the calculation rewrites it with its total.
    values[CMN_IPMT] = ipmt;
    values[CMN_MAXD] = "7";
    values[CMN_TYPE] = projectType;
    values[CMN_WRIT] = "old";
    ASSERT_TRUE(WriteMemFile(MemPath(), values));
}

void BidTableTest::GoLine(std::size_t index)
{
    // Record numbers start at 1, so line i is record i + 1.
    m_table.Apollo().Go(static_cast<std::uint32_t>(index + 1));
}

double BidTableTest::Number(std::size_t index, const char* field)
{
    GoLine(index);
    return m_table.Table().GetFloat(field);
}

std::string BidTableTest::Text(std::size_t index, const char* field)
{
    GoLine(index);
    return m_table.Table().GetString(field);
}
