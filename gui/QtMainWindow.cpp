/*
 * Builds the window's widgets and menus and routes what the user does into the core. Commands from
 * buttons, menus, drops and the tray menu pass through RunGuarded, which lets one run at a time
 * and repeats a close that arrived meanwhile. RunCommand either calls a handler of the window
 * itself or brings back the result list and hands the id to CMainWindow. Construction order
 * matters: the front end takes pointers to the finished controls, the core takes the front end,
 * and the menu tip takes the core's settings.
 */
#include "gui/QtMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CommandIds.h"
#include "gui/AboutDialog.h"
#include "gui/AppSetup.h"
#include "gui/ExcelSettingsDialog.h"
#include "gui/GuiText.h"
#include "gui/HelpWindow.h"
#include "gui/MenuTip.h"
#include "gui/OptionsDialog.h"
#include "gui/QtFrontEnd.h"
#include "gui/ResultList.h"
#include "gui/StatusImages.h"
#include "platform/ProgramText.h"
#include "tools/LanguageFileCodePage.h"

namespace {

// The path field keeps what the settings file can hold.
constexpr int kMaxPathText = 259;

// A drag without URLs gives an empty list, which both drag handlers read as nothing to take. Web
// links among the URLs are skipped.
QStringList LocalFilesOf(const QMimeData* pMime) {
    QStringList paths;
    if (!pMime || !pMime->hasUrls()) return paths;
    for (const QUrl& url : pMime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

}  // namespace

// Pairs each command the window handles itself with its member function. RunCommand and
// IsCommandAvailable both search this table, so an entry here makes a command runnable and enables
// its menu item. The table is static, so the returned span stays valid after the call.
std::span<const CQtMainWindow::CGuiCommand> CQtMainWindow::GuiCommands() {
    static const CGuiCommand kCommands[] = {
        {kCmdExit, &CQtMainWindow::OnExit},
        {kCmdOptions, &CQtMainWindow::OnOptions},
        {kCmdExcelSettings, &CQtMainWindow::OnExcelSettings},
        {kCmdSkin, &CQtMainWindow::OnSkin},
        {kCmdHelp, &CQtMainWindow::OnHelp},
        {kCmdAbout, &CQtMainWindow::OnAbout},
    };
    return kCommands;
}

bool CQtMainWindow::IsCommandAvailable(int iCommandId) {
    for (const CGuiCommand& command : GuiCommands())
        if (command.iId == iCommandId) return true;
    return CMainWindow::HasCommand(iCommandId);
}

CQtMainWindow::CQtMainWindow(CSettingsStore settings, QWidget* pParent) : QMainWindow(pParent) {
    setWindowTitle(QStringLiteral("Tolvaquist"));
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    BuildControls();
    m_pFrontEnd = std::make_unique<CQtFrontEnd>(CQtFrontEnd::CControls{
        this, m_pList, m_pPath, m_pStart, m_pResultGroup, m_pTree, m_pTreePanel, m_pTreeCodePage});
    m_pCore = std::make_unique<CMainWindow>(*m_pFrontEnd, std::move(settings));
    m_pMenuTip = new CMenuTip(m_pCore->Settings(), this);
    // Attaches every menu to m_pMenuTip, so the tip has to exist by now.
    BuildMenus();
    // The size comes before the move, because the centring uses rect().
    resize(760, 480);
    // Placed before it shows, centred on the screen as a window manager would put it: a message
    // box of the start-up centres on where the window is, not on where it would be a moment later.
    move(screen()->availableGeometry().center() - rect().center());
}

CQtMainWindow::~CQtMainWindow() {
    // The core waits for its workers and may still report through the front end.
    m_pCore.reset();
    // The front end holds pointers to child widgets. These are still alive here, since QWidget's
    // destructor deletes them only after this body has run.
    m_pFrontEnd.reset();
}

void CQtMainWindow::BuildControls() {
    auto* pCentral = new QWidget(this);
    auto* pPathLabel = new QLabel(Ui("待检查Cfg文件路径："), pCentral);
    m_pPath = new QLineEdit(pCentral);
    m_pPath->setMaxLength(kMaxPathText);
    m_pChoose = new QPushButton(QStringLiteral("..."), pCentral);
    // Room for four dots in the current font plus 16 pixels, so the three-dot caption fits
    // whatever the font.
    m_pChoose->setFixedWidth(m_pChoose->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    m_pStart = new QPushButton(Ui("开始检查"), pCentral);
    // The lambdas connected in this method reach m_pCore only when a signal fires, so they can be
    // set up here although the constructor creates the core afterwards.
    connect(m_pChoose, &QPushButton::clicked, this, [this] { RunCommand(kCmdChooseFile); });
    connect(m_pStart, &QPushButton::clicked, this, [this] { RunCommand(kCmdStartCheck); });
    // Enter in the path field takes its text as the remembered paths and goes no further.
    connect(m_pPath, &QLineEdit::returnPressed, this,
            [this] { m_pCore->OnPathEnter(ToPath(m_pPath->text())); });

    m_pResultGroup = new QGroupBox(Ui("检查结果"), pCentral);
    m_pList = new CResultList(m_pResultGroup);
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int iRow, int) { ShowDetail(iRow); });
    auto* pGroupLayout = new QVBoxLayout(m_pResultGroup);
    pGroupLayout->addWidget(m_pList);

    // The tree, and above it the code page its file's texts are read in (a language file's own).
    m_pTreePanel = new QWidget(pCentral);
    m_pTree = new QTreeWidget(m_pTreePanel);
    m_pTree->setHeaderHidden(true);
    QPalette treePalette = m_pTree->palette();
    treePalette.setColor(QPalette::Text, QColor(127, 0, 0));
    m_pTree->setPalette(treePalette);
    m_pTreeCodePage = new QComboBox(m_pTreePanel);
    for (const CDisplayCodePage& codePage : DisplayCodePages())
        m_pTreeCodePage->addItem(QString::fromUtf8(codePage.szLabel), codePage.iCodePage);
    // activated fires for the user's choice only, so setting the index from code does not reach
    // the core. The call is guarded but does not go through RunCommand, which would switch from
    // the tree back to the result list.
    connect(m_pTreeCodePage, &QComboBox::activated, this, [this](int iIndex) {
        const int iCodePage = m_pTreeCodePage->itemData(iIndex).toInt();
        RunGuarded([&] { m_pCore->SetTreeCodePage(iCodePage); });
    });
    auto* pCodePageRow = new QHBoxLayout;
    pCodePageRow->addWidget(new QLabel(Ui("文字编码："), m_pTreePanel));
    pCodePageRow->addWidget(m_pTreeCodePage);
    pCodePageRow->addStretch(1);
    auto* pTreeLayout = new QVBoxLayout(m_pTreePanel);
    pTreeLayout->setContentsMargins(0, 0, 0, 0);
    pTreeLayout->addLayout(pCodePageRow);
    pTreeLayout->addWidget(m_pTree, 1);
    m_pTreePanel->hide();

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pPathLabel);
    pTop->addWidget(m_pPath, 1);
    pTop->addWidget(m_pChoose);
    pTop->addWidget(m_pStart);
    auto* pLayout = new QVBoxLayout(pCentral);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pResultGroup, 1);
    // Shares the place of the result group: both have stretch 1, and hiding one gives its space to
    // the other.
    pLayout->addWidget(m_pTreePanel, 1);
    setCentralWidget(pCentral);
}

