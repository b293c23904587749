/*
 * Converts text between UTF-8 and UTF-16 by decoding each character to its code point, checking
 * it, and encoding it again. Both converters collect into a local string and swap it into the
 * result only after the last character, so refused input leaves the caller's string as it was. On
 * Windows the wide-string functions go through the same two converters and add checks for paths
 * and null pointers.
 */
#include "platform/utf16.h"

#include <cstdint>

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
    std::u16string units;
    // Enough for every input: one to three bytes become one unit and four bytes become two, so the
    // units never outnumber the bytes.
    units.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        uint32_t value = 0;
        size_t need = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // The range starts at C2 because C0 and C1 could only begin overlong forms of values
            // below 0x80.
            need = 1, value = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            need = 2, value = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, value = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;  // a continuation byte where a character starts, or a lead no character has
        }
        // i is below n here, so the subtraction cannot wrap, and the loop below may read text[i +
        // need].
        if (n - i - 1 < need) return false;  // cut short by the end of the text
        for (size_t k = 1; k <= need; ++k) {
            const uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;  // cut short by the next character
            // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            value = (value << 6) | (next & 0x3Fu);
        }
        // The minimum catches overlong forms that the lead byte lets through: E0 80 80 decodes to
        // 0, below 0x800.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        if (value >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            value -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (value >> 10));
            units += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            units += static_cast<char16_t>(value);
        }
        i += need + 1;
    }
    out.swap(units);
    return true;
}

bool utf16ToUtf8(std::u16string_view text, std::string& out) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t value = text[i];
        if (value >= 0xD800 && value <= 0xDBFF) {
            // The length test comes first, so a leading half at the very end is refused without
            // reading past the text.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            value = 0x10000 + ((value - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            // The trailing half is used up here; left to the next round, it would be refused as
            // unpaired.
            ++i;
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            return false;  // a trailing half with no leading one
        }
        if (value < 0x80) {
            bytes += static_cast<char>(value);
        } else if (value < 0x800) {
            // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            bytes += static_cast<char>(0xE0 | (value >> 12));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (value >> 18));
            bytes += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    out.swap(bytes);
    return true;
}

#ifdef _WIN32

namespace {

// The longest path the wide-character calls take.
constexpr size_t kLongestPath = 32767;

}  // namespace

bool widenUtf8(std::string_view text, std::wstring& out) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
    std::u16string units;
    if (!utf8ToUtf16(text, units)) return false;
    out.assign(units.begin(), units.end());
    return true;
}

bool widenPath(std::string_view path, std::wstring& out) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::wstring wide;
    // The limit counts UTF-16 units, so it can be tested only after the conversion.
    if (!widenUtf8(path, wide) || wide.size() > kLongestPath) return false;
    out.swap(wide);
    return true;
}

bool narrowUtf16(const wchar_t* text, std::string& out) {
    // Must precede the view, whose constructor walks the text to find its terminator.
    if (!text) return false;
    const std::wstring_view wide(text);
    const std::u16string units(wide.begin(), wide.end());
    return utf16ToUtf8(units, out);
}

#endif
