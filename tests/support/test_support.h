// Small helpers shared by the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh, empty folder below $TMPDIR (or /tmp), removed with everything in it when the
// object goes away. path() ends without a separator.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

std::vector<unsigned char> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A 24-bit BMP as SDL writes it, decoded into top-down RGB rows.
struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3, row 0 at the top
    bool ok() const { return width > 0 && height > 0; }
    // Red, green, blue of pixel (x, y), y counted from the top.
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
BmpImage readBmp(const std::string& path);

// Result of running a program: exit status (-1 when it could not be run) and its output.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// A program running in the background with its standard output and error in files; killed
// when the object goes away while it still runs.
struct BackgroundProgram {
    BackgroundProgram() = default;
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    // Starts argv (argv[0] a path) with the test's environment plus `env` entries ("NAME=value"),
    // minus the variables named in unsetNames.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::vector<std::string>& unsetNames);
    // Waits up to timeoutSeconds for it to end: its exit status (128 + signal when a signal
    // ended it), or -1 when it still runs.
    int wait(int timeoutSeconds);
    void stop();  // kills it (SIGKILL) and collects it
    std::string out() const;
    std::string err() const;

    int pid = 0;  // 0 once it has ended or was never started
    int exitCode = -1;
    TempDir capture;
};

// Runs argv (argv[0] a path) with the test's environment plus `env` entries ("NAME=value"),
// minus the variables named in unsetNames, killed after timeoutSeconds.
RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::vector<std::string>& unsetNames, int timeoutSeconds);

// Names of the entries of a folder, sorted; empty when it cannot be listed.
std::vector<std::string> folderEntries(const std::string& path);

// Runs every task at the same time, each in a child process of its own (a fork of the test
// program), and waits for all of them; a child still running after timeoutSeconds is killed.
// Gives each task's outcome in order: 0 when it returned true, 1 when it returned false or
// threw, 128 + the signal that ended it, or -1 when it could not be started or was killed at
// the time-out.
// A task reports through its result only: the test's own checks do not reach the parent.
std::vector<int> runInChildren(const std::vector<std::function<bool()>>& tasks, int timeoutSeconds);

}  // namespace testing_support
