// Arabic shaping and visual order, Devanagari vowel-sign reordering, UTF-8 decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/complex_script.h"
#include "foundation/localisation.h"

namespace {

using CodePoints = std::vector<uint32_t>;

CodePoints prepared(const CodePoints& logical, ScriptMode mode) {
    return utf8ToUtf32(prepareComplexScript(utf32ToUtf8(logical), mode));
}

std::string hex(const CodePoints& cps) {
    std::string out;
    char buf[16];
    for (uint32_t c : cps) {
        std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", c);
        out += buf;
    }
    return out;
}

struct ScriptCase {
    const char* name;
    ScriptMode mode;
    CodePoints logical;
    CodePoints visual;
};

class PrepareComplexScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PrepareComplexScript, GivesTheVisualSequence) {
    const ScriptCase& c = GetParam();
    EXPECT_EQ(hex(prepared(c.logical, c.mode)), hex(c.visual));
}

// beh, lam, alef, meem, seen and so on; visual order reads left to right as drawn.
const ScriptCase kScriptCases[] = {
    {"singleLetterIsolated", ScriptMode::arabic, {0x0628}, {0xFE8F}},
    {"lamAlefAlone", ScriptMode::arabic, {0x0644, 0x0627}, {0xFEFB}},
    {"lamAlefAfterBeh", ScriptMode::arabic, {0x0628, 0x0644, 0x0627}, {0xFEFC, 0xFE91}},
    {"lamAlefWithHamzaBelow", ScriptMode::arabic, {0x0644, 0x0625}, {0xFEF9}},
    {"lamAlefMaddaAfterBeh", ScriptMode::arabic, {0x0628, 0x0644, 0x0622}, {0xFEF6, 0xFE91}},
    // A mark between lam and alef prevents the ligature; it stays between them.
    // A lam that ends the text takes its own forms, never a ligature with what lies beyond it.
    {"loneLam", ScriptMode::arabic, {0x0644}, {0xFEDD}},
    // teh sheen ghain yeh lam: final lam after a medial yeh.
    {"wordEndingInLam", ScriptMode::arabic, {0x062A, 0x0634, 0x063A, 0x064A, 0x0644},
     {0xFEDE, 0xFEF4, 0xFED0, 0xFEB8, 0xFE97}},
    {"lamFathaAlef", ScriptMode::arabic, {0x0644, 0x064E, 0x0627}, {0xFE8E, 0x064E, 0xFEDF}},
    // beh-seen-meem: initial, medial, final.
    {"threeLetterWord", ScriptMode::arabic, {0x0628, 0x0633, 0x0645}, {0xFEE2, 0xFEB4, 0xFE91}},
    // dal joins only backwards: beh before it is initial, beh after it starts again.
    {"rightJoiningBreaksTheWord", ScriptMode::arabic, {0x0628, 0x062F, 0x0628}, {0xFE8F, 0xFEAA, 0xFE91}},
    // hamza joins nothing.
    {"hamzaIsolated", ScriptMode::arabic, {0x0628, 0x0621, 0x0628}, {0xFE8F, 0xFE80, 0xFE8F}},
    // Tatweel is outside the table: it never joins, so the letters around it stay apart.
    {"tatweelDoesNotJoin", ScriptMode::arabic, {0x0628, 0x0640, 0x0628}, {0xFE8F, 0x0640, 0xFE8F}},
    // Word, space, "25": the digits keep their order at the left end, then the space.
    {"digitsAfterWord", ScriptMode::arabic, {0x0628, 0x0633, 0x0020, 0x0032, 0x0035}, {0x0032, 0x0035, 0x0020, 0xFEB2, 0xFE91}},
    // "(" word ")": brackets become right-to-left and are mirrored.
    {"bracketsMirror", ScriptMode::arabic, {'(', 0x0628, 0x0633, ')'}, {'(', 0xFEB2, 0xFE91, ')'}},
    {"neutralsOnlyReverse", ScriptMode::arabic, {'%', ' ', '<'}, {'>', ' ', '%'}},
    // Latin between two Arabic words keeps its letters; the spaces around it go right to left.
    {"latinInsideArabic", ScriptMode::arabic, {0x0628, ' ', 'a', 'b', ' ', 0x0633},
     {0xFEB1, ' ', 'a', 'b', ' ', 0xFE8F}},
    // A format with the product name as the Arabic texts use it.
    {"latinThenArabic", ScriptMode::arabic, {'V', 'm', ' ', 0x0628}, {0xFE8F, ' ', 'V', 'm'}},
    // Bracket pairs take one direction together. Meem-lam-feh then " (1)": the pair, around
    // the number, stands at the left end as "(1)", not as "1))".
    {"numberInBracketsAfterWord", ScriptMode::arabic, {0x0645, 0x0644, 0x0641, ' ', '(', '1', ')'},
     {'(', '1', ')', ' ', 0xFED2, 0xFEE0, 0xFEE3}},
    {"numberInBracketsBeforeWord", ScriptMode::arabic, {'(', '1', ')', ' ', 0x0628, 0x0633},
     {0xFEB2, 0xFE91, ' ', '(', '1', ')'}},
    // After Latin text a pair holding Latin text stays with it, left to right, unmirrored.
    {"latinNameWithNumber", ScriptMode::arabic, {0x0628, ' ', 'a', ' ', '(', '1', ')'},
     {'a', ' ', '(', '1', ')', ' ', 0xFE8F}},
    // Nested: the outer pair holds Arabic, the inner one follows it; both come out as pairs.
    {"nestedBrackets", ScriptMode::arabic, {0x0628, ' ', '(', 0x0633, ' ', '(', '2', ')', ')'},
     {'(', '(', '2', ')', ' ', 0xFEB1, ')', ' ', 0xFE8F}},
    // Unmatched brackets keep the treatment of any other neutral; a stray ")" before a pair
    // does not take the pair's closing bracket from it.
    {"unclosedBracket", ScriptMode::arabic, {0x0628, ' ', '(', '1'}, {'1', ')', ' ', 0xFE8F}},
    {"unopenedBracket", ScriptMode::arabic, {0x0628, ' ', '1', ')'}, {'1', ')', ' ', 0xFE8F}},
    {"strayCloseThenPair", ScriptMode::arabic, {0x0628, ')', ' ', '(', '1', ')'},
     {'(', '1', ')', ' ', '(', 0xFE8F}},
    // A pair with nothing strong inside stays neutral and is still mirrored as a whole.
    {"emptyPair", ScriptMode::arabic, {0x0628, '(', ')'}, {'(', ')', 0xFE8F}},
    {"vowelSignAfterConsonant", ScriptMode::devanagari, {0x0915, 0x093F}, {0x093F, 0x0915}},
    {"vowelSignAfterNukta", ScriptMode::devanagari, {0x0915, 0x093C, 0x093F}, {0x093F, 0x0915, 0x093C}},
    {"vowelSignAtStartStays", ScriptMode::devanagari, {0x093F, 0x0915}, {0x093F, 0x0915}},
    // Conjunct ka-virama-ssa + i: the sign moves before the last consonant only.
    {"conjunctMovesLastConsonantOnly", ScriptMode::devanagari, {0x0915, 0x094D, 0x0937, 0x093F},
     {0x0915, 0x094D, 0x093F, 0x0937}},
    {"vowelSignAfterVowelStays", ScriptMode::devanagari, {0x0905, 0x093F}, {0x0905, 0x093F}},
    {"nuktaAfterNonConsonantStays", ScriptMode::devanagari, {0x0905, 0x093C, 0x093F}, {0x0905, 0x093C, 0x093F}},
    // Two words: each sign goes to its own consonant; nothing else moves.
    {"devanagariWords", ScriptMode::devanagari, {0x0915, 0x093F, ' ', 0x0932, 0x093F, 0x090F},
     {0x093F, 0x0915, ' ', 0x093F, 0x0932, 0x090F}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrepareComplexScript, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(ComplexScript, EveryArabicRowGivesTheSameResultWhateverWasPreparedBefore) {
    const int arabic = static_cast<int>(Language::arabic);
    std::vector<std::string> first;
    for (int row = 0; row < kTextCount; ++row) {
        first.push_back(prepareComplexScript(textTable[row][arabic], ScriptMode::arabic));
    }
    // Each row again after every other row, so the memory around its decoded text has held
    // other rows' letters (an alef beyond a final lam once made a ligature out of nothing).
    for (int row = 0; row < kTextCount; ++row) {
        for (int other = 0; other < kTextCount; ++other) {
            if (other != row) prepareComplexScript(textTable[other][arabic], ScriptMode::arabic);
        }
        EXPECT_EQ(prepareComplexScript(textTable[row][arabic], ScriptMode::arabic), first[row]) << "row " << row;
    }
}

TEST(ComplexScript, PlainModeIsAnExactCopyEvenOfInvalidBytes) {
    const std::string bad = "a\xFF\xC3" "b\xE4\xB8";
    EXPECT_EQ(prepareComplexScript(bad, ScriptMode::plain), bad);
    EXPECT_EQ(prepareComplexScript("", ScriptMode::arabic), "");
    EXPECT_EQ(prepareComplexScript("", ScriptMode::devanagari), "");
}

TEST(ComplexScript, MalformedBytesBecomeReplacementCharacters) {
    // A stray 0xFF between two ASCII letters, in both preparing modes.
    EXPECT_EQ(prepareComplexScript("a\xFF" "b", ScriptMode::devanagari), "a\xEF\xBF\xBD" "b");
    // In arabic mode the replacement is neutral and the whole text is one right-to-left run.
    EXPECT_EQ(prepareComplexScript("\xFF", ScriptMode::arabic), "\xEF\xBF\xBD");
    // A lead byte without its continuation does not swallow the letter after it.
    EXPECT_EQ(prepareComplexScript("\xC3" "A", ScriptMode::arabic), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(prepareComplexScript("\xC3" "A", ScriptMode::devanagari), "\xEF\xBF\xBD" "A");

    // Every byte that belongs to no well-formed sequence is one U+FFFD; decoding goes on at
    // the next byte.
    struct Case {
        const char* name;
        std::string bytes;
        CodePoints decoded;
    };
    const uint32_t R = 0xFFFD;
    const Case cases[] = {
        {"stray continuation", "\x80", {R}},
        {"two stray continuations", "\x80\xBF", {R, R}},
        {"lead then ASCII", "\xC3\x41", {R, 'A'}},
        {"three-byte lead then ASCII", "\xE2\x82\x41", {R, R, 'A'}},
        {"truncated at the end", "x\xE4\xB8", {'x', R, R}},
        {"four-byte cut short", "\xF0\x9F\x98" "A", {R, R, R, 'A'}},
        {"overlong NUL", "\xC0\x80", {R, R}},
        {"overlong two-byte", "\xC1\xBF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"high surrogate", "\xED\xA0\x80", {R, R, R}},
        {"low surrogate", "\xED\xBF\xBF", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"F8 and FF", "\xF8\x80\xFF", {R, R, R}},
        {"lead inside a sequence", "\xE4\xC3\xA9", {R, 0xE9}},
        // The edges of what is well-formed.
        {"U+0080", "\xC2\x80", {0x80}},
        {"U+07FF", "\xDF\xBF", {0x7FF}},
        {"U+0800", "\xE0\xA0\x80", {0x800}},
        {"U+D7FF", "\xED\x9F\xBF", {0xD7FF}},
        {"U+E000", "\xEE\x80\x80", {0xE000}},
        {"U+FFFF", "\xEF\xBF\xBF", {0xFFFF}},
        {"U+10000", "\xF0\x90\x80\x80", {0x10000}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(utf8ToUtf32(c.bytes)), hex(c.decoded)) << c.name;
}

TEST(ComplexScript, DecoderTakesExactlyTheShortestFormOfEveryScalarValue) {
    // Every scalar value written out one after another decodes back to itself...
    CodePoints all;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) all.push_back(c);
    }
    EXPECT_TRUE(utf8ToUtf32(utf32ToUtf8(all)) == all);
    // ...and of all two-byte inputs the only ones taken whole are those shortest forms: any
    // other gives one U+FFFD per byte that is not ASCII.
    for (uint32_t a = 0x80; a <= 0xFF; ++a) {
        for (uint32_t b = 0; b <= 0xFF; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            const CodePoints decoded = utf8ToUtf32(bytes);
            const bool wellFormed = a >= 0xC2 && a <= 0xDF && b >= 0x80 && b <= 0xBF;
            const CodePoints expected = wellFormed ? CodePoints{((a & 0x1F) << 6) | (b & 0x3F)}
                                        : b < 0x80 ? CodePoints{0xFFFD, b}
                                                   : CodePoints{0xFFFD, 0xFFFD};
            ASSERT_EQ(hex(decoded), hex(expected)) << std::hex << a << " " << b;
        }
    }
}

TEST(ComplexScript, ClusterBoundaries) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> cuts;
    };
    const Case cases[] = {
        {"empty", "", {0}},
        {"ASCII", "ab", {0, 1, 2}},
        {"two-byte letter", "\xC3\xA9x", {0, 2, 3}},
        {"four-byte letter", "\xF0\x9F\x98\x80x", {0, 4, 5}},
        {"combining accent", "e\xCC\x81x", {0, 3, 4}},
        {"malformed bytes stand alone", "\xC3" "A\xFF", {0, 1, 2, 3}},
        // lam alef beh: the ligature is one cluster.
        {"lam-alef", "\xD9\x84\xD8\xA7\xD8\xA8", {0, 4, 6}},
        // beh fatha seen: the mark stays with its letter.
        {"Arabic mark", "\xD8\xA8\xD9\x8E\xD8\xB3", {0, 4, 6}},
        // ka + vowel sign I, then ka virama ssa: both are one cluster each.
        {"Devanagari vowel sign", "\xE0\xA4\x95\xE0\xA4\xBF", {0, 6}},
        {"Devanagari conjunct", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", {0, 9}},
        // ka, then the avagraha, a letter among the signs: a cluster of its own.
        {"Devanagari avagraha", "\xE0\xA4\x95\xE0\xA4\xBD", {0, 3, 6}},
    };
    for (const Case& c : cases) EXPECT_EQ(clusterBoundaries(c.text), c.cuts) << c.name;
}

TEST(ComplexScript, Utf8RoundTripsEveryLength) {
    const CodePoints cps = {0x41, 0xE9, 0x0628, 0x4E2D, 0xFEFB, 0x1F600};
    const std::string utf8 = utf32ToUtf8(cps);
    EXPECT_EQ(utf8, "A\xC3\xA9\xD8\xA8\xE4\xB8\xAD\xEF\xBB\xBB\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8ToUtf32(utf8), cps);
}

TEST(ComplexScript, BidiClasses) {
    EXPECT_EQ(bidiClass('A'), BidiClass::leftToRight);
    EXPECT_EQ(bidiClass('z'), BidiClass::leftToRight);
    EXPECT_EQ(bidiClass('7'), BidiClass::leftToRight);
    EXPECT_EQ(bidiClass(0x00E9), BidiClass::leftToRight);
    EXPECT_EQ(bidiClass(0x024F), BidiClass::leftToRight);
    EXPECT_EQ(bidiClass(0x0250), BidiClass::neutral);
    EXPECT_EQ(bidiClass(0x0590), BidiClass::rightToLeft);
    EXPECT_EQ(bidiClass(0x0628), BidiClass::rightToLeft);
    EXPECT_EQ(bidiClass(0x064B), BidiClass::neutral);
    EXPECT_EQ(bidiClass(0x065F), BidiClass::neutral);
    EXPECT_EQ(bidiClass(0x0670), BidiClass::neutral);
    EXPECT_EQ(bidiClass(0x08FF), BidiClass::rightToLeft);
    EXPECT_EQ(bidiClass(0xFB50), BidiClass::rightToLeft);
    EXPECT_EQ(bidiClass(0xFEFF), BidiClass::rightToLeft);
    EXPECT_EQ(bidiClass(0x0915), BidiClass::neutral);
    EXPECT_EQ(bidiClass(' '), BidiClass::neutral);
    EXPECT_EQ(bidiClass('%'), BidiClass::neutral);
}

}  // namespace
