/*
 * Runs the setup wizard: opens a fixed-size SDL window with an OpenGL context, then loops, drawing
 * one page per frame until the user finishes, cancels or closes the window. InstallState is the
 * shared state: the page functions read it and change it while they draw, drawButtons moves it
 * from page to page, and runInstallWork advances the copying by a step before the drawing.
 * Positions come from wizardLayout, which scales a 960 x 600 design to the drawable's height. The
 * widgets are immediate mode, so a click is answered in the frame that draws the widget, and the
 * order of drawing is also the order in which the state changes. Environment variables can choose
 * the language, open a given page and save a screenshot of a chosen frame.
 */
#include "setup/setup_wizard.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/logo.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program_file.h"
#include "platform/user_folders.h"
#include "setup/wizard_widgets.h"

// The layout of these strings carries meaning for licenseParagraphs: a line that begins with a
// space continues the paragraph above it, and an empty line separates paragraphs.
// kLicenseLineCount must equal the number of strings, because a larger count would leave null
// pointers at the end, from which that function would build a std::string.
const char* const licenseLines[kLicenseLineCount] = {
    "Vellmora license terms",
    "",
    "1. You may install this game on the computers that you own or use, and play it",
    "   there for your own enjoyment.",
    "",
    "2. The game program, its music and its texts stay the work of their authors;",
    "   installing the game gives you no ownership of them.",
    "",
    "3. You may give the unchanged setup program to others, but you may not sell it,",
    "   rent it out or pass it on as part of another product.",
    "",
    "4. The game is provided as it is, without any warranty. Its authors are not",
    "   liable for any loss that comes from installing or playing it.",
    "",
    "5. These terms end when you break them; you must then remove the game. They also",
    "   end when you uninstall the game.",
};

namespace {

// The size of the window in SDL's window units, and the size at which the layout's scale is 1. The
// bare numbers multiplied by the scale in the drawing code are pixels of this design.
constexpr float kBaseWidth = 960.0f;
constexpr float kBaseHeight = 600.0f;

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kBackgroundTop{0.14f, 0.11f, 0.08f, 1.0f};
const Color kBackgroundBottom{0.05f, 0.04f, 0.03f, 1.0f};
const Color kSidebarEdge{0.95f, 0.78f, 0.36f, 0.6f};
const Color kPanelBorder{0.55f, 0.46f, 0.32f, 1.0f};
const Color kDarkBox{0.06f, 0.05f, 0.04f, 0.9f};
const Color kLicenseBorder{0.45f, 0.38f, 0.28f, 1.0f};
const Color kScrollThumb{0.95f, 0.78f, 0.36f, 0.55f};
const Color kProgressFill{0.8f, 0.58f, 0.2f, 1.0f};
const Color kProgressTrack{0.05f, 0.04f, 0.03f, 1.0f};

// Indexed by the result of currentSetupStep, so the order must match its return values. The last
// label stands for both the done and the failed page.
const TextId kStepLabels[kSetupStepCount] = {TextId::stepWelcome, TextId::stepLicense, TextId::stepLocation,
                                             TextId::stepInstall, TextId::finish};

// True for an empty string as well, since the search then finds nothing. licenseParagraphs relies
// on this before it looks at line[0].
bool onlySpaces(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// Steps to the next language, going from the last back to the first. The current language is set
// before the title is looked up, so that tr returns the new text. The sidebar and the intro of
// this frame are already drawn by then and change with the next frame.
void changeLanguage(const WizardFrame& frame) {
    const uint8_t next = static_cast<uint8_t>((static_cast<int32_t>(currentLanguage()) + 1) % kLanguageCount);
    setCurrentLanguage(next);
    if (frame.textRenderer) setTextLanguage(*frame.textRenderer, next);
    if (frame.window) SDL_SetWindowTitle(frame.window, tr(TextId::setupWindowTitle));
}

// Draws the left column, 250 design pixels wide, over the full height of the drawable. Steps
// before the current one get a filled light marker, the current one a filled accent marker and
// later ones an outline. At scale 1 the third step (i = 2) has its text at y = 268 + 68 = 336 and
// its marker at 342.
void drawSidebar(UiContext& ui, const InstallState& state, const WizardFrame& frame, const WizardLayout& L) {
    const float s = L.scale;
    const float dh = static_cast<float>(frame.drawableHeight);
    fillRect(ui, Rect{0.0f, 0.0f, 250.0f * s, dh}, SetupPalette::panel);
    fillRect(ui, Rect{250.0f * s, 0.0f, 2.0f * s, dh}, kSidebarEdge);
    drawImage(ui, Rect{125.0f * s - 80.0f * s, 22.0f * s, 160.0f * s, 160.0f * s}, frame.logoTexture, kWhite);
    drawText(ui, 125.0f * s, 190.0f * s, "Vellmora", static_cast<int32_t>(22.0f * s), SetupPalette::accent,
             alignCenter, false);
    drawText(ui, 125.0f * s, 218.0f * s, tr(TextId::setup), static_cast<int32_t>(16.0f * s), SetupPalette::dim,
             alignCenter, false);
    const int32_t current = currentSetupStep(state.page);
    for (int32_t i = 0; i < kSetupStepCount; ++i) {
        const float y = 268.0f * s + 34.0f * static_cast<float>(i) * s;
        const Rect marker{28.0f * s, y + 6.0f * s, 12.0f * s, 12.0f * s};
        Color color = SetupPalette::dim;
        if (i == current) {
            color = SetupPalette::accent;
            fillRect(ui, marker, color);
        } else if (i < current) {
            color = SetupPalette::light;
            fillRect(ui, marker, color);
        } else {
            strokeRect(ui, marker, 1.5f * s, color);
        }
        drawText(ui, 52.0f * s, y, tr(kStepLabels[i]), L.bodySize, color, alignLeft, false);
    }
}

// The hint is placed from the y that drawWrappedLines returns for the intro, so a translation that
// wraps to more lines pushes it down instead of overlapping it.
void drawWelcomePage(UiContext& ui, const WizardFrame& frame, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::setupWelcome), SetupPalette::accent);
    const float y = drawWrappedLines(ui, c.x, c.y + 56.0f * s, tr(TextId::setupIntro), c.w, L.bodySize, L.lineStep,
                                     SetupPalette::light);
    drawWrappedLines(ui, c.x, y + 14.0f * s, tr(TextId::setupIntroHint), c.w, L.bodySize, L.lineStep,
                     SetupPalette::dim);
    // The language row is measured from the bottom of the content area, so it stays in place
    // whatever the length of the intro. In a 960 x 600 drawable it starts at 52 + 442 - 100 = 394.
    const float yL = c.y + c.h - 100.0f * s;
    drawText(ui, c.x, yL, tr(TextId::language), L.bodySize, SetupPalette::dim, alignLeft, false);
    const Rect languageButton{c.x, yL + L.lineStep, 300.0f * s, 40.0f * s};
    if (button(ui, languageButtonId, languageButton, languageInfo(currentLanguage()).nativeName, true, false,
               L.bodySize, false)) {
        changeLanguage(frame);
    }
}

