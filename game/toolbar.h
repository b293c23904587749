// The panel at the left of the game screen: the seven tool categories, the tools of the
// current one and, for the districts category, the grid of the eight district brushes.
#pragma once

#include "foundation/text_ids.h"
#include "game/input.h"
#include "game/tools.h"

#include <cstdint>

struct App;

// The label of a tool; "Select" for select and any value outside 1..20.
TextId toolLabel(Tool tool);

// The bottom of the toolbar's panel in UI-scale units (multiply by the scale): below the lowest
// button that any category draws (the six services reach 564), so that every drawn button lies
// inside the area that keeps presses off the map.
float toolbarBottom();

void drawToolbar(App& app, const InputState& input);
