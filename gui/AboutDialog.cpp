#include "gui/AboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/GuiText.h"
#include "gui/StatusImages.h"

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(Ui("关于 Tolvaquist"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* pVersion = new QLabel(Ui("Tolvaquist 1.0 版"), this);
    auto* pLine = new QLabel(Ui("配置文件检查与翻译工具"), this);
    auto* pOk = new QPushButton(Ui("确定"), this);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pIcon, 0, 0, 2, 1, Qt::AlignTop);
    pLayout->addWidget(pVersion, 0, 1);
    pLayout->addWidget(pLine, 1, 1);
    pLayout->addWidget(pOk, 0, 2);
    pLayout->setColumnStretch(1, 1);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}
