// The game screen's interface as a whole: the fixed areas of the bars and panels, the order
// they are drawn in, whether the pointer is over any of them, and the notice of an update that
// waits for the player to leave the city.
#pragma once

#include "foundation/ui_renderer.h"
#include "game/input.h"

struct App;

// The fixed areas of the game screen, in drawable pixels.
Rect topBarRect(const InputState& input);
Rect toolbarRect(const InputState& input);
Rect bottomBarRect(const InputState& input);
Rect rightPanelRect(const InputState& input);

// The interface of the current screen over the 3D scene (the title, the settings screen, over
// the dimmed game interface when opened from the game, the game interface, and the end screen
// over it), then the FPS counter. The launcher draws its own screen before this.
void drawScreenInterface(App& app, const InputState& input);

// Top bar, toolbar, right panel, bottom bar, tutorial, and last the pause menu when it is open.
void drawGameUi(App& app, const InputState& input);

// The notice that a downloaded update waits for the player to leave the city, in a small box
// centred on cx with its top at `top`, at most maxWidth wide (the text shrinks to fit). Nothing
// unless an update is pending.
void drawUpdateReadyNotice(App& app, float cx, float top, float maxWidth, float s);
// Where the game screen shows it: under the top bar, between the toolbar and the right panel.
Rect updateReadyNoticeRoom(const InputState& input);

// Whether a click at the pointer belongs to the interface rather than the map: always off the
// game screen and while the pause menu is open; else inside the tutorial box (while a tour
// runs) or one of the four areas.
bool isPointerOverUi(const App& app, const InputState& input);
