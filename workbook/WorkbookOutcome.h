#pragma once
// How a translation-workbook operation ended, and the rows it asks the user to look at.

#include <string>
#include <utility>
#include <vector>

class CWorkbook;

enum class EWorkbookStatus {
    Done,
    Stopped,    // the input lacks what the operation needs (a column, a language); nothing written
    Cancelled,  // the user cancelled; nothing written
    Failed,     // a workbook could not be opened or saved
};

struct CWorkbookOutcome {
    EWorkbookStatus status = EWorkbookStatus::Done;
    std::string szMessage;  // GBK: why it stopped or failed
    // Rows of the written workbook whose translations were matched by text although they should
    // have been matched by key (their section was not found, or no key column): to verify by hand.
    std::vector<int> lstVerifyRows;
    // GBK: what reading or saving a workbook warned of although it succeeded (a damaged part
    // skipped, something the saved format cannot hold), each "file: what".
    std::vector<std::string> lstWarnings;

    // Takes over the warnings of the workbook's last open and the saves since, once each.
    void NoteWarnings(const CWorkbook& book, const std::string& szPath);

    // Ends an operation early: the outcome with its status and message, for returning.
    CWorkbookOutcome& End(EWorkbookStatus eStatus, std::string szWhy = {}) {
        status = eStatus;
        szMessage = std::move(szWhy);
        return *this;
    }
};

// Colours of the settings are 0x00BBGGRR; the workbook engine takes 0xRRGGBB.
inline int RgbOfSettingColour(int iBgr) {
    return ((iBgr & 0xFF) << 16) | (iBgr & 0xFF00) | ((iBgr >> 16) & 0xFF);
}
