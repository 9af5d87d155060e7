#pragma once
// The record layer of a .xls workbook stream: record ids, little-endian fields, a cursor that
// walks records without ever reading past the stream, and a reader over a record with its
// CONTINUE records. Internal to the engine.
//
//   CBiffCursor cursor(szStream);
//   CBiffRecordRef rec;
//   std::string_view body;
//   while (cursor.Next(rec, body)) { if (rec.iId == BiffId::kNumber) ... }
//   if (cursor.Failed()) ...  // a record cut off by the end of the stream
//
// Nothing here allocates per record: bodies are views into the stream.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// One record of a BIFF stream: its id and where its body lies (the 4-byte header precedes it).
// A record's CONTINUE records are kept as records of their own, right after it.
struct CBiffRecordRef {
    std::uint16_t iId = 0;
    std::uint32_t iOffset = 0;  // of the body in the stream
    std::uint32_t iLength = 0;  // of the body
};

// Record ids of the workbook stream, by their documented names.
namespace BiffId {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kCalcCount = 0x000C;
inline constexpr std::uint16_t kCalcMode = 0x000D;
inline constexpr std::uint16_t kPrecision = 0x000E;
inline constexpr std::uint16_t kRefMode = 0x000F;
inline constexpr std::uint16_t kDelta = 0x0010;
inline constexpr std::uint16_t kIteration = 0x0011;
inline constexpr std::uint16_t kProtect = 0x0012;
inline constexpr std::uint16_t kPassword = 0x0013;
inline constexpr std::uint16_t kHeader = 0x0014;
inline constexpr std::uint16_t kFooter = 0x0015;
inline constexpr std::uint16_t kExternSheet = 0x0017;
inline constexpr std::uint16_t kName = 0x0018;
inline constexpr std::uint16_t kWindowProtect = 0x0019;
inline constexpr std::uint16_t kSelection = 0x001D;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kExternName = 0x0023;
inline constexpr std::uint16_t kLeftMargin = 0x0026;
inline constexpr std::uint16_t kRightMargin = 0x0027;
inline constexpr std::uint16_t kTopMargin = 0x0028;
inline constexpr std::uint16_t kBottomMargin = 0x0029;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kBackup = 0x0040;
inline constexpr std::uint16_t kPane = 0x0041;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kObj = 0x005D;
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kGuts = 0x0080;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kCountry = 0x008C;
inline constexpr std::uint16_t kHideObj = 0x008D;
inline constexpr std::uint16_t kPalette = 0x0092;
inline constexpr std::uint16_t kStandardWidth = 0x0099;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kDbCell = 0x00D7;
inline constexpr std::uint16_t kBookBool = 0x00DA;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kMergedCells = 0x00E5;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kExtSst = 0x00FF;
inline constexpr std::uint16_t kSupBook = 0x01AE;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kIndex = 0x020B;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kTable = 0x0236;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kShrFmla = 0x04BC;
inline constexpr std::uint16_t kBof = 0x0809;
}  // namespace BiffId

// BOF version field and substream types.
inline constexpr std::uint16_t kBiff8Version = 0x0600;
inline constexpr std::uint16_t kBiff5Version = 0x0500;
inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
inline constexpr std::uint16_t kBofChart = 0x0020;
inline constexpr std::uint16_t kBofMacroSheet = 0x0040;

// The most a record body may hold, by the format's rules (8224 bytes; BIFF5: 2080).
inline constexpr std::uint32_t kMaxBiffRecordBody = 8224;

// True for the records of a worksheet substream that the writer regenerates when the sheet
// changed: the cell table (ROW, cells, formulas with their STRING/SHRFMLA/ARRAY/TABLE, DBCELL),
// INDEX, DIMENSIONS, COLINFO, DEFCOLWIDTH and MERGEDCELLS. A reader leaves them (and their
// CONTINUE records) out of the records it keeps to pass through.
bool IsRebuiltSheetRecord(std::uint16_t iId);
// True for the records that make up the cell table (ROW, DBCELL and the cell records).
bool IsCellTableRecord(std::uint16_t iId);

// Little-endian fields at p (the caller has checked the bytes are there).
inline std::uint16_t ReadU16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
inline std::uint32_t ReadU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
inline std::uint8_t ReadU8(const char* p) {
    return static_cast<std::uint8_t>(*p);
}
inline double ReadDouble(const char* p) {
    std::uint64_t bits =
        static_cast<std::uint64_t>(ReadU32(p)) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
// The number of an RK field: a 30-bit integer or the top of a double, optionally / 100.
double DecodeRk(std::uint32_t iRk);

// Walks the records of a stream from an offset. A record whose header or body would run past
// the end of the stream ends the walk with Failed() set.
class CBiffCursor {
  public:
    explicit CBiffCursor(std::string_view szStream, std::uint32_t iOffset = 0)
        : m_szStream(szStream), m_iPosition(iOffset) {}
    // The next record and its body; false at the end of the stream or on a cut-off record.
    bool Next(CBiffRecordRef& rec, std::string_view& body);
    // The id of the record that Next would return; 0 when there is none.
    std::uint16_t PeekId() const;
    std::uint32_t Position() const { return m_iPosition; }
    bool Failed() const { return m_bFailed; }
    std::string_view Stream() const { return m_szStream; }

  private:
    std::string_view m_szStream;
    std::uint32_t m_iPosition;
    bool m_bFailed = false;
};

// Collects the CONTINUE records that follow the record just read (each added to lstSegments
// after the body already there, and to pContinues when given).
void ReadContinues(CBiffCursor& cursor, std::vector<std::string_view>& lstSegments,
                   std::vector<CBiffRecordRef>* pContinues = nullptr);

// Reads a logical record split over several record bodies (a record and its CONTINUE records)
// as one byte sequence, knowing where each body starts: strings split over a boundary restart
// with an option byte there. Every read checks the bytes left; a failed read leaves Failed().
class CBiffSegmentReader {
  public:
    explicit CBiffSegmentReader(const std::vector<std::string_view>& lstSegments);
    explicit CBiffSegmentReader(std::string_view szBody);
    CBiffSegmentReader(const CBiffSegmentReader&) = delete;
    CBiffSegmentReader& operator=(const CBiffSegmentReader&) = delete;

    bool ReadU8(std::uint8_t& v);
    bool ReadU16(std::uint16_t& v);
    bool ReadU32(std::uint32_t& v);
    // Skips n bytes, across body boundaries.
    bool Skip(std::size_t n);
    // Up to iMax bytes of the current body (none when it is used up).
    std::string_view TakeInSegment(std::size_t iMax);
    // True when the current body is used up and another follows; moves to it.
    bool NextSegment();
    bool AtSegmentEnd() const { return m_iPos >= Current().size(); }
    std::size_t RemainingBytes() const { return m_iRemaining; }
    bool Failed() const { return m_bFailed; }

  private:
    std::string_view Current() const {
        return m_iSegment < m_pSegments->size() ? (*m_pSegments)[m_iSegment] : std::string_view();
    }
    bool Take(char* pOut, std::size_t n);

    std::vector<std::string_view> m_lstOwn;  // the single body of the second constructor
    const std::vector<std::string_view>* m_pSegments;
    std::size_t m_iSegment = 0;
    std::size_t m_iPos = 0;
    std::size_t m_iRemaining = 0;
    bool m_bFailed = false;
};
