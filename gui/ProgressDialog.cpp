#include "gui/ProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "gui/GuiText.h"
#include "gui/PercentBar.h"
#include "platform/ProgressState.h"

CProgressDlg::CProgressDlg(QWidget* pParent, const QString& text, EProgressMode mode,
                           std::shared_future<void> done)
    : QDialog(pParent), m_mode(mode), m_done(std::move(done)) {
    setWindowTitle(Ui("请稍后"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pText = new QLabel(text, this);
    m_pText->setWordWrap(true);
    m_pBar = new CPercentBar(this);
    m_pCancel = new QPushButton(Ui("取消"), this);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pBar);
    pLayout->addLayout(pButtons);
    setMinimumWidth(360);

    // The command reset the shared values before it started its work; doing it again here
    // could wipe shares a fast worker has already added.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(20);
    connect(m_pTimer, &QTimer::timeout, this, &CProgressDlg::Tick);
    m_pTimer->start();
}

void CProgressDlg::Tick() {
    // Without a future the caller reports percentages itself (and a load has nothing to wait for).
    const bool bWorkEnded = m_done.valid()
                                ? m_done.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                                : m_mode == EProgressMode::Load;
    const int iPercent = Progress().GetPercent();
    if (iPercent >= 0) m_pBar->SetPosition(iPercent);
    const bool bClose = m_mode == EProgressMode::Load ? bWorkEnded : (iPercent >= 100 || bWorkEnded);
    if (bClose) {
        m_pTimer->stop();
        accept();
    }
}

void CProgressDlg::reject() {
    m_pTimer->stop();
    Progress().RequestCancel();
    QDialog::reject();
}
