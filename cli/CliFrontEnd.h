#pragma once
// The command line's front end: questions are answered from the command's options, a question
// no option answers makes the command fail with a message naming the option, messages go to
// standard error and rows are collected for printing.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/CollectingFrontEnd.h"
#include "tools/ControlEditing.h"
#include "tools/StructureTree.h"

class CCliFrontEnd : public CCollectingFrontEnd {
  public:
    explicit CCliFrontEnd(std::ostream& err) : m_err(err) {}

    // The answer to the file question that names this option ("FILE" for the files to work on).
    void SetFileAnswer(const std::string& szOption, std::vector<std::string> lstPaths) {
        m_fileAnswers[szOption] = std::move(lstPaths);
    }

    // The answer to the folder or list question that names this option.
    void SetTextAnswer(const std::string& szOption, std::string szAnswer) {
        m_textAnswers[szOption] = std::move(szAnswer);
    }

    // The answer to a yes/no question, by its text (GBK), for a command whose option decides it.
    void SetQuestionAnswer(const std::string& szQuestion, EMessageAnswer answer) {
        m_questionAnswers[szQuestion] = answer;
    }

    // The trees the structure-tree command showed.
    std::vector<CTreeNode> m_lstTrees;
    int m_iTreeCodePage = 0;  // of the last tree

    // True when the command could not do its work: an unanswered question, or a message that
    // stopped it (an exclamation or stop icon).
    bool CouldNotRun() const { return m_bCouldNotRun; }
    // The exit status of the run: could not run, else its rows decide (an error or warning row: 1).
    int ExitStatus() const;

    std::vector<std::string> ChooseFiles(const CFileDialogRequest& request) override;
    std::string ChooseFolder(const std::string& szTitle, const std::string& szOption) override;
    // The answer is the item's text or its 0-based number.
    int ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                   const std::string& szOption) override;
    EMessageAnswer ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                               EMessageButtons buttons) override;
    // Yes when the option was given (SetTextAnswer), else the command cannot run.
    bool Confirm(const std::string& szQuestion, const std::string& szOption) override;
    bool WaitWithProgress(const std::string& szText, EProgressMode mode,
                          const std::shared_future<void>& done) override;
    // The add-control dialog answers from --window, --after, --name, --type, --english, --chinese
    // and --x --y --w --h (an area not given is the one proposed for the --after control); the
    // delete-control dialog from --window and --control. Windows, controls and types are named
    // or numbered from 0. Answers the command refused are not given again.
    bool AskNewControl(CNewControlRequest& request) override;
    bool AskDeleteControl(CDeleteControlRequest& request) override;
    // The compare dialog answers once: the workbooks from the file questions "A" and "B", then
    // --sheet1 / --sheet2 (number from 1, or name; else the first), --range1 / --range2 ("A1:D10";
    // else the worksheet's table), --by rows|columns, --color RRGGBB, --out (the save question)
    // and --open.
    bool AskWorkbookCompare(CCompareDialogRequest& request) override;
    // Records what the command opens, and opens it too when the command was given --open.
    void OpenFolder(const std::string& szPath) override;
    void ShowTree(const CTreeNode& root, int iFileCodePage) override {
        m_lstTrees.push_back(root);
        m_iTreeCodePage = iFileCodePage;
    }

  private:
    // Reports a question that no option answered.
    void Unanswered(const std::string& szOption, const std::string& szTitle);
    // The text answer of an option, or nullptr.
    const std::string* TextAnswerOf(const std::string& szOption) const;
    // The index of the item an option names (its text, a window name without its brackets, or
    // its number from 0); -1 after reporting an answer that names none of them.
    int ResolveChoice(const std::string& szOption, const std::string& szAnswer,
                      const std::vector<std::string>& lstItems);
    // The window and, within it, the control or position an option names; false when unanswered.
    bool ResolveWindowAndControl(const std::vector<CWindowChoice>& lstWindows,
                                 const std::string& szControlOption, const std::string& szTitle, int& iWindow,
                                 int& iControl);

    std::ostream& m_err;
    std::map<std::string, std::vector<std::string>> m_fileAnswers;
    std::map<std::string, std::string> m_textAnswers;
    bool m_bCouldNotRun = false;
    std::map<std::string, EMessageAnswer> m_questionAnswers;
    bool m_bControlDialogAnswered = false;
    bool m_bCompareDialogAnswered = false;
};
