#pragma once

#include "app/TFm_Progress.h"
#include "app/model/ProgressProtocol.h"

#include <QPointer>

namespace app {

// The progress protocol on the progress window: ProgressStart creates and shows a TFm_Progress
// when none is shown, ProgressEnd closes and frees it, and every call lets pending events through
// so the windows repaint during a long pass.
class ProgressWindow : public ProgressProtocol {
public:
    ProgressWindow() = default;
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The window while it is shown, else nullptr.
    TFm_Progress* Form() const { return m_form; }

protected:
    bool OpenWindow() override;
    bool CloseWindow() override;
    void Update() override;
    void ProcessPendingEvents() override;

private:
    QPointer<TFm_Progress> m_form;
};

} // namespace app
