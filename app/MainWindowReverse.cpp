// The reverse command: a raw file of right-to-left values copied out of a workbook becomes a
// language file in visual order.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "cfg/CfgFileRead.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "tools/ReverseRtl.h"

// Asks for the raw file and the target, converts in one call and reports by messages; it adds no
// result rows and leaves the existing ones alone. The guard stands before the dialogs, so it also
// covers the time they are open.
void CMainWindow::OnReverse() {
    const CStartButtonGuard startButton(m_frontEnd);
    CFileDialogRequest open;
    open.szFilter = GbkText("EXCEL复制出的原始文件(*.cfg)|*.cfg||");
    open.szInitialName = "*.cfg";
    open.szOption = "FILE";
    const std::vector<std::string> input = m_frontEnd.ChooseFiles(open);
    std::vector<std::string> output;
    // The second dialog opens only after a file was chosen in the first; otherwise output stays
    // empty and the test below ends the command for both cancels.
    if (!input.empty()) {
        std::string szFirstLine;
        CFileDialogRequest save;
        save.szFilter = GbkText("配置文件(*.cfg)|*.cfg||");
        // The proposed name is derived from the first line of the input. If that line cannot be
        // read, the dialog starts with an empty name.
        save.szInitialName =
            ReadFirstLine(input.front(), szFirstLine) ? ProposeReversedFileName(szFirstLine) : "";
        save.bMustExist = false;
        save.bSave = true;
        save.szOption = "--out";
        output = m_frontEnd.ChooseFiles(save);
    }
    if (output.empty()) return;

    m_frontEnd.SetBusy(true);
    const CReverseRtlResult result = ReverseRtlFile(input.front(), output.front());
    m_frontEnd.SetBusy(false);
    // One message per line, so three such lines mean three messages, all shown before the one that
    // reports the outcome.
    for (int iLine : result.lstBracketLines)
        m_frontEnd.ShowMessage(
            GbkText("第") + std::to_string(iLine) + GbkText("行转换后以“[”开头，会被读作窗口名!"), "",
            EMessageIcon::Information, EMessageButtons::Ok);
    switch (result.outcome) {
        case EReverseRtlOutcome::Written:
            Message("转换结束!", "", EMessageIcon::Information);
            if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
                m_frontEnd.OpenFolder(FolderOf(output.front()));
            break;
        case EReverseRtlOutcome::InputNotOpened:
            // ShowMessage is called directly here, since the text is put together from converted
            // parts; Message is used for the plain UTF-8 literal above.
            m_frontEnd.ShowMessage(GbkText("无法读取文件") + Utf8ToGbk(input.front()) + GbkText("，未转换!"),
                                   "", EMessageIcon::Exclamation, EMessageButtons::Ok);
            break;
        case EReverseRtlOutcome::InputTooLarge:
            // The message comes ready from the result and is shown without conversion.
            m_frontEnd.ShowMessage(result.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
            break;
        case EReverseRtlOutcome::OutputNotWritten:
            // The cause is taken from the error stored in the result, so the messages shown in
            // between cannot change it.
            m_frontEnd.ShowMessage(GbkText("无法写入文件") + Utf8ToGbk(output.front()) +
                                       WriteErrorRemark(result.eWriteError) + GbkText("，未转换!"),
                                   "", EMessageIcon::Exclamation, EMessageButtons::Ok);
            break;
    }
}