// Draws the license in a scrolling box with the acceptance checkbox below. The text is wrapped
// again in each frame, so there is no stored wrapping to renew when the scale changes.
void drawLicensePage(UiContext& ui, InstallState& state, const WizardFrame& frame, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::licenseAgreement), SetupPalette::accent);
    drawText(ui, c.x, c.y + 44.0f * s, tr(TextId::licenseInEnglish), L.bodySize, SetupPalette::dim, alignLeft, false);

    // The 162 leaves 76 above the box for the title and the note, and 86 below for the checkbox.
    // At scale 1 a content height of 442 gives a box 280 high.
    const Rect box{c.x, c.y + 76.0f * s, c.w, c.h - 162.0f * s};
    fillRect(ui, box, kDarkBox);
    strokeRect(ui, box, 1.0f, kLicenseBorder);

    std::vector<std::string> lines;
    for (const std::string& paragraph : licenseParagraphs()) {
        // An empty paragraph becomes one blank line here, without depending on what wrapTextLines
        // does with empty text.
        if (paragraph.empty()) {
            lines.emplace_back();
            continue;
        }
        // The 28 is an inset of 14 on either side; the left one is added again where the lines are
        // drawn.
        for (std::string& line : wrapTextLines(ui, paragraph, static_cast<int32_t>(box.w - 28.0f * s), L.bodySize)) {
            lines.push_back(std::move(line));
        }
    }

    const UiInput& in = ui.input;
    const bool inside = pointInRect(box, in.pointerX, in.pointerY);
    // The 24 is a margin of 12 above the first line and 12 below the last. The drawing loop starts
    // 12 below the top of the box to match.
    const float contentHeight = static_cast<float>(lines.size()) * L.lineStep + 24.0f * s;
    // The scroll is updated before the lines and the thumb are drawn, so both use the same offset
    // in this frame.
    state.licenseScroll = scrollLicense(state.licenseScroll, frame.wheel, inside, L.lineStep, contentHeight, box.h);

    for (size_t k = 0; k < lines.size(); ++k) {
        const float top = box.y + 12.0f * s + static_cast<float>(k) * L.lineStep - state.licenseScroll;
        if (top < box.y - L.lineStep || top > box.y + box.h) continue;
        drawText(ui, box.x + 14.0f * s, top, lines[k], L.bodySize, SetupPalette::light, alignLeft, false);
    }

    const float maxScroll = contentHeight - box.h;
    // With nothing to scroll the thumb is left out, which also keeps the division by maxScroll
    // away from zero.
    if (maxScroll > 0.0f) {
        // The thumb has the same share of the box as the box has of the content, but at least 30
        // design pixels. With a box of 280 and content of 560 it is 140 high, and at the full
        // scroll of 280 it starts 140 down and ends flush with the bottom of the box.
        const float height = std::max(box.h * box.h / contentHeight, 30.0f * s);
        fillRect(ui,
                 Rect{box.x + box.w - 8.0f * s, box.y + (box.h - height) * state.licenseScroll / maxScroll, 5.0f * s,
                      height},
                 kScrollThumb);
    }

    const Rect accept{c.x, box.y + box.h + 14.0f * s, std::min(420.0f * s, c.w), 40.0f * s};
    // The widget reports the click and the caller flips the value. drawButtons runs after this
    // page, so Next is enabled or disabled in the same frame.
    if (checkbox(ui, acceptTermsId, accept, tr(TextId::acceptTerms), state.accepted, state.accepted, L.bodySize, s)) {
        state.accepted = !state.accepted;
    }
}

