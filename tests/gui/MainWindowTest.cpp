// The main window as the user meets it: menus and where their commands go, the menu tips, the
// help window, a check started from the window, the result list, dropped files, where dialogs
// and boxes appear, the path field and closing.

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CommandIds.h"
#include "app/ScriptedFrontEnd.h"
#include "gui/AppSetup.h"
#include "gui/GuiText.h"
#include "gui/HelpWindow.h"
#include "gui/MenuTip.h"
#include "gui/QtFrontEnd.h"
#include "gui/QtMainWindow.h"
#include "gui/ResultList.h"
#include "platform/CodePage.h"

namespace {

// "text id" per item, "-" per separator.
QStringList MenuLayout(const QMenu* pMenu) {
    // The caption keeps its "&" mnemonic and the command id is read from the action's data, so an
    // item comes out as "选项(&P) 32774". One string comparison thus pins wording, shortcut letter,
    // id and order together.
    QStringList layout;
    for (const QAction* pAction : pMenu->actions())
        layout << (pAction->isSeparator() ? QStringLiteral("-")
                                          : pAction->text() + QLatin1Char(' ') + pAction->data().toString());
    return layout;
}

// Searches the menu's own entries and not those of submenus. The tests dereference the result
// without a null check, so pass an id that the given menu holds.
QAction* ActionOf(const QMenu* pMenu, int iCommandId) {
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && pAction->data().toInt() == iCommandId) return pAction;
    return nullptr;
}

// Replays what the window system sends for a drop: first the enter event, then the drop itself.
// Both go through sendEvent, which returns after the handler has run, so the mime data can live on
// the stack. A failed QVERIFY leaves only this helper: the drop is then not sent, but the calling
// test runs on.
void DropOn(QWidget& window, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

// The script stores texts as GBK bytes, so they are converted before being compared with literals.
// The list grows over the life of a script, and callers therefore look at the last entry or at the
// full sequence.
QStringList MessageTexts(const CDialogScript& script) {
    QStringList texts;
    for (const auto& message : script.m_lstMessages) texts << FromGbk(message.szText);
    return texts;
}

}  // namespace

