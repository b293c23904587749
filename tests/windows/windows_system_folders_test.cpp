// The folders the system names: the temporary folder when TEMP is of no use, and the font
// folder of a Windows folder that is not C:\Windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text_renderer.h"
#include "platform/system_fonts.h"
#include "platform/temp_folder.h"
#include "tests/windows/windows_support.h"

using namespace windows_testing;

namespace {

// Environment variables for one test, in the C runtime's copy and the system's; an empty value
// removes the variable. The old values come back at the end.
struct Variables {
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    void set(const wchar_t* name, const std::string& value) {
        const wchar_t* old = _wgetenv(name);
        saved.emplace_back(name, old ? old : L"");
        _wputenv_s(name, wide(value).c_str());
    }
    ~Variables() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) _wputenv_s(it->first.c_str(), it->second.c_str());
    }
};

// The system's temporary folder as GetTempPathW gives it, without its trailing separator.
std::string systemTemporaryFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder = utf8(std::wstring(buffer, n));
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

TEST(TemporaryFolder, TempWhenItIsAFolderElseTheSystemsOwn) {
    TempFolder dir;
    const std::string system = dir.file("system");
    const std::string own = dir.file("own temp");
    ASSERT_TRUE(makeFolder(system) && makeFolder(own));
    ASSERT_TRUE(writeWide(dir.file("a file"), "x"));
    Variables variables;
    variables.set(L"TMP", system);
    ASSERT_EQ(systemTemporaryFolder(), system);
    struct Case {
        std::string temp;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {own, own},
        {own + "\\\\", own},  // trailing separators dropped
        {"", system},          // unset
        {".", system},
        {"own temp", system},
        {dir.file("missing"), system},
        {dir.file("a file"), system},
    };
    for (const Case& c : cases) {
        variables.set(L"TEMP", c.temp);
        EXPECT_EQ(temporaryFolder(), c.expected) << "TEMP=" << c.temp;
        EXPECT_EQ(privateTemporaryFolder(), c.expected) << "TEMP=" << c.temp;
    }
}

// The names of the listed default fonts, copied from whatever regular and bold face this system
// has, into a Windows folder of the test's own.
bool copyAFontPair(const std::string& fonts) {
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf", "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-Bold.ttf"},
        {"C:\\Windows\\Fonts\\arial.ttf", "C:\\Windows\\Fonts\\arialbd.ttf"},
        {"C:\\Windows\\Fonts\\tahoma.ttf", "C:\\Windows\\Fonts\\tahomabd.ttf"},
    };
    for (const auto& pair : sources) {
        if (CopyFileW(wide(pair.first).c_str(), wide(fonts + "\\segoeui.ttf").c_str(), FALSE) &&
            CopyFileW(wide(pair.second).c_str(), wide(fonts + "\\segoeuib.ttf").c_str(), FALSE)) {
            return true;
        }
    }
    return false;
}

// Every path the font choice asks about, and which of them "open".
std::set<std::string> gOpenable;
std::vector<std::string> gProbed;
bool fakeProbe(const char* path) {
    gProbed.emplace_back(path);
    return gOpenable.count(path) == 1;
}

std::string withSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Windows need not be on drive C: the fonts are looked up in the Windows folder the system
// names, and text is drawn from there.
TEST(SystemFonts, TheWindowsFolderElsewhereGivesTheFonts) {
    TempFolder dir;
    const std::string windows = dir.file("Windows");
    const std::string fonts = windows + "\\Fonts";
    ASSERT_TRUE(makeFolder(windows) && makeFolder(fonts));
    if (!copyAFontPair(fonts)) GTEST_SKIP() << "no font file to copy on this system";
    Variables variables;
    variables.set(L"WINDIR", windows + "\\");
    const std::vector<std::string> folders = systemFontFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders[0], withSlashes(fonts));

    TextRenderer renderer;
    std::string log;
    EXPECT_TRUE(initTextRenderer(renderer, &log));
    EXPECT_EQ(renderer.regularFontPath, withSlashes(fonts) + "/segoeui.ttf");
    EXPECT_EQ(renderer.boldFontPath, withSlashes(fonts) + "/segoeuib.ttf");
    EXPECT_EQ(log, "");
    EXPECT_GT(textWidth(renderer, "Vellmora", 18, false), 20);
    EXPECT_GT(textWidth(renderer, "Vellmora", 18, true), 20);
    shutdownTextRenderer(renderer);
}

// Each listed Windows pair is tried in the system's font folder first and at its listed path
// after, before the next pair; a pair never mixes the two folders.
TEST(SystemFonts, ListedPathsStayTheFallback) {
    TempFolder dir;
    const std::string windows = withSlashes(dir.file("Windows"));
    Variables variables;
    variables.set(L"WINDIR", dir.file("Windows"));
    TextRenderer renderer;
    renderer.fontProbe = &fakeProbe;

    // Nothing in the named folder: today's path still gives the font.
    gOpenable = {"C:/Windows/Fonts/arial.ttf", windows + "/Fonts/arialbd.ttf"};
    gProbed.clear();
    selectFontsForLanguage(renderer, 0, nullptr);
    EXPECT_EQ(renderer.regularFontPath, "C:/Windows/Fonts/arial.ttf");
    EXPECT_EQ(renderer.boldFontPath, "C:/Windows/Fonts/arial.ttf");  // not the other folder's bold
    ASSERT_GE(gProbed.size(), 3u);
    EXPECT_EQ(gProbed[0], windows + "/Fonts/segoeui.ttf");
    EXPECT_EQ(gProbed.back(), "C:/Windows/Fonts/arialbd.ttf");
    // The named folder's file comes before the listed one of the same pair.
    const auto at = [](const std::string& path) {
        for (size_t k = 0; k < gProbed.size(); ++k) {
            if (gProbed[k] == path) return static_cast<int>(k);
        }
        return -1;
    };
    EXPECT_LT(at(windows + "/Fonts/arial.ttf"), at("C:/Windows/Fonts/arial.ttf"));
    EXPECT_LT(at("C:/Windows/Fonts/segoeui.ttf"), at(windows + "/Fonts/arial.ttf"));

    // A Japanese system font in the named folder wins over the listed path of an earlier pair.
    gOpenable = {windows + "/Fonts/meiryo.ttc", windows + "/Fonts/meiryob.ttc", "C:/Windows/Fonts/msgothic.ttc"};
    selectFontsForLanguage(renderer, 11, nullptr);
    EXPECT_EQ(renderer.regularFontPath, windows + "/Fonts/meiryo.ttc");
    EXPECT_EQ(renderer.boldFontPath, windows + "/Fonts/meiryob.ttc");

    // A relative WINDIR names no folder: only the folder the shell knows is added.
    variables.set(L"WINDIR", "Windows");
    for (const std::string& folder : systemFontFolders()) EXPECT_EQ(folder.find(windows), std::string::npos) << folder;
}

}  // namespace
