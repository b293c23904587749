// The 2D batch as CPU data: commands, vertices and the geometry they cover, and flushUi's GL
// calls through a recording table.
#include "foundation/gl.h"
#include "foundation/text_renderer.h"
#include "foundation/ui_renderer.h"
#include "foundation/widgets.h"
#include "tests/foundation/ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ui_test::coverage;

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The context never meets GL: its program, VAO and buffer ids stay unset, and the shape calls only
// append to ui.vertices and ui.commands. Tests built on it can therefore run without a window, as
// long as they do not call flushUi.
UiContext frame(int w = 800, int h = 600) {
    UiContext ui;
    beginUiFrame(ui, w, h, UiInput{});
    return ui;
}

struct CommandCase {
    uint32_t texture;
    int32_t first;
    int32_t count;
};

// The size check has to come first and be fatal, because the loop indexes ui.commands by the
// expected count. ASSERT leaves only this helper, so the calling test carries on after a mismatch.
void expectCommands(const UiContext& ui, const std::vector<CommandCase>& want) {
    ASSERT_EQ(ui.commands.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ui.commands[i].texture, want[i].texture) << "command " << i;
        EXPECT_EQ(ui.commands[i].firstVertex, want[i].first) << "command " << i;
        EXPECT_EQ(ui.commands[i].vertexCount, want[i].count) << "command " << i;
    }
}

// A solid shape is recorded under texture 0, so the two leading rects merge into vertices 0 to 11,
// the image takes 12 to 17, and the last rect opens a new command at 18. It cannot join the first
// command, since that would change the drawing order.
TEST(UiBatch, OneCommandPerRunOfTheSameTextureInCallOrder) {
    UiContext ui = frame();
    fillRect(ui, Rect{0, 0, 10, 10}, kRed);
    fillRect(ui, Rect{20, 0, 10, 10}, kBlue);
    drawImage(ui, Rect{0, 20, 16, 16}, 7, Color{1, 1, 1, 1});
    fillRect(ui, Rect{0, 40, 10, 10}, kRed);
    expectCommands(ui, {{0, 0, 12}, {7, 12, 6}, {0, 18, 6}});
    EXPECT_EQ(ui.vertices.size(), 24u);

    // Same texture twice in a row shares a command; a solid shape in between splits it.
    drawImage(ui, Rect{0, 0, 4, 4}, 9, kRed);
    drawImage(ui, Rect{0, 0, 4, 4}, 9, kRed);
    // A triangle adds only three vertices, 36 to 38, so the next image starts at 39. First
    // vertices are running totals and need not be multiples of six.
    fillTriangle(ui, 0, 0, 1, 0, 0, 1, kRed);
    drawImage(ui, Rect{0, 0, 4, 4}, 9, kRed);
    expectCommands(ui, {{0, 0, 12}, {7, 12, 6}, {0, 18, 6}, {9, 24, 12}, {0, 36, 3}, {9, 39, 6}});
}

