// The launcher screen drawn by the real frame update on a GL context, checked on its pixels,
// and clicked through its pages; then the game program's own first screenshot.
#include "foundation/complex_script.h"
#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/game_main.h"
#include "launcher/launcher_screen.h"
#include "launcher/uninstall.h"
#include "launcher/update.h"
#include "tests/launcher/app_frames.h"
#include "tests/launcher/scoped_env.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using app_frames::kH;
using app_frames::kW;
using app_frames::near;
using app_frames::Rgb;
using app_frames::rgbOf;
// 1280 x 720, scale 1: the main page's panel is 640 x 620 at (320, 50).

const Rgb kBorder = rgbOf(0.62f, 0.52f, 0.36f);
const Rgb kPanel = rgbOf(0.09f, 0.085f, 0.08f);
const Rgb kText = rgbOf(0.96f, 0.92f, 0.82f);
const Rgb kMuted = rgbOf(0.72f, 0.68f, 0.60f);
const Rgb kAccent = rgbOf(0.95f, 0.78f, 0.36f);
const Rgb kPrimaryButton = rgbOf(0.8f, 0.58f, 0.2f);
const Rgb kNormalButton = rgbOf(0.3f, 0.26f, 0.22f);
const Rgb kDisabledButton = rgbOf(0.28f, 0.28f, 0.29f);

class LauncherScreen : public app_frames::AppFrames {
protected:
    void SetUp() override {
        AppFrames::SetUp();
        // The list shows the install folder: thirteen files, of which twelve fit.
        installDir = temp.file("install");
        ASSERT_EQ(mkdir(installDir.c_str(), 0700), 0);
        for (int k = 0; k < 13; ++k) {
            char name[32];
            std::snprintf(name, sizeof(name), "file%02d.dat", k);
            ASSERT_TRUE(testing_support::writeFileBytes(installDir + "/" + name,
                                                        std::vector<unsigned char>(static_cast<size_t>(k) * 700, 1)));
        }
        app.exeDir = installDir + "/";
        app.exePath = app.exeDir + "Vellmora";
    }

    std::string installDir;
};

TEST_F(LauncherScreen, MainPageLayoutAndColours) {
    EXPECT_EQ(app.screen, Screen::launcher);
    EXPECT_EQ(app.updateState, UpdateState::notConfigured);
    frame();
    // The scene behind is darkened more at the bottom than at the top.
    const Rgb top = at(100, 10), bottom = at(100, 710);
    // At the top the backdrop keeps at most 65 % of the scene, whatever the sky's colour.
    EXPECT_LE(std::max({top.r, top.g, top.b}), 166);
    EXPECT_LT(bottom.b, top.b);
    // Panel: 640 x 620 at (320, 50), a 2-pixel border and the panel colour inside.
    EXPECT_TRUE(near(at(320, 360), kBorder, 3));
    EXPECT_TRUE(near(at(959, 360), kBorder, 3));
    EXPECT_TRUE(near(at(640, 669), kBorder, 3));
    EXPECT_FALSE(near(at(318, 360), kBorder, 20));
    EXPECT_FALSE(near(at(640, 672), kBorder, 20));
    EXPECT_TRUE(near(at(340, 600), kPanel, 4));
    // The logo (110 x 110 at (585, 70)) is a picture, not a flat fill.
    int varied = 0;
    for (int y = 80; y < 170; y += 6) varied += std::abs(at(640, y).r - at(640, y + 3).r) > 6 ? 1 : 0;
    EXPECT_GT(varied, 3);
    // The name in the accent colour around y 140..185, the status text around 218..242.
    EXPECT_GT(countNear(kAccent, 12, 520, 190, 760, 236), 50);
    EXPECT_GT(countNear(kText, 12, 360, 266, 920, 292), 30);
    // Five buttons from y 350, 53 apart: Update and Delete saves disabled here (no manifest
    // address, no saved game), Open game primary.
    EXPECT_TRUE(near(at(478, 372), kDisabledButton, 6));
    EXPECT_TRUE(near(at(478, 425), kPrimaryButton, 6));
    EXPECT_TRUE(near(at(478, 478), kNormalButton, 6));
    EXPECT_TRUE(near(at(478, 531), kDisabledButton, 6));
    EXPECT_TRUE(near(at(478, 584), kNormalButton, 6));
    // Nothing drawn between the buttons.
    EXPECT_TRUE(near(at(478, 398), kPanel, 4));
}

