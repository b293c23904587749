// The title screen, the top bar, the pause menu and the end screen without a window: their
// figures, their buttons' places and what a click does.
#include "city/city.h"
#include "foundation/localisation.h"
#include "game/hud.h"
#include "game/panels.h"
#include "game/pause_menu.h"
#include "game/title_screen.h"
#include "game/top_bar.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/screen_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

using ui_test::coverageOf;

using screen_test::Harness;

// The tests tell a button's style by looking for quads of exactly these body colours with
// coverageOf, so they must match what the buttons draw: 0.8, 0.58, 0.2 is 204, 148, 51 in 8 bits.
const Color kPrimaryBody{0.8f, 0.58f, 0.2f, 1};
const Color kDisabledBody{0.28f, 0.28f, 0.29f, 1};

// Wraps the first colour in a vertex at the origin, because the shared comparison takes a vertex
// and a colour; position and texture coordinates play no part.
bool sameColor(const Color& a, const Color& b) {
    return ui_test::sameColor(UiVertex{0, 0, 0, 0, a.r, a.g, a.b, a.a}, b);
}

// ---- title screen (1280 x 720: buttons 480..800 wide, tops 374.4 + 60k, 48 high) ----

Rect titleButton(int k) { return Rect{480, 374.4f + 60.0f * k, 320, 48}; }

TEST(TitleScreen, ButtonsAtTheirPlacesAndContinueOnlyWithASave) {
    Harness h;
    h.frame(drawTitleScreen);
    // The probe points sit 10 in from the left edge and 5.6 below the top (374.4 and 434.4), well
    // inside the body. With no fonts loaded, no label can cover them.
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, 490, 380), 1) << "New city is the primary button";
    EXPECT_GE(coverageOf(h.app.uiContext, kDisabledBody, 490, 440), 1) << "Continue without a saved game";
    // Continue is still disabled here, so a full press and release on it must leave the screen as
    // it was.
    h.click(titleButton(1), drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::title);
    h.app.saveExists = 1;
    // The colours are read from the last frame drawn, so a changed flag shows only after another
    // frame.
    h.frame(drawTitleScreen);
    EXPECT_EQ(coverageOf(h.app.uiContext, kDisabledBody, 490, 440), 0);
}

TEST(TitleScreen, SettingsAndQuit) {
    Harness h;
    // Starts from a value other than title, so the check below proves that the click itself
    // records where Settings was opened from.
    h.app.previousScreen = Screen::game;
    h.click(titleButton(3), drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::settings);
    EXPECT_EQ(h.app.previousScreen, Screen::title);
    h.app.screen = Screen::title;
    h.click(titleButton(4), drawTitleScreen);
    EXPECT_EQ(h.app.quitRequested, 1);
    // The edges: 800 is outside the buttons, 799.9 inside.
    h.app.screen = Screen::title;
    h.app.previousScreen = Screen::title;
    h.click(800, 620, drawTitleScreen);
    h.click(479.9f, 620, drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::title);
}

TEST(TitleScreen, NewCityAndTutorialStartAGame) {
    // Declared before the harness and therefore destroyed after it, so the directory object
    // outlives the app whose settings path points into it.
    testing_support::TempDir dir;
    Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    h.click(titleButton(0), drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::game);
    EXPECT_EQ(h.app.tutorialStep, 0) << "a first city starts the tour";
    // Back to -1, no tour running, so that the next click would show up as 0 if it started the
    // tour again.
    h.app.tutorialStep = -1;
    h.app.screen = Screen::title;
    h.app.settings.tutorialDone = 1;
    h.click(titleButton(0), drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::game);
    EXPECT_EQ(h.app.tutorialStep, -1) << "a finished tour does not start again";
    h.app.screen = Screen::title;
    // Unlike New city, this button ignores tutorialDone: the tour starts at step 0 and the flag
    // stays 1.
    h.click(titleButton(2), drawTitleScreen);
    EXPECT_EQ(h.app.screen, Screen::game);
    EXPECT_EQ(h.app.tutorialStep, 0) << "the Tutorial button replays it";
    EXPECT_EQ(h.app.settings.tutorialDone, 1);
}

