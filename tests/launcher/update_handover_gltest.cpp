// The whole update hand-over on Linux, end to end: the game built with a manifest address on the
// loopback test server finds a newer release there, Update in the launcher (clicked with
// xdotool on a display of the test's own) downloads the release's setup program and checks its
// SHA-256, the game starts it and quits, and the setup program, alone in the temporary folder,
// installs the file set it carries (its install page staged with ZR_SETUP_PAGE, which the game
// hands on with its environment).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "setup/file_set.h"
#include "tests/launcher/update_handover.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

#if defined(VELLMORA_HANDOVER_GAME_EXE) && defined(VELLMORA_PACK_SETUP)

TEST(UpdateHandOver, TheLauncherDownloadsTheCarryingSetupWhichInstallsTheGame) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(fs::exists(kXdotool)) << "xdotool is needed (scripts/install-deps.sh)";

    // The release as the install step makes it: the build's programs and files, with the setup
    // program packed to carry them by the build's own packing tool.
    TempDir release;
    const std::vector<std::string> names(std::begin(kPosixSetupFiles), std::end(kPosixSetupFiles));
    for (const std::string& name : names) fs::copy_file(std::string(VELLMORA_PROGRAM_DIR) + "/" + name, release.file(name));
    fs::copy_file(VELLMORA_SETUP_EXE, release.file("Vellmora-setup"));
    const RunResult packed = runProgram({VELLMORA_PACK_SETUP, "posix", release.path(), "Vellmora-setup"}, {}, {}, 60);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const std::vector<unsigned char> setupBytes = readFileBytes(release.file("Vellmora-setup"));
    const std::string setup(setupBytes.begin(), setupBytes.end());

    std::unique_ptr<TestHttpServer> server = serveRelease(VELLMORA_HANDOVER_PORT, setup, 120);
    ASSERT_TRUE(server) << "port " << VELLMORA_HANDOVER_PORT << " stayed taken";
    PrivateDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";

    TempDir home;
    for (const char* folder : {"home", "data", "config", "cache", "tmp"}) fs::create_directories(home.file(folder));
    BackgroundProgram game;
    ASSERT_TRUE(game.start({VELLMORA_HANDOVER_GAME_EXE},
                           {"DISPLAY=" + display.name, "HOME=" + home.file("home"), "XDG_DATA_HOME=" + home.file("data"),
                            "XDG_CONFIG_HOME=" + home.file("config"), "XDG_CACHE_HOME=" + home.file("cache"),
                            "TMPDIR=" + home.file("tmp"), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                            "ZR_SETUP_PAGE=3", "ZR_LANG=en"},
                           {"WAYLAND_DISPLAY", "ZR_DEMO", "ZR_SHOT", "ZR_FRAMES", "ZR_STATE", "ZR_SETTINGS"}));
    WindowGeometry window;
    ASSERT_TRUE(findWindow(display.name, "^Vellmora$", 60, window)) << game.err();
    ASSERT_TRUE(clickUpdateUntilDownloaded(display.name, window, *server, 90)) << game.err();
    // Verified and started: the game quits by itself.
    EXPECT_EQ(game.wait(60), 0) << game.err();

    const std::string installed = home.file("data") + "/games/Vellmora";
    const std::vector<std::string> differing = waitForInstall(installed, release.path(), names, 90);
    EXPECT_TRUE(differing.empty()) << differing.size() << " files differ, the first " << differing.front();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("update hand-over, Linux: %.1f s from the game's start to the installed files\n", seconds);

    // The downloaded program was the release's setup, kept in the game's private temporary folder.
    const std::string downloaded = home.file("tmp") + "/vellmora-" + std::to_string(getuid()) + "/Vellmora-setup-update";
    EXPECT_EQ(readFileBytes(downloaded), setupBytes);
    EXPECT_EQ(requestsFor(*server, "/" + std::string(kHandOverSetupFile)), 1u);

    // The setup program ends on its done page (the application-menu entry is its last step);
    // closing its window ends it.
    for (int i = 0; i < 100 && !fs::exists(home.file("data") + "/applications/Vellmora.desktop"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(fs::exists(home.file("data") + "/applications/Vellmora.desktop"));
    WindowGeometry setupWindow;
    ASSERT_TRUE(findWindow(display.name, "^Vellmora Setup$", 30, setupWindow));
    const int setupProcess = windowProcess(display.name, setupWindow.id);
    ASSERT_GT(setupProcess, 0);
    kill(setupProcess, SIGTERM);
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        WindowGeometry still;
        closed = !findWindow(display.name, "^Vellmora Setup$", 0, still);
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(closed);
}

#endif

}  // namespace
