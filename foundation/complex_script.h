// Turns a text in logical order into one that SDL2_ttf can draw as it comes: Arabic letters in
// their contextual presentation forms in right-to-left visual order, and the Devanagari vowel
// sign I moved in front of its consonant. SDL2_ttf keeps its default direction and script.
#pragma once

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

// The decoder the arabic and devanagari modes use, exposed for tests and for the audit.
std::vector<uint32_t> utf8ToUtf32(std::string_view text);

// True for a letter of the Arabic shaping table (the letters that get contextual forms).
bool isShapedArabicLetter(uint32_t codePoint);
