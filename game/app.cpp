#include "game/app.h"

#include "foundation/gl.h"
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
    (void)log;  // the subsystems that report into the log append to it as they arrive
    prefDir = preferenceFolder;
    savePath = prefDir + "savegame.zrw";
    settingsPath = prefDir + "settings.ini";
    loadSettings(settings, settingsPath);
    saveExists = fileReadable(savePath) ? 1 : 0;
    // Language, text renderer, audio device, music, volumes, UI context, logo texture and scene
    // renderer are prepared here, in that order, as their subsystems arrive.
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
    // The audio device, scene renderer, UI context and text renderer are released first, in
    // that order, as their subsystems arrive.
    if (logoTexture != 0) gl.glDeleteTextures(1, &logoTexture);
    logoTexture = 0;
}

App::~App() { releaseResources(); }

bool App::takeDisplaySettingsChanged() {
    const bool changed = displaySettingsChanged != 0;
    displaySettingsChanged = 0;
    return changed;
}
