// The update hand-over on Linux. First through the App's own frame update on a GL context: a
// download that finishes while a city is open keeps the city, says that the update is ready
// (a line that fits in every language), and hands over once the player leaves to the title.
// Then end to end: the game built with a manifest address on the loopback test server finds a
// newer release there, Update in the launcher (clicked with xdotool on a display of the test's
// own) downloads the release's setup program and checks its SHA-256, the game starts it and
// quits, and the setup program, alone in the temporary folder, installs the file set it
// carries (its install page staged with ZR_SETUP_PAGE, which the game hands on with its
// environment) - after a start that the player cancelled and one whose setup was damaged, each
// of which leaves the update offered, and with the download finishing in a city.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/game_main.h"
#include "game/hud.h"
#include "launcher/update.h"
#include "platform/installed_release.h"
#include "setup/file_set.h"
#include "tests/launcher/app_frames.h"
#include "tests/launcher/scoped_env.h"
#include "tests/launcher/update_handover.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// ---------------------------------------------------------------- the App in the city

using app_frames::kH;
using app_frames::kW;
using app_frames::Rgb;

const Rgb kAccent{242, 199, 92};  // colorAccent
const Rgb kText{245, 235, 209};   // colorText

class UpdateInTheCity : public app_frames::AppFrames {
protected:
    void SetUp() override {
        AppFrames::SetUp();
        app.settings.tutorialDone = 1;  // the city without the tour over it
    }
    // Pixels as dark as the interface's panels (which let a little of the scene through).
    int countDark(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb p = at(x, y);
                n += std::max({p.r, p.g, p.b}) <= 45 ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(UpdateInTheCity, TheFinishedDownloadWaitsForThePlayerToLeaveAndSaysSo) {
    // The "setup program" leaves a marker beside itself when it runs; padded so that, dripping
    // at 80 KB/s after its first 64 KiB, it cannot finish before the test lets the rest go,
    // however slowly the frames before that run (a loaded machine).
    const std::string program = "#!/bin/sh\necho ran > \"$0.ran\"\n#" + std::string(4u << 20, 'x') + "\n";
    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    auto release = std::make_shared<std::atomic<bool>>(false);
    serveSetup(server, program, release);
    const std::string marker = updateDownloadPath() + ".ran";

    app.updateState = UpdateState::updateAvailable;
    app.latestUpdate = UpdateInfo{"0.3", "2026-12-24", sha256OfString(program), kHandOverSetupFile};
    startUpdateDownloadFrom(app, server.url("/manifest.json"));
    ASSERT_EQ(app.updateState, UpdateState::downloading);
    // Open game while it runs: the title shows how far it got, then New city.
    click(640, 425);
    ASSERT_EQ(app.screen, Screen::title);
    for (int k = 0; k < 200 && app.updateJob && app.updateJob->receivedBytes.load() == 0; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    frame();
    // The progress line centred at y 343 (under the tagline), in the text colour.
    EXPECT_GT(countNear(kText, 12, 440, 343, 840, 363), 30);
    click(640, 398);
    ASSERT_EQ(app.screen, Screen::game);
    frame();
    const Rect room = updateReadyNoticeRoom(input);
    EXPECT_EQ(room.x, 250);
    EXPECT_EQ(room.x + room.w, 966);
    const int x0 = static_cast<int>(room.x), x1 = static_cast<int>(room.x + room.w), y0 = 52, y1 = 80;
    const int panelBefore = countDark(x0, y0, x1, y1);

    // The download ends while the city is open.
    release->store(true);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.updateJob && std::chrono::steady_clock::now() < limit) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(app.updateJob);
    for (int k = 0; k < 30; ++k) frame();
    EXPECT_EQ(app.screen, Screen::game);
    EXPECT_EQ(app.quitRequested, 0);
    EXPECT_EQ(app.pendingUpdatePath, updateDownloadPath());
    EXPECT_FALSE(fs::exists(marker));
    // The notice under the top bar: a box in the panel colour with a line in the accent colour.
    EXPECT_GT(countDark(x0, y0, x1, y1), panelBefore + 3000);
    EXPECT_GT(countNear(kAccent, 40, x0, y0, x1, y1), 25);

    // The pause menu says it again under its panel (which ends at y 540).
    input.keyPressed[static_cast<int>(KeySlot::escape)] = 1;
    input.keyDown[static_cast<int>(KeySlot::escape)] = 1;
    frame();
    input.keyDown[static_cast<int>(KeySlot::escape)] = 0;
    ASSERT_EQ(app.pauseMenuOpen, 1);
    frame();
    EXPECT_GT(countNear(kAccent, 40, 300, 552, 980, 580), 25);
    EXPECT_EQ(app.quitRequested, 0);

    // The line fits both places at this size, unshrunk, in every language.
    int widest = 0;
    std::string widestLanguage;
    for (int language = 0; language < kLanguageCount; ++language) {
        setCurrentLanguage(static_cast<uint8_t>(language));
        setTextLanguage(app.textRenderer, static_cast<uint8_t>(language));
        const std::string text = tr(TextId::updateReadyLeaveCity);
        const int width = measureText(app.uiContext, text, 16, false);
        EXPECT_GT(width, 0) << languageTable[language].code;
        EXPECT_LE(static_cast<float>(width) + 24, room.w) << languageTable[language].code << ": " << text;
        if (width > widest) {
            widest = width;
            widestLanguage = languageTable[language].code;
        }
    }
    std::printf("the ready notice at 1280 x 720: widest %d px (%s) in a room of %.0f px\n", widest,
                widestLanguage.c_str(), static_cast<double>(room.w));
    setCurrentLanguage(0);
    setTextLanguage(app.textRenderer, 0);

    // Quit to title: the next frame starts the setup program and ends the game.
    click(640, 502);
    EXPECT_EQ(app.screen, Screen::title);
    if (!app.quitRequested) frame();
    EXPECT_EQ(app.quitRequested, 1);
    EXPECT_TRUE(app.pendingUpdatePath.empty());
    const auto ranLimit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < ranLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(marker));
}

// ---------------------------------------------------------------- the programs, end to end

#if defined(VELLMORA_HANDOVER_GAME_EXE) && defined(VELLMORA_PACK_SETUP)

// The release as the install step makes it: the build's files, the game built for the test
// server as its program (so the installed game checks the same server), and the setup program
// packed to carry them by the build's own packing tool. The test game, started from the build,
// is the earlier release; a home, temporary and data folders of the test's own; the server on
// the port the test game was built for; and a display.
class UpdateHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kXdotool)) << "xdotool is needed (scripts/install-deps.sh)";
        names.assign(std::begin(kPosixSetupFiles), std::end(kPosixSetupFiles));
        for (const std::string& name : names) {
            const std::string from = name == "Vellmora" ? std::string(VELLMORA_HANDOVER_GAME_EXE)
                                                        : std::string(VELLMORA_PROGRAM_DIR) + "/" + name;
            fs::copy_file(from, release.file(name));
        }
        fs::copy_file(VELLMORA_SETUP_EXE, release.file("Vellmora-setup"));
        const RunResult packed = runProgram({VELLMORA_PACK_SETUP, "posix", release.path(), "Vellmora-setup"}, {}, {}, 60);
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        const std::vector<unsigned char> bytes = readFileBytes(release.file("Vellmora-setup"));
        setup.assign(bytes.begin(), bytes.end());

        // The hand-over tests take turns on the port: wait for the others.
        server = serveRelease(VELLMORA_HANDOVER_PORT, setup, 200);
        ASSERT_TRUE(server) << "port " << VELLMORA_HANDOVER_PORT << " stayed taken";
        ASSERT_TRUE(display.start()) << "Xvfb did not start";
        for (const char* folder : {"home", "data", "config", "cache", "tmp"}) fs::create_directories(home.file(folder));
        installed = home.file("data") + "/games/Vellmora";
        downloaded = home.file("tmp") + "/vellmora-" + std::to_string(getuid()) + "/Vellmora-setup-update";
    }
    void TearDown() override {
        // A setup program still open (its done or failed page) is closed.
        WindowGeometry open;
        if (!display.name.empty() && findWindow(display.name, kSetupWindowName, 0, open)) {
            const int pid = windowProcess(display.name, open.id);
            if (pid > 0) kill(pid, SIGTERM);
            waitForNoWindow(display.name, kSetupWindowName, 20);
        }
    }

    std::vector<std::string> environment(const std::vector<std::string>& extra) const {
        std::vector<std::string> env = {"DISPLAY=" + display.name,     "HOME=" + home.file("home"),
                                        "XDG_DATA_HOME=" + home.file("data"), "XDG_CONFIG_HOME=" + home.file("config"),
                                        "XDG_CACHE_HOME=" + home.file("cache"), "TMPDIR=" + home.file("tmp"),
                                        "SDL_VIDEODRIVER=x11",           "SDL_AUDIODRIVER=dummy",
                                        "ZR_LANG=en"};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }
    // Starts the earlier release's game (or `program`) and finds its window.
    void startGame(BackgroundProgram& game, WindowGeometry& window, const std::vector<std::string>& extra,
                   const std::string& program = VELLMORA_HANDOVER_GAME_EXE) {
        ASSERT_TRUE(game.start({program}, environment(extra),
                               {"WAYLAND_DISPLAY", "ZR_DEMO", "ZR_SHOT", "ZR_FRAMES", "ZR_STATE", "ZR_SETTINGS",
                                "ZR_SETUP_PAGE"}));
        ASSERT_TRUE(findWindow(display.name, "^Vellmora$", 60, window)) << game.err();
    }
    // The game quits by itself once it has started the verified download; the setup program's
    // window then opens. Prints the time from the download's last byte to the setup's start.
    void expectHandOver(BackgroundProgram& game, const char* what, WindowGeometry& setupWindow) {
        ASSERT_TRUE(waitForFile(downloaded, 60)) << game.err();
        EXPECT_EQ(game.wait(60), 0) << game.err();
        ASSERT_TRUE(findWindow(display.name, kSetupWindowName, 30, setupWindow));
        noteSetupStart(setupWindow);
        std::printf("hand-over, Linux, %s: %.3f s from the download's last byte to the setup's start\n", what,
                    setupStartedAt - fileWriteTime(downloaded));
    }
    void noteSetupStart(const WindowGeometry& setupWindow) {
        setupStartedAt = processStartTime(windowProcess(display.name, setupWindow.id));
        EXPECT_GT(setupStartedAt, 0);
    }
    // Closes the setup program's window, as the player does, and waits for it to go.
    void closeSetup(const WindowGeometry& setupWindow) {
        const int pid = windowProcess(display.name, setupWindow.id);
        ASSERT_GT(pid, 0);
        kill(pid, SIGTERM);
        EXPECT_TRUE(waitForNoWindow(display.name, kSetupWindowName, 20));
    }
    // Waits for the carried set in the install folder; prints the time from the setup's start
    // to the last installed file written.
    void expectInstalled(const char* what) {
        const std::vector<std::string> differing = waitForInstall(installed, release.path(), names, 90);
        EXPECT_TRUE(differing.empty()) << differing.size() << " files differ, the first " << differing.front();
        double last = 0;
        for (const std::string& name : names) last = std::max(last, fileWriteTime(installed + "/" + name));
        std::printf("hand-over, Linux, %s: %.3f s from the setup's start to the installed files\n", what,
                    last - setupStartedAt);
        EXPECT_EQ(readFileBytes(downloaded), std::vector<unsigned char>(setup.begin(), setup.end()));
    }
    // What a game says on its launcher in a screenshot taken once its check has long ended.
    UpdateLineColour launcherLine(const std::string& program) {
        const std::string shot = home.file("launcher.bmp");
        fs::remove(shot);
        const RunResult run = runProgram({program}, environment({"ZR_SHOT=" + shot, "ZR_FRAMES=150"}),
                                         {"WAYLAND_DISPLAY", "ZR_DEMO", "ZR_STATE", "ZR_SETTINGS", "ZR_SETUP_PAGE"}, 60);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return updateLineColour(readBmp(shot));
    }

    TempDir release;
    std::vector<std::string> names;
    std::string setup;
    std::unique_ptr<TestHttpServer> server;
    PrivateDisplay display;
    TempDir home;
    std::string installed, downloaded;
    double setupStartedAt = 0;
};

