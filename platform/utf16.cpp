/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls. Each conversion runs twice,
 * first without a buffer to get the length and then into a string of that length. A failed
 * measurement gives an empty string.
 */
#include "platform/utf16.h"

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::wstring widenUtf8(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return std::wstring();
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    return wide;
}

std::string narrowUtf16(const wchar_t* text) {
    if (!text) return std::string();
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // With length -1 the count includes the closing NUL: 0 is a failure, 1 an empty text, and
    // "abc" counts 4 and is cut to 3 below.
    if (count <= 1) return std::string();
    std::string utf8(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], count, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(count - 1));
    return utf8;
}

#endif
