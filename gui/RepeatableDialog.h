#pragma once
// A dialog whose answer the caller may refuse. Waited for with WaitForAnswer, "确定" hands the
// answer back and leaves the dialog on screen, so that the refusal shows over it and the dialog
// is asked again as the user left it; "取消", Escape or closing the window hide it. Run with
// exec() it is an ordinary dialog.

#include <QDialog>

class QEventLoop;

class CRepeatableDialog : public QDialog {
    Q_OBJECT
  public:
    using QDialog::QDialog;
    ~CRepeatableDialog() override;

    // Shows the dialog, modal, unless it is on screen already, and waits: true for OK with the
    // dialog still showing, false for Cancel with the dialog hidden.
    bool WaitForAnswer();

    void done(int iResult) override;

  private:
    QEventLoop* m_pLoop = nullptr;  // while WaitForAnswer waits
};