// Lets the user step through the prepared folders and choose the shortcuts. There is no free text
// entry: installDir is shown as text and changes here by taking the next entry of locationChoices.
void drawLocationPage(UiContext& ui, InstallState& state, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::chooseLocation), SetupPalette::accent);
    const float y1 = c.y + 56.0f * s;
    drawText(ui, c.x, y1, tr(TextId::installInto), L.bodySize, SetupPalette::dim, alignLeft, false);
    const float y2 = y1 + L.lineStep;
    const Rect pathBox{c.x, y2, c.w, 40.0f * s};
    fillRoundedRect(ui, pathBox, 6.0f * s, kDarkBox);
    drawTextInRect(ui, pathBox, state.installDir, L.bodySize, SetupPalette::light, alignLeft, 12.0f * s, false);

    const float y3 = y2 + 50.0f * s;
    // The button stands first in the condition so that it is drawn even when there are no choices.
    // The test for an empty list then guards the remainder below against division by zero.
    if (button(ui, changeLocationId, Rect{c.x, y3, 300.0f * s, 38.0f * s}, tr(TextId::changeLocation), true, false,
               L.bodySize, false) &&
        !state.locationChoices.empty()) {
        // Wraps around: with three choices, index 2 is followed by 0. installDir is replaced along
        // with the index, so the two keep naming the same folder.
        state.locationIndex = (state.locationIndex + 1) % static_cast<int32_t>(state.locationChoices.size());
        state.installDir = state.locationChoices[static_cast<size_t>(state.locationIndex)];
    }
    const float y4 = y3 + 66.0f * s;
    if (checkbox(ui, desktopShortcutId, Rect{c.x, y4, 380.0f * s, 38.0f * s}, tr(TextId::desktopShortcut),
                 state.desktopShortcut, false, L.bodySize, s)) {
        state.desktopShortcut = !state.desktopShortcut;
    }
    const float y5 = y4 + 48.0f * s;
    if (checkbox(ui, startMenuShortcutId, Rect{c.x, y5, 380.0f * s, 38.0f * s}, tr(TextId::startMenuShortcut),
                 state.startMenuShortcut, false, L.bodySize, s)) {
        state.startMenuShortcut = !state.startMenuShortcut;
    }
    const float y6 = y5 + 60.0f * s;
    // totalBytes is divided by 1048576, the bytes in a binary megabyte: 52428800 bytes become 50.
    drawText(ui, c.x, y6,
             formatString(tr(TextId::spaceNeeded), static_cast<double>(state.totalBytes) / 1048576.0), L.bodySize,
             SetupPalette::dim, alignLeft, false);
}

