// The game's screens as the real program draws them: a scripted state (ZR_STATE, ZR_SETTINGS,
// ZR_DEMO) and a screenshot (ZR_SHOT), checked on pixels at the places the layouts fix. The
// default window is 1600 x 900, so the interface scale is 1.25.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef VELLMORA_GAME_EXE

namespace {

using testing_support::BmpImage;
using testing_support::TempDir;

struct Rgb {
    int r, g, b;
};

// Interface colours as 8-bit values.
const Rgb kPrimary{204, 148, 51};   // primary button body
const Rgb kNormal{77, 66, 56};      // normal button body
const Rgb kDisabled{71, 71, 74};    // disabled button body
const Rgb kNormalHover{102, 93, 84}; // normal button body under the pointer
const Rgb kBorder{158, 133, 92};    // colorBorder
const Rgb kAccent{242, 199, 92};    // colorAccent
const Rgb kBad{242, 115, 102};      // colorBad
const Rgb kGood{115, 219, 133};     // colorGood
const Rgb kText{245, 235, 209};     // colorText
const Rgb kMuted{184, 173, 153};    // colorMuted
const Rgb kPrimaryLabel{31, 20, 8}; // label on a primary button

// One run of the game in a private home, returning its screenshot.
BmpImage shoot(const std::vector<std::string>& extra, const std::string& settingsFile = "") {
    TempDir home;
    const std::string pref = home.file("data/Vellmora/Vellmora/");
    if (!settingsFile.empty()) {
        std::filesystem::create_directories(pref);
        testing_support::writeFileBytes(pref + "settings.ini",
                                        std::vector<unsigned char>(settingsFile.begin(), settingsFile.end()));
    }
    const std::string shot = home.file("shot.bmp");
    std::vector<std::string> env = {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.file("data"),
                                    "XDG_CONFIG_HOME=" + home.file("config"), "SDL_AUDIODRIVER=dummy",
                                    "ZR_SHOT=" + shot, "ZR_FRAMES=4"};
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<std::string> unset = {"ZR_DEMO", "ZR_STATE", "ZR_SETTINGS"};
    const testing_support::RunResult r = testing_support::runProgram({VELLMORA_GAME_EXE}, env, unset, 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    BmpImage img = testing_support::readBmp(shot);
    EXPECT_EQ(img.width, 1600);
    EXPECT_EQ(img.height, 900);
    return img;
}

::testing::AssertionResult pixelIs(const BmpImage& img, int x, int y, const Rgb& want, int tolerance = 2) {
    if (!img.ok()) return ::testing::AssertionFailure() << "no image";
    const unsigned char* p = img.at(x, y);
    if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
        std::abs(p[2] - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << "; expected " << want.r << ", " << want.g << ", "
                                         << want.b;
}

bool near(const unsigned char* p, const Rgb& c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// Pixels of about this colour in [x0, x1) x [y0, y1).
int countNear(const BmpImage& img, int x0, int y0, int x1, int y1, const Rgb& c, int tolerance = 12) {
    int n = 0;
    if (!img.ok()) return 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += near(img.at(x, y), c, tolerance) ? 1 : 0;
    return n;
}

// Leftmost and rightmost column in the rect holding a pixel of about this colour.
void extentOf(const BmpImage& img, int x0, int y0, int x1, int y1, const Rgb& c, int& left, int& right) {
    left = x1;
    right = x0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (near(img.at(x, y), c, 40)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
}

TEST(ScreensOnScreen, TitleScreenButtonsNameAndHints) {
    const BmpImage img = shoot({"ZR_STATE=screen=title"});
    // Buttons 400 wide from x 600, tops 468 + 75k, 60 high; Continue is disabled without a save.
    EXPECT_TRUE(pixelIs(img, 604, 498, kPrimary));
    EXPECT_TRUE(pixelIs(img, 604, 573, kDisabled));
    for (int k = 2; k < 5; ++k) EXPECT_TRUE(pixelIs(img, 604, 498 + 75 * k, kNormal)) << k;
    EXPECT_TRUE(pixelIs(img, 996, 498, kPrimary)) << "the right end of New city";
    EXPECT_FALSE(pixelIs(img, 1003, 498, kPrimary, 20)) << "right of the buttons";
    // The name in the accent colour below the logo (its top at 0.06h + 250 + 5 = 309).
    EXPECT_GT(countNear(img, 600, 305, 1000, 375, kAccent), 500);
    // No update is known: nothing between the tagline and the buttons.
    EXPECT_EQ(countNear(img, 500, 429, 1100, 455, kAccent), 0);
    // The label of New city, dark on its body, centred on the screen.
    int left = 0, right = 0;
    extentOf(img, 600, 470, 1000, 526, kPrimaryLabel, left, right);
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2.0, 800, 3);
    // The hint line near the bottom.
    EXPECT_GT(countNear(img, 300, 862, 1300, 885, Rgb{217, 209, 189}, 40), 200);
}

TEST(ScreensOnScreen, TitleShowsAKnownUpdate) {
    const BmpImage img = shoot({"ZR_STATE=screen=title,update=newer"});
    EXPECT_GT(countNear(img, 500, 429, 1100, 455, kAccent), 100);
}

TEST(ScreensOnScreen, SettingsRowsAndBack) {
    const BmpImage img = shoot({"ZR_SETTINGS=1"});
    // Panel at (412.5, 68.75); row buttons at x 830, tops 173.75 + 62.5k, 52.5 high.
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(pixelIs(img, 834, 200 + static_cast<int>(62.5 * k), kNormal)) << k;
    EXPECT_TRUE(pixelIs(img, 679, 782, kPrimary)) << "Back";
    // The panel's outline on its left edge.
    EXPECT_TRUE(pixelIs(img, 413, 400, kBorder, 6));
    // The title in the accent colour, labels in the text colour at the left.
    EXPECT_GT(countNear(img, 600, 95, 1000, 140, kAccent), 300);
    EXPECT_GT(countNear(img, 457, 175, 700, 700, kText, 20), 1000);
}

TEST(ScreensOnScreen, SettingsOpenedFromThePauseMenuDimTheGameBeneath) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=pause=1,screen=settings"});
    EXPECT_TRUE(pixelIs(img, 679, 782, kPrimary)) << "the settings screen's own Back";
    // The Menu button under the dim layer (0.35) and the gradient (0.36 at its row).
    // The Menu button under the pause menu's dim (0.45), the settings' dim (0.35) and the
    // settings' gradient (0.36 at its row).
    EXPECT_TRUE(pixelIs(img, 17, 27, Rgb{17, 15, 13}, 3));
}

TEST(ScreensOnScreen, GameInterfaceBarsToolbarAndOverview) {
    const BmpImage img = shoot({"ZR_DEMO=1"});
    EXPECT_TRUE(pixelIs(img, 800, 54, kBorder)) << "the top bar's bottom line";
    EXPECT_TRUE(pixelIs(img, 17, 27, kNormal)) << "Menu";
    EXPECT_TRUE(pixelIs(img, 1399, 27, kPrimary)) << "the demo city is paused";
    EXPECT_TRUE(pixelIs(img, 1449, 27, kNormal)) << "speed 1";
    EXPECT_TRUE(pixelIs(img, 27, 98, kPrimary)) << "the Select category";
    for (int c = 1; c < 7; ++c) EXPECT_TRUE(pixelIs(img, 27, 98 + static_cast<int>(47.5 * c), kNormal)) << c;
    EXPECT_TRUE(pixelIs(img, 800, 796, kBorder)) << "the bottom bar's top line";
    EXPECT_TRUE(pixelIs(img, 1000, 895, Rgb{19, 18, 17}, 10)) << "the bottom bar";
    EXPECT_TRUE(pixelIs(img, 1218, 400, kBorder, 8)) << "the right panel's outline";
    // The overview's title and its four demand bars' tracks or fills at 193.75 + 47.5k.
    EXPECT_GT(countNear(img, 1235, 85, 1400, 112, kAccent), 100);
    for (int k = 0; k < 4; ++k) {
        const unsigned char* p = img.at(1240, 199 + static_cast<int>(47.5 * k));
        EXPECT_TRUE(near(p, kGood, 4) || near(p, kBad, 4) || near(p, Rgb{51, 48, 46}, 4)) << k;
    }
    // The welcome message in the bottom bar's middle.
    EXPECT_GT(countNear(img, 487, 805, 1100, 830, kText, 20), 200);
}

TEST(ScreensOnScreen, BudgetPanel) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=panel=budget"});
    EXPECT_TRUE(pixelIs(img, 1541, 97, kNormal)) << "the close button";
    // Tax rows from y 135, 45 apart; the minus button at x 1487.5, plus at 1532.5.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pixelIs(img, 1491, 156 + 45 * i, kNormal)) << i;
        EXPECT_TRUE(pixelIs(img, 1536, 156 + 45 * i, kNormal)) << i;
    }
    // Budget rows from y 377.5.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(pixelIs(img, 1491, 398 + 45 * i, kNormal)) << i;
    EXPECT_GT(countNear(img, 1235, 325, 1450, 355, kAccent), 100) << "Service budgets";
}

TEST(ScreensOnScreen, FinancesPanelGraph) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=panel=finance"});
    // The graph box at (1235, 267.5, 335, 250) holds the demo's 60 steps of bars.
    EXPECT_GT(countNear(img, 1235, 268, 1580, 517, Rgb{102, 204, 115}, 4), 100) << "income bars";
    EXPECT_GT(countNear(img, 1235, 268, 1580, 517, Rgb{230, 102, 89}, 4), 100) << "expense bars";
    EXPECT_TRUE(pixelIs(img, 1300, 272, Rgb{13, 13, 13}, 6)) << "the graph background above every bar";
    // The legend swatches at (1235, 535.5) and (1385, 535.5), 12.5 square.
    EXPECT_TRUE(pixelIs(img, 1241, 540, Rgb{102, 204, 115}));
    EXPECT_TRUE(pixelIs(img, 1391, 540, Rgb{230, 102, 89}));
}

