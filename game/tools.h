// The map tools: what each tool is, which category it belongs to, the tool hotkeys, and the
// cell walks the tools use. The App's operations that choose and apply tools are declared in
// game/app.h and defined in game/tools.cpp.
#pragma once

#include "game/input.h"
#include "render/overlay_mode.h"

#include <cstdint>

// The App's `tool`. Tools 8 to 17 place the building kind (tool - 4).
enum class Tool : uint8_t {
    select = 0,
    street = 1,
    avenue = 2,
    busStop = 3,
    zoneResidential = 4,
    zoneCommercial = 5,
    zoneOffices = 6,
    zoneIndustrial = 7,
    policeStation = 8,
    fireStation = 9,
    hospital = 10,
    school = 11,
    park = 12,
    busDepot = 13,
    gasPowerPlant = 14,
    solarFarm = 15,
    windTurbine = 16,
    waterPump = 17,
    paintDistrict = 18,
    clearDistrict = 19,
    bulldoze = 20,
};
constexpr int32_t kToolCount = 21;

// The App's `category`, in toolbar order.
enum class ToolCategory : uint8_t {
    select = 0,
    roads = 1,
    zones = 2,
    services = 3,
    utilities = 4,
    districts = 5,
    bulldoze = 6,
};
constexpr int32_t kToolCategoryCount = 7;

// The category whose list holds the tool; select for select and for any value above 20.
ToolCategory categoryOfTool(Tool tool);
// Copies the first min(maxCount, n) tools of the category's toolbar list into `out` and returns
// that number (maxCount below 1: nothing, and maxCount is returned as it was). A category
// outside 1..6 has the list (select).
int32_t toolsOfCategory(ToolCategory category, Tool* out, int32_t maxCount);

// How a tool acts on the map.
enum class ToolAction : uint8_t {
    press,      // one command on the pressed cell
    line,       // one command on the pressed cell, then a road along the drag
    rectangle,  // one command per cell between the press cell and the release cell
};
ToolAction toolAction(Tool tool);
inline bool isRoadTool(Tool tool) { return tool == Tool::street || tool == Tool::avenue; }
inline bool isZoneTool(Tool tool) { return tool >= Tool::zoneResidential && tool <= Tool::zoneIndustrial; }
inline bool isBuildingTool(Tool tool) { return tool >= Tool::policeStation && tool <= Tool::waterPump; }
inline bool isRectangleTool(Tool tool) {
    return isZoneTool(tool) || (tool >= Tool::paintDistrict && tool <= Tool::bulldoze);
}

// The tool hotkeys in table order (clearDistrict has none). When several are pressed in one
// frame the last in this order wins.
struct ToolHotkey {
    KeySlot key;
    Tool tool;
};
constexpr int32_t kToolHotkeyCount = 20;
extern const ToolHotkey toolHotkeys[kToolHotkeyCount];

// Hover marker colours: white for the select tool, green where the tool may act, red where not.
constexpr float kHoverSelectColor[3] = {1.0f, 1.0f, 1.0f};
constexpr float kHoverAllowedColor[3] = {0.45f, 1.0f, 0.5f};
constexpr float kHoverRefusedColor[3] = {1.0f, 0.35f, 0.3f};

// Calls visit(x, y) for every cell of the straight line from (x0, y0) to (x1, y1), both ends
// included, in order from the start, each cell once (Bresenham, all octants). The walk is
// edge-connected: where the line would step the column and the row at once, it steps the
// column, visits that cell, then steps the row, because roads join only across cell edges. A
// line of one cell visits it once; a straight horizontal or vertical line is the plain row.
template <typename Visit>
void walkLineCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit&& visit) {
    const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int32_t dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
    const int32_t sx = x0 < x1 ? 1 : -1;
    const int32_t sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    int32_t x = x0, y = y0;
    for (;;) {
        visit(x, y);
        if (x == x1 && y == y1) break;
        const int32_t e2 = 2 * error;
        const bool stepColumn = e2 >= dy;
        const bool stepRow = e2 <= dx;
        if (stepColumn) {
            error += dy;
            x += sx;
        }
        if (stepRow) {
            // The corner cell between the two steps; never the end cell, since the row still
            // has to step toward it.
            if (stepColumn) visit(x, y);
            error += dx;
            y += sy;
        }
    }
}
