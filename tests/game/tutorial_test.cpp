// The tutorial's layout, drawing and buttons without a window.
#include "game/panels.h"
#include "game/settings.h"
#include "game/tutorial.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/screen_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui_test::coverageOf;

using screen_test::Harness;

// Compares field by field, so a failure names the rectangle, through what, and the field that
// differs. EXPECT lets the remaining checks run on.
void expectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.w, w) << what;
    EXPECT_FLOAT_EQ(r.h, h) << what;
}

// The numbers tie panel and arrow together. For Roads the arrow leaves the middle of the panel's
// left edge, 70 + 210 / 2 = 175, and ends on the spotlight's right edge, 12 + 228 = 240, at half
// its height, 94 + 46 / 2 = 117. For the top bar and the mission block it starts at the middle of
// the panel's top or bottom edge, 64 above or below which the tip lies.
TEST(TutorialLayout, PanelsAndArrowsAt1280x720) {
    TutorialLayout l = tutorialLayout(TutorialAnchor::roadsButton, 1280, 720, 1);
    ASSERT_TRUE(l.hasTarget);
    expectRect(l.spotlight, 12, 94, 228, 46, "roads spotlight");
    expectRect(l.panel, 304, 70, 480, 210, "roads panel");
    EXPECT_FLOAT_EQ(l.arrowStartX, 304);
    EXPECT_FLOAT_EQ(l.arrowStartY, 175);
    EXPECT_FLOAT_EQ(l.arrowTipX, 240);
    EXPECT_FLOAT_EQ(l.arrowTipY, 117);

    l = tutorialLayout(TutorialAnchor::topBar, 1280, 720, 1);
    expectRect(l.panel, 400, 114, 480, 210, "top bar panel");
    EXPECT_FLOAT_EQ(l.arrowStartX, 640);
    EXPECT_FLOAT_EQ(l.arrowStartY, 114);
    EXPECT_FLOAT_EQ(l.arrowTipX, 640);
    EXPECT_FLOAT_EQ(l.arrowTipY, 50);

    l = tutorialLayout(TutorialAnchor::missionBlock, 1280, 720, 1);
    expectRect(l.panel, 32, 364, 480, 210, "mission panel");
    EXPECT_FLOAT_EQ(l.arrowStartX, 272);
    EXPECT_FLOAT_EQ(l.arrowStartY, 574);
    EXPECT_FLOAT_EQ(l.arrowTipX, 192);
    EXPECT_FLOAT_EQ(l.arrowTipY, 638);

    // These values give no target and a centred panel: (1280 - 480) / 2 = 400 and (720 - 210) / 2
    // = 255. The cast to int prints a number, where a uint8_t would print as a character.
    for (uint8_t anchor : {0, 6, 200}) {
        l = tutorialLayout(static_cast<TutorialAnchor>(anchor), 1280, 720, 1);
        EXPECT_FALSE(l.hasTarget) << int(anchor);
        expectRect(l.panel, 400, 255, 480, 210, "centred panel");
    }
}

TEST(TutorialLayout, NarrowDrawableShrinksThePanelAndClampsItsPlace) {
    // 500 wide at s = 1: the panel is 460 wide and the Roads step's panel, which would start
    // at 304, is held at w - pw - 20 = 20.
    const TutorialLayout l = tutorialLayout(TutorialAnchor::roadsButton, 500, 720, 1);
    EXPECT_FLOAT_EQ(l.panel.w, 460);
    EXPECT_FLOAT_EQ(l.panel.x, 20);
    // Scale 2 on a wide drawable: every size doubles.
    const TutorialLayout big = tutorialLayout(TutorialAnchor::utilitiesButton, 2560, 1440, 2);
    expectRect(big.target, 36, 428, 432, 68, "utilities target");
    EXPECT_FLOAT_EQ(big.panel.w, 960);
    EXPECT_FLOAT_EQ(big.panel.h, 420);
}

// Has to equal the colour the overlay darkens with. With another colour the checks for 0 would
// pass without proving anything, and only those for 1 would fail.
const Color kDim{0, 0, 0, 0.55f};

TEST(TutorialOverlay, DarkensAllButTheSpotlightAndStoresItsPanel) {
    Harness h;
    h.app.tutorialStep = 1;
    h.frame(drawTutorialOverlay);
    expectRect(h.app.tutorialBox, 304, 70, 480, 210, "box");
    const UiContext& ui = h.app.uiContext;
    EXPECT_EQ(coverageOf(ui, kDim, 100, 117), 0) << "inside the spotlight";
    EXPECT_EQ(coverageOf(ui, kDim, 13, 95), 0);
    // The arrow runs from (304, 175) to its tip at (240, 117); its head is 18 long.
    EXPECT_GE(coverageOf(ui, colorAccent, 247, 123), 1) << "the arrow's head next to its tip";
    // On the arrow's line, 117 + 39 * 58 / 64 = 152.3, and about 52 from the tip, so well behind
    // the head.
    EXPECT_GE(coverageOf(ui, colorAccent, 279, 152), 1) << "the arrow's shaft";
    EXPECT_EQ(coverageOf(ui, colorAccent, 236, 113), 0) << "nothing beyond the tip";
    // The first four points lie just outside the spotlight's four sides, which span 12 to 240
    // across and 94 to 140 down. Exactly 1 also rules out overlapping dark areas, which would
    // darken a pixel twice.
    for (auto p : {std::pair<float, float>{11, 117}, {100, 93}, {100, 141}, {241, 117}, {640, 600}, {1270, 10}}) {
        EXPECT_EQ(coverageOf(ui, kDim, p.first, p.second), 1) << p.first << ", " << p.second;
    }
}