TEST(ScreensOnScreen, StatisticsPanelAndTrafficLegend) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=panel=stats,overlay=traffic"});
    // Thirteen rows of right-aligned values ending at x0 + w = 1235 + 335.
    int left = 0, right = 0;
    extentOf(img, 1400, 135, 1600, 460, kText, left, right);
    EXPECT_NEAR(right, 1569, 2);
    EXPECT_GT(countNear(img, 1235, 135, 1400, 460, kMuted, 20), 800) << "the labels";
    // The legend ramp at (1217.5, 838.75, 357.5, 17.5): green at its left end, red at its right.
    EXPECT_TRUE(pixelIs(img, 1221, 847, Rgb{66, 197, 91}, 3));
    EXPECT_TRUE(pixelIs(img, 1568, 847, Rgb{227, 48, 37}, 3));
    EXPECT_GT(countNear(img, 1217, 806, 1400, 832, kAccent), 50) << "its title";
}

TEST(ScreensOnScreen, BuildingAndCellInspectors) {
    const BmpImage building = shoot({"ZR_DEMO=1", "ZR_STATE=select=49:42"});
    EXPECT_TRUE(pixelIs(building, 1541, 97, kNormal)) << "the close button";
    EXPECT_GT(countNear(building, 1235, 85, 1520, 112, kAccent), 100) << "the kind's name";
    EXPECT_GT(countNear(building, 1235, 750, 1420, 772, kMuted, 20), 40) << "the cell footer";
    // A street cell with the demo's bus stop: "Bus stop: Yes" in the good colour after the
    // traffic bar (title 85, traffic bar 130, the line at 180).
    const BmpImage cell = shoot({"ZR_DEMO=1", "ZR_STATE=select=51:48"});
    EXPECT_GT(countNear(cell, 1235, 180, 1500, 202, kGood, 20), 40);
    EXPECT_TRUE(pixelIs(cell, 1541, 97, kNormal));
}

