// Building meshes headless: every kind and level through the dispatcher on a sloped map
// (vertex counts and bounding boxes worked out by hand from the recipes, floors 0.6 below the
// cell's mean ground, fronts on +z), construction sites of every kind and level, palettes
// chosen by the cell and position hashes, and reproducibility across cities.
#include "render/building_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "city/city.h"
#include "render/props.h"
#include "render/service_building_meshes.h"
#include "render/turbine_pump_site_meshes.h"
#include "render/zone_building_meshes.h"

namespace {

struct Box3 {
    Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    void add(const float* p) {
        lo = {std::fmin(lo.x, p[0]), std::fmin(lo.y, p[1]), std::fmin(lo.z, p[2])};
        hi = {std::fmax(hi.x, p[0]), std::fmax(hi.y, p[1]), std::fmax(hi.z, p[2])};
    }
};

Box3 boundsOf(const VertexList& v, size_t begin = 0, size_t end = SIZE_MAX) {
    Box3 b;
    for (size_t i = begin; i < std::min(end, v.size()); ++i) b.add(v[i].position);
    return b;
}

bool sameColor(const MeshVertex& v, const Vec3& c) {
    return std::fabs(v.color[0] - c.x) < 1e-6f && std::fabs(v.color[1] - c.y) < 1e-6f &&
           std::fabs(v.color[2] - c.z) < 1e-6f;
}

bool sameVec(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

Vec3 colorOf(const MeshVertex& v) { return {v.color[0], v.color[1], v.color[2]}; }
Vec3 normalOf(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

bool sameVertices(const VertexList& a, const VertexList& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshVertex)) == 0;
}

// A map tilted along both axes: the mean ground of cell (x, y) is 2 + 0.25 (x + 0.5) + 0.5 (y + 0.5).
void tiltTerrain(City& city) {
    for (int j = 0; j <= kMapSize; ++j)
        for (int i = 0; i <= kMapSize; ++i) city.heights[cornerIndex(i, j)] = 2.0f + 0.25f * i + 0.5f * j;
}

Building record(BuildingKind kind, int level, int x, int y, float progress) {
    Building b;
    b.kind = kind;
    b.level = static_cast<uint8_t>(level);
    b.x = static_cast<int16_t>(x);
    b.y = static_cast<int16_t>(y);
    b.progress = progress;
    return b;
}

class BuildingMeshes : public ::testing::Test {
protected:
    void SetUp() override {
        initBuildingPalettes();
        tiltTerrain(city);
    }
    // The vertices of a city holding just this one record.
    VertexList buildOne(BuildingKind kind, int level, float progress, int x = kX, int y = kY) {
        city.buildings = {record(kind, level, x, y, progress)};
        VertexList out;
        buildBuildingVertices(city, out);
        return out;
    }
    static constexpr int kX = 10, kY = 20;
    static constexpr float kCx = 84.0f, kCz = 164.0f;
    static constexpr float kGround = 14.875f;  // mean of the corners 14.5, 14.75, 15, 15.25
    static constexpr float kBase = kGround - 0.6f;
    City city;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct KindCase {
    const char* name;
    BuildingKind kind;
    int level;
    size_t vertices;
    Vec3 lo, hi;  // offsets from (cx, base, cz); NaN: not fixed by the recipe alone
    Vec3 front;   // colour of the front feature (door, entrance, shop window); NaN x: none
    float frontZ0, frontZ1;
};

// Counts: box 30, quad 6, triangle 3, n-sided frustum 9n (6n as a cone); a railing has
// ceil(span / 0.9) + 1 posts and a top rail. Bounds follow the outermost part of each recipe:
// the flags of the police station and the school and the apartment balconies reach past the
// cell edge, as drawn.
const KindCase kKindCases[] = {
    {"house", BuildingKind::homes, 1, 360, {-4, 0, -4}, {4, 8.08f, 4}, {0.30f, 0.20f, 0.14f}, 3.2f, 3.32f},
    {"midriseHome", BuildingKind::homes, 2, 870, {-3.4f, 0, -3.4f}, {3.4f, 12.68f, 4.0f}, {0.30f, 0.20f, 0.14f}, 3.2f,
     3.32f},
    {"apartmentBlock", BuildingKind::homes, 3, 1992, {-3.6f, 0, -3.6f}, {3.6f, 27.13f, 4.3f}, {0.40f, 0.48f, 0.55f},
     3.2f, 3.28f},
    {"shops1", BuildingKind::shops, 1, 306, {-3.4f, 0, -3.4f}, {3.4f, 7.9f, 4.0f}, {0.55f, 0.70f, 0.80f}, 3.2f, 3.35f},
    {"shops2", BuildingKind::shops, 2, 336, {-3.4f, 0, -3.4f}, {3.4f, 14.4f, 4.0f}, {0.55f, 0.70f, 0.80f}, 3.2f, 3.35f},
    {"shops3", BuildingKind::shops, 3, 366, {-3.4f, 0, -3.4f}, {3.4f, 15.6f, 4.0f}, {0.55f, 0.70f, 0.80f}, 3.2f, 3.35f},
    {"office1", BuildingKind::officeTower, 1, 606, {-3.4f, 0, -3.4f}, {3.4f, 21.8f, 3.9f}, {0.55f, 0.70f, 0.80f}, 3.2f,
     3.3f},
    {"office2", BuildingKind::officeTower, 2, 1020, {-3.34f, 0, -3.34f}, {3.34f, 40, 3.34f}, {kNaN, 0, 0}, 0, 0},
    {"office3", BuildingKind::officeTower, 3, 1014, {-3.34f, 0, -3.34f}, {3.34f, 72.08f, 3.34f}, {kNaN, 0, 0}, 0, 0},
    {"factory1", BuildingKind::factory, 1, 264, {-3.872f, 0, -2.592f}, {3.872f, 24.28f, 3.8f}, {0.20f, 0.20f, 0.22f},
     1.152f, 1.232f},
    {"factory2", BuildingKind::factory, 2, 444, {-3.872f, 0, -2.592f}, {3.872f, 26.28f, 3.8f}, {0.20f, 0.20f, 0.22f},
     1.152f, 1.232f},
    {"factory3", BuildingKind::factory, 3, 846, {-3.892f, 0, -2.916f}, {3.872f, 32.28f, 3.8639f},
     {0.20f, 0.20f, 0.22f}, 1.152f, 1.232f},
    {"police", BuildingKind::policeStation, 1, 282, {-3.3f, 0, -2.98f}, {5.32f, 12, 3.78f}, {0.30f, 0.36f, 0.44f},
     2.88f, 3.08f},
    {"fire", BuildingKind::fireStation, 1, 468, {-3.3f, 0, -2.98f}, {3.3f, 15.98f, 3.03f}, {0.14f, 0.14f, 0.16f}, 2.88f,
     2.98f},
    {"hospital", BuildingKind::hospital, 1, 570, {-3.46f, 0, -3.3f}, {3.46f, 15.28f, 3.9f}, {0.55f, 0.70f, 0.80f}, 3.2f,
     3.35f},
    {"school", BuildingKind::school, 1, 648, {-4, 0, -4}, {4.68f, 20, 4}, {0.30f, 0.36f, 0.44f}, 2.72f, 2.87f},
    {"busDepot", BuildingKind::busDepot, 1, 666, {-3.7f, 0, -2.592f}, {3.46f, 8.6f, 3.628f}, {0.16f, 0.18f, 0.20f},
     1.728f, 1.828f},
    {"gasPowerPlant", BuildingKind::gasPowerPlant, 1, 2790, {-3.8f, 0, -3.55f}, {3.71f, 25.6f, 3.55f}, {kNaN, 0, 0}, 0,
     0},
    {"solarFarm", BuildingKind::solarFarm, 1, 462, {-3.0f, 0.6f, -3.6f}, {3.7f, 3.6f, 2.8f}, {kNaN, 0, 0}, 0, 0},
    {"windTurbine", BuildingKind::windTurbine, 1, 624, {-1.2f, 0, kNaN}, {1.8f, kNaN, kNaN}, {kNaN, 0, 0}, 0, 0},
    {"waterPump", BuildingKind::waterPump, 1, 390, {-1.86f, 0, -2.2044f}, {3.66f, 15.4f, 2.0f}, {0.22f, 0.26f, 0.30f},
     1.76f, 1.84f},
};

void expectNearUnlessNaN(float got, float want, const char* what, const std::string& name) {
    if (std::isnan(want)) return;
    EXPECT_NEAR(got, want, 2e-3f) << name << " " << what;
}

TEST_F(BuildingMeshes, EveryFinishedKindAndLevelHasItsCountBoundsAndFront) {
    for (const KindCase& c : kKindCases) {
        // Service kinds look the same at every level.
        const bool zoned = isZonedKind(c.kind);
        for (int level : zoned ? std::vector<int>{c.level} : std::vector<int>{1, 2, 3}) {
            const std::string name = std::string(c.name) + " level " + std::to_string(level);
            const VertexList v = buildOne(c.kind, level, 1.0f);
            EXPECT_EQ(v.size(), c.vertices) << name;
            const Box3 b = boundsOf(v);
            expectNearUnlessNaN(b.lo.x - kCx, c.lo.x, "min x", name);
            expectNearUnlessNaN(b.lo.y - kBase, c.lo.y, "min y", name);
            expectNearUnlessNaN(b.lo.z - kCz, c.lo.z, "min z", name);
            expectNearUnlessNaN(b.hi.x - kCx, c.hi.x, "max x", name);
            expectNearUnlessNaN(b.hi.y - kBase, c.hi.y, "max y", name);
            expectNearUnlessNaN(b.hi.z - kCz, c.hi.z, "max z", name);
            if (std::isnan(c.front.x)) continue;
            size_t front = 0, facingFront = 0;
            for (const MeshVertex& m : v) {
                if (!sameColor(m, c.front)) continue;
                ++front;
                EXPECT_GE(m.position[2] - kCz, c.frontZ0 - 1e-3f) << name;
                EXPECT_LE(m.position[2] - kCz, c.frontZ1 + 1e-3f) << name;
                facingFront += (m.normal[2] > 0.99f && std::fabs(m.position[2] - kCz - c.frontZ1) < 1e-3f) ? 1 : 0;
            }
            EXPECT_GE(front, 30u) << name;
            EXPECT_GE(facingFront, 6u) << name << ": the feature's outer face looks toward +z";
        }
    }
}

TEST_F(BuildingMeshes, ParkStandsOnTheGroundWithFiveTrees) {
    const VertexList v = buildOne(BuildingKind::park, 1, 1.0f);
    // Fixed parts 576, five 30-vertex trunks, and each crown a 10-sided frustum (90) or an
    // 8-sided cone (48).
    ASSERT_GE(v.size(), 726u + 5 * 48);
    const size_t crowns = v.size() - 726;
    EXPECT_EQ((crowns - 5 * 48) % 42, 0u);
    EXPECT_LE(crowns, 5u * 90);
    const Box3 b = boundsOf(v);
    EXPECT_NEAR(b.lo.y - kGround, 0.22f, 1e-4f);  // the lawn, 0.22 above the mean ground
    // The lawn covers the cell; a crown of the largest tree may reach up to 1 past its edge.
    EXPECT_LE(b.lo.x - kCx, -4.0f + 1e-4f);
    EXPECT_LE(b.lo.z - kCz, -4.0f + 1e-4f);
    EXPECT_GE(b.lo.x - kCx, -5.0f - 1e-4f);
    EXPECT_LE(b.hi.z - kCz, 5.0f + 1e-4f);
    EXPECT_LE(b.hi.y - kGround, 0.22f + 5.6f * 1.6f + 1e-3f);

    // Crowns in tree order: (0.16 + 0.05 i, 0.40, 0.18), trunks kept off the pond and the path.
    std::vector<Vec3> crownColors;
    for (const MeshVertex& m : v) {
        if (m.data[0] != 0.0f || std::fabs(m.color[1] - 0.40f) > 1e-6f || std::fabs(m.color[2] - 0.18f) > 1e-6f) continue;
        const Vec3 c = colorOf(m);
        if (crownColors.empty() || !sameVec(crownColors.back(), c)) crownColors.push_back(c);
    }
    ASSERT_EQ(crownColors.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(crownColors[i].x, 0.16f + 0.05f * i, 1e-6f);
    for (const MeshVertex& m : v) {
        if (!sameColor(m, {0.35f, 0.24f, 0.16f})) continue;
        const float dx = m.position[0] - kCx, dz = m.position[2] - kCz;
        EXPECT_LE(std::fabs(dx), 2.8f + 1e-4f);
        EXPECT_LE(std::fabs(dz), 2.8f + 1e-4f);
        EXPECT_FALSE(dx > -1.8f && dx < 2.0f && dz > -1.1f && dz < 1.4f) << "trunk inside the pond kerb";
    }
}

TEST_F(BuildingMeshes, ParkTreesFollowThePositionAndTheirSizeTheHash) {
    // A tree in the central area always ends on the line x = +-2.6; elsewhere it is clamped to
    // the 5.2 square. Check over many positions, with r fixed.
    int moved = 0;
    for (int x = 0; x < 60; ++x) {
        VertexList v;
        const float cx = (x + 0.5f) * 8.0f, cz = 44.0f;
        buildPark(v, cx, 0.0f, cz, 0.5f);
        for (size_t i = 0; i < v.size(); ++i) {
            if (!sameColor(v[i], {0.35f, 0.24f, 0.16f})) continue;
            const Box3 trunk = boundsOf(v, i, i + 30);
            i += 29;
            const float dx = (trunk.lo.x + trunk.hi.x) / 2 - cx, dz = (trunk.lo.z + trunk.hi.z) / 2 - cz;
            EXPECT_LE(std::fabs(dx), 2.6f + 1e-4f);
            EXPECT_LE(std::fabs(dz), 2.6f + 1e-4f);
            // The central area is -2.4 < dx < 2.6, -1.6 < dz < 2.0.
            if (dz > -1.6f && dz < 2.0f && dx > -2.4f + 1e-4f) {
                EXPECT_NEAR(std::fabs(dx), 2.6f, 1e-4f) << "central tree not moved aside";
                ++moved;
            }
        }
    }
    EXPECT_GT(moved, 0);
    VertexList a, b, c;
    buildPark(a, 84.0f, 0.0f, 84.0f, 0.0f);
    buildPark(b, 84.0f, 0.0f, 84.0f, 1.0f);
    buildPark(c, 92.0f, 0.0f, 84.0f, 0.0f);
    EXPECT_GT(boundsOf(b).hi.y, boundsOf(a).hi.y);  // r adds 0.5 to every tree's scale
    EXPECT_FALSE(sameVertices(a, c));
}

TEST_F(BuildingMeshes, ServiceLawnsSitAboveTheGroundByTheirOwnAmounts) {
    auto lowestTerrainPatch = [](const VertexList& v) {
        float y = 1e9f;
        for (const MeshVertex& m : v)
            if (m.data[0] == 0.0f && m.normal[1] == 1.0f) y = std::fmin(y, m.position[1]);
        return y;
    };
    EXPECT_NEAR(lowestTerrainPatch(buildOne(BuildingKind::park, 1, 1.0f)) - kGround, 0.22f, 1e-4f);
    EXPECT_NEAR(lowestTerrainPatch(buildOne(BuildingKind::school, 1, 1.0f)) - kGround, 0.12f, 1e-4f);
    EXPECT_NEAR(lowestTerrainPatch(buildOne(BuildingKind::homes, 1, 1.0f)) - kGround, 0.12f, 1e-4f);
    EXPECT_NEAR(lowestTerrainPatch(buildOne(BuildingKind::factory, 2, 1.0f)) - kGround, 0.12f, 1e-4f);
}

// The construction site of a kind and level: shell, bars, poles, legs and the crane's eight
// boxes (750 vertices with the top floor), 96 per braced 4-high mast section, the fence.
size_t siteVertices(float height, float r, int fencePosts, int floors) {
    const int sections = static_cast<int>(std::floor((height + 9.5f + 2.0f * r) / 4.0f));
    return 750 + 120 * floors + 96 * sections + 4 * 30 * (fencePosts + 1);
}

TEST_F(BuildingMeshes, ConstructionSitesOfEveryKindAndLevelReachTheirTargetHeight) {
    struct SiteCase {
        BuildingKind kind;
        float heights[4];  // levels 0..3
        float halfX, halfZ;
    } cases[] = {
        {BuildingKind::homes, {21, 5, 10.5f, 21}, 3.2f, 3.2f},
        {BuildingKind::shops, {21, 6.5f, 13, 21}, 3.2f, 3.2f},
        {BuildingKind::officeTower, {63, 21, 39, 63}, 3.2f, 3.2f},
        {BuildingKind::factory, {9, 15, 21, 27}, 3.52f, 2.88f},
    };
    const float r = buildingHash(kX, kY);
    auto check = [&](BuildingKind kind, int level, float h, float halfX, float halfZ) {
        const std::string name = std::to_string(static_cast<int>(kind)) + " level " + std::to_string(level);
        const VertexList v = buildOne(kind, level, 0.0f);
        const float f = std::fmin(std::fmax(halfX, halfZ) + 0.5f, 3.9f);
        const int posts = static_cast<int>(std::ceil(2 * f / 0.9f)) + 1;
        EXPECT_EQ(v.size(), siteVertices(h, r, posts, 0)) << name;
        const Box3 b = boundsOf(v);
        EXPECT_NEAR(b.lo.y - kBase, -0.5f, 0.01f) << name;  // poles, legs and the lowest braces
        EXPECT_NEAR(b.hi.y - kBase, h + 9.0f + 2 * r + 0.38f, 2e-3f) << name;  // the crane light
        EXPECT_NEAR(b.hi.x - kCx, 0.85f * halfX + 5.6f, 1e-3f) << name;       // jib toward +x
        EXPECT_NEAR(b.lo.x - kCx, -(halfX + 0.6f), 1e-3f) << name;
        // Scaffold poles stand full height from the start.
        float poleTop = 0;
        for (const MeshVertex& m : v)
            if (sameColor(m, metalGrayColor) && std::fabs(std::fabs(m.position[0] - kCx) - (halfX + 0.6f)) < 1e-3f)
                poleTop = std::fmax(poleTop, m.position[1] - kBase);
        EXPECT_NEAR(poleTop, h, 1e-3f) << name;
    };
    for (const SiteCase& c : cases)
        for (int level = 0; level <= 3; ++level) check(c.kind, level, c.heights[level], c.halfX, c.halfZ);
    for (int k = 4; k < kBuildingKindCount; ++k)
        for (int level = 1; level <= 3; ++level) check(static_cast<BuildingKind>(k), level, 14.0f, 2.88f, 2.88f);
    check(static_cast<BuildingKind>(40), 1, 14.0f, 2.88f, 2.88f);  // an unknown kind still shows its site
    check(BuildingKind::homes, 4, 21.0f, 3.2f, 3.2f);
}

TEST_F(BuildingMeshes, ProgressOneFinishesAndUnknownOrRemovedRecordsDrawNothing) {
    EXPECT_EQ(buildOne(BuildingKind::homes, 1, 1.0f).size(), 360u);
    EXPECT_GT(buildOne(BuildingKind::homes, 1, 0.99999f).size(), 2000u);  // still a site
    EXPECT_EQ(buildOne(static_cast<BuildingKind>(14), 1, 1.0f).size(), 0u);
    EXPECT_EQ(buildOne(static_cast<BuildingKind>(254), 1, 1.0f).size(), 0u);

    // Homes of level 0 or above 3 are apartment blocks; shops of level 0 are 13 high with no
    // band or billboard; a factory of level 0 has its chimney light at 22 and no silo or tank.
    EXPECT_EQ(buildOne(BuildingKind::homes, 0, 1.0f).size(), 1992u);
    EXPECT_EQ(buildOne(BuildingKind::homes, 7, 1.0f).size(), 1992u);
    const VertexList shops0 = buildOne(BuildingKind::shops, 0, 1.0f);
    EXPECT_EQ(shops0.size(), 306u);
    EXPECT_NEAR(boundsOf(shops0).hi.y - kBase, 14.4f, 1e-3f);
    const VertexList factory0 = buildOne(BuildingKind::factory, 0, 1.0f);
    EXPECT_EQ(factory0.size(), 264u);
    EXPECT_NEAR(boundsOf(factory0).hi.y - kBase, 22.28f, 1e-3f);
    EXPECT_EQ(buildOne(BuildingKind::officeTower, 9, 1.0f).size(), 1014u);

    // A removed record contributes nothing; the records after it are still built.
    city.buildings = {record(BuildingKind::removed, 1, 3, 3, 1.0f), record(BuildingKind::homes, 1, kX, kY, 1.0f)};
    VertexList v;
    buildBuildingVertices(city, v);
    EXPECT_EQ(v.size(), 360u);
    EXPECT_NEAR(boundsOf(v).lo.x, kCx - 4.0f, 1e-4f);

    // A record off the map has no ground to stand on and is skipped.
    city.buildings = {record(BuildingKind::homes, 1, -1, 5, 1.0f), record(BuildingKind::homes, 1, 96, 5, 1.0f)};
    buildBuildingVertices(city, v);
    EXPECT_TRUE(v.empty());
}

TEST_F(BuildingMeshes, BusStopsComeFirstInTheCellsLowQuarterWhateverStandsThere) {
    city.buildings = {record(BuildingKind::hospital, 1, 5, 5, 1.0f)};
    city.cells[cellIndex(5, 5)].hasBusStop = 1;  // even on a building's cell
    city.cells[cellIndex(70, 2)].hasBusStop = 1;
    VertexList v;
    buildBuildingVertices(city, v);
    ASSERT_EQ(v.size(), 2 * 246u + 570u);
    // Row 2 comes before row 5 in the cell walk.
    const Box3 first = boundsOf(v, 0, 246), second = boundsOf(v, 246, 492);
    const float g1 = city.cellAverageHeight(70, 2), g2 = city.cellAverageHeight(5, 5);
    EXPECT_TRUE(sameVec(first.lo, {8 * 70 + 1.0f, g1 - 0.1f, 8 * 2 + 1.0f}, 1e-4f));
    EXPECT_TRUE(sameVec(first.hi, {8 * 70 + 3.4f, g1 + 3.7f, 8 * 2 + 2.4f}, 1e-4f));
    EXPECT_TRUE(sameVec(second.lo, {8 * 5 + 1.0f, g2 - 0.1f, 8 * 5 + 1.0f}, 1e-4f));
    // The glass back pane faces -z, the sign +z.
    bool pane = false;
    for (size_t i = 0; i < 246; ++i) pane |= v[i].data[0] == 5.0f && v[i].position[2] < 8 * 2 + 1.2f;
    EXPECT_TRUE(pane);
    EXPECT_TRUE(sameColor(v[245], {0.96f, 0.78f, 0.20f}));
    EXPECT_EQ(v[245].data[1], 0.6f);

    // An empty city yields an empty list, whatever the list held before.
    City empty;
    buildBuildingVertices(empty, v);
    EXPECT_TRUE(v.empty());
}

TEST_F(BuildingMeshes, WallColoursFollowTheCellHashRoofsAndAwningsThePosition) {
    // The hash is unitHash(column, row, 5); values worked out by hand for two cells.
    EXPECT_NEAR(buildingHash(10, 20), 0.94241643f, 1e-6f);
    EXPECT_NEAR(buildingHash(12, 20), 0.57814494f, 1e-6f);
    EXPECT_NEAR(buildingHash(0, 0), 0.39813813f, 1e-6f);

    // Index floor(4.999 r) mod 5, at the ends and inside.
    const struct { float r; int index; } walls[] = {{0.0f, 0}, {0.2f, 0}, {0.39f, 1}, {0.5f, 2}, {0.999f, 4}, {1.0f, 4}};
    for (const auto& w : walls) {
        VertexList v;
        buildHouse(v, 84.0f, 0.0f, 84.0f, 3.2f, 3.2f, w.r);
        EXPECT_TRUE(sameColor(v[0], wallColors[w.index])) << w.r;
        EXPECT_EQ(v[0].data[1], 0.6f + 0.3f * w.r) << w.r;  // the window glow grows with r
    }

    // Through the dispatcher: cells (10, 20) and (12, 20) have wall entries 4 and 2; their house
    // roofs (position hash 3 of 7 x the anchor) are entries 2 and 1, the shop awnings (hash 9 of
    // the anchor) entries 0 and 2.
    const struct { int x, wall, roof, awning; } cells[] = {{10, 4, 2, 0}, {12, 2, 1, 2}};
    for (const auto& c : cells) {
        const VertexList house = buildOne(BuildingKind::homes, 1, 1.0f, c.x, 20);
        EXPECT_TRUE(sameColor(house[0], wallColors[c.wall])) << c.x;
        EXPECT_TRUE(sameColor(house[30], roofColors[c.roof])) << c.x;  // the first roof slope
        EXPECT_EQ(house[30].data[0], 2.0f);
        const VertexList shop = buildOne(BuildingKind::shops, 1, 1.0f, c.x, 20);
        EXPECT_TRUE(sameColor(shop[0], mixColor(wallColors[c.wall], {0.90f, 0.88f, 0.84f}, 0.5f))) << c.x;
        EXPECT_TRUE(sameColor(shop[9 * 30], awningColors[c.awning])) << c.x;  // after 8 boxes and the unit
    }
    // Same r, different positions: the walls agree and the roofs follow the position.
    VertexList a, b;
    buildHouse(a, 84.0f, 0.0f, 164.0f, 3.2f, 3.2f, 0.5f);
    buildHouse(b, 100.0f, 0.0f, 164.0f, 3.2f, 3.2f, 0.5f);
    EXPECT_TRUE(sameVec(colorOf(a[0]), colorOf(b[0])));
    EXPECT_FALSE(sameVec(colorOf(a[30]), colorOf(b[30])));

    // Apartment balconies use balconyColors[storey mod 3] for storeys 2..6, lowest first.
    const VertexList block = buildOne(BuildingKind::homes, 3, 1.0f);
    std::vector<float> slabY;
    for (size_t i = 0; i + 30 <= block.size(); i += 30) {
        for (int s = 2; s <= 6; ++s) {
            if (sameColor(block[i], balconyColors[s % 3]) &&
                std::fabs(boundsOf(block, i, i + 30).lo.y - kBase - 3.2f * s) < 1e-3f) {
                slabY.push_back(static_cast<float>(s));
            }
        }
    }
    EXPECT_EQ(slabY, (std::vector<float>{2, 3, 4, 5, 6}));
}

TEST_F(BuildingMeshes, TheSameCellLooksTheSameInEveryCityAndEveryRebuild) {
    City other;
    other.generate(99);
    tiltTerrain(other);
    city.generate(2026);
    tiltTerrain(city);
    std::vector<Building> records;
    for (int k = 0; k < kBuildingKindCount; ++k) {
        records.push_back(record(static_cast<BuildingKind>(k), 1 + k % 3, 20 + k, 30, 1.0f));
        records.push_back(record(static_cast<BuildingKind>(k), 1 + k % 3, 20 + k, 31, 0.3f));
    }
    city.buildings = records;
    other.buildings = records;
    for (auto* c : {&city, &other}) c->cells[cellIndex(50, 50)].hasBusStop = 1;
    VertexList a, b, again;
    buildBuildingVertices(city, a);
    buildBuildingVertices(other, b);
    buildBuildingVertices(city, again);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(sameVertices(a, b));
    EXPECT_TRUE(sameVertices(a, again));

    // A building's vertices do not depend on the records before it.
    city.cells[cellIndex(50, 50)].hasBusStop = 0;
    const VertexList alone = buildOne(BuildingKind::park, 1, 1.0f, 30, 30);
    city.buildings = {record(BuildingKind::factory, 3, 31, 30, 1.0f), record(BuildingKind::park, 1, 30, 30, 1.0f)};
    VertexList both;
    buildBuildingVertices(city, both);
    ASSERT_EQ(both.size(), 846u + alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        ASSERT_EQ(std::memcmp(&both[846 + i], &alone[i], sizeof(MeshVertex)), 0) << i;
    }
}

TEST(ConstructionSite, ShellFloorsCraneAndFenceFollowTheRecipe) {
    initBuildingPalettes();
    const Vec3 timber{0.58f, 0.44f, 0.27f};
    auto frameBottoms = [&](const VertexList& v) {
        std::vector<float> ys;
        for (size_t i = 0; i + 30 <= v.size(); i += 30) {
            if (!sameColor(v[i], timber)) continue;
            const float y = boundsOf(v, i, i + 30).lo.y;
            if (ys.empty() || std::fabs(ys.back() - y) > 1e-4f) ys.push_back(y);
        }
        return ys;
    };
    auto shellTop = [](const VertexList& v) { return boundsOf(v, 0, 30).hi.y; };
    const Vec3 centre{100.0f, 0.0f, 100.0f};
    struct Case {
        float height, progress;
        float shell;
        std::vector<float> frames;
    } cases[] = {
        {21, 0.0f, 0.5f, {0.2f}},                   // minimum shell, only the top frame
        {21, 0.1f, 2.1f, {1.8f}},                   // d = 3.2 is not below 1.5
        {21, 0.5f, 10.5f, {3.2f, 6.4f, 9.6f, 10.2f}},
        {63, 0.5f, 31.5f, {7.875f, 15.75f, 23.625f, 31.2f}},  // d = H / 8 above 3.2
    };
    for (const Case& c : cases) {
        VertexList v;
        buildConstructionSite(v, centre, 3.2f, 3.2f, c.height, c.progress, 0.0f);
        EXPECT_NEAR(shellTop(v), c.shell, 1e-4f) << c.height << " " << c.progress;
        EXPECT_NEAR(boundsOf(v, 0, 30).lo.y, -0.4f, 1e-6f);
        const std::vector<float> frames = frameBottoms(v);
        ASSERT_EQ(frames.size(), c.frames.size()) << c.height << " " << c.progress;
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i], c.frames[i], 1e-4f);
        // The load always hangs 1.5 to 2.2 above the shell's top.
        bool load = false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!sameColor(v[i], {0.62f, 0.46f, 0.30f})) continue;
            const Box3 b = boundsOf(v, i, i + 30);
            i += 29;
            EXPECT_NEAR(b.lo.y, c.shell + 1.5f, 1e-4f);
            EXPECT_NEAR(b.hi.y, c.shell + 2.2f, 1e-4f);
            load = true;
        }
        EXPECT_TRUE(load);
    }
    // H = 21 with hash 0: the mast reaches 30 with 7 braced sections (56 beams).
    VertexList v;
    buildConstructionSite(v, centre, 3.2f, 3.2f, 21.0f, 0.5f, 0.0f);
    EXPECT_EQ(v.size(), siteVertices(21.0f, 0.0f, 10, 3));
    float legTop = 0;
    for (const MeshVertex& m : v)
        if (sameColor(m, {0.95f, 0.80f, 0.15f})) legTop = std::fmax(legTop, m.position[1]);
    EXPECT_NEAR(legTop, 30.0f, 1e-4f);

    // The fence is square: capped at 3.9 on the factory footprint, 3.38 on a service footprint.
    const struct { float hx, hz, f; } fences[] = {{3.52f, 2.88f, 3.9f}, {2.88f, 2.88f, 3.38f}, {3.2f, 3.2f, 3.7f}};
    for (const auto& f : fences) {
        VertexList s;
        buildConstructionSite(s, centre, f.hx, f.hz, 14.0f, 0.2f, 0.5f);
        Box3 fence;
        for (const MeshVertex& m : s)
            if (sameColor(m, {0.98f, 0.45f, 0.10f})) fence.add(m.position);
        EXPECT_NEAR(fence.lo.x, centre.x - f.f - 0.05f, 1e-4f);
        EXPECT_NEAR(fence.hi.x, centre.x + f.f + 0.05f, 1e-4f);
        EXPECT_NEAR(fence.lo.z, centre.z - f.f - 0.05f, 1e-4f);
        EXPECT_NEAR(fence.hi.z, centre.z + f.f + 0.05f, 1e-4f);
        EXPECT_NEAR(fence.hi.y, 1.4f, 1e-4f);
    }
    // Different hashes give cranes up to 2 apart.
    VertexList low, high;
    buildConstructionSite(low, centre, 2.88f, 2.88f, 14.0f, 0.2f, 0.0f);
    buildConstructionSite(high, centre, 2.88f, 2.88f, 14.0f, 0.2f, 1.0f);
    EXPECT_NEAR(boundsOf(high).hi.y - boundsOf(low).hi.y, 2.0f, 1e-4f);
}