TEST(UiBatch, QuadCornersAndTextureCoordinates) {
    UiContext ui = frame();
    // The arguments are two opposite corners, (1, 2) and (11, 22), followed by their texture
    // coordinates, not a position with a width and height.
    pushUiQuad(ui, 1, 2, 11, 22, 0.25f, 0.5f, 0.75f, 1.0f, Color{0.1f, 0.2f, 0.3f, 0.4f}, 3);
    ASSERT_EQ(ui.vertices.size(), 6u);
    // Both triangles share the diagonal from the first corner to the opposite one. Other tests
    // rely on this order: index 0 is the top-left corner and index 2 the bottom-right. Exact
    // comparison works because the values are passed through without arithmetic.
    const float want[6][4] = {{1, 2, 0.25f, 0.5f},  {11, 2, 0.75f, 0.5f},  {11, 22, 0.75f, 1.0f},
                              {1, 2, 0.25f, 0.5f},  {11, 22, 0.75f, 1.0f}, {1, 22, 0.25f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        const UiVertex& v = ui.vertices[i];
        EXPECT_EQ(v.x, want[i][0]);
        EXPECT_EQ(v.y, want[i][1]);
        EXPECT_EQ(v.u, want[i][2]);
        EXPECT_EQ(v.v, want[i][3]);
        EXPECT_TRUE(ui_test::sameColor(v, Color{0.1f, 0.2f, 0.3f, 0.4f}));
    }
}

TEST(UiBatch, BeginFrameEmptiesListsKeepsCapacityAndClampsSize) {
    UiContext ui = frame();
    // Fifty rects make 300 vertices, enough to grow the vector, so the capacity compared below is
    // one that a reallocation or a fresh vector would lose.
    for (int i = 0; i < 50; ++i) fillRect(ui, Rect{0, 0, 5, 5}, kRed);
    const size_t capacity = ui.vertices.capacity();
    // Zero and negative sizes both become 1, each dimension on its own, so code that uses the
    // screen size never meets zero or less.
    beginUiFrame(ui, 0, -3, UiInput{});
    EXPECT_TRUE(ui.vertices.empty());
    EXPECT_TRUE(ui.commands.empty());
    EXPECT_EQ(ui.vertices.capacity(), capacity);
    EXPECT_EQ(ui.screenWidth, 1);
    EXPECT_EQ(ui.screenHeight, 1);
    beginUiFrame(ui, 1280, 720, UiInput{3, 4, 1, 0, 0});
    EXPECT_EQ(ui.screenWidth, 1280);
    EXPECT_EQ(ui.screenHeight, 720);
    EXPECT_EQ(ui.input.pointerX, 3);
    EXPECT_EQ(ui.input.down, 1);
}

// Each case uses a new context, so no earlier frame had a release. The id is kept when down or
// released is set and cleared otherwise. What a release in the previous frame changes is covered
// by the button tests.
TEST(UiBatch, HeldPressSurvivesBeginFrameOnlyWhileHeldOrBeingReleased) {
    struct Case {
        uint8_t down, pressed, released;
        uint32_t want;
    };
    const Case cases[] = {
        {1, 0, 0, 42},  // still held
        {0, 0, 1, 42},  // released this frame: the holding button decides
        {1, 1, 1, 42},  // released and pressed again within the frame
        {0, 0, 0, 0},   // neither: the press is gone
        {0, 1, 1, 42},  // a click within one frame
    };
    for (const Case& c : cases) {
        UiContext ui;
        // Set before beginUiFrame, this stands for a button that took the press in an earlier
        // frame.
        ui.activeId = 42;
        beginUiFrame(ui, 100, 100, UiInput{0, 0, c.down, c.pressed, c.released});
        // The casts make the flags print as numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(ui.activeId, c.want) << int(c.down) << int(c.pressed) << int(c.released);
    }
}

// All calls share one batch and are judged together at the end, so one stray vertex from any of
// them fails the test without telling which call made it.
TEST(UiShapes, DegenerateSizesDrawNothing) {
    UiContext ui = frame();
    fillRect(ui, Rect{0, 0, 0, 10}, kRed);
    fillRect(ui, Rect{0, 0, 10, -1}, kRed);
    strokeRect(ui, Rect{0, 0, 10, 0}, 2, kRed);   // no strips sticking out of an empty box
    strokeRect(ui, Rect{0, 0, -5, 10}, 2, kRed);
    strokeRect(ui, Rect{0, 0, 10, 10}, 0, kRed);
    strokeRect(ui, Rect{0, 0, 10, 10}, -1, kRed);
    fillRectGradient(ui, Rect{0, 0, 10, 0}, kRed, kBlue);
    fillRoundedRect(ui, Rect{0, 0, 0, 10}, 3, kRed);
    fillRoundedRect(ui, Rect{0, 0, 10, -2}, 3, kRed);
    // The argument before the color is the number of segments; zero and negative counts must give
    // an empty fan.
    fillArc(ui, 5, 5, 4, 0, 3, 0, kRed);
    fillArc(ui, 5, 5, 4, 0, 3, -2, kRed);
    // The ends are 0.0005 apart, so a nearly zero length must be refused too, not just identical
    // end points.
    drawLine(ui, 1, 1, 1.0005f, 1, 2, kRed);
    drawLine(ui, 0, 0, 10, 0, -2, kRed);
    // Texture 0 marks solid shapes in the command list, so an image without a texture is dropped
    // instead of turning into a solid quad.
    drawImage(ui, Rect{0, 0, 10, 10}, 0, kRed);
    progressBar(ui, Rect{0, 0, 0, 0}, 0.5f, kRed, kBlue);
    EXPECT_TRUE(ui.vertices.empty());
    EXPECT_TRUE(ui.commands.empty());
}

TEST(UiShapes, StrokeRectCoversTheBorderAndCornersTwice) {
    UiContext ui = frame();
    // The border is four strips of six vertices, drawn inside the rect. Horizontal and vertical
    // strips both run the full length, so they overlap in the corners, and a translucent color
    // like this one is blended twice there.
    strokeRect(ui, Rect{10, 20, 100, 50}, 2, Color{0, 0, 0, 0.5f});
    EXPECT_EQ(ui.vertices.size(), 24u);
    // The corner square runs from (10, 20) to (12, 22), and this is its middle. It lies in the top
    // and the left strip but on the diagonal of neither, which matters because a point on an edge
    // counts as uncovered.
    EXPECT_EQ(coverage(ui, 11, 21), 2);    // top-left corner square
    EXPECT_EQ(coverage(ui, 109, 69), 2);   // bottom-right corner square
    EXPECT_EQ(coverage(ui, 60.3f, 20.5f), 1);    // top strip
    EXPECT_EQ(coverage(ui, 60.3f, 69.5f), 1);    // bottom strip
    EXPECT_EQ(coverage(ui, 10.5f, 45.3f), 1);    // left strip
    EXPECT_EQ(coverage(ui, 109.5f, 45.3f), 1);   // right strip
    EXPECT_EQ(coverage(ui, 60, 45), 0);    // inside
    EXPECT_EQ(coverage(ui, 9.5f, 45), 0);  // outside
}

TEST(UiShapes, RoundedRectWithRadiusBeyondTheBoxIsLimitedAndNeverOverlaps) {
    UiContext ui = frame();
    // A radius of 100 is cut to half the shorter side, 20 / 2 = 10. At that radius the straight
    // part of the left and right sides has no height left.
    fillRoundedRect(ui, Rect{0, 0, 40, 20}, 100, kRed);
    // r = 10: a 20-wide centre strip, no side strips, four fans of 6 triangles.
    EXPECT_EQ(ui.vertices.size(), 6u + 4u * 6u * 3u);
    expectCommands(ui, {{0, 0, 78}});
    // The first quad is the centre strip from (10, 0) to (30, 20).
    EXPECT_EQ(ui.vertices[0].x, 10);
    EXPECT_EQ(ui.vertices[0].y, 0);
    // Index 2 is the corner opposite index 0 in the vertex order of a quad.
    EXPECT_EQ(ui.vertices[2].x, 30);
    EXPECT_EQ(ui.vertices[2].y, 20);
    // Every point is covered at most once: translucent colors stay even.
    for (float y = 0.25f; y < 20; y += 0.5f) {
        // At most one, not exactly one, because some grid points fall on shared edges: (20.25,
        // 10.25) lies on the diagonal of the centre strip and counts zero. That is why the centre
        // is checked again below with a point off the diagonal.
        for (float x = 0.25f; x < 40; x += 0.5f) ASSERT_LE(coverage(ui, x, y), 1) << x << "," << y;
    }
    EXPECT_EQ(coverage(ui, 20.3f, 10.1f), 1);
    EXPECT_EQ(coverage(ui, 5.1f, 10.2f), 1);  // left semicircle
    // The corner's arc is centred on (10, 10), about 13.3 away from this point and so beyond the
    // radius of 10.
    EXPECT_EQ(coverage(ui, 0.6f, 0.6f), 0);   // cut-off corner
    EXPECT_EQ(coverage(ui, 39.4f, 19.4f), 0);
}

TEST(UiShapes, RoundedRectWithSideStripsCoversItsBoxOnceExceptCorners) {
    UiContext ui = frame();
    fillRoundedRect(ui, Rect{100, 50, 80, 40}, 6, kRed);
    // Three quads make 18 vertices: the centre strip and one strip on each side. The four corner
    // fans of six triangles add 4 * 6 * 3 = 72.
    EXPECT_EQ(ui.vertices.size(), 18u + 72u);
    for (float y = 50.25f; y < 90; y += 1.0f) {
        for (float x = 100.25f; x < 180; x += 1.0f) {
            // With radius 6 the corners are 6 by 6 squares, x from 100 to 106 or 174 to 180 and y
            // from 50 to 56 or 84 to 90. Only there may a point be uncovered; a gap or an overlap
            // between strips fails the exact check below.
            const bool inCorner = (x < 106 || x > 174) && (y < 56 || y > 84);
            const int n = coverage(ui, x, y);
            if (inCorner) {
                ASSERT_LE(n, 1) << x << "," << y;
            } else {
                ASSERT_EQ(n, 1) << x << "," << y;
            }
        }
    }
    // The distance to the arc centre (106, 56) is about 7.8, more than the radius of 6.
    EXPECT_EQ(coverage(ui, 100.5f, 50.5f), 0);
}

TEST(UiShapes, ArcLineAndGradientGeometry) {
    UiContext ui = frame();
    // Six segments give one triangle each, 18 vertices. Screen y grows downwards, so angles from 0
    // to pi have a positive sine and land below the centre, between y = 100 and 110.
    fillArc(ui, 100, 100, 10, 0, 3.14159265f, 6, kRed);
    ASSERT_EQ(ui.vertices.size(), 18u);
    for (const UiVertex& v : ui.vertices) {
        EXPECT_GE(v.y, 100 - 1e-4f);  // the lower half on screen: angles grow clockwise
        EXPECT_LE(v.y, 110 + 1e-4f);
    }
    // Six segments over pi are 30 degrees each, so one spoke goes straight down at x = 100.
    // Sampling at 100.1 keeps the point off that shared edge, where coverage would be zero.
    EXPECT_EQ(coverage(ui, 100.1f, 105), 1);
    EXPECT_EQ(coverage(ui, 100.1f, 95), 0);

    UiContext line = frame();
    // The width is split evenly about the line: width 2 along y = 0 fills y from -1 to 1, while x
    // stays within the two end points.
    drawLine(line, 0, 0, 10, 0, 2, kRed);
    Rect box;
    ASSERT_TRUE(ui_test::boundsOfColor(line, kRed, box));
    EXPECT_NEAR(box.x, 0, 1e-6);
    EXPECT_NEAR(box.y, -1, 1e-6);
    EXPECT_NEAR(box.w, 10, 1e-6);
    EXPECT_NEAR(box.h, 2, 1e-6);
    EXPECT_EQ(coverage(line, 5, 0.5f), 1);
    EXPECT_EQ(coverage(line, 10.5f, 0.2f), 0);  // square ends, not extended

    UiContext g = frame();
    fillRectGradient(g, Rect{0, 0, 10, 20}, kRed, kBlue);
    ASSERT_EQ(g.vertices.size(), 6u);
    // Only the corner vertices carry colors, top row red and bottom row blue; the blend between
    // them is interpolation during drawing. Comparing y with 0 is exact because the top vertices
    // take the rect's own y.
    for (const UiVertex& v : g.vertices) EXPECT_TRUE(ui_test::sameColor(v, v.y == 0 ? kRed : kBlue)) << v.y;
    EXPECT_EQ(coverage(g, 5.3f, 10.1f), 1);
}

// ---- flushUi through a recording GL table ----

std::vector<std::string> glLog;

// The fakes append to one shared log, so the order between different GL functions can be compared,
// not just each function's own calls. GLAPIENTRY has to stay, since the pointer types in the table
// use that calling convention.
void GLAPIENTRY fakeEnable(GLenum cap) { glLog.push_back("enable " + std::to_string(cap)); }
void GLAPIENTRY fakeDisable(GLenum cap) { glLog.push_back("disable " + std::to_string(cap)); }
void GLAPIENTRY fakeBlendFunc(GLenum s, GLenum d) {
    glLog.push_back("blend " + std::to_string(s) + " " + std::to_string(d));
}
void GLAPIENTRY fakeBindVertexArray(GLuint a) { glLog.push_back("vao " + std::to_string(a)); }
void GLAPIENTRY fakeBindBuffer(GLenum, GLuint b) { glLog.push_back("vbo " + std::to_string(b)); }
// Only the byte count and the usage hint are logged. The vertex contents are checked in the batch
// tests above.
void GLAPIENTRY fakeBufferData(GLenum, GLsizeiptr size, const void*, GLenum usage) {
    glLog.push_back("data " + std::to_string(size) + " " + std::to_string(usage));
}
void GLAPIENTRY fakeUseProgram(GLuint p) { glLog.push_back("program " + std::to_string(p)); }
// Lookups are not logged, so the tests do not depend on when or how often locations are fetched.
// Any other name gets -1, which GL ignores when it is used to set a uniform.
GLint GLAPIENTRY fakeGetUniformLocation(GLuint, const GLchar* name) {
    const std::string n = name;
    return n == "uScreen" ? 1 : n == "uTex" ? 2 : n == "uUseTex" ? 3 : -1;
}
void GLAPIENTRY fakeUniform2f(GLint loc, GLfloat a, GLfloat b) {
    glLog.push_back("uniform2f " + std::to_string(loc) + " " + std::to_string(int(a)) + " " + std::to_string(int(b)));
}
void GLAPIENTRY fakeUniform1i(GLint loc, GLint v) {
    glLog.push_back("uniform1i " + std::to_string(loc) + " " + std::to_string(v));
}
void GLAPIENTRY fakeActiveTexture(GLenum t) { glLog.push_back("active " + std::to_string(t - GL_TEXTURE0)); }
void GLAPIENTRY fakeBindTexture(GLenum, GLuint t) { glLog.push_back("texture " + std::to_string(t)); }
// A mode other than GL_TRIANGLES is logged as "other" and so cannot match the expected text.
void GLAPIENTRY fakeDrawArrays(GLenum mode, GLint first, GLsizei count) {
    glLog.push_back(std::string(mode == GL_TRIANGLES ? "triangles " : "other ") + std::to_string(first) + " " +
                    std::to_string(count));
}
// All names of one call go on one line, which tells a single call with two names from two calls
// with one each.
void GLAPIENTRY fakeDeleteTextures(GLsizei n, const GLuint* t) {
    std::string s = "delete";
    for (GLsizei i = 0; i < n; ++i) s += " " + std::to_string(t[i]);
    glLog.push_back(s);
}

// The function table is a global, so each test swaps it in SetUp and puts it back in TearDown,
// which also runs after a failed assertion. The program, VAO and buffer ids are plain distinct
// numbers that make the log readable; initUiContext is not involved.
class UiFlush : public testing::Test {
protected:
    void SetUp() override {
        saved = gl;
        gl = GlFunctionTable{};  // any call not faked below would crash the test
        gl.glEnable = &fakeEnable;
        gl.glDisable = &fakeDisable;
        gl.glBlendFunc = &fakeBlendFunc;
        gl.glBindVertexArray = &fakeBindVertexArray;
        gl.glBindBuffer = &fakeBindBuffer;
        gl.glBufferData = &fakeBufferData;
        gl.glUseProgram = &fakeUseProgram;
        gl.glGetUniformLocation = &fakeGetUniformLocation;
        gl.glUniform2f = &fakeUniform2f;
        gl.glUniform1i = &fakeUniform1i;
        gl.glActiveTexture = &fakeActiveTexture;
        gl.glBindTexture = &fakeBindTexture;
        gl.glDrawArrays = &fakeDrawArrays;
        gl.glDeleteTextures = &fakeDeleteTextures;
        // The log outlives a test, so entries of the previous one have to go.
        glLog.clear();
        ui.program = 5;
        ui.vao = 6;
        ui.vbo = 8;
    }
    void TearDown() override { gl = saved; }
    GlFunctionTable saved;
    UiContext ui;
};

TEST_F(UiFlush, EmptyFrameMakesNoGlCall) {
    beginUiFrame(ui, 640, 480, UiInput{});
    flushUi(ui);
    TextRenderer text;
    ui.textRenderer = &text;
    beginUiFrame(ui, 640, 480, UiInput{});
    // No texture creation function is faked, so trying to make a texture for the empty string
    // would call a null pointer.
    drawText(ui, 0, 0, "", 18, kRed, alignLeft, false);
    flushUi(ui);
    EXPECT_TRUE(glLog.empty());
}

TEST_F(UiFlush, DrawsEachCommandInOrderAndLeavesItsState) {
    // The height of 0 is clamped to 1 by beginUiFrame and shows up below as "uniform2f 1 640 1".
    beginUiFrame(ui, 640, 0, UiInput{});
    fillRect(ui, Rect{0, 0, 10, 10}, kRed);
    fillRect(ui, Rect{20, 0, 10, 10}, kBlue);
    drawImage(ui, Rect{0, 20, 16, 16}, 7, Color{1, 1, 1, 1});
    fillRect(ui, Rect{0, 40, 10, 10}, kRed);
    flushUi(ui);
    // The upload is 24 vertices of 32 bytes, eight floats each for position, texture coordinates
    // and color. Uniforms 1, 2 and 3 are uScreen, uTex and uUseTex. Each command sets uUseTex,
    // binds its texture and draws its own range. Afterwards texture, VAO and blending are reset,
    // while depth test and culling stay off, so later 3D drawing has to enable them itself.
    const std::vector<std::string> want = {
        "disable " + std::to_string(GL_DEPTH_TEST),
        "disable " + std::to_string(GL_CULL_FACE),
        "disable " + std::to_string(GL_SCISSOR_TEST),
        "enable " + std::to_string(GL_BLEND),
        "blend " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA),
        "vao 6",
        "vbo 8",
        "data " + std::to_string(24 * 32) + " " + std::to_string(GL_STREAM_DRAW),
        "program 5",
        "uniform2f 1 640 1",
        "uniform1i 2 0",
        "uniform1i 3 0",
        "active 0",
        "uniform1i 3 0",
        "texture 0",
        "triangles 0 12",
        "uniform1i 3 1",
        "texture 7",
        "triangles 12 6",
        "uniform1i 3 0",
        "texture 0",
        "triangles 18 6",
        "texture 0",
        "vao 0",
        "disable " + std::to_string(GL_BLEND),
    };
    EXPECT_EQ(glLog, want);
}

