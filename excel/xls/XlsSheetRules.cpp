// Data validation and conditional formats of a .xls worksheet: the DVAL/DV and CONDFMT/CF
// records read into the model and written from it. Formulas are token arrays whose relative
// references count from the top-left cell of the ranges, as the model's texts do.
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/model/SheetRules.h"
#include "excel/Workbook.h"
#include "excel/xls/XlsDifferentialFormats.h"
#include "excel/xls/XlsStyleExport.h"

#include <algorithm>
#include <array>

namespace {

// Converts between the sheet's rule model and the .xls records for data validations and
// conditional formats. Reading enters at ReadXlsRecord one record at a time, and order matters: a
// CF record adds its rule to the last format in the list, so its CONDFMT has to come first.
// Writing enters at XlsRecords, which collects accepted rules in a side buffer, because the record
// that goes in front of them holds their count. In both directions formulas pass through
// MoveReferences, which ties relative references to a base cell. What cannot be converted becomes
// a message in lstNotRead or pNotCarried, while records too short to parse are dropped silently.
constexpr int kXlsRows = 65536;
constexpr int kXlsColumns = 256;
// The longest texts a DV record holds, in characters.
constexpr std::size_t kMaxTitle = 32, kMaxPrompt = 255, kMaxError = 225;

// The order is part of the file format: the operator byte of a CF record is the index here plus
// one, so "between" is 1 and "greaterThan" is 5. Reordering the names would change the meaning of
// rules both read and written.
constexpr std::array<std::string_view, 8> kCellIsOperators = {
    "between",  "notBetween",         "equal",          "notEqual", "greaterThan",
    "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};

// Builds the opening of a message to the user, for example: Sheet "Data", ranges A1:B2 C3:D4. The
// callers append a colon and the reason.
std::string Where(const CWorksheet& sheet, const std::vector<CRangeRef>& lstRanges) {
    std::string out = "Sheet \"" + sheet.GetName() + "\", ";
    out += lstRanges.size() == 1 ? "range " : "ranges ";
    for (std::size_t i = 0; i < lstRanges.size(); ++i) out += (i ? " " : "") + RangeNameOf(lstRanges[i]);
    return out;
}

// Gives the smallest rectangle around all ranges; the list must not be empty, since the first
// range seeds the result. For B2:C3 and E1:E9 it is B1:E9, whose top-left cell B1 lies in neither
// range. That cell is the base of conditional format formulas, both when they are read and when
// they are written.
CRangeRef BoundsOf(const std::vector<CRangeRef>& lst) {
    CRangeRef bounds = lst.front();
    for (const CRangeRef& r : lst) {
        bounds.iFirstRow = std::min(bounds.iFirstRow, r.iFirstRow);
        bounds.iFirstCol = std::min(bounds.iFirstCol, r.iFirstCol);
        bounds.iLastRow = std::max(bounds.iLastRow, r.iLastRow);
        bounds.iLastCol = std::max(bounds.iLastCol, r.iLastCol);
    }
    return bounds;
}

// A cell range list (count, then rows and columns from 0) at iAt.
bool ReadSqref(std::string_view szBody, std::size_t& iAt, std::vector<CRangeRef>& lst) {
    // Two size checks, first for the count and then for the 8 bytes per range it promises, so a
    // count larger than the record makes the read fail before any range is touched.
    if (szBody.size() < iAt + 2) return false;
    const std::size_t n = ReadU16(szBody.data() + iAt);
    iAt += 2;
    if (szBody.size() < iAt + 8 * n) return false;
    for (std::size_t i = 0; i < n; ++i, iAt += 8) {
        const char* p = szBody.data() + iAt;
        // The file stores first row, last row, first column, last column, all from 0, whereas
        // CRangeRef is filled with the first cell and then the last cell, counted from 1. Hence
        // the offsets 0, 4, 2, 6.
        CRangeRef r{ReadU16(p) + 1, ReadU16(p + 4) + 1, ReadU16(p + 2) + 1, ReadU16(p + 6) + 1};
        // A reversed or too wide range is left out without failing the others. iAt still moves
        // past it, and the read fails only when no range is left, so callers may use front() after
        // success.
        if (!r.IsEmpty() && r.iLastCol <= kMaxSheetColumns) lst.push_back(r);
    }
    return !lst.empty();
}

// The ranges as far as a .xls sheet reaches (a whole column of an .xlsx sheet ends at row 65,536).
std::vector<CRangeRef> ClippedRanges(const std::vector<CRangeRef>& lst) {
    // A1:A1048576 becomes A1:A65536, while a range that starts in column 257 disappears. The
    // result can therefore be empty, which callers check before they take a base cell from it. A
    // range that is kept never changes its first cell.
    std::vector<CRangeRef> out;
    for (CRangeRef r : lst) {
        if (r.iFirstRow > kXlsRows || r.iFirstCol > kXlsColumns) continue;
        r.iLastRow = std::min(r.iLastRow, kXlsRows);
        r.iLastCol = std::min(r.iLastCol, kXlsColumns);
        out.push_back(r);
    }
    return out;
}

// Writes the 8 bytes ReadSqref takes apart: both rows, then both columns, turned back to counting
// from 0. The range must already be clipped to the .xls limits, or the values would not suit
// 16-bit rows and 256 columns.
void PutRef8(CBiffWriter& w, const CRangeRef& r) {
    w.PutU16(static_cast<unsigned>(r.iFirstRow - 1));
    w.PutU16(static_cast<unsigned>(r.iLastRow - 1));
    w.PutU16(static_cast<unsigned>(r.iFirstCol - 1));
    w.PutU16(static_cast<unsigned>(r.iLastCol - 1));
}

void PutSqref(CBiffWriter& w, const std::vector<CRangeRef>& lst) {
    w.PutU16(static_cast<unsigned>(lst.size()));
    for (const CRangeRef& r : lst) PutRef8(w, r);
}

// These formulas keep the relative parts of their references as offsets from the top-left
// cell of the ranges, as the N tokens of shared formulas do: the tokens a formula text compiles
// to (absolute positions) made into that form for the cell (iRow0, iCol0), or back with bBack.
bool MoveReferences(std::string_view szIn, int iRow0, int iCol0, bool bBack, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < szIn.size();) {
        const std::size_t n = BiffTokenSize(szIn, i);
        // A size of 0 means the token is not known, and then the start of the next one cannot be
        // found either, so the whole formula is given up.
        if (n == 0) return false;
        std::string token(szIn.substr(i, n));
        // The token byte holds both the kind of token and its class (reference, value or array).
        // BaseOf strips the class for the comparison, and adding kPtgRefN - kPtgRef to the full
        // byte changes the kind but keeps the class. The same distance serves for areas.
        const std::uint8_t iPtg = static_cast<std::uint8_t>(token[0]);
        const std::uint8_t iBase = BaseOf(iPtg);
        const bool bRef = iBase == kPtgRef;
        if (bBack && (iBase == kPtgRef || iBase == kPtgArea)) {
            // Readers take the plain tokens of these formulas as offsets too.
            token[0] = static_cast<char>(iPtg + (kPtgRefN - kPtgRef));
        } else if (!bBack && (iBase == kPtgRef || iBase == kPtgArea)) {
            token[0] = static_cast<char>(iPtg + (kPtgRefN - kPtgRef));
            const int iParts = bRef ? 1 : 2;
            // A reference is a row word followed by a column word; an area is two row words
            // followed by two column words. With iParts 2 the rows lie at bytes 1 and 3 and the
            // columns at 5 and 7; with iParts 1 they lie at 1 and 3.
            for (int k = 0; k < iParts; ++k) {
                char* pRow = token.data() + 1 + std::ptrdiff_t{2} * k;
                char* pCol = token.data() + 1 + std::ptrdiff_t{2} * (iParts + k);
                const std::uint16_t iRowWord = ReadU16(pRow), iColWord = ReadU16(pCol);
                std::uint16_t iNewRow = iRowWord, iNewCol = iColWord;
                // The top two bits of the column word say which parts are relative: 0x8000 the
                // row, 0x4000 the column. Absolute parts stay as they are. For base B3 (iRow0 2,
                // iCol0 1) a relative A1 has row 0 and column word 0xC000; the row becomes 0 - 2 =
                // 0xFFFE and the column 0 - 1 = 0xFF, stored as 0xC0FF with its flags. Offsets
                // wrap around within 16 and 8 bits.
                if (iColWord & 0x8000) iNewRow = static_cast<std::uint16_t>((iRowWord - iRow0) & 0xFFFF);
                if (iColWord & 0x4000)
                    iNewCol = static_cast<std::uint16_t>((iColWord & 0xC000) |
                                                         ((((iColWord & 0xFF) - iCol0)) & 0xFF));
                CBiffWriter::Store16(pRow, iNewRow);
                CBiffWriter::Store16(pCol, iNewCol);
            }
        }
        out += token;
        i += n;
    }
    if (!bBack) return true;
    std::string expanded;
    // On the way back every reference is now in offset form, so the routine for shared formulas
    // can add the base cell again. The result goes through a separate string because out is its
    // input.
    if (!ExpandSharedBiffFormula(out, iRow0, iCol0, expanded)) return false;
    out = std::move(expanded);
    return true;
}

// The text of a token array whose relative references count from the top-left cell of base;
// nullopt when unknown.
std::optional<std::string> TextOf(std::string_view szTokens, const CRangeRef& base,
                                  const CXlsRuleContext& context) {
    // Stands in when the context brings no names, so that formulas without names can still be
    // turned into text.
    static const CBiffFormulaNames kNone;
    std::string tokens;
    // Ranges count from 1 and token positions from 0, hence the - 1 on both row and column, here
    // and in TokensOf.
    if (!MoveReferences(szTokens, base.iFirstRow - 1, base.iFirstCol - 1, true, tokens)) return std::nullopt;
    return DecompileBiffFormula(tokens, base.iFirstRow - 1, base.iFirstCol - 1,
                                context.pNames ? *context.pNames : kNone);
}

// A list given in place ("a,b,c") is one text whose items a 0 character separates.
bool IsListLiteral(std::string_view szFormula) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    return szFormula.size() >= 2 && szFormula.front() == '"' && szFormula.back() == '"';
}