// Shows progress without changing it. The main loop calls runInstallWork before drawing, so the
// bar and the file list already include this frame's work.
void drawInstallingPage(UiContext& ui, const InstallState& state, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::copyingFiles), SetupPalette::accent);
    const float fraction = installFraction(state);
    progressBar(ui, Rect{c.x, c.y + 52.0f * s, c.w, 26.0f * s}, fraction, kProgressFill, kProgressTrack);
    char percent[16];
    // The fraction is at most 1, so the longest text is "100%" and fits the buffer. A fraction of
    // 0.456 is shown as 46%.
    std::snprintf(percent, sizeof(percent), "%.0f%%", static_cast<double>(fraction) * 100.0);
    drawText(ui, c.x + c.w, c.y + 84.0f * s, percent, L.bodySize, SetupPalette::accent, alignRight, false);

    float y = c.y + 116.0f * s;
    for (const SourceFile& file : state.files) {
        // Waiting is the default, so a status other than done or copying is shown as waiting.
        const char* status = tr(TextId::fileWaiting);
        Color color = SetupPalette::dim;
        if (file.status == FileCopyStatus::done) {
            status = tr(TextId::fileDone);
            color = SetupPalette::light;
        } else if (file.status == FileCopyStatus::copying) {
            status = tr(TextId::fileCopying);
            color = SetupPalette::accent;
        }
        drawText(ui, c.x, y, status, L.bodySize, color, alignLeft, false);
        drawText(ui, c.x + 170.0f * s, y, file.name, L.bodySize, color, alignLeft, false);
        char size[48];
        std::snprintf(size, sizeof(size), "%.1f MB", static_cast<double>(file.size) / 1048576.0);
        drawText(ui, c.x + c.w, y, size, L.bodySize, SetupPalette::dim, alignRight, false);
        y += L.lineStep;
    }
    // The files are through but the shortcut step has not reported its end. That step runs even
    // when no shortcut was chosen, and the line then says that setup is finishing.
    if (state.fileIndex >= state.files.size() && !state.shortcutsDone) {
        const bool anyShortcut = state.desktopShortcut || state.startMenuShortcut;
        drawText(ui, c.x, y + 6.0f * s, tr(anyShortcut ? TextId::creatingShortcuts : TextId::finishing), L.bodySize,
                 SetupPalette::accent, alignLeft, false);
    }
}

// The checkbox only records the wish to start the game. drawButtons acts on it when Finish is
// pressed.
void drawDonePage(UiContext& ui, InstallState& state, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::installed), SetupPalette::accent);
    float y = drawWrappedLines(ui, c.x, c.y + 60.0f * s, tr(TextId::filesCopiedTo), c.w, L.bodySize, L.lineStep,
                               SetupPalette::light);
    y = drawWrappedLines(ui, c.x, y, state.installDir, c.w, L.bodySize, L.lineStep, SetupPalette::accent);
    if (checkbox(ui, startAfterSetupId, Rect{c.x, y + 14.0f * s, std::min(460.0f * s, c.w), 40.0f * s},
                 tr(TextId::startAfterSetup), state.launchAfterSetup, false, L.bodySize, s)) {
        state.launchAfterSetup = !state.launchAfterSetup;
    }
}

