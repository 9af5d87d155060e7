// The structure-tree command: the current file as a tree, in place of the result list.

#include "app/MainWindow.h"
#include "platform/CodePage.h"
#include "tools/LanguageFileCodePage.h"
#include "tools/StructureTree.h"

void CMainWindow::OnShowTree() {
    // The rows go first, so the list is empty even when the context check ends the command.
    ClearRows();
    if (!HasUsableContext("显示树状结构")) return;
    CCheckContext* pContext = GetContext();
    m_frontEnd.ShowTree(BuildStructureTree(pContext->File(), pContext->Reference()),
                        DisplayCodePageOf(*pContext));
}

// A main file is always shown as GBK; only a language file has a page that can be stored or
// guessed.
int CMainWindow::DisplayCodePageOf(const CCheckContext& context) const {
    return context.IsMainFile() ? kCodePageGbk : DisplayCodePageOfLanguageFile(context.GetPath());
}

int CMainWindow::DisplayCodePageOfLanguageFile(const std::string& szPath) const {
    const int iChosen = m_settings.ReadFileCodePage(szPath);
    // A stored number counts only if IconvNameOfCodePage knows it; otherwise the page is guessed
    // from the file.
    return IconvNameOfCodePage(iChosen) ? iChosen : GuessLanguageFileCodePage(szPath);
}

void CMainWindow::SetTreeCodePage(int iCodePage) {
    CCheckContext* pContext = GetContext();
    if (!pContext || !pContext->IsOk() || pContext->IsMainFile() || !IconvNameOfCodePage(iCodePage)) return;
    // Must be stored before the redraw, because OnShowTree reads the page back through
    // DisplayCodePageOf.
    m_settings.WriteFileCodePage(pContext->GetPath(), iCodePage);
    OnShowTree();
}
