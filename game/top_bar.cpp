/*
 * Builds the city's key figures as text and draws them with the bar's buttons, afresh each frame.
 * drawTopBar first measures both sides and lowers the font size until they fit, then places the
 * figures from the left and the buttons from the right. A button reports its press from the same
 * call that draws it, and the press changes the App directly.
 */
#include "game/top_bar.h"

#include "city/city.h"
#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

#include <algorithm>

namespace {

constexpr uint32_t kMenuId = 300;
// The speed, 0 to 3, is added to this id, so 301 to 304 are taken; the panel buttons use 305 to
// 307.
constexpr uint32_t kPauseId = 301;
constexpr uint32_t kOverlayId = 308;
constexpr Color kBarFill{0.075f, 0.07f, 0.065f, 0.96f};
constexpr Color kRainColor{0.70f, 0.82f, 0.95f, 1.0f};

const TextId kSeasonNames[4] = {TextId::spring, TextId::summer, TextId::autumn, TextId::winter};

// The overlay button's label: its mode's name, "Normal" for normal and unknown modes.
TextId overlayLabel(OverlayMode overlay) {
    // Relies on the order of TextId: mode n takes the text n places after bulldoze, so the mode
    // names have to stand there in the order of OverlayMode.
    if (overlay >= OverlayMode::traffic && overlay <= OverlayMode::happy)
        return static_cast<TextId>(static_cast<int32_t>(TextId::bulldoze) + static_cast<int32_t>(overlay));
    return TextId::normal;
}

// The panel buttons from the overlay button leftward: Statistics, Finances, Budget.
struct PanelButton {
    uint32_t id;
    TextId label;
    PanelKind kind;
};
const PanelButton kPanelButtons[3] = {
    {307, TextId::statistics, PanelKind::statistics},
    {306, TextId::finances, PanelKind::finances},
    {305, TextId::budget, PanelKind::budget},
};

}  // namespace

// The order is also a priority, since drawTopBar drops figures from the end when space runs out:
// rain goes first and money last.
std::vector<HudItem> topBarItems(const City& city, const CityStats& stats) {
    std::vector<HudItem> items;
    char buffer[96];

    formatText(buffer, sizeof buffer, "%s %s", tr(TextId::money), formatThousands(truncToInt64(stats.money)).c_str());
    // The item stores a std::string, so the buffer can be reused for the next figure. The sign is
    // tested before truncation: -0.4 is cut to 0 but still gets the bad colour.
    items.push_back({buffer, stats.money < 0 ? colorBad : colorAccent});

    int32_t day = 0, month = 0, year = 0;
    city.calendarDate(day, month, year);
    char date[16];
    formatText(date, sizeof date, "%02d.%02d.%04d", day, month, year);
    const int32_t season = static_cast<int32_t>(city.season());
    // A season outside 0 to 3 falls back to spring instead of reading past the table.
    const char* seasonName = tr(kSeasonNames[season >= 0 && season < 4 ? season : 0]);
    formatText(buffer, sizeof buffer, tr(TextId::twoStrings), seasonName, date);
    items.push_back({buffer, colorText});

    formatText(buffer, sizeof buffer, tr(TextId::citizensN), static_cast<int>(stats.population));
    items.push_back({buffer, colorText});
    formatText(buffer, sizeof buffer, tr(TextId::jobsN), static_cast<int>(stats.jobs));
    items.push_back({buffer, colorText});

    const float happiness = stats.happiness;
    // The text is rounded but the colour uses the exact value: 59.6 shows as 60 and still has the
    // middle colour, because it is below 60.
    formatText(buffer, sizeof buffer, tr(TextId::happyPercent), truncToInt32(happiness + 0.5f));
    items.push_back({buffer, happiness < 35 ? colorBad : (happiness < 60 ? colorText : colorGood)});

    if (city.raining == 1) items.push_back({tr(TextId::rain), kRainColor});
    return items;
}

