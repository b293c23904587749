/*
 * Draws the title screen from top to bottom and acts on its buttons in the same pass, each click
 * calling the App or changing its fields right after that button is drawn. The rest of the screen
 * is still drawn after a click, even when it has started a city or changed app.screen. One line
 * under the tagline reports on updates and one under the buttons reports a failed Continue; both
 * appear only while the matching state in the App holds.
 */
#include "game/title_screen.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"
#include "game/tutorial.h"
#include "launcher/update.h"

#include <string>

namespace {

constexpr uint32_t kNewCityId = 100;
constexpr uint32_t kContinueId = 101;
constexpr uint32_t kSettingsId = 102;
constexpr uint32_t kQuitId = 103;
constexpr uint32_t kTutorialId = 104;

}  // namespace

void drawTitleScreen(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    fillRectGradient(ui, Rect{0, 0, w, h}, Color{0, 0, 0, 0.15f}, Color{0, 0, 0, 0.75f});
    drawImage(ui, Rect{w / 2 - 100 * s, 0.06f * h, 200 * s, 200 * s}, app.logoTexture, Color{1, 1, 1, 1});
    // Bottom edge of the logo; the texts hang from it, while the buttons start at 0.52 of the
    // height. At 1280 x 720 that is about 243 here, 343 for the update line and 374 for the first
    // button.
    const float y0 = 0.06f * h + 200 * s;
    drawText(ui, w / 2, y0 + 4 * s, tr(TextId::productName), scaledSize(50, s), colorAccent, alignCenter, true);
    drawText(ui, w / 2, y0 + 66 * s, tr(TextId::tagline), scaledSize(20, s), colorText, alignCenter, false);
    const UpdateState update = app.updateState;
    if (update == UpdateState::updateAvailable) {
        char notice[96];
        formatText(notice, sizeof notice, tr(TextId::updateSAvailable), app.latestUpdate.version.c_str());
        drawText(ui, w / 2, y0 + 100 * s, notice, scaledSize(18, s), colorAccent, alignCenter, true);
    } else if (update == UpdateState::downloading || update == UpdateState::downloadFailed) {
        // The download goes on while the player is here or in a city; a finished one is handed
        // over before this screen is drawn, and one whose setup could not be started says so,
        // as the player may just have left a city for it.
        const bool failed = update == UpdateState::downloadFailed;
        const std::string line = failed ? std::string(tr(TextId::updateDownloadFailed)) : updateDownloadText(app);
        drawText(ui, w / 2, y0 + 100 * s, line, fitTextSize(ui, line, scaledSize(18, s), w - 40 * s, false),
                 failed ? colorBad : colorText, alignCenter, false);
    }

    const int32_t size = scaledSize(22, s);
    // Rows are 60 units apart and 48 high, so the fifth ends at 240 + 48 = 288, just above the
    // line for a refused Continue at 292.
    auto at = [&](int row) { return Rect{w / 2 - 160 * s, 0.52f * h + 60 * s * static_cast<float>(row), 320 * s, 48 * s}; };
    if (button(ui, kNewCityId, at(0), tr(TextId::newCity), true, true, size, true)) app.startNewGame();
    if (button(ui, kContinueId, at(1), tr(TextId::continueGame), app.saveExists != 0, false, size, false)) {
        app.continueSavedGame();
    }
    if (button(ui, kTutorialId, at(2), tr(TextId::tutorial), true, false, size, false)) {
        app.startNewGame();
        // Comes after startNewGame, so the tutorial is set up on the new city rather than on the
        // one behind the title.
        startTutorial(app);
    }
    if (button(ui, kSettingsId, at(3), tr(TextId::settings), true, false, size, false)) {
        app.screen = Screen::settings;
        // Read by the Back button of the settings screen, which then returns here.
        app.previousScreen = Screen::title;
    }
    // Only a request: this frame is still drawn to its end.
    if (button(ui, kQuitId, at(4), tr(TextId::quit), true, false, size, false)) app.quitRequested = 1;

    // A refused Continue says so under the buttons, as the bottom bar does for F9 in the game.
    if (notificationVisible(app.notification) && app.notification.code == MessageCode::loadFailed) {
        CityMessage message;
        message.code = MessageCode::loadFailed;
        const std::string text = notificationText(message);
        drawText(ui, w / 2, 0.52f * h + 292 * s, text, fitTextSize(ui, text, scaledSize(17, s), w - 40 * s, false),
                 colorBad, alignCenter, false);
    }

    drawText(ui, w / 2, h - 30 * s, tr(TextId::controlsHint), scaledSize(15, s), Color{0.85f, 0.82f, 0.74f, 0.90f},
             alignCenter, false);
}
