/*
 * Tests the price review dialog on four proposals: a matched line already ticked, a conflict
 * offering two prices, a heading that cannot be priced, and an unmatched row. The model offers a
 * tick only where a price can be applied, and it lets only the conflict's proposed price be
 * edited. A price picked in the view's combo box records the choice and ticks its line.
 */
#include "statement/ui/PriceReviewDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace statement;

namespace {

// Builds a price value holding only a unit price and an optional label. In the choice list the
// label comes before the price, as in 견적 8행: 65.
PriceValue Unit(long double p, std::string label = {})
{
    PriceValue v;
    v.unit = p;
    v.label = std::move(label);
    return v;
}

// A matched line, a conflict with two prices, a heading and an unmatched row.
ReviewList SampleList()
{
    ReviewList list;
    PriceProposal matched;
    matched.part = "U1";
    matched.seq = 3;
    matched.name = "터파기";
    matched.alternatives = {Unit(12000)};
    matched.ticked = true;
    PriceProposal conflict;
    conflict.status = ProposalStatus::Conflict;
    conflict.part = "U1";
    conflict.seq = 6;
    conflict.name = "배관";
    conflict.present = Unit(50);
    conflict.alternatives = {Unit(60, "견적 7행"), Unit(65, "견적 8행")};
    PriceProposal heading;
    heading.status = ProposalStatus::CannotPrice;
    heading.whyNot = "제목";
    heading.alternatives = {Unit(1)};
    PriceProposal unmatched;
    unmatched.status = ProposalStatus::Unmatched;
    unmatched.alternatives = {Unit(1)};
    list.proposals = {matched, conflict, heading, unmatched};
    return list;
}

} // namespace

TEST(PriceReviewDialog, OnlyApplicableRowsTickAndAChoiceTicksItsLine)
{
    PriceReviewDialog dialog(SampleList());
    PriceReviewModel& model = *dialog.Model();
    EXPECT_EQ(dialog.windowTitle(), "단가 가져오기 검토");
    EXPECT_EQ(model.headerData(PriceReviewModel::ColProposed, Qt::Horizontal, Qt::DisplayRole).toString(), "새 단가");

    const auto tick = [&](int row) { return model.index(row, PriceReviewModel::ColTick); };
    EXPECT_EQ(model.data(tick(0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(tick(1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The heading has no check state at all, and neither the heading nor the unmatched row accepts
    // a tick.
    EXPECT_FALSE(model.data(tick(2), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.setData(tick(2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(tick(3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.data(model.index(2, PriceReviewModel::ColStatus), Qt::DisplayRole).toString(), "입력 불가 (제목)");
    EXPECT_TRUE(model.flags(model.index(1, PriceReviewModel::ColProposed)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, PriceReviewModel::ColProposed)) & Qt::ItemIsEditable);

    // The conflict's second price, chosen through the editor of the view.
    dialog.show();
    const QModelIndex proposed = model.index(1, PriceReviewModel::ColProposed);
    // Opening the editor on the conflict's proposed cell puts a combo box inside the view with one
    // entry per alternative, two here.
    dialog.View()->edit(proposed);
    auto* box = dialog.View()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), "견적 8행: 65");
    box->setCurrentIndex(1);
    EXPECT_EQ(dialog.List().proposals[1].chosen, 1u);
    EXPECT_TRUE(dialog.List().proposals[1].ticked);
    EXPECT_EQ(model.data(proposed, Qt::DisplayRole).toString(), "견적 8행: 65");
    // Two lines are ticked: the matched one from the start, and the conflict, ticked by the
    // choice.
    EXPECT_EQ(dialog.List().TickedCount(), 2u);

    // 모두 해제 leaves nothing to apply, and 적용 cannot be pressed.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "모두 해제")
            button->click();
    EXPECT_EQ(dialog.List().TickedCount(), 0u);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    EXPECT_FALSE(dialog.List().proposals[2].ticked);
}
