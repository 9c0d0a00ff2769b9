/*
 * Project-information dialog over the BID.MEM file. The constructor reads the file once and fills
 * one line edit per field, decoding the stored CP949 bytes. It adds a read-only number edit for
 * the bid total and chains the tab order through the fields to the buttons. Save converts each
 * field back to CP949 and stops at the first one that cannot be encoded. Only after
 * SaveProjectInfo succeeds does it keep the values for Saved() and accept. Esc is swallowed at the
 * dialog level, and Enter is swallowed in the amount.
 */
#include "app/TFM_BidJungBo.h"

#include "grid/TNumberEdit.h"
#include "grid/WidgetText.h"
#include "store/MessageSink.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

namespace app {

TFM_BidJungBo::TFM_BidJungBo(const std::string& memPath, QWidget* parent)
    : statement::NavigatingDialog(parent), m_memPath(memPath)
{
    setWindowTitle(QStringLiteral("공사정보"));
    const ProjectInfo info = ReadProjectInfo(memPath);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    layout->addLayout(form);

    // Each entry gives the label, the object name that Save later looks up through Edit, the value
    // read from the file, the length limit, and whether the edit is handed to Navigate.
    struct Field {
        const char* caption;
        const char* name;
        const std::string* value;
        int maxLength;
        bool navigates;
    };
    // value points into info, a local of the constructor, so the pointers are only followed inside
    // the loops below.
    const Field fields[] = {
        {"공 사 명:", "C_EDT_DES", &info.desc, 50, true},   {"관리번호:", "C_EDT_MTNO", &info.mtno, 10, true},
        {"코드번호:", "C_EDT_CDNO", &info.cdno, 10, true},  {"회 사 명:", "C_EDT_COMP", &info.comp, 20, true},
        {"담 당 자:", "C_EDT_Name", &info.name, 30, false}, {"대 표 자:", "C_EDT_CONA", &info.cona, 10, true},
    };
    int row = 0;
    std::vector<QWidget*> order;
    for (const Field& f : fields) {
        auto* edit = new QLineEdit(widgettext::FromCp949(*f.value), this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setMaxLength(f.maxLength);
        // Limits of 30 or more get the wide edit: the description (50) and the contact person (30)
        // are 360 pixels wide, the others 200.
        edit->setMinimumWidth(f.maxLength >= 30 ? 360 : 200);
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, 0);
        form->addWidget(edit, row++, 1, Qt::AlignLeft);
        // Only the contact person's field is left out of Navigate.
        if (f.navigates)
            Navigate({edit});
        order.push_back(edit);
    }

    // 입찰총액: shown grey and not editable, but in the tab order and with the dialog keys.
    m_ipmt = new grid::TNumberEdit(this);
    m_ipmt->setObjectName(QStringLiteral("C_NED_IPMT"));
    // Zero digits with the "%12.0n" format show a whole amount with grouping commas.
    m_ipmt->SetIsComa(true);
    m_ipmt->SetDigits(0);
    m_ipmt->SetMin(-999999999999.0001L);
    m_ipmt->SetMax(999999999999.0L);
    m_ipmt->SetFormatStr(QStringLiteral("%12.0n"));
    m_ipmt->SetValue(info.ipmt);
    m_ipmt->setReadOnly(true);
    // The grey comes from painting the edit's base in the dialog's window colour. Disabling the
    // edit instead would take it out of the focus chain and the tab order.
    QPalette grey = m_ipmt->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_ipmt->setPalette(grey);
    m_ipmt->setMinimumWidth(200);
    form->addWidget(new QLabel(QStringLiteral("입찰총액"), this), row, 0);
    form->addWidget(m_ipmt, row++, 1, Qt::AlignLeft);
    Navigate({m_ipmt});
    order.push_back(m_ipmt);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    form->addWidget(bevel, row++, 0, 1, 2);
    // These two are disabled, so they take no focus and stay out of the tab order. Save still
    // reads them back and writes their unchanged text.
    const Field locked[] = {{"수요기관:", "C_EDT_AUTH", &info.auth, 30, false}, {"연 락 처:", "C_EDT_Tel", &info.tel, 30, false}};
    for (const Field& f : locked) {
        auto* edit = new QLineEdit(widgettext::FromCp949(*f.value), this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setMaxLength(f.maxLength);
        edit->setMinimumWidth(360);
        edit->setEnabled(false);
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, 0);
        form->addWidget(edit, row++, 1, Qt::AlignLeft);
    }

    QPushButton* cancel = nullptr;
    // AddOkCancel returns the two buttons as a pair; only OK is kept as a member, for OkButton().
    std::tie(m_ok, cancel) = AddOkCancel(layout);
    connect(m_ok, &QPushButton::clicked, this, &TFM_BidJungBo::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    order.push_back(m_ok);
    order.push_back(cancel);
    // Chains neighbouring pairs, so n widgets take n-1 calls: description through amount to OK,
    // then cancel.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QLineEdit* TFM_BidJungBo::Edit(const char* objectName) const
{
    return findChild<QLineEdit*>(QString::fromLatin1(objectName));
}

void TFM_BidJungBo::keyPressEvent(QKeyEvent* event)
{
    // Esc is accepted and nothing else happens, so the base dialog never gets it from here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    statement::NavigatingDialog::keyPressEvent(event);
}

bool TFM_BidJungBo::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter aimed at the amount are consumed by returning true. Every other event and
    // watched object goes to the base filter.
    if (watched == m_ipmt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return statement::NavigatingDialog::eventFilter(watched, event);
}

void TFM_BidJungBo::Save()
{
    // A character the code page of BID.MEM cannot hold is refused with its field, instead of the
    // field being saved empty.
    bool stored = true;
    // stored turns false at the first failing field only, so focus and the single message go to
    // that field. Later failures still yield an empty string but report nothing.
    auto field = [this, &stored](const char* name) {
        QLineEdit* edit = Edit(name);
        // The trimmed text is converted; nullopt means some character has no CP949 form.
        std::optional<std::string> bytes = widgettext::ToCp949(edit->text().trimmed());
        if (!bytes && stored) {
            stored = false;
            edit->setFocus();
            store::ReportMessage("\"" + edit->text().toStdString() + "\"에 저장할 수 없는 글자가 있습니다.",
                                 store::kCaptionError, store::MessageIcon::Error);
        }
        return bytes.value_or(std::string());
    };
    // The order of these calls, not the tab order, decides which failing field is reported first.
    ProjectInfo info;
    info.auth = field("C_EDT_AUTH");
    info.cdno = field("C_EDT_CDNO");
    info.comp = field("C_EDT_COMP");
    info.cona = field("C_EDT_CONA");
    info.desc = field("C_EDT_DES");
    // The amount is saved as the edit holds it; the user cannot change it here.
    info.ipmt = m_ipmt->Value();
    info.mtno = field("C_EDT_MTNO");
    info.name = field("C_EDT_Name");
    info.tel = field("C_EDT_Tel");
    if (!stored)
        return;
    if (!SaveProjectInfo(m_memPath, info))
        return; // the message has been shown; the dialog stays open
    // m_saved changes only after the file is written, so Saved() keeps its earlier values when the
    // save fails.
    m_saved = info;
    accept();
}

} // namespace app
