/*
 * Gives tests temporary folders, whole-file reads and writes, BMP decoding and child processes. A
 * BackgroundProgram sends its child's output to files in its own temporary folder, so the output
 * can be read while the child runs and after it ends, until the object goes away. Its pid is the
 * shared state: nonzero means a child still to be collected, and wait and stop reset it to 0 once
 * they have done so. runProgram chains start, wait and, on a time-out, stop. runInChildren forks
 * the test process instead, so its tasks work on a copy of the test's memory.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vellmora-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    dir = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<unsigned char> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {
// Reads four bytes, lowest first: 36 00 00 00 (hex) gives 54. The caller makes sure that at + 3 is
// inside b. The top byte is cast first because shifting it by 24 as a signed int could overflow.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
}  // namespace

BmpImage readBmp(const std::string& path) {
    BmpImage img;
    std::vector<unsigned char> b = readFileBytes(path);
    // The file header (14 bytes) and the info header (40) must be there, which covers each fixed
    // offset read below. Every early return leaves width and height at 0, so ok() is false.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return img;
    const uint32_t offset = le32(b, 10);
    const int32_t w = static_cast<int32_t>(le32(b, 18));
    const int32_t hRaw = static_cast<int32_t>(le32(b, 22));
    const uint16_t bpp = static_cast<uint16_t>(b[28] | (b[29] << 8));
    if (w <= 0 || hRaw == 0 || bpp != 24) return img;
    // A positive height means that the bottom row is stored first, a negative one that the top row
    // is.
    const bool bottomUp = hRaw > 0;
    const int h = bottomUp ? hRaw : -hRaw;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t pitch = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // Checked before the size is set, so a truncated file does not pass ok() and the row pointers
    // below stay inside b.
    if (offset + pitch * h > b.size()) return img;
    img.width = w;
    img.height = h;
    img.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const int srcRow = bottomUp ? h - 1 - y : y;
        const unsigned char* src = &b[offset + pitch * srcRow];
        unsigned char* dst = &img.rgb[static_cast<size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) {  // BMP stores blue, green, red
            dst[x * 3 + 0] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    return img;
}

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

BackgroundProgram::~BackgroundProgram() { stop(); }

bool BackgroundProgram::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::vector<std::string>& unsetNames) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unsetNames) drop = drop || u == name;
        // An inherited variable that env also sets is dropped, so the child sees the name once,
        // with the new value.
        for (const std::string& add : env) drop = drop || add.substr(0, add.find('=')) == name;
        if (!drop) envStrings.push_back(entry);
    }
    // Added after the filter, so a name in both env and unsetNames is still set.
    for (const std::string& add : env) envStrings.push_back(add);
    // Both arrays point into envStrings and argCopy, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> envp, args;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int rc = posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    pid = child;
    return true;
}

int BackgroundProgram::wait(int timeoutSeconds) {
    // Nothing is left to collect, so a repeated call gives the remembered status.
    if (pid == 0) return exitCode;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs. Looking before the deadline test means that even
        // a time-out of 0 notices a child that has ended.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = 0;
    // Exit statuses are 0 to 255 and signals give 128 and up (SIGKILL, 9, gives 137), so -1 is
    // left to mean "still running".
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode;
}

void BackgroundProgram::stop() {
    if (pid == 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    // Can block without a time limit because SIGKILL cannot be caught or ignored. exitCode is not
    // updated here.
    waitpid(pid, &status, 0);
    pid = 0;
}

std::string BackgroundProgram::out() const { return slurp(capture.file("stdout")); }
std::string BackgroundProgram::err() const { return slurp(capture.file("stderr")); }

RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::vector<std::string>& unsetNames, int timeoutSeconds) {
    RunResult result;
    BackgroundProgram program;
    if (!program.start(argv, env, unsetNames)) return result;
    result.exitCode = program.wait(timeoutSeconds);
    // Stopped before its output is read, so the program itself can add nothing more to the files.
    if (result.exitCode == -1) program.stop();
    result.out = program.out();
    result.err = program.err() + (result.exitCode == -1 ? "\n[killed after time-out]" : "");
    return result;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec a missing or unreadable folder ends the loop instead of throwing.
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int> runInChildren(const std::vector<std::function<bool()>>& tasks, int timeoutSeconds) {
    std::vector<int> outcomes(tasks.size(), -1);
    std::vector<pid_t> children(tasks.size(), -1);
    std::fflush(nullptr);  // nothing buffered is written twice
    for (size_t i = 0; i < tasks.size(); ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // Nothing may unwind into the test runner of the copy; no exit handlers either:
            // they belong to the parent.
            bool ok = false;
            try {
                ok = tasks[i]();
            } catch (...) {
            }
            // _exit does not flush stdio either, so buffered text a task printed is lost unless
            // the task flushes it.
            _exit(ok ? 0 : 1);
        }
        // A failed fork stores -1 here; the loop below skips it and its outcome stays -1.
        children[i] = child;
    }
    // One deadline for all the children, counted from the last fork, so the whole wait does not
    // grow with the number of tasks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (children[i] < 0) continue;
        int status = 0;
        for (;;) {
            // Children are collected in task order. One that ended earlier keeps its status until
            // its turn, and since this comes before the deadline test, it is still reported
            // correctly after a slow neighbour used up the time.
            if (waitpid(children[i], &status, WNOHANG) == children[i]) {
                outcomes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(children[i], SIGKILL);
                // Collects the killed child; its outcome stays -1 rather than 137.
                waitpid(children[i], &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return outcomes;
}

}  // namespace testing_support
