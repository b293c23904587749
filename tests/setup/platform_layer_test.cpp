// The platform layer under the install engine: user folders, starting programs with an argument
// vector, Windows command-line quoting, and the texts of both shortcut kinds.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/shortcut.h"
#include "platform/user_folders.h"
#include "setup/setup_wizard.h"
#include "tests/setup/setup_test_support.h"

namespace fs = std::filesystem;
using namespace setup_testing;

namespace {

// Checks the platform helpers against exact expected strings, files and exit codes. Tests that
// need folders or child processes first build a PrivateHome, which points HOME and the XDG
// variables into a temp folder and puts the old values back when it is destroyed. The process
// tests pass a marker path to a small script through the environment and then wait for the report
// it writes there. The quoting, encoding and parsing tests are mostly plain input and output pairs
// that start nothing.
TEST(UserFolders, FollowTheXdgVariablesAndIgnoreRelativeOnes) {
    PrivateHome home;
    EXPECT_EQ(homeFolder(), home.home);
    EXPECT_EQ(userDataFolder(), home.data);
    EXPECT_EQ(applicationMenuFolder(), home.data + "/applications");
    EXPECT_EQ(desktopFolder(), home.home + "/Desktop");  // no user-dirs.dirs
    EXPECT_EQ(std::string(shortcutFileExtension()), ".desktop");

    // A relative value counts as unset, so the result falls back to the folder under HOME.
    // Changing a variable again through home.env is fine: each change saves the value before it,
    // and the destructor restores them newest first, ending at the real one.
    home.env.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(userDataFolder(), home.home + "/.local/share");
    home.env.unset("XDG_DATA_HOME");
    EXPECT_EQ(userDataFolder(), home.home + "/.local/share");

    // user-dirs.dirs is looked up under XDG_CONFIG_HOME, else ~/.config.
    writeFile(home.config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    EXPECT_EQ(desktopFolder(), "/srv/desk");
    // The fallback is now ~/.config, which does not exist yet, so the answer is the plain Desktop
    // folder again. The file written above must no longer count.
    home.env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(desktopFolder(), home.home + "/Desktop");
    // writeFile does not create parent folders and reports no failure, so the folder has to exist
    // before the next line.
    fs::create_directories(home.home + "/.config");
    writeFile(home.home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(desktopFolder(), home.home + "/Bureau");
}

TEST(UserFolders, InstallLocationsAreTheDataGamesFolderTheHomeGamesFolderAndOpt) {
    PrivateHome home;
    const std::vector<std::string> choices = installLocationChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], home.data + "/games/Vellmora");
    // The installed program must not sit where the game's preference folder goes.
    EXPECT_NE(choices[0] + "/" + gameProgramFileName(), home.data + "/Vellmora/Vellmora");
    EXPECT_EQ(choices[1], home.home + "/Games/Vellmora");
    EXPECT_EQ(choices[2], "/opt/Vellmora");
}

TEST(UserFolders, UserDirsFileParsing) {
    struct Case {
        const char* text;
        const char* folder;
    };
    // An empty result means no usable entry. Spaces before the key and around the equals sign are
    // accepted, a longer key such as XDG_DESKTOPS_DIR must not match, and the last assignment
    // wins. Only a leading $HOME is replaced here; an escaped dollar stays a literal one.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/h/Desktop"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_DESKTOP_DIR = \"$HOME/Työpöytä\"\n", "/h/Työpöytä"},
        {"XDG_DESKTOP_DIR=\"/abs/with \\\"quote\\\" and \\\\ \\$x\"\n", "/abs/with \"quote\" and \\ $x"},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/h"},
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", ""},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},       // unquoted: not in the file's form
        {"XDG_DESKTOP_DIR=\"$HOME/unclosed\n", ""},
        {"XDG_DESKTOPS_DIR=\"$HOME/x\"\n", ""},
        {"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n", "/b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopFolderFromUserDirs(c.text, "/h"), c.folder) << c.text;
}

TEST(Process, ArgumentsArriveUnparsedAndTheWorkingFolderIsSet) {
    PrivateHome home;
    const std::string folder = home.root.file("a b'c\"d $(x) ü");
    fs::create_directories(folder);
    const std::string program = folder + "/report me";
    writeReportingProgram(program);
    const std::string marker = home.root.file("marker");
    home.env.set("VELLMORA_TEST_MARKER", marker);
    const std::vector<std::string> args = {"two words", "it's", "$(touch pwned)", "; rm -rf x", "", "*", "\\n"};
    int64_t pid = 0;
    ASSERT_TRUE(startDetached(program, args, folder, &pid));
    EXPECT_GT(pid, 0);
    const std::string report = waitForFile(marker, 10);
    std::string expected = program + "\n" + fs::canonical(folder).string() + "\n";
    for (const std::string& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(report, expected);
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
}

TEST(Process, RelativePathsAreResolvedBeforeTheFolderChanges) {
    PrivateHome home;
    const std::string folder = home.root.file("bin");
    const std::string elsewhere = home.root.file("elsewhere");
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    writeReportingProgram(folder + "/prog");
    const std::string marker = home.root.file("marker");
    home.env.set("VELLMORA_TEST_MARKER", marker);
    const fs::path before = fs::current_path();
    fs::current_path(home.root.path());
    const bool started = startDetached("bin/prog", {}, "elsewhere");
    fs::current_path(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(waitForFile(marker, 10), fs::canonical(folder).string() + "/prog\n" + fs::canonical(elsewhere).string() + "\n");
}

TEST(Process, StartFailuresAndExitCodes) {
    PrivateHome home;
    EXPECT_FALSE(startDetached(home.root.file("no such program"), {}, ""));
    writeFile(home.root.file("not executable"), "#!/bin/sh\n");
    EXPECT_FALSE(startDetached(home.root.file("not executable"), {}, ""));
    EXPECT_FALSE(startDetached("/bin/true", {}, home.root.file("no such folder")));
    EXPECT_EQ(startAndWait("/bin/sh", {"-c", "exit 7"}, true), 7);
    EXPECT_EQ(startAndWait("/bin/true", {}, false), 0);
    EXPECT_EQ(startAndWait(home.root.file("no such program"), {}, false), -1);
}

// Whether the process is no longer running: gone, or a zombie nobody has reaped yet (as a
// grandchild of the test may stay under a container's first process). Waits up to `seconds`.
bool processGone(int64_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(Process, AWatchedProgramIsAskedWithoutWaitingAndStoppedWithWhatItStarted) {
    PrivateHome home;
    // One that ends: asked again until it has, then its exit code.
    WatchedProgram quick;
    ASSERT_TRUE(startWatched("/bin/sh", {"-c", "sleep 0.2; exit 3"}, true, quick));
    int code = 99;
    int asked = 0;
    const auto started = std::chrono::steady_clock::now();
    while (!watchedEnded(quick, code)) {
        ++asked;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
    EXPECT_GT(asked, 5);  // it was running while asked
    EXPECT_EQ(code, 3);
    EXPECT_EQ(quick.id, 0);
    EXPECT_TRUE(watchedEnded(quick, code));  // no longer watched: ended, -1
    EXPECT_EQ(code, -1);

    // One that hangs, having started a program of its own: stopping it ends both and reaps it.
    const std::string grandchild = home.root.file("grandchild");
    WatchedProgram hung;
    ASSERT_TRUE(startWatched("/bin/sh", {"-c", "sleep 300 & echo $! > \"$0\"; wait", grandchild}, true, hung));
    const std::string grandchildPid = waitForFile(grandchild, 10);
    ASSERT_FALSE(grandchildPid.empty());
    EXPECT_FALSE(watchedEnded(hung, code));
    const int64_t pid = hung.id;
    const auto stopping = std::chrono::steady_clock::now();
    stopWatched(hung);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
    EXPECT_EQ(hung.id, 0);
    errno = 0;
    EXPECT_EQ(waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG), -1);  // already reaped
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(processGone(pid, 5));
    EXPECT_TRUE(processGone(std::stoll(grandchildPid), 5));
    stopWatched(hung);  // nothing watched: nothing happens

    EXPECT_FALSE(startWatched(home.root.file("no such program"), {}, true, hung));
    EXPECT_EQ(hung.id, 0);
}

// A shortcut written by a command counts as made only when the command succeeds and the link
// is there.
TEST(ShortcutText, AShortcutCommandCountsAsMadeOnlyWithSuccessAndTheLink) {
    PrivateHome home;
    const std::string link = home.root.file("Vellmora.lnk");
    struct Case {
        const char* script;
        bool made;
    };
    const Case cases[] = {
        {": > \"$0\"", true},
        {"exit 0", false},              // success without a link: a stub
        {": > \"$0\"; exit 1", false},  // a link, but the command failed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(link);
        ShortcutJob job;
        startShortcutCommand(job, "/bin/sh", {"-c", c.script, link}, link);
        EXPECT_TRUE(job.running);
        const auto started = std::chrono::steady_clock::now();
        while (!shortcutJobEnded(job)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        }
        EXPECT_FALSE(job.running);
        EXPECT_EQ(job.made, c.made);
    }
    // Stopped while it runs: not made, even when it had written the link already.
    fs::remove(link);
    ShortcutJob job;
    startShortcutCommand(job, "/bin/sh", {"-c", "printf x > \"$0.part\" && mv \"$0.part\" \"$0\" && exec sleep 300", link},
                         link);
    ASSERT_EQ(waitForFile(link, 10), "x");
    EXPECT_FALSE(shortcutJobEnded(job));
    const int64_t pid = job.command.id;
    stopShortcutJob(job);
    EXPECT_FALSE(job.running);
    EXPECT_FALSE(job.made);
    EXPECT_TRUE(processGone(pid, 5));
}

TEST(Process, WindowsCommandLineQuoting) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    // Quotes are added only for an empty argument or one with a space, tab or double quote.
    // Backslashes matter only before a double quote: in a\"b the single backslash becomes two and
    // one more escapes the quote, giving three.
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"C:\\dir\\file", "C:\\dir\\file"},          // backslashes alone are literal
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},      // doubled before the closing quote
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},                // backslash before a quote: 2n+1
        {"tab\there", "\"tab\there\""},
        {"%PATH%&^|<>", "%PATH%&^|<>"},              // no command interpreter reads this line
    };
    for (const Case& c : cases) EXPECT_EQ(quoteWindowsArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(windowsCommandLine("C:\\Program Files\\p.exe", {"-a", "b c"}), "\"C:\\Program Files\\p.exe\" -a \"b c\"");
}

TEST(ShortcutText, PowerShellLiteralsDoubleEveryKindOfSingleQuote) {
    EXPECT_EQ(powerShellLiteral("C:/Users/O'Brien/x"), "'C:/Users/O''Brien/x'");
    EXPECT_EQ(powerShellLiteral("a\u2018b\u2019c\u201Ad\u201Be"), "'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'");
    EXPECT_EQ(powerShellLiteral("100% & ^ \"$env:x\" `n"), "'100% & ^ \"$env:x\" `n'");  // inert in single quotes
    EXPECT_EQ(powerShellLiteral("\u201C\u201D"), "'\u201C\u201D'");  // double quotes are not single quotes

    // The folder C:\G' ends in a single quote, so its literal ends in three: the doubled one and
    // the closing one.
    const std::string script = shortcutScript("C:\\D\\Vellmora.lnk", "C:\\G'\\Vellmora.exe", "C:\\G'", "Vellmora");
    EXPECT_NE(script.find("CreateShortcut('C:\\D\\Vellmora.lnk')"), std::string::npos);
    EXPECT_NE(script.find("TargetPath = 'C:\\G''\\Vellmora.exe'"), std::string::npos);
    EXPECT_NE(script.find("WorkingDirectory = 'C:\\G'''"), std::string::npos);
    EXPECT_NE(script.find("Description = 'Vellmora'"), std::string::npos);
    EXPECT_NE(script.find("$link.Save()"), std::string::npos);
}

TEST(ShortcutText, EncodedCommandIsBase64OfUtf16LittleEndian) {
    EXPECT_EQ(powerShellEncodedCommand("Hi"), "SABpAA==");
    EXPECT_EQ(powerShellEncodedCommand("\u00e9"), "6QA=");
    EXPECT_EQ(powerShellEncodedCommand("\U0001F600"), "PdgA3g==");  // a surrogate pair
    EXPECT_EQ(powerShellEncodedCommand(""), "");
    // Nothing a command interpreter could act on survives the encoding.
    const std::string encoded = powerShellEncodedCommand(shortcutScript("%a%&b^", "\"c\"|d", "<e>", "(f)"));
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    // A script that is not UTF-8 is refused whole, never run with its bytes guessed.
    EXPECT_EQ(powerShellEncodedCommand("a\xC3"), "");          // cut short
    EXPECT_EQ(powerShellEncodedCommand("\xC0\xAF"), "");        // overlong
    EXPECT_EQ(powerShellEncodedCommand("\xED\xA0\x80z"), "");  // a surrogate
    EXPECT_EQ(powerShellEncodedCommand("\x80x"), "");          // stray continuation
    EXPECT_EQ(powerShellEncodedCommand("\xE6\xB8\xB8"), "OG4=");
}

TEST(ShortcutText, DesktopEntryExecRoundTripsAwkwardPaths) {
    const std::string paths[] = {
        "/opt/Vellmora/Vellmora",
        "/home/a b/Vellmora",
        "/home/O'Brien/\"q\"/Vellmora",
        "/home/x/$HOME/`id`/$(id)/Vellmora",
        "/home/x/back\\slash/\\\\/Vellmora",
        "/home/x/100%/%f %u %%/Vellmora",
        "/home/Jürgen/游戏/ゲーム/Vellmora",
        "/home/x/;&|<>*?#~=[]{}!/Vellmora",
    };
    for (const std::string& path : paths) {
        const std::string text = desktopEntryText(path, path.substr(0, path.rfind('/')), "Vellmora");
        ASSERT_FALSE(text.empty()) << path;
        std::string program;
        // Exec is fetched with its string escapes intact because parseDesktopExec undoes them
        // itself; undoing them twice would corrupt paths with backslashes. Path has only that one
        // layer, so desktopValue undoes it.
        ASSERT_TRUE(parseDesktopExec(desktopValue(text, "Exec", false), program)) << desktopValue(text, "Exec", false);
        EXPECT_EQ(program, path);
        EXPECT_EQ(desktopValue(text, "Path"), path.substr(0, path.rfind('/')));
    }
    // Two layers apply: argument quoting turns one backslash into two, then string escaping
    // doubles both.
    EXPECT_EQ(desktopExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");  // four backslashes in the file
    EXPECT_EQ(desktopExecArgument("/x/\"y\""), "\"/x/\\\\\"y\\\\\"\"");
    // A line break or other control character could add keys to the entry: refused.
    EXPECT_EQ(desktopEntryText("/a\nExec=/bin/evil", "/a", "Vellmora"), "");
    EXPECT_EQ(desktopEntryText("/a", "/a\r", "Vellmora"), "");
    EXPECT_EQ(desktopEntryText("/a", "/a", "V\tx"), "");
}

TEST(ShortcutText, ShortcutFilesAreWrittenWithTheirFolders) {
    PrivateHome home;
    const std::string link = home.root.file("new/folder/Vellmora.desktop");
    ASSERT_TRUE(createShortcutFile(link, "/g/Vellmora", "/g", "Vellmora"));
    EXPECT_EQ(readFile(link), desktopEntryText("/g/Vellmora", "/g", "Vellmora"));
    // The refused text must make the call fail before a file is left behind.
    EXPECT_FALSE(createShortcutFile(home.root.file("bad.desktop"), "/g\n/Vellmora", "/g", "Vellmora"));
    EXPECT_FALSE(fs::exists(home.root.file("bad.desktop")));
}

}  // namespace