TEST_F(LauncherScreen, GameFilesPageListsTwelveAndComesBack) {
    click(640, 478);  // Game files
    EXPECT_EQ(app.launcherPage, LauncherPage::gameFiles);
    ASSERT_EQ(app.gameFiles.size(), 13u);
    frame();
    // Rows every 26 pixels from y 162: the twelfth at 448, none at 474.
    EXPECT_GT(countNear(kText, 20, 356, 448, 600, 468), 20);
    EXPECT_EQ(countNear(kText, 20, 356, 474, 600, 494), 0);
    // Open folder (primary) and Back at y 606.
    EXPECT_TRUE(near(at(364, 628), kPrimaryButton, 6));
    EXPECT_TRUE(near(at(654, 628), kNormalButton, 6));
    click(800, 628);  // Back
    EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);

    // Escape returns from a sub-page too.
    click(640, 478);
    ASSERT_EQ(app.launcherPage, LauncherPage::gameFiles);
    input.keyPressed[static_cast<int>(KeySlot::escape)] = 1;
    frame();
    EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
}

// A name from outside the game, 250 characters long: it stops short of its size and date,
// which stay where they are and readable, and ends in an ellipsis.
TEST_F(LauncherScreen, ALongFileNameKeepsToItsColumn) {
    const std::string longName = std::string(246, 'a') + ".dat";  // first by name
    ASSERT_TRUE(testing_support::writeFileBytes(installDir + "/" + longName, std::vector<unsigned char>(5000, 1)));
    click(640, 478);  // Game files
    ASSERT_EQ(app.gameFiles.at(0).name, longName);
    frame();
    // Row 0 from y 162; its size and date end at x 924 (the panel's left edge 320 + 604).
    const int top = 162, bottom = 182;
    const std::string detail = formatFileSize(5000) + "   " + formatLocalTime(app.gameFiles[0].modified);
    const int detailLeft = 924 - measureText(app.uiContext, detail, 16, false);
    ASSERT_GT(detailLeft, 600);
    int nameRight = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 356; x < kW; ++x)
            if (near(at(x, y), kText, 40)) nameRight = std::max(nameRight, x);
    EXPECT_LT(nameRight, detailLeft - 6);   // nothing of the name under the size and date
    EXPECT_GT(nameRight, detailLeft - 60);  // but it uses the room it has
    EXPECT_GT(countNear(kMuted, 12, detailLeft, top, 924, bottom), 40);
    // The text drawn for the row is the name's start and an ellipsis.
    int drawnNames = 0;
    for (const auto& [key, texture] : app.textRenderer.textures) {
        const size_t pos = key.find("|aaaa");
        if (pos == std::string::npos) continue;
        ++drawnNames;
        const std::string text = key.substr(pos + 1);
        ASSERT_GT(text.size(), 3u + 20u);
        EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6");
        EXPECT_EQ(longName.compare(0, text.size() - 3, text, 0, text.size() - 3), 0);
        EXPECT_LE(356 + texture.width, detailLeft);
    }
    EXPECT_EQ(drawnNames, 1);
}

