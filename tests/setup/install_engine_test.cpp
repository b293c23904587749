// The install engine against temp folders: the source check, folder creation, the sliced copy
// with its progress, copy failures, the shortcut files and the game start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/localisation.h"
#include "platform/shortcut.h"
#include "platform/files.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/setup/setup_test_support.h"

namespace fs = std::filesystem;
using namespace setup_testing;

namespace {

constexpr uint64_t MiB = 1048576;

// Runs `scenario` in a child process with a mount namespace of its own, in which a fresh tmpfs of
// `kib` KiB is mounted at `folder`: the small file system ends with the child, whatever happens
// in it, and nothing outside the child ever sees it. Returns the scenario's report. Where the
// namespace or the mount cannot be made, or the scenario's report starts with "skip: ", `skip`
// gets the reason instead.
std::string inPrivateTmpfs(const std::string& folder, int kib, const std::function<std::string()>& scenario,
                           std::string& skip) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        skip = "no pipe";
        return std::string();
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const auto finish = [&](int code, const std::string& text) {
            size_t sent = 0;
            while (sent < text.size()) {
                const ssize_t n = write(fds[1], text.data() + sent, text.size() - sent);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            _exit(code);
        };
        const auto writeProc = [](const char* path, const std::string& text) {
            const int fd = open(path, O_WRONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            close(fd);
            return ok;
        };
        if (unshare(CLONE_NEWNS) != 0) {
            // Without the right to mount, a user namespace of this process's own may grant it.
            const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProc("/proc/self/setgroups", "deny") ||
                !writeProc("/proc/self/uid_map", uid + " " + uid + " 1") ||
                !writeProc("/proc/self/gid_map", gid + " " + gid + " 1")) {
                finish(77, std::string("no mount namespace of its own: ") + std::strerror(errno));
            }
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            finish(77, std::string("mounts cannot be made private: ") + std::strerror(errno));
        }
        const std::string options = "size=" + std::to_string(kib) + "k";
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            finish(77, std::string("no tmpfs can be mounted: ") + std::strerror(errno));
        }
        const std::string report = scenario();
        umount2(folder.c_str(), MNT_DETACH);
        finish(report.compare(0, 6, "skip: ") == 0 ? 77 : 0, report);
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        report.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        skip = "no child process";
        return std::string();
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        skip = "a small file system cannot be made here (" + report + ")";
        return std::string();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally: " + report;
    return report;
}

struct InstallEngine : ::testing::Test {
    PrivateHome home;
    InstallState state;
    std::string source;
    std::string target;

    void SetUp() override {
        setCurrentLanguage(0);
        source = home.root.file("setup folder");
        target = home.root.file("games/nested/Vellmora");
        fs::create_directories(source);
        state.sourceDir = source + "/";
        state.installDir = target;
        state.desktopShortcut = false;
        state.startMenuShortcut = false;
    }

    // Every file of the set with the given sizes (missing sizes: zero bytes).
    void makeSourceFiles(const std::vector<size_t>& sizes) {
        for (size_t i = 0; i < kSetupFileCount; ++i) {
            writePatternFile(source + "/" + setupFileNames[i], i < sizes.size() ? sizes[i] : 0);
        }
    }

    void scanAndStart() {
        std::string missing;
        ASSERT_TRUE(scanSourceFiles(state, missing)) << missing;
        startInstall(state);
        ASSERT_EQ(state.page, SetupPage::installing) << state.errorMessage;
    }

    // A test that fails while a shortcut command runs leaves no process behind.
    void TearDown() override { stopShortcutJob(state.shortcutJob); }

    // One frame of install work, as the wizard's loop does it.
    void frame() { runInstallWork(state); }

    void expectCopiedExactly(size_t index) {
        const std::string name = setupFileNames[index];
        EXPECT_EQ(readFile(target + "/" + name), readFile(source + "/" + name)) << name;
    }
};

