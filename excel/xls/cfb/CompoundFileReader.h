#pragma once
// Reads the bytes of a compound file into a tree of storages and streams. Damaged or hostile
// input is refused with a message: every sector chain is checked against the file's length and
// may use each sector only once, so loops end, and nothing is allocated beyond what the file holds.

#include "excel/xls/cfb/CompoundFileTree.h"
#include "excel/ExcelResult.h"

#include <string_view>

CExcelResult ReadCompoundFile(std::string_view szBytes, CCompoundFileTree& tree);
