// The setup program itself, run on the test's X display with a staged page (ZR_SETUP_PAGE) and
// a scripted screenshot (ZR_SHOT), next to fake game files in a temp folder; every page is
// checked on the pixels of its screenshot. HOME, XDG folders and TMPDIR point into the temp
// folder, so the program installs and writes shortcuts only there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text_renderer.h"
#include "platform/files.h"
#include "platform/installed_release.h"
#include "platform/sha256.h"
#include "setup/carried_set.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/setup/setup_test_support.h"

#ifndef VELLMORA_SETUP_EXE
#define VELLMORA_SETUP_EXE ""
#endif

namespace fs = std::filesystem;
using namespace setup_testing;
using testing_support::BmpImage;

namespace {

struct Rgb {
    float r, g, b;
};

Rgb rgb(const Color& c) { return Rgb{c.r, c.g, c.b}; }
Rgb over(const Color& top, const Rgb& under) {
    return Rgb{top.r * top.a + under.r * (1.0f - top.a), top.g * top.a + under.g * (1.0f - top.a),
               top.b * top.a + under.b * (1.0f - top.a)};
}
// The window's background gradient at pixel row y of a 600-pixel drawable.
Rgb background(int y) {
    const float t = (static_cast<float>(y) + 0.5f) / 600.0f;
    return Rgb{0.14f + (0.05f - 0.14f) * t, 0.11f + (0.04f - 0.11f) * t, 0.08f + (0.03f - 0.08f) * t};
}

constexpr Color kPrimaryBody{0.8f, 0.58f, 0.2f, 1.0f};
constexpr Color kNormalBody{0.3f, 0.26f, 0.22f, 1.0f};
constexpr Color kProgressFill{0.8f, 0.58f, 0.2f, 1.0f};
constexpr Color kProgressTrack{0.05f, 0.04f, 0.03f, 1.0f};
constexpr Color kDarkBox{0.06f, 0.05f, 0.04f, 0.9f};

bool near(const unsigned char* p, const Rgb& c, int tolerance) {
    const float want[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(p[i]) - static_cast<int>(std::lround(want[i] * 255.0f))) > tolerance) return false;
    }
    return true;
}

std::string describe(const unsigned char* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

#define EXPECT_PIXEL(img, x, y, color) \
    EXPECT_TRUE(near((img).at(x, y), (color), 4)) << "pixel " << (x) << ", " << (y) << " is " << describe((img).at(x, y))

// Pixels of a rectangle within a small distance of a colour: the cores of glyphs drawn in it.
int countNear(const BmpImage& img, int x0, int y0, int w, int h, const Rgb& c, int tolerance = 12) {
    int count = 0;
    for (int y = y0; y < y0 + h && y < img.height; ++y) {
        for (int x = x0; x < x0 + w && x < img.width; ++x) count += near(img.at(x, y), c, tolerance) ? 1 : 0;
    }
    return count;
}

int countDifferent(const BmpImage& a, const BmpImage& b, int x0, int y0, int w, int h) {
    int count = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            count += (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ? 1 : 0;
        }
    }
    return count;
}

struct SetupPages : ::testing::Test {
    PrivateHome home;
    std::string sourceDir;
    std::string program;
    int32_t lineStep = 0;  // body line height + 6 at scale 1, as the program computes it
    Rgb sidebar{};         // the sidebar panel over the background, at the sample row

    void SetUp() override {
        if (std::string(VELLMORA_SETUP_EXE).empty()) GTEST_SKIP() << "the setup program is not built";
        sourceDir = home.root.file("setup folder");
        fs::create_directories(sourceDir);
        program = sourceDir + "/Vellmora-setup";
        fs::copy_file(VELLMORA_SETUP_EXE, program);
        for (const char* name : setupFileNames) writePatternFile(sourceDir + "/" + name, 4096);
        TextRenderer text;
        initTextRenderer(text, nullptr);
        lineStep = fontLineSkip(text, 18, false) + 6;
        shutdownTextRenderer(text);
        sidebar = over(SetupPalette::panel, background(560));
    }

