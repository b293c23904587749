// The wide-character file layer with UTF-8 paths whose names are not plain ASCII, and the
// game's saved game and settings in the Windows preference folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "city/city.h"
#include "platform/regular_file.h"
#include "game/paths.h"
#include "game/settings.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

// Names of a folder's entries, sorted, by the wide calls.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = utf8(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Latin with diacritics, Cyrillic, CJK, and a character outside the Basic Multilingual Plane
// (a surrogate pair in UTF-16).
const char* const kNames[] = {"Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x9F\x8F\x99 city"};

TEST(WideFiles, NonAsciiPathsReachTheDiskUnderTheirOwnNames) {
    TempFolder dir;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const std::string folder = dir.file(name);
        ASSERT_TRUE(makeFolder(folder));
        const std::string path = folder + "\\" + name + ".txt";

        // Written by the platform layer, read back by the wide call under the same name.
        std::FILE* f = openFile(path, "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_GE(std::fputs("platform", f), 0);
        ASSERT_TRUE(syncFile(f));
        std::fclose(f);
        EXPECT_EQ(readWide(path), "platform");

        FileInfo info;
        ASSERT_TRUE(queryFileInfo(path, info));
        EXPECT_EQ(info.size, 8);
        EXPECT_TRUE(info.regular);
        FileInfo folderInfo;
        ASSERT_TRUE(queryFileInfo(folder, folderInfo));
        EXPECT_FALSE(folderInfo.regular);

        // replaceFile puts a new file over the old one; removeFile removes it.
        const std::string fresh = folder + "\\" + name + ".new";
        ASSERT_TRUE(writeWide(fresh, "replaced"));
        ASSERT_TRUE(replaceFile(fresh, path));
        EXPECT_FALSE(exists(fresh));
        EXPECT_EQ(readWide(path), "replaced");
        removeFile(path);
        EXPECT_FALSE(exists(path));

        // The saved game's own file layer takes the same paths: a file replaced whole through
        // a temporary file of its own, raw or as text, and read back by the bounded reader.
        ASSERT_TRUE(replaceFileContents(path, "city", 4, false));
        EXPECT_EQ(readWide(path), "city");
        ASSERT_TRUE(replaceFileContents(path, "city 2\n", 7, true));
        EXPECT_EQ(readWide(path), "city 2\r\n");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readRegularFile(path, 64, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "city 2\r\n");
        // The bound cuts the read; a generous one is not allocated.
        ASSERT_TRUE(readRegularFile(path, 4, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "city");
        ASSERT_TRUE(readRegularFile(path, size_t(1) << 30, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "city 2\r\n");
        EXPECT_LE(bytes.capacity(), 64u);
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{std::string(name) + ".txt"});
        DeleteFileW(wide(path).c_str());
        EXPECT_FALSE(exists(path));
    }
}

TEST(WideFiles, MissingAndInvalidPathsFail) {
    TempFolder dir;
    FileInfo info;
    info.size = 123;
    EXPECT_FALSE(queryFileInfo(dir.file("missing \xC3\xBC"), info));
    EXPECT_EQ(info.size, 123);
    EXPECT_EQ(openFile(dir.file("no folder\\x.txt"), "rb"), nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(readRegularFile(dir.file("bad \xFF utf-8"), 16, bytes));
    EXPECT_FALSE(readRegularFile("", 16, bytes));
    EXPECT_FALSE(readRegularFile(dir.file("missing"), 16, bytes));
    EXPECT_FALSE(readRegularFile(dir.path, 16, bytes));  // a folder
    EXPECT_FALSE(replaceFileContents(dir.file("bad \xFF utf-8"), "x", 1, false));
    EXPECT_FALSE(replaceFileContents(dir.file("no folder\\x.zrw"), "x", 1, false));
    EXPECT_TRUE(folderEntries(dir.path).empty());
    EXPECT_STREQ(gameProgramFileName(), "Vellmora.exe");
}

// Saving twice in a row replaces the saved game and the settings whole, through temporary files
// created anew each time and gone afterwards; a leftover folder in the temporary name that
// every save once shared is no hindrance. The settings are text with CR LF line ends, and
// anything but a small regular file in their place keeps the record.
TEST(WideFiles, SavesReplaceTheirFilesWhole) {
    TempFolder dir;
    const std::string folder = dir.file(kNames[0]);
    ASSERT_TRUE(makeFolder(folder));
    const std::string save = folder + "\\savegame.zrw";
    ASSERT_TRUE(makeFolder(save + ".tmp"));
    for (uint32_t seed : {21u, 22u}) {
        City city;
        city.generate(seed);
        ASSERT_TRUE(city.save(save));
        City back;
        ASSERT_TRUE(back.load(save));
        EXPECT_EQ(back.seed, seed);
    }
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"savegame.zrw", "savegame.zrw.tmp"}));

    const std::string ini = folder + "\\settings.ini";
    Settings settings;
    ASSERT_TRUE(saveSettings(settings, ini));
    settings.quality = 2;
    settings.tutorialDone = 1;
    ASSERT_TRUE(saveSettings(settings, ini));
    EXPECT_EQ(readWide(ini),
              "language=-1\r\nresolution=1\r\nfullscreen=0\r\nquality=2\r\nvsync=1\r\nshowFps=0\r\n"
              "musicVolume=50\r\nsfxVolume=70\r\ntutorialDone=1\r\n");
    Settings back;
    ASSERT_TRUE(loadSettings(back, ini));
    EXPECT_EQ(back.quality, 2);
    EXPECT_EQ(back.tutorialDone, 1);
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"savegame.zrw", "savegame.zrw.tmp", "settings.ini"}));

    ASSERT_TRUE(writeWide(ini, "quality=0\n" + std::string(4096, '#')));
    Settings kept;
    kept.quality = 2;
    EXPECT_FALSE(loadSettings(kept, ini));
    EXPECT_EQ(kept.quality, 2);
    const std::string asFolder = folder + "\\folder.ini";
    ASSERT_TRUE(makeFolder(asFolder));
    EXPECT_FALSE(loadSettings(kept, asFolder));
    EXPECT_EQ(kept.quality, 2);
}

