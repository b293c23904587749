// A real 2D frame on a GL 3.3 context: shapes, text and the logo read back from the back
// buffer, the state the flush leaves, and its draw calls.
#include "foundation/gl.h"
#include "foundation/logo.h"
#include "foundation/text_renderer.h"
#include "foundation/ui_renderer.h"
#include "foundation/widgets.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The same size goes to the context, the viewport and beginUiFrame, so one UI unit is one pixel
// and rect coordinates can be used directly when reading pixels back.
constexpr int kWidth = 512;
constexpr int kHeight = 320;

using DrawArraysFn = decltype(GlFunctionTable::glDrawArrays);
// Kept at namespace scope because a GL entry point is a plain function pointer and cannot carry
// fixture state.
DrawArraysFn realDrawArrays = nullptr;
int drawCalls = 0;
// Stands in for the table's glDrawArrays. It must keep GLAPIENTRY so the calling convention
// matches, and it forwards each call so the pixels still arrive.
void GLAPIENTRY countingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++drawCalls;
    realDrawArrays(mode, first, count);
}

// Queries the tests need beyond the programs' own entry points.
using IsEnabledFn = GLboolean(GLAPIENTRY*)(GLenum);
using GetIntegervFn = void(GLAPIENTRY*)(GLenum, GLint*);
using IsTextureFn = GLboolean(GLAPIENTRY*)(GLuint);

struct Rgba {
    int r, g, b, a;
};

class UiFrameGl : public testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so the fixture's members
    // start at null or zero and cleanup can follow a partial setup.
    void SetUp() override {
        ASSERT_TRUE(context.create(kWidth, kHeight)) << context.error;
        // Stored rather than asserted: without a usable font the shape and logo checks still run,
        // and only the text parts are skipped.
        hasFonts = initTextRenderer(text, nullptr);
        std::string error;
        ASSERT_TRUE(initUiContext(ui, &text, &error)) << error;
        EXPECT_NE(ui.vao, 0u);
        EXPECT_NE(ui.vbo, 0u);
        logo = createLogoTexture(256, &logoW, &logoH);
        // Hooked in after the UI and logo are created, so the count covers only what a test draws.
        // The counter outlives a fixture and must be reset for each test.
        realDrawArrays = gl.glDrawArrays;
        gl.glDrawArrays = &countingDrawArrays;
        drawCalls = 0;
        // Looked up here because SDL needs a current context to resolve GL functions.
        isEnabled = reinterpret_cast<IsEnabledFn>(SDL_GL_GetProcAddress("glIsEnabled"));
        getIntegerv = reinterpret_cast<GetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
        isTexture = reinterpret_cast<IsTextureFn>(SDL_GL_GetProcAddress("glIsTexture"));
        ASSERT_TRUE(isEnabled && getIntegerv && isTexture);
        gl.glViewport(0, 0, kWidth, kHeight);
        // Opaque black is the base for the expected colours: white at alpha 0.5 over it gives
        // about 128.
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL objects are deleted while their context still exists, and the function table is cleared
    // last because those deletions go through it.
    void TearDown() override {
        if (realDrawArrays) gl.glDrawArrays = realDrawArrays;
        if (logo != 0) gl.glDeleteTextures(1, &logo);
        destroyUiContext(ui);
        shutdownTextRenderer(text);
        context.destroy();
        gl = GlFunctionTable{};
    }
    // y counted from the top, like the UI.
    Rgba pixel(int x, int y) {
        unsigned char p[4] = {};
        // GL counts rows from the bottom, so y = 0 reads row 319 of 320.
        gl.glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    // Alpha is not compared; the tolerance absorbs rounding in blending and in the 8-bit back
    // buffer.
    void expectPixel(int x, int y, int r, int g, int b, int tolerance = 2) {
        const Rgba p = pixel(x, y);
        EXPECT_NEAR(p.r, r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.g, g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.b, b, tolerance) << "at " << x << "," << y;
    }
    // Pixels with any red above 100 in [x0, x1) x [y0, y1).
    int brightPixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += pixel(x, y).r > 100;
        }
        return n;
    }

    testing_support::GlTestContext context;
    TextRenderer text;
    bool hasFonts = false;
    UiContext ui;
    uint32_t logo = 0;
    int32_t logoW = 0, logoH = 0;
    IsEnabledFn isEnabled = nullptr;
    GetIntegervFn getIntegerv = nullptr;
    IsTextureFn isTexture = nullptr;
};

