/*
 * Implements the progress protocol's window hooks with a TFm_Progress held in a QPointer. The
 * pointer turns null if the form is destroyed elsewhere, so Update and CloseWindow can test it.
 */
#include "app/ProgressWindow.h"

#include <QCoreApplication>

namespace app {

ProgressWindow::~ProgressWindow()
{
    delete m_form;
}

bool ProgressWindow::OpenWindow()
{
    delete m_form;
    m_form = new TFm_Progress;
    m_form->CenterOnScreen();
    m_form->show();
    return m_form->isVisible();
}

bool ProgressWindow::CloseWindow()
{
    if (!m_form)
        return true;
    // A refused close keeps the form and reports failure to the protocol.
    if (!m_form->close())
        return false;
    delete m_form;
    return true;
}

void ProgressWindow::Update()
{
    if (m_form)
        m_form->ShowState(Gauge(), QString::fromStdString(Heading()));
}

void ProgressWindow::ProcessPendingEvents()
{
    QCoreApplication::processEvents();
}

} // namespace app
