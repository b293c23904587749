/*
 * Draws two panels and carries out the clicks on the district one. drawDistrictPanel reads the tax
 * level and policy bits of one district, shows them as button captions and asks the city to change
 * them when a button is clicked. drawCityOverviewPanel changes nothing and shows one statistics
 * snapshot. Both lay out their rows from top to bottom with a running y, so inserting a row moves
 * what follows it.
 */
#include "game/district_panels.h"

#include "city/city.h"
#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTaxButtonId = 320;
// The three policies use 321..323, directly after the tax button, so these ids must stay free of
// other buttons.
constexpr uint32_t kPolicyIdBase = 321;

// Indexed by the stored tax level: 0 is low, 1 is normal and 2 is high.
const TextId kTaxLevels[3] = {TextId::taxLow, TextId::normal, TextId::taxHigh};

// bit is a mask to test in the district's policy byte, not a bit position.
struct Policy {
    uint8_t bit;
    TextId label;
};
const Policy kPolicies[3] = {
    {static_cast<uint8_t>(DistrictPolicy::smokeFree), TextId::smokeFree},
    {static_cast<uint8_t>(DistrictPolicy::noTrucks), TextId::noTrucks},
    {static_cast<uint8_t>(DistrictPolicy::transitFirst), TextId::transitFirst},
};

// The order must match CityStats::demand, since one index picks both the label and the value.
const TextId kZoneLabels[4] = {TextId::zoneResidential, TextId::zoneCommercial, TextId::zoneOffices,
                               TextId::zoneIndustrial};

}  // namespace

void drawDistrictPanel(App& app, const Rect& frame, float s) {
    UiContext& ui = app.uiContext;
    City& city = app.city;
    // The brush is 1..8 whenever the toolbar set it; any other value shows district 1 rather
    // than reading past the district tables.
    const int32_t d = app.districtBrush >= 1 && app.districtBrush <= kDistrictCount ? app.districtBrush : 1;
    const float x0 = frame.x + 14 * s, y0 = frame.y + 14 * s, w = frame.w - 28 * s;
    const float right = frame.x + frame.w;
    char title[32];
    formatText(title, sizeof title, tr(TextId::districtN), static_cast<int>(d));
    drawText(ui, x0, y0, title, scaledSize(20, s), colorAccent, alignLeft, true);
    float y = y0 + 38 * s;
    drawWrappedTextInRect(app, Rect{x0, y, w, 80 * s}, tr(TextId::districtHint), scaledSize(15, s), colorText, s);
    y += 74 * s;

    const int32_t size = scaledSize(16, s);
    // A row's label ends a little before its button: several languages need a smaller size.
    const float buttonX = right - 164 * s, labelWidth = buttonX - 6 * s - x0;
    auto drawRowLabel = [&](float rowY, const char* label) {
        drawText(ui, x0, rowY + 9 * s, label, fitTextSize(ui, label, size, labelWidth, false), colorText, alignLeft,
                 false);
    };
    const int32_t tax = city.districtTax[static_cast<size_t>(d)];
    drawRowLabel(y, tr(TextId::tax));
    // A level outside 0..2 is shown as normal instead of indexing past the labels.
    if (button(ui, kTaxButtonId, Rect{buttonX, y, 150 * s, 36 * s}, tr(kTaxLevels[tax >= 0 && tax <= 2 ? tax : 1]),
               true, false, size, false)) {
        // The caption was chosen before the click was known, so the new level appears from the
        // next frame.
        city.cycleDistrictTax(d);
    }
    y += 50 * s;

    for (int32_t i = 0; i < 3; ++i) {
        const Policy& policy = kPolicies[i];
        // Several policies can be on at once, because each row tests just its own bit.
        const bool on = (city.districtPolicies[static_cast<size_t>(d)] & policy.bit) != 0;
        drawRowLabel(y, tr(policy.label));
        if (button(ui, kPolicyIdBase + static_cast<uint32_t>(i), Rect{buttonX, y, 150 * s, 36 * s},
                   tr(on ? TextId::on : TextId::off), true, on, size, false)) {
            city.toggleDistrictPolicy(d, policy.bit);
        }
        y += 46 * s;
    }
}

void drawCityOverviewPanel(App& app, const Rect& frame, float s) {
    UiContext& ui = app.uiContext;
    const float x0 = frame.x + 14 * s, y0 = frame.y + 14 * s, w = frame.w - 28 * s;
    drawText(ui, x0, y0, tr(TextId::city), scaledSize(20, s), colorAccent, alignLeft, true);
    float y = y0 + 40 * s;
    drawText(ui, x0, y, tr(TextId::demand), scaledSize(16, s), colorText, alignLeft, true);
    y += 28 * s;

    const CityStats stats = app.city.computeStats();
    const int32_t size = scaledSize(14, s);
    for (int32_t i = 0; i < 4; ++i) {
        // Demand is signed: above zero the zone is wanted, below zero there is too much of it.
        const float dm = stats.demand[static_cast<size_t>(i)];
        char label[32];
        formatText(label, sizeof label, "%s", tr(kZoneLabels[i]));
        drawText(ui, x0, y, label, size, colorMuted, alignLeft, false);
        char value[16];
        // The plus in the format always prints a sign: 0.25 shows +25%, -0.25 shows -25% and zero
        // shows +0%.
        formatText(value, sizeof value, "%+d%%", truncToInt32(dm * 100.0f));
        drawText(ui, x0 + w, y, value, size, colorText, alignRight, false);
        // A bar cannot show a negative length, so its length is the size of the demand and its
        // colour the sign: -0.25 fills a quarter in colorBad.
        progressBar(ui, Rect{x0, y + 19 * s, w, 9 * s}, std::fabs(dm), dm >= 0 ? colorGood : colorBad, panelTrackColor);
        y += 38 * s;
    }

    y += 10 * s;
    drawInfoRow(app, x0, y, w, s, tr(TextId::citizens), formatThousands(stats.population), colorText);
    char happiness[160];
    // One half is added to round to the nearest percent, while the demand values above are cut
    // off.
    formatText(happiness, sizeof happiness, "%d%%", truncToInt32(stats.happiness + 0.5f));
    drawInfoRow(app, x0, y, w, s, tr(TextId::happiness), happiness, colorText);

    y += 10 * s;
    // The hint normally starts 90 * s above the panel's bottom edge. In a low panel it starts at y
    // instead, so it does not cover the rows.
    drawWrappedTextInRect(app, Rect{x0, std::max(frame.y + frame.h - 90 * s, y), w, 80 * s},
                          tr(TextId::clickForDetails), scaledSize(15, s), colorMuted, s);
}