TEST_F(UiFrameGl, ShapesTextAndLogoLandWhereTheyWereDrawn) {
    ASSERT_EQ(logoW, 256);
    ASSERT_EQ(logoH, 256);
    beginUiFrame(ui, kWidth, kHeight, UiInput{});
    fillRect(ui, Rect{10, 10, 60, 40}, Color{1, 0, 0, 1});
    fillRoundedRect(ui, Rect{10, 70, 80, 60}, 20, Color{0, 1, 0, 1});
    fillRect(ui, Rect{100, 10, 40, 40}, Color{1, 1, 1, 0.5f});
    float textW = 0;
    if (hasFonts) textW = drawText(ui, 20, 150, "Vellmora", 32, Color{1, 1, 1, 1}, alignLeft, true);
    drawImage(ui, Rect{240, 20, 256, 256}, logo, Color{1, 1, 1, 1});
    flushUi(ui);
    EXPECT_EQ(drawCalls, hasFonts ? 3 : 2);  // solid shapes, text, logo

    expectPixel(40, 30, 255, 0, 0);
    // Row 289 is the mirror image of row 30, so an upside-down frame would show the red rect here.
    expectPixel(40, kHeight - 31, 0, 0, 0);  // y grows downwards
    expectPixel(50, 100, 0, 255, 0);
    expectPixel(12, 100, 0, 255, 0);         // left strip of the rounded rect
    // The corner's circle is centred at (30, 90) with radius 20. This pixel's centre is about 26
    // away, so it stays black; (88, 128) is the same case at the opposite corner.
    expectPixel(11, 71, 0, 0, 0);            // outside its rounded corner
    expectPixel(88, 128, 0, 0, 0);
    expectPixel(120, 30, 128, 128, 128, 3);  // half-transparent white over black

    // The logo at 1:1: pure sky at its top centre, the spire, a transparent corner.
    expectPixel(240 + 128, 20 + 0, 13, 18, 43);
    expectPixel(240 + 129, 20 + 90, 204, 214, 235);
    expectPixel(240, 20, 0, 0, 0);
    expectPixel(240 + 255, 20 + 255, 0, 0, 0);

    if (hasFonts) {
        ASSERT_GT(textW, 60.0f);
        const int x1 = 20 + static_cast<int>(textW);
        EXPECT_GT(brightPixels(20, 150, x1, 190), 100);
        // No ink may spill past the returned width. The strip has to stay left of the logo, which
        // starts at x = 240 and covers these rows.
        EXPECT_EQ(brightPixels(x1 + 2, 145, x1 + 30, 190), 0);
    }

    // The state the flush leaves.
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(isEnabled(GL_CULL_FACE));
    EXPECT_FALSE(isEnabled(GL_SCISSOR_TEST));
    // Starts at -1 so that a query which writes nothing cannot match the program.
    GLint value = -1;
    getIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), ui.program);
    getIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    getIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(UiFrameGl, EmptyFrameMakesNoDrawCall) {
    gl.glEnable(GL_DEPTH_TEST);  // a state the flush would change if it did anything
    beginUiFrame(ui, kWidth, kHeight, UiInput{});
    flushUi(ui);
    EXPECT_EQ(drawCalls, 0);
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    gl.glDisable(GL_DEPTH_TEST);
}

TEST_F(UiFrameGl, TextRetiredByACacheClearStillDrawsThenIsDeleted) {
    if (!hasFonts) GTEST_SKIP() << "no usable font";
    beginUiFrame(ui, kWidth, kHeight, UiInput{});
    const float w = drawText(ui, 20, 20, "Queued", 28, Color{1, 1, 1, 1}, alignLeft, false);
    ASSERT_GT(w, 0.0f);
    // Saved now, because the next drawText adds its own command at the back.
    const uint32_t queued = ui.commands.back().texture;
    clearTextCache(text);  // as a miss beyond the cache's bound would, later in the frame
    drawText(ui, 20, 80, "Next", 28, Color{1, 1, 1, 1}, alignLeft, false);
    // The queued texture is still alive, so GL cannot hand its name out again for the new text.
    EXPECT_NE(ui.commands.back().texture, queued);
    EXPECT_TRUE(isTexture(queued));
    flushUi(ui);
    // Bright pixels show that the retired texture kept its content until it was drawn; the region
    // ends above the second text at y = 80.
    EXPECT_GT(brightPixels(20, 20, 20 + static_cast<int>(w), 56), 50);
    EXPECT_FALSE(isTexture(queued));
    EXPECT_TRUE(text.retiredTextures.empty());
}

