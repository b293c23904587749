// Starting programs with CreateProcessW, the batch uninstall script run for real by the command
// interpreter, and shortcuts through PowerShell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/uninstall.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/process.h"
#include "platform/shortcut.h"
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
    EXPECT_EQ(runProgramAndWait(programPath(), arguments, true), 7);
    std::string expected = "[" + programFolder() + "]\n";
    for (const std::string& a : kAwkwardArguments) expected += "[" + a + "]\n";
    // runProgramAndWait keeps the caller's working folder.
    wchar_t current[32768];
    const DWORD n = GetCurrentDirectoryW(32768, current);
    expected.replace(1, programFolder().size(), utf8(std::wstring(current, n)));
    EXPECT_EQ(readWide(report), expected);

    // Not waiting, in a working folder of its own.
    DeleteFileW(wide(report).c_str());
    int64_t pid = 0;
    ASSERT_TRUE(startProgram(programPath(), arguments, folder, &pid));
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(waitFor(report, true, 30));
    Sleep(200);
    std::string started = "[" + folder + "]\n";
    for (const std::string& a : kAwkwardArguments) started += "[" + a + "]\n";
    EXPECT_EQ(readWide(report), started);
}

TEST(StartProgram, AMissingProgramFailsAtOnce) {
    TempFolder dir;
    EXPECT_FALSE(startProgram(dir.file("missing.exe"), {}, ""));
    EXPECT_EQ(runProgramAndWait(dir.file("missing.exe"), {}, true), -1);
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
    const bool started = startProgram(game, {}, folder, &pid);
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
        ASSERT_TRUE(startUninstallScript(scriptPath, {}));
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
