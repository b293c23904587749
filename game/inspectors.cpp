/*
 * Lays out the right panel's two inspectors, one for a building record and one for a map cell,
 * reading the city without changing it. Each works down a column with a pen height y: text rows
 * move it on themselves, while the panel moves it past the title and after a bar. Optional rows
 * take no space when left out, so the later ones move up. The footer hangs from the frame's bottom
 * edge instead and does not depend on y. All distances are multiples of the interface scale s.
 */
#include "game/inspectors.h"

#include "city/city.h"
#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

namespace {

constexpr Color kTrafficColor{0.95f, 0.7f, 0.25f, 1};
constexpr Color kPollutionColor{0.62f, 0.52f, 0.36f, 1};
constexpr Color kPowerColor{0.98f, 0.84f, 0.22f, 1};
constexpr Color kWaterColor{0.2f, 0.62f, 1.0f, 1};

// Tests the enum's number, 10 to 13 inclusive, so it relies on the order of BuildingKind: a kind
// inserted before these would shift the range. Both the status rule and the colours of the power
// and water lines depend on it.
bool isUtilityKind(BuildingKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    return k >= 10 && k <= 13;
}

// The width given to fitTextSize ends 50s before the frame's right edge (14s + 28s of margins and
// 36s here, less the left 14s), which leaves 10s before the close button that drawRightPanel
// places at 40s.
void drawTitle(App& app, float x0, float y0, float w, float s, const std::string& title) {
    const int32_t size = fitTextSize(app.uiContext, title, scaledSize(20, s), w - 36 * s, true);
    drawText(app.uiContext, x0, y0, title, size, colorAccent, alignLeft, true);
}

// District 0 stands for no district and is shown as a word; other values are shown as their
// number.
std::string districtValue(uint8_t district) {
    if (district == 0) return tr(TextId::none);
    char text[160];
    formatText(text, sizeof text, "%d", static_cast<int>(district));
    return text;
}

void drawFooter(App& app, const Rect& frame, float s, int32_t column, int32_t row) {
    char text[48];
    formatText(text, sizeof text, tr(TextId::cellXY), static_cast<int>(column), static_cast<int>(row));
    drawText(app.uiContext, frame.x + 14 * s, frame.y + frame.h - 26 * s, text, scaledSize(14, s), colorMuted,
             alignLeft, false);
}

// A line of size 15s at (x0, y); y += 24s.
void drawLine15(App& app, float x0, float& y, float s, const char* text, const Color& color) {
    drawText(app.uiContext, x0, y, text, scaledSize(15, s), color, alignLeft, false);
    y += 24 * s;
}

}  // namespace

// The order of the tests is the priority: a finished building with a road but neither power nor
// water reports only the missing power.
BuildingStatus buildingStatus(const Building& b) {
    // The negated comparison also sends a NaN progress here, which agrees with drawBuildingPanel,
    // where progress >= 1 is false for NaN and the occupant rows stay hidden.
    if (!(b.progress >= 1.0f)) {
        char text[64];
        const float percent = b.progress * 100.0f;
        // Truncated rather than rounded, so a building at 0.999 still reads 99 and not 100 while
        // it is unfinished.
        formatText(text, sizeof text, tr(TextId::underConstruction), truncToInt32(percent));
        return {text, colorAccent};
    }
    if (!b.hasRoadAccess) return {tr(TextId::noRoadAccess), colorBad};
    // Placed after the road test and before the power and water tests: a utility still needs its
    // road, but counts as working without either service.
    if (isUtilityKind(b.kind)) return {tr(TextId::working), colorGood};
    if (!b.powered) return {tr(TextId::noPower), colorBad};
    if (!b.watered) return {tr(TextId::noWater), colorBad};
    return {tr(TextId::working), colorGood};
}

