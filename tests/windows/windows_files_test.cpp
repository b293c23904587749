// The wide-character file layer with UTF-8 paths whose names are not plain ASCII, and the
// game's saved game and settings in the Windows preference folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "city/city.h"
#include "city/file_access.h"
#include "game/paths.h"
#include "game/settings.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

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

        // The saved game's own file layer takes the same paths.
        std::FILE* c = city_files::openFile(path, true);
        ASSERT_NE(c, nullptr);
        std::fputs("city", c);
        ASSERT_TRUE(city_files::flushToDisk(c));
        std::fclose(c);
        EXPECT_EQ(readWide(path), "city");
        ASSERT_TRUE(writeWide(fresh, "city 2"));
        ASSERT_TRUE(city_files::replaceFile(fresh, path));
        std::FILE* r = city_files::openFile(path, false);
        ASSERT_NE(r, nullptr);
        char text[16] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, r), 6u);
        std::fclose(r);
        EXPECT_STREQ(text, "city 2");
        city_files::removeFile(path);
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
    EXPECT_EQ(city_files::openFile(dir.file("bad \xFF utf-8"), true), nullptr);
    EXPECT_EQ(city_files::openFile("", false), nullptr);
    EXPECT_STREQ(gameProgramFileName(), "Vellmora.exe");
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