// Turns the quoted list into a single string token. With "a,b,c" the loop runs over the characters
// between the outer quotes and gives a, 0, b, 0, c: five characters behind the token byte, the
// length byte and the flag byte. ReadDvRecord makes the reverse change from 0 characters to
// commas.
std::optional<std::string> ListLiteralTokens(std::string_view szFormula) {
    std::string items;
    for (std::size_t i = 1; i + 1 < szFormula.size(); ++i) {
        // A doubled quote inside the text stands for one quote, so the first of the pair is
        // skipped. The test on i + 2 makes sure that the second one is not the closing quote of
        // the literal.
        if (szFormula[i] == '"' && i + 2 < szFormula.size() && szFormula[i + 1] == '"') ++i;
        items += szFormula[i] == ',' ? '\0' : szFormula[i];
    }
    CBiffText text;
    ConvertToBiffText(items, text);
    // The length has to fit the single byte written below. A longer list is refused whole rather
    // than cut, which would silently drop choices.
    if (text.szUnits.size() > 255) return std::nullopt;
    std::string tokens;
    CBiffWriter w(tokens);
    w.PutU8(kPtgStr);
    w.PutU8(static_cast<unsigned>(text.szUnits.size()));
    w.PutU8(text.bCompressed ? 0 : 1);
    PutBiffChars(w, text);
    return tokens;
}

