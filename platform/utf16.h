// The one conversion between the UTF-8 strings the program carries and UTF-16, the text the
// Windows API and PowerShell's encoded commands take. One rule everywhere: malformed input is
// refused, never guessed into other text, so a path that cannot be converted fails where it is
// used instead of naming another file.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to UTF-16. False for malformed UTF-8: a stray continuation byte or an invalid lead
// byte, a sequence cut short, an overlong form, an encoded surrogate or a value above
// U+10FFFF. `out` is untouched then. An empty text gives an empty result.
bool utf8ToUtf16(std::string_view text, std::u16string& out);

// UTF-16 to UTF-8. False for an unpaired surrogate; `out` is untouched then.
bool utf16ToUtf8(std::u16string_view text, std::string& out);

#ifdef _WIN32
// The same on the Windows API's wide strings.
bool widenUtf8(std::string_view text, std::wstring& out);
// A path for the wide-character calls: also false for an empty path, one holding a NUL byte
// (the call would see a shorter path) and one longer than the system accepts.
bool widenPath(std::string_view path, std::wstring& out);
// A NUL-terminated wide text from the system; false for null and for an unpaired surrogate.
bool narrowUtf16(const wchar_t* text, std::string& out);
#endif
