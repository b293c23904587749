// A hidden SDL window with an OpenGL 3.3 core context for tests that draw, with the GL
// entry points loaded. Tests run on the X display the test command starts.
#pragma once

#include <SDL.h>

#include <string>

namespace testing_support {

// SDL_Init of video and events. A busy X server can refuse a connection for a moment (its
// listen queue fills when one process opens and closes displays quickly, as SDL_Quit followed
// by SDL_Init does), so a refusal is retried for up to two seconds.
bool initSdlVideo(std::string& error);

struct GlTestContext {
    // width x height drawable; samples 4 asks for multisampling like the game does.
    bool create(int width, int height, int samples = 0);
    void destroy();
    ~GlTestContext() { destroy(); }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
};

}  // namespace testing_support
