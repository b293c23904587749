/*
 * Draws the launcher one frame at a time and carries out its clicks at once, so the drawing
 * functions also change state. The entry point reads the current page from App, sizes a centred
 * panel for it and hands over to one page function, which places its parts from the panel's corner
 * X, Y in units of the scale s. Pages share nothing but App: a click stores a new page, screen,
 * file list or refusal there, and the next frame shows it. The file list must be scanned before
 * its page is opened, because that page does no reading itself. The lower half holds the disk
 * work: listing the install folder, deleting the save with its leftovers, and formatting sizes and
 * times.
 */
#include "launcher/launcher_screen.h"

#include "foundation/localisation.h"
#include "foundation/text_fit.h"
#include "foundation/ui_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"
#include "launcher/uninstall.h"
#include "launcher/update.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/process.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Rows start 112 units below the panel's top and are 26 apart, so the twelfth starts at 112 + 11 *
// 26 = 398, well above the buttons at 556. Files past the twelfth in name order are left out
// without a notice.
constexpr size_t kFilesShown = 12;
// Free room between a file's name and its size, in units of the scale.
constexpr float kNameGap = 12;

// Draws the button as well as testing it, so it has to be called on each frame the button should
// be visible, not just when a click is expected.
bool clicked(UiContext& ui, LauncherWidgetId id, const Rect& rect, TextId label, bool enabled, bool primary,
             float s) {
    return button(ui, static_cast<uint32_t>(id), rect, tr(label), enabled, primary, scaledSize(20, s), false);
}

// Owns its text, because some of the lines are formatted into a local buffer that is gone once
// updateStatusLine returns.
struct StatusLine {
    std::string text;
    Color color;
};

// The switch has no default: the state none, and a value outside the enum, both end in the empty
// line at the bottom.
StatusLine updateStatusLine(const App& app) {
    char buffer[256];
    switch (app.updateState) {
        case UpdateState::notConfigured: return {tr(TextId::updateNotSetUp), colorText};
        case UpdateState::checking: return {tr(TextId::updateChecking), colorText};
        case UpdateState::upToDate: return {tr(TextId::updateLatest), colorGood};
        case UpdateState::updateAvailable:
            formatText(buffer, sizeof(buffer), tr(TextId::updateAvailable), app.latestUpdate.version.c_str());
            return {buffer, colorAccent};
        case UpdateState::differentVersion: return {tr(TextId::updateDifferent), colorText};
        case UpdateState::serverUnreachable: return {tr(TextId::updateUnreachable), colorBad};
        // Built anew each frame from the byte counters the download thread stores, which is what
        // makes the progress move.
        case UpdateState::downloading: return {updateDownloadText(app), colorText};
        case UpdateState::downloadFailed: return {tr(TextId::updateDownloadFailed), colorBad};
        case UpdateState::none: break;
    }
    return {std::string(), colorText};
}

// Whether there is a save is taken from app.saveExists, not from the disk; the file is asked for
// its time alone. If that cannot be read or converted, the line still reports a save, with "-" as
// its time.
std::string savedGameLine(const App& app) {
    if (!app.saveExists) return tr(TextId::noSavedGame);
    FileInfo info;
    std::string when = "-";
    if (queryFileInfo(app.savePath, info) && info.modified != 0) {
        std::string text;
        if (formatLocalDateTime(info.modified, text)) when = text;
    }
    char buffer[256];
    formatText(buffer, sizeof(buffer), tr(TextId::savedGameS), when.c_str());
    return buffer;
}

