// The wizard's pages driven through their buttons frame by frame (a UiContext without a text
// renderer draws only shapes, so no window is needed), and its small rules: scale, steps,
// licence paragraphs and scrolling, staged pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "platform/files.h"
#include "setup/setup_wizard.h"
#include "setup/wizard_widgets.h"
#include "tests/setup/setup_test_support.h"

namespace fs = std::filesystem;
using namespace setup_testing;

namespace {

TEST(WizardRules, ScaleStepsAndScreenshotFrame) {
    EXPECT_FLOAT_EQ(setupScale(600), 1.0f);
    EXPECT_FLOAT_EQ(setupScale(1200), 2.0f);
    EXPECT_FLOAT_EQ(setupScale(900), 1.5f);
    EXPECT_FLOAT_EQ(setupScale(300), 0.75f);
    EXPECT_FLOAT_EQ(setupScale(5000), 2.0f);
    EXPECT_FLOAT_EQ(setupScale(0), 0.75f);

    const std::pair<int32_t, int32_t> steps[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 0}, {-1, 0}};
    for (const auto& [page, step] : steps) EXPECT_EQ(currentSetupStep(static_cast<SetupPage>(page)), step) << page;

    EXPECT_EQ(screenshotFrame(nullptr), 30);
    EXPECT_EQ(screenshotFrame("12"), 12);
    EXPECT_EQ(screenshotFrame("0"), 0);
    EXPECT_EQ(screenshotFrame("soon"), 0);  // never reached: no screenshot
}

TEST(WizardRules, LicenceLinesMakeElevenParagraphs) {
    const std::vector<std::string> paragraphs = licenseParagraphs();
    ASSERT_EQ(paragraphs.size(), 11u);
    EXPECT_EQ(paragraphs[0], licenseLines[0]);
    for (size_t i = 1; i < 11; i += 2) EXPECT_TRUE(paragraphs[i].empty()) << i;
    for (size_t clause = 0; clause < 5; ++clause) {
        const std::string first = licenseLines[2 + clause * 3];
        const std::string second = std::string(licenseLines[3 + clause * 3]).substr(3);
        EXPECT_EQ(paragraphs[2 + clause * 2], first + " " + second);
    }
    for (const char* line : licenseLines) {
        const std::string text = line;
        EXPECT_TRUE(text.empty() || text[0] != ' ' || text.compare(0, 3, "   ") == 0);
    }
}

TEST(WizardRules, LicenceScrollMovesOnlyInsideTheBoxAndStopsAtBothEnds) {
    // 20 lines of 24 px + 24 in a 200 px box: maxScroll 304.
    const float content = 20 * 24.0f + 24.0f, box = 200.0f;
    EXPECT_FLOAT_EQ(scrollLicense(0.0f, -2.0f, true, 24.0f, content, box), 48.0f);   // towards the end
    EXPECT_FLOAT_EQ(scrollLicense(48.0f, 1.0f, true, 24.0f, content, box), 24.0f);   // away from the user: back
    EXPECT_FLOAT_EQ(scrollLicense(48.0f, -5.0f, false, 24.0f, content, box), 48.0f); // pointer outside
    EXPECT_FLOAT_EQ(scrollLicense(0.0f, 3.0f, true, 24.0f, content, box), 0.0f);
    EXPECT_FLOAT_EQ(scrollLicense(290.0f, -3.0f, true, 24.0f, content, box), 304.0f);
    EXPECT_FLOAT_EQ(scrollLicense(50.0f, -3.0f, true, 24.0f, 150.0f, box), 0.0f);    // all fits
}

