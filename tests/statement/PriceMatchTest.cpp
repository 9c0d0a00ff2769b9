/*
 * Tests how priced source rows are matched to statement lines and how the chosen prices are
 * written. MatchKey folds a name, size and unit into one key that ignores blanks and full-width
 * forms. ReadStatementLines reads the table into StatementLine values, each with its key and
 * whether it can take a price. BuildReview pairs source rows with those lines, by key or by part
 * and sequence, into proposals, and ApplyProposals writes the ticked ones either for every line or
 * for none. Every fixture test starts from the same six-record statement.
 */
#include "statement/model/PriceMatch.h"

#include "BidFixture.h"

#include "statement/model/PriceEntry.h"
#include "store/BidTable.h"
#include "store/Cp949.h"

using namespace statement;

namespace {

TEST(MatchKeyTest, BlanksAndWidthAreIgnoredNothingElse)
{
    struct Case {
        const char* what;
        std::vector<std::string> a, b;
        bool same;
    };
    // Blanks of any kind and full-width forms fold away, but each text stays separate in the key,
    // so AB with C differs from A with BC. Letter case, a missing word, and ㎥ against m3 still
    // tell keys apart.
    const Case cases[] = {
        {"blanks inside and around", {"철근 가공 조립", " D10 ", "ton"}, {"철근가공조립", "D10", "ton"}, true},
        {"tab, no-break and ideographic space", {"철근\t가공", "D\u00a010", "t\u3000on"}, {"철근가공", "D10", "ton"}, true},
        {"full-width letters, digits, signs", {"레미콘（25-21-12）", "Ｄ１０", "㎥"}, {"레미콘(25-21-12)", "D10", "㎥"}, true},
        {"full-width won sign", {"자재", "￦", "식"}, {"자재", "₩", "식"}, true},
        {"texts do not run into each other", {"AB", "C", "m"}, {"A", "BC", "m"}, false},
        {"letter case counts", {"철근", "d10", "ton"}, {"철근", "D10", "ton"}, false},
        {"no similarity", {"철근가공", "D10", "ton"}, {"철근가공조립", "D10", "ton"}, false},
        {"squared unit is not m3", {"레미콘", "", "㎥"}, {"레미콘", "", "m3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MatchKey(c.a[0], c.a[1], c.a[2]) == MatchKey(c.b[0], c.b[1], c.b[2]), c.same);
    }
}

TEST(MatchKeyTest, Cp949FieldsGiveTheUtf8Key)
{
    // Trailing blanks pad the CP949 fields to their width and must drop out like any other blank.
    const std::string des = cp949::Literal("철근 가공") + std::string(20, ' ');
    EXPECT_EQ(MatchKeyCp949(des, cp949::Literal("Ｄ１０  "), "ton   "), MatchKey("철근가공", "D10", "ton"));
    EXPECT_EQ(MatchKeyCp949("\xb0", "", ""), std::nullopt); // a lead byte without its trail byte
}

class PriceMatchTest : public BidTableTest {
protected:
    // A single work: a heading, three items of which two share name, 규격 and unit, a fixed-price
    // item and one more item. Records 1..6.
    void BuildStatement()
    {
        // Korean descriptions and units are stored as CP949, the form the table holds them in.
        const auto k = [](const char* s) { return cp949::Literal(s); };
        Build({{.part = "U ", .seq = 1, .level = "1", .des = k("토공")},
               {.part = "U ", .seq = 2, .level = "2", .qqty = 2.5, .unit = k("㎥"), .des = k("터파기")},
               {.part = "U ", .seq = 3, .level = "2", .qqty = 10, .unit = "ton", .des = k("철근 가공")},
               {.part = "U ", .seq = 4, .level = "2", .qqty = 3, .unit = "ton", .des = k("철근가공")},
               {.part = "U ", .seq = 5, .level = "2", .qqty = 1, .pric = 700, .unit = k("식"), .fixed = "*", .des = k("안전관리비")},
               {.part = "U ", .seq = 6, .level = "2", .qqty = 4, .pric = 50, .unit = "m", .des = k("배관")}});
        // Index 2 and 3 are records 3 and 4. Giving both the size D10 makes the two rebar lines
        // agree on name key, size and unit, though one name has a blank.
        GoLine(2);
        m_table.Table().SetString(store::F_SIZE, "D10");
        m_table.Table().Post();
        GoLine(3);
        m_table.Table().SetString(store::F_SIZE, "D10");
        m_table.Table().Post();
        // The edits are posted and committed before ReadStatementLines reads the table.
        m_table.Table().Commit();
        std::string error;
        ASSERT_TRUE(ReadStatementLines(m_table, m_lines, error)) << error;
        ASSERT_EQ(m_lines.size(), 6u);
    }

    static PriceValue Unit(long double p, std::string label = {})
    {
        PriceValue v;
        v.unit = p;
        v.label = std::move(label);
        return v;
    }

    static SourceRow Row(const char* name, const char* size, const char* unit, long double price, const char* source)
    {
        return {.name = name, .size = size, .unit = unit, .alternatives = {Unit(price)}, .source = source};
    }

    // Unmatched proposals are passed over, so only a proposal for a statement line is returned;
    // the result is null when none has this seq.
    const PriceProposal* Find(const ReviewList& list, long seq)
    {
        for (const PriceProposal& p : list.proposals)
            if (p.seq == seq && p.status != ProposalStatus::Unmatched)
                return &p;
        return nullptr;
    }

    std::vector<StatementLine> m_lines;
};

TEST_F(PriceMatchTest, ReadsTheLinesWithTheirKindAndPresentPrice)
{
    BuildStatement();
    // m_lines is in record order, so index i is record i + 1.
    EXPECT_EQ(m_lines[0].whyNot, "제목");
    EXPECT_FALSE(m_lines[0].canPrice);
    EXPECT_TRUE(m_lines[1].canPrice);
    EXPECT_EQ(m_lines[2].name, "철근 가공");
    EXPECT_EQ(m_lines[2].size, "D10");
    // The two names differ only by a blank, so their keys must be equal.
    EXPECT_EQ(m_lines[2].key, m_lines[3].key);
    EXPECT_EQ(m_lines[4].whyNot, "단가고정");
    // A single-priced line's present price is read as a unit price, not a split.
    EXPECT_EQ(m_lines[5].present.unit, 50);
    EXPECT_FALSE(m_lines[5].present.split);
}

TEST_F(PriceMatchTest, ReviewListsMatchesConflictsUnmatchedAndLinesThatCannotTakeAPrice)
{
    BuildStatement();
    // Rows 7 and 9 give the same price, so the pipe line ends with two alternatives, not three.
    // The last two rows match by part and sequence: the first names the heading, the second no
    // line.
    const std::vector<SourceRow> rows = {
        Row("터 파 기", "", "㎥", 12000, "견적 3행"),
        Row("철근가공", "Ｄ１０", "ton", 450000, "견적 4행"),  // both lines 3 and 4
        Row("안전관리비", "", "식", 900, "견적 5행"),        // fixed price
        Row("토 공", "", "", 1, "견적 6행"),                 // the heading by its texts
        Row("배관", "", "m", 60, "견적 7행"),
        Row("배관", "", "m", 65, "견적 8행"),                // conflict with row 7
        Row("배관", "", "m", 60, "견적 9행"),                // agrees with row 7
        Row("철근", "D13", "ton", 1, "견적 10행"),           // nothing
        {.part = "U ", .seq = 1, .alternatives = {Unit(5)}, .source = "키 U 1"}, // the heading by its key
        {.part = "U ", .seq = 99, .alternatives = {Unit(5)}, .source = "키 U 99"},
    };
    const ReviewList list = BuildReview(m_lines, rows);

    // A matching row still counts as a source of a line that cannot take a price. Sources are
    // joined with "; " in row order, but the proposal cannot be ticked.
    const PriceProposal* heading = Find(list, 1);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->status, ProposalStatus::CannotPrice);
    EXPECT_EQ(heading->whyNot, "제목");
    EXPECT_FALSE(heading->Tickable());
    EXPECT_EQ(heading->source, "견적 6행; 키 U 1");

    const PriceProposal* dig = Find(list, 2);
    ASSERT_NE(dig, nullptr);
    EXPECT_EQ(dig->status, ProposalStatus::Matched);
    EXPECT_TRUE(dig->ticked);
    EXPECT_EQ(dig->Chosen()->unit, 12000);
    EXPECT_EQ(dig->source, "견적 3행");

    // The one full-width D10 row reaches both rebar lines, whose names differ only by a blank.
    for (long seq : {3L, 4L}) {
        const PriceProposal* rebar = Find(list, seq);
        ASSERT_NE(rebar, nullptr);
        EXPECT_EQ(rebar->status, ProposalStatus::Matched);
        EXPECT_EQ(rebar->Chosen()->unit, 450000);
    }
    const PriceProposal* fixed = Find(list, 5);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->status, ProposalStatus::CannotPrice);
    EXPECT_EQ(fixed->whyNot, "단가고정");
    EXPECT_FALSE(fixed->ticked);

    const PriceProposal* pipe = Find(list, 6);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->status, ProposalStatus::Conflict);
    EXPECT_FALSE(pipe->ticked);
    // Equal prices from rows 7 and 9 merge into one alternative, labelled with the first row's
    // source.
    ASSERT_EQ(pipe->alternatives.size(), 2u);
    EXPECT_EQ(pipe->alternatives[0].unit, 60);
    EXPECT_EQ(pipe->alternatives[0].label, "견적 7행");
    EXPECT_EQ(pipe->alternatives[1].unit, 65);
    EXPECT_EQ(pipe->source, "견적 7행; 견적 8행; 견적 9행");

