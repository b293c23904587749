/*
 * Checks the uninstaller in two ways: the Windows batch script is compared as plain text, while
 * the POSIX uninstall is really run against a throwaway tree of folders. The fixture builds that
 * tree, points the user folder variables into it and fills an App, which uninstallGame takes to
 * find the install. Removal is done by a separate script after uninstallGame has returned, so
 * tests of a successful run poll until paths vanish. Several tests of a refused run wait a moment
 * and then check that the files are still there.
 */
#include "game/app.h"
#include "launcher/uninstall.h"
#include "tests/launcher/scoped_env.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Uses lstat so that a link counts as itself: one whose target is gone still exists here. A path
// that cannot be examined for any reason reads as absent.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool writeText(const std::string& path, const std::string& text) {
    return testing_support::writeFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Splits at CR LF and keeps a last piece without a line end visible by marking it, so a comparison
// with the expected lines fails. "a\r\nb" gives "a" and "<no CR LF>b", "a\r\n" gives just "a", and
// an empty script gives no lines. A lone LF stays inside its line.
std::vector<std::string> crlfLines(const std::string& script) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < script.size()) {
        const size_t end = script.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF>" + script.substr(at));
            break;
        }
        lines.push_back(script.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Forward slashes become backslashes and all separators at the end are dropped, even a mixed run
// of them. The batch lines put the result straight before a closing quote.
TEST(WindowsUninstall, ToWindowsPath) {
    EXPECT_EQ(toWindowsPath("C:/Games/Vellmora/"), "C:\\Games\\Vellmora");
    EXPECT_EQ(toWindowsPath("C:\\Games\\Vellmora\\\\/"), "C:\\Games\\Vellmora");
    EXPECT_EQ(toWindowsPath("C:/"), "C:");  // a bare drive root loses its separator too
    EXPECT_EQ(toWindowsPath("/"), "");
    EXPECT_EQ(toWindowsPath(""), "");
}

// The whole script is pinned line by line because the order matters. It moves to its own folder
// first, since Windows will not remove a folder that is some process's current one. Code page
// 65001 makes the interpreter read the paths as UTF-8, and with delayed expansion off an
// exclamation mark in a path stays as it is. The last line ends the batch context before deleting
// the file, so the interpreter does not go looking for a next line.
TEST(WindowsUninstall, ScriptLinesAndLineEnds) {
    const std::string desktop = "C:\\Users\\Ann\\Desktop\\Vellmora.lnk";
    const std::string menu = "C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vellmora.lnk";
    const std::string script = windowsUninstallScript("C:\\Games\\Vellmora", &desktop, &menu);
    // Fifteen lines, with the two shortcut lines at index 12 and 13. The counter goes up before it
    // is tested, so n = 120 still tries and n = 121 leaves the loop: 120 tries, each after a ping
    // that takes about a second. The shortcuts are deleted even when the folder could not be.
    const std::vector<std::string> expected = {
        "@echo off",
        "setlocal DisableDelayedExpansion",
        "cd /d \"%~dp0\"",
        "chcp 65001 >nul",
        "set n=0",
        ":wait",
        "set /a n+=1",
        "if %n% gtr 120 goto done",
        "ping -n 2 127.0.0.1 >nul",
        "rd /s /q \"C:\\Games\\Vellmora\" >nul 2>&1",
        "if exist \"C:\\Games\\Vellmora\" goto wait",
        ":done",
        "del /q \"" + desktop + "\" >nul 2>&1",
        "del /q \"" + menu + "\" >nul 2>&1",
        "(goto) 2>nul & del \"%~f0\"",
    };
    EXPECT_EQ(crlfLines(script), expected);
    // Plain bytes: every LF is part of a CR LF, and nothing follows the last one.
    for (size_t k = 0; k < script.size(); ++k) {
        // The checks on k keep both neighbour lookups inside the string when a stray CR or LF is
        // its first or last byte.
        if (script[k] == '\n') {
            EXPECT_TRUE(k > 0 && script[k - 1] == '\r') << k;
        }
        if (script[k] == '\r') {
            EXPECT_TRUE(k + 1 < script.size() && script[k + 1] == '\n') << k;
        }
    }
    // Without two bytes the subtraction below would wrap round and substr would throw, so a short
    // script stops the test here.
    ASSERT_GE(script.size(), 2u);
    EXPECT_EQ(script.substr(script.size() - 2), "\r\n");

    // Shortcut lines only for the paths that were built; desktop first.
    std::vector<std::string> lines = crlfLines(windowsUninstallScript("C:\\Games\\Vellmora", nullptr, &menu));
    // One shortcut line fewer makes 14 lines, and the menu line moves up from index 13 to 12.
    ASSERT_EQ(lines.size(), expected.size() - 1);
    EXPECT_EQ(lines[12], "del /q \"" + menu + "\" >nul 2>&1");
    lines = crlfLines(windowsUninstallScript("C:\\Games\\Vellmora", &desktop, nullptr));
    ASSERT_EQ(lines.size(), expected.size() - 1);
    EXPECT_EQ(lines[12], "del /q \"" + desktop + "\" >nul 2>&1");
    // With neither shortcut the script has 13 lines, and the self-deletion directly follows the
    // done label.
    EXPECT_EQ(crlfLines(windowsUninstallScript("C:\\Games\\Vellmora", nullptr, nullptr)).size(), expected.size() - 2);
    // An empty variable still gives a path (rooted at the current drive).
    const std::string rooted = toWindowsPath(std::string() + "/Desktop/Vellmora.lnk");
    lines = crlfLines(windowsUninstallScript("C:\\Games\\Vellmora", &rooted, nullptr));
    EXPECT_EQ(lines[12], "del /q \"\\Desktop\\Vellmora.lnk\" >nul 2>&1");
}

// batchQuotedPath either gives the path in quotes, ready for a batch line, or returns false. These
// cases fix which characters can be carried, and the checks after them show what the script does
// with a path that cannot.
TEST(WindowsUninstall, PathsAreQuotedForTheCommandInterpreter) {
    struct Case {
        std::string path;
        std::string quoted;  // empty: refused
    };
    // A percent sign is doubled because a batch file expands it even inside quotes: "100%" is
    // written "100%%" and read back as "100%". The other special characters are literal between
    // quotes and UTF-8 bytes go through unchanged. A quote would end the quoting early and a line
    // break would start a new command, so those are refused, as is a tab.
    const std::vector<Case> cases = {
        {"C:\\Program Files\\Vellmora", "\"C:\\Program Files\\Vellmora\""},
        {"C:\\Tom & Jerry\\Vellmora", "\"C:\\Tom & Jerry\\Vellmora\""},
        {"C:\\100%\\Vellmora", "\"C:\\100%%\\Vellmora\""},
        {"C:\\%PATH%\\Vellmora", "\"C:\\%%PATH%%\\Vellmora\""},
        {"C:\\a^b|c<d>e(f)g!h\\Vellmora", "\"C:\\a^b|c<d>e(f)g!h\\Vellmora\""},
        {"C:\\Users\\J\xc3\xbcrgen\\\xe6\xb8\xb8\xe6\x88\x8f\\Vellmora", "\"C:\\Users\\J\xc3\xbcrgen\\\xe6\xb8\xb8\xe6\x88\x8f\\Vellmora\""},
        {"C:\\a\"b\\Vellmora", ""},
        {"C:\\a\r\nrd /s /q C:\\\\Vellmora", ""},
        {std::string("C:\\a\tb"), ""},
    };
    for (const Case& c : cases) {
        // A marker value shows that a refused path leaves the output string as it was, neither
        // emptied nor half written.
        std::string quoted = "untouched";
        const bool ok = batchQuotedPath(c.path, quoted);
        EXPECT_EQ(ok, !c.quoted.empty()) << c.path;
        EXPECT_EQ(quoted, ok ? c.quoted : std::string("untouched")) << c.path;
    }
    // The folder lines carry the quoted form; a folder that cannot be carried gives no script.
    const std::string script = windowsUninstallScript("C:\\Users\\50%\\Vellmora", nullptr, nullptr);
    EXPECT_NE(script.find("rd /s /q \"C:\\Users\\50%%\\Vellmora\" >nul 2>&1\r\n"), std::string::npos);
    EXPECT_NE(script.find("if exist \"C:\\Users\\50%%\\Vellmora\" goto wait\r\n"), std::string::npos);
    EXPECT_EQ(windowsUninstallScript("C:\\x\"\\Vellmora", nullptr, nullptr), "");
    // A shortcut path that cannot be carried loses only its own line.
    const std::string bad = "C:\\Users\\x\ny\\Desktop\\Vellmora.lnk";
    const std::string menu = "C:\\M\\Vellmora.lnk";
    const std::vector<std::string> lines = crlfLines(windowsUninstallScript("C:\\G\\Vellmora", &bad, &menu));
    // The desktop path holds a line break, so its line is left out: 15 - 1 = 14 lines, with the
    // menu line at index 12.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[12], "del /q \"C:\\M\\Vellmora.lnk\" >nul 2>&1");
}

// ---------------------------------------------------------------- the POSIX uninstaller

class PosixUninstall : public ::testing::Test {
protected:
    // Builds one complete install with everything an uninstall should remove, and next to it
    // things it must leave alone: a saved game, a neighbouring folder and another program's
    // desktop entry.
    void SetUp() override {
        root = temp.path();
        // mkdir makes one level at a time, so each parent has to come before its children in this
        // list.
        for (const char* sub : {"/home", "/home/Desktop", "/data", "/data/applications", "/config", "/tmp",
                                "/cache", "/prefs", "/games", "/games/Vellmora", "/games/Vellmora/data", "/games/other"}) {
            ASSERT_EQ(mkdir((root + sub).c_str(), 0700), 0) << sub;
        }
        // The uninstaller finds the desktop, the application entries and the temporary folder
        // through these variables. They have to be set before any call to it, or a test would work
        // on the folders of whoever runs it.
        env.set("HOME", root + "/home");
        env.set("XDG_DATA_HOME", root + "/data");
        env.set("XDG_CONFIG_HOME", root + "/config");
        env.set("XDG_CACHE_HOME", root + "/cache");
        env.set("TMPDIR", root + "/tmp");
        install = root + "/games/Vellmora";
        ASSERT_TRUE(writeText(install + "/Vellmora", "program"));
        ASSERT_TRUE(writeText(install + "/music1.mp3", "music"));
        ASSERT_TRUE(writeText(install + "/data/nested.txt", "nested"));
        ASSERT_TRUE(writeText(root + "/games/other/keep.txt", "keep"));
        ASSERT_TRUE(writeText(root + "/home/Desktop/Vellmora.desktop", "[Desktop Entry]\n"));
        ASSERT_TRUE(writeText(root + "/home/Desktop/Other.desktop", "[Desktop Entry]\n"));
        ASSERT_TRUE(writeText(root + "/data/applications/Vellmora.desktop", "[Desktop Entry]\n"));
        ASSERT_TRUE(writeText(root + "/prefs/savegame.zrw", "save"));
        // The folder is given with a trailing slash here.
        // PathsWithShellCharactersArePassedAsTheyAre gives it without one, so both forms get a
        // full run.
        app.exeDir = install + "/";
        app.exePath = app.exeDir + "Vellmora";
        app.prefDir = root + "/prefs/";
    }
    // Where the script goes when nothing is in the way: a folder under the temporary folder that
    // carries the effective user id. The path is fixed to the fixture's own temporary folder and
    // does not follow a test that changes TMPDIR.
    std::string scriptPath() const {
        return root + "/tmp/vellmora-" + std::to_string(geteuid()) + "/vellmora-uninstall.sh";
    }
    // Looks every 50 milliseconds until the path is gone or the time is up, and returns at once if
    // it was never there. The last look decides the result, so a path that vanishes right at the
    // limit still counts as gone.
    bool waitUntilGone(const std::string& path, int seconds) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (exists(path) && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return !exists(path);
    }
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    std::string root;
    std::string install;
    App app;
};

TEST_F(PosixUninstall, RemovesTheFolderAndBothEntriesThenItself) {
    EXPECT_EQ(uninstallGame(app), UninstallRefusal::none);
    EXPECT_EQ(app.quitRequested, 1);
    ASSERT_TRUE(waitUntilGone(install, 15));
    // The two checks after this do not wait. They rely on the script deleting itself last, so that
    // both entries are already gone when it is.
    EXPECT_TRUE(waitUntilGone(scriptPath(), 5));
    EXPECT_FALSE(exists(root + "/home/Desktop/Vellmora.desktop"));
    EXPECT_FALSE(exists(root + "/data/applications/Vellmora.desktop"));
    // Everything else stays: the saved game, a neighbouring folder, other desktop entries.
    EXPECT_TRUE(exists(root + "/prefs/savegame.zrw"));
    EXPECT_TRUE(exists(root + "/games/other/keep.txt"));
    EXPECT_TRUE(exists(root + "/home/Desktop/Other.desktop"));
    EXPECT_TRUE(exists(root + "/games"));
}

TEST_F(PosixUninstall, PathsWithShellCharactersArePassedAsTheyAre) {
    // A folder whose name would mean something to a shell, and a configured desktop folder.
    const std::string odd = root + "/games/it's $(touch pwned) & `x` \"q\" *;";
    // The odd name belongs to the parent folder. The install folder itself still has to be called
    // "Vellmora" to be accepted.
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((odd + "/Vellmora").c_str(), 0700), 0);
    ASSERT_TRUE(writeText(odd + "/Vellmora/Vellmora", "program"));
    ASSERT_EQ(mkdir((root + "/home/Bureau bleu").c_str(), 0700), 0);
    ASSERT_TRUE(writeText(root + "/home/Bureau bleu/Vellmora.desktop", "[Desktop Entry]\n"));
    // The desktop is set through the user's folder file, after a comment line and with $HOME in
    // the value, so the entry is found only if the line is parsed and the variable expanded.
    ASSERT_TRUE(writeText(root + "/config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau bleu\"\n"));
    app.exeDir = odd + "/Vellmora";
    app.exePath = app.exeDir + "/Vellmora";
    uninstallGame(app);
    EXPECT_EQ(app.quitRequested, 1);
    ASSERT_TRUE(waitUntilGone(odd + "/Vellmora", 15));
    EXPECT_TRUE(waitUntilGone(root + "/home/Bureau bleu/Vellmora.desktop", 5));
    EXPECT_TRUE(exists(odd));
    EXPECT_TRUE(exists(install + "/Vellmora"));
    EXPECT_TRUE(exists(root + "/home/Desktop/Vellmora.desktop"));  // not the configured desktop
    // If a shell ever evaluated the name, "touch pwned" would leave a file in its working folder.
    // The test's own working folder and the parent of the odd folder are both looked at.
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists(root + "/games/pwned"));
}

