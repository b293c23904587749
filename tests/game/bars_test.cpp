// The toolbar's and the bottom bar's layout and buttons without a window.
#include "game/bottom_bar.h"
#include "game/panels.h"
#include "game/toolbar.h"
#include "game/tools.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/screen_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using screen_test::Harness;
using ui_test::coverageOf;

// Highlighted buttons are recognised by this fill alone, so it has to equal the colour the toolbar
// draws them with.
const Color kPrimaryBody{0.8f, 0.58f, 0.2f, 1};

// Buttons are 34 high with a gap of 4, hence the step of 38. The last one, c = 6, spans 290 to
// 324, just above the separator at 332.
Rect categoryButton(int c) { return Rect{18, 62 + 38.0f * c, 216, 34}; }
// Same size and step as the category buttons, starting below the separator; i = 1 begins at 378.
Rect toolButton(int i) { return Rect{18, 340 + 38.0f * i, 216, 34}; }
// Districts count from 1, four to a row. District 6 gives column 5 % 4 = 1 and row 5 / 4 = 1, so
// its button is at (73, 450). The grid's top, 416, is where a third tool button would start (340 +
// 2 * 38).
Rect districtButton(int d) { return Rect{18 + 55.0f * ((d - 1) % 4), 416 + 34.0f * ((d - 1) / 4), 51, 30}; }

TEST(Toolbar, CategoryButtonsChooseTheCategoryAndItsTool) {
    Harness h;
    h.click(categoryButton(1), drawToolbar);
    EXPECT_EQ(h.app.category, ToolCategory::roads);
    // Choosing a category also chooses a tool, so street is current before any tool button has
    // been clicked.
    EXPECT_EQ(h.app.tool, Tool::street);
    h.click(toolButton(1), drawToolbar);  // Avenue
    EXPECT_EQ(h.app.tool, Tool::avenue);
    h.click(categoryButton(3), drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::policeStation);
    // The sixth service button (Bus depot, 530 to 564) reaches below the panel's frame.
    h.click(Rect{18, 556, 216, 6}, drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::busDepot);
    h.click(categoryButton(6), drawToolbar);
    EXPECT_EQ(h.app.category, ToolCategory::bulldoze);
    EXPECT_EQ(h.app.tool, Tool::bulldoze);
    // Select and bulldoze show no tool buttons.
    h.click(toolButton(0), drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::bulldoze);
    h.click(categoryButton(0), drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::select);
    h.click(toolButton(0), drawToolbar);
    EXPECT_EQ(h.app.category, ToolCategory::select);
}

TEST(Toolbar, CategoryButtonsAtTheirPlacesWithTheCurrentOneHighlighted) {
    Harness h;
    h.app.setCategory(ToolCategory::utilities);
    h.frame(drawToolbar);
    for (int c = 0; c < 7; ++c) {
        // Samples 10 below each button's top and compares two booleans, so a missing highlight
        // fails as well as an extra one. For c = 4 the point is y = 224.
        EXPECT_EQ(coverageOf(h.app.uiContext, kPrimaryBody, 120, 62 + 38.0f * c + 10) >= 1, c == 4) << c;
    }
    // The current tool's button is highlighted too: gas power plant, the first utility.
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, 120, 350), 1);
    // 388 is 10 below the top of the second tool button, which must stay plain.
    EXPECT_EQ(coverageOf(h.app.uiContext, kPrimaryBody, 120, 388), 0);
    // The separator line, 1.5 high at 332, under the last category button.
    EXPECT_EQ(coverageOf(h.app.uiContext, colorBorder, 120, 332.7f), 1);
    // The line ends at 333.5, so this point lies just under it while 332.7 lies inside.
    EXPECT_EQ(coverageOf(h.app.uiContext, colorBorder, 120, 333.7f), 0);
}

TEST(Toolbar, DistrictGridChangesOnlyTheBrush) {
    Harness h;
    h.click(categoryButton(5), drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::paintDistrict);
    h.click(toolButton(1), drawToolbar);
    EXPECT_EQ(h.app.tool, Tool::clearDistrict);
    // Takes buttons from both rows and starts away from the default brush, 1, so the first click
    // must already change something. The last value, 4, is what the checks after the loop rely on.
    for (int d : {6, 8, 1, 4}) {
        h.click(districtButton(d), drawToolbar);
        EXPECT_EQ(h.app.districtBrush, d);
        EXPECT_EQ(h.app.tool, Tool::clearDistrict);
    }
    h.frame(drawToolbar);
    // The sample points are (208, 436) for district 4 and (43, 470) for district 5, which sits at
    // the start of the second row.
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, districtButton(4).x + 25, districtButton(4).y + 20), 1);
    EXPECT_EQ(coverageOf(h.app.uiContext, kPrimaryBody, districtButton(5).x + 25, districtButton(5).y + 20), 0);
    // Outside the districts category there is no grid.
    h.click(categoryButton(2), drawToolbar);
    h.click(districtButton(7), drawToolbar);
    // Still 4 from the loop above: a click where district 7's button would be leaves the brush
    // alone.
    EXPECT_EQ(h.app.districtBrush, 4);
}

