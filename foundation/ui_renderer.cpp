/*
 * Collects a frame's 2D shapes as triangles in one vertex list and draws them with a single shader
 * program. beginUiFrame empties the lists and sets the screen size the shader divides by, so it
 * comes before any shape. Each primitive announces its vertex count through addToDrawCommand and
 * then appends exactly that many vertices. flushUi uploads the whole list once and issues one draw
 * call per run of equal texture, with texture 0 standing for plain colour. The GL objects come
 * from initUiContext, which must have succeeded before a flush that has something to draw.
 */
#include "foundation/ui_renderer.h"

#include "foundation/gl.h"
#include "foundation/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Maps pixels to clip space and turns y over: on an 800 x 600 screen (0, 0) becomes (-1, 1), (400,
// 300) becomes (0, 0) and (800, 600) becomes (1, -1).
const char* const kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aCol;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vCol;
void main() {
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
    vUV = aUV;
    vCol = aCol;
}
)";

// The texture is multiplied by the vertex colour, so white draws an image unchanged and other
// colours tint or fade it. Plain shapes skip the sampling, since no texture is bound for them.
const char* const kUiFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vCol;
uniform sampler2D uTex;
uniform int uUseTex;
out vec4 fragColor;
void main() {
    vec4 c = vCol;
    if (uUseTex == 1) c *= texture(uTex, vUV);
    fragColor = c;
}
)";

constexpr float kPi = 3.14159265358979323846f;

// Every primitive calls this before appending its n vertices: consecutive primitives with the
// same texture share one draw command; the draw order stays the call order.
void addToDrawCommand(UiContext& ui, uint32_t texture, int32_t vertexCount) {
    // Only the last command is compared. Textures A, B, A give three commands; joining the third
    // to the first would draw it beneath B.
    if (!ui.commands.empty() && ui.commands.back().texture == texture) {
        ui.commands.back().vertexCount += vertexCount;
        return;
    }
    UiDrawCommand command;
    command.texture = texture;
    // Read before the caller appends: with 12 vertices queued the new run starts at 12. Called
    // after the appends, the run would start behind its own vertices.
    command.firstVertex = static_cast<int32_t>(ui.vertices.size());
    command.vertexCount = vertexCount;
    ui.commands.push_back(command);
}

void pushUiVertex(UiContext& ui, float x, float y, float u, float v, const Color& c) {
    ui.vertices.push_back(UiVertex{x, y, u, v, c.r, c.g, c.b, c.a});
}

void pushUiTriangle(UiContext& ui, float x0, float y0, float x1, float y1, float x2, float y2, const Color& c) {
    addToDrawCommand(ui, 0, 3);
    pushUiVertex(ui, x0, y0, 0.0f, 0.0f, c);
    pushUiVertex(ui, x1, y1, 0.0f, 0.0f, c);
    pushUiVertex(ui, x2, y2, 0.0f, 0.0f, c);
}

// The texture coordinates have no effect here, as texture 0 turns sampling off.
void solidQuad(UiContext& ui, float x0, float y0, float x1, float y1, const Color& c) {
    pushUiQuad(ui, x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, c, 0);
}

}  // namespace

