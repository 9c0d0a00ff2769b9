#pragma once

#include "app/model/ProjectInfo.h"
#include "statement/ui/PriceDialogs.h"

#include <string>

class QLineEdit;
class QPushButton;

namespace grid {
class TNumberEdit;
}

namespace app {

// The project information dialog (공사정보): the company's own entries are edited, the authority's
// are shown locked; 확인 rewrites the whole BID.MEM.
class TFM_BidJungBo : public statement::NavigatingDialog {
    Q_OBJECT

public:
    TFM_BidJungBo(const std::string& memPath, QWidget* parent = nullptr);

    // The values after a successful save (CP949), for the main window's header.
    const ProjectInfo& Saved() const { return m_saved; }

    QLineEdit* Edit(const char* objectName) const;
    grid::TNumberEdit* Amount() const { return m_ipmt; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    // Esc closes only through the fields that take the dialog keys.
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in the amount does nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();

    std::string m_memPath;
    ProjectInfo m_saved;
    grid::TNumberEdit* m_ipmt = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace app
