// The gameplay frame: clock and steps, the Escape chain, hotkeys, save and load, city events,
// the end of the game, a new game and the demo city.
#include "game/gameplay.h"
#include "game/pause_menu.h"
#include "tests/game/play_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using testing_support::PlayFixture;

struct Gameplay : PlayFixture {
    testing_support::TempDir dir;
    Gameplay() {
        app.prefDir = dir.path() + "/";
        app.savePath = app.prefDir + "savegame.zrw";
        app.settingsPath = app.prefDir + "settings.ini";
        app.settings.tutorialDone = 1;
        app.lastEventCount = app.city.eventCounter;  // the new map's welcome was seen
        aimAtSky();  // the tool sees no cell unless a test aims at one
    }
};

TEST_F(Gameplay, ClockAtSpeedThreeRunsOneStepEvery150Frames) {
    ASSERT_TRUE(openSilentAudio());
    app.setGameSpeed(3);
    app.city.hour = 9.0f;
    int32_t stepFrame = -1;
    for (int32_t frame = 1; frame <= 200; ++frame) {
        const float hour = app.city.hour;
        const uint32_t step = app.city.step;
        gameFrame({}, 0.1f);
        EXPECT_NEAR(app.city.hour - hour, 0.006f, 1e-5f) << frame;
        EXPECT_LE(app.city.step - step, 1u) << "at most one step per frame";
        if (app.city.step != step && stepFrame < 0) stepFrame = frame;
        std::vector<SoundId> sounds = takeSounds();
        EXPECT_EQ(sounds.size(), app.city.step != step ? 1u : 0u) << frame;
    }
    // 45 game seconds of 0.3 each, gathered in single precision.
    EXPECT_TRUE(stepFrame == 150 || stepFrame == 151) << stepFrame;
    EXPECT_EQ(app.city.step, 1u);
}

TEST_F(Gameplay, HourWrapsIntoTheNextDays) {
    const struct {
        float hour;
        int32_t days;
        float after;  // hour after one frame of 0.1 s at speed 1 (0.002 h)
    } cases[] = {
        {23.999f, 1, 0.001f},
        {50.0f, 2, 2.002f},   // a staged hour wraps twice
        {12.0f, 0, 12.002f},
    };
    for (const auto& k : cases) {
        app.city.hour = k.hour;
        app.city.day = 10;
        gameFrame({}, 0.1f);
        EXPECT_EQ(app.city.day, 10 + k.days) << k.hour;
        EXPECT_NEAR(app.city.hour, k.after, 1e-4f) << k.hour;
    }
    // Values the wrap could not count down end inside 0..24 instead of hanging the frame.
    for (float staged : {INFINITY, NAN, 3.0e30f}) {
        app.city.hour = staged;
        gameFrame({}, 0.1f);
        EXPECT_TRUE(app.city.hour >= 0.0f && app.city.hour < 24.0f) << staged;
    }
}

TEST_F(Gameplay, PausedOrUnderThePauseMenuTheClockStandsStill) {
    for (int variant = 0; variant < 2; ++variant) {
        app.gameSpeed = variant == 0 ? 0 : 3;
        app.pauseMenuOpen = variant == 1;
        app.city.hour = 10.0f;
        app.stepAccumulator = 44.99f;
        gameFrame({}, 0.1f);
        EXPECT_EQ(app.city.hour, 10.0f);
        EXPECT_EQ(app.stepAccumulator, 44.99f);
        EXPECT_EQ(app.city.step, 0u);
    }
}