// Splits errorMessage at its line breaks and wraps the pieces one below the other. An empty piece
// adds a gap of 0.6 of a line, so "A\n\nB" gives A, a small gap and B.
void drawFailedPage(UiContext& ui, const InstallState& state, const WizardLayout& L) {
    const float s = L.scale;
    const Rect& c = L.content;
    drawPageTitle(ui, c, s, tr(TextId::setupFailed), SetupPalette::failedRed);
    float y = c.y + 60.0f * s;
    size_t start = 0;
    for (;;) {
        const size_t end = state.errorMessage.find('\n', start);
        // Without a further line break the count is npos and substr takes the rest. start is at
        // most the length of the message, even after a closing line break, so substr does not
        // throw.
        const std::string piece = state.errorMessage.substr(start, end == std::string::npos ? end : end - start);
        if (piece.empty()) y += 0.6f * L.lineStep;
        else y = drawWrappedLines(ui, c.x, y, piece, c.w, L.bodySize, L.lineStep, SetupPalette::light);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// Draws the buttons of the page, changes the page on a click and tells the main loop whether to go
// on. It must run after the page function, whose checkbox decides whether Next is enabled.
WizardOutcome drawButtons(UiContext& ui, InstallState& state, const WizardLayout& L) {
    // Without this copy, a click on Back would change state.page and the switch below would then
    // draw and handle the Next button of the page just entered.
    const SetupPage page = state.page;  // the buttons belong to the page as it was drawn
    const int32_t size = L.bodySize;
    // A failed page offers Back only if an install had been started. A failure found while
    // scanning the source files, before any start, leaves Close as the way out.
    const bool showBack = page == SetupPage::license || page == SetupPage::location ||
                          (page == SetupPage::failed && state.installStarted);
    const bool showCancel = page == SetupPage::welcome || page == SetupPage::license || page == SetupPage::location;
    WizardOutcome outcome = WizardOutcome::keepRunning;

    if (showBack && button(ui, backButtonId, L.back, tr(TextId::back), true, false, size, false)) {
        if (page == SetupPage::license) state.page = SetupPage::welcome;
        else if (page == SetupPage::location) state.page = SetupPage::license;
        else resetAfterFailure(state);
    }
    if (showCancel && button(ui, cancelButtonId, L.cancel, tr(TextId::cancel), true, false, size, false)) {
        outcome = WizardOutcome::cancel;
    }
    switch (page) {
        case SetupPage::welcome:
            if (button(ui, nextButtonId, L.next, tr(TextId::next), true, true, size, false)) {
                state.page = SetupPage::license;
            }
            break;
        case SetupPage::license:
            // Next stays disabled until the terms are accepted, so a normal run cannot reach the
            // location page without that.
            if (button(ui, nextButtonId, L.next, tr(TextId::next), state.accepted, true, size, false)) {
                state.page = SetupPage::location;
            }
            break;
        case SetupPage::location:
            if (button(ui, nextButtonId, L.next, tr(TextId::install), true, true, size, false)) startInstall(state);
            break;
        // No buttons are drawn while copying. The user can still close the window, and setupMain
        // then calls abandonInstall.
        case SetupPage::installing:
            break;
        case SetupPage::done:
            if (button(ui, nextButtonId, L.next, tr(TextId::finish), true, true, size, false)) {
                // The game is started before the outcome is returned, while the window and the
                // install state still exist.
                if (state.launchAfterSetup) launchGame(state);
                outcome = WizardOutcome::finish;
            }
            break;
        case SetupPage::failed:
            // Closing after a failure ends the loop by the same outcome as a finished install, but
            // nothing is launched.
            if (button(ui, nextButtonId, L.next, tr(TextId::close), true, true, size, false)) {
                outcome = WizardOutcome::finish;
            }
            break;
        default:
            button(ui, nextButtonId, L.next, tr(TextId::next), true, true, size, false);  // does nothing
            break;
    }
    return outcome;
}

// The back buffer after the frame's drawing as a 24-bit BMP, rows top-down.
void writeScreenshot(const char* path, int32_t width, int32_t height) {
    // Three bytes per pixel with no padding between rows, which the pack alignment set below must
    // agree with.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The default alignment of 4 would pad the rows: a width of 961 needs 2883 bytes, and OpenGL
    // would write 2884 for each row but the last, past the end of the buffer.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) return;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t r = 0; r < height; ++r) {
        // OpenGL delivers the bottom row first while the surface starts with the top row, so row 0
        // goes to row height - 1. The rows are copied one at a time because the surface's pitch
        // may be larger than rowBytes.
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(height - 1 - r) * surface->pitch;
        std::copy_n(pixels.data() + static_cast<size_t>(r) * rowBytes, rowBytes, row);
    }
    // The final 1 makes SDL close the file stream after saving.
    SDL_SaveBMP_RW(surface, SDL_RWFromFile(path, "wb"), 1);
    SDL_FreeSurface(surface);
}

}  // namespace

// The order matters: the first entry is proposed when no installed game is found in any of them,
// and the location page steps through them in this order.
std::vector<std::string> installLocationChoices() {
#ifdef _WIN32
    return {joinPath(userDataFolder(), "Programs/Vellmora"), "C:/Games/Vellmora", "D:/Games/Vellmora"};
#else
    // Not <data>/Vellmora: the game keeps its settings and saved game in <data>/Vellmora/Vellmora/,
    // the very path the installed program file would take there.
    return {joinPath(userDataFolder(), "games/Vellmora"), joinPath(homeFolder(), "Games/Vellmora"), "/opt/Vellmora"};
#endif
}

// Returns the first folder that holds the game's program file, so that running setup again
// proposes the folder of the existing install. Without a match, or with an empty list, the result
// is 0, so the caller must check for an empty list before using it as an index.
int32_t installedLocationIndex(const std::vector<std::string>& choices) {
    for (size_t k = 0; k < choices.size(); ++k) {
        std::error_code ec;
        // The overload with an error code returns false for a missing drive or an unreadable
        // folder, where the other one could throw and end setup.
        if (std::filesystem::is_regular_file(std::filesystem::u8path(joinPath(choices[k], gameProgramFileName())), ec)) {
            return static_cast<int32_t>(k);
        }
    }
    return 0;
}

// Keeps locationIndex and installDir in step from the start. An empty list gives index 0 and an
// empty folder name rather than a read past the end.
void chooseInitialLocation(InstallState& state, std::vector<std::string> choices) {
    state.locationChoices = std::move(choices);
    state.locationIndex = installedLocationIndex(state.locationChoices);
    state.installDir = state.locationChoices.empty()
                           ? std::string()
                           : state.locationChoices[static_cast<size_t>(state.locationIndex)];
}