void CQtMainWindow::BuildMenus() {
    for (const CMenuTitle& title : MenuBarTitles())
        m_menus[title.menu] = menuBar()->addMenu(Ui(title.szTitle));
    // Not part of the menu bar, but kept in the same map so that the loops below attach its tip
    // and fill it like the others.
    m_menus[EMenu::Context] = new QMenu(this);
    // The menu tip shows the commands' tips and the note on those not available, beside the
    // item; Qt's own tooltip would cover the item at the mouse.
    for (const auto& [menu, pMenu] : m_menus) m_pMenuTip->Attach(pMenu);
    for (const CMenuItem& item : MenuItems()) {
        // Every menu named by an item must already be in the map: operator[] would insert a null
        // pointer for a missing one, and the next calls would use it.
        QMenu* pMenu = m_menus[item.menu];
        if (item.bSeparatorBefore) pMenu->addSeparator();
        QAction* pAction = pMenu->addAction(Ui(item.szText));
        pAction->setData(item.iCommandId);
        if (!IsCommandAvailable(item.iCommandId)) {
            pAction->setEnabled(false);
            pAction->setToolTip(Ui(kTipNotAvailable));
        }
        const int iCommandId = item.iCommandId;
        connect(pAction, &QAction::triggered, this, [this, iCommandId] { RunCommand(iCommandId); });
    }
}

