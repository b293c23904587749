// The title screen over the slowly turning city: logo, name and tagline, a notice when a newer
// version is known, the five menu buttons and a line of control hints.
#pragma once

#include "game/input.h"

struct App;

void drawTitleScreen(App& app, const InputState& input);