bool initUiContext(UiContext& ui, TextRenderer* textRenderer, std::string* error) {
    ui.textRenderer = textRenderer;
    if (!buildProgram(ui.program, kUiVertexShader, kUiFragmentShader, error)) return false;
    // Existing objects are reused, so a repeated init does not leak a vertex array or buffer.
    if (ui.vao == 0) gl.glGenVertexArrays(1, &ui.vao);
    if (ui.vbo == 0) gl.glGenBuffers(1, &ui.vbo);
    // The vertex array records the attribute setup, and each glVertexAttribPointer call also
    // records the buffer bound at that moment. Both must therefore be bound first; flushUi then
    // needs only the vertex array to get the layout back.
    gl.glBindVertexArray(ui.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, ui.vbo);
    const GLsizei stride = sizeof(UiVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// The zeroed names make a second call harmless and let initUiContext create new objects later.
void destroyUiContext(UiContext& ui) {
    deleteProgram(ui.program);
    if (ui.vbo != 0) gl.glDeleteBuffers(1, &ui.vbo);
    if (ui.vao != 0) gl.glDeleteVertexArrays(1, &ui.vao);
    ui.vbo = 0;
    ui.vao = 0;
}

void beginUiFrame(UiContext& ui, int32_t width, int32_t height, const UiInput& input) {
    // The vertex shader divides by these, so a window of size 0 must not pass its zero on.
    ui.screenWidth = std::max(width, 1);
    ui.screenHeight = std::max(height, 1);
    // Only the button holding a press clears it, and only in a frame where it is drawn and the
    // button is released; a press whose button stopped being drawn would otherwise survive its
    // release and let a later release click it. So a frame after a release (ui.input still holds
    // the last frame's input) and a frame with the button up start with no held press, also when
    // a new press comes in the very frame after the release.
    const bool releasedLastFrame = ui.input.released != 0;
    ui.input = input;
    ui.vertices.clear();
    ui.commands.clear();
    // The press survives the release frame itself so that its button can still turn it into a
    // click. For example: frame 1 has the button down and a widget takes activeId, frame 2 has
    // released set and keeps it, frame 3 sees releasedLastFrame and clears it.
    if (releasedLastFrame || (!input.down && !input.released)) ui.activeId = 0;
}

// The lists are not emptied here but by the next beginUiFrame, so a second flush in the same frame
// would draw the batch again, after its retired text textures were deleted.
void flushUi(UiContext& ui) {
    if (!ui.vertices.empty()) {
        gl.glDisable(GL_DEPTH_TEST);
        // Shapes differ in winding: pushUiQuad runs clockwise on screen and drawLine
        // counter-clockwise, so culling would drop one of them.
        gl.glDisable(GL_CULL_FACE);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        gl.glBindVertexArray(ui.vao);
        gl.glBindBuffer(GL_ARRAY_BUFFER, ui.vbo);
        // Replaces the buffer's storage at the size of this frame's list, so no capacity has to be
        // tracked. The vertex array refers to the buffer by name and stays valid.
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)),
                        ui.vertices.data(), GL_STREAM_DRAW);

        gl.glUseProgram(ui.program);
        const GLint screenLocation = gl.glGetUniformLocation(ui.program, "uScreen");
        const GLint texLocation = gl.glGetUniformLocation(ui.program, "uTex");
        const GLint useTexLocation = gl.glGetUniformLocation(ui.program, "uUseTex");
        gl.glUniform2f(screenLocation, static_cast<float>(ui.screenWidth), static_cast<float>(ui.screenHeight));
        // The sampler reads texture unit 0, so that unit has to be the active one when the loop
        // binds textures.
        gl.glUniform1i(texLocation, 0);
        gl.glUniform1i(useTexLocation, 0);
        gl.glActiveTexture(GL_TEXTURE0);

        for (const UiDrawCommand& command : ui.commands) {
            gl.glUniform1i(useTexLocation, command.texture != 0 ? 1 : 0);
            gl.glBindTexture(GL_TEXTURE_2D, command.texture);
            gl.glDrawArrays(GL_TRIANGLES, command.firstVertex, command.vertexCount);
        }

        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glBindVertexArray(0);
        gl.glDisable(GL_BLEND);
    }
    // Text textures that a cache clear retired during this frame may still have been queued
    // above; they are deleted only now that the batch has been drawn.
    if (ui.textRenderer) releaseRetiredTextTextures(*ui.textRenderer);
}

// The triangles share the diagonal from top left to bottom right. Sizes are not checked here;
// fillRect and the other callers in this file do that themselves.
void pushUiQuad(UiContext& ui, float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax, float vMax,
                const Color& color, uint32_t texture) {
    addToDrawCommand(ui, texture, 6);
    pushUiVertex(ui, x0, y0, uMin, vMin, color);
    pushUiVertex(ui, x1, y0, uMax, vMin, color);
    pushUiVertex(ui, x1, y1, uMax, vMax, color);
    pushUiVertex(ui, x0, y0, uMin, vMin, color);
    pushUiVertex(ui, x1, y1, uMax, vMax, color);
    pushUiVertex(ui, x0, y1, uMin, vMax, color);
}

void fillRect(UiContext& ui, const Rect& rect, const Color& color) {
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    solidQuad(ui, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, color);
}

void strokeRect(UiContext& ui, const Rect& rect, float thickness, const Color& color) {
    // An empty box has no outline, even with a thickness (the strips would stick out of it).
    if (rect.w <= 0.0f || rect.h <= 0.0f || thickness <= 0.0f) return;
    const float x = rect.x, y = rect.y, w = rect.w, h = rect.h, t = thickness;
    // For a 100 x 50 box at the origin with thickness 2, the strips cover y 0 to 2, y 48 to 50, x
    // 0 to 2 and x 98 to 100. A translucent colour is blended twice where they cross.
    solidQuad(ui, x, y, x + w, y + t, color);
    solidQuad(ui, x, y + h - t, x + w, y + h, color);
    solidQuad(ui, x, y, x + t, y + h, color);
    solidQuad(ui, x + w - t, y, x + w, y + h, color);
}