// Looks up with find, so asking for an unknown menu returns null and leaves the map unchanged.
QMenu* CQtMainWindow::MenuOf(EMenu menu) const {
    auto it = m_menus.find(menu);
    return it == m_menus.end() ? nullptr : it->second;
}

// Work that arrives while a command runs is dropped, not queued. This can happen because a
// dialog's event loop still delivers clicks and drops while f is on the stack. EndCommand is
// called with the flag still set, so whatever arrives during it is refused as well.
template <class F>
void CQtMainWindow::RunGuarded(F&& f) {
    if (m_bCommandRunning) return;
    m_bCommandRunning = true;
    f();
    m_pFrontEnd->EndCommand();
    m_bCommandRunning = false;
    // Must follow the clearing of m_bCommandRunning, or closeEvent would merely note the request
    // again and the window would stay open.
    if (m_bCloseRequested) {
        m_bCloseRequested = false;
        close();
    }
}

void CQtMainWindow::RunCommand(int iCommandId) {
    for (const CGuiCommand& command : GuiCommands()) {
        if (command.iId != iCommandId) continue;
        RunGuarded([&] { (this->*command.run)(); });
        return;
    }
    if (!IsCommandAvailable(iCommandId)) return;
    RunGuarded([&] {
        // Only commands of the core bring the result list back; the window's own, such as Help or
        // About, returned above and leave a shown tree in place.
        ShowResultList();
        m_pFrontEnd->FinishAbandonedWork();
        m_pCore->ExecuteCommand(iCommandId);
    });
}

// Takes the same steps as a core command in RunCommand, but passes paths instead of an id. A drop
// during a running command is discarded whole.
void CQtMainWindow::DropFiles(const QStringList& paths) {
    std::vector<std::string> lstPaths;
    for (const QString& path : paths) lstPaths.push_back(ToPath(path));
    RunGuarded([&] {
        ShowResultList();
        m_pFrontEnd->FinishAbandonedWork();
        m_pCore->OnDropFiles(lstPaths);
    });
}

void CQtMainWindow::ShowResultList() {
    m_pTreePanel->hide();
    m_pResultGroup->show();
}

// The table's row number is used directly as index into the core's rows, so the list has to keep
// the core's order; sorting the table would show the wrong detail. Rows without detail text open
// no box.
void CQtMainWindow::ShowDetail(int iRow) {
    const std::string szText = m_pCore->DetailTextOfRow(iRow);
    if (szText.empty()) return;
    m_pFrontEnd->ShowMessage(szText, m_pCore->GetRows()[iRow].szItem, EMessageIcon::Information,
                             EMessageButtons::Ok);
}

// Runs inside RunGuarded, so closeEvent ignores this close() and sets m_bCloseRequested. The
// window really closes when RunGuarded repeats the call after the command. OnSkin leaves the same
// way.
void CQtMainWindow::OnExit() {
    close();
}

void CQtMainWindow::OnOptions() {
    COptionsDialog dialog(m_pCore->Settings(), this);
    // exec() returns only when the dialog is closed. The guard stays taken until then, so other
    // commands are refused meanwhile.
    dialog.exec();
}

void CQtMainWindow::OnExcelSettings() {
    CExcelSettingsDialog dialog(m_pCore->Settings(), *m_pFrontEnd, this);
    dialog.exec();
}

void CQtMainWindow::OnSkin() {
    CFileDialogRequest request;
    request.szTitle = GbkText("请选择皮肤文件!");
    request.szFilter = "skin file(*.ssk)|*.ssk||";
    request.szInitialName = "*.ssk";
    const std::vector<std::string> chosen = m_pFrontEnd->ChooseFiles(request);
    // Without a chosen file the stored skin stays as it is and no restart follows.
    if (chosen.empty() || chosen.front().empty()) return;
    m_pCore->Settings().WriteString(EStringSetting::SkinPath, chosen.front());
    // The skin is loaded at start: a fresh instance takes over once this one has closed.
    m_bRestart = true;
    close();
}