// The counterpart of TextOf: compiles the text to absolute positions, then makes them offsets from
// the first cell of base. Gives nullopt when either step fails, which the callers report as a
// formula that cannot be written.
std::optional<std::string> TokensOf(const std::string& szFormula, const CRangeRef& base) {
    // References to other sheets cannot be held by these formulas.
    std::optional<std::string> tokens = CompileBiffFormula(szFormula, [](std::string_view) { return -1; });
    std::string moved;
    if (!tokens || !MoveReferences(*tokens, base.iFirstRow - 1, base.iFirstCol - 1, false, moved))
        return std::nullopt;
    return moved;
}

// bCut is only ever set, never cleared, so a caller can pass the same flag for several texts and
// learn whether any of them was shortened.
std::string Truncated(const std::string& sz, std::size_t iMax, bool& bCut) {
    CBiffText text;
    ConvertToBiffText(sz, text);
    if (text.szUnits.size() <= iMax) return sz;
    bCut = true;
    // Cut at a character: count UTF-8 characters up to iMax code units (close enough for texts
    // of messages, which rarely leave the basic plane).
    std::size_t iChars = 0, i = 0;
    for (; i < sz.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte begins one.
        // Stopping at the beginning of character iMax + 1 leaves i just behind a whole character,
        // so no multi-byte character is split.
        if ((static_cast<unsigned char>(sz[i]) & 0xC0) != 0x80) {
            if (iChars == iMax) break;
            ++iChars;
        }
    }
    return sz.substr(0, i);
}

void PutDvText(CBiffWriter& w, const std::string& sz) {
    // An empty text is stored as one 0 character, as the spreadsheet writes it.
    CBiffText text;
    ConvertToBiffText(sz.empty() ? std::string(1, '\0') : sz, text);
    PutUnicodeString(w, text);
}

