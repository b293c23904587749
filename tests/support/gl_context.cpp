/*
 * Sets up SDL video, the GL attributes, a window, its context and the GL entry points in that
 * order, stopping at the first failure with the reason in error.
 */
#include "tests/support/gl_context.h"

#include "foundation/gl.h"

namespace testing_support {

bool initSdlVideo(std::string& error) {
    // A success after a refusal leaves the earlier message in error, so only the return value
    // tells the outcome.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
        error = SDL_GetError();
        SDL_Delay(50);
    }
    return false;
}

bool GlTestContext::create(int width, int height, int samples) {
    if (!initSdlVideo(error)) return false;
    // SDL applies these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window = SDL_CreateWindow("vellmora-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return false;
    }
    if (!loadGlFunctions()) {
        error = "GL entry points missing";
        return false;
    }
    return true;
}

// Clearing both pointers makes a second call, such as the destructor's after an explicit
// destroy(), do nothing.
void GlTestContext::destroy() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (context || window) SDL_Quit();
    context = nullptr;
    window = nullptr;
}

}  // namespace testing_support