// The player cancels the setup the first hand-over started: the next start of the game, with
// the verified download still in the temporary folder, offers the update again, and its
// hand-over installs the release; the installed game has the latest version.
TEST_F(UpdateHandOver, ACancelledSetupLeavesTheUpdateOfferedAndTheNextHandOverInstalls) {
    {
        BackgroundProgram game;
        WindowGeometry window;
        startGame(game, window, {});
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 90)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "from the launcher", setupWindow);
        clickSetupCancel(display.name, setupWindow);
        EXPECT_TRUE(waitForNoWindow(display.name, kSetupWindowName, 20)) << "Cancel did not end the setup";
        EXPECT_FALSE(fs::exists(installed));
    }
    ASSERT_TRUE(fs::exists(downloaded));
    {
        BackgroundProgram game;
        WindowGeometry window;
        const size_t manifests = requestsFor(*server, "/manifest.json");
        startGame(game, window, {"ZR_SETUP_PAGE=3"});
        // Offered again: Update downloads the setup once more, where a game that took the
        // download for the installed release would only check again.
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 60, manifests, 1)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "again after a cancel", setupWindow);
        expectInstalled("again after a cancel");
    }
    EXPECT_EQ(setupRequests(*server), 2u);
    // The setup program ends on its done page (the application-menu entry is its last step).
    for (int i = 0; i < 100 && !fs::exists(home.file("data") + "/applications/Vellmora.desktop"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(fs::exists(home.file("data") + "/applications/Vellmora.desktop"));

    // The setup program recorded the release it installed (the digest of its own file, the one
    // the manifest names), and the installed game compares the manifest with that record.
    std::string recorded;
    for (int i = 0; i < 100 && !readInstalledRelease(installed, recorded); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(recorded, sha256OfString(setup));
    EXPECT_EQ(launcherLine(installed + "/Vellmora"), UpdateLineColour::good) << "not \"You have the latest version.\"";
}

// A setup program whose carried set is damaged ends on its failed page and installs nothing;
// the next start of the game offers the update again.
TEST_F(UpdateHandOver, AFailedSetupLeavesTheUpdateOffered) {
    const std::string damaged = damagedCarriedSet(setup, static_cast<size_t>(fs::file_size(VELLMORA_SETUP_EXE)));
    serveSetup(*server, damaged);
    {
        BackgroundProgram game;
        WindowGeometry window;
        startGame(game, window, {"ZR_SETUP_PAGE=3"});
        ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 90)) << game.err();
        WindowGeometry setupWindow;
        expectHandOver(game, "a damaged release", setupWindow);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(fs::exists(installed));
        closeSetup(setupWindow);
    }
    ASSERT_EQ(readFileBytes(downloaded), std::vector<unsigned char>(damaged.begin(), damaged.end()));
    // The next start: "A new version 0.3 is available", in gold.
    EXPECT_EQ(launcherLine(VELLMORA_HANDOVER_GAME_EXE), UpdateLineColour::accent) << "the update is not offered";
}