// A data validation's kind, messages' styles and switches from a DV record's flags.
CDataValidation ValidationOfFlags(std::uint32_t iFlags) {
    CDataValidation dv;
    const unsigned iType = iFlags & 0x0F;
    dv.eType = iType <= 7 ? static_cast<EValidationType>(iType) : EValidationType::Any;
    const unsigned iErrorStyle = (iFlags >> 4) & 0x07;
    dv.eErrorStyle =
        iErrorStyle <= 2 ? static_cast<EValidationErrorStyle>(iErrorStyle) : EValidationErrorStyle::Stop;
    dv.bAllowBlank = (iFlags & 0x100) != 0;
    dv.bHideDropDown = (iFlags & 0x200) != 0;
    dv.iImeMode = static_cast<int>((iFlags >> 10) & 0xFF);
    dv.bShowInputMessage = (iFlags & (1u << 18)) != 0;
    dv.bShowErrorMessage = (iFlags & (1u << 19)) != 0;
    const unsigned iOperator = (iFlags >> 20) & 0x0F;
    dv.eOperator =
        iOperator <= 7 ? static_cast<EValidationOperator>(iOperator) : EValidationOperator::Between;
    return dv;
}

// A DV record: one data validation, added to validations (the sheet's) once read whole.
void ReadDvRecord(const CWorksheet& sheet, CDataValidations& validations, std::string_view szBody,
                  const CXlsRuleContext& context) {
    if (szBody.size() < 4) return;
    const char* p = szBody.data();
    const std::uint32_t iFlags = ReadU32(p);
    CDataValidation dv = ValidationOfFlags(iFlags);
    const bool bListInPlace = (iFlags & 0x80) != 0;
    CBiffSegmentReader reader(szBody.substr(4));
    // The order of the texts is fixed by the record: both titles come before both messages.
    // PutDvRecord writes them in the same order.
    for (std::string* text : {&dv.szPromptTitle, &dv.szErrorTitle, &dv.szPrompt, &dv.szError}) {
        if (!ReadBiffUnicodeString(reader, 2, *text)) return;
        // Undoes the single 0 character that PutDvText stores for an empty text, so that empty
        // texts survive a round trip.
        if (*text == std::string(1, '\0')) text->clear();
    }
    // The texts vary in length, so the position of the formulas follows from what the reader has
    // left.
    std::size_t iAt = szBody.size() - reader.RemainingBytes();
    // The formulas precede the ranges in the record, but their relative references need the first
    // range as a base. The tokens are therefore only kept as views here and decoded once the
    // ranges are known.
    std::string_view tokens[2];
    for (std::string_view& t : tokens) {
        // Each formula has a 4-byte head: its size and two more bytes that are skipped. Size 0
        // means there is no formula, and its text then stays empty.
        if (szBody.size() < iAt + 4) return;
        const std::size_t iSize = ReadU16(p + iAt);
        if (szBody.size() < iAt + 4 + iSize) return;
        t = szBody.substr(iAt + 4, iSize);
        iAt += 4 + iSize;
    }
    if (!ReadSqref(szBody, iAt, dv.lstRanges)) return;
    const CRangeRef base = dv.lstRanges.front();
    for (int i = 0; i < 2; ++i) {
        if (tokens[i].empty()) continue;
        std::optional<std::string> text = TextOf(tokens[i], base, context);
        if (!text) {
            // The validation is dropped whole, since keeping it without its formula would change
            // what the cells accept. The message lets the loss be reported.
            validations.lstNotRead.push_back(
                Where(sheet, dv.lstRanges) +
                ": a data validation whose formula this program cannot read was not saved.");
            return;
        }
        // Only the first formula can hold the list; its items come back separated by 0 characters,
        // which the model writes as commas.
        if (bListInPlace && i == 0) std::replace(text->begin(), text->end(), '\0', ',');
        (i == 0 ? dv.szFormula1 : dv.szFormula2) = std::move(*text);
    }
    validations.lstItems.push_back(std::move(dv));
}

