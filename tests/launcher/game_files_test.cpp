/*
 * Checks how the launcher formats file sizes and times, lists the files of the install folder and
 * deletes a saved game. The listing and deletion tests work on real files in a temporary folder of
 * their own and compare both the returned data and the App's fields with what is on disk. The date
 * test changes the process's time zone, so each change of TZ is followed by tzset before the next
 * conversion.
 */
#include "game/app.h"
#include "launcher/launcher_screen.h"
#include "tests/launcher/scoped_env.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

bool writeSized(const std::string& path, size_t size) {
    return testing_support::writeFileBytes(path, std::vector<unsigned char>(size, 'x'));
}

TEST(GameFiles, SizeTexts) {
    struct Case {
        int64_t size;
        const char* text;
    };
    // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
    // 1023.999 rounds to 1024.0. MB is the largest unit, even for 2^40 bytes, and a negative size
    // is printed as plain bytes.
    const Case cases[] = {
        {-1, "-1 B"},          {0, "0 B"},           {1023, "1023 B"},     {1024, "1.0 KB"},
        {1536, "1.5 KB"},      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5 * 1048576 + 104858, "5.1 MB"},
        {INT64_C(1) << 40, "1048576.0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFileSize(c.size), c.text) << c.size;
}

TEST(GameFiles, DateTexts) {
    testing_support::ScopedEnv env;
    env.set("TZ", "UTC");
    tzset();
    EXPECT_EQ(formatLocalTime(0), "-");
    EXPECT_EQ(formatLocalTime(1793369100), "30.10.2026 14:05");
    // One day before the epoch is still a valid date; it is the exact value 0 that gives a dash.
    EXPECT_EQ(formatLocalTime(-86400), "31.12.1969 00:00");
    EXPECT_EQ(formatLocalTime(INT64_MAX), "-");  // beyond what local time can hold
    // POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC, and 14:05 becomes
    // 15:05.
    env.set("TZ", "CET-1");
    tzset();
    EXPECT_EQ(formatLocalTime(1793369100), "30.10.2026 15:05");
    env.unset("TZ");
    tzset();
}

TEST(GameFiles, ListsRegularFilesByNameWithSizeAndTime) {
    testing_support::TempDir dir;
    const std::string d = dir.path();
    ASSERT_TRUE(writeSized(d + "/b.txt", 1024));
    // Differs from a.txt only in case, so the test needs a case-sensitive file system.
    ASSERT_TRUE(writeSized(d + "/A.txt", 0));
    ASSERT_TRUE(writeSized(d + "/a.txt", 1536));
    ASSERT_TRUE(writeSized(d + "/\xc3\xa9t\xc3\xa9.mp3", 3));
    ASSERT_TRUE(writeSized(d + "/Vellmora", 1048576));
    ASSERT_EQ(mkdir((d + "/folder").c_str(), 0700), 0);                             // not listed
    ASSERT_TRUE(writeSized(d + "/folder/inside.txt", 5));                           // not recursive
    ASSERT_EQ(symlink((d + "/a.txt").c_str(), (d + "/link.txt").c_str()), 0);       // followed
    ASSERT_EQ(symlink((d + "/gone").c_str(), (d + "/dangling").c_str()), 0);        // not a file
    ASSERT_EQ(symlink((d + "/folder").c_str(), (d + "/folderlink").c_str()), 0);    // a folder
    utimbuf times{1793369100, 1793369100};
    ASSERT_EQ(utime((d + "/b.txt").c_str(), &times), 0);

    const std::vector<GameFileEntry> files = listGameFiles(d);
    std::vector<std::string> names;
    for (const GameFileEntry& f : files) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "Vellmora", "a.txt", "b.txt", "link.txt",
                                               "\xc3\xa9t\xc3\xa9.mp3"}));  // byte order, non-ASCII last
    // ASSERT, as the indexing below would run past the end of a shorter list.
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[0].size, 0);
    EXPECT_EQ(files[1].size, 1048576);
    EXPECT_EQ(files[2].size, 1536);
    EXPECT_EQ(files[3].size, 1024);
    EXPECT_EQ(files[3].modified, 1793369100);
    EXPECT_EQ(files[4].size, 1536);  // the link's target
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(files[0].modified - now), 600);

    // Listing an App's install folder; a missing folder gives an empty list.
    App app;
    app.exeDir = d + "/";
    // A scan has to replace the list: appending would give seven entries.
    app.gameFiles.push_back(GameFileEntry{"stale", 1, 1});
    scanGameFiles(app);
    EXPECT_EQ(app.gameFiles.size(), 6u);
    app.exeDir = d + "/missing/";
    scanGameFiles(app);
    EXPECT_TRUE(app.gameFiles.empty());
}

TEST(GameFiles, DeleteSavedGame) {
    testing_support::TempDir dir;
    App app;
    app.savePath = dir.file("savegame.zrw");
    ASSERT_TRUE(writeSized(app.savePath, 10));
    app.saveExists = 1;
    // The temporary copies saves interrupted before their rename left behind (this version's
    // names and the earlier one), and files that only look alike, which stay.
    const char* const leftovers[] = {".0badc0de.tmp", ".tmp"};
    // Each breaks the pattern of a dot, eight hex digits and .tmp in one way: a letter that is no
    // hex digit, text after .tmp, a ninth digit, and no dot after the save's name.
    const char* const others[] = {".0badc0dx.tmp", ".0badc0de.tmp.bak", ".0badc0de0.tmp", "x.tmp"};
    for (const char* suffix : leftovers) ASSERT_TRUE(writeSized(app.savePath + suffix, 10));
    for (const char* suffix : others) ASSERT_TRUE(writeSized(app.savePath + suffix, 10));
    ASSERT_TRUE(writeSized(dir.file("settings.ini"), 10));
    deleteSavedGame(app);
    EXPECT_EQ(app.saveExists, 0);
    EXPECT_FALSE(testing_support::readFileBytes(app.savePath).size());
    struct stat st;
    for (const char* suffix : leftovers) {
        EXPECT_NE(stat((app.savePath + suffix).c_str(), &st), 0) << "no copy of the deleted city stays: " << suffix;
    }
    for (const char* suffix : others) EXPECT_EQ(stat((app.savePath + suffix).c_str(), &st), 0) << suffix;
    EXPECT_EQ(stat(dir.file("settings.ini").c_str(), &st), 0);

    // A removal that fails leaves the flag set: here the "file" is a folder with content.
    ASSERT_EQ(mkdir(app.savePath.c_str(), 0700), 0);
    // The content matters, since an empty folder could still be removed by a call such as
    // remove().
    ASSERT_TRUE(writeSized(app.savePath + "/x", 1));
    app.saveExists = 1;
    deleteSavedGame(app);
    EXPECT_EQ(app.saveExists, 1);
}

}  // namespace
