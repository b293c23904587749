#include "game/gameplay.h"

#include "game/app.h"
#include "game/tutorial.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr float kHiddenMarkerColor[3] = {0.0f, 0.0f, 0.0f};

// Adds game hours to the clock, wrapping into the next days. An hour that is not a number, or
// so large that subtracting a day no longer changes it (a staged value), is brought back into
// 0..24 instead of looping for ever.
void advanceHour(City& city, float gameSeconds) {
    city.hour += gameSeconds * 24.0f / kGameSecondsPerDay;
    city.wrapHour();
}

// The view over the map's centre that a new game, and a game continued from the title, starts
// with.
void placeNewGameCamera(Camera& camera) {
    camera.targetX = kNewGameTarget;
    camera.targetZ = kNewGameTarget;
    camera.yaw = kNewGameYaw;
    camera.pitch = kNewGamePitch;
    camera.distance = kNewGameDistance;
}

}  // namespace

void App::setGameSpeed(int32_t speed) { gameSpeed = std::clamp(speed, 0, kMaxGameSpeed); }

void App::saveGame() {
    const bool ok = city.save(savePath);
    if (ok) saveExists = 1;
    notify(ok ? MessageCode::saved : MessageCode::saveFailed, 0);
}

bool App::loadGame() {
    if (!city.load(savePath)) {
        notify(MessageCode::loadFailed, 0);
        return false;
    }
    dropBuildingSlots(sceneMeshes);  // another city: every building slot is built afresh
    screen = Screen::game;
    pauseMenuOpen = 0;
    openPanel = PanelKind::none;
    clearSelection();
    cancelDrag();
    clearTraffic(traffic);
    lastEventCount = city.eventCounter;
    notify(MessageCode::gameLoaded, 0);
    return true;
}

bool App::continueSavedGame() {
    // The title's camera is its slow orbit, far out and low; the loaded city starts with the
    // camera of a new game instead. (F9 in the game keeps the player's camera.)
    if (!loadGame()) return false;
    placeNewGameCamera(camera);
    return true;
}

void App::startNewGame() {
    seed = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) & 0x7FFFFFFFu);
    city.generate(seed);
    dropBuildingSlots(sceneMeshes);
    tool = Tool::select;
    category = ToolCategory::select;
    overlay = OverlayMode::normal;
    openPanel = PanelKind::none;
    placeNewGameCamera(camera);
    setOverlayMode(sceneMeshes, overlay);
    pauseMenuOpen = 0;
    gameSpeed = 1;
    clearSelection();
    cancelDrag();
    clearTraffic(traffic);
    notify(city.lastResult);
    screen = Screen::game;
    lastEventCount = city.eventCounter;
    if (!settings.tutorialDone) startTutorial(*this);
}

void App::buildDemoCity(int32_t steps) {
    startNewGame();
    tutorialStep = -1;

    // Every piece goes through the player's priced commands.
    for (int32_t x = 40; x <= 56; ++x) city.placeRoad(x, 48, RoadKind::street);
    for (int32_t y = 42; y <= 54; ++y) city.placeRoad(48, y, y == 48 ? RoadKind::avenue : RoadKind::street);

    const struct {
        int32_t x, y;
        BuildingKind kind;
    } buildings[] = {
        {49, 42, BuildingKind::gasPowerPlant}, {47, 54, BuildingKind::waterPump}, {49, 54, BuildingKind::park},
        {47, 42, BuildingKind::school},        {49, 50, BuildingKind::policeStation},
        {47, 46, BuildingKind::hospital},      {49, 45, BuildingKind::fireStation},
    };
    for (const auto& b : buildings) city.placeBuilding(b.x, b.y, b.kind);
    city.placeBusStop(51, 48);
    city.placeBusStop(45, 48);

    for (int32_t y = 43; y <= 53; ++y) {
        if (y == 48) continue;
        for (int32_t x = 41; x <= 55; ++x) {
            if (x == 48) continue;
            const Zone zone = x < 48 ? Zone::residential : (y < 48 ? Zone::commercial : Zone::industrial);
            city.setZone(x, y, zone);
        }
    }
    for (int32_t y = 43; y <= 47; ++y)
        for (int32_t x = 41; x <= 44; ++x) city.setDistrict(x, y, 1);

    for (int32_t i = 0; i < steps; ++i) city.simulateStep();
    // Cars already on the streets when the picture opens.
    clearTraffic(traffic);
    for (int32_t i = 0; i < 300; ++i) updateTraffic(traffic, city, 0.1f, 400);

    gameSpeed = 0;
    camera.targetX = kDemoTarget;
    camera.targetZ = kDemoTarget;
    camera.yaw = kDemoYaw;
    camera.pitch = kDemoPitch;
    camera.distance = kDemoDistance;
    lastEventCount = city.eventCounter;
}