void fillRectGradient(UiContext& ui, const Rect& rect, const Color& topColor, const Color& bottomColor) {
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    // Appends the vertices itself because pushUiQuad takes a single colour; the GPU blends between
    // the top and bottom colours across each triangle.
    addToDrawCommand(ui, 0, 6);
    pushUiVertex(ui, x0, y0, 0.0f, 0.0f, topColor);
    pushUiVertex(ui, x1, y0, 0.0f, 0.0f, topColor);
    pushUiVertex(ui, x1, y1, 0.0f, 0.0f, bottomColor);
    pushUiVertex(ui, x0, y0, 0.0f, 0.0f, topColor);
    pushUiVertex(ui, x1, y1, 0.0f, 0.0f, bottomColor);
    pushUiVertex(ui, x0, y1, 0.0f, 0.0f, bottomColor);
}

void fillTriangle(UiContext& ui, float x0, float y0, float x1, float y1, float x2, float y2, const Color& color) {
    pushUiTriangle(ui, x0, y0, x1, y1, x2, y2, color);
}

void fillArc(UiContext& ui, float cx, float cy, float radius, float a0, float a1, int32_t segments,
             const Color& color) {
    if (segments <= 0) return;
    const float n = static_cast<float>(segments);
    float prevX = cx + std::cos(a0) * radius;
    float prevY = cy + std::sin(a0) * radius;
    for (int32_t k = 1; k <= segments; ++k) {
        // Computed from k rather than by adding a step each time, so rounding errors do not build
        // up. A quarter circle in 6 segments advances 15 degrees per triangle.
        const float a = a0 + static_cast<float>(k) * (a1 - a0) / n;
        const float px = cx + std::cos(a) * radius;
        const float py = cy + std::sin(a) * radius;
        pushUiTriangle(ui, cx, cy, prevX, prevY, px, py, color);
        // The next triangle starts from exactly this point, so neighbours share an edge and leave
        // no gap.
        prevX = px;
        prevY = py;
    }
}

// Built from a full-height centre, two side strips and four quarter circles that only touch, as
// overlaps would show in translucent colours. For 100 x 40 with radius 30, r becomes 20: the
// centre is 60 wide, the side strips have no height and are skipped, and the arcs form round ends.
// With radius 0 the centre covers everything and the arcs have no area.
void fillRoundedRect(UiContext& ui, const Rect& rect, float radius, const Color& color) {
    const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (w <= 0.0f || h <= 0.0f) return;
    const float r = std::min(radius, std::min(w, h) * 0.5f);
    if (w - 2.0f * r > 0.0f) solidQuad(ui, x + r, y, x + w - r, y + h, color);
    if (r > 0.0f && h - 2.0f * r > 0.0f) {
        solidQuad(ui, x, y + r, x + r, y + h - r, color);
        solidQuad(ui, x + w - r, y + r, x + w, y + h - r, color);
    }
    // With y pointing down, angles from pi to 1.5 pi point left and up, so this is the top left
    // corner; the others follow clockwise.
    fillArc(ui, x + r, y + r, r, kPi, kPi * 1.5f, 6, color);
    fillArc(ui, x + w - r, y + r, r, kPi * 1.5f, kPi * 2.0f, 6, color);
    fillArc(ui, x + w - r, y + h - r, r, 0.0f, kPi * 0.5f, 6, color);
    fillArc(ui, x + r, y + h - r, r, kPi * 0.5f, kPi, 6, color);
}

void drawLine(UiContext& ui, float x0, float y0, float x1, float y1, float thickness, const Color& color) {
    if (thickness <= 0.0f) return;
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Guards the division below. Written as a negated comparison, it also rejects a length that is
    // not a number.
    if (!(length >= 0.001f)) return;
    // Half the thickness along the line's normal. From (0, 0) to (10, 0) with thickness 2 the
    // offset is (0, 1), so the strip covers y from -1 to 1.
    const float ox = -dy / length * thickness * 0.5f;
    const float oy = dx / length * thickness * 0.5f;
    pushUiTriangle(ui, x0 + ox, y0 + oy, x1 + ox, y1 + oy, x1 - ox, y1 - oy, color);
    pushUiTriangle(ui, x0 + ox, y0 + oy, x1 - ox, y1 - oy, x0 - ox, y0 - oy, color);
}
