/*
 * Draws one frame of the strip from the current app state and keeps nothing between frames.
 * drawBottomBar fills the background, then places the mission block on the left, a visible
 * notification in the middle and the legend on the right. Legend titles and end colours come from
 * one table reached through overlayLegend, which drawBottomBar uses to decide whether to draw a
 * legend and overlayLegendColor uses to mix a colour. Positions are in pixels, multiplied by the
 * interface scale.
 */
#include "game/bottom_bar.h"

#include "city/city.h"
#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

namespace {

// Slightly transparent, so a little of the scene shows through the strip.
constexpr Color kBarFill{0.075f, 0.07f, 0.065f, 0.96f};

// One table entry: low is the colour at t = 0 and high the colour at t = 1.
struct Legend {
    TextId title;
    Color low;
    Color high;
};
// By overlay 1..5: traffic, power, water, pollution, happy.
const Legend kLegends[5] = {
    {TextId::traffic, {0.25f, 0.78f, 0.36f, 1}, {0.90f, 0.18f, 0.14f, 1}},
    {TextId::power, {0.15f, 0.16f, 0.18f, 1}, {0.92f, 0.78f, 0.26f, 1}},
    {TextId::water, {0.15f, 0.16f, 0.18f, 1}, {0.20f, 0.62f, 1.00f, 1}},
    {TextId::pollution, {0.50f, 0.66f, 0.40f, 1}, {0.36f, 0.22f, 0.10f, 1}},
    {TextId::happiness, {0.80f, 0.27f, 0.22f, 1}, {0.26f, 0.74f, 0.38f, 1}},
};

// The legend of an overlay; none for normal and any value no overlay has.
const Legend* overlayLegend(OverlayMode overlay) {
    // This range test keeps the table index within 0..4: traffic is 1 and becomes index 0, happy
    // is 5 and becomes index 4.
    if (overlay < OverlayMode::traffic || overlay > OverlayMode::happy) return nullptr;
    return &kLegends[static_cast<size_t>(overlay) - 1];
}

}  // namespace

Color overlayLegendColor(OverlayMode overlay, float t) {
    const Legend* legend = overlayLegend(overlay);
    if (!legend) return Color{0, 0, 0, 1};
    const Legend& l = *legend;
    // Each channel is mixed on its own. Traffic at t = 0.5 gives red 0.25 + 0.65 * 0.5 = 0.575,
    // green 0.48 and blue 0.25. t is not clamped, so the caller keeps it within 0..1.
    return Color{l.low.r + (l.high.r - l.low.r) * t, l.low.g + (l.high.g - l.low.g) * t,
                 l.low.b + (l.high.b - l.low.b) * t, 1};
}

void drawBottomBar(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    const float barTop = h - 84 * s;
    const float top = barTop + 8 * s;
    fillRect(ui, Rect{0, barTop, w, 84 * s}, kBarFill);
    fillRect(ui, Rect{0, barTop, w, 2 * s}, colorBorder);

    // Mission block.
    const int32_t mission = app.city.missionIndex;
    // An index equal to the count means the last mission is done. Negative values take this branch
    // too, so the text id arithmetic below sees valid missions only.
    if (mission >= missionCount() || mission < 0) {
        drawText(ui, 12 * s, top + 6 * s, tr(TextId::allMissionsComplete), scaledSize(17, s), colorAccent, alignLeft,
                 true);
    } else {
        char buffer[64];
        formatText(buffer, sizeof buffer, tr(TextId::missionNOfM), mission + 1, missionCount());
        drawText(ui, 12 * s, top, buffer, scaledSize(12, s), colorMuted, alignLeft, false);
        // Names and goals alternate in TextId, so mission 2 lies 4 entries after the first name. A
        // new mission needs its name and goal added as a pair in the same order.
        const char* name = tr(static_cast<TextId>(static_cast<int32_t>(TextId::missionFirstStreets) + 2 * mission));
        const char* goal = tr(static_cast<TextId>(static_cast<int32_t>(TextId::missionFirstStreetsGoal) + 2 * mission));
        drawText(ui, 12 * s, top + 14 * s, name, fitTextSize(ui, name, scaledSize(17, s), 360 * s, true), colorAccent,
                 alignLeft, true);
        drawText(ui, 12 * s, top + 36 * s, goal, fitTextSize(ui, goal, scaledSize(13, s), 360 * s, false), colorText,
                 alignLeft, false);
        const float progress = app.city.missionProgress();
        progressBar(ui, Rect{12 * s, top + 56 * s, 250 * s, 9 * s}, progress, colorGood, panelTrackColor);
        char percent[48];
        // The percentage is cut off, not rounded: 0.999 shows 99, so 100 does not appear early.
        formatText(percent, sizeof percent, tr(TextId::progressPercent), truncToInt32(progress * 100.0f));
        drawText(ui, 272 * s, top + 52 * s, percent, scaledSize(12, s), colorText, alignLeft, false);
    }

    // The current message.
    if (notificationVisible(app.notification)) {
        CityMessage message;
        message.code = app.notification.code;
        message.value = app.notification.value;
        // The text area ends at w - 324 * s, which leaves 18 * s free before the legend begins at
        // w - 306 * s.
        drawWrappedTextInRect(app, Rect{390 * s, top, w - 714 * s, 68 * s}, notificationText(message),
                              scaledSize(17, s), colorText, s);
    }

    // Legend of the overlay.
    if (const Legend* shown = overlayLegend(app.overlay)) {
        const Legend& legend = *shown;
        const float x0 = w - 306 * s, width = 286 * s;
        drawText(ui, x0, barTop + 9 * s, tr(legend.title), scaledSize(16, s), colorAccent, alignLeft, true);
        for (int32_t k = 0; k < 32; ++k) {
            // Colours are sampled at the middle of each of the 32 strips, from 0.5 / 32 to 31.5 /
            // 32.
            const float t = (static_cast<float>(k) + 0.5f) / 32.0f;
            // The extra pixel of width overlaps the next strip, so fractional positions leave no
            // gaps between them.
            fillRect(ui, Rect{x0 + static_cast<float>(k) * width / 32, barTop + 35 * s, width / 32 + 1, 14 * s},
                     overlayLegendColor(app.overlay, t));
        }
        strokeRect(ui, Rect{x0, barTop + 35 * s, width, 14 * s}, s, colorBorder);
        const float labelY = barTop + 53 * s;
        drawText(ui, x0, labelY, tr(TextId::taxLow), scaledSize(13, s), colorMuted, alignLeft, false);
        drawText(ui, x0 + width, labelY, tr(TextId::taxHigh), scaledSize(13, s), colorMuted, alignRight, false);
    }
}