// A CF record: one rule of the conditional format the CONDFMT before it began.
void ReadCfRecord(const CWorksheet& sheet, CConditionalFormats& formats, std::string_view szBody,
                  const CXlsRuleContext& context) {
    std::vector<CConditionalFormat>& lst = formats.lstItems;
    if (lst.empty() || szBody.size() < 6) return;
    const char* p = szBody.data();
    CConditionalFormat& cf = lst.back();
    const std::uint8_t iKind = ReadU8(p), iOperator = ReadU8(p + 1);
    const std::size_t iSize1 = ReadU16(p + 2), iSize2 = ReadU16(p + 4);
    CConditionalRule rule;
    // Operator codes run from 1 to 8 and are checked before they index kCellIsOperators. Formula
    // rules (kind 2) do not look at the operator byte, and any other kind is ignored.
    if (iKind == 1 && iOperator >= 1 && iOperator <= 8) {
        rule.szType = "cellIs";
        rule.szOperator = std::string(kCellIsOperators[iOperator - 1]);
    } else if (iKind == 2) {
        rule.szType = "expression";
    } else {
        return;
    }
    std::size_t iAt = 6;
    CDifferentialFormat format;
    // The formatting block has no length in the record's head. ReadXlsDxf moves iAt past it, and
    // the two formulas start there.
    if (!ReadXlsDxf(szBody, iAt, CXlsDxfColours{context.pPalette}, format)) return;
    rule.format = format;
    if (szBody.size() < iAt + iSize1 + iSize2) return;
    // Conditional formats count from the corner of the rectangle around all their ranges, whereas
    // data validations count from their first range. PutCfRecord uses the same corner.
    const CRangeRef base = BoundsOf(cf.lstRanges);
    for (std::string_view tokens : {szBody.substr(iAt, iSize1), szBody.substr(iAt + iSize1, iSize2)}) {
        if (tokens.empty()) continue;
        std::optional<std::string> text = TextOf(tokens, base, context);
        if (!text) {
            formats.lstNotRead.push_back(
                Where(sheet, cf.lstRanges) +
                ": a conditional format whose formula this program cannot read was not saved.");
            return;
        }
        rule.lstFormulas.push_back(std::move(*text));
    }
    // The record has no priority, so file order supplies it: one more than all rules read so far
    // on the sheet. If earlier formats hold 2 rules and 1 rule, the next one gets priority 4.
    int iPriority = 0;
    for (const CConditionalFormat& other : lst) iPriority += static_cast<int>(other.lstRules.size());
    rule.iPriority = iPriority + 1;
    cf.lstRules.push_back(std::move(rule));
}

void NoteNotCarried(std::vector<std::string>* pNotCarried, const std::string& sz) {
    if (pNotCarried) pNotCarried->push_back(sz);
}

// The CF record of one rule of cf (written as ranges) to rw; false, with the reason in
// pNotCarried, when a .xls file cannot hold the rule.
bool PutCfRecord(CBiffWriter& rw, const CWorksheet& sheet, const CConditionalFormat& cf,
                 const CConditionalRule* pRule, const std::vector<CRangeRef>& ranges, CXlsPalette& palette,
                 std::vector<std::string>* pNotCarried) {
    // Everything that can fail is checked before the first byte goes to rw, so a refused rule
    // leaves the buffer as it was and the caller's count stays right. Messages name the ranges as
    // the model has them, while formulas are based on the clipped ones.
    const bool bCellIs = pRule->szType == "cellIs";
    if (!bCellIs && pRule->szType != "expression") {
        NoteNotCarried(pNotCarried,
                       Where(sheet, cf.lstRanges) + ": a conditional format of type " + pRule->szType +
                           " was not saved; a .xls file can only hold value comparisons and formulas.");
        return false;
    }
    const auto op = std::find(kCellIsOperators.begin(), kCellIsOperators.end(), pRule->szOperator);
    // The two range operators need both bounds, everything else one formula. Having fewer refuses
    // the rule; surplus formulas are not written.
    const std::size_t iNeeded =
        bCellIs ? (pRule->szOperator == "between" || pRule->szOperator == "notBetween" ? 2 : 1) : 1;
    std::string tokens[2];
    bool bOk = (!bCellIs || op != kCellIsOperators.end()) && pRule->lstFormulas.size() >= iNeeded;
    for (std::size_t i = 0; bOk && i < iNeeded; ++i) {
        std::optional<std::string> t = TokensOf(pRule->lstFormulas[i], BoundsOf(ranges));
        // Capping each formula below 4,096 bytes keeps the two together at 8,190 at most, which
        // their 16-bit size fields hold easily.
        bOk = t && t->size() < 0x1000;
        if (bOk) tokens[i] = std::move(*t);
    }
    if (!bOk) {
        std::string formulas;
        for (const std::string& f : pRule->lstFormulas) formulas += (formulas.empty() ? "=" : "; =") + f;
        NoteNotCarried(pNotCarried, Where(sheet, cf.lstRanges) + ": a conditional format (" + formulas +
                                        ") was not saved; its formula cannot be written in a .xls file.");
        return false;
    }
    // Reported only once the rule is known to be saved, so one that was refused does not get a
    // second message.
    if (pRule->bStopIfTrue)
        NoteNotCarried(
            pNotCarried,
            Where(sheet, cf.lstRanges) +
                ": a conditional format was saved without \"stop if true\", which a .xls file cannot hold.");
    const std::string dxf = XlsDxfBytes(pRule->format.value_or(CDifferentialFormat()), palette);
    // The 6 is the fixed head: kind, operator and the two formula sizes. The parts are all built
    // beforehand, so the length can go straight into the header. It has to equal the bytes put
    // below, or the records after it would be read from the wrong place.
    rw.PutHeader(BiffRuleId::kCf,
                 static_cast<std::uint16_t>(6 + dxf.size() + tokens[0].size() + tokens[1].size()));
    rw.PutU8(bCellIs ? 1 : 2);
    rw.PutU8(bCellIs ? static_cast<unsigned>(op - kCellIsOperators.begin() + 1) : 0);
    rw.PutU16(static_cast<unsigned>(tokens[0].size()));
    rw.PutU16(static_cast<unsigned>(tokens[1].size()));
    rw.PutBytes(dxf);
    rw.PutBytes(tokens[0]);
    rw.PutBytes(tokens[1]);
    return true;
}