// In Arabic a file name with a number in brackets: the row shows "(1)" as a pair at the left
// of the word, pixel for pixel as the font draws that visual order, never "1))".
TEST_F(LauncherScreen, ArabicFileNameShowsItsBracketsAsAPair) {
    setCurrentLanguage(static_cast<uint8_t>(Language::arabic));
    setTextLanguage(app.textRenderer, static_cast<uint8_t>(Language::arabic));
    app.launcherPage = LauncherPage::gameFiles;
    app.gameFiles = {GameFileEntry{"\xD9\x85\xD9\x84\xD9\x81 (1)", 2048, 0}};  // meem lam feh (1)
    frame();
    TTF_Font* font = getFont(app.textRenderer, 17, false);
    ASSERT_NE(font, nullptr);
    // Ink that differs between the name's place on screen (top left at (356, 162)) and the
    // font's own drawing of a visual order, as a share of all ink of either.
    const auto mismatch = [&](const std::vector<uint32_t>& visual) {
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, utf32ToUtf8(visual).c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        SDL_FreeSurface(drawn);
        if (!rgba) return 1.0;
        int differ = 0, ink = 0;
        for (int y = 0; y < rgba->h; ++y) {
            for (int x = 0; x < rgba->w; ++x) {
                const unsigned char* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
                const bool fontInk = p[3] > 128;
                const Rgb screen = at(356 + x, 162 + y);
                const bool screenInk = !near(screen, kPanel, 110);
                ink += (fontInk || screenInk) ? 1 : 0;
                differ += fontInk != screenInk ? 1 : 0;
            }
        }
        SDL_FreeSurface(rgba);
        return ink ? static_cast<double>(differ) / ink : 1.0;
    };
    const double paired = mismatch({'(', '1', ')', ' ', 0xFED2, 0xFEE0, 0xFEE3});
    const double split = mismatch({'1', ')', ')', ' ', 0xFED2, 0xFEE0, 0xFEE3});
    EXPECT_LT(paired, 0.05);
    EXPECT_GT(split, 0.25);
}

TEST_F(LauncherScreen, DeleteTheSavedGame) {
    ASSERT_TRUE(testing_support::writeFileBytes(app.savePath, {1, 2, 3}));
    app.saveExists = 1;
    frame();
    EXPECT_TRUE(near(at(478, 531), kNormalButton, 6));  // Delete saves now enabled
    click(640, 531);
    ASSERT_EQ(app.launcherPage, LauncherPage::confirmDeleteSave);
    frame();
    // Panel 640 x 300 at (320, 210); Yes at (426, 430) not primary here, No at (654, 430).
    EXPECT_TRUE(near(at(320, 300), kBorder, 3));
    EXPECT_TRUE(near(at(436, 452), kNormalButton, 6));
    EXPECT_TRUE(near(at(664, 452), kNormalButton, 6));
    click(526, 452);  // Yes
    EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
    EXPECT_EQ(app.saveExists, 0);
    EXPECT_TRUE(testing_support::readFileBytes(app.savePath).empty());
    frame();
    EXPECT_TRUE(near(at(478, 531), kDisabledButton, 6));
}

// One text of the frame's text cache: what was drawn, at which size and in which colour.
struct DrawnText {
    int size;
    uint32_t color;
    std::string text;
};

// Every text drawn since the cache was last cleared (key: size, "b|" or "|", colour, "|", text).
std::vector<DrawnText> drawnTexts(const TextRenderer& renderer) {
    std::vector<DrawnText> out;
    for (const auto& entry : renderer.textures) {
        const std::string& key = entry.first;
        const size_t bar = key.find('|');
        const size_t colorEnd = key.find('|', bar + 1);
        if (bar == std::string::npos || colorEnd == std::string::npos) continue;
        out.push_back({std::atoi(key.c_str()), static_cast<uint32_t>(std::stoul(key.substr(bar + 1, colorEnd - bar - 1))),
                       key.substr(colorEnd + 1)});
    }
    return out;
}

size_t withoutSpaces(const std::string& text) { return text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), ' ')); }

// The lines of `whole` drawn in `color`: each one a piece of it, together all of it. Returns
// the size they were drawn at (0 when none was drawn).
int expectDrawnWhole(const std::vector<DrawnText>& drawn, uint32_t color, const std::string& whole) {
    size_t letters = 0;
    int size = 0;
    for (const DrawnText& d : drawn) {
        if (d.color != color) continue;
        EXPECT_NE(whole.find(d.text), std::string::npos) << d.text;
        letters += withoutSpaces(d.text);
        size = d.size;
    }
    EXPECT_EQ(letters, withoutSpaces(whole)) << whole;
    return size;
}

// The uninstall page at this scale: panel 640 x 300 at (320, 210), the question from y 250,
// Yes at (426, 430) and No at (654, 430).
constexpr int kButtonsTop = 430;

