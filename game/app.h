// The one game object: every subsystem's state for the whole run, plus the shell's own state.
#pragma once

#include "city/city.h"
#include "foundation/text_renderer.h"
#include "foundation/ui_renderer.h"
#include "game/camera.h"
#include "game/input.h"
#include "game/settings.h"
#include "render/frame_view.h"

#include <cstdint>
#include <string>

enum class Screen : int32_t { launcher = 0, title = 1, settings = 2, game = 3, gameOver = 4 };

struct App {
    // Declaration order is also the order of destruction (reversed).
    Settings settings;
    std::string prefDir;  // ends in a path separator, or "./"
    std::string savePath;
    std::string settingsPath;
    std::string exeDir;  // the program's folder; the launcher's install folder
    std::string exePath;
    uint8_t launcherPage = 0;  // main page
    uint8_t updateState = 0;  // none
    // Launcher and update state (latest release, update job, game-file list) join here.
    int32_t tutorialStep = -1;  // -1 no tutorial, else 0..6
    Rect tutorialBox;  // the tutorial panel's rectangle this frame
    City city;
    // The world meshes, traffic, scene renderer and audio engine join here, in that order, as
    // their subsystems arrive.
    TextRenderer textRenderer;
    UiContext uiContext;  // points at textRenderer, which is declared first and so outlives it
    uint32_t logoTexture = 0;
    Screen screen = Screen::title;
    Screen previousScreen = Screen::title;  // where the settings screen returns to
    int32_t musicMode = 0;  // last mode sent to the audio engine; 0 off, so the first frame sends one
    uint8_t pauseMenuOpen = 0;
    uint8_t displaySettingsChanged = 0;
    uint8_t ready = 0;
    uint8_t saveExists = 0;
    Camera camera;
    InputState previousInput;
    uint8_t tool = 0;  // select
    uint8_t category = 0;  // select
    uint8_t overlay = 0;  // normal
    uint8_t openPanel = 0;  // none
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
    int32_t selectedBuilding = -1;
    int32_t selectedCellX = -1;
    int32_t selectedCellY = -1;
    // The on-screen notification joins here.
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
    // Releases the audio device and the GL and font resources; needs the GL context current
    // when anything was created.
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
};