TEST_F(Gameplay, EscapeChain) {
    const struct {
        const char* name;
        uint8_t menu;
        PanelKind panel;
        int32_t building, cellX;
        uint8_t menuAfter;
        PanelKind panelAfter;
        bool selectionAfter;
    } cases[] = {
        {"nothing open: the menu opens", 0, PanelKind::none, -1, -1, 1, PanelKind::none, false},
        {"menu open: it closes", 1, PanelKind::finances, 0, -1, 0, PanelKind::finances, true},
        {"a panel and a building: the panel only", 0, PanelKind::budget, 0, -1, 0, PanelKind::none, true},
        {"a building: the selection", 0, PanelKind::none, 0, -1, 0, PanelKind::none, false},
        {"a cell: the selection", 0, PanelKind::none, -1, 7, 0, PanelKind::none, false},
    };
    ASSERT_TRUE(app.city.placeBuilding(50, 50, BuildingKind::park));
    for (const auto& k : cases) {
        app.pauseMenuOpen = k.menu;
        app.openPanel = k.panel;
        app.clearSelection();
        if (k.building >= 0) app.selectAt(50, 50);
        if (k.cellX >= 0) app.selectAt(k.cellX, 9);
        gameFrame({KeySlot::escape});
        EXPECT_EQ(app.pauseMenuOpen, k.menuAfter) << k.name;
        EXPECT_EQ(app.openPanel, k.panelAfter) << k.name;
        EXPECT_EQ(app.selectedBuilding >= 0 || app.selectedCellX >= 0, k.selectionAfter) << k.name;
        if (!k.selectionAfter) {
            EXPECT_EQ(app.selectedBuilding, -1);
            EXPECT_EQ(app.selectedCellX, -1);
            EXPECT_EQ(app.selectedCellY, -1);
        }
    }
    // A second Escape closes the menu the first one opened.
    app.pauseMenuOpen = 0;
    app.openPanel = PanelKind::none;
    app.clearSelection();
    gameFrame({KeySlot::escape});
    gameFrame({KeySlot::escape});
    EXPECT_EQ(app.pauseMenuOpen, 0);
}

TEST_F(Gameplay, SpeedToolAndOverlayKeys) {
    app.gameSpeed = 3;
    gameFrame({KeySlot::space});
    EXPECT_EQ(app.gameSpeed, 0);
    gameFrame({KeySlot::space});
    EXPECT_EQ(app.gameSpeed, 1);  // not back to 3
    gameFrame({KeySlot::digit2});
    EXPECT_EQ(app.gameSpeed, 2);
    gameFrame({KeySlot::digit3, KeySlot::digit1});  // the table's order: 1 first, then 3
    EXPECT_EQ(app.gameSpeed, 3);

    gameFrame({KeySlot::l});
    EXPECT_EQ(app.tool, Tool::policeStation);
    EXPECT_EQ(app.category, ToolCategory::services);
    gameFrame({KeySlot::x, KeySlot::r});  // street comes before bulldoze in the table
    EXPECT_EQ(app.tool, Tool::bulldoze);
    EXPECT_EQ(app.category, ToolCategory::bulldoze);
    gameFrame({KeySlot::tab});
    EXPECT_EQ(app.overlay, OverlayMode::traffic);
    EXPECT_EQ(app.sceneMeshes.overlayMode, OverlayMode::traffic);

    // Under the pause menu these keys do nothing.
    app.pauseMenuOpen = 1;
    gameFrame({KeySlot::space, KeySlot::digit1, KeySlot::v, KeySlot::tab});
    EXPECT_EQ(app.gameSpeed, 3);
    EXPECT_EQ(app.tool, Tool::bulldoze);
    EXPECT_EQ(app.overlay, OverlayMode::traffic);
    app.setGameSpeed(7);
    EXPECT_EQ(app.gameSpeed, 3);
    app.setGameSpeed(-2);
    EXPECT_EQ(app.gameSpeed, 0);
}

