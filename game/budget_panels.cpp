/*
 * Draws three panels anew each frame from the city's current values. The budget panel is the one
 * that changes the city: stepperRow draws a value with its two buttons and reports the click, and
 * the panel passes that step to the city. The finances and statistics panels take a single
 * CityStats snapshot and only display it, so the figures within a frame agree with each other.
 * Rows are tied to the city's arrays by index, which makes the order of the label tables
 * significant.
 */
#include "game/budget_panels.h"

#include "city/city.h"
#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kTaxIdBase = 380;
constexpr uint32_t kBudgetIdBase = 390;
constexpr Color kIncomeColor{0.4f, 0.8f, 0.45f, 1};
constexpr Color kExpenseColor{0.9f, 0.4f, 0.35f, 1};
constexpr Color kGraphBackground{0.05f, 0.05f, 0.05f, 0.9f};

// The order must match City::taxRate, because one index picks the label, the rate shown and the
// rate changed.
const TextId kTaxLabels[kTaxClassCount] = {TextId::zoneResidential, TextId::zoneCommercial, TextId::zoneOffices,
                                           TextId::zoneIndustrial};
// Same rule as for the taxes: the entry at i names City::serviceBudget[i].
const TextId kBudgetLabels[kServiceBudgetCount] = {TextId::police, TextId::fire,    TextId::health, TextId::education,
                                                   TextId::parks,  TextId::transit, TextId::power,  TextId::water};

void drawTitle(App& app, const Rect& frame, float s, TextId title) {
    drawText(app.uiContext, frame.x + 14 * s, frame.y + 14 * s, tr(title), scaledSize(20, s), colorAccent, alignLeft,
             true);
}

// One row: label, value and the minus and plus buttons; returns -1, +1 or 0 for the click.
int32_t stepperRow(App& app, const Rect& frame, float s, float y, const char* label, int32_t value, uint32_t minusId,
                   bool minusEnabled, bool plusEnabled) {
    UiContext& ui = app.uiContext;
    const float right = frame.x + frame.w;
    const int32_t size = scaledSize(16, s);
    drawText(ui, frame.x + 14 * s, y + 8 * s, label, size, colorText, alignLeft, false);
    // Large enough for any int32_t: the longest text, -2147483648%, needs 12 characters and the
    // terminator.
    char text[16];
    formatText(text, sizeof text, "%d%%", value);
    drawText(ui, right - 88 * s, y + 8 * s, text, size, colorText, alignRight, false);
    int32_t step = 0;
    if (button(ui, minusId, Rect{right - 80 * s, y + 2 * s, 30 * s, 30 * s}, "-", minusEnabled, false, size, false)) {
        step = -1;
    }
    // The plus button takes the id after minusId, so callers must space their rows two ids apart.
    // If both buttons reported a click in one frame, plus would win.
    if (button(ui, minusId + 1, Rect{right - 44 * s, y + 2 * s, 30 * s, 30 * s}, "+", plusEnabled, false, size, false)) {
        step = 1;
    }
    return step;
}

// Takes a value already on the 0..100 scale, not a 0..1 fraction. Adding one half before cutting
// off rounds to the nearest whole number for values that are not negative: 72.6 becomes 73.1 and
// shows 73%.
std::string percentText(float fraction100) {
    char text[160];
    formatText(text, sizeof text, "%d%%", truncToInt32(fraction100 + 0.5f));
    return text;
}

// Widening to 64 bits first keeps counts above 2147483647 positive.
std::string thousands(uint32_t v) { return formatThousands(static_cast<int64_t>(v)); }

}  // namespace

