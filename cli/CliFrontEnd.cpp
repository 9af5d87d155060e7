#include "cli/CliFrontEnd.h"

#include <ostream>

#include "platform/CodePage.h"

std::vector<std::string> CCliFrontEnd::ChooseFiles(const CFileDialogRequest& request) {
    auto it = m_fileAnswers.find(request.szOption);
    if (it != m_fileAnswers.end() && !it->second.empty()) return it->second;
    m_bCouldNotRun = true;
    m_err << "tolvaquist: this needs " << (request.szOption.empty() ? "a file" : request.szOption) << " ("
          << GbkToUtf8(request.szTitle) << ")\n";
    return {};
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
