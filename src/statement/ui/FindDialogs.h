#pragma once

#include "statement/model/FindMatch.h"
#include "statement/ui/PriceDialogs.h"

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

namespace grid {
class TKW_StringGrid;
}

namespace statement {

// The find dialog (공종찾기): the text to look for, started with the default of the options file.
class TFM_BidFind : public NavigatingDialog {
    Q_OBJECT

public:
    explicit TFM_BidFind(const std::string& defaultText, QWidget* parent = nullptr);
    // Set when 확인 was pressed with a text that is not empty; the text without outer blanks.
    bool Found() const { return m_found; }
    const QString& SearchText() const { return m_search; }
    QLineEdit* Field() const { return m_field; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Confirm();

    QLineEdit* m_field = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_search;
    bool m_found = false;
};

// The result dialog (찾기 결과): one row per matching line, name, 규격 and record number; Enter or a
// double click on a row chooses that line.
class TFM_BidFilter : public QDialog {
    Q_OBJECT

public:
    TFM_BidFilter(const std::vector<FoundLine>& lines, QWidget* parent = nullptr);
    bool Selected() const { return m_selected; }
    std::uint32_t SelectedRecord() const { return m_recno; }
    grid::TKW_StringGrid* List() const { return m_list; }
    void Choose(int row);

private:
    grid::TKW_StringGrid* m_list = nullptr;
    bool m_selected = false;
    std::uint32_t m_recno = 0;
};

} // namespace statement