TEST(InstallStrings, JoinPathFormatStringAndQuotes) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"", "a.txt", "a.txt"},
        {"C:/Games/", "a.txt", "C:/Games/a.txt"},
        {"C:\\Games\\", "a.txt", "C:\\Games\\a.txt"},
        {"C:\\Games", "a.txt", "C:\\Games/a.txt"},
        {"/home/x", "Programs/Vellmora", "/home/x/Programs/Vellmora"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder;

    EXPECT_EQ(formatString("%s has %d", "box", 3), "box has 3");
    const std::string longText(2000, 'x');
    EXPECT_EQ(formatString("%s", longText.c_str()), std::string(1023, 'x'));
    EXPECT_EQ(formatString(tr(TextId::spaceNeeded), 1.25), "Space needed: about 1.2 MB");

    EXPECT_EQ(escapeSingleQuotes("O'Brien's ''"), "O''Brien''s ''''");
    EXPECT_EQ(escapeSingleQuotes("plain"), "plain");
}

TEST_F(InstallEngine, ScanMeasuresEveryFileInOrder) {
    makeSourceFiles({1000, 2, 0, 3});
    std::string missing;
    ASSERT_TRUE(scanSourceFiles(state, missing));
    ASSERT_EQ(state.files.size(), kSetupFileCount);
    EXPECT_EQ(state.files[0].name, gameProgramFileName());
    EXPECT_EQ(state.files[0].size, 1000u);
    EXPECT_EQ(state.files[2].size, 0u);
    EXPECT_EQ(state.totalBytes, 1005u);
    for (const SourceFile& f : state.files) EXPECT_EQ(f.status, FileCopyStatus::waiting);
}

TEST_F(InstallEngine, ScanStopsAtTheFirstMissingFileOrAFolderOfThatName) {
    makeSourceFiles({10, 10, 10, 10, 10, 10, 10, 10});
    size_t readme = 0;
    while (std::string(setupFileNames[readme]) != "README.txt") ++readme;
    fs::remove(source + "/README.txt");
    std::string missing;
    EXPECT_FALSE(scanSourceFiles(state, missing));
    EXPECT_EQ(missing, "README.txt");
    EXPECT_EQ(state.files.size(), readme);  // the entries found before it stay

    // A folder is not a file to install.
    fs::create_directory(source + "/README.txt");
    missing.clear();
    EXPECT_FALSE(scanSourceFiles(state, missing));
    EXPECT_EQ(missing, "README.txt");
}

TEST_F(InstallEngine, StartCreatesTheFolderWithItsParentsAndCountsShortcuts) {
    makeSourceFiles({100});
    state.desktopShortcut = true;
    state.startMenuShortcut = true;
    scanAndStart();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(state.installStarted);
    EXPECT_EQ(state.shortcutCount, 2);
    EXPECT_EQ(state.progressTotal, 100 + 2 * MiB);
    EXPECT_EQ(state.progressDone, 0u);

    // An existing folder is no error.
    startInstall(state);
    EXPECT_EQ(state.page, SetupPage::installing);
}

TEST_F(InstallEngine, AFolderThatCannotBeCreatedFailsWithTheSystemReason) {
    makeSourceFiles({});
    writeFile(home.root.file("plain file"), "x");
    state.installDir = home.root.file("plain file") + "/Vellmora";
    std::string missing;
    ASSERT_TRUE(scanSourceFiles(state, missing));
    startInstall(state);
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_TRUE(state.installStarted);
    // The system's own reason follows the folder.
    EXPECT_EQ(state.errorMessage,
              std::string("Could not create the folder:\n") + state.installDir + "\n\n" + std::strerror(ENOTDIR));
}

TEST_F(InstallEngine, TenMebibytesTakeFourFramesOfThreeThreeThreeAndOne) {
    makeSourceFiles({10 * MiB});
    scanAndStart();
    const uint64_t expected[] = {3 * MiB, 6 * MiB, 9 * MiB};
    for (const uint64_t done : expected) {
        frame();
        EXPECT_EQ(state.progressDone, done);
        EXPECT_EQ(state.fileIndex, 0u);
        EXPECT_EQ(state.files[0].status, FileCopyStatus::copying);
        EXPECT_EQ(state.files[1].status, FileCopyStatus::waiting);
    }
    frame();
    EXPECT_EQ(state.progressDone, 10 * MiB);
    EXPECT_EQ(state.fileIndex, kSetupFileCount);  // the empty files follow in the same frame
    for (const SourceFile& f : state.files) EXPECT_EQ(f.status, FileCopyStatus::done);
    EXPECT_EQ(state.page, SetupPage::done);  // no shortcuts chosen
    EXPECT_TRUE(state.shortcutsDone);
    for (size_t i = 0; i < kSetupFileCount; ++i) expectCopiedExactly(i);
    EXPECT_FALSE(state.source.is_open());
    EXPECT_FALSE(state.destination.is_open());
}