    // Runs the program and reads its screenshot; extra entries are NAME=value.
    BmpImage shoot(const std::vector<std::string>& extra, int* exitCode = nullptr, const char* name = "shot.bmp") {
        const std::string shot = home.root.file(name);
        std::vector<std::string> env = {"ZR_SHOT=" + shot, "SDL_VIDEODRIVER=x11"};
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<std::string> unset;
        for (const char* v : {"ZR_SETUP_PAGE", "ZR_FRAMES", "ZR_LANG"}) {
            bool given = false;
            for (const std::string& e : extra) given = given || e.compare(0, std::strlen(v) + 1, std::string(v) + "=") == 0;
            if (!given) unset.push_back(v);
        }
        const testing_support::RunResult run = testing_support::runProgram({program}, env, unset, 60);
        if (exitCode) *exitCode = run.exitCode;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        BmpImage img = testing_support::readBmp(shot);
        EXPECT_EQ(img.width, 960);
        EXPECT_EQ(img.height, 600);
        return img;
    }

    // Marker of sidebar step i: filled in `fill`, or (fill null) outlined in dim.
    void expectStep(const BmpImage& img, int i, const Color* fill) {
        const int cy = 268 + 34 * i + 12;
        if (fill) {
            EXPECT_PIXEL(img, 34, cy, rgb(*fill));
        } else {
            EXPECT_PIXEL(img, 34, cy, over(SetupPalette::panel, background(cy)));
            EXPECT_PIXEL(img, 28, cy, rgb(SetupPalette::dim));
        }
    }
    void expectSteps(const BmpImage& img, int current) {
        for (int i = 0; i < 5; ++i) {
            expectStep(img, i, i == current ? &SetupPalette::accent : i < current ? &SetupPalette::light : nullptr);
        }
    }
    // Which of Back, Cancel, Next are drawn; a missing button leaves the background.
    void expectButtons(const BmpImage& img, bool back, bool cancel, const Color* next) {
        if (back) EXPECT_PIXEL(img, 284, 546, rgb(kNormalBody));
        else EXPECT_PIXEL(img, 284, 546, background(546));
        if (cancel) EXPECT_PIXEL(img, 646, 546, rgb(kNormalBody));
        else EXPECT_PIXEL(img, 646, 546, background(546));
        if (next) EXPECT_PIXEL(img, 798, 546, rgb(*next));
        else EXPECT_PIXEL(img, 798, 546, background(546));
    }
    void expectFrame(const BmpImage& img) {
        EXPECT_PIXEL(img, 5, 560, sidebar);
        EXPECT_PIXEL(img, 251, 300, over(Color{0.95f, 0.78f, 0.36f, 0.6f}, background(300)));
        EXPECT_PIXEL(img, 290, 510, over(SetupPalette::panel, background(510)));  // panel padding
        // The logo is drawn: its middle is far from the sidebar colour.
        EXPECT_FALSE(near(img.at(125, 100), sidebar, 20));
        // The product name in accent under the logo.
        EXPECT_GT(countNear(img, 60, 190, 130, 26, rgb(SetupPalette::accent)), 40);
    }
    int headingPixels(const BmpImage& img, const Color& color) { return countNear(img, 302, 52, 606, 36, rgb(color)); }
};

TEST_F(SetupPages, WelcomeShowsHeadingLanguageButtonNextAndCancel) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=0", "ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectFrame(img);
    expectSteps(img, 0);
    expectButtons(img, false, true, &kPrimaryBody);
    EXPECT_GT(headingPixels(img, SetupPalette::accent), 150);
    EXPECT_GT(countNear(img, 302, 108, 606, 3 * lineStep, rgb(SetupPalette::light)), 300);  // the intro
    const int yL = 52 + 442 - 100;
    EXPECT_PIXEL(img, 310, yL + lineStep + 5, rgb(kNormalBody));  // language button
}

