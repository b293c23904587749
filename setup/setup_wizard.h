// The setup program: one fixed-size window with an OpenGL 3.3 context that leads the user
// through six pages (welcome, licence, install location, installing, done, failed), drawn every
// frame with the interface foundation. The install itself runs inside the frame loop in slices
// (setup/install_engine.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ui_renderer.h"
#include "setup/copy_source.h"
#include "setup/install_engine.h"

enum class SetupPage : int32_t {
    welcome = 0,
    license = 1,
    location = 2,
    installing = 3,
    done = 4,
    failed = 5,
};

// The five steps listed in the sidebar.
enum class SetupStep : int32_t {
    welcome = 0,
    license = 1,
    location = 2,
    install = 3,
    finish = 4,
};
constexpr int32_t kSetupStepCount = 5;

// Index into InstallState::locationChoices. On Windows the three folders are
// <LOCALAPPDATA>/Programs/Vellmora, C:/Games/Vellmora and D:/Games/Vellmora; elsewhere the
// per-user data folder (<XDG_DATA_HOME or ~/.local/share>/games/Vellmora), ~/Games/Vellmora and the
// system-wide /opt/Vellmora.
enum class InstallLocation : int32_t {
    userPrograms = 0,
    gamesOnC = 1,
    gamesOnD = 2,
};
constexpr int32_t kInstallLocationCount = 3;

namespace SetupPalette {
constexpr Color darkText{0.12f, 0.09f, 0.06f, 1.0f};
constexpr Color failedRed{0.95f, 0.45f, 0.40f, 1.0f};
constexpr Color panel{0.11f, 0.09f, 0.07f, 0.92f};
constexpr Color dim{0.72f, 0.68f, 0.58f, 1.0f};
constexpr Color light{0.96f, 0.92f, 0.82f, 1.0f};
constexpr Color accent{0.95f, 0.78f, 0.36f, 1.0f};
}  // namespace SetupPalette

enum SetupWidgetId : uint32_t {
    backButtonId = 1,
    nextButtonId = 2,
    cancelButtonId = 3,
    acceptTermsId = 4,
    changeLocationId = 5,
    desktopShortcutId = 6,
    startMenuShortcutId = 7,
    startAfterSetupId = 8,
    languageButtonId = 9,
};

// The licence, in English for every language: a heading and five clauses of two lines each (the
// second indented by three spaces), with a blank line between them.
constexpr int32_t kLicenseLineCount = 16;
extern const char* const licenseLines[kLicenseLineCount];

// The one state record of a run. Field order matters: destruction closes the destination stream
// first, then the source stream.
struct InstallState {
    SetupPage page = SetupPage::welcome;
    bool accepted = false;
    bool desktopShortcut = true;
    bool startMenuShortcut = true;
    bool launchAfterSetup = true;
    std::vector<std::string> locationChoices;
    int32_t locationIndex = 0;
    std::string sourceDir;
    std::string programPath;  // the setup program's own file, which may carry the file set
    std::string installDir;  // always a copy of locationChoices[locationIndex]
    std::string errorMessage;  // paragraphs separated by '\n'
    float licenseScroll = 0.0f;
    bool installStarted = false;
    bool shortcutsDone = false;
    std::vector<SourceFile> files;
    bool fromCarriedSet = false;     // files are copied from the set inside programPath
    bool carriedSetDamaged = false;  // programPath carries a set that is damaged or incomplete
    std::string programSha256;       // digest of programPath, taken once its carried set checked intact
    uint64_t totalBytes = 0;
    uint64_t progressTotal = 0;
    uint64_t progressDone = 0;
    uint64_t fileIndex = 0;
    int32_t shortcutIndex = 0;
    int32_t shortcutCount = 0;
    int32_t shortcutsMade = 0;  // shortcuts written; one not made is not reported
    uint32_t shortcutTimeLimitMs = kShortcutTimeLimitMs;
    ShortcutStarter startShortcut = startShortcutFile;
    ShortcutJob shortcutJob;  // the current shortcut's command while it runs
    std::chrono::steady_clock::time_point shortcutStarted;
    CopySource source;  // the file being copied, open from its first read to its end
    std::ofstream destination;
};