// Each case breaks one condition: the folder must be absolute and named exactly "Vellmora", the
// program must be an existing file and not a folder, and no protected folder may lie inside.
TEST_F(PosixUninstall, RefusesAnythingButARealInstall) {
    // This differs from the real install only in letter case, so the test needs a file system that
    // tells the two names apart. On one that does not, mkdir fails and the test stops here.
    const std::string lower = root + "/games/vellmora";
    ASSERT_EQ(mkdir(lower.c_str(), 0700), 0);
    ASSERT_TRUE(writeText(lower + "/Vellmora", "program"));
    ASSERT_EQ(mkdir((root + "/games/Vellmora2").c_str(), 0700), 0);
    ASSERT_TRUE(writeText(root + "/games/Vellmora2/Vellmora", "program"));
    ASSERT_EQ(mkdir((install + "/Vellmora.d").c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string exeDir;
        std::string exePath;
        std::string prefDir;
        UninstallRefusal refusal;
    };
    const UninstallRefusal notInstalled = UninstallRefusal::notInstalled;
    // "Vellmora.exe" is never created, which makes it the missing program. The case with the
    // preference folder passes as an install in every other way, so it has to give the other
    // refusal.
    const std::vector<Case> cases = {
        {"other letter case", lower + "/", lower + "/Vellmora", root + "/prefs/", notInstalled},
        {"other name", root + "/games/Vellmora2/", root + "/games/Vellmora2/Vellmora", root + "/prefs/", notInstalled},
        {"no program file", install + "/", install + "/Vellmora.exe", root + "/prefs/", notInstalled},
        {"program is a folder", install + "/", install + "/Vellmora.d", root + "/prefs/", notInstalled},
        {"relative folder", "games/Vellmora/", "games/Vellmora/Vellmora", root + "/prefs/", notInstalled},
        {"preference folder inside", install + "/", install + "/Vellmora", install + "/data/",
         UninstallRefusal::protectedFolder},
        {"fallback folder", "./", "./Vellmora", root + "/prefs/", notInstalled},
    };
    for (const Case& c : cases) {
        // A new App for each case, so that a quit request from one cannot show up in the next.
        App other;
        other.exeDir = c.exeDir;
        other.exePath = c.exePath;
        other.prefDir = c.prefDir;
        EXPECT_EQ(uninstallGame(other), c.refusal) << c.name;
        EXPECT_EQ(other.quitRequested, 0) << c.name;
        EXPECT_FALSE(exists(scriptPath())) << c.name;
    }
    // An accepted folder comes back without slashes at its end, however many it had, and a refused
    // one comes back as an empty string.
    EXPECT_EQ(checkedInstallFolder(install + "//", install + "/Vellmora"), install);
    EXPECT_EQ(checkedInstallFolder(install, install + "/Vellmora"), install);
    EXPECT_EQ(checkedInstallFolder(lower + "/", lower + "/Vellmora"), "");
    // A script started by mistake would work in the background, so it gets time to act before the
    // files are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(exists(install + "/Vellmora"));
    EXPECT_TRUE(exists(lower + "/Vellmora"));
}

TEST_F(PosixUninstall, NeverRemovesAHomeOrBaseFolderNorOneThatHoldsIt) {
    // Each case names a real install folder (named "Vellmora", holding the program) that is, or
    // holds, a folder of the user or the system; the environment points that folder there.
    struct Case {
        const char* name;
        std::string install;
        // Set on top of the fixture's environment. Variables not listed keep pointing to the
        // fixture's folders.
        std::vector<std::pair<const char*, std::string>> variables;
        std::string userDirs;  // user-dirs.dirs text, when the case needs one
    };
    const std::string users = root + "/users";
    const std::string homeNamedLikeIt = users + "/Vellmora";
    // The protected folder is either the install folder itself or lies below it. With HOME at
    // "/user" inside the install, for example, removing the install would take the home folder
    // along.
    const std::vector<Case> cases = {
        {"the home folder itself", homeNamedLikeIt, {{"HOME", homeNamedLikeIt}}, ""},
        {"the home folder inside it", install, {{"HOME", install + "/user"}}, ""},
        {"the desktop folder", install, {}, "XDG_DESKTOP_DIR=\"" + install + "\"\n"},
        {"the data base folder", install, {{"XDG_DATA_HOME", install}}, ""},
        {"the data base folder inside it", install, {{"XDG_DATA_HOME", install + "/share"}}, ""},
        {"the config base folder", install, {{"XDG_CONFIG_HOME", install}}, ""},
        {"the cache base folder inside it", install, {{"XDG_CACHE_HOME", install + "/cache"}}, ""},
        {"the temporary folder", install, {{"TMPDIR", install}}, ""},
        {"the temporary folder inside it", install, {{"TMPDIR", install + "/tmp"}}, ""},
        // A link named like the install folder that leads to the home folder.
        {"a link to the home folder", root + "/games/link/Vellmora", {{"HOME", root + "/home"}}, ""},
    };
    ASSERT_EQ(mkdir(users.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(homeNamedLikeIt.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/games/link").c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/home").c_str(), (root + "/games/link/Vellmora").c_str()), 0);
    // The link case reaches its program through the link, so the home folder needs a file of that
    // name. Without it the case would be refused as not installed and never test the protected
    // folders.
    ASSERT_TRUE(writeText(root + "/home/Vellmora", "program"));
    const std::vector<std::string> kept = {homeNamedLikeIt + "/Documents.txt", root + "/home/letter.txt",
                                           install + "/data/nested.txt"};
    for (const std::string& file : kept) ASSERT_TRUE(writeText(file, "the user's"));
    ASSERT_TRUE(writeText(homeNamedLikeIt + "/Vellmora", "program"));
    // The folders that the "inside it" cases point to really exist, as they would for a user.
    for (const char* sub : {"/user", "/share", "/cache", "/tmp"}) ASSERT_EQ(mkdir((install + sub).c_str(), 0700), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so one case's variables do not carry over to the next.
        testing_support::ScopedEnv caseEnv;
        for (const auto& variable : c.variables) caseEnv.set(variable.first, variable.second);
        // Written for every case, mostly as an empty file, so that the desktop line of one case is
        // gone in the next.
        ASSERT_TRUE(writeText(root + "/config/user-dirs.dirs", c.userDirs));
        App other;
        other.exeDir = c.install + "/";
        other.exePath = c.install + "/Vellmora";
        other.prefDir = root + "/prefs/";
        // Shows that the folder passes as an install, so the refusal below can come only from the
        // protected folders.
        ASSERT_FALSE(checkedInstallFolder(other.exeDir, other.exePath).empty());  // a real install
        EXPECT_EQ(uninstallGame(other), UninstallRefusal::protectedFolder);
        EXPECT_EQ(other.quitRequested, 0);
        // Read back from the environment because two cases move the temporary folder, where
        // scriptPath() would look in the wrong place.
        const char* temp = std::getenv("TMPDIR");
        EXPECT_FALSE(exists(std::string(temp) + "/vellmora-" + std::to_string(geteuid()) + "/vellmora-uninstall.sh"));
    }
    // Nothing was started that could remove anything later.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (const std::string& file : kept) EXPECT_TRUE(exists(file)) << file;
    EXPECT_TRUE(exists(install + "/Vellmora"));
    EXPECT_TRUE(exists(root + "/home/Vellmora"));
    EXPECT_TRUE(exists(root + "/home/Desktop/Vellmora.desktop"));
    EXPECT_TRUE(exists(root + "/data/applications/Vellmora.desktop"));

    // The same tree with every folder back in its own place uninstalls normally.
    ASSERT_TRUE(writeText(root + "/config/user-dirs.dirs", ""));
    // The install that was refused in most of the cases is now accepted, so it was the environment
    // that caused those refusals and not the state of the tree.
    uninstallGame(app);
    EXPECT_EQ(app.quitRequested, 1);
    ASSERT_TRUE(waitUntilGone(install, 15));
    EXPECT_TRUE(waitUntilGone(root + "/home/Desktop/Vellmora.desktop", 5));
    EXPECT_TRUE(waitUntilGone(root + "/data/applications/Vellmora.desktop", 5));
    EXPECT_TRUE(exists(root + "/home/letter.txt"));
    EXPECT_TRUE(exists(homeNamedLikeIt + "/Documents.txt"));
}

TEST_F(PosixUninstall, ShortcutFilesFollowTheUserFolders) {
    // The order is part of the result: the desktop entry first, then the one in the applications
    // folder.
    EXPECT_EQ(posixShortcutFiles(), (std::vector<std::string>{root + "/home/Desktop/Vellmora.desktop",
                                                                root + "/data/applications/Vellmora.desktop"}));
    // The desktop set to the home folder itself means no desktop entry; relative data folders
    // are ignored as the XDG rules say.
    ASSERT_TRUE(writeText(root + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n"));
    env.set("XDG_DATA_HOME", "relative/data");
    // With the desktop dropped and the data folder back at its default below HOME, one entry is
    // left, and it is now the first.
    EXPECT_EQ(posixShortcutFiles(),
              (std::vector<std::string>{root + "/home/.local/share/applications/Vellmora.desktop"}));
    // The relative second line is ignored and does not replace the valid one before it, so
    // "/abs/desk" remains. That folder does not exist, which shows that the paths are worked out
    // without looking at the disk.
    ASSERT_TRUE(writeText(root + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/abs/desk\"\nXDG_DESKTOP_DIR=\"rel\"\n"));
    EXPECT_EQ(posixShortcutFiles()[0], "/abs/desk/Vellmora.desktop");
}

// The private folder is made with mode 0700 and the right name, so it is accepted and used. Only
// the script's name inside it is taken, by a link to another file. Opening that name for writing
// would follow the link and put the script's text into victim.txt.
TEST_F(PosixUninstall, AScriptPlantedAtItsNameIsReplacedNotWrittenThrough) {
    const std::string folder = root + "/tmp/vellmora-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string victim = root + "/victim.txt";
    ASSERT_TRUE(writeText(victim, "keep"));
    ASSERT_EQ(symlink(victim.c_str(), scriptPath().c_str()), 0);
    uninstallGame(app);
    EXPECT_EQ(app.quitRequested, 1);
    // Once the install is gone the script must have been written and run, so the file is read
    // after any write through the link would have happened.
    ASSERT_TRUE(waitUntilGone(install, 15));
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(victim);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep");
}

// Without a temporary folder to write the script to, nothing is started and the game says so.
TEST_F(PosixUninstall, NoTemporaryFolderMeansNoScript) {
    env.set("TMPDIR", root + "/missing");
    EXPECT_EQ(uninstallGame(app), UninstallRefusal::scriptNotWritten);
    EXPECT_EQ(app.quitRequested, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(exists(install + "/Vellmora"));
}

// Something else at the private folder's name (a file, a link, a folder others can read, another
// account's folder): the script goes to a fresh folder of the game's own, the uninstall runs
// through, and the other thing is left as it was.
TEST_F(PosixUninstall, ATakenPrivateFolderStillUninstalls) {
    const std::string named = root + "/tmp/vellmora-" + std::to_string(geteuid());
    struct Case {
        const char* name;
        // Returns whether the obstacle could be put in place, so a failed setup stops the test and
        // is not taken for a result.
        std::function<bool()> plant;
    };
    // The open folder gets its mode from chmod because the process's umask can take bits away from
    // the mode given to mkdir. The lambdas hold references to locals, which is fine as they run
    // within this test.
    std::vector<Case> cases = {
        {"a file", [&] { return writeText(named, "x"); }},
        {"a link", [&] { return mkdir((root + "/elsewhere").c_str(), 0700) == 0 && symlink((root + "/elsewhere").c_str(), named.c_str()) == 0; }},
        {"a 0755 folder", [&] { return mkdir(named.c_str(), 0700) == 0 && chmod(named.c_str(), 0755) == 0; }},
    };
    if (geteuid() == 0) {
        cases.push_back({"another account's folder", [&] { return mkdir(named.c_str(), 0700) == 0 && chown(named.c_str(), 4242, 4242) == 0; }});
    } else {
        std::printf("Another account's folder is left out: giving a folder away needs root.\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every uninstall takes the program along and the end of the loop makes only an empty
        // folder, so each case needs the file again. The desktop entries are not made again, so
        // the later cases also cover an uninstall that finds none.
        ASSERT_TRUE(writeText(install + "/Vellmora", "program"));
        ASSERT_TRUE(c.plant());
        struct stat planted {};
        // lstat records the link itself. stat would describe the folder it leads to.
        ASSERT_EQ(lstat(named.c_str(), &planted), 0);
        App other;
        other.exeDir = app.exeDir;
        other.exePath = app.exePath;
        other.prefDir = app.prefDir;
        EXPECT_EQ(uninstallGame(other), UninstallRefusal::none);
        EXPECT_EQ(other.quitRequested, 1);
        EXPECT_TRUE(waitUntilGone(install, 15));
        struct stat after {};
        ASSERT_EQ(lstat(named.c_str(), &after), 0);
        // The mode holds the file type as well as the permissions, so this also notices a link or
        // file that was swapped for a folder.
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_uid, planted.st_uid);
        if (S_ISDIR(after.st_mode)) {
            EXPECT_TRUE(testing_support::folderEntries(named).empty());
        }
        // This folder exists only in the link case, where a script written through the link would
        // have landed in it.
        if (exists(root + "/elsewhere")) {
            EXPECT_TRUE(testing_support::folderEntries(root + "/elsewhere").empty());
        }
        // The script ran from a folder of the game's own beside the taken name, and removed itself.
        int fresh = 0;
        for (const std::string& entry : testing_support::folderEntries(root + "/tmp")) {
            // The dash at the end tells the fresh folder from the taken one: for user id 1000,
            // "vellmora-1000-" plus a suffix matches and "vellmora-1000" does not.
            const std::string prefix = "vellmora-" + std::to_string(geteuid()) + "-";
            if (entry.compare(0, prefix.size(), prefix) != 0) continue;
            ++fresh;
            EXPECT_TRUE(waitUntilGone(root + "/tmp/" + entry + "/vellmora-uninstall.sh", 5));
        }
        EXPECT_EQ(fresh, 1);
        // The next case starts from a clean temporary folder and a new install.
        for (const std::string& entry : testing_support::folderEntries(root + "/tmp")) {
            const std::string path = root + "/tmp/" + entry;
            // rmdir removes empty folders and fails on a file or a link, which unlink then takes.
            // The fresh folder is empty by now because its script has deleted itself.
            if (rmdir(path.c_str()) != 0) unlink(path.c_str());
        }
        // The result is ignored because in all but the link case there is nothing to remove.
        rmdir((root + "/elsewhere").c_str());
        // mkdir fails if anything is left at this path, so this also confirms that the whole
        // install folder went.
        ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
    }
}

// The script text is the same for every install and gets its folder from outside, so no path is
// ever pasted into shell code. The quotes around $folder keep spaces and wildcards literal, and
// the double dash keeps a name that starts with a dash from being read as an option.
TEST(PosixUninstallScript, NamesNoPathOfItsOwn) {
    const std::string script = posixUninstallScript();
    EXPECT_EQ(script.find("/Vellmora"), std::string::npos);
    EXPECT_NE(script.find("rm -rf -- \"$folder\""), std::string::npos);
    EXPECT_NE(script.find("-lt 120"), std::string::npos);
    EXPECT_NE(script.find("rm -f -- \"$0\""), std::string::npos);
}

}  // namespace