// A queued command holds just the texture's number. Deleting the texture before the draw would
// leave that command with a dead name, so retired textures wait in a list until flushUi has drawn.
TEST_F(UiFlush, RetiredTextTexturesAreDeletedAfterTheDraw) {
    TextRenderer text;
    ui.textRenderer = &text;
    beginUiFrame(ui, 100, 100, UiInput{});
    drawImage(ui, Rect{0, 0, 10, 10}, 31, Color{1, 1, 1, 1});  // a text quad queued earlier
    text.retiredTextures = {31, 32};                           // then a cache clear retired it
    flushUi(ui);
    // Guards the index below: size() - 2 is unsigned and would wrap around on a short log.
    ASSERT_GE(glLog.size(), 2u);
    EXPECT_EQ(glLog[glLog.size() - 2], "disable " + std::to_string(GL_BLEND));
    EXPECT_EQ(glLog.back(), "delete 31 32");
    // The list must be emptied, or the next flush would delete the same names again, and GL may
    // have given them to new textures by then.
    EXPECT_TRUE(text.retiredTextures.empty());

    // Retired textures are released even in a frame that draws nothing, without drawing.
    glLog.clear();
    text.retiredTextures = {40};
    beginUiFrame(ui, 100, 100, UiInput{});
    flushUi(ui);
    EXPECT_EQ(glLog, std::vector<std::string>{"delete 40"});
}

