// The structure-tree command: the current file as a tree, in place of the result list.

#include "app/MainWindow.h"
#include "tools/StructureTree.h"

void CMainWindow::OnShowTree() {
    CCheckContext* pContext = GetContext();
    if (!pContext || !pContext->IsOk()) return;
    m_frontEnd.ShowTree(BuildStructureTree(pContext->File(), pContext->Reference()));
}
