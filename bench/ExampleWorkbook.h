#pragma once
// The example translation workbook: worksheet 1 in the translation layout, made from the main
// file 1024x768.cfg and the language files of an examples folder, with the gaps an old workbook
// has (some empty translations, some #N/A where a generate found nothing).

#include <string>

class CWorkbook;

// Fills worksheet 1 of a new workbook. False, with szError set, when a file cannot be loaded.
bool FillExampleWorkbook(const std::string& szExamplesFolder, CWorkbook& book, std::string& szError);