// The CONDFMT and CF records of the sheet's conditional formats.
void PutConditionalFormats(CBiffWriter& w, const CWorksheet& sheet, CXlsPalette& palette,
                           std::vector<std::string>* pNotCarried) {
    unsigned iFormatId = 0;
    for (const CConditionalFormat& cf : sheet.GetConditionalFormats().lstItems) {
        // Formulas and records use the clipped ranges. A format with nothing left is skipped, and
        // reported only if it had rules to lose.
        const std::vector<CRangeRef> ranges = ClippedRanges(cf.lstRanges);
        if (ranges.empty()) {
            if (!cf.lstRules.empty())
                NoteNotCarried(pNotCarried, Where(sheet, cf.lstRanges) +
                                                ": conditional formats beyond row 65,536 or column IV were "
                                                "not saved in the .xls file.");
            continue;
        }
        std::vector<const CConditionalRule*> rules;
        for (const CConditionalRule& rule : cf.lstRules) rules.push_back(&rule);
        // The CF record carries no priority, so the rules are written in order of priority and a
        // reader can number them by position. The sort is stable, so rules of equal priority keep
        // their order in the model.
        std::stable_sort(
            rules.begin(), rules.end(),
            [](const CConditionalRule* a, const CConditionalRule* b) { return a->iPriority < b->iPriority; });
        // CONDFMT comes first and holds the number of its CF records, but refused rules make that
        // number known only after all have been tried. They are collected here and appended behind
        // it.
        std::string records;
        CBiffWriter rw(records);
        unsigned iCount = 0;
        for (const CConditionalRule* rule : rules)
            if (PutCfRecord(rw, sheet, cf, rule, ranges, palette, pNotCarried)) ++iCount;
        if (iCount == 0) continue;
        w.BeginRecord(BiffRuleId::kCondFmt);
        w.PutU16(iCount);
        // The number takes the upper 15 bits and the lowest bit stays 0, so the formats get 2, 4,
        // 6 and so on. Formats without a saved rule do not use up a number.
        w.PutU16(++iFormatId << 1);
        PutRef8(w, BoundsOf(ranges));
        PutSqref(w, ranges);
        w.EndRecord();
        w.PutBytes(records);
    }
}

// The token arrays of a data validation's two formulas, the first starting at ranges' first
// cell; false when one cannot be written.
bool ValidationTokens(const CDataValidation& dv, const std::vector<CRangeRef>& ranges, bool bListInPlace,
                      std::string (&tokens)[2]) {
    for (int i = 0; i < 2; ++i) {
        const std::string& formula = i == 0 ? dv.szFormula1 : dv.szFormula2;
        if (formula.empty()) continue;
        std::optional<std::string> t =
            i == 0 && bListInPlace ? ListLiteralTokens(formula) : TokensOf(formula, ranges.front());
        if (!t || t->size() >= 0x1000) return false;
        // A list of cells hands the cells themselves, not their value.
        const std::uint8_t iBase = t->empty() ? 0 : static_cast<std::uint8_t>((*t)[0]) & 0x1F;
        // The lengths 9 and 5 are those of one lone area or reference token (a type byte plus four
        // or two words), so a longer formula that merely begins with a reference is left alone.
        // Masking with 0x1F drops the class and 0x20 sets the reference class: an area token 0x4D
        // becomes 0x0D and then 0x2D.
        if (dv.eType == EValidationType::List && i == 0 &&
            ((iBase == (kPtgAreaN & 0x1F) && t->size() == 9) ||
             (iBase == (kPtgRefN & 0x1F) && t->size() == 5)))
            (*t)[0] = static_cast<char>(iBase | 0x20);
        tokens[i] = std::move(*t);
    }
    return true;
}

