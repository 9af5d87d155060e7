// The compare dialog "差异对比": what it shows of the workbooks the command opened, what it hands
// back, its busy look; and "比较差异" run from the window's menu, where a range that does not
// parse is refused over the dialog, which stays for the corrected one and the comparison.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <deque>
#include <future>

#include "GuiTestSupport.h"
#include "app/CommandIds.h"
#include "gui/AppSetup.h"
#include "gui/GuiText.h"
#include "gui/PercentBar.h"
#include "gui/QtFrontEnd.h"
#include "gui/QtMainWindow.h"
#include "gui/ResultList.h"
#include "gui/WorkbookCompareDialog.h"
#include "platform/ProgressState.h"

namespace {

// The paths start from the TQ_SOURCE_DIR macro, not from the working directory. The second test
// compares the two formats and expects no difference in B1:D3.
const std::string kExampleXlsx = std::string(TQ_SOURCE_DIR) + "/examples/translations.xlsx";
const std::string kExampleXls = std::string(TQ_SOURCE_DIR) + "/examples/translations.xls";

QStringList Items(const QComboBox* pList) {
    QStringList items;
    for (int i = 0; i < pList->count(); ++i) items << pList->itemText(i);
    return items;
}

QString RangeShown(const CWorkbookCompareDialog::CGroupControls& group) {
    return group.pFrom->text() + ":" + group.pTo->text();
}

// The action is found by the command number kept in its data, so its caption does not matter. The
// result is null when the menu has no such command, which the caller has to check.
QAction* ExcelAction(CQtMainWindow& window, int iCommandId) {
    for (QAction* pAction : window.MenuOf(EMenu::Excel)->actions())
        if (pAction->data().toInt() == iCommandId) return pAction;
    return nullptr;
}

}  // namespace

// The first test drives the dialog directly with made-up answers and needs no workbook on disk;
// the second runs the whole command on the example files.
class CWorkbookCompareDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void dialogShowsTheOpenedWorkbooksAndHandsBackItsFields() {
        QWidget window;
        CResultList list;
        QLineEdit path;
        QPushButton start;
        CQtFrontEnd frontEnd(CQtFrontEnd::CControls{&window, &list, &path, &start});
        CDialogScript script;
        frontEnd.SetDialogScript(&script);

