// The wizard's word wrap (tokens, and lines measured with a real font; SDL2_ttf measures without
// a window) and its checkbox (geometry and clicks; without a text renderer no GL is touched).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "setup/setup_wizard.h"
#include "setup/wizard_widgets.h"

namespace {

using Lines = std::vector<std::string>;

TEST(WrapTokens, WordsCjkCharactersAndTheSpacesBeforeThem) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> tokens;  // text, spaceBefore
    };
    const Case cases[] = {
        {"one  two\nthree", {{"one", 0}, {"two", 1}, {"three", 1}}},
        {"  lead and trail  ", {{"lead", 1}, {"and", 1}, {"trail", 1}}},
        {"abc漢字 d", {{"abc", 0}, {"漢", 0}, {"字", 0}, {"d", 1}}},
        {"日本 語", {{"日", 0}, {"本", 0}, {"語", 1}}},
        {"한국어", {{"한", 0}, {"국", 0}, {"어", 0}}},
        {"ｶﾅ!", {{"ｶ", 0}, {"ﾅ", 0}, {"!", 0}}},                // half-width forms break too
        {"नमस्ते दुनिया", {{"नमस्ते", 0}, {"दुनिया", 1}}},  // Devanagari breaks only at spaces
        {"", {}},
        {" \n ", {}},
    };
    for (const Case& c : cases) {
        const std::vector<WrapToken> tokens = wrapTokens(c.text);
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].text, c.tokens[i].first) << c.text;
            EXPECT_EQ(tokens[i].spaceBefore, c.tokens[i].second) << c.text << " #" << i;
        }
    }
}

TEST(WrapTokens, ByteSequencesAreTakenByTheirLeadByteWithoutValidation) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, int>> tokens;
    };
    const Case cases[] = {
        // Cut short by the end: the remaining bytes form the character (U+01BC, not CJK).
        {"ab \xE6\xBC", {{"ab", 0}, {"\xE6\xBC", 1}}},
        // One byte left is a character of that byte's value.
        {"x \xC3", {{"x", 0}, {"\xC3", 1}}},
        // Following bytes are not checked: the space becomes part of U+6F20, a CJK character.
        {"\xE6\xBC x", {{"\xE6\xBC ", 0}, {"x", 0}}},
        // A stray continuation byte leads a four-byte sequence.
        {"c\x80" "d e f", {{"c\x80" "d e", 0}, {"f", 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<WrapToken> tokens = wrapTokens(c.text);
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].text, c.tokens[i].first) << c.text;
            EXPECT_EQ(tokens[i].spaceBefore, c.tokens[i].second) << c.text << " #" << i;
        }
    }
    EXPECT_TRUE(isWrapAnywhere(0x3042));   // hiragana
    EXPECT_TRUE(isWrapAnywhere(0x9FFF));
    EXPECT_FALSE(isWrapAnywhere(0xA000));  // Yi is not in the list
    EXPECT_FALSE(isWrapAnywhere(0x0E01));  // Thai breaks only at spaces
}

// Measures with the real fonts of a language.
struct WordWrap : ::testing::Test {
    TextRenderer text;
    UiContext ui;
    void SetUp() override {
        if (!initTextRenderer(text, nullptr)) GTEST_SKIP() << "no usable font";
        ui.textRenderer = &text;
    }
    void TearDown() override { shutdownTextRenderer(text); }
    int32_t width(const std::string& s) { return measureText(ui, s, 18, false); }
};

TEST_F(WordWrap, GreedyLinesAtSpaces) {
    // Room for two words: the run of two spaces counts as one.
    EXPECT_EQ(wrapTextLines(ui, "alpha beta  gamma", width("alpha beta"), 18), (Lines{"alpha beta", "gamma"}));
    // A newline is a space, not a break.
    EXPECT_EQ(wrapTextLines(ui, "first phrase\nsecond phrase", 10000, 18), (Lines{"first phrase second phrase"}));
    // A word wider than the line stands alone, unbroken; the words after it start a new line.
    EXPECT_EQ(wrapTextLines(ui, "a extraordinarily b c", width("a b"), 18), (Lines{"a", "extraordinarily", "b c"}));
    EXPECT_EQ(wrapTextLines(ui, "", 100, 18), Lines{});
    EXPECT_EQ(wrapTextLines(ui, "   \n  ", 100, 18), Lines{});
    // Zero width: every token on its own line.
    EXPECT_EQ(wrapTextLines(ui, "x y z", 0, 18), (Lines{"x", "y", "z"}));
}

TEST_F(WordWrap, CjkBreaksBetweenAnyTwoCharacters) {
    setTextLanguage(text, static_cast<uint8_t>(Language::japanese));
    // Letters followed directly by ideographs join without a space; the first ideograph stays on
    // the letters' line when it fits.
    EXPECT_EQ(wrapTextLines(ui, "abc漢字", 10000, 18), (Lines{"abc漢字"}));
    EXPECT_EQ(wrapTextLines(ui, "abc漢字", width("abc漢"), 18), (Lines{"abc漢", "字"}));

    const std::string run = "日本語のテキストを折り返します";
    const int32_t limit = width("日本語の");
    const Lines lines = wrapTextLines(ui, run, limit, 18);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(width(line), limit) << line;
        joined += line;
    }
    EXPECT_EQ(joined, run);  // no space added, nothing lost
    setTextLanguage(text, 0);
}

