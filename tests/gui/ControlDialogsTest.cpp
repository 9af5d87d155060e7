// The add- and delete-control dialogs: what they offer from a request, how their lists follow the
// user's choices, what they hand back, how they stay on screen under a refusal; and both commands
// run from the window's menu on a copy of an example file, which changes on disk and in the
// loaded context.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CommandIds.h"
#include "cfg/CfgFile.h"
#include "gui/AddControlDialog.h"
#include "gui/AppSetup.h"
#include "gui/DeleteControlDialog.h"
#include "gui/GuiText.h"
#include "gui/QtFrontEnd.h"
#include "gui/QtMainWindow.h"
#include "gui/ResultList.h"
#include "platform/CodePage.h"

namespace {

// Three windows: two positioned controls, one control under a Chinese window name, none.
CNewControlRequest SampleAddRequest() {
    // The names and areas of a window are matched by index: pv_title has 0,8,100,20 and pv_time
    // has 812,8,200,28. The tests expect exactly these numbers once a position is chosen, so both
    // lists must keep the same length and order.
    CNewControlRequest request;
    request.lstWindows = {{"[preview]", {"pv_title", "pv_time"}, {{0, 8, 100, 20}, {812, 8, 200, 28}}},
                          {Utf8ToGbk("[主菜单]"), {"mn_ok"}, {{10, 20, 30, 40}}},
                          {"[empty]", {}, {}}};
    // Position 0 is where the dialog starts. The window is left at its default, which the tests
    // expect to come up as index 0.
    request.answer.iPosition = 0;
    return request;
}

// Uses the windows of the add request, so the same indexes name the same controls in both dialogs.
// The answer keeps its defaults, and a test that needs another start sets it itself.
CDeleteControlRequest SampleDeleteRequest() {
    CDeleteControlRequest request;
    request.lstWindows = SampleAddRequest().lstWindows;
    return request;
}

// Reads the entries from top to bottom, so one comparison covers their number, text and order. A
// list without entries gives an empty QStringList.
QStringList Items(const QComboBox* pList) {
    QStringList items;
    for (int i = 0; i < pList->count(); ++i) items << pList->itemText(i);
    return items;
}

// Puts an answer into one line, so that a failed comparison shows both answers whole. Each arg
// call fills the lowest-numbered places left, so the calls must stay in the order of %1 to %10;
// the call with three strings fills %4, %5 and %6 at once. The names are GBK in the answer and are
// converted here.
QString Describe(const CNewControl& answer) {
    return QStringLiteral("window %1 position %2 type %3 name %4 en %5 cn %6 area %7,%8,%9,%10")
        .arg(answer.iWindow)
        .arg(answer.iPosition)
        .arg(answer.iType)
        .arg(FromGbk(answer.szName), FromGbk(answer.szEnglish), FromGbk(answer.szChinese))
        .arg(answer.area.iX)
        .arg(answer.area.iY)
        .arg(answer.area.iW)
        .arg(answer.area.iH);
}

// The fields come in the order x, y, width, height: the test that writes 90 to index 2 gets it
// back as the third number of the area. Disabled fields are read too, which lets a test see that
// their contents were kept.
QList<int> AreaShown(const CAddControlDialog& dialog) {
    QList<int> values;
    for (const QSpinBox* pField : dialog.AreaFields()) values << pField->value();
    return values;
}

// True when no field is disabled. It is not the opposite of AreaDisabled: with some fields enabled
// and some not, both return false, so a half-switched area fails whichever of the two a test asks
// for.
bool AreaEnabled(const CAddControlDialog& dialog) {
    for (const QSpinBox* pField : dialog.AreaFields())
        if (!pField->isEnabled()) return false;
    return true;
}

bool AreaDisabled(const CAddControlDialog& dialog) {
    for (const QSpinBox* pField : dialog.AreaFields())
        if (pField->isEnabled()) return false;
    return true;
}

// Finds a command by the id stored in the action's data, so the test does not depend on menu texts
// or order. Separators are passed over, because data that was never set reads as 0 and could be
// taken for an id. Null means that the menu has no such command.
QAction* ContextAction(const CQtMainWindow& window, int iCommandId) {
    for (QAction* pAction : window.MenuOf(EMenu::Context)->actions())
        if (!pAction->isSeparator() && pAction->data().toInt() == iCommandId) return pAction;
    return nullptr;
}

// The file as text, and the lines from one key's line up to another's.
QString FileText(const std::string& szPath) {
    // Opened without the Text flag, so the line ends stay "\r\n" and the tests can compare them. A
    // file that can't be opened gives an empty string.
    QFile file(QString::fromStdString(szPath));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromStdString(GbkToUtf8(file.readAll().toStdString()));
}

// The result starts with the text of from and stops just before to, which is looked for only after
// from. If either is missing the result is empty, so a comparison with expected lines fails
// instead of matching some other part of the file.
QString Between(const QString& text, const QString& from, const QString& to) {
    const qsizetype iFrom = text.indexOf(from);
    const qsizetype iTo = text.indexOf(to, iFrom);
    return iFrom < 0 || iTo < 0 ? QString() : text.mid(iFrom, iTo - iFrom);
}

// Lists the controls afresh from the file given, so a caller sees its present state. iWindow is
// not checked and must be an index into ListWindowChoices for that file. The names stay in GBK.
std::vector<std::string> NamesOf(const CCfgFile& file, int iWindow) {
    return ListWindowChoices(file)[iWindow].lstControls;
}

// What a refusal box showed, and whether the dialog it refused was still on screen under it.
struct CRefusal {
    QString text;
    // True when three things hold at once: the dialog still exists, it is visible, and it is the
    // parent of the box. A box opened over the main window after the dialog had closed would leave
    // this false.
    bool bOverTheDialog = false;
};

// A step that sees the refusal box over the dialog and closes it.
std::function<void(QWidget*)> NoteRefusal(const QPointer<QDialog>& pDialog,
                                          std::vector<CRefusal>& lstRefusals) {
    // Both captures are references on purpose. The list of steps is built before its first step
    // has stored the dialog, so a copied QPointer would stay null for good. The pointer and the
    // vector must therefore outlive the steps.
    return [&pDialog, &lstRefusals](QWidget* pTop) {
        auto* pBox = qobject_cast<QMessageBox*>(pTop);
        QVERIFY(pBox);
        // Text, visibility and parent are noted before the click, since the click ends the box.
        lstRefusals.push_back(
            {pBox->text(), pDialog && pDialog->isVisible() && pBox->parentWidget() == pDialog});
        pBox->button(QMessageBox::Ok)->click();
    };
}

}  // namespace

