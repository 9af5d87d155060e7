#include "excel/Workbook.h"

#include "platform/AsciiCase.h"
#include "excel/convert/ConversionWarnings.h"
#include "excel/xlsx/XlsxSource.h"
#include "excel/model/SheetRules.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/xls/XlsReader.h"
#include "excel/xls/XlsSource.h"
#include "excel/xls/XlsWriter.h"
#include "excel/xlsx/XlsxReader.h"
#include "excel/xlsx/XlsxWriter.h"
#include "platform/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

std::string ExtensionOf(const std::string& szPath) {
    std::string name = FileNameOf(szPath);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
}

// A compound file (the container of .xls files) that holds an encrypted package instead of
// a workbook stream: how password-protected .xlsx files are stored.
bool IsEncryptedPackage(std::string_view bytes) {
    static const char16_t kName[] = u"EncryptionInfo";
    std::string pattern;
    for (std::size_t i = 0; kName[i]; ++i) {
        pattern += static_cast<char>(kName[i]);
        pattern += '\0';
    }
    return bytes.find(pattern) != std::string_view::npos;
}

enum class EFileRead { Read, Unreadable, TooLarge };

// The whole file in one read into its final place: workbooks are read often and whole. A file
// over iMaxBytes is not read at all (iSize says how large it is).
EFileRead ReadFileBytes(const std::string& szPath, std::uint64_t iMaxBytes, std::string& bytes,
                        std::uint64_t& iSize) {
    int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return EFileRead::Unreadable;
    struct stat st {};
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    iSize = bOk ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (bOk && iSize > iMaxBytes) {
        ::close(fd);
        return EFileRead::TooLarge;
    }
    if (bOk) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (bOk && done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                bOk = false;
            else
                done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return bOk ? EFileRead::Read : EFileRead::Unreadable;
}

}  // namespace

CWorkbook::CWorkbook() {
    Reset(3);
}
CWorkbook::~CWorkbook() = default;

void CWorkbook::Reset(int iSheets) {
    m_lstSheets.clear();
    m_lstOtherSheets.clear();
    m_pStrings = std::make_unique<CStringPool>();
    m_pStyles = std::make_unique<CStyleTable>();
    m_pXlsxSource.reset();
    m_pXlsSource.reset();
    m_szPath.clear();
    m_b1904 = false;
    m_bWorkbookChanged = false;
    m_bFormulasMoved = false;
    m_pActiveSheet = nullptr;
    m_lstNames.clear();
    m_bNamesChanged = false;
    m_lstNamesNotInList.clear();
    for (int i = 0; i < iSheets; ++i) AddWorksheet();
}

CExcelResult CWorkbook::Open(const std::string& szPath, const CWorkbookLimits& limits) {
    m_lstWarnings.clear();
    m_limits = limits;
    m_read = {};
    // Nothing may escape as an exception: a damaged file that trips the library itself (or
    // memory running out) is one more file that cannot be read.
    try {
        return OpenFile(szPath);
    } catch (const std::exception& e) {
        Reset(3);
        return CExcelResult::Failure(FileNameOf(szPath) + " cannot be read: " + e.what());
    }
}

