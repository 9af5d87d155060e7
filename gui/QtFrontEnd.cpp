/*
 * Carries out what a running command asks of the user or shows in the main window. Most calls pass
 * through OnGuiThread, so a worker may make them and is blocked until the GUI thread has answered.
 * With a dialog script set, many questions are recorded and answered from its queues, and an empty
 * queue counts as a cancel. A question that may be repeated keeps its dialog in m_pKeptDialog,
 * which then becomes the parent of later dialogs until EndCommand closes it. Work left running by
 * a cancelled progress dialog is collected and waited for in FinishAbandonedWork.
 */
#include "gui/QtFrontEnd.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QComboBox>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <type_traits>

#include "gui/AddControlDialog.h"
#include "gui/BgrColour.h"
#include "gui/DeleteControlDialog.h"
#include "gui/FileDialogLayout.h"
#include "gui/FileFilter.h"
#include "gui/GuiText.h"
#include "gui/MessageBoxWidth.h"
#include "gui/SelectLanguageDlg.h"
#include "gui/ProgressDialog.h"
#include "gui/ResultList.h"
#include "gui/StatusImages.h"
#include "gui/WorkbookCompareDialog.h"
#include "platform/UserFolders.h"
#include "tools/StructureTree.h"

namespace {

// A future without shared state counts as ready, because waiting on one is undefined. The zero
// timeout makes this a poll that does not block.
bool IsReady(const std::shared_future<void>& done) {
    return !done.valid() || done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QMessageBox::Icon MessageBoxIcon(EMessageIcon icon) {
    switch (icon) {
        case EMessageIcon::Information:
            return QMessageBox::Information;
        case EMessageIcon::Question:
            return QMessageBox::Question;
        case EMessageIcon::Exclamation:
            return QMessageBox::Warning;
        case EMessageIcon::Stop:
            return QMessageBox::Critical;
        case EMessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The buttons of a message box with their Chinese texts and the answers they give.
struct CMessageButton {
    QMessageBox::StandardButton button;
    const char* szText;
    EMessageAnswer answer;
};
// ShowMessage walks this table twice, once to set the texts and once to turn the clicked button
// into an answer. A button added to ButtonsOf needs a row here, or it keeps Qt's own text and its
// click gives the EscapeAnswer.
const CMessageButton kMessageButtons[] = {
    {QMessageBox::Ok, "确定", EMessageAnswer::Ok},
    {QMessageBox::Yes, "是(&Y)", EMessageAnswer::Yes},
    {QMessageBox::No, "否(&N)", EMessageAnswer::No},
    {QMessageBox::Cancel, "取消", EMessageAnswer::Cancel},
};

QMessageBox::StandardButtons ButtonsOf(EMessageButtons buttons) {
    switch (buttons) {
        case EMessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case EMessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case EMessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case EMessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// The tree's items, built the way the tree is shaped; its images are the first three result images.
void SetTreeItem(QTreeWidgetItem* pItem, const CTreeNode& node, int iFileCodePage) {
    pItem->setText(0, QString::fromStdString(TreeNodeText(node, iFileCodePage)));
    // An index outside 0 to 2 sets an empty icon, which also removes the one an item had before it
    // was given new texts.
    pItem->setIcon(0, node.iImage >= 0 && node.iImage < 3 ? QIcon(StatusImage(node.iImage)) : QIcon());
}

// Constructing a child with pItem as its parent appends it there, so the items come out in the
// order of lstChildren.
void AddTreeItems(QTreeWidgetItem* pItem, const CTreeNode& node, int iFileCodePage) {
    SetTreeItem(pItem, node, iFileCodePage);
    for (const CTreeNode& child : node.lstChildren)
        AddTreeItems(new QTreeWidgetItem(pItem), child, iFileCodePage);
}

// Gives the items of a tree of the same shape the node's texts, keeping what is expanded; false
// (part done) when the shapes differ.
bool RetextTreeItems(QTreeWidgetItem* pItem, const CTreeNode& node, int iFileCodePage) {
    // Comparing the counts first keeps child(i) and lstChildren[i] in range for the same i in the
    // loop below.
    if (pItem->childCount() != static_cast<int>(node.lstChildren.size())) return false;
    SetTreeItem(pItem, node, iFileCodePage);
    for (int i = 0; i < pItem->childCount(); ++i)
        if (!RetextTreeItems(pItem->child(i), node.lstChildren[i], iFileCodePage)) return false;
    return true;
}

// What closing a box without a button means: the answer of its most cautious button.
EMessageAnswer EscapeAnswer(EMessageButtons buttons) {
    switch (buttons) {
        case EMessageButtons::Ok:
            return EMessageAnswer::Ok;
        case EMessageButtons::YesNo:
            return EMessageAnswer::No;
        default:
            return EMessageAnswer::Cancel;
    }
}

}  // namespace

CQtFrontEnd::CQtFrontEnd(const CControls& controls, QObject* pParent)
    : QObject(pParent), m_controls(controls) {}

CQtFrontEnd::~CQtFrontEnd() {
    // The wait cursor belongs to the application and would outlast this object, so any open busy
    // levels are undone one by one: a depth of 2 takes two passes of the loop.
    CloseKeptDialog();
    while (m_iBusyDepth > 0) SetBusy(false);
}

QWidget* CQtFrontEnd::DialogParent() const {
    // A kept dialog that is hidden is passed over, so that a new dialog does not belong to a
    // window the user cannot see.
    if (m_pKeptDialog && m_pKeptDialog->isVisible()) return m_pKeptDialog;
    return m_controls.pWindow;
}

QString CQtFrontEnd::StartFolder() const {
    return m_lastFolder.isEmpty() ? QDir::currentPath() : m_lastFolder;
}

void CQtFrontEnd::CloseKeptDialog() {
    // The QPointer becomes null when the dialog is destroyed, here or by its parent, and deleting
    // null does nothing, so this may be called repeatedly.
    delete m_pKeptDialog.data();
}

void CQtFrontEnd::EndCommand() {
    OnGuiThread([&] { CloseKeptDialog(); });
}

template <class F>
auto CQtFrontEnd::OnGuiThread(F&& f) -> decltype(f()) {
    using Result = decltype(f());
    // The direct call is required, not just quicker: a blocking queued call to the thread it is
    // made from would deadlock.
    if (QThread::currentThread() == thread()) return f();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
    } else {
        // The result is filled in by the GUI thread, so its type must be default-constructible.
        // Capturing locals by reference works because this thread stays blocked, and its stack
        // frame alive, until the call has run.
        Result result{};
        QMetaObject::invokeMethod(
            this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

std::vector<std::string> CQtFrontEnd::ChooseFiles(const CFileDialogRequest& request) {
    return OnGuiThread([&]() -> std::vector<std::string> {
        // The request is recorded before the answers are looked at, so a script that has run out
        // of answers still shows what was asked. The empty list returned then is the same as for a
        // cancelled dialog.
        if (m_pScript) {
            m_pScript->m_lstFileRequests.push_back(request);
            if (m_pScript->m_lstFileAnswers.empty()) return {};
            std::vector<std::string> answer = std::move(m_pScript->m_lstFileAnswers.front());
            m_pScript->m_lstFileAnswers.pop_front();
            return answer;
        }
        QFileDialog dialog(DialogParent(), FromGbk(request.szTitle));
        dialog.setNameFilters(FileDialogFilters(request.szFilter));
        dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save dialog, or an open dialog that accepts new names, takes the first branch, so
        // bMultiple counts only when opening files that must exist.
        if (request.bSave || !request.bMustExist)
            dialog.setFileMode(QFileDialog::AnyFile);
        else
            dialog.setFileMode(request.bMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setDirectory(request.szInitialFolder.empty() ? StartFolder()
                                                            : FromPath(request.szInitialFolder));
        // A name with a wildcard, such as "*.txt", is a pattern and not a file, so it is not
        // preselected.
        const QString initialName = FromPath(request.szInitialName);
        if (!initialName.isEmpty() && !initialName.contains(QLatin1Char('*')) &&
            !initialName.contains(QLatin1Char('?')))
            dialog.selectFile(initialName);
        FitFileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted) return {};

        const QStringList chosen = dialog.selectedFiles();
        // Kept for StartFolder, which gives it to the next dialog whose request names no folder. A
        // cancelled dialog returns before this and leaves the old value.
        if (!chosen.isEmpty()) m_lastFolder = QFileInfo(chosen.front()).absolutePath();
        std::vector<std::string> paths;
        for (const QString& path : chosen) paths.push_back(ToPath(QDir::toNativeSeparators(path)));
        // A multiple choice comes back with the file named last in front, the order the commands
        // expect; they put it back at the end, so the list shows the files as the user picked them.
        if (paths.size() > 1) std::rotate(paths.rbegin(), paths.rbegin() + 1, paths.rend());
        return paths;
    });
}

std::string CQtFrontEnd::ChooseFolder(const std::string& szTitle, const std::string&) {
    return OnGuiThread([&]() -> std::string {
        if (m_pScript) {
            m_pScript->m_lstFolderTitles.push_back(szTitle);
            if (m_pScript->m_lstFolderAnswers.empty()) return {};
            std::string answer = std::move(m_pScript->m_lstFolderAnswers.front());
            m_pScript->m_lstFolderAnswers.pop_front();
            return answer;
        }
        QFileDialog dialog(DialogParent(), FromGbk(szTitle), StartFolder());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        FitFileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString folder = dialog.selectedFiles().front();
        // Stored with Qt's own separators, since it goes back into Qt; only the returned path is
        // made native.
        m_lastFolder = folder;
        return ToPath(QDir::toNativeSeparators(folder));
    });
}

int CQtFrontEnd::ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                            const std::string&) {
    return OnGuiThread([&]() -> int {
        if (m_pScript) {
            m_pScript->m_lstItemLists.push_back(lstItems);
            // With no scripted answer left, -1 means no choice, as it cannot be an index into
            // lstItems.
            if (m_pScript->m_lstItemAnswers.empty()) return -1;
            const int iAnswer = m_pScript->m_lstItemAnswers.front();
            m_pScript->m_lstItemAnswers.pop_front();
            return iAnswer;
        }
        QStringList items;
        for (const std::string& szItem : lstItems) items << FromGbk(szItem);
        CSelectLanguageDlg dialog(FromGbk(szTitle), items, DialogParent());
        dialog.exec();
        return dialog.ChosenIndex();
    });
}

template <class TDialog, class Make>
TDialog* CQtFrontEnd::KeptDialog(Make make) {
    // The cast gives null both when no dialog is kept and when it is of another kind, so both
    // cases lead to a new one.
    auto* pDialog = qobject_cast<TDialog*>(m_pKeptDialog.data());
    if (!pDialog) {
        // The old dialog must go before m_pKeptDialog is overwritten, or nothing here could close
        // it any more. This also limits the kept dialogs to one at a time.
        CloseKeptDialog();
        // make runs only when a dialog is needed. When a question is repeated the constructor does
        // not run again, so it takes in nothing from the new request.
        pDialog = make();
        m_pKeptDialog = pDialog;
    }
    return pDialog;
}

bool CQtFrontEnd::AskNewControl(CNewControlRequest& request) {
    return OnGuiThread([&]() -> bool {
        if (m_pScript) {
            m_pScript->m_lstNewControlRequests.push_back(request);
            if (m_pScript->m_lstNewControlAnswers.empty()) return false;
            request.answer = std::move(m_pScript->m_lstNewControlAnswers.front());
            m_pScript->m_lstNewControlAnswers.pop_front();
            return true;
        }
        // Asked again after a refusal, the dialog on screen is the one the user filled in.
        auto* pDialog =
            KeptDialog<CAddControlDialog>([&] { return new CAddControlDialog(request, m_controls.pWindow); });
        // A refusal by the user closes the dialog at once and leaves request.answer as it was.
        // After an answer the dialog stays, so the command can check the answer and ask again;
        // EndCommand or a dialog of another kind closes it later.
        if (!pDialog->WaitForAnswer()) {
            CloseKeptDialog();
            return false;
        }
        request.answer = pDialog->Answer();
        return true;
    });
}

bool CQtFrontEnd::AskWorkbookCompare(CCompareDialogRequest& request) {
    return OnGuiThread([&]() -> bool {
        // Asked again after a comparison, the dialog on screen is the one the user filled in.
        auto* pDialog = KeptDialog<CWorkbookCompareDialog>(
            [&] { return new CWorkbookCompareDialog(request, *this, m_controls.pWindow); });
        // The outcome is passed at each asking and not through the constructor, because a kept
        // dialog is not built again for the second comparison.
        if (!pDialog->Ask(request.szOutcome)) {
            CloseKeptDialog();
            return false;
        }
        request.answer = pDialog->Answer();
        return true;
    });
}

bool CQtFrontEnd::AskDeleteControl(CDeleteControlRequest& request) {
    return OnGuiThread([&]() -> bool {
        if (m_pScript) {
            m_pScript->m_lstDeleteControlRequests.push_back(request);
            if (m_pScript->m_lstDeleteControlAnswers.empty()) return false;
            request.answer = m_pScript->m_lstDeleteControlAnswers.front();
            m_pScript->m_lstDeleteControlAnswers.pop_front();
            return true;
        }
        // An add-control or compare dialog that is still kept is closed here before the new one is
        // made.
        auto* pDialog = KeptDialog<CDeleteControlDialog>(
            [&] { return new CDeleteControlDialog(request, m_controls.pWindow); });
        if (!pDialog->WaitForAnswer()) {
            CloseKeptDialog();
            return false;
        }
        request.answer = pDialog->Answer();
        return true;
    });
}

EMessageAnswer CQtFrontEnd::ShowMessage(const std::string& szText, const std::string& szCaption,
                                        EMessageIcon icon, EMessageButtons buttons) {
    return OnGuiThread([&]() -> EMessageAnswer {
        if (m_pScript) {
            m_pScript->m_lstMessages.push_back({szText, szCaption, icon});
            // A box with only an OK button is recorded but uses up no scripted answer, so the
            // queue holds answers just for the boxes that offer a choice.
            if (buttons == EMessageButtons::Ok) return EMessageAnswer::Ok;
            if (m_pScript->m_lstMessageAnswers.empty()) return EscapeAnswer(buttons);
            const EMessageAnswer answer = m_pScript->m_lstMessageAnswers.front();
            m_pScript->m_lstMessageAnswers.pop_front();
            return answer;
        }
        // A box without a caption carries the program's name, as the system's boxes do.
        const QString caption = szCaption.empty() ? QCoreApplication::applicationName() : FromGbk(szCaption);
        // Over a dialog kept open, the box belongs to it: a refusal shows over what it refuses.
        QMessageBox box(MessageBoxIcon(icon), caption, FromGbk(szText), ButtonsOf(buttons), DialogParent());
        // button() gives null for a button the box does not have, which lets the whole table be
        // walked whatever the set of buttons.
        for (const CMessageButton& entry : kMessageButtons)
            if (QAbstractButton* pButton = box.button(entry.button)) pButton->setText(Ui(entry.szText));
        MakeRoomForCaption(box);
        box.exec();
        // This can be null when the box was closed without a button. The loop then matches nothing
        // and EscapeAnswer decides, giving No for a yes/no box.
        QAbstractButton* pClicked = box.clickedButton();
        for (const CMessageButton& entry : kMessageButtons)
            if (pClicked && pClicked == box.button(entry.button)) return entry.answer;
        return EscapeAnswer(buttons);
    });
}

bool CQtFrontEnd::WaitWithProgress(const std::string& szText, EProgressMode mode,
                                   const std::shared_future<void>& done) {
    return OnGuiThread([&]() -> bool {
        // The compare dialog shows the progress of what it asked for in its own bar.
        if (auto* pCompare = qobject_cast<CWorkbookCompareDialog*>(m_pKeptDialog.data());
            pCompare && pCompare->isVisible())
            return pCompare->ShowProgressUntil(done);
        // exec runs an event loop of its own, so questions that the worker sends through
        // OnGuiThread are still answered while this dialog is open.
        CProgressDlg dialog(DialogParent(), FromGbk(szText), mode, done);
        const bool bFinished = dialog.exec() == QDialog::Accepted;
        // Cancelling only asks the work to stop. While it is still running, a copy of its future,
        // sharing the same state, is kept for FinishAbandonedWork.
        if (!bFinished && !IsReady(done)) m_lstAbandoned.push_back(done);
        return bFinished;
    });
}

void CQtFrontEnd::WaitBusy(const std::shared_future<void>& done) {
    if (IsReady(done)) return;
    // Another thread can simply block: the GUI thread stays free to answer whatever the work asks.
    // Blocking the GUI thread the same way would deadlock as soon as the work called OnGuiThread.
    if (QThread::currentThread() != thread()) {
        done.wait();
        return;
    }
    // A local loop keeps the window painting and lets workers' questions through; the user's
    // clicks wait until the work is done, so no second command starts meanwhile.
    SetBusy(true);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // A standard future sends no signal when it becomes ready, so a timer looks every 20 ms. Work
    // that ends after 45 ms is noticed at about 60 ms.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (IsReady(done)) loop.quit();
    });
    poll.start();
    // The second look skips the loop if the work has ended meanwhile. A message box opened by a
    // worker runs its own loop without this flag, so the user can still answer it.
    if (!IsReady(done)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    SetBusy(false);
}

void CQtFrontEnd::FinishAbandonedWork() {
    std::vector<std::shared_future<void>> lstAbandoned;
    // The list is emptied before the waiting starts. WaitBusy handles events, and anything added
    // to m_lstAbandoned meanwhile would otherwise invalidate the iteration; now it stays there for
    // the next call.
    lstAbandoned.swap(m_lstAbandoned);
    for (const std::shared_future<void>& work : lstAbandoned) WaitBusy(work);
}

// Touches widgets without going through OnGuiThread, so it must be called on the GUI thread, as
// ClearRows and AddRow do from inside their own calls.
void CQtFrontEnd::ShowList() {
    // Hiding the panel hides the tree inside it; the tree itself is hidden only where there is no
    // panel.
    if (QWidget* pTree = m_controls.pTreePanel ? m_controls.pTreePanel : m_controls.pTree) pTree->hide();
    if (m_controls.pResultGroup) m_controls.pResultGroup->show();
}

void CQtFrontEnd::ClearRows() {
    OnGuiThread([&] {
        ShowList();
        m_controls.pList->ClearRows();
    });
}

// A worker waits here until its row is in the list, so its rows appear in the order it sent them,
// and the row may be passed by reference.
void CQtFrontEnd::AddRow(const CResultRow& row) {
    OnGuiThread([&] {
        ShowList();
        m_controls.pList->AddRow(row);
    });
}

void CQtFrontEnd::ShowTree(const CTreeNode& root, int iFileCodePage) {
    OnGuiThread([&] {
        if (!m_controls.pTree) return;
        // The same file shown again in another code page keeps the items the user opened.
        QTreeWidgetItem* pShown = m_controls.pTree->topLevelItem(0);
        // An empty tree has no top-level item and goes straight to the rebuild. A retexting that
        // stops half way leaves mixed texts behind, which the clear() below removes.
        if (!pShown || !RetextTreeItems(pShown, root, iFileCodePage)) {
            m_controls.pTree->clear();
            auto* pRoot = new QTreeWidgetItem(m_controls.pTree);
            AddTreeItems(pRoot, root, iFileCodePage);
            pRoot->setExpanded(true);
        }
        // findData gives -1 for a code page that is not in the list, which leaves the box with
        // nothing selected. A change of index made here emits currentIndexChanged just as a user's
        // choice does, so connected slots run as well.
        if (QComboBox* pChoice = m_controls.pTreeCodePage)
            pChoice->setCurrentIndex(pChoice->findData(iFileCodePage));
        if (m_controls.pResultGroup) m_controls.pResultGroup->hide();
        // The tree is shown along with its panel, because a child widget that was hidden
        // explicitly stays hidden when its parent is shown.
        m_controls.pTree->show();
        if (m_controls.pTreePanel) m_controls.pTreePanel->show();
    });
}

void CQtFrontEnd::SetFileColumn(bool bShown) {
    OnGuiThread([&] { m_controls.pList->SetFileColumn(bShown); });
}

void CQtFrontEnd::SetPathText(const std::string& szText) {
    OnGuiThread([&] { m_controls.pPath->setText(FromPath(szText)); });
}

void CQtFrontEnd::SetStartEnabled(bool bEnabled) {
    OnGuiThread([&] { m_controls.pStart->setEnabled(bEnabled); });
}

// Calls may nest, and only the outermost pair touches the cursor. Two calls with true and two with
// false take the depth through 1, 2, 1, 0, with one cursor set and one restored. Qt stacks
// override cursors, so each one set needs exactly one restore; an extra false at depth 0 is
// ignored.
void CQtFrontEnd::SetBusy(bool bBusy) {
    OnGuiThread([&] {
        if (bBusy && m_iBusyDepth++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!bBusy && m_iBusyDepth > 0 && --m_iBusyDepth == 0) QApplication::restoreOverrideCursor();
    });
}

void CQtFrontEnd::OpenFolder(const std::string& szPath) {
    OnGuiThread([&] {
        if (m_pScript)
            m_pScript->m_lstOpened.push_back(szPath);
        else
            OpenInFileBrowser(szPath);
    });
}

std::optional<int> CQtFrontEnd::ChooseColour(int iBgr, const QString& title) {
    return OnGuiThread([&]() -> std::optional<int> {
        if (m_pScript) {
            // A scripted answer can itself be empty, so a cancel can be placed between two
            // colours; an exhausted queue gives the same result.
            if (m_pScript->m_lstColourAnswers.empty()) return std::nullopt;
            const std::optional<int> answer = m_pScript->m_lstColourAnswers.front();
            m_pScript->m_lstColourAnswers.pop_front();
            return answer;
        }
        const QColor chosen = QColorDialog::getColor(ColourOfBgr(iBgr), DialogParent(), title);
        // getColor reports a cancel as an invalid colour, which must be caught before the
        // conversion, since an int has no such state.
        if (!chosen.isValid()) return std::nullopt;
        return BgrOfColour(chosen);
    });
}

// The new process is detached and does not end with this one. Nothing here closes the running
// program; that is left to the caller. With a script the start is only counted.
void CQtFrontEnd::StartProgramAgain(const QStringList& arguments) {
    OnGuiThread([&] {
        if (m_pScript)
            ++m_pScript->m_iRestarts;
        else
            QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    });
}
