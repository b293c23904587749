// An X display of a test's own, and the pointer driven on it with xdotool, for tests that click
// a program's window: no window of another test on the shared display can lie over it or take
// the pointer's events.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace testing_support {

constexpr const char* kXdotool = "/usr/bin/xdotool";

struct PrivateDisplay {
    int pid = 0;
    std::string name;  // ":N", once started

    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // Starts Xvfb (1920 x 1080) on a display number it picks itself; true once it accepts clients.
    bool start();
    ~PrivateDisplay();
};

RunResult xdotool(const std::string& display, const std::vector<std::string>& args);

// The place and size of a visible window whose name matches `pattern` (a regular expression).
struct WindowGeometry {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};
// Waits up to `seconds` for such a window; false when none appeared.
bool findWindow(const std::string& display, const std::string& pattern, int seconds, WindowGeometry& window);
// The process id the window's program gave it (_NET_WM_PID); 0 when it gave none.
int windowProcess(const std::string& display, const std::string& windowId);
// A left click at (x, y) of the screen.
void clickAt(const std::string& display, int x, int y);

}  // namespace testing_support
