// What the tests of the Windows programs under Wine share: running a program under Wine or its
// Linux counterpart, the region-by-region comparison of their screenshots, the fixture with the
// test run's Wine prefix and the Windows package, and the lock on the prefix user's install
// folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace wine_testing {

namespace fs = std::filesystem;
using testing_support::BmpImage;
using testing_support::RunResult;
using testing_support::TempDir;

struct Rect {
    int x, y, w, h;
};

inline std::string envText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The environment of a Windows program run under Wine: the prefix, and none of SDL's Linux
// driver choices (they would make the Windows SDL fail) nor the staging variables of the
// caller's own environment. `env` gets the additions, `unset` the names to drop.
inline void wineEnvironment(std::vector<std::string>& env, const std::string& prefix, std::vector<std::string>& unset) {
    env.push_back("WINEPREFIX=" + prefix);
    env.push_back("WINEDEBUG=-all");
    unset = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"};
    for (const char* name : {"ZR_DEMO", "ZR_STATE", "ZR_SHOT", "ZR_FRAMES", "ZR_SETTINGS", "ZR_LANG", "ZR_SETUP_PAGE"}) {
        bool given = false;
        for (const std::string& e : env) given = given || e.rfind(std::string(name) + "=", 0) == 0;
        if (!given) unset.push_back(name);
    }
}

// Runs a Windows program under Wine.
inline RunResult runWine(const std::string& program, std::vector<std::string> env, const std::string& prefix,
                         int timeoutSeconds = 120) {
    std::vector<std::string> unset;
    wineEnvironment(env, prefix, unset);
    return testing_support::runProgram({VELLMORA_WINE, program}, env, unset, timeoutSeconds);
}

inline RunResult runLinux(const std::string& program, const TempDir& home, std::vector<std::string> env) {
    env.push_back("HOME=" + home.path());
    env.push_back("XDG_DATA_HOME=" + home.file("data"));
    env.push_back("XDG_CONFIG_HOME=" + home.file("config"));
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<std::string> unset;
    for (const char* name : {"ZR_DEMO", "ZR_STATE", "ZR_FRAMES", "ZR_SETTINGS", "ZR_LANG", "ZR_SETUP_PAGE"}) {
        bool given = false;
        for (const std::string& e : env) given = given || e.rfind(std::string(name) + "=", 0) == 0;
        if (!given) unset.push_back(name);
    }
    return testing_support::runProgram({program}, env, unset, 120);
}

inline bool closeColour(const unsigned char* p, const unsigned char* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 48;
}

// The share of the region's pixels in `a` that have no close colour in `b` within one pixel
// of the same place, taken both ways: a glyph edge that falls one pixel over (the Linux SDL_ttf
// shapes with HarfBuzz, the Windows one does not) counts as a match, a missing or recoloured
// element does not.
inline double differingShare(const BmpImage& a, const BmpImage& b, const Rect& r) {
    auto oneWay = [&r](const BmpImage& from, const BmpImage& to) {
        long misses = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int u = std::clamp(x + dx, 0, to.width - 1), v = std::clamp(y + dy, 0, to.height - 1);
                        found = closeColour(from.at(x, y), to.at(u, v));
                    }
                }
                misses += found ? 0 : 1;
            }
        }
        return static_cast<double>(misses) / (static_cast<double>(r.w) * r.h);
    };
    return std::max(oneWay(a, b), oneWay(b, a));
}

// Same-looking regions stay far below this; a missing, moved or recoloured element is far above.
constexpr double kMaxDifferingShare = 0.02;

// The frame at which a staged install of the Windows setup shows its done page: its frames go on
// while each shortcut command runs (Wine's stub PowerShell, which starts in well under a second
// while the wizard draws some 300 frames a second), so this leaves it several seconds.
constexpr const char* kDoneFrame = "1200";

struct WinePrograms : ::testing::Test {
    std::string prefix = envText("WINEPREFIX");
    std::string package = VELLMORA_WINDOWS_PACKAGE;
    TempDir dir;

    void SetUp() override {
        ASSERT_FALSE(prefix.empty()) << "WINEPREFIX must name a prepared Wine prefix (scripts/test.sh makes one)";
        ASSERT_TRUE(fs::is_directory(prefix + "/drive_c")) << prefix;
        ASSERT_TRUE(fs::exists(package + "/Vellmora.exe")) << "run scripts/build-windows.sh first";
    }

    BmpImage shootWindows(const std::string& program, std::vector<std::string> env, const std::string& name) {
        const std::string shot = dir.file(name + "-windows.bmp");
        env.push_back("ZR_SHOT=" + shot);
        const RunResult run = runWine(program, env, prefix);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return testing_support::readBmp(shot);
    }
    BmpImage shootLinux(const std::string& program, std::vector<std::string> env, const std::string& name) {
        const std::string shot = dir.file(name + "-linux.bmp");
        env.push_back("ZR_SHOT=" + shot);
        TempDir home;
        const RunResult run = runLinux(program, home, env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return testing_support::readBmp(shot);
    }
};

// The prefix user's folder (drive_c/users/<user>).
inline std::string prefixUserFolder(const std::string& prefix) {
    std::string user = envText("USER");
    if (user.empty()) user = "root";
    return prefix + "/drive_c/users/" + user;
}

// The setup program installs into the prefix user's AppData/Local/Programs/Vellmora whatever
// the test: the tests that install there take turns through this lock on a file of the prefix.
struct InstallFolderLock {
    int fd = -1;
    explicit InstallFolderLock(const std::string& prefix) {
        fd = open((prefix + "/vellmora-install-folder.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~InstallFolderLock() {
        if (fd >= 0) close(fd);
    }
    InstallFolderLock(const InstallFolderLock&) = delete;
    InstallFolderLock& operator=(const InstallFolderLock&) = delete;
};

}  // namespace wine_testing
