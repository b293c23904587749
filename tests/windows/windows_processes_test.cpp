// Starting programs with CreateProcessW, the batch uninstall script run for real by the command
// interpreter, and shortcuts through PowerShell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/app.h"
#include "launcher/uninstall.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shortcut.h"
#include "platform/temp_folder.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

// Arguments a command line easily loses: blanks, quotes, trailing backslashes, an empty one,
// shell characters and non-ASCII letters.
const std::vector<std::string> kAwkwardArguments = {
    "plain", "two words", "", "say \"hi\"", "ends\\", "ends with space\\ ", "back\\\\\"slash", "a&b|c<d>e^f%PATH%!x!",
    "\xC3\xBC\xC3\xB1\xC3\xAE \xE6\x97\xA5\xE6\x9C\xAC"};

TEST(StartProgram, ArgumentsArriveExactlyAndTheWorkingFolderIsSet) {
    TempFolder dir;
    const std::string folder = dir.file("work \xC3\xA4 % & folder");
    ASSERT_TRUE(makeFolder(folder));
    const std::string report = dir.file("report \xC3\xBC.txt");
    std::vector<std::string> arguments = {"--report-arguments", report};
    arguments.insert(arguments.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());

    // Waiting: the exit code comes back.
    EXPECT_EQ(startAndWait(programPath(), arguments, true), 7);
    std::string expected = "[" + programFolder() + "]\n";
    for (const std::string& a : kAwkwardArguments) expected += "[" + a + "]\n";
    // startAndWait keeps the caller's working folder.
    wchar_t current[32768];
    const DWORD n = GetCurrentDirectoryW(32768, current);
    expected.replace(1, programFolder().size(), utf8(std::wstring(current, n)));
    EXPECT_EQ(readWide(report), expected);

    // Not waiting, in a working folder of its own.
    DeleteFileW(wide(report).c_str());
    int64_t pid = 0;
    ASSERT_TRUE(startDetached(programPath(), arguments, folder, &pid));
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(waitFor(report, true, 30));
    Sleep(200);
    std::string started = "[" + folder + "]\n";
    for (const std::string& a : kAwkwardArguments) started += "[" + a + "]\n";
    EXPECT_EQ(readWide(report), started);
}

TEST(StartProgram, AMissingProgramFailsAtOnce) {
    TempFolder dir;
    EXPECT_FALSE(startDetached(dir.file("missing.exe"), {}, ""));
    EXPECT_EQ(startAndWait(dir.file("missing.exe"), {}, true), -1);
}