TEST(WizardRules, StagedPagesAcceptTheLicenceAndThePageThreeStartsTheInstall) {
    PrivateHome home;
    InstallState state;
    applyStagedPage(state, nullptr);
    EXPECT_EQ(state.page, SetupPage::welcome);
    EXPECT_FALSE(state.accepted);
    applyStagedPage(state, "1");
    EXPECT_EQ(state.page, SetupPage::license);
    EXPECT_TRUE(state.accepted);
    applyStagedPage(state, "9");
    EXPECT_EQ(static_cast<int32_t>(state.page), 9);
    applyStagedPage(state, "x");
    EXPECT_EQ(state.page, SetupPage::welcome);

    // Page 3 after a scan that found only part of the set: the scan's failure, nothing copied.
    state.sourceDir = home.root.file("src/");
    fs::create_directories(state.sourceDir);
    for (size_t i = 0; i + 1 < kSetupFileCount; ++i) writePatternFile(state.sourceDir + setupFileNames[i], 10);
    const char* last = setupFileNames[kSetupFileCount - 1];
    std::string missing;
    ASSERT_FALSE(scanSourceFiles(state, missing));
    state.installDir = home.root.file("staged/Vellmora");
    applyStagedPage(state, "3");
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_EQ(state.errorMessage, std::string("The game files are missing: ") + last +
                                      "\n\nKeep this setup program in the same folder as the game files and run it again.");
    EXPECT_FALSE(state.installStarted);  // Close only, as after any failed scan
    EXPECT_FALSE(fs::exists(state.installDir));
    // The location page's Install refuses the same way.
    state.page = SetupPage::location;
    startInstall(state);
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_FALSE(fs::exists(state.installDir));

    // With the whole set, page 3 starts the install at once.
    writePatternFile(state.sourceDir + last, 10);
    ASSERT_TRUE(scanSourceFiles(state, missing));
    applyStagedPage(state, "3");
    EXPECT_EQ(state.page, SetupPage::installing);
    EXPECT_TRUE(state.installStarted);
    EXPECT_TRUE(fs::is_directory(state.installDir));
}

// The location page starts at the choice whose folder already holds the game program, so that
// an update installs over the installed game; with none (or only something else of that name),
// at the first choice.
TEST(WizardRules, TheFirstLocationHoldingTheGameProgramIsPreselected) {
    PrivateHome home;
    const std::vector<std::string> choices = {home.root.file("one/Vellmora"), home.root.file("two/Vellmora"),
                                              home.root.file("three/Vellmora")};
    enum Holds { nothing, program, folder };
    struct Case {
        const char* name;
        Holds holds[3];
        int32_t chosen;
    };
    const Case cases[] = {
        {"none installed", {nothing, nothing, nothing}, 0},
        {"in the first", {program, nothing, nothing}, 0},
        {"in the second", {nothing, program, nothing}, 1},
        {"in the third", {nothing, nothing, program}, 2},
        {"in the second and the third", {nothing, program, program}, 1},
        {"a folder of the program's name", {folder, nothing, nothing}, 0},
        {"a folder of the name, then the program", {nothing, folder, program}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t k = 0; k < 3; ++k) {
            fs::remove_all(choices[k]);
            const std::string path = choices[k] + "/" + gameProgramFileName();
            if (c.holds[k] == program) {
                fs::create_directories(choices[k]);
                writeFile(path, "game");
            } else if (c.holds[k] == folder) {
                fs::create_directories(path);
            }
        }
        EXPECT_EQ(installedLocationIndex(choices), c.chosen);
        InstallState state;
        chooseInitialLocation(state, choices);
        EXPECT_EQ(state.locationChoices, choices);
        EXPECT_EQ(state.locationIndex, c.chosen);
        EXPECT_EQ(state.installDir, choices[static_cast<size_t>(c.chosen)]);
    }
}

// Frames of the wizard with a pointer that can click.
struct Wizard : ::testing::Test {
    PrivateHome home;
    InstallState state;
    UiContext ui;  // no text renderer: shapes only
    WizardLayout layout;
    UiInput input;

