#include "cli/CliFrontEnd.h"

#include "cli/CliArgs.h"

#include <charconv>
#include <ostream>

#include "platform/CodePage.h"
#include "platform/ProgramText.h"

std::vector<std::string> CCliFrontEnd::ChooseFiles(const CFileDialogRequest& request) {
    auto it = m_fileAnswers.find(request.szOption);
    if (it != m_fileAnswers.end() && !it->second.empty()) return it->second;
    if (request.bOptional) return {};
    Unanswered(request.szOption.empty() ? "a file" : request.szOption, request.szTitle);
    return {};
}

void CCliFrontEnd::Unanswered(const std::string& szOption, const std::string& szTitle) {
    m_bCouldNotRun = true;
    m_err << "tolvaquist: this needs " << szOption << " (" << GbkToUtf8(szTitle) << ")\n";
}

std::string CCliFrontEnd::ChooseFolder(const std::string& szTitle, const std::string& szOption) {
    auto it = m_textAnswers.find(szOption);
    if (it != m_textAnswers.end() && !it->second.empty()) return it->second;
    Unanswered(szOption.empty() ? "a folder" : szOption, szTitle);
    return {};
}

namespace {

// An item is answered by its text, its number from 0, the text after its "N:" (a language list's
// "2:俄语" by "俄语"), or, for the list's item meaning every language, by "all".
bool ItemMatchesAnswer(const std::string& szItem, const std::string& szAnswer, std::size_t iIndex) {
    if (szItem == szAnswer || std::to_string(iIndex) == szAnswer) return true;
    if (szAnswer == "all") return szItem == "全部" || szItem == "选择全部";
    const std::size_t nColon = szItem.find(':');
    if (nColon == std::string::npos) return false;
    const std::string_view name = std::string_view(szItem).substr(nColon + 1);
    return name == szAnswer;
}

}  // namespace

int CCliFrontEnd::ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                             const std::string& szOption) {
    auto it = m_textAnswers.find(szOption);
    if (it != m_textAnswers.end()) {
        for (std::size_t i = 0; i < lstItems.size(); ++i)
            if (ItemMatchesAnswer(GbkToUtf8(lstItems[i]), it->second, i)) return static_cast<int>(i);
        m_err << "tolvaquist: " << szOption << " " << it->second << " is none of:";
        for (const std::string& item : lstItems) m_err << " " << GbkToUtf8(item);
        m_err << "\n";
        m_bCouldNotRun = true;
        return -1;
    }
    Unanswered(szOption.empty() ? "a choice" : szOption, szTitle);
    return -1;
}

EMessageAnswer CCliFrontEnd::ShowMessage(const std::string& szText, const std::string& szCaption,
                                         EMessageIcon icon, EMessageButtons buttons) {
    if (auto answer = m_questionAnswers.find(szText);
        answer != m_questionAnswers.end() && buttons != EMessageButtons::Ok)
        return answer->second;
    if (icon == EMessageIcon::Exclamation || icon == EMessageIcon::Stop) m_bCouldNotRun = true;
    m_err << "tolvaquist: ";
    if (!szCaption.empty()) m_err << GbkToUtf8(szCaption) << ": ";
    m_err << GbkToUtf8(szText) << "\n";
    switch (buttons) {
        case EMessageButtons::Ok:
            return EMessageAnswer::Ok;
        case EMessageButtons::YesNo:
            return EMessageAnswer::No;
        default:
            return EMessageAnswer::Cancel;
    }
}

int CCliFrontEnd::ExitStatus() const {
    if (m_bCouldNotRun) return kExitFailed;
    for (const CResultRow& row : m_lstRows)
        if (row.IsErrorOrWarning()) return kExitFindings;
    return kExitClean;
}

bool CCliFrontEnd::Confirm(const std::string& szQuestion, const std::string& szOption) {
    if (TextAnswerOf(szOption)) return true;
    Unanswered(szOption, szQuestion);
    return false;
}

bool CCliFrontEnd::WaitWithProgress(const std::string&, EProgressMode, const std::shared_future<void>& done) {
    done.wait();
    return true;
}

const std::string* CCliFrontEnd::TextAnswerOf(const std::string& szOption) const {
    auto it = m_textAnswers.find(szOption);
    return it == m_textAnswers.end() ? nullptr : &it->second;
}