// Qt Test calls the private slots in the order of their declaration, with initTestCase before the
// tests. The class has no members, so each test builds its own requests, dialogs and windows and
// hands nothing on to the next.
class CControlDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    // Works on the dialog without exec: choices are set in code and their effects checked straight
    // after, with no event loop in between. The steps build on each other, since the area copied
    // from pv_time near the start is still expected in the final answer.
    void addDialogOffersTheRequestAndHandsBackItsFields() {
        const CNewControlRequest request = SampleAddRequest();
        CAddControlDialog dialog(request);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("增加控件"));
        // The order counts, because the answer gives the type as an index into this list: 3 is
        // "hint_q", 4 is "static" and 8 is "button".
        QCOMPARE(Items(dialog.TypeList()), (QStringList{"hint", "hint_i", "hint_e", "hint_q", "static",
                                                        "combox", "item", "listview", "button", "window"}));
        QCOMPARE(dialog.TypeList()->currentText(), QStringLiteral("hint"));
        QCOMPARE(Items(dialog.WindowList()), (QStringList{"[preview]", "[主菜单]", "[empty]"}));
        QCOMPARE(dialog.WindowList()->currentIndex(), 0);
        QCOMPARE(Items(dialog.PositionList()), (QStringList{"pv_title", "pv_time"}));
        QCOMPARE(dialog.PositionList()->currentIndex(), 0);
        // Opening proposes no area, and a hint takes none.
        QCOMPARE(AreaShown(dialog), (QList<int>{0, 0, 0, 0}));
        QVERIFY(AreaDisabled(dialog));

        // Choosing a position copies that control's area, to be edited.
        dialog.PositionList()->setCurrentIndex(1);
        QCOMPARE(AreaShown(dialog), (QList<int>{812, 8, 200, 28}));
        dialog.TypeList()->setCurrentIndex(4);  // "static" onward take an area
        QVERIFY(AreaEnabled(dialog));
        dialog.TypeList()->setCurrentIndex(3);  // back to a hint: disabled, contents kept
        QVERIFY(AreaDisabled(dialog));
        QCOMPARE(AreaShown(dialog), (QList<int>{812, 8, 200, 28}));

        // Another window refills the positions with its first one chosen; the area stays.
        dialog.WindowList()->setCurrentIndex(2);
        // A combo box without entries has the current index -1, and the answer passes that on as
        // "no position" instead of a 0 that would point at nothing.
        QCOMPARE(dialog.PositionList()->count(), 0);
        QCOMPARE(dialog.Answer().iPosition, -1);
        dialog.WindowList()->setCurrentIndex(1);
        QCOMPARE(Items(dialog.PositionList()), QStringList{"mn_ok"});
        QCOMPARE(dialog.PositionList()->currentIndex(), 0);
        QCOMPARE(AreaShown(dialog), (QList<int>{812, 8, 200, 28}));

        // Type 8 is "button", which takes an area, so the width can be edited below.
        dialog.TypeList()->setCurrentIndex(8);
        dialog.NameEdit()->setText(QStringLiteral("mn_help"));
        dialog.EnglishEdit()->setText(QStringLiteral("Help"));
        dialog.ChineseEdit()->setText(QStringLiteral("帮助"));
        dialog.AreaFields()[2]->setValue(90);
        // Shown without exec, so that the button is laid out for the mouse click and the test goes
        // on afterwards to read result().
        dialog.show();
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const CNewControl answer = dialog.Answer();
        // The area is a mixture: 812, 8 and 28 still come from pv_time, chosen while "[preview]"
        // was current, and 90 is the edited width. The 10,20,30,40 of mn_ok must not appear, as
        // changing the window leaves the area alone.
        QCOMPARE(Describe(answer), QStringLiteral("window 1 position 0 type 8 name mn_help en Help cn 帮助 "
                                                  "area 812,8,90,28"));
        // Describe has already converted the name, so this looks at the bytes themselves: the
        // answer must hold GBK, not UTF-8.
        QCOMPARE(answer.szChinese, Utf8ToGbk("帮助"));

        // Shown again after a refusal, it starts from the answer given.
        CNewControlRequest again = request;
        again.answer = answer;
        CAddControlDialog shownAgain(again);
        QCOMPARE(Describe(shownAgain.Answer()), Describe(answer));
        // The positions must be those of window 1, the one in the answer, not those of the first
        // window. The area is enabled because the answer's type 8 takes one.
        QCOMPARE(Items(shownAgain.PositionList()), QStringList{"mn_ok"});
        QVERIFY(AreaEnabled(shownAgain));
    }

    // Changing the window refills the controls and chooses the first; a window without controls
    // leaves nothing chosen.
    void deleteDialogFollowsTheChosenWindow() {
        CDeleteControlDialog dialog(SampleDeleteRequest());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("删除控件"));
        QCOMPARE(Items(dialog.WindowList()), (QStringList{"[preview]", "[主菜单]", "[empty]"}));
        QCOMPARE(Items(dialog.ControlList()), (QStringList{"pv_title", "pv_time"}));
        QCOMPARE(dialog.ControlList()->currentIndex(), 0);

        dialog.WindowList()->setCurrentIndex(2);
        QCOMPARE(dialog.ControlList()->count(), 0);
        // With no control to choose the answer holds -1, the state in which the command later
        // refuses the dialog.
        QCOMPARE(dialog.Answer().iControl, -1);
        dialog.WindowList()->setCurrentIndex(1);
        QCOMPARE(Items(dialog.ControlList()), QStringList{"mn_ok"});
        dialog.WindowList()->setCurrentIndex(0);
        dialog.ControlList()->setCurrentIndex(1);
        QCOMPARE(dialog.Answer().iWindow, 0);
        QCOMPARE(dialog.Answer().iControl, 1);

        CDeleteControlRequest again = SampleDeleteRequest();
        // Window 1, control 0: the dialog has to fill its control list for that window before it
        // can choose "mn_ok".
        again.answer = {1, 0};
        CDeleteControlDialog shownAgain(again);
        QCOMPARE(shownAgain.ControlList()->currentText(), QStringLiteral("mn_ok"));
    }

    void frontEndShowsTheDialogsAndCancelKeepsTheAnswer() {
        QWidget window;
        CResultList list;
        QLineEdit path;
        QPushButton start;
        CQtFrontEnd frontEnd(CQtFrontEnd::CControls{&window, &list, &path, &start});

        CNewControlRequest add = SampleAddRequest();
        {
            // AskNewControl returns only when the dialog has closed, so the watcher that closes it
            // must exist before the call. The block ends this watcher before the next one is made
            // for the next dialog.
            CDialogWatcher watcher(nullptr, [](QDialog* pDialog) {
                static_cast<CAddControlDialog*>(pDialog)->NameEdit()->setText(QStringLiteral("pv_gone"));
                static_cast<CAddControlDialog*>(pDialog)->CancelButton()->click();
            });
            QVERIFY(!frontEnd.AskNewControl(add));
            QVERIFY(watcher.Seen());
        }
        // "pv_gone" was typed before the cancel and must not reach the request, which is used
        // again below.
        QCOMPARE(add.answer.szName, std::string());
        {
            CDialogWatcher watcher(nullptr, [](QDialog* pDialog) {
                auto* pAdd = static_cast<CAddControlDialog*>(pDialog);
                pAdd->NameEdit()->setText(QStringLiteral("pv_date"));
                pAdd->PositionList()->setCurrentIndex(1);
                pAdd->OkButton()->click();
            });
            QVERIFY(frontEnd.AskNewControl(add));
        }
        // Choosing position 1 copied the area of pv_time, and it is handed back even though type 0
        // is a hint and its area fields are disabled. The doubled blanks are the two empty
        // captions.
        QCOMPARE(Describe(add.answer), QStringLiteral("window 0 position 1 type 0 name pv_date en  cn  "
                                                      "area 812,8,200,28"));

        CDeleteControlRequest remove = SampleDeleteRequest();
        // Starts at window 0, control 1, so that both a leaked and a kept answer can be seen: the
        // cancelled dialog moves to window 1 and the request must still say 0, while the confirmed
        // one must change both numbers.
        remove.answer = {0, 1};
        {
            CDialogWatcher watcher(nullptr, [](QDialog* pDialog) {
                static_cast<CDeleteControlDialog*>(pDialog)->WindowList()->setCurrentIndex(1);
                static_cast<CDeleteControlDialog*>(pDialog)->CancelButton()->click();
            });
            QVERIFY(!frontEnd.AskDeleteControl(remove));
        }
        QCOMPARE(remove.answer.iWindow, 0);
        {
            CDialogWatcher watcher(nullptr, [](QDialog* pDialog) {
                static_cast<CDeleteControlDialog*>(pDialog)->WindowList()->setCurrentIndex(1);
                static_cast<CDeleteControlDialog*>(pDialog)->OkButton()->click();
            });
            QVERIFY(frontEnd.AskDeleteControl(remove));
        }
        QCOMPARE(remove.answer.iWindow, 1);
        // The 1 from before is gone: moving to window 1 chose its first control.
        QCOMPARE(remove.answer.iControl, 0);
    }

    void refusedDialogsStayOnScreenUnderTheirMessage() {
        CTestSettings settings;
        const std::string szPath = settings.FolderPath("1024x768.cfg");
        // Works on a copy in the test's own folder, since the commands write to the file they
        // loaded.
        QVERIFY(QFile::copy(QString::fromStdString(kExampleVga), QString::fromStdString(szPath)));
        CQtMainWindow window(settings.Store());  // real dialogs
        window.show();
        window.DropFiles({QString::fromStdString(szPath)});
        QVERIFY(window.Core().GetContext() && window.Core().GetContext()->IsOk());
        // A control name from the file's first window, to be typed as a duplicate; the second
        // refusal must quote it.
        const std::string szTaken = NamesOf(window.Core().GetContext()->File(), 0)[0];
        const QString original = FileText(szPath);

        // Add: an empty name, then a name the window has, then one it has not.
        QPointer<QDialog> pAdd;
        std::vector<CRefusal> lstRefusals;
        QString done;
        {
            // One step for each modal window, in the order they come up: dialog, refusal, dialog,
            // refusal, dialog, success message. The steps must be set up before the trigger, which
            // comes back only after the last window has closed.
            CModalSteps steps({
                [&](QWidget* pTop) {
                    // Stored for the later steps, which compare against it. A QPointer turns null
                    // when its object is deleted, which is how the end of the dialog is checked
                    // after the command.
                    pAdd = qobject_cast<CAddControlDialog*>(pTop);
                    QVERIFY(pAdd);
                    static_cast<CAddControlDialog*>(pTop)->OkButton()->click();
                },
                NoteRefusal(pAdd, lstRefusals),
                [&](QWidget* pTop) {
                    QCOMPARE(pTop, pAdd.data());  // the same dialog, as the user left it
                    auto* pDialog = static_cast<CAddControlDialog*>(pTop);
                    pDialog->NameEdit()->setText(FromGbk(szTaken));
                    pDialog->OkButton()->click();
                },
                NoteRefusal(pAdd, lstRefusals),
                [&](QWidget* pTop) {
                    QCOMPARE(pTop, pAdd.data());
                    auto* pDialog = static_cast<CAddControlDialog*>(pTop);
                    // The refused name is still in the field, so the dialog was neither rebuilt
                    // nor reset.
                    QCOMPARE(pDialog->NameEdit()->text(), FromGbk(szTaken));
                    pDialog->NameEdit()->setText(QStringLiteral("kept_open"));
                    pDialog->OkButton()->click();
                },
                [&](QWidget* pTop) {
                    done = static_cast<QMessageBox*>(pTop)->text();
                    static_cast<QMessageBox*>(pTop)->button(QMessageBox::Ok)->click();
                },
            });
            ContextAction(window, kCmdAddControl)->trigger();
            // Fewer than six would mean that a window did not appear, for example that one of the
            // two bad names was let through.
            QCOMPARE(steps.Taken(), std::size_t(6));
        }
        QCOMPARE(lstRefusals.size(), std::size_t(2));
        QCOMPARE(lstRefusals[0].text, QStringLiteral("控件名称不能为空!"));
        QVERIFY(lstRefusals[0].bOverTheDialog);
        QVERIFY(lstRefusals[1].text.contains(FromGbk(szTaken)));
        QVERIFY(lstRefusals[1].bOverTheDialog);
        QCOMPARE(done, QStringLiteral("增加成功!"));
        QVERIFY(!pAdd);  // gone with its command
        // The type was never touched, so the control is written with the list's first entry,
        // "hint".
        QVERIFY(FileText(szPath).contains(QStringLiteral("kept_open=hint")));

        // Delete: no control chosen, then cancelled; the file stays as the add left it.
        const QString added = FileText(szPath);
        QPointer<QDialog> pDelete;
        lstRefusals.clear();
        {
            CModalSteps steps({
                [&](QWidget* pTop) {
                    pDelete = qobject_cast<CDeleteControlDialog*>(pTop);
                    QVERIFY(pDelete);
                    // Index -1 clears the choice, so OK is pressed with no control named.
                    static_cast<CDeleteControlDialog*>(pTop)->ControlList()->setCurrentIndex(-1);
                    static_cast<CDeleteControlDialog*>(pTop)->OkButton()->click();
                },
                NoteRefusal(pDelete, lstRefusals),
                [&](QWidget* pTop) {
                    QCOMPARE(pTop, pDelete.data());
                    static_cast<CDeleteControlDialog*>(pTop)->CancelButton()->click();
                },
            });
            ContextAction(window, kCmdDeleteControl)->trigger();
            QCOMPARE(steps.Taken(), std::size_t(3));
        }
        QCOMPARE(lstRefusals.size(), std::size_t(1));
        QCOMPARE(lstRefusals[0].text, QStringLiteral("请选择窗口和需要删除的控件!"));
        QVERIFY(lstRefusals[0].bOverTheDialog);
        // Here a dialog that is merely hidden is accepted as well as one already deleted.
        QVERIFY(!pDelete || !pDelete->isVisible());
        QCOMPARE(FileText(szPath), added);
        // Makes sure that the add really wrote something, so that the file being unchanged after
        // the cancel means something.
        QVERIFY(added != original);
    }

    void addAndDeleteFromTheMenuRewriteTheFile() {
        CTestSettings settings;
        const std::string szPath = settings.FolderPath("1024x768.cfg");
        QVERIFY(QFile::copy(QString::fromStdString(kExampleVga), QString::fromStdString(szPath)));
        // Declared before the window, because the front end is given its address: locals are
        // destroyed in reverse order, so the script outlives the window that uses it.
        CDialogScript script;
        CQtMainWindow window(settings.Store());
        window.FrontEnd().SetDialogScript(&script);
        window.DropFiles({QString::fromStdString(szPath)});
        QVERIFY(window.Core().GetContext() && window.Core().GetContext()->IsOk());

        // Taken before any change. The list serves later as the number of windows to be offered
        // and as the names that must be back after the delete.
        const std::vector<CWindowChoice> windows = ListWindowChoices(window.Core().GetContext()->File());
        int iPreview = -1;
        for (int i = 0; i < static_cast<int>(windows.size()); ++i)
            if (windows[i].szName == "[preview]") iPreview = i;
        QVERIFY(iPreview >= 0);
        QCOMPARE(windows[iPreview].lstControls[2], std::string("preview_time"));

        QAction* pAdd = ContextAction(window, kCmdAddControl);
        QAction* pDelete = ContextAction(window, kCmdDeleteControl);
        QVERIFY(pAdd && pAdd->isEnabled() && pAdd->toolTip() != QStringLiteral("该功能尚未实现"));
        QVERIFY(pDelete && pDelete->isEnabled());

        CNewControl clock;
        clock.iWindow = iPreview;
        // The new control goes behind the one at this index: position 2 is preview_time, so
        // preview_clock is expected at index 3. Type 4 is "static".
        clock.iPosition = 2;
        clock.iType = 4;
        clock.szName = "preview_clock";
        clock.szEnglish = "Clock";
        clock.szChinese = Utf8ToGbk("时钟");
        clock.area = {600, 8, 200, 28};
        // The answer must be waiting before the trigger, because the command asks the script where
        // it would otherwise show the dialog.
        script.m_lstNewControlAnswers.push_back(clock);
        pAdd->trigger();

        QCOMPARE(script.m_lstNewControlRequests.size(), std::size_t(1));
        QCOMPARE(script.m_lstNewControlRequests[0].lstWindows.size(), windows.size());
        QCOMPARE(FromGbk(script.m_lstMessages.back().szText), QStringLiteral("增加成功!"));
        const QString added = FileText(szPath);
        // The new block stands after the last line of preview_time and before the next control,
        // with a blank line on either side. The English caption becomes cap0 and the Chinese one
        // cap1, and the four area numbers follow in the order x, y, w, h.
        QCOMPARE(
            Between(added, QStringLiteral("preview_time_h="), QStringLiteral("preview_layout=combox")),
            QStringLiteral("preview_time_h=28\r\n\r\n"
                           "preview_clock=static\r\npreview_clock_cap0=Clock\r\npreview_clock_cap1=时钟\r\n"
                           "preview_clock_x=600\r\npreview_clock_y=8\r\npreview_clock_w=200\r\n"
                           "preview_clock_h=28\r\n\r\n"));
        // The count in the window's own section must follow the list: 11 controls before, 12 with
        // the clock, and 11 again after the delete.
        QVERIFY(Between(added, QStringLiteral("[preview]"), QStringLiteral("preview_wnd="))
                    .contains(QStringLiteral("controlnumber=12\r\n")));
        // The window's context was read again from the rewritten file.
        const CCheckContext* pContext = window.Core().GetContext();
        QVERIFY(pContext && pContext->IsOk());
        QCOMPARE(NamesOf(pContext->File(), iPreview)[3], std::string("preview_clock"));
        // The reference has to hold the new control too, not just the loaded file.
        QCOMPARE(NamesOf(pContext->Reference(), iPreview).size(), std::size_t(12));

        // Index 3 is the clock just added behind index 2.
        script.m_lstDeleteControlAnswers.push_back({iPreview, 3});
        pDelete->trigger();
        QCOMPARE(FromGbk(script.m_lstMessages.back().szText), QStringLiteral("删除成功!"));
        QCOMPARE(script.m_lstDeleteControlRequests.size(), std::size_t(1));
        QCOMPARE(script.m_lstDeleteControlRequests[0].lstWindows[iPreview].lstControls[3],
                 std::string("preview_clock"));
        const QString deleted = FileText(szPath);
        QVERIFY(!deleted.contains(QStringLiteral("preview_clock")));
        QVERIFY(Between(deleted, QStringLiteral("[preview]"), QStringLiteral("preview_wnd="))
                    .contains(QStringLiteral("controlnumber=11\r\n")));
        // The same names in the same order as before the add, so the delete took out that control
        // and no other.
        QCOMPARE(NamesOf(window.Core().GetContext()->File(), iPreview), windows[iPreview].lstControls);

        // Cancelled: nothing is written.
        pDelete->trigger();
        QCOMPARE(FileText(szPath), deleted);
        QCOMPARE(FromGbk(script.m_lstMessages.back().szText), QStringLiteral("删除成功!"));
    }
};

// Supplies main with a QApplication and runs the slots. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(CControlDialogsTest)
#include "ControlDialogsTest.moc"
