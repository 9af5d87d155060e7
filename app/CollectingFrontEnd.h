#pragma once
// A front end without a window: it keeps what a window would show (rows, the file-name
// column, the path field, the start button), for the command line and the tests.

#include <string>
#include <vector>

#include "app/FrontEnd.h"

class CCollectingFrontEnd : public CFrontEnd {
  public:
    std::vector<CResultRow> m_lstRows;
    std::vector<std::string> m_lstOpenedFolders;
    bool m_bFileColumn = false;
    std::string m_szPathText;
    bool m_bStartEnabled = true;

    void WaitBusy(const std::shared_future<void>& done) override { done.wait(); }
    void ClearRows() override { m_lstRows.clear(); }
    void AddRow(const CResultRow& row) override { m_lstRows.push_back(row); }
    void SetFileColumn(bool bShown) override { m_bFileColumn = bShown; }
    void SetPathText(const std::string& szText) override { m_szPathText = szText; }
    void SetStartEnabled(bool bEnabled) override { m_bStartEnabled = bEnabled; }
    void SetBusy(bool) override {}
    void OpenFolder(const std::string& szPath) override { m_lstOpenedFolders.push_back(szPath); }
};
