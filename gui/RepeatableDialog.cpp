/*
 * Waits in a local event loop that done() ends, instead of QDialog::exec(), so an accepted answer
 * can return without hiding the dialog.
 */
#include "gui/RepeatableDialog.h"

#include <QEventLoop>
#include <QPointer>

CRepeatableDialog::~CRepeatableDialog() {
    if (m_pLoop) m_pLoop->exit(QDialog::Rejected);
}

bool CRepeatableDialog::WaitForAnswer() {
    if (!isVisible()) {
        setWindowModality(Qt::ApplicationModal);
        show();
    }
    raise();
    activateWindow();
    QEventLoop loop;
    m_pLoop = &loop;
    const QPointer<CRepeatableDialog> guard(this);
    const int iResult = loop.exec(QEventLoop::DialogExec);
    // The dialog may be deleted during the wait; m_pLoop is touched only if it still exists.
    if (guard) m_pLoop = nullptr;
    return iResult == QDialog::Accepted;
}

void CRepeatableDialog::done(int iResult) {
    QEventLoop* pLoop = m_pLoop;
    if (pLoop && iResult == QDialog::Accepted) {
        setResult(iResult);  // stays on screen for what the caller makes of the answer
    } else {
        QDialog::done(iResult);
    }
    if (pLoop) pLoop->exit(iResult);
}
