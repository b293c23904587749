// The game screen's interface as a whole: the scale every game screen sizes itself by, the
// fixed areas of the bars and panels, the order they are drawn in, whether the pointer is over
// any of them, and the texts and number format the bars and panels share.
#pragma once

#include "city/city.h"
#include "foundation/ui_renderer.h"
#include "game/input.h"

#include <cstdint>
#include <string>

struct App;

// Drawable height / 720 kept within 0.75 and 2.0; every size of the game's screens is a
// multiple of it.
float uiScaleForHeight(int32_t height);
inline float uiScale(const InputState& input) { return uiScaleForHeight(input.height); }

// A base font size times the scale, truncated toward zero.
inline int32_t scaledSize(float base, float s) { return static_cast<int32_t>(base * s); }

// The fixed areas of the game screen, in drawable pixels.
Rect topBarRect(const InputState& input);
Rect toolbarRect(const InputState& input);
Rect bottomBarRect(const InputState& input);
Rect rightPanelRect(const InputState& input);

// Half-open on every side: left and top edges inside, right and bottom edges outside.
inline bool pointInRect(const Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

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

// The localised name of a building kind 0..13; the empty string for any other value.
std::string buildingKindName(uint32_t kind);

// The localised text of a city message as the bottom bar shows it; empty for code 0 and codes
// the game does not know.
std::string notificationText(const CityMessage& message);

// Decimal digits in groups of three separated by ",", with a leading "-" when negative.
std::string formatThousands(int64_t value);

// Float to integer, truncated toward zero, saturating at the type's limits; NaN gives 0. The
// panels turn city figures into numbers with these, so that no value can overflow a cast.
int32_t truncToInt32(double value);
int64_t truncToInt64(double value);
