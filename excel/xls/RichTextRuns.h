#pragma once
// Rich text (a text whose font changes along the way) between the two formats: a .xlsx shared
// string with <r> runs, as the pool keeps its item XML, and a .xls shared string with
// formatting runs, each a first character (UTF-16 units) and a FONT record. Internal to the
// engine.

#include "excel/xls/biff/BiffWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CStringPool;
class CStyleTable;
class CXlsStyleExport;
class CXlsStyleImport;

// .xls read: the items of the shared-string table (its SST and CONTINUE bodies; the pool's
// first texts) that have formatting runs get them in the pool as item XML, each run's font
// from styles. A table cut short keeps the runs read until then.
void ApplySharedStringRuns(const std::vector<std::string_view>& lstSegments, const CXlsStyleImport& styles,
                           CStringPool& pool);

// .xls write: the formatting runs of the pool's texts from iFirst on whose item XML has runs,
// their fonts added to the export. A text whose runs do not add up to it gets none.
CBiffTextRuns CollectTextRuns(const CStringPool& pool, std::uint32_t iFirst, const CStyleTable& styles,
                              CXlsStyleExport& exportStyles);