// The download finishes while the player builds a new city: the game goes on until the player
// leaves the city (to the title, or by closing the window), and only then hands over.
struct LeavingTheCity {
    const char* name;
    bool closeWindow;
};

void PrintTo(const LeavingTheCity& leaving, std::ostream* out) { *out << leaving.name; }

class UpdateHandOverInACity : public UpdateHandOver, public ::testing::WithParamInterface<LeavingTheCity> {};

TEST_P(UpdateHandOverInACity, TheGameKeepsTheCityUntilThePlayerLeavesIt) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    serveSetup(*server, setup, gate);
    BackgroundProgram game;
    WindowGeometry window;
    startGame(game, window, {"ZR_SETUP_PAGE=3"});
    ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 90)) << game.err();
    openNewCity(display.name, window);
    EXPECT_FALSE(fs::exists(downloaded));

    gate->store(true);
    ASSERT_TRUE(waitForFile(downloaded, 60)) << game.err();
    // Verified and ready; the game stays, in the city, with no setup program.
    EXPECT_EQ(game.wait(4), -1) << "the game ended with the city open: " << game.err();
    WindowGeometry early;
    EXPECT_FALSE(findWindow(display.name, kSetupWindowName, 0, early));

    double leftAt = wallClockNow();
    if (GetParam().closeWindow) {
        kill(game.pid, SIGTERM);  // SDL turns it into the window's quit event
    } else {
        leftAt = quitCityToTitle(display.name, window);
    }
    EXPECT_EQ(game.wait(60), 0) << game.err();
    WindowGeometry setupWindow;
    ASSERT_TRUE(findWindow(display.name, kSetupWindowName, 30, setupWindow));
    noteSetupStart(setupWindow);
    std::printf("hand-over, Linux, leaving the city (%s): %.3f s from the download's last byte to the setup's "
                "start, %.3f s of them after the player left\n",
                GetParam().name, setupStartedAt - fileWriteTime(downloaded), setupStartedAt - leftAt);
    expectInstalled(GetParam().closeWindow ? "after the window closed" : "after Quit to title");
}

INSTANTIATE_TEST_SUITE_P(Leaving, UpdateHandOverInACity,
                         ::testing::Values(LeavingTheCity{"QuitToTitle", false}, LeavingTheCity{"CloseWindow", true}),
                         [](const ::testing::TestParamInfo<LeavingTheCity>& info) { return std::string(info.param.name); });

#endif

}  // namespace
