/*
 * Builds a three-tab settings dialog from a table of titles and field functions, and decides when
 * the pages write. Leaving a tab writes the page being left, the apply button writes all three,
 * and the restore button resets the store without writing a page. The last shown index is kept
 * here because the tab signal names only the new tab.
 */
#include "gui/OptionsDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/GuiText.h"
#include "gui/SettingsPage.h"

namespace {

struct CPageTab {
    const char* szTitle;
    std::span<const CPageField> (*fields)();
};
const CPageTab kPageTabs[] = {
    {"最大限制", LimitFields},
    {"检查选项", CheckOptionFields},
    {"系统设置", SystemFields},
};

}  // namespace

COptionsDialog::COptionsDialog(const CSettingsStore& settings, QWidget* pParent)
    : QDialog(pParent), m_settings(settings) {
    setWindowTitle(Ui("设置参数"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pTabs = new QTabWidget(this);
    for (int i = 0; i < 3; ++i) {
        m_pPages[i] = new CSettingsPage(m_settings, kPageTabs[i].fields(), m_pTabs);
        m_pTabs->addTab(m_pPages[i], Ui(kPageTabs[i].szTitle));
    }
    m_pTabs->setCurrentIndex(0);
    // Connected only after the tabs exist, since adding the first tab already changes the current
    // index and would call OnTabChanged half way through the building.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &COptionsDialog::OnTabChanged);

    m_pApply = new QPushButton(Ui("应用"), this);
    m_pRestore = new QPushButton(Ui("恢复默认"), this);
    m_pApply->setDefault(true);
    connect(m_pApply, &QPushButton::clicked, this, &COptionsDialog::OnApply);
    connect(m_pRestore, &QPushButton::clicked, this, &COptionsDialog::OnRestoreDefaults);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pApply);
    pButtons->addWidget(m_pRestore);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addLayout(pButtons);
    resize(380, 320);
}

CSettingsPage* COptionsDialog::Page(int iIndex) const {
    return iIndex >= 0 && iIndex < 3 ? m_pPages[iIndex] : nullptr;
}

void COptionsDialog::OnTabChanged(int iIndex) {
    // The page the user left keeps what it shows; the new page reads the file as it shows.
    if (CSettingsPage* pLeft = Page(m_iShownPage)) pLeft->WriteToSettings();
    // Until here m_iShownPage names the page being left: going from tab 0 to tab 2 writes page 0,
    // then stores 2.
    m_iShownPage = iIndex;
}

void COptionsDialog::OnApply() {
    for (CSettingsPage* pPage : m_pPages) pPage->WriteToSettings();
    accept();
}

void COptionsDialog::OnRestoreDefaults() {
    m_settings.RestoreDefaults();
    accept();
}
