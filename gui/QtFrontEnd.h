#pragma once
// The desktop program's side of the front-end port: real dialogs, the result list and the
// main window's controls. Calls made on another thread (a loader's message box comes from a
// worker) are carried to the GUI thread and wait there for their answer.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "app/FrontEnd.h"
#include "gui/DialogScript.h"

class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class CResultList;

class CQtFrontEnd : public QObject, public CFrontEnd {
    Q_OBJECT
  public:
    // The controls this front end drives; they belong to the main window.
    struct CControls {
        QWidget* pWindow = nullptr;  // the parent of every dialog
        CResultList* pList = nullptr;
        QLineEdit* pPath = nullptr;
        QPushButton* pStart = nullptr;
        QGroupBox* pResultGroup = nullptr;  // frames the list; the tree takes its place
        QTreeWidget* pTree = nullptr;
        // The tree with its code-page choice above it, shown in the list's place (without one,
        // the tree alone), and that choice (items carry their code page as data).
        QWidget* pTreePanel = nullptr;
        QComboBox* pTreeCodePage = nullptr;
    };

    explicit CQtFrontEnd(const CControls& controls, QObject* pParent = nullptr);
    ~CQtFrontEnd() override;

    // With a script, the dialogs that wait for a person answer from it instead of showing.
    void SetDialogScript(CDialogScript* pScript) { m_pScript = pScript; }

    std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) override;
    std::string ChooseFolder(const std::string& szTitle, const std::string& szOption) override;
    int ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                   const std::string& szOption) override;
    EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                               EMessageButtons buttons) override;
    bool WaitWithProgress(const std::string& szText, EProgressMode mode,
                          const std::shared_future<void>& done) override;
    void WaitBusy(const std::shared_future<void>& done) override;
    void ClearRows() override;
    void AddRow(const CResultRow& row) override;
    void SetFileColumn(bool bShown) override;
    void SetPathText(const std::string& szText) override;
    void SetStartEnabled(bool bEnabled) override;
    void SetBusy(bool bBusy) override;
    void OpenFolder(const std::string& szPath) override;
    void ShowTree(const CTreeNode& root, int iFileCodePage) override;
    bool AskNewControl(CNewControlRequest& request) override;
    bool AskDeleteControl(CDeleteControlRequest& request) override;
    bool AskWorkbookCompare(CCompareDialogRequest& request) override;

    // The colour dialog, starting at a 0x00BBGGRR colour; the chosen colour, or nothing on Cancel.
    std::optional<int> ChooseColour(int iBgr, const QString& title);
    // Starts a fresh instance of the program (after a skin change).
    void StartProgramAgain(const QStringList& arguments);

    // The command that asked has ended: the add- or delete-control dialog it kept open closes.
    void EndCommand();

    // Work that a cancelled progress dialog left running may still ask the user something;
    // waiting for it with the busy cursor keeps the window answering such questions. The window
    // calls this before the next command touches the check context.
    void FinishAbandonedWork();

  private:
    // Runs f on the GUI thread and gives its result; from another thread it waits there.
    template <class F>
    auto OnGuiThread(F&& f) -> decltype(f());
    // Rows shown again: the list takes the tree's place.
    void ShowList();
    // A dialog kept open by its command, else the main window: what the next dialog belongs to.
    QWidget* DialogParent() const;
    // Where a file dialog opens when the request names no folder.
    QString StartFolder() const;
    void CloseKeptDialog();
    // The dialog of this kind kept on screen for the command, or one made now in its place.
    template <class TDialog, class Make>
    TDialog* KeptDialog(Make make);

    CControls m_controls;
    CDialogScript* m_pScript = nullptr;
    std::vector<std::shared_future<void>> m_lstAbandoned;
    QString m_lastFolder;  // where the next file dialog opens
    // The add- or delete-control dialog between a refusal and the command's next question.
    QPointer<QDialog> m_pKeptDialog;
    int m_iBusyDepth = 0;
};
