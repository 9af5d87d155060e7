#pragma once
// The strings of a .xls workbook stream, read into UTF-8. BIFF8 stores each string as a
// character count, an option byte (8-bit "compressed" or 16-bit characters, formatting runs,
// phonetic text) and the characters; when a string does not fit in its record, the rest goes
// into a CONTINUE record that starts with a new option byte, so a string can switch between
// 8- and 16-bit characters halfway. BIFF5 stores 8-bit strings in the workbook's code page.
// Internal to the engine.

#include "excel/xls/biff/BiffRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CStringPool;

// A BIFF8 string with its count of iLengthBytes (1: ShortXLUnicodeString, 2: XLUnicodeString
// and the shared-string table's items), appended to out; formatting runs and phonetic text
// are skipped. False when the bytes run out.
bool ReadBiffUnicodeString(CBiffSegmentReader& reader, int iLengthBytes, std::string& out);
// iCount characters whose option byte was just read (bHighByte: 16-bit), across bodies.
bool ReadBiffUnicodeChars(CBiffSegmentReader& reader, std::uint32_t iCount, bool bHighByte, std::string& out);

// A BIFF5 string: a count of iLengthBytes, then 8-bit characters in the code page.
bool ReadBiffByteString(CBiffSegmentReader& reader, int iLengthBytes, int iCodePage, std::string& out);
// Bytes in a workbook's code page as UTF-8 (pages the system does not know read as 1252).
void AppendCodePageText(std::string& out, std::string_view szBytes, int iCodePage);

// A string as the record's version stores it: BIFF8 unicode or BIFF5 code page.
inline bool ReadBiffString(CBiffSegmentReader& reader, int iLengthBytes, int iBiffVersion, int iCodePage,
                           std::string& out) {
    return iBiffVersion >= 8 ? ReadBiffUnicodeString(reader, iLengthBytes, out)
                             : ReadBiffByteString(reader, iLengthBytes, iCodePage, out);
}

// The shared-string table (an SST record's body and its CONTINUE bodies) appended to pool in
// order; iCount gets the number read. The file's unique count is only a hint: some writers get
// it wrong, so the items are read until the bytes end. False when an item is cut off before
// its characters are complete and nothing sensible can follow, or when the table holds more
// than iMaxItems texts (then *pbTooMany is set).
bool ReadSharedStringTable(const std::vector<std::string_view>& lstSegments, CStringPool& pool,
                           std::uint32_t& iCount, std::uint64_t iMaxItems = UINT32_MAX,
                           bool* pbTooMany = nullptr);