// The preference folder is %APPDATA%\Vellmora\Vellmora\ as the shell reports it, and the
// saved game and the settings written there load back.
TEST(PreferenceFolder, SavedGameAndSettingsLiveInTheRoamingAppDataFolder) {
    wchar_t appData[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
    const std::string expected = utf8(appData) + "\\Vellmora\\Vellmora\\";
    const std::string folder = preferenceFolder();
    EXPECT_EQ(folder, expected);
    ASSERT_TRUE(isFolder(folder));

    City city;
    city.generate(4242);
    city.money = 123456.5;
    const std::string save = folder + "savegame.zrw";
    ASSERT_TRUE(city.save(save));
    EXPECT_FALSE(readWide(expected + "savegame.zrw").empty());
    City loaded;
    ASSERT_TRUE(loaded.load(save));
    EXPECT_EQ(loaded.seed, 4242u);
    EXPECT_EQ(loaded.money, 123456.5);
    EXPECT_EQ(loaded.heights, city.heights);

    Settings settings;
    settings.resolution = 2;
    settings.musicVolume = 35;
    settings.showFps = 1;
    const std::string ini = folder + "settings.ini";
    ASSERT_TRUE(saveSettings(settings, ini));
    const std::string text = readWide(expected + "settings.ini");
    EXPECT_NE(text.find("musicVolume"), std::string::npos) << text;
    Settings back;
    ASSERT_TRUE(loadSettings(back, ini));
    EXPECT_EQ(back.resolution, 2);
    EXPECT_EQ(back.musicVolume, 35);
    EXPECT_EQ(back.showFps, 1);

    DeleteFileW(wide(save).c_str());
    DeleteFileW(wide(ini).c_str());
}

}  // namespace