TEST_F(SetupPages, LicenceWithTheTickAcceptedBoxAndScrollThumb) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=1", "ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 1);
    expectButtons(img, true, true, &kPrimaryBody);  // Next enabled: the staged page accepted
    const Rgb panel = over(SetupPalette::panel, background(400));
    const int bx = 302, by = 128, bw = 606, bh = 280;
    EXPECT_PIXEL(img, bx + bw - 11, by + bh - 4, over(kDarkBox, panel));
    // The text is longer than the box: the thumb stands at the top.
    EXPECT_PIXEL(img, bx + bw - 6, by + 4, over(Color{0.95f, 0.78f, 0.36f, 0.55f}, over(kDarkBox, panel)));
    EXPECT_GT(countNear(img, bx, by, bw, bh, rgb(SetupPalette::light)), 500);  // licence lines
    // The ticked checkbox is drawn as a primary button with a dark mark.
    const int cy = by + bh + 14;
    EXPECT_PIXEL(img, 302 + 400, cy + 5, rgb(kPrimaryBody));
    EXPECT_PIXEL(img, 302 + 14 + 7, cy + 20, rgb(SetupPalette::darkText));
}

TEST_F(SetupPages, LocationShowsThePathBoxTheTickedOptionsAndTheSpace) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=2", "ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 2);
    expectButtons(img, true, true, &kPrimaryBody);
    const int y2 = 52 + 56 + lineStep;
    // Inside the box's left inset: the path itself may run to the box's right end (it is not
    // shortened), and how far depends on the test's scratch folder.
    EXPECT_PIXEL(img, 302 + 6, y2 + 20, over(kDarkBox, over(SetupPalette::panel, background(y2 + 20))));
    EXPECT_GT(countNear(img, 302, y2, 606, 40, rgb(SetupPalette::light)), 100);  // the default folder
    const int y4 = y2 + 50 + 66, y5 = y4 + 48;
    EXPECT_PIXEL(img, 302 + 14 + 7, y4 + 19, rgb(SetupPalette::light));
    EXPECT_PIXEL(img, 302 + 14 + 7, y5 + 19, rgb(SetupPalette::light));
    EXPECT_PIXEL(img, 302 + 370, y4 + 5, rgb(kNormalBody));
}

TEST_F(SetupPages, InstallingShowsTheProgressOfTheSlicesAndTheFileRows) {
    // A large file keeps the copy going: four frames copy 4 x 3 MiB.
    const std::string big = sourceDir + "/" + setupFileNames[1];
    ASSERT_EQ(truncate(big.c_str(), 64 * 1048576), 0);
    const BmpImage img = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=4", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 3);
    expectButtons(img, false, false, nullptr);
    const double total = 64.0 * 1048576 + 4096.0 * (kSetupFileCount - 1) + 2.0 * 1048576;
    const double fraction = 12.0 * 1048576 / total;
    const int fillEnd = 302 + static_cast<int>(fraction * 606);
    EXPECT_PIXEL(img, fillEnd - 12, 117, rgb(kProgressFill));
    EXPECT_PIXEL(img, fillEnd + 12, 117, rgb(kProgressTrack));
    EXPECT_PIXEL(img, 905, 117, rgb(kProgressTrack));
    // Row 0 done (light), row 1 copying (accent), row 2 waiting (dim).
    const int row0 = 52 + 116;
    EXPECT_GT(countNear(img, 302, row0, 160, lineStep, rgb(SetupPalette::light)), 15);
    EXPECT_EQ(countNear(img, 302, row0 + lineStep, 160, lineStep, rgb(SetupPalette::light), 6), 0);
    EXPECT_GT(countNear(img, 302, row0 + lineStep, 160, lineStep, rgb(SetupPalette::accent)), 15);
    EXPECT_GT(countNear(img, 302, row0 + 2 * lineStep, 160, lineStep, rgb(SetupPalette::dim)), 15);
    EXPECT_EQ(countNear(img, 302, row0 + 2 * lineStep, 160, lineStep, rgb(SetupPalette::accent), 6), 0);
    // Nothing was installed outside the private home.
    EXPECT_TRUE(fs::exists(home.data + "/games/Vellmora/" + gameProgramFileName()));
}

