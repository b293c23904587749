// The update hand-over driven end to end, shared by the Linux test and the one under Wine: a
// newer release served on the port the test game was built for, the game's launcher, title and
// pause menu clicked on the test's own X display, the setup program's window and the installed
// files awaited, and the launcher's update line read from a screenshot.
#pragma once

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sha256.h"
#include "tests/launcher/test_http_server.h"
#include "tests/support/test_support.h"
#include "tests/support/x_display.h"

namespace testing_support {

constexpr const char* kHandOverSetupFile = "Vellmora-setup-0.3";
constexpr const char* kSetupWindowName = "^Vellmora Setup$";

// "manifest.json" of a release dated after the build, naming `setup`'s bytes.
inline HttpAnswer newerManifest(const std::string& setup) {
    HttpAnswer a;
    a.body = std::string("{\"version\": \"0.3\", \"date\": \"2026-12-24\", \"sha256\": \"") + sha256OfString(setup) +
             "\", \"file\": \"" + kHandOverSetupFile + "\"}";
    return a;
}

// Serves `setup` as the release: its manifest and the file. With `release`, the file comes
// slowly (64 KiB at once, then 4 KiB every 50 ms, well above the download's low-speed limit)
// until the flag is set, then all the rest at once.
inline void serveSetup(TestHttpServer& server, const std::string& setup,
                       std::shared_ptr<std::atomic<bool>> release = nullptr) {
    server.answer("/manifest.json", newerManifest(setup));
    HttpAnswer file;
    file.body = setup;
    if (release) {
        file.stallAfter = 65536;
        file.dripMs = 50;
        file.dripBytes = 4096;
        file.release = std::move(release);
    }
    server.answer(std::string("/") + kHandOverSetupFile, file);
}

// The server on the fixed port, serving the manifest and the setup program. Another run of this
// test on the machine may hold the port for a while: wait for it.
inline std::unique_ptr<TestHttpServer> serveRelease(int port, const std::string& setup, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        auto server = std::make_unique<TestHttpServer>(port);
        if (server->ok()) {
            serveSetup(*server, setup);
            return server;
        }
        if (std::chrono::steady_clock::now() > deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

inline size_t requestsFor(TestHttpServer& server, const std::string& path) {
    size_t count = 0;
    for (const std::string& r : server.requests()) count += r.rfind("GET " + path + " ", 0) == 0 ? 1 : 0;
    return count;
}

inline size_t setupRequests(TestHttpServer& server) { return requestsFor(server, std::string("/") + kHandOverSetupFile); }

// The game's own scale for its window: drawable height / 720, kept within 0.75 and 2.0.
inline float gameScale(const WindowGeometry& game) {
    return std::min(std::max(static_cast<float>(game.height) / 720.0f, 0.75f), 2.0f);
}

// Clicks the centre of a button of the launcher's main page (row 0 Update, 1 Open game, ...).
inline void clickLauncherButton(const std::string& display, const WindowGeometry& game, int row) {
    const float s = gameScale(game);
    const float panelTop = static_cast<float>(game.height) / 2.0f - 310.0f * s;
    clickAt(display, game.x + game.width / 2,
            game.y + static_cast<int>(panelTop + 300.0f * s + 53.0f * s * static_cast<float>(row) + 22.0f * s));
}

// Clicks the launcher's Update button once this start of the game has checked the manifest (the
// server has had more than `manifestsBefore` requests for it), again every two seconds until
// the setup program is asked for more than `setupsBefore` times (a click while the check still
// runs meets a disabled button). True once it was. A game whose check found no update to offer
// only checks again at each click: it never asks for the setup program.
inline bool clickUpdateUntilDownloaded(const std::string& display, const WindowGeometry& game, TestHttpServer& server,
                                       int seconds, size_t manifestsBefore = 0, size_t setupsBefore = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (setupRequests(server) > setupsBefore) return true;
        if (requestsFor(server, "/manifest.json") > manifestsBefore) clickLauncherButton(display, game, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    return setupRequests(server) > setupsBefore;
}

// From the launcher into a new city: Open game, then the title's New city.
inline void openNewCity(const std::string& display, const WindowGeometry& game) {
    clickLauncherButton(display, game, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const float s = gameScale(game);
    clickAt(display, game.x + game.width / 2,
            game.y + static_cast<int>(0.52f * static_cast<float>(game.height) + 24.0f * s));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
}

inline double wallClockNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Out of the city to the title, as a player does: the top bar's Menu button opens the pause
// menu, then its last button, Quit to title. The wall-clock time just before that press.
inline double quitCityToTitle(const std::string& display, const WindowGeometry& game) {
    const float s = gameScale(game);
    clickAt(display, game.x + static_cast<int>(52.0f * s), game.y + static_cast<int>(22.0f * s));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const float panelTop = static_cast<float>(game.height) / 2.0f - 180.0f * s;
    xdotool(display, {"mousemove", std::to_string(game.x + game.width / 2),
                      std::to_string(game.y + static_cast<int>(panelTop + 84.0f * s + 4 * 54.0f * s + 22.0f * s))});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double pressed = wallClockNow();
    xdotool(display, {"click", "1"});
    return pressed;
}

// The setup wizard's Cancel button (the wizard's own layout at its window's scale).
inline void clickSetupCancel(const std::string& display, const WindowGeometry& setup) {
    const float s = std::min(std::max(static_cast<float>(setup.height) / 600.0f, 0.75f), 2.0f);
    const float x = static_cast<float>(setup.width) - 2.0f * 140.0f * s - 40.0f * s + 70.0f * s;
    const float y = static_cast<float>(setup.height) - 62.0f * s + 21.0f * s;
    clickAt(display, setup.x + static_cast<int>(x), setup.y + static_cast<int>(y));
}

// Waits until no window matches `pattern` any more.
inline bool waitForNoWindow(const std::string& display, const std::string& pattern, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        WindowGeometry still;
        if (!findWindow(display, pattern, 0, still)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Waits for a file to exist.
inline bool waitForFile(const std::string& path, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits until every file of `names` in `installed` has the bytes of the same file in
// `expected`; the names that still differ when the time is up.
inline std::vector<std::string> waitForInstall(const std::string& installed, const std::string& expected,
                                               const std::vector<std::string>& names, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> differing;
    do {
        differing.clear();
        for (const std::string& name : names) {
            const std::string path = installed + "/" + name;
            if (!std::filesystem::exists(path) || readFileBytes(path) != readFileBytes(expected + "/" + name)) {
                differing.push_back(name);
            }
        }
        if (differing.empty()) return differing;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return differing;
}

// The setup program with one byte of its carried files flipped, halfway through them (the
// program comes first, then the files, then a small index): the game verifies it against a
// manifest that names these very bytes, and the setup finds the damage and installs nothing.
inline std::string damagedCarriedSet(const std::string& setup, size_t programSize) {
    std::string damaged = setup;
    damaged[programSize + (damaged.size() - programSize) / 2] ^= 0x01;
    return damaged;
}

// When a process started, in seconds since 1970 (to the kernel's clock tick), from /proc; 0 when
// it cannot be told.
inline double processStartTime(int pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');  // the name in parentheses may hold spaces
    if (close == std::string::npos || close + 2 > stat.size()) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int k = 3; k <= 22; ++k) {
        if (!(fields >> field)) return 0;
    }
    // Field 22 counts clock ticks since boot; the wall clock of that moment is now less the
    // time since.
    timespec boot{}, wall{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_REALTIME, &wall);
    const double sinceBoot = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
    const double now = static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9;
    return now - (sinceBoot - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

// When a file was last written, in seconds since 1970; 0 when it cannot be told.
inline double fileWriteTime(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

// What the launcher's update line says in a screenshot of a 1600 x 900 game, told by its
// colour: each state has its own (the latest version green, an update to get gold, a failure
// red). The line lies in the main page's panel at (450, 335), 700 x 75.
enum class UpdateLineColour { none, good, accent, bad, text };

inline void PrintTo(UpdateLineColour colour, std::ostream* out) {
    const char* const names[] = {"no line", "green (the latest version)", "gold (an update to get)",
                                 "red (a failure)", "plain text"};
    *out << names[static_cast<int>(colour)];
}

inline UpdateLineColour updateLineColour(const BmpImage& shot) {
    struct Colour {
        UpdateLineColour kind;
        int r, g, b;
    };
    const Colour colours[] = {{UpdateLineColour::good, 115, 219, 133},
                              {UpdateLineColour::accent, 242, 199, 92},
                              {UpdateLineColour::bad, 242, 115, 102},
                              {UpdateLineColour::text, 245, 235, 209}};
    UpdateLineColour best = UpdateLineColour::none;
    int bestCount = 20;  // fewer pixels than this are no line of text
    if (shot.width < 1150 || shot.height < 410) return best;
    for (const Colour& c : colours) {
        int count = 0;
        for (int y = 335; y < 410; ++y) {
            for (int x = 450; x < 1150; ++x) {
                const unsigned char* p = shot.at(x, y);
                count += std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) <= 30 ? 1 : 0;
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = c.kind;
        }
    }
    return best;
}

}  // namespace testing_support
