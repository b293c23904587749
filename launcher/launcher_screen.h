// The launcher screen the game opens on: main page (logo, version, update status, five buttons,
// saved-game line), the install folder's file list and the two confirmations. Immediate-mode:
// everything it keeps lives in App fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct App;
struct InputState;

// "main" itself cannot be a name here: SDL defines it as a macro on Windows.
enum class LauncherPage : uint8_t { mainPage = 0, gameFiles = 1, confirmDeleteSave = 2, confirmUninstall = 3 };

// Button ids, within the game's range 450..458 for this screen.
enum class LauncherWidgetId : uint32_t {
    update = 450,
    openGame = 451,
    gameFiles = 452,
    deleteSaves = 453,
    uninstall = 454,
    openFolder = 455,
    back = 456,
    yes = 457,
    no = 458,
};

// One file of the install folder as the list shows it.
struct GameFileEntry {
    std::string name;   // without its folder, UTF-8
    int64_t size = -1;  // bytes; -1 when unreadable
    int64_t modified = 0;  // seconds since 1970-01-01 UTC; 0 when unreadable
};

// The program's own version, shown on the main page: a release setting of the build
// (VELLMORA_VERSION, cmake/ReleaseSettings.cmake).
extern const char kGameVersionText[];

// Draws and handles the launcher for one frame, between the start and the flush of the UI frame.
void drawLauncherScreen(App& app, const InputState& input);
// Refills app.gameFiles with the regular files directly inside app.exeDir, sorted by name.
void scanGameFiles(App& app);
// Removes the saved game and any temporary copy an interrupted save left beside it (the results
// are not examined), and sets saveExists from whether the file is still there.
void deleteSavedGame(App& app);

// The list's texts: "%lld B" below 1024 (so -1 B too), "%.1f KB" below 1048576, else "%.1f MB".
std::string formatFileSize(int64_t size);
// Local time as "%d.%m.%Y %H:%M"; "-" for 0 or a time that cannot be converted.
std::string formatLocalTime(int64_t secondsSince1970);
// The regular files (links followed) directly inside `folder`, sorted by name in byte order;
// empty when the folder cannot be listed.
std::vector<GameFileEntry> listGameFiles(const std::string& folder);