void drawTopBar(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width);
    fillRect(ui, Rect{0, 0, w, 44 * s}, kBarFill);
    fillRect(ui, Rect{0, 44 * s - 2 * s, w, 2 * s}, colorBorder);

    const CityStats stats = app.city.computeStats();
    const char* overlayText = tr(overlayLabel(app.overlay));
    const std::vector<HudItem> items = topBarItems(app.city, stats);

    // Width the right side needs at a font size. With s = 1 that is the overlay button (96 or
    // more) plus 6, four speed buttons at 40 each and 20 of margin, then the three panel buttons.
    // These sums repeat the positions used for drawing below, so both have to change together.
    auto reserveAt = [&](int32_t size) {
        float r = std::max(static_cast<float>(measureText(ui, overlayText, size, false)) + 26 * s, 96 * s) + 6 * s +
                  4 * (34 * s + 6 * s) + 10 * s + 10 * s;
        for (const PanelButton& b : kPanelButtons) {
            r += static_cast<float>(measureText(ui, tr(b.label), size, false)) + 26 * s + 6 * s;
        }
        return r;
    };
    auto leftAt = [&](int32_t size) {
        float l = 96 * s + 10 * s;
        for (const HudItem& item : items) l += static_cast<float>(measureText(ui, item.text, size, false)) + 18 * s;
        return l;
    };
    // Tries sizes downward from 17 units and stops at 12 even if the bar still does not fit; the
    // figures loop then leaves some out.
    int32_t f = scaledSize(17, s);
    const int32_t fmin = scaledSize(12, s);
    while (f > fmin && leftAt(f) + reserveAt(f) > w) --f;
    const float reserve = reserveAt(f);

    if (button(ui, kMenuId, Rect{10 * s, 7 * s, 84 * s, 30 * s}, tr(TextId::menu), true, false, f, false)) {
        app.pauseMenuOpen = 1;
    }

    float x = 96 * s + 10 * s;
    const float textY = 22 * s - static_cast<float>(textLineHeight(ui, f, false)) / 2;
    for (const HudItem& item : items) {
        const float width = static_cast<float>(measureText(ui, item.text, f, false));
        // Stops at the first figure that would come within 12 units of the reserved side. A
        // shorter one after it is not tried, so the order has no holes.
        if (x + width > w - reserve - 12 * s) break;
        drawText(ui, x, textY, item.text, f, item.color, alignLeft, false);
        x += width + 18 * s;
    }

    // Speed buttons "3", "2", "1" and the pause sign, from the right edge leftward.
    static const char* const kSpeedLabels[4] = {"||", "1", "2", "3"};
    // With s = 1, speed 3 starts at w - 44 and each lower speed 40 further left, which puts the
    // pause sign at w - 164.
    for (int32_t speed = 3; speed >= 0; --speed) {
        const Rect r{w - 44 * s - 40 * s * static_cast<float>(3 - speed), 7 * s, 34 * s, 30 * s};
        if (button(ui, kPauseId + static_cast<uint32_t>(speed), r, kSpeedLabels[speed], true, app.gameSpeed == speed, f,
                   false)) {
            app.setGameSpeed(speed);
        }
    }

    const float overlayWidth = std::max(static_cast<float>(measureText(ui, overlayText, f, false)) + 26 * s, 96 * s);
    // The overlay button ends at w - 180, which leaves 16 units before the pause sign when s = 1.
    float left = w - 180 * s - overlayWidth;
    const bool overlayShown = app.overlay != OverlayMode::normal;
    if (button(ui, kOverlayId, Rect{left, 7 * s, overlayWidth, 30 * s}, overlayText, true, overlayShown, f, false)) {
        // The label and its width were taken earlier in the call, so the new mode's name appears
        // on the next frame.
        app.cycleOverlay();
    }
    for (const PanelButton& b : kPanelButtons) {
        const char* label = tr(b.label);
        const float bw = static_cast<float>(measureText(ui, label, f, false)) + 26 * s;
        // Moves left by this button's own width and the gap before drawing, so `left` stays the
        // left edge of the latest button.
        left -= 6 * s + bw;
        if (button(ui, b.id, Rect{left, 7 * s, bw, 30 * s}, label, true, app.openPanel == b.kind, f, false)) {
            // A press on the open panel's button closes it. There is one openPanel value, so
            // opening a panel replaces another.
            app.openPanel = app.openPanel == b.kind ? PanelKind::none : b.kind;
        }
    }
}
