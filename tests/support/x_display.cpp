/*
 * Runs a virtual X server for one test and works its windows by launching xdotool through
 * runProgram. PrivateDisplay::start yields the display name that the other functions take, and
 * findWindow yields the window id that windowProcess takes. Each query or pointer action is a
 * short process of its own, so no X connection is held here.
 */
#include "tests/support/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {
const char* const kXvfb = "/usr/bin/Xvfb";
}

bool PrivateDisplay::start() {
    // Both ends close on exec; Xvfb gets its own copy of the write end as descriptor 9 and
    // writes the display number it chose there, then a line feed, once it accepts clients.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The copy made by dup2 does not carry the close-on-exec flag, so descriptor 9 survives into
    // Xvfb while both original ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
    std::vector<std::string> args{kXvfb, "-displayfd", "9", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int rc = posix_spawn(&child, kXvfb, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the read below: with this write end still open, the read would never see
    // end of file if Xvfb quit without writing a number.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // Set before the number is read, so the destructor also ends an Xvfb that started but reported
    // no display.
    pid = child;
    std::string number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    // The pipe closed before any digit came. Otherwise "99" and a line feed become ":99".
    if (number.empty()) return false;
    name = ":" + number;
    return true;
}

PrivateDisplay::~PrivateDisplay() {
    if (pid == 0) return;
    // SIGTERM rather than SIGKILL lets the server remove its socket and lock file.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

RunResult xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{kXdotool};
    argv.insert(argv.end(), args.begin(), args.end());
    // The DISPLAY entry replaces the inherited one. A run that takes over 20 seconds is killed and
    // gives exit code -1.
    return runProgram(argv, {"DISPLAY=" + display}, {}, 20);
}

// Tries at least once, even with seconds at 0, and looks at the deadline only between tries, so
// slow xdotool runs can make it last longer. The fields of window may have been changed even when
// it returns false.
bool findWindow(const std::string& display, const std::string& pattern, int seconds, WindowGeometry& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        const RunResult found = xdotool(display, {"search", "--onlyvisible", "--name", pattern});
        if (found.exitCode == 0 && !found.out.empty()) {
            // xdotool prints one id per line; the first match is taken.
            window.id = found.out.substr(0, found.out.find('\n'));
            const RunResult geometry = xdotool(display, {"getwindowgeometry", "--shell", window.id});
            std::map<std::string, int> g;
            std::istringstream lines(geometry.out);
            for (std::string line; std::getline(lines, line);) {
                const size_t eq = line.find('=');
                // Each line has the form NAME=number, so WIDTH=800 stores 800 under "WIDTH".
                if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
            }
            window.x = g["X"];
            window.y = g["Y"];
            window.width = g["WIDTH"];
            window.height = g["HEIGHT"];
            // A name missing from the output reads as 0 from the map, so a window that vanished
            // between the two calls fails here and the search goes on.
            if (geometry.exitCode == 0 && window.width > 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

int windowProcess(const std::string& display, const std::string& windowId) {
    const RunResult run = xdotool(display, {"getwindowpid", windowId});
    // atoi gives 0 for text that is not a number, the same answer as a failed run.
    return run.exitCode == 0 ? std::atoi(run.out.c_str()) : 0;
}

void clickAt(const std::string& display, int x, int y) {
    // Without a window argument the position counts from the screen's corner: a point 40 to the
    // right inside a window at x 100 is 140.
    xdotool(display, {"mousemove", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a frame sees the pointer there first
    xdotool(display, {"click", "1"});
}

}  // namespace testing_support
