// The defined names of a .xls file written, and the functions it calls by name: NAME records
// (the workbook's names, and hidden "_xlfn." names of functions newer than the format), the
// add-in SUPBOOK with an EXTERNNAME per Analysis ToolPak function, and how a formula compiled
// here numbers them. A file read keeps its records' numbers, which its kept formulas count on.
#include "platform/AsciiCase.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/model/FormulaReferences.h"
#include "excel/Workbook.h"
#include "excel/xls/XlsWriter.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kNameHidden = 0x0001;
constexpr std::uint16_t kNameBuiltin = 0x0020;
// A hidden name of a function, as the spreadsheet writes the functions newer than the format:
// hidden, a function, a macro, in the group "user defined" (14).
constexpr std::uint16_t kFunctionNameFlags = 0x0001 | 0x0002 | 0x0008 | (14 << 6);
constexpr std::uint16_t kAddInSupBookMarker = 0x3A01;

// "_xlnm.Print_Area" and "Print_Area" (as .xls formulas show built-in names) name the same.
bool SameName(std::string_view szA, std::string_view szB) {
    if (EqualsIgnoringAsciiCase(szA, szB)) return true;
    // The prefix is cut from names BuiltinNameCode recognises and from no others, so
    // "_xlnm.Print_Area" and "print_area" both match, while an unknown name that starts with the
    // prefix keeps it.
    auto bare = [](std::string_view sz) {
        return BuiltinNameCode(sz) >= 0 ? sz.substr(kBuiltinNamePrefix.size()) : sz;
    };
    return EqualsIgnoringAsciiCase(bare(szA), bare(szB));
}

}  // namespace

// Slots of sheets taken from the file alone have a null pSheet, so a null argument has to give -1
// here instead of matching one of them.
int CXlsWriter::SlotOf(const CWorksheet* pSheet) const {
    for (std::size_t i = 0; i < m_lstSlots.size(); ++i)
        if (pSheet && m_lstSlots[i].pSheet == pSheet) return static_cast<int>(i);
    return -1;
}

// Fixes the number of each NAME and EXTERNNAME record before anything is compiled, because formula
// tokens hold these numbers. It needs m_lstSlots to be filled: both planning paths ask SlotOf
// which sheets are written.
CExcelResult CXlsWriter::PlanNames() {
    m_lstNames.clear();
    m_lstAddInNames.clear();
    m_lstMissingAddIns.clear();
    m_lstNewNameIndex.clear();
    m_bRenumberNames = false;
    m_iAddInExternSheet = -1;
    if (m_pSource)
        PlanNamesOfFile();
    else
        PlanNamesOfModel();

    // The functions the formulas compiled here call by name need their records.
    for (const CSheetSlot& slot : m_lstSlots) {
        if (!WritesCells(slot)) continue;
        // In an edited file, a formula that still has its tokens already refers to the file's own
        // records and needs nothing new. Array formulas are registered from their text even when
        // they have tokens.
        for (const CWorksheet::CFormula& f : slot.pSheet->m_lstFormula)
            if (!m_pSource || f.szBiffTokens.empty() || f.szAttributes.find("array") != std::string::npos)
                RegisterFunctionsOf(f.szText);
    }
    // Copied records and function entries have no model text to compile. The entries this call
    // appends are function entries, so the loop passes over them when it reaches them.
    for (std::size_t i = 0; i < m_lstNames.size(); ++i)
        if (m_lstNames[i].iSourceIndex == 0 && !m_lstNames[i].bFunction)
            RegisterFunctionsOf(m_lstNames[i].szFormula);
    // The add-in book takes the EXTERNSHEET entry after one entry per slot: with three slots,
    // numbered 0 to 2, it is 3. The table written for a new workbook has to keep this order.
    if (!m_pSource && !m_lstAddInNames.empty()) m_iAddInExternSheet = static_cast<int>(m_lstSlots.size());
    return CheckNamedFunctions();
}

