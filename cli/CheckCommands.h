#pragma once
// What the command table needs of the check commands beyond their runners.

#include <string>

// The words "--items" takes, comma-separated: "format,miss,maxinfo,type,num,samk".
std::string CheckItemWordList();
