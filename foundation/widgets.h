// Text drawing, images and the two immediate-mode widgets (button, progress bar) on top of the
// UiContext batch. Screens call these every frame; the only widget state kept between frames
// is UiContext::activeId.
#pragma once

#include "foundation/ui_renderer.h"

#include <cstdint>
#include <string_view>

// 0 left (x is the left edge), 1 center (x is the centre), 2 right (x is the right edge).
// Other values act as left for drawText and as center for drawTextInRect.
using TextAlign = int32_t;
constexpr TextAlign alignLeft = 0;
constexpr TextAlign alignCenter = 1;
constexpr TextAlign alignRight = 2;

// Packs a color for the text cache: each component 0..255 (clamped, rounded), red in the
// highest byte, alpha in the lowest.
uint32_t packColor(const Color& color);

// Width in pixels of the text; 0 without a text renderer.
int32_t measureText(UiContext& ui, std::string_view text, int32_t size, bool bold);
// Line spacing in pixels; the size itself without a text renderer.
int32_t textLineHeight(UiContext& ui, int32_t size, bool bold);
// The largest size not above `size` (down to 10) at which the text is at most maxWidth wide;
// a size below 11 is returned unchanged without measuring.
int32_t fitTextSize(UiContext& ui, std::string_view text, int32_t size, float maxWidth, bool bold);

// Textured quad over the rect, tinted by the color; nothing for texture 0.
void drawImage(UiContext& ui, const Rect& rect, uint32_t texture, const Color& tint);
// Draws the text with its top at y and x placed by align; returns the drawn width, 0 when
// nothing was drawn.
float drawText(UiContext& ui, float x, float y, std::string_view text, int32_t size, const Color& color,
               TextAlign align, bool bold);
// The text centred vertically in the rect; horizontally by align with `inset` kept free at the
// left or right edge.
void drawTextInRect(UiContext& ui, const Rect& rect, std::string_view text, int32_t size, const Color& color,
                    TextAlign align, float inset, bool bold);

// A button with a fixed non-zero id; true in the frame in which it was clicked (the left button
// went down and came up over it while enabled, judged at those two points).
bool button(UiContext& ui, uint32_t id, const Rect& rect, std::string_view label, bool enabled, bool primary,
            int32_t size, bool bold);
// Track, fill from the left (never narrower than the bar is high, never wider than the bar)
// and outline.
void progressBar(UiContext& ui, const Rect& rect, float fraction, const Color& fillColor, const Color& trackColor);
