// The panel at the left of the game screen: the seven tool categories, the tools of the
// current one and, for the districts category, the grid of the eight district brushes.
#pragma once

#include "foundation/text_ids.h"
#include "game/input.h"

#include <cstdint>

struct App;

// The label of a tool; "Select" for select and any value outside 1..20.
TextId toolLabel(uint8_t tool);

void drawToolbar(App& app, const InputState& input);
