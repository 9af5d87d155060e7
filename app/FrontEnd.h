#pragma once
// Everything a command asks of the user or shows to the user goes through this port: the
// desktop program shows real dialogs, the command line answers from its options, the tests
// answer from a script. Every text is GBK.
//
// Calls may come from worker threads (a loader's message box); a front end that owns a window
// carries such calls to its own thread and waits there.

#include <future>
#include <string>
#include <vector>

#include "checks/ResultRows.h"
#include "platform/MessageBox.h"

// The add- and delete-control dialogs and the structure tree (tools/ControlEditing.h,
// tools/StructureTree.h).
struct CNewControlRequest;
struct CDeleteControlRequest;
struct CTreeNode;
// The compare dialog (app/CompareDialogRequest.h).
struct CCompareDialogRequest;

// The modes of the progress dialog.
enum class EProgressMode {
    Load = 0,      // closes when the work has ended
    Check = 1,     // closes when counter / worker count reaches 100
    Workbook = 2,  // the caller reports percentages itself
    Merge = 3,     // merge or split of configuration files
};

struct CFileDialogRequest {
    std::string szTitle;
    std::string szFilter;         // "GUI Cfg Files(*.cfg)|*.cfg||"
    std::string szInitialName;    // "*.cfg", "1024x768.cfg", ...
    std::string szInitialFolder;  // where the dialog opens; "" for where the last one ended
    bool bMustExist = true;
    bool bMultiple = false;
    bool bSave = false;
    // The command-line option that answers this question where no dialog can be shown.
    std::string szOption;
    // Cancelling is an ordinary answer: where no dialog can be shown, a missing option means cancel.
    bool bOptional = false;
};

class CFrontEnd {
  public:
    virtual ~CFrontEnd() = default;

    // The chosen paths in the order the dialog gives them; empty when cancelled.
    virtual std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) = 0;
    // A folder chosen in a folder browser; "" when cancelled.
    virtual std::string ChooseFolder(const std::string& szTitle, const std::string& szOption) { return {}; }
    // One of a list of items (a drop-down list with "确定"); -1 when none was chosen.
    virtual int ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                           const std::string& szOption) {
        return -1;
    }
    virtual EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption,
                                       EMessageIcon icon, EMessageButtons buttons) = 0;
    // A yes/no question before something that cannot be undone (replacing files); where no dialog
    // can be shown, the option says yes and its absence stops the command.
    virtual bool Confirm(const std::string& szQuestion, const std::string& szOption) {
        return ShowMessage(szQuestion, "", EMessageIcon::Question, EMessageButtons::YesNo) ==
               EMessageAnswer::Yes;
    }

    // Shows the progress dialog until the work is done or, in the modes that count, the shared
    // progress reaches 100; false when the user cancelled (the cancel flag is then set).
    virtual bool WaitWithProgress(const std::string& szText, EProgressMode mode,
                                  const std::shared_future<void>& done) = 0;

    // Shows the busy cursor until the work is done; a window stays responsive meanwhile.
    virtual void WaitBusy(const std::shared_future<void>& done) = 0;

    // The result list.
    virtual void ClearRows() = 0;
    virtual void AddRow(const CResultRow& row) = 0;
    virtual void SetFileColumn(bool bShown) = 0;

    // The main window's other controls.
    virtual void SetPathText(const std::string& szText) = 0;
    virtual void SetStartEnabled(bool bEnabled) = 0;
    virtual void SetBusy(bool bBusy) = 0;
    virtual void OpenFolder(const std::string& szPath) = 0;

    // The add-control dialog: offers the request's windows, positions and types and fills in its
    // answer; false when cancelled. After a refusal it is shown again with the answer given.
    virtual bool AskNewControl(CNewControlRequest& request) { return false; }
    // The delete-control dialog, likewise.
    virtual bool AskDeleteControl(CDeleteControlRequest& request) { return false; }
    // The compare dialog "差异对比": fills in its answer when the user presses "确定"; false when
    // closed. The command compares and asks again, the dialog still showing what the user set.
    virtual bool AskWorkbookCompare(CCompareDialogRequest& request) { return false; }
    // Shows the structure tree in place of the result list, the file's own texts read in its code
    // page (a choice the user may change, see CMainWindow::SetTreeCodePage); showing rows again
    // hides it.
    virtual void ShowTree(const CTreeNode& root, int iFileCodePage) {}
};