TEST(TitleScreen, NoLogoLeavesItsSquareEmpty) {
    Harness h;
    h.frame(drawTitleScreen);
    for (const UiDrawCommand& c : h.app.uiContext.commands) EXPECT_EQ(c.texture, 0u);
    h.app.logoTexture = 77;  // any texture name: only the quad is checked
    h.frame(drawTitleScreen);
    bool found = false;
    for (const UiDrawCommand& c : h.app.uiContext.commands) {
        if (c.texture != 77) continue;
        found = true;
        // The first and third vertices of the quad are its top left and bottom right corners. The
        // logo is 200 square and centred: x from 640 - 100 to 640 + 100, y from 0.06 * 720 = 43.2
        // to 243.2.
        const UiVertex& a = h.app.uiContext.vertices[static_cast<size_t>(c.firstVertex)];
        const UiVertex& b = h.app.uiContext.vertices[static_cast<size_t>(c.firstVertex) + 2];
        EXPECT_FLOAT_EQ(a.x, 540);
        EXPECT_FLOAT_EQ(a.y, 43.2f);
        EXPECT_FLOAT_EQ(b.x, 740);
        EXPECT_FLOAT_EQ(b.y, 243.2f);
    }
    // Without this the loop would pass with no checks made when no command uses the logo's
    // texture.
    EXPECT_TRUE(found);
    h.app.logoTexture = 0;  // not a real texture: nothing to delete
}

// ---- top bar ----

CityStats statsWith(double money, float happiness) {
    // Population and jobs are fixed, as the tests that vary only money or happiness do not depend
    // on them; the test of the date, citizens and jobs expects exactly these two numbers.
    CityStats s;
    s.money = money;
    s.happiness = happiness;
    s.population = 1234;
    s.jobs = 56;
    return s;
}

// The current language is global state shared by the tests in this program. It is set to 0 on both
// sides of each test, so the texts expected here hold whatever ran before, and the switch to
// German in one test does not leak into the next.
class TopBarItems : public testing::Test {
protected:
    void SetUp() override { setCurrentLanguage(0); }
    void TearDown() override { setCurrentLanguage(0); }
    City city;
};

// The colour follows the amount before truncation: -0.5 is shown as 0 but still in the bad colour,
// while exactly 0 gets the accent colour. An amount beyond the 64-bit range, such as 1e300, is
// shown as the largest signed 64-bit value, 2^63 - 1.
TEST_F(TopBarItems, MoneyIsTruncatedAndColouredByItsSign) {
    const struct {
        double money;
        const char* text;
        Color color;
    } cases[] = {
        {-1250, "Money -1,250", colorBad}, {0, "Money 0", colorAccent},   {-0.5, "Money 0", colorBad},
        {150000.9, "Money 150,000", colorAccent}, {1e300, "Money 9,223,372,036,854,775,807", colorAccent},
    };
    for (const auto& c : cases) {
        const std::vector<HudItem> items = topBarItems(city, statsWith(c.money, 50));
        // Five items when it does not rain. This is an ASSERT because the lines after it index
        // into the vector.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].text, c.text);
        EXPECT_TRUE(sameColor(items[0].color, c.color)) << c.text;
    }
}

// The limits are 35 and 60, each belonging to the better band. 34.9 is shown as 35% but is below
// 35, so it stays bad; 59.6 is shown as 60% but is not yet good.
TEST_F(TopBarItems, HappinessRoundsButIsColouredByTheUnroundedValue) {
    const struct {
        float happiness;
        const char* text;
        Color color;
    } cases[] = {
        {34.9f, "Happy 35%", colorBad}, {35.0f, "Happy 35%", colorText}, {59.6f, "Happy 60%", colorText},
        {60.0f, "Happy 60%", colorGood}, {0.0f, "Happy 0%", colorBad}, {100.0f, "Happy 100%", colorGood},
    };
    for (const auto& c : cases) {
        const std::vector<HudItem> items = topBarItems(city, statsWith(10, c.happiness));
        EXPECT_EQ(items[4].text, c.text);
        EXPECT_TRUE(sameColor(items[4].color, c.color)) << c.text;
    }
}

TEST_F(TopBarItems, DateCitizensJobsAndTheRainMark) {
    city.day = 0;
    std::vector<HudItem> items = topBarItems(city, statsWith(10, 50));
    // Day 0 is the first of March 2026, and the season comes before the date.
    EXPECT_EQ(items[1].text, "Spring 01.03.2026");
    EXPECT_EQ(items[2].text, "Citizens 1234");
    EXPECT_EQ(items[3].text, "Jobs 56");
    city.raining = 1;
    items = topBarItems(city, statsWith(10, 50));
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5].text, "Rain");
    city.raining = 2;  // only exactly 1 is rain
    EXPECT_EQ(topBarItems(city, statsWith(10, 50)).size(), 5u);
    // In German the localised "%s %s" still carries season and date.
    setCurrentLanguage(static_cast<uint8_t>(Language::german));
    items = topBarItems(city, statsWith(10, 50));
    EXPECT_NE(items[1].text.find("01.03.2026"), std::string::npos);
    // tr looks the word up in the current language, so this must run after the switch to compare
    // with the German season.
    EXPECT_NE(items[1].text.find(tr(TextId::spring)), std::string::npos);
}