TEST(ScreensOnScreen, DistrictsPanelAndGrid) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=cat=districts,district=2"});
    EXPECT_TRUE(pixelIs(img, 27, 336, kPrimary)) << "the Districts category";
    EXPECT_TRUE(pixelIs(img, 26, 538, kNormal)) << "district 1";
    EXPECT_TRUE(pixelIs(img, 95, 538, kPrimary)) << "district 2, the brush";
    EXPECT_TRUE(pixelIs(img, 1386, 247, kNormal)) << "the tax level";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pixelIs(img, 1386, 310 + static_cast<int>(57.5 * i), kNormal)) << i;
    EXPECT_FALSE(pixelIs(img, 1541, 97, kNormal, 6)) << "no close button";
}

TEST(ScreensOnScreen, PauseMenu) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=pause=1"});
    // Panel (575, 225, 450, 450); buttons from y 330, 67.5 apart.
    EXPECT_TRUE(pixelIs(img, 629, 357, kPrimary)) << "Resume";
    // Save game lies under the middle of the screen, where the X server keeps its pointer, so
    // it may be drawn highlighted.
    EXPECT_TRUE(pixelIs(img, 629, 425, kNormal) || pixelIs(img, 629, 425, kNormalHover)) << "Save game";
    EXPECT_TRUE(pixelIs(img, 629, 492, kDisabled)) << "Load game without a save";
    EXPECT_TRUE(pixelIs(img, 629, 560, kNormal)) << "Settings";
    EXPECT_TRUE(pixelIs(img, 629, 627, kNormal)) << "Quit to title";
    EXPECT_TRUE(pixelIs(img, 17, 27, Rgb{42, 36, 31}, 3)) << "the Menu button under the 0.45 dim";
    EXPECT_GT(countNear(img, 650, 250, 950, 300, kAccent), 200) << "Paused";
}

