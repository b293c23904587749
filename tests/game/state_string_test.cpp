// The scripted state string: splitting, the cell format, and every key's effect as a table of
// items and the fields they must leave behind.
#include "foundation/localisation.h"
#include "game/app.h"
#include "game/state_string.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

TEST(StateString, SplitsAtCommasAndTheFirstEquals) {
    // The commas cut this into eight pieces. "b" has no equals sign and the last two are empty, so
    // those three are dropped and five items stay. An empty key or an empty value is kept as long
    // as the equals sign is there.
    const std::vector<StateItem> items = splitStateString("a=1,b,=2,c=,d=x=y, e=3,,");
    // Fatal on a mismatch, because the lines below index up to items[4].
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].key, "a");
    EXPECT_EQ(items[0].value, "1");
    EXPECT_EQ(items[1].key, "");
    EXPECT_EQ(items[1].value, "2");
    EXPECT_EQ(items[2].key, "c");
    EXPECT_EQ(items[2].value, "");
    EXPECT_EQ(items[3].key, "d");
    EXPECT_EQ(items[3].value, "x=y");
    EXPECT_EQ(items[4].key, " e") << "blanks are kept";
    EXPECT_TRUE(splitStateString(nullptr).empty());
    EXPECT_TRUE(splitStateString("").empty());
    EXPECT_TRUE(splitStateString(",,,").empty());
}

TEST(StateString, CellsAsScanfReadsThem) {
    // Blanks are skipped before either number but not before the colon, so " 3: 4" is a cell and
    // "3 :4" is not. Text after the second number is ignored, and numbers too large for 32 bits
    // stop at the ends of the range.
    const struct {
        const char* text;
        bool ok;
        int32_t column, row;
    } cases[] = {
        {"10:20", true, 10, 20},     {" 3: 4", true, 3, 4},   {"-1:+7", true, -1, 7},
        {"10:20junk", true, 10, 20}, {"10", false, 0, 0},     {"10:", false, 0, 0},
        {":5", false, 0, 0},         {"3 :4", false, 0, 0},   {"a:b", false, 0, 0},
        {"", false, 0, 0},           {"99999999999:-99999999999", true, INT32_MAX, INT32_MIN},
    };
    for (const auto& c : cases) {
        // A starting value that no case expects, so an output that was written can be told from
        // one left alone.
        int32_t column = -7, row = -7;
        EXPECT_EQ(parseStateCell(c.text, column, row), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(column, c.column) << c.text;
            EXPECT_EQ(row, c.row) << c.text;
        } else {
            // For "10" and "10:" the column has been read by the time the parse fails, yet it must
            // not reach the caller.
            EXPECT_EQ(column, -7) << c.text;
        }
    }
}

// The current language is shared by the whole process rather than held in App, so it is reset
// before and after each test. Otherwise a test that switches language would change the text seen
// by the next one.
class StateStringApply : public testing::Test {
protected:
    void SetUp() override {
        setCurrentLanguage(0);
        app.screen = Screen::launcher;  // where App::init leaves it
        app.settingsPath = dir.file("settings.ini");
    }
    void TearDown() override { setCurrentLanguage(0); }
    // Declared before app, so it is destroyed after it and the folder outlives the App whose paths
    // point into it.
    testing_support::TempDir dir;
    App app;
};

