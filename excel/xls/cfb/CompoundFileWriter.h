#pragma once
// Lays a tree of storages and streams out as a version 3 compound file (512-byte sectors):
// streams below 4096 bytes go into the mini stream, the rest into sectors of their own; the
// allocation table grows DIFAT sectors once it needs more than 109 sectors; each storage's
// members form a balanced red-black tree in the directory's name order.

#include "excel/xls/cfb/CompoundFileTree.h"
#include "excel/ExcelResult.h"

#include <string>

CExcelResult WriteCompoundFile(const CCompoundFileTree& tree, std::string& out);
