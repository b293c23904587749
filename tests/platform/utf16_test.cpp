// The one UTF-8 <-> UTF-16 conversion: well-formed text both ways, and every kind of malformed
// input refused with the result left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf16.h"

namespace {

// Each row is checked in both directions, so its two strings must be exact counterparts.
TEST(Utf16, WellFormedTextConvertsBothWays) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // The NUL row passes explicit lengths because a plain literal would end at the NUL, leaving
    // just "a". The pair row works out as 0x1F3D9 - 0x10000 = 0xF3D9, whose top ten bits give
    // 0xD83C and low ten 0xDFD9.
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"ASCII path", "C:/Games/Vellmora", u"C:/Games/Vellmora"},
        {"a NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte letters", "M\xC3\xBCnchen \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", u"M\u00FCnchen \u041C\u043E\u0441\u043A\u0432\u0430"},
        {"three-byte ideographs", "\xE6\xB8\xB8\xE6\x88\x8F", u"\u6E38\u620F"},
        {"the last two-byte and first three-byte", "\xDF\xBF\xE0\xA0\x80", u"\u07FF\u0800"},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"a character beyond the BMP (a surrogate pair)", "\xF0\x9F\x8F\x99", u"\U0001F3D9"},
        {"the highest character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that success replaces the result rather than appending to it,
        // even for the empty row.
        std::u16string wide = u"old";
        ASSERT_TRUE(utf8ToUtf16(c.utf8, wide)) << c.name;
        EXPECT_EQ(wide, c.utf16) << c.name;
        std::string narrow = "old";
        ASSERT_TRUE(utf16ToUtf8(c.utf16, narrow)) << c.name;
        EXPECT_EQ(narrow, c.utf8) << c.name;
    }
}

TEST(Utf16, MalformedUtf8IsRefused) {
    // Several rows sit one step outside a limit: E0 9F BF would decode to U+07FF, which fits in
    // two bytes, and F4 90 80 80 to 0x110000. C0 AF would decode to 0x2F, the slash. A hex escape
    // takes in every hex digit after it, so the letter following one here is z.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a stray continuation byte", "a\x80z"},
        {"a lead byte at the end", "a\xC3"},
        {"a sequence cut short by the end", "\xE6\xB8"},
        {"a sequence cut short by the next character", "\xE6\xB8z"},
        {"an overlong slash", "\xC0\xAF"},
        {"an overlong two-byte lead", "\xC1\xBF"},
        {"an overlong three-byte form", "\xE0\x9F\xBF"},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF"},
        {"an encoded leading surrogate", "\xED\xA0\x80"},
        {"an encoded trailing surrogate", "\xED\xBF\xBF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead no character has", "\xF8\x88\x80\x80\x80"},
        {"an 0xFF byte", "ok\xFF"},
    };
    for (const auto& [name, text] : cases) {
        // Some rows begin with valid text, such as the "a" before the stray byte, so a partial
        // result would show up here.
        std::u16string wide = u"untouched";
        EXPECT_FALSE(utf8ToUtf16(text, wide)) << name;
        EXPECT_EQ(wide, u"untouched") << name;
    }
}

TEST(Utf16, UnpairedSurrogatesAreRefused) {
    const std::vector<std::pair<const char*, std::u16string>> cases = {
        {"a leading half at the end", u"a\xD83C"},
        {"a leading half before a letter", u"\xD83Cz"},
        {"two leading halves", u"\xD83C\xD83C"},
        {"a trailing half alone", u"\xDFD9"},
        {"the halves swapped", u"\xDFD9\xD83C"},
    };
    for (const auto& [name, text] : cases) {
        std::string narrow = "untouched";
        EXPECT_FALSE(utf16ToUtf8(text, narrow)) << name;
        EXPECT_EQ(narrow, "untouched") << name;
    }
}

}  // namespace
