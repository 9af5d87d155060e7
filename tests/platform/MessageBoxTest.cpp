/*
 * Checks who answers a message box: an installed handler, or, without one, a fallback that prints
 * to standard error and picks an answer from the buttons. The handler is shared by the whole
 * process, so the fixture removes it after each test.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::Test {
  protected:
    // This runs after a failed test too, so a handler that refers to a test's local variables does
    // not outlive them.
    void TearDown() override { SetMessageBoxHandler(nullptr); }
};

TEST_F(MessageBoxTest, WithoutHandlerTheTextGoesToStandardErrorAndTheSafeAnswerIsGiven) {
    struct Case {
        EMessageButtons buttons;
        EMessageAnswer answer;
    };
    const Case cases[] = {
        {EMessageButtons::Ok, EMessageAnswer::Ok},
        {EMessageButtons::OkCancel, EMessageAnswer::Cancel},
        {EMessageButtons::YesNo, EMessageAnswer::No},
        {EMessageButtons::YesNoCancel, EMessageAnswer::Cancel},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        // "提示" and "文件已存在" in GBK.
        EMessageAnswer answer = ShowMessageBox("\xCE\xC4\xBC\xFE\xD2\xD1\xB4\xE6\xD4\xDA", "\xCC\xE1\xCA\xBE",
                                               EMessageIcon::Question, c.buttons);
        // The caption comes first in the output although it is the second argument, and both are
        // converted from GBK to UTF-8.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "提示: 文件已存在\n");
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MessageBoxTest, InstalledHandlerAnswersAndMayReplaceItself) {
    std::string seenText;
    SetMessageBoxHandler(
        [&](const std::string& szText, const std::string&, EMessageIcon, EMessageButtons buttons) {
            seenText = szText;
            // The handler is removed while it is still running, so its callable has to stay alive
            // until the call returns.
            SetMessageBoxHandler(nullptr);  // must not deadlock
            return buttons == EMessageButtons::YesNo ? EMessageAnswer::Yes : EMessageAnswer::Ok;
        });
    EXPECT_EQ(ShowMessageBox("\xB4\xED", "c", EMessageIcon::Stop, EMessageButtons::YesNo),
              EMessageAnswer::Yes);
    EXPECT_EQ(seenText, "\xB4\xED");  // the handler gets the GBK text unchanged

    ::testing::internal::CaptureStderr();
    // The same buttons gave Yes above; No now shows that the removal took effect and the fallback
    // answered.
    EXPECT_EQ(ShowMessageBox("t", "c", EMessageIcon::None, EMessageButtons::YesNo), EMessageAnswer::No);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "c: t\n");
}

}  // namespace
