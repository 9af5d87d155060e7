#include "cli/CliFrontEnd.h"

#include <ostream>

#include "platform/CodePage.h"

std::vector<std::string> CCliFrontEnd::ChooseFiles(const CFileDialogRequest& request) {
    auto it = m_fileAnswers.find(request.szOption);
    if (it != m_fileAnswers.end() && !it->second.empty()) return it->second;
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

int CCliFrontEnd::ChooseItem(const std::string& szTitle, const std::vector<std::string>& lstItems,
                             const std::string& szOption) {
    auto it = m_textAnswers.find(szOption);
    if (it != m_textAnswers.end()) {
        for (std::size_t i = 0; i < lstItems.size(); ++i)
            if (GbkToUtf8(lstItems[i]) == it->second || std::to_string(i) == it->second) return static_cast<int>(i);
        m_err << "tolvaquist: " << szOption << " " << it->second << " is none of:";
        for (const std::string& item : lstItems) m_err << " " << GbkToUtf8(item);
        m_err << "\n";
        m_bCouldNotRun = true;
        return -1;
    }
    Unanswered(szOption.empty() ? "a choice" : szOption, szTitle);
    return -1;
}

EMessageAnswer CCliFrontEnd::ShowMessage(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                                         EMessageButtons buttons) {
    if (icon == EMessageIcon::Exclamation || icon == EMessageIcon::Stop) m_bCouldNotRun = true;
    m_err << "tolvaquist: ";
    if (!szCaption.empty()) m_err << GbkToUtf8(szCaption) << ": ";
    m_err << GbkToUtf8(szText) << "\n";
    switch (buttons) {
        case EMessageButtons::Ok: return EMessageAnswer::Ok;
        case EMessageButtons::YesNo: return EMessageAnswer::No;
        default: return EMessageAnswer::Cancel;
    }
}

bool CCliFrontEnd::WaitWithProgress(const std::string&, EProgressMode, const std::shared_future<void>& done) {
    done.wait();
    return true;
}