// Whether the process with this id has ended (or is gone).
bool processEnded(int64_t pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

TEST(WatchedProgram, IsAskedWithoutWaitingAndAHungOneIsStopped) {
    TempFolder dir;
    WatchedProgram quick;
    ASSERT_TRUE(startWatched(programPath(), {"--report-arguments", dir.file("report.txt")}, true, quick));
    int code = 99;
    const auto started = std::chrono::steady_clock::now();
    while (!watchedEnded(quick, code)) {
        Sleep(5);
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    }
    EXPECT_EQ(code, 7);
    EXPECT_EQ(quick.handle, nullptr);

    WatchedProgram hung;
    ASSERT_TRUE(startWatched(programPath(), {"--sleep-seconds", "300"}, true, hung));
    Sleep(200);
    EXPECT_FALSE(watchedEnded(hung, code));
    const int64_t pid = hung.id;
    const auto stopping = std::chrono::steady_clock::now();
    stopWatched(hung);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
    EXPECT_EQ(hung.handle, nullptr);
    EXPECT_TRUE(processEnded(pid));
    EXPECT_FALSE(startWatched(dir.file("missing.exe"), {}, true, hung));
}

void startHangingShortcut(ShortcutJob& job, const std::string& link, const std::string&, const std::string&,
                          const std::string&) {
    startShortcutCommand(job, programPath(), {"--sleep-seconds", "300"}, link);
}

// The setup's shortcut step with a command that hangs: the step never waits, and at the time
// limit the command is ended and the shortcut counts as not made.
TEST(WatchedProgram, TheSetupEndsAHungShortcutCommandAtItsTimeLimit) {
    InstallState state;
    state.installDir = "C:/Games/Vellmora";
    state.desktopShortcut = true;
    state.startMenuShortcut = false;
    state.shortcutCount = 1;
    state.page = SetupPage::installing;
    state.startShortcut = startHangingShortcut;
    state.shortcutTimeLimitMs = 500;
    const auto started = std::chrono::steady_clock::now();
    int frames = 0;
    int64_t pid = 0;
    while (state.page == SetupPage::installing) {
        const auto before = std::chrono::steady_clock::now();
        createShortcutsStep(state);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
        if (state.shortcutJob.running) pid = state.shortcutJob.command.id;
        ++frames;
        Sleep(10);
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
            stopShortcutJob(state.shortcutJob);
            FAIL() << "the step did not end the command";
        }
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_GT(frames, 10);
    EXPECT_EQ(state.page, SetupPage::done);
    EXPECT_EQ(state.shortcutsMade, 0);
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(processEnded(pid));
}

// The game from the Windows package, started the way the setup program's last page starts it;
// it draws its launcher and writes the screenshot it is asked for.
TEST(StartProgram, TheGameStartsAndDrawsItsFirstScreen) {
    const char* package = std::getenv("VELLMORA_WINDOWS_PACKAGE");
    if (!package) GTEST_SKIP() << "VELLMORA_WINDOWS_PACKAGE does not name the package folder";
    std::string folder = package;
    const std::string game = folder + "/" + gameProgramFileName();
    ASSERT_TRUE(exists(game)) << game;
    TempFolder dir;
    const std::string shot = dir.file("game shot.bmp");
    SetEnvironmentVariableW(L"ZR_SHOT", wide(shot).c_str());
    SetEnvironmentVariableW(L"ZR_FRAMES", L"20");
    int64_t pid = 0;
    const bool started = startDetached(game, {}, folder, &pid);
    SetEnvironmentVariableW(L"ZR_SHOT", nullptr);
    SetEnvironmentVariableW(L"ZR_FRAMES", nullptr);
    ASSERT_TRUE(started);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 120000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(code, 0u);
    const std::string bmp = readWide(shot);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    int32_t width = 0, height = 0;
    std::memcpy(&width, bmp.data() + 18, 4);
    std::memcpy(&height, bmp.data() + 22, 4);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(std::abs(height), 900);
}

// Wine's command interpreter differs from Windows' in two ways the script meets: it has no UTF-8
// code page ("chcp 65001" answers "Invalid code page"), so it reads a non-ASCII path from the
// script in the ANSI code page and misses the folder; and it keeps the running script open, so
// the script's last line cannot delete the script itself. Windows does both.
bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct UninstallTree {
    TempFolder dir;
    std::string parent, folder, sibling, desktop, menu, scriptPath;
    explicit UninstallTree(const std::string& parentName) {
        parent = dir.file(parentName);
        folder = parent + "\\Vellmora";
        sibling = parent + "\\Vellmora2";
        desktop = parent + "\\Desk & top %OS%\\Vellmora.lnk";
        menu = parent + "\\Menu ^ !\\Vellmora.lnk";
        scriptPath = dir.file("vellmora-uninstall.cmd");
        bool ok = makeFolder(parent) && makeFolder(folder) && makeFolder(folder + "\\sub folder !x!") &&
                  makeFolder(sibling) && makeFolder(parent + "\\Desk & top %OS%") && makeFolder(parent + "\\Menu ^ !");
        ok = ok && writeWide(folder + "\\Vellmora.exe", "game") &&
             writeWide(folder + "\\sub folder !x!\\file %PATH%.txt", "data") && writeWide(sibling + "\\keep.txt", "keep") &&
             writeWide(parent + "\\Vellmora.txt", "keep") && writeWide(desktop, "link") && writeWide(menu, "link") &&
             writeWide(parent + "\\Menu ^ !\\Other.lnk", "link");
        EXPECT_TRUE(ok);
    }
    void start() {
        const std::string script = windowsUninstallScript(folder, &desktop, &menu);
        ASSERT_FALSE(script.empty());
        ASSERT_TRUE(writeWide(scriptPath, script));
        ASSERT_TRUE(startDetachedScript(scriptPath, {}));
    }
    // Everything beside the install folder and the two shortcuts stays.
    void expectTheRestKept() {
        EXPECT_EQ(readWide(sibling + "\\keep.txt"), "keep");
        EXPECT_EQ(readWide(parent + "\\Vellmora.txt"), "keep");
        EXPECT_EQ(readWide(parent + "\\Menu ^ !\\Other.lnk"), "link");
        EXPECT_TRUE(isFolder(parent + "\\Desk & top %OS%"));
    }
};

// The batch script, run by the command interpreter, removes exactly the install folder and the
// two shortcut files, and then itself.
TEST(UninstallScript, RemovesExactlyTheFolderWithShellCharactersInItsPath) {
    UninstallTree tree("Games 100% & fun! ^caret^ (x86)");
    tree.start();
    EXPECT_TRUE(waitFor(tree.folder, false, 60)) << "the install folder is still there";
    EXPECT_TRUE(waitFor(tree.menu, false, 10));
    EXPECT_FALSE(exists(tree.desktop));
    tree.expectTheRestKept();
    if (runningUnderWine()) {
        std::printf("Wine's cmd keeps the running script open: the script cannot delete itself here.\n");
        Sleep(2000);
        EXPECT_TRUE(exists(tree.scriptPath));
    } else {
        EXPECT_TRUE(waitFor(tree.scriptPath, false, 30)) << "the script did not delete itself";
    }
}

TEST(UninstallScript, RemovesExactlyTheFolderWithNonAsciiLettersInItsPath) {
    UninstallTree tree("Spiele 100% & fun! ^ \xC3\xBC\xC3\xA9\xE6\x97\xA5");
    tree.start();
    if (runningUnderWine()) {
        // Without the UTF-8 code page the script names a folder that does not exist: it keeps
        // trying and removes nothing at all.
        std::printf("Wine's cmd has no UTF-8 code page: a non-ASCII install folder is removed on Windows only.\n");
        Sleep(5000);
        EXPECT_EQ(readWide(tree.folder + "\\Vellmora.exe"), "game");
        EXPECT_EQ(readWide(tree.folder + "\\sub folder !x!\\file %PATH%.txt"), "data");
        EXPECT_TRUE(exists(tree.desktop));
        EXPECT_TRUE(exists(tree.menu));
        tree.expectTheRestKept();
        return;
    }
    EXPECT_TRUE(waitFor(tree.folder, false, 60)) << "the install folder is still there";
    EXPECT_TRUE(waitFor(tree.scriptPath, false, 30)) << "the script did not delete itself";
    EXPECT_FALSE(exists(tree.menu));
    EXPECT_FALSE(exists(tree.desktop));
    tree.expectTheRestKept();
}

// Environment variables set for one test, in the C runtime's copy (which the game reads) and
// the system's; the old values come back at the end.
struct ScopedVariables {
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    void set(const wchar_t* name, const std::string& value) {
        const wchar_t* old = _wgetenv(name);
        saved.emplace_back(name, old ? old : L"");
        _wputenv_s(name, wide(value).c_str());
    }
    ~ScopedVariables() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) _wputenv_s(it->first.c_str(), it->second.c_str());
    }
};