TEST_F(WordWrap, SpacesBetweenCjkAndLatinAreKeptOnlyWhereTheTextHadThem) {
    setTextLanguage(text, static_cast<uint8_t>(Language::chinese));
    EXPECT_EQ(wrapTextLines(ui, "安装 Vellmora 游戏", 10000, 18), (Lines{"安装 Vellmora 游戏"}));
    EXPECT_EQ(wrapTextLines(ui, "安装Vellmora游戏", 10000, 18), (Lines{"安装Vellmora游戏"}));
    setTextLanguage(text, 0);
}

TEST(WizardText, DrawWrappedLinesOfNothingDrawsNothingAndKeepsY) {
    UiContext ui;  // no text renderer: text measures zero and draws nothing
    beginUiFrame(ui, 960, 600, UiInput{});
    EXPECT_FLOAT_EQ(drawWrappedLines(ui, 10.0f, 42.5f, "", 300.0f, 18, 24.0f, SetupPalette::light), 42.5f);
    EXPECT_TRUE(ui.vertices.empty());
    // Without a renderer every word measures 0, so all of them share one line.
    EXPECT_FLOAT_EQ(drawWrappedLines(ui, 10.0f, 42.5f, "a b c", 300.0f, 18, 24.0f, SetupPalette::light), 66.5f);
}

bool hasQuad(const UiContext& ui, float x0, float y0, float x1, float y1, const Color& c) {
    for (size_t i = 0; i + 5 < ui.vertices.size(); i += 3) {  // triangles come in threes
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (size_t k = i; k < i + 6; ++k) {
            minX = std::min(minX, ui.vertices[k].x), maxX = std::max(maxX, ui.vertices[k].x);
            minY = std::min(minY, ui.vertices[k].y), maxY = std::max(maxY, ui.vertices[k].y);
        }
        const UiVertex& v = ui.vertices[i];
        if (std::abs(minX - x0) < 0.01f && std::abs(minY - y0) < 0.01f && std::abs(maxX - x1) < 0.01f &&
            std::abs(maxY - y1) < 0.01f && v.r == c.r && v.g == c.g && v.b == c.b && v.a == c.a) {
            return true;
        }
    }
    return false;
}

TEST(WizardCheckbox, BoxMarkInkAndClicks) {
    UiContext ui;
    const Rect rect{100.0f, 200.0f, 380.0f, 38.0f};
    const float scale = 1.5f;
    const float side = 14.0f * scale;
    const float bx = 100.0f + 14.0f * scale, by = 200.0f + (38.0f - side) / 2.0f;

    struct Case {
        bool ticked;
        bool primary;
        Color ink;
    };
    for (const Case& c : {Case{true, false, SetupPalette::light}, Case{true, true, SetupPalette::darkText},
                          Case{false, false, SetupPalette::light}}) {
        beginUiFrame(ui, 960, 600, UiInput{});
        EXPECT_FALSE(checkbox(ui, 6, rect, "Label", c.ticked, c.primary, 18, scale));
        const float inset = 3.0f * scale;
        EXPECT_EQ(hasQuad(ui, bx + inset, by + inset, bx + side - inset, by + side - inset, c.ink), c.ticked);
        // The outline's top strip in the same ink.
        EXPECT_TRUE(hasQuad(ui, bx, by, bx + side, by + 1.5f * scale, c.ink));
    }

    // Pressed inside, released inside: true once, on the release.
    UiInput in;
    in.pointerX = 300.0f;
    in.pointerY = 210.0f;
    in.down = in.pressed = 1;
    beginUiFrame(ui, 960, 600, in);
    EXPECT_FALSE(checkbox(ui, 6, rect, "Label", false, false, 18, 1.0f));
    in.pressed = 0;
    in.down = 0;
    in.released = 1;
    beginUiFrame(ui, 960, 600, in);
    EXPECT_TRUE(checkbox(ui, 6, rect, "Label", false, false, 18, 1.0f));
    in.released = 0;
    beginUiFrame(ui, 960, 600, in);
    EXPECT_FALSE(checkbox(ui, 6, rect, "Label", true, false, 18, 1.0f));

    // Released outside the box: no click.
    in.down = in.pressed = 1;
    beginUiFrame(ui, 960, 600, in);
    checkbox(ui, 6, rect, "Label", false, false, 18, 1.0f);
    in.down = in.pressed = 0;
    in.released = 1;
    in.pointerX = 700.0f;
    beginUiFrame(ui, 960, 600, in);
    EXPECT_FALSE(checkbox(ui, 6, rect, "Label", false, false, 18, 1.0f));
}

}  // namespace