void App::updateGameplay(const InputState& input, float dt) {
    // 1. The Escape chain.
    if (keyWentDown(input, KeySlot::escape)) {
        if (pauseMenuOpen) {
            pauseMenuOpen = 0;
        } else if (openPanel != PanelKind::none) {
            openPanel = PanelKind::none;
        } else if (selectedBuilding >= 0 || selectedCellX >= 0) {
            clearSelection();
        } else {
            pauseMenuOpen = 1;
        }
    }

    // 2. Hotkeys; with the pause menu open only saving and loading, which its buttons offer
    // with these keys on their labels.
    if (!pauseMenuOpen) {
        if (keyWentDown(input, KeySlot::space)) gameSpeed = gameSpeed > 0 ? 0 : 1;
        if (keyWentDown(input, KeySlot::digit1)) setGameSpeed(1);
        if (keyWentDown(input, KeySlot::digit2)) setGameSpeed(2);
        if (keyWentDown(input, KeySlot::digit3)) setGameSpeed(3);
        const ToolHotkey* chosen = nullptr;
        for (const ToolHotkey& hotkey : toolHotkeys)
            if (keyWentDown(input, hotkey.key)) chosen = &hotkey;
        if (chosen) setTool(chosen->tool);
        if (keyWentDown(input, KeySlot::tab)) cycleOverlay();
    }
    if (keyWentDown(input, KeySlot::f5)) saveGame();
    if (keyWentDown(input, KeySlot::f9)) loadGame();

    // 3. The camera moves also while paused and under the pause menu.
    updateCameraControls(input, dt);

    // 4. The game clock.
    float gameSeconds = 0.0f;
    if (!pauseMenuOpen && gameSpeed > 0) {
        gameSeconds = static_cast<float>(gameSpeed) * dt;
        advanceHour(city, gameSeconds);
        stepAccumulator += gameSeconds;
        const int32_t missionBefore = city.missionIndex;
        int32_t stepsRun = 0;
        while (stepAccumulator >= kGameSecondsPerStep) {
            stepAccumulator -= kGameSecondsPerStep;
            city.simulateStep();
            playSound(audio, SoundId::stepBell);
            ++stepsRun;
        }
        if (stepsRun > 0 && city.missionIndex > missionBefore) playSound(audio, SoundId::missionComplete);
        // A step may have removed buildings and renumbered the rest.
        if (stepsRun > 0) refreshSelection();
    }

    // 5. The visual traffic moves in game time (standing still while paused).
    int32_t population = 0;
    if (city.historyLength > 0) {
        const uint32_t last = std::min<uint32_t>(city.historyLength, kHistoryCapacity) - 1;
        const float latest = city.history[static_cast<size_t>(HistorySeries::population)][last];
        population = std::isfinite(latest) ? static_cast<int32_t>(std::clamp(latest, -2.0e9f, 2.0e9f)) : 0;
    }
    updateTraffic(traffic, city, gameSeconds, population);

    // 6. World meshes, then the vehicles over them.
    rebuildWorldMeshes(sceneMeshes, city);
    rebuildVehicleMesh(sceneMeshes, city, traffic);

    // 7. The notification counts down in real time.
    if (notification.timeLeft > 0.0f) notification.timeLeft -= dt;

    // 8. The newest city event, once per change of the counter.
    if (city.eventCounter != lastEventCount) {
        lastEventCount = city.eventCounter;
        if (!city.events.empty()) notify(city.events.front());
    }

    // 9. The tool; under the pause menu the marker is hidden and no drag survives.
    if (pauseMenuOpen) {
        cancelDrag();
        updateHoverMarkerMesh(sceneMeshes, city, 0, 0, 0, kHiddenMarkerColor);
    } else {
        updateToolInput(input);
    }

    // 10. The end of the game.
    if (city.bankrupt || (city.allMissionsComplete && !city.keepBuilding)) {
        screen = Screen::gameOver;
        clearSelection();
        cancelDrag();
    }
}
