// The information panel at the right of the game screen: its frame, the choice of what fills
// it each frame, and the text routines the panels (and other screens) lay their rows out with.
// Also the colours every game screen, bar, panel and the launcher share.
#pragma once

#include "foundation/ui_renderer.h"
#include "game/input.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct App;

// The interface palette.
constexpr Color colorBad{0.95f, 0.45f, 0.40f, 1.0f};
constexpr Color colorAccent{0.95f, 0.78f, 0.36f, 1.0f};
constexpr Color colorGood{0.45f, 0.86f, 0.52f, 1.0f};
constexpr Color colorMuted{0.72f, 0.68f, 0.60f, 1.0f};
constexpr Color colorPanel{0.09f, 0.085f, 0.08f, 0.93f};
constexpr Color colorText{0.96f, 0.92f, 0.82f, 1.0f};
constexpr Color colorBorder{0.62f, 0.52f, 0.36f, 1.0f};
// The empty part of every percent bar of the panels.
constexpr Color panelTrackColor{0.2f, 0.19f, 0.18f, 1.0f};

// The panel opened from the top bar (the App's openPanel).
enum class PanelKind : uint8_t { none = 0, budget = 1, finances = 2, statistics = 3 };

// Frame, close button (while a panel is open or something is selected) and the content: the
// open panel, else the selected building's or cell's inspector, else the districts panel in
// the districts category, else the city overview.
void drawRightPanel(App& app, const InputState& input);

// The lines of word-wrapped text, regular weight, at most `width` wide: only a word wider than
// that is split, at character boundaries.
std::vector<std::string> wrapTextInWidth(UiContext& ui, std::string_view text, int32_t size, float width);
// The height those lines take as drawWrappedTextInRect sets them; 0 for no line.
float wrappedTextHeight(UiContext& ui, std::string_view text, int32_t size, float width, float spacing);

// Word-wrapped text (wrapTextInWidth), regular weight, left-aligned, from the box's top down; a
// line that would reach below the box's bottom ends the text. `spacing` adds 2 x spacing
// between lines.
void drawWrappedTextInRect(App& app, const Rect& box, std::string_view text, int32_t size, const Color& color,
                           float spacing);

// A label (muted, left) and a value (right-aligned at x + width) at y, size 15s; y += 24s.
void drawInfoRow(App& app, float x, float& y, float width, float s, std::string_view label, std::string_view value,
                 const Color& valueColor);

// A label, the fraction as a whole percentage at the right, and a bar 19s below, all within
// the row's x and width. Advances nothing.
void drawPercentBar(App& app, const Rect& row, float s, float fraction, std::string_view label, const Color& barColor);