    // Unmatched rows in source order.
    std::vector<std::string> unmatched;
    for (const PriceProposal& p : list.proposals)
        if (p.status == ProposalStatus::Unmatched)
            unmatched.push_back(p.source);
    // Three proposals are ticked, for records 2, 3 and 4; the conflict, the fixed line and the
    // heading stay unticked.
    EXPECT_EQ(unmatched, (std::vector<std::string>{"견적 10행", "키 U 99"}));
    EXPECT_EQ(list.TickedCount(), 3u);
}

TEST_F(PriceMatchTest, AlternativesOfOneRowAreAChoiceNotAConflict)
{
    BuildStatement();
    SourceRow row = Row("배관", "", "m", 60, "현장 A");
    row.alternatives = {Unit(60, "최근"), Unit(55, "중앙값")};
    // Two prices from a single row are a choice, so the line stays Matched and ticked, unlike rows
    // with equal keys that disagree.
    const ReviewList list = BuildReview(m_lines, {row});
    const PriceProposal* pipe = Find(list, 6);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->status, ProposalStatus::Matched);
    ASSERT_EQ(pipe->alternatives.size(), 2u);
    EXPECT_EQ(pipe->alternatives[1].label, "중앙값");
    EXPECT_TRUE(pipe->ticked);
}

