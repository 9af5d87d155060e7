/*
 * Holds the list filling and button row shared by the control dialogs; the caller keeps the window
 * data and places the returned row in its layout.
 */
#include "gui/ControlDialogParts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "gui/GuiText.h"
#include "tools/ControlEditing.h"

void FillWindowControls(QComboBox* pList, const std::vector<CWindowChoice>& lstWindows, int iWindow,
                        int iSelected) {
    pList->clear();
    if (iWindow < 0 || iWindow >= static_cast<int>(lstWindows.size())) return;
    for (const std::string& szControl : lstWindows[iWindow].lstControls) pList->addItem(FromGbk(szControl));
    // A combo box selects its first item by itself when filled, so the index is set even for no
    // selection. With 3 controls, 2 stays 2 while 3 becomes -1; a negative index also clears the
    // selection.
    pList->setCurrentIndex(iSelected < pList->count() ? iSelected : -1);
}

QHBoxLayout* MakeOkCancelRow(QDialog* pDialog, QPushButton*& pOk, QPushButton*& pCancel) {
    pOk = new QPushButton(Ui("确定"), pDialog);
    pOk->setDefault(true);
    pCancel = new QPushButton(Ui("取消"), pDialog);
    QObject::connect(pOk, &QPushButton::clicked, pDialog, &QDialog::accept);
    QObject::connect(pCancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    return pButtons;
}
