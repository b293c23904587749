// The right panel's frame and content choice, its close button, the panels' buttons and the
// shared row routines, without a window.
#include "city/city.h"
#include "game/budget_panels.h"
#include "game/district_panels.h"
#include "game/hud.h"
#include "game/inspectors.h"
#include "game/panels.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/screen_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using screen_test::Harness;

// The close button and the first tax row's buttons of a 1280 x 720 drawable (s = 1): the
// frame is (974, 54, 296, 572).
const Rect kClose{1270 - 40, 64, 28, 28};
// Places worked out by hand for scale 1: rows are 36 apart, so taxMinus(3) starts at y = 110 + 108
// = 218. They have to change together with the panels' layout, because a click that misses looks
// the same as one on a disabled button.
Rect taxMinus(int i) { return Rect{1190, 110 + 36.0f * i, 30, 30}; }
Rect taxPlus(int i) { return Rect{1226, 110 + 36.0f * i, 30, 30}; }
Rect budgetMinus(int i) { return Rect{1190, 298 + 36.0f * i, 30, 30}; }
Rect budgetPlus(int i) { return Rect{1226, 298 + 36.0f * i, 30, 30}; }
const Rect kDistrictTax{1106, 180, 150, 36};
Rect policyButton(int i) { return Rect{1106, 230 + 46.0f * i, 150, 36}; }

// Progress 1 means finished; with less, buildingStatus reports construction before anything else.
Building makeBuilding(BuildingKind kind, int16_t x, int16_t y) {
    Building b;
    b.kind = kind;
    b.level = 1;
    b.x = x;
    b.y = y;
    b.progress = 1;
    return b;
}

TEST(RightPanel, FrameAt1280x720AndAt480High) {
    Harness h;
    h.frame(drawRightPanel);
    Rect bounds;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, colorPanel, bounds));
    EXPECT_FLOAT_EQ(bounds.x, 974);
    EXPECT_FLOAT_EQ(bounds.y, 54);
    EXPECT_FLOAT_EQ(bounds.w, 296);
    EXPECT_FLOAT_EQ(bounds.h, 572);

    Harness small(1280, 480);
    small.frame(drawRightPanel);
    ASSERT_TRUE(ui_test::boundsOfColor(small.app.uiContext, colorPanel, bounds));
    EXPECT_FLOAT_EQ(bounds.x, 1280 - 229.5f);
    EXPECT_FLOAT_EQ(bounds.y, 40.5f);
    EXPECT_FLOAT_EQ(bounds.w, 222);
    EXPECT_FLOAT_EQ(bounds.h, 369);
}

TEST(RightPanel, AnOpenPanelWinsOverTheSelectionAndCloseClearsBoth) {
    Harness h;
    h.app.city.buildings.push_back(makeBuilding(BuildingKind::school, 10, 10));
    // Cells are stored row by row, 96 to a row, and a cell holds the index of its building, so the
    // map agrees with the selection.
    h.app.city.cells[10 * 96 + 10].building = 0;
    h.app.selectedBuilding = 0;
    h.app.openPanel = PanelKind::budget;
    // The budget panel is what is drawn: its buttons work.
    h.click(taxPlus(0), drawRightPanel);
    EXPECT_EQ(h.app.city.taxRate[0], 110);
    h.click(kClose, drawRightPanel);
    EXPECT_EQ(h.app.openPanel, PanelKind::none);
    EXPECT_EQ(h.app.selectedBuilding, -1);
    EXPECT_EQ(h.app.selectedCellX, -1);
    EXPECT_EQ(h.app.selectedCellY, -1);
    // With nothing left to close there is no close button: a click there changes nothing.
    h.app.selectedCellX = 5;
    // Rows run from 0 to 95, so 96 is the first one off the map.
    h.app.selectedCellY = 96;
    h.click(kClose, drawRightPanel);
    EXPECT_EQ(h.app.selectedCellX, 5) << "a cell off the map is not shown, so nothing could be closed";
}