// Leaves iSourceIndex at 0, which makes WriteNameRecord compile the formula instead of copying a
// record of the file.
CXlsWriter::CNameEntry CXlsWriter::NameEntryOf(const CDefinedName& name) {
    CNameEntry entry;
    entry.szName = name.szName;
    entry.pSheet = name.pSheet;
    entry.bHidden = name.bHidden;
    entry.szFormula = name.szFormula;
    return entry;
}

// Walks the file's NAME records in order and pairs each with the model's name of the same scope
// and spelling. An unchanged pair stays a copy of the record, a changed one is compiled again, and
// one without a partner is dropped.
void CXlsWriter::PlanNamesOfFile() {
    // The file's records keep their numbers (kept formulas count on them); the names the
    // program changed are written anew, removed ones are left out, new ones follow.
    const std::vector<CDefinedName>& model = m_book.m_lstNames;
    const std::vector<CXlsSource::CName>& names = m_pSource->lstNames;
    m_bNamesFromModel = m_book.m_bNamesChanged;
    std::vector<bool> lstTaken(model.size(), false);
    m_lstNewNameIndex.assign(names.size(), 0);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const CXlsSource::CName& name = names[k];
        CNameEntry entry;
        entry.szName = name.szName;
        entry.iSourceTab = name.iTab;
        entry.bFunction = name.bFunction;
        entry.bHidden = name.bHidden;
        entry.iSourceIndex = static_cast<int>(k + 1);
        // iTab counts sheets from 1, and 0 means the whole workbook. If the sheet is not a written
        // model sheet, pSheet stays null but iSourceTab keeps its value, which stops NameIndexOf
        // from taking the name for a global one.
        if (name.iTab > 0 && name.iTab - 1u < m_pSource->lstSheets.size()) {
            const CWorksheet* pSheet = m_pSource->lstSheets[name.iTab - 1u].pSheet;
            if (SlotOf(pSheet) >= 0) entry.pSheet = pSheet;
        }
        // Names the model does not hold skip this comparison and pass through as they were, so an
        // edit of the name list cannot drop them.
        if (m_bNamesFromModel && name.bInModel) {
            // lstTaken lets each model name answer for one record, so two records with the same
            // name and scope do not both claim it.
            std::size_t i = 0;
            while (i < model.size() && (lstTaken[i] || model[i].pSheet != entry.pSheet ||
                                        !EqualsIgnoringAsciiCase(model[i].szName, name.szName)))
                ++i;
            if (i == model.size()) continue;  // removed
            lstTaken[i] = true;
            if (model[i].szFormula != name.szFormula || model[i].bHidden != name.bHidden) {
                // The replacement has iSourceIndex 0 and so is written from the model, but it
                // takes the old record's place in the list and its number with it.
                entry = NameEntryOf(model[i]);
                entry.iSourceTab = name.iTab;
            }
        }
        // If the second of three records was removed, the new numbers are 1, 0 and 2. The third
        // differs from its old number, so m_bRenumberNames is set and kept formulas need their
        // name tokens changed.
        m_lstNewNameIndex[k] = static_cast<int>(m_lstNames.size() + 1);
        m_bRenumberNames = m_bRenumberNames || m_lstNewNameIndex[k] != static_cast<int>(k + 1);
        m_lstNames.push_back(std::move(entry));
    }
    // Model names no record claimed are new. They go after the file's records so that they shift
    // no existing number; names local to a sheet that is not written are left out.
    if (m_bNamesFromModel)
        for (std::size_t i = 0; i < model.size(); ++i)
            if (!lstTaken[i] && (!model[i].pSheet || SlotOf(model[i].pSheet) >= 0))
                m_lstNames.push_back(NameEntryOf(model[i]));
    m_lstAddInNames = m_pSource->lstAddInNames;
    m_iAddInExternSheet = m_pSource->iAddInExternSheet;
}

void CXlsWriter::PlanNamesOfModel() {
    m_bNamesFromModel = true;
    for (const CDefinedName& name : m_book.m_lstNames)
        if (!name.pSheet || SlotOf(name.pSheet) >= 0) m_lstNames.push_back(NameEntryOf(name));
    // Names of an .xlsx file the list does not hold are lost here: say so.
    if (m_book.m_pXlsxSource)
        for (const std::string& lost : m_book.m_lstNamesNotInList)
            const_cast<CWorkbook&>(m_book).Warn(
                EExcelWarning::NotCarried,
                "The defined name \"" + lost + "\" (a macro, a chart sheet's name) was not saved.");
}