void drawMainPage(App& app, UiContext& ui, float s, float X, float Y, float cx) {
    drawImage(ui, Rect{cx - 55 * s, Y + 20 * s, 110 * s, 110 * s}, app.logoTexture, Color{1, 1, 1, 1});
    drawText(ui, cx, Y + 140 * s, tr(TextId::productName), scaledSize(40, s), colorAccent, alignCenter, true);
    char version[256];
    formatText(version, sizeof(version), tr(TextId::versionS), kGameVersionText);
    drawText(ui, cx, Y + 186 * s, version, scaledSize(18, s), colorMuted, alignCenter, false);
    const StatusLine status = updateStatusLine(app);
    drawWrappedTextInRect(app, Rect{X + 40 * s, Y + 218 * s, 560 * s, 60 * s}, status.text, scaledSize(18, s), status.color, s);

    // Copied before the buttons run, so the enabling, the highlight and the action of this frame
    // all rest on the same state.
    const UpdateState state = app.updateState;
    const float bx = cx - 170 * s, bw = 340 * s, bh = 44 * s;
    // Row k starts 300 + 53k units down: row 4 starts at 512 and ends at 556, which leaves the
    // saved-game line at 572 free.
    const auto row = [&](int k) { return Rect{bx, Y + 300 * s + static_cast<float>(k) * 53 * s, bw, bh}; };
    // startUpdateCheck does not look for a running job itself, and a new job would replace
    // app.updateJob, losing the old one's result. Keeping the button off while a check or download
    // runs prevents that. After a failed download it is on again.
    const bool updateEnabled =
        state != UpdateState::notConfigured && state != UpdateState::checking && state != UpdateState::downloading;
    if (clicked(ui, LauncherWidgetId::update, row(0), TextId::update, updateEnabled,
                state == UpdateState::updateAvailable, s)) {
        // The download does nothing in any other state, so the remaining states, a failed download
        // among them, go back to a check first.
        if (state == UpdateState::updateAvailable) {
            startUpdateDownload(app);
        } else {
            startUpdateCheck(app);
        }
    }
    if (clicked(ui, LauncherWidgetId::openGame, row(1), TextId::openGame, true, true, s)) app.screen = Screen::title;
    if (clicked(ui, LauncherWidgetId::gameFiles, row(2), TextId::gameFiles, true, false, s)) {
        // The list is a snapshot taken here; files that change while the page is open show up
        // after the next visit.
        scanGameFiles(app);
        app.launcherPage = LauncherPage::gameFiles;
    }
    if (clicked(ui, LauncherWidgetId::deleteSaves, row(3), TextId::deleteSaves, app.saveExists != 0, false, s)) {
        app.launcherPage = LauncherPage::confirmDeleteSave;
    }
    if (clicked(ui, LauncherWidgetId::uninstall, row(4), TextId::uninstall, true, false, s)) {
        app.launcherPage = LauncherPage::confirmUninstall;
    }
    drawText(ui, cx, Y + 572 * s, savedGameLine(app), scaledSize(16, s), colorMuted, alignCenter, false);
}

void drawGameFilesPage(App& app, UiContext& ui, float s, float X, float Y, float cx) {
    drawText(ui, cx, Y + 22 * s, tr(TextId::gameFiles), scaledSize(34, s), colorAccent, alignCenter, true);
    drawWrappedTextInRect(app, Rect{X + 36 * s, Y + 66 * s, 568 * s, 40 * s}, app.exeDir, scaledSize(14, s), colorMuted, s);
    if (app.gameFiles.empty()) {
        drawText(ui, cx, Y + 130 * s, tr(TextId::noGameFiles), scaledSize(18, s), colorText, alignCenter, false);
    } else {
        const size_t count = std::min(app.gameFiles.size(), kFilesShown);
        for (size_t k = 0; k < count; ++k) {
            const GameFileEntry& entry = app.gameFiles[k];
            const float y = Y + 112 * s + static_cast<float>(k) * 26 * s;
            // An unreadable size of -1 and a time of 0 come out as "-1 B" and "-", so such a file
            // still gets its row.
            const std::string detail = formatFileSize(entry.size) + "   " + formatLocalTime(entry.modified);
            // Drawn before the name because its measured width decides the name's room: with a
            // detail 200 units wide, 568 - 200 - 12 = 356 units are left.
            const float detailWidth =
                drawText(ui, X + 604 * s, y, detail, scaledSize(16, s), colorMuted, alignRight, false);
            // The name keeps to the room left of its size and date, shortened when it is longer.
            const float nameWidth = 568 * s - detailWidth - kNameGap * s;
            drawText(ui, X + 36 * s, y, fitTextWithEllipsis(ui, entry.name, scaledSize(17, s), nameWidth, false),
                     scaledSize(17, s), colorText, alignLeft, false);
        }
    }
    const float y = Y + 556 * s, w = 278 * s, h = 44 * s;
    if (clicked(ui, LauncherWidgetId::openFolder, Rect{X + 36 * s, y, w, h}, TextId::openFolder, true, true, s)) {
        shellOpen(app.exeDir, false);
    }
    if (clicked(ui, LauncherWidgetId::back, Rect{X + 326 * s, y, w, h}, TextId::back, true, false, s)) {
        app.launcherPage = LauncherPage::mainPage;
    }
}

