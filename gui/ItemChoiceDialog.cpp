/*
 * Offers a list of items and reports the chosen position through ChosenIndex, which is meant to be
 * asked after the dialog has closed.
 */
#include "gui/ItemChoiceDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/GuiText.h"

CItemChoiceDialog::CItemChoiceDialog(const QString& title, const QStringList& items, QWidget* pParent)
    : QDialog(pParent) {
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_pList = new QComboBox(this);
    m_pList->addItems(items);
    m_pList->setMinimumWidth(240);
    m_pOk = new QPushButton(Ui("确定"), this);
    m_pOk->setDefault(true);
    // With no items there is nothing to confirm, so the dialog can then just be dismissed.
    m_pOk->setEnabled(!items.isEmpty());
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList);
    pLayout->addLayout(pButtons);
}

int CItemChoiceDialog::ChosenIndex() const {
    // The list preselects its first item, so its index alone would report 0 for a dismissed
    // dialog.
    return result() == QDialog::Accepted ? m_pList->currentIndex() : -1;
}