// An unknown word is not always ignored. For panel, overlay, launcher, update and cat it sets the
// neutral value, which is why some cases first set something else: "panel=stats,panel=finances"
// ends with no panel. An unknown tool picks zoneResidential, and an unknown key changes nothing.
TEST_F(StateStringApply, EachKeySetsItsField) {
    // A state string and a test of the App it leaves behind. The test is a function because one
    // key may set several fields, such as the overlay in both App and its meshes.
    struct Case {
        const char* state;
        std::function<bool(const App&)> holds;
    };
    // The focus lands in the middle of a cell 8 units wide: column 10 gives 10 * 8 + 4 = 84 and
    // row 20 gives 164. For the clock, hour=50 is two days and 2 hours, and 239.5 is nine days and
    // 23.5 hours, while 240 and more, negative and non-finite hours are refused and leave 9. Order
    // counts: "hour=30,calday=5" moves to day 1 and then sets day 5, whereas the reverse sets 5
    // and then moves on to 6.
    const Case cases[] = {
        {"panel=budget", [](const App& a) { return a.openPanel == PanelKind::budget; }},
        {"panel=finance", [](const App& a) { return a.openPanel == PanelKind::finances; }},
        {"panel=stats", [](const App& a) { return a.openPanel == PanelKind::statistics; }},
        {"panel=stats,panel=finances", [](const App& a) { return a.openPanel == PanelKind::none; }},
        {"pause=1", [](const App& a) { return a.pauseMenuOpen == 1; }},
        {"pause=1,pause=2", [](const App& a) { return a.pauseMenuOpen == 0; }},
        {"focus=10:20", [](const App& a) { return a.camera.targetX == 84 && a.camera.targetZ == 164; }},
        {"focus=10", [](const App& a) { return a.camera.targetX == 0 && a.camera.targetZ == 0; }},
        {"speed=2", [](const App& a) { return a.gameSpeed == 2; }},
        {"speed=7", [](const App& a) { return a.gameSpeed == 3; }},
        {"speed=-2", [](const App& a) { return a.gameSpeed == 0; }},
        {"speed=x", [](const App& a) { return a.gameSpeed == 0; }},
        {"overlay=water",
         [](const App& a) { return a.overlay == OverlayMode::water && a.sceneMeshes.overlayMode == OverlayMode::water; }},
        {"overlay=happy",
         [](const App& a) { return a.overlay == OverlayMode::happy && a.sceneMeshes.overlayMode == OverlayMode::happy; }},
        {"overlay=Traffic",
         [](const App& a) { return a.overlay == OverlayMode::normal && a.sceneMeshes.overlayMode == OverlayMode::normal; }},
        {"tutorial=3", [](const App& a) { return a.tutorialStep == 3; }},
        {"tutorial=-4", [](const App& a) { return a.tutorialStep == -4; }},
        {"launcher=saves",
         [](const App& a) { return a.screen == Screen::launcher && a.launcherPage == LauncherPage::confirmDeleteSave; }},
        {"launcher=uninstall", [](const App& a) { return a.launcherPage == LauncherPage::confirmUninstall; }},
        {"launcher=uninstall,launcher=other", [](const App& a) { return a.launcherPage == LauncherPage::mainPage; }},
        {"district=5", [](const App& a) { return a.districtBrush == 5; }},
        {"district=9", [](const App& a) { return a.districtBrush == 1; }},
        {"district=0", [](const App& a) { return a.districtBrush == 1; }},
        {"district=-3", [](const App& a) { return a.districtBrush == 1; }},
        {"screen=title", [](const App& a) { return a.screen == Screen::title; }},
        {"screen=end", [](const App& a) { return a.screen == Screen::gameOver; }},
        {"screen=end,screen=game", [](const App& a) { return a.screen == Screen::gameOver; }},
        {"screen=title,screen=launcher", [](const App& a) { return a.screen == Screen::launcher; }},
        {"screen=settings,pause=1",
         [](const App& a) { return a.screen == Screen::settings && a.previousScreen == Screen::title; }},
        {"pause=1,screen=settings",
         [](const App& a) { return a.screen == Screen::settings && a.previousScreen == Screen::game; }},
        {"calday=40", [](const App& a) { return a.city.day == 40; }},
        {"calday=-5", [](const App& a) { return a.city.day == 0; }},
        {"calday=2147483647", [](const App& a) { return a.city.day == 1000000; }},
        {"update=current", [](const App& a) { return a.updateState == UpdateState::upToDate; }},
        {"update=newer",
         [](const App& a) { return a.updateState == UpdateState::updateAvailable && a.latestUpdate.version == "0.2"; }},
        {"update=offline", [](const App& a) { return a.updateState == UpdateState::serverUnreachable; }},
        {"update=checking", [](const App& a) { return a.updateState == UpdateState::checking; }},
        {"update=later", [](const App& a) { return a.updateState == UpdateState::none; }},
        {"cat=utilities",
         [](const App& a) { return a.category == ToolCategory::utilities && a.tool == Tool::gasPowerPlant; }},
        {"cat=districts",
         [](const App& a) { return a.category == ToolCategory::districts && a.tool == Tool::paintDistrict; }},
        {"cat=bulldoze", [](const App& a) { return a.category == ToolCategory::bulldoze && a.tool == Tool::bulldoze; }},
        {"cat=Roads", [](const App& a) { return a.category == ToolCategory::select && a.tool == Tool::select; }},
        {"tool=bulldoze",
         [](const App& a) { return a.tool == Tool::zoneResidential && a.category == ToolCategory::zones; }},
        {"hour=21.5", [](const App& a) { return a.city.hour == 21.5f; }},
        // Wrapped at once as the clock wraps it, each 24 hours a day on.
        {"hour=50", [](const App& a) { return a.city.hour == 2.0f && a.city.day == 2; }},
        {"hour=24", [](const App& a) { return a.city.hour == 0.0f && a.city.day == 1; }},
        {"hour=23.999999999", [](const App& a) { return a.city.hour == 0.0f && a.city.day == 1; }},  // 24 as a float
        {"calday=5,hour=30", [](const App& a) { return a.city.hour == 6.0f && a.city.day == 6; }},
        {"hour=30,calday=5", [](const App& a) { return a.city.hour == 6.0f && a.city.day == 5; }},
        {"hour=239.5", [](const App& a) { return a.city.hour == 23.5f && a.city.day == 9; }},
        {"hour=240", [](const App& a) { return a.city.hour == 9.0f && a.city.day == 0; }},
        {"hour=nan", [](const App& a) { return a.city.hour == 9.0f; }},
        {"hour=inf", [](const App& a) { return a.city.hour == 9.0f; }},
        {"hour=1e30", [](const App& a) { return a.city.hour == 9.0f; }},
        {"hour=-1", [](const App& a) { return a.city.hour == 9.0f; }},
        {"dist=200.5", [](const App& a) { return a.camera.distance == 200.5f; }},
        {"dist=1e300", [](const App& a) { return std::isfinite(a.camera.distance); }},
        {" speed=3", [](const App& a) { return a.gameSpeed == 1; }},
        {"speed =3", [](const App& a) { return a.gameSpeed == 1; }},
        {"Speed=3", [](const App& a) { return a.gameSpeed == 1; }},
        {"speed", [](const App& a) { return a.gameSpeed == 1; }},
        {"nonsense=1,=,==", [](const App& a) { return a.gameSpeed == 1 && a.openPanel == PanelKind::none; }},
    };
    for (const Case& c : cases) {
        // A new App for each case instead of the fixture's, so no field carries over from the case
        // before. It starts on the launcher as in SetUp, since the expected screens depend on
        // where the string begins.
        App fresh;
        fresh.screen = Screen::launcher;
        fresh.settingsPath = dir.file("settings.ini");
        fresh.applyStateString(c.state);
        EXPECT_TRUE(c.holds(fresh)) << c.state;
    }
}