// Without fonts every label is 0 wide: the overlay button is 96 wide at w - 276, and the
// panel buttons are 26 wide, 6 apart, to its left.
const Rect kMenu{10, 7, 84, 30};
// Buttons are 34 wide with a gap of 6, counted back from speed 3 at x 1236: speed 1 is at 1236 -
// 80 = 1156 and speed 0, the pause, at 1116.
Rect speedButton(int speed) { return Rect{1280 - 44 - 40.0f * (3 - speed), 7, 34, 30}; }
const Rect kOverlay{1280 - 180 - 96, 7, 96, 30};
// Each panel button is placed from the left edge of its right-hand neighbour, less the gap and its
// own width: 1004 gives 972, then 940 for Finances and 908 for Budget. If labels had a width, all
// three would move.
const Rect kStatistics{1004 - 6 - 26, 7, 26, 30};
const Rect kFinances{972 - 6 - 26, 7, 26, 30};
const Rect kBudget{940 - 6 - 26, 7, 26, 30};

TEST(TopBar, MenuSpeedOverlayAndPanelButtons) {
    Harness h;
    // The pause menu stays flagged as open for the rest of this test. Called on its own,
    // drawTopBar still takes the clicks that follow.
    h.click(kMenu, drawTopBar);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
    // No two neighbouring speeds are equal, so from the second click on each one has to change the
    // value. The list ends on 1, which the colour checks below rely on.
    for (int speed : {3, 0, 2, 1}) {
        h.click(speedButton(speed), drawTopBar);
        EXPECT_EQ(h.app.gameSpeed, speed);
    }
    // The last frame of a click is drawn with the pointer on the button, where the body may be
    // highlighted. A further frame, with the pointer moved away, shows the plain colours.
    h.frame(drawTopBar);
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, speedButton(1).x + 3, 12), 1) << "the current speed";
    EXPECT_EQ(coverageOf(h.app.uiContext, kPrimaryBody, speedButton(2).x + 3, 12), 0);

    // One button steps through the modes in this order, and the sixth click wraps round to normal.
    const OverlayMode order[] = {OverlayMode::traffic,   OverlayMode::power, OverlayMode::water,
                                 OverlayMode::pollution, OverlayMode::happy, OverlayMode::normal};
    for (OverlayMode overlay : order) {
        h.click(kOverlay, drawTopBar);
        EXPECT_EQ(h.app.overlay, overlay);
        // The scene meshes keep their own copy of the mode, which has to change with the same
        // click or the map would show a different overlay from the one selected.
        EXPECT_EQ(h.app.sceneMeshes.overlayMode, overlay);
    }

    h.click(kStatistics, drawTopBar);
    EXPECT_EQ(h.app.openPanel, PanelKind::statistics);
    // The button of the panel that is already open closes it. The third click opens it again, so
    // that the next step switches straight from one open panel to another.
    h.click(kStatistics, drawTopBar);
    EXPECT_EQ(h.app.openPanel, PanelKind::none);
    h.click(kStatistics, drawTopBar);
    h.click(kFinances, drawTopBar);
    EXPECT_EQ(h.app.openPanel, PanelKind::finances) << "another panel button switches";
    h.click(kBudget, drawTopBar);
    EXPECT_EQ(h.app.openPanel, PanelKind::budget);
    h.frame(drawTopBar);
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, kBudget.x + 3, 12), 1);
}

// Uses a width other than the default 1280 to show that the bar follows the frame's width. The
// border line is probed at y 43, the last row of the 44 high bar.
TEST(TopBar, BarAndLineFillTheWidth) {
    Harness h(1000, 720);
    h.frame(drawTopBar);
    Rect bar;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, Color{0.075f, 0.07f, 0.065f, 0.96f}, bar));
    EXPECT_FLOAT_EQ(bar.w, 1000);
    EXPECT_FLOAT_EQ(bar.h, 44);
    EXPECT_EQ(coverageOf(h.app.uiContext, colorBorder, 300, 43), 1);
}

// ---- pause menu (1280 x 720: panel (460, 180, 360, 360), buttons at y 264 + 54k) ----

