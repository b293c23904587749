// Tool tables, tool choice, the line walk, the rules of canApplyTool, rectangles, and the tool's
// frame with presses, drags, releases and the selection.
#include "game/gameplay.h"
#include "game/tools.h"
#include "tests/game/play_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using testing_support::PlayFixture;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

TEST(ToolTables, EveryToolIsListedUnderItsOwnCategoryOnce) {
    int32_t listed = 0;
    for (int32_t cat = 0; cat < kToolCategoryCount; ++cat) {
        const ToolCategory category = static_cast<ToolCategory>(cat);
        Tool tools[8] = {};
        const int32_t n = toolsOfCategory(category, tools, 8);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(categoryOfTool(tools[i]), category) << "tool " << static_cast<int>(tools[i]);
            // Tool values are grouped by category in toolbar order.
            if (i > 0) {
                EXPECT_EQ(static_cast<int>(tools[i]), static_cast<int>(tools[i - 1]) + 1);
            }
        }
        listed += n;
    }
    EXPECT_EQ(listed, kToolCount);
    for (int value : {21, 100, 255}) EXPECT_EQ(categoryOfTool(static_cast<Tool>(value)), ToolCategory::select);
}

TEST(ToolTables, ToolsOfCategoryCountsAndLimits) {
    const Tool unwritten = static_cast<Tool>(99);
    const struct {
        ToolCategory category;
        int32_t maxCount;
        int32_t result;
        Tool first;
    } cases[] = {
        {ToolCategory::services, 4, 4, Tool::policeStation},
        {ToolCategory::services, 8, 6, Tool::policeStation},
        {ToolCategory::districts, 1, 1, Tool::paintDistrict},
        {ToolCategory::services, 0, 0, unwritten},
        {ToolCategory::roads, -3, -3, unwritten},            // returned unchanged, nothing copied
        {static_cast<ToolCategory>(7), 8, 1, Tool::select},  // an unknown category lists select
        {static_cast<ToolCategory>(200), 8, 1, Tool::select},
    };
    for (const auto& k : cases) {
        Tool out[8] = {unwritten, unwritten, unwritten, unwritten, unwritten, unwritten, unwritten, unwritten};
        EXPECT_EQ(toolsOfCategory(k.category, out, k.maxCount), k.result)
            << static_cast<int>(k.category) << "/" << k.maxCount;
        EXPECT_EQ(out[0], k.first);
        if (k.result >= 0 && k.result < 8) {
            EXPECT_EQ(out[k.result], unwritten) << "wrote past the count";
        }
    }
    Tool services[4] = {};
    toolsOfCategory(ToolCategory::services, services, 4);
    EXPECT_EQ(services[3], Tool::school);
}

TEST(ToolTables, HotkeysCoverEveryToolButTheDistrictEraser) {
    int seen[kToolCount] = {};
    for (const ToolHotkey& h : toolHotkeys) seen[static_cast<int>(h.tool)] += 1;
    for (int tool = 0; tool < kToolCount; ++tool)
        EXPECT_EQ(seen[tool], tool == static_cast<int>(Tool::clearDistrict) ? 0 : 1) << "tool " << tool;
    const struct {
        KeySlot key;
        Tool tool;
    } spot[] = {{KeySlot::v, Tool::select}, {KeySlot::r, Tool::street},          {KeySlot::y, Tool::avenue},
                {KeySlot::l, Tool::policeStation}, {KeySlot::j, Tool::busDepot}, {KeySlot::t, Tool::waterPump},
                {KeySlot::u, Tool::paintDistrict}, {KeySlot::x, Tool::bulldoze}};
    for (const auto& s : spot) {
        bool found = false;
        for (const ToolHotkey& h : toolHotkeys) found = found || (h.key == s.key && h.tool == s.tool);
        EXPECT_TRUE(found) << static_cast<int>(s.tool);
    }
}

