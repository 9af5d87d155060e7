#pragma once
// What the tests of the consistency check, the picture usage, the merge and the split share: the
// main window on a scripted front end in a temporary folder, and small main files written there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "platform/CodePage.h"
#include "support/TempFolder.h"

inline const std::string kExampleFolder = std::string(TQ_SOURCE_DIR) + "/examples/";

// One control as the writer lays it out; position lines only where given ("" leaves one out).
struct CFixtureControl {
    std::string szName;
    std::string szType = "button";
    std::string szEnglish = "OK";
    std::string szChinese = "确定";
    std::string szX = "1", szY = "2", szW = "30", szH = "40";
};

inline std::string ControlText(const CFixtureControl& control) {
    std::string text = control.szName + "=" + control.szType + "\n" + control.szName +
                       "_cap0=" + control.szEnglish + "\n" + control.szName + "_cap1=" + control.szChinese +
                       "\n";
    const std::pair<const char*, const std::string*> positions[] = {
        {"_x", &control.szX}, {"_y", &control.szY}, {"_w", &control.szW}, {"_h", &control.szH}};
    for (const auto& [szSuffix, pValue] : positions)
        if (!pValue->empty()) text += control.szName + szSuffix + "=" + *pValue + "\n";
    return text + "\n";
}

// A window section: header, counts, controls and picture lines.
inline std::string WindowText(const std::string& szName, const std::vector<CFixtureControl>& controls,
                              const std::vector<std::string>& pictures = {}) {
    std::string text = "[" + szName + "]\n\ncontrolnumber=" + std::to_string(controls.size()) + "\n\n";
    for (const CFixtureControl& control : controls) text += ControlText(control);
    text += "bmpnumber=" + std::to_string(pictures.size()) + "\n";
    for (const std::string& picture : pictures) text += picture + "\n";
    return text + "\n";
}

// A main file (GBK, CR LF) from UTF-8 window text; the first window should be "preview".
inline std::string MainFileText(const std::string& szWindows, const std::string& szHeader = "") {
    return WithCrLf(Utf8ToGbk("[systemfont]\nfont_size=16\n\n" + szHeader + szWindows));
}

// "status remark" of every row, in UTF-8.
inline std::vector<std::string> RowTexts(const std::vector<CResultRow>& rows) {
    std::vector<std::string> out;
    for (const CResultRow& row : rows) out.push_back(GbkToUtf8(row.szStatus) + " " + GbkToUtf8(row.szRemark));
    return out;
}

class PartnerFilesTest : public ::testing::Test {
  protected:
    CSettingsStore Settings() const { return CSettingsStore(m_folder.PathOf("SysCfg.ini")); }
    // Copies an example file into the temporary folder (under another name when asked).
    std::string CopyExample(const std::string& szName, const std::string& szAs = "") {
        std::string content;
        std::ifstream in(kExampleFolder + szName, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
        return m_folder.Write(szAs.empty() ? szName : szAs, content);
    }
    // Runs a tool of a new main window on a file.
    std::vector<std::string> RunTool(const std::string& szPath, void (CMainWindow::*tool)()) {
        CMainWindow window(m_frontEnd, Settings());
        window.OnDropFiles({szPath});
        (window.*tool)();
        EXPECT_EQ(m_frontEnd.m_lstRows, window.GetRows());
        EXPECT_TRUE(m_frontEnd.m_bStartEnabled);
        return RowTexts(window.GetRows());
    }

    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
};