Rect pauseButton(int k) { return Rect{500, 264 + 54.0f * k, 280, 44}; }

TEST(PauseMenu, ResumeSettingsAndQuitToTitle) {
    Harness h;
    h.app.screen = Screen::game;
    h.app.pauseMenuOpen = 1;
    h.click(pauseButton(0), drawPauseMenu);
    EXPECT_EQ(h.app.pauseMenuOpen, 0);
    h.app.pauseMenuOpen = 1;
    h.click(pauseButton(3), drawPauseMenu);
    EXPECT_EQ(h.app.screen, Screen::settings);
    EXPECT_EQ(h.app.previousScreen, Screen::game);
    EXPECT_EQ(h.app.pauseMenuOpen, 1) << "Back on the settings screen returns to the menu";
    // Puts the screen back by hand. The menu is still open at this point, so the check after Quit
    // to title shows that quitting closes it.
    h.app.screen = Screen::game;
    h.click(pauseButton(4), drawPauseMenu);
    EXPECT_EQ(h.app.screen, Screen::title);
    EXPECT_EQ(h.app.pauseMenuOpen, 0);
}

TEST(PauseMenu, SaveKeepsTheMenuOpenAndLoadNeedsASave) {
    testing_support::TempDir dir;
    Harness h;
    h.app.screen = Screen::game;
    h.app.pauseMenuOpen = 1;
    h.app.savePath = dir.file("savegame.zrw");
    h.frame(drawPauseMenu);
    EXPECT_GE(coverageOf(h.app.uiContext, kDisabledBody, 510, 380), 1) << "Load game without a save";
    // A click on the disabled button must not even try to load, which would leave a notification.
    h.click(pauseButton(2), drawPauseMenu);
    EXPECT_EQ(h.app.notification.code, MessageCode::none);
    // Saving writes the file and sets saveExists, and that flag is what enables Load game for the
    // click further down.
    h.click(pauseButton(1), drawPauseMenu);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
    EXPECT_EQ(h.app.notification.code, MessageCode::saved);
    EXPECT_EQ(h.app.saveExists, 1);
    // Changes the city after the save, so that finding 150000 again proves the saved state was
    // read back and not merely left alone.
    h.app.city.money = 5;
    h.click(pauseButton(2), drawPauseMenu);
    EXPECT_EQ(h.app.notification.code, MessageCode::gameLoaded);
    EXPECT_EQ(h.app.pauseMenuOpen, 0) << "a successful load closes the menu";
    EXPECT_EQ(h.app.city.money, 150000.0);

    h.app.pauseMenuOpen = 1;
    // The folder "missing" does not exist in the temporary directory, so the file cannot be opened
    // and the save fails. The menu was reopened first because the successful load had closed it.
    h.app.savePath = dir.file("missing/savegame.zrw");
    h.click(pauseButton(1), drawPauseMenu);
    EXPECT_EQ(h.app.notification.code, MessageCode::saveFailed);
}

// ---- end screen (1280 x 720: panel (370, 170, 540, 380); buttons at py + 252, 310, 368) ----

Rect endButton(float top) { return Rect{500, 170 + top, 280, 46}; }

TEST(EndScreen, PanelSpansItsRowsAndMainMenuReachesBelowIt) {
    Harness h;
    h.app.screen = Screen::gameOver;
    h.frame(drawEndScreen);
    Rect panel;
    ASSERT_TRUE(ui_test::boundsOfColor(h.app.uiContext, colorPanel, panel));
    EXPECT_FLOAT_EQ(panel.y, 170);
    EXPECT_FLOAT_EQ(panel.y + panel.h, 550);
    EXPECT_FLOAT_EQ(panel.x, 370);
    // Not won: New city is the primary button, Keep building is absent.
    EXPECT_GE(coverageOf(h.app.uiContext, kPrimaryBody, 510, 170 + 315), 1);
    EXPECT_EQ(coverageOf(h.app.uiContext, kPrimaryBody, 510, 170 + 260), 0);
    // The place where Keep building would be, y 422 to 468. With the button absent the click must
    // change nothing.
    h.click(endButton(252), drawEndScreen);
    EXPECT_EQ(h.app.screen, Screen::gameOver);
    EXPECT_EQ(h.app.city.keepBuilding, 0);
    h.click(endButton(368), drawEndScreen);  // 538 to 584
    EXPECT_EQ(h.app.screen, Screen::title);
}

