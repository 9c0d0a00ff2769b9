/*
 * A table model and dialog for reviewing imported price proposals before they are applied.
 * PriceReviewModel holds a ReviewList and shows one PriceProposal per row. Only tickable proposals
 * can be ticked or have another alternative chosen. ChoiceDelegate edits the new-price column with
 * a combo box: the model supplies the alternatives' texts under Qt::UserRole and the chosen index
 * under Qt::EditRole. The dialog's count label and the state of 적용 follow the model's
 * TickedChanged signal, and the bulk buttons act on the whole model at once.
 */
#include "statement/ui/PriceReviewDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace statement {

namespace {

QString Text(const std::string& utf8)
{
    // The model's strings are taken as UTF-8.
    return QString::fromStdString(utf8);
}

QString AlternativeText(const PriceValue& value)
{
    const QString price = Text(PriceText(value));
    // A label is put in front of the price text, so label 최근 with price text P reads "최근: P". An
    // empty label shows the price alone.
    return value.label.empty() ? price : Text(value.label) + QStringLiteral(": ") + price;
}

// The "새 단가" column edits with a list of the alternatives.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        // The items are listed in the order of the alternatives, so a combo index is the same as
        // an alternative index.
        box->addItems(index.data(Qt::UserRole).toStringList());
        // A choice counts at once, not only when the cell is left.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            emit const_cast<ChoiceDelegate*>(this)->commitData(box);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Blocking signals stops the model's own index from firing currentIndexChanged and
        // committing back.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // setData checks that the index is in range and rejects it otherwise.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }
};

} // namespace

PriceReviewModel::PriceReviewModel(ReviewList list, QObject* parent)
    : QAbstractTableModel(parent), m_list(std::move(list))
{
}

void PriceReviewModel::SetAllTicked(bool on)
{
    // Proposals that are not tickable keep their tick. TickedChanged is emitted even when the list
    // is empty, so the counts are always refreshed.
    for (PriceProposal& p : m_list.proposals)
        if (p.Tickable())
            p.ticked = on;
    // The range signal is skipped for an empty list, since index(-1, …) would be invalid.
    if (!m_list.proposals.empty())
        emit dataChanged(index(0, ColTick), index(rowCount() - 1, ColTick), {Qt::CheckStateRole});
    emit TickedChanged();
}

void PriceReviewModel::ChooseForAll(const std::string& label)
{
    // For each tickable proposal, the last alternative with the label wins if the label appears
    // twice. Proposals without the label keep their choice. Unlike setData, this does not tick the
    // proposal or emit TickedChanged.
    for (PriceProposal& p : m_list.proposals)
        for (std::size_t i = 0; i < p.alternatives.size(); ++i)
            if (p.Tickable() && p.alternatives[i].label == label)
                p.chosen = i;
    if (!m_list.proposals.empty())
        emit dataChanged(index(0, ColProposed), index(rowCount() - 1, ColProposed));
}

std::vector<std::string> PriceReviewModel::ChoiceLabels() const
{
    std::vector<std::string> labels;
    // Labels come only from proposals that offer a real choice (more than one alternative). Empty
    // labels are skipped, and each label is kept once, in first-seen order.
    for (const PriceProposal& p : m_list.proposals)
        if (p.alternatives.size() > 1)
            for (const PriceValue& v : p.alternatives)
                if (!v.label.empty() && std::find(labels.begin(), labels.end(), v.label) == labels.end())
                    labels.push_back(v.label);
    return labels;
}

int PriceReviewModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_list.proposals.size());
}

int PriceReviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PriceReviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PriceProposal& p = m_list.proposals[static_cast<std::size_t>(index.row())];
    const int col = index.column();
    // Only tickable rows return a check state, so other rows show no checkbox.
    if (role == Qt::CheckStateRole && col == ColTick && p.Tickable())
        return p.ticked ? Qt::Checked : Qt::Unchecked;
    // Qt::UserRole carries the combo items for ChoiceDelegate.
    if (col == ColProposed && role == Qt::UserRole) {
        QStringList choices;
        for (const PriceValue& v : p.alternatives)
            choices << AlternativeText(v);
        return choices;
    }
    if (col == ColProposed && role == Qt::EditRole)
        return static_cast<int>(p.chosen);
    if (role == Qt::TextAlignmentRole && (col == ColPresent || col == ColProposed))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && col == ColProposed && p.alternatives.size() > 1)
        return QStringLiteral("두 번 눌러 다른 단가를 고릅니다");
    // Every role not answered above, other than the display role, gives an empty value.
    if (role != Qt::DisplayRole)
        return {};
    switch (col) {
    case ColStatus:
        // For CannotPrice, the reason is added in parentheses after the status text.
        return p.status == ProposalStatus::CannotPrice ? Text(StatusText(p.status)) + QStringLiteral(" (") + Text(p.whyNot) + ')'
                                                       : Text(StatusText(p.status));
    case ColLine:
        // The line shows the part and the sequence number, and is blank when the part is empty.
        return p.part.empty() ? QString() : Text(p.part) + ' ' + QString::number(p.seq);
    case ColName:
        return Text(p.name);
    case ColSize:
        return Text(p.size);
    case ColUnit:
        return Text(p.unit);
    case ColPresent:
        // An unmatched row has no present price to show.
        return p.status == ProposalStatus::Unmatched ? QString() : Text(PriceText(p.present));
    case ColProposed:
        // Chosen() can return null, which leaves the cell empty. The label is shown only when
        // there is more than one alternative.
        if (const PriceValue* v = p.Chosen())
            return p.alternatives.size() > 1 ? AlternativeText(*v) : Text(PriceText(*v));
        return {};
    case ColSource:
        return Text(p.source);
    default:
        return {};
    }
}