TEST_F(Gameplay, SaveThenLoadRestoresTheCity) {
    ASSERT_TRUE(app.city.placeRoad(44, 44, RoadKind::street));
    const double money = app.city.money;
    gameFrame({KeySlot::f5});
    EXPECT_EQ(app.notification.code, MessageCode::saved);
    EXPECT_EQ(app.saveExists, 1);

    ASSERT_TRUE(app.city.placeRoad(45, 44, RoadKind::street));
    app.selectAt(3, 3);
    app.openPanel = PanelKind::finances;
    app.pauseMenuOpen = 1;  // F9 is honoured under the menu and closes it
    app.traffic.vehicles.resize(3);
    const uint32_t counter = app.city.eventCounter;
    app.camera.yaw = 2.0f;  // the player's own view, which F9 keeps
    app.camera.pitch = 1.1f;
    app.camera.distance = 150.0f;
    gameFrame({KeySlot::f9});
    EXPECT_FLOAT_EQ(app.camera.yaw, 2.0f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 1.1f);
    EXPECT_FLOAT_EQ(app.camera.distance, 150.0f);
    EXPECT_TRUE(app.traffic.vehicles.empty()) << "the cars of the replaced city are gone";
    EXPECT_EQ(app.notification.code, MessageCode::gameLoaded);
    EXPECT_NEAR(app.notification.timeLeft, 6.0f - 0.016f, 1e-5f);  // posted, then this frame's count-down
    EXPECT_EQ(app.city.money, money);
    EXPECT_EQ(cell(44, 44).road, RoadKind::street);
    EXPECT_EQ(cell(45, 44).road, RoadKind::none);
    EXPECT_EQ(app.pauseMenuOpen, 0);
    EXPECT_EQ(app.openPanel, PanelKind::none);
    EXPECT_EQ(app.selectedCellX, -1);
    EXPECT_EQ(app.screen, Screen::game);
    // The load's own event is not shown again by the event step.
    EXPECT_EQ(app.lastEventCount, app.city.eventCounter);
    EXPECT_GT(app.city.eventCounter, counter);
}

// The pause menu's Save game button says [F5]: the key saves there too, and the menu stays.
TEST_F(Gameplay, F5UnderThePauseMenuWritesTheSavedGame) {
    ASSERT_TRUE(app.city.placeRoad(44, 44, RoadKind::street));
    app.pauseMenuOpen = 1;
    gameFrame({KeySlot::f5});
    EXPECT_EQ(app.notification.code, MessageCode::saved);
    EXPECT_EQ(app.saveExists, 1);
    EXPECT_EQ(app.pauseMenuOpen, 1);
    City saved;
    ASSERT_TRUE(saved.load(app.savePath));
    EXPECT_EQ(saved.cells[44 * 96 + 44].road, RoadKind::street);
    EXPECT_EQ(saved.money, app.city.money);
}

TEST_F(Gameplay, RefusedLoadKeepsCityScreenAndSelection) {
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;  // empty: no file at all
    } cases[] = {
        {"no saved game", {}},
        {"a damaged file", {'Z', 'R', 'W', '2', 3, 0, 0, 0, 1, 2}},
    };
    for (const auto& k : cases) {
        std::remove(app.savePath.c_str());
        if (!k.bytes.empty()) {
            ASSERT_TRUE(testing_support::writeFileBytes(app.savePath, k.bytes));
        }
        ASSERT_TRUE(app.city.placeRoad(44, 44, RoadKind::street) || cell(44, 44).road == RoadKind::street);
        app.screen = Screen::gameOver;
        app.selectAt(5, 6);
        app.pauseMenuOpen = 1;
        const double money = app.city.money;
        EXPECT_FALSE(app.loadGame()) << k.name;
        EXPECT_EQ(app.notification.code, MessageCode::loadFailed) << k.name;
        EXPECT_EQ(app.screen, Screen::gameOver) << k.name;
        EXPECT_EQ(app.selectedCellX, 5);
        EXPECT_EQ(app.selectedCellY, 6);
        EXPECT_EQ(app.pauseMenuOpen, 1);
        EXPECT_EQ(app.city.money, money);
        EXPECT_EQ(cell(44, 44).road, RoadKind::street);
    }
    // A save into a folder that does not exist fails and says so.
    app.savePath = dir.file("missing/savegame.zrw");
    app.saveExists = 0;
    app.saveGame();
    EXPECT_EQ(app.notification.code, MessageCode::saveFailed);
    EXPECT_EQ(app.saveExists, 0);
}