// Sorts the functions that need a record into two kinds: add-in functions go to the EXTERNNAME
// list, the others get a hidden NAME entry. Both lists are searched first, ignoring case, so a
// function used in many formulas is added once. Text without a parenthesis cannot call a function
// and is not tokenized.
void CXlsWriter::RegisterFunctionsOf(std::string_view szFormula) {
    if (szFormula.find('(') == std::string_view::npos) return;
    for (const CFormulaToken& token : TokenizeFormula(szFormula)) {
        if (token.eKind != EFormulaToken::Function) continue;
        std::optional<CBiffNamedFunction> named = BiffNamedFunctionOf(token.szText);
        if (!named) continue;
        if (named->bAddIn) {
            auto same = [&](const std::string& sz) { return EqualsIgnoringAsciiCase(sz, named->szName); };
            if (std::any_of(m_lstAddInNames.begin(), m_lstAddInNames.end(), same)) continue;
            // An edited file without an add-in entry has nothing a token could point to. The
            // function is noted once, and CheckNamedFunctions then fails the save.
            if (m_pSource && m_iAddInExternSheet < 0) {
                if (std::none_of(m_lstMissingAddIns.begin(), m_lstMissingAddIns.end(), same))
                    m_lstMissingAddIns.push_back(named->szName);
                continue;
            }
            if (m_pSource) {
                // The file's add-in list cannot grow here: its records are kept as they are.
                if (std::none_of(m_lstMissingAddIns.begin(), m_lstMissingAddIns.end(), same))
                    m_lstMissingAddIns.push_back(named->szName);
                continue;
            }
            m_lstAddInNames.push_back(named->szName);
            continue;
        }
        // Only function entries count as known; an ordinary defined name with the same spelling
        // does not stand in for the function's record.
        const bool bKnown = std::any_of(m_lstNames.begin(), m_lstNames.end(), [&](const CNameEntry& e) {
            return e.bFunction && EqualsIgnoringAsciiCase(e.szName, named->szName);
        });
        if (bKnown) continue;
        CNameEntry entry;
        entry.szName = named->szName;
        entry.bFunction = true;
        entry.bHidden = true;
        m_lstNames.push_back(std::move(entry));
    }
}

CExcelResult CXlsWriter::CheckNamedFunctions() {
    if (m_lstMissingAddIns.empty()) return CExcelResult::Success();
    return CExcelResult::Failure("The workbook calls " + m_lstMissingAddIns.front() +
                                 ", an Analysis ToolPak function, which this .xls file has no add-in "
                                 "entry for; save the workbook as .xlsx instead.");
}

// Returns the record's number from 1, or 0 when there is none. A name local to the sheet wins
// wherever it stands in the list: with a global Rate as record 1 and a Rate local to Data as
// record 2, a formula on Data gets 2 and one on another sheet gets 1.
int CXlsWriter::NameIndexOf(std::string_view szName, std::string_view szSheet,
                            const CWorksheet* pFormulaSheet) const {
    const CWorksheet* pLocal = pFormulaSheet;
    if (!szSheet.empty()) {
        pLocal = nullptr;
        for (const CSheetSlot& slot : m_lstSlots)
            if (slot.pSheet && EqualsIgnoringAsciiCase(slot.pSheet->GetName(), szSheet)) pLocal = slot.pSheet;
        if (!pLocal) return 0;
    }
    int iGlobal = 0;
    for (std::size_t i = 0; i < m_lstNames.size(); ++i) {
        const CNameEntry& entry = m_lstNames[i];
        if (entry.bFunction || !SameName(entry.szName, szName)) continue;
        if (pLocal && entry.pSheet == pLocal) return static_cast<int>(i + 1);
        // Remembers the first global name but goes on searching, since a local one may follow. The
        // iSourceTab test leaves out names local to a sheet that has no model worksheet.
        if (!entry.pSheet && entry.iSourceTab == 0 && iGlobal == 0) iGlobal = static_cast<int>(i + 1);
    }
    // "Data!Rate" names the sheet's own name only.
    return szSheet.empty() ? iGlobal : 0;
}

