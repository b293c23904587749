// The system's messages that the Windows programs show come in the user's language: the
// cross-built folder test, run under Wine once in English and once in German (Wine takes the
// user's language from the session's LANG), gives each language's own words and names the
// missing drive in both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The line the folder test prints: A missing drive: "<message>".
std::string missingDriveMessage(const std::string& language) {
    const char* prefix = std::getenv("VELLMORA_WINE_UNIT_PREFIX");
    const testing_support::RunResult run = testing_support::runProgram(
        {VELLMORA_WINE, VELLMORA_WINDOWS_UNIT_TESTS, "--gtest_filter=FolderTree.AMissingDriveIsNamed"},
        {std::string("WINEPREFIX=") + (prefix ? prefix : ""), "WINEDEBUG=-all", "LANG=" + language, "LC_ALL=" + language},
        {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "LANGUAGE"}, 120);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    const std::string mark = "A missing drive: \"";
    const size_t at = run.out.find(mark);
    if (at == std::string::npos) return std::string();
    // The line ends in the closing quote (and CR LF, from the Windows console output).
    const size_t start = at + mark.size();
    const size_t end = run.out.find_first_of("\r\n", start);
    std::string message = run.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!message.empty() && message.back() == '"') message.pop_back();
    return message;
}

TEST(WineMessages, AFolderErrorIsInTheUsersLanguage) {
    const char* prefix = std::getenv("VELLMORA_WINE_UNIT_PREFIX");
    ASSERT_TRUE(prefix && *prefix) << "VELLMORA_WINE_UNIT_PREFIX must name a prepared Wine prefix";
    ASSERT_TRUE(std::filesystem::exists(VELLMORA_WINDOWS_UNIT_TESTS)) << "run scripts/build-windows.sh --tests first";
    const std::string english = missingDriveMessage("en_US.UTF-8");
    const std::string german = missingDriveMessage("de_DE.UTF-8");
    std::printf("English: %s\nGerman: %s\n", english.c_str(), german.c_str());
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(german.empty());
    EXPECT_NE(german, english);
    // Both name the drive, in the same place.
    ASSERT_GE(english.size(), 5u);
    ASSERT_GE(german.size(), 5u);
    EXPECT_EQ(german.substr(german.size() - 5), english.substr(english.size() - 5));
}

}  // namespace
