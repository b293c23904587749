// Cost of the 2D interface: building and flushing a frame of about 2,000 quads, and the
// start-up logo. The GL cases need a display (run under Xvfb with SDL_VIDEODRIVER=x11).
#include "foundation/gl.h"
#include "foundation/logo.h"
#include "foundation/ui_renderer.h"
#include "foundation/widgets.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kQuads = 2000;

// One hidden window with a 3.3 core context for the whole run; null when there is no display.
struct BenchGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    UiContext ui;
    uint32_t image = 0;
    std::string error;
    bool ready = false;

    BenchGl() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("vellmora-bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            error = SDL_GetError();
            return;
        }
        if (!loadGlFunctions() || !initUiContext(ui, nullptr, &error)) return;
        image = createLogoTexture(64, nullptr, nullptr);
        gl.glViewport(0, 0, kWidth, kHeight);
        ready = true;
    }
    ~BenchGl() {
        if (ready) {
            gl.glDeleteTextures(1, &image);
            destroyUiContext(ui);
        }
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

BenchGl& benchGl() {
    static BenchGl instance;
    return instance;
}

// A panel-like frame: kQuads small quads in rows; with `switches`, an image every
// kQuads / switches quads, so the batch needs 2 x switches + 1 draw commands.
void buildFrame(UiContext& ui, uint32_t image, int switches) {
    beginUiFrame(ui, kWidth, kHeight, UiInput{});
    const int every = switches > 0 ? kQuads / switches : kQuads + 1;
    for (int i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>((i % 50) * 25), y = static_cast<float>((i / 50) * 17);
        if (i % every == every - 1) {
            drawImage(ui, Rect{x, y, 22, 14}, image, Color{1, 1, 1, 1});
        } else {
            fillRect(ui, Rect{x, y, 22, 14}, Color{0.2f, 0.3f + 0.0001f * i, 0.4f, 0.9f});
        }
    }
}

void BM_UiBuildFrame(benchmark::State& state) {
    UiContext ui;
    for (auto _ : state) {
        buildFrame(ui, 7, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(ui.vertices.data());
    }
    state.counters["commands"] = static_cast<double>(ui.commands.size());
}
BENCHMARK(BM_UiBuildFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// flushUi alone (upload, state, one draw per command), then glFinish so the measured time
// includes the driver's work for the frame.
void BM_UiFlush(benchmark::State& state) {
    BenchGl& g = benchGl();
    if (!g.ready) {
        state.SkipWithError(("no GL context: " + g.error).c_str());
        return;
    }
    const bool finish = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildFrame(g.ui, g.image, static_cast<int>(state.range(0)));
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glFinish();
        state.ResumeTiming();
        flushUi(g.ui);
        if (finish) gl.glFinish();
    }
    state.counters["commands"] = static_cast<double>(g.ui.commands.size());
}
BENCHMARK(BM_UiFlush)->ArgsProduct({{0, 20}, {0, 1}})->ArgNames({"switches", "finish"})->Unit(benchmark::kMicrosecond);

void BM_LogoPixels(benchmark::State& state) {
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        generateLogoPixels(static_cast<int32_t>(state.range(0)), pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LogoPixels)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