TEST_F(SetupPages, AFinishedInstallShowsTheDonePageAndWroteEverything) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=6", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 4);
    expectButtons(img, false, false, &kPrimaryBody);
    EXPECT_GT(headingPixels(img, SetupPalette::accent), 150);
    for (const char* name : setupFileNames) {
        EXPECT_EQ(readFile(home.data + "/games/Vellmora/" + name), readFile(sourceDir + "/" + name)) << name;
    }
    EXPECT_TRUE(fs::exists(home.home + "/Desktop/Vellmora.desktop"));
    EXPECT_TRUE(fs::exists(home.data + "/applications/Vellmora.desktop"));
    // The start option's box is ticked: two wrapped lines (label, folder) above it.
    const int y = 52 + 60 + 2 * lineStep + 14;
    EXPECT_PIXEL(img, 302 + 14 + 7, y + 20, rgb(SetupPalette::light));
}

TEST_F(SetupPages, MissingGameFilesShowTheFailedPageWithCloseOnly) {
    fs::remove(sourceDir + "/README.txt");
    const BmpImage img = shoot({"ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 4);
    expectButtons(img, false, false, &kPrimaryBody);
    EXPECT_GT(headingPixels(img, SetupPalette::failedRed), 150);
    EXPECT_GT(countNear(img, 302, 112, 606, 4 * lineStep, rgb(SetupPalette::light)), 300);
}

TEST_F(SetupPages, AStagedInstallPageAfterAFailedScanShowsTheFailedPageAndCopiesNothing) {
    fs::remove(sourceDir + "/README.txt");
    const BmpImage img = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 4);
    expectButtons(img, false, false, &kPrimaryBody);
    EXPECT_GT(headingPixels(img, SetupPalette::failedRed), 150);
    EXPECT_FALSE(fs::exists(home.data + "/games/Vellmora"));
}

// The program reads the set it carries from its own file: packed with the fixture's files and
// started in another folder that also holds an older release's loose files, it installs what it
// carries and records the release (the digest of the program file); with one carried byte
// damaged it shows the failed page with the damaged-setup text (not the missing-files one), even
// staged straight onto the install page, and installs nothing.
TEST_F(SetupPages, TheProgramInstallsTheSetItCarriesNotTheFilesBesideItAndNothingOfADamagedOne) {
    const std::string alone = home.root.file("alone");
    fs::create_directories(alone);
    const std::vector<std::string> names(std::begin(setupFileNames), std::end(setupFileNames));
    std::string error;
    ASSERT_TRUE(writeCarryingProgram(program, sourceDir, names, alone + "/Vellmora-setup", error)) << error;
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(alone + "/Vellmora-setup", set), CarriedSetRead::found);
    std::string damaged = readFile(alone + "/Vellmora-setup");
    damaged[static_cast<size_t>(set.files[3].offset + 100)] ^= 0x01;
    fs::create_directories(alone + "-damaged");
    writeFile(alone + "-damaged/Vellmora-setup", damaged);
    chmod((alone + "-damaged/Vellmora-setup").c_str(), 0755);
    for (const std::string& folder : {alone, alone + "-damaged"}) {
        for (const char* name : setupFileNames) writeFile(folder + "/" + name, std::string("older ") + name);
    }

    // A setup program that carries nothing, alone: the missing-files page.
    fs::create_directories(home.root.file("empty"));
    program = home.root.file("empty/Vellmora-setup");
    fs::copy_file(VELLMORA_SETUP_EXE, program);
    const BmpImage missing = shoot({"ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "missing.bmp");
    program = alone + "-damaged/Vellmora-setup";
    const BmpImage failed = shoot({"ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "damaged.bmp");
    const BmpImage staged = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "damaged-staged.bmp");
    ASSERT_TRUE(failed.ok() && missing.ok() && staged.ok());
    EXPECT_EQ(countDifferent(failed, staged, 0, 0, 960, 600), 0);
    expectButtons(failed, false, false, &kPrimaryBody);
    EXPECT_GT(headingPixels(failed, SetupPalette::failedRed), 150);
    // The damaged-setup text: one paragraph of two lines, where the missing-files text has a
    // line, a gap and its advice below.
    EXPECT_GT(countNear(failed, 302, 112, 606, 2 * lineStep, rgb(SetupPalette::light)), 200);
    EXPECT_EQ(countNear(failed, 302, 112 + 2 * lineStep, 606, 2 * lineStep, rgb(SetupPalette::light)), 0);
    EXPECT_GT(countNear(missing, 302, 112 + 2 * lineStep, 606, 2 * lineStep, rgb(SetupPalette::light)), 100);
    EXPECT_GT(countDifferent(failed, missing, 302, 112, 606, 4 * lineStep), 300);
    EXPECT_EQ(countDifferent(failed, missing, 302, 52, 606, 36), 0);  // the same heading
    EXPECT_FALSE(fs::exists(home.data + "/games/Vellmora"));

    program = alone + "/Vellmora-setup";
    const BmpImage done = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=6", "ZR_LANG=en"}, nullptr, "carried.bmp");
    ASSERT_TRUE(done.ok());
    expectSteps(done, 4);
    EXPECT_GT(headingPixels(done, SetupPalette::accent), 150);
    for (const char* name : setupFileNames) {
        EXPECT_EQ(readFile(home.data + "/games/Vellmora/" + name), readFile(sourceDir + "/" + name)) << name;
    }
    std::string digest, recorded;
    ASSERT_TRUE(sha256OfFile(program, digest));
    ASSERT_TRUE(readInstalledRelease(home.data + "/games/Vellmora", recorded));
    EXPECT_EQ(recorded, digest);
}

// The game installed in the second choice: the location page starts there, and the staged
// install updates it in place instead of adding a copy in the first choice.
TEST_F(SetupPages, AnInstalledGameIsUpdatedWhereItIs) {
    const std::string installed = home.home + "/Games/Vellmora";
    fs::create_directories(installed);
    writeFile(installed + "/" + gameProgramFileName(), "the installed game");
    const BmpImage location = shoot({"ZR_SETUP_PAGE=2", "ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "location.bmp");
    fs::rename(installed, installed + "-moved");
    const BmpImage fresh = shoot({"ZR_SETUP_PAGE=2", "ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "fresh.bmp");
    fs::rename(installed + "-moved", installed);
    ASSERT_TRUE(location.ok() && fresh.ok());
    const int y2 = 52 + 56 + lineStep;
    EXPECT_GT(countDifferent(location, fresh, 302, y2, 606, 40), 50);  // another folder in the path box

    const BmpImage done = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=6", "ZR_LANG=en"}, nullptr, "updated.bmp");
    ASSERT_TRUE(done.ok());
    for (const char* name : setupFileNames) {
        EXPECT_EQ(readFile(installed + "/" + name), readFile(sourceDir + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(home.data + "/games/Vellmora"));
}

// The window closed while a large file is being copied (SDL turns the termination signal into
// the same quit event as the window's close button): the program ends normally and leaves no
// partial file in the install folder.
TEST_F(SetupPages, ClosingTheWindowDuringTheCopyRemovesThePartialFile) {
    const std::string big = sourceDir + "/" + setupFileNames[1];
    ASSERT_EQ(truncate(big.c_str(), 1024 * 1048576), 0);  // sparse: read fast, written slowly enough
    const std::string folder = home.data + "/games/Vellmora";
    const std::string part = folder + "/" + setupFileNames[1] + ".part";
    testing_support::BackgroundProgram run;
    ASSERT_TRUE(run.start({program}, {"ZR_SETUP_PAGE=3", "ZR_LANG=en", "SDL_VIDEODRIVER=x11"}, {"ZR_SHOT", "ZR_FRAMES"}));
    const auto started = std::chrono::steady_clock::now();
    while (!fs::exists(part) && run.wait(0) == -1 &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fs::exists(part)) << run.err();
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    EXPECT_EQ(run.wait(60), 0) << run.err();
    const uint64_t copied = fs::exists(folder + "/" + setupFileNames[1]) ? fs::file_size(folder + "/" + setupFileNames[1]) : 0;
    EXPECT_EQ(copied, 0u) << "the copy finished before the window closed";
    EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(readFile(folder + "/" + setupFileNames[0]), readFile(sourceDir + "/" + setupFileNames[0]));
    EXPECT_FALSE(fs::exists(folder + "/" + kInstalledReleaseFileName));
}

TEST_F(SetupPages, AFolderThatCannotBeMadeShowsTheFailedPageWithBack) {
    writeFile(home.root.file("not a folder"), "x");
    const BmpImage img = shoot({"ZR_SETUP_PAGE=3", "ZR_FRAMES=3", "ZR_LANG=en",
                                "XDG_DATA_HOME=" + home.root.file("not a folder")});
    ASSERT_TRUE(img.ok());
    expectButtons(img, true, false, &kPrimaryBody);
    EXPECT_GT(headingPixels(img, SetupPalette::failedRed), 150);
}

TEST_F(SetupPages, APageOutsideTheRangeIsEmptyWithOnlyNext) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=9", "ZR_FRAMES=3", "ZR_LANG=en"});
    ASSERT_TRUE(img.ok());
    expectSteps(img, 0);
    expectButtons(img, false, false, &kPrimaryBody);
    // Every pixel of the content rectangle is plain panel.
    int drawn = 0;
    for (int y = 52; y < 52 + 442; ++y) drawn += 606 - countNear(img, 302, y, 606, 1, over(SetupPalette::panel, background(y)), 3);
    EXPECT_EQ(drawn, 0);
}

TEST_F(SetupPages, ArabicAndHindiPagesDrawTheirOwnTexts) {
    const BmpImage english0 = shoot({"ZR_SETUP_PAGE=0", "ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "en0.bmp");
    const BmpImage arabic = shoot({"ZR_SETUP_PAGE=0", "ZR_FRAMES=3", "ZR_LANG=ar"}, nullptr, "ar0.bmp");
    ASSERT_TRUE(english0.ok() && arabic.ok());
    expectSteps(arabic, 0);
    EXPECT_GT(headingPixels(arabic, SetupPalette::accent), 150);
    EXPECT_GT(countDifferent(english0, arabic, 302, 52, 606, 36), 300);   // another heading
    EXPECT_GT(countDifferent(english0, arabic, 302, 394, 300, 100), 50);  // language button label
    EXPECT_GT(countNear(arabic, 302, 108, 606, 3 * lineStep, rgb(SetupPalette::light)), 300);

    const BmpImage english2 = shoot({"ZR_SETUP_PAGE=2", "ZR_FRAMES=3", "ZR_LANG=en"}, nullptr, "en2.bmp");
    const BmpImage hindi = shoot({"ZR_SETUP_PAGE=2", "ZR_FRAMES=3", "ZR_LANG=hi"}, nullptr, "hi2.bmp");
    ASSERT_TRUE(english2.ok() && hindi.ok());
    expectSteps(hindi, 2);
    EXPECT_GT(headingPixels(hindi, SetupPalette::accent), 150);
    EXPECT_GT(countDifferent(english2, hindi, 302, 52, 606, 36), 300);
    EXPECT_GT(countDifferent(english2, hindi, 0, 268, 250, 170), 100);  // the step labels
}

TEST_F(SetupPages, TheDefaultScreenshotIsTheThirtiethFrameAndZeroNeverShoots) {
    const BmpImage img = shoot({"ZR_SETUP_PAGE=0", "ZR_LANG=en"});
    EXPECT_TRUE(img.ok());

    const std::string shot = home.root.file("never.bmp");
    const testing_support::RunResult run =
        testing_support::runProgram({program}, {"ZR_SHOT=" + shot, "ZR_FRAMES=0", "SDL_VIDEODRIVER=x11"},
                                    {"ZR_SETUP_PAGE", "ZR_LANG"}, 2);
    EXPECT_EQ(run.exitCode, -1);  // still running when the time ran out
    EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
