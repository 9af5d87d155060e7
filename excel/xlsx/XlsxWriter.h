#pragma once
// Writes a workbook as an .xlsx/.xlsm package. Parts the workbook read and did not change are
// copied byte for byte; changed sheets are written again around the elements we do not model,
// which stay where the schema puts them. Internal to the engine: callers use CWorkbook::Save.

#include "excel/ExcelResult.h"

#include <string>

class CWorkbook;
class CWorksheet;
class CStringPool;
class CPackageSource;
struct CXlsxDxfCollector;

class CXlsxWriter {
  public:
    static CExcelResult Write(CWorkbook& book, const std::string& szPath, bool bMacroEnabled);
    // The worksheet part: re-emitted around the original when there is one, new otherwise. A new
    // one's conditional formats name the differential formats pDxfs collects.
    static CExcelResult SheetXml(const CWorksheet& sheet, CPackageSource* pSource, std::string& out,
                                 CXlsxDxfCollector* pDxfs = nullptr);
    static std::string SharedStringsXml(const CStringPool& pool);

  private:
    class CSave;       // one save, step by step
    class CSheetPart;  // the pieces of a worksheet part written from the model
};