// A drawable 600 high gives 1.0 and one of 900 gives 1.5. The result is held between 0.75 and 2.0,
// so 300 gives 0.75 and 1500 gives 2.0.
float setupScale(int32_t drawableHeight) {
    return std::clamp(static_cast<float>(drawableHeight) / kBaseHeight, 0.75f, 2.0f);
}

// Done and failed share the last step, so the sidebar shows the earlier steps as passed in both
// cases.
int32_t currentSetupStep(SetupPage page) {
    switch (page) {
        case SetupPage::license: return 1;
        case SetupPage::location: return 2;
        case SetupPage::installing: return 3;
        case SetupPage::done:
        case SetupPage::failed: return 4;
        case SetupPage::welcome: break;
    }
    return 0;  // welcome, and a staged page outside 0..5
}

// Joins the fixed license lines into whole paragraphs, so that they can be wrapped to the width of
// the box. Item 1 becomes one string: its indented second line loses the indent and is appended
// after a single space. An empty line yields an empty paragraph.
std::vector<std::string> licenseParagraphs() {
    std::vector<std::string> paragraphs;
    for (const char* text : licenseLines) {
        const std::string line = text;
        if (onlySpaces(line)) {
            paragraphs.emplace_back();
        } else if (line[0] != ' ') {
            paragraphs.push_back(line);
        } else {
            const std::string rest = line.substr(line.find_first_not_of(' '));
            // An indented line after a blank one, or at the very start, has no text to continue
            // and begins a paragraph of its own.
            if (!paragraphs.empty() && !paragraphs.back().empty()) paragraphs.back() += " " + rest;
            else paragraphs.push_back(rest);
        }
    }
    return paragraphs;
}

// Turning the wheel up is positive and reduces the scroll. The limits apply without wheel movement
// too, so a change in the height of the content cannot leave the view past its end. With content
// 500 and box 280 the range is 0 to 220; text that fits gives 0.
float scrollLicense(float scroll, float wheel, bool pointerInBox, float lineStep, float contentHeight,
                    float boxHeight) {
    if (pointerInBox) scroll -= wheel * lineStep;
    const float maxScroll = contentHeight - boxHeight;
    if (maxScroll > 0.0f) return std::clamp(scroll, 0.0f, maxScroll);
    return 0.0f;
}

// Gives 1 once the shortcuts are done, even if the total is 0. Before that, a total of 0 is
// replaced by 1 to avoid dividing by zero, so with nothing copied the result is 0.
float installFraction(const InstallState& state) {
    if (state.shortcutsDone) return 1.0f;
    const double total = state.progressTotal == 0 ? 1.0 : static_cast<double>(state.progressTotal);
    // A file that grew after the scan could push the count past the total.
    return static_cast<float>(std::min(1.0, static_cast<double>(state.progressDone) / total));
}

// Returns to the location page for another try. The open streams are closed and all progress is
// cleared, while the scanned file list, the chosen folder, the shortcut choices and the acceptance
// are kept, so no new scan is needed. Counters and file statuses must be reset together, or the
// next run would begin partway through the list.
void resetAfterFailure(InstallState& state) {
    state.source.close();
    state.destination.close();
    for (SourceFile& file : state.files) file.status = FileCopyStatus::waiting;
    state.shortcutIndex = 0;
    state.installStarted = false;
    state.shortcutsDone = false;
    state.errorMessage.clear();
    state.progressDone = 0;
    state.fileIndex = 0;
    state.page = SetupPage::location;
}

// Opens setup at a page given as a number; null changes nothing, and text that is not a number
// counts as 0. Acceptance is set because the license page may have been skipped.
void applyStagedPage(InstallState& state, const char* value) {
    if (!value) return;
    state.page = static_cast<SetupPage>(std::atoi(value));
    state.accepted = true;
    // Setting the page alone would not begin an install, so startInstall is called as the Install
    // button does.
    if (state.page == SetupPage::installing) startInstall(state);
}

// Frames are counted from 1, so a value of 0 or less never matches and the loop runs until the
// user ends it.
int32_t screenshotFrame(const char* value) { return value ? std::atoi(value) : 30; }

