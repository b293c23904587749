// Shortening a text to a width with an ellipsis, for names from outside (file names) that
// must stay inside their column whatever their length.
#pragma once

#include "foundation/ui_renderer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The horizontal ellipsis U+2026 in UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The text itself when `measure` finds it at most maxWidth wide; otherwise its longest start
// that, with spaces at its end dropped and the ellipsis appended, still fits. The text is cut
// only where clusterBoundaries allows (never inside a UTF-8 sequence or a shaping cluster).
// Empty when not even the ellipsis alone fits.
std::string ellipsizeToWidth(std::string_view text, float maxWidth,
                             const std::function<int32_t(std::string_view)>& measure);

// The same, measured as the context's text renderer draws the text at that size and weight.
// Without a text renderer every width is 0, so the text comes back whole.
std::string fitTextWithEllipsis(UiContext& ui, std::string_view text, int32_t size, float maxWidth, bool bold);
