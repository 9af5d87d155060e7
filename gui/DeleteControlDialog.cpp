#include "gui/DeleteControlDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/GuiText.h"

CDeleteControlDialog::CDeleteControlDialog(const CDeleteControlRequest& request, QWidget* pParent)
    : QDialog(pParent), m_lstWindows(request.lstWindows) {
    setWindowTitle(Ui("删除控件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pWindow = new QComboBox(this);
    m_pControl = new QComboBox(this);
    for (QComboBox* pList : {m_pWindow, m_pControl}) {
        pList->setMinimumWidth(220);
        pList->setMaxVisibleItems(20);
    }
    for (const CWindowChoice& window : m_lstWindows) m_pWindow->addItem(FromGbk(window.szName));
    const CControlChoice& answer = request.answer;
    m_pWindow->setCurrentIndex(answer.iWindow < m_pWindow->count() ? answer.iWindow : -1);
    FillControls(m_pWindow->currentIndex(), answer.iControl);
    connect(m_pWindow, &QComboBox::currentIndexChanged, this,
            [this](int iWindow) { FillControls(iWindow, 0); });

    m_pOk = new QPushButton(Ui("确定"), this);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(Ui("取消"), this);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pFields = new QGridLayout;
    pFields->addWidget(new QLabel(Ui("窗口:"), this), 0, 0);
    pFields->addWidget(m_pWindow, 0, 1);
    pFields->addWidget(new QLabel(Ui("控件:"), this), 1, 0);
    pFields->addWidget(m_pControl, 1, 1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pFields);
    pLayout->addLayout(pButtons);
}

CControlChoice CDeleteControlDialog::Answer() const {
    return {m_pWindow->currentIndex(), m_pControl->currentIndex()};
}

void CDeleteControlDialog::FillControls(int iWindow, int iControl) {
    m_pControl->clear();
    if (iWindow < 0 || iWindow >= static_cast<int>(m_lstWindows.size())) return;
    for (const std::string& szControl : m_lstWindows[iWindow].lstControls)
        m_pControl->addItem(FromGbk(szControl));
    m_pControl->setCurrentIndex(iControl < m_pControl->count() ? iControl : -1);
}
