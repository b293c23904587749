// The Windows programs of out/windows/ run under Wine on the test's X display, the way players
// and the setup program use them: the game's screens (by ZR_DEMO / ZR_STATE and a ZR_SHOT
// screenshot) compared region by region with the Linux game's screenshot of the same staged
// state, the setup program's pages compared with the Linux setup's, and a real install into a
// folder of the Wine prefix after which the installed game starts. Last, the cross-built unit
// tests of the Windows code run under Wine in a prefix of their own.
//
// The scripts give the prefixes: WINEPREFIX for the programs, VELLMORA_WINE_UNIT_PREFIX for the
// unit tests (they write into the Windows preference folder, which the game screens read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/installed_release.h"
#include "tests/support/test_support.h"
#include "tests/wine/wine_support.h"

using namespace wine_testing;

namespace {

struct StagedScreen {
    const char* name;
    std::vector<std::string> env;
    std::vector<Rect> regions;  // interface elements the map does not show through
};

// The map of a new city (and so of the demo city) is generated from the clock, so the 3D view
// and the city's figures differ from run to run: only interface elements that neither show them
// nor let the map shine through (the top bar does) are compared. The launcher and the title
// menu lie over the orbiting map: their panels.
const std::vector<StagedScreen> kStagedScreens = {
    {"launcher", {}, {{400, 64, 800, 776}}},
    {"title", {"ZR_STATE=screen=title"}, {{600, 468, 400, 360}}},
    {"budget", {"ZR_DEMO=1", "ZR_STATE=panel=budget"}, {{1390, 4, 206, 48}, {14, 70, 280, 610}, {1222, 72, 360, 690}}},
    {"settings", {"ZR_DEMO=1", "ZR_STATE=pause=1,screen=settings"}, {{420, 80, 760, 740}}},
};

void PrintTo(const StagedScreen& screen, std::ostream* out) { *out << screen.name; }

struct WineGameScreens : WinePrograms, ::testing::WithParamInterface<StagedScreen> {};

TEST_P(WineGameScreens, MatchTheLinuxBuildRegionByRegion) {
    const StagedScreen& screen = GetParam();
    const BmpImage windows = shootWindows(package + "/Vellmora.exe", screen.env, screen.name);
    const BmpImage linux = shootLinux(VELLMORA_GAME_EXE, screen.env, screen.name);
    ASSERT_EQ(windows.width, 1600);
    ASSERT_EQ(windows.height, 900);
    ASSERT_EQ(linux.width, 1600);
    ASSERT_EQ(linux.height, 900);
    for (const Rect& r : screen.regions) {
        const double share = differingShare(windows, linux, r);
        std::printf("%s %d,%d %dx%d: %.4f\n", screen.name, r.x, r.y, r.w, r.h, share);
        EXPECT_LT(share, kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

INSTANTIATE_TEST_SUITE_P(Staged, WineGameScreens, ::testing::ValuesIn(kStagedScreens),
                         [](const ::testing::TestParamInfo<StagedScreen>& info) { return std::string(info.param.name); });

// The comparison itself tells screens apart: the launcher's panel against the title menu's
// place differs in most of its pixels.
TEST_F(WinePrograms, TheRegionComparisonSeesADifferentScreen) {
    const BmpImage launcher = shootWindows(package + "/Vellmora.exe", {}, "launcher");
    const BmpImage title = shootLinux(VELLMORA_GAME_EXE, {"ZR_STATE=screen=title"}, "title");
    ASSERT_TRUE(launcher.ok());
    ASSERT_TRUE(title.ok());
    EXPECT_GT(differingShare(launcher, title, {600, 468, 400, 360}), 0.2);
}

TEST_F(WinePrograms, SetupPagesMatchTheLinuxSetup) {
    // Welcome and licence draw the same texts on both systems; the location page shows a
    // Windows folder, so only its frame, sidebar and buttons are compared.
    struct Page {
        const char* page;
        std::vector<Rect> regions;
    };
    const std::vector<Page> pages = {
        {"0", {{0, 0, 960, 600}}},
        {"1", {{0, 0, 960, 600}}},
        {"2", {{0, 0, 250, 600}, {270, 520, 690, 80}}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(std::string("page ") + p.page);
        const std::vector<std::string> env = {std::string("ZR_SETUP_PAGE=") + p.page, "ZR_LANG=en"};
        const BmpImage windows = shootWindows(package + "/Vellmora-setup.exe", env, std::string("setup") + p.page);
        const BmpImage linux = shootLinux(VELLMORA_SETUP_EXE, env, std::string("setup") + p.page);
        ASSERT_EQ(windows.width, 960);
        ASSERT_EQ(windows.height, 600);
        ASSERT_EQ(linux.width, 960);
        ASSERT_EQ(linux.height, 600);
        for (const Rect& r : p.regions) {
            EXPECT_LT(differingShare(windows, linux, r), kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

// The setup program copies the eight files from out/windows/ into the default folder of the
// Wine prefix's user (LOCALAPPDATA\Programs\Vellmora), reaches the done page, and the installed
// game starts from there. Wine has no Windows PowerShell, so no shortcut is made; the install
// still ends on the done page, as it does wherever a shortcut cannot be written.
TEST_F(WinePrograms, SetupInstallsTheEightFilesAndTheInstalledGameStarts) {
    const InstallFolderLock lock(prefix);
    const std::string local = prefixUserFolder(prefix) + "/AppData/Local";
    ASSERT_TRUE(fs::is_directory(local)) << local;
    const std::string installed = local + "/Programs/Vellmora";
    std::error_code ec;
    fs::remove_all(installed, ec);

    // The frames go on while each shortcut command runs (here Wine's stub PowerShell, started
    // twice), so the done page comes some hundred frames in.
    const BmpImage done = shootWindows(package + "/Vellmora-setup.exe",
                                       {"ZR_SETUP_PAGE=3", "ZR_FRAMES=" + std::string(kDoneFrame), "ZR_LANG=en"}, "install");
    ASSERT_EQ(done.width, 960);
    ASSERT_EQ(done.height, 600);
    const char* files[] = {"Vellmora.exe", "SDL2.dll", "SDL2_ttf.dll", "music1.mp3",
                           "music2.mp3",   "music3.mp3", "README.txt", "LICENSE.txt"};
    for (const char* name : files) {
        EXPECT_EQ(testing_support::readFileBytes(installed + "/" + name),
                  testing_support::readFileBytes(package + "/" + name))
            << name;
    }
    // The package's setup carries its set, so beside the eight files it records the release.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(installed)) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries.size(), 9u);
    EXPECT_TRUE(fs::exists(installed + "/" + kInstalledReleaseFileName));
    // No shortcut anywhere in the prefix: PowerShell is missing.
    for (const auto& entry : fs::recursive_directory_iterator(prefix + "/drive_c/users")) {
        EXPECT_NE(entry.path().extension(), ".lnk") << entry.path();
    }
    // The done page: the Linux setup's done page after its own install (its folder text
    // differs, so the sidebar, heading and Finish button are compared).
    const BmpImage linuxDone = shootLinux(VELLMORA_SETUP_EXE, {"ZR_SETUP_PAGE=3", "ZR_FRAMES=12", "ZR_LANG=en"},
                                          "install");
    ASSERT_TRUE(linuxDone.ok());
    for (const Rect& r : {Rect{0, 0, 250, 600}, Rect{260, 0, 700, 130}, Rect{260, 170, 700, 430}}) {
        EXPECT_LT(differingShare(done, linuxDone, r), kMaxDifferingShare) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }

    const BmpImage game = shootWindows(installed + "/Vellmora.exe", {}, "installed-game");
    ASSERT_EQ(game.width, 1600);
    ASSERT_EQ(game.height, 900);
    const BmpImage linuxGame = shootLinux(VELLMORA_GAME_EXE, {}, "installed-game");
    ASSERT_TRUE(linuxGame.ok());
    EXPECT_LT(differingShare(game, linuxGame, {400, 64, 800, 776}), kMaxDifferingShare);
    fs::remove_all(installed, ec);
}

// The unit tests of the Windows code, cross-built with GoogleTest, in their own prefix.
TEST(WineUnitTests, PassUnderWine) {
    const std::string prefix = envText("VELLMORA_WINE_UNIT_PREFIX");
    ASSERT_FALSE(prefix.empty()) << "VELLMORA_WINE_UNIT_PREFIX must name a prepared Wine prefix";
    ASSERT_TRUE(fs::exists(VELLMORA_WINDOWS_UNIT_TESTS)) << "run scripts/build-windows.sh --tests first";
    std::vector<std::string> env = {"VELLMORA_WINDOWS_PACKAGE=" + std::string(VELLMORA_WINDOWS_PACKAGE)};
    const RunResult run = runWine(VELLMORA_WINDOWS_UNIT_TESTS, env, prefix, 280);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[  FAILED  ]"), std::string::npos) << run.out;
    std::printf("%s", run.out.c_str());
}

}  // namespace