// The eight octants, both diagonals, the axes and a single cell: both ends, every cell once,
// every step to an edge neighbour toward the end (roads join across edges only), and never
// more than a cell off the straight line.
TEST(LineWalk, EveryOctantIsEdgeConnected) {
    const int32_t ends[][2] = {{7, 3}, {3, 7}, {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7}, {3, -7}, {7, -3},
                               {4, 4}, {-4, 4}, {-4, -4}, {5, 0}, {0, -5}, {0, 0}};
    for (const auto& e : ends) {
        const int32_t x0 = 20, y0 = 30, x1 = x0 + e[0], y1 = y0 + e[1];
        Cells cells;
        walkLineCells(x0, y0, x1, y1, [&](int32_t x, int32_t y) { cells.emplace_back(x, y); });
        const std::string name = std::to_string(e[0]) + "," + std::to_string(e[1]);
        // One cell per unit step on either axis: the walk never moves diagonally.
        ASSERT_EQ(static_cast<int32_t>(cells.size()), std::abs(e[0]) + std::abs(e[1]) + 1) << name;
        EXPECT_EQ(cells.front(), std::make_pair(x0, y0)) << name;
        EXPECT_EQ(cells.back(), std::make_pair(x1, y1)) << name;
        const double len = std::hypot(e[0], e[1]);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int32_t px = cells[i].first - x0, py = cells[i].second - y0;
            if (len > 0) {
                EXPECT_LE(std::abs(px * e[1] - py * e[0]) / len, 1.0) << name << " cell " << i;
            }
            if (i == 0) continue;
            const int32_t sx = cells[i].first - cells[i - 1].first, sy = cells[i].second - cells[i - 1].second;
            EXPECT_EQ(std::abs(sx) + std::abs(sy), 1) << name << " cells " << i - 1 << " and " << i << " share no edge";
            EXPECT_TRUE(sx == 0 || sx == (e[0] > 0 ? 1 : -1)) << name;
            EXPECT_TRUE(sy == 0 || sy == (e[1] > 0 ? 1 : -1)) << name;
        }
    }
    // Where column and row would step together the column steps first; straight lines are the
    // plain rows of cells.
    const struct {
        int32_t x0, y0, x1, y1;
        Cells want;
    } exact[] = {
        {10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 10}, {12, 11}, {13, 11}}},
        {5, 5, 7, 7, {{5, 5}, {6, 5}, {6, 6}, {7, 6}, {7, 7}}},
        {5, 5, 3, 3, {{5, 5}, {4, 5}, {4, 4}, {3, 4}, {3, 3}}},
        {8, 2, 5, 2, {{8, 2}, {7, 2}, {6, 2}, {5, 2}}},
        {1, 4, 1, 6, {{1, 4}, {1, 5}, {1, 6}}},
    };
    for (const auto& k : exact) {
        Cells cells;
        walkLineCells(k.x0, k.y0, k.x1, k.y1, [&](int32_t x, int32_t y) { cells.emplace_back(x, y); });
        EXPECT_EQ(cells, k.want) << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1;
    }
}

struct Tools : PlayFixture {};

TEST_F(Tools, SetCategoryKeepsOrPicksTheTool) {
    const struct {
        Tool before;
        ToolCategory category;
        Tool after;
    } cases[] = {
        {Tool::avenue, ToolCategory::roads, Tool::avenue},
        {Tool::avenue, ToolCategory::zones, Tool::zoneResidential},
        {Tool::select, ToolCategory::districts, Tool::paintDistrict},
        {Tool::clearDistrict, ToolCategory::districts, Tool::clearDistrict},
        {Tool::street, ToolCategory::utilities, Tool::gasPowerPlant},
        {Tool::hospital, ToolCategory::select, Tool::select},
        {Tool::zoneOffices, ToolCategory::bulldoze, Tool::bulldoze},
    };
    for (const auto& k : cases) {
        app.setTool(k.before);
        app.setCategory(k.category);
        EXPECT_EQ(app.tool, k.after) << static_cast<int>(k.before) << " -> category " << static_cast<int>(k.category);
        EXPECT_EQ(app.category, k.category);
    }
    app.setTool(Tool::clearDistrict);
    EXPECT_EQ(app.category, ToolCategory::districts);
}

TEST_F(Tools, OverlayCyclesThroughAllSixIntoTheMeshes) {
    for (int i = 1; i <= 6; ++i) {
        app.cycleOverlay();
        EXPECT_EQ(app.overlay, static_cast<OverlayMode>(i % 6));
        EXPECT_EQ(app.sceneMeshes.overlayMode, static_cast<OverlayMode>(i % 6));
    }
}

