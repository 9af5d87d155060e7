#pragma once
// The main window on screen: the path field with "..." and "开始检查", the group "检查结果"
// with the result list, the structure tree in the same place, the menu bar and the right-click
// menu, the tray icon, dropped files. It shows what CMainWindow does and forwards every command
// to it; only the settings dialogs, skin, the help window, About and exit are its own.

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/MainWindow.h"
#include "gui/MenuTable.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTreeWidget;
class CHelpWindow;
class CMenuTip;
class CQtFrontEnd;
class CResultList;

class CQtMainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit CQtMainWindow(CSettingsStore settings, QWidget* pParent = nullptr);
    ~CQtMainWindow() override;

    // Every menu item and button ends here. A command that is not available, or any command
    // while another one runs, does nothing.
    void RunCommand(int iCommandId);
    static bool IsCommandAvailable(int iCommandId);
    // Files dropped on the window (or named on the command line).
    void DropFiles(const QStringList& paths);

    // The arguments a restart after a skin change passes to the new instance.
    void SetRestartArguments(const QStringList& arguments) { m_restartArguments = arguments; }

    CMainWindow& Core() { return *m_pCore; }
    CQtFrontEnd& FrontEnd() { return *m_pFrontEnd; }
    CResultList* ResultList() const { return m_pList; }
    QTreeWidget* StructureTree() const { return m_pTree; }
    QComboBox* TreeCodePageChoice() const { return m_pTreeCodePage; }
    QLineEdit* PathField() const { return m_pPath; }
    QPushButton* ChooseButton() const { return m_pChoose; }
    QPushButton* StartButton() const { return m_pStart; }
    QMenu* MenuOf(EMenu menu) const;  // the menu bar's menus and the right-click menu
    CMenuTip* MenuTip() const { return m_pMenuTip; }
    CHelpWindow* HelpWindow() const { return m_pHelp; }  // null until help was asked for

  protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

  private:
    struct CGuiCommand {
        int iId;
        void (CQtMainWindow::*run)();
    };
    static std::span<const CGuiCommand> GuiCommands();

    void BuildControls();
    void BuildMenus();
    // Runs one command at a time; a close asked for meanwhile happens after it.
    template <class F>
    void RunGuarded(F&& f);
    void ShowResultList();
    void ShowDetail(int iRow);

    void OnExit();
    void OnOptions();
    void OnExcelSettings();
    void OnSkin();
    void OnHelp();
    void OnAbout();

    void HideInTray();
    void RestoreFromTray();

    std::unique_ptr<CQtFrontEnd> m_pFrontEnd;
    std::unique_ptr<CMainWindow> m_pCore;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pChoose = nullptr;
    QPushButton* m_pStart = nullptr;
    QGroupBox* m_pResultGroup = nullptr;
    CResultList* m_pList = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QWidget* m_pTreePanel = nullptr;
    QComboBox* m_pTreeCodePage = nullptr;
    std::map<EMenu, QMenu*> m_menus;
    CMenuTip* m_pMenuTip = nullptr;
    CHelpWindow* m_pHelp = nullptr;
    QSystemTrayIcon* m_pTray = nullptr;
    QStringList m_restartArguments;
    bool m_bCommandRunning = false;
    bool m_bCloseRequested = false;
    bool m_bRestart = false;
};