// Builds the token for a function called by name, or an empty string when it has no record. For
// the second add-in function with EXTERNSHEET entry 3, the words after the token id are 3, 2 and
// 0. Other functions use the number of their NAME record and a zero word.
std::string CXlsWriter::NamedFunctionToken(const CBiffNamedFunction& function) const {
    std::string token;
    if (function.bAddIn) {
        for (std::size_t i = 0; i < m_lstAddInNames.size(); ++i) {
            if (!EqualsIgnoringAsciiCase(m_lstAddInNames[i], function.szName) || m_iAddInExternSheet < 0)
                continue;
            token += static_cast<char>(kPtgNameX);
            AppendBiff16(token, m_iAddInExternSheet);
            AppendBiff16(token, static_cast<int>(i + 1));
            AppendBiff16(token, 0);
            return token;
        }
        return token;
    }
    for (std::size_t i = 0; i < m_lstNames.size(); ++i) {
        if (!m_lstNames[i].bFunction || !EqualsIgnoringAsciiCase(m_lstNames[i].szName, function.szName))
            continue;
        token += static_cast<char>(kPtgName);
        AppendBiff16(token, static_cast<int>(i + 1));
        AppendBiff16(token, 0);
        return token;
    }
    return token;
}

// The callbacks keep a pointer to this writer and read its lists when they are called, so the
// options must not outlive it and PlanNames has to run first. With a null pFormulaSheet,
// unqualified names resolve to global ones.
CBiffCompileOptions CXlsWriter::CompileOptions(const CWorksheet* pFormulaSheet) const {
    CBiffCompileOptions context;
    context.fnDefinedName = [this, pFormulaSheet](std::string_view szName, std::string_view szSheet) {
        return NameIndexOf(szName, szSheet, pFormulaSheet);
    };
    context.fnNamedFunction = [this](const CBiffNamedFunction& f) { return NamedFunctionToken(f); };
    return context;
}

// The order of the list is the numbering the tokens use, so the records must go out in this order.
void CXlsWriter::WriteNameRecords() {
    for (const CNameEntry& entry : m_lstNames) WriteNameRecord(entry);
}

