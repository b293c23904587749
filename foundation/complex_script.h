// Turns a text in logical order into one that SDL2_ttf can draw as it comes: Arabic letters in
// their contextual presentation forms in right-to-left visual order, and the Devanagari vowel
// sign I moved in front of its consonant. SDL2_ttf keeps its default direction and script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a language's texts are prepared before they are measured or drawn.
enum class ScriptMode : uint8_t {
    plain = 0,       // languages 0 to 11: unchanged
    arabic = 1,      // language 12: shaping and right-to-left order
    devanagari = 2,  // language 13: vowel-sign reordering
};

enum class BidiClass : uint8_t { leftToRight = 0, rightToLeft = 1, neutral = 2 };

// Plain mode returns an exact copy; the other modes decode (malformed bytes become U+FFFD),
// transform and encode again. Pure, no state.
std::string prepareComplexScript(std::string_view text, ScriptMode mode);

BidiClass bidiClass(int32_t codePoint);

std::string utf32ToUtf8(const std::vector<uint32_t>& codePoints);

// The decoder the arabic and devanagari modes use, exposed for tests and for the audit. Only
// well-formed sequences give code points; every other byte (a lead byte without its
// continuation bytes, a stray continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, C0, C1, F5 to FF) becomes one U+FFFD, and decoding goes on at the next byte.
std::vector<uint32_t> utf8ToUtf32(std::string_view text);

// The byte offsets at which the text may be cut, ascending, 0 and the text's size included:
// never inside a UTF-8 sequence, before a combining mark, between a lam and the alef of its
// ligature, or after a Devanagari virama. A byte that decodes to U+FFFD stands on its own.
std::vector<size_t> clusterBoundaries(std::string_view text);

// True for a letter of the Arabic shaping table (the letters that get contextual forms).
bool isShapedArabicLetter(uint32_t codePoint);
