#pragma once
// A worksheet's settings (CSheetSettings) as the records of a .xls worksheet substream keep
// them: WINDOW2, PLV, SCL, PANE, SELECTION, SHEETEXT, the protection records and FEATHEADR,
// AUTOFILTERINFO, WSBOOL's fit-to-page flag, the page setup and print records. Internal to
// the engine: the .xls reader and writer use it.

#include "excel/model/SheetSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CBiffWriter;

// What reading a sheet's records needs to know of the file.
struct CBiffSettingsContext {
    int iBiffVersion = 8;
    int iCodePage = 1200;
    const std::array<std::int32_t, 56>* pPalette = nullptr;  // colours of indexes 8..63
};

// ---- reading
// The values a .xls sheet has where it has no record for them (its margins differ from .xlsx's).
void BeginBiffSheetSettings(CSheetSettings& settings);
// Takes what one record of the sheet says; records that hold no setting are ignored. An
// AUTOFILTERINFO record leaves the filter with its column count alone known (autoFilter with
// iFirstRow 0 and iLastCol the count) until FinishBiffSheetSettings.
void ReadBiffSheetSetting(CSheetSettings& settings, std::uint16_t iId, std::string_view szBody,
                          const CBiffSettingsContext& context);
// After the sheet's last record: the filter's range (from the sheet's _FilterDatabase name;
// nullptr when it has none) and what the records left unfinished.
void FinishBiffSheetSettings(CSheetSettings& settings, const CRangeRef* pFilterRange);
// A BIFF8 NAME record body of the built-in _FilterDatabase name: the sheet it belongs to
// (0-based) and the range it names. False for any other name.
bool ReadFilterDatabaseName(std::string_view szBody, int& iSheet, CRangeRef& range);

// ---- writing, in the order the records stand in a worksheet substream
// PRINTHEADERS, PRINTGRIDLINES, GRIDSET.
void PutBiffPrintFlags(CBiffWriter& w, const CSheetSettings& settings);
// The WSBOOL flags with the fit-to-page flag of the settings.
std::uint16_t BiffWsBoolOf(const CSheetSettings& settings, std::uint16_t iFlags);
// HEADER, FOOTER, HCENTER, VCENTER, the four margins, SETUP.
void PutBiffPageSetup(CBiffWriter& w, const CSheetSettings& settings);
// PROTECT, SCENPROTECT, OBJPROTECT, PASSWORD (only for a protected sheet).
void PutBiffProtection(CBiffWriter& w, const CSheetSettings& settings);
// AUTOFILTERINFO (only for a sheet with filter buttons).
void PutBiffAutoFilterInfo(CBiffWriter& w, const CSheetSettings& settings);
// WINDOW2, PLV, SCL, PANE, SELECTION. bActive: the sheet shown when the file opens.
void PutBiffWindow(CBiffWriter& w, const CSheetSettings& settings, bool bSelected, bool bActive);
// SHEETEXT (tab colour), FEATHEADR (what a protected sheet allows).
void PutBiffSheetFeatures(CBiffWriter& w, const CSheetSettings& settings,
                          const std::array<std::int32_t, 56>& palette);
// Rewriting the settings among the records a .xls file kept of its sheet: which group of
// setting records a record belongs to (0: none the settings replace), and a group's records
// from the settings. The filter buttons are not among them: their range lives in a name.
enum class EBiffSettingsGroup { None, PrintFlags, PageSetup, Protection, Window, Features };
EBiffSettingsGroup BiffSettingsGroupOf(std::uint16_t iId, std::string_view szBody);
void PutBiffSettingsGroup(CBiffWriter& w, EBiffSettingsGroup eGroup, const CSheetSettings& settings,
                          bool bSelected, bool bActive, const std::array<std::int32_t, 56>& palette);
// The hidden NAME record of the sheet's filter range, for the globals after EXTERNSHEET.
void PutBiffFilterDatabaseName(CBiffWriter& w, int iSheet, int iExternSheet, const CRangeRef& range);
// The settings a .xls file cannot hold as the model has them, in words for a warning.
std::vector<std::string> BiffSettingsNotCarried(const CSheetSettings& settings);
