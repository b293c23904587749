// The setup wizard's own text and widgets on top of the interface foundation: a word wrap that
// also breaks between Chinese, Japanese and Korean characters, wrapped drawing that reports where
// it ended, a checkbox built on the foundation's button and the page heading. Nothing here keeps
// state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui_renderer.h"

// One unit of the wrap: a word, or a single CJK character.
struct WrapToken {
    std::string text;
    uint8_t spaceBefore = 0;  // a space or newline stood before it in the source text
};

// The tokens of a text: words split at spaces and newlines, each CJK character a token of its own.
std::vector<WrapToken> wrapTokens(const std::string& text);

// True for the code points that may break anywhere: kana, CJK ideographs (with extension A),
// Hangul syllables, compatibility ideographs and the half- and full-width forms.
bool isWrapAnywhere(uint32_t codePoint);

// Greedy wrap into lines no wider than maxWidth (measured at `size`, regular weight); a token
// wider than that stands alone. No line is empty; a text of spaces only gives no lines.
std::vector<std::string> wrapTextLines(UiContext& ui, const std::string& text, int32_t maxWidth, int32_t size);

// Draws the wrapped lines from y down, lineStep apart, left-aligned; returns the y below the last
// line (y itself when there is none).
float drawWrappedLines(UiContext& ui, float x, float y, const std::string& text, float maxWidth, int32_t size,
                       float lineStep, const Color& color);

// A whole-rectangle button with a box (filled when ticked) and a label; true in the frame in
// which it is clicked. The caller keeps the flag. The label runs from 40 x scale to 14 x scale
// short of the right edge; a longer one is drawn at the largest smaller size that fits there
// (fitTextSize, as for a button's label). Translations are kept short enough that this size stays
// at or above three quarters of `size`.
bool checkbox(UiContext& ui, uint32_t id, const Rect& rect, const std::string& label, bool ticked, bool primary,
              int32_t size, float scale);

// The page heading at the content's top left, shrunk to fit the content's width.
void drawPageTitle(UiContext& ui, const Rect& content, float scale, const std::string& title, const Color& color);
