/*
 * Appends workbook records to the buffer a CBiffWriter wraps, breaking bodies that exceed
 * kBiffMaxBody into CONTINUE records. Texts pass through ConvertToBiffText first, which fixes
 * their UTF-16 units and character width; the string writers then emit length, flags and
 * characters from that result. CBiffContinuedRecord tracks where the open record began, so it
 * knows the room left and can close one record and open the next. WriteSharedStrings ties these
 * together: it copies a source table if its layout can be followed, adds the remaining pool texts,
 * and ends with a lookup record built from positions noted on the way.
 */
#include "excel/xls/biff/BiffWriter.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/model/StringPool.h"

#include <algorithm>
#include <vector>

using BiffId::kContinue;

// Splits at fixed byte counts, with no regard for what the bytes mean: a body of 20000 bytes
// becomes records of 8224, 8224 and 3552. An empty body still yields a header with length 0.
void CBiffWriter::WriteRecord(std::uint16_t iId, std::string_view body) {
    std::size_t iFirst = std::min(body.size(), kBiffMaxBody);
    PutHeader(iId, static_cast<std::uint16_t>(iFirst));
    PutBytes(body.substr(0, iFirst));
    for (std::size_t at = iFirst; at < body.size(); at += kBiffMaxBody) {
        std::size_t n = std::min(body.size() - at, kBiffMaxBody);
        PutHeader(kContinue, static_cast<std::uint16_t>(n));
        PutBytes(body.substr(at, n));
    }
}

