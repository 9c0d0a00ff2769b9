/*
 * Dialog that chooses where a submission goes: drive A, drive B, or a folder picked through
 * askFolder. Confirm records the choice in m_drive or m_folder, sets m_confirmed and accepts.
 * Cancel clears m_confirmed and rejects.
 */
#include "app/TFm_BidDisk.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

TFm_BidDisk::TFm_BidDisk(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("제출디스켓 만들기"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(new QLabel(QStringLiteral("포맷된 플로피 디스크를 드라이브에 삽입한 후\n  \n해당  드라이브를 선택하세요!"), panel));
    m_a = new QRadioButton(QStringLiteral("A 드라이브"), panel);
    m_b = new QRadioButton(QStringLiteral("B 드라이브"), panel);
    m_other = new QRadioButton(QStringLiteral("다른 위치…"), panel);
    // A starts checked, so OK with no other choice gives drive A.
    m_a->setChecked(true);
    inner->addWidget(m_a);
    inner->addWidget(m_b);
    inner->addWidget(m_other);
    layout->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFm_BidDisk::Confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_confirmed = false;
        reject();
    });
    // startDirectory is read when the lambda runs, not now, so the caller can set it after
    // construction.
    askFolder = [this] { return QFileDialog::getExistingDirectory(this, QStringLiteral("제출할 위치"), startDirectory); };
}

void TFm_BidDisk::Confirm()
{
    if (m_other->isChecked()) {
        // A cancelled picker returns an empty string; the dialog is then not accepted, so the user
        // can choose again or cancel.
        m_folder = askFolder ? askFolder() : QString();
        if (m_folder.isEmpty())
            return; // no folder chosen: the dialog stays
        // An empty Drive() is how callers tell a folder choice from a drive letter.
        m_drive.clear();
    } else {
        m_drive = m_a->isChecked() ? QStringLiteral("A") : QStringLiteral("B");
    }
    m_confirmed = true;
    accept();
}

} // namespace app
