// Conversions between the UTF-8 strings the program carries and the UTF-16 text the Windows
// API takes, so every path reaches the system intact whatever its characters.
#pragma once

#ifdef _WIN32
#include <string>

std::wstring widenUtf8(const std::string& text);
// The UTF-8 form of a NUL-terminated UTF-16 text; empty for null or an empty text.
std::string narrowUtf16(const wchar_t* text);
#endif
