/*
 * Turns the chosen tool and one frame's mouse state into city commands, and keeps the App's tool,
 * category, drag and selection in step with each other. setTool and setCategory change tool and
 * category together and end a drag that no longer fits. updateToolInput then works in a fixed
 * order: drop a stale drag, move the hover marker, act on a press, extend a road, finish on
 * release. Rectangle tools wait for the release and go through applyToolRect, while roads are laid
 * as the pointer moves. The outcome reaches the player as a sound and a notification.
 */
#include "game/tools.h"

#include "game/app.h"
#include "game/hud.h"

#include <algorithm>

namespace {

// Cells per side of the square map. Cells are stored row by row, so (x, y) is index y * 96 + x:
// (5, 2) is 197.
constexpr int32_t kMapCells = 96;

// Only the first `count` slots mean anything. The rest are zero-filled, which reads as
// Tool::select, so a reader has to stop at the count.
struct CategoryTools {
    uint8_t count;
    Tool tools[6];
};
// By category, in toolbar order.
constexpr CategoryTools kCategoryTools[kToolCategoryCount] = {
    {1, {Tool::select}},
    {3, {Tool::street, Tool::avenue, Tool::busStop}},
    {4, {Tool::zoneResidential, Tool::zoneCommercial, Tool::zoneOffices, Tool::zoneIndustrial}},
    {6, {Tool::policeStation, Tool::fireStation, Tool::hospital, Tool::school, Tool::park, Tool::busDepot}},
    {4, {Tool::gasPowerPlant, Tool::solarFarm, Tool::windTurbine, Tool::waterPump}},
    {2, {Tool::paintDistrict, Tool::clearDistrict}},
    {1, {Tool::bulldoze}},
};

// Has to pass before city.cells is indexed: x = 96 on row 0 gives index 96, which is cell (0, 1)
// and not an obvious error.
bool onMap(int32_t x, int32_t y) { return x >= 0 && x < kMapCells && y >= 0 && y < kMapCells; }

// Gives street for anything but avenue, so callers test isRoadTool first.
RoadKind roadKindOfTool(Tool tool) { return tool == Tool::avenue ? RoadKind::avenue : RoadKind::street; }
// Tools 8 to 17 place the building kinds 4 to 13, and tools 4 to 7 zone 1 to 4, in order.
BuildingKind buildingKindOfTool(Tool tool) { return static_cast<BuildingKind>(static_cast<int32_t>(tool) - 4); }
// A plain cast without a range check, used after isZoneTool has passed. zoneOffices gives 6 - 3 =
// 3; select would compute -3.
Zone zoneOfTool(Tool tool) { return static_cast<Zone>(static_cast<int32_t>(tool) - 3); }

}  // namespace

const ToolHotkey toolHotkeys[kToolHotkeyCount] = {
    {KeySlot::v, Tool::select},          {KeySlot::r, Tool::street},         {KeySlot::y, Tool::avenue},
    {KeySlot::b, Tool::busStop},         {KeySlot::z, Tool::zoneResidential}, {KeySlot::c, Tool::zoneCommercial},
    {KeySlot::o, Tool::zoneOffices},     {KeySlot::i, Tool::zoneIndustrial}, {KeySlot::l, Tool::policeStation},
    {KeySlot::f, Tool::fireStation},     {KeySlot::h, Tool::hospital},       {KeySlot::k, Tool::school},
    {KeySlot::p, Tool::park},            {KeySlot::j, Tool::busDepot},       {KeySlot::g, Tool::gasPowerPlant},
    {KeySlot::m, Tool::solarFarm},       {KeySlot::n, Tool::windTurbine},    {KeySlot::t, Tool::waterPump},
    {KeySlot::u, Tool::paintDistrict},   {KeySlot::x, Tool::bulldoze},
};

