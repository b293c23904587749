// The strip along the bottom of the game screen: the current mission with its progress, the
// current notification, and the colour legend of the chosen map overlay.
#pragma once

#include "foundation/ui_renderer.h"
#include "game/input.h"
#include "game/tools.h"

struct App;

// The legend's colour at t (0 low end, 1 high end) for overlays traffic..happy: a straight mix of the
// overlay's two end colours. Opaque black for any other overlay.
Color overlayLegendColor(OverlayMode overlay, float t);

void drawBottomBar(App& app, const InputState& input);
