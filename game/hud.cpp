/*
 * Computes where the game screen's bars and panels lie, draws the interface of whichever screen is
 * current, and decides whether the pointer belongs to that interface or to the map. The four area
 * functions keep no state: each derives its rectangle from the window size and the UI scale on
 * every call. The pointer test and the notice's placement both go through these functions, so a
 * changed area moves them along with it. Drawing starts in drawScreenInterface, which hands the
 * game screen to drawGameUi; later draws cover earlier ones, so the order of the calls matters.
 */
#include "game/hud.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/bottom_bar.h"
#include "game/panels.h"
#include "game/pause_menu.h"
#include "game/screen_helpers.h"
#include "game/settings_screen.h"
#include "game/title_screen.h"
#include "game/toolbar.h"
#include "game/top_bar.h"
#include "game/tutorial.h"

#include <algorithm>
#include <string>

Rect topBarRect(const InputState& input) {
    const float s = uiScale(input);
    return Rect{0, 0, static_cast<float>(input.width), 44 * s};
}

Rect toolbarRect(const InputState& input) {
    const float s = uiScale(input);
    // Tall enough for the lowest button of any category, so no drawn button lets a press through.
    return Rect{10 * s, 54 * s, 232 * s, (toolbarBottom() - 54) * s};
}

Rect bottomBarRect(const InputState& input) {
    const float s = uiScale(input);
    return Rect{0, static_cast<float>(input.height) - 84 * s, static_cast<float>(input.width), 84 * s};
}

Rect rightPanelRect(const InputState& input) {
    const float s = uiScale(input);
    // The 148 units are the 54 above the panel, the 84 of the bottom bar and a gap of 10. At scale
    // 1 a window 720 high gives 572, so the panel ends at 626 and the bar starts at 636; at 1080
    // the cap of 640 applies, and below 408 the floor of 260 takes over.
    const float h = std::max(260 * s, std::min(static_cast<float>(input.height) - 148 * s, 640 * s));
    return Rect{static_cast<float>(input.width) - 306 * s, 54 * s, 296 * s, h};
}

void drawScreenInterface(App& app, const InputState& input) {
    switch (app.screen) {
        case Screen::title:
            drawTitleScreen(app, input);
            break;
        case Screen::settings:
            if (app.previousScreen == Screen::game) {
                // The game interface is only the backdrop here: its buttons (the pause menu's
                // Load game and Quit to title among them) lie under the settings panel and must
                // not take a click meant for it.
                const UiInput live = app.uiContext.input;
                app.uiContext.input.pressed = 0;
                app.uiContext.input.released = 0;
                drawGameUi(app, input);
                // Puts the real press and release back before the settings screen is drawn, which
                // has to react to them.
                app.uiContext.input = live;
                fillRect(app.uiContext, Rect{0, 0, static_cast<float>(input.width), static_cast<float>(input.height)},
                         Color{0, 0, 0, 0.35f});
            }
            drawSettingsScreen(app, input);
            break;
        case Screen::game:
            drawGameUi(app, input);
            break;
        case Screen::gameOver:
            drawGameUi(app, input);
            drawEndScreen(app, input);
            break;
        case Screen::launcher:  // drawn before this
            break;
    }
    drawFpsCounter(app, input);
}

Rect updateReadyNoticeRoom(const InputState& input) {
    const float s = uiScale(input);
    const Rect toolbar = toolbarRect(input), panel = rightPanelRect(input);
    const float left = toolbar.x + toolbar.w + 8 * s, right = panel.x - 8 * s;
    // At scale 1 and a width of 1280 the room runs from 250 to 966, so it is 716 wide. Below a
    // width of 564 the two edges would cross, and the width becomes 0 instead of negative.
    return Rect{left, 52 * s, std::max(right - left, 0.0f), 28 * s};
}

void drawUpdateReadyNotice(App& app, float cx, float top, float maxWidth, float s) {
    if (app.pendingUpdatePath.empty()) return;
    UiContext& ui = app.uiContext;
    const std::string text = tr(TextId::updateReadyLeaveCity);
    const float pad = 12 * s;
    // The padding on both sides is taken off before fitting, and added again for the box width
    // below.
    const int32_t size = fitTextSize(ui, text, scaledSize(16, s), maxWidth - 2 * pad, false);
    const float width = std::min(static_cast<float>(measureText(ui, text, size, false)) + 2 * pad, maxWidth);
    const Rect box{cx - width / 2, top, width, 28 * s};
    fillRoundedRect(ui, box, 6 * s, colorPanel);
    strokeRect(ui, box, 1 * s, colorBorder);
    drawTextInRect(ui, box, text, size, colorAccent, alignCenter, 0, false);
}

void drawGameUi(App& app, const InputState& input) {
    drawTopBar(app, input);
    drawToolbar(app, input);
    drawRightPanel(app, input);
    drawBottomBar(app, input);
    // Under the top bar, between the toolbar and the right panel, where no control lies.
    const Rect room = updateReadyNoticeRoom(input);
    drawUpdateReadyNotice(app, room.x + room.w / 2, room.y, room.w, uiScale(input));
    drawTutorialOverlay(app, input);
    if (app.pauseMenuOpen) drawPauseMenu(app, input);
}

bool isPointerOverUi(const App& app, const InputState& input) {
    if (app.screen != Screen::game) return true;
    if (app.pauseMenuOpen) return true;
    const float x = input.pointerX, y = input.pointerY;
    // The box counts only while a step is active, so a rectangle kept from an earlier tour cannot
    // block the map.
    if (app.tutorialStep >= 0 && pointInRect(app.tutorialBox, x, y)) return true;
    return pointInRect(topBarRect(input), x, y) || pointInRect(toolbarRect(input), x, y) ||
           pointInRect(bottomBarRect(input), x, y) || pointInRect(rightPanelRect(input), x, y);
}