TEST(RightPanel, ARemovedOrMissingBuildingIsNoSelection) {
    Harness h;
    h.app.city.buildings.push_back(makeBuilding(BuildingKind::removed, 3, 3));
    for (int32_t index : {0, 1, 7}) {  // a record marked for removal, one past the end, far past
        h.app.selectedBuilding = index;
        h.click(kClose, drawRightPanel);
        // No building is shown, so there is no close button and the click leaves the index alone.
        // An index has to be checked against the list before its record is read.
        EXPECT_EQ(h.app.selectedBuilding, index);
    }
    // In the districts category such a selection shows the districts panel.
    h.app.selectedBuilding = 0;
    h.app.category = ToolCategory::districts;
    h.click(kDistrictTax, drawRightPanel);
    EXPECT_EQ(h.app.city.districtTax[1], 2);
    // A real building is shown with the close button.
    h.app.city.buildings[0].kind = BuildingKind::park;
    // The category is still districts, so this also shows that a valid selection comes before the
    // districts panel.
    h.click(kClose, drawRightPanel);
    EXPECT_EQ(h.app.selectedBuilding, -1);
}

TEST(RightPanel, CloseShowsTheDistrictsPanelInTheSameFrame) {
    Harness h;
    h.app.category = ToolCategory::districts;
    h.app.openPanel = PanelKind::statistics;
    // The release clears openPanel while the panel is being drawn, so the content has to be chosen
    // after the close button was handled. Chosen earlier, it would be the closed panel for one
    // more frame.
    h.click(kClose, drawRightPanel);
    EXPECT_EQ(h.app.openPanel, PanelKind::none);
    // The frame of the release already drew the districts panel: its tax button's body lies
    // under the button's centre.
    const Color normalBody{0.3f, 0.26f, 0.22f, 1};
    UiContext only;
    // Keeps the vertices in the button's body colour, so that the frame or a text over the same
    // point is not counted. A body has one colour throughout, so its triangles stay whole.
    for (const UiVertex& v : h.app.uiContext.vertices) {
        if (ui_test::sameColor(v, normalBody)) only.vertices.push_back(v);
    }
    EXPECT_GE(ui_test::coverage(only, kDistrictTax.x + 75, kDistrictTax.y + 25), 1);
    h.click(kDistrictTax, drawRightPanel);
    EXPECT_EQ(h.app.city.districtTax[1], 2);
}

// Taxes run from 20 to 200 and service budgets from 50 to 150; the starting values put several
// rows on a limit or one step from it. In tax row 1 and budget row 0 both buttons are clicked, so
// the one that works shows that the row is where the clicks go.
TEST(BudgetPanel, ButtonsStepByTenAndStopAtTheLimits) {
    Harness h;
    h.app.openPanel = PanelKind::budget;
    City& city = h.app.city;
    city.taxRate = {20, 200, 100, 30};
    city.serviceBudget = {50, 150, 100, 100, 100, 100, 100, 60};
    auto draw = [](App& app, const InputState& in) { drawRightPanel(app, in); };
    h.click(taxMinus(0), draw);
    EXPECT_EQ(city.taxRate[0], 20) << "the minus button is disabled at 20";
    h.click(taxPlus(1), draw);
    EXPECT_EQ(city.taxRate[1], 200) << "the plus button is disabled at 200";
    h.click(taxMinus(1), draw);
    EXPECT_EQ(city.taxRate[1], 190);
    h.click(taxPlus(2), draw);
    EXPECT_EQ(city.taxRate[2], 110);
    h.click(taxMinus(3), draw);
    EXPECT_EQ(city.taxRate[3], 20);
    h.click(budgetMinus(0), draw);
    EXPECT_EQ(city.serviceBudget[0], 50);
    h.click(budgetPlus(1), draw);
    EXPECT_EQ(city.serviceBudget[1], 150);
    h.click(budgetPlus(0), draw);
    EXPECT_EQ(city.serviceBudget[0], 60);
    h.click(budgetMinus(7), draw);
    EXPECT_EQ(city.serviceBudget[7], 50);
    h.click(budgetPlus(4), draw);
    EXPECT_EQ(city.serviceBudget[4], 110);
    // The rows on both sides stay at 100, so the click changed only its own service.
    EXPECT_EQ(city.serviceBudget[3], 100);
    EXPECT_EQ(city.serviceBudget[5], 100);
}

