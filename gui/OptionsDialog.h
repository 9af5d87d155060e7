#pragma once
// The dialog "设置参数": the tabs "最大限制", "检查选项" and "系统设置". A page writes its
// controls when the user leaves it for another tab; "应用" writes all three and closes;
// "恢复默认" deletes the settings file and closes; closing otherwise writes nothing more.

#include <QDialog>

#include "app/SettingsStore.h"

class QPushButton;
class QTabWidget;
class CSettingsPage;

class COptionsDialog : public QDialog {
    Q_OBJECT
  public:
    COptionsDialog(const CSettingsStore& settings, QWidget* pParent = nullptr);

    QTabWidget* Tabs() const { return m_pTabs; }
    CSettingsPage* Page(int iIndex) const;  // 0 limits, 1 check options, 2 system settings
    QPushButton* ApplyButton() const { return m_pApply; }
    QPushButton* RestoreButton() const { return m_pRestore; }

  private:
    void OnTabChanged(int iIndex);
    void OnApply();
    void OnRestoreDefaults();

    const CSettingsStore& m_settings;
    QTabWidget* m_pTabs = nullptr;
    CSettingsPage* m_pPages[3] = {};
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pRestore = nullptr;
    int m_iShownPage = 0;
};
