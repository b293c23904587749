/*
 * Starts the program, runs its loop and shuts it down. gameMain loads the settings, creates the
 * window and OpenGL context, builds the App and then calls updateFrame once per pass with the
 * collected input and the measured time. updateFrame advances the current screen, draws the scene
 * and puts the interface over it; gameMain then takes a screenshot if requested, applies changed
 * display settings and swaps the buffers. The App must be created after the context and destroyed
 * before it.
 */
#include "game/game_main.h"

#include "foundation/gl.h"
#include "game/hud.h"
#include "game/paths.h"
#include "game/pause_menu.h"
#include "render/scene_renderer.h"
#include "render/world_meshes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Writes to stderr as well as the message box, so the reason is still available where no box can
// be shown. parent is null while there is no window.
void reportStartupFailure(const std::string& message, SDL_Window* parent) {
    std::fprintf(stderr, "%s\n", message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vellmora", message.c_str(), parent);
}

SDL_Window* createWindow(const Settings& settings) {
    int width = 0, height = 0;
    resolutionSize(settings, width, height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow("Vellmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
}

// SDL reads these attributes when it creates a window or context, so this has to run before the
// next attempt.
void withoutMultisampling() {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

// Settings opened from play still count as play. The end screen does not, so updateMusicMode
// selects the menu music there.
bool onGameScreens(const App& app) {
    return app.screen == Screen::game || (app.screen == Screen::settings && app.previousScreen == Screen::game);
}

}  // namespace

// Asks for OpenGL 3.3 core with four samples per pixel and tries again without multisampling when
// a step fails. The result names the step that failed in the end. After a context failure
// out.window still exists, and the caller has to destroy it.
WindowFailure createGameWindow(const Settings& settings, GameWindow& out) {
    // The attributes come before the window, because its pixel format is chosen from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);

    out.window = createWindow(settings);
    if (!out.window) {
        withoutMultisampling();
        out.window = createWindow(settings);
        if (!out.window) return WindowFailure::window;
    }
    out.context = SDL_GL_CreateContext(out.window);
    if (!out.context) {
        withoutMultisampling();
        out.context = SDL_GL_CreateContext(out.window);
        if (!out.context) return WindowFailure::context;
    }
    return WindowFailure::none;
}

// Needs a current OpenGL context, because the swap interval belongs to the context.
void applyDisplaySettings(SDL_Window* window, const Settings& settings) {
    if (settings.fullscreen) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        int width = 0, height = 0;
        resolutionSize(settings, width, height);
        // Fullscreen is left first, so that the size and position below apply to an ordinary
        // window.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
}

void updateMusicMode(App& app) {
    const MusicMode wanted = onGameScreens(app) ? MusicMode::game : MusicMode::menu;
    // Called every frame, so the audio hears about a mode only when it changes.
    if (wanted == app.musicMode) return;
    app.musicMode = wanted;
    setMusicMode(app.audio, wanted);
}

void orbitMenuCamera(App& app, const InputState& input, float dt) {
    (void)input;
    // 0.04 radians per second, about 157 seconds for a full turn.
    app.menuOrbitYaw += dt * 0.04f;
    app.camera.targetX = 384;
    app.camera.targetZ = 384;
    app.camera.yaw = app.menuOrbitYaw;
    app.camera.pitch = 0.55f;
    app.camera.distance = 330;
    // The menus show the city behind them, so its meshes need the same upkeep as in play.
    rebuildWorldMeshes(app.sceneMeshes, app.city);
}

// Runs one frame: counters, shared upkeep, the current screen's update, the scene, then the
// interface. Returns false when the loop should end. The scene is built after the update, so
// camera movement shows in the same frame.
bool updateFrame(App& app, const InputState& input, float dt, float time) {
    // The counter shows the frames the player really gets, so it counts the real frame time;
    // only the game's own updates take at most a tenth of a second per frame.
    app.fpsTime += dt;
    app.fpsFrames += 1;
    if (app.fpsTime >= 0.5f) {
        // Averaged over at least half a second to keep the number readable: 30 frames in 0.5 s
        // give 60.
        app.fps = static_cast<float>(app.fpsFrames) / app.fpsTime;
        app.fpsTime = 0;
        app.fpsFrames = 0;
    }
    // Until the App is ready nothing is updated or drawn, but the loop goes on.
    if (!app.ready) return true;
    // After a stall of 2 seconds the game advances by 0.1, not by one huge step.
    dt = std::min(dt, 0.1f);

    if (keyWentDown(input, KeySlot::f11)) {
        app.settings.fullscreen = app.settings.fullscreen ? 0 : 1;
        saveSettings(app.settings, app.settingsPath);
        // Only a flag is set here, because this function has no access to the window; gameMain
        // applies the change after the frame.
        app.displaySettingsChanged = 1;
    }
    pollUpdateJob(app);
    updateMusicMode(app);

    // A drag belongs to the game screen: leaving it (settings, end screen, title) ends the drag
    // without applying anything.
    if (app.screen != Screen::game && app.dragging) app.cancelDrag();

    switch (app.screen) {
        case Screen::launcher:
            orbitMenuCamera(app, input, dt);
            if (keyWentDown(input, KeySlot::escape) && app.launcherPage != LauncherPage::mainPage)
                app.launcherPage = LauncherPage::mainPage;
            break;
        case Screen::title:
            orbitMenuCamera(app, input, dt);
            // The title shows a refused Continue's message for its time, too.
            if (app.notification.timeLeft > 0.0f) app.notification.timeLeft -= dt;
            break;
        case Screen::settings:
            // Opened from the game the world stands still: mesh upkeep only.
            if (app.previousScreen == Screen::game) {
                rebuildWorldMeshes(app.sceneMeshes, app.city);
            } else {
                orbitMenuCamera(app, input, dt);
            }
            break;
        case Screen::game:
            app.updateGameplay(input, dt);
            break;
        case Screen::gameOver:
            // Mesh upkeep only: the game clock stands still.
            rebuildWorldMeshes(app.sceneMeshes, app.city);
            break;
    }

    const FrameView view = app.buildFrameView(input, time);
    renderScene(app.sceneRenderer, view, app.sceneMeshes);
    // Interface drawing has to lie between this call and flushUi, and after renderScene so that it
    // appears on top.
    beginUiFrame(app.uiContext, input.width, input.height, uiInputOf(input));
    // The interface is chosen once: a click that switches the screen shows from the next frame.
    if (app.screen == Screen::launcher) {
        drawLauncherScreen(app, input);
        drawFpsCounter(app, input);
    } else {
        drawScreenInterface(app, input);
    }
    flushUi(app.uiContext);

    // Kept until the end, because the camera drags above compare this frame's pointer with the
    // previous one.
    app.previousInput = input;
    return !app.quitRequested;
}

// Reads the finished picture back and saves it as a BMP. Call it before the buffers are swapped,
// since the back buffer's content is undefined afterwards. On failure it returns false with the
// reason in error.
bool writeScreenshot(const std::string& path, int width, int height, std::string& error) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3, 0);
    // Rows must be packed without padding. With the default alignment of 4, a width of 5 would
    // make rows of 16 bytes instead of 15 and write past the end of pixels.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    SDL_LockSurface(surface);
    for (int k = 0; k < h; ++k) {  // GL counts rows from the bottom
        // Steps by the surface's own pitch, which may be larger than the bytes in a row. Row k = 0
        // from OpenGL lands in the last row, h - 1.
        unsigned char* dst = static_cast<unsigned char*>(surface->pixels) + static_cast<size_t>(h - 1 - k) * surface->pitch;
        std::copy_n(&pixels[static_cast<size_t>(k) * rowBytes], rowBytes, dst);
    }
    SDL_UnlockSurface(surface);
    bool ok = false;
    // The 1 passed to SDL_SaveBMP_RW makes it close the file, so there is no separate close here.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        error = SDL_GetError();
    } else if (SDL_SaveBMP_RW(surface, file, 1) != 0) {
        error = SDL_GetError();
    } else {
        ok = true;
    }
    SDL_FreeSurface(surface);
    return ok;
}

