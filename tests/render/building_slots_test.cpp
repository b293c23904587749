// The building slots against the whole building list: on staged cities (a dense map, the demo
// city and the demo city part-grown) every slot holds exactly what buildBuildingVertices draws for
// the bus stops and records of its cells, in the same order, and together the slots hold the
// whole list; through a sequence of edits, loads and new games every slot stays equal to a fresh
// build, and only the slots whose looks changed are uploaded again.
#include "render/world_meshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "city/city.h"
#include "game/app.h"
#include "game/gameplay.h"
#include "render/building_meshes.h"
#include "tests/render/dense_city.h"
#include "tests/support/test_support.h"

namespace {

// Keeps what was last uploaded into each building slot, and which slots each upkeep uploaded.
struct SlotRecorder {
    const SceneMeshes* meshes = nullptr;
    std::vector<VertexList> slots = std::vector<VertexList>(kBuildingSlotCount);
    std::set<int> uploaded;
    MeshUploader uploader() {
        return [this](GpuMesh& slot, const VertexList& v, bool) {
            slot.vertexCount = static_cast<int32_t>(v.size());
            for (int k = 0; k < kBuildingSlotCount; ++k) {
                if (&slot != &meshes->buildingSlots[k]) continue;
                slots[k] = v;
                uploaded.insert(k);
            }
        };
    }
    // One upkeep; returns the building slots it uploaded.
    std::set<int> upkeep(SceneMeshes& m, City& city) {
        meshes = &m;
        uploaded.clear();
        rebuildWorldMeshes(m, city, uploader());
        return uploaded;
    }
};

bool sameVertices(const VertexList& a, const VertexList& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshVertex)) == 0);
}

// An order-free sum over the vertices: equal for two lists holding the same vertices.
uint64_t multisetSum(const VertexList& v) {
    uint64_t sum = 0;
    for (const MeshVertex& vertex : v) {
        uint32_t words[sizeof(MeshVertex) / 4];
        std::memcpy(words, &vertex, sizeof(words));
        uint64_t h = 1469598103934665603ull;
        for (uint32_t w : words) h = (h ^ w) * 1099511628211ull;
        sum += h ^ (h >> 29);
    }
    return sum;
}

