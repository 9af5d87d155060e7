/*
 * Plays the user for code that talks to a front end: every question is recorded first, then
 * answered by taking the front entry of the queue for its kind. The queues are independent, so
 * only the order within one kind matters, not the order between a file question and a message. An
 * empty queue never blocks; it yields the answer that declines or cancels. Waiting for background
 * work follows the same pattern, with a queued cancel passed on through the shared progress state.
 */
#include "app/ScriptedFrontEnd.h"

#include "platform/ProgressState.h"

std::vector<std::string> CScriptedFrontEnd::ChooseFiles(const CFileDialogRequest& request) {
    m_lstFileRequests.push_back(request);
    if (m_lstFileAnswers.empty()) {
        ++m_iUnanswered;
        // An empty list is what a cancelled dialog gives, so commands such as the workbook
        // questions end early.
        return {};
    }
    std::vector<std::string> answer = std::move(m_lstFileAnswers.front());
    m_lstFileAnswers.pop_front();
    return answer;
}

std::string CScriptedFrontEnd::ChooseFolder(const std::string& szTitle, const std::string&) {
    m_lstFolderTitles.push_back(szTitle);
    if (m_lstFolderAnswers.empty()) {
        ++m_iUnanswered;
        return {};
    }
    std::string answer = std::move(m_lstFolderAnswers.front());
    m_lstFolderAnswers.pop_front();
    return answer;
}

int CScriptedFrontEnd::ChooseItem(const std::string&, const std::vector<std::string>& lstItems,
                                  const std::string&) {
    m_lstItemLists.push_back(lstItems);
    if (m_lstItemAnswers.empty()) {
        ++m_iUnanswered;
        // Below every valid index, so a caller such as AskLanguage treats it as no choice.
        return -1;
    }
    const int iAnswer = m_lstItemAnswers.front();
    m_lstItemAnswers.pop_front();
    return iAnswer;
}

EMessageAnswer CScriptedFrontEnd::ShowMessage(const std::string& szText, const std::string& szCaption,
                                              EMessageIcon icon, EMessageButtons buttons) {
    m_lstMessages.push_back({szText, szCaption, icon});
    // A message with only an Ok button takes nothing from the queue and is not counted as
    // unanswered, so scripts queue answers for real questions only.
    if (buttons == EMessageButtons::Ok) return EMessageAnswer::Ok;
    if (m_lstMessageAnswers.empty()) {
        ++m_iUnanswered;
        // Yes/No questions have no cancel button, so No is the declining answer there.
        return buttons == EMessageButtons::YesNo ? EMessageAnswer::No : EMessageAnswer::Cancel;
    }
    EMessageAnswer answer = m_lstMessageAnswers.front();
    m_lstMessageAnswers.pop_front();
    return answer;
}

bool CScriptedFrontEnd::WaitWithProgress(const std::string& szText, EProgressMode,
                                         const std::shared_future<void>& done) {
    m_lstProgressTexts.push_back(szText);
    bool bCancel = false;
    if (!m_lstCancelProgress.empty()) {
        // One entry is used up by each dialog, whether true or false: false followed by true lets
        // the first finish and cancels the second.
        bCancel = m_lstCancelProgress.front();
        m_lstCancelProgress.pop_front();
    }
    if (bCancel) {
        // Returns without waiting, so the work may still be running; the caller has to wait for it
        // before using its results, as RunWorkbookWork does.
        Progress().RequestCancel();
        return false;
    }
    done.wait();
    return true;
}

bool CScriptedFrontEnd::AskNewControl(CNewControlRequest& request) {
    // Copied before the answer is filled in, so the record shows the request as the command made
    // it.
    m_lstNewControlRequests.push_back(request);
    // The control and compare dialogs do not add to m_iUnanswered when their queue is empty; they
    // simply count as closed.
    if (m_lstNewControlAnswers.empty()) return false;
    request.answer = std::move(m_lstNewControlAnswers.front());
    m_lstNewControlAnswers.pop_front();
    return true;
}

bool CScriptedFrontEnd::AskDeleteControl(CDeleteControlRequest& request) {
    m_lstDeleteControlRequests.push_back(request);
    if (m_lstDeleteControlAnswers.empty()) return false;
    request.answer = m_lstDeleteControlAnswers.front();
    m_lstDeleteControlAnswers.pop_front();
    return true;
}

bool CScriptedFrontEnd::AskWorkbookCompare(CCompareDialogRequest& request) {
    m_lstCompareOutcomes.push_back(request.szOutcome);
    if (m_lstCompareSteps.empty()) return false;
    // Taken out of the queue before it runs, so a step may itself queue further steps. Its changes
    // to the request are what the command sees on return.
    const std::function<void(CCompareDialogRequest&)> step = std::move(m_lstCompareSteps.front());
    m_lstCompareSteps.pop_front();
    step(request);
    return true;
}