// Whatever hour and day the state string stages, saving the paused game (F5) writes a file
// that loads back into the same city.
TEST_F(StateStringApply, StagedClockSavesAndLoadsBack) {
    // Values at the edges of the clock: just under a day, one that rounds up to 24 as a float, the
    // last hour accepted, and the largest day with nine more days asked for on top of it.
    const char* const states[] = {"hour=0",          "hour=23.999",      "hour=23.999999999", "hour=24",
                                  "hour=30,speed=0", "hour=50",          "hour=239.99",       "calday=0",
                                  "calday=1000000",  "calday=2147483647,hour=239.99",         "hour=-1,calday=-5"};
    for (const char* state : states) {
        SCOPED_TRACE(state);
        App game;
        game.city.generate(77);
        game.screen = Screen::game;
        // Paused before the string is applied; the strings that set no speed leave it so.
        game.gameSpeed = 0;
        game.savePath = dir.file("savegame.zrw");
        game.applyStateString(state);
        game.saveGame();  // what F5 does
        // Has to stop the test here. All states save to the same path, so after a failed save the
        // load below could read the city of the state before.
        ASSERT_EQ(game.notification.code, MessageCode::saved);
        City back;
        ASSERT_TRUE(back.load(game.savePath));
        // Compared exactly, without a tolerance, so the file must keep every bit of the hour.
        EXPECT_EQ(back.hour, game.city.hour);
        EXPECT_EQ(back.day, game.city.day);
        // Saved again, the loaded city writes the same bytes.
        EXPECT_TRUE(back.save(dir.file("again.zrw")));
        const std::vector<unsigned char> again = testing_support::readFileBytes(dir.file("again.zrw"));
        // Comparing the bytes also covers the saved fields that are not checked one by one above.
        // The comparison sits inside EXPECT_TRUE so that a failure does not print the contents of
        // both files.
        EXPECT_TRUE(again == testing_support::readFileBytes(game.savePath));
    }
}

