// The one game object: every subsystem's state for the whole run, plus the shell's own state.
#pragma once

#include "audio/audio_engine.h"
#include "city/city.h"
#include "foundation/text_renderer.h"
#include "foundation/ui_renderer.h"
#include "game/camera.h"
#include "game/gameplay.h"
#include "game/input.h"
#include "game/panels.h"
#include "game/settings.h"
#include "game/tools.h"
#include "launcher/launcher_screen.h"
#include "launcher/uninstall.h"
#include "launcher/update.h"
#include "render/frame_view.h"
#include "render/scene_renderer.h"
#include "render/traffic.h"
#include "render/world_meshes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class Screen : int32_t { launcher = 0, title = 1, settings = 2, game = 3, gameOver = 4 };

struct App {
    // Declaration order is also the order of destruction (reversed).
    Settings settings;
    std::string prefDir;  // ends in a path separator, or "./"
    std::string savePath;
    std::string settingsPath;
    std::string exeDir;  // the program's folder; the launcher's install folder
    std::string exePath;
    LauncherPage launcherPage = LauncherPage::mainPage;
    // Why the last Yes on the uninstall page did not uninstall; the page shows it until the
    // player leaves the page.
    UninstallRefusal uninstallRefusal = UninstallRefusal::none;
    UpdateState updateState = UpdateState::none;
    UpdateInfo latestUpdate;
    std::shared_ptr<UpdateJob> updateJob;  // shared with its worker thread while it runs
    // A verified download waiting for the player to leave the city before it is started; empty
    // when none (pollUpdateJob).
    std::string pendingUpdatePath;
    std::vector<GameFileEntry> gameFiles;
    int32_t tutorialStep = -1;  // -1 no tutorial, else 0..6
    Rect tutorialBox;  // the tutorial panel's rectangle this frame
    City city;
    SceneMeshes sceneMeshes;
    Traffic traffic;
    SceneRenderer sceneRenderer;
    AudioEngine audio;
    TextRenderer textRenderer;
    UiContext uiContext;  // points at textRenderer, which is declared first and so outlives it
    uint32_t logoTexture = 0;
    Screen screen = Screen::title;
    Screen previousScreen = Screen::title;  // where the settings screen returns to
    MusicMode musicMode = MusicMode::off;  // the last mode sent to the audio engine; off: the first frame sends one
    uint8_t pauseMenuOpen = 0;
    uint8_t displaySettingsChanged = 0;
    uint8_t ready = 0;
    uint8_t saveExists = 0;
    Camera camera;
    InputState previousInput;
    Tool tool = Tool::select;
    ToolCategory category = ToolCategory::select;
    OverlayMode overlay = OverlayMode::normal;
    PanelKind openPanel = PanelKind::none;
    int32_t districtBrush = 1;
    int32_t gameSpeed = 1;  // 0 paused, 1..3
    float stepAccumulator = 0;
    float fpsTime = 0;
    int32_t fpsFrames = 0;
    float fps = 0;
    uint8_t hoverValid = 0;
    uint8_t dragging = 0;
    int32_t dragStartX = -1;
    int32_t dragStartY = -1;
    int32_t dragLastX = -1;
    int32_t dragLastY = -1;
    // The tool and category the drag began with: a drag belongs to its tool and ends without
    // effect when either changes.
    Tool dragTool = Tool::select;
    ToolCategory dragCategory = ToolCategory::select;
    int32_t selectedBuilding = -1;
    int32_t selectedCellX = -1;
    int32_t selectedCellY = -1;
    // The cell of the selected building: removing an earlier record renumbers the buildings, so
    // the selection is found again through its cell (refreshSelection).
    int32_t selectedBuildingX = -1;
    int32_t selectedBuildingY = -1;
    Notification notification;
    uint32_t lastEventCount = 0;
    float menuOrbitYaw = 0;
    float menuHour = 17.6f;
    uint8_t quitRequested = 0;
    uint32_t seed = 2026;

    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // Prepares every subsystem and the first city. `log` collects warning and error lines.
    // False when a subsystem the game cannot run without failed.
    bool init(std::string& log, const std::string& preferenceFolder);
    // Releases the audio device and every GL and font resource (the world meshes included);
    // needs the GL context current when anything was created. Idempotent.
    void releaseResources();
    // Returns whether window mode, size or vsync changed since the last call, and clears it.
    bool takeDisplaySettingsChanged();

    // Camera controls of one game frame (keys, right/middle drag, wheel, edge scroll), then
    // constrainCamera. dt is real time, not scaled by the game speed.
    void updateCameraControls(const InputState& input, float dt);
    // Clamps pitch and distance, shrinks the distance until the visible ground fits the map and
    // moves the target so that the ground stays inside it. A camera value that is not finite
    // (a corrupt state) puts the whole camera back to its start.
    void constrainCamera(float aspect);
    // The view the world renderer draws this frame.
    FrameView buildFrameView(const InputState& input, float time) const;
    // The map cell under the pointer; column and row are written whenever a ground point was
    // found, true only when it lies on the map.
    bool pickCell(const InputState& input, int32_t& column, int32_t& row) const;

    // Applies the items of a scripted state string (ZR_STATE) from left to right; null does
    // nothing (game/state_string.cpp).
    void applyStateString(const char* text);

    // --- Tools and selection (game/tools.cpp) ---------------------------------------------

    // Posts a message for kNotificationSeconds.
    void notify(MessageCode code, int32_t value);
    void notify(const CityMessage& message) { notify(message.code, message.value); }
    // Chooses the tool and its category.
    void setTool(Tool newTool);
    // Chooses a category and a tool of it (the current one when it belongs there).
    void setCategory(ToolCategory newCategory);
    // Next overlay mode, pushed to the scene meshes.
    void cycleOverlay();
    // Selects the building on the cell, or else the cell. The cell must lie on the map.
    void selectAt(int32_t x, int32_t y);
    // Clears the building or cell selection.
    void clearSelection();
    // Keeps the building selection on its building after records were erased (found again
    // through its cell, or cleared when the building is gone).
    void refreshSelection();
    // Whether the current tool may act on the cell.
    bool canApplyTool(int32_t x, int32_t y) const;
    // Applies a rectangle tool to every cell between the corners, both included.
    void applyToolRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Ends a drag under way without applying anything more.
    void cancelDrag();
    // The current tool's frame: hover marker, presses, road lines and rectangle releases.
    void updateToolInput(const InputState& input);

    // --- Gameplay frame and game control (game/gameplay.cpp) --------------------------------

    // The game screen's update: hotkeys, camera, clock and steps, meshes, events, tool, end.
    void updateGameplay(const InputState& input, float dt);
    // gameSpeed = speed clamped to 0..3.
    void setGameSpeed(int32_t speed);
    void saveGame();
    // True when the saved game was loaded; a refused load changes nothing but the message.
    bool loadGame();
    // The title's Continue: loadGame, and on success the camera a new game starts with.
    bool continueSavedGame();
    // A new city from a fresh seed, on the game screen.
    void startNewGame();
    // The demo city of scripted runs: a new game built up through the player's commands, then
    // `steps` simulation steps, paused.
    void buildDemoCity(int32_t steps);
};