void drawBudgetPanel(App& app, const Rect& frame, float s) {
    City& city = app.city;
    drawTitle(app, frame, s, TextId::taxes);
    const float y0 = frame.y + 14 * s;
    for (int32_t i = 0; i < kTaxClassCount; ++i) {
        const float y = y0 + 40 * s + 36 * s * static_cast<float>(i);
        // The value is read before the row is drawn, so the effect of a click on a button shows
        // from the next frame.
        const int32_t r = city.taxRate[static_cast<size_t>(i)];
        // For whole numbers r >= kTaxRateMin + 1 means above the minimum. Each button is disabled
        // once the rate has reached the limit on its side.
        const int32_t step = stepperRow(app, frame, s, y, tr(kTaxLabels[i]), r, kTaxIdBase + 2 * static_cast<uint32_t>(i),
                                        r >= kTaxRateMin + 1, r < kTaxRateMax);
        if (step != 0) city.adjustTaxRate(i, step);
    }
    // The subtitle sits 10 * s below four tax rows of 36 * s each. The 4 is written out here, so
    // it has to change together with the number of tax classes.
    const float subtitleY = y0 + 40 * s + 4 * 36 * s + 10 * s;
    drawText(app.uiContext, frame.x + 14 * s, subtitleY, tr(TextId::serviceBudgets), scaledSize(18, s), colorAccent,
             alignLeft, true);
    for (int32_t i = 0; i < kServiceBudgetCount; ++i) {
        const float y = subtitleY + 34 * s + 36 * s * static_cast<float>(i);
        const int32_t b = city.serviceBudget[static_cast<size_t>(i)];
        const int32_t step = stepperRow(app, frame, s, y, tr(kBudgetLabels[i]), b,
                                        kBudgetIdBase + 2 * static_cast<uint32_t>(i), b >= kBudgetMin + 1, b < kBudgetMax);
        if (step != 0) city.adjustServiceBudget(i, step);
    }
}

void drawFinancesPanel(App& app, const Rect& frame, float s) {
    UiContext& ui = app.uiContext;
    const City& city = app.city;
    const CityStats stats = city.computeStats();
    drawTitle(app, frame, s, TextId::finances);
    const float x0 = frame.x + 14 * s, w = frame.w - 28 * s;
    float y = frame.y + 14 * s + 40 * s;
    // Taken from the unrounded amounts, so the row can differ by one from the difference of the
    // two whole numbers shown above it: 10.2 - 5.9 gives 4, while the rows read 10 and 5.
    const double balance = stats.income - stats.expenses;
    drawInfoRow(app, x0, y, w, s, tr(TextId::money), formatThousands(truncToInt64(stats.money)),
                stats.money < 0 ? colorBad : colorAccent);
    drawInfoRow(app, x0, y, w, s, tr(TextId::incomePerDay), formatThousands(truncToInt64(stats.income)), colorGood);
    drawInfoRow(app, x0, y, w, s, tr(TextId::expensesPerDay), formatThousands(truncToInt64(stats.expenses)), colorBad);
    // The colour tests the exact balance and the text shows it cut off, so a balance of -0.4 is
    // red although its digits read 0.
    drawInfoRow(app, x0, y, w, s, tr(TextId::balancePerDay), formatThousands(truncToInt64(balance)),
                balance < 0 ? colorBad : colorGood);

    y += 10 * s;
    const float boxTop = y;
    fillRoundedRect(ui, Rect{x0, boxTop, w, 200 * s}, 6 * s, kGraphBackground);
    // Capping the length at kHistoryCapacity limits the index of both loops below, whatever length
    // the city holds.
    const uint32_t n = std::min<uint32_t>(city.historyLength, kHistoryCapacity);
    const auto& income = city.history[static_cast<size_t>(HistorySeries::income)];
    const auto& expenses = city.history[static_cast<size_t>(HistorySeries::expenses)];
    // An empty history skips the bars, which also avoids dividing the width by zero. The
    // background, key and day count are still drawn.
    if (n > 0) {
        // The scale starts at 1 instead of 0, so a history of zeros divides by 1 and gives bars of
        // no height.
        float top = 1;
        for (uint32_t i = 0; i < n; ++i) top = std::max(top, std::max(income[i], expenses[i]));
        // The entries share the full width, so bars get narrower as the history grows. A slot is
        // split into a gap of 0.1, income 0.4, a gap of 0.05, expenses 0.4 and a rest of 0.05.
        const float slot = w / static_cast<float>(n);
        const float base = boxTop + 200 * s - 6 * s;
        for (uint32_t i = 0; i < n; ++i) {
            const float left = x0 + static_cast<float>(i) * slot + 0.1f * slot;
            // Both series use the same scale, so their bars can be compared. The largest value
            // reaches 186 * s, which leaves 6 * s below and 8 * s above it in the 200 * s box;
            // with top = 500, an income of 250 gives 93 * s.
            const float hi = income[i] / top * 186 * s;
            const float he = expenses[i] / top * 186 * s;
            fillRect(ui, Rect{left, base - hi, 0.4f * slot, hi}, kIncomeColor);
            fillRect(ui, Rect{left + 0.45f * slot, base - he, 0.4f * slot, he}, kExpenseColor);
        }
    }
    const float yl = boxTop + 208 * s;
    const int32_t size = scaledSize(14, s);
    fillRect(ui, Rect{x0, yl + 5 * s, 10 * s, 10 * s}, kIncomeColor);
    drawText(ui, x0 + 16 * s, yl, tr(TextId::income), size, colorMuted, alignLeft, false);
    fillRect(ui, Rect{x0 + 120 * s, yl + 5 * s, 10 * s, 10 * s}, kExpenseColor);
    drawText(ui, x0 + 136 * s, yl, tr(TextId::expenses), size, colorMuted, alignLeft, false);
    char last[64];
    // Shows the number of entries really drawn, not the capacity.
    formatText(last, sizeof last, tr(TextId::lastNDays), static_cast<int>(n));
    drawText(ui, x0, yl + 26 * s, last, size, colorText, alignLeft, false);
}

