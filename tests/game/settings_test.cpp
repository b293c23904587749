/*
 * Checks how settings are loaded from and saved to a small text file, and the lookups that turn
 * stored numbers into a resolution and a shadow map size. Most tests start from a record whose
 * nine fields all differ from the defaults, run a load over it and compare the whole record, so a
 * field changed by accident shows as clearly as one left out. Saves are checked by the exact text,
 * by reading back, and by listing the folder for leftovers. Reads that might block, a write under
 * a file-size limit and simultaneous writers run in child processes, whose outcome 0 stands for
 * success.
 */
#include "game/settings.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing_support::folderEntries;
using testing_support::runInChildren;
using testing_support::TempDir;

namespace {

// Copies byte for byte, so line ends reach the comparison exactly as they are on disk.
std::string readText(const std::string& path) {
    const std::vector<unsigned char> b = testing_support::readFileBytes(path);
    return std::string(b.begin(), b.end());
}
// Returns void because ASSERT_TRUE needs that. A failed write leaves only this helper: the test is
// marked as failed, but its caller carries on.
void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(testing_support::writeFileBytes(path, std::vector<unsigned char>(text.begin(), text.end())));
}

// Compares field by field, so a field added to Settings goes unchecked by the tests below until it
// is added here, in distinctSettings and in the expected file texts.
bool sameSettings(const Settings& a, const Settings& b) {
    return a.language == b.language && a.resolution == b.resolution && a.fullscreen == b.fullscreen &&
           a.quality == b.quality && a.vsync == b.vsync && a.showFps == b.showFps &&
           a.musicVolume == b.musicVolume && a.sfxVolume == b.sfxVolume && a.tutorialDone == b.tutorialDone;
}

// A record with no default value anywhere, so "unchanged" is visible.
Settings distinctSettings() {
    Settings s;
    s.language = 3;
    s.resolution = 2;
    s.fullscreen = 1;
    s.quality = 0;
    s.vsync = 0;
    s.showFps = 1;
    s.musicVolume = 11;
    s.sfxVolume = 22;
    s.tutorialDone = 1;
    return s;
}

// One file text and the complete record expected after loading it over distinctSettings, not just
// the field that the text names.
struct LoadCase {
    const char* name;
    const char* file;
    Settings expected;
};

// Changes a copy of distinctSettings, so each expected record spells out only its difference. The
// plain function pointer accepts lambdas without captures.
Settings with(void (*change)(Settings&)) {
    Settings s = distinctSettings();
    change(s);
    return s;
}

