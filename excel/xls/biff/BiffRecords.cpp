/*
 * Splits a .xls stream into records and reads fields from their bodies without copying the bodies.
 * CBiffCursor steps from header to header, ReadContinues gathers the CONTINUE bodies after a
 * record, and CBiffSegmentReader then reads those bodies as one sequence. Both classes keep a
 * failure flag that, once set, makes later reads fail, so callers can check it at the end. The
 * views handed out stay valid only as long as the stream's bytes do.
 */
#include "excel/xls/biff/BiffRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// The records of a worksheet's cell table, and the other records regenerated with it.
constexpr std::uint16_t kCellTable[] = {
    BiffId::kRow,      BiffId::kDbCell,  BiffId::kNumber,   BiffId::kRk,
    BiffId::kMulRk,    BiffId::kBlank,   BiffId::kMulBlank, BiffId::kLabel,
    BiffId::kLabelSst, BiffId::kRString, BiffId::kBoolErr,  BiffId::kFormula,
    BiffId::kString,   BiffId::kShrFmla, BiffId::kArray,    BiffId::kTable,
};
constexpr std::uint16_t kRebuiltBesideCells[] = {
    BiffId::kIndex, BiffId::kDimensions, BiffId::kColInfo, BiffId::kDefColWidth, BiffId::kMergedCells,
};

}  // namespace

bool IsCellTableRecord(std::uint16_t iId) {
    return std::find(std::begin(kCellTable), std::end(kCellTable), iId) != std::end(kCellTable);
}

// CONTINUE is in neither list, so a caller that drops one of these records must drop the CONTINUE
// records after it itself.
bool IsRebuiltSheetRecord(std::uint16_t iId) {
    return IsCellTableRecord(iId) || std::find(std::begin(kRebuiltBesideCells), std::end(kRebuiltBesideCells),
                                               iId) != std::end(kRebuiltBesideCells);
}

// Bit 1 selects an integer and bit 0 a division by 100. 49383 is 12345 * 4 + 3, so it gives 12345
// / 100 = 123.45; 0x3FF00000 has both bits clear and gives 1.0.
double DecodeRk(std::uint32_t iRk) {
    double d;
    if (iRk & 2) {
        // The shift is done on the signed value to keep the sign: 0xFFFFFFFE gives -1.
        d = static_cast<double>(static_cast<std::int32_t>(iRk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(iRk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (iRk & 1) ? d / 100 : d;
}

bool CBiffCursor::Next(CBiffRecordRef& rec, std::string_view& body) {
    if (m_bFailed || m_iPosition >= m_szStream.size()) return false;
    const std::size_t left = m_szStream.size() - m_iPosition;
    if (left < 4) {
        // Padding after the last record is common (streams are rounded up); a partial header
        // of zeros is no record.
        const bool bPadding =
            std::all_of(m_szStream.begin() + m_iPosition, m_szStream.end(), [](char c) { return c == 0; });
        m_bFailed = !bPadding;
        return false;
    }
    const char* p = m_szStream.data() + m_iPosition;
    rec.iId = ReadU16(p);
    rec.iLength = ReadU16(p + 2);
    // Compared with the bytes left instead of adding to the offset, so the sum cannot overflow. On
    // failure rec already holds the id and length, but body is untouched.
    if (rec.iLength > left - 4) {
        m_bFailed = true;
        return false;
    }
    rec.iOffset = m_iPosition + 4;
    body = m_szStream.substr(rec.iOffset, rec.iLength);
    m_iPosition = rec.iOffset + rec.iLength;
    return true;
}

std::uint16_t CBiffCursor::PeekId() const {
    // The size is tested first because size() - 4 is unsigned and would wrap on a shorter stream.
    if (m_bFailed || m_szStream.size() < 4 || m_iPosition > m_szStream.size() - 4) return 0;
    return ReadU16(m_szStream.data() + m_iPosition);
}

void ReadContinues(CBiffCursor& cursor, std::vector<std::string_view>& lstSegments,
                   std::vector<CBiffRecordRef>* pContinues) {
    while (cursor.PeekId() == BiffId::kContinue) {
        CBiffRecordRef rec;
        std::string_view body;
        // PeekId checks just the header, so Next can still fail on a cut-off body; the segments
        // gathered so far stay in the list.
        if (!cursor.Next(rec, body)) return;
        lstSegments.push_back(body);
        if (pContinues) pContinues->push_back(rec);
    }
}

// Keeps a pointer to the caller's list, which must outlive the reader and stay unchanged.
CBiffSegmentReader::CBiffSegmentReader(const std::vector<std::string_view>& lstSegments)
    : m_pSegments(&lstSegments) {
    for (std::string_view s : lstSegments) m_iRemaining += s.size();
}

CBiffSegmentReader::CBiffSegmentReader(std::string_view szBody) : m_lstOwn{szBody}, m_pSegments(&m_lstOwn) {
    m_iRemaining = szBody.size();
}

// All or nothing: a request beyond the remaining bytes fails before anything is consumed. A null
// pOut skips the bytes.
bool CBiffSegmentReader::Take(char* pOut, std::size_t n) {
    if (m_bFailed || n > m_iRemaining) {
        m_bFailed = true;
        return false;
    }
    while (n > 0) {
        // Moves on only when more bytes are wanted, passing over empty bodies. After a read that
        // ends exactly at a boundary the reader still stands in the old body, so NextSegment
        // enters the right one. The check above guarantees that a body with bytes follows.
        while (AtSegmentEnd()) {
            ++m_iSegment;
            m_iPos = 0;
        }
        std::string_view cur = Current();
        std::size_t k = std::min(n, cur.size() - m_iPos);
        if (pOut) {
            std::memcpy(pOut, cur.data() + m_iPos, k);
            pOut += k;
        }
        m_iPos += k;
        m_iRemaining -= k;
        n -= k;
    }
    return true;
}

bool CBiffSegmentReader::ReadU8(std::uint8_t& v) {
    char b[1];
    if (!Take(b, 1)) return false;
    v = ::ReadU8(b);
    return true;
}

bool CBiffSegmentReader::ReadU16(std::uint16_t& v) {
    char b[2];
    if (!Take(b, 2)) return false;
    v = ::ReadU16(b);
    return true;
}

bool CBiffSegmentReader::ReadU32(std::uint32_t& v) {
    char b[4];
    if (!Take(b, 4)) return false;
    v = ::ReadU32(b);
    return true;
}

bool CBiffSegmentReader::Skip(std::size_t n) {
    return Take(nullptr, n);
}

// An empty result at the end of a body is no failure; the caller decides whether to call
// NextSegment.
std::string_view CBiffSegmentReader::TakeInSegment(std::size_t iMax) {
    if (m_bFailed) return {};
    std::string_view cur = Current();
    if (m_iPos >= cur.size()) return {};
    std::size_t k = std::min(iMax, cur.size() - m_iPos);
    std::string_view out = cur.substr(m_iPos, k);
    m_iPos += k;
    m_iRemaining -= k;
    return out;
}

bool CBiffSegmentReader::NextSegment() {
    if (m_iSegment + 1 >= m_pSegments->size()) return false;
    // Bytes left unread in this body are dropped: the next part restarts the data.
    m_iRemaining -= Current().size() - std::min(m_iPos, Current().size());
    ++m_iSegment;
    m_iPos = 0;
    return true;
}