// The three install folders in InstallLocation order.
std::vector<std::string> installLocationChoices();

// The choice whose folder already holds the game program (a regular file), so that an update
// installs over the installed game: the first such in order; 0 when none does.
int32_t installedLocationIndex(const std::vector<std::string>& choices);
// locationChoices = `choices`, with locationIndex and installDir at installedLocationIndex.
void chooseInitialLocation(InstallState& state, std::vector<std::string> choices);

// dh / 600, kept within 0.75..2.0.
float setupScale(int32_t drawableHeight);

// The sidebar step of a page; a page outside 1..5 counts as step 0.
int32_t currentSetupStep(SetupPage page);

// The licence lines joined into paragraphs: an empty or all-space line is an empty paragraph, an
// indented line continues the paragraph before it (when that one is not empty).
std::vector<std::string> licenseParagraphs();

// The licence box's scroll offset after a frame: the wheel moves it by lineStep per notch while
// the pointer is inside the box, then it is clamped to 0..maxScroll (0 when everything fits).
float scrollLicense(float scroll, float wheel, bool pointerInBox, float lineStep, float contentHeight,
                    float boxHeight);

// The fraction shown by the installing page's bar: 1 once done, else done / total (total 0 counts
// as 1), never above 1.
float installFraction(const InstallState& state);

// Back on the failed page: streams closed, every file waiting, counters and flags cleared, page
// location. The file list, the sizes and the options stay.
void resetAfterFailure(InstallState& state);

// The scripted start page, applied after the source scan: page = atoi(value), licence accepted;
// page installing starts the install at once (which, after a failed scan, ends on the failed page
// with the scan's text).
void applyStagedPage(InstallState& state, const char* value);

// The screenshot frame of ZR_FRAMES: atoi of the value, 30 when unset.
int32_t screenshotFrame(const char* value);

// The fixed rectangles of a frame for a drawable of dw x dh pixels.
struct WizardLayout {
    float scale = 1.0f;
    int32_t bodySize = 18;   // int(18 s), regular weight
    float lineStep = 24.0f;  // line height of the body size + 6 s
    Rect panel;              // the page panel
    Rect content;            // the panel inset by 24 s: where pages draw
    Rect back;
    Rect cancel;
    Rect next;
};
WizardLayout wizardLayout(UiContext& ui, int32_t drawableWidth, int32_t drawableHeight);

// What the frame's buttons asked for.
enum class WizardOutcome : int32_t {
    keepRunning = 0,
    cancel = 1,  // Cancel: the frame completes, then the program ends
    finish = 2,  // Finish or Close: the program ends after this frame's drawing
};

// The run values the pages need besides the state. textRenderer and window may be null (then a
// language change only changes the current language).
struct WizardFrame {
    int32_t drawableWidth = 960;
    int32_t drawableHeight = 600;
    float wheel = 0.0f;
    uint32_t logoTexture = 0;
    struct TextRenderer* textRenderer = nullptr;
    struct SDL_Window* window = nullptr;
};

// The frame's install work, before drawing: one copy slice while installing, then the next
// shortcut once every file is copied.
void runInstallWork(InstallState& state);

// Draws the whole frame (background, sidebar, panel, page, buttons) between beginUiFrame and
// flushUi and acts on the widgets clicked.
WizardOutcome drawSetupFrame(UiContext& ui, InstallState& state, const WizardFrame& frame);

// Runs the whole program: 0 after a normal end, 1 when SDL, the window, the OpenGL context or
// entry points, or the UI context cannot be set up.
int setupMain();
// The Windows entry point's body; the command line is not read.
int setupWinMain();