void ConvertToBiffText(std::string_view szUtf8, CBiffText& text) {
    text.szUnits.clear();
    text.bCompressed = true;
    const auto* p = reinterpret_cast<const unsigned char*>(szUtf8.data());
    const auto* end = p + szUtf8.size();
    while (p < end) {
        char32_t c = *p;
        if (c < 0x80) {
            text.szUnits.push_back(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF)
        // gives -1, and a sequence cut off by the end of the text is refused below before p[k]
        // could read past it.
        int iMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (iMore < 0 || c >= 0xF8 || end - p <= iMore) {
            c = 0xFFFD;
            ++p;
        } else {
            // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or
            // three further bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
            char32_t v = c & (0x3F >> iMore);
            bool bOk = true;
            for (int k = 1; k <= iMore; ++k) {
                bOk = bOk && (p[k] & 0xC0) == 0x80;
                v = (v << 6) | (p[k] & 0x3F);
            }
            // Overlong forms and surrogates are as malformed as a broken sequence.
            static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
            if (!bOk || v < kLeast[iMore] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
                c = 0xFFFD;
                // Steps over one byte, not the whole sequence, so that a valid character right
                // after the broken lead byte is still decoded. The overlong pair C0 80 therefore
                // becomes two U+FFFD.
                ++p;
            } else {
                c = v;
                p += iMore + 1;
            }
        }
        if (c >= 0x10000) {
            // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, which splits
            // into D83D and DE00. Such a text counts two units for the character in its stored
            // length.
            c -= 0x10000;
            text.szUnits.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            text.szUnits.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            text.bCompressed = false;
        } else {
            text.szUnits.push_back(static_cast<char16_t>(c));
            // One unit of 0x100 or more makes the whole text 16-bit; U+00E9 alone keeps it at one
            // byte per character.
            if (c >= 0x100) text.bCompressed = false;
        }
    }
}

namespace {

// Grows the buffer once and fills it in place, low byte first. bCompressed may be true only if
// each unit is below 0x100, because the high byte is dropped.
void PutUnits(CBiffWriter& w, std::u16string_view units, bool bCompressed) {
    std::string& out = w.Buffer();
    std::size_t at = out.size();
    out.resize(at + units.size() * (bCompressed ? 1 : 2));
    char* p = out.data() + at;
    if (bCompressed) {
        for (char16_t c : units) *p++ = static_cast<char>(c);
    } else {
        for (char16_t c : units) {
            *p++ = static_cast<char>(c & 0xFF);
            *p++ = static_cast<char>(c >> 8);
        }
    }
}

}  // namespace

void PutBiffChars(CBiffWriter& w, const CBiffText& text) {
    PutUnits(w, text.szUnits, text.bCompressed);
}

void PutUnicodeString(CBiffWriter& w, const CBiffText& text) {
    w.PutU16(static_cast<unsigned>(text.szUnits.size()));
    w.PutU8(text.bCompressed ? 0 : 1);
    PutBiffChars(w, text);
}

// The length field is a single byte, so the caller must keep the text to 255 units.
void PutShortUnicodeString(CBiffWriter& w, const CBiffText& text) {
    w.PutU8(static_cast<unsigned>(text.szUnits.size()));
    w.PutU8(text.bCompressed ? 0 : 1);
    PutBiffChars(w, text);
}

// The start is taken before BeginRecord appends the header, so m_iRecordStart points at the
// header; Room() subtracts those 4 bytes again.
CBiffContinuedRecord::CBiffContinuedRecord(CBiffWriter& w, std::uint16_t iId)
    : m_w(w), m_iRecordStart(w.Buffer().size()) {
    m_w.BeginRecord(iId);
}

void CBiffContinuedRecord::StartContinue() {
    // The open record has to be closed first: the writer remembers one record start, and
    // BeginRecord overwrites it, after which the old length could no longer be patched.
    m_w.EndRecord();
    m_iRecordStart = m_w.Buffer().size();
    m_w.BeginRecord(kContinue);
}

// Starts at most one CONTINUE, so n must not exceed kBiffMaxBody.
void CBiffContinuedRecord::Reserve(std::size_t n) {
    if (Room() < n) StartContinue();
}

void CBiffContinuedRecord::PutUnicodeString(const CBiffText& text, const std::vector<std::uint32_t>* pRuns) {
    const std::size_t iCharBytes = text.bCompressed ? 1 : 2;
    const bool bRich = pRuns && !pRuns->empty();
    // The length, flags and run count stay with at least the first character.
    Reserve(3 + (bRich ? 2 : 0) + (text.szUnits.empty() ? 0 : iCharBytes));
    m_w.PutU16(static_cast<unsigned>(text.szUnits.size()));
    // Bit 0 marks 16-bit characters. Bit 0x08 announces the run count that follows, so flag and
    // count must be written under the same condition.
    m_w.PutU8((text.bCompressed ? 0 : 1) | (bRich ? 0x08 : 0));
    if (bRich) m_w.PutU16(static_cast<unsigned>(pRuns->size()));
    std::u16string_view rest = text.szUnits;
    while (!rest.empty()) {
        // In a fresh record, 10000 8-bit characters go out as 8221 after the 3 header bytes, then
        // 1779 in a CONTINUE after its flag byte. With 16-bit characters a single leftover byte
        // gives n = 0 and stays unused, so no character is cut in half.
        std::size_t n = std::min(rest.size(), Room() / iCharBytes);
        if (n == 0) {
            StartContinue();
            m_w.PutU8(text.bCompressed ? 0 : 1);
            continue;
        }
        PutUnits(m_w, rest.substr(0, n), text.bCompressed);
        rest.remove_prefix(n);
    }
    if (bRich)
        for (std::uint32_t iRun : *pRuns) {
            Reserve(4);  // a run is never split
            // A CONTINUE opened for a run begins directly with the run; the flag byte is repeated
            // for characters alone.
            m_w.PutU16(iRun & 0xFFFF);
            m_w.PutU16(iRun >> 16);
        }
}

void CBiffContinuedRecord::Finish() {
    m_w.EndRecord();
}

namespace {

// Where the items of a file's shared-string table start (body index, offset in that body),
// for every iEvery-th item of the first iCount. False when the table does not hold them as
// the format's splitting rules say: then it is written anew instead of copied.
bool FindSharedStringStarts(const std::vector<std::string_view>& lstSegments, std::uint32_t iCount,
                            std::uint32_t iEvery,
                            std::vector<std::pair<std::size_t, std::size_t>>& lstStarts) {
    std::size_t iSeg = 0, iOff = 8;  // after the two counts
    if (lstSegments.empty() || lstSegments[0].size() < 8) return false;
    auto room = [&] { return lstSegments[iSeg].size() - iOff; };
    auto nextSegment = [&] {
        ++iSeg;
        iOff = 0;
        return iSeg < lstSegments.size();
    };
    // Skips n raw bytes (formatting runs, phonetic text), which run on over boundaries.
    auto skip = [&](std::size_t n) {
        // Crossing into a new body consumes no flag byte here, unlike the character loop below.
        // Empty bodies are passed over, and running out of bodies fails.
        while (n > 0) {
            if (room() == 0 && !nextSegment()) return false;
            const std::size_t k = std::min(n, room());
            iOff += k;
            n -= k;
        }
        return true;
    };
    for (std::uint32_t i = 0; i < iCount; ++i) {
        // A string may begin exactly at a body boundary, but its length and flags must lie
        // together in one body; one or two leftover bytes make the table unusable for copying.
        if (room() == 0 && !nextSegment()) return false;
        if (room() < 3) return false;
        // Noted after the possible move to the next body, so the pair names the body that really
        // holds the string's header.
        if (i % iEvery == 0) lstStarts.emplace_back(iSeg, iOff);
        const char* p = lstSegments[iSeg].data() + iOff;
        std::size_t iChars = ReadU16(p);
        const auto iFlags = static_cast<std::uint8_t>(p[2]);
        iOff += 3;
        std::size_t iRuns = 0, iExt = 0;
        if (iFlags & 0x08) {
            if (room() < 2) return false;
            iRuns = ReadU16(lstSegments[iSeg].data() + iOff);
            iOff += 2;
        }
        if (iFlags & 0x04) {
            if (room() < 4) return false;
            iExt = ReadU32(lstSegments[iSeg].data() + iOff);
            iOff += 4;
        }
        std::size_t iCharBytes = (iFlags & 0x01) ? 2 : 1;
        while (iChars > 0) {
            const std::size_t n = std::min(iChars, room() / iCharBytes);
            iOff += n * iCharBytes;
            iChars -= n;
            // Leaves before looking for a flag byte: a text that ends exactly at a boundary has
            // none after it, and the next body then starts with other data.
            if (iChars == 0) break;
            // The rest goes on in the next CONTINUE, after its own 8-/16-bit flag.
            if (!nextSegment() || room() < 1) return false;
            // The width may change in mid-text, so the remaining characters are counted by the new
            // body's own flag.
            iCharBytes = (lstSegments[iSeg][0] & 0x01) ? 2 : 1;
            iOff = 1;
        }
        // Runs take 4 bytes each and come before the iExt bytes; this order matches the counts
        // read above.
        if (!skip(4 * iRuns) || !skip(iExt)) return false;
    }
    return true;
}

}  // namespace

bool WriteSharedStrings(CBiffWriter& w, const CStringPool& pool, const CSharedStringSource* pSource,
                        std::uint32_t& iBadIndex, const CBiffTextRuns* pRuns) {
    const std::uint32_t iCount = pool.Count();
    // Strings per lookup bucket, as the format fixes it.
    const std::uint32_t iPerBucket = std::max<std::uint32_t>(iCount / 128 + 1, 8);
    // iPosition counts from the start of the buffer, iInRecord from the header of the SST or
    // CONTINUE record that holds the string.
    struct CBucket {
        std::uint32_t iPosition;
        std::uint16_t iInRecord;
    };
    std::vector<CBucket> buckets;
    buckets.reserve(iCount / iPerBucket + 1);

    std::uint32_t iFirst = 0;  // the first text written here rather than copied
    // May be partly filled when the search fails; it is read in the copying branch alone.
    std::vector<std::pair<std::size_t, std::size_t>> starts;
    if (pSource && pSource->iCount > 0 && pSource->iCount <= iCount &&
        FindSharedStringStarts(pSource->lstSegments, pSource->iCount, iPerBucket, starts)) {
        // The file's table as it was (formatting runs and phonetic text included), with the
        // count of texts brought up to date.
        std::vector<std::uint32_t> bodyAt;
        // The bodies keep their original boundaries, since the repeated flag bytes and the starts
        // found above depend on them.
        for (std::size_t k = 0; k < pSource->lstSegments.size(); ++k) {
            const std::string_view body = pSource->lstSegments[k];
            w.PutHeader(k == 0 ? BiffId::kSst : kContinue, static_cast<std::uint16_t>(body.size()));
            bodyAt.push_back(w.Position());
            w.PutBytes(body);
        }
        // Replaces the second count, the number of texts. The first count keeps the source's
        // value.
        w.PatchU32(bodyAt[0] + 4, iCount);
        // The extra 4 is the record header: the first string, at body offset 8, is 12 bytes into
        // its record.
        for (const auto& [iSeg, iOff] : starts)
            buckets.push_back(
                {static_cast<std::uint32_t>(bodyAt[iSeg] + iOff), static_cast<std::uint16_t>(iOff + 4)});
        iFirst = pSource->iCount;
    }
    // An empty pool still gets an SST with two zero counts. When the copied table already covers
    // the pool, nothing is added.
    if (iFirst == 0 || iFirst < iCount) {
        // New texts start a record of their own: an SST, or a CONTINUE after the copied table.
        CBiffContinuedRecord sst(w, iFirst == 0 ? BiffId::kSst : kContinue);
        if (iFirst == 0) {
            sst.PutU32(0);
            sst.PutU32(iCount);
        }
        CBiffText text;
        text.szUnits.reserve(256);
        for (std::uint32_t i = iFirst; i < iCount; ++i) {
            ConvertToBiffText(pool.Text(i), text);
            // A refusal closes the open record but leaves what was written so far in the buffer,
            // without a lookup record. Copied texts don't pass this check.
            if (text.szUnits.size() > kBiffMaxTextUnits) {
                iBadIndex = i;
                sst.Finish();
                return false;
            }
            const std::vector<std::uint32_t>* pTextRuns = nullptr;
            if (pRuns && !pRuns->empty())
                if (auto it = pRuns->find(i); it != pRuns->end()) pTextRuns = &it->second;
            // Uses the pool index, so buckets continue across copied and new texts: with 8 per
            // bucket and 100 copied, the copied ones end at 96 and the next is 104.
            if (i % iPerBucket == 0) {
                // Where the string starts: after a CONTINUE its header would otherwise not fit.
                sst.Reserve(3 + (pTextRuns ? 2 : 0) + (text.szUnits.empty() ? 0 : text.bCompressed ? 1 : 2));
                buckets.push_back(
                    {w.Position(), static_cast<std::uint16_t>(w.Position() - sst.RecordStart())});
            }
            sst.PutUnicodeString(text, pTextRuns);
        }
        sst.Finish();
    }

    w.BeginRecord(BiffId::kExtSst);
    // 1000 texts give 8 per bucket, 2000 give 16. The divisor keeps the number of buckets to 128
    // at most, so this body, 2 bytes plus 8 per bucket, fits in one record.
    w.PutU16(iPerBucket);
    for (const CBucket& b : buckets) {
        w.PutU32(b.iPosition);
        w.PutU16(b.iInRecord);
        w.PutU16(0);
    }
    w.EndRecord();
    return true;
}
