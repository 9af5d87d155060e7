// Rewriting the current file from the loaded model (after a tool changed its sections).

#include "app/MainWindow.h"
#include "cfg/ConfigWriter.h"
#include "platform/Path.h"

int CMainWindow::WriteConfigFile(const std::string& szOutputPath) {
    CCheckContext* pContext = GetContext();
    if (!pContext || !pContext->IsOk()) return kWriteNothing;
    const int iResult = ::WriteConfigFile(pContext->File(), &pContext->Reference(), szOutputPath);
    if (iResult == kWriteOk && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(szOutputPath));
    return iResult;
}