// The reverse of kCategoryTools, kept as a separate list. A new tool has to go into both, or
// setCategory could pick a tool that setTool files under another category.
ToolCategory categoryOfTool(Tool tool) {
    switch (tool) {
        case Tool::select:
            return ToolCategory::select;
        case Tool::street:
        case Tool::avenue:
        case Tool::busStop:
            return ToolCategory::roads;
        case Tool::zoneResidential:
        case Tool::zoneCommercial:
        case Tool::zoneOffices:
        case Tool::zoneIndustrial:
            return ToolCategory::zones;
        case Tool::policeStation:
        case Tool::fireStation:
        case Tool::hospital:
        case Tool::school:
        case Tool::park:
        case Tool::busDepot:
            return ToolCategory::services;
        case Tool::gasPowerPlant:
        case Tool::solarFarm:
        case Tool::windTurbine:
        case Tool::waterPump:
            return ToolCategory::utilities;
        case Tool::paintDistrict:
        case Tool::clearDistrict:
            return ToolCategory::districts;
        case Tool::bulldoze:
            return ToolCategory::bulldoze;
    }
    return ToolCategory::select;  // a value no tool has
}

int32_t toolsOfCategory(ToolCategory category, Tool* out, int32_t maxCount) {
    if (maxCount < 1) return maxCount;
    // Select fails this test too and still gets its own list, because the fallback row 0 is the
    // row of select.
    const bool known = category >= ToolCategory::roads && category <= ToolCategory::bulldoze;
    const CategoryTools& list = kCategoryTools[known ? static_cast<size_t>(category) : 0];
    const int32_t n = std::min<int32_t>(maxCount, list.count);
    for (int32_t i = 0; i < n; ++i) out[i] = list.tools[i];
    return n;
}

// The bus stop sits in the roads category but is a press tool: isRoadTool covers only street and
// avenue, so it never starts a drag.
ToolAction toolAction(Tool tool) {
    if (isRoadTool(tool)) return ToolAction::line;
    if (isRectangleTool(tool)) return ToolAction::rectangle;
    return ToolAction::press;
}

// There is one notification slot and no queue: a new message replaces the one on show and restarts
// its time.
void App::notify(MessageCode code, int32_t value) {
    notification.code = code;
    notification.value = value;
    notification.timeLeft = kNotificationSeconds;
}

// The category follows from the tool, so the two cannot disagree after this call. Choosing the
// tool already in use leaves a running drag alone.
void App::setTool(Tool newTool) {
    const ToolCategory newCategory = categoryOfTool(newTool);
    if (newTool != tool || newCategory != category) cancelDrag();
    tool = newTool;
    category = newCategory;
}

// Keeps the current tool when it already belongs to the category, otherwise takes the first of its
// list. With hospital chosen, services keeps hospital, while zones switches to zoneResidential.
void App::setCategory(ToolCategory newCategory) {
    Tool newTool = tool;
    if (newCategory == ToolCategory::select) {
        newTool = Tool::select;
    } else if (newCategory == ToolCategory::bulldoze) {
        newTool = Tool::bulldoze;
    } else if (categoryOfTool(tool) != newCategory) {
        // Eight slots hold the longest list, which has six tools. Zero-filling makes first[0]
        // select if nothing were copied.
        Tool first[8] = {};
        toolsOfCategory(newCategory, first, 8);
        newTool = first[0];
    }
    if (newTool != tool || newCategory != category) cancelDrag();
    category = newCategory;
    tool = newTool;
}

// Wraps from the last mode, kOverlayModeCount - 1, back to 0. The scene meshes hold the mode as
// well, so they are told at once.
void App::cycleOverlay() {
    overlay = static_cast<OverlayMode>((static_cast<int32_t>(overlay) + 1) % kOverlayModeCount);
    setOverlayMode(sceneMeshes, overlay);
}

// Selects either a building or a bare cell, never both, and leaves the selection as it was for a
// position off the map. For a building the pressed cell is remembered too, because
// refreshSelection finds the building again through it.
void App::selectAt(int32_t x, int32_t y) {
    if (!onMap(x, y)) return;
    const int32_t building = city.cells[static_cast<size_t>(y) * kMapCells + x].building;
    if (building >= 0) {
        selectedBuilding = building;
        selectedCellX = -1;
        selectedCellY = -1;
        selectedBuildingX = x;
        selectedBuildingY = y;
    } else {
        // Comes before the two assignments, since it also resets the cell fields.
        clearSelection();
        selectedCellX = x;
        selectedCellY = y;
    }
}

void App::clearSelection() {
    selectedBuilding = -1;
    selectedCellX = -1;
    selectedCellY = -1;
    selectedBuildingX = -1;
    selectedBuildingY = -1;
}

