// The right panel's inspectors of the select tool's choice: a building record with its status,
// occupants, services and bars, or a map cell with its road, coverage, land value and pollution.
#pragma once

#include "foundation/ui_renderer.h"

#include <cstdint>
#include <string>

struct App;
struct Building;

// The building inspector's status line: its text and colour, by the first rule that applies
// (under construction, no road access, a utility, no power, no water, working).
struct BuildingStatus {
    std::string text;
    Color color;
};
BuildingStatus buildingStatus(const Building& building);

void drawBuildingPanel(App& app, const Rect& frame, float s, const Building& building);
// Column and row 0..95.
void drawCellPanel(App& app, const Rect& frame, float s, int32_t column, int32_t row);
