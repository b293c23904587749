// Reference colours of the world surfaces at a few cells: terrain by kind and season (with
// the per-cell jitter), the traffic overlay's darkened map and its road gradient, and the
// season tint of the trees. The jitter and tree-shade hashes of the cells used were worked
// out by hand from the hash formula: cell (10, 20) jitter hash 0.3995641 and tree shade
// 0.9383663, cell (3, 7) jitter hash 0.6675459, cell (77, 12) jitter hash 0.0104162, giving
// jitters -0.0070305, 0.0117282 and -0.0342709.
#include "render/world_meshes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "city/city.h"

namespace {

struct ColourCase {
    int32_t x, y;
    Terrain terrain;
    int32_t season;  // spring, summer, autumn, winter
    OverlayMode overlay;
    Vec3 want;
};

void expectColour(const float* got, const Vec3& want) {
    EXPECT_NEAR(got[0], want.x, 2e-6f);
    EXPECT_NEAR(got[1], want.y, 2e-6f);
    EXPECT_NEAR(got[2], want.z, 2e-6f);
}

}  // namespace

TEST(TerrainColourReference, SeasonsJitterAndTheTrafficOverlay) {
    initDistrictColors();
    const ColourCase cases[] = {
        {10, 20, Terrain::grass, 0, OverlayMode::normal, {0.452969f, 0.692970f, 0.296485f}},
        {10, 20, Terrain::grass, 1, OverlayMode::normal, {0.372969f, 0.572969f, 0.276485f}},
        {10, 20, Terrain::grass, 2, OverlayMode::normal, {0.612970f, 0.492969f, 0.216485f}},
        {10, 20, Terrain::grass, 3, OverlayMode::normal, {0.792970f, 0.832969f, 0.836485f}},
        {3, 7, Terrain::forest, 0, OverlayMode::normal, {0.281728f, 0.491728f, 0.225864f}},
        {3, 7, Terrain::forest, 1, OverlayMode::normal, {0.241728f, 0.411728f, 0.195864f}},
        {3, 7, Terrain::forest, 2, OverlayMode::normal, {0.491728f, 0.391728f, 0.165864f}},
        {3, 7, Terrain::forest, 3, OverlayMode::normal, {0.631728f, 0.671728f, 0.665864f}},
        {77, 12, Terrain::rock, 3, OverlayMode::normal, {0.435729f, 0.415729f, 0.412865f}},
        {10, 20, Terrain::water, 1, OverlayMode::normal, {0.162969f, 0.272969f, 0.316485f}},
        {3, 7, Terrain::sand, 2, OverlayMode::normal, {0.811728f, 0.751728f, 0.525864f}},
        // Traffic overlay: 55 % of the way to dark grey (0.20, 0.22, 0.24).
        {3, 7, Terrain::forest, 2, OverlayMode::traffic, {0.331278f, 0.297278f, 0.206639f}},
        {10, 20, Terrain::grass, 3, OverlayMode::traffic, {0.466836f, 0.495836f, 0.508418f}},
        {77, 12, Terrain::grass, 0, OverlayMode::traffic, {0.301578f, 0.420578f, 0.259289f}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y << " season " << c.season << " overlay "
                                        << static_cast<int>(c.overlay));
        City city;
        SceneMeshes meshes;
        meshes.overlayMode = c.overlay;
        city.cells[cellIndex(c.x, c.y)].terrain = c.terrain;
        const Vec3 got = terrainCellColor(meshes, city, c.x, c.y, c.season);
        const float rgb[3] = {got.x, got.y, got.z};
        expectColour(rgb, c.want);
    }
}

TEST(TerrainColourReference, TrafficOverlayRoadGradientBetweenItsStops) {
    // Green (0.25, 0.78, 0.36) to yellow (0.95, 0.80, 0.20) to red (0.90, 0.18, 0.14).
    struct Case {
        float traffic;
        Vec3 want;
    } cases[] = {
        {0.3f, {0.67f, 0.792f, 0.264f}},   // 60 % of green to yellow
        {0.8f, {0.92f, 0.428f, 0.164f}},   // 60 % of yellow to red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traffic);
        City city;
        SceneMeshes meshes;
        meshes.overlayMode = OverlayMode::traffic;
        city.cells[cellIndex(40, 41)].road = RoadKind::street;
        city.traffic[cellIndex(40, 41)] = c.traffic;
        VertexList v;
        fillRoadVertices(meshes, city, v);
        ASSERT_EQ(v.size(), 6u);
        for (const MeshVertex& vertex : v) expectColour(vertex.color, c.want);
    }
}

TEST(TerrainColourReference, TreeShadeTintedBySeason) {
    // Cell (10, 20), shade hash 0.9383663: untinted (0.2144530, 0.4419876, 0.1669183).
    struct Case {
        int32_t day;  // 0 = 1 March
        Season season;
        Vec3 want;
    } cases[] = {
        {0, Season::spring, {0.235898f, 0.539225f, 0.166918f}},
        {100, Season::summer, {0.214453f, 0.441988f, 0.166918f}},
        {200, Season::autumn, {0.310957f, 0.419888f, 0.075113f}},
        {290, Season::winter, {0.193008f, 0.406629f, 0.158572f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        City city;
        city.day = c.day;
        ASSERT_EQ(city.season(), c.season);
        city.cells[cellIndex(10, 20)].hasTree = 1;
        VertexList v;
        fillTreeVertices(city, v);
        ASSERT_FALSE(v.empty());
        for (const MeshVertex& vertex : v) expectColour(vertex.color, c.want);
    }
}
