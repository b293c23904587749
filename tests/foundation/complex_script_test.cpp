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
    EXPECT_EQ(hex(utf8ToUtf32("a\xFF" "b")), hex({'a', 0xFFFD, 'b'}));
    // A lone continuation byte, a truncated three-byte sequence at the end, F8.
    EXPECT_EQ(hex(utf8ToUtf32("\x80")), hex({0xFFFD}));
    EXPECT_EQ(hex(utf8ToUtf32("x\xE4\xB8")), hex({'x', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(hex(utf8ToUtf32("\xF8\x80")), hex({0xFFFD, 0xFFFD}));
    // In arabic mode the replacement is neutral and the whole text is one right-to-left run.
    EXPECT_EQ(prepareComplexScript("\xFF", ScriptMode::arabic), "\xEF\xBF\xBD");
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