TEST_F(Tools, CanApplyToolByTheCell) {
    // A fixture row on the flat centre: a street, a street with a bus stop, a building, a
    // zoned cell, a district cell, plain grass, and a water cell.
    ASSERT_TRUE(app.city.placeRoad(40, 40, RoadKind::street));
    ASSERT_TRUE(app.city.placeRoad(41, 40, RoadKind::street));
    ASSERT_TRUE(app.city.placeBusStop(41, 40));
    ASSERT_TRUE(app.city.placeBuilding(42, 41, BuildingKind::park));
    ASSERT_TRUE(app.city.setZone(44, 41, Zone::residential));
    ASSERT_TRUE(app.city.setDistrict(45, 41, 2));
    cell(46, 41).terrain = Terrain::water;
    const int32_t road = 0, stop = 1, building = 2, zoned = 3, district = 4, grass = 5, water = 6;
    const int32_t at[7][2] = {{40, 40}, {41, 40}, {42, 41}, {44, 41}, {45, 41}, {43, 43}, {46, 41}};
    const struct {
        Tool tool;
        bool allowed[7];
    } cases[] = {
        {Tool::select, {true, true, true, true, true, true, true}},
        {Tool::street, {false, false, false, true, true, true, false}},
        {Tool::avenue, {true, true, false, true, true, true, false}},
        {Tool::busStop, {true, false, false, false, false, false, false}},
        {Tool::zoneIndustrial, {false, false, false, true, true, true, false}},
        {Tool::school, {false, false, false, false, true, true, false}},
        {Tool::paintDistrict, {true, true, true, true, true, true, false}},
        {Tool::clearDistrict, {false, false, false, false, true, false, false}},
        {Tool::bulldoze, {true, true, true, true, false, false, false}},
    };
    for (const auto& k : cases) {
        app.tool = k.tool;
        for (int32_t i : {road, stop, building, zoned, district, grass, water})
            EXPECT_EQ(app.canApplyTool(at[i][0], at[i][1]), k.allowed[i]) << "tool " << int(app.tool) << " cell " << i;
        EXPECT_FALSE(app.canApplyTool(-1, 5));
        EXPECT_FALSE(app.canApplyTool(5, 96));
    }
    app.tool = static_cast<Tool>(21);
    EXPECT_FALSE(app.canApplyTool(43, 43));
}