// Why the last Yes did not uninstall, in the bad colour between the question and the buttons;
// the size comes down from 18s until the whole text fits there.
void drawUninstallRefusal(App& app, UiContext& ui, float s, float X, float Y, const std::string& question,
                          int32_t questionSize) {
    const float width = 568 * s;
    // The question is measured with the same size and width it was drawn with, so the refusal
    // starts 12 units below its last line. A question 60 units high gives top = 40 + 60 + 12 = 112
    // and, with the bottom at 210, 98 units of room.
    const float top = Y + 40 * s + wrappedTextHeight(ui, question, questionSize, width, s) + 12 * s;
    const float bottom = Y + 220 * s - 10 * s;
    const std::string text = tr(uninstallRefusalText(app.uninstallRefusal));
    int32_t size = scaledSize(18, s);
    // The floor keeps the text readable at small scales and guarantees that the loop below ends,
    // however long the translation is.
    const int32_t smallest = std::max<int32_t>(10, scaledSize(12, s));
    while (size > smallest && wrappedTextHeight(ui, text, size, width, s) > bottom - top) --size;
    drawWrappedTextInRect(app, Rect{X + 36 * s, top, width, bottom - top}, text, size, colorBad, s);
}

// Serves both questions; `uninstall` picks the text, the action behind Yes and whether Yes is
// highlighted.
void drawConfirmPage(App& app, UiContext& ui, float s, float X, float Y, float cx, bool uninstall) {
    const std::string question = tr(uninstall ? TextId::confirmUninstall : TextId::confirmDeleteSave);
    drawWrappedTextInRect(app, Rect{X + 36 * s, Y + 40 * s, 568 * s, 150 * s}, question, scaledSize(22, s), colorText, s);
    if (uninstall && app.uninstallRefusal != UninstallRefusal::none)
        drawUninstallRefusal(app, ui, s, X, Y, question, scaledSize(22, s));
    const float y = Y + 220 * s, w = 200 * s, h = 44 * s;
    if (clicked(ui, LauncherWidgetId::yes, Rect{cx - 214 * s, y, w, h}, TextId::yes, true, uninstall, s)) {
        if (uninstall) {
            // On success it asks the program to quit; the page stays, and a refusal says why.
            app.uninstallRefusal = uninstallGame(app);
        } else {
            deleteSavedGame(app);
            app.launcherPage = LauncherPage::mainPage;
        }
    }
    if (clicked(ui, LauncherWidgetId::no, Rect{cx + 14 * s, y, w, h}, TextId::no, true, false, s)) {
        app.launcherPage = LauncherPage::mainPage;
        app.uninstallRefusal = UninstallRefusal::none;
    }
}

}  // namespace

void drawLauncherScreen(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float W = static_cast<float>(input.width), H = static_cast<float>(input.height);
    const float s = uiScale(input);
    fillRectGradient(ui, Rect{0, 0, W, H}, Color{0, 0, 0, 0.35f}, Color{0, 0, 0, 0.8f});

    // Taken once per frame: a click below changes app.launcherPage, but the panel's height and its
    // contents still belong to the same page until the next frame.
    const LauncherPage page = app.launcherPage;
    // A refusal belongs to the visit of the uninstall page it happened on: leaving the page in
    // any way (No, Escape) forgets it.
    if (page != LauncherPage::confirmUninstall) app.uninstallRefusal = UninstallRefusal::none;
    const float panelW = 640 * s;
    // The main page and the file list are tall; the confirmations (and a value that is no page) short.
    const bool tall = page == LauncherPage::mainPage || page == LauncherPage::gameFiles;
    const float panelH = tall ? 620 * s : 300 * s;
    // Centres the panel: at 1280 x 720 with s = 1 a tall page gets X = 640 - 320 = 320 and Y = 360
    // - 310 = 50.
    const float X = W / 2 - 320 * s, Y = H / 2 - panelH / 2, cx = W / 2;
    const Rect panel{X, Y, panelW, panelH};
    fillRoundedRect(ui, panel, 12 * s, colorPanel);
    strokeRect(ui, panel, 2 * s, colorBorder);

    // A value that is no page shows the empty panel.
    switch (page) {
        case LauncherPage::mainPage: drawMainPage(app, ui, s, X, Y, cx); break;
        case LauncherPage::gameFiles: drawGameFilesPage(app, ui, s, X, Y, cx); break;
        case LauncherPage::confirmDeleteSave: drawConfirmPage(app, ui, s, X, Y, cx, false); break;
        case LauncherPage::confirmUninstall: drawConfirmPage(app, ui, s, X, Y, cx, true); break;
    }
}

