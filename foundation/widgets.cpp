/*
 * Turns widget and text calls into triangles queued on the UiContext, which flushUi later draws in
 * call order, so within a widget the shadow or track must be queued before what lies on top of it.
 * Text goes through the context's TextRenderer, which measures it and hands back a cached texture
 * that becomes one quad. Buttons are handled and drawn in the same call, and a press is remembered
 * between frames solely through activeId. beginUiFrame must therefore have stored this frame's
 * input before a button is called.
 */
#include "foundation/widgets.h"

#include "foundation/text_renderer.h"

#include <algorithm>

namespace {

uint32_t packComponent(float c) {
    // The negated test catches NaN, whose conversion to an integer would be undefined.
    if (!(c > 0.0f)) return 0;  // also NaN
    if (c >= 1.0f) return 255;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// Moves each channel the fraction f of its way to 1 and keeps alpha: 0.3 with f 0.14 gives 0.398.
Color towardWhite(const Color& c, float f) {
    return Color{c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}

Color towardBlack(const Color& c, float f) {
    return Color{c.r + (0.0f - c.r) * f, c.g + (0.0f - c.g) * f, c.b + (0.0f - c.b) * f, c.a};
}

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const Color kPrimaryBody{0.8f, 0.58f, 0.2f, 1.0f};
const Color kNormalBody{0.3f, 0.26f, 0.22f, 1.0f};
const Color kDisabledBody{0.28f, 0.28f, 0.29f, 1.0f};
const Color kButtonShadow{0.0f, 0.0f, 0.0f, 0.35f};
const Color kPrimaryBorder{1.0f, 0.86f, 0.46f, 1.0f};
const Color kNormalBorder{0.62f, 0.52f, 0.36f, 1.0f};
const Color kPrimaryLabel{0.12f, 0.08f, 0.03f, 1.0f};
const Color kNormalLabel{0.96f, 0.92f, 0.82f, 1.0f};
const Color kDisabledLabel{0.55f, 0.55f, 0.56f, 1.0f};
const Color kBarOutline{0.0f, 0.0f, 0.0f, 0.5f};

}  // namespace

// For example (0.8, 0.58, 0.2, 1) gives bytes 204, 148, 51, 255, that is 0xCC9433FF.
uint32_t packColor(const Color& color) {
    return (packComponent(color.r) << 24) | (packComponent(color.g) << 16) | (packComponent(color.b) << 8) |
           packComponent(color.a);
}

int32_t measureText(UiContext& ui, std::string_view text, int32_t size, bool bold) {
    if (!ui.textRenderer) return 0;
    return textWidth(*ui.textRenderer, text, size, bold);
}

int32_t textLineHeight(UiContext& ui, int32_t size, bool bold) {
    if (!ui.textRenderer) return size;
    return fontLineSkip(*ui.textRenderer, size, bold);
}

int32_t fitTextSize(UiContext& ui, std::string_view text, int32_t size, float maxWidth, bool bold) {
    if (size < 11) return size;
    for (;;) {
        if (static_cast<float>(measureText(ui, text, size, bold)) <= maxWidth) return size;
        --size;
        // Size 10 is returned unmeasured, so the text may still be wider than maxWidth.
        if (size <= 10) return 10;
    }
}

void drawImage(UiContext& ui, const Rect& rect, uint32_t texture, const Color& tint) {
    // Texture 0 means untextured in the batch, so without this test a missing image would appear
    // as a solid block of the tint.
    if (texture == 0 || rect.w <= 0.0f || rect.h <= 0.0f) return;
    pushUiQuad(ui, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, 0.0f, 0.0f, 1.0f, 1.0f, tint, texture);
}

float drawText(UiContext& ui, float x, float y, std::string_view text, int32_t size, const Color& color,
               TextAlign align, bool bold) {
    if (!ui.textRenderer || text.empty()) return 0.0f;
    // The packed color is part of the cache key, so a text whose color or alpha changes gradually
    // gets another texture for each distinct packed value.
    const TextTexture t = getTextTexture(*ui.textRenderer, text, size, packColor(color), bold);
    if (t.texture == 0) return 0.0f;
    const float w = static_cast<float>(t.width);
    const float h = static_cast<float>(t.height);
    float x0 = x;
    if (align == alignCenter) x0 = x - 0.5f * w;
    else if (align == alignRight) x0 = x - w;
    // The color lives in the texture (one texel per pixel), so the tint is white.
    pushUiQuad(ui, x0, y, x0 + w, y + h, 0.0f, 0.0f, 1.0f, 1.0f, kWhite, t.texture);
    return w;
}

void drawTextInRect(UiContext& ui, const Rect& rect, std::string_view text, int32_t size, const Color& color,
                    TextAlign align, float inset, bool bold) {
    const float lineHeight = static_cast<float>(textLineHeight(ui, size, bold));
    // Centres the line height: a rect at y 100, 40 high, with a line height of 20 puts the text's
    // top at 110.
    const float y = rect.y + rect.h * 0.5f - lineHeight * 0.5f;
    float x = rect.x + rect.w * 0.5f;
    if (align == alignLeft) x = rect.x + inset;
    else if (align == alignRight) x = rect.x + rect.w - inset;
    drawText(ui, x, y, text, size, color, align, bold);
}

bool button(UiContext& ui, uint32_t id, const Rect& rect, std::string_view label, bool enabled, bool primary,
            int32_t size, bool bold) {
    const UiInput& in = ui.input;
    const bool hovered = enabled && !in.pointerAway && pointInRect(rect, in.pointerX, in.pointerY);
    // A press and a click are judged where the button went down and came up: within one frame
    // the pointer may already have moved on, off this button or onto a neighbour.
    const bool pressedOn = in.buttonPoints ? pointInRect(rect, in.pressX, in.pressY)
                                           : pointInRect(rect, in.pointerX, in.pointerY);
    const bool releasedOn = in.buttonPoints ? pointInRect(rect, in.releaseX, in.releaseY)
                                            : pointInRect(rect, in.pointerX, in.pointerY);

    // The press must be taken before the release is tested: when both fall in one frame, activeId
    // is set here and the click is still found below.
    if (enabled && pressedOn && in.pressed) ui.activeId = id;
    bool clicked = false;
    // An id of 0 would match here with no press held, which is why ids must be non-zero.
    if (in.released && ui.activeId == id) {
        // Released by the button holding the press: a click only over the button while enabled.
        ui.activeId = 0;
        clicked = enabled && releasedOn;
    }

    Color body = kDisabledBody;
    Color labelColor = kDisabledLabel;
    if (enabled) {
        // Read after the release has cleared activeId, so a clicked button is already back to its
        // hovered or normal color in that frame.
        const bool held = ui.activeId == id && in.down;
        body = primary ? kPrimaryBody : kNormalBody;
        if (held) body = towardBlack(body, 0.25f);
        else if (hovered) body = towardWhite(body, 0.14f);
        labelColor = primary ? kPrimaryLabel : kNormalLabel;
    }

    fillRoundedRect(ui, Rect{rect.x, rect.y + 2.0f, rect.w, rect.h}, 6.0f, kButtonShadow);
    fillRoundedRect(ui, rect, 6.0f, body);
    strokeRect(ui, rect, 1.5f, primary ? kPrimaryBorder : kNormalBorder);
    // The 16 leaves 8 pixels free on each side; the inset passed below has no effect on centred
    // text.
    const int32_t labelSize = fitTextSize(ui, label, size, rect.w - 16.0f, bold);
    drawTextInRect(ui, rect, label, labelSize, labelColor, alignCenter, 8.0f, bold);
    return clicked;
}

void progressBar(UiContext& ui, const Rect& rect, float fraction, const Color& fillColor, const Color& trackColor) {
    fillRoundedRect(ui, rect, 4.0f, trackColor);
    if (fraction > 0.0f) {
        // The bar's width is applied last and wins. In a 200 by 16 bar, fraction 0.01 gives 2,
        // raised to 16, and 1.5 gives 300, cut to 200.
        const float w = std::min(std::max(fraction * rect.w, rect.h), rect.w);
        fillRoundedRect(ui, Rect{rect.x, rect.y, w, rect.h}, 4.0f, fillColor);
    }
    strokeRect(ui, rect, 1.0f, kBarOutline);
}
