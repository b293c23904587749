// A small built city on a real context: a street with a bus stop, every building kind (the
// zoned kinds at levels 1 to 3) and a construction site, all finished, drawn by renderScene and
// compared pixel by pixel with the same frame without the building mesh; the same for cars and
// buses. With VELLMORA_RENDER_SHOT_DIR set, the frames are also written there as BMP files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "city/city.h"
#include "foundation/gl.h"
#include "render/building_meshes.h"
#include "render/scene_renderer.h"
#include "render/traffic.h"
#include "render/world_meshes.h"
#include "tests/render/dense_city.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kRow = 45;       // the buildings' row; the street runs along row 44 behind them
constexpr int kFirstX = 31;

struct Placed {
    BuildingKind kind;
    int level;
    int x;
    Vec3 probe;  // a point inside the building, as an offset from (cx, base, cz)
};

std::vector<Placed> layout() {
    std::vector<Placed> out;
    int x = kFirstX;
    const Vec3 zonedProbe[4][3] = {
        {{-1, 2, 0}, {0, 5, 0}, {0, 10, 0}},
        {{0, 3, 0}, {0, 3, 0}, {0, 3, 0}},
        {{0, 10, 0}, {0, 10, 0}, {0, 10, 0}},
        {{-1, 3, -1}, {-1, 3, -1}, {-1, 3, -1}},
    };
    for (int k = 0; k < 4; ++k)
        for (int level = 1; level <= 3; ++level)
            out.push_back({static_cast<BuildingKind>(k), level, x++, zonedProbe[k][level - 1]});
    const Vec3 serviceProbe[10] = {
        {0, 3, 0},           // police
        {0, 3, 0},           // fire
        {0, 6, 0},           // hospital
        {0, 4, 0},           // school
        {0, 0.85f, 2.5f},    // park: the lawn
        {0, 3, -1},          // bus depot
        {-1.9f, 4, -0.9f},   // gas power plant: the largest tank
        {-0.55f, 2.7f, 0.3f},// solar farm: a panel
        {0, 12, 0},          // wind turbine: the tower
        {0, 2, 0},           // water pump
    };
    for (int k = 4; k < kBuildingKindCount; ++k) out.push_back({static_cast<BuildingKind>(k), 1, x++, serviceProbe[k - 4]});
    return out;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // row 0 at the bottom, as GL reads it
    const unsigned char* at(int x, int yFromBottom) const { return &rgb[(static_cast<size_t>(yFromBottom) * width + x) * 3]; }
};

Pixels readBack() {
    Pixels p;
    p.width = kWidth;
    p.height = kHeight;
    p.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    gl.glFinish();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    return p;
}

int difference(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

void saveShot(const Pixels& p, const char* name) {
    const char* dir = std::getenv("VELLMORA_RENDER_SHOT_DIR");
    if (!dir || !*dir) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    p.at(0, p.height - 1 - y), static_cast<size_t>(p.width) * 3);
    }
    EXPECT_EQ(SDL_SaveBMP(s, (std::string(dir) + "/" + name).c_str()), 0);
    SDL_FreeSurface(s);
}

class BuildingSceneGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = new testing_support::GlTestContext;
        ASSERT_TRUE(context->create(kWidth, kHeight)) << context->error;
        initDistrictColors();
        initBuildingPalettes();
        initCarColors();
        city = new City;
        buildCity(*city);
        meshes = new SceneMeshes;
        rebuildWorldMeshes(*meshes, *city);
    }
    static void TearDownTestSuite() {
        freeSceneMeshes(*meshes);
        delete meshes;
        delete city;
        delete context;
        gl = GlFunctionTable{};
    }

    // A street along row 44 with a bus stop, the buildings south of it (fronts toward +z, the
    // camera), a construction site and a few side streets for the traffic.
    static void buildCity(City& c) {
        c.generate(2026);
        c.money = 1e7;
        for (int x = kFirstX - 2; x <= kFirstX + 25; ++x) ASSERT_TRUE(c.placeRoad(x, kRow - 1, RoadKind::street)) << x;
        for (int y = kRow - 6; y < kRow - 1; ++y) ASSERT_TRUE(c.placeRoad(kFirstX + 6, y, RoadKind::avenue)) << y;
        ASSERT_TRUE(c.placeBusStop(kFirstX + 3, kRow - 1));
        const Zone zones[4] = {Zone::residential, Zone::commercial, Zone::offices, Zone::industrial};
        for (const Placed& p : layout()) {
            if (isZonedKind(p.kind)) {
                // What growth does: a record on a zoned cell.
                ASSERT_TRUE(c.setZone(p.x, kRow, zones[static_cast<int>(p.kind)])) << p.x;
                Building b;
                b.kind = p.kind;
                b.level = static_cast<uint8_t>(p.level);
                b.x = static_cast<int16_t>(p.x);
                b.y = static_cast<int16_t>(kRow);
                c.cells[cellIndex(p.x, kRow)].building = static_cast<int32_t>(c.buildings.size());
                c.buildings.push_back(b);
            } else {
                ASSERT_TRUE(c.placeBuilding(p.x, kRow, p.kind)) << p.x << " " << static_cast<int>(p.kind);
            }
        }
        ASSERT_TRUE(c.placeBuilding(kFirstX + 23, kRow, BuildingKind::hospital));
        for (Building& b : c.buildings) b.progress = 1.0f;
        c.buildings.back().progress = 0.4f;  // the site
        c.buildingsDirty = 1;
    }

    FrameView view() const {
        FrameView v;
        v.width = kWidth;
        v.height = kHeight;
        const float tx = (kFirstX + 12.0f) * 8.0f, tz = kRow * 8.0f;
        v.target = {tx, city->terrainHeightAt(tx, tz), tz};
        const float yaw = 0.0f, pitch = 0.5f, distance = 210.0f;
        v.eye = v.target + distance * Vec3{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                           std::cos(pitch) * std::cos(yaw)};
        const Mat4 proj = Mat4::perspective(0.8f, static_cast<float>(kWidth) / kHeight, 2.0f, 4000.0f);
        v.viewProj = Mat4::multiply(proj, Mat4::lookAt(v.eye, v.target, {0.0f, 1.0f, 0.0f}));
        v.hour = 10.0f;
        v.time = 2.0f;
        v.shadowMapSize = 1024;
        return v;
    }

    Pixels frame(const SceneMeshes& m) {
        renderScene(renderer, view(), m);
        return readBack();
    }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(initSceneRenderer(renderer, error)) << error;
    }
    void TearDown() override { destroySceneRenderer(renderer); }

    static testing_support::GlTestContext* context;
    static City* city;
    static SceneMeshes* meshes;
    SceneRenderer renderer;
};
testing_support::GlTestContext* BuildingSceneGl::context = nullptr;
City* BuildingSceneGl::city = nullptr;
SceneMeshes* BuildingSceneGl::meshes = nullptr;

