// World renderer costs: the mesh upkeep headless (fill work only, uploads recorded) and, when a
// display is available, with real uploads and whole frames of renderScene at 1280 x 720.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "city/city.h"
#include "foundation/gl.h"
#include "render/scene_renderer.h"
#include "render/world_meshes.h"

namespace {

const MeshUploader& countingUploader() {
    static size_t sink = 0;
    static const MeshUploader uploader = [](GpuMesh& slot, const VertexList& v, bool) {
        slot.vertexCount = static_cast<int32_t>(v.size());
        sink += v.size();
    };
    return uploader;
}

City& startCity() {
    static City* city = [] {
        initDistrictColors();
        City* c = new City;
        c->generate(2026);
        return c;
    }();
    return *city;
}

// Everything a new map asks for: all chunks, the roads and the trees.
void fullRebuild(SceneMeshes& meshes, City& city, const MeshUploader& upload) {
    meshes.lastSeason = -1;
    city.terrainDirty = 1;
    city.roadsDirty = 1;
    rebuildWorldMeshes(meshes, city, upload);
}

void BM_FullWorldRebuildHeadless(benchmark::State& state) {
    City& city = startCity();
    SceneMeshes meshes;
    for (auto _ : state) fullRebuild(meshes, city, countingUploader());
}
BENCHMARK(BM_FullWorldRebuildHeadless)->Unit(benchmark::kMillisecond);

void BM_ZonePaintRebuildHeadless(benchmark::State& state) {
    City& city = startCity();
    SceneMeshes meshes;
    fullRebuild(meshes, city, countingUploader());
    bool on = false;
    for (auto _ : state) {
        state.PauseTiming();
        on = !on;
        city.setZone(44, 44, on ? Zone::residential : Zone::none);
        state.ResumeTiming();
        rebuildWorldMeshes(meshes, city, countingUploader());
    }
}
BENCHMARK(BM_ZonePaintRebuildHeadless)->Unit(benchmark::kMicrosecond);

// A hidden 1280 x 720 window with the game's context attributes; null without a display.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

GlWindow* glWindow() {
    static GlWindow* w = [] {
        GlWindow* g = new GlWindow;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return g;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
        g->window = SDL_CreateWindow("vellmora-bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (g->window) g->context = SDL_GL_CreateContext(g->window);
        if (!g->context || !loadGlFunctions()) g->context = nullptr;
        if (g->context) SDL_GL_SetSwapInterval(0);
        return g;
    }();
    return w->context ? w : nullptr;
}

void BM_FullWorldRebuildUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    City& city = startCity();
    SceneMeshes meshes;
    for (auto _ : state) {
        fullRebuild(meshes, city, gpuMeshUploader());
        gl.glFinish();
    }
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_FullWorldRebuildUploaded)->Unit(benchmark::kMillisecond);

void BM_ZonePaintRebuildUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    City& city = startCity();
    SceneMeshes meshes;
    fullRebuild(meshes, city, gpuMeshUploader());
    bool on = false;
    for (auto _ : state) {
        state.PauseTiming();
        on = !on;
        city.setZone(44, 44, on ? Zone::residential : Zone::none);
        state.ResumeTiming();
        rebuildWorldMeshes(meshes, city, gpuMeshUploader());
        gl.glFinish();
    }
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_ZonePaintRebuildUploaded)->Unit(benchmark::kMicrosecond);

// Frames of the start-up city: arg 0 is the quality (0, 1, 2), arg 1 the camera (0 the game's
// default camera at 09:00, 1 the menu's orbit camera at 17:36).
void BM_RenderScene1280x720(benchmark::State& state) {
    GlWindow* w = glWindow();
    if (!w) {
        state.SkipWithError("no display");
        return;
    }
    static const int kShadowSizes[3] = {0, 1024, 2048};
    City& city = startCity();
    SceneMeshes meshes;
    fullRebuild(meshes, city, gpuMeshUploader());
    SceneRenderer renderer;
    std::string error;
    if (!initSceneRenderer(renderer, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool menu = state.range(1) == 1;
    const float yaw = 0.8f, pitch = menu ? 0.55f : 0.95f, distance = menu ? 330.0f : 190.0f;
    FrameView view;
    view.width = 1280;
    view.height = 720;
    view.target = {384.0f, city.terrainHeightAt(384.0f, 384.0f), 384.0f};
    view.eye = view.target + distance * Vec3{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                             std::cos(pitch) * std::cos(yaw)};
    view.viewProj = Mat4::multiply(Mat4::perspective(0.8f, 1280.0f / 720.0f, 2.0f, 4000.0f),
                                   Mat4::lookAt(view.eye, view.target, {0.0f, 1.0f, 0.0f}));
    view.hour = menu ? 17.6f : 9.0f;
    view.shadowMapSize = kShadowSizes[state.range(0)];
    renderScene(renderer, view, meshes);  // creates the shadow map outside the timing
    for (auto _ : state) {
        view.time += 0.016f;
        renderScene(renderer, view, meshes);
        SDL_GL_SwapWindow(w->window);
        gl.glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    destroySceneRenderer(renderer);
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_RenderScene1280x720)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"quality", "menuCamera"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