// Returns 0 after a normal run and 1 when start-up or the screenshot failed. Each start-up failure
// releases what exists by then, in reverse order of creation.
int gameMain() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        reportStartupFailure(std::string("SDL could not start: ") + SDL_GetError(), nullptr);
        return 1;
    }
    const std::string prefFolder = preferenceFolder();
    Settings localSettings;
    // Loaded before the window exists, because its size and fullscreen state come from here.
    loadSettings(localSettings, prefFolder + "settings.ini");

    GameWindow gw;
    const WindowFailure failure = createGameWindow(localSettings, gw);
    if (failure == WindowFailure::window) {
        reportStartupFailure(std::string("Could not create a window: ") + SDL_GetError(), nullptr);
        SDL_Quit();
        return 1;
    }
    if (failure == WindowFailure::context) {
        reportStartupFailure(std::string("OpenGL 3.3 is not available on this computer.\n\n") + SDL_GetError(),
                             gw.window);
        SDL_DestroyWindow(gw.window);
        SDL_Quit();
        return 1;
    }
    // Comes after the context, which SDL_GL_CreateContext has made current; function addresses can
    // depend on it.
    if (!loadGlFunctions()) {
        reportStartupFailure(
            "This computer's graphics driver is missing OpenGL 3.3 functions.\nPlease update the graphics driver.",
            gw.window);
        SDL_GL_DeleteContext(gw.context);
        SDL_DestroyWindow(gw.window);
        SDL_Quit();
        return 1;
    }
    applyDisplaySettings(gw.window, localSettings);

    std::string startupLog;
    // Held by pointer so that it can be destroyed explicitly while the OpenGL context still
    // exists.
    std::unique_ptr<App> app(new App());
    if (!app->init(startupLog, prefFolder)) {
        reportStartupFailure("The game could not start.\n\n" + startupLog, gw.window);
        startupLog.clear();
        // Has to precede the deletion of the context, so that clean-up in the App can still make
        // OpenGL calls.
        app.reset();
        SDL_GL_DeleteContext(gw.context);
        SDL_DestroyWindow(gw.window);
        SDL_Quit();
        return 1;
    }
    if (!startupLog.empty()) std::fputs(startupLog.c_str(), stderr);

    const char* demo = std::getenv("ZR_DEMO");
    const char* shotPath = std::getenv("ZR_SHOT");
    const char* framesText = std::getenv("ZR_FRAMES");
    // Counted from 1, so by default the fortieth frame is captured.
    const long long shotFrame = framesText ? parseDecimalInt(framesText) : 40;
    if (demo && demo[0] == '1') app->buildDemoCity(kDemoSteps);
    // Being set is enough here, whatever the value, while ZR_DEMO has to begin with 1.
    if (std::getenv("ZR_SETTINGS")) {
        app->screen = Screen::settings;
        app->previousScreen = Screen::title;
    }
    if (const char* state = std::getenv("ZR_STATE")) app->applyStateString(state);

    InputCollector input;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previousCounter = SDL_GetPerformanceCounter();
    long long frameCounter = 0;
    int exitCode = 0;
    bool windowClosed = false;

    for (;;) {
        input.beginFrame(SDL_GetTicks());
        int windowW = 1, windowH = 1, drawableW = 1, drawableH = 1;
        SDL_GetWindowSize(gw.window, &windowW, &windowH);
        SDL_GL_GetDrawableSize(gw.window, &drawableW, &drawableH);
        // On high density displays the drawable has more pixels than the window has units: 3200
        // over 1600 gives 2. Pointer positions need this factor to match the drawable size used as
        // the interface's width and height.
        const float scaleX = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
        const float scaleY = windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1.0f;

        const bool quit = input.pollEvents(scaleX, scaleY);
        input.state.width = drawableW;
        input.state.height = drawableH;

        const Uint64 counter = SDL_GetPerformanceCounter();
        const double time = static_cast<double>(counter) / frequency;
        // Measured from the start of the previous pass to the start of this one, so drawing and
        // the wait in the swap are included.
        const double dt = static_cast<double>(counter - previousCounter) / frequency;
        bool keepRunning = updateFrame(*app, input.state, static_cast<float>(dt), static_cast<float>(time));
        // The frame is still completed after a close request; the loop ends once the buffers have
        // been swapped.
        if (quit) {
            keepRunning = false;
            windowClosed = true;
        }

        if (shotPath) {
            ++frameCounter;
            // Reaching the chosen frame ends the program even if the file could not be written. A
            // number below 1 is never reached, so the game then runs on.
            if (frameCounter == shotFrame) {
                std::string error;
                if (!writeScreenshot(shotPath, drawableW, drawableH, error)) {
                    std::fprintf(stderr, "Could not write the screenshot %s: %s\n", shotPath, error.c_str());
                    exitCode = 1;
                }
                keepRunning = false;
            }
        }
        if (app->takeDisplaySettingsChanged()) {
            localSettings = app->settings;
            applyDisplaySettings(gw.window, localSettings);
        }
        SDL_GL_SwapWindow(gw.window);
        if (!keepRunning) break;
        previousCounter = counter;
    }

    // The player closed the window while a downloaded update waited for the city to be left:
    // leaving was the player's choice, so the update is installed now.
    if (windowClosed) handOverPendingUpdate(*app);
    startupLog.clear();
    app.reset();
    SDL_GL_DeleteContext(gw.context);
    SDL_DestroyWindow(gw.window);
    SDL_Quit();
    return exitCode;
}