// Computes the rectangles for the current drawable. For 960 x 600 the panel is 654 x 490 at (278,
// 28) and the content 606 x 442 at (302, 52). Back starts at x = 278, Cancel at 640 and Next at
// 792, which ends at 932, level with the panel's right edge.
WizardLayout wizardLayout(UiContext& ui, int32_t drawableWidth, int32_t drawableHeight) {
    WizardLayout L;
    const float s = setupScale(drawableHeight);
    const float dw = static_cast<float>(drawableWidth);
    const float dh = static_cast<float>(drawableHeight);
    L.scale = s;
    L.bodySize = static_cast<int32_t>(18.0f * s);
    // The height comes from the text renderer for the current body size, with 6 design pixels
    // added between lines.
    L.lineStep = static_cast<float>(textLineHeight(ui, L.bodySize, false)) + 6.0f * s;
    L.panel = Rect{250.0f * s + 28.0f * s, 28.0f * s, dw - 250.0f * s - 56.0f * s, dh - 110.0f * s};
    L.content = Rect{L.panel.x + 24.0f * s, L.panel.y + 24.0f * s, L.panel.w - 48.0f * s, L.panel.h - 48.0f * s};
    L.back = Rect{250.0f * s + 28.0f * s, dh - 62.0f * s, 140.0f * s, 42.0f * s};
    L.cancel = Rect{dw - 2.0f * 140.0f * s - 40.0f * s, dh - 62.0f * s, 140.0f * s, 42.0f * s};
    L.next = Rect{dw - 140.0f * s - 28.0f * s, dh - 62.0f * s, 140.0f * s, 42.0f * s};
    return L;
}

// Called once per frame, and does one step of copying, so that the window is redrawn and handles
// events between steps. It does nothing on other pages or after the shortcuts are done.
void runInstallWork(InstallState& state) {
    if (state.page != SetupPage::installing || state.shortcutsDone) return;
    copyFilesStep(state);
    // The page is tested again because copyFilesStep may have moved to the failed page; shortcuts
    // must not be made for an incomplete copy.
    if (state.page == SetupPage::installing && state.fileIndex >= state.files.size()) createShortcutsStep(state);
}

// Draws from back to front: background, sidebar, panel, page, buttons. The page may change state
// before the buttons read it, and a change of page made by the buttons shows in the next frame.
WizardOutcome drawSetupFrame(UiContext& ui, InstallState& state, const WizardFrame& frame) {
    const WizardLayout L = wizardLayout(ui, frame.drawableWidth, frame.drawableHeight);
    const float s = L.scale;
    fillRectGradient(ui,
                     Rect{0.0f, 0.0f, static_cast<float>(frame.drawableWidth), static_cast<float>(frame.drawableHeight)},
                     kBackgroundTop, kBackgroundBottom);
    drawSidebar(ui, state, frame, L);
    fillRoundedRect(ui, L.panel, 10.0f * s, SetupPalette::panel);
    strokeRect(ui, L.panel, 1.5f * s, kPanelBorder);

    // A staged page outside 0..5 shows an empty panel.
    switch (state.page) {
        case SetupPage::welcome: drawWelcomePage(ui, frame, L); break;
        case SetupPage::license: drawLicensePage(ui, state, frame, L); break;
        case SetupPage::location: drawLocationPage(ui, state, L); break;
        case SetupPage::installing: drawInstallingPage(ui, state, L); break;
        case SetupPage::done: drawDonePage(ui, state, L); break;
        case SetupPage::failed: drawFailedPage(ui, state, L); break;
    }
    return drawButtons(ui, state, L);
}

