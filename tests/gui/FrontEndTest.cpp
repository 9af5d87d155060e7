// The front end: the progress dialog closing by itself when the work is done and stopping on
// "取消", the bar it draws, calls from worker threads carried to the GUI thread, the list choice,
// the structure tree taking the list's place, Qt's own dialogs in Chinese with room for what
// they show, and message boxes wide enough for their captions.

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "GuiTestSupport.h"
#include "gui/AppSetup.h"
#include "gui/FileDialogLayout.h"
#include "gui/FileFilter.h"
#include "gui/GuiText.h"
#include "gui/SelectLanguageDlg.h"
#include "gui/PercentBar.h"
#include "gui/ProgressDialog.h"
#include "gui/QtFrontEnd.h"
#include "gui/QtTranslations.h"
#include "gui/ResultList.h"
#include "platform/CodePage.h"
#include "platform/ProgressState.h"
#include "tools/StructureTree.h"

namespace {

// The controls a front end drives, without the rest of the window.
struct CHost {
    // Must stay the first member: the widgets below are its children and are deleted with it, and
    // the front end, declared last, is destroyed before any of them.
    QWidget window;
    CResultList* pList = new CResultList(&window);
    QLineEdit* pPath = new QLineEdit(&window);
    QPushButton* pStart = new QPushButton(&window);
    QGroupBox* pGroup = new QGroupBox(&window);
    QWidget* pTreePanel = new QWidget(&window);
    // The tree and the code page choice are children of the panel, so hiding the panel hides both.
    QTreeWidget* pTree = new QTreeWidget(pTreePanel);
    QComboBox* pCodePage = new QComboBox(pTreePanel);
    CQtFrontEnd frontEnd{
        CQtFrontEnd::CControls{&window, pList, pPath, pStart, pGroup, pTree, pTreePanel, pCodePage}};
};

// Work that ends only when released, so a test can tell "closed at 100" from "closed at the end".
class CHeldWork {
  public:
    // Runs f on its own thread and then holds that thread until Release. Done therefore becomes
    // ready only when f has returned and the release has come, whichever is later. A release that
    // comes early is not lost, because the promise keeps its value until the thread asks for it.
    template <class F>
    explicit CHeldWork(F&& f)
        : m_done(std::async(std::launch::async, [this, f = std::forward<F>(f)] {
                     f();
                     m_release.get_future().wait();
                 }).share()) {}
    // The release must come before the wait, otherwise a test that never released the work would
    // hang here. Waiting also keeps the promise alive until the thread has finished with it.
    ~CHeldWork() {
        Release();
        m_done.wait();
    }
    void Release() {
        // The exchange lets just the first call through. Tests, timers and the destructor may all
        // release the same work, and setting a promise twice throws.
        if (!m_bReleased.exchange(true)) m_release.set_value();
    }
    // A wait of zero seconds asks for the state without blocking. The work is started with
    // launch::async, so the answer is ready or timeout, not deferred.
    bool Ended() const { return m_done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    const std::shared_future<void>& Done() const { return m_done; }

  private:
    std::promise<void> m_release;
    std::atomic<bool> m_bReleased{false};
    // Must stay the last member. Its initialiser starts the thread, which uses the promise, and
    // members are built in the order of their declaration.
    std::shared_future<void> m_done;
};

// The front end takes its texts in GBK, while the literals here are UTF-8.
std::string Gbk(const char* szUtf8) {
    return Utf8ToGbk(szUtf8);
}

// A button's text without its "(&O)" or "&" mnemonic.
QString Plain(QString text) {
    // The bracketed form has to go first: "打开(&O)" becomes "打开", whereas removing the "&" first
    // would leave "打开(O)". A plain mnemonic such as "&Open" is left to the next line.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}

}  // namespace

// The tests share no members, but Progress() is one state for the whole process, so each test that
// waits with the progress dialog resets it first.
class CFrontEndTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void checkModeClosesWhenEveryWorkerHasAddedItsShare() {
        CHost host;
        Progress().Reset();
        // No worker is known yet, as the work itself announces its three. The dialog may open
        // before or after that and must not take the early state for the end.
        Progress().SetWorkerCount(0);
        CHeldWork work([] {
            Progress().SetWorkerCount(3);
            // Three workers each add a share of 100, which together fill the bar. That alone must
            // close the dialog, for the work stays held afterwards.
            for (int i = 0; i < 3; ++i) Progress().AddShare(100);
        });
        QString title, text;
        // Title and text are copied while the dialog is open, as it is gone by the time
        // WaitWithProgress returns.
        CDialogWatcher watcher([&](QDialog* pDialog) {
            title = pDialog->windowTitle();
            text = pDialog->findChild<QLabel*>()->text();
        });
        // Should the dialog wait for the work's end instead, this releases it and the test fails.
        QObject guard;
        // The guard is the timer's context. It is declared after the work and so destroyed before
        // it, which drops a timer that has not fired and keeps the lambda from touching work that
        // no longer exists.
        QTimer::singleShot(20000, &guard, [&work] { work.Release(); });
        QVERIFY(host.frontEnd.WaitWithProgress(Gbk("正在检查配置文件a.cfg,请稍后……"), EProgressMode::Check,
                                               work.Done()));
        // Still held, so it was the full bar and not the future that closed the dialog.
        QVERIFY(!work.Ended());
        QCOMPARE(title, QStringLiteral("请稍后"));
        QCOMPARE(text, QStringLiteral("正在检查配置文件a.cfg,请稍后……"));
        QVERIFY(!Progress().IsCancelRequested());
    }

