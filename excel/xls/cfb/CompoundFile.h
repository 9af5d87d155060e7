#pragma once
// A Microsoft compound file (OLE2 structured storage), the container that holds the workbook
// stream of a .xls file beside other streams (summary information, macros, ...). It works like
// a small file system in one file: storages are folders, streams are files.
//
//   CCompoundFile file;
//   CExcelResult r = file.Open(szBytes);         // the whole file, as read from disk
//   if (!r) show(r.szMessage);                   // "The file is damaged: ..."
//   std::string szBook;
//   r = file.ReadStream("Workbook", szBook);
//   r = file.WriteStream("Workbook", szNewBook); // replaces it, or adds a new stream
//   r = file.Save(szBytes);                      // everything else is carried over unchanged
//
// Streams are named by their path: storage names and the stream name joined with "/", as in
// "_VBA_PROJECT_CUR/VBA/dir" or "\x05SummaryInformation". Names are compared the way the format
// does, without regard to letter case: "WORKBOOK" finds "Workbook".
//
// Files of version 3 (512-byte sectors) and 4 (4096-byte sectors) are read; files are always
// saved as version 3. Nothing here throws; failures come back as CExcelResult with a message
// for the user.

#include "excel/xls/cfb/CompoundFileTree.h"
#include "excel/ExcelResult.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the directory says about one storage or stream.
struct CCompoundEntry {
    std::string szPath;  // e.g. "_VBA_PROJECT_CUR/VBA/dir"
    bool bStorage = false;
    std::uint64_t iSize = 0;  // a stream's length in bytes; 0 for a storage
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t iStateBits = 0;
    std::uint64_t iCreated = 0;  // FILETIME (100 ns since 1601), 0 when not set
    std::uint64_t iModified = 0;
};

class CCompoundFile {
  public:
    // An empty file: a root storage without members.
    CCompoundFile();

    // Reads a compound file from its bytes, replacing what this object held. Damaged input is
    // refused with a message; the object is then empty again.
    CExcelResult Open(std::string_view szBytes);
    // Writes the file as bytes: version 3, every storage and stream with its directory fields.
    CExcelResult Save(std::string& out) const;

    // Every storage and stream, each storage before its members, members in directory order.
    std::vector<CCompoundEntry> GetEntries() const;
    // The paths of the streams only, in the same order.
    std::vector<std::string> GetStreamPaths() const;
    bool HasStream(std::string_view szPath) const;
    CExcelResult ReadStream(std::string_view szPath, std::string& out) const;
    // Moves a stream's contents out instead of copying them: the stream is then empty, for a
    // caller that writes it anew before saving (a workbook stream is the bulk of its file).
    CExcelResult TakeStream(std::string_view szPath, std::string& out);

    // Replaces a stream's contents, keeping its directory fields, or adds a new stream (and any
    // storage on its path that does not exist yet).
    CExcelResult WriteStream(std::string_view szPath, std::string szContent);
    // Removes a stream, or a storage with everything in it.
    CExcelResult Remove(std::string_view szPath);

    // The class id of the root storage (""), or of a storage or stream by path.
    CExcelResult SetClassId(std::string_view szPath, const std::array<std::uint8_t, 16>& clsid);

  private:
    // The node at szPath (the root for ""), or npos.
    std::size_t Find(std::string_view szPath) const;
    std::size_t FindMember(std::size_t iStorage, std::u16string_view szName) const;
    // Success when szPath names a stream; otherwise clears out and says why.
    CExcelResult CheckStream(std::string_view szPath, std::string& out) const;

    CCompoundFileTree m_tree;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};