TEST_F(LauncherScreen, EachRefusedUninstallSaysWhyUntilThePageIsLeft) {
    const Rgb bad = rgbOf(0.95f, 0.45f, 0.40f);
    const std::string games = temp.file("games");
    const std::string install = games + "/Vellmora";
    ASSERT_EQ(mkdir(games.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
    ASSERT_TRUE(testing_support::writeFileBytes(install + "/Vellmora", {'p'}));
    struct Case {
        const char* name;
        std::string exeDir;         // the game's folder
        std::string home;           // HOME, when the case sets it
        std::string tmp;            // TMPDIR, when the case sets it
        UninstallRefusal refusal;
        TextId text;
    };
    const std::vector<Case> cases = {
        // The fixture's folder is named "install": an unpacked copy, not an install.
        {"not named Vellmora", installDir + "/", "", "", UninstallRefusal::notInstalled, TextId::uninstallNotInstalled},
        {"the home folder inside", install + "/", install + "/user", "", UninstallRefusal::protectedFolder,
         TextId::uninstallProtected},
        {"no temporary folder", install + "/", "", temp.file("missing"), UninstallRefusal::scriptNotWritten,
         TextId::uninstallScriptNotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedEnv caseEnv;
        if (!c.home.empty()) caseEnv.set("HOME", c.home);
        if (!c.tmp.empty()) caseEnv.set("TMPDIR", c.tmp);
        app.exeDir = c.exeDir;
        app.exePath = c.exeDir + "Vellmora";
        click(640, 584);  // Uninstall
        ASSERT_EQ(app.launcherPage, LauncherPage::confirmUninstall);
        frame();
        EXPECT_TRUE(near(at(436, 452), kPrimaryButton, 6));  // Yes is primary on this page
        EXPECT_EQ(countNear(bad, 12, 356, 250, 924, kButtonsTop), 0);  // nothing said yet
        click(526, 452);  // Yes
        EXPECT_EQ(app.uninstallRefusal, c.refusal);
        EXPECT_EQ(app.launcherPage, LauncherPage::confirmUninstall);
        EXPECT_EQ(app.quitRequested, 0);
        clearTextCache(app.textRenderer);
        frame();
        EXPECT_EQ(expectDrawnWhole(drawnTexts(app.textRenderer), packColor(colorBad), tr(c.text)), 18);
        EXPECT_GT(countNear(bad, 12, 356, 250, 924, kButtonsTop), 40);
        // Yes still works, and says the same again.
        EXPECT_TRUE(near(at(436, 452), kPrimaryButton, 6));
        click(526, 452);
        EXPECT_EQ(app.uninstallRefusal, c.refusal);
        EXPECT_EQ(app.quitRequested, 0);
        // No leaves the page; coming back finds it as it was at first.
        click(754, 452);
        EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
        click(640, 584);
        frame();
        EXPECT_EQ(app.uninstallRefusal, UninstallRefusal::none);
        EXPECT_EQ(countNear(bad, 12, 356, 250, 924, kButtonsTop), 0);
        // So does Escape.
        click(526, 452);
        EXPECT_EQ(app.uninstallRefusal, c.refusal);
        input.keyPressed[static_cast<int>(KeySlot::escape)] = 1;
        frame();
        EXPECT_EQ(app.launcherPage, LauncherPage::mainPage);
        frame();
        EXPECT_EQ(app.uninstallRefusal, UninstallRefusal::none);
    }
    EXPECT_TRUE(testing_support::readFileBytes(install + "/Vellmora").size() == 1);
}

// Every refusal in every language at 720 pixels: the question and the refusal are drawn whole,
// the refusal in the bad colour below the question's last line and above the buttons, at a
// size still easy to read.
TEST_F(LauncherScreen, EveryRefusalFitsThePageInEveryLanguage) {
    const UninstallRefusal refusals[] = {UninstallRefusal::notInstalled, UninstallRefusal::protectedFolder,
                                         UninstallRefusal::scriptNotWritten, UninstallRefusal::notStarted};
    const Rgb bad = rgbOf(0.95f, 0.45f, 0.40f);
    app.launcherPage = LauncherPage::confirmUninstall;
    int smallest = 100;
    for (uint8_t language = 0; language < kLanguageCount; ++language) {
        setCurrentLanguage(language);
        setTextLanguage(app.textRenderer, language);
        for (const UninstallRefusal refusal : refusals) {
            SCOPED_TRACE(std::string(languageTable[language].code) + " " + std::to_string(static_cast<int>(refusal)));
            app.uninstallRefusal = refusal;
            clearTextCache(app.textRenderer);
            frame();
            const std::vector<DrawnText> drawn = drawnTexts(app.textRenderer);
            const int size = expectDrawnWhole(drawn, packColor(colorBad), tr(uninstallRefusalText(refusal)));
            EXPECT_GE(size, 14);
            smallest = std::min(smallest, size);
            std::vector<DrawnText> question;
            for (const DrawnText& d : drawn) {
                if (d.size == 22) question.push_back(d);
            }
            EXPECT_EQ(expectDrawnWhole(question, packColor(colorText), tr(TextId::confirmUninstall)), 22);
            // Rows with ink of either text in the panel's text column, above the buttons.
            int questionBottom = -1, refusalTop = -1, refusalBottom = -1;
            for (int y = 240; y < kButtonsTop; ++y) {
                for (int x = 356; x < 924; ++x) {
                    if (near(at(x, y), kText, 40)) questionBottom = y;
                    if (near(at(x, y), bad, 40)) {
                        if (refusalTop < 0) refusalTop = y;
                        refusalBottom = y;
                    }
                }
            }
            EXPECT_GT(refusalTop, questionBottom);
            EXPECT_LT(refusalBottom, kButtonsTop - 2);
        }
    }
    std::printf("Smallest refusal text size at 720 pixels: %d (of 18).\n", smallest);
}

TEST_F(LauncherScreen, StagedUpdateIsOfferedAndItsFailedDownloadShown) {
    app.updateState = UpdateState::updateAvailable;
    app.latestUpdate.version = "0.3";
    frame();
    EXPECT_TRUE(near(at(478, 372), kPrimaryButton, 6));
    EXPECT_GT(countNear(kAccent, 12, 360, 266, 920, 292), 30);
    click(640, 372);
    // No manifest address in this build: the derived address is empty and the fetch fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.updateJob && std::chrono::steady_clock::now() < limit) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(app.updateState, UpdateState::downloadFailed);
    frame();
    EXPECT_TRUE(near(at(478, 372), kNormalButton, 6));  // enabled again, no longer primary
    EXPECT_GT(countNear(rgbOf(0.95f, 0.45f, 0.40f), 12, 360, 266, 920, 292), 30);
    // Update now asks for a check, which this build cannot do.
    click(640, 372);
    EXPECT_EQ(app.updateState, UpdateState::notConfigured);
}

TEST_F(LauncherScreen, OpenGameGoesToTheTitle) {
    click(640, 425);
    EXPECT_EQ(app.screen, Screen::title);
}

#ifdef VELLMORA_GAME_EXE
TEST(LauncherProgram, FirstScreenshotShowsTheLauncher) {
    testing_support::TempDir home;
    const std::string shot = home.file("shot.bmp");
    const testing_support::RunResult r = testing_support::runProgram(
        {VELLMORA_GAME_EXE},
        {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.file("data"), "XDG_CONFIG_HOME=" + home.file("config"),
         "TMPDIR=" + home.path(), "SDL_AUDIODRIVER=dummy", "ZR_SHOT=" + shot, "ZR_FRAMES=5"},
        {"ZR_DEMO", "ZR_STATE", "ZR_SETTINGS"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const testing_support::BmpImage img = testing_support::readBmp(shot);
    ASSERT_TRUE(img.ok());
    ASSERT_EQ(img.width, 1600);
    ASSERT_EQ(img.height, 900);
    // Scale 1.25: the panel is 800 x 775 at (400, 62.5) with a 2.5-pixel border.
    const auto pixel = [&](int x, int y) {
        const unsigned char* p = img.at(x, y);
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near(pixel(401, 450), kBorder, 3));
    EXPECT_TRUE(near(pixel(1198, 450), kBorder, 3));
    EXPECT_TRUE(near(pixel(425, 700), kPanel, 4));
    EXPECT_FALSE(near(pixel(395, 450), kBorder, 20));
    // Open game, the second button: 425 wide at x 587.5, from y 62.5 + 375 + 66.25.
    EXPECT_TRUE(near(pixel(600, 530), kPrimaryButton, 6));
}
#endif

}  // namespace