TEST_F(InstallEngine, AFileEndingExactlyWithTheBudgetClosesInTheNextFrame) {
    makeSourceFiles({3 * MiB, 5});
    scanAndStart();
    frame();
    EXPECT_EQ(state.progressDone, 3 * MiB);
    EXPECT_EQ(state.fileIndex, 0u);  // its end is only seen by the next, empty read
    EXPECT_TRUE(state.source.is_open());
    frame();
    EXPECT_EQ(state.fileIndex, kSetupFileCount);
    EXPECT_EQ(state.progressDone, 3 * MiB + 5);
    expectCopiedExactly(0);
    expectCopiedExactly(1);
}

TEST_F(InstallEngine, FilesThatEndWithBudgetLeftAreFollowedInTheSameFrame) {
    makeSourceFiles({MiB, MiB, MiB + 7, MiB});
    scanAndStart();
    frame();
    // 1 + 1 MiB done, the third file holds the last MiB of the budget.
    EXPECT_EQ(state.fileIndex, 2u);
    EXPECT_EQ(state.progressDone, 3 * MiB);
    EXPECT_EQ(state.files[2].status, FileCopyStatus::copying);
    frame();
    EXPECT_EQ(state.fileIndex, kSetupFileCount);
    for (size_t i = 0; i < kSetupFileCount; ++i) expectCopiedExactly(i);
}

TEST_F(InstallEngine, ZeroBytesAndTwoShortcutsGoZeroHalfWhole) {
    makeSourceFiles({});
    state.desktopShortcut = true;
    state.startMenuShortcut = true;
    scanAndStart();
    EXPECT_FLOAT_EQ(installFraction(state), 0.0f);
    frame();  // all files, then the desktop shortcut
    EXPECT_FLOAT_EQ(installFraction(state), 0.5f);
    EXPECT_EQ(state.page, SetupPage::installing);
    frame();  // the menu shortcut
    EXPECT_FLOAT_EQ(installFraction(state), 1.0f);
    EXPECT_EQ(state.page, SetupPage::installing);
    frame();  // nothing left: done
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_TRUE(state.shortcutsDone);
    EXPECT_TRUE(fs::exists(desktopShortcutPath()));
    EXPECT_TRUE(fs::exists(startMenuShortcutPath()));
}

TEST_F(InstallEngine, OneShortcutOptionMakesOnlyThatShortcut) {
    makeSourceFiles({});
    state.startMenuShortcut = true;
    scanAndStart();
    frame();
    frame();
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_FALSE(fs::exists(desktopShortcutPath()));
    EXPECT_TRUE(fs::exists(startMenuShortcutPath()));
    EXPECT_EQ(state.progressDone, MiB);
}

// The shortcut commands of these tests, in place of the platform's writer: one that hangs, and
// one that takes a moment and then writes the link.
void startHangingShortcut(ShortcutJob& job, const std::string& link, const std::string&, const std::string&,
                          const std::string&) {
    startShortcutCommand(job, "/bin/sleep", {"300"}, link);
}
void startSlowShortcut(ShortcutJob& job, const std::string& link, const std::string&, const std::string&,
                       const std::string&) {
    startShortcutCommand(job, "/bin/sh", {"-c", "sleep 0.3 && mkdir -p \"${0%/*}\" && : > \"$0\"", link}, link);
}

