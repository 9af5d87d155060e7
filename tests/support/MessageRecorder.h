/*
 * The constructor installs a handler and the destructor clears it, without bringing back an
 * earlier one, so two recorders must not overlap.
 */
#pragma once
// Records the message boxes shown while it lives (texts converted to UTF-8).

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/MessageBox.h"

class CMessageRecorder {
  public:
    struct CMessage {
        std::string szText;
        std::string szCaption;
        EMessageIcon icon;
    };

    CMessageRecorder() {
        // The handler keeps a pointer to this object, so the recorder must stay where it was
        // built. The answer is Ok whichever buttons were offered.
        SetMessageBoxHandler([this](const std::string& szText, const std::string& szCaption,
                                    EMessageIcon icon, EMessageButtons) {
            m_lstMessages.push_back({GbkToUtf8(szText), GbkToUtf8(szCaption), icon});
            return EMessageAnswer::Ok;
        });
    }
    ~CMessageRecorder() { SetMessageBoxHandler(nullptr); }

    const std::vector<CMessage>& Messages() const { return m_lstMessages; }

  private:
    std::vector<CMessage> m_lstMessages;
};