TEST_F(UiFrameGl, TextPlacementByAlignAndRect) {
    if (!hasFonts) GTEST_SKIP() << "no usable font";
    const Color white{1, 1, 1, 1};
    beginUiFrame(ui, kWidth, kHeight, UiInput{});
    const float w = drawText(ui, 300, 40, "Hello", 20, white, alignRight, false);
    ASSERT_GT(w, 0.0f);
    EXPECT_EQ(w, static_cast<float>(measureText(ui, "Hello", 20, false)));
    // A text quad is the last six vertices: the first is top left, and the third lies on the right
    // edge.
    EXPECT_FLOAT_EQ(ui.vertices[ui.vertices.size() - 6].x, 300 - w);  // left edge
    EXPECT_FLOAT_EQ(ui.vertices[ui.vertices.size() - 6].y, 40);       // top
    EXPECT_FLOAT_EQ(ui.vertices[ui.vertices.size() - 4].x, 300);      // right edge
    for (size_t i = ui.vertices.size() - 6; i < ui.vertices.size(); ++i) {
        EXPECT_EQ(ui.vertices[i].r, 1.0f);  // white tint: the color is in the texture
        EXPECT_EQ(ui.vertices[i].a, 1.0f);
    }

    const float lineHeight = static_cast<float>(textLineHeight(ui, 20, false));
    drawTextInRect(ui, Rect{0, 100, 200, 40}, "Hello", 20, white, alignCenter, 8, false);
    // This refers into ui.vertices, so it is read before the next draw, which may move the
    // storage.
    const UiVertex& topLeft = ui.vertices[ui.vertices.size() - 6];
    EXPECT_FLOAT_EQ(topLeft.y, 100 + 20 - lineHeight * 0.5f);
    // Centring ignores the padding of 8; left and right alignment apply it, giving 0 + 8 = 8 and
    // 200 - 8 = 192.
    EXPECT_FLOAT_EQ(topLeft.x, 100 - w * 0.5f);
    drawTextInRect(ui, Rect{0, 100, 200, 40}, "Hello", 20, white, alignLeft, 8, false);
    EXPECT_FLOAT_EQ(ui.vertices[ui.vertices.size() - 6].x, 8);
    drawTextInRect(ui, Rect{0, 100, 200, 40}, "Hello", 20, white, alignRight, 8, false);
    EXPECT_FLOAT_EQ(ui.vertices[ui.vertices.size() - 4].x, 192);

    // A button's label is shrunk to fit 16 pixels inside its width, and centred.
    const std::string label = "Continue the city";
    button(ui, 7, Rect{0, 200, 100, 40}, label, true, true, 18, false);
    // The label is queued after the button's background, so it is the last command; its non-zero
    // texture confirms that it is text.
    const UiDrawCommand& labelCommand = ui.commands.back();
    ASSERT_NE(labelCommand.texture, 0u);
    const UiVertex& a = ui.vertices[labelCommand.firstVertex];
    const UiVertex& b = ui.vertices[labelCommand.firstVertex + 1];
    // 84 is the button width of 100 less 16. The first two vertices span the top edge, so their
    // distance is the text width and their midpoint must be 50.
    const int32_t size = fitTextSize(ui, label, 18, 84.0f, false);
    EXPECT_LT(size, 18);
    EXPECT_FLOAT_EQ(b.x - a.x, static_cast<float>(measureText(ui, label, size, false)));
    EXPECT_FLOAT_EQ((a.x + b.x) * 0.5f, 50.0f);
    flushUi(ui);
}

TEST_F(UiFrameGl, SmallLogoTextureIsSixteenPixels) {
    int32_t w = 0, h = 0;
    // A request for 8 yields 16, so callers should rely on the returned size. The caller owns the
    // texture and deletes it.
    uint32_t t = createLogoTexture(8, &w, &h);
    EXPECT_NE(t, 0u);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_TRUE(isTexture(t));
    gl.glDeleteTextures(1, &t);
    t = createLogoTexture(64, nullptr, nullptr);  // out pointers are optional
    EXPECT_NE(t, 0u);
    gl.glDeleteTextures(1, &t);
}

}  // namespace