std::string currentFolder() {
    wchar_t folder[32768];
    const DWORD n = GetCurrentDirectoryW(32768, folder);
    return utf8(std::wstring(folder, n));
}

// The command interpreter leaves a moment after its last line; the folder it ran in can be
// removed only then.
void removeWhenReleased(const std::string& folder) {
    for (int i = 0; i < 100 && !removeTree(folder); ++i) Sleep(50);
}

// An installed game in a temporary user's folders, with both shortcuts and the uninstall
// script's temporary folder.
struct InstalledGame {
    TempFolder dir;
    std::string install = dir.file("Programs\\Vellmora");
    std::string temp = dir.file("Temp");
    std::string desktop = dir.file("profile\\Desktop\\Vellmora.lnk");
    std::string menu = dir.file("roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vellmora.lnk");
    ScopedVariables variables;
    App app;
    InstalledGame() {
        for (const char* folder : {"Programs", "Programs\\Vellmora", "Programs\\Vellmora\\data", "Temp", "profile",
                                   "profile\\Desktop", "roaming", "roaming\\Microsoft", "roaming\\Microsoft\\Windows",
                                   "roaming\\Microsoft\\Windows\\Start Menu",
                                   "roaming\\Microsoft\\Windows\\Start Menu\\Programs", "prefs"}) {
            EXPECT_TRUE(makeFolder(dir.file(folder))) << folder;
        }
        EXPECT_TRUE(writeWide(install + "\\Vellmora.exe", "game") && writeWide(install + "\\data\\music1.mp3", "m") &&
                    writeWide(desktop, "link") && writeWide(menu, "link") &&
                    writeWide(dir.file("profile\\Desktop\\Other.lnk"), "link"));
        variables.set(L"TEMP", temp);
        variables.set(L"USERPROFILE", dir.file("profile"));
        variables.set(L"APPDATA", dir.file("roaming"));
        app.exeDir = install + "\\";
        app.exePath = install + "\\Vellmora.exe";
        app.prefDir = dir.file("prefs") + "\\";
    }
    ~InstalledGame() { removeWhenReleased(temp); }
    std::string script() const { return temp + "\\vellmora-uninstall.cmd"; }
};

// Started the normal way (the done page, a shortcut, a double-click), the game runs in its
// install folder; a process's current folder cannot be removed on Windows, and Wine keeps that
// rule too. The uninstall must not pass that folder on to its script: the folder and both
// shortcuts go within seconds of the game's end, not after the script's two minutes of retries.
TEST(UninstallGame, RemovesTheFolderAndBothShortcutsWhenTheGameRanInIt) {
    InstalledGame game;
    const std::string previous = currentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(wide(game.install).c_str()));
    const auto started = std::chrono::steady_clock::now();
    uninstallGame(game.app);
    // The game ends here: its own hold on the folder goes with it.
    SetCurrentDirectoryW(wide(previous).c_str());
    ASSERT_EQ(game.app.quitRequested, 1);
    EXPECT_TRUE(waitFor(game.install, false, 10)) << "the install folder is still there";
    EXPECT_TRUE(waitFor(game.menu, false, 5));
    EXPECT_FALSE(exists(game.desktop));
    std::printf("Folder and shortcuts gone %.1f s after the uninstall started.\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    EXPECT_TRUE(isFolder(game.dir.file("Programs")));
    EXPECT_EQ(readWide(game.dir.file("profile\\Desktop\\Other.lnk")), "link");
}

