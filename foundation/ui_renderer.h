// The 2D batch renderer shared by both programs: during a frame every panel, bar, button, text
// and image is appended as coloured or textured triangles in pixel coordinates (origin at the
// top left, y down); flushUi draws them all in call order over whatever the 3D scene drew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextRenderer;

// x, y is the top-left corner; y grows downwards. Pixels.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Half-open on every side: left and top edges inside, right and bottom edges outside.
inline bool pointInRect(const Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Straight (not premultiplied) alpha; each component 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// One frame's pointer state in drawable pixels. The game's InputState starts with the first
// five fields in this order.
struct UiInput {
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    uint8_t down = 0;      // left button held
    uint8_t pressed = 0;   // left button went down this frame
    uint8_t released = 0;  // left button went up this frame
    // Where the left button went down and came up this frame: the pointer may have moved on
    // within the frame. A filler that leaves buttonPoints 0 has both taken at the pointer.
    uint8_t buttonPoints = 0;
    float pressX = 0.0f;
    float pressY = 0.0f;
    float releaseX = 0.0f;
    float releaseY = 0.0f;
    // The pointer has left the window, or the window lost the focus: nothing is hovered.
    uint8_t pointerAway = 0;
};

// Attribute 0 aPos (byte 0), 1 aUV (byte 8), 2 aCol (byte 16); stride 32.
struct UiVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(UiVertex) == 32, "UiVertex must be eight packed floats");

// A run of vertices drawn with one texture (0: untextured).
struct UiDrawCommand {
    uint32_t texture = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

struct UiContext {
    TextRenderer* textRenderer = nullptr;  // not owned; null: text draws and measures nothing
    uint32_t program = 0;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    std::vector<UiVertex> vertices;      // the frame's triangles, three vertices each
    std::vector<UiDrawCommand> commands; // in drawing order
    int32_t screenWidth = 0;             // at least 1 once a frame has begun
    int32_t screenHeight = 0;
    UiInput input;
    uint32_t activeId = 0;  // widget holding the current left-button press, 0 none
};

// Builds the 2D program, vertex array and buffer. False when the program does not build; the
// shader or link log is then appended to *error (when given) and no vertex array or buffer
// exists.
bool initUiContext(UiContext& ui, TextRenderer* textRenderer, std::string* error);
// Deletes the GL objects (the lists keep their memory). Needs the GL context.
void destroyUiContext(UiContext& ui);

// Starts a frame: stores the drawable size (at least 1 x 1) and the input and empties both
// lists, keeping their capacity. A press that is no longer held (left button neither down nor
// released this frame, or released in the previous frame) is dropped, so a press begun on a
// screen that has since gone cannot click a button later.
void beginUiFrame(UiContext& ui, int32_t width, int32_t height, const UiInput& input);
// Draws the frame's batch. An empty frame touches no GL state. Leaves depth test, culling,
// scissor test and blending disabled, no texture or vertex array bound and the 2D program in
// use.
void flushUi(UiContext& ui);

// One quad as two triangles, (x0, y0) top left to (x1, y1) bottom right.
void pushUiQuad(UiContext& ui, float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax, float vMax,
                const Color& color, uint32_t texture);

// Shapes. A width or height of 0 or less, a negative or zero thickness, a line shorter than
// 0.001 or no segments draws nothing.
void fillRect(UiContext& ui, const Rect& rect, const Color& color);
// Outline inside the rect; the side strips run the full height, so corners are covered twice.
void strokeRect(UiContext& ui, const Rect& rect, float thickness, const Color& color);
void fillRectGradient(UiContext& ui, const Rect& rect, const Color& topColor, const Color& bottomColor);
void fillTriangle(UiContext& ui, float x0, float y0, float x1, float y1, float x2, float y2, const Color& color);
// Circle sector as a fan; angles in radians, growing clockwise on screen (y points down).
void fillArc(UiContext& ui, float cx, float cy, float radius, float a0, float a1, int32_t segments,
             const Color& color);
// The radius is limited to half the shorter side; the pieces never overlap.
void fillRoundedRect(UiContext& ui, const Rect& rect, float radius, const Color& color);
// Square ends, not extended past the end points.
void drawLine(UiContext& ui, float x0, float y0, float x1, float y1, float thickness, const Color& color);