// Whether the process has gone (or is a zombie no one reaped).
bool processGone(int64_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Each shortcut command is waited for at most the time limit, frame by frame: the frames keep
// coming while it runs, one that runs past the limit is ended and counts as not made, and the
// install goes on to the next shortcut and to the done page with no process left behind.
TEST_F(InstallEngine, AHungShortcutCommandIsEndedAtTheLimitWhileTheFramesGoOn) {
    makeSourceFiles({});
    state.desktopShortcut = true;
    state.startMenuShortcut = true;
    state.startShortcut = startHangingShortcut;
    state.shortcutTimeLimitMs = 300;
    scanAndStart();
    const auto started = std::chrono::steady_clock::now();
    auto longestFrame = std::chrono::steady_clock::duration::zero();
    int frames = 0;
    std::vector<int64_t> commands;
    while (state.page == SetupPage::installing) {
        const auto before = std::chrono::steady_clock::now();
        frame();
        longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - before);
        if (state.shortcutJob.running && (commands.empty() || commands.back() != state.shortcutJob.command.id)) {
            commands.push_back(state.shortcutJob.command.id);
        }
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the install hangs";
    }
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_EQ(state.shortcutIndex, 2);
    EXPECT_EQ(state.shortcutsMade, 0);
    EXPECT_FLOAT_EQ(installFraction(state), 1.0f);
    EXPECT_GE(took, std::chrono::milliseconds(600));  // each command had its full time
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_GT(frames, 40);
    EXPECT_LT(longestFrame, std::chrono::milliseconds(200));  // no frame waited for a command
    ASSERT_EQ(commands.size(), 2u);
    for (const int64_t pid : commands) EXPECT_TRUE(processGone(pid)) << pid;
    EXPECT_FALSE(state.shortcutJob.running);
}