TEST(Settings, LoadTable) {
    // Out-of-range input is handled per key: language 14 becomes -1 and resolution 5 becomes 1,
    // while volumes go to the nearest end, so 150 becomes 100 and -5 becomes 0. The fullscreen
    // case first writes 0 because the starting record already holds 1; with the line
    // "fullscreen=2" alone, an ignored value would look the same as an accepted one.
    const LoadCase cases[] = {
        {"empty file changes nothing", "", distinctSettings()},
        {"language abc is 0", "language=abc\n", with([](Settings& s) { s.language = 0; })},
        {"language 14 is -1", "language=14\n", with([](Settings& s) { s.language = -1; })},
        {"language -2 is -1", "language=-2\n", with([](Settings& s) { s.language = -1; })},
        {"language far beyond int is -1", "language=99999999999999999999\n", with([](Settings& s) { s.language = -1; })},
        {"language with leading blanks", "language=   7\n", with([](Settings& s) { s.language = 7; })},
        {"resolution 5 is 1", "resolution=5\n", with([](Settings& s) { s.resolution = 1; })},
        {"resolution -1 is 1", "resolution=-1\n", with([](Settings& s) { s.resolution = 1; })},
        {"music 150 is 100", "musicVolume=150\n", with([](Settings& s) { s.musicVolume = 100; })},
        {"effects -5 is 0", "sfxVolume=-5\n", with([](Settings& s) { s.sfxVolume = 0; })},
        {"huge volumes saturate", "musicVolume=99999999999\nsfxVolume=-99999999999\n",
         with([](Settings& s) { s.musicVolume = 100; s.sfxVolume = 0; })},
        {"fullscreen 2 sets the flag", "fullscreen=0\nfullscreen=2\n", with([](Settings& s) { s.fullscreen = 1; })},
        {"flags 0 clear", "fullscreen=0\nshowFps=0\ntutorialDone=0\nvsync=1\n",
         with([](Settings& s) { s.fullscreen = 0; s.showFps = 0; s.tutorialDone = 0; s.vsync = 1; })},
        {"blank before = makes another key", "fullscreen =0\nvsync = 1\n", distinctSettings()},
        {"byte-order mark loses the first line", "\xEF\xBB\xBFlanguage=5\nquality=2\n",
         with([](Settings& s) { s.quality = 2; })},
        {"second = ends the number", "quality=2=3\n", with([](Settings& s) { s.quality = 2; })},
        {"last line wins", "quality=2\nquality=1\n", with([](Settings& s) { s.quality = 1; })},
        {"lines without = and unknown keys skipped", "garbage\nLanguage=4\nvolume=3\nquality=2\n",
         with([](Settings& s) { s.quality = 2; })},
        {"carriage returns from Windows", "language=4\r\nresolution=0\r\nvsync=1\r\nsfxVolume=90\r\n",
         with([](Settings& s) { s.language = 4; s.resolution = 0; s.vsync = 1; s.sfxVolume = 90; })},
        {"no line feed after the last line", "quality=2", with([](Settings& s) { s.quality = 2; })},
    };
    TempDir dir;
    for (const LoadCase& c : cases) {
        const std::string path = dir.file("settings.ini");
        writeText(path, c.file);
        // A new record for each case, since a load writes only the keys it finds and earlier
        // results would otherwise carry over.
        Settings s = distinctSettings();
        // True means that the file could be read, not that a line in it was accepted: the empty
        // file and unknown keys return true as well.
        EXPECT_TRUE(loadSettings(s, path)) << c.name;
        EXPECT_TRUE(sameSettings(s, c.expected)) << c.name;
    }
}

TEST(Settings, MissingFileLeavesTheRecordAndReturnsFalse) {
    TempDir dir;
    Settings s = distinctSettings();
    EXPECT_FALSE(loadSettings(s, dir.file("nothing.ini")));
    EXPECT_TRUE(sameSettings(s, distinctSettings()));
}

TEST(Settings, SaveWritesTheNineLinesAndReadsBack) {
    TempDir dir;
    const std::string path = dir.file("settings.ini");
    // Leftovers of saves cut short, one in the temporary name that every save once shared:
    // neither stands in the way nor is touched.
    std::filesystem::create_directory(path + ".tmp");
    writeText(path + ".0badc0de.tmp", "language=9\n");
    ASSERT_TRUE(saveSettings(Settings{}, path));
    // Pins the order of the keys, the line feed after the last line and the default of every
    // field, so changing a default in Settings means changing this text too.
    EXPECT_EQ(readText(path),
              "language=-1\nresolution=1\nfullscreen=0\nquality=1\nvsync=1\nshowFps=0\nmusicVolume=50\n"
              "sfxVolume=70\ntutorialDone=0\n");

    Settings odd = distinctSettings();
    odd.fullscreen = 2;  // a flag holding 2 is written as 1
    ASSERT_TRUE(saveSettings(odd, path));
    EXPECT_NE(readText(path).find("fullscreen=1\n"), std::string::npos);
    Settings back;
    ASSERT_TRUE(loadSettings(back, path));
    // Compared with distinctSettings rather than odd: the flag 2 was written as 1, which is what
    // distinctSettings holds.
    EXPECT_TRUE(sameSettings(back, distinctSettings()));
    // Only the settings file is added: the temporary files it was written through are gone.
    EXPECT_EQ(folderEntries(dir.path()),
              (std::vector<std::string>{"settings.ini", "settings.ini.0badc0de.tmp", "settings.ini.tmp"}));
}