void drawStatisticsPanel(App& app, const Rect& frame, float s) {
    const CityStats stats = app.city.computeStats();
    drawTitle(app, frame, s, TextId::statistics);
    const float x0 = frame.x + 14 * s, w = frame.w - 28 * s;
    float y = frame.y + 14 * s + 40 * s;
    // Captures by reference, so every row works on the same y and not on a copy of its starting
    // value.
    auto row = [&](TextId label, const std::string& value, const Color& color) {
        drawInfoRow(app, x0, y, w, s, tr(label), value, color);
    };
    // Subtracting in signed 64 bits lets the result go below zero, where the floor catches it: 10
    // workers with 12 employed show 0 unemployed, not a huge wrapped number.
    const int64_t unemployed = std::max<int64_t>(0, static_cast<int64_t>(stats.workers) - stats.employed);
    uint32_t working = 0;
    // Adds up the counts of all entries, since the panel shows one total for working buildings.
    for (uint32_t count : stats.workingCount) working += count;
    char streets[48];
    formatText(streets, sizeof streets, "%d / %d", static_cast<int>(stats.streetCells),
               static_cast<int>(stats.avenueCells));

    row(TextId::citizens, thousands(stats.population), colorText);
    row(TextId::jobs, thousands(stats.jobs), colorText);
    row(TextId::workers, formatThousands(stats.workers), colorText);
    row(TextId::unemployed, formatThousands(unemployed), unemployed > 0 ? colorBad : colorText);
    row(TextId::educated, percentText(stats.educatedShare * 100.0f), colorText);
    // Happiness is already on the 0..100 scale, unlike the shares in the rows around it, which are
    // multiplied by 100 first.
    row(TextId::happiness, percentText(stats.happiness), colorText);
    row(TextId::pollution, percentText(stats.pollution * 100.0f), colorText);
    row(TextId::traffic, percentText(stats.traffic * 100.0f), colorText);
    row(TextId::busStops, thousands(stats.busStops), colorText);
    row(TextId::transitRiders, thousands(stats.transitRiders), colorText);
    row(TextId::commuters, thousands(stats.commuters), colorText);
    row(TextId::streetsAvenues, streets, colorText);
    row(TextId::workingBuildings, thousands(working), colorText);
}