// Looks the building index up again from the remembered cell, because the stored index can go
// stale when the city changes. If index 7 was selected and the cell now holds 5, the selection
// becomes 5; if the cell holds none, the selection is cleared.
void App::refreshSelection() {
    if (selectedBuilding < 0) return;
    int32_t found = -1;
    if (onMap(selectedBuildingX, selectedBuildingY))
        found = city.cells[static_cast<size_t>(selectedBuildingY) * kMapCells + selectedBuildingX].building;
    // A record index past the list (a city replaced under the selection) is no building either.
    if (found < 0 || found >= static_cast<int32_t>(city.buildings.size())) {
        clearSelection();
        return;
    }
    selectedBuilding = found;
}

// Decides the colour of the hover marker. A press does not ask it: the city's own commands accept
// or refuse there, so a changed building rule has to be reflected here for the colour to agree
// with the result.
bool App::canApplyTool(int32_t x, int32_t y) const {
    if (!onMap(x, y)) return false;
    const Cell& cell = city.cells[static_cast<size_t>(y) * kMapCells + x];
    if (tool == Tool::select) return true;
    if (isRoadTool(tool)) return city.canBuildRoad(x, y, roadKindOfTool(tool));
    if (tool == Tool::busStop) return cell.road != RoadKind::none && !cell.hasBusStop;
    if (isZoneTool(tool)) return cell.road == RoadKind::none && cell.building < 0 && cell.terrain != Terrain::water;
    if (isBuildingTool(tool)) return city.canPlaceBuilding(x, y, buildingKindOfTool(tool));
    if (tool == Tool::paintDistrict) return cell.terrain != Terrain::water;
    // District 0 means no district; applyToolRect clears a cell by setting that value.
    if (tool == Tool::clearDistrict) return cell.district != 0;
    if (tool == Tool::bulldoze)
        return cell.road != RoadKind::none || cell.building >= 0 || cell.zone != Zone::none || cell.hasBusStop;
    return false;
}

// Takes the corners in any order: (7, 3) and (5, 9) cover columns 5 to 7 and rows 3 to 9, 21
// cells. The whole rectangle gets one sound at most and one message, whose number counts the cells
// that changed, not the cells covered.
void App::applyToolRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t left = std::min(x0, x1), right = std::max(x0, x1);
    const int32_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    int32_t count = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            bool changed = false;
            if (isZoneTool(tool)) {
                changed = city.setZone(x, y, zoneOfTool(tool));
            } else if (tool == Tool::paintDistrict) {
                changed = city.setDistrict(x, y, districtBrush);
            } else if (tool == Tool::clearDistrict) {
                changed = city.setDistrict(x, y, 0);
            } else if (tool == Tool::bulldoze) {
                changed = city.bulldoze(x, y);
            }
            if (changed) ++count;
        }
    }
    if (count > 0) {
        const bool bulldozing = tool == Tool::bulldoze;
        playSound(audio, bulldozing ? SoundId::bulldoze : SoundId::build);
        if (isZoneTool(tool)) {
            notify(MessageCode::zoned, count);
        } else if (tool == Tool::paintDistrict) {
            notify(MessageCode::painted, count);
        } else if (bulldozing) {
            notify(MessageCode::cleared, count);
        } else if (tool == Tool::clearDistrict) {
            notify(MessageCode::districtCleared, 0);
        }
    } else {
        // With no cell changed there is no count to report, so the message is the result the city
        // last recorded.
        notify(city.lastResult);
    }
    // Bulldozing can remove the selected building, so the selection is looked up again once the
    // whole rectangle is done.
    if (tool == Tool::bulldoze) refreshSelection();
}

// Only lowers the flag. Road cells already laid stay, and the other drag fields keep old values
// until the next beginDrag overwrites them.
void App::cancelDrag() { dragging = 0; }