// Returns 1 if the window, the graphics or the UI cannot be set up, otherwise 0, also after a
// cancelled or failed install. Each early exit releases what was created up to that point.
int setupMain() {
    // The program has its own entry point rather than SDL's, on every platform.
    SDL_SetMainReady();
    // On Windows the window is sized in the display's scaled points: the fixed 960 x 600 window
    // grows with the display's scale, and its drawable, in real pixels, sets the layout's scale,
    // so the wizard is sharp and of the same size at 100 % and at 150 %. (The program is per-monitor
    // DPI aware through its manifest as well; other systems ignore these hints.)
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;

    // ZR_LANG takes precedence over the system's language. This comes before the window is
    // created, because the title is already translated.
    const char* languageCode = std::getenv("ZR_LANG");
    setCurrentLanguage(static_cast<uint8_t>(languageCode ? languageFromCode(languageCode) : systemLanguage()));

    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    SDL_Window* window = SDL_CreateWindow(tr(TextId::setupWindowTitle), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(kBaseWidth), static_cast<int>(kBaseHeight),
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    // Equal minimum and maximum sizes keep the window at its base size.
    SDL_SetWindowMinimumSize(window, static_cast<int>(kBaseWidth), static_cast<int>(kBaseHeight));
    SDL_SetWindowMaximumSize(window, static_cast<int>(kBaseWidth), static_cast<int>(kBaseHeight));

    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Creating the context also makes it current, which must happen before the OpenGL functions
    // are loaded. The error is shown in an SDL message box because nothing can be drawn yet.
    if (!context || !loadGlFunctions()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vellmora", tr(TextId::openGlMissing), window);
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // Asks for buffer swaps in step with the display. The main loop has no delay of its own, so
    // this is what paces it and the install steps.
    SDL_GL_SetSwapInterval(1);

    std::string log;  // warnings of the text renderer and the UI context; never shown
    TextRenderer text;
    initTextRenderer(text, &log);
    setTextLanguage(text, static_cast<uint8_t>(currentLanguage()));

    UiContext ui;
    if (!initUiContext(ui, &text, &log)) {
        destroyUiContext(ui);
        shutdownTextRenderer(text);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    uint32_t logo = createLogoTexture(256, nullptr, nullptr);

    {
        InstallState state;
        char* base = SDL_GetBasePath();
        state.sourceDir = base ? base : "./";
        SDL_free(base);
        state.programPath = runningProgramPath();
        // The choices are probed for an installed game; one may lie on a drive without its medium.
        reportDriveErrorsToProgram();
        chooseInitialLocation(state, installLocationChoices());

        std::string missingFile;
        // A failed scan does not end the program: the wizard opens on the failed page, so the user
        // can read the reason.
        if (!scanSourceFiles(state, missingFile)) {
            state.errorMessage = scanFailureMessage(state, missingFile);
            state.page = SetupPage::failed;
        }
        applyStagedPage(state, std::getenv("ZR_SETUP_PAGE"));
        const char* shotPath = std::getenv("ZR_SHOT");
        const int32_t shotFrame = screenshotFrame(std::getenv("ZR_FRAMES"));
        int32_t frameCounter = 0;

        UiInput input;
        bool running = true;
        while (running) {
            int w = 0, h = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(window, &w, &h);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            // SDL reports the mouse in window units while the widgets work in drawable pixels.
            // With a window 960 wide and a drawable of 1440 the factor is 1.5, so x = 100 becomes
            // 150. A size of 0 gives a factor of 1 instead of a division by zero.
            const float sx = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
            const float sy = h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f;

            // Presses and releases count for one frame and are cleared here, or a single click
            // would act again in the next frame. The held state and the pointer position carry
            // over.
            input.pressed = 0;
            input.released = 0;
            float wheel = 0.0f;
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                switch (event.type) {
                    // The current frame is still completed; the loop ends at its next test.
                    case SDL_QUIT: running = false; break;
                    case SDL_MOUSEMOTION:
                        input.pointerX = static_cast<float>(event.motion.x) * sx;
                        input.pointerY = static_cast<float>(event.motion.y) * sy;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP:
                        input.pointerX = static_cast<float>(event.button.x) * sx;
                        input.pointerY = static_cast<float>(event.button.y) * sy;
                        if (event.button.button == SDL_BUTTON_LEFT) {
                            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                            input.down = down ? 1 : 0;
                            if (down) input.pressed = 1;
                            else input.released = 1;
                        }
                        break;
                    // Several wheel events can arrive within a frame, so their steps are added up.
                    case SDL_MOUSEWHEEL: wheel += static_cast<float>(event.wheel.y); break;
                    default: break;
                }
            }

            runInstallWork(state);

            beginUiFrame(ui, dw, dh, input);
            WizardFrame frame;
            frame.drawableWidth = dw;
            frame.drawableHeight = dh;
            frame.wheel = wheel;
            frame.logoTexture = logo;
            frame.textRenderer = &text;
            frame.window = window;
            const WizardOutcome outcome = drawSetupFrame(ui, state, frame);
            flushUi(ui);

            // This exit comes before the frame counter is raised, so the screenshot test adds 1
            // itself: with frame 30 wanted, the counter still reads 29 here.
            if (outcome == WizardOutcome::finish) {
                if (shotPath && frameCounter + 1 == shotFrame) writeScreenshot(shotPath, dw, dh);
                SDL_GL_SwapWindow(window);
                break;
            }
            if (outcome == WizardOutcome::cancel) running = false;
            if (shotPath) {
                frameCounter += 1;
                if (frameCounter == shotFrame) {
                    // The picture is taken before the swap, because the content of the back buffer
                    // is undefined afterwards.
                    writeScreenshot(shotPath, dw, dh);
                    SDL_GL_SwapWindow(window);
                    break;
                }
            }
            SDL_GL_SwapWindow(window);
        }
        // The window closed (or the run ended) while an install was under way.
        abandonInstall(state);

        // The UI context goes before the text renderer it points to, and both go, like the logo
        // texture, while the OpenGL context they were made in still exists.
        destroyUiContext(ui);
        shutdownTextRenderer(text);
        if (logo != 0) gl.glDeleteTextures(1, &logo);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }  // the install state goes last, closing any open streams
    return 0;
}

int setupWinMain() { return setupMain(); }
