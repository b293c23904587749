// The mesh upkeep run headless: a recorder takes the place of the GPU upload, so each scenario
// checks exactly which slots were rebuilt, with how many vertices, and what the city keeps.
#include "render/world_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "city/city.h"

namespace {

struct Upload {
    const GpuMesh* slot;
    size_t vertices;
    bool dynamic;
};

struct Recorder {
    std::vector<Upload> uploads;
    MeshUploader uploader() {
        return [this](GpuMesh& slot, const VertexList& v, bool dynamic) {
            uploads.push_back({&slot, v.size(), dynamic});
            slot.vertexCount = static_cast<int32_t>(v.size());
        };
    }
    int count(const GpuMesh& slot) const {
        int n = 0;
        for (const Upload& u : uploads) n += u.slot == &slot ? 1 : 0;
        return n;
    }
    static std::vector<int> slotsOf(const std::vector<Upload>& uploads, const GpuMesh* slots, int n) {
        std::vector<int> out;
        for (const Upload& u : uploads)
            for (int k = 0; k < n; ++k)
                if (u.slot == &slots[k]) out.push_back(k);
        return out;
    }
    std::vector<int> chunks(const SceneMeshes& m) const { return slotsOf(uploads, m.chunks, kTerrainChunkCount); }
    std::vector<int> buildingSlots(const SceneMeshes& m) const {
        return slotsOf(uploads, m.buildingSlots, kBuildingSlotCount);
    }
};

int firstChunkOf(int x, int y) { return (y / kChunkCells) * kChunksPerSide + x / kChunkCells; }

class WorldMeshes : public ::testing::Test {
protected:
    void SetUp() override {
        initDistrictColors();
        city.generate(2026);
        rebuildWorldMeshes(meshes, city, first.uploader());
    }
    // One more upkeep, recorded from scratch.
    Recorder upkeep() {
        Recorder r;
        rebuildWorldMeshes(meshes, city, r.uploader());
        return r;
    }
    City city;
    SceneMeshes meshes;
    Recorder first;
};

TEST_F(WorldMeshes, FirstUpkeepBuildsEverySurfaceThenNothing) {
    std::vector<int> expected;
    for (int k = 0; k < kTerrainChunkCount; ++k) expected.push_back(k);
    EXPECT_EQ(first.chunks(meshes), expected);
    for (const GpuMesh& c : meshes.chunks) EXPECT_EQ(c.vertexCount, 1536);
    EXPECT_EQ(first.count(meshes.water), 1);
    EXPECT_EQ(meshes.water.vertexCount, 6);
    EXPECT_EQ(first.count(meshes.roads), 1);
    EXPECT_EQ(meshes.roads.vertexCount, 0);  // a new map has no roads
    EXPECT_EQ(first.count(meshes.trees), 1);
    EXPECT_GT(meshes.trees.vertexCount, 0);
    EXPECT_EQ(meshes.trees.vertexCount % 36, 0);  // six-sided cones
    for (const Upload& u : first.uploads) EXPECT_FALSE(u.dynamic);
    EXPECT_EQ(meshes.waterBuilt, 1);
    EXPECT_EQ(meshes.lastSeason, 0);  // 1 March: spring
    EXPECT_EQ(meshes.rebuildRequested, 0);

    std::vector<int> everySlot;
    for (int k = 0; k < kBuildingSlotCount; ++k) everySlot.push_back(k);
    EXPECT_EQ(first.buildingSlots(meshes), everySlot);  // a new map raises the building flag
    for (const GpuMesh& slot : meshes.buildingSlots) EXPECT_EQ(slot.vertexCount, 0);  // and has no buildings yet
    EXPECT_EQ(meshes.buildingSlotsBuilt, 1);

    // Flags and the dirty map consumed.
    EXPECT_EQ(city.terrainDirty, 0);
    EXPECT_EQ(city.roadsDirty, 0);
    EXPECT_EQ(city.treesDirty, 0);
    EXPECT_EQ(city.buildingsDirty, 0);
    for (uint8_t d : city.cellDirty) ASSERT_EQ(d, 0);

    EXPECT_TRUE(upkeep().uploads.empty());
}

TEST_F(WorldMeshes, UpkeepChangesNothingButTheFlags) {
    city.markCellDirty(3, 3);
    city.terrainDirty = 1;
    city.roadsDirty = 1;
    const std::vector<float> heights = city.heights;
    std::vector<Cell> cells = city.cells;
    const double money = city.money;
    const float hour = city.hour;
    upkeep();
    EXPECT_EQ(city.heights, heights);
    EXPECT_EQ(std::memcmp(city.cells.data(), cells.data(), cells.size() * sizeof(Cell)), 0);
    EXPECT_EQ(city.money, money);
    EXPECT_EQ(city.hour, hour);
}

TEST_F(WorldMeshes, OverlayChangeRebuildsChunksAndRoadsOnly) {
    for (OverlayMode mode : {OverlayMode::traffic, OverlayMode::normal}) {
        setOverlayMode(meshes, mode);
        Recorder r = upkeep();
        EXPECT_EQ(r.chunks(meshes).size(), 36u);
        EXPECT_EQ(r.count(meshes.roads), 1);
        EXPECT_EQ(r.count(meshes.trees), 0);
        EXPECT_TRUE(r.buildingSlots(meshes).empty());
        EXPECT_EQ(r.uploads.size(), 37u);
    }
    setOverlayMode(meshes, OverlayMode::normal);  // the same overlay again
    EXPECT_TRUE(upkeep().uploads.empty());
}

TEST_F(WorldMeshes, ZonePaintRebuildsItsChunkAndTheNeighboursItTouches) {
    // The flat grass centre: an inner cell, a cell on a chunk's right edge, a chunk corner.
    struct Case { int x, y; std::vector<int> chunks; } cases[] = {
        {44, 44, {14}},
        {47, 44, {14, 15}},
        {47, 47, {14, 15, 20, 21}},
        {48, 44, {14, 15}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(city.setZone(c.x, c.y, Zone::residential)) << c.x << "," << c.y;
        Recorder r = upkeep();
        EXPECT_EQ(r.chunks(meshes), c.chunks) << c.x << "," << c.y;
        EXPECT_EQ(r.count(meshes.trees), 1);
        EXPECT_EQ(r.count(meshes.roads), 0);
        for (uint8_t d : city.cellDirty) ASSERT_EQ(d, 0);
        EXPECT_NE(std::find(c.chunks.begin(), c.chunks.end(), firstChunkOf(c.x, c.y)), c.chunks.end());
    }
}

TEST_F(WorldMeshes, BuildingSlotsFollowTheBuildingFlagAndWhatChanged) {
    // The flag without a change of look rebuilds nothing.
    city.buildingsDirty = 1;
    EXPECT_TRUE(upkeep().uploads.empty());
    EXPECT_EQ(city.buildingsDirty, 0);

    // A placed building raises it (with the terrain and tree flags): its slot alone is rebuilt.
    const int slot = buildingSlotOf(44, 44);
    ASSERT_TRUE(city.placeBuilding(44, 44, BuildingKind::policeStation));
    Recorder r = upkeep();
    EXPECT_EQ(r.buildingSlots(meshes), std::vector<int>{slot});
    EXPECT_FALSE(r.uploads.back().dynamic);
    EXPECT_GT(meshes.buildingSlots[slot].vertexCount, 2000);  // a construction site with its crane
    const int32_t site = meshes.buildingSlots[slot].vertexCount;

    // A change the city did not flag leaves the slot as it is, until the flag comes.
    city.buildings[0].progress = 1.0f;
    EXPECT_TRUE(upkeep().uploads.empty());
    EXPECT_EQ(meshes.buildingSlots[slot].vertexCount, site);
    city.buildingsDirty = 1;
    r = upkeep();
    EXPECT_EQ(r.buildingSlots(meshes), std::vector<int>{slot});
    EXPECT_EQ(meshes.buildingSlots[slot].vertexCount, 282);  // the finished police station

    // Other flags never rebuild the buildings.
    city.roadsDirty = 1;
    city.treesDirty = 1;
    city.markCellDirty(10, 10);
    EXPECT_TRUE(upkeep().buildingSlots(meshes).empty());
    // A road elsewhere reruns the utilities and raises the flag; no look changed.
    ASSERT_TRUE(city.placeRoad(45, 44, RoadKind::street));
    EXPECT_EQ(city.buildingsDirty, 1);
    EXPECT_TRUE(upkeep().buildingSlots(meshes).empty());
    // A bus stop is part of its cell's slot.
    ASSERT_TRUE(city.placeBusStop(45, 44));
    r = upkeep();
    EXPECT_EQ(r.buildingSlots(meshes), std::vector<int>{slot});
    EXPECT_EQ(meshes.buildingSlots[slot].vertexCount, 282 + 246);

    // A drop rebuilds every slot once.
    dropBuildingSlots(meshes);
    city.buildingsDirty = 1;
    EXPECT_EQ(upkeep().buildingSlots(meshes).size(), static_cast<size_t>(kBuildingSlotCount));
    EXPECT_EQ(meshes.buildingSlots[slot].vertexCount, 282 + 246);
}

TEST_F(WorldMeshes, SeasonChangeRebuildsChunksRoadsAndTrees) {
    city.day = 31;  // 1 April: another month of the same season
    EXPECT_TRUE(upkeep().uploads.empty());
    city.day = 92;  // 1 June: summer
    Recorder r = upkeep();
    EXPECT_EQ(r.chunks(meshes).size(), 36u);
    EXPECT_EQ(r.count(meshes.roads), 1);
    EXPECT_EQ(r.count(meshes.trees), 1);
    EXPECT_EQ(r.count(meshes.water), 0);
    EXPECT_EQ(meshes.lastSeason, 1);
    EXPECT_TRUE(upkeep().uploads.empty());
}

TEST_F(WorldMeshes, RoadPlacementRebuildsTerrainRoadsAndTrees) {
    ASSERT_TRUE(city.placeRoad(46, 46, RoadKind::street));
    Recorder r = upkeep();
    EXPECT_EQ(r.chunks(meshes).size(), 36u);
    EXPECT_EQ(meshes.roads.vertexCount, 6);
    EXPECT_EQ(r.count(meshes.trees), 1);
    VertexList roads;
    fillRoadVertices(meshes, city, roads);
    ASSERT_EQ(roads.size(), 6u);
    EXPECT_EQ(roads[0].data[0], 3.0f);
    EXPECT_FLOAT_EQ(roads[0].position[1], city.heights[cornerIndex(46, 46)] + 0.18f);
    EXPECT_EQ(roads[2].uv[0], 1.0f);
    EXPECT_EQ(roads[2].uv[1], 1.0f);
}

TEST(WorldMeshColors, CornersAverageOnlyCellsOnTheMap) {
    initDistrictColors();
    City city;  // flat, all grass, no zones
    SceneMeshes meshes;
    meshes.overlayMode = OverlayMode::power;  // power overlay: colour depends only on the coverage
    city.powerCoverage[cellIndex(0, 0)] = 1.0f;
    city.powerCoverage[cellIndex(95, 95)] = 1.0f;
    VertexList v;
    fillTerrainChunkVertices(meshes, city, 0, v);
    ASSERT_EQ(v.size(), 1536u);
    // Map corner (0, 0) belongs to cell (0, 0) alone: full power colour.
    EXPECT_FLOAT_EQ(v[0].color[0], 0.98f);
    // Corner (1, 0) averages cells (0, 0) and (1, 0).
    EXPECT_FLOAT_EQ(v[1].color[0], (0.98f + 0.15f) / 2.0f);
    // Corner (1, 1) averages four cells, one of them powered.
    EXPECT_NEAR(v[2].color[0], (0.98f + 3 * 0.15f) / 4.0f, 1e-6f);
    VertexList last;
    fillTerrainChunkVertices(meshes, city, 35, last);
    // The last cell's C2 is map corner (96, 96).
    EXPECT_FLOAT_EQ(last[1535 - 3].position[0], 768.0f);
    EXPECT_FLOAT_EQ(last[1535 - 3].position[2], 768.0f);
    EXPECT_FLOAT_EQ(last[1535 - 3].color[0], 0.98f);
}

TEST(WorldMeshColors, OverlaysZonesAndDistricts) {
    initDistrictColors();
    City city;
    SceneMeshes meshes;
    Cell& cell = city.cells[cellIndex(10, 20)];
    const float j = (unitHash(10, 20, 11) - 0.5f) * 0.07f;
    const Vec3 grass{0.46f + j, 0.70f + j, 0.30f + 0.5f * j};
    Vec3 c = terrainCellColor(meshes, city, 10, 20, 0);
    EXPECT_FLOAT_EQ(c.x, grass.x);
    EXPECT_FLOAT_EQ(c.z, grass.z);
    cell.zone = Zone::industrial;
    cell.district = 3;
    c = terrainCellColor(meshes, city, 10, 20, 0);
    const float zoned = grass.x + (0.88f - grass.x) * 0.38f;
    EXPECT_FLOAT_EQ(c.x, zoned + (0.95f - zoned) * 0.4f);
    cell.terrain = Terrain::sand;  // the same in every season
    EXPECT_FLOAT_EQ(terrainCellColor(meshes, city, 10, 20, 0).y, terrainCellColor(meshes, city, 10, 20, 3).y);

    struct Case { OverlayMode mode; float value; Vec3 want; } cases[] = {
        {OverlayMode::water, 0.5f, {0.175f, 0.39f, 0.59f}},      // water coverage
        {OverlayMode::pollution, 1.0f, {0.36f, 0.22f, 0.10f}},  // pollution, clamped
        {OverlayMode::happy, 0.0f, {0.80f, 0.27f, 0.22f}},      // land value
        {OverlayMode::happy, 2.0f, {0.26f, 0.74f, 0.38f}},      // land value, clamped
    };
    for (const Case& k : cases) {
        meshes.overlayMode = k.mode;
        city.waterCoverage[cellIndex(10, 20)] = k.value;
        city.pollution[cellIndex(10, 20)] = k.value;
        city.landValue[cellIndex(10, 20)] = k.value;
        c = terrainCellColor(meshes, city, 10, 20, 0);
        EXPECT_NEAR(c.x, k.want.x, 1e-6f) << int(k.mode);
        EXPECT_NEAR(c.y, k.want.y, 1e-6f) << int(k.mode);
        EXPECT_NEAR(c.z, k.want.z, 1e-6f) << int(k.mode);
    }
}

TEST(WorldMeshColors, RoadTrafficColours) {
    City city;
    SceneMeshes meshes;
    meshes.overlayMode = OverlayMode::traffic;
    struct Case { float traffic; Vec3 want; } cases[] = {
        {-1.0f, {0.25f, 0.78f, 0.36f}}, {0.0f, {0.25f, 0.78f, 0.36f}}, {0.25f, {0.60f, 0.79f, 0.28f}},
        {0.5f, {0.95f, 0.80f, 0.20f}},  {1.0f, {0.90f, 0.18f, 0.14f}}, {3.0f, {0.90f, 0.18f, 0.14f}},
    };
    for (const Case& c : cases) {
        city.cells[cellIndex(5, 5)].road = RoadKind::avenue;
        city.traffic[cellIndex(5, 5)] = c.traffic;
        VertexList v;
        fillRoadVertices(meshes, city, v);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[3].color[0], c.want.x, 1e-6f) << c.traffic;
        EXPECT_NEAR(v[3].color[1], c.want.y, 1e-6f) << c.traffic;
        EXPECT_NEAR(v[3].color[2], c.want.z, 1e-6f) << c.traffic;
    }
    meshes.overlayMode = OverlayMode::normal;
    VertexList v;
    fillRoadVertices(meshes, city, v);
    const float k = 0.92f + 0.08f * unitHash(5, 5, 3);
    EXPECT_FLOAT_EQ(v[0].color[0], 0.27f * k);
    EXPECT_FLOAT_EQ(v[0].color[2], 0.29f * k);
}

TEST(WorldMeshTrees, OnlyFreeCellsGrowTrees) {
    City city;
    for (int x = 0; x < 3; ++x) city.cells[cellIndex(x, 0)].hasTree = 1;
    city.cells[cellIndex(1, 0)].road = RoadKind::street;
    city.cells[cellIndex(2, 0)].building = 0;
    VertexList v;
    fillTreeVertices(city, v);
    ASSERT_EQ(v.size(), 36u);
    // The cone of cell (0, 0): base inside the cell's middle 40 %, apex 7 s above it.
    const float px = (0.3f + 0.4f * unitHash(0, 0, 21)) * 8.0f;
    const float s = 0.8f + 0.5f * unitHash(0, 0, 23);
    EXPECT_FLOAT_EQ(v[2].position[0], px);
    EXPECT_FLOAT_EQ(v[2].position[1], 7.0f * s);
    EXPECT_EQ(v[0].data[0], 0.0f);
}

TEST(WorldMeshHover, RebuildsOnlyOnChangeAndHidesOffTheMap) {
    City city;
    city.heights[cornerIndex(96, 96)] = 4.0f;
    SceneMeshes meshes;
    Recorder r;
    const float yellow[3] = {1, 1, 0}, red[3] = {1, 0, 0};
    updateHoverMarkerMesh(meshes, city, 95, 95, 1, yellow, r.uploader());
    ASSERT_EQ(r.uploads.size(), 1u);
    EXPECT_EQ(meshes.hoverX, 95);
    VertexList v;
    fillHoverMarkerVertices(city, 95, 95, {1, 1, 0}, v);
    EXPECT_FLOAT_EQ(v[2].position[1], 4.35f);  // corner (96, 96)
    EXPECT_FLOAT_EQ(v[2].color[0], 0.55f);
    EXPECT_EQ(v[2].data[1], 1.0f);
    updateHoverMarkerMesh(meshes, city, 95, 95, 1, yellow, r.uploader());
    EXPECT_EQ(r.uploads.size(), 1u);  // same cell, same colour
    updateHoverMarkerMesh(meshes, city, 95, 95, 1, red, r.uploader());
    EXPECT_EQ(r.uploads.size(), 2u);
    for (int x : {96, -1}) {
        updateHoverMarkerMesh(meshes, city, 95, 95, 1, yellow, r.uploader());
        updateHoverMarkerMesh(meshes, city, x, 10, 1, yellow, r.uploader());
        EXPECT_EQ(meshes.hoverX, -1);
        EXPECT_EQ(meshes.hoverMarker.vertexCount, 0);
    }
    updateHoverMarkerMesh(meshes, city, 95, 95, 1, yellow, r.uploader());
    updateHoverMarkerMesh(meshes, city, 95, 95, 0, yellow, r.uploader());
    EXPECT_EQ(meshes.hoverY, -1);
    const size_t before = r.uploads.size();
    updateHoverMarkerMesh(meshes, city, 95, 95, 1, yellow, r.uploader());  // shown again after hiding
    EXPECT_EQ(r.uploads.size(), before + 1);
}

}  // namespace