TEST(ScreensOnScreen, EndScreenOfABankruptCity) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=screen=end"});
    // Panel top 212.5: New city (primary when the city lost) at 600, Main menu at 672.5.
    EXPECT_TRUE(pixelIs(img, 629, 628, kPrimary));
    EXPECT_TRUE(pixelIs(img, 629, 700, kNormal));
    EXPECT_FALSE(pixelIs(img, 629, 555, kPrimary, 20)) << "no Keep building";
    EXPECT_GT(countNear(img, 500, 240, 1100, 285, kBad), 300) << "the bankrupt title";
    EXPECT_TRUE(pixelIs(img, 1399, 27, Rgb{92, 67, 23}, 3)) << "the game beneath under the 0.55 dim";
}

TEST(ScreensOnScreen, TutorialStepPointsAtTheRoadsButton) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=tutorial=1"});
    // Panel (380, 87.5, 600, 262.5): Skip and Next on its bottom row.
    EXPECT_TRUE(pixelIs(img, 409, 308, kNormal)) << "Skip";
    EXPECT_TRUE(pixelIs(img, 784, 308, kPrimary)) << "Next";
    EXPECT_TRUE(pixelIs(img, 27, 146, kNormal)) << "the Roads button in the spotlight";
    EXPECT_TRUE(pixelIs(img, 27, 193, Rgb{35, 30, 25}, 3)) << "the Zones button darkened";
    EXPECT_TRUE(pixelIs(img, 16, 146, kAccent, 4)) << "the spotlight's frame";
    EXPECT_GT(countNear(img, 300, 140, 380, 230, kAccent), 100) << "the arrow";
}

TEST(ScreensOnScreen, ArabicTitleScreen) {
    const BmpImage img = shoot({"ZR_STATE=screen=title,lang=ar"});
    EXPECT_TRUE(pixelIs(img, 604, 498, kPrimary));
    int left = 0, right = 0;
    extentOf(img, 600, 470, 1000, 526, kPrimaryLabel, left, right);
    ASSERT_LT(left, right) << "the Arabic label is drawn";
    EXPECT_NEAR((left + right) / 2.0, 800, 3);
    EXPECT_GT(right - left, 40);
    // The tagline and every button label are there.
    EXPECT_GT(countNear(img, 600, 390, 1000, 420, kText, 30), 150);
    for (int k = 2; k < 5; ++k) EXPECT_GT(countNear(img, 610, 478 + 75 * k, 990, 518 + 75 * k, kText, 30), 80) << k;
}

TEST(ScreensOnScreen, HindiGameInterfaceLabelsFitTheirButtons) {
    const BmpImage img = shoot({"ZR_DEMO=1", "ZR_STATE=lang=hi"});
    EXPECT_TRUE(pixelIs(img, 27, 98, kPrimary));
    int left = 0, right = 0;
    extentOf(img, 22, 80, 293, 118, kPrimaryLabel, left, right);
    EXPECT_LT(left, right) << "the Select label";
    for (int c = 1; c < 7; ++c) {
        const int top = 78 + static_cast<int>(47.5 * c);
        extentOf(img, 20, top + 4, 296, top + 38, kText, left, right);
        ASSERT_LT(left, right) << c;
        EXPECT_GE(left, 30) << c;
        EXPECT_LE(right, 285) << c;
    }
    EXPECT_GT(countNear(img, 130, 10, 900, 45, kText, 30), 300) << "the top bar's figures";
}

TEST(ScreensOnScreen, FpsCounterWhenTheSettingIsOn) {
    const BmpImage on = shoot({"ZR_STATE=screen=title"}, "showFps=1\n");
    const Rgb yellow{255, 255, 178};
    EXPECT_GT(countNear(on, 1450, 866, 1586, 890, yellow, 30), 30);
    int left = 0, right = 0;
    extentOf(on, 1400, 866, 1600, 890, yellow, left, right);
    EXPECT_NEAR(right, 1584, 3) << "right-aligned at w - 15";
    const BmpImage off = shoot({"ZR_STATE=screen=title"});
    EXPECT_EQ(countNear(off, 1450, 866, 1586, 890, yellow, 30), 0);
}

}  // namespace

#endif