        // The request is all the dialog knows of the program: the answer it starts from, and
        // callbacks it calls when a workbook or a save path is to be chosen.
        CCompareDialogRequest request;
        request.answer.szSavePath = "/tmp/differ.xlsx";
        // Side 0 returns a workbook with two sheets. Side 1 returns what a cancelled choice looks
        // like: empty texts, no sheets and sheet index -1.
        request.openWorkbook = [](int iSide) {
            CCompareDialogSide side;
            side.szPath = iSide == 0 ? "/data/a.xlsx" : "";  // the second choice cancelled
            if (iSide == 0) side.lstSheets = {{"Sheet1", "A1", "D6"}, {"词条", "A1", "G120"}};
            side.iSheet = iSide == 0 ? 0 : -1;
            side.szFrom = iSide == 0 ? "A1" : "";
            side.szTo = iSide == 0 ? "D6" : "";
            return side;
        };
        // Each call takes one answer, the first being a cancelled choice. The callback holds the
        // queue by reference, and front() needs an entry, so the save button may be clicked twice
        // at most.
        std::deque<std::string> savePaths = {"", "/tmp/mine.xls"};
        request.chooseSavePath = [&savePaths] {
            const std::string szPath = savePaths.front();
            savePaths.pop_front();
            return szPath;
        };
        CWorkbookCompareDialog dialog(request, frontEnd);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("差异对比"));
        QCOMPARE(dialog.Group(0).pGroup->title(), QStringLiteral("待比较文件1"));
        QCOMPARE(dialog.Group(1).pGroup->title(), QStringLiteral("待比较文件2"));
        QCOMPARE(dialog.SettingsGroup()->title(), QStringLiteral("设置"));
        QVERIFY(dialog.ByRowsButton()->isChecked());
        QVERIFY(!dialog.OpenAfterBox()->isChecked());
        QCOMPARE(dialog.ColourSwatch()->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(dialog.SavePathEdit()->text(), QStringLiteral("/tmp/differ.xlsx"));
        // The dialog is not shown yet, so isVisible() would be false for any child; isHidden()
        // tells whether the bar itself was hidden.
        QVERIFY(dialog.Bar()->isHidden());
        dialog.show();

        // "打开": the workbook, its worksheets with the first chosen, and its table's range.
        dialog.Group(0).pOpen->click();
        QCOMPARE(dialog.Group(0).pPath->text(), QStringLiteral("/data/a.xlsx"));
        QCOMPARE(Items(dialog.Group(0).pSheet), (QStringList{"Sheet1", "词条"}));
        QCOMPARE(RangeShown(dialog.Group(0)), QStringLiteral("A1:D6"));
        // Another worksheet brings its table; typed cells stay until the range's "选择".
        dialog.Group(0).pSheet->setCurrentIndex(1);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test has to emit it for the dialog to notice the new sheet.
        emit dialog.Group(0).pSheet->activated(1);
        // The range now comes from the entry of the second sheet, A1 to G120, and no longer from
        // the D6 that was returned with the workbook.
        QCOMPARE(RangeShown(dialog.Group(0)), QStringLiteral("A1:G120"));
        dialog.Group(0).pFrom->setText(QStringLiteral("b3"));
        // Opening the other side must not disturb the "b3" just typed here; the answer below still
        // has it, in lower case as typed.
        dialog.Group(1).pOpen->click();
        QCOMPARE(dialog.Group(1).pPath->text(), QString());
        QCOMPARE(dialog.Group(1).pSheet->count(), 0);

        // In 0x563412 the lowest byte is red, so the swatch is expected to show red 0x12, green
        // 0x34 and blue 0x56.
        script.m_lstColourAnswers = {std::nullopt, 0x563412};  // cancelled, then 0x00BBGGRR
        dialog.ColourButton()->click();
        QCOMPARE(dialog.ColourSwatch()->palette().color(QPalette::Window), QColor(255, 0, 0));
        dialog.ColourButton()->click();
        QCOMPARE(dialog.ColourSwatch()->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        // A cancelled save dialog keeps the path.
        dialog.SavePathButton()->click();
        QCOMPARE(dialog.SavePathEdit()->text(), QStringLiteral("/tmp/differ.xlsx"));
        dialog.SavePathButton()->click();
        QCOMPARE(dialog.SavePathEdit()->text(), QStringLiteral("/tmp/mine.xls"));
        dialog.ByColumnsButton()->click();
        dialog.OpenAfterBox()->click();

        const CCompareDialogAnswer answer = dialog.Answer();
        QCOMPARE(answer.sides[0].szPath, std::string("/data/a.xlsx"));
        QCOMPARE(answer.sides[0].iSheet, 1);
        QCOMPARE(answer.sides[0].szFrom + ":" + answer.sides[0].szTo, std::string("b3:G120"));
        QCOMPARE(answer.sides[1].szPath, std::string());
        QVERIFY(answer.bByColumns);
        QVERIFY(answer.bOpenAfter);
        // The answer holds the colour with red in the highest byte, so the chosen 0x563412 comes
        // back as 0x123456. Mixing up the two orders would swap red and blue.
        QCOMPARE(answer.iMarkColour, 0x123456);
        QCOMPARE(answer.szSavePath, std::string("/tmp/mine.xls"));
        // This comes after the answer was checked, because it replaces the typed "b3" with the
        // whole table of the current sheet.
        dialog.Group(0).pWholeTable->click();
        QCOMPARE(RangeShown(dialog.Group(0)), QStringLiteral("A1:G120"));

        // The busy look while work runs: "取消" asks it to stop and the dialog stays.
        Progress().Reset();
        std::promise<void> work;
        // A failed check inside the lambda returns from the lambda only, so the flag tells the
        // test that all the checks there were reached and passed.
        bool bCheckedBusyLook = false;
        // The timer has to be set before ShowProgressUntil(), which does not return until the work
        // is done. It fires from the event loop that runs inside that call, while the busy look is
        // on.
        QTimer::singleShot(0, &dialog, [&] {
            QCOMPARE(dialog.SettingsGroup()->title(), QStringLiteral("请稍后……"));
            QVERIFY(dialog.ByRowsButton()->isHidden());
            QVERIFY(dialog.SavePathButton()->isHidden());
            QVERIFY(!dialog.Bar()->isHidden());
            QVERIFY(!dialog.OkButton()->isEnabled());
            QVERIFY(!dialog.Group(0).pGroup->isEnabled());
            dialog.CancelButton()->click();
            QVERIFY(Progress().IsCancelRequested());
            QVERIFY(dialog.isVisible());
            bCheckedBusyLook = true;
            // Only this ends the wait: the cancel click asks the work to stop, and the dialog goes
            // on waiting until the future is ready.
            work.set_value();
        });
        QVERIFY(!dialog.ShowProgressUntil(work.get_future().share()));
        QVERIFY(bCheckedBusyLook);
        // Once the work is over the title, the buttons and the bar are back as they were, and the
        // dialog is still open for another try.
        QCOMPARE(dialog.SettingsGroup()->title(), QStringLiteral("设置"));
        QVERIFY(!dialog.ByRowsButton()->isHidden());
        QVERIFY(dialog.Bar()->isHidden());
        QVERIFY(dialog.OkButton()->isEnabled());
        QVERIFY(dialog.isVisible());
    }

    void okRefusesARangeThatDoesNotParseThenComparesAndTheDialogStays() {
        CTestSettings settings;
        const std::string szDiff = settings.FolderPath("diff.xlsx");
        CQtMainWindow window(settings.Store());
        CDialogScript script;
        window.FrontEnd().SetDialogScript(&script);
        // The answers are used in the order of the clicks in the first step: the two workbooks,
        // then the save path. Changing that order would hand a file to the wrong question.
        script.m_lstFileAnswers = {{kExampleXlsx}, {kExampleXls}, {szDiff}};
        QAction* pCompare = ExcelAction(window, kCmdExcelCompare);
        QVERIFY(pCompare && pCompare->isEnabled());

        // One step each time the dialog waits for the user.
        std::vector<std::function<void(CWorkbookCompareDialog&)>> steps = {
            [&](CWorkbookCompareDialog& dialog) {
                dialog.Group(0).pOpen->click();
                dialog.Group(1).pOpen->click();
                QCOMPARE(dialog.Group(1).pPath->text(), QString::fromStdString(kExampleXls));
                QCOMPARE(dialog.Group(0).pSheet->currentIndex(), 0);
                QVERIFY(dialog.Group(0).pTo->text().startsWith(QLatin1Char('G')));
                dialog.SavePathButton()->click();
                // "12" has a row but no column letter, so it does not parse as a cell and "确定"
                // refuses the range.
                dialog.Group(0).pFrom->setText(QStringLiteral("12"));
                dialog.OkButton()->click();
            },
            [&](CWorkbookCompareDialog& dialog) {
                // The message text is in GBK and has to be converted before it can be compared.
                // The missing file then shows that the refusal came before anything was written.
                QCOMPARE(FromGbk(script.m_lstMessages.back().szText), QStringLiteral("请正确选择比较区域!"));
                QVERIFY(!QFile::exists(QString::fromStdString(szDiff)));
                // Spaces and lower case are accepted: " b1 " and "d3" name the same cells as "B1"
                // and "D3" on the other side.
                dialog.Group(0).pFrom->setText(QStringLiteral(" b1 "));
                dialog.Group(0).pTo->setText(QStringLiteral("d3"));
                dialog.Group(1).pFrom->setText(QStringLiteral("B1"));
                dialog.Group(1).pTo->setText(QStringLiteral("D3"));
                dialog.OkButton()->click();
            },
            [&](CWorkbookCompareDialog& dialog) {
                QCOMPARE(dialog.OutcomeLabel()->text(),
                         QStringLiteral("比较完成：没有差异，已保存到") + QString::fromStdString(szDiff));
                QVERIFY(dialog.Bar()->isHidden());
                // No work is running now, so "取消" closes the dialog, which lets the command
                // return.
                dialog.CancelButton()->click();
            },
        };
        std::size_t iNext = 0;
        auto takeStep = [&](QDialog* pDialog) {
            // iNext moves on before the step runs, so a call that arrives while a step is still
            // busy takes the next one. Calls after the last step do nothing.
            if (iNext < steps.size()) steps[iNext++](*qobject_cast<CWorkbookCompareDialog*>(pDialog));
        };
        CDialogWatcher watcher(
            [&](QDialog* pDialog) {
                auto* pCompareDialog = qobject_cast<CWorkbookCompareDialog*>(pDialog);
                QVERIFY(pCompareDialog);
                // The queued connection runs the step from the event loop, after the code that
                // emitted Asked has returned, and not nested inside the handling of "确定". With the
                // dialog as context, the connection ends when the dialog is destroyed.
                connect(
                    pCompareDialog, &CWorkbookCompareDialog::Asked, pCompareDialog,
                    [&, pDialog] { takeStep(pDialog); }, Qt::QueuedConnection);
            },
            takeStep);
        // The command runs within this call, dialog included, so the checks below see its final
        // result.
        pCompare->trigger();
        QCOMPARE(iNext, steps.size());
        QVERIFY(QFile::exists(QString::fromStdString(szDiff)));
        // The refused attempt leaves no row of its own; only the finished comparison is listed.
        QCOMPARE(window.ResultList()->rowCount(), 1);
        QCOMPARE(window.ResultList()->RowTexts(0),
                 (QStringList{"", "比较差异", "完成",
                              QStringLiteral("没有差异，差异文件:") + QString::fromStdString(szDiff)}));
        // No step ticks the box for opening the result, so no file may have been opened.
        QVERIFY(script.m_lstOpened.empty());
    }
};

QTEST_MAIN(CWorkbookCompareDialogTest)
#include "WorkbookCompareDialogTest.moc"