// ---- initUiContext when the program does not build ----

int vertexArraysCreated = 0;
// The handle must not be zero, because glCreateShader returns 0 when creation itself fails, and
// this test is about compiling.
GLuint GLAPIENTRY fakeCreateShader(GLenum) { return 1; }
void GLAPIENTRY fakeShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
void GLAPIENTRY fakeCompileShader(GLuint) {}
// Every query is answered with 0, the compile status as well as any log length, so the log has to
// be read without relying on a reported length.
void GLAPIENTRY fakeGetShaderiv(GLuint, GLenum, GLint* v) { *v = 0; }
void GLAPIENTRY fakeGetShaderInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { std::strcpy(log, "0:1: bad shader"); }
void GLAPIENTRY fakeDeleteShader(GLuint) {}
void GLAPIENTRY fakeGenVertexArrays(GLsizei, GLuint* a) {
    ++vertexArraysCreated;
    *a = 1;
}

// No program functions are faked, so initUiContext must stop at the failed compile; going on to
// create or link a program would call a null pointer. The ids have to stay 0 on failure.
TEST(UiContextInit, FailedProgramReportsItsLogAndCreatesNoBuffers) {
    const GlFunctionTable saved = gl;
    gl = GlFunctionTable{};
    gl.glCreateShader = &fakeCreateShader;
    gl.glShaderSource = &fakeShaderSource;
    gl.glCompileShader = &fakeCompileShader;
    gl.glGetShaderiv = &fakeGetShaderiv;
    gl.glGetShaderInfoLog = &fakeGetShaderInfoLog;
    gl.glDeleteShader = &fakeDeleteShader;
    gl.glGenVertexArrays = &fakeGenVertexArrays;
    UiContext ui;
    TextRenderer text;
    std::string error;
    EXPECT_FALSE(initUiContext(ui, &text, &error));
    EXPECT_NE(error.find("bad shader"), std::string::npos);
    EXPECT_EQ(vertexArraysCreated, 0);
    EXPECT_EQ(ui.program, 0u);
    EXPECT_EQ(ui.vao, 0u);
    EXPECT_EQ(ui.vbo, 0u);
    EXPECT_FALSE(initUiContext(ui, &text, nullptr));  // no error text to write to
    // The table is restored by hand here, so the checks above are EXPECT, which lets the test go
    // on. A failing ASSERT would return early and leave the fakes in place for later tests.
    gl = saved;
}

}  // namespace