TEST_F(Tools, RectangleResultsAndMessages) {
    ASSERT_TRUE(openSilentAudio());
    // Bulldozing 4 x 3 cells of which 5 hold something (written with the corners swapped).
    ASSERT_TRUE(app.city.placeRoad(40, 40, RoadKind::street));
    ASSERT_TRUE(app.city.placeRoad(41, 40, RoadKind::street));
    ASSERT_TRUE(app.city.placeBuilding(43, 41, BuildingKind::park));
    ASSERT_TRUE(app.city.setZone(40, 42, Zone::commercial));
    ASSERT_TRUE(app.city.setZone(42, 42, Zone::offices));
    const double money = app.city.money;
    app.tool = Tool::bulldoze;
    takeSounds();
    app.applyToolRect(43, 42, 40, 40);
    EXPECT_EQ(app.notification.code, MessageCode::cleared);
    EXPECT_EQ(app.notification.value, 5);
    EXPECT_FLOAT_EQ(app.notification.timeLeft, 6.0f);
    EXPECT_EQ(takeSounds(), std::vector<SoundId>{SoundId::bulldoze});
    EXPECT_EQ(app.city.money, money + 0.3 * 6000);  // the park's refund
    for (int32_t y = 40; y <= 42; ++y)
        for (int32_t x = 40; x <= 43; ++x) EXPECT_TRUE(!app.canApplyTool(x, y)) << x << "," << y;

    // Zoning counts the cells it changed; the water cell is refused.
    cell(52, 52).terrain = Terrain::water;
    app.tool = Tool::zoneResidential;
    app.applyToolRect(52, 52, 53, 53);
    EXPECT_EQ(app.notification.code, MessageCode::zoned);
    EXPECT_EQ(app.notification.value, 3);
    EXPECT_EQ(takeSounds(), std::vector<SoundId>{SoundId::build});

    // Painting a district counts too; clearing it reports no count.
    app.tool = Tool::paintDistrict;
    app.districtBrush = 4;
    app.applyToolRect(50, 50, 52, 50);
    EXPECT_EQ(app.notification.code, MessageCode::painted);
    EXPECT_EQ(app.notification.value, 3);
    EXPECT_EQ(cell(51, 50).district, 4);
    app.tool = Tool::clearDistrict;
    app.applyToolRect(50, 50, 53, 51);
    EXPECT_EQ(app.notification.code, MessageCode::districtCleared);
    EXPECT_EQ(app.notification.value, 0);
    EXPECT_EQ(cell(51, 50).district, 0);
    takeSounds();

    // A rectangle that changes nothing shows the city's last result, whatever set it, silently.
    cell(60, 60).terrain = Terrain::water;
    app.city.lastResult = CityMessage{MessageCode::stopBuilt, 0};
    app.notification = Notification{};
    app.tool = Tool::zoneCommercial;
    app.applyToolRect(60, 60, 60, 60);
    EXPECT_EQ(app.notification.code, MessageCode::stopBuilt);
    EXPECT_FLOAT_EQ(app.notification.timeLeft, 6.0f);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(Tools, SelectToolSelectsTheBuildingOrTheCell) {
    ASSERT_TRUE(openSilentAudio());
    ASSERT_TRUE(app.city.placeBuilding(50, 50, BuildingKind::school));
    app.notification = Notification{MessageCode::roadBuilt, 0, 3.0f};
    takeSounds();
    aimAtCell(50, 50);
    click();
    EXPECT_EQ(app.selectedBuilding, 0);
    EXPECT_EQ(app.selectedCellX, -1);
    EXPECT_EQ(app.selectedCellY, -1);
    aimAtCell(44, 52);
    click();
    EXPECT_EQ(app.selectedBuilding, -1);
    EXPECT_EQ(app.selectedCellX, 44);
    EXPECT_EQ(app.selectedCellY, 52);
    EXPECT_EQ(takeSounds(), (std::vector<SoundId>{SoundId::click, SoundId::click}));
    EXPECT_EQ(app.notification.code, MessageCode::roadBuilt);  // no message of its own
}

TEST_F(Tools, StreetDragLaysALineFromThePressCell) {
    ASSERT_TRUE(openSilentAudio());
    app.setTool(Tool::street);
    const double money = app.city.money;
    aimAtCell(44, 44);
    press();
    EXPECT_EQ(cell(44, 44).road, RoadKind::street);
    EXPECT_EQ(takeSounds(), std::vector<SoundId>{SoundId::click});
    EXPECT_EQ(app.notification.code, MessageCode::roadBuilt);
    app.notification.timeLeft = 2.0f;

    // In one frame to (47, 45): (44, 44) again (a road is there), then four new cells joined
    // edge to edge.
    aimAtCell(47, 45);
    hold();
    for (const auto& p : Cells{{45, 44}, {46, 44}, {46, 45}, {47, 45}})
        EXPECT_EQ(cell(p.first, p.second).road, RoadKind::street);
    EXPECT_EQ(cell(45, 45).road, RoadKind::none);
    EXPECT_EQ(app.city.money, money - 5 * kStreetCost);
    EXPECT_EQ(app.notification.code, MessageCode::roadBuilt);  // the last cell's result
    EXPECT_FLOAT_EQ(app.notification.timeLeft, 2.0f);  // the line keeps the time left
    EXPECT_TRUE(takeSounds().empty());                // and is silent

    // Off the map (into the sky) the line keeps its last cell and goes on from it on return.
    aimAtSky();
    hold();
    EXPECT_EQ(app.dragLastX, 47);
    aimAtCell(47, 47);
    hold();
    EXPECT_EQ(cell(47, 46).road, RoadKind::street);
    EXPECT_EQ(cell(47, 47).road, RoadKind::street);
    release();
    EXPECT_EQ(app.dragging, 0);
    EXPECT_FLOAT_EQ(app.notification.timeLeft, 6.0f);
}

// End to end: a street dragged diagonally off the end of the demo city's main street carries
// commuters. A large home beside its far end sends its trips along the whole new street, which
// only happens when every piece joins the next across an edge.
TEST_F(Tools, DiagonalDragInTheDemoCityCarriesCommuters) {
    app.buildDemoCity(kDemoSteps);
    ASSERT_EQ(cell(56, 48).road, RoadKind::street);  // the east end of the demo's row
    app.setTool(Tool::street);
    const double money = app.city.money;
    aimAtCell(56, 48);
    press();
    aimAtCell(60, 44);
    hold();
    release();
    Cells laid;
    for (int32_t y = 44; y <= 48; ++y)
        for (int32_t x = 56; x <= 60; ++x)
            if (cell(x, y).road != RoadKind::none && !(x == 56 && y == 48)) laid.emplace_back(x, y);
    ASSERT_EQ(laid.size(), 8u) << "a 45-degree line of four steps each way lays eight new cells";
    EXPECT_EQ(app.city.money, money - 8 * kStreetCost);

    // A home of many commuters beside the far end, and a shop on the other side of the demo.
    const auto addWorking = [&](BuildingKind kind, int32_t x, int32_t y, int32_t occupants) {
        ASSERT_EQ(cell(x, y).building, -1);
        ASSERT_EQ(cell(x, y).road, RoadKind::none);
        Building b;
        b.kind = kind;
        b.x = static_cast<int16_t>(x);
        b.y = static_cast<int16_t>(y);
        b.occupants = occupants;
        b.working = 1;
        cell(x, y).building = static_cast<int32_t>(app.city.buildings.size());
        app.city.buildings.push_back(b);
    };
    addWorking(BuildingKind::homes, 61, 44, 20000);
    addWorking(BuildingKind::shops, 40, 47, 0);
    app.city.simulateCommuterTraffic();
    for (const auto& p : laid) EXPECT_GT(app.city.trips[static_cast<size_t>(p.second) * 96 + p.first], 0.0f)
        << "no commuter path through " << p.first << "," << p.second;
}

TEST_F(Tools, PressToolsPlaceAndReportRefusals) {
    ASSERT_TRUE(openSilentAudio());
    app.setTool(Tool::busStop);
    aimAtCell(44, 44);
    click();
    EXPECT_EQ(app.notification.code, MessageCode::stopNeedsRoad);
    EXPECT_EQ(takeSounds(), std::vector<SoundId>{SoundId::error});
    app.setTool(Tool::hospital);
    click();
    EXPECT_EQ(cell(44, 44).building, 0);
    EXPECT_EQ(app.city.buildings[0].kind, BuildingKind::hospital);
    EXPECT_EQ(app.notification.code, MessageCode::started);
    EXPECT_EQ(app.notification.value, static_cast<int32_t>(BuildingKind::hospital));
    EXPECT_EQ(takeSounds(), std::vector<SoundId>{SoundId::build});
    EXPECT_EQ(app.dragging, 0);  // a press tool starts no drag
}

TEST_F(Tools, RectangleDragAppliesOnRelease) {
    app.setTool(Tool::zoneResidential);
    aimAtCell(42, 42);
    press();
    EXPECT_EQ(cell(42, 42).zone, Zone::none);  // nothing yet
    aimAtCell(44, 43);
    hold();
    release();
    for (int32_t y = 42; y <= 43; ++y)
        for (int32_t x = 42; x <= 44; ++x) EXPECT_EQ(cell(x, y).zone, Zone::residential) << x << "," << y;
    EXPECT_EQ(app.notification.value, 6);

    // Pressed and released within one frame: the one cell under the pointer.
    app.setTool(Tool::zoneIndustrial);
    aimAtCell(50, 42);
    click();
    EXPECT_EQ(cell(50, 42).zone, Zone::industrial);
    EXPECT_EQ(cell(51, 42).zone, Zone::none);
    EXPECT_EQ(app.notification.value, 1);
}

// A drag belongs to the tool it began with; a release over the interface or off the map
// applies nothing, and nothing is charged.
TEST_F(Tools, CancelledAndOffMapDragsApplyNothing) {
    const struct {
        const char* name;
        void (*between)(PlayFixture&);
    } cases[] = {
        {"tool changed", [](PlayFixture& f) { f.app.setTool(Tool::zoneOffices); }},
        {"tool set directly", [](PlayFixture& f) { f.app.tool = Tool::zoneOffices; }},
        {"category changed", [](PlayFixture& f) { f.app.setCategory(ToolCategory::zones); }},
        {"released over the toolbar", [](PlayFixture& f) { f.input.pointerX = 100; }},
        {"released over the sky", [](PlayFixture& f) { f.aimAtSky(); }},
    };
    const auto sameCells = [](const City& a, const City& b) {
        for (size_t i = 0; i < a.cells.size(); ++i) {
            const Cell &x = a.cells[i], &y = b.cells[i];
            if (x.road != y.road || x.zone != y.zone || x.district != y.district || x.building != y.building ||
                x.hasBusStop != y.hasBusStop)
                return false;
        }
        return true;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        app.city.generate(2026);
        // Something to bulldoze inside the rectangle, and on its far corner: the cell under the
        // pointer at the release, wherever the case puts it.
        ASSERT_TRUE(app.city.placeRoad(45, 45, RoadKind::street));
        app.setTool(Tool::bulldoze);
        aimAtCell(44, 44);
        press();
        ASSERT_EQ(app.dragging, 1);
        aimAtCell(46, 46);
        k.between(*this);
        int32_t x = -1, y = -1;
        if (app.pickCell(input, x, y)) app.city.placeRoad(x, y, RoadKind::street);
        const City before = app.city;
        release();
        EXPECT_EQ(app.dragging, 0);
        EXPECT_TRUE(sameCells(before, app.city));
        EXPECT_EQ(app.city.money, before.money);
        EXPECT_EQ(app.city.buildings.size(), before.buildings.size());
    }
}

TEST_F(Tools, HoverMarkerColours) {
    ASSERT_TRUE(app.city.placeRoad(44, 44, RoadKind::street));
    const struct {
        Tool tool;
        int32_t x, y;
        const float* color;
    } cases[] = {
        {Tool::select, 44, 44, kHoverSelectColor},
        {Tool::street, 43, 44, kHoverAllowedColor},
        {Tool::street, 44, 44, kHoverRefusedColor},
        {Tool::busStop, 44, 44, kHoverAllowedColor},
        {Tool::zoneResidential, 44, 44, kHoverRefusedColor},
    };
    for (const auto& k : cases) {
        app.setTool(k.tool);
        aimAtCell(k.x, k.y);
        hold();
        EXPECT_EQ(app.hoverValid, 1);
        EXPECT_EQ(app.sceneMeshes.hoverX, k.x);
        EXPECT_EQ(app.sceneMeshes.hoverY, k.y);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(app.sceneMeshes.hoverColor[i], k.color[i]) << static_cast<int>(k.tool);
    }
    // Over the interface the marker is hidden and a press does nothing.
    app.setTool(Tool::hospital);
    input.pointerY = 10;  // the top bar
    press();
    EXPECT_EQ(app.sceneMeshes.hoverX, -1);
    EXPECT_TRUE(app.city.buildings.empty());
}

TEST_F(Tools, SelectionFollowsItsBuildingAcrossRenumbering) {
    ASSERT_TRUE(app.city.placeBuilding(50, 50, BuildingKind::park));
    ASSERT_TRUE(app.city.placeBuilding(52, 50, BuildingKind::school));
    ASSERT_TRUE(app.city.placeBuilding(54, 50, BuildingKind::hospital));
    app.selectAt(54, 50);
    ASSERT_EQ(app.selectedBuilding, 2);

    // Bulldozing an earlier record moves the selected one down; the selection goes with it.
    app.setTool(Tool::bulldoze);
    aimAtCell(50, 50);
    click();
    ASSERT_EQ(app.city.buildings.size(), 2u);
    EXPECT_EQ(app.selectedBuilding, 1);
    EXPECT_EQ(app.city.buildings[app.selectedBuilding].kind, BuildingKind::hospital);

    // Removing the selected building itself clears the selection.
    aimAtCell(54, 50);
    click();
    EXPECT_EQ(app.selectedBuilding, -1);
    EXPECT_EQ(app.selectedCellX, -1);

    // The same through refreshSelection after records vanish some other way (a replaced city).
    app.selectAt(52, 50);
    app.city.generate(7);
    app.refreshSelection();
    EXPECT_EQ(app.selectedBuilding, -1);
}

}  // namespace
