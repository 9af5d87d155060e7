#pragma once
// What a save into the other file format leaves behind, named to the user: the source file is
// looked through for every kind of content the model does not carry across (charts, pictures,
// pivot tables, macros, ...) and each kind is named once per sheet in a NotCarried warning.
// A save in the format read warns nothing: its writer copies what the model does not hold.
// Internal to the engine: CWorkbook::SaveAs calls it once a save has succeeded.

#include <string>

class CWorkbook;

class CConversionWarnings {
  public:
    // szExtension: the saved file's (".xlsx", ".xlsm" or ".xls").
    static void WarnNotCarried(CWorkbook& book, const std::string& szExtension);

  private:
    static void WarnPackageIntoXls(CWorkbook& book);
    static void WarnXlsIntoPackage(CWorkbook& book, const std::string& szExtension);
    static void WarnMacrosIntoXlsx(CWorkbook& book, const std::string& szExtension);
    // Cell formats a .xls file cannot hold as they are (colours beyond its palette, deep
    // indents), found by laying the used formats out as the .xls writer does.
    static void WarnXlsFormatLimits(CWorkbook& book);
};
