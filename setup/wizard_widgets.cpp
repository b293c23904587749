/*
 * Splits UTF-8 text into wrap tokens, packs them greedily into lines by measured width and draws
 * those lines, and also draws a checkbox and a page heading. Control runs one way:
 * drawWrappedLines gets its lines from wrapTextLines, which gets its tokens from wrapTokens, so
 * the break rules sit in one place. The checkbox label and the heading stay on one line and go
 * through fitTextSize instead of wrapping.
 */
#include "setup/wizard_widgets.h"

#include "foundation/widgets.h"
#include "setup/setup_wizard.h"

bool isWrapAnywhere(uint32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::vector<WrapToken> wrapTokens(const std::string& text) {
    std::vector<WrapToken> tokens;
    WrapToken word;
    // Set by a space or newline and used up by the next token, so a run of separators counts as
    // one and trailing ones vanish.
    uint8_t pending = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        size_t length = 4;
        uint32_t value = lead & 0x07u;
        if (lead < 0x80) {
            length = 1, value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0Fu;
        }
        // A sequence cut short by the end takes what remains; one byte left is that byte's value.
        if (i + length > n) length = n - i;
        if (length == 1) value = lead;
        // Each following byte adds its low six bits: E3 81 82 starts as 3, becomes 0xC1, then
        // 0x3042, which isWrapAnywhere accepts.
        for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);

        if (value == 0x20 || value == 0x0A) {
            if (!word.text.empty()) {
                tokens.push_back(word);
                word.text.clear();
            }
            pending = 1;
        } else if (isWrapAnywhere(value)) {
            if (!word.text.empty()) {
                tokens.push_back(word);
                word.text.clear();
            }
            tokens.push_back(WrapToken{text.substr(i, length), pending});
            pending = 0;
        } else {
            if (word.text.empty()) {
                // Taken at the word's first character only, since later ones follow without a gap.
                // This also overwrites the value left by the previous word, whose flush clears
                // just the text.
                word.spaceBefore = pending;
                pending = 0;
            }
            word.text.append(text, i, length);
        }
        i += length;
    }
    if (!word.text.empty()) tokens.push_back(word);
    return tokens;
}

std::vector<std::string> wrapTextLines(UiContext& ui, const std::string& text, int32_t maxWidth, int32_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (const WrapToken& token : wrapTokens(text)) {
        std::string candidate;
        if (line.empty()) candidate = token.text;
        else if (token.spaceBefore) candidate = line + " " + token.text;
        else candidate = line + token.text;
        // An empty line takes its token unmeasured, so an overwide first token does not push out
        // an empty line ahead of itself.
        if (line.empty() || measureText(ui, candidate, size, false) <= maxWidth) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            // The token's spaceBefore is ignored here, so a wrapped line does not begin with a
            // space.
            line = token.text;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

float drawWrappedLines(UiContext& ui, float x, float y, const std::string& text, float maxWidth, int32_t size,
                       float lineStep, const Color& color) {
    const std::vector<std::string> lines = wrapTextLines(ui, text, static_cast<int32_t>(maxWidth), size);
    for (size_t k = 0; k < lines.size(); ++k) {
        drawText(ui, x, y + static_cast<float>(k) * lineStep, lines[k], size, color, alignLeft, false);
    }
    return y + static_cast<float>(lines.size()) * lineStep;
}

bool checkbox(UiContext& ui, uint32_t id, const Rect& rect, const std::string& label, bool ticked, bool primary,
              int32_t size, float scale) {
    // The button gets an empty label and comes first, so that the box and label are drawn over it.
    const bool clicked = button(ui, id, rect, std::string_view(), true, primary, size, false);
    const Color ink = primary ? SetupPalette::darkText : SetupPalette::light;
    const float side = 14.0f * scale;
    const Rect box{rect.x + 14.0f * scale, rect.y + (rect.h - side) / 2.0f, side, side};
    strokeRect(ui, box, 1.5f * scale, ink);
    if (ticked) {
        const float inset = 3.0f * scale;
        // At scale 1 the 14 pixel box holds an 8 pixel square: 14 less 3 on both sides.
        fillRect(ui, Rect{box.x + inset, box.y + inset, side - 2.0f * inset, side - 2.0f * inset}, ink);
    }
    // The label starts right of the box and keeps the box's own distance from the right edge; a
    // label too wide for that room is drawn smaller, as a button's label is.
    const float labelInset = 40.0f * scale;
    const float room = rect.w - labelInset - 14.0f * scale;
    const int32_t labelSize = fitTextSize(ui, label, size, room, false);
    drawTextInRect(ui, rect, label, labelSize, ink, alignLeft, labelInset, false);
    return clicked;
}

void drawPageTitle(UiContext& ui, const Rect& content, float scale, const std::string& title, const Color& color) {
    // The cast drops the fraction: scale 0.77 gives 21.56, so fitting starts from size 21.
    const int32_t size = fitTextSize(ui, title, static_cast<int32_t>(28.0f * scale), content.w, false);
    drawText(ui, content.x, content.y, title, size, color, alignLeft, false);
}
