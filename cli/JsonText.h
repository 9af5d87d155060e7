#pragma once
// JSON string literals from UTF-8 text.

#include <string>
#include <string_view>

std::string JsonString(std::string_view utf8);