// The tax goes round 0, 1, 2 and back to 0. Policy i is the bit 1 << i and a click flips it:
// buttons 0 and 2 give 1 | 4 = 5, and button 0 again leaves 4.
TEST(DistrictPanel, TaxCyclesAndPoliciesToggleForTheBrushDistrict) {
    Harness h;
    h.app.category = ToolCategory::districts;
    City& city = h.app.city;
    h.app.districtBrush = 3;
    city.districtTax[3] = 2;
    h.click(kDistrictTax, drawRightPanel);
    EXPECT_EQ(city.districtTax[3], 0) << "high goes to low";
    h.click(kDistrictTax, drawRightPanel);
    EXPECT_EQ(city.districtTax[3], 1);
    h.click(policyButton(0), drawRightPanel);
    h.click(policyButton(2), drawRightPanel);
    EXPECT_EQ(city.districtPolicies[3], 1 | 4);
    h.click(policyButton(0), drawRightPanel);
    EXPECT_EQ(city.districtPolicies[3], 4);
    h.app.districtBrush = 2;
    h.click(policyButton(1), drawRightPanel);
    EXPECT_EQ(city.districtPolicies[2], 2);
    EXPECT_EQ(city.districtPolicies[3], 4);
    EXPECT_EQ(city.districtTax[1] + city.districtTax[2], 2) << "other districts untouched";

    // A brush outside 1..8 (only a scripted state could set one) edits district 1.
    h.app.districtBrush = 40;
    h.click(kDistrictTax, drawRightPanel);
    EXPECT_EQ(city.districtTax[1], 2);
}

// A fill is as long as the size of the demand times the row width of 268, and the sign picks the
// colour: 0.257 gives about 69 in the good colour, -0.5 gives 134 in the bad one.
TEST(CityOverview, DemandBarsFollowTheSignOfTheDemand) {
    Harness h;
    h.app.city.demand = {0.257f, -0.5f, 0.0f, 1.0f};
    h.frame(drawRightPanel);
    // Bars at y0 + 40 + 28 + 19 = 155 and every 38 below, 268 wide from x 988.
    Rect good, bad;
    // boundsOfColor takes in all vertices of a colour, so this box reaches from the first row to
    // the fourth, while the bad colour fills a single bar.
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, colorGood, good));
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, colorBad, bad));
    EXPECT_FLOAT_EQ(bad.x, 988);
    EXPECT_NEAR(bad.w, 134, 0.01) << "half of 268";
    EXPECT_FLOAT_EQ(bad.y, 155 + 38);
    EXPECT_FLOAT_EQ(bad.h, 9);
    // The good fills: a quarter bar (first row) and a full bar (fourth row); none for zero.
    EXPECT_FLOAT_EQ(good.y, 155);
    EXPECT_FLOAT_EQ(good.y + good.h, 155 + 3 * 38 + 9);
    EXPECT_EQ(ui_test::coverage(h.app.uiContext, 988 + 0.2f * 268, 159), 3) << "track, fill";
}

// The bar lies 19 below the row's top and is 9 high even though the given height is 0. The fill is
// 0.125 * 200 = 25 wide, in a colour of its own so that it can be found among the other vertices.
TEST(PercentBar, FillIsTheFractionOfTheRowWidth) {
    Harness h;
    const Color bar{0.1f, 0.2f, 0.3f, 1};
    h.frame([&](App& app, const InputState&) { drawPercentBar(app, Rect{100, 200, 200, 0}, 1, 0.125f, "x", bar); });
    Rect fill;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, bar, fill));
    EXPECT_FLOAT_EQ(fill.x, 100);
    EXPECT_FLOAT_EQ(fill.y, 219);
    EXPECT_FLOAT_EQ(fill.w, 25);
    EXPECT_FLOAT_EQ(fill.h, 9);
    h.frame([&](App& app, const InputState&) { drawPercentBar(app, Rect{100, 200, 200, 0}, 1, 0, "x", bar); });
    EXPECT_FALSE(ui_test::boundsOfColor(h.app.uiContext, bar, fill)) << "an empty bar has no fill";
}