TEST_F(PriceMatchTest, ApplyWritesTheChosenPricesAsThePriceDialogDoes)
{
    BuildStatement();
    SourceRow split = Row("철근가공", "D10", "ton", 0, "견적 4행");
    // A split of 300000 + 140000 + 10000 gives the unit price 450000.
    split.alternatives[0] = {.split = true, .material = 300000, .labour = 140000, .expense = 10000};
    ReviewList list = BuildReview(m_lines, {Row("터파기", "", "㎥", 12000.9, "1"), split,
                                           Row("배관", "", "m", 60, "2"), Row("배관", "", "m", 65, "3")});
    PriceProposal* pipe = nullptr;
    for (PriceProposal& p : list.proposals)
        if (p.seq == 6)
            pipe = &p;
    ASSERT_NE(pipe, nullptr);
    // BuildReview leaves the conflict unticked. Choosing the second alternative, 65, and ticking
    // it by hand adds it to the writes: 4 × 65 = 260.
    pipe->chosen = 1;
    pipe->ticked = true;

    // A filter showing only record 2 is set first, so ApplyProposals must reach lines outside it
    // and then put it back.
    ASSERT_TRUE(m_table.Apollo().Query("F_SEQ = 2"));
    const ApplyResult result = ApplyProposals(m_table, list);
    ASSERT_TRUE(result.ok) << (result.messages.empty() ? "" : result.messages[0].text);
    // Four lines are written: records 2, 3, 4 and 6.
    EXPECT_EQ(result.written, 4u);
    EXPECT_EQ(m_table.Apollo().Filter(), "F_SEQ = 2"); // the view's filter is back

    EXPECT_EQ(Number(1, store::F_PRIC), 12000);      // whole won
    EXPECT_EQ(Number(1, store::F_COST), 30000);      // 2.5 × 12000
    for (std::size_t line : {2u, 3u}) {
        EXPECT_EQ(Number(line, store::F_MA0), 300000);
        EXPECT_EQ(Number(line, store::F_LA0), 140000);
        EXPECT_EQ(Number(line, store::F_PRIC), 450000);
    }
    // Record 4 holds 3 ton, so its cost is 3 × 450000.
    EXPECT_EQ(Number(3, store::F_COST), 1350000);
    EXPECT_EQ(Number(5, store::F_PRIC), 65);
    EXPECT_EQ(Number(5, store::F_COST), 260);
}

