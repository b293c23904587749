/*
 * Exercises the life of zoned buildings in three passes: growZones creates them,
 * updateBuildingLevels raises, lowers or abandons them, and removeMarkedBuildings erases the
 * abandoned ones. Chance comes from unitHash over seed, step and position, so the tests can repeat
 * the same rolls and predict the outcome exactly. Abandoning only marks a record as removed;
 * indices stay valid until the removal pass compacts the list and renumbers the cells.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace sim_fixtures;

namespace {

// Row 11 zoned residential under a street on row 10, land value 0.5, strong demand: about one
// cell in eight grows, so a pass over the 96 candidates grows some.
City growableRow() {
    City city = flatCity();
    layStreetRow(city, 10);
    for (int32_t x = 0; x < kMapSize; ++x) city.cells[cellIndex(x, 11)].zone = Zone::residential;
    city.landValue.assign(kCellCount, 0.5f);
    city.demand = {1.0f, 1.0f, 1.0f, 1.0f};
    return city;
}

// The first step s >= 0 at which the level roll of a building on (x, y) satisfies pred.
uint32_t stepWithRoll(const City& city, int32_t x, int32_t y, const std::function<bool(float)>& pred) {
    for (uint32_t s = 0;; ++s) {
        if (pred(unitHash(city.seed + 77u, 13u * static_cast<uint32_t>(x) + s, static_cast<uint32_t>(y)))) return s;
    }
}

}  // namespace

TEST(ZoneGrowth, EveryConditionMustHold) {
    struct Case {
        const char* name;
        std::function<void(City&)> edit;
        bool grows;
    };
    // Turns an edit of one cell into an edit of all 96 candidates on row 11. The returned lambda
    // holds its own copy of f, because it is stored in the table and called after this helper has
    // returned.
    auto eachCandidate = [](std::function<void(Cell&, int32_t)> f) {
        return [f](City& c) {
            for (int32_t x = 0; x < kMapSize; ++x) f(c.cells[cellIndex(x, 11)], x);
        };
    };
    // Each failing case breaks one condition for every candidate, so a single new building is
    // enough to fail it. The occupied case stores index 0 although no record exists, since any
    // index other than -1 marks a cell as taken.
    const Case cases[] = {
        {"all conditions hold", [](City&) {}, true},
        {"rain lowers the chance but not to zero", [](City& c) { c.raining = 1; }, true},
        {"no zone", eachCandidate([](Cell& cell, int32_t) { cell.zone = Zone::none; }), false},
        {"a tree", eachCandidate([](Cell& cell, int32_t) { cell.hasTree = 1; }), false},
        {"rock", eachCandidate([](Cell& cell, int32_t) { cell.terrain = Terrain::rock; }), false},
        {"water", eachCandidate([](Cell& cell, int32_t) { cell.terrain = Terrain::water; }), false},
        {"a road on the cell", eachCandidate([](Cell& cell, int32_t) { cell.road = RoadKind::street; }), false},
        {"a building on the cell", eachCandidate([](Cell& cell, int32_t) { cell.building = 0; }), false},
        {"land value below 0.28", [](City& c) { c.landValue.assign(kCellCount, 0.279f); }, false},
        {"demand below -0.5", [](City& c) { c.demand[0] = -0.51f; }, false},
        {"road only diagonal",
         [](City& c) {
             // Odd columns keep their street and lose the zone, even columns keep the zone and
             // lose the street. The zoned cell (2, 11) then touches streets only at (1, 10) and
             // (3, 10), both diagonal.
             for (int32_t x = 0; x < kMapSize; ++x) {
                 c.cells[cellIndex(x, 10)].road = x % 2 ? RoadKind::street : RoadKind::none;
                 if (x % 2) c.cells[cellIndex(x, 11)].zone = Zone::none;
             }
         },
         false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City city = growableRow();
        // A fixed step gives all cases the same rolls, so the difference between them comes from
        // the edit alone.
        city.step = 3;
        tc.edit(city);
        const size_t before = city.buildings.size();
        city.growZones();
        EXPECT_EQ(city.buildings.size() > before, tc.grows);
    }

    // Each zone grows its own kind, gated by its own least land value (offices need 0.36).
    for (Zone z : {Zone::commercial, Zone::offices, Zone::industrial}) {
        City city = growableRow();
        for (int32_t x = 0; x < kMapSize; ++x) city.cells[cellIndex(x, 11)].zone = z;
        // 0.35 lies between the general limit of 0.28 and the 0.36 of offices, so only offices
        // must stay empty.
        city.landValue.assign(kCellCount, 0.35f);
        city.growZones();
        const bool grows = z != Zone::offices;
        ASSERT_EQ(!city.buildings.empty(), grows) << int(z);
        for (const Building& b : city.buildings) EXPECT_EQ(static_cast<int>(b.kind), static_cast<int>(z) - 1);
    }
}

TEST(ZoneGrowth, ScanStartsAtStepTimes37AndStopsAfter14) {
    struct Case {
        uint32_t step;
        uint32_t raining;
    };
    // 250 x 37 = 9250 wraps to cell 34. The largest step makes the 32-bit product itself wrap to
    // 2^32 - 37 before the modulo, which gives cell 7131; the pass must use the same unsigned
    // arithmetic.
    for (const Case& tc : {Case{0, 0}, Case{250, 0}, Case{250, 1}, Case{0xFFFFFFFFu, 0}}) {
        SCOPED_TRACE(tc.step);
        City city = flatCity(11);
        // Streets on even rows, residential and industrial zones on odd rows: every zoned cell
        // touches a road.
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                Cell& cell = city.cells[cellIndex(x, y)];
                if (y % 2 == 0) {
                    cell.road = RoadKind::street;
                } else {
                    cell.zone = y % 4 == 1 ? Zone::residential : Zone::industrial;
                }
            }
        }
        city.landValue.assign(kCellCount, 0.6f);
        city.demand = {1.0f, 0.0f, 0.0f, -0.2f};
        city.step = tc.step;
        city.raining = tc.raining;

        // The cells that should grow: scan order from (step x 37) mod 9216, chance by zone.
        std::vector<int32_t> expected;
        const uint32_t start = (tc.step * 37u) % 9216u;
        for (uint32_t i = 0; i < 9216u && expected.size() < 14; ++i) {
            const int32_t index = static_cast<int32_t>((start + i) % 9216u);
            const Cell& cell = city.cells[index];
            if (cell.zone == Zone::none) continue;
            const float d = cell.zone == Zone::residential ? 1.0f : -0.2f;
            // Must repeat the growth formula operation by operation, because the roll is compared
            // with it exactly. Residential cells get 1.25 x 0.1 x 1.2 = 0.15 and industrial ones
            // 0.05 x 0.1 x 1.2 = 0.006, and rain takes a fifth off both.
            float p = (d + 0.25f) * 0.1f * (0.6f + 0.6f);
            if (tc.raining) p = p * 0.8f;
            const uint32_t x = static_cast<uint32_t>(index % 96), y = static_cast<uint32_t>(index / 96);
            if (unitHash(city.seed + 97u * tc.step, 31u * x + tc.step, y) < p) expected.push_back(index);
        }
        // Makes sure the cap of 14 ended the scan and not the end of the map; otherwise the limit
        // would go untested.
        ASSERT_EQ(expected.size(), 14u);
        if (tc.step == 250) {
            EXPECT_EQ(start, 34u);
        }

        // Marks left by the setup are cleared, so that the count at the end covers only the cells
        // growZones touched.
        city.cellDirty.assign(kCellCount, 0);
        city.growZones();
        ASSERT_EQ(city.buildings.size(), 14u);
        for (size_t i = 0; i < 14; ++i) {
            const Building& b = city.buildings[i];
            // Records are appended in scan order, so record i has to sit on the i-th predicted
            // cell, and that cell has to point back to i.
            EXPECT_EQ(cellIndex(b.x, b.y), expected[i]) << "record " << i;
            const Cell& cell = city.cells[expected[i]];
            EXPECT_EQ(cell.building, static_cast<int32_t>(i));
            EXPECT_EQ(static_cast<int>(b.kind), static_cast<int>(cell.zone) - 1);
            EXPECT_EQ(b.level, 1);
            EXPECT_EQ(b.progress, 0.0f);
            EXPECT_EQ(b.happiness, 55.0f);
            EXPECT_EQ(b.occupants, 0);
            EXPECT_EQ(city.cellDirty[expected[i]], 1);
        }
        EXPECT_EQ(std::count(city.cellDirty.begin(), city.cellDirty.end(), 1), 14);
    }
}

TEST(BuildingLevels, RiseFallAndAbandonment) {
    constexpr int32_t kX = 30, kY = 31;
    const City probe = flatCity();
    // The two steps bracket the chance of rising: a roll below 0.03 must succeed and one of 0.05
    // or more must fail. They carry over to the cases because flatCity gives each city there the
    // same seed as the probe.
    const uint32_t lucky = stepWithRoll(probe, kX, kY, [](float r) { return r < 0.03f; });
    const uint32_t unlucky = stepWithRoll(probe, kX, kY, [](float r) { return r >= 0.05f; });

    struct Case {
        const char* name;
        uint32_t step;
        BuildingKind kind;
        uint8_t level;
        bool working;
        float happiness, landValue, demand;
        int32_t unhappySteps, noServiceSteps;
        float progress;
        uint8_t levelAfter;
        bool abandoned;
    };
    // Pairs of entries sit on either side of a limit: 0.45 against 0.44 for land value, -0.1
    // against -0.11 for demand, 30 against 29 unhappy steps, 8 against 7 steps without service.
    // Levels stay within 1 to 3, and a building can rise and be abandoned in the same call.
    const Case cases[] = {
        {"rises", lucky, BuildingKind::homes, 1, true, 62.0f, 0.45f, -0.1f, 0, 0, 1.0f, 2, false},
        {"level 3 never rises", lucky, BuildingKind::shops, 3, true, 90.0f, 0.9f, 1.0f, 0, 0, 1.0f, 3, false},
        {"roll too high", unlucky, BuildingKind::homes, 1, true, 90.0f, 0.9f, 1.0f, 0, 0, 1.0f, 1, false},
        {"land value 0.44", lucky, BuildingKind::officeTower, 1, true, 90.0f, 0.44f, 1.0f, 0, 0, 1.0f, 1, false},
        {"weak demand", lucky, BuildingKind::factory, 2, true, 90.0f, 0.9f, -0.11f, 0, 0, 1.0f, 2, false},
        {"happy but not working", lucky, BuildingKind::homes, 2, false, 90.0f, 0.9f, 1.0f, 0, 0, 1.0f, 2, false},
        {"falls", lucky, BuildingKind::homes, 2, true, 24.9f, 0.9f, 1.0f, 0, 0, 1.0f, 1, false},
        {"falls without working", lucky, BuildingKind::shops, 3, false, 10.0f, 0.9f, 1.0f, 0, 0, 1.0f, 2, false},
        {"level 1 never falls", lucky, BuildingKind::homes, 1, true, 5.0f, 0.9f, 1.0f, 0, 0, 1.0f, 1, false},
        {"29 unhappy steps", lucky, BuildingKind::homes, 1, true, 50.0f, 0.3f, 1.0f, 29, 7, 1.0f, 1, false},
        {"30 unhappy steps", lucky, BuildingKind::homes, 1, true, 50.0f, 0.3f, 1.0f, 30, 0, 1.0f, 1, true},
        {"abandoned in the step it rose", lucky, BuildingKind::homes, 1, true, 70.0f, 0.9f, 1.0f, 30, 0, 1.0f, 2, true},
        {"8 steps without service", unlucky, BuildingKind::factory, 1, true, 50.0f, 0.3f, 1.0f, 0, 8, 1.0f, 1, true},
        {"service kinds keep their level", lucky, BuildingKind::policeStation, 1, true, 90.0f, 0.9f, 1.0f, 40, 9, 1.0f,
         1, false},
        {"under construction", lucky, BuildingKind::homes, 2, true, 10.0f, 0.9f, 1.0f, 30, 0, 0.5f, 2, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City city = flatCity();
        Building& b = addBuilding(city, tc.kind, kX, kY, tc.progress, tc.level);
        b.working = tc.working ? 1 : 0;
        b.happiness = tc.happiness;
        b.unhappySteps = tc.unhappySteps;
        b.noServiceSteps = tc.noServiceSteps;
        city.landValue[cellIndex(kX, kY)] = tc.landValue;
        // All four demands are equal, so a case does not depend on which of them its kind reads.
        city.demand = {tc.demand, tc.demand, tc.demand, tc.demand};
        city.step = tc.step;
        city.buildingsDirty = 0;
        const uint32_t counter = city.eventCounter;
        city.updateBuildingLevels();
        EXPECT_EQ(city.buildings[0].level, tc.levelAfter);
        // Only a change of level raises the flag here. Abandonment alone leaves it at 0, and the
        // removal pass raises it when the record is really erased.
        EXPECT_EQ(city.buildingsDirty, tc.levelAfter != tc.level ? 1 : 0);
        EXPECT_EQ(city.buildings[0].kind == BuildingKind::removed, tc.abandoned);
        EXPECT_EQ(city.eventCounter, counter + (tc.abandoned ? 1u : 0u));
        if (tc.abandoned) {
            EXPECT_EQ(city.events[0].code, MessageCode::abandoned);
            // The event carries the original kind, which can no longer be read from the record
            // once it is marked as removed.
            EXPECT_EQ(city.events[0].value, static_cast<int32_t>(tc.kind));
        }
    }
}

TEST(BuildingRemoval, ErasesMarkedRecordsAndRenumbersCells) {
    City city = flatCity();
    for (int32_t i = 0; i < 8; ++i) {
        // The occupant count doubles as a name tag: it equals the original index and shows later
        // which records survived and in what order.
        addBuilding(city, BuildingKind::homes, i, 5).occupants = i;
        city.cells[cellIndex(i, 5)].zone = Zone::residential;
    }
    city.buildingsDirty = city.terrainDirty = 0;
    city.removeMarkedBuildings();
    EXPECT_EQ(city.buildings.size(), 8u);
    EXPECT_EQ(city.buildingsDirty, 0);  // nothing marked: nothing raised
    EXPECT_EQ(city.terrainDirty, 0);

    city.buildings[2].kind = BuildingKind::removed;
    city.buildings[5].kind = BuildingKind::removed;
    city.removeMarkedBuildings();
    ASSERT_EQ(city.buildings.size(), 6u);
    // Records behind a gap move down and their cells must follow: 3 becomes 2, 4 becomes 3, 6
    // becomes 4 and 7 becomes 5. The cells of the two erased records go back to -1, which means
    // empty.
    const int32_t expectedCell[8] = {0, 1, -1, 2, 3, -1, 4, 5};
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(city.cells[cellIndex(x, 5)].building, expectedCell[x]) << x;
    const int32_t keptOccupants[6] = {0, 1, 3, 4, 6, 7};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(city.buildings[i].occupants, keptOccupants[i]);
    EXPECT_EQ(city.buildingsDirty, 1);
    EXPECT_EQ(city.terrainDirty, 1);
    EXPECT_EQ(city.cells[cellIndex(2, 5)].zone, Zone::residential);  // free to grow again
}
