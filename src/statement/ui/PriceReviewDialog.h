#pragma once

#include "statement/model/PriceMatch.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace statement {

// The review list as a table: one row per proposal, the first column ticks it (only proposals
// that can be applied), the "새 단가" column chooses among the alternatives when there are more
// than one. The list stays plain data; the model only edits `ticked` and `chosen`.
class PriceReviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColTick, ColStatus, ColLine, ColName, ColSize, ColUnit, ColPresent, ColProposed, ColSource, ColumnCount };

    explicit PriceReviewModel(ReviewList list, QObject* parent = nullptr);

    const ReviewList& List() const { return m_list; }
    void SetAllTicked(bool on);
    // Chooses, on every line that offers it, the alternative with this label ("최근", "중앙값").
    void ChooseForAll(const std::string& label);
    // The labels of the alternatives of lines that offer more than one, in order of appearance.
    std::vector<std::string> ChoiceLabels() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void TickedChanged();

private:
    ReviewList m_list;
};

// 단가 가져오기 검토: the list, counts of each status, 모두 선택 / 모두 해제, and 적용 / 취소.
// Accepted means: apply the ticked proposals of List().
class PriceReviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PriceReviewDialog(ReviewList list, QWidget* parent = nullptr);

    const ReviewList& List() const { return m_model->List(); }
    PriceReviewModel* Model() const { return m_model; }
    QTableView* View() const { return m_view; }
    QPushButton* ApplyButton() const { return m_apply; }

private:
    void UpdateCounts();

    PriceReviewModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace statement
