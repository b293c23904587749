// The settings screen's buttons without a window: what each row steps, the file written in
// the same frame, the display flag and Back.
#include "foundation/localisation.h"
#include "game/settings.h"
#include "game/settings_screen.h"
#include "tests/game/screen_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using screen_test::Harness;

// 1280 x 720, s = 1: the panel's top-left corner is (330, 55).
Rect rowButton(int k) { return Rect{664, 139 + 50.0f * k, 250, 42}; }
const Rect kBack{540, 603, 200, 46};

class SettingsScreen : public testing::Test {
protected:
    void SetUp() override {
        h.app.settingsPath = dir.file("settings.ini");
        h.app.screen = Screen::settings;
        setCurrentLanguage(0);
    }
    void TearDown() override { setCurrentLanguage(0); }
    // Starts from the defaults, so a key missing in the file shows up as its default value. EXPECT
    // is used because ASSERT cannot leave a function that returns a value.
    Settings written() {
        Settings s;
        EXPECT_TRUE(loadSettings(s, h.app.settingsPath));
        return s;
    }
    // Clicks a row and reports whether the file was written and the display flag raised.
    void clickRow(int k, bool expectDisplayChange) {
        // Removing the file and clearing the flag first ties both checks to this very click. On
        // the first call there is nothing to remove, which is no error.
        std::filesystem::remove(h.app.settingsPath);
        h.app.displaySettingsChanged = 0;
        h.click(rowButton(k), drawSettingsScreen);
        EXPECT_TRUE(std::filesystem::exists(h.app.settingsPath)) << "row " << k;
        EXPECT_EQ(h.app.displaySettingsChanged, expectDisplayChange ? 1 : 0) << "row " << k;
    }
    testing_support::TempDir dir;
    Harness h;
};

// From the default 1, resolution cycles 2, 0, 1 and quality 2, 0. Resolution, fullscreen and
// vertical sync raise the display flag; quality and showFps do not.
TEST_F(SettingsScreen, EachRowStepsItsSettingAndWritesTheFile) {
    clickRow(0, true);
    EXPECT_EQ(h.app.settings.resolution, 2);
    clickRow(0, true);
    clickRow(0, true);
    EXPECT_EQ(h.app.settings.resolution, 1) << "three clicks bring it back";
    clickRow(1, true);
    EXPECT_EQ(h.app.settings.fullscreen, 1);
    clickRow(2, false);
    EXPECT_EQ(h.app.settings.quality, 2);
    clickRow(2, false);
    EXPECT_EQ(h.app.settings.quality, 0);
    clickRow(3, true);
    EXPECT_EQ(h.app.settings.vsync, 0);
    clickRow(4, false);
    EXPECT_EQ(h.app.settings.showFps, 1);
    // clickRow deletes the file each time, so this one was written by the last click alone: all
    // five values in it show that the whole record is saved, not just the clicked row's setting.
    const Settings file = written();
    EXPECT_EQ(file.resolution, 1);
    EXPECT_EQ(file.fullscreen, 1);
    EXPECT_EQ(file.quality, 0);
    EXPECT_EQ(file.vsync, 0);
    EXPECT_EQ(file.showFps, 1);
}

TEST_F(SettingsScreen, AFrameWithoutAClickWritesNothing) {
    h.frame(drawSettingsScreen);
    h.input.pointerX = rowButton(2).x + 10;  // hovering is no click
    h.input.pointerY = rowButton(2).y + 10;
    h.frame(drawSettingsScreen);
    EXPECT_FALSE(std::filesystem::exists(h.app.settingsPath));
    EXPECT_EQ(h.app.displaySettingsChanged, 0);
}

TEST_F(SettingsScreen, VolumesStepByQuarters) {
    // From the default 50 the steps go up by 25 and wrap from 100 to 0. The audio gets the
    // percentage as a fraction at once, 75 becoming 0.75.
    const int music[] = {75, 100, 0, 25, 50};
    for (int v : music) {
        clickRow(5, false);
        EXPECT_EQ(h.app.settings.musicVolume, v);
        EXPECT_FLOAT_EQ(h.app.audio.musicVolume, static_cast<float>(v) / 100.0f);
    }
    clickRow(6, false);  // the default 70 goes to the next step up
    EXPECT_EQ(h.app.settings.sfxVolume, 75);
    EXPECT_FLOAT_EQ(h.app.audio.effectsVolume, 0.75f);
    EXPECT_EQ(written().sfxVolume, 75);
    // The step is the next multiple of 25 strictly above the value; 100 and more wrap to 0, which
    // also brings an out-of-range value back into range.
    EXPECT_EQ(nextVolumeStep(99), 100);
    EXPECT_EQ(nextVolumeStep(100), 0);
    EXPECT_EQ(nextVolumeStep(130), 0);
    EXPECT_EQ(nextVolumeStep(-5), 0);
    EXPECT_EQ(nextVolumeStep(24), 25);
}

TEST_F(SettingsScreen, LanguageStepsFromTheShownOneAndBecomesExplicit) {
    setCurrentLanguage(0);
    // Counting from the stored -1 would give 0, English again, with no visible change; counting
    // from the shown language gives 1.
    h.app.settings.language = -1;  // following the system, which is English here
    clickRow(7, false);
    EXPECT_EQ(h.app.settings.language, 1);
    EXPECT_EQ(currentLanguage(), Language::polish);
    EXPECT_EQ(h.app.textRenderer.language, 1);
    // Now the stored value is explicit, so it is the one stepped from: 13 is the last language and
    // wraps to 0, although Polish, 1, is still current.
    h.app.settings.language = 13;
    clickRow(7, false);
    EXPECT_EQ(h.app.settings.language, 0) << "Hindi wraps to English";
    EXPECT_EQ(currentLanguage(), Language::english);
    EXPECT_EQ(written().language, 0);
}

TEST_F(SettingsScreen, BackReturnsToTheScreenItCameFrom) {
    h.app.previousScreen = Screen::game;
    h.click(kBack, drawSettingsScreen);
    EXPECT_EQ(h.app.screen, Screen::game);
    h.app.screen = Screen::settings;
    h.app.previousScreen = Screen::title;
    h.click(kBack, drawSettingsScreen);
    EXPECT_EQ(h.app.screen, Screen::title);
    EXPECT_FALSE(std::filesystem::exists(h.app.settingsPath)) << "Back changes no setting";
}

}  // namespace
