#include "game/app.h"

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/logo.h"
#include "game/paths.h"
#include "platform/files.h"
#include "platform/regular_file.h"
#include "render/building_meshes.h"
#include "render/traffic.h"

#include <cstdint>
#include <vector>

namespace {
// Opened and closed, nothing read. A named pipe in the saved game's place would make a plain
// open wait for a writer before the first frame; it, and anything else but a regular file, is
// no saved game.
bool fileReadable(const std::string& path) {
    std::vector<uint8_t> nothing;
    return readRegularFile(path, 0, nothing);
}
}  // namespace

bool App::init(std::string& log, const std::string& preferenceFolder) {
    prefDir = preferenceFolder;
    savePath = prefDir + "savegame.zrw";
    settingsPath = prefDir + "settings.ini";
    loadSettings(settings, settingsPath);
    saveExists = fileReadable(savePath) ? 1 : 0;

    const uint8_t language =
        settings.language >= 0 ? static_cast<uint8_t>(settings.language) : static_cast<uint8_t>(systemLanguage());
    setCurrentLanguage(language);
    // A renderer without fonts is no failure: the game runs and draws no text.
    initTextRenderer(textRenderer, &log);
    setTextLanguage(textRenderer, static_cast<uint8_t>(currentLanguage()));
    // A missing audio device is no failure: the game runs silent.
    openAudio(audio, &log);
    loadMusic(audio, programFolder(), &log);
    setAudioVolumes(audio, static_cast<float>(settings.musicVolume) / 100.0f,
                    static_cast<float>(settings.sfxVolume) / 100.0f);
    if (!initUiContext(uiContext, &textRenderer, &log)) return false;
    logoTexture = createLogoTexture(256, nullptr, nullptr);
    if (!initSceneRenderer(sceneRenderer, log)) return false;
    // The world renderer's colour tables, written once before the first frame.
    initDistrictColors();
    initBuildingPalettes();
    initCarColors();
    city.generate(seed);
    ready = 1;
    camera.targetX = 384;
    camera.targetZ = 384;
    exeDir = programFolder();
    exePath = exeDir + gameProgramFileName();
    screen = Screen::launcher;
    startUpdateCheck(*this);  // with no manifest address: notConfigured
    return true;
}

void App::releaseResources() {
    closeAudio(audio);
    destroySceneRenderer(sceneRenderer);
    // The world meshes are GL objects too: after this nothing of the App needs the context, so
    // its destruction is safe once the context is gone.
    freeSceneMeshes(sceneMeshes);
    destroyUiContext(uiContext);
    shutdownTextRenderer(textRenderer);
    if (logoTexture != 0) gl.glDeleteTextures(1, &logoTexture);
    logoTexture = 0;
}

App::~App() { releaseResources(); }

bool App::takeDisplaySettingsChanged() {
    const bool changed = displaySettingsChanged != 0;
    displaySettingsChanged = 0;
    return changed;
}