TEST(Settings, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("settings.ini");
    ASSERT_TRUE(saveSettings(distinctSettings(), path));
    const std::string before = readText(path);
    // A write that the system refuses part way (a file-size limit of 16 bytes, set in a child
    // process of its own): the save fails, and the old file and nothing else is left.
    const std::vector<int> outcome = runInChildren({[&] {
                                                       // By default SIGXFSZ ends the process at the limit.
                                                       // Ignored, it lets the write return an error
                                                       // instead, which is the path that saveSettings has
                                                       // to handle.
                                                       signal(SIGXFSZ, SIG_IGN);
                                                       // The first line, "language=-1" with its line feed,
                                                       // takes 12 bytes and the second 13, so the limit of
                                                       // 16 falls inside the second line.
                                                       const struct rlimit limit = {16, 16};
                                                       return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                                                              !saveSettings(Settings{}, path);
                                                   }},
                                                   60);
    EXPECT_EQ(outcome, std::vector<int>{0});
    EXPECT_EQ(readText(path), before);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"settings.ini"});
    // The rename cannot put the file over a folder; the folder does not exist.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.ini")));
    EXPECT_FALSE(saveSettings(Settings{}, dir.file("folder.ini")));
    EXPECT_FALSE(saveSettings(Settings{}, dir.file("no-such-folder/settings.ini")));
    // Neither failed save leaves a temporary file next to its target.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"folder.ini", "settings.ini"}));
}

// Anything but a small regular file in the settings file's place keeps the record as a missing
// file does, and the read comes back at once. Each read runs in a child process, so that one
// that waits for a writer or reads without end fails the test instead of stopping it.
TEST(Settings, OnlyASmallRegularFileIsRead) {
    TempDir dir;
    const std::string nineLines = "language=4\nresolution=0\nfullscreen=0\nquality=2\nvsync=1\nshowFps=0\n"
                                  "musicVolume=40\nsfxVolume=30\ntutorialDone=0\n";
    // The padding holds no "=", so it reads as one more line to skip and the nine settings stay
    // valid at any size. The size must be at least that of nineLines, or the unsigned subtraction
    // wraps round.
    const auto padded = [&](size_t size) { return nineLines + std::string(size - nineLines.size(), '#'); };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;  // puts the case at the path
        bool read;
    } cases[] = {
        {"a huge line without a line feed",
         [&](const std::string& p) { return testing_support::writeFileBytes(p, std::vector<unsigned char>(8u << 20, 'a')); },
         false},
        {"valid lines beyond 4 KiB", [&](const std::string& p) { writeText(p, padded(4097)); return true; }, false},
        {"valid lines of exactly 4 KiB", [&](const std::string& p) { writeText(p, padded(4096)); return true; }, true},
        {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, false},
        {"a folder", [](const std::string& p) { return std::filesystem::create_directory(p); }, false},
        {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, false},
        {"a link to a named pipe",
         [](const std::string& p) {
             // The pipe sits beside the path in the case's own folder. With no writer on it, an
             // ordinary blocking open for reading would wait for ever.
             return mkfifo((p + ".fifo").c_str(), 0600) == 0 && symlink((p + ".fifo").c_str(), p.c_str()) == 0;
         },
         false},
    };
    // Must match nineLines above. Every field also differs from distinctSettings, so a partial
    // read equals neither record.
    Settings fromNineLines = distinctSettings();
    fromNineLines.language = 4, fromNineLines.resolution = 0, fromNineLines.fullscreen = 0;
    fromNineLines.quality = 2, fromNineLines.vsync = 1, fromNineLines.showFps = 0;
    fromNineLines.musicVolume = 40, fromNineLines.sfxVolume = 30, fromNineLines.tutorialDone = 0;
    std::vector<std::function<bool()>> reads;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = dir.file(std::to_string(i));
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string path = folder + "/settings.ini";
        ASSERT_TRUE(cases[i].make(path)) << cases[i].name;
        const bool expected = cases[i].read;
        const Settings after = expected ? fromNineLines : distinctSettings();
        // Captured by value, because the reads run only after this loop, when path, expected and
        // after no longer exist.
        reads.push_back([path, expected, after] {
            Settings s = distinctSettings();
            return loadSettings(s, path) == expected && sameSettings(s, after);
        });
    }
    const std::vector<int> outcomes = runInChildren(reads, 30);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(outcomes[i], 0) << cases[i].name;
}

