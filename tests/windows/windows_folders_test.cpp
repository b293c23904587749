// Creating the install folder with the wide-character calls: every level of a path, and the
// system's own message when that fails, naming a drive that does not exist; and the setup
// finding an installed game in the Windows choice that holds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "platform/files.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

// The system's text for an error code in the user's language, asked here without the code
// under test.
std::string systemText(DWORD code) {
    wchar_t buffer[1024];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                   1024, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return utf8(text);
}

// A drive letter this system does not have; 0 when every letter is taken.
char missingDriveLetter() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    for (char letter = 'D'; letter < 'Q'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    return 0;
}

TEST(FolderTree, CreatesEveryMissingLevelAndAcceptsWhatIsThere) {
    TempFolder dir;
    const std::vector<std::string> paths = {
        dir.path + "/Spiele \xC3\xBC/\xE6\x97\xA5\xE6\x9C\xAC/Vellmora/",  // '/' separators, a trailing one
        dir.file("a\\\\b\\.\\c\\..\\Vellmora"),                            // doubled separator, "." and ".."
        dir.path,                                                          // already there
    };
    for (const std::string& path : paths) {
        std::string error = "untouched";
        EXPECT_TRUE(createFolderTree(path, error)) << path << ": " << error;
        EXPECT_EQ(error, "untouched");
        EXPECT_TRUE(createFolderTree(path, error)) << "again: " << path;
    }
    EXPECT_TRUE(isFolder(dir.file("Spiele \xC3\xBC\\\xE6\x97\xA5\xE6\x9C\xAC\\Vellmora")));
    EXPECT_TRUE(isFolder(dir.file("a\\b\\Vellmora")));
    EXPECT_FALSE(exists(dir.file("a\\b\\c")));

    // A relative path is taken from the current folder.
    wchar_t previous[32768];
    GetCurrentDirectoryW(32768, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(dir.path).c_str()));
    std::string error;
    const bool made = createFolderTree("relative/Vellmora", error);
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(made) << error;
    EXPECT_TRUE(isFolder(dir.file("relative\\Vellmora")));
}

TEST(FolderTree, AFileInTheWayFailsWithTheSystemsText) {
    TempFolder dir;
    ASSERT_TRUE(writeWide(dir.file("plain"), "x"));
    for (const std::string& path : {dir.file("plain"), dir.file("plain\\Vellmora")}) {
        std::string error;
        EXPECT_FALSE(createFolderTree(path, error)) << path;
        EXPECT_EQ(error, systemText(ERROR_ALREADY_EXISTS)) << path;
    }
    EXPECT_EQ(readWide(dir.file("plain")), "x");
}

// A location on a drive the computer does not have: the message is the system's own for a
// missing drive and names it, at once, instead of what walking up to the missing root gives.
TEST(FolderTree, AMissingDriveIsNamed) {
    const char letter = missingDriveLetter();
    if (!letter) GTEST_SKIP() << "every drive letter is in use";
    const std::string drive = std::string(1, letter) + ":";
    const std::string expected = systemText(ERROR_INVALID_DRIVE) + " (" + drive + ")";
    for (const std::string& path : {drive + "/Games/Vellmora", drive + "\\Vellmora", drive + "/"}) {
        std::string error;
        EXPECT_FALSE(createFolderTree(path, error)) << path;
        EXPECT_EQ(error, expected) << path;
        EXPECT_EQ(error.find("too long"), std::string::npos) << error;
    }
    std::printf("A missing drive: \"%s\"\n", expected.c_str());

    // The setup program's failed page shows it below the folder.
    setCurrentLanguage(0);
    InstallState state;
    for (const char* name : setupFileNames) state.files.push_back(SourceFile{name, 1, FileCopyStatus::waiting});
    state.installDir = drive + "/Games/Vellmora";
    startInstall(state);
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_TRUE(state.installStarted);
    EXPECT_EQ(state.errorMessage, "Could not create the folder:\n" + state.installDir + "\n\n" + expected);
}

// An update's setup starts on the choice that already holds the game, so that it installs over
// it: the three Windows folders (the user's programs folder, C:\Games, D:\Games) in turn.
TEST(SetupLocation, TheChoiceThatHoldsTheGameIsPreselected) {
    namespace fs = std::filesystem;
    const std::vector<std::string> choices = installLocationChoices();
    ASSERT_EQ(choices.size(), 3u);
    std::error_code ec;
    for (const std::string& choice : choices) fs::remove(fs::u8path(joinPath(choice, "Vellmora.exe")), ec);
    EXPECT_EQ(installedLocationIndex(choices), 0);
    for (size_t k = 0; k < choices.size(); ++k) {
        std::string error;
        if (!createFolderTree(choices[k], error)) {
            ASSERT_EQ(k, 2u) << choices[k] << ": " << error;  // this computer has no drive D:
            continue;
        }
        const std::string program = joinPath(choices[k], "Vellmora.exe");
        std::FILE* file = openFile(program, "wb");
        ASSERT_NE(file, nullptr) << program;
        std::fclose(file);
        InstallState state;
        chooseInitialLocation(state, choices);
        EXPECT_EQ(state.locationIndex, static_cast<int32_t>(k)) << choices[k];
        EXPECT_EQ(state.installDir, choices[k]);
        fs::remove(fs::u8path(program), ec);
    }
    EXPECT_EQ(installedLocationIndex(choices), 0);
}

}  // namespace
