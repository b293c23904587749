// End to end on the X display: the game runs the paused demo city and xdotool plays it. A street
// dragged across the map and saved with F5: the saved files before and after the drag show the
// new street cells and exactly their price taken from the money. And the pause menu's Save game
// clicked and left at once, then F5 under the menu: both save.
#include "city/city.h"
#include "game/app.h"
#include "game/gameplay.h"
#include "game/tools.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

#ifdef VELLMORA_GAME_EXE

using testing_support::RunResult;
using testing_support::TempDir;

using testing_support::kXdotool;
// A display of this test's own: the other GL tests' windows, which share the test run's
// display, can neither take the keyboard focus nor lie over the game under the pointer.
using testing_support::PrivateDisplay;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string displayName;  // the private display every program of the test uses

RunResult xdotool(const std::vector<std::string>& args) { return testing_support::xdotool(displayName, args); }

// The game, running in the background with its own home folders.
struct RunningGame {
    pid_t pid = 0;
    TempDir home;
    std::string errPath = home.file("stderr");
    std::string savePath = home.file("data/Vellmora/Vellmora/savegame.zrw");

    bool start() {
        std::vector<std::string> env;
        const char* drop[] = {"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER",
                              "ZR_DEMO", "ZR_SHOT", "ZR_FRAMES", "ZR_STATE", "ZR_SETTINGS"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool keep = true;
            for (const char* d : drop) keep = keep && name != d;
            if (keep) env.push_back(entry);
        }
        for (const std::string& add : {"DISPLAY=" + displayName, "HOME=" + home.path(), "XDG_DATA_HOME=" + home.file("data"),
                                       "XDG_CONFIG_HOME=" + home.file("config"), std::string("SDL_VIDEODRIVER=x11"),
                                       std::string("SDL_AUDIODRIVER=dummy"), std::string("ZR_DEMO=1")})
            env.push_back(add);
        std::vector<char*> envp, argv;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exe = VELLMORA_GAME_EXE;
        argv.push_back(exe.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    // Asks the game to end as closing its window would (SDL turns SIGTERM into a quit event) and
    // returns its exit code; -1 when it had to be killed.
    int stop() {
        if (pid == 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pause(20);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
        return -1;
    }
    ~RunningGame() { stop(); }

    // Saves with F5 and returns the file's bytes once it appears.
    std::vector<unsigned char> saveWithF5() {
        std::filesystem::remove(savePath);
        xdotool({"key", "F5"});
        for (int i = 0; i < 500 && !std::filesystem::exists(savePath); ++i) pause(20);
        pause(100);
        return testing_support::readFileBytes(savePath);
    }
};

// Waits for the game's window, gives it the keyboard focus and lets the demo city's first
// frames run; `geometry` gets the window's X, Y, WIDTH and HEIGHT.
bool focusGameWindow(std::map<std::string, int>& geometry) {
    const RunResult found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Vellmora$"});
    if (found.exitCode != 0) return false;
    const std::string window = found.out.substr(0, found.out.find('\n'));
    const RunResult shell = xdotool({"getwindowgeometry", "--shell", window});
    if (shell.exitCode != 0) return false;
    std::istringstream lines(shell.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    if (geometry["WIDTH"] <= 0 || geometry["HEIGHT"] <= 0) return false;
    xdotool({"windowfocus", "--sync", window});
    pause(1500);  // the demo city is built and its first frames drawn
    return true;
}

bool loadCity(City& city, const std::vector<unsigned char>& bytes, const TempDir& dir, const char* name) {
    const std::string path = dir.file(name);
    return !bytes.empty() && testing_support::writeFileBytes(path, bytes) && city.load(path);
}

// The game on a display of its own, its window found and focused; g holds its geometry.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kXdotool)) << "xdotool is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(display.start()) << "Xvfb did not start";
        displayName = display.name;
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(focusGameWindow(g));
    }
    PrivateDisplay display;
    RunningGame game;
    std::map<std::string, int> g;
};

TEST_F(EndToEnd, StreetDraggedWithTheMouseIsSavedWithItsPrice) {

    const std::vector<unsigned char> before = game.saveWithF5();
    ASSERT_FALSE(before.empty()) << testing_support::readFileBytes(game.errPath).size();

    // Where cells lie on the screen: the same city under the demo's camera, projected as the
    // game projects it, and checked with the game's own picking.
    TempDir dir;
    App view;
    ASSERT_TRUE(loadCity(view.city, before, dir, "view.zrw"));
    view.screen = Screen::game;
    view.camera = Camera{kDemoTarget, kDemoTarget, kDemoYaw, kDemoPitch, kDemoDistance};
    InputState frame;
    frame.width = g["WIDTH"];
    frame.height = g["HEIGHT"];
    const Mat4 viewProj = view.buildFrameView(frame, 0.0f).viewProj;
    const auto screenOf = [&](double cx, double cy, float& px, float& py) {
        const float wx = static_cast<float>(cx * 8.0 + 4.0), wz = static_cast<float>(cy * 8.0 + 4.0);
        const Vec3 ndc = Mat4::transformPoint(viewProj, Vec3{wx, view.city.terrainHeightAt(wx, wz), wz});
        px = (ndc.x + 1.0f) / 2.0f * static_cast<float>(frame.width);
        py = (1.0f - ndc.y) / 2.0f * static_cast<float>(frame.height);
    };
    // A street along column 38, west of the demo's zones, from row 43 to row 53: flat open land.
    const int column = 38, firstRow = 43, lastRow = 53;
    for (int y = firstRow; y <= lastRow; ++y) {
        ASSERT_TRUE(view.city.canBuildRoad(column, y, RoadKind::street)) << y;
        float px = 0, py = 0;
        screenOf(column, y, px, py);
        frame.pointerX = px;
        frame.pointerY = py;
        int32_t pickedX = -1, pickedY = -1;
        ASSERT_TRUE(view.pickCell(frame, pickedX, pickedY));
        ASSERT_EQ(pickedX, column);
        ASSERT_EQ(pickedY, y);
    }
    const auto moveTo = [&](double row) {
        float px = 0, py = 0;
        screenOf(column, row, px, py);
        xdotool({"mousemove", std::to_string(g["X"] + static_cast<int>(px)), std::to_string(g["Y"] + static_cast<int>(py))});
    };

    // The street tool by its hotkey, then the drag in a few moves, with pauses that spread it
    // over many frames as a player's drag is, even on a loaded machine.
    xdotool({"key", "r"});
    pause(300);
    moveTo(firstRow);
    pause(300);
    xdotool({"mousedown", "1"});
    pause(500);
    for (int i = 1; i <= 5; ++i) {
        moveTo(firstRow + (lastRow - firstRow) * i / 5.0);
        pause(300);
    }
    // The moves are seen while the button is still held; then it comes up on the last cell.
    pause(1000);
    xdotool({"mouseup", "1"});
    pause(300);
    const std::vector<unsigned char> after = game.saveWithF5();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(game.stop(), 0);

    City a, b;
    ASSERT_TRUE(loadCity(a, before, dir, "before.zrw"));
    ASSERT_TRUE(loadCity(b, after, dir, "after.zrw"));
    EXPECT_EQ(a.step, b.step) << "the demo city is paused";
    std::vector<std::pair<int, int>> laid;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const Cell& ca = a.cells[static_cast<size_t>(y) * 96 + x];
            const Cell& cb = b.cells[static_cast<size_t>(y) * 96 + x];
            if (ca.road == cb.road) continue;
            EXPECT_EQ(ca.road, RoadKind::none) << x << "," << y;
            EXPECT_EQ(cb.road, RoadKind::street) << x << "," << y;
            EXPECT_EQ(cb.zone, Zone::none);
            laid.emplace_back(x, y);
        }
    }
    std::vector<std::pair<int, int>> wanted;
    for (int y = firstRow; y <= lastRow; ++y) wanted.emplace_back(column, y);
    EXPECT_EQ(laid, wanted);
    EXPECT_EQ(b.money, a.money - static_cast<double>(kStreetCost) * static_cast<double>(laid.size()));
    EXPECT_EQ(b.buildings.size(), a.buildings.size());
}