    void SetUp() override {
        setCurrentLanguage(0);
        state.sourceDir = home.root.file("src/");
        fs::create_directories(state.sourceDir);
        for (const char* name : setupFileNames) writePatternFile(state.sourceDir + name, 1000);
        state.locationChoices = installLocationChoices();
        state.installDir = state.locationChoices[0];
        std::string missing;
        ASSERT_TRUE(scanSourceFiles(state, missing));
        layout = wizardLayout(ui, 960, 600);
    }

    WizardOutcome frame() {
        runInstallWork(state);
        beginUiFrame(ui, 960, 600, input);
        WizardFrame f;
        const WizardOutcome outcome = drawSetupFrame(ui, state, f);
        input.pressed = input.released = 0;
        return outcome;
    }
    // Press in one frame, release in the next, both at the centre of the rect.
    WizardOutcome click(const Rect& r) {
        input.pointerX = r.x + r.w / 2.0f;
        input.pointerY = r.y + r.h / 2.0f;
        input.down = input.pressed = 1;
        WizardOutcome first = frame();
        input.down = 0;
        input.released = 1;
        WizardOutcome second = frame();
        return second != WizardOutcome::keepRunning ? second : first;
    }
    const Rect& content() const { return layout.content; }
    Rect licenseCheckbox() const {
        const Rect& c = content();
        return Rect{c.x, c.y + 76.0f + (c.h - 162.0f) + 14.0f, std::min(420.0f, c.w), 40.0f};
    }
    Rect locationRow(float offset, float height, float width) const {
        const float y2 = content().y + 56.0f + layout.lineStep;
        return Rect{content().x, y2 + offset, width, height};
    }
};

TEST_F(Wizard, LicenceNextWaitsForTheTickAndBackKeepsIt) {
    ASSERT_EQ(click(layout.next), WizardOutcome::keepRunning);
    ASSERT_EQ(state.page, SetupPage::license);
    click(layout.next);
    EXPECT_EQ(state.page, SetupPage::license);  // disabled
    click(licenseCheckbox());
    EXPECT_TRUE(state.accepted);
    click(licenseCheckbox());
    EXPECT_FALSE(state.accepted);
    click(layout.next);
    EXPECT_EQ(state.page, SetupPage::license);
    click(licenseCheckbox());
    click(layout.back);
    EXPECT_EQ(state.page, SetupPage::welcome);
    click(layout.next);
    EXPECT_TRUE(state.accepted);
    click(layout.next);
    EXPECT_EQ(state.page, SetupPage::location);
}

TEST_F(Wizard, ChangeLocationCyclesAndTheOptionsToggle) {
    state.page = SetupPage::location;
    const Rect change = locationRow(50.0f, 38.0f, 300.0f);
    for (int32_t expected : {1, 2, 0, 1}) {
        click(change);
        EXPECT_EQ(state.locationIndex, expected);
        EXPECT_EQ(state.installDir, state.locationChoices[static_cast<size_t>(expected)]);
    }
    click(locationRow(50.0f + 66.0f, 38.0f, 380.0f));
    EXPECT_FALSE(state.desktopShortcut);
    click(locationRow(50.0f + 66.0f + 48.0f, 38.0f, 380.0f));
    EXPECT_FALSE(state.startMenuShortcut);
    click(layout.back);
    EXPECT_EQ(state.page, SetupPage::license);
    EXPECT_EQ(state.locationIndex, 1);  // options live for the whole run
}

