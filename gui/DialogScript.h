#pragma once
// Answers for the dialogs that wait for a person (file choosers, message boxes, the colour
// dialog, the add- and delete-control dialogs), and a record of what they were asked. Given to
// the front end, it stands in for those dialogs, so that the window can be driven without anyone
// at the screen. The progress dialog always shows for real.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/FrontEnd.h"
#include "tools/ControlEditing.h"

struct CDialogScript {
    struct CShownMessage {
        std::string szText;  // GBK
        std::string szCaption;
        EMessageIcon icon;
    };

    // Answers, used in order; a question without an answer is cancelled.
    std::deque<std::vector<std::string>> m_lstFileAnswers;
    std::deque<std::string> m_lstFolderAnswers;
    std::deque<int> m_lstItemAnswers;
    std::deque<EMessageAnswer> m_lstMessageAnswers;
    std::deque<std::optional<int>> m_lstColourAnswers;  // 0x00BBGGRR, or nullopt for Cancel
    std::deque<CNewControl> m_lstNewControlAnswers;     // one per showing of the add dialog
    std::deque<CControlChoice> m_lstDeleteControlAnswers;

    // What was asked and shown.
    std::vector<CFileDialogRequest> m_lstFileRequests;
    std::vector<std::string> m_lstFolderTitles;  // GBK
    std::vector<std::vector<std::string>> m_lstItemLists;
    std::vector<CShownMessage> m_lstMessages;
    std::vector<CNewControlRequest> m_lstNewControlRequests;  // as offered
    std::vector<CDeleteControlRequest> m_lstDeleteControlRequests;
    std::vector<std::string> m_lstOpened;  // folders and files handed to the file browser
    int m_iRestarts = 0;                   // times the program would have started itself again
};