void scanGameFiles(App& app) { app.gameFiles = listGameFiles(app.exeDir); }

namespace {

// Whether `name` is a temporary copy of the saved game called `base`: "<base>.<8 hex digits>.tmp"
// as saves write them, or "<base>.tmp" as earlier versions did.
bool isSaveLeftover(const std::string& name, const std::string& base) {
    // The name must be longer than the base, so the saved game itself never counts as its own
    // leftover.
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(base.size());
    if (rest == ".tmp") return true;
    // 13 is the dot, eight digits and ".tmp": for base "city.sav", "city.sav.0a1b2c3d.tmp" leaves
    // ".0a1b2c3d.tmp". Capital hex digits are not accepted.
    if (rest.size() != 13 || rest[0] != '.' || rest.substr(9) != ".tmp") return false;
    return std::all_of(rest.begin() + 1, rest.begin() + 9,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

void deleteSavedGame(App& app) {
    removeFile(app.savePath);
    // A save cut short between writing and renaming leaves its temporary copy beside the file;
    // it holds the same city and goes with it.
    const fs::path save = fs::u8path(app.savePath);
    const std::string base = save.filename().u8string();
    std::error_code ec;
    // A save path without a folder has an empty parent, which cannot be opened as a directory,
    // hence ".". The error-code forms keep an unreadable folder from throwing; the loop then just
    // ends.
    for (fs::directory_iterator it(save.parent_path().empty() ? fs::path(".") : save.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        if (isSaveLeftover(name, base)) removeFile(it->path().u8string());
    }
    FileInfo info;
    // Asked from the disk again rather than assumed: if the removal failed, the flag stays set and
    // the main page keeps offering the deletion.
    app.saveExists = queryFileInfo(app.savePath, info) ? 1 : 0;
}

// Units are chosen before rounding: 1536 gives "1.5 KB", while 1048575 is still below the MB limit
// and gives "1024.0 KB".
std::string formatFileSize(int64_t size) {
    char buffer[32];
    if (size < 1024) {
        std::snprintf(buffer, sizeof(buffer), "%lld B", static_cast<long long>(size));
    } else if (size < 1048576) {
        std::snprintf(buffer, sizeof(buffer), "%.1f KB", static_cast<double>(size) / 1024.0);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%.1f MB", static_cast<double>(size) / 1048576.0);
    }
    return buffer;
}

std::string formatLocalTime(int64_t secondsSince1970) {
    std::string text;
    // 0 is tested first because it stands for an unreadable time in GameFileEntry and would
    // otherwise be shown as a date in 1970.
    if (secondsSince1970 == 0 || !formatLocalDateTime(secondsSince1970, text)) return "-";
    return text;
}

std::vector<GameFileEntry> listGameFiles(const std::string& folder) {
    std::vector<GameFileEntry> files;
    std::error_code error;
    fs::directory_iterator it(fs::u8path(folder), error);
    if (error) return files;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;  // an error while advancing ends the listing; what was found stays
        // Kept apart from `error`, so that one file whose kind cannot be read is skipped without
        // ending the whole listing.
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;  // follows links
        GameFileEntry entry;
        entry.name = it->path().filename().u8string();
        std::error_code sizeError;
        const uintmax_t size = fs::file_size(it->path(), sizeError);
        // A file whose size cannot be read stays in the list, marked with -1.
        entry.size = sizeError ? -1 : static_cast<int64_t>(size);
        FileInfo info;
        if (queryFileInfo(it->path().u8string(), info)) entry.modified = info.modified;
        files.push_back(entry);
    }
    // Directory order is unspecified, so sorting gives the page a stable order. Bytes are
    // compared, which puts "Zoo" before "abc".
    std::sort(files.begin(), files.end(),
              [](const GameFileEntry& a, const GameFileEntry& b) { return a.name < b.name; });
    return files;
}
