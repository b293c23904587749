// Program entry, window and context set-up, the frame loop and the per-frame dispatcher.
#pragma once

#include "game/app.h"
#include "game/input.h"
#include "game/settings.h"

#include <SDL.h>

#include <string>

// Runs the whole game: 0 after a normal end, 1 after a start-up failure or a failed screenshot.
int gameMain();

struct GameWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};
enum class WindowFailure { none, window, context };
// Creates the "Vellmora" window at the settings' size with a current OpenGL 3.3 core context
// (double buffer, 24-bit depth, 4x multisampling); the window and the context are each retried
// once without multisampling. On failure SDL's error text says why and nothing is left open
// except, for a context failure, the window.
WindowFailure createGameWindow(const Settings& settings, GameWindow& out);

// Makes the window match the settings: fullscreen-desktop, or windowed at the resolution's size
// and centred; swap interval from vsync.
void applyDisplaySettings(SDL_Window* window, const Settings& settings);

// One frame of the game; false once the application asked to quit.
bool updateFrame(App& app, const InputState& input, float dt, float time);
void updateMusicMode(App& app);
void orbitMenuCamera(App& app, const InputState& input, float dt);

// Writes the back buffer's w x h pixels as a 24-bit BMP (top row first on screen). False with
// the reason in `error` when the file could not be written.
bool writeScreenshot(const std::string& path, int width, int height, std::string& error);