    // The counterpart of the check mode: here the bar is full from the start, and the end of the
    // work has to close the dialog.
    void loadModeClosesWhenTheLoadingHasEnded() {
        CHost host;
        Progress().Reset();
        Progress().SetWorkerCount(1);
        Progress().SetPercentage(100);  // a full bar does not end a load
        CHeldWork work([] {});
        bool bOpenAtFullBar = false;
        CDialogWatcher watcher({}, [&](QDialog* pDialog) {
            // Let it tick a few times at 100 before the loading ends.
            QTimer::singleShot(200, pDialog, [&, pDialog] {
                bOpenAtFullBar = pDialog->isVisible();
                work.Release();
            });
        });
        QVERIFY(host.frontEnd.WaitWithProgress(Gbk("正在初始化配置文件"), EProgressMode::Load, work.Done()));
        QVERIFY(bOpenAtFullBar);
        QVERIFY(work.Ended());
    }

    void cancelClosesAtOnceAndAsksTheWorkToStop() {
        CHost host;
        Progress().Reset();
        Progress().SetWorkerCount(0);
        // Work that stops only when asked to.
        CHeldWork work([] {
            // Ends its loop only on the cancel request, so a click that closed the dialog without
            // passing the request on would leave the work running.
            Progress().SetWorkerCount(1);
            while (!Progress().IsCancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        QString cancelText;
        CDialogWatcher watcher({}, [&](QDialog* pDialog) {
            QPushButton* pCancel = static_cast<CProgressDlg*>(pDialog)->CancelButton();
            cancelText = pCancel->text();
            QTest::mouseClick(pCancel, Qt::LeftButton);
        });
        // False means cancelled. The call returns while the work is still held, so the dialog did
        // not wait for it.
        QVERIFY(!host.frontEnd.WaitWithProgress(Gbk("正在检查"), EProgressMode::Check, work.Done()));
        QCOMPARE(cancelText, QStringLiteral("取消"));
        QVERIFY(Progress().IsCancelRequested());
        // The next command first waits, with the window alive, for what the dialog left running.
        work.Release();
        // Waits for the work left behind by the cancelled dialog. The release has to come first,
        // since the held work could not end otherwise.
        host.frontEnd.FinishAbandonedWork();
        QVERIFY(work.Ended());
    }

    void percentBarDrawsDoneBlueRestWhiteTextGreen() {
        CPercentBar bar;
        bar.resize(200, 24);
        bar.SetPosition(50);
        // grab draws the widget into a pixmap without showing it. At 50 of 100 the 200 pixels
        // divide at x = 100, so x = 10 lies in the done part and x = 190 in the rest.
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(10, 12), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(190, 12), QColor(Qt::white));
        // Looks for one pixel of the text around the middle. High green with low red rules out
        // both backgrounds: white has full red and the blue has no green. The limits leave room
        // for smoothed edges.
        bool bGreen = false;
        for (int x = 70; x < 130 && !bGreen; ++x)
            for (int y = 2; y < 22 && !bGreen; ++y)
                bGreen = image.pixelColor(x, y).green() > 200 && image.pixelColor(x, y).red() < 100;
        QVERIFY(bGreen);
        // A position above the range is cut to 100.
        bar.SetPosition(250);
        QCOMPARE(bar.GetPosition(), 100);
    }

    void callsFromAWorkerThreadRunOnTheGuiThread() {
        CHost host;  // no script: real message boxes, which exist only on the GUI thread
        QString boxTitle, boxText;
        CDialogWatcher watcher(
            [&](QDialog* pDialog) {
                boxTitle = pDialog->windowTitle();
                boxText = static_cast<QMessageBox*>(pDialog)->text();
            },
            [](QDialog* pDialog) {
                auto* pBox = static_cast<QMessageBox*>(pDialog);
                QTest::mouseClick(pBox->button(QMessageBox::Yes), Qt::LeftButton);
            });
        // Starts with a value other than the one expected, so that Yes can only have come from the
        // box.
        EMessageAnswer answer = EMessageAnswer::Cancel;
        CResultRow row;
        row.iImage = 1;
        row.szItem = Gbk("窗口数量");
        row.szStatus = Gbk("错误");
        // The worker's ShowMessage needs the GUI thread to show the box and take the click.
        // WaitBusy therefore has to keep handling events while it waits; a plain wait on the
        // future would leave both threads waiting for each other.
        std::shared_future<void> work =
            std::async(std::launch::async, [&] {
                answer = host.frontEnd.ShowMessage(Gbk("配置文件非法!"), Gbk("加载"),
                                                   EMessageIcon::Exclamation, EMessageButtons::YesNo);
                host.frontEnd.AddRow(row);
            }).share();
        host.frontEnd.WaitBusy(work);
        QCOMPARE(answer, EMessageAnswer::Yes);
        QCOMPARE(boxTitle, QStringLiteral("加载"));
        QCOMPARE(boxText, QStringLiteral("配置文件非法!"));
        QCOMPARE(host.pList->rowCount(), 1);
        // The row's item and status land in the second and third columns. The image number adds no
        // text, and fields that were not set stay empty.
        QCOMPARE(host.pList->RowTexts(0), (QStringList{"", "窗口数量", "错误", ""}));
    }

    void listChoiceGivesTheConfirmedIndexOnly() {
        CHost host;
        const std::vector<std::string> lstItems = {Gbk("俄语"), Gbk("希伯来语"), Gbk("泰语")};
        QStringList shown;
        CDialogWatcher confirm({}, [&](QDialog* pDialog) {
            auto* pChoice = static_cast<CSelectLanguageDlg*>(pDialog);
            QVERIFY(pChoice->windowTitle().isEmpty());
            QVERIFY(pChoice->findChild<QLabel*>() &&
                    pChoice->findChild<QLabel*>()->text() == QStringLiteral("请选择语言"));
            for (int i = 0; i < pChoice->List()->count(); ++i) shown << pChoice->List()->itemText(i);
            pChoice->List()->setCurrentIndex(1);
            QTest::mouseClick(pChoice->OkButton(), Qt::LeftButton);
        });
        // The index counts from 0, so choosing the second entry gives 1.
        QCOMPARE(host.frontEnd.ChooseItem(Gbk("请选择语言"), lstItems, "--language"), 1);
        QCOMPARE(shown, (QStringList{"俄语", "希伯来语", "泰语"}));
        CDialogWatcher close({}, [](QDialog* pDialog) { pDialog->reject(); });
        // A rejected dialog gives -1, which can't be mistaken for the first entry at 0.
        QCOMPARE(host.frontEnd.ChooseItem(Gbk("请选择语言"), lstItems, "--language"), -1);
    }

    void fileFiltersBecomeDialogFilters() {
        // The input is pairs of name and pattern divided by "|". Qt wants the patterns in brackets
        // with blanks between them, so "*.xls;*.xlsx" becomes "(*.xls *.xlsx)". A name that
        // already ends in its pattern, like the first, is not given it twice, and an empty filter
        // turns into one that takes all files.
        const struct {
            const char* szFilter;
            QStringList expected;
        } cases[] = {
            {"GUI Cfg Files(*.cfg)|*.cfg||", {"GUI Cfg Files(*.cfg)"}},
            {"Excel(*.xls;*.xlsx)|*.xls;*.xlsx|All|*.*||",
             {"Excel(*.xls;*.xlsx) (*.xls *.xlsx)", "All (*.*)"}},
            {"", {"* (*)"}},
        };
        for (const auto& c : cases) QCOMPARE(FileDialogFilters(c.szFilter), c.expected);
    }

    void qtDialogsSpeakTheProgramsChinese() {
        // Traditional Chinese is kept for Taiwan and also used for Hong Kong; the other systems in
        // the table, Chinese or not, get zh_CN.
        const struct {
            const char* szSystem;
            const char* szProgram;
        } locales[] = {{"zh_CN", "zh_CN"}, {"zh_TW", "zh_TW"}, {"zh_HK", "zh_TW"},
                       {"en_US", "zh_CN"}, {"de_DE", "zh_CN"}, {"C", "zh_CN"}};
        for (const auto& locale : locales)
            QCOMPARE(ProgramLocale(QLocale(QString::fromLatin1(locale.szSystem))).name(),
                     QString::fromLatin1(locale.szProgram));

        // Whatever the test machine's locale, the dialogs read Chinese.
        CHost host;
        QTemporaryDir folder;
        CFileDialogRequest request;
        request.szTitle = Gbk("请选择720x576.cfg文件!");
        request.szFilter = "GUI Cfg Files(*.cfg)|*.cfg||";
        request.szInitialName = "720x576.cfg";
        request.szInitialFolder = folder.path().toStdString();
        QString openText, cancelText, directory;
        CDialogWatcher fileWatcher({}, [&](QDialog* pDialog) {
            auto* pFiles = static_cast<QFileDialog*>(pDialog);
            // The button box can be found because the front end shows Qt's own dialog; a native
            // one has no child widgets to search.
            auto* pButtons = pFiles->findChild<QDialogButtonBox*>();
            openText = Plain(pButtons->button(QDialogButtonBox::Open)->text());
            cancelText = Plain(pButtons->button(QDialogButtonBox::Cancel)->text());
            directory = pFiles->directory().absolutePath();
            // Rejecting makes ChooseFiles return an empty list, so no file has to exist in the
            // folder.
            pDialog->reject();
        });
        QVERIFY(host.frontEnd.ChooseFiles(request).empty());
        QCOMPARE(openText, QStringLiteral("打开"));
        QCOMPARE(cancelText, QStringLiteral("取消"));
        QCOMPARE(directory, QDir(folder.path()).absolutePath());  // the request's folder

        QString colourCancel;
        CDialogWatcher colourWatcher({}, [&](QDialog* pDialog) {
            auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
            colourCancel = Plain(pButtons->button(QDialogButtonBox::Cancel)->text());
            pDialog->reject();
        });
        // A cancelled dialog must give no colour at all, rather than the one it was opened with.
        QVERIFY(!host.frontEnd.ChooseColour(0x00FF0000, QStringLiteral("翻译冲突时单元格颜色")));
        QCOMPARE(colourCancel, QStringLiteral("取消"));
    }

    void fileDialogColumnsShowWhatTheyHold() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("1024x768.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Gives the size column a value of several digits to make room for.
        file.write(QByteArray(123456, 'x'));
        file.close();
        QFileDialog dialog(nullptr, QStringLiteral("files"), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        auto* pModel = dialog.findChild<QFileSystemModel*>();
        QVERIFY(pModel);
        // Set up before the dialog is shown, so that the signal is not missed. The folder is read
        // in the background, and the columns have nothing to measure until it has been.
        QSignalSpy loaded(pModel, &QFileSystemModel::directoryLoaded);
        FitFileDialog(dialog);
        dialog.show();
        QVERIFY(loaded.wait());
        auto* pTree = dialog.findChild<QTreeView*>();
        QHeaderView* pHeader = pTree->header();
        const QAbstractItemView* pDetails = pTree;  // where the width a column's values need is public
        QVERIFY(pHeader->count() >= 4);
        // Size, type and date: neither the title nor any value is cut.
        for (int iColumn = 1; iColumn < 4; ++iColumn) {
            // The widths may follow only after further events, so QTRY_VERIFY keeps handling
            // events and asking again until its time limit. The next line checks the column's
            // title in the same way, by then without waiting.
            QTRY_VERIFY(pHeader->sectionSize(iColumn) >= pDetails->sizeHintForColumn(iColumn));
            QVERIFY(pHeader->sectionSize(iColumn) >= pHeader->sectionSizeHint(iColumn));
        }
        // For the name column only the values are checked, not the title.
        QVERIFY(pHeader->sectionSize(0) >= pDetails->sizeHintForColumn(0));
    }

    void messageBoxesLeaveRoomForTheirCaption() {
        CHost host;
        QFont titleFont = QApplication::font();
        // Measured in bold, which usually runs wider than the normal font, so the limit also holds
        // where title bars are bold.
        titleFont.setBold(true);
        const QFontMetrics title(titleFont);
        const struct {
            const char* szText;
            const char* szCaption;
        } boxes[] = {{"完成", ""},
                     {"不支持的文件类型!", "请正确选择文件!"},
                     {"!", "未找到文件720x576.cfg，请手动选择文件!"}};
        for (const auto& box : boxes) {
            int iWidth = 0;
            QString caption;
            CDialogWatcher watcher({}, [&](QDialog* pDialog) {
                // Width and caption are read from the open box itself, so the limit is worked out
                // from the caption it really shows.
                iWidth = pDialog->width();
                caption = pDialog->windowTitle();
                pDialog->accept();
            });
            host.frontEnd.ShowMessage(Gbk(box.szText), Gbk(box.szCaption), EMessageIcon::Exclamation,
                                      EMessageButtons::Ok);
            // Room for the caption beside a title bar's icon and three buttons.
            QVERIFY2(iWidth >= title.horizontalAdvance(caption) + 120, qPrintable(caption));
        }
    }

    void treeTakesTheListsPlaceUntilRowsReturn() {
        CHost host;
        // A child widget counts as visible only when its window is shown, so without this the
        // isVisible checks below would fail.
        host.window.show();
        // A language file's value is read in its code page, and the choice shows which.
        host.pCodePage->addItem(QStringLiteral("GBK"), 936);
        host.pCodePage->addItem(QStringLiteral("ISO-8859-5"), 28595);
        // The labels are GBK, but the value of the innermost node is raw bytes in the language's
        // code page. In 28595, ISO-8859-5, the bytes C0 E3 E1 read "Рус", which the tree shows
        // right behind the label.
        CTreeNode root{Gbk("gui_value1.cfg"),
                       "",
                       0,
                       {{Gbk("  1:[menuinfo]"),
                         "",
                         1,
                         {{Gbk("  1:menu_ok"), "", 2, {{"menu_ok_cap1=", "\xC0\xE3\xE1", 0, {}}}}}}}};
        host.frontEnd.ShowTree(root, 28595);
        QVERIFY(host.pTree->isVisible());
        // ShowTree picks the entry whose data is the code page given, which is why both numbers
        // were added to the choice above.
        QCOMPARE(host.pCodePage->currentData().toInt(), 28595);
        QCOMPARE(host.pTree->topLevelItem(0)->child(0)->child(0)->child(0)->text(0),
                 QStringLiteral("menu_ok_cap1=Рус"));
        // Shown again in another code page, the tree keeps what the user opened.
        host.pTree->topLevelItem(0)->child(0)->setExpanded(true);
        host.frontEnd.ShowTree(root, 936);
        // The item is fetched again from the tree, because showing it anew may have replaced the
        // items.
        QVERIFY(host.pTree->topLevelItem(0)->child(0)->isExpanded());
        QCOMPARE(host.pCodePage->currentData().toInt(), 936);
        host.frontEnd.ShowTree(root, 28595);
        // The list's group is hidden for as long as the tree is shown.
        QVERIFY(!host.pGroup->isVisible());
        QTreeWidgetItem* pRoot = host.pTree->topLevelItem(0);
        QCOMPARE(pRoot->text(0), QStringLiteral("gui_value1.cfg"));
        QCOMPARE(pRoot->child(0)->text(0), QStringLiteral("  1:[menuinfo]"));
        QCOMPARE(pRoot->child(0)->child(0)->text(0), QStringLiteral("  1:menu_ok"));
        QVERIFY(!pRoot->child(0)->child(0)->icon(0).isNull());

        // Clearing the rows is enough to bring the list back: the tree's panel goes and the group
        // is visible again.
        host.frontEnd.ClearRows();
        QVERIFY(!host.pTreePanel->isVisible());
        QVERIFY(host.pGroup->isVisible());
    }
};

QTEST_MAIN(CFrontEndTest)
#include "FrontEndTest.moc"
