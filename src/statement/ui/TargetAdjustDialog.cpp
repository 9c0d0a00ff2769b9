/*
 * A dialog that turns the target fields into calls on the adjust model and shows what comes back.
 * The constructor builds the fields and fills the sub-work list. RatesChanged fills the amount
 * field from 기초금액 × 사정률 × 투찰률. Preview reads the scope and target, asks ProposeTargetAdjust, and
 * either shows the reached plan or offers the nearest amounts below and above. Apply writes the
 * chosen plan through the change runner. m_chosen points into m_proposal, so every edit of the
 * request clears it and disables 적용, and each Preview clears it before m_proposal is replaced.
 */
#include "statement/ui/TargetAdjustDialog.h"

#include "grid/WidgetText.h"
#include "statement/model/Calculation.h"
#include "statement/model/NumberFunctions.h"
#include "statement/ui/WaitCursor.h"
#include "store/StoreError.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace statement {

namespace {

// Zero is written as "0" without going through FormatGroupedWon; every other amount takes
// FormatGroupedWon's form.
QString Won(long double x)
{
    return QString::fromStdString(x == 0 ? std::string("0") : FormatGroupedWon(x));
}

// Only a positive amount gets a leading "+"; zero and negative amounts come back exactly as Won
// gives them.
QString SignedWon(long double x)
{
    return (x > 0 ? QStringLiteral("+") : QString()) + Won(x);
}

QString Percent(long double x)
{
    // "%+.3Lf" always prints a sign and three decimals: 1.5 gives "+1.500", -0.25 gives "-0.250",
    // 0 gives "+0.000".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%+.3Lf", x);
    return QString::fromLatin1(buffer);
}

// A number typed by the user, blanks and thousands separators allowed.
bool ReadNumber(const QString& text, long double& value)
{
    // Blanks are trimmed only at the ends, and every comma is removed: " 1,234,500 " becomes
    // "1234500". Whether the rest is a number is left to IsNumberText.
    std::string t = text.trimmed().remove(QLatin1Char(',')).toStdString();
    if (t.empty() || !IsNumberText(t))
        return false;
    value = TextToNumber(t);
    return true;
}

} // namespace