// The inverse of ValidationOfFlags, with the list bit 0x80 added from the caller. Only the IME
// mode is masked; the enum values are shifted in as they are and must fit their bit fields, or
// they would spill into neighbouring switches.
std::uint32_t ValidationFlags(const CDataValidation& dv, bool bListInPlace) {
    std::uint32_t iFlags = static_cast<std::uint32_t>(dv.eType) |
                           (static_cast<std::uint32_t>(dv.eErrorStyle) << 4) |
                           (static_cast<std::uint32_t>(dv.iImeMode & 0xFF) << 10) |
                           (static_cast<std::uint32_t>(dv.eOperator) << 20);
    if (bListInPlace) iFlags |= 0x80;
    if (dv.bAllowBlank) iFlags |= 0x100;
    if (dv.bHideDropDown) iFlags |= 0x200;
    if (dv.bShowInputMessage) iFlags |= 1u << 18;
    if (dv.bShowErrorMessage) iFlags |= 1u << 19;
    return iFlags;
}

// The DV record of one data validation to rw; false, with the reason in pNotCarried, when a
// .xls file cannot hold it.
bool PutDvRecord(CBiffWriter& rw, const CWorksheet& sheet, const CDataValidation& dv,
                 std::vector<std::string>* pNotCarried) {
    const std::vector<CRangeRef> ranges = ClippedRanges(dv.lstRanges);
    if (ranges.empty()) {
        NoteNotCarried(
            pNotCarried,
            Where(sheet, dv.lstRanges) +
                ": data validation beyond row 65,536 or column IV was not saved in the .xls file.");
        return false;
    }
    const bool bListInPlace = dv.eType == EValidationType::List && IsListLiteral(dv.szFormula1);
    std::string tokens[2];
    // As with CF records, refusals happen before BeginRecord, so rw never holds half a record and
    // the caller counts only whole ones.
    if (!ValidationTokens(dv, ranges, bListInPlace, tokens)) {
        NoteNotCarried(pNotCarried, Where(sheet, dv.lstRanges) + ": a data validation (=" + dv.szFormula1 +
                                        (dv.szFormula2.empty() ? "" : "; =" + dv.szFormula2) +
                                        ") was not saved; its formula cannot be written in a .xls file.");
        return false;
    }
    // One flag for all four texts, so a validation with several texts too long gives a single
    // message.
    bool bCut = false;
    const std::string promptTitle = Truncated(dv.szPromptTitle, kMaxTitle, bCut);
    const std::string errorTitle = Truncated(dv.szErrorTitle, kMaxTitle, bCut);
    const std::string prompt = Truncated(dv.szPrompt, kMaxPrompt, bCut);
    const std::string error = Truncated(dv.szError, kMaxError, bCut);
    if (bCut)
        NoteNotCarried(pNotCarried,
                       Where(sheet, dv.lstRanges) +
                           ": a data validation's message was cut to the length a .xls file holds.");
    rw.BeginRecord(BiffRuleId::kDv);
    rw.PutU32(ValidationFlags(dv, bListInPlace));
    PutDvText(rw, promptTitle);
    PutDvText(rw, errorTitle);
    PutDvText(rw, prompt);
    PutDvText(rw, error);
    // Both formulas are always written, an absent one as size 0, because the reader expects two
    // heads before the ranges. The second word of each head is the one ReadDvRecord skips.
    for (const std::string& t : tokens) {
        rw.PutU16(static_cast<unsigned>(t.size()));
        rw.PutU16(0);
        rw.PutBytes(t);
    }
    PutSqref(rw, ranges);
    rw.EndRecord();
    return true;
}