TEST_F(Wizard, InstallWithoutShortcutsRunsToDoneAndFinishStartsTheGame) {
    state.page = SetupPage::location;
    state.desktopShortcut = state.startMenuShortcut = false;
    state.locationIndex = 1;
    state.installDir = state.locationChoices[1];  // ~/Games/Vellmora in the private home
    click(layout.next);
    // Install starts in the frame of the release; the copy work runs first thing in the next.
    EXPECT_EQ(state.page, SetupPage::installing);
    frame();
    EXPECT_EQ(state.page, SetupPage::done);  // the frame that copied the last file
    EXPECT_TRUE(fs::exists(home.home + "/Games/Vellmora/" + gameProgramFileName()));

    // Finish starts the installed game (a reporting stand-in) and ends the program.
    writeReportingProgram(state.installDir + "/" + gameProgramFileName());
    const std::string marker = home.root.file("started");
    home.env.set("VELLMORA_TEST_MARKER", marker);
    EXPECT_EQ(click(layout.next), WizardOutcome::finish);
    EXPECT_NE(waitForFile(marker, 10), "");

    // With the start option unticked, Finish only ends the program.
    fs::remove(marker);
    state.launchAfterSetup = false;
    EXPECT_EQ(click(layout.next), WizardOutcome::finish);
    EXPECT_EQ(waitForFile(marker, 1), "");
}

TEST_F(Wizard, FailedPageOffersBackOnlyAfterAStartedInstall) {
    state.page = SetupPage::failed;
    state.errorMessage = "The game files are missing: README.txt\n\nKeep this setup program beside them.";
    click(layout.back);
    EXPECT_EQ(state.page, SetupPage::failed);  // no Back button: nothing was started
    EXPECT_EQ(click(layout.cancel), WizardOutcome::keepRunning);

    // A write failure during the install: Back resets to the location page.
    state.page = SetupPage::location;
    fs::create_directories(state.installDir + "/" + setupFileNames[1]);
    click(layout.next);
    frame();
    ASSERT_EQ(state.page, SetupPage::failed);
    EXPECT_TRUE(state.installStarted);
    click(layout.back);
    EXPECT_EQ(state.page, SetupPage::location);
    EXPECT_EQ(state.progressDone, 0u);
    for (const SourceFile& f : state.files) EXPECT_EQ(f.status, FileCopyStatus::waiting);
    EXPECT_EQ(state.errorMessage, "");

    state.page = SetupPage::failed;
    EXPECT_EQ(click(layout.next), WizardOutcome::finish);  // Close
}

TEST_F(Wizard, CancelEndsOnTheFirstThreePagesOnly) {
    for (SetupPage page : {SetupPage::welcome, SetupPage::license, SetupPage::location}) {
        state.page = page;
        EXPECT_EQ(click(layout.cancel), WizardOutcome::cancel) << static_cast<int>(page);
    }
    state.page = SetupPage::done;
    EXPECT_EQ(click(layout.cancel), WizardOutcome::keepRunning);
}

TEST_F(Wizard, APageOutsideTheRangeShowsANextThatDoesNothing) {
    state.page = static_cast<SetupPage>(7);
    EXPECT_EQ(click(layout.next), WizardOutcome::keepRunning);
    EXPECT_EQ(click(layout.back), WizardOutcome::keepRunning);
    EXPECT_EQ(click(layout.cancel), WizardOutcome::keepRunning);
    EXPECT_EQ(static_cast<int32_t>(state.page), 7);
}

TEST_F(Wizard, BackAndNextCannotBothActInOneFrame) {
    // Back leaves the licence page for the welcome page; the welcome page's Next must not
    // take the same release.
    state.page = SetupPage::license;
    state.accepted = true;
    click(layout.back);
    EXPECT_EQ(state.page, SetupPage::welcome);
}

TEST_F(Wizard, FourteenLanguagePressesComeBackToTheStart) {
    const Rect& c = content();
    const Rect languageButton{c.x, c.y + c.h - 100.0f + layout.lineStep, 300.0f, 40.0f};
    setCurrentLanguage(static_cast<uint8_t>(Language::german));
    click(languageButton);
    EXPECT_EQ(currentLanguage(), Language::french);
    for (int i = 1; i < kLanguageCount; ++i) click(languageButton);
    EXPECT_EQ(currentLanguage(), Language::german);
    setCurrentLanguage(0);
}

}  // namespace