// The bid table is held by reference and must outlive the dialog. memPath and the change runner
// are kept only for Apply.
TargetAdjustDialog::TargetAdjustDialog(store::TOrvTable& table, std::string projectType, std::string memPath,
                                       ChangeRunner runChange, QWidget* parent)
    : QDialog(parent), m_bidTable(table), m_projectType(std::move(projectType)), m_memPath(std::move(memPath)),
      m_runChange(std::move(runChange))
{
    setWindowTitle(QStringLiteral("목표금액 맞추기"));
    auto* layout = new QVBoxLayout(this);

    auto* targetBox = new QGroupBox(QStringLiteral("목표금액"), this);
    auto* targetForm = new QFormLayout(targetBox);
    m_byAmount = new QRadioButton(QStringLiteral("입찰금액(원)"), targetBox);
    m_byRate = new QRadioButton(QStringLiteral("현재 금액의 비율(%)"), targetBox);
    m_byAmount->setChecked(true);
    m_amount = new QLineEdit(targetBox);
    m_rate = new QLineEdit(targetBox);
    m_amount->setAlignment(Qt::AlignRight);
    m_rate->setAlignment(Qt::AlignRight);
    targetForm->addRow(m_byAmount, m_amount);
    targetForm->addRow(m_byRate, m_rate);
    auto* rates = new QHBoxLayout;
    m_base = new QLineEdit(targetBox);
    m_assessment = new QLineEdit(targetBox);
    m_bidRate = new QLineEdit(targetBox);
    m_base->setPlaceholderText(QStringLiteral("기초금액"));
    m_assessment->setPlaceholderText(QStringLiteral("사정률 %"));
    m_bidRate->setPlaceholderText(QStringLiteral("투찰률 %"));
    rates->addWidget(m_base, 3);
    rates->addWidget(new QLabel(QStringLiteral("×"), targetBox));
    rates->addWidget(m_assessment, 2);
    rates->addWidget(new QLabel(QStringLiteral("% ×"), targetBox));
    rates->addWidget(m_bidRate, 2);
    rates->addWidget(new QLabel(QStringLiteral("%"), targetBox));
    targetForm->addRow(QStringLiteral("기초금액 × 사정률 × 투찰률"), rates);
    m_product = new QLabel(targetBox);
    targetForm->addRow(QString(), m_product);
    layout->addWidget(targetBox);

    auto* scopeBox = new QGroupBox(QStringLiteral("조정 범위"), this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    m_parts = new QListWidget(scopeBox);
    m_parts->setMaximumHeight(110);
    // If ListSubWorks throws, the list keeps whatever was added before the throw, and the store's
    // message goes into the product label. Each item keeps its sub-work code under UserRole, where
    // ReadScope reads it back. An empty code is shown as 단일공사. Every item starts checked.
    try {
        for (const SubWorkInfo& s : ListSubWorks(m_bidTable, m_projectType)) {
            const QString label = s.code.empty()
                                      ? QStringLiteral("단일공사")
                                      : QString::fromStdString(s.code) + QStringLiteral(" ") + widgettext::FromCp949(s.name);
            auto* item = new QListWidgetItem(label, m_parts);
            item->setData(Qt::UserRole, QString::fromStdString(s.code));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    } catch (const store::StoreError& error) {
        m_product->setText(QString::fromStdString(error.what()));
    }
    scopeLayout->addWidget(m_parts);
    auto* options = new QHBoxLayout;
    m_levelZero = new QCheckBox(QStringLiteral("0단계 줄도 조정"), scopeBox);
    options->addWidget(m_levelZero);
    options->addStretch();
    options->addWidget(new QLabel(QStringLiteral("한 줄 변경 한도 ±"), scopeBox));
    // The per-line change limit starts at 3 percent.
    m_limit = new QLineEdit(QStringLiteral("3"), scopeBox);
    m_limit->setAlignment(Qt::AlignRight);
    m_limit->setMaximumWidth(60);
    options->addWidget(m_limit);
    options->addWidget(new QLabel(QStringLiteral("%"), scopeBox));
    scopeLayout->addLayout(options);
    scopeLayout->addWidget(new QLabel(QStringLiteral("단가고정 줄, 제목 줄, 단가 없는 줄과 수량은 바뀌지 않습니다."), scopeBox));
    layout->addWidget(scopeBox);

    m_previewButton = new QPushButton(QStringLiteral("미리보기"), this);
    layout->addWidget(m_previewButton, 0, Qt::AlignLeft);

    // The seven columns match the seven cells ShowPlan builds for each sub-work.
    m_table = new QTableWidget(0, 7, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("세부공사"), QStringLiteral("현재금액"), QStringLiteral("조정금액"),
                                        QStringLiteral("증감(%)"), QStringLiteral("변경 줄"),
                                        QStringLiteral("최대 변경(%)"), QStringLiteral("최대 변경(원)")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setMinimumWidth(760);
    layout->addWidget(m_table, 1);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    m_below = new QPushButton(QStringLiteral("아래 금액으로"), this);
    m_above = new QPushButton(QStringLiteral("위 금액으로"), this);
    m_apply = new QPushButton(QStringLiteral("적용"), this);
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_below->setVisible(false);
    m_above->setVisible(false);
    m_apply->setEnabled(false);
    buttons->addWidget(m_below);
    buttons->addWidget(m_above);
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_previewButton, &QPushButton::clicked, this, &TargetAdjustDialog::Preview);
    connect(m_below, &QPushButton::clicked, this, &TargetAdjustDialog::TakeBelow);
    connect(m_above, &QPushButton::clicked, this, &TargetAdjustDialog::TakeAbove);
    connect(m_apply, &QPushButton::clicked, this, &TargetAdjustDialog::Apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The product is recomputed on every keystroke in any of the three rate fields.
    for (QLineEdit* e : {m_base, m_assessment, m_bidRate})
        connect(e, &QLineEdit::textChanged, this, &TargetAdjustDialog::RatesChanged);
    // Any change of the request makes the preview on show stale.
    auto stale = [this] {
        // The proposal's plans stay, but without m_chosen 적용 cannot write a plan that was made for
        // a request that has since changed. The two radio buttons share a parent and are
        // auto-exclusive, so watching m_byAmount's toggle also catches a switch to the rate
        // choice.
        m_chosen = nullptr;
        m_apply->setEnabled(false);
    };
    for (QLineEdit* e : {m_amount, m_rate, m_limit})
        connect(e, &QLineEdit::textChanged, this, stale);
    connect(m_parts, &QListWidget::itemChanged, this, stale);
    connect(m_levelZero, &QCheckBox::toggled, this, stale);
    connect(m_byAmount, &QRadioButton::toggled, this, stale);
}

// The product of the three, raised to the next whole won, goes into the amount field, where the
// user may still change it.
void TargetAdjustDialog::RatesChanged()
{
    long double target = 0;
    if (!TargetFromRates(m_base->text().toStdString(), m_assessment->text().toStdString(),
                         m_bidRate->text().toStdString(), target)) {
        // When any of the three fields can't be read, only the product label is cleared; the
        // amount field keeps its last value.
        m_product->setText(QString());
        return;
    }
    m_product->setText(QStringLiteral("= ") + Won(target) + QStringLiteral(" 원 (원 미만 올림)"));
    // Writing the amount field fires its textChanged, so a new product always makes the preview on
    // show stale.
    m_amount->setText(Won(target));
    m_byAmount->setChecked(true);
}

// Collects the codes of the checked sub-works into scope.parts. With none checked, the status
// shows an error and the call fails. With every item checked the list is emptied instead; for
// example, 3 of 3 checked sends an empty list, while 2 of 3 sends those two codes. The limit must
// read as a number from 0 to 100, both ends included, so "abc", "-1" and "150" are all refused.
bool TargetAdjustDialog::ReadScope(AdjustScope& scope)
{
    for (int i = 0; i < m_parts->count(); ++i)
        if (m_parts->item(i)->checkState() == Qt::Checked)
            scope.parts.push_back(m_parts->item(i)->data(Qt::UserRole).toString().toStdString());
    if (scope.parts.empty()) {
        SetStatus(QStringLiteral("조정할 세부공사를 하나 이상 고르십시오."), true);
        return false;
    }
    if (scope.parts.size() == static_cast<std::size_t>(m_parts->count()))
        scope.parts.clear();
    scope.levelZero = m_levelZero->isChecked();
    if (!ReadNumber(m_limit->text(), scope.limitPercent) || scope.limitPercent < 0 || scope.limitPercent > 100) {
        SetStatus(QStringLiteral("한 줄 변경 한도는 0에서 100 % 사이여야 합니다."), true);
        return false;
    }
    return true;
}

void TargetAdjustDialog::Preview()
{
    // The choice is cleared and the below/above buttons hidden first, so a preview that fails on
    // any path leaves nothing that 적용 could write.
    m_chosen = nullptr;
    m_apply->setEnabled(false);
    m_below->setVisible(false);
    m_above->setVisible(false);
    AdjustScope scope;
    if (!ReadScope(scope))
        return;
    // The wait cursor is restored on every return and on a thrown StoreError.
    WaitCursor wait;
    long double target = 0;
    try {
        // For a rate target, the present total of the chosen scope comes first, because
        // TargetFromPercent applies the typed rate to it.
        if (m_byRate->isChecked()) {
            long double present = 0;
            std::string error;
            if (!PresentTotal(m_bidTable, m_projectType, scope, present, error)) {
                SetStatus(QString::fromStdString(error), true);
                return;
            }
            if (!TargetFromPercent(present, m_rate->text().trimmed().toStdString(), target)) {
                SetStatus(QStringLiteral("비율을 읽을 수 없습니다."), true);
                return;
            }
        } else if (!ReadNumber(m_amount->text(), target)) {
            SetStatus(QStringLiteral("목표금액을 읽을 수 없습니다."), true);
            return;
        }
        m_proposal = ProposeTargetAdjust(m_bidTable, m_projectType, target, scope);
    } catch (const store::StoreError& error) {
        SetStatus(QString::fromStdString(error.what()), true);
        return;
    }
    if (!m_proposal.error.empty()) {
        ShowPlan(nullptr);
        // The model's error text may contain "\n\r" pairs; each one becomes a single "\n" for the
        // label.
        SetStatus(QString::fromStdString(m_proposal.error).replace(QStringLiteral("\n\r"), QStringLiteral("\n")), true);
        return;
    }
    if (m_proposal.reached) {
        ShowPlan(&m_proposal.plan);
        return;
    }
    // The target can't be reached exactly, so nothing is chosen. The status names the nearest
    // totals, with 없음 where a side has none, and only the buttons for the sides that exist are
    // shown.
    ShowPlan(nullptr);
    SetStatus(QStringLiteral("목표금액 %1원은 한 줄 변경 한도 안에서 정확히 맞출 수 없습니다. 바꾼 것은 없습니다.\n"
                             "가장 가까운 아래 금액: %2   위 금액: %3")
                  .arg(Won(m_proposal.target),
                       m_proposal.below ? Won(m_proposal.below->total) : QStringLiteral("없음"),
                       m_proposal.above ? Won(m_proposal.above->total) : QStringLiteral("없음")),
              true);
    m_below->setVisible(m_proposal.below.has_value());
    m_above->setVisible(m_proposal.above.has_value());
}

void TargetAdjustDialog::TakeBelow()
{
    // Shows the lower plan, which enables 적용; m_chosen then points into m_proposal.below.
    if (m_proposal.below)
        ShowPlan(&*m_proposal.below);
}

void TargetAdjustDialog::TakeAbove()
{
    if (m_proposal.above)
        ShowPlan(&*m_proposal.above);
}

// A null plan clears the table and disables 적용 but leaves the status to the caller.
void TargetAdjustDialog::ShowPlan(const AdjustPlan* plan)
{
    m_chosen = plan;
    m_apply->setEnabled(plan != nullptr);
    m_table->setRowCount(0);
    if (!plan)
        return;
    m_table->setRowCount(static_cast<int>(plan->subWorks.size()));
    int row = 0;
    for (const SubWorkAdjust& s : plan->subWorks) {
        const QString name = s.info.code.empty() ? QStringLiteral("단일공사")
                                                 : QString::fromStdString(s.info.code) + QStringLiteral(" ") +
                                                       widgettext::FromCp949(s.info.name);
        const QStringList cells = {name,
                                   Won(s.present),
                                   Won(s.adjusted),
                                   Percent(ChangePercent(s)),
                                   QString::number(s.linesChanged),
                                   Percent(s.largestPercent),
                                   SignedWon(s.largestWon)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, c, item);
        }
        ++row;
    }
    m_table->resizeColumnsToContents();
    // The first .arg fills %1 to %3 with the present total, the plan's total and the target; the
    // second fills %4 with the number of price changes.
    SetStatus(QStringLiteral("현재 총입찰금액 %1 → 조정 후 %2 (목표 %3), 바꿀 단가 %4줄. 적용하면 단가를 쓰고 내역서를 계산합니다.")
                  .arg(Won(m_proposal.presentTotal), Won(plan->total), Won(m_proposal.target))
                  .arg(plan->changes.size()),
              false);
}

void TargetAdjustDialog::Apply()
{
    // 적용 is enabled only while a plan is chosen, so this guards a direct call.
    if (!m_chosen)
        return;
    {
        WaitCursor wait;
        // m_result is reset and given the refusal text before the run. A runner that never calls
        // the write therefore leaves that text to show. The runner's own bool result is not read;
        // success is judged by m_result.ok alone.
        m_result = {};
        m_result.error = "변경이 거부되어 아무것도 쓰지 않았습니다.";
        // The write dereferences m_chosen, which stays valid only while m_proposal is not replaced
        // during the run.
        m_runChange("목표금액 맞추기", [this] { m_result = ApplyTargetAdjust(m_bidTable, m_memPath, *m_chosen, {}); });
    }
    // The wait cursor's scope has already ended, so the normal cursor is back before the status
    // shows or the dialog closes. On failure 적용 is disabled, so the same plan can't be written
    // again without a new preview.
    if (!m_result.ok) {
        SetStatus(QString::fromStdString(m_result.error), true);
        m_apply->setEnabled(false);
        return;
    }
    accept();
}

void TargetAdjustDialog::SetStatus(const QString& text, bool error)
{
    m_status->setText(text);
    // An error is drawn in dark red; any other text clears the style sheet back to the default
    // colour.
    m_status->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

} // namespace statement
