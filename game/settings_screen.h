// The settings screen: a centred panel of eight rows, each a label with a button that steps
// its setting to the next value, and Back. Every change is written to the settings file in
// the same frame and takes effect at once.
#pragma once

#include "game/input.h"

#include <cstdint>

struct App;

// The next value of a volume button: 0, 25, 50, 75, 100 and back to 0. A volume between two
// steps (the default effects volume 70, or one from the settings file) goes to the next step
// up, so a value never passes 100.
int32_t nextVolumeStep(int32_t volume);

// A row's name at (x, y + 4s), size f; and its description below it when one is given.
void drawSettingLabel(App& app, float x, float y, float s, int32_t f, const char* name, const char* description);

void drawSettingsScreen(App& app, const InputState& input);