bool sameBounds(const Bounds& a, const Bounds& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

// Every slot equals buildBuildingVertices of the city cut down to the slot's cells: the bus
// stops elsewhere cleared and the records elsewhere marked removed (the builder skips them),
// and its bounds are the box around what it holds (empty when it holds nothing). The slots
// together hold the whole list.
void expectSlotsEqualFreshBuild(const SlotRecorder& r, const City& city, const char* where) {
    City cut = city;
    VertexList expected;
    uint64_t slotSum = 0;
    size_t slotVertices = 0;
    for (int k = 0; k < kBuildingSlotCount; ++k) {
        for (int32_t i = 0; i < kCellCount; ++i) {
            const bool here = buildingSlotOf(i % kMapSize, i / kMapSize) == k;
            cut.cells[i].hasBusStop = here ? city.cells[i].hasBusStop : uint8_t{0};
        }
        for (size_t i = 0; i < city.buildings.size(); ++i) {
            const Building& b = city.buildings[i];
            const bool here = insideMap(b.x, b.y) && buildingSlotOf(b.x, b.y) == k;
            cut.buildings[i].kind = here ? b.kind : BuildingKind::removed;
        }
        buildBuildingVertices(cut, expected);
        ASSERT_TRUE(sameVertices(r.slots[k], expected))
            << where << ": slot " << k << " holds " << r.slots[k].size() << " vertices, a fresh build "
            << expected.size();
        const Bounds& bounds = r.meshes->buildingBounds[k];
        EXPECT_TRUE(sameBounds(bounds, vertexBounds(expected))) << where << ": slot " << k;
        EXPECT_EQ(bounds.empty(), expected.empty()) << where << ": slot " << k;
        slotSum += multisetSum(r.slots[k]);
        slotVertices += r.slots[k].size();
    }
    buildBuildingVertices(city, expected);
    EXPECT_EQ(slotVertices, expected.size()) << where;
    EXPECT_EQ(slotSum, multisetSum(expected)) << where;
}

class BuildingSlots : public ::testing::Test {
protected:
    void SetUp() override {
        initDistrictColors();
        initBuildingPalettes();
    }
};

TEST_F(BuildingSlots, StagedCitiesSplitTheWholeListBySlot) {
    struct Case {
        const char* name;
        int demoSteps;  // -1: the dense map
    } cases[] = {{"dense map", -1}, {"demo city", kDemoSteps}, {"part-grown demo city", 15}};
    for (const Case& c : cases) {
        App app;
        if (c.demoSteps < 0) {
            testing_support::stageDenseCity(app.city);
        } else {
            app.buildDemoCity(c.demoSteps);
        }
        SceneMeshes meshes;
        SlotRecorder r;
        EXPECT_EQ(r.upkeep(meshes, app.city).size(), static_cast<size_t>(kBuildingSlotCount)) << c.name;
        expectSlotsEqualFreshBuild(r, app.city, c.name);
        // Spread over several slots (the dense map, with its sites, over all of them).
        int filled = 0;
        for (const VertexList& slot : r.slots) filled += !slot.empty();
        EXPECT_GT(filled, 1) << c.name;
        if (c.demoSteps < 0) {
            EXPECT_EQ(filled, kBuildingSlotCount);
        }
    }
}

TEST_F(BuildingSlots, EditsRebuildOnlyTheSlotsWhoseLooksChanged) {
    testing_support::TempDir dir;
    App app;
    app.savePath = dir.file("savegame.zrw");
    app.buildDemoCity(7);
    City& city = app.city;
    city.money = 1.0e9;
    ASSERT_TRUE(city.placeBuilding(38, 44, BuildingKind::school));  // a site, whatever grew
    SceneMeshes& meshes = app.sceneMeshes;
    SlotRecorder r;
    r.upkeep(meshes, city);

    // The slot of a record, found afresh because erasing renumbers the records.
    const auto slotOfRecord = [&](size_t i) { return buildingSlotOf(city.buildings[i].x, city.buildings[i].y); };
    const auto firstSite = [&]() {
        for (size_t i = 0; i < city.buildings.size(); ++i)
            if (city.buildings[i].progress < 1.0f) return i;
        return city.buildings.size();
    };
    const int stopSlot = buildingSlotOf(45, 48);  // one of the demo's bus stops
    const size_t police = 4;                     // the demo's police station at (49, 50)
    ASSERT_EQ(city.buildings[police].kind, BuildingKind::policeStation);
    const int policeSlot = slotOfRecord(police);

    struct Step {
        const char* name;
        std::function<void()> edit;
        std::function<std::set<int>()> rebuilt;  // the slots the upkeep must upload
    };
    const std::set<int> none;
    int erasedSlot = -1;
    int siteSlot = -1;
    const Step steps[] = {
        {"road far away", [&] { ASSERT_TRUE(city.placeRoad(57, 57, RoadKind::street)); }, [&] { return none; }},
        {"street upgraded", [&] { ASSERT_TRUE(city.placeRoad(44, 48, RoadKind::avenue)); }, [&] { return none; }},
        {"zone", [&] { ASSERT_TRUE(city.setZone(40, 56, Zone::residential)); }, [&] { return none; }},
        {"tax", [&] { city.adjustTaxRate(0, 2); city.updateUtilities(); }, [&] { return none; }},
        {"utilities pass", [&] { city.updateUtilities(); }, [&] { return none; }},
        {"bus stop bulldozed", [&] { ASSERT_TRUE(city.bulldoze(45, 48)); }, [&] { return std::set<int>{stopSlot}; }},
        {"level change",
         [&] {
             city.buildings[police].level = 2;
             const size_t i = firstSite();
             ASSERT_LT(i, city.buildings.size());
             city.buildings[i].level = city.buildings[i].level == 1 ? 2 : 1;  // a site's height follows it
             siteSlot = slotOfRecord(i);
             city.buildingsDirty = 1;
         },
         [&] { return std::set<int>{policeSlot, siteSlot}; }},
        {"site progress",
         [&] {
             const size_t i = firstSite();
             ASSERT_LT(i, city.buildings.size());
             city.buildings[i].progress = 0.75f;
             siteSlot = slotOfRecord(i);
             city.buildingsDirty = 1;
         },
         [&] { return std::set<int>{siteSlot}; }},
        {"police bulldozed", [&] { ASSERT_TRUE(city.bulldoze(49, 50)); }, [&] { return std::set<int>{policeSlot}; }},
        {"renumbering erase",
         [&] {
             // The first record goes: every later one moves down by one, and only its slot changes.
             erasedSlot = slotOfRecord(0);
             city.buildings[0].kind = BuildingKind::removed;
             city.removeMarkedBuildings();
         },
         [&] { return std::set<int>{erasedSlot}; }},
    };
    for (const Step& s : steps) {
        s.edit();
        const std::set<int> got = r.upkeep(meshes, city);
        EXPECT_EQ(got, s.rebuilt()) << s.name;
        expectSlotsEqualFreshBuild(r, city, s.name);
    }

    // Simulation steps: whatever they grow, finish or remove, the slots follow.
    for (int i = 0; i < 6; ++i) {
        city.simulateStep();
        r.upkeep(meshes, city);
        expectSlotsEqualFreshBuild(r, city, "simulation step");
    }

    // A load and a new game drop the slots: every slot is built afresh.
    app.saveGame();
    ASSERT_TRUE(city.placeBuilding(30, 30, BuildingKind::school));
    r.upkeep(meshes, city);
    ASSERT_TRUE(app.loadGame());
    EXPECT_EQ(r.upkeep(meshes, city).size(), static_cast<size_t>(kBuildingSlotCount)) << "load";
    expectSlotsEqualFreshBuild(r, city, "load");
    app.startNewGame();
    EXPECT_EQ(r.upkeep(meshes, city).size(), static_cast<size_t>(kBuildingSlotCount)) << "new game";
    expectSlotsEqualFreshBuild(r, city, "new game");
    for (const VertexList& slot : r.slots) EXPECT_TRUE(slot.empty());
}

TEST_F(BuildingSlots, AStepWithoutAChangeOfLookRebuildsNoSlot) {
    // Everything finished and content: a step reruns every pass and raises the building flag.
    City city;
    testing_support::stageDenseCity(city);
    for (Building& b : city.buildings) {
        b.progress = 1.0f;
        b.happiness = 50.0f;  // one step can neither raise nor lower a level from here
    }
    SceneMeshes meshes;
    SlotRecorder r;
    r.upkeep(meshes, city);
    city.simulateStep();
    EXPECT_EQ(city.buildingsDirty, 1);
    EXPECT_TRUE(r.upkeep(meshes, city).empty());
    expectSlotsEqualFreshBuild(r, city, "quiet step");
}

TEST_F(BuildingSlots, FreeingDropsTheSlots) {
    App app;
    app.buildDemoCity(7);
    SceneMeshes& meshes = app.sceneMeshes;
    SlotRecorder r;
    r.upkeep(meshes, app.city);
    EXPECT_EQ(meshes.buildingSlotsBuilt, 1);
    freeSceneMeshes(meshes);  // the recorder made no GL objects, so nothing is deleted
    EXPECT_EQ(meshes.buildingSlotsBuilt, 0);
    for (int k = 0; k < kBuildingSlotCount; ++k) {
        EXPECT_EQ(meshes.buildingSlots[k].vertexCount, 0) << k;
        EXPECT_TRUE(meshes.buildingLooks[k].empty()) << k;
        EXPECT_TRUE(meshes.buildingBounds[k].empty()) << k;
    }
    app.city.buildingsDirty = 1;
    EXPECT_EQ(r.upkeep(meshes, app.city).size(), static_cast<size_t>(kBuildingSlotCount));
    expectSlotsEqualFreshBuild(r, app.city, "after freeing");
}

}  // namespace
