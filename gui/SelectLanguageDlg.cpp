/*
 * Offers a list of items in a small dialog and reports the chosen index, which refers to the
 * caller's own list because the items are added in the order given.
 */
#include "gui/SelectLanguageDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/GuiText.h"

CSelectLanguageDlg::CSelectLanguageDlg(const QString& label, const QStringList& items, QWidget* pParent)
    : QDialog(pParent) {
    setWindowTitle(QString());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_pList = new QComboBox(this);
    m_pList->addItems(items);
    m_pList->setMinimumWidth(240);
    m_pOk = new QPushButton(Ui("确定"), this);
    m_pOk->setDefault(true);
    // With nothing to choose, the dialog can only be closed without an answer, so ChosenIndex
    // gives -1.
    m_pOk->setEnabled(!items.isEmpty());
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(label, this));
    pLayout->addWidget(m_pList);
    pLayout->addLayout(pButtons);
}

int CSelectLanguageDlg::ChosenIndex() const {
    return result() == QDialog::Accepted ? m_pList->currentIndex() : -1;
}