CExcelResult CWorkbook::OpenFile(const std::string& szPath) {
    std::string bytes;
    if (!FileExists(szPath)) {
        Reset(3);
        if (FolderExists(szPath)) return CExcelResult::Failure(szPath + " is a folder, not a workbook.");
        return CExcelResult::Failure("The file " + szPath + " does not exist.");
    }
    std::uint64_t iSize = 0;
    const EFileRead eRead = ReadFileBytes(szPath, m_limits.iMaxFileBytes, bytes, iSize);
    if (eRead == EFileRead::TooLarge) {
        Reset(3);
        return CExcelResult::Failure(
            "The file " + FileNameOf(szPath) + " is too large to be read safely: " + GroupedNumber(iSize) +
            " bytes, the limit is " + GroupedNumber(m_limits.iMaxFileBytes) + " bytes.");
    }
    if (eRead != EFileRead::Read) {
        Reset(3);
        return CExcelResult::Failure("The file " + szPath + " cannot be read.");
    }
    Reset(0);
    CExcelResult r;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0", 4) == 0) {
        r = IsEncryptedPackage(bytes)
                ? CExcelResult::Failure("The workbook " + FileNameOf(szPath) +
                                        " is protected by a password; remove the password in the spreadsheet "
                                        "program and save it again.")
                : CXlsReader::Read(*this, bytes, FileNameOf(szPath));
    } else if (bytes.size() < 4 || std::memcmp(bytes.data(), "PK", 2) != 0) {
        r = CExcelResult::Failure("The file " + FileNameOf(szPath) + " is not a workbook.");
    } else {
        m_pXlsxSource = std::make_unique<CXlsxSource>();
        r = m_pXlsxSource->package.Open(std::move(bytes), m_limits.package);
        if (r) r = CXlsxReader::Read(*this, *m_pXlsxSource);
    }
    if (!r) {
        Reset(3);
        if (r.szMessage.find(FileNameOf(szPath)) == std::string::npos)
            r.szMessage = FileNameOf(szPath) + ": " + r.szMessage;
        return r;
    }
    m_szPath = szPath;
    return r;
}

CExcelResult CWorkbook::Save() {
    if (m_szPath.empty())
        return CExcelResult::Failure("The workbook has never been saved: give it a file name.");
    return SaveAs(m_szPath);
}

CExcelResult CWorkbook::SaveAs(const std::string& szPath) {
    std::string extension = ExtensionOf(szPath);
    if (extension != ".xlsx" && extension != ".xlsm" && extension != ".xls")
        return CExcelResult::Failure("Workbooks can be saved as .xlsx, .xlsm or .xls; \"" +
                                     FileNameOf(szPath) + "\" names another format.");
    std::vector<CExcelWarning> lstLost = SettingsNotCarried(extension);
    CExcelResult r;
    try {
        r = extension == ".xls" ? CXlsWriter::Write(*this, szPath)
                                : CXlsxWriter::Write(*this, szPath, extension == ".xlsm");
    } catch (const std::exception& e) {
        r = CExcelResult::Failure("The workbook could not be written to " + szPath + ": " + e.what());
    }
    if (r) CSheetRules::ReportNotCarried(*this, extension == ".xls");
    if (r) m_szPath = szPath;
    if (r) CConversionWarnings::WarnNotCarried(*this, extension);
    if (r)
        for (CExcelWarning& warning : lstLost) Warn(warning.eKind, std::move(warning.szMessage));
    return r;
}

// With the file operations rather than the other sheet operations: a .xlsx file read learns here
// which of its parts to leave out.
CExcelResult CWorkbook::DeleteWorksheet(int n) {
    if (n < 1 || n > GetWorksheetCount())
        return CExcelResult::Failure("There is no worksheet " + std::to_string(n) + ".");
    if (GetWorksheetCount() == 1)
        return CExcelResult::Failure("A workbook must keep at least one worksheet.");
    CWorksheet* sheet = GetWorksheet(n);
    const CWorksheet* previous = n > 1 ? GetWorksheet(n - 1) : nullptr;
    for (COtherSheet& other : m_lstOtherSheets)
        if (other.pAfter == sheet) other.pAfter = previous;
    if (m_pXlsxSource && !sheet->m_szPartName.empty())
        m_pXlsxSource->lstDeletedParts.push_back(sheet->m_szPartName);
    if (m_pActiveSheet == sheet) m_pActiveSheet = nullptr;
    // Its own names go with it.
    if (std::erase_if(m_lstNames, [&](const CDefinedName& name) { return name.pSheet == sheet; }) > 0)
        m_bNamesChanged = true;
    m_lstSheets.erase(m_lstSheets.begin() + (n - 1));
    m_bWorkbookChanged = true;
    m_bFormulasMoved = true;  // the calculation chain may name cells of the deleted sheet
    return CExcelResult::Success();
}