// With TEMP unset, or naming something that is no folder, the script goes to the system's own
// temporary folder (here TMP, which the system asks first), never to the current folder: started
// from the install folder, the game is gone with its folder and both shortcuts, and no script is
// left behind in it.
TEST(UninstallGame, WithoutAUsableTempTheScriptGoesToTheSystemsTemporaryFolder) {
    struct Case {
        const char* name;
        std::string temp;  // empty: unset
    };
    const std::vector<Case> cases = {
        {"TEMP unset", ""},
        {"TEMP relative", "."},
        {"TEMP not there", "Z:\\no\\such\\folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledGame game;
        const std::string systemTemp = game.dir.file("system temp");
        ASSERT_TRUE(makeFolder(systemTemp));
        game.variables.set(L"TMP", systemTemp);
        game.variables.set(L"TEMP", c.temp);  // an empty value removes the variable
        EXPECT_EQ(_wgetenv(L"TEMP") == nullptr, c.temp.empty());
        EXPECT_EQ(temporaryFolder(), systemTemp);
        const std::string previous = currentFolder();
        ASSERT_TRUE(SetCurrentDirectoryW(wide(game.install).c_str()));
        const UninstallRefusal refusal = uninstallGame(game.app);
        const bool scriptInTemp = exists(systemTemp + "\\vellmora-uninstall.cmd");
        SetCurrentDirectoryW(wide(previous).c_str());
        ASSERT_EQ(refusal, UninstallRefusal::none);
        ASSERT_EQ(game.app.quitRequested, 1);
        EXPECT_TRUE(scriptInTemp);
        EXPECT_TRUE(waitFor(game.install, false, 10)) << "the install folder is still there";
        EXPECT_FALSE(exists(game.install + "\\vellmora-uninstall.cmd"));
        EXPECT_TRUE(waitFor(game.menu, false, 5));
        EXPECT_FALSE(exists(game.desktop));
        removeWhenReleased(systemTemp);
    }
}

// The script itself leaves the folder it was started in: run by a command interpreter whose
// current folder is the install folder, it still removes it.
TEST(UninstallGame, TheScriptLeavesTheFolderItWasStartedIn) {
    InstalledGame game;
    const std::string script = windowsUninstallScript(game.install, &game.desktop, &game.menu);
    ASSERT_TRUE(writeWide(game.script(), script));
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    const std::string cmd = utf8(std::wstring(system, n)) + "\\cmd.exe";
    ASSERT_TRUE(startDetached(cmd, {"/c", game.script()}, game.install));
    EXPECT_TRUE(waitFor(game.install, false, 10)) << "the install folder is still there";
    EXPECT_TRUE(waitFor(game.menu, false, 5));
}

// And the shell call starts the script in the script's own folder, whatever folder the caller
// is in.
TEST(UninstallGame, TheScriptStartsInItsOwnFolder) {
    InstalledGame game;
    const std::string report = game.temp + "\\where.txt";
    ASSERT_TRUE(writeWide(game.script(), "@cd > where.txt\r\n"));
    const std::string previous = currentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(wide(game.install).c_str()));
    const bool started = startDetachedScript(game.script(), {});
    SetCurrentDirectoryW(wide(previous).c_str());
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitFor(report, true, 10));
    Sleep(200);
    EXPECT_EQ(readWide(report), game.temp + "\r\n");
    EXPECT_FALSE(exists(game.install + "\\where.txt"));
}

// Wine ships no Windows PowerShell (its powershell.exe is a stub that runs nothing), so no
// shortcut can be made here: createShortcutFile must say so, and leave no file behind. On
// Windows the same call writes the link.
TEST(Shortcut, WithoutAWorkingPowerShellNoShortcutIsReportedMade) {
    TempFolder dir;
    const std::string link = dir.file("links \xC3\xBC\\Vellmora.lnk");
    const bool made = createShortcutFile(link, programPath(), programFolder(), "Vellmora");
    if (exists(link)) {
        EXPECT_TRUE(made);  // a real PowerShell: the link is there
    } else {
        std::printf("No shortcut: this system has no working Windows PowerShell.\n");
        EXPECT_FALSE(made);
    }
}

}  // namespace