TEST_F(Gameplay, OnlyTheNewestEventIsShown) {
    app.gameSpeed = 0;
    app.lastEventCount = app.city.eventCounter;
    app.city.pushEvent(MessageCode::finished, static_cast<int32_t>(BuildingKind::school));
    app.city.pushEvent(MessageCode::missionDone, kMissionReward);
    gameFrame({});
    EXPECT_EQ(app.notification.code, MessageCode::missionDone);
    EXPECT_EQ(app.notification.value, kMissionReward);
    EXPECT_EQ(app.lastEventCount, app.city.eventCounter);
    // Shown once: it then counts down by the real frame time.
    gameFrame({}, 0.1f);
    EXPECT_NEAR(app.notification.timeLeft, 5.9f, 1e-5f);
}

TEST_F(Gameplay, NotificationCountsDownUnderThePauseMenu) {
    app.notify(MessageCode::roadBuilt, 0);
    app.pauseMenuOpen = 1;
    for (int i = 0; i < 10; ++i) gameFrame({}, 0.1f);
    EXPECT_NEAR(app.notification.timeLeft, 5.0f, 1e-4f);
}

TEST_F(Gameplay, EndOfTheGame) {
    const struct {
        uint8_t bankrupt, allDone, keepBuilding;
        Screen after;
    } cases[] = {
        {1, 0, 0, Screen::gameOver}, {1, 1, 1, Screen::gameOver}, {0, 1, 0, Screen::gameOver},
        {0, 1, 1, Screen::game},     {0, 0, 0, Screen::game},
    };
    for (const auto& k : cases) {
        app.screen = Screen::game;
        app.selectAt(5, 5);
        app.city.bankrupt = k.bankrupt;
        app.city.allMissionsComplete = k.allDone;
        app.city.keepBuilding = k.keepBuilding;
        gameFrame({});
        EXPECT_EQ(app.screen, k.after) << int(k.bankrupt) << int(k.allDone) << int(k.keepBuilding);
        EXPECT_EQ(app.selectedCellX, k.after == Screen::gameOver ? -1 : 5);
    }
}

// The end screen's Keep building, then the next game frame: a won city stays in the game, a
// city that is also bankrupt never left the end screen.
TEST_F(Gameplay, KeepBuildingHoldsOnlyForAWonCityThatIsNotBankrupt) {
    auto endFrame = [&](bool pressed, bool down, bool released) {
        input.leftPressed = pressed;
        input.leftDown = down;
        input.leftReleased = released;
        beginUiFrame(app.uiContext, input.width, input.height, uiInputOf(input));
        drawEndScreen(app, input);
        input.leftPressed = input.leftReleased = 0;
    };
    for (const uint8_t bankrupt : {uint8_t(0), uint8_t(1)}) {
        app.screen = Screen::game;
        app.city.keepBuilding = 0;
        app.city.allMissionsComplete = 1;
        app.city.bankrupt = bankrupt;
        gameFrame({});
        ASSERT_EQ(app.screen, Screen::gameOver);
        // Keep building's place at 1280 x 720: (500, 422, 280, 46).
        input.pointerX = 640;
        input.pointerY = 445;
        endFrame(true, true, false);
        endFrame(false, false, true);
        if (app.screen == Screen::game) gameFrame({});
        EXPECT_EQ(app.screen, bankrupt ? Screen::gameOver : Screen::game) << int(bankrupt);
        EXPECT_EQ(app.city.keepBuilding, bankrupt ? 0 : 1) << int(bankrupt);
    }
}

TEST_F(Gameplay, BankruptcyFromAStepEndsTheGameInTheSameFrame) {
    app.city.money = -1.0e9;
    app.city.daysInDebt = 1000;
    app.setGameSpeed(1);
    app.stepAccumulator = 44.99f;
    gameFrame({}, 0.1f);
    ASSERT_EQ(app.city.step, 1u);
    ASSERT_EQ(app.city.bankrupt, 1);
    EXPECT_EQ(app.screen, Screen::gameOver);
}

