#pragma once

#include <QDialog>

#include <array>
#include <utility>

class QBoxLayout;
class QPushButton;
class QRadioButton;

namespace grid {
class TNumberEdit;
}

namespace statement {

// Key handling shared by the small dialogs: every key in a field or on a button goes through the
// dialog key function, and the dialog acts on its code (swallow, previous or next control, close).
class NavigatingDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // Routes the keys of these controls.
    void Navigate(std::initializer_list<QWidget*> controls);
    // The row of 확인 and 취소 at the right under `layout`; Enter presses the one that has the focus,
    // and only that one.
    std::pair<QPushButton*, QPushButton*> AddOkCancel(QBoxLayout* layout);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The unit price dialog (단가 수정) and the split price dialog (단가(재/노/경) 수정). Initialise
// puts the values into the fields and remembers where to write them; the OK flag becomes 1 only
// when 확인 is pressed.
class TPriceDialog : public NavigatingDialog {
    Q_OBJECT

public:
    // One numeric field per label.
    TPriceDialog(const QString& caption, const std::vector<QString>& labels, const std::vector<QString>& names,
                 QWidget* parent = nullptr);

    void Initialise(std::vector<double*> values, unsigned char* okFlag);
    grid::TNumberEdit* Field(int i) const { return m_fields.at(static_cast<std::size_t>(i)); }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();

    QString m_caption;
    std::vector<grid::TNumberEdit*> m_fields;
    std::vector<double*> m_values;
    unsigned char* m_okFlag = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class Tfm_BidLineInsert : public TPriceDialog {
    Q_OBJECT

public:
    explicit Tfm_BidLineInsert(QWidget* parent = nullptr);
};

class Tfm_BidFixPrice : public TPriceDialog {
    Q_OBJECT

public:
    explicit Tfm_BidFixPrice(QWidget* parent = nullptr);
};

// The input type dialog (입력형식): 단가 or 재/노/경.
class Tfm_BidInputType : public NavigatingDialog {
    Q_OBJECT

public:
    explicit Tfm_BidInputType(bool single, QWidget* parent = nullptr);
    bool SingleChecked() const;
    QRadioButton* SingleButton() const { return m_single; }
    QRadioButton* SplitButton() const { return m_split; }

private:
    QRadioButton* m_single = nullptr;
    QRadioButton* m_split = nullptr;
};

} // namespace statement
