// Three overlays of the game shell: the pause menu over the game screen, the end panel drawn
// over the frozen game once the city is bankrupt or every mission is complete, and the frame
// rate in the bottom-right corner of every screen.
#pragma once

#include "game/input.h"

struct App;

void drawPauseMenu(App& app, const InputState& input);
void drawEndScreen(App& app, const InputState& input);
// Only while the Show FPS setting is on.
void drawFpsCounter(App& app, const InputState& input);
