#pragma once
// The command line's front end: questions are answered from the command's options, a question
// no option answers makes the command fail with a message naming the option, messages go to
// standard error and rows are collected for printing.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/CollectingFrontEnd.h"

class CCliFrontEnd : public CCollectingFrontEnd {
public:
    explicit CCliFrontEnd(std::ostream& err) : m_err(err) {}

    // The answer to the file question that names this option ("FILE" for the files to work on).
    void SetFileAnswer(const std::string& szOption, std::vector<std::string> lstPaths) {
        m_fileAnswers[szOption] = std::move(lstPaths);
    }

    // The answer to the folder or list question that names this option.
    void SetTextAnswer(const std::string& szOption, std::string szAnswer) { m_textAnswers[szOption] = std::move(szAnswer); }

    // True when the command could not do its work: an unanswered question, or a message that
    // stopped it (an exclamation or stop icon).
    bool CouldNotRun() const { return m_bCouldNotRun; }

    std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) override;
    std::string ChooseFolder(const std::string& szTitle, const std::string& szOption) override;
    // The answer is the item's text or its 0-based number.
    int ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                   const std::string& szOption) override;
    EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                               EMessageButtons buttons) override;
    bool WaitWithProgress(const std::string& szText, EProgressMode mode, const std::shared_future<void>& done) override;

private:
    // Reports a question that no option answered.
    void Unanswered(const std::string& szOption, const std::string& szTitle);

    std::ostream& m_err;
    std::map<std::string, std::vector<std::string>> m_fileAnswers;
    std::map<std::string, std::string> m_textAnswers;
    bool m_bCouldNotRun = false;
};
