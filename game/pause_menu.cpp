/*
 * Draws what lies over the game view: the pause menu, the end screen and the frame rate counter.
 * The two menus first dim the whole window, then draw a centred panel, then its text and buttons,
 * and this order puts each layer on top of the last. Buttons are drawn and tested in the same
 * call, and a click acts at once by changing the App's screen or flags or by calling one of its
 * methods. Rendering of the current call carries on after a click.
 */
#include "game/pause_menu.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/hud.h"
#include "game/panels.h"
#include "game/screen_helpers.h"

namespace {

constexpr uint32_t kResumeId = 420;
constexpr uint32_t kSaveId = 421;
constexpr uint32_t kLoadId = 422;
constexpr uint32_t kSettingsId = 423;
constexpr uint32_t kQuitToTitleId = 424;
constexpr uint32_t kKeepBuildingId = 430;
constexpr uint32_t kNewCityId = 431;
constexpr uint32_t kMainMenuId = 432;

// The border goes on after the fill so that the fill does not cover it.
void drawPanel(UiContext& ui, const Rect& r, float s) {
    fillRoundedRect(ui, r, 12 * s, colorPanel);
    strokeRect(ui, r, 2 * s, colorBorder);
}

}  // namespace

void drawPauseMenu(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    fillRect(ui, Rect{0, 0, w, h}, Color{0, 0, 0, 0.45f});
    // Each offset is half of the panel's 360s side, which centres it in the window at any size.
    const Rect panel{w / 2 - 180 * s, h / 2 - 180 * s, 360 * s, 360 * s};
    drawPanel(ui, panel, s);
    drawText(ui, w / 2, panel.y + 20 * s, tr(TextId::paused), scaledSize(32, s), colorAccent, alignCenter, true);

    const int32_t size = scaledSize(19, s);
    // Buttons are 44s high at a step of 54s, leaving 10s between them. The last, row 4, starts at
    // 84s + 216s = 300s and ends at 344s, inside the 360s panel.
    auto at = [&](int row) { return Rect{w / 2 - 140 * s, panel.y + 84 * s + 54 * s * static_cast<float>(row), 280 * s, 44 * s}; };
    // Only the flag is cleared; the screen is left as it is.
    if (button(ui, kResumeId, at(0), tr(TextId::resume), true, true, size, true)) app.pauseMenuOpen = 0;
    if (button(ui, kSaveId, at(1), tr(TextId::saveGame), true, false, size, false)) app.saveGame();
    // Passed as disabled while there is no save. The flag is read after the save button has been
    // handled, so it reflects whatever saveGame left in it during this call.
    if (button(ui, kLoadId, at(2), tr(TextId::loadGame), app.saveExists != 0, false, size, false)) app.loadGame();
    // pauseMenuOpen is left set, unlike when quitting to the title, and previousScreen records the
    // game as the place the settings were opened from.
    if (button(ui, kSettingsId, at(3), tr(TextId::settings), true, false, size, false)) {
        app.screen = Screen::settings;
        app.previousScreen = Screen::game;
    }
    if (button(ui, kQuitToTitleId, at(4), tr(TextId::quitToTitle), true, false, size, false)) {
        app.screen = Screen::title;
        // Cleared along with the change of screen, so the open menu does not carry over into a
        // later game.
        app.pauseMenuOpen = 0;
    }
    // Under the panel, where the player decides whether to leave the city.
    drawUpdateReadyNotice(app, w / 2, panel.y + panel.h + 12 * s, w - 40 * s, s);
}

// Serves both endings with one layout: won picks the heading, its colour, the line below it and
// the set of buttons.
void drawEndScreen(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    fillRect(ui, Rect{0, 0, w, h}, Color{0, 0, 0, 0.55f});
    const CityStats stats = app.city.computeStats();
    // Bankruptcy always ends the game (the gameplay frame sends a bankrupt city straight back
    // here), so only a city that is not bankrupt is shown as won and can keep building.
    const bool won = app.city.allMissionsComplete != 0 && app.city.bankrupt == 0;
    const Rect panel{w / 2 - 270 * s, h / 2 - 190 * s, 540 * s, 380 * s};
    drawPanel(ui, panel, s);
    const float py = panel.y;
    drawText(ui, w / 2, py + 22 * s, tr(won ? TextId::metropolisComplete : TextId::cityBankrupt), scaledSize(30, s),
             won ? colorAccent : colorBad, alignCenter, true);
    drawText(ui, w / 2, py + 74 * s, tr(won ? TextId::everyMissionComplete : TextId::treasuryEmpty), scaledSize(17, s),
             colorText, alignCenter, false);
    char summary[160];
    // Happiness is rounded by adding a half before truncation, so 71.6 shows as 72; it is not
    // multiplied by 100, unlike the fractions given to drawPercentBar.
    formatText(summary, sizeof summary, tr(TextId::endSummary), static_cast<int>(stats.step),
               static_cast<int>(stats.population), static_cast<int>(stats.jobs), truncToInt32(stats.happiness + 0.5f));
    // Five-digit figures make the line wider than the panel in several languages.
    drawText(ui, w / 2, py + 124 * s, summary, fitTextSize(ui, summary, scaledSize(17, s), panel.w - 40 * s, false),
             colorText, alignCenter, false);

    const int32_t size = scaledSize(20, s);
    // Takes the button's top as a distance below the panel's top in units of s, not a row number
    // as in the pause menu.
    auto at = [&](float top) { return Rect{w / 2 - 140 * s, py + top * s, 280 * s, 46 * s}; };
    // The test of won comes first, so after a bankruptcy the button is neither drawn nor able to
    // react. The others keep their places and do not move up.
    if (won && button(ui, kKeepBuildingId, at(252), tr(TextId::keepBuilding), true, true, size, false)) {
        // Recorded in the city itself before the screen goes back to the game.
        app.city.keepBuilding = 1;
        app.screen = Screen::game;
    }
    // The !won argument gives this button the flag that the keep building button has after a win,
    // so exactly one of the three carries it in either ending.
    if (button(ui, kNewCityId, at(310), tr(TextId::newCity), true, !won, size, false)) app.startNewGame();
    if (button(ui, kMainMenuId, at(368), tr(TextId::mainMenu), true, false, size, false)) {
        app.screen = Screen::title;
        app.pauseMenuOpen = 0;
    }
}

void drawFpsCounter(App& app, const InputState& input) {
    if (!app.settings.showFps) return;
    const float s = uiScale(input);
    char text[32];
    // The format rounds to a whole number, so 59.7 reads as 60.
    formatText(text, sizeof text, "FPS %.0f", static_cast<double>(app.fps));
    // Anchored to the bottom right corner and right-aligned, so extra digits grow to the left and
    // stay inside the window.
    drawText(app.uiContext, static_cast<float>(input.width) - 12 * s, static_cast<float>(input.height) - 26 * s, text,
             scaledSize(16, s), Color{1.0f, 1.0f, 0.7f, 1.0f}, alignRight, false);
}
