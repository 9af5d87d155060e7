#pragma once
// The modal progress dialog: a text line, the percentage bar and "取消". It looks at the shared
// progress values every 20 ms and closes by itself when the work is done: in load mode when the
// loading has ended, in the other modes when counter / worker count reaches 100 (or the work
// has ended, so that a worker that failed early can never keep it open).

#include <QDialog>
#include <future>

#include "app/FrontEnd.h"

class QLabel;
class QPushButton;
class QTimer;
class CPercentBar;

class CProgressDlg : public QDialog {
    Q_OBJECT
  public:
    CProgressDlg(QWidget* pParent, const QString& text, EProgressMode mode, std::shared_future<void> done);

    // Accepted when the work finished, rejected when the user cancelled.
    CPercentBar* Bar() const { return m_pBar; }
    QPushButton* CancelButton() const { return m_pCancel; }

  public slots:
    // "取消", Escape and the close button: ask the work to stop and close at once.
    void reject() override;

  private:
    void Tick();

    EProgressMode m_mode;
    std::shared_future<void> m_done;
    QLabel* m_pText = nullptr;
    CPercentBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    QTimer* m_pTimer = nullptr;
};