void CQtMainWindow::OnHelp() {
    const QString path = HelpDocumentPath();
    // Tested on every call, even when the help window already exists, so a document that has gone
    // since gives the message.
    if (!QFileInfo::exists(path)) {
        m_pFrontEnd->ShowMessage(ToGbk(Ui("帮助文档") + QDir::toNativeSeparators(path) + Ui("不存在!")), "",
                                 EMessageIcon::Exclamation, EMessageButtons::Ok);
        return;
    }
    if (!m_pHelp) {
        m_pHelp = new CHelpWindow(path, this);
        connect(m_pHelp, &CHelpWindow::OpenInBrowser, this,
                [this](const QString& document) { m_pFrontEnd->OpenFolder(ToPath(document)); });
        // First shown over the main window, within the screen; later where the user left it.
        const QRect area = screen()->availableGeometry();
        // Limiting the size to the screen keeps the upper bound of each std::clamp below from
        // falling under its lower bound, which would be undefined behaviour.
        QRect place(QPoint(), m_pHelp->size().boundedTo(area.size()));
        place.moveCenter(frameGeometry().center());
        // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window
        // 800 wide can start at 1919 + 1 - 800 = 1120 at most.
        place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
        place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
        m_pHelp->move(place.topLeft());
    }
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
}

void CQtMainWindow::OnAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

void CQtMainWindow::closeEvent(QCloseEvent* pEvent) {
    if (m_bCommandRunning) {
        m_bCloseRequested = true;
        pEvent->ignore();
        return;
    }
    // Read before the tray icon is hidden further down, since isVisible() would be false after
    // that.
    const bool bInTray = m_pTray && m_pTray->isVisible() && isHidden();
    m_pFrontEnd->FinishAbandonedWork();
    m_pCore->OnClose();
    // What the field shows now, typed by the user or not, is what the next start remembers.
    m_pCore->Settings().WriteString(EStringSetting::CfgFilePath, ToPath(m_pPath->text().left(kMaxPathText)));
    // Comes after OnClose and the settings writes, so that the new instance starts from what this
    // one has stored.
    if (m_bRestart) m_pFrontEnd->StartProgramAgain(m_restartArguments);
    if (m_pTray) m_pTray->hide();
    pEvent->accept();
    // Closing a window that is hidden in the notification area is not the last window going
    // away as far as the application is concerned, so it ends the program itself.
    if (bInTray) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// The state change also arrives on restoring, so isMinimized() is tested too. The zero timer puts
// off hiding until this event has been handled.
void CQtMainWindow::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    // Minimising puts the program into the notification area where there is one.
    if (pEvent->type() == QEvent::WindowStateChange && isMinimized() &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &CQtMainWindow::HideInTray);
}

void CQtMainWindow::HideInTray() {
    if (!m_pTray) {
        m_pTray = new QSystemTrayIcon(ProgramIcon(), this);
        m_pTray->setToolTip(Ui("启动配置文件工具"));
        // setContextMenu does not take ownership, so the window is the menu's parent and deletes
        // it.
        auto* pMenu = new QMenu(this);
        connect(pMenu->addAction(Ui("关闭")), &QAction::triggered, this, [this] { RunCommand(kCmdExit); });
        m_pTray->setContextMenu(pMenu);
        connect(m_pTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
        });
    }
    // The icon appears before the window goes, so the user keeps a way back.
    m_pTray->show();
    hide();
}

// The tray icon stays visible after this, which is why closeEvent also asks isHidden() before it
// treats the window as being in the tray.
void CQtMainWindow::RestoreFromTray() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
}

void CQtMainWindow::contextMenuEvent(QContextMenuEvent* pEvent) {
    m_menus[EMenu::Context]->exec(pEvent->globalPos());
}

// Leaving the event unaccepted means no drop follows, so a drag is already refused on entry while
// a command runs. DropFiles checks again through RunGuarded, as a command may have started since.
void CQtMainWindow::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (!LocalFilesOf(pEvent->mimeData()).isEmpty() && !m_bCommandRunning) pEvent->acceptProposedAction();
}

void CQtMainWindow::dropEvent(QDropEvent* pEvent) {
    const QStringList paths = LocalFilesOf(pEvent->mimeData());
    if (paths.isEmpty()) return;
    pEvent->acceptProposedAction();
    DropFiles(paths);
}