// The drag ends without effect when the pause menu opens, or when a game is started or loaded.
TEST_F(Gameplay, DragsEndWithTheMenuANewGameOrALoad) {
    app.saveGame();
    const struct {
        const char* name;
        void (*between)(Gameplay&);
    } cases[] = {
        {"pause menu", [](Gameplay& g) { g.gameFrame({KeySlot::escape}); }},
        {"new game", [](Gameplay& g) { g.app.startNewGame(); }},
        {"loaded game", [](Gameplay& g) { ASSERT_TRUE(g.app.loadGame()); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        app.setTool(Tool::zoneResidential);
        aimAtCell(44, 44);
        press();
        ASSERT_EQ(app.dragging, 1);
        k.between(*this);
        app.pauseMenuOpen = 0;
        app.setTool(Tool::zoneResidential);
        aimAtCell(45, 45);
        release();
        EXPECT_EQ(cell(44, 44).zone, Zone::none);
        EXPECT_EQ(cell(45, 45).zone, Zone::none);
    }
}

TEST_F(Gameplay, NewGameResetsToolsCameraAndSpeed) {
    app.setTool(Tool::hospital);
    app.overlay = OverlayMode::pollution;
    app.openPanel = PanelKind::statistics;
    app.pauseMenuOpen = 1;
    app.gameSpeed = 0;
    app.camera.distance = 77;
    app.selectAt(4, 4);
    app.districtBrush = 5;
    app.stepAccumulator = 12.0f;
    app.traffic.vehicles.resize(2);
    app.startNewGame();
    EXPECT_TRUE(app.traffic.vehicles.empty());
    EXPECT_EQ(app.tool, Tool::select);
    EXPECT_EQ(app.category, ToolCategory::select);
    EXPECT_EQ(app.overlay, OverlayMode::normal);
    EXPECT_EQ(app.openPanel, PanelKind::none);
    EXPECT_EQ(app.pauseMenuOpen, 0);
    EXPECT_EQ(app.sceneMeshes.overlayMode, OverlayMode::normal);
    EXPECT_EQ(app.gameSpeed, 1);
    EXPECT_EQ(app.camera.targetX, 384.0f);
    EXPECT_EQ(app.camera.distance, 190.0f);
    EXPECT_EQ(app.selectedCellX, -1);
    EXPECT_EQ(app.screen, Screen::game);
    EXPECT_EQ(app.city.seed, app.seed);
    EXPECT_LT(app.seed, 0x80000000u);
    EXPECT_EQ(app.notification.code, MessageCode::welcome);
    EXPECT_EQ(app.lastEventCount, app.city.eventCounter);
    EXPECT_EQ(app.districtBrush, 5);  // kept
    EXPECT_EQ(app.stepAccumulator, 12.0f);
    EXPECT_EQ(app.tutorialStep, -1);  // the settings mark the tour done
    // A player who has not finished the tour gets it with a new city; the demo never does.
    app.settings.tutorialDone = 0;
    app.startNewGame();
    EXPECT_EQ(app.tutorialStep, 0);
    app.buildDemoCity(0);
    EXPECT_EQ(app.tutorialStep, -1);
    EXPECT_EQ(app.settings.tutorialDone, 0);
}

TEST_F(Gameplay, DemoCityLayoutThroughThePlayersCommands) {
    app.buildDemoCity(0);
    const City& city = app.city;
    for (int32_t x = 40; x <= 56; ++x)
        EXPECT_EQ(cell(x, 48).road, x == 48 ? RoadKind::avenue : RoadKind::street) << x;
    for (int32_t y = 42; y <= 54; ++y) EXPECT_NE(cell(48, y).road, RoadKind::none) << y;
    // In this order; the hospital (40000) comes when the money left is 16520 and is refused like
    // a player's, the fire station after it still fits.
    const struct {
        int32_t x, y;
        BuildingKind kind;
    } buildings[] = {
        {49, 42, BuildingKind::gasPowerPlant}, {47, 54, BuildingKind::waterPump}, {49, 54, BuildingKind::park},
        {47, 42, BuildingKind::school},        {49, 50, BuildingKind::policeStation},
        {49, 45, BuildingKind::fireStation},
    };
    ASSERT_EQ(city.buildings.size(), 6u);
    EXPECT_EQ(cell(47, 46).building, -1);
    int32_t spent = 0;
    for (const auto& b : buildings) {
        const int32_t index = cell(b.x, b.y).building;
        ASSERT_GE(index, 0) << b.x << "," << b.y;
        EXPECT_EQ(city.buildings[index].kind, b.kind);
        EXPECT_EQ(cell(b.x, b.y).zone, Zone::none);
        spent += buildingPrices[static_cast<int>(b.kind)];
    }
    EXPECT_EQ(cell(51, 48).hasBusStop, 1);
    EXPECT_EQ(cell(45, 48).hasBusStop, 1);
    // 17 streets on the row (the crossing among them), 12 more on the column, the crossing's
    // upgrade to an avenue, and the two bus stops.
    spent += 28 * kStreetCost + kStreetCost + kAvenueUpgradeCost + 2 * kBusStopCost;
    EXPECT_EQ(city.money, 150000.0 - spent);

    EXPECT_EQ(cell(41, 43).zone, Zone::residential);
    EXPECT_EQ(cell(55, 43).zone, Zone::commercial);
    EXPECT_EQ(cell(55, 53).zone, Zone::industrial);
    EXPECT_EQ(cell(47, 49).zone, Zone::residential);
    EXPECT_EQ(cell(41, 48).zone, Zone::none);  // the street row
    EXPECT_EQ(cell(40, 43).zone, Zone::none);
    for (int32_t y = 42; y <= 54; ++y)
        for (int32_t x = 40; x <= 56; ++x)
            EXPECT_EQ(cell(x, y).district, (x >= 41 && x <= 44 && y >= 43 && y <= 47) ? 1 : 0) << x << "," << y;
    EXPECT_EQ(app.gameSpeed, 0);
    EXPECT_EQ(app.tutorialStep, -1);
    EXPECT_EQ(app.camera.targetX, 388.0f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.75f);
    EXPECT_EQ(app.notification.code, MessageCode::welcome);
}

TEST_F(Gameplay, DemoCityAfterSixtyStepsIsAPlayableCity) {
    app.buildDemoCity(kDemoSteps);
    const City& city = app.city;
    EXPECT_EQ(city.step, 60u);
    EXPECT_EQ(city.bankrupt, 0);
    EXPECT_GT(city.money, 0.0);
    EXPECT_EQ(app.screen, Screen::game);
    EXPECT_GT(city.population, 0u);
    // The demo's events stay unshown: the welcome message is still the notification.
    EXPECT_EQ(app.lastEventCount, city.eventCounter);
    EXPECT_EQ(app.notification.code, MessageCode::welcome);
    // Cars are already driving; paused, they stand still.
    ASSERT_FALSE(app.traffic.vehicles.empty());
    const Vehicle first = app.traffic.vehicles.front();
    // One game frame later it is still on the game screen.
    gameFrame({});
    EXPECT_EQ(app.screen, Screen::game);
    ASSERT_FALSE(app.traffic.vehicles.empty());
    EXPECT_EQ(app.traffic.vehicles.front().progress, first.progress);
    EXPECT_EQ(app.traffic.vehicles.front().toX, first.toX);
    std::printf("demo city after 60 steps: money %.0f, %zu buildings, population %u, mission %d, all done %d\n",
                city.money, city.buildings.size(), city.population, city.missionIndex, city.allMissionsComplete);
}

}  // namespace
