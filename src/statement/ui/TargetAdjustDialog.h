#pragma once

#include "statement/model/TargetAdjust.h"

#include <QDialog>

#include <functional>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace store {
class TOrvTable;
}

namespace statement {

// 목표금액 맞추기: the target (a bid amount, a rate of the present total, or 기초금액 × 사정률 ×
// 투찰률), the scope, the preview per sub-work, and 적용 or 취소. The model proposes and applies;
// the dialog only turns the fields into calls and shows what comes back. Nothing is written before
// 적용; a target that cannot be reached exactly offers the nearest amounts below and above.
class TargetAdjustDialog : public QDialog {
    Q_OBJECT

public:
    // Runs the writes of 적용 as one change of the statement (the window takes the run's backup and
    // records the change for undo); false when the change was refused and nothing was written.
    using ChangeRunner = std::function<bool(const std::string& label, const std::function<void()>& write)>;

    TargetAdjustDialog(store::TOrvTable& table, std::string projectType, std::string memPath,
                       ChangeRunner runChange, QWidget* parent = nullptr);

    // The fields, for tests and the window.
    QRadioButton* AmountChoice() const { return m_byAmount; }
    QRadioButton* RateChoice() const { return m_byRate; }
    QLineEdit* AmountField() const { return m_amount; }
    QLineEdit* RateField() const { return m_rate; }
    QLineEdit* BaseField() const { return m_base; }
    QLineEdit* AssessmentField() const { return m_assessment; }
    QLineEdit* BidRateField() const { return m_bidRate; }
    QListWidget* SubWorkList() const { return m_parts; }
    QCheckBox* LevelZeroBox() const { return m_levelZero; }
    QLineEdit* LimitField() const { return m_limit; }
    QPushButton* PreviewButton() const { return m_previewButton; }
    QPushButton* BelowButton() const { return m_below; }
    QPushButton* AboveButton() const { return m_above; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CancelButton() const { return m_cancel; }
    QTableWidget* PreviewTable() const { return m_table; }
    QLabel* StatusLabel() const { return m_status; }

    // The proposal on show, and the plan 적용 writes (none before a preview).
    const AdjustProposal& Proposal() const { return m_proposal; }
    // After 적용: what the calculation wrote.
    const AdjustResult& Result() const { return m_result; }

    void Preview();
    void TakeBelow();
    void TakeAbove();
    void Apply();

private:
    void RatesChanged();
    bool ReadScope(AdjustScope& scope);
    void ShowPlan(const AdjustPlan* plan);
    void SetStatus(const QString& text, bool error);

    store::TOrvTable& m_bidTable;
    std::string m_projectType;
    std::string m_memPath;
    ChangeRunner m_runChange;
    AdjustProposal m_proposal;
    const AdjustPlan* m_chosen = nullptr;
    AdjustResult m_result;

    QRadioButton* m_byAmount = nullptr;
    QRadioButton* m_byRate = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_assessment = nullptr;
    QLineEdit* m_bidRate = nullptr;
    QLabel* m_product = nullptr;
    QListWidget* m_parts = nullptr;
    QCheckBox* m_levelZero = nullptr;
    QLineEdit* m_limit = nullptr;
    QPushButton* m_previewButton = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_below = nullptr;
    QPushButton* m_above = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace statement