void App::updateToolInput(const InputState& input) {
    // A drag belongs to the tool it began with.
    if (dragging && (dragTool != tool || dragCategory != category)) cancelDrag();

    // The marker follows the pointer, and only one that is really in the window.
    int32_t x = -1, y = -1;
    // When the pointer is not known, pickCell is skipped and x and y stay -1.
    hoverValid = input.pointerKnown && pickCell(input, x, y) ? 1 : 0;
    const bool over = isPointerOverUi(*this, input);

    if (!hoverValid || over) {
        updateHoverMarkerMesh(sceneMeshes, city, x, y, 0, kHoverSelectColor);
    } else {
        const float* color = kHoverSelectColor;
        if (tool != Tool::select) color = canApplyTool(x, y) ? kHoverAllowedColor : kHoverRefusedColor;
        updateHoverMarkerMesh(sceneMeshes, city, x, y, 1, color);
    }

    // A press acts on the cell where the button went down, which the pointer may have left
    // within the frame; a press there on the interface is the interface's.
    int32_t px = -1, py = -1;
    const InputState pressPoint = atPressPoint(input);
    if (input.leftPressed && pickCell(pressPoint, px, py) && !isPointerOverUi(*this, pressPoint)) {
        // Records the tool and category so that the next frame can tell whether they changed. The
        // last cell starts as the press cell, so a road grows only once the pointer reaches
        // another cell.
        const auto beginDrag = [&]() {
            dragging = 1;
            dragTool = tool;
            dragCategory = category;
            dragStartX = dragLastX = px;
            dragStartY = dragLastY = py;
        };
        if (tool == Tool::select) {
            selectAt(px, py);
            playSound(audio, SoundId::click);
        } else if (isRoadTool(tool)) {
            // The drag begins even if the first cell refuses the road, so a road can be pulled out
            // from such a cell.
            beginDrag();
            const bool ok = city.placeRoad(px, py, roadKindOfTool(tool));
            playSound(audio, ok ? SoundId::click : SoundId::error);
            notify(city.lastResult);
        } else if (tool == Tool::busStop) {
            const bool ok = city.placeBusStop(px, py);
            playSound(audio, ok ? SoundId::build : SoundId::error);
            notify(city.lastResult);
        } else if (isBuildingTool(tool)) {
            const bool ok = city.placeBuilding(px, py, buildingKindOfTool(tool));
            playSound(audio, ok ? SoundId::build : SoundId::error);
            notify(city.lastResult);
        } else if (isRectangleTool(tool)) {
            // Nothing is applied yet; the release supplies the opposite corner.
            beginDrag();
        }
    }

    // A drag begun just above passes this test, so a press and release within one frame still
    // completes a one-cell rectangle.
    if (!dragging) return;

    // The cell where the button came up ends the drag, wherever the pointer went after it.
    int32_t rx = -1, ry = -1;
    const InputState releasePoint = atReleasePoint(input);
    const bool releasedOnMap = input.leftReleased && pickCell(releasePoint, rx, ry);

    // A road follows the held button, and its last stretch runs to the release cell.
    int32_t lx = x, ly = y;
    bool lineEnd = input.leftDown && hoverValid;
    if (input.leftReleased) {
        lx = rx;
        ly = ry;
        lineEnd = releasedOnMap;
    }
    // Skips frames in which the pointer stayed in its cell, which would only repeat the last
    // command.
    if (lineEnd && isRoadTool(tool) && (lx != dragLastX || ly != dragLastY)) {
        const RoadKind kind = roadKindOfTool(tool);
        // The walk fills the cells a fast pointer jumped over: from (3, 4) to (6, 4) in one frame
        // it commands columns 3, 4, 5 and 6. The first is the end of the previous stretch, so
        // stretches join without a gap.
        walkLineCells(dragLastX, dragLastY, lx, ly, [&](int32_t cx, int32_t cy) { city.placeRoad(cx, cy, kind); });
        dragLastX = lx;
        dragLastY = ly;
        // Copies the result without notify, so the message's time is not restarted with each
        // stretch; the release sets it in full.
        notification.code = city.lastResult.code;
        notification.value = city.lastResult.value;
    }

    if (input.leftReleased) {
        // A release over the interface ends the drag without applying the rectangle.
        if (releasedOnMap && !isPointerOverUi(*this, releasePoint) && isRectangleTool(tool))
            applyToolRect(dragStartX, dragStartY, rx, ry);
        cancelDrag();
        notification.timeLeft = kNotificationSeconds;
    }
}
