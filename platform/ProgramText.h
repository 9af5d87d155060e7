#pragma once
// The program's own texts (messages, item names, detail formats) are written in the source as
// UTF-8, while the core builds its texts in GBK: a detail text joined from a message and a
// window name must be one GBK string.

#include <string>

// The GBK form of a UTF-8 literal, converted once and kept for the life of the program, so
// the reference stays valid. Thread-safe.
const std::string& GbkText(const char* szUtf8Literal);
