#pragma once
// Running the translation checks of the main window end to end on small workbooks.

#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "app/WorkbookQuestions.h"
#include "platform/ProgramText.h"

class CTranslationCheckTest : public ::testing::Test {
  protected:
    CSettingsStore Settings() const { return CSettingsStore(m_folder.PathOf("SysCfg.ini")); }

    // Runs the command on the workbook with the language item answered (and the save question,
    // when one comes, answered by lstSaveAnswers); gives "item status remark" of every row in UTF-8.
    std::vector<std::string> Run(void (CMainWindow::*command)(), const std::string& szPath, int iItem,
                                 std::deque<EMessageAnswer> lstSaveAnswers = {}) {
        m_frontEnd = CScriptedFrontEnd();
        if (!szPath.empty()) m_frontEnd.m_lstFileAnswers = {{szPath}};
        m_frontEnd.m_lstItemAnswers = {iItem};
        m_frontEnd.m_lstMessageAnswers = std::move(lstSaveAnswers);
        CMainWindow window(m_frontEnd, Settings());
        (window.*command)();
        std::vector<std::string> lstRows;
        for (const CResultRow& row : window.GetRows())
            lstRows.push_back(GbkToUtf8(row.szItem + " " + row.szStatus +
                                        (row.szRemark.empty() ? "" : " " + row.szRemark)));
        return lstRows;
    }

    // Whether the save question was asked in the last run.
    bool AskedToSave() const {
        for (const auto& message : m_frontEnd.m_lstMessages)
            if (message.szText == GbkText(kAskSaveWorkbook)) return true;
        return false;
    }

    static int FillOf(const std::string& szPath, int iRow, int iCol) {
        CWorkbook book;
        EXPECT_TRUE(book.Open(szPath));
        return book.GetWorksheet(1)->GetStyle(iRow, iCol).iFillColour;
    }
    static CCellValue ValueOf(const std::string& szPath, int iRow, int iCol) {
        CWorkbook book;
        EXPECT_TRUE(book.Open(szPath));
        return book.GetWorksheet(1)->GetValue(iRow, iCol);
    }

    static constexpr int kYellow = 0xFFFF00;  // "losscolor" by default
    static constexpr int kRed = 0xFF0000;     // "conflictcolor" by default

    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
};
