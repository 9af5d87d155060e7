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

    // True when the command could not do its work: an unanswered question, or a message that
    // stopped it (an exclamation or stop icon).
    bool CouldNotRun() const { return m_bCouldNotRun; }

    std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) override;
    EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                               EMessageButtons buttons) override;
    bool WaitWithProgress(const std::string& szText, EProgressMode mode, const std::shared_future<void>& done) override;

private:
    std::ostream& m_err;
    std::map<std::string, std::vector<std::string>> m_fileAnswers;
    bool m_bCouldNotRun = false;
};
