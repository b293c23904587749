// printf into bounded text: the one wrapper every formatted text goes through. A text that is
// too long is cut before a UTF-8 character rather than inside one, so a cut never leaves a
// partial character (drawn as a replacement glyph, or refused as a path).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// vsnprintf into out[size]. Returns the length written, without the terminator; a failed
// format gives the empty text.
size_t formatTextV(char* out, size_t size, const char* format, va_list args);

// The same with the arguments given directly.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
size_t formatText(char* out, size_t size, const char* format, ...);

// The formatted text as a string of at most 1023 bytes (a 1024-byte buffer).
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string formatString(const char* format, ...);
