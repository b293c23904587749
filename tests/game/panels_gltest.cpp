// The panels' text routines with real fonts on a GL context: word wrapping, its limits and
// its splitting of words wider than the box.
#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One drawn text quad: its top-left corner and size.
struct TextQuad {
    float x, y, w, h;
};

// A line of text is drawn as one textured quad of two triangles, six vertices, of which 0 and 2
// are opposite corners. Commands with texture 0 carry no text and are passed over. The number of
// quads therefore equals the number of text lines.
std::vector<TextQuad> textQuads(const UiContext& ui) {
    std::vector<TextQuad> out;
    for (const UiDrawCommand& c : ui.commands) {
        if (c.texture == 0) continue;
        for (int32_t v = c.firstVertex; v + 5 < c.firstVertex + c.vertexCount + 1; v += 6) {
            const UiVertex& a = ui.vertices[static_cast<size_t>(v)];
            const UiVertex& b = ui.vertices[static_cast<size_t>(v) + 2];
            out.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
        }
    }
    return out;
}

class PanelsGl : public testing::Test {
protected:
    // The function table is saved before the context is created, because GoogleTest runs TearDown
    // even when an ASSERT here fails. The UI context is given a pointer to the text renderer, so
    // the renderer is set up first.
    void SetUp() override {
        saved = gl;
        ASSERT_TRUE(context.create(64, 64)) << context.error;
        ASSERT_TRUE(initTextRenderer(app.textRenderer, nullptr)) << "the machine's fonts are needed";
        std::string error;
        ASSERT_TRUE(initUiContext(app.uiContext, &app.textRenderer, &error)) << error;
        beginUiFrame(app.uiContext, 1280, 720, UiInput{});
    }
    // Resources go while the context still exists, since deleting GL objects needs a current one.
    void TearDown() override {
        app.releaseResources();
        context.destroy();
        gl = saved;
        setCurrentLanguage(0);
    }
    // Each call begins a new frame, which drops the previous batch, so the result holds this text
    // alone. It is a copy and stays valid across later calls.
    std::vector<TextQuad> wrap(const Rect& box, const std::string& text, int32_t size, float spacing) {
        beginUiFrame(app.uiContext, 1280, 720, UiInput{});
        drawWrappedTextInRect(app, box, text, size, colorText, spacing);
        return textQuads(app.uiContext);
    }
    GlFunctionTable saved;
    testing_support::GlTestContext context;
    App app;
};

TEST_F(PanelsGl, WrapsAtWordsWithinTheBoxWidthLineByLine) {
    const std::string text = "Paint zones next to the street. Homes, shops and offices grow there once they have power.";
    const Rect box{50, 100, 220, 400};
    const int32_t lineHeight = textLineHeight(app.uiContext, 18, false);
    const std::vector<TextQuad> lines = wrap(box, text, 18, 1.5f);
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i].x, 50);
        EXPECT_FLOAT_EQ(lines[i].y, 100 + static_cast<float>(i) * (static_cast<float>(lineHeight) + 3));
        EXPECT_LE(lines[i].w, 220);
    }
    // Nothing was lost: the whole text on one very wide line is as wide as all lines together
    // give or take the spaces at the breaks.
    const std::vector<TextQuad> one = wrap(Rect{0, 0, 5000, 100}, text, 18, 0);
    ASSERT_EQ(one.size(), 1u);
    float sum = 0;
    for (const TextQuad& q : lines) sum += q.w;
    // The breaks swallow spaces, so the sum falls a little short; 10 pixels a line allows for
    // that.
    EXPECT_NEAR(sum, one[0].w, 10.0f * static_cast<float>(lines.size()));
}

TEST_F(PanelsGl, TheBoxHeightEndsTheTextAndAnEmptyTextDrawsNothing) {
    const int32_t lineHeight = textLineHeight(app.uiContext, 16, false);
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    // Room for exactly two lines with no spacing: the stop line is the bottom + 0.5.
    const Rect box{0, 0, 60, 2.0f * static_cast<float>(lineHeight)};
    const std::vector<TextQuad> lines = wrap(box, text, 16, 0);
    EXPECT_EQ(lines.size(), 2u);
    for (const TextQuad& q : lines) EXPECT_LE(q.y + static_cast<float>(lineHeight), box.h + 0.5f);
    EXPECT_TRUE(wrap(box, "", 16, 0).empty());
    EXPECT_TRUE(wrap(box, "     ", 16, 0).empty()) << "spaces never start a line";
}

TEST_F(PanelsGl, AWordWiderThanTheBoxIsSplitAtCharacters) {
    // The ä takes two bytes in UTF-8, so a split that counted bytes could cut a character in half.
    const std::string word = "Donaudampfschifffahrtsgesellschaftskapitän";
    const std::vector<TextQuad> lines = wrap(Rect{0, 0, 80, 1000}, word, 18, 0);
    ASSERT_GE(lines.size(), 3u);
    for (const TextQuad& q : lines) EXPECT_LE(q.w, 80);
    // A box one line high keeps only the first piece.
    const int32_t lineHeight = textLineHeight(app.uiContext, 18, false);
    EXPECT_EQ(wrap(Rect{0, 0, 80, static_cast<float>(lineHeight)}, word, 18, 0).size(), 1u);
    // A word that fits on a fresh line moves down whole instead of being split.
    const float longWidth = static_cast<float>(measureText(app.uiContext, "abcdefghij", 18, false));
    // The box is one pixel wider than the long word, so that word fits by itself but not behind
    // "ab ". A second line as wide as the whole word shows that it was not cut.
    const std::vector<TextQuad> moved = wrap(Rect{0, 0, longWidth + 1, 1000}, "ab abcdefghij", 18, 0);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_FLOAT_EQ(moved[1].w, longWidth);
}

TEST_F(PanelsGl, ArabicAndHindiWrapInsideTheBox) {
    for (Language language : {Language::arabic, Language::hindi}) {
        // tr follows the current language and the renderer has a setting of its own, so both are
        // switched. TearDown resets only the first; the renderer belongs to this test's app.
        setCurrentLanguage(static_cast<uint8_t>(language));
        setTextLanguage(app.textRenderer, static_cast<uint8_t>(language));
        const std::vector<TextQuad> lines = wrap(Rect{10, 10, 200, 600}, tr(TextId::tutorialZones), 18, 1);
        ASSERT_GE(lines.size(), 2u) << static_cast<int>(language);
        for (const TextQuad& q : lines) EXPECT_LE(q.w, 200) << static_cast<int>(language);
    }
}

TEST_F(PanelsGl, InfoRowPutsTheValueRightAlignedAtTheRowEnd) {
    beginUiFrame(app.uiContext, 1280, 720, UiInput{});
    float y = 100;
    // y is passed by reference and moves on by one row, 100 to 124 at scale 1, so that rows can be
    // stacked. The value ends at x plus the row width, 20 + 250 = 270, whatever its length.
    drawInfoRow(app, 20, y, 250, 1, "Money", "150,000", colorAccent);
    EXPECT_FLOAT_EQ(y, 124);
    const std::vector<TextQuad> quads = textQuads(app.uiContext);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].x, 20);
    EXPECT_FLOAT_EQ(quads[0].y, 100);
    EXPECT_FLOAT_EQ(quads[1].x + quads[1].w, 270);
    EXPECT_FLOAT_EQ(quads[1].w, static_cast<float>(measureText(app.uiContext, "150,000", 15, false)));
}

}  // namespace
