// The install engine against temp folders: the source check, folder creation, the sliced copy
// with its progress, copy failures, the shortcut files and the game start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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
        state.desktopShortcut = 0;
        state.startMenuShortcut = 0;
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
    state.desktopShortcut = 1;
    state.startMenuShortcut = 1;
    scanAndStart();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(state.installStarted, 1);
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
    EXPECT_EQ(state.installStarted, 1);
    const std::string head = std::string("Could not create the folder:\n") + state.installDir + "\n\n";
    ASSERT_EQ(state.errorMessage.compare(0, head.size(), head), 0) << state.errorMessage;
    EXPECT_GT(state.errorMessage.size(), head.size());  // the system's reason follows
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
    EXPECT_EQ(state.shortcutsDone, 1);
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
    state.desktopShortcut = 1;
    state.startMenuShortcut = 1;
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
    EXPECT_EQ(state.shortcutsDone, 1);
    EXPECT_TRUE(fs::exists(desktopShortcutPath()));
    EXPECT_TRUE(fs::exists(startMenuShortcutPath()));
}

TEST_F(InstallEngine, OneShortcutOptionMakesOnlyThatShortcut) {
    makeSourceFiles({});
    state.startMenuShortcut = 1;
    scanAndStart();
    frame();
    frame();
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_FALSE(fs::exists(desktopShortcutPath()));
    EXPECT_TRUE(fs::exists(startMenuShortcutPath()));
    EXPECT_EQ(state.progressDone, MiB);
}

TEST_F(InstallEngine, AnUnopenableDestinationFailsAndBackResetsForASecondInstall) {
    makeSourceFiles({100, 200, 300, 400});
    scanAndStart();
    fs::create_directories(target + "/" + setupFileNames[2]);  // a folder where the file goes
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
    EXPECT_EQ(state.installStarted, 0);
    EXPECT_EQ(state.progressDone, 0u);
    EXPECT_EQ(state.fileIndex, 0u);
    EXPECT_TRUE(state.errorMessage.empty());
    for (const SourceFile& f : state.files) EXPECT_EQ(f.status, FileCopyStatus::waiting);
    EXPECT_FALSE(state.source.is_open());
    EXPECT_FALSE(state.destination.is_open());

    fs::remove(target + "/" + setupFileNames[2]);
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

TEST_F(InstallEngine, AFullDiskFailsOnTheWriteAndOnTheClosingFlush) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A large write fails at once; a small one stays buffered until the file is closed.
    for (const size_t size : {size_t(200000), size_t(10)}) {
        SCOPED_TRACE(size);
        InstallState fresh;
        fresh.sourceDir = state.sourceDir;
        fresh.installDir = target + std::to_string(size);
        fresh.desktopShortcut = fresh.startMenuShortcut = 0;
        makeSourceFiles({5, size});
        std::string missing;
        ASSERT_TRUE(scanSourceFiles(fresh, missing));
        startInstall(fresh);
        fs::create_symlink("/dev/full", fresh.installDir + "/" + setupFileNames[1]);
        runInstallWork(fresh);
        EXPECT_EQ(fresh.page, SetupPage::failed);
        EXPECT_EQ(fresh.errorMessage,
                  std::string("The disk is full or not writable while copying ") + setupFileNames[1] + ".");
        EXPECT_NE(fresh.files[1].status, FileCopyStatus::done);
    }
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
    state.shortcutsDone = 0;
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
    state.desktopShortcut = 1;
    state.startMenuShortcut = 1;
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
}

TEST_F(InstallEngine, ADesktopSwitchedOffInTheUserDirectoriesGetsNoShortcut) {
    writeFile(home.config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(desktopShortcutPath(), "");
    state.desktopShortcut = 1;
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