TEST_F(PriceMatchTest, ApplyWritesNothingWhenOneLineFails)
{
    BuildStatement();
    // 10 ton × 2e11 is beyond one trillion won.
    ReviewList list = BuildReview(m_lines, {Row("터파기", "", "㎥", 12000, "1"), Row("철근가공", "D10", "ton", 2e11, "2")});
    // Records 2, 3 and 4 are ticked. Record 3, at 10 × 2e11 = 2e12, is over the limit; record 4,
    // at 3 × 2e11 = 6e11, is not.
    ASSERT_EQ(list.TickedCount(), 3u);
    const ApplyResult result = ApplyProposals(m_table, list);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.written, 0u);
    ASSERT_EQ(result.messages.size(), 1u); // once, though line 4 (3 ton) is within the limit
    EXPECT_EQ(result.messages[0].text, kAmountOverLimitText);
    EXPECT_EQ(result.messages[0].caption, "경고");
    ASSERT_EQ(result.lineErrors.size(), 1u);
    EXPECT_NE(result.lineErrors[0].find("U 3번"), std::string::npos);
    // Record 2 would have passed alone, yet it keeps its empty price, because no line is written
    // when any line fails.
    EXPECT_EQ(Number(1, store::F_PRIC), 0);
    EXPECT_EQ(Number(2, store::F_PRIC), 0);
}

TEST_F(PriceMatchTest, ApplyRefusesALineThatChangedSinceTheReview)
{
    BuildStatement();
    ReviewList list = BuildReview(m_lines, {Row("배관", "", "m", 60, "1")});
    // Index 5 is the pipe line. Marking it fixed after BuildReview makes ApplyProposals check it
    // against the table again and refuse it.
    GoLine(5);
    m_table.Table().SetString(store::F_3SW, "*"); // fixed after the list was built
    m_table.Table().Post();
    const ApplyResult result = ApplyProposals(m_table, list);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(Number(5, store::F_PRIC), 50);
}

} // namespace