TEST_F(BuildingSceneGl, EveryBuildingShowsInTheFrame) {
    EXPECT_EQ(city->buildingsDirty, 0);
    VertexList all;
    buildBuildingVertices(*city, all);
    ASSERT_GT(all.size(), 15000u);
    int32_t slotted = 0;
    for (const GpuMesh& slot : meshes->buildingSlots) slotted += slot.vertexCount;
    ASSERT_EQ(slotted, static_cast<int32_t>(all.size()));
    const Pixels with = frame(*meshes);
    saveShot(with, "buildings.bmp");

    // The same frame without the building mesh (the other slots shared, not freed).
    SceneMeshes bare = *meshes;
    for (GpuMesh& slot : bare.buildingSlots) slot = GpuMesh{};
    const Pixels without = frame(bare);
    saveShot(without, "no-buildings.bmp");

    size_t changed = 0;
    for (size_t i = 0; i < with.rgb.size(); i += 3) changed += difference(&with.rgb[i], &without.rgb[i]) > 30;
    EXPECT_GT(changed, static_cast<size_t>(kWidth * kHeight / 40)) << "buildings cover little of the frame";

    // A point inside every building projects onto a pixel the building changed.
    const FrameView v = view();
    for (const Placed& p : layout()) {
        const float cx = (p.x + 0.5f) * 8.0f, cz = (kRow + 0.5f) * 8.0f;
        const float base = city->cellAverageHeight(p.x, kRow) - 0.6f;
        const Vec3 ndc = Mat4::transformPoint(v.viewProj, {cx + p.probe.x, base + p.probe.y, cz + p.probe.z});
        const int px = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
        const int py = static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight);
        ASSERT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << static_cast<int>(p.kind);
        EXPECT_GT(difference(with.at(px, py), without.at(px, py)), 20)
            << "kind " << static_cast<int>(p.kind) << " level " << p.level << " at pixel " << px << "," << py;
    }
}

// The building slots draw the frame that the whole building list drawn as one mesh in their
// place draws, pixel for pixel: on this street and on the dense map.
TEST_F(BuildingSceneGl, SlotsDrawTheFrameOfTheWholeList) {
    City dense;
    testing_support::stageDenseCity(dense);
    SceneMeshes denseMeshes;
    rebuildWorldMeshes(denseMeshes, dense);
    struct Case {
        const char* name;
        const City* city;
        const SceneMeshes* meshes;
    } cases[] = {{"street", city, meshes}, {"dense map", &dense, &denseMeshes}};
    for (const Case& c : cases) {
        int filled = 0;
        for (const GpuMesh& slot : c.meshes->buildingSlots) filled += slot.vertexCount > 0;
        ASSERT_GT(filled, 2) << c.name;
        VertexList all;
        buildBuildingVertices(*c.city, all);
        SceneMeshes whole = *c.meshes;  // the other meshes shared, not freed
        for (GpuMesh& slot : whole.buildingSlots) slot = GpuMesh{};
        uploadMesh(whole.buildingSlots[0], all, false);
        whole.buildingBounds[0] = vertexBounds(all);  // so no pass skips the list
        const Pixels slotted = frame(*c.meshes);
        const Pixels single = frame(whole);
        freeMesh(whole.buildingSlots[0]);
        size_t differing = 0;
        for (size_t i = 0; i < slotted.rgb.size(); ++i) differing += slotted.rgb[i] != single.rgb[i];
        EXPECT_EQ(differing, 0u) << c.name;
    }
    freeSceneMeshes(denseMeshes);
}

TEST_F(BuildingSceneGl, CarsAndBusesShowOnTheStreets) {
    Traffic traffic;
    for (int i = 0; i < 300; ++i) updateTraffic(traffic, *city, 0.1f, 400);
    ASSERT_GT(traffic.vehicles.size(), 5u);
    SceneMeshes moving = *meshes;
    moving.vehicles = GpuMesh{};
    rebuildVehicleMesh(moving, *city, traffic);
    ASSERT_GT(moving.vehicles.vertexCount, 0);
    const Pixels with = frame(moving);
    saveShot(with, "traffic.bmp");
    SceneMeshes still = moving;
    still.vehicles = GpuMesh{};
    const Pixels without = frame(still);
    freeMesh(moving.vehicles);

    size_t changed = 0;
    for (size_t i = 0; i < with.rgb.size(); i += 3) changed += difference(&with.rgb[i], &without.rgb[i]) > 30;
    EXPECT_GT(changed, 50u * traffic.vehicles.size() / 4);
}

}  // namespace