// The order is construction, road, power, water, so homes lacking both power and water say No
// power. A wind turbine needs a road but neither of the other two. The percentage is cut off, so
// 0.999 shows 99% and not 100%. NaN counts as unfinished, which a plain progress < 1 would get
// wrong, since comparing with NaN gives false.
TEST(BuildingStatus, FirstRuleThatApplies) {
    struct Case {
        BuildingKind kind;
        float progress;
        uint8_t road, power, water;
        const char* text;
        Color color;
    };
    const Case cases[] = {
        {BuildingKind::factory, 0.4f, 1, 1, 1, "Under construction: 40%", colorAccent},
        {BuildingKind::factory, 0.999f, 0, 0, 0, "Under construction: 99%", colorAccent},
        {BuildingKind::school, 1, 0, 1, 1, "No road access", colorBad},
        {BuildingKind::windTurbine, 1, 1, 0, 0, "Working", colorGood},
        {BuildingKind::windTurbine, 1, 0, 0, 0, "No road access", colorBad},
        {BuildingKind::homes, 1, 1, 0, 0, "No power", colorBad},
        {BuildingKind::homes, 1, 1, 1, 0, "No water", colorBad},
        {BuildingKind::shops, 1, 1, 1, 1, "Working", colorGood},
        {BuildingKind::park, std::nanf(""), 1, 1, 1, "Under construction: 0%", colorAccent},
    };
    for (const Case& c : cases) {
        Building b = makeBuilding(c.kind, 0, 0);
        b.progress = c.progress;
        b.hasRoadAccess = c.road;
        b.powered = c.power;
        b.watered = c.water;
        const BuildingStatus status = buildingStatus(b);
        EXPECT_EQ(status.text, c.text);
        // sameColor compares a vertex with a colour, so the status colour is put into a vertex
        // first.
        EXPECT_TRUE(ui_test::sameColor(UiVertex{0, 0, 0, 0, status.color.r, status.color.g, status.color.b,
                                                status.color.a},
                                       c.color))
            << c.text;
    }
}

TEST(Inspectors, DrawForEveryKindAndCellWithoutReadingOffTheMap) {
    Harness h;
    City& city = h.app.city;
    for (int kind = 0; kind < kBuildingKindCount; ++kind) {
        // (95, 95) is the last cell of the map, where a look one step further right or down would
        // leave it.
        Building b = makeBuilding(static_cast<BuildingKind>(kind), 95, 95);
        b.noServiceSteps = 3;
        h.frame([&](App& app, const InputState& in) { drawBuildingPanel(app, rightPanelRect(in), 1, b); });
        EXPECT_FALSE(h.app.uiContext.vertices.empty());
    }
    // A damaged record whose cell lies off the map still draws, with no district.
    Building stray = makeBuilding(BuildingKind::homes, -4, 300);
    // 300 * 96 - 4 is 28796, far past the 96 * 96 = 9216 cells, so the position has to be checked
    // before the district is looked up.
    h.frame([&](App& app, const InputState& in) { drawBuildingPanel(app, rightPanelRect(in), 1, stray); });
    city.cells[40 * 96 + 12].road = RoadKind::street;
    city.cells[40 * 96 + 12].hasBusStop = 1;
    city.traffic[40 * 96 + 12] = 0.5f;
    h.frame([&](App& app, const InputState& in) { drawCellPanel(app, rightPanelRect(in), 1, 12, 40); });
    Rect traffic;
    EXPECT_TRUE(ui_test::boundsOfColor(h.app.uiContext, Color{0.95f, 0.7f, 0.25f, 1}, traffic));
    // As an index, 0 * 96 + 96 is the cell (0, 1), so a check of the index alone would show the
    // wrong cell; x has to be checked by itself.
    h.frame([&](App& app, const InputState& in) { drawCellPanel(app, rightPanelRect(in), 1, 96, 0); });
    EXPECT_TRUE(h.app.uiContext.vertices.empty());
}

}  // namespace
