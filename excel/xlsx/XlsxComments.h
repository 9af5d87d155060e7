#pragma once
// The comments of a worksheet in an .xlsx package: the comments part the sheet's relations name
// (authors, then each comment's cell and text), and the legacy drawing (VML) whose note shapes
// make a spreadsheet show them, which also says which are always on view. Internal to the engine.

#include "excel/model/CellComments.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPackageSource;

// Reads the comments of the worksheet part szSheetPart into comments. What cannot be read is
// skipped, with a message naming the sheet in lstDamaged.
void ReadXlsxComments(CPackageSource& package, const std::string& szSheetPart, const std::string& szSheetName,
                      CCellComments& comments, std::vector<std::string>& lstDamaged);

// The parts a package being written gets for a worksheet written from the model: its comments
// part and drawing (named free of setTaken, lower case, which gets them), its relations to both
// (added to its relations part in mapParts when one is there already), and the legacyDrawing
// element in szSheetXml. The content types to announce go to lstContentTypes.
void AddXlsxCommentParts(const CCellComments& comments, const std::string& szSheetPart,
                         std::string& szSheetXml, std::map<std::string, std::string>& mapParts,
                         std::set<std::string>& setTaken,
                         std::vector<std::pair<std::string, std::string_view>>& lstContentTypes);

// The parts themselves.
std::string XlsxCommentsXml(const CCellComments& comments);
std::string XlsxCommentsVml(const CCellComments& comments, int iDrawingNumber);
// Puts <legacyDrawing r:id="..."/> where the schema orders it among the worksheet's children
// (found without parsing the cell data); false when the XML has no worksheet end.
bool InsertLegacyDrawing(std::string& szSheetXml, std::string_view szRelationId);