void drawBuildingPanel(App& app, const Rect& frame, float s, const Building& b) {
    UiContext& ui = app.uiContext;
    const City& city = app.city;
    const float x0 = frame.x + 14 * s, y0 = frame.y + 14 * s, w = frame.w - 28 * s;
    float y = y0;
    // Several rows share this buffer in turn, so each one must be drawn before the next is
    // formatted.
    char text[64];

    drawTitle(app, x0, y0, w, s, buildingKindName(static_cast<uint32_t>(b.kind)));
    y += 34 * s;
    if (isZonedKind(b.kind)) {
        char level[32];
        formatText(level, sizeof level, tr(TextId::levelN), static_cast<int>(b.level));
        drawText(ui, x0, y, level, scaledSize(15, s), colorMuted, alignLeft, false);
        y += 24 * s;
    }
    const BuildingStatus status = buildingStatus(b);
    drawInfoRow(app, x0, y, w, s, tr(TextId::status), status.text, status.color);

    // Occupant rows appear only once construction is complete. Homes show residents; other kinds
    // show workers and efficiency, and only when they offer jobs, so a building without jobs gets
    // no "0 of 0" row.
    if (b.progress >= 1.0f) {
        if (b.kind == BuildingKind::homes) {
            formatText(text, sizeof text, tr(TextId::residentsN), static_cast<int>(b.occupants));
            drawLine15(app, x0, y, s, text, colorText);
        } else {
            const int32_t jobs = buildingJobs(b);
            if (jobs > 0) {
                char workers[48];
                formatText(workers, sizeof workers, tr(TextId::workersNOfM), static_cast<int>(b.occupants),
                           static_cast<int>(jobs));
                drawLine15(app, x0, y, s, workers, colorText);
                char efficiency[48];
                // Staffing is a fraction, and adding a half before truncation rounds it: 0.876
                // becomes 88.1 and shows as 88.
                formatText(efficiency, sizeof efficiency, tr(TextId::efficiencyPercent),
                           truncToInt32(b.staffing * 100.0f + 0.5f));
                drawLine15(app, x0, y, s, efficiency, colorText);
            }
        }
    }
    if (b.noServiceSteps > 0) {
        formatText(text, sizeof text, tr(TextId::noServiceNDays), static_cast<int>(b.noServiceSteps));
        drawLine15(app, x0, y, s, text, colorBad);
    }

    // Stays 0 when the record's position is off the map, so the cell array is not read out of
    // range and the row shows the word for none.
    uint8_t district = 0;
    if (b.x >= 0 && b.x < kMapSize && b.y >= 0 && b.y < kMapSize) {
        district = city.cells[static_cast<size_t>(b.y) * kMapSize + static_cast<size_t>(b.x)].district;
    }
    drawInfoRow(app, x0, y, w, s, tr(TextId::district), districtValue(district), colorText);

    // A utility without power or water still prints "no", but in the normal text colour, in
    // keeping with buildingStatus, which does not count it as a problem.
    const bool utility = isUtilityKind(b.kind);
    formatText(text, sizeof text, tr(TextId::powerS), tr(b.powered ? TextId::yes : TextId::no));
    drawLine15(app, x0, y, s, text, b.powered || utility ? colorText : colorBad);
    formatText(text, sizeof text, tr(TextId::waterS), tr(b.watered ? TextId::yes : TextId::no));
    drawLine15(app, x0, y, s, text, b.watered || utility ? colorText : colorBad);
    y += 10 * s;  // 34s after the water line

    // Happiness is held on a scale of 100 and is divided down, so 73 is passed as 0.73; congestion
    // and pollution are passed as they are. The height of 0 is harmless because drawPercentBar
    // reads only x, y and w.
    drawPercentBar(app, Rect{x0, y, w, 0}, s, b.happiness / 100.0f, tr(TextId::happiness), colorGood);
    y += 40 * s;
    drawPercentBar(app, Rect{x0, y, w, 0}, s, b.congestion, tr(TextId::traffic), kTrafficColor);
    y += 40 * s;
    drawPercentBar(app, Rect{x0, y, w, 0}, s, b.pollution, tr(TextId::pollution), kPollutionColor);

    drawFooter(app, frame, s, b.x, b.y);
}

void drawCellPanel(App& app, const Rect& frame, float s, int32_t column, int32_t row) {
    // The arrays below are indexed without further checks, so a position off the map draws nothing
    // at all, neither title nor footer.
    if (column < 0 || column >= kMapSize || row < 0 || row >= kMapSize) return;
    const City& city = app.city;
    // Row by row order, shared by the cells and by the traffic, coverage, land value and pollution
    // arrays; one index serves them all.
    const size_t index = static_cast<size_t>(row) * kMapSize + static_cast<size_t>(column);
    const Cell& cell = city.cells[index];
    const float x0 = frame.x + 14 * s, y0 = frame.y + 14 * s, w = frame.w - 28 * s;
    float y = y0;

    std::string title;
    // A road takes precedence over a zone on the same cell, and a cell with neither is titled by
    // its coordinates.
    if (cell.road != RoadKind::none) {
        title = tr(cell.road == RoadKind::avenue ? TextId::avenue : TextId::street);
    } else if (cell.zone != Zone::none) {
        const uint8_t zone = static_cast<uint8_t>(cell.zone);
        // Zones 1 to 4 map onto consecutive text ids, so zone 3 gives zoneResidential + 2. Those
        // four ids must stay adjacent and in the zones' order; a number outside the range falls
        // back to the word for none.
        title = tr(zone >= 1 && zone <= 4 ? static_cast<TextId>(static_cast<int32_t>(TextId::zoneResidential) + zone - 1)
                                          : TextId::none);
    } else {
        char text[48];
        formatText(text, sizeof text, tr(TextId::cellXY), static_cast<int>(column), static_cast<int>(row));
        title = text;
    }
    drawTitle(app, x0, y0, w, s, title);
    y += 36 * s;

    // Traffic and the bus stop row are shown for roads only; on other cells the coverage bars
    // start in their place.
    if (cell.road != RoadKind::none) {
        drawPercentBar(app, Rect{x0, y, w, 0}, s, city.traffic[index], tr(TextId::traffic), kTrafficColor);
        y += 40 * s;
        char stop[64];
        formatText(stop, sizeof stop, tr(TextId::busStopS), tr(cell.hasBusStop ? TextId::yes : TextId::no));
        drawLine15(app, x0, y, s, stop, cell.hasBusStop ? colorGood : colorText);
    }
    drawPercentBar(app, Rect{x0, y, w, 0}, s, city.powerCoverage[index], tr(TextId::power), kPowerColor);
    y += 40 * s;
    drawPercentBar(app, Rect{x0, y, w, 0}, s, city.waterCoverage[index], tr(TextId::water), kWaterColor);
    y += 40 * s;
    drawPercentBar(app, Rect{x0, y, w, 0}, s, city.landValue[index], tr(TextId::landValue), colorGood);
    y += 40 * s;
    drawPercentBar(app, Rect{x0, y, w, 0}, s, city.pollution[index], tr(TextId::pollution), kPollutionColor);
    y += 40 * s;
    drawInfoRow(app, x0, y, w, s, tr(TextId::district), districtValue(cell.district), colorText);
    drawFooter(app, frame, s, column, row);
}
