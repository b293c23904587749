#include "game/app.h"

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "foundation/logo.h"
#include "game/paths.h"
#include "platform/files.h"

#include <cstdio>

namespace {
bool fileReadable(const std::string& path) {
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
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
    // The audio device, the music files and the two volumes are set up here once the audio
    // engine exists.
    if (!initUiContext(uiContext, &textRenderer, &log)) return false;
    logoTexture = createLogoTexture(256, nullptr, nullptr);
    // The scene renderer is built here once it exists; its failure ends the start-up too.
    city.generate(seed);
    ready = 1;
    camera.targetX = 384;
    camera.targetZ = 384;
    exeDir = programFolder();
    exePath = exeDir + gameProgramFileName();
    screen = Screen::launcher;
    // The update check starts here once the updater exists.
    return true;
}

void App::releaseResources() {
    // The audio device and then the scene renderer are released first once they exist.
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