TEST_F(StateStringApply, AbsentEmptyAndCommaOnlyStringsChangeNothing) {
    // The cast gives all the elements one type, which the braced list needs to be deduced. The
    // string of blanks is a piece without an equals sign, so it yields no item.
    for (const char* state : {static_cast<const char*>(nullptr), "", ",,,", "   "}) {
        App fresh;
        fresh.applyStateString(state);
        // Here App keeps the screen it is constructed with, title, because the launcher is set
        // only in SetUp and in the table test. The values below are App's other defaults, so a
        // change to one of them belongs here too.
        EXPECT_EQ(fresh.screen, Screen::title);
        EXPECT_EQ(fresh.gameSpeed, 1);
        EXPECT_EQ(fresh.openPanel, PanelKind::none);
        EXPECT_EQ(fresh.tutorialStep, -1);
        EXPECT_EQ(fresh.camera.distance, 190.0f);
    }
}

TEST_F(StateStringApply, SelectPicksTheBuildingOrTheCellOnTheMapOnly) {
    Building b;
    b.kind = BuildingKind::school;
    b.x = 30;
    b.y = 31;
    app.city.buildings.push_back(b);
    // Cells are stored row by row, 96 to a row, so column 30 of row 31 is index 31 * 96 + 30 =
    // 3006. The cell holds the building's index in the list, 0 for the one just added; without
    // this link the selection would find a bare cell.
    app.city.cells[31 * 96 + 30].building = 0;
    app.applyStateString("select=30:31");
    EXPECT_EQ(app.selectedBuilding, 0);
    // A building and a cell are not selected together: choosing one sets the other to -1, as the
    // next string shows the other way round.
    EXPECT_EQ(app.selectedCellX, -1);
    app.applyStateString("select=5:6");
    EXPECT_EQ(app.selectedBuilding, -1);
    EXPECT_EQ(app.selectedCellX, 5);
    EXPECT_EQ(app.selectedCellY, 6);
    // Columns and rows run from 0 to 95, so 96 is the first one off the map, and "12" is no cell
    // at all. Each of these leaves the earlier selection of 5:6 in place instead of clearing it.
    for (const char* off : {"select=96:0", "select=0:-1", "select=-5:-5", "select=12"}) {
        app.applyStateString(off);
        EXPECT_EQ(app.selectedCellX, 5) << off;
        EXPECT_EQ(app.selectedCellY, 6) << off;
    }
}

TEST_F(StateStringApply, LanguageSwitchesTextInMemoryOnly) {
    app.applyStateString("lang=de");
    EXPECT_EQ(currentLanguage(), Language::german);
    // The language is held in three places, the process-wide one, the settings and the text
    // renderer, and the key has to change them together.
    EXPECT_EQ(app.settings.language, 4);
    EXPECT_EQ(app.textRenderer.language, 4);
    // Only the record in memory changes; no settings file appears on disk.
    EXPECT_FALSE(std::filesystem::exists(app.settingsPath));
    // An unknown code falls back to English. Starting from German shows that it does not simply
    // keep the current language.
    app.applyStateString("lang=xx");
    EXPECT_EQ(currentLanguage(), Language::english);
    EXPECT_EQ(app.settings.language, 0);
    app.applyStateString("lang=ar");
    EXPECT_EQ(currentLanguage(), Language::arabic);
}

TEST_F(StateStringApply, LauncherFilesListsTheProgramFolder) {
    app.exeDir = dir.path() + "/";
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("Vellmora.exe"), {1, 2, 3}));
    // SetUp already starts on the launcher, so the string first moves to the title; only then does
    // the check show that launcher=files switches the screen by itself.
    app.applyStateString("screen=title,launcher=files");
    EXPECT_EQ(app.screen, Screen::launcher);
    EXPECT_EQ(app.launcherPage, LauncherPage::gameFiles);
    // Guards the access to the first entry below, and shows that the listing holds nothing but the
    // file written above.
    ASSERT_EQ(app.gameFiles.size(), 1u);
    EXPECT_EQ(app.gameFiles[0].name, "Vellmora.exe");
}

TEST_F(StateStringApply, LaterItemsOverrideEarlierOnes) {
    // Items take effect from left to right, so speed ends at 0 rather than 3, dist at 120 and
    // tutorial at 5, while the single overlay between them is untouched by its neighbours.
    app.applyStateString("speed=3,overlay=power,speed=0,dist=90,dist=120,tutorial=2,tutorial=5");
    EXPECT_EQ(app.gameSpeed, 0);
    EXPECT_EQ(app.overlay, OverlayMode::power);
    EXPECT_EQ(app.camera.distance, 120.0f);
    EXPECT_EQ(app.tutorialStep, 5);
}

}  // namespace
