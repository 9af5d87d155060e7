#pragma once
// A front end that answers from queues and records everything shown, so that a test (or a
// batch run) can drive any command end to end exactly as a user would.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/CollectingFrontEnd.h"
#include "app/CompareDialogRequest.h"
#include "tools/ControlEditing.h"
#include "tools/StructureTree.h"

class CScriptedFrontEnd : public CCollectingFrontEnd {
  public:
    struct CShownMessage {
        std::string szText;  // GBK
        std::string szCaption;
        EMessageIcon icon;
    };

    // Answers, used in order; a question without a queued answer gets the cancel-like answer
    // (no file, Cancel/No) and is counted in m_iUnanswered.
    std::deque<std::vector<std::string>> m_lstFileAnswers;
    std::deque<EMessageAnswer> m_lstMessageAnswers;
    std::deque<std::string> m_lstFolderAnswers;
    std::deque<int> m_lstItemAnswers;
    // Cancel the next progress dialogs (one entry per dialog; missing entries: not cancelled).
    std::deque<bool> m_lstCancelProgress;
    // The add- and delete-control dialogs' answers, one per showing (none left: cancelled).
    std::deque<CNewControl> m_lstNewControlAnswers;
    std::deque<CControlChoice> m_lstDeleteControlAnswers;
    // The compare dialog: one step per showing, doing what the user does there (opening workbooks
    // through the request, setting the fields); none left: the dialog is closed.
    std::deque<std::function<void(CCompareDialogRequest&)>> m_lstCompareSteps;

    // What was shown.
    std::vector<CFileDialogRequest> m_lstFileRequests;
    std::vector<std::string> m_lstFolderTitles;
    std::vector<std::vector<std::string>> m_lstItemLists;
    std::vector<CShownMessage> m_lstMessages;
    std::vector<std::string> m_lstProgressTexts;
    std::vector<CNewControlRequest> m_lstNewControlRequests;  // as offered
    std::vector<CDeleteControlRequest> m_lstDeleteControlRequests;
    std::vector<CTreeNode> m_lstTrees;
    std::vector<std::string> m_lstCompareOutcomes;  // the compare dialog's outcome line at each showing
    int m_iTreeCodePage = 0;                        // of the last tree
    int m_iUnanswered = 0;

    std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) override;
    std::string ChooseFolder(const std::string& szTitle, const std::string& szOption) override;
    int ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                   const std::string& szOption) override;
    EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                               EMessageButtons buttons) override;
    bool WaitWithProgress(const std::string& szText, EProgressMode mode,
                          const std::shared_future<void>& done) override;
    bool AskNewControl(CNewControlRequest& request) override;
    bool AskDeleteControl(CDeleteControlRequest& request) override;
    bool AskWorkbookCompare(CCompareDialogRequest& request) override;
    void ShowTree(const CTreeNode& root, int iFileCodePage) override {
        m_lstTrees.push_back(root);
        m_iTreeCodePage = iFileCodePage;
    }
};