// Each test builds its own settings folder and window, so no test depends on what another one
// stored. The settings and the script are declared before the window: locals are destroyed in
// reverse order, which keeps the script alive as long as the window whose front end points at it.
class CMainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this slot once, before the test functions, so the application set-up is in
    // place when the first window is built.
    void initTestCase() { SetUpApplication(*qApp); }

    void menusRouteEveryCommandOrSayItIsNotThereYet() {
        CTestSettings settings;
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);

        QStringList titles;
        for (const QAction* pAction : window.menuBar()->actions()) titles << pAction->text();
        QCOMPARE(titles,
                 (QStringList{"文件(&F)", "设置(&S)", "检查(&C)", "CFG(&F)", "EXCEL(&E)", "帮助(&H)"}));
        // The "%s%d" in a caption is literal text and must come through unformatted.
        QCOMPARE(MenuLayout(window.MenuOf(EMenu::Check)),
                 (QStringList{"批量检查(&B) 32796", "-", "检查%s%d(&F) 32782", "检查控件数量(&C) 32783",
                              "检查图片数量(&P) 32784", "检查窗口数量(&W) 32785", "检查最大信息(&M) 32786",
                              "检查翻译遗漏(&L) 32792", "检查相同控件(&S) 32793", "检查控件类型(&T) 32797",
                              "-", "资源图片使用情况(&R) 32777", "VGA与CVBS一致性(&V) 32778"}));
        QCOMPARE(MenuLayout(window.MenuOf(EMenu::Settings)),
                 (QStringList{"选项(&P) 32774", "EXCEL(&E) 32813", "-", "换肤(&S) 32817"}));
        QCOMPARE(MenuLayout(window.MenuOf(EMenu::Help)),
                 (QStringList{"查看帮助(&H) 32775", "咨询与建议(&Q) 32815", "-", "关于Tolvaquist(&A) 16"}));
        // The context menu repeats ids of the menu bar, such as 32796 for the batch check, but its
        // captions carry no "&" letters.
        QCOMPARE(MenuLayout(window.MenuOf(EMenu::Context)), (QStringList{"资源图片使用情况 32777",
                                                                         "VGA与CVBS一致性 32778",
                                                                         "-",
                                                                         "导出KEY值 32779",
                                                                         "导出Value值 32780",
                                                                         "导入Value值 32781",
                                                                         "-",
                                                                         "检查%s%d 32782",
                                                                         "检查控件数量 32783",
                                                                         "检查图片数量 32784",
                                                                         "检查窗口数量 32785",
                                                                         "检查最大信息 32786",
                                                                         "检查翻译遗漏 32792",
                                                                         "检查相同控件 32793",
                                                                         "检查控件类型 32797",
                                                                         "-",
                                                                         "合并配置文件 32787",
                                                                         "拆分配置文件 32789",
                                                                         "-",
                                                                         "增加控件 32790",
                                                                         "删除控件 32791",
                                                                         "-",
                                                                         "逆转配置文件 32794",
                                                                         "显示树状结构 32795",
                                                                         "-",
                                                                         "批量检查 32796"}));

        // Every item either works or says that it does not yet; none pretends.
        int iDisabled = 0;
        for (EMenu menu : {EMenu::File, EMenu::Settings, EMenu::Check, EMenu::Cfg, EMenu::Excel, EMenu::Help,
                           EMenu::Context}) {
            for (const QAction* pAction : window.MenuOf(menu)->actions()) {
                if (pAction->isSeparator()) continue;
                const int iId = pAction->data().toInt();
                // The enabled state has to agree with the static availability rule for the same
                // id, so an item cannot be switched on or off in the menu alone.
                QCOMPARE(pAction->isEnabled(), CQtMainWindow::IsCommandAvailable(iId));
                if (!pAction->isEnabled()) {
                    QCOMPARE(pAction->toolTip(), QStringLiteral("该功能尚未实现"));
                    ++iDisabled;
                }
            }
        }
        // Guards the loop above: with no disabled item its tool tip comparison would never have
        // run, and the test would pass without checking it.
        QVERIFY(iDisabled > 0);
        // Every entry of the check menu runs; a per-check one only if its id is the one of its
        // check item's row.
        for (const QAction* pAction : window.MenuOf(EMenu::Check)->actions())
            QVERIFY(pAction->isSeparator() || pAction->isEnabled());
        QVERIFY(!ActionOf(window.MenuOf(EMenu::Help), kCmdAdvice)->isEnabled());
        // A command whose dialog exists runs.
        QVERIFY(ActionOf(window.MenuOf(EMenu::Context), kCmdAddControl)->isEnabled());

        // A check command reaches the checks: without a file it says so in the list.
        ActionOf(window.MenuOf(EMenu::Context), kCmdCheckControls)->trigger();
        QCOMPARE(window.ResultList()->rowCount(), 1);
        // The first text is empty because the result column shows an icon. The icon is checked
        // separately through its image index, which is 2 for this "不明" row and 0 for a "正确" one.
        QCOMPARE(window.ResultList()->RowTexts(0),
                 (QStringList{"", "控件数量", "不明", "配置文件未初始化或初始化出错"}));
        QCOMPARE(window.ResultList()->RowImage(0), 2);
        // RunCommand is called directly, past the disabled menu item, to show that the command
        // itself adds nothing: the row count stays at 1.
        window.RunCommand(kCmdAdvice);  // no action: nothing happens
        QCOMPARE(window.ResultList()->rowCount(), 1);

        // The window's own commands open their dialogs.
        const struct {
            EMenu menu;
            int iId;
            const char* szTitle;
        } dialogs[] = {{EMenu::Settings, kCmdOptions, "设置参数"},
                       {EMenu::Settings, kCmdExcelSettings, "EXCEL设置"},
                       {EMenu::Help, kCmdAbout, "关于 Tolvaquist"}};
        for (const auto& dialog : dialogs) {
            QString title;
            // A watcher reacts to one dialog and then stays silent, so each round needs its own.
            // The title is noted as the dialog appears, while the rejection is queued for the
            // dialog's own event loop. Without that answer a modal dialog would stay open and the
            // trigger would not return.
            CDialogWatcher watcher([&title](QDialog* pDialog) { title = pDialog->windowTitle(); },
                                   [](QDialog* pDialog) { pDialog->reject(); });
            ActionOf(window.MenuOf(dialog.menu), dialog.iId)->trigger();
            QCOMPARE(title, QString::fromUtf8(dialog.szTitle));
        }

        window.show();
        // The window was shown just before on purpose: one that was never shown is invisible
        // anyway, and the check after this command would prove nothing.
        ActionOf(window.MenuOf(EMenu::File), kCmdExit)->trigger();
        QVERIFY(!window.isVisible());
    }

    void menuTipShowsTheHighlightedCommandsText() {
        CTestSettings settings;
        CQtMainWindow window(settings.Store());
        window.show();
        QMenu* pMenu = window.MenuOf(EMenu::Check);
        pMenu->popup(window.mapToGlobal(QPoint(10, 10)));
        // popup() returns at once, so the test waits until the menu is on screen before it asks
        // for item geometry.
        QVERIFY(QTest::qWaitForWindowExposed(pMenu));

        // The signal is emitted by hand, which runs the tip code without depending on where the
        // real pointer is.
        emit pMenu->hovered(ActionOf(pMenu, kCmdCheckControls));
        QCOMPARE(window.MenuTip()->ShownText(),
                 QStringLiteral("检查配置文件中的实际控件数量与定义的控件数量是否一致"));
        const QRect item = pMenu->actionGeometry(ActionOf(pMenu, kCmdCheckControls));
        // The tip's corner sits at the item's right edge, two pixels below its bottom. QRect
        // counts inclusively: an item at (0, 30) of size 200 by 20 has right 199 and bottom 49, so
        // the tip goes to (199, 51) in menu coordinates, then mapped to the screen.
        QCOMPARE(window.MenuTip()->pos(), pMenu->mapToGlobal(QPoint(item.right(), item.bottom() + 2)));

        // A tip keeps "%s%d" as written.
        emit pMenu->hovered(ActionOf(pMenu, kCmdCheckFormat));
        QCOMPARE(window.MenuTip()->ShownText(),
                 QStringLiteral("检查配置文件中Value值的%s%d的数量和顺序是否和英文中的一致"));

        // Switched off in the settings: no tip, read at the next highlight.
        settings.Store().WriteInt(ESetting::MonintorChange, 0);
        // The setting was written through a separate store object on the same file, so the change
        // shows up here only because the window reads the value again for this highlight.
        emit pMenu->hovered(ActionOf(pMenu, kCmdCheckControls));
        QCOMPARE(window.MenuTip()->ShownText(), QString());

        // A command without a tip text hides the tip.
        settings.Store().WriteInt(ESetting::MonintorChange, 1);
        emit pMenu->hovered(ActionOf(pMenu, kCmdCheckControls));
        // A tip must be up first, otherwise the empty text after hiding the menu would say nothing
        // about hiding.
        QVERIFY(!window.MenuTip()->ShownText().isEmpty());
        QMenu* pSettingsMenu = window.MenuOf(EMenu::Settings);
        pMenu->hide();
        QCOMPARE(window.MenuTip()->ShownText(), QString());
        pSettingsMenu->popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(pSettingsMenu));
        emit pSettingsMenu->hovered(ActionOf(pSettingsMenu, kCmdSkin));
        // Tips are switched on again at this point, so the empty text comes from the command and
        // not from the setting.
        QCOMPARE(window.MenuTip()->ShownText(), QString());
        pSettingsMenu->hide();
    }

    void menuTipNeverCoversItsItem() {
        CTestSettings settings;
        CQtMainWindow window(settings.Store());
        window.show();
        const QRect screen = window.screen()->availableGeometry();
        // Item geometry is relative to the menu while the tip's frame is in screen coordinates, so
        // the item is mapped before the two are compared.
        auto itemRect = [](QMenu* pMenu, QAction* pAction) {
            const QRect local = pMenu->actionGeometry(pAction);
            return QRect(pMenu->mapToGlobal(local.topLeft()), local.size());
        };
        // Near the top left, and pushed against the bottom right where the tip has no room
        // below the last item nor on the right of any.
        for (const QPoint corner : {screen.topLeft() + QPoint(10, 10), screen.bottomRight()}) {
            QMenu* pMenu = window.MenuOf(EMenu::Check);
            pMenu->popup(corner);
            QVERIFY(QTest::qWaitForWindowExposed(pMenu));
            // Three commands at two corners give six placements, with the tip checked after each
            // highlight.
            for (int iCommand : {kCmdBatchCheck, kCmdCheckLimits, kCmdVgaCvbs}) {
                QAction* pAction = ActionOf(pMenu, iCommand);
                emit pMenu->hovered(pAction);
                // Checked before the geometry, because the rectangle of a hidden tip could miss
                // the item by chance and pass.
                QVERIFY(!window.MenuTip()->ShownText().isEmpty());
                const QRect tip = window.MenuTip()->frameGeometry();
                // This and the next check work as a pair. Staying clear of the item could be met
                // by a tip that runs off the screen, and staying on the screen by one pushed back
                // over the item. At the bottom right the usual place below the item fails, so
                // another side has to be chosen.
                QVERIFY(!tip.intersects(itemRect(pMenu, pAction)));
                QVERIFY(screen.contains(tip));
            }
            pMenu->hide();
        }

        // A command that is not available says so beside the item the mouse is on.
        QMenu* pHelp = window.MenuOf(EMenu::Help);
        pHelp->popup(screen.topLeft() + QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(pHelp));
        QAction* pAdvice = ActionOf(pHelp, kCmdAdvice);
        QVERIFY(!pAdvice->isEnabled());
        // This tip is reached by moving the mouse over the item instead of emitting hovered, so
        // the path from the pointer to a disabled item is covered too. The text expected is the
        // one its tool tip carries.
        QTest::mouseMove(pHelp, pHelp->actionGeometry(pAdvice).center());
        QCOMPARE(window.MenuTip()->ShownText(), QStringLiteral("该功能尚未实现"));
        QVERIFY(!window.MenuTip()->frameGeometry().intersects(itemRect(pHelp, pAdvice)));
        pHelp->hide();
        QCOMPARE(window.MenuTip()->ShownText(), QString());
    }

    void helpShowsTheDocumentInsideTheProgram() {
        CTestSettings settings;
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.show();
        ActionOf(window.MenuOf(EMenu::Help), kCmdHelp)->trigger();
        CHelpWindow* pHelp = window.HelpWindow();
        QVERIFY(pHelp && pHelp->isVisible());
        QTextBrowser* pBrowser = pHelp->Browser();
        // Kept from before any navigation, so it holds the plain file path without a fragment. The
        // link check further down compares against it.
        const QString document = pBrowser->source().toLocalFile();
        QVERIFY(document.endsWith(QStringLiteral("help/index.html")));
        QVERIFY(QFileInfo::exists(document));
        QVERIFY(script.m_lstOpened.empty());  // no browser needed

        // It names every command of the menus.
        const QString text = pBrowser->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("Tolvaquist 帮助")));
        for (const CMenuItem& item : MenuItems()) {
            // Menu captions end in a mnemonic that the help text does not use, so "检查控件数量(&C)" is
            // looked up as "检查控件数量". Captions without one pass through unchanged, and a failure
            // prints the missing name.
            const QString name = Ui(item.szText).remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
            QVERIFY2(text.contains(name), qPrintable(name));
        }
        // The contents' links lead inside the window.
        pHelp->resize(600, 400);
        // The window is made small first: if the whole document fitted, jumping to an anchor would
        // not move the scroll bar and the check below would fail.
        QVERIFY(QTest::qWaitForWindowExposed(pHelp));
        // An address with nothing but a fragment moves within the document already loaded.
        pBrowser->setSource(QUrl(QStringLiteral("#excel")));
        QVERIFY(pBrowser->verticalScrollBar()->value() > 0);

        // The link hands the same file to the desktop's browser.
        QVERIFY(pHelp->BrowserLink()->text().contains(QStringLiteral("在浏览器中打开")));
        emit pHelp->BrowserLink()->linkActivated(QStringLiteral("browser"));
        // The script records the request instead of starting a browser. The path is expected
        // without "#excel", although the view has just jumped there.
        QCOMPARE(script.m_lstOpened, std::vector<std::string>{document.toStdString()});

        // Asked for again, the same window comes back.
        pHelp->close();
        // Closing must hide the window and not delete it, since the pointer taken earlier is
        // compared and used again.
        ActionOf(window.MenuOf(EMenu::Help), kCmdHelp)->trigger();
        QCOMPARE(window.HelpWindow(), pHelp);
        QVERIFY(pHelp->isVisible());
    }

    void checkStartedFromTheWindowFillsTheList() {
        CTestSettings settings;
        settings.Store().WriteInt(ESetting::CheckType, 1);
        // What the checks produce for this file, through the scripted front end.
        CScriptedFrontEnd scripted;
        std::vector<CResultRow> expected;
        {
            // This run uses the same settings file as the window below, so the check type of 1
            // applies to both and their rows can be compared one by one. The rows are kept in a
            // vector outside the block and outlive this object.
            CMainWindow core(scripted, settings.Store());
            core.OnDropFiles({kExampleVga});
            core.OnStartCheck();
            expected = core.GetRows();
        }
        // Requires a result of some length, so that the row comparison below is not satisfied by a
        // nearly empty list.
        QVERIFY(expected.size() > 3);

        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DropOn(window, {QString::fromStdString(kExampleVga)});
        QCOMPARE(window.PathField()->text(), QString::fromStdString(kExampleVga));

        QString progressTitle, progressText;
        // No answer is given: the progress dialog is expected to go away by itself when the check
        // ends. Its texts are read as it appears, because it is gone by the time the click
        // returns.
        CDialogWatcher watcher([&](QDialog* pDialog) {
            progressTitle = pDialog->windowTitle();
            progressText = pDialog->findChild<QLabel*>()->text();
        });
        // The click is handled synchronously, so the check has finished and the list is filled
        // when the next line runs.
        QTest::mouseClick(window.StartButton(), Qt::LeftButton);
        QCOMPARE(progressTitle, QStringLiteral("请稍后"));
        QCOMPARE(progressText, QStringLiteral("正在检查配置文件1024x768.cfg,请稍后……"));
        QVERIFY(window.StartButton()->isEnabled());

        CResultList* pList = window.ResultList();
        QStringList headers;
        for (int i = 0; i < pList->columnCount(); ++i) headers << pList->horizontalHeaderItem(i)->text();
        QCOMPARE(headers, (QStringList{"结果", "项目", "描述", "备注"}));
        QCOMPARE(pList->columnWidth(0), 40);
        QCOMPARE(pList->columnWidth(1), 80);
        QCOMPARE(pList->columnWidth(2), 40);
        QVERIFY(pList->showGrid());
        QCOMPARE(pList->selectionBehavior(), QAbstractItemView::SelectRows);

        QCOMPARE(pList->rowCount(), static_cast<int>(expected.size()));
        bool bSawWarning = false;
        for (int i = 0; i < pList->rowCount(); ++i) {
            const CResultRow& row = expected[i];
            QString remark = FromGbk(row.szRemark);
            // A cell shows the remark on one line: "a\nb\n" becomes "a b " and, once trimmed, "a
            // b". The core's row keeps the line breaks, which the message box test below relies
            // on.
            remark.replace(QLatin1Char('\n'), QLatin1Char(' '));
            QCOMPARE(pList->RowTexts(i),
                     (QStringList{"", FromGbk(row.szItem), FromGbk(row.szStatus), remark.trimmed()}));
            QCOMPARE(pList->RowImage(i), row.iImage);
            QVERIFY(!pList->item(i, 0)->icon().isNull());
            // Image 3 marks a warning. At least one is required, so the icon check covers more
            // than rows that are correct.
            bSawWarning = bSawWarning || row.iImage == 3;
        }
        QVERIFY(bSawWarning);

        // Double-clicking a row with a remark shows it whole, captioned with the row's item.
        int iDetailRow = -1;
        // Picks the first row whose remark has a line break, because there the cell text and the
        // full remark differ. A box filled from the cell would then be noticed.
        for (int i = 0; i < pList->rowCount() && iDetailRow < 0; ++i)
            if (expected[i].szRemark.find('\n') != std::string::npos) iDetailRow = i;
        QVERIFY(iDetailRow >= 0);
        const QPoint cell = pList->visualItemRect(pList->item(iDetailRow, 1)).center();
        // An item view reports a double click only if the press before it hit the same item, so a
        // single click on the cell comes first. The position is relative to the viewport, which is
        // why the events go there and not to the list itself.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(script.m_lstMessages.size(), std::size_t(1));
        QCOMPARE(script.m_lstMessages[0].szCaption, expected[iDetailRow].szItem);
        QCOMPARE(script.m_lstMessages[0].szText, expected[iDetailRow].szRemark);
        QCOMPARE(script.m_lstMessages[0].icon, EMessageIcon::Information);
        // A row without a remark ("正确") has nothing to show.
        QCOMPARE(expected[0].iImage, 0);
        const QPoint correct = pList->visualItemRect(pList->item(0, 1)).center();
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, correct);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, correct);
        // The count is still 1 from the earlier row, so this double click opened no box.
        QCOMPARE(script.m_lstMessages.size(), std::size_t(1));
    }

    void batchCheckShowsTheFileColumnUntilTheNextSingleCheck() {
        CTestSettings settings;
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        const std::string szCvbs = std::string(TQ_SOURCE_DIR) + "/examples/720x576.cfg";
        // The chooser names the file picked last first.
        script.m_lstFileAnswers.push_back({szCvbs, kExampleVga});
        // The answer has to be queued before the command runs, as the chooser takes it at once.
        // The two files are queued in reverse, yet the field, the rows and the check order below
        // start with 1024x768.cfg.
        ActionOf(window.MenuOf(EMenu::Check), kCmdBatchCheck)->trigger();

        CResultList* pList = window.ResultList();
        QCOMPARE(window.PathField()->text(), QStringLiteral("1024x768.cfg;720x576.cfg"));
        // The file column is inserted at index 3, before the remark, which moves to index 4. A
        // row's texts follow the same layout.
        QCOMPARE(pList->columnCount(), 5);
        QCOMPARE(pList->horizontalHeaderItem(3)->text(), QStringLiteral("文件名"));
        QCOMPARE(pList->columnWidth(3), 105);
        QCOMPARE(pList->rowCount(), static_cast<int>(window.Core().GetRows().size()));
        // Rows stay in file order: the first belongs to the first file and the last to the second.
        QCOMPARE(pList->RowTexts(0)[3], QStringLiteral("1024x768.cfg"));
        QCOMPARE(pList->RowTexts(pList->rowCount() - 1)[3], QStringLiteral("720x576.cfg"));

        // A single check afterwards has no file column.
        window.RunCommand(kCmdStartCheck);
        // Both the header and the new rows must drop the column. If one of them kept it, remarks
        // would appear under the wrong heading.
        QCOMPARE(pList->columnCount(), 4);
        QCOMPARE(pList->horizontalHeaderItem(3)->text(), QStringLiteral("备注"));
        QVERIFY(pList->rowCount() > 0);
        QCOMPARE(pList->RowTexts(0).size(), 4);
    }

    void droppedFilesPathFieldAndClosing() {
        CTestSettings settings;
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.show();

        DropOn(window, {QString::fromStdString(kExampleVga), QString::fromStdString(kExampleRussian)});
        QCOMPARE(MessageTexts(script), QStringList{"请在“检查”菜单中选择“批量检查”!"});
        // Dropping two files starts no check; the message is the sole effect on show.
        QCOMPARE(window.ResultList()->rowCount(), 0);

        const QString text = QString::fromStdString(settings.FolderPath("notes.txt"));
        // notes.txt is never created. The drag is still accepted on entering, and the refusal
        // comes as a message after the drop.
        DropOn(window, {text});
        QCOMPARE(MessageTexts(script).last(), QStringLiteral("不支持的文件类型!"));
        QCOMPARE(FromGbk(script.m_lstMessages.back().szCaption), QStringLiteral("请正确选择文件!"));
        QCOMPARE(script.m_lstMessages.back().icon, EMessageIcon::Exclamation);
        QVERIFY(window.StartButton()->isEnabled());

        // A language file asks for its main file.
        script.m_lstFileAnswers.push_back({kExampleVga});
        // The queued answer stands for the user picking the main file. It becomes the reference
        // path, while the dropped file is the one to be checked.
        DropOn(window, {QString::fromStdString(kExampleRussian)});
        QCOMPARE(script.m_lstFileRequests.size(), std::size_t(1));
        QCOMPARE(FromGbk(script.m_lstFileRequests[0].szTitle),
                 QStringLiteral("请选择当前配置文件对应的主配置文件!"));
        QCOMPARE(window.Core().GetReferencePath(), kExampleVga);
        QVERIFY(window.Core().GetContext() && window.Core().GetContext()->IsOk());

        // Enter in the path field takes its text as the remembered paths; closing stores the field.
        window.PathField()->setText(QStringLiteral("/a/1024x768.cfg;/b/gui_value1.cfg;"));
        // The text is split at ";", and the trailing one yields no empty third path. The files do
        // not exist, so taking the paths over does not depend on opening them.
        QTest::keyClick(window.PathField(), Qt::Key_Return);
        QCOMPARE(window.Core().GetRememberedPaths(),
                 (std::vector<std::string>{"/a/1024x768.cfg", "/b/gui_value1.cfg"}));
        window.close();
        // The field is stored as typed, including the last ";", rather than being rebuilt from the
        // two remembered paths.
        QCOMPARE(settings.Store().ReadString(EStringSetting::CfgFilePath),
                 std::string("/a/1024x768.cfg;/b/gui_value1.cfg;"));
        QCOMPARE(script.m_iRestarts, 0);
    }

    void partnerChoiceOpensInTheCurrentFilesFolder() {
        CTestSettings settings;
        const std::string szPath = settings.FolderPath("1024x768.cfg");
        // The file is copied into an otherwise empty folder because the examples folder also holds
        // 720x576.cfg. There the automatic search would find the partner and no question would be
        // asked.
        QVERIFY(QFile::copy(QString::fromStdString(kExampleVga), QString::fromStdString(szPath)));
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.DropFiles({QString::fromStdString(szPath)});
        // Asked at once, or after looking beside the file in vain.
        const struct {
            int iCommand;
            int iAutoPartner;
            const char* szTitle;
        } partners[] = {{kCmdVgaCvbs, 0, "请选择720x576.cfg文件!"},
                        {kCmdMerge, 0, "请选择720x576.cfg文件!"},
                        {kCmdMerge, 1, "未找到文件720x576.cfg，请手动选择文件!"}};
        for (const auto& partner : partners) {
            settings.Store().WriteInt(ESetting::AutoVga2Cvbs, partner.iAutoPartner);
            script.m_lstFileRequests.clear();
            // With no answer queued the script acts as if the user cancelled, but the request is
            // still recorded. The list is cleared before each round, so the count of 1 belongs to
            // this command alone.
            window.RunCommand(partner.iCommand);  // the partner is not beside it: asked, then cancelled
            QCOMPARE(script.m_lstFileRequests.size(), std::size_t(1));
            QCOMPARE(FromGbk(script.m_lstFileRequests[0].szTitle), QString::fromUtf8(partner.szTitle));
            QCOMPARE(QString::fromStdString(script.m_lstFileRequests[0].szInitialFolder),
                     QFileInfo(QString::fromStdString(szPath)).path());
        }
    }

    void startUpBoxesCentreOnTheWindow() {
        CTestSettings settings;
        CQtMainWindow window(settings.Store());  // real boxes
        // Placed before it shows, so that what the start-up shows centres on the right place.
        const QRect screen = window.screen()->availableGeometry();
        // The distance adds the horizontal and vertical offsets. Two pixels are allowed, as the
        // centre of a rectangle is rounded to whole pixels.
        QVERIFY((window.geometry().center() - screen.center()).manhattanLength() <= 2);
        window.show();
        QPoint boxCentre;
        // The position is read once the box's own loop runs, not at the show event. Accepting it
        // afterwards ends that loop and lets ShowMessage return.
        CDialogWatcher watcher({}, [&](QDialog* pBox) {
            boxCentre = pBox->geometry().center();
            pBox->accept();
        });
        window.FrontEnd().ShowMessage(Utf8ToGbk("不支持的文件类型!"), Utf8ToGbk("请正确选择文件!"),
                                      EMessageIcon::Exclamation, EMessageButtons::Ok);
        // If no box had appeared, the centre would still be its default (0, 0), so this separates
        // a missing box from a misplaced one.
        QVERIFY(watcher.Seen());
        QVERIFY((boxCentre - window.geometry().center()).manhattanLength() <= 4);
    }

    void resultListShowsNoFocusFrame() {
        CResultList list;
        CResultRow row;
        row.iImage = 0;
        row.szItem = Utf8ToGbk("窗口数量");
        row.szStatus = Utf8ToGbk("正确");
        list.AddRow(row);
        list.resize(400, 120);
        list.show();
        // A widget has keyboard focus only in the active window, so the test waits for activation
        // before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setFocus();
        QVERIFY(list.hasFocus());
        // The first cell current but not selected, as a list that gets the focus has it.
        const QModelIndex first = list.model()->index(0, 0);
        // NoUpdate moves the current cell without selecting it. A selected cell may be painted
        // differently with and without focus, which would hide what is compared here.
        list.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        QVERIFY(!list.selectionModel()->isSelected(first));
        const QRect cell = list.visualRect(first);
        const QImage focused = list.viewport()->grab(cell).toImage();
        list.clearFocus();
        QVERIFY(!list.hasFocus());
        // The same cell is grabbed with and without focus, and the images must match pixel for
        // pixel. A focus frame would appear in the first one alone.
        QCOMPARE(list.viewport()->grab(cell).toImage(), focused);
    }

    void skinChangeStoresThePathAndRestarts() {
        CTestSettings settings;
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.show();

        window.RunCommand(kCmdSkin);  // cancelled: nothing changes
        QVERIFY(window.isVisible());
        QCOMPARE(settings.Store().ReadString(EStringSetting::SkinPath), std::string());

        const std::string szSkin = settings.FolderPath("blue.ssk");
        script.m_lstFileAnswers.push_back({szSkin});
        // The skin file does not exist on disk; the command stores the chosen path as it is. The
        // last request is checked below because the cancelled one before it was recorded as well.
        window.RunCommand(kCmdSkin);
        QCOMPARE(FromGbk(script.m_lstFileRequests.back().szTitle), QStringLiteral("请选择皮肤文件!"));
        QCOMPARE(script.m_lstFileRequests.back().szFilter, std::string("skin file(*.ssk)|*.ssk||"));
        QCOMPARE(settings.Store().ReadString(EStringSetting::SkinPath), szSkin);
        QVERIFY(!window.isVisible());
        // The script counts the restart instead of carrying it out. Ordinary closing leaves this
        // count at 0, so the hidden window alone would not tell the two apart.
        QCOMPARE(script.m_iRestarts, 1);
    }
};

// Supplies main() with the application object and runs the slots of the class. The class is
// declared in a source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(CMainWindowTest)
#include "MainWindowTest.moc"
