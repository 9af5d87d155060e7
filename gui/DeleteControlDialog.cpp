/*
 * Lets the user pick a window and one of its controls. The constructor copies the request's
 * windows, fills both lists from the earlier answer, then refills the control list at each change
 * of window. Answer returns plain indices into those lists, -1 meaning no selection, so they make
 * sense just against the same request.
 */
#include "gui/DeleteControlDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ControlDialogParts.h"
#include "gui/GuiText.h"

CDeleteControlDialog::CDeleteControlDialog(const CDeleteControlRequest& request, QWidget* pParent)
    : CRepeatableDialog(pParent), m_lstWindows(request.lstWindows) {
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
    // An index past the end becomes -1, which FillControls below turns into an empty control list.
    m_pWindow->setCurrentIndex(answer.iWindow < m_pWindow->count() ? answer.iWindow : -1);
    FillControls(m_pWindow->currentIndex(), answer.iControl);
    // Connected after the first fill, which restores the earlier control. From here on a new
    // window starts at its first control, since an index from the previous window would point at
    // an unrelated one.
    connect(m_pWindow, &QComboBox::currentIndexChanged, this,
            [this](int iWindow) { FillControls(iWindow, 0); });

    QHBoxLayout* pButtons = MakeOkCancelRow(this, m_pOk, m_pCancel);

    auto* pFields = new QGridLayout;
    pFields->addWidget(new QLabel(Ui("窗口:"), this), 0, 0);
    pFields->addWidget(m_pWindow, 0, 1);
    pFields->addWidget(new QLabel(Ui("控件:"), this), 1, 0);
    pFields->addWidget(m_pControl, 1, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pFields);
    pLayout->addLayout(pButtons);
}

CControlChoice CDeleteControlDialog::Answer() const {
    return {m_pWindow->currentIndex(), m_pControl->currentIndex()};
}

void CDeleteControlDialog::FillControls(int iWindow, int iControl) {
    FillWindowControls(m_pControl, m_lstWindows, iWindow, iControl);
}