TEST_F(InstallEngine, AShortcutCommandThatEndsInTimeIsWaitedForAcrossFramesAndCounts) {
    makeSourceFiles({});
    state.desktopShortcut = true;
    state.startShortcut = startSlowShortcut;
    scanAndStart();
    frame();  // the files, then the command starts
    int waiting = 0;
    const auto started = std::chrono::steady_clock::now();
    while (state.page == SetupPage::installing) {
        if (state.shortcutJob.running) {
            ++waiting;
            EXPECT_EQ(state.shortcutIndex, 0);
            EXPECT_FLOAT_EQ(installFraction(state), 0.0f);  // the shortcut's share comes once it has ended
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame();
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    }
    EXPECT_GT(waiting, 10);
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_EQ(state.shortcutsMade, 1);
    EXPECT_TRUE(fs::exists(desktopShortcutPath()));
}

// The window closed during the copy: the partial copy goes, the files already in place and the
// earlier install's copy of the interrupted file stay.
TEST_F(InstallEngine, EndingTheProgramDuringTheCopyRemovesThePartialFile) {
    makeSourceFiles({100, 10 * MiB});
    fs::create_directories(target);
    const std::string interrupted = target + "/" + setupFileNames[1];
    writeFile(interrupted, "the earlier install's file");
    scanAndStart();
    frame();
    ASSERT_EQ(state.fileIndex, 1u);
    ASSERT_TRUE(fs::exists(interrupted + ".part"));
    abandonInstall(state);
    EXPECT_FALSE(fs::exists(interrupted + ".part"));
    EXPECT_FALSE(state.destination.is_open());
    EXPECT_FALSE(state.source.is_open());
    EXPECT_EQ(readFile(interrupted), "the earlier install's file");
    expectCopiedExactly(0);
    abandonInstall(state);  // twice is harmless

    // Cut off while a shortcut command runs: the command is ended.
    InstallState shortcuts;
    shortcuts.sourceDir = state.sourceDir;
    shortcuts.installDir = target;
    shortcuts.startMenuShortcut = false;
    shortcuts.startShortcut = startHangingShortcut;
    std::string missing;
    ASSERT_TRUE(scanSourceFiles(shortcuts, missing));
    startInstall(shortcuts);
    for (int k = 0; k < 5 && !shortcuts.shortcutJob.running; ++k) runInstallWork(shortcuts);
    ASSERT_TRUE(shortcuts.shortcutJob.running);
    const int64_t pid = shortcuts.shortcutJob.command.id;
    abandonInstall(shortcuts);
    EXPECT_FALSE(shortcuts.shortcutJob.running);
    EXPECT_TRUE(processGone(pid));
}

TEST_F(InstallEngine, AnUnopenableDestinationFailsAndBackResetsForASecondInstall) {
    makeSourceFiles({100, 200, 300, 400});
    scanAndStart();
    const std::string part = target + "/" + setupFileNames[2] + ".part";
    fs::create_directories(part);  // a folder where the file is written first
    frame();
    EXPECT_EQ(state.page, SetupPage::failed);
    const std::string expected = std::string("Could not write ") + setupFileNames[2] + " to:\n" + target +
                                 "\n\nIf the game is running, close it, press Back and then Install again.";
    EXPECT_EQ(state.errorMessage, expected);
    EXPECT_EQ(state.files[1].status, FileCopyStatus::done);
    EXPECT_EQ(state.files[2].status, FileCopyStatus::copying);
    EXPECT_EQ(state.progressDone, 300u);

    resetAfterFailure(state);
    EXPECT_EQ(state.page, SetupPage::location);
    EXPECT_FALSE(state.installStarted);
    EXPECT_EQ(state.progressDone, 0u);
    EXPECT_EQ(state.fileIndex, 0u);
    EXPECT_TRUE(state.errorMessage.empty());
    for (const SourceFile& f : state.files) EXPECT_EQ(f.status, FileCopyStatus::waiting);
    EXPECT_FALSE(state.source.is_open());
    EXPECT_FALSE(state.destination.is_open());

    EXPECT_TRUE(fs::is_directory(part));  // not this copy's file: left alone
    fs::remove(part);
    startInstall(state);
    frame();
    EXPECT_EQ(state.page, SetupPage::done);
    for (size_t i = 0; i < kSetupFileCount; ++i) expectCopiedExactly(i);
}

TEST_F(InstallEngine, AMissingSourceAtCopyTimeFailsLikeAnOpenFailure) {
    makeSourceFiles({10, 10});
    scanAndStart();
    fs::remove(source + "/" + setupFileNames[1]);
    frame();
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_NE(state.errorMessage.find(std::string("Could not write ") + setupFileNames[1]), std::string::npos);
}

TEST_F(InstallEngine, AFullDiskFailsOnTheWriteAndOnTheClosingFlushAndKeepsTheEarlierFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A large write fails at once; a small one stays buffered until the file is closed.
    for (const size_t size : {size_t(200000), size_t(10)}) {
        SCOPED_TRACE(size);
        InstallState fresh;
        fresh.sourceDir = state.sourceDir;
        fresh.installDir = target + std::to_string(size);
        fresh.desktopShortcut = fresh.startMenuShortcut = false;
        makeSourceFiles({5, size});
        std::string missing;
        ASSERT_TRUE(scanSourceFiles(fresh, missing));
        startInstall(fresh);
        const std::string installed = fresh.installDir + "/" + setupFileNames[1];
        writeFile(installed, "the earlier install's file");
        fs::create_symlink("/dev/full", installed + ".part");
        runInstallWork(fresh);
        EXPECT_EQ(fresh.page, SetupPage::failed);
        EXPECT_EQ(fresh.errorMessage,
                  std::string("The disk is full or not writable while copying ") + setupFileNames[1] + ".");
        EXPECT_NE(fresh.files[1].status, FileCopyStatus::done);
        EXPECT_EQ(readFile(installed), "the earlier install's file");
        EXPECT_FALSE(fs::exists(fs::symlink_status(installed + ".part")));
        EXPECT_FALSE(fresh.destination.is_open());
    }
}

TEST_F(InstallEngine, ATargetThatCannotBeReplacedFailsAsAFileInUseAndKeepsIt) {
    makeSourceFiles({100, 200});
    scanAndStart();
    // A folder at the name stands for a file the system will not let go of (a running game).
    fs::create_directories(target + "/" + setupFileNames[1] + "/inside");
    frame();
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_EQ(state.errorMessage, std::string("Could not write ") + setupFileNames[1] + " to:\n" + target +
                                      "\n\nIf the game is running, close it, press Back and then Install again.");
    EXPECT_EQ(state.files[0].status, FileCopyStatus::done);
    EXPECT_NE(state.files[1].status, FileCopyStatus::done);
    EXPECT_TRUE(fs::is_directory(target + "/" + setupFileNames[1] + "/inside"));
    EXPECT_FALSE(fs::exists(target + "/" + setupFileNames[1] + ".part"));
}

// Re-installs over an earlier install on a small file system of its own (see inPrivateTmpfs).
struct SmallDisk : InstallEngine {
    std::string disk;
    std::string skip;

    void SetUp() override {
        InstallEngine::SetUp();
        disk = home.root.file("small disk");
        fs::create_directories(disk);
    }

    // Installs everything until the install ends (a few frames for these sizes).
    static void installFully(InstallState& install) {
        std::string missing;
        scanSourceFiles(install, missing);
        startInstall(install);
        for (int i = 0; i < 8 && install.page == SetupPage::installing; ++i) runInstallWork(install);
    }

    // Installs a game program of `size` bytes, lets `between` change the file system (a text it
    // returns ends the run with that report), installs a new release of the program of the same
    // size and reports what that left: the page, its text, the earlier program, the temporary copy.
    std::string reinstall(size_t size, const std::function<std::string()>& between) {
        return inPrivateTmpfs(disk, 1024, [&] {
            state.installDir = disk + "/Vellmora";
            makeSourceFiles({size, 1000});
            installFully(state);
            if (state.page != SetupPage::done) return "the earlier install failed: " + state.errorMessage;
            const std::string program = state.installDir + "/" + gameProgramFileName();
            const std::string earlier = readFile(program);
            const std::string stop = between();
            if (!stop.empty()) return stop;
            writeFile(source + "/" + gameProgramFileName(), std::string(size, 'n'));
            InstallState again;
            again.sourceDir = state.sourceDir;
            again.installDir = state.installDir;
            again.desktopShortcut = again.startMenuShortcut = false;
            installFully(again);
            return "page " + std::to_string(static_cast<int>(again.page)) + "\n" + again.errorMessage +
                   "\nearlier program " + (readFile(program) == earlier ? "kept" : "lost") + "\ntemporary copy " +
                   (fs::exists(fs::symlink_status(program + ".part")) ? "left" : "gone") + "\n";
        }, skip);
    }
};

TEST_F(SmallDisk, AReinstallOnAFullDiskKeepsTheEarlierGoodFile) {
    const std::string report = reinstall(300 * 1024, [&] {
        // Fill the disk, then give back 100 KiB: less than the new program needs.
        const std::string filler = disk + "/filler";
        std::FILE* out = std::fopen(filler.c_str(), "wb");
        const std::string block(4096, 'f');
        size_t written = 0;
        while (out && std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
            written += block.size();
        }
        if (out) std::fclose(out);
        if (written < 100 * 1024 || truncate(filler.c_str(), static_cast<off_t>(written - 100 * 1024)) != 0) {
            return std::string("the disk could not be filled");
        }
        return std::string();
    });
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_EQ(report, "page 5\nThe disk is full or not writable while copying " + std::string(gameProgramFileName()) +
                          ".\nearlier program kept\ntemporary copy gone\n");
}

TEST_F(SmallDisk, AReinstallOntoAReadOnlyFileSystemKeepsTheEarlierInstall) {
    const std::string report = reinstall(5000, [&] {
        if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return std::string();
        return std::string("skip: the small file system cannot be made read-only: ") + std::strerror(errno);
    });
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_EQ(report, "page 5\nCould not write " + std::string(gameProgramFileName()) + " to:\n" + disk +
                          "/Vellmora\n\nIf the game is running, close it, press Back and then Install again.\n"
                          "earlier program kept\ntemporary copy gone\n");
}

TEST_F(InstallEngine, ASourceThatStopsGivingBytesIsNotMarkedDone) {
    makeSourceFiles({10, 10});
    scanAndStart();
    // Replaced by a folder after the scan: it opens, but reading it fails.
    fs::remove(source + "/" + setupFileNames[1]);
    fs::create_directory(source + "/" + setupFileNames[1]);
    frame();
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_EQ(state.errorMessage, std::string("The game files are missing: ") + setupFileNames[1] +
                                      "\n\nKeep this setup program in the same folder as the game files and run it again.");
    EXPECT_NE(state.files[1].status, FileCopyStatus::done);
    EXPECT_EQ(state.fileIndex, 1u);
}

TEST_F(InstallEngine, TheInstalledProgramKeepsItsExecuteBitsAndStaysWritable) {
    makeSourceFiles({64});
    chmod((source + "/" + gameProgramFileName()).c_str(), 0555);
    chmod((source + "/README.txt").c_str(), 0444);
    scanAndStart();
    frame();
    ASSERT_EQ(state.page, SetupPage::done);
    struct stat info {};
    ASSERT_EQ(stat((target + "/" + gameProgramFileName()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(stat((target + "/README.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // A second install overwrites the copies.
    startInstall(state);
    for (SourceFile& f : state.files) f.status = FileCopyStatus::waiting;
    state.shortcutsDone = false;
    frame();
    EXPECT_EQ(state.page, SetupPage::done) << state.errorMessage;
}

// Paths a user may well have: spaces, both quote kinds, non-ASCII, and the characters that mean
// something to shells and to desktop entries.
const char* const kAwkwardFolder = "Spiele & Co/O'Brien \"Ä\" ü 游戏 $HOME `id` %f 50% back\\slash;(x)";

TEST_F(InstallEngine, ShortcutsNameTheInstalledProgramExactlyEvenInAnAwkwardFolder) {
    // The desktop folder comes from the user's XDG directories when they name one.
    writeFile(home.config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    target = home.root.file(kAwkwardFolder);
    state.installDir = target;
    state.desktopShortcut = true;
    state.startMenuShortcut = true;
    makeSourceFiles({});
    scanAndStart();
    frame();
    frame();
    frame();
    ASSERT_EQ(state.page, SetupPage::done);

    const std::string desktopLink = home.home + "/Schreibtisch/Vellmora.desktop";
    const std::string menuLink = home.data + "/applications/Vellmora.desktop";
    EXPECT_EQ(desktopShortcutPath(), desktopLink);
    for (const std::string& link : {desktopLink, menuLink}) {
        SCOPED_TRACE(link);
        const std::string text = readFile(link);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.compare(0, 16, "[Desktop Entry]\n"), 0);
        EXPECT_EQ(desktopValue(text, "Type"), "Application");
        EXPECT_EQ(desktopValue(text, "Name"), "Vellmora");
        std::string program;
        ASSERT_TRUE(parseDesktopExec(desktopValue(text, "Exec", false), program)) << desktopValue(text, "Exec", false);
        EXPECT_EQ(program, target + "/" + gameProgramFileName());
        EXPECT_EQ(desktopValue(text, "Path"), target);
        struct stat info {};
        ASSERT_EQ(stat(link.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0111, 0111u);  // launchable from the desktop
    }

    // Both entries pass the platform's own validator (a hint about the comment is no error).
    const char* validator = "/usr/bin/desktop-file-validate";
    if (!fs::exists(validator)) GTEST_SKIP() << "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)";
    for (const std::string& link : {desktopLink, menuLink}) {
        const testing_support::RunResult run = testing_support::runProgram({validator, link}, {}, {}, 30);
        EXPECT_EQ(run.exitCode, 0) << link << "\n" << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("error"), std::string::npos) << run.out << run.err;
    }
}

TEST_F(InstallEngine, ADesktopSwitchedOffInTheUserDirectoriesGetsNoShortcut) {
    writeFile(home.config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(desktopShortcutPath(), "");
    state.desktopShortcut = true;
    makeSourceFiles({});
    scanAndStart();
    frame();
    frame();
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_FALSE(fs::exists(home.home + "/Vellmora.desktop"));
    EXPECT_FALSE(fs::exists(home.home + "/Desktop/Vellmora.desktop"));
}

TEST_F(InstallEngine, LaunchGameStartsTheInstalledProgramDirectly) {
    target = home.root.file(kAwkwardFolder);
    state.installDir = target;
    fs::create_directories(target);
    const std::string program = target + "/" + gameProgramFileName();
    writeReportingProgram(program);
    const std::string marker = home.root.file("started.txt");
    home.env.set("VELLMORA_TEST_MARKER", marker);
    launchGame(state);
    const std::string report = waitForFile(marker, 10);
    // $0 is the exact path, the working folder is the install folder, there are no arguments;
    // the `id`, $HOME and ; in the path reached no shell.
    EXPECT_EQ(report, program + "\n" + fs::canonical(target).string() + "\n");
}

}  // namespace