// Winning needs all missions complete and no bankruptcy; in the second case bankruptcy overrides
// the finished missions. Just one of Keep building and New city has the primary colour, which is
// why the two checks are opposites.
TEST(EndScreen, OnlyAWonCityThatIsNotBankruptCanKeepBuilding) {
    const struct {
        uint8_t allDone, bankrupt;
        bool won;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 1, false}};
    for (const auto& k : cases) {
        // A new harness for each case, so that keepBuilding or a changed screen does not carry
        // over into the next.
        Harness h;
        h.app.screen = Screen::gameOver;
        // Set so that the last check of the loop shows that Main menu clears it.
        h.app.pauseMenuOpen = 1;
        h.app.city.allMissionsComplete = k.allDone;
        h.app.city.bankrupt = k.bankrupt;
        h.frame(drawEndScreen);
        const int keepShown = coverageOf(h.app.uiContext, kPrimaryBody, 510, 170 + 260);
        const int newCityPrimary = coverageOf(h.app.uiContext, kPrimaryBody, 510, 170 + 315);
        EXPECT_EQ(keepShown >= 1, k.won) << int(k.allDone) << int(k.bankrupt);
        EXPECT_EQ(newCityPrimary >= 1, !k.won) << int(k.allDone) << int(k.bankrupt);
        h.click(endButton(252), drawEndScreen);
        EXPECT_EQ(h.app.city.keepBuilding, k.won ? 1 : 0);
        EXPECT_EQ(h.app.screen, k.won ? Screen::game : Screen::gameOver);
        // In the won case the click above has already moved on to the game, so the end screen is
        // set again before Main menu is tried.
        h.app.screen = Screen::gameOver;
        h.click(endButton(368), drawEndScreen);
        EXPECT_EQ(h.app.screen, Screen::title);
        EXPECT_EQ(h.app.pauseMenuOpen, 0);
    }
}

TEST(EndScreen, NewCityStartsAGame) {
    testing_support::TempDir dir;
    Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    h.app.settings.tutorialDone = 1;
    h.app.screen = Screen::gameOver;
    // New city keeps this place, y 480 to 526, whether or not Keep building is shown above it.
    h.click(endButton(310), drawEndScreen);
    EXPECT_EQ(h.app.screen, Screen::game);
}

}  // namespace

namespace {

TEST(ScreenInterface, TheSettingsScreenWinsClicksOverThePauseMenuBeneath) {
    testing_support::TempDir dir;
    screen_test::Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    // The same state that Settings in the pause menu leaves behind: the settings screen on top,
    // the game as the previous screen and the menu still open.
    h.app.screen = Screen::settings;
    h.app.previousScreen = Screen::game;
    h.app.pauseMenuOpen = 1;
    // (700, 300) lies on the pause menu's Resume (500..780, 264..308) and on the settings
    // screen's Vertical sync button (664..914, 289..331), which is drawn later.
    h.click(700, 300, drawScreenInterface);
    EXPECT_EQ(h.app.settings.vsync, 0);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
    // Back returns to the game with the menu still open.
    h.click(640, 626, drawScreenInterface);
    EXPECT_EQ(h.app.screen, Screen::game);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
}

}  // namespace

namespace {

// Opened from the pause menu, the settings screen lies over the game interface as a backdrop:
// a click on the settings panel where it has no button of its own must not reach the pause
// menu's buttons beneath it (loading would throw away the city being played).
TEST(ScreenInterface, TheGameInterfaceUnderTheSettingsScreenTakesNoClicks) {
    testing_support::TempDir dir;
    screen_test::Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    h.app.savePath = dir.file("savegame.zrw");
    // Enables Load game. With the button disabled, a click that got through to it would have no
    // effect and the check below would prove nothing.
    h.app.saveExists = 1;
    h.app.screen = Screen::settings;
    h.app.previousScreen = Screen::game;
    h.app.pauseMenuOpen = 1;
    // Beside the Music volume label, over the pause menu's Load game (500..780, 372..416).
    h.click(560, 394, drawScreenInterface);
    EXPECT_EQ(h.app.notification.code, MessageCode::none) << "the pause menu's Load game was clicked";
    EXPECT_EQ(h.app.screen, Screen::settings);
    // Beside the Language label, over Quit to title (500..780, 480..524).
    h.click(560, 502, drawScreenInterface);
    // A click that reached Quit to title would set the title screen and close the menu, so both
    // are checked.
    EXPECT_EQ(h.app.screen, Screen::settings);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
    // Over the pause menu's Resume (500..780, 264..308), beside the Vertical sync label.
    h.click(560, 290, drawScreenInterface);
    EXPECT_EQ(h.app.pauseMenuOpen, 1);
}

}  // namespace