void CXlsWriter::WriteNameRecord(const CNameEntry& entry) {
    CBiffWriter& w = *m_pWriter;
    // The sheet field: the new place of the sheet the name is local to.
    int iTab = 0;
    if (entry.pSheet) {
        iTab = SlotOf(entry.pSheet) + 1;
    } else if (entry.iSourceTab > 0 && m_pSource) {
        // The sheet may have no model worksheet, so its slot is found by its place in the file
        // read. If the file's second sheet now comes first, iSourceTab 2 becomes iTab 1.
        for (std::size_t k = 0; k < m_lstSlots.size(); ++k)
            if (m_lstSlots[k].pSource && static_cast<int>(m_lstSlots[k].iSourceIndex) + 1 == entry.iSourceTab)
                iTab = static_cast<int>(k + 1);
        if (iTab == 0) iTab = entry.iSourceTab;  // its sheet is gone: as it was
    }
    if (entry.iSourceIndex > 0) {
        // The file's own record (and its CONTINUE records), its sheet field moved with its sheet.
        const std::vector<CBiffRecordRef>& globals = m_pSource->lstGlobals;
        int iSeen = 0;
        for (std::size_t i = 0; i < globals.size(); ++i) {
            // The count goes up at NAME records alone, because the first test short-circuits;
            // iSourceIndex is thus the record's place among the names, not among all the globals.
            if (globals[i].iId != BiffId::kName || ++iSeen != entry.iSourceIndex) continue;
            // Taken before the copy: the record's body starts after its 4-byte header, and the
            // sheet field is at offset 8 of the body. The patch below therefore needs a body of at
            // least 10 bytes.
            const std::size_t at = w.Position() + 4;
            CopyRecord(globals[i]);
            if (globals[i].iLength >= 10 && entry.iSourceTab > 0)
                w.PatchU16(at + 8, static_cast<std::uint16_t>(iTab));
            for (std::size_t k = i + 1; k < globals.size() && globals[k].iId == BiffId::kContinue; ++k)
                CopyRecord(globals[k]);
            return;
        }
        return;
    }
    std::string rgce;
    std::uint16_t iFlags = 0;
    const int iBuiltin = entry.bFunction ? -1 : BuiltinNameCode(entry.szName);
    if (entry.bFunction) {
        iFlags = kFunctionNameFlags;
        rgce = {static_cast<char>(kPtgErr), 0x1D};  // #NAME?: the function is not defined here
    } else {
        iFlags = static_cast<std::uint16_t>((entry.bHidden ? kNameHidden : 0) |
                                            (iBuiltin >= 0 ? kNameBuiltin : 0));
        // Compiled as seen from the name's own sheet, so that names local to that sheet come
        // before global ones.
        CBiffCompileOptions context = CompileOptions(entry.pSheet);
        context.bNameFormula = true;
        std::optional<std::string> tokens = CompileBiffFormula(
            entry.szFormula, [this](std::string_view szSheet) { return ExternSheetIndexOf(szSheet); },
            context);
        // A formula that cannot be compiled or is too long still gets a record, holding an error
        // value; leaving the record out would shift the number of every later name.
        if (!tokens || tokens->size() > 4096) {
            const_cast<CWorkbook&>(m_book).Warn(
                EExcelWarning::NotCarried, "The defined name \"" + entry.szName + "\" (=" + entry.szFormula +
                                               ") cannot be saved in a .xls file; it was saved as #REF!.");
            tokens = std::string{static_cast<char>(kPtgErr), 0x17};
        }
        rgce = std::move(*tokens);
    }
    CBiffText text;
    std::string body;
    // The fixed part comes first, filled with zeros: flags at 0, name length at 3, formula size at
    // 4, sheet at 8. It must have its full size before the patches, which overwrite bytes in
    // place; the name and the tokens are appended after it.
    body.resize(14);
    CBiffWriter b(body);
    b.PatchU16(0, iFlags);
    if (iBuiltin >= 0) {
        // A built-in name is stored as a single character, its code, after a zero byte that marks
        // one-byte characters.
        body[3] = 1;
        b.PatchU16(4, static_cast<std::uint16_t>(rgce.size()));
        b.PatchU16(8, static_cast<std::uint16_t>(iTab));
        body += '\0';
        body += static_cast<char>(iBuiltin);
    } else {
        ConvertToBiffText(entry.szName, text);
        // The length field is one byte, so a longer name is cut to 255 characters.
        if (text.szUnits.size() > 255) text.szUnits.resize(255);
        body[3] = static_cast<char>(text.szUnits.size());
        b.PatchU16(4, static_cast<std::uint16_t>(rgce.size()));
        b.PatchU16(8, static_cast<std::uint16_t>(iTab));
        body += static_cast<char>(text.bCompressed ? 0 : 1);
        PutBiffChars(b, text);
    }
    body += rgce;
    w.WriteRecord(BiffId::kName, body);
}

// NamedFunctionToken numbers the functions by their place in m_lstAddInNames, so the EXTERNNAME
// records must follow that order directly after their SUPBOOK.
void CXlsWriter::WriteAddInBook() {
    // The add-in functions (the Analysis ToolPak's): a SUPBOOK of its own, one EXTERNNAME each.
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kSupBook, 4);
    w.PutU16(1);
    w.PutU16(kAddInSupBookMarker);
    CBiffText text;
    for (const std::string& name : m_lstAddInNames) {
        ConvertToBiffText(name, text);
        if (text.szUnits.size() > 255) text.szUnits.resize(255);
        w.BeginRecord(BiffId::kExternName);
        w.PutU16(0);
        w.PutU32(0);
        PutShortUnicodeString(w, text);
        // The size of the formula that follows: the error token and its one-byte code.
        w.PutU16(2);
        w.PutU8(kPtgErr);
        w.PutU8(0x17);  // #REF!: nothing the file defines
        w.EndRecord();
    }
}