// Two games writing their settings to one file at the same time while a third reads it: every
// save succeeds, every read finds one writer's nine settings whole, and of the temporary files
// nothing is left.
TEST(Settings, ConcurrentSavesEachEndWhole) {
    // The marks get a folder of their own, so that the listing of dir at the end shows only what
    // the saves left there.
    TempDir dir, marks;
    const std::string path = dir.file("settings.ini");
    const Settings first = distinctSettings();
    const Settings second;  // differs from the first in every field
    ASSERT_FALSE(sameSettings(first, second));
    // Saved before the children start, so the reader has a whole file to find from its first read.
    ASSERT_TRUE(saveSettings(first, path));
    constexpr int kSaves = 400;
    const auto writer = [&](const Settings& settings, const std::string& mark) {
        return [&, mark] {
            bool ok = true;
            // The save stands left of &&, so it still runs after an earlier failure; the other way
            // round, one failure would skip all later saves. The next line writes its mark first
            // for the same reason, as the reader waits for it.
            for (int i = 0; i < kSaves; ++i) ok = saveSettings(settings, path) && ok;
            return testing_support::writeFileBytes(mark, {}) && ok;
        };
    };
    const std::string firstDone = marks.file("first"), secondDone = marks.file("second");
    const auto reader = [&] {
        bool ok = true;
        // Ends once both marks exist. The cap on reads ends the loop even if a writer stops before
        // leaving its mark.
        for (int reads = 0; reads < 100000 && !(access(firstDone.c_str(), F_OK) == 0 &&
                                                 access(secondDone.c_str(), F_OK) == 0);
             ++reads) {
            Settings s;
            ok = loadSettings(s, path) && (sameSettings(s, first) || sameSettings(s, second)) && ok;
        }
        return ok;
    };
    EXPECT_EQ(runInChildren({writer(first, firstDone), writer(second, secondDone), reader}, 120),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"settings.ini"});
    Settings last;
    ASSERT_TRUE(loadSettings(last, path));
    // Either writer may come last, so both records are right, but not a mixture of them.
    EXPECT_TRUE(sameSettings(last, first) || sameSettings(last, second));
}

TEST(Settings, ResolutionAndShadowLookups) {
    // The resolution is set directly, past the checks of loadSettings. The lookup takes the
    // nearest entry, so 7 gives 1920 by 1080 and -3 gives 1280 by 720, whereas loading turns an
    // out-of-range value into 1.
    const struct {
        int resolution, width, height;
    } sizes[] = {{0, 1280, 720}, {1, 1600, 900}, {2, 1920, 1080}, {7, 1920, 1080}, {-3, 1280, 720}};
    for (const auto& c : sizes) {
        Settings s;
        s.resolution = c.resolution;
        int w = 0, h = 0;
        resolutionSize(s, w, h);
        EXPECT_EQ(w, c.width) << c.resolution;
        EXPECT_EQ(h, c.height) << c.resolution;
    }
    // Pairs of quality and size. Quality 0 gives size 0, and the out-of-range values 3 and -1 give
    // the same 1024 as quality 1.
    const int shadows[][2] = {{0, 0}, {1, 1024}, {2, 2048}, {3, 1024}, {-1, 1024}};
    for (const auto& c : shadows) {
        Settings s;
        s.quality = c[0];
        EXPECT_EQ(shadowMapSize(s), c[1]) << c[0];
    }
}

TEST(Settings, ParseDecimalIntFollowsAtoiWithinRange) {
    // Blanks and a sign may lead, and reading stops at the first character that is not a digit: "
    // -17x" gives -17, and "3\r" gives 3, which is how files with Windows line ends load. Text
    // without digits gives 0. Values beyond the range stop at its ends, so 2147483648, one too
    // many, gives 2147483647.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"42", 42}, {"  -17x", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"3\r", 3},
                 {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"-99999999999999999999", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(parseDecimalInt(c.text), c.value) << c.text;
}

}  // namespace
