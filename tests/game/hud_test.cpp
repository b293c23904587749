// The HUD's shared pieces without a window: number format, message texts, building names, the
// UI scale and which pointer positions belong to the interface.
#include "foundation/localisation.h"
#include "game/app.h"
#include "game/hud.h"
#include "game/screen_helpers.h"
#include "game/toolbar.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The cases sit on both sides of each new comma: 999 stays whole, 1000 becomes 1,000. INT64_MIN is
// the hard one: its magnitude does not fit in an int64_t, so the digits cannot be had by simply
// negating the value.
TEST(FormatThousands, GroupsOfThreeWithALeadingMinus) {
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {5, "5"},
        {-5, "-5"},
        {999, "999"},
        {-999, "-999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {100000, "100,000"},
        {1000000, "1,000,000"},
        {INT_MIN, "-2,147,483,648"},
        {INT_MAX, "2,147,483,647"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatThousands(c.value), c.text) << c.value;
}

// Casting a double that the integer type cannot hold is undefined in C++, so range and NaN have to
// be settled before the cast. Infinities and huge values stop at the type's ends, and NaN gives 0.
TEST(TruncToInt, TowardZeroSaturatingAndNanIsZero) {
    EXPECT_EQ(truncToInt32(-0.5), 0);
    EXPECT_EQ(truncToInt32(99.9), 99);
    EXPECT_EQ(truncToInt32(-99.9), -99);
    EXPECT_EQ(truncToInt32(1e20), INT32_MAX);
    EXPECT_EQ(truncToInt32(-1e20), INT32_MIN);
    EXPECT_EQ(truncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(truncToInt32(std::numeric_limits<double>::infinity()), INT32_MAX);
    EXPECT_EQ(truncToInt64(150000.75), 150000);
    EXPECT_EQ(truncToInt64(-1250.9), -1250);
    // INT64_MAX has no exact double: it rounds up to 2^63, one more than fits, so an upper bound
    // compared as a double must shut out that value as well.
    EXPECT_EQ(truncToInt64(1e30), INT64_MAX);
    EXPECT_EQ(truncToInt64(-1e30), INT64_MIN);
    EXPECT_EQ(truncToInt64(-std::numeric_limits<double>::infinity()), INT64_MIN);
}

// The current language is shared by the whole process. It is set to 0, whose texts are the English
// ones expected below, before each test and again after it, so a test may switch language without
// changing what later tests read.
class Texts : public testing::Test {
protected:
    void SetUp() override { setCurrentLanguage(0); }
    void TearDown() override { setCurrentLanguage(0); }
};

TEST_F(Texts, BuildingKindNamesAndNothingForOtherValues) {
    EXPECT_EQ(buildingKindName(0), "Homes");
    EXPECT_EQ(buildingKindName(7), "School");
    EXPECT_EQ(buildingKindName(13), "Water pump");
    for (uint32_t kind : {14u, 20u, 255u, 0xFFFFFFFFu}) EXPECT_EQ(buildingKindName(kind), "") << kind;
}

CityMessage message(int code, int32_t value) {
    CityMessage m;
    m.code = static_cast<MessageCode>(code);
    m.value = value;
    return m;
}

// What the value means depends on the code: a count of cells for 7, 9 and 10, a building kind for
// 21 and 28, a district for 25. The plus sign of code 31 is part of its text, so INT_MIN gives
// +-2147483648. Codes 0, 36 and 255 have no text and give an empty string.
TEST_F(Texts, NotificationTextsByCode) {
    const struct {
        int code;
        int32_t value;
        const char* text;
    } cases[] = {
        {0, 5, ""},
        {1, 0, "Welcome to Vellmora. Start with a street."},
        {6, 99, "Road built."},  // a value on a plain text is ignored
        {7, 12, "Zoned 12 cells."},
        {9, 3, "Painted 3 cells."},
        {10, 5, "Cleared 5 cells."},
        {21, 7, "Construction started: School."},
        {21, 20, "Construction started: ."},  // no such kind: an empty name
        {21, -1, "Construction started: ."},
        {25, 8, "Painted district 8."},
        {28, 13, "Water pump is finished."},
        {31, 15000, "Mission complete! +15000"},
        {31, INT_MIN, "Mission complete! +-2147483648"},
        {7, INT_MIN, "Zoned -2147483648 cells."},
        {35, 0, "No saved game to load."},
        {36, 0, ""},
        {255, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(notificationText(message(c.code, c.value)), c.text) << c.code;
}

// The text is built anew from the message's code and value on each call, so a message made earlier
// changes its words as soon as the language does.
TEST_F(Texts, NotificationTextsFollowTheCurrentLanguageAtOnce) {
    const CityMessage saved = message(33, 0);
    const std::string english = notificationText(saved);
    setCurrentLanguage(static_cast<uint8_t>(Language::german));
    EXPECT_EQ(notificationText(saved), tr(TextId::statusGameSaved));
    // Without this check, a language switch that did nothing would pass the line above.
    EXPECT_NE(notificationText(saved), english);
    // Every code of every language fills without a stray conversion left in the text.
    for (int language = 0; language < kLanguageCount; ++language) {
        setCurrentLanguage(static_cast<uint8_t>(language));
        for (int code = 1; code <= kMessageCodeCount; ++code) {
            const std::string text = notificationText(message(code, 42));
            EXPECT_FALSE(text.empty()) << language << " " << code;
            EXPECT_EQ(text.find("%d"), std::string::npos) << language << " " << code;
            EXPECT_EQ(text.find("%s"), std::string::npos) << language << " " << code;
        }
    }
}

// The scale is height / 720 held between 0.75 and 2. The bounds take over exactly at 540 and 1440,
// and zero or negative heights end at 0.75 too, so the layout does not shrink to nothing. The top
// bar is 44 high at scale 1, hence 33 and 88.
TEST(UiScale, HeightOver720WithinThreeQuartersAndTwo) {
    const struct {
        int32_t height;
        float scale;
    } cases[] = {{0, 0.75f}, {480, 0.75f}, {540, 0.75f}, {600, 600.0f / 720.0f}, {720, 1.0f},
                 {1080, 1.5f}, {1440, 2.0f}, {2160, 2.0f}, {-5, 0.75f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(uiScaleForHeight(c.height), c.scale) << c.height;
    InputState input;
    input.height = 480;
    EXPECT_FLOAT_EQ(topBarRect(input).h, 33.0f);
    input.height = 2160;
    EXPECT_FLOAT_EQ(topBarRect(input).h, 88.0f);
}

// With the scale s, x = width - 306 s, y = 54 s, w = 296 s and h = window height - 148 s before
// the bounds. At 720 that gives 720 - 148 = 572; at 1600 it gives 1600 - 296 = 1304, which is cut
// to 640 * 2 = 1280.
TEST(HudAreas, RightPanelHeightIsClampedBetween260And640Scaled) {
    InputState input;
    input.width = 1280;
    input.height = 720;
    Rect r = rightPanelRect(input);
    EXPECT_FLOAT_EQ(r.x, 974);
    EXPECT_FLOAT_EQ(r.y, 54);
    EXPECT_FLOAT_EQ(r.w, 296);
    EXPECT_FLOAT_EQ(r.h, 572);
    input.height = 480;  // s = 0.75
    r = rightPanelRect(input);
    EXPECT_FLOAT_EQ(r.h, 369);
    EXPECT_FLOAT_EQ(r.w, 222);
    EXPECT_FLOAT_EQ(r.x, 1280 - 229.5f);
    EXPECT_FLOAT_EQ(r.y, 40.5f);
    input.height = 1600;  // s = 2
    EXPECT_FLOAT_EQ(rightPanelRect(input).h, 1280);
    input.height = 300;  // s = 0.75; 300 - 111 is below 195
    EXPECT_FLOAT_EQ(rightPanelRect(input).h, 195);
}

// An area includes its left and top edges and leaves out its right and bottom ones, hence pairs
// such as 43.9 and 44 at the top bar. The strips between and beside the areas belong to the map.
TEST(PointerOverUi, TheFourAreasOnTheGameScreen) {
    App app;
    app.screen = Screen::game;
    InputState input;
    input.width = 1280;
    input.height = 720;
    const struct {
        float x, y;
        bool over;
    } cases[] = {
        {5, 300, false},     // left of the toolbar
        {10, 54, true},      // the toolbar's top-left corner
        {242, 300, false},   // the toolbar's right edge is outside
        {241.9f, 571.9f, true},  // 8 below the lowest services button (564)
        {100, 572, false},   // below the toolbar's block
        {640, 43.9f, true},  // top bar
        {640, 44, false},
        {640, 636, true},    // bottom bar
        {640, 635.9f, false},
        {974, 54, true},     // right panel
        {973.9f, 300, false},
        {1270, 300, false},  // right of the panel's 296-wide frame
        {1000, 625.9f, true},
        {640, 360, false},
    };
    for (const auto& c : cases) {
        input.pointerX = c.x;
        input.pointerY = c.y;
        EXPECT_EQ(isPointerOverUi(app, input), c.over) << c.x << ", " << c.y;
    }
}

TEST(PointerOverUi, OtherScreensThePauseMenuAndTheTutorialBox) {
    App app;
    InputState input;
    input.pointerX = 640;
    input.pointerY = 360;
    for (Screen screen : {Screen::launcher, Screen::title, Screen::settings, Screen::gameOver}) {
        app.screen = screen;
        EXPECT_TRUE(isPointerOverUi(app, input)) << static_cast<int>(screen);
    }
    app.screen = Screen::game;
    // The same point on the game screen is map, so the answers above came from the screen and not
    // from the position.
    EXPECT_FALSE(isPointerOverUi(app, input));
    app.pauseMenuOpen = 1;
    EXPECT_TRUE(isPointerOverUi(app, input));
    app.pauseMenuOpen = 0;

    app.tutorialBox = Rect{600, 300, 100, 100};
    EXPECT_FALSE(isPointerOverUi(app, input)) << "the box counts only while a tour runs";
    app.tutorialStep = 2;
    EXPECT_TRUE(isPointerOverUi(app, input));
    // The box spans 600 to 700, so 700 is the first x outside it; y stays at 360, inside 300 to
    // 400.
    input.pointerX = 700;  // the box's right edge
    EXPECT_FALSE(isPointerOverUi(app, input));
}

// A press and release on the lowest strip of the lowest drawn toolbar button, run as a game
// frame runs them (the tool sees the pointer before the interface is drawn): the button takes
// the click, and the map behind it gets nothing, in every category and at two scales.
struct ToolbarOverMap : testing_support::PlayFixture {
    // The lowest edge of the toolbar buttons the current category draws.
    float lowestButtonBottom() {
        // Draws the toolbar with an empty UiInput, so nothing is clicked, and reads the button
        // places back from the vertices by body colour. Looking for just one of the two body
        // colours could miss the lowest button. Returns 0 when neither was drawn.
        beginUiFrame(app.uiContext, input.width, input.height, UiInput{});
        drawToolbar(app, input);
        float bottom = 0;
        for (const Color& body : {Color{0.3f, 0.26f, 0.22f, 1}, Color{0.8f, 0.58f, 0.2f, 1}}) {
            Rect r;
            if (ui_test::boundsOfColor(app.uiContext, body, r)) bottom = std::max(bottom, r.y + r.h);
        }
        return bottom;
    }
    // When updateToolInput runs, this frame's buttons have not yet taken the click, so the tool
    // has to tell from the pointer's position that the interface is in the way. Drawing first
    // would hide a mistake there.
    void frame(bool pressed, bool down, bool released) {
        input.leftPressed = pressed;
        input.leftDown = down;
        input.leftReleased = released;
        app.updateToolInput(input);
        beginUiFrame(app.uiContext, input.width, input.height, uiInputOf(input));
        drawGameUi(app, input);
        input.leftPressed = input.leftReleased = 0;
    }
};

TEST_F(ToolbarOverMap, APressOnTheLowestStripOfEveryButtonNeverReachesTheMap) {
    app.tutorialStep = -1;
    app.city.money = 1.0e7;
    for (const int32_t height : {720, 1080}) {
        input.height = height;
        input.width = height * 16 / 9;
        const float s = uiScale(input);
        for (uint8_t c = 0; c < 7; ++c) {
            const ToolCategory category = static_cast<ToolCategory>(c);
            app.setCategory(category);
            const Tool tool = app.tool;
            aimAtCell(30, 60);
            input.pointerX = 60 * s;
            // The bottom edge itself lies outside a rectangle, so one pixel above it is still on
            // the button.
            input.pointerY = lowestButtonBottom() - 1;
            int32_t cx = -1, cy = -1;
            ASSERT_TRUE(app.pickCell(input, cx, cy)) << "the map lies behind the button";
            // Something for the bulldozer to remove.
            if (category == ToolCategory::bulldoze) app.city.placeRoad(cx, cy, RoadKind::street);
            if (tool != Tool::select) {
                // If the tool could not act on this cell, an unchanged map would prove nothing.
                // The select tool is judged by selectedCellX below instead.
                ASSERT_TRUE(app.canApplyTool(cx, cy)) << int(category) << " could build there";
            }
            // Copied after the bulldozer's road was placed, so that road is part of the map that
            // has to stay.
            const std::vector<Cell> cells = app.city.cells;
            const size_t buildings = app.city.buildings.size();
            const double money = app.city.money;
            frame(true, true, false);
            // A tool may act on the press or on the release, so both frames run before the map is
            // compared.
            frame(false, false, true);
            for (size_t i = 0; i < cells.size(); ++i) {
                // Compares whole cells, so a change in any field shows. ASSERT stops at the first
                // difference instead of reporting thousands of cells.
                ASSERT_EQ(std::memcmp(&cells[i], &app.city.cells[i], sizeof(Cell)), 0)
                    << "cell " << i << ", category " << int(category) << ", height " << height;
            }
            EXPECT_EQ(app.city.buildings.size(), buildings) << int(category) << ", " << height;
            EXPECT_EQ(app.city.money, money) << int(category) << ", " << height;
            EXPECT_EQ(app.selectedCellX, -1) << int(category) << ", " << height;
            EXPECT_EQ(app.dragging, 0);
        }
    }
}

}  // namespace