TEST(TutorialOverlay, CentredStepsDarkenTheWholeScreen) {
    Harness h;
    h.app.tutorialStep = 0;
    h.frame(drawTutorialOverlay);
    // The middle point lies inside the panel, so the darkening has to run beneath it too.
    for (auto p : {std::pair<float, float>{1, 1}, {641, 300}, {1279, 719}}) {
        EXPECT_EQ(coverageOf(h.app.uiContext, kDim, p.first, p.second), 1);
    }
    expectRect(h.app.tutorialBox, 400, 255, 480, 210, "box");
}

// Repeats the overlay's button placement at scale 1; if that moves, both helpers must follow or
// the clicks miss. For the Roads panel this gives x = 304 + 480 - 160 = 624 and y = 70 + 210 - 52
// = 228.
Rect nextButton(const Rect& panel) { return Rect{panel.x + panel.w - 160, panel.y + panel.h - 52, 140, 38}; }
Rect skipButton(const Rect& panel) { return Rect{panel.x + 20, panel.y + panel.h - 52, 140, 38}; }

TEST(TutorialOverlay, NextWalksTheStepsAndFinishEndsTheTour) {
    testing_support::TempDir dir;
    Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    startTutorial(h.app);
    EXPECT_EQ(h.app.tutorialStep, 0);
    for (int step = 0; step < 6; ++step) {
        h.frame(drawTutorialOverlay);
        // The panel's place depends on the step, so the click is aimed at the box the frame just
        // before has stored.
        h.click(nextButton(h.app.tutorialBox), drawTutorialOverlay);
        EXPECT_EQ(h.app.tutorialStep, step + 1);
        EXPECT_EQ(h.app.settings.tutorialDone, 0);
    }
    // The last step: Skip is disabled, Finish ends the tour and writes the settings.
    h.frame(drawTutorialOverlay);
    const Rect panel = h.app.tutorialBox;
    h.click(skipButton(panel), drawTutorialOverlay);
    EXPECT_EQ(h.app.tutorialStep, 6);
    h.click(nextButton(panel), drawTutorialOverlay);
    EXPECT_EQ(h.app.tutorialStep, -1);
    EXPECT_EQ(h.app.settings.tutorialDone, 1);
    expectRect(h.app.tutorialBox, 0, 0, 0, 0, "box after the tour");
    Settings read;
    ASSERT_TRUE(loadSettings(read, h.app.settingsPath));
    EXPECT_EQ(read.tutorialDone, 1);
}

TEST(TutorialOverlay, SkipEndsTheTourOnAnyEarlierStep) {
    testing_support::TempDir dir;
    Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    h.app.tutorialStep = 3;
    h.frame(drawTutorialOverlay);
    h.click(skipButton(h.app.tutorialBox), drawTutorialOverlay);
    EXPECT_EQ(h.app.tutorialStep, -1);
    EXPECT_EQ(h.app.settings.tutorialDone, 1);
    Settings read;
    ASSERT_TRUE(loadSettings(read, h.app.settingsPath));
    EXPECT_EQ(read.tutorialDone, 1);
    // Starting again replays the tour without touching the done flag.
    startTutorial(h.app);
    EXPECT_EQ(h.app.tutorialStep, 0);
    EXPECT_EQ(h.app.settings.tutorialDone, 1);
}

TEST(TutorialOverlay, AStepPastTheLastEndsTheTourBeforeDrawing) {
    testing_support::TempDir dir;
    Harness h;
    h.app.settingsPath = dir.file("settings.ini");
    h.app.tutorialStep = 7;
    // Filled beforehand, so that the zeros checked below prove the box was cleared.
    h.app.tutorialBox = Rect{1, 2, 3, 4};
    h.frame(drawTutorialOverlay);
    EXPECT_TRUE(h.app.uiContext.vertices.empty());
    EXPECT_EQ(h.app.tutorialStep, -1);
    EXPECT_EQ(h.app.settings.tutorialDone, 1);
    expectRect(h.app.tutorialBox, 0, 0, 0, 0, "box");
    Settings read;
    EXPECT_TRUE(loadSettings(read, h.app.settingsPath));
    EXPECT_EQ(read.tutorialDone, 1);

    h.app.tutorialStep = -3;  // no tour: nothing drawn, nothing written
    // Ending the tour above set the flag to 1; back at 0, it would show a second, unwanted finish.
    h.app.settings.tutorialDone = 0;
    h.frame(drawTutorialOverlay);
    EXPECT_TRUE(h.app.uiContext.vertices.empty());
    EXPECT_EQ(h.app.settings.tutorialDone, 0);
}

TEST(TutorialOverlay, FinishReportsAFailedWrite) {
    testing_support::TempDir dir;
    App app;
    // The folder "missing" is never created, so the file can't be opened for writing. The tour
    // still ends in memory with its flag set; only the return value tells of the failure.
    app.settingsPath = dir.file("missing/settings.ini");
    app.tutorialStep = 2;
    EXPECT_FALSE(finishTutorial(app));
    EXPECT_EQ(app.tutorialStep, -1);
    EXPECT_EQ(app.settings.tutorialDone, 1);
}

}  // namespace