TEST(WindTurbine, BladesStandAtTheHashAngleAndRailingStartsOnPlusX) {
    initBuildingPalettes();
    auto bladeTips = [](float r) {
        VertexList v;
        buildWindTurbine(v, 0.0f, 0.0f, 0.0f, r);
        std::vector<Vec3> tips;  // p1 of each blade quad (its second vertex)
        for (int i = 0; i < 3; ++i) {
            const MeshVertex& m = v[v.size() - 18 + 6 * i + 1];
            tips.push_back({m.position[0], m.position[1], m.position[2]});
            EXPECT_TRUE(sameVec(normalOf(m), {-1, 0, 0}));
        }
        return tips;
    };
    const std::vector<Vec3> up = bladeTips(0.0f);
    EXPECT_TRUE(sameVec(up[0], {1.8f, 40.0f, 0.1f}, 1e-4f));
    const std::vector<Vec3> side = bladeTips(0.25f);
    EXPECT_NEAR(side[0].z, 12.0f, 1e-3f);  // blade 0 along +z
    EXPECT_NEAR(side[0].y, 27.9f, 1e-3f);
    // All three blades are 12 long, a third of a turn apart.
    for (const Vec3& t : up) EXPECT_NEAR(std::hypot(t.y - 28.0f, t.z), std::hypot(12.0f, 0.1f), 1e-3f);

    VertexList v;
    buildWindTurbine(v, 0.0f, 0.0f, 0.0f, 0.0f);
    // After foundation, tower, door and platform: the first railing post at angle 0.
    const size_t firstPost = 30 + 108 + 30 + 108;
    const Box3 post = boundsOf(v, firstPost, firstPost + 30);
    EXPECT_NEAR((post.lo.x + post.hi.x) / 2, 1.15f, 1e-5f);
    EXPECT_NEAR((post.lo.z + post.hi.z) / 2, 0.0f, 1e-5f);
    EXPECT_TRUE(sameColor(v[firstPost], metalGrayColor));
}

}  // namespace
