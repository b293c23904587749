/*
 * Draws the right panel for the current frame and supplies the row and text routines its contents
 * use. The close button is handled before the content is chosen, so a click already affects what
 * the same call draws. Openness and selection live in the App, and are tested afresh rather than
 * cached. Measuring and drawing wrapped text both go through wrapTextInWidth, so they agree on the
 * lines as long as they get the same text, size and width.
 */
#include "game/panels.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/budget_panels.h"
#include "game/district_panels.h"
#include "game/hud.h"
#include "game/inspectors.h"
#include "game/screen_helpers.h"

#include <string>

namespace {

constexpr uint32_t kCloseButtonId = 309;

// The selection is an index into the city's buildings, with -1 for none. The sign is tested before
// the cast, which would turn -1 into a huge number. An index past the end, or one whose record is
// marked removed, counts as no selection.
bool buildingShown(const App& app) {
    return app.selectedBuilding >= 0 && static_cast<size_t>(app.selectedBuilding) < app.city.buildings.size() &&
           app.city.buildings[static_cast<size_t>(app.selectedBuilding)].kind != BuildingKind::removed;
}

bool cellShown(const App& app) {
    return app.selectedCellX >= 0 && app.selectedCellX <= 95 && app.selectedCellY >= 0 && app.selectedCellY <= 95;
}

// Length of the UTF-8 character that starts at text[i]: its lead byte and continuation bytes.
size_t characterLength(std::string_view text, size_t i) {
    // Starting at 1 guarantees progress even on a stray continuation byte. For the bytes C3 A9,
    // the second matches the 10xxxxxx pattern, so the length is 2; the scan stops at the end of
    // the text.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

void drawRightPanel(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const Rect frame = rightPanelRect(input);
    fillRoundedRect(ui, frame, 10 * s, colorPanel);
    strokeRect(ui, frame, 1.5f * s, colorBorder);

    const bool panelOpen = app.openPanel != PanelKind::none;
    if (panelOpen || buildingShown(app) || cellShown(app)) {
        const Rect close{frame.x + frame.w - 40 * s, frame.y + 10 * s, 28 * s, 28 * s};
        // One click closes the open panel and drops both selections together, so closing a panel
        // does not reveal an inspector beneath it. The tests further down then see the cleared
        // state.
        if (button(ui, kCloseButtonId, close, "X", true, false, scaledSize(16, s), false)) {
            app.openPanel = PanelKind::none;
            app.selectedBuilding = -1;
            app.selectedCellX = -1;
            app.selectedCellY = -1;
        }
    }

    // An open panel returns early and merely hides the inspector; the selection is kept and shows
    // again if the panel is closed by other means than the button above.
    switch (app.openPanel) {
        case PanelKind::budget:
            drawBudgetPanel(app, frame, s);
            return;
        case PanelKind::finances:
            drawFinancesPanel(app, frame, s);
            return;
        case PanelKind::statistics:
            drawStatisticsPanel(app, frame, s);
            return;
        case PanelKind::none:
            break;
    }
    if (buildingShown(app)) {
        drawBuildingPanel(app, frame, s, app.city.buildings[static_cast<size_t>(app.selectedBuilding)]);
    } else if (cellShown(app)) {
        drawCellPanel(app, frame, s, app.selectedCellX, app.selectedCellY);
    } else if (app.category == ToolCategory::districts) {
        drawDistrictPanel(app, frame, s);
    } else {
        drawCityOverviewPanel(app, frame, s);
    }
}

// Greedy wrapping: each word is tried on the current line, and the whole candidate is measured.
// Only the space character separates words. Empty or blank text gives no lines.
std::vector<std::string> wrapTextInWidth(UiContext& ui, std::string_view text, int32_t size, float width) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& candidate) {
        return static_cast<float>(measureText(ui, candidate, size, false)) <= width;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            // Spaces at the start of a line are dropped and inner runs are kept. When the next
            // word does not fit, the finished line keeps its trailing space.
            if (!line.empty()) line.push_back(' ');
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        const std::string_view word = text.substr(i, end - i);
        i = end;
        std::string candidate = line;
        candidate.append(word);
        if (fits(candidate)) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        // Builds the word afresh character by character. A word that fits a line of its own passes
        // through whole; a wider one is cut.
        std::string piece;
        for (size_t c = 0; c < word.size();) {
            const size_t n = characterLength(word, c);
            std::string next = piece;
            next.append(word.substr(c, n));
            // An empty piece takes its character even if that alone is too wide; otherwise c would
            // never advance and the loop would not end.
            if (piece.empty() || fits(next)) {
                piece = std::move(next);
                c += n;
            } else {
                // c stays put here, so the character that did not fit is tried again as the start
                // of the next piece.
                lines.push_back(piece);
                piece.clear();
            }
        }
        // The remainder stays open for the next word: with room for four equal-width characters,
        // "abcdef g" gives "abcd" and "ef g".
        line = std::move(piece);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

float wrappedTextHeight(UiContext& ui, std::string_view text, int32_t size, float width, float spacing) {
    const size_t lines = wrapTextInWidth(ui, text, size, width).size();
    if (lines == 0) return 0;
    const float lineHeight = static_cast<float>(textLineHeight(ui, size, false));
    return static_cast<float>(lines) * lineHeight + static_cast<float>(lines - 1) * 2 * spacing;
}

void drawWrappedTextInRect(App& app, const Rect& box, std::string_view text, int32_t size, const Color& color,
                           float spacing) {
    UiContext& ui = app.uiContext;
    const float lineHeight = static_cast<float>(textLineHeight(ui, size, false));
    // Once a line would pass the box's bottom nothing more is drawn.
    const float stop = box.y + box.h + 0.5f;
    float penY = box.y;
    for (const std::string& line : wrapTextInWidth(ui, text, size, box.w)) {
        // The half pixel in stop keeps float rounding from dropping the last line of a box sized
        // by wrappedTextHeight.
        if (penY + lineHeight > stop) break;
        drawText(ui, box.x, penY, line, size, color, alignLeft, false);
        penY += lineHeight + 2 * spacing;
    }
}

void drawInfoRow(App& app, float x, float& y, float width, float s, std::string_view label, std::string_view value,
                 const Color& valueColor) {
    UiContext& ui = app.uiContext;
    const int32_t size = scaledSize(15, s);
    drawText(ui, x, y, label, size, colorMuted, alignLeft, false);
    drawText(ui, x + width, y, value, size, valueColor, alignRight, false);
    y += 24 * s;
}

void drawPercentBar(App& app, const Rect& row, float s, float fraction, std::string_view label, const Color& barColor) {
    UiContext& ui = app.uiContext;
    const int32_t size = scaledSize(14, s);
    drawText(ui, row.x, row.y, label, size, colorMuted, alignLeft, false);
    char percent[16];
    // Rounds to the nearest percent: 0.456 becomes 46.1 and prints 46%. The text is not clamped,
    // so a fraction of 1.2 reads 120%.
    formatText(percent, sizeof percent, "%d%%", truncToInt32(fraction * 100.0f + 0.5f));
    drawText(ui, row.x + row.w, row.y, percent, size, colorText, alignRight, false);
    progressBar(ui, Rect{row.x, row.y + 19 * s, row.w, 9 * s}, fraction, barColor, panelTrackColor);
}