TEST(Toolbar, LabelsOfEveryTool) {
    EXPECT_EQ(toolLabel(Tool::select), TextId::select);
    EXPECT_EQ(toolLabel(Tool::street), TextId::street);
    EXPECT_EQ(toolLabel(Tool::busDepot), TextId::buildingBusDepot);
    EXPECT_EQ(toolLabel(Tool::waterPump), TextId::buildingWaterPump);
    EXPECT_EQ(toolLabel(Tool::paintDistrict), TextId::paint);
    EXPECT_EQ(toolLabel(Tool::clearDistrict), TextId::clear);
    EXPECT_EQ(toolLabel(Tool::bulldoze), TextId::bulldoze);
    // The casts pass raw numbers instead of named tools; the lookup answers both with the select
    // label.
    EXPECT_EQ(toolLabel(static_cast<Tool>(21)), TextId::select);
    EXPECT_EQ(toolLabel(static_cast<Tool>(255)), TextId::select);
}

TEST(BottomBar, LegendRampIsAStraightMixOfTheEndColours) {
    const Color mid = overlayLegendColor(OverlayMode::traffic, 0.5f);  // traffic: green to red, no yellow between
    EXPECT_FLOAT_EQ(mid.r, 0.575f);
    EXPECT_FLOAT_EQ(mid.g, 0.48f);
    EXPECT_FLOAT_EQ(mid.b, 0.25f);
    // At 0 and 1 the mix must return the end colours themselves.
    const Color low = overlayLegendColor(OverlayMode::water, 0);
    EXPECT_FLOAT_EQ(low.r, 0.15f);
    const Color high = overlayLegendColor(OverlayMode::happy, 1);
    EXPECT_FLOAT_EQ(high.g, 0.74f);

    Harness h;
    h.app.overlay = OverlayMode::traffic;
    h.frame(drawBottomBar);
    // 32 rectangles from x 974 (w - 306), 14 high at h - 84 + 35 = 671.
    const Color first = overlayLegendColor(OverlayMode::traffic, 0.5f / 32);
    // Each strip takes its colour at its own middle, (i + 0.5) / 32, so the first uses 0.5 / 32
    // and the last 31.5 / 32 rather than exactly 0 and 1.
    const Color last = overlayLegendColor(OverlayMode::traffic, 31.5f / 32);
    Rect r;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, first, r));
    EXPECT_FLOAT_EQ(r.x, 974);
    EXPECT_FLOAT_EQ(r.y, 671);
    EXPECT_FLOAT_EQ(r.h, 14);
    // A strip's share of the 286 wide ramp is 8.9375, and it is drawn 1 wider, so it overlaps its
    // right neighbour.
    EXPECT_NEAR(r.w, 286.0f / 32 + 1, 1e-4);
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, last, r));
    // The last strip starts at 974 + 31 * 8.9375 = 1251.0625 and is 9.9375 wide, so the ramp ends
    // at 1261, one past its nominal width.
    EXPECT_NEAR(r.x + r.w, 974 + 286 + 1, 1e-3);

    h.app.overlay = OverlayMode::normal;
    h.frame(drawBottomBar);
    EXPECT_FALSE(ui_test::boundsOfColor(h.app.uiContext, first, r)) << "no legend in the normal view";
}

TEST(BottomBar, MissionBlockHasItsBarUntilEveryMissionIsDone) {
    Harness h;
    h.frame(drawBottomBar);
    Rect track;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, panelTrackColor, track));
    EXPECT_FLOAT_EQ(track.x, 12);
    EXPECT_FLOAT_EQ(track.y, 700);  // h - 84 + 8 + 56
    EXPECT_FLOAT_EQ(track.w, 250);
    EXPECT_FLOAT_EQ(track.h, 9);
    // The bar's own top line and fill.
    Rect bar;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, Color{0.075f, 0.07f, 0.065f, 0.96f}, bar));
    // 636 + 84 = 720: the bar reaches exactly to the bottom edge of the screen.
    EXPECT_FLOAT_EQ(bar.y, 636);
    EXPECT_FLOAT_EQ(bar.h, 84);
    // With this index the mission block has no progress left to show, so the track colour must
    // vanish from the frame.
    h.app.city.missionIndex = 6;
    h.frame(drawBottomBar);
    EXPECT_FALSE(ui_test::boundsOfColor(h.app.uiContext, panelTrackColor, track));
}

}  // namespace
