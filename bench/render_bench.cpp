// World renderer costs: the mesh upkeep headless (fill work only, uploads recorded) and, when a
// display is available, with real uploads and whole frames of renderScene at 1280 x 720.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "city/city.h"
#include "foundation/gl.h"
#include "game/app.h"
#include "game/game_main.h"
#include "render/building_meshes.h"
#include "render/scene_renderer.h"
#include "render/traffic.h"
#include "render/world_meshes.h"
#include "tests/render/dense_city.h"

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

// The densely built map of the render tests (a street every third row, a building on every
// other cell, one in ten unfinished, bus stops along the streets).
City& denseCity() {
    static City* city = [] {
        initDistrictColors();
        initBuildingPalettes();
        initCarColors();
        City* c = new City;
        testing_support::stageDenseCity(*c);
        return c;
    }();
    return *city;
}

void BM_BuildingVerticesDenseMap(benchmark::State& state) {
    const City& city = denseCity();
    static VertexList out;  // kept like the upkeep's list: after the first rebuild it has room
    buildBuildingVertices(city, out);
    for (auto _ : state) {
        buildBuildingVertices(city, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["buildings"] = static_cast<double>(city.buildings.size());
    state.counters["vertices"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BuildingVerticesDenseMap)->Unit(benchmark::kMillisecond);

// Every building slot of the dense map rebuilt and uploaded, as after a load or a new game.
void BM_BuildingMeshRebuildDenseMapUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    City& city = denseCity();
    SceneMeshes meshes;
    rebuildWorldMeshes(meshes, city, gpuMeshUploader());
    for (auto _ : state) {
        dropBuildingSlots(meshes);
        city.buildingsDirty = 1;
        rebuildWorldMeshes(meshes, city, gpuMeshUploader());
        gl.glFinish();
    }
    int32_t vertices = 0;
    for (const GpuMesh& slot : meshes.buildingSlots) vertices += slot.vertexCount;
    state.counters["vertices"] = vertices;
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_BuildingMeshRebuildDenseMapUploaded)->Unit(benchmark::kMillisecond);

// The scene renderer of a frame benchmark; false, with the benchmark skipped, when it fails.
bool initBenchRenderer(benchmark::State& state, SceneRenderer& renderer) {
    std::string error;
    if (initSceneRenderer(renderer, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

// One whole frame: the scene half a frame later, the swap and the wait for the GPU.
void drawBenchFrame(GlWindow& w, SceneRenderer& renderer, FrameView& view, const SceneMeshes& meshes) {
    view.time += 0.016f;
    renderScene(renderer, view, meshes);
    SDL_GL_SwapWindow(w.window);
    gl.glFinish();
}

// The frame rate of a frame benchmark, then its renderer and meshes freed.
void endRenderedBenchmark(benchmark::State& state, SceneRenderer& renderer, SceneMeshes& meshes) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    destroySceneRenderer(renderer);
    freeSceneMeshes(meshes);
}

// The 1280 x 720 view over the map centre: the game's default camera at 09:00, or the menu's
// orbit camera at 17:36.
FrameView benchView(const City& city, bool menu) {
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
    return view;
}

// The uploader of the game, also counting the vertices it uploads.
size_t uploadedVertices = 0;
const MeshUploader& countedGpuUploader() {
    static const MeshUploader uploader = [](GpuMesh& slot, const VertexList& v, bool dynamic) {
        uploadedVertices += v.size();
        uploadMesh(slot, v, dynamic);
    };
    return uploader;
}

// The street cells of a city that can become avenues, upgraded one per call; when all are
// avenues they turn back into streets outside the timing and the round starts again.
struct StreetUpgrades {
    std::vector<int32_t> streets;
    size_t done = 0;
    explicit StreetUpgrades(const City& city) {
        for (int32_t i = 0; i < kCellCount; ++i) {
            if (city.canBuildRoad(i % kMapSize, i / kMapSize, RoadKind::avenue)) streets.push_back(i);
        }
    }
    void next(benchmark::State& state, City& city) {
        if (done == streets.size()) {
            state.PauseTiming();
            for (int32_t i : streets) city.cells[i].road = RoadKind::street;
            done = 0;
            state.ResumeTiming();
        }
        const int32_t cell = streets[done++];
        city.placeRoad(cell % kMapSize, cell / kMapSize, RoadKind::avenue);
    }
};

// One frame of a road drag on the dense map: one street cell upgraded to an avenue, then the
// next frame's mesh upkeep with real uploads. Every iteration upgrades another street cell.
// cityGenerateMs is the yardstick the frame is held against, measured in the same run: the
// median of a few new maps.
void BM_RoadDragFrameDenseMapUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<double> generateMs;
    for (uint32_t seed = 1; seed <= 21; ++seed) {
        City fresh;
        const auto start = std::chrono::steady_clock::now();
        fresh.generate(seed);
        generateMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(generateMs.begin(), generateMs.begin() + 10, generateMs.end());
    state.counters["cityGenerateMs"] = generateMs[10];
    City city = denseCity();
    city.money = 1.0e12;
    SceneMeshes meshes;
    city.buildingsDirty = 1;  // the copy's flag may have been consumed by another benchmark
    rebuildWorldMeshes(meshes, city, gpuMeshUploader());
    gl.glFinish();
    StreetUpgrades drag(city);
    uploadedVertices = 0;
    for (auto _ : state) {
        drag.next(state, city);
        rebuildWorldMeshes(meshes, city, countedGpuUploader());
        gl.glFinish();
    }
    state.counters["uploadedVertices"] =
        static_cast<double>(uploadedVertices) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_RoadDragFrameDenseMapUploaded)->Unit(benchmark::kMillisecond);

// Whole frames of a road drag on the dense map at 1280 x 720 on the game's default camera and
// quality: the upgrade, the upkeep, then the scene, as the gameplay frame runs them.
void BM_RoadDragRenderedDenseMap(benchmark::State& state) {
    GlWindow* w = glWindow();
    if (!w) {
        state.SkipWithError("no display");
        return;
    }
    City city = denseCity();
    city.money = 1.0e12;
    SceneMeshes meshes;
    city.buildingsDirty = 1;  // the copy's flag may have been consumed by another benchmark
    rebuildWorldMeshes(meshes, city, gpuMeshUploader());
    SceneRenderer renderer;
    if (!initBenchRenderer(state, renderer)) return;
    FrameView view = benchView(city, false);
    view.shadowMapSize = 1024;
    renderScene(renderer, view, meshes);
    StreetUpgrades drag(city);
    for (auto _ : state) {
        drag.next(state, city);
        rebuildWorldMeshes(meshes, city, gpuMeshUploader());
        drawBenchFrame(*w, renderer, view, meshes);
    }
    endRenderedBenchmark(state, renderer, meshes);
}
BENCHMARK(BM_RoadDragRenderedDenseMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dense map with every construction finished but one homes site half built: its next step
// finishes that one building and changes no other look (uploadedVertices shows what the upkeep
// sent: the 36 chunks and the roads that every step recolours, and the building slots). Each
// iteration starts from this city, with the meshes brought back to it outside the timing.
const City& denseCityOneSite() {
    static const City* city = [] {
        City* c = new City(denseCity());
        c->money = 1.0e12;
        for (Building& b : c->buildings) {
            b.progress = 1.0f;
            b.happiness = 50.0f;  // one step can neither raise nor lower a level from here
        }
        for (Building& b : c->buildings) {
            if (b.kind == BuildingKind::homes) {
                b.progress = 0.5f;
                break;
            }
        }
        return c;
    }();
    return *city;
}

// arg 0: the simulation step alone; arg 1: the step and the next frame's mesh upkeep.
void BM_OneBuildingStepDenseMapUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    const bool upkeep = state.range(0) == 1;
    City city = denseCityOneSite();
    SceneMeshes meshes;
    city.buildingsDirty = 1;  // the copy's flag may have been consumed by another benchmark
    rebuildWorldMeshes(meshes, city, gpuMeshUploader());
    gl.glFinish();
    uploadedVertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        city = denseCityOneSite();  // the meshes follow it back to the half-built site
        city.buildingsDirty = 1;
        rebuildWorldMeshes(meshes, city, gpuMeshUploader());
        gl.glFinish();
        state.ResumeTiming();
        city.simulateStep();
        if (upkeep) {
            rebuildWorldMeshes(meshes, city, countedGpuUploader());
            gl.glFinish();
        }
    }
    state.counters["uploadedVertices"] =
        static_cast<double>(uploadedVertices) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_OneBuildingStepDenseMapUploaded)->ArgName("upkeep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Traffic on the dense map's street grid with `vehicles` cars and buses (180 is the most the
// spawning ever keeps; more are added by hand to show how the frame cost grows).
Traffic busyTraffic(const City& city, int vehicles) {
    Traffic t;
    for (int i = 0; i < 4000 && static_cast<int>(t.vehicles.size()) < std::min(vehicles, 180); ++i)
        updateTraffic(t, city, 0.12f, 1000);
    while (static_cast<int>(t.vehicles.size()) < vehicles) spawnVehicle(t, city, t.vehicles.size() % 7 == 0);
    return t;
}

void BM_TrafficUpdateFrame(benchmark::State& state) {
    const City& city = denseCity();
    Traffic t = busyTraffic(city, static_cast<int>(state.range(0)));
    t.spawnTimer = 1e30f;  // keep the count while timing the movement and the recounts
    for (auto _ : state) updateTraffic(t, city, 1.0f / 60.0f, 1000);
    state.counters["vehicles"] = static_cast<double>(t.vehicles.size());
}
BENCHMARK(BM_TrafficUpdateFrame)->Arg(180)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_VehicleVerticesFrame(benchmark::State& state) {
    const City& city = denseCity();
    const Traffic t = busyTraffic(city, static_cast<int>(state.range(0)));
    VertexList out;
    for (auto _ : state) {
        out.clear();
        buildVehicleVertices(t, city, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(out.size());
}
BENCHMARK(BM_VehicleVerticesFrame)->Arg(180)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The gameplay frame's traffic work: update, then the vehicle mesh into the dynamic buffer.
void BM_TrafficAndVehicleMeshFrameUploaded(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no display");
        return;
    }
    const City& city = denseCity();
    Traffic t = busyTraffic(city, static_cast<int>(state.range(0)));
    t.spawnTimer = 1e30f;
    SceneMeshes meshes;
    for (auto _ : state) {
        updateTraffic(t, city, 1.0f / 60.0f, 1000);
        rebuildVehicleMesh(meshes, city, t);
        gl.glFinish();
    }
    state.counters["vertices"] = meshes.vehicles.vertexCount;
    freeSceneMeshes(meshes);
}
BENCHMARK(BM_TrafficAndVehicleMeshFrameUploaded)->Arg(180)->Arg(1000)->Unit(benchmark::kMicrosecond);

// CPU time of the calling thread in milliseconds. llvmpipe runs the vertex work of a draw on the
// thread that issues it and rasterises on threads of its own, which this leaves out.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The dense map in an App, so that its frame views come from the game's own cameras; the meshes
// are uploaded once and shared by every run.
App& denseMapApp() {
    static App* app = [] {
        initDistrictColors();
        initBuildingPalettes();
        initCarColors();
        App* a = new App;
        testing_support::stageDenseCity(a->city);
        rebuildWorldMeshes(a->sceneMeshes, a->city);
        return a;
    }();
    return *app;
}

// Frames of the dense map at 1280 x 720 with the building slots that a pass cannot see skipped,
// against the same frames with every slot drawn: the two in turn in one loop, their order
// swapped every iteration, so the machine's load weighs on both alike. Arg titleCamera: 0 the
// game's default camera, 1 the title screen's orbit (each iteration a sixteenth of the orbit
// further round); arg shadows: 0 none, 1 the default 1024 map. Counters, medians over the
// iterations: everySlotCpuMs and skippingCpuMs, the main thread's CPU per frame (renderScene,
// the swap and glFinish), and cpuRatio, the second over the first; noBuildingsCpuMs, the same
// frame without the building slots; everySlotFps and skippingFps from the frames' wall time;
// slotsInView and slotsInLight, the slots each pass draws when it skips, with their vertices
// (means over the iterations; the shadow pass draws a slot in the sun's box only when its
// shadow can fall inside the camera's view). What the skipping frame keeps is llvmpipe's work on
// the slots each view really holds: a triangle inside a view costs the main thread several
// times what one clipped away does.
//   build/test/bench/render_bench --benchmark_filter=DenseMapSlotSkipping --benchmark_repetitions=5
void BM_DenseMapSlotSkipping(benchmark::State& state) {
    GlWindow* w = glWindow();
    if (!w) {
        state.SkipWithError("no display");
        return;
    }
    const bool title = state.range(0) == 1;
    App& app = denseMapApp();
    SceneRenderer renderer;
    if (!initBenchRenderer(state, renderer)) return;
    InputState input;
    input.width = 1280;
    input.height = 720;
    // The same map without its building slots (sharing the other meshes): the floor of the frame.
    SceneMeshes bare = app.sceneMeshes;
    for (GpuMesh& slot : bare.buildingSlots) slot = GpuMesh{};
    std::vector<double> cpu[3], wall[3];
    double slotsInView = 0, slotsInLight = 0, verticesInView = 0, verticesInLight = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        if (title) {
            app.screen = Screen::title;
            app.menuOrbitYaw = 0.8f + 6.2831855f * static_cast<float>(frame % 16) / 16.0f;
            orbitMenuCamera(app, input, 0.0f);
        } else {
            app.screen = Screen::game;
            app.camera = startCamera();
        }
        FrameView view = app.buildFrameView(input, 1.0f);
        view.shadowMapSize = state.range(1) == 1 ? 1024 : 0;
        if (frame == 0) renderScene(renderer, view, app.sceneMeshes);  // the shadow map, outside the figures
        for (int turn = 0; turn < 3; ++turn) {
            // 0: the slots skipped, 1: every slot drawn (the two in either order), 2: no buildings.
            const int mode = turn == 2 ? 2 : (turn + frame) % 2;
            renderer.drawEveryBuildingSlot = mode == 1;
            const auto wall0 = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuMs();
            renderScene(renderer, view, mode == 2 ? bare : app.sceneMeshes);
            SDL_GL_SwapWindow(w->window);
            gl.glFinish();
            cpu[mode].push_back(threadCpuMs() - cpu0);
            wall[mode].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count());
        }
        const SceneMeshes& m = app.sceneMeshes;
        const Lighting lighting = computeSkyLighting(view.hour, view.raining);
        for (int32_t k = 0; k < kBuildingSlotCount; ++k) {
            const double n = m.buildingSlots[k].vertexCount;
            if (boxMeetsClipVolume(view.viewProj, m.buildingBounds[k])) {
                slotsInView += 1;
                verticesInView += n;
            }
            if (renderer.shadowSize > 0 && shadowPassDrawsSlot(renderer, view, lighting, m, k)) {
                slotsInLight += 1;
                verticesInLight += n;
            }
        }
        ++frame;
    }
    const double frames = static_cast<double>(std::max<int64_t>(1, frame));
    state.counters["everySlotCpuMs"] = median(cpu[1]);
    state.counters["skippingCpuMs"] = median(cpu[0]);
    state.counters["cpuRatio"] = median(cpu[0]) / std::max(1e-9, median(cpu[1]));
    state.counters["everySlotFps"] = 1000.0 / std::max(1e-9, median(wall[1]));
    state.counters["skippingFps"] = 1000.0 / std::max(1e-9, median(wall[0]));
    state.counters["noBuildingsCpuMs"] = median(cpu[2]);
    state.counters["slotsInView"] = slotsInView / frames;
    state.counters["slotsInLight"] = slotsInLight / frames;
    state.counters["verticesInView"] = verticesInView / frames;
    state.counters["verticesInLight"] = verticesInLight / frames;
    destroySceneRenderer(renderer);
}
BENCHMARK(BM_DenseMapSlotSkipping)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"titleCamera", "shadows"})
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    if (!initBenchRenderer(state, renderer)) return;
    FrameView view = benchView(city, state.range(1) == 1);
    view.shadowMapSize = kShadowSizes[state.range(0)];
    renderScene(renderer, view, meshes);  // creates the shadow map outside the timing
    for (auto _ : state) {
        drawBenchFrame(*w, renderer, view, meshes);
    }
    endRenderedBenchmark(state, renderer, meshes);
}
BENCHMARK(BM_RenderScene1280x720)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"quality", "menuCamera"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