// The DVAL record and the DV records of the sheet's data validations.
void PutDataValidations(CBiffWriter& w, const CWorksheet& sheet, std::vector<std::string>* pNotCarried) {
    const CDataValidations& validations = sheet.GetDataValidations();
    // The DVAL record precedes the DV records and holds their count, so they are gathered first.
    // When none can be written there is no DVAL either, and the prompt switch and window position
    // are not saved.
    std::string records;
    CBiffWriter rw(records);
    unsigned iCount = 0;
    for (const CDataValidation& dv : validations.lstItems)
        if (PutDvRecord(rw, sheet, dv, pNotCarried)) ++iCount;
    if (iCount > 0) {
        // The 18 bytes are a 2-byte switch word and four 4-byte values: the window's x and y, the
        // drop-down object and the count.
        w.PutHeader(BiffRuleId::kDVal, 18);
        w.PutU16(validations.bDisablePrompts ? 1 : 0);
        w.PutU32(static_cast<std::uint32_t>(validations.iWindowX));
        w.PutU32(static_cast<std::uint32_t>(validations.iWindowY));
        w.PutU32(0xFFFFFFFFu);  // no drop-down object yet: the spreadsheet makes one
        w.PutU32(iCount);
        w.PutBytes(records);
    }
}

}  // namespace

// Must name the same records as the switch in ReadXlsRecord, which ignores any other.
bool CSheetRules::IsXlsRuleRecord(std::uint16_t iId) {
    return iId == BiffRuleId::kCondFmt || iId == BiffRuleId::kCf || iId == BiffRuleId::kDVal ||
           iId == BiffRuleId::kDv || iId == BiffRuleId::kCf12;
}

void CSheetRules::ReadXlsRecord(CWorksheet& sheet, std::uint16_t iId, std::string_view szBody,
                                const CXlsRuleContext& context) {
    const char* p = szBody.data();
    switch (iId) {
        case BiffRuleId::kDVal: {
            // Only the prompt switch and the window position are taken. The object and the count
            // are passed over, since the DV records are added one by one as they arrive.
            if (szBody.size() < 18) return;
            sheet.m_validations.bDisablePrompts = (ReadU16(p) & 0x0001) != 0;
            sheet.m_validations.iWindowX = static_cast<int>(ReadU32(p + 2));
            sheet.m_validations.iWindowY = static_cast<int>(ReadU32(p + 6));
            return;
        }
        case BiffRuleId::kDv:
            ReadDvRecord(sheet, sheet.m_validations, szBody, context);
            return;
        case BiffRuleId::kCondFmt: {
            if (szBody.size() < 12) return;
            CConditionalFormat cf;
            // The first 12 bytes are the rule count, the format's number and the bounding
            // rectangle. None is needed: rules are appended as their CF records come, and BoundsOf
            // works the rectangle out from the ranges.
            std::size_t iAt = 12;
            if (!ReadSqref(szBody, iAt, cf.lstRanges)) return;
            sheet.m_conditionalFormats.lstItems.push_back(std::move(cf));
            return;
        }
        case BiffRuleId::kCf:
            ReadCfRecord(sheet, sheet.m_conditionalFormats, szBody, context);
            return;
        case BiffRuleId::kCf12: {
            // Rules newer programs add to .xls files (colour scales, data bars, icon sets, ...).
            if (szBody.size() < 13) return;
            // The ranges' rectangle starts at byte 4 in the same row, row, column, column order as
            // in ReadSqref, and the kind follows at byte 12. Nothing of the rule enters the model;
            // it is only noted as not read.
            CRangeRef r{ReadU16(p + 4) + 1, ReadU16(p + 8) + 1, ReadU16(p + 6) + 1, ReadU16(p + 10) + 1};
            static constexpr std::array<std::string_view, 7> kKinds = {
                "a conditional format", "a conditional format", "a conditional format", "a colour scale",
                "a data bar",           "a top or bottom rule", "an icon set"};
            const std::uint8_t iKind = ReadU8(p + 12);
            // A kind beyond the table falls back to the first entry, the general wording, so the
            // index stays inside the array.
            sheet.m_conditionalFormats.lstNotRead.push_back(
                Where(sheet, {r}) + ": " + std::string(kKinds[iKind < kKinds.size() ? iKind : 0]) +
                " of the kind newer programs add to .xls files was not saved.");
            return;
        }
        default:
            return;
    }
}

// Returns whole records, headers included, with conditional formats ahead of data validations. The
// string is empty when the sheet has nothing that can be written. pNotCarried may be null, in
// which case the losses go unreported.
std::string CSheetRules::XlsRecords(const CWorksheet& sheet, CXlsPalette& palette,
                                    std::vector<std::string>* pNotCarried) {
    std::string out;
    CBiffWriter w(out);
    PutConditionalFormats(w, sheet, palette, pNotCarried);
    PutDataValidations(w, sheet, pNotCarried);
    return out;
}