QVariant PriceReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The headers are indexed by the column enum, so this array must stay in the enum's order.
    static const char* const kHeaders[ColumnCount] = {"적용", "상태", "줄", "명칭", "규격", "단위", "현재 단가", "새 단가", "출처"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kHeaders[section]) : QString();
}

Qt::ItemFlags PriceReviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const PriceProposal& p = m_list.proposals[static_cast<std::size_t>(index.row())];
    if (index.column() == ColTick && p.Tickable())
        f |= Qt::ItemIsUserCheckable;
    // Only tickable rows with more than one alternative open the combo editor.
    if (index.column() == ColProposed && p.Tickable() && p.alternatives.size() > 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PriceReviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    PriceProposal& p = m_list.proposals[static_cast<std::size_t>(index.row())];
    if (index.column() == ColTick && role == Qt::CheckStateRole && p.Tickable()) {
        p.ticked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit TickedChanged();
        return true;
    }
    if (index.column() == ColProposed && role == Qt::EditRole && p.Tickable()) {
        const int choice = value.toInt();
        // An index outside the alternatives is rejected and leaves the proposal unchanged.
        if (choice < 0 || static_cast<std::size_t>(choice) >= p.alternatives.size())
            return false;
        p.chosen = static_cast<std::size_t>(choice);
        // Choosing a price is choosing to apply it.
        p.ticked = true;
        // The changed range runs from the tick cell to the edited cell, which covers both the new
        // tick and the new price.
        emit dataChanged(this->index(index.row(), ColTick), index);
        emit TickedChanged();
        return true;
    }
    return false;
}

PriceReviewDialog::PriceReviewDialog(ReviewList list, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("단가 가져오기 검토"));
    m_model = new PriceReviewModel(std::move(list), this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    // Only the new-price column uses the combo delegate. The other columns keep the default
    // editor, and only the new-price column is made editable.
    m_view->setItemDelegateForColumn(PriceReviewModel::ColProposed, new ChoiceDelegate(m_view));
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(PriceReviewModel::ColTick, 40);
    m_view->setColumnWidth(PriceReviewModel::ColStatus, 110);
    m_view->setColumnWidth(PriceReviewModel::ColLine, 60);
    m_view->setColumnWidth(PriceReviewModel::ColName, 200);
    m_view->setColumnWidth(PriceReviewModel::ColSize, 140);
    m_view->setColumnWidth(PriceReviewModel::ColUnit, 50);
    m_view->setColumnWidth(PriceReviewModel::ColPresent, 110);
    m_view->setColumnWidth(PriceReviewModel::ColProposed, 170);

    m_counts = new QLabel(this);
    auto* all = new QPushButton(QStringLiteral("모두 선택"), this);
    auto* none = new QPushButton(QStringLiteral("모두 해제"), this);
    m_apply = new QPushButton(QStringLiteral("적용"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    // Making 적용 the default button lets Enter apply while it is enabled.
    m_apply->setDefault(true);
    connect(all, &QPushButton::clicked, this, [this] { m_model->SetAllTicked(true); });
    connect(none, &QPushButton::clicked, this, [this] { m_model->SetAllTicked(false); });
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &PriceReviewModel::TickedChanged, this, &PriceReviewDialog::UpdateCounts);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    // One button per kind of alternative the lines offer ("모두 최근", "모두 중앙값").
    for (const std::string& label : m_model->ChoiceLabels()) {
        auto* choose = new QPushButton(QStringLiteral("모두 ") + QString::fromStdString(label), this);
        connect(choose, &QPushButton::clicked, this, [this, label] { m_model->ChooseForAll(label); });
        buttons->addWidget(choose);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(1100, 600);
    // This first call fills the label and sets the state of 적용, since TickedChanged fires only on
    // later changes.
    UpdateCounts();
}

void PriceReviewDialog::UpdateCounts()
{
    const ReviewList& list = m_model->List();
    m_counts->setText(QStringLiteral("일치 %1줄, 충돌 %2줄, 입력 불가 %3줄, 일치 없는 행 %4개 — 적용할 줄 %5개")
                          .arg(list.Count(ProposalStatus::Matched))
                          .arg(list.Count(ProposalStatus::Conflict))
                          .arg(list.Count(ProposalStatus::CannotPrice))
                          .arg(list.Count(ProposalStatus::Unmatched))
                          .arg(list.TickedCount()));
    // 적용 stays disabled while no line is ticked.
    m_apply->setEnabled(list.TickedCount() > 0);
}

} // namespace statement
