#pragma once
// Writing a .xls workbook stream (BIFF8): records appended to one buffer, bodies longer than a
// record may hold continued in CONTINUE records, texts turned from the model's UTF-8 into the
// file's 8-bit or 16-bit characters, and the shared-string table with its lookup record.
// Internal to the engine.
//
//   std::string stream;
//   CBiffWriter w(stream);
//   w.BeginRecord(0x0042);   // open a record, put its body, close it
//   w.PutU16(1200);
//   w.EndRecord();

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CStringPool;

// The most body bytes one record may hold; longer bodies go on in CONTINUE records.
inline constexpr std::size_t kBiffMaxBody = 8224;

class CBiffWriter {
  public:
    explicit CBiffWriter(std::string& out) : m_out(out) {}

    std::string& Buffer() { return m_out; }
    std::uint32_t Position() const { return static_cast<std::uint32_t>(m_out.size()); }

    // Opens a record whose body the Put calls append; EndRecord writes its length.
    void BeginRecord(std::uint16_t iId) {
        m_iRecordStart = m_out.size();
        PutU16(iId);
        PutU16(0);
    }
    void EndRecord() {
        PatchU16(m_iRecordStart + 2, static_cast<std::uint16_t>(m_out.size() - m_iRecordStart - 4));
    }
    // A record header for a body of known length (the cell records: no patching needed).
    void PutHeader(std::uint16_t iId, std::uint16_t iLength) {
        char* p = Grow(4);
        Store16(p, iId);
        Store16(p + 2, iLength);
    }
    // A whole record; a body longer than one record continues in CONTINUE records.
    void WriteRecord(std::uint16_t iId, std::string_view body);

    void PutU8(unsigned v) { m_out.push_back(static_cast<char>(v)); }
    void PutU16(unsigned v) { Store16(Grow(2), static_cast<std::uint16_t>(v)); }
    void PutU32(std::uint32_t v) { Store32(Grow(4), v); }
    void PutDouble(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Store32(Grow(8), static_cast<std::uint32_t>(bits));
        Store32(m_out.data() + m_out.size() - 4, static_cast<std::uint32_t>(bits >> 32));
    }
    void PutBytes(std::string_view bytes) { m_out.append(bytes); }
    void PutZeros(std::size_t n) { m_out.append(n, '\0'); }

    void PatchU16(std::size_t iAt, std::uint16_t v) { Store16(m_out.data() + iAt, v); }
    void PatchU32(std::size_t iAt, std::uint32_t v) { Store32(m_out.data() + iAt, v); }

    // n more bytes at the end, to be filled through Store16/Store32: the cell records are
    // written this way, one resize per record.
    char* Grow(std::size_t n) {
        m_out.resize(m_out.size() + n);
        return m_out.data() + m_out.size() - n;
    }
    static void Store16(char* p, std::uint16_t v) {
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>(v >> 8);
    }
    static void Store32(char* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

  private:
    std::string& m_out;
    std::size_t m_iRecordStart = 0;
};

// A model text as the file stores it: UTF-16 code units, and whether every one of them fits
// in 8 bits (then the file keeps one byte per character, "compressed").
struct CBiffText {
    std::u16string szUnits;
    bool bCompressed = true;
};
// Decodes UTF-8 into text (its buffer reused: no allocation once it is large enough);
// malformed bytes become U+FFFD.
void ConvertToBiffText(std::string_view szUtf8, CBiffText& text);
// The characters alone, 8- or 16-bit as text.bCompressed says.
void PutBiffChars(CBiffWriter& w, const CBiffText& text);
// XLUnicodeString (16-bit length) and ShortXLUnicodeString (8-bit length, sheet and font names).
void PutUnicodeString(CBiffWriter& w, const CBiffText& text);
void PutShortUnicodeString(CBiffWriter& w, const CBiffText& text);

// A record whose body may run over into CONTINUE records, split the way readers expect:
// fixed fields never across a boundary, the characters of a text at a character boundary with
// the 8-/16-bit flag byte repeated at the start of each CONTINUE that goes on with them.
class CBiffContinuedRecord {
  public:
    CBiffContinuedRecord(CBiffWriter& w, std::uint16_t iId);
    // Makes sure n more bytes fit in the current record, starting a CONTINUE when not.
    void Reserve(std::size_t n);
    void PutU16(unsigned v) {
        Reserve(2);
        m_w.PutU16(v);
    }
    void PutU32(std::uint32_t v) {
        Reserve(4);
        m_w.PutU32(v);
    }
    void PutU8(unsigned v) {
        Reserve(1);
        m_w.PutU8(v);
    }
    // A text's length and flags (never split), then its characters (split as needed), then
    // its formatting runs when it has any (each first character | font index << 16).
    void PutUnicodeString(const CBiffText& text, const std::vector<std::uint32_t>* pRuns = nullptr);
    // The start of the record (or CONTINUE) being written, for lookup offsets.
    std::uint32_t RecordStart() const { return static_cast<std::uint32_t>(m_iRecordStart); }
    std::size_t Room() const { return kBiffMaxBody - (m_w.Buffer().size() - m_iRecordStart - 4); }
    void Finish();

  private:
    void StartContinue();
    CBiffWriter& m_w;
    std::size_t m_iRecordStart;
};

// The shared-string table of a file read: the bodies of its SST record and of the CONTINUE
// records after it, and how many texts of the pool came from it (the pool's first ones).
struct CSharedStringSource {
    std::vector<std::string_view> lstSegments;
    std::uint32_t iCount = 0;
};

// The shared-string table (SST and its CONTINUE records) holding every text of the pool in
// order, then the lookup record (EXTSST). With pSource, the file's own table is copied as it
// was (its texts keep their formatting runs and phonetic text) and the pool's later texts
// follow; a table that breaks the splitting rules is written anew instead. The count of cells
// referring to the table is left 0 for the caller to fill in (4 bytes into the SST body).
// Refuses (false, the too long text's index in iBadIndex) a text longer than a cell may hold.
// pRuns: the formatting runs of texts written anew, by pool index.
using CBiffTextRuns = std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>;
bool WriteSharedStrings(CBiffWriter& w, const CStringPool& pool, const CSharedStringSource* pSource,
                        std::uint32_t& iBadIndex, const CBiffTextRuns* pRuns = nullptr);

// The longest text a .xls cell holds, in UTF-16 code units.
inline constexpr std::size_t kBiffMaxTextUnits = 32767;