// The pause menu's Save game clicked with the pointer moved away at once, in one burst of X
// events that usually reaches the game within one frame: the click is the button's. Then F5,
// which the same button names, saves under the menu too.
TEST_F(EndToEnd, PauseMenuSaveClickedAndLeftAtOnceAndF5UnderTheMenuBothSave) {

    xdotool({"key", "Escape"});
    pause(500);
    // Save game, the menu's second button: its centre lies 20 UI units above the middle.
    const float s = std::min(std::max(static_cast<float>(g["HEIGHT"]) / 720.0f, 0.75f), 2.0f);
    const int x = g["X"] + g["WIDTH"] / 2;
    const int y = g["Y"] + static_cast<int>(static_cast<float>(g["HEIGHT"]) / 2.0f - 20.0f * s);
    std::filesystem::remove(game.savePath);
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1", "mousemove", std::to_string(x),
             std::to_string(g["Y"] + g["HEIGHT"] - 40)});
    for (int i = 0; i < 250 && !std::filesystem::exists(game.savePath); ++i) pause(20);
    EXPECT_TRUE(std::filesystem::exists(game.savePath)) << "the click was lost";

    EXPECT_FALSE(game.saveWithF5().empty()) << "F5 under the pause menu saved nothing";
    EXPECT_EQ(game.stop(), 0);
}

#endif

}  // namespace