int CCliFrontEnd::ResolveChoice(const std::string& szOption, const std::string& szAnswer,
                                const std::vector<std::string>& lstItems) {
    for (std::size_t i = 0; i < lstItems.size(); ++i) {
        const std::string szItem = GbkToUtf8(lstItems[i]);
        if (szItem == szAnswer || szItem == "[" + szAnswer + "]") return static_cast<int>(i);
    }
    int iNumber = -1;
    const char* end = szAnswer.data() + szAnswer.size();
    if (auto [ptr, error] = std::from_chars(szAnswer.data(), end, iNumber);
        error == std::errc() && ptr == end && iNumber >= 0 && iNumber < static_cast<int>(lstItems.size()))
        return iNumber;
    m_err << "tolvaquist: " << szOption << " " << szAnswer << " names none of:";
    for (const std::string& item : lstItems) m_err << " " << GbkToUtf8(item);
    m_err << "\n";
    m_bCouldNotRun = true;
    return -1;
}

bool CCliFrontEnd::ResolveWindowAndControl(const std::vector<CWindowChoice>& lstWindows,
                                           const std::string& szControlOption, const std::string& szTitle,
                                           int& iWindow, int& iControl) {
    const std::string* window = TextAnswerOf("--window");
    if (!window) {
        Unanswered("--window", szTitle);
        return false;
    }
    std::vector<std::string> lstNames;
    for (const CWindowChoice& choice : lstWindows) lstNames.push_back(choice.szName);
    iWindow = ResolveChoice("--window", *window, lstNames);
    if (iWindow < 0) return false;
    // A window without controls offers nothing to choose.
    iControl = -1;
    if (lstWindows[iWindow].lstControls.empty()) return true;
    const std::string* control = TextAnswerOf(szControlOption);
    if (!control) {
        Unanswered(szControlOption, szTitle);
        return false;
    }
    iControl = ResolveChoice(szControlOption, *control, lstWindows[iWindow].lstControls);
    return iControl >= 0;
}

bool CCliFrontEnd::AskNewControl(CNewControlRequest& request) {
    if (m_bControlDialogAnswered) {
        m_bCouldNotRun = true;
        return false;
    }
    m_bControlDialogAnswered = true;
    const std::string& szTitle = GbkText("增加控件");
    CNewControl& answer = request.answer;
    if (!ResolveWindowAndControl(request.lstWindows, "--after", szTitle, answer.iWindow, answer.iPosition))
        return false;
    const std::string* name = TextAnswerOf("--name");
    const std::string* type = TextAnswerOf("--type");
    if (!name || !type) {
        Unanswered(!name ? "--name" : "--type", szTitle);
        return false;
    }
    answer.szName = Utf8ToGbk(*name);
    answer.iType = ResolveChoice(
        "--type", *type, std::vector<std::string>(std::begin(kControlTypes), std::end(kControlTypes)));
    if (answer.iType < 0) return false;
    if (const std::string* english = TextAnswerOf("--english")) answer.szEnglish = Utf8ToGbk(*english);
    if (const std::string* chinese = TextAnswerOf("--chinese")) answer.szChinese = Utf8ToGbk(*chinese);
    answer.area = ProposeArea(request.lstWindows[answer.iWindow], answer.iPosition);
    for (auto [szOption, pField] :
         {std::pair{"--x", &CControlArea::iX}, std::pair{"--y", &CControlArea::iY},
          std::pair{"--w", &CControlArea::iW}, std::pair{"--h", &CControlArea::iH}}) {
        const std::string* text = TextAnswerOf(szOption);
        if (!text) continue;
        const char* end = text->data() + text->size();
        if (auto [ptr, error] = std::from_chars(text->data(), end, answer.area.*pField);
            error != std::errc() || ptr != end) {
            m_err << "tolvaquist: " << szOption << " " << *text << " is not a whole number\n";
            m_bCouldNotRun = true;
            return false;
        }
    }
    return true;
}

bool CCliFrontEnd::AskDeleteControl(CDeleteControlRequest& request) {
    if (m_bControlDialogAnswered) {
        m_bCouldNotRun = true;
        return false;
    }
    m_bControlDialogAnswered = true;
    return ResolveWindowAndControl(request.lstWindows, "--control", GbkText("删除控件"),
                                   request.answer.iWindow, request.answer.iControl);
}
