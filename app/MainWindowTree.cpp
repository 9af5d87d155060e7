// The structure-tree command: the current file as a tree, in place of the result list.

#include "app/MainWindow.h"
#include "tools/StructureTree.h"

void CMainWindow::OnShowTree() {
    ClearRows();
    if (!HasUsableContext("显示树状结构")) return;
    CCheckContext* pContext = GetContext();
    m_frontEnd.ShowTree(BuildStructureTree(pContext->File(), pContext->Reference()));
}
