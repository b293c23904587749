#include "platform/text_format.h"

#include <cstdio>

size_t formatTextV(char* out, size_t size, const char* format, va_list args) {
    if (!out || size == 0) return 0;
    const int wanted = std::vsnprintf(out, size, format, args);
    if (wanted < 0) {
        out[0] = '\0';
        return 0;
    }
    size_t length = static_cast<size_t>(wanted);
    if (length < size) return length;
    // Cut: drop a trailing lead byte and the continuation bytes of an incomplete character.
    length = size - 1;
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
        const unsigned char lead = static_cast<unsigned char>(out[start - 1]);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && length - (start - 1) < need) length = start - 1;
    }
    out[length] = '\0';
    return length;
}

size_t formatText(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t length = formatTextV(out, size, format, args);
    va_end(args);
    return length;
}

std::string formatString(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const size_t length = formatTextV(buffer, sizeof(buffer), format, args);
    va_end(args);
    return std::string(buffer, length);
}
