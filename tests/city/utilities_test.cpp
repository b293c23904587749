/*
 * Checks how the city works out road access, power, water and the working flag of its buildings.
 * Most tests lay a street, append a few building records, run updateUtilities once and read back
 * the flags by record index and the coverage maps by cell. Record order matters throughout,
 * because consumers are served in that order and equal distances go to the earlier source. The
 * last test instead fills whole maps at random and compares every flag and both maps with a slow,
 * plainly written reference.
 */
#include "city/city.h"
#include "city_fixtures.h"

#include <gtest/gtest.h>

using city_fixtures::addBuilding;
using city_fixtures::flatCity;
using city_fixtures::layStreetRow;

namespace {

// A flat city with a street along row 40: records on rows 39 and 41 touch it.
City streetCity() {
    City city = flatCity();
    layStreetRow(city, 40);
    return city;
}

// Coverage falls in a straight line from 1 at the source. Dividing by r + 1 keeps the outermost
// cell above zero: reach(30, 30) is 1 - 30/31, about 0.032, so an edge cell can be told from one
// out of reach. The tests compare with exact equality, so this must stay the same float expression
// as in paint below.
float reach(int32_t d, int32_t r) { return 1.0f - static_cast<float>(d) / static_cast<float>(r + 1); }

}  // namespace

// Roads are added in the reverse of the search order, so each new one has to displace the answer
// given before it.
TEST(CityRoadAccess, FirstFourNeighbourHoldingARoad) {
    City city = flatCity();
    EXPECT_EQ(city.adjacentRoadCell(10, 10), -1);
    city.cells[cellIndex(10, 9)].road = RoadKind::avenue;   // (x, y-1)
    EXPECT_EQ(city.adjacentRoadCell(10, 10), cellIndex(10, 9));
    city.cells[cellIndex(10, 11)].road = RoadKind::street;  // (x, y+1) comes first
    EXPECT_EQ(city.adjacentRoadCell(10, 10), cellIndex(10, 11));
    city.cells[cellIndex(9, 10)].road = RoadKind::street;   // (x-1, y) before that
    EXPECT_EQ(city.adjacentRoadCell(10, 10), cellIndex(9, 10));
    city.cells[cellIndex(11, 10)].road = RoadKind::street;  // (x+1, y) first of all
    EXPECT_EQ(city.adjacentRoadCell(10, 10), cellIndex(11, 10));
    // Diagonals and the cell's own road do not count; the map edge is never crossed.
    City edge = flatCity();
    // (1, 1) touches (0, 0) only diagonally, and the next line puts a road on the queried cell
    // itself; neither may be returned.
    edge.cells[cellIndex(1, 1)].road = RoadKind::street;
    edge.cells[cellIndex(0, 0)].road = RoadKind::street;
    EXPECT_EQ(edge.adjacentRoadCell(0, 0), -1);
    edge.cells[cellIndex(95, 94)].road = RoadKind::street;
    // Here the neighbours at x+1 and y+1 lie outside the map, so the search has to pass over them
    // and still find the one at y-1.
    EXPECT_EQ(edge.adjacentRoadCell(95, 95), cellIndex(95, 94));
    EXPECT_EQ(edge.adjacentRoadCell(95, 0), -1);

    // Both flags start out wrong: the first park has roads on all four sides but is marked 0, the
    // second has none but is marked 1. The update must therefore clear flags as well as set them.
    Building& b = addBuilding(city, BuildingKind::park, 10, 10);
    b.hasRoadAccess = 0;
    addBuilding(city, BuildingKind::park, 30, 30).hasRoadAccess = 1;
    city.updateRoadAccess();
    EXPECT_EQ(city.buildings[0].hasRoadAccess, 1);
    EXPECT_EQ(city.buildings[1].hasRoadAccess, 0);
}

TEST(CityUtilities, PowerReachesThirtyCellsNotThirtyOne) {
    City city = streetCity();
    // The plant on row 41 and the pump on row 39 both touch the street on row 40. Without that
    // road access they would serve nobody and the distances below would prove nothing.
    addBuilding(city, BuildingKind::gasPowerPlant, 10, 41);
    addBuilding(city, BuildingKind::waterPump, 11, 39);
    addBuilding(city, BuildingKind::homes, 40, 41);  // Chebyshev distance 30
    addBuilding(city, BuildingKind::homes, 41, 41);  // 31
    city.updateUtilities();
    EXPECT_EQ(city.buildings[2].powered, 1);
    EXPECT_EQ(city.buildings[2].working, 0);  // the pump's 20 cells do not reach
    EXPECT_EQ(city.buildings[3].powered, 0);
    EXPECT_EQ(city.buildings[3].working, 0);

    EXPECT_EQ(city.powerCoverage[cellIndex(10, 41)], 1.0f);
    EXPECT_EQ(city.powerCoverage[cellIndex(40, 41)], reach(30, 30));
    // Distance is the larger of the two axis differences, so (40, 71) is 30 away from (10, 41) on
    // both axes and still counts as 30. The covered area is a square, not a circle.
    EXPECT_EQ(city.powerCoverage[cellIndex(40, 71)], reach(30, 30));  // diagonal corner of the square
    // 15 columns and 19 rows away, so the larger difference, 19, decides.
    EXPECT_EQ(city.powerCoverage[cellIndex(25, 60)], reach(19, 30));
    EXPECT_EQ(city.powerCoverage[cellIndex(41, 41)], 0.0f);
    EXPECT_EQ(city.powerCoverage[cellIndex(10, 72)], 0.0f);
    // 10 columns and 30 rows away: the last row covered on the upper side, matching the limit
    // checked to the right.
    EXPECT_EQ(city.powerCoverage[cellIndex(0, 11)], reach(30, 30));
    EXPECT_EQ(city.waterCoverage[cellIndex(31, 39)], reach(20, 20));
    EXPECT_EQ(city.waterCoverage[cellIndex(32, 39)], 0.0f);
    // The sum is 2 when both dirty flags stand at 1 after the pass.
    EXPECT_EQ(city.buildingsDirty + city.terrainDirty, 2);
}

TEST(CityUtilities, WaterReachAndWorkingNeedsAllThree) {
    City city = streetCity();
    addBuilding(city, BuildingKind::gasPowerPlant, 50, 39);
    addBuilding(city, BuildingKind::waterPump, 50, 41);
    addBuilding(city, BuildingKind::school, 70, 41);   // water distance 20
    addBuilding(city, BuildingKind::hospital, 71, 39); // 21
    // Row 45 has no street beside it. The station is 10 cells from both sources, so lack of road
    // access is the only thing that can stop it working.
    addBuilding(city, BuildingKind::policeStation, 60, 45);  // in reach, no road access
    city.updateUtilities();
    const Building& school = city.buildings[2];
    const Building& hospital = city.buildings[3];
    const Building& police = city.buildings[4];
    // Four flags of 0 or 1 add up to 4 only when all of them are set.
    EXPECT_EQ(school.powered + school.watered + school.hasRoadAccess + school.working, 4);
    // The plant is also 21 cells away but reaches 30, so water alone is what the hospital lacks.
    EXPECT_EQ(hospital.powered, 1);
    EXPECT_EQ(hospital.watered, 0);
    EXPECT_EQ(hospital.working, 0);
    EXPECT_EQ(police.powered + police.watered, 2);
    EXPECT_EQ(police.hasRoadAccess, 0);
    EXPECT_EQ(police.working, 0);
    // Sources: complete and connected, so they work.
    EXPECT_EQ(city.buildings[0].working, 1);
    EXPECT_EQ(city.buildings[1].working, 1);
}

// The turbine supplies 60 units within 22 cells. Sixty homes recorded earlier use them up, so the
// home right beside it gets nothing although it is the nearest.
TEST(CityUtilities, CapacityGoesByRecordOrderNotDistance) {
    City city = streetCity();
    addBuilding(city, BuildingKind::windTurbine, 48, 41);
    int placed = 0;
    // Sixty homes further away first, the nearest one last.
    for (int32_t x = 26; x <= 70 && placed < 60; ++x) {
        for (int32_t y : {39, 41}) {
            // Columns 47 to 49 stay free, which keeps these homes at least 2 cells from the
            // turbine at x = 48 and leaves (49, 41) for the last one. Columns 26 to 46 give 42
            // homes and 50 to 58 the other 18.
            if (placed == 60 || (x >= 47 && x <= 49)) continue;
            addBuilding(city, BuildingKind::homes, x, y);
            ++placed;
        }
    }
    // The index checks below assume records 1 to 60 are these homes and 61 is the near one, so a
    // wrong count has to stop the test here.
    ASSERT_EQ(placed, 60);
    addBuilding(city, BuildingKind::homes, 49, 41);  // distance 1
    city.updateUtilities();
    for (size_t i = 1; i <= 60; ++i) EXPECT_EQ(city.buildings[i].powered, 1) << i;
    EXPECT_EQ(city.buildings[61].powered, 0);
    // The exhausted turbine still shows on the power map.
    EXPECT_EQ(city.powerCoverage[cellIndex(49, 41)], reach(1, 22));
}

TEST(CityUtilities, EqualDistanceGoesToTheEarlierSource) {
    City city = streetCity();
    addBuilding(city, BuildingKind::solarFarm, 30, 41);  // A, first record
    addBuilding(city, BuildingKind::solarFarm, 50, 41);  // B
    // 44 homes only A reaches leave it one unit.
    int placed = 0;
    // A solar farm has 45 units and reaches 16 cells. Column 14 is exactly 16 from A at x = 30,
    // while column 33 is 17 from B at x = 50, so every one of these homes can draw on A alone.
    for (int32_t y = 42; y <= 44 && placed < 44; ++y) {
        for (int32_t x = 14; x <= 33 && placed < 44; ++x) {
            addBuilding(city, BuildingKind::homes, x, y);
            ++placed;
        }
    }
    addBuilding(city, BuildingKind::homes, 40, 41);  // H: distance 10 to both
    addBuilding(city, BuildingKind::homes, 16, 41);  // K: only A reaches
    city.updateUtilities();
    // H cannot show directly which farm served it, so K does: had H drawn on B, A would still have
    // a unit for K, which is 14 cells from A and 34 from B.
    const size_t h = city.buildings.size() - 2, k = city.buildings.size() - 1;
    EXPECT_EQ(city.buildings[h].powered, 1);
    EXPECT_EQ(city.buildings[k].powered, 0) << "H must have used A's last unit";
}

TEST(CityUtilities, TieAfterTheNearestRanDryStillGoesToTheEarlierSource) {
    City city = streetCity();
    // The second street gives B on row 42 its road access through (10, 43); row 40 is two cells
    // away from it.
    layStreetRow(city, 43);
    addBuilding(city, BuildingKind::solarFarm, 10, 41);  // A, index 0
    addBuilding(city, BuildingKind::solarFarm, 12, 41);  // C, index 1
    addBuilding(city, BuildingKind::solarFarm, 10, 42);  // B, index 2
    int placed = 0;
    for (int32_t y = 30; y <= 38 && placed < 45; ++y) {
        // These 45 homes empty A exactly. Where C is equally near, as for (9, 30) at distance 11
        // from both, A still wins by its lower index, so C keeps all its units.
        for (int32_t x = 0; x <= 9 && placed < 45; ++x, ++placed) addBuilding(city, BuildingKind::homes, x, y);  // A's
    }
    placed = 0;
    for (int32_t y = 30; y <= 38 && placed < 44; ++y) {
        // These 44 homes leave C one unit. Column 20 on row 30 is 11 from both A and C, but A is
        // already empty; B is further than C from every home in this block.
        for (int32_t x = 20; x <= 27 && placed < 44; ++x, ++placed) addBuilding(city, BuildingKind::homes, x, y);  // C's
    }
    addBuilding(city, BuildingKind::homes, 11, 41);  // Z: A ran dry; C and B both at distance 1
    addBuilding(city, BuildingKind::homes, 28, 41);  // Y: only C reaches
    city.updateUtilities();
    const size_t z = city.buildings.size() - 2, y = city.buildings.size() - 1;
    // Every filler home must have been served, otherwise the counts of units left in A and C would
    // be wrong and the two checks below would mean nothing.
    for (size_t i = 3; i < z; ++i) ASSERT_EQ(city.buildings[i].powered, 1) << i;
    EXPECT_EQ(city.buildings[z].powered, 1);
    EXPECT_EQ(city.buildings[y].powered, 0) << "Z must have taken C's last unit";
}

TEST(CityUtilities, ConsumersWithoutRoadTakeUnitsThoseUnderConstructionDoNot) {
    City city = streetCity();
    addBuilding(city, BuildingKind::solarFarm, 30, 41);
    addBuilding(city, BuildingKind::waterPump, 30, 39);
    // Records 2 to 41, in two rows of 20 within the farm's reach. If these unfinished homes drew
    // power, only 5 of the 45 units would remain for the shops.
    for (int i = 0; i < 40; ++i) addBuilding(city, BuildingKind::homes, 20 + i % 20, 50 + i / 20, 0.5f);
    // Records 42 to 86, in rows 43 to 45, which no street touches. They cannot work, yet they take
    // all 45 units of the farm.
    for (int i = 0; i < 45; ++i) addBuilding(city, BuildingKind::shops, 20 + i % 20, 43 + i / 20);
    addBuilding(city, BuildingKind::homes, 31, 41);  // with road access, but last in line
    city.updateUtilities();
    for (size_t i = 2; i < 42; ++i) {
        const Building& b = city.buildings[i];
        ASSERT_EQ(b.powered + b.watered + b.working, 0) << i;  // under construction: nothing
    }
    for (size_t i = 42; i < 87; ++i) {
        const Building& b = city.buildings[i];
        ASSERT_EQ(b.hasRoadAccess, 0) << i;
        ASSERT_EQ(b.powered, 1) << i;
        ASSERT_EQ(b.watered, 1) << i;
        ASSERT_EQ(b.working, 0) << i;
    }
    const Building& last = city.buildings.back();
    EXPECT_EQ(last.hasRoadAccess, 1);
    EXPECT_EQ(last.powered, 0);
    // The pump has 130 units, so water is still left after the 45 shops; only power has run out.
    EXPECT_EQ(last.watered, 1);
    EXPECT_EQ(last.working, 0);
}

TEST(CityUtilities, DepotParkAndSourcesFlags) {
    // Each case places one building in a fresh city with no other water source. Where a case
    // expects watered to be 1, the flag therefore comes from the rules for that kind and not from
    // a pump's supply.
    struct Case {
        const char* name;
        BuildingKind kind;
        float progress;
        // road chooses between row 41, beside the street, and row 45, away from it. power adds a
        // finished gas plant ten columns to the left.
        bool road, power;
        uint8_t powered, watered, working;
    } cases[] = {
        {"depot under construction", BuildingKind::busDepot, 0.5f, true, true, 0, 1, 0},
        {"depot without water", BuildingKind::busDepot, 1.0f, true, true, 1, 1, 1},
        {"depot without power", BuildingKind::busDepot, 1.0f, true, false, 0, 1, 0},
        {"depot without road", BuildingKind::busDepot, 1.0f, false, true, 1, 1, 0},
        {"park with road alone", BuildingKind::park, 1.0f, true, false, 1, 1, 1},
        {"park without road", BuildingKind::park, 1.0f, false, true, 1, 1, 0},
        {"park under construction", BuildingKind::park, 0.0f, true, true, 1, 1, 0},
        {"pump complete", BuildingKind::waterPump, 1.0f, true, false, 1, 1, 1},
        {"turbine under construction", BuildingKind::windTurbine, 0.8f, true, false, 1, 1, 0},
        {"fire station without water", BuildingKind::fireStation, 1.0f, true, true, 1, 0, 0},
        {"school under construction", BuildingKind::school, 0.0f, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        City city = streetCity();
        if (c.power) addBuilding(city, BuildingKind::gasPowerPlant, 10, 41);
        addBuilding(city, c.kind, 20, c.road ? 41 : 45, c.progress);
        city.updateUtilities();
        // The building under test is record 1 or 0 depending on whether the plant was added, so it
        // is taken from the end.
        const Building& b = city.buildings.back();
        EXPECT_EQ(b.powered, c.powered);
        EXPECT_EQ(b.watered, c.watered);
        EXPECT_EQ(b.working, c.working);
    }
}

TEST(CityUtilities, UnfinishedOrUnconnectedSourcesServeNobody) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "under construction" : "no road access");
        City city = streetCity();
        addBuilding(city, BuildingKind::gasPowerPlant, 10, variant == 0 ? 41 : 45, variant == 0 ? 0.8f : 1.0f);
        // A progress of 0.99 is still unfinished: a source has to reach 1.0 before it supplies
        // anything.
        addBuilding(city, BuildingKind::waterPump, 12, variant == 0 ? 41 : 45, variant == 0 ? 0.99f : 1.0f);
        addBuilding(city, BuildingKind::homes, 15, 41);
        // Old values are put into the power map so that the pass must wipe it even when no source
        // is left to paint.
        std::fill(city.powerCoverage.begin(), city.powerCoverage.end(), 0.7f);
        city.updateUtilities();
        EXPECT_EQ(city.buildings[2].powered, 0);
        EXPECT_EQ(city.buildings[2].watered, 0);
        for (int32_t i = 0; i < kCellCount; ++i) {
            ASSERT_EQ(city.powerCoverage[i], 0.0f);
            ASSERT_EQ(city.waterCoverage[i], 0.0f);
        }
    }
}

TEST(CityUtilities, PlacingAndBulldozingRerunTheUtilities) {
    City city = streetCity();
    addBuilding(city, BuildingKind::homes, 20, 41);
    addBuilding(city, BuildingKind::waterPump, 21, 41);
    // The records added directly need an explicit pass; from here on placeBuilding and bulldoze
    // have to run it themselves.
    city.updateUtilities();
    ASSERT_EQ(city.buildings[0].powered, 0);
    ASSERT_TRUE(city.placeBuilding(22, 41, BuildingKind::windTurbine));
    EXPECT_EQ(city.buildings[2].working, 0);  // under construction
    EXPECT_EQ(city.buildings[0].powered, 0);
    // Writing progress does not run the pass. The park placed next needs no power or water and is
    // there only to trigger it.
    city.buildings[2].progress = 1.0f;
    ASSERT_TRUE(city.placeBuilding(30, 41, BuildingKind::park));
    EXPECT_EQ(city.buildings[0].powered, 1);
    EXPECT_EQ(city.buildings[0].working, 1);
    ASSERT_TRUE(city.bulldoze(22, 41));
    EXPECT_EQ(city.buildings[0].powered, 0);
    EXPECT_EQ(city.powerCoverage[cellIndex(22, 41)], 0.0f);
}

namespace {

// The utilities rule written as plainly as possible: every consumer scans every source.
struct ReferenceFlags {
    // One entry per building, in record order, so index i matches city.buildings[i]. The two float
    // maps are indexed by cellIndex.
    std::vector<uint8_t> access, powered, watered, working;
    std::vector<float> power, water;
};

// Works in three steps: collect road access and the sources that supply, serve the consumers in
// record order while counting capacity down, then paint the maps. It reads no flag stored in the
// city, so it can run before updateUtilities without depending on it.
ReferenceFlags referenceUtilities(const City& city) {
    auto hasRoad = [&](int32_t x, int32_t y) { return insideMap(x, y) && city.cells[cellIndex(x, y)].road != RoadKind::none; };
    struct Source {
        int32_t x, y, capacity, radius;
    };
    std::vector<Source> power, water;
    ReferenceFlags out;
    for (const Building& b : city.buildings) {
        const bool access = hasRoad(b.x + 1, b.y) || hasRoad(b.x - 1, b.y) || hasRoad(b.x, b.y + 1) || hasRoad(b.x, b.y - 1);
        // Stored before the skip below, so that access keeps one entry for every building and not
        // just for sources.
        out.access.push_back(access);
        if (b.progress < 1.0f || !access) continue;
        // Capacities and radii are written out here on purpose as plain numbers; if the city's own
        // figures change, these four lines must follow.
        if (b.kind == BuildingKind::gasPowerPlant) power.push_back({b.x, b.y, 150, 30});
        if (b.kind == BuildingKind::solarFarm) power.push_back({b.x, b.y, 45, 16});
        if (b.kind == BuildingKind::windTurbine) power.push_back({b.x, b.y, 60, 22});
        if (b.kind == BuildingKind::waterPump) water.push_back({b.x, b.y, 130, 20});
    }
    auto take = [](std::vector<Source>& list, int32_t x, int32_t y) {
        int best = -1, bestD = 1 << 30;
        for (size_t i = 0; i < list.size(); ++i) {
            const int32_t d = std::max(std::abs(x - list[i].x), std::abs(y - list[i].y));
            // Empty sources are passed over, so the search goes on to the next nearest. The strict
            // comparison keeps the first source found at a given distance, which is the one with
            // the earlier record.
            if (list[i].capacity > 0 && d <= list[i].radius && d < bestD) {
                best = static_cast<int>(i);
                bestD = d;
            }
        }
        if (best < 0) return false;
        list[best].capacity--;
        return true;
    };
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const Building& b = city.buildings[i];
        // The rules below go by the enum's numeric order: 8 is the park, 9 follows the depot's
        // rules, and 10 upwards are the sources. Inserting or moving a kind breaks them.
        const int k = static_cast<int>(b.kind);
        const bool complete = b.progress >= 1.0f;
        uint8_t p = 0, w = 0, work = 0;
        if (k == 8 || k >= 10) {
            p = w = 1;
            work = complete && out.access[i];
        } else if (!complete) {
            w = k == 9;
        } else if (k == 9) {
            p = take(power, b.x, b.y);
            w = 1;
            work = p && out.access[i];
        } else {
            // Both units are taken whatever the other result is and without looking at road
            // access, so a building that ends up not working still uses up supply.
            p = take(power, b.x, b.y);
            w = take(water, b.x, b.y);
            work = p && w && out.access[i];
        }
        out.powered.push_back(p);
        out.watered.push_back(w);
        out.working.push_back(work);
    }
    // Capacity is ignored, so an exhausted source still paints its full square. Where squares
    // overlap the strongest value stays; values are not added up.
    auto paint = [](const std::vector<Source>& list) {
        std::vector<float> map(kCellCount, 0.0f);
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                for (const Source& s : list) {
                    const int32_t d = std::max(std::abs(x - s.x), std::abs(y - s.y));
                    if (d > s.radius) continue;
                    const float v = 1.0f - static_cast<float>(d) / static_cast<float>(s.radius + 1);
                    if (v > map[cellIndex(x, y)]) map[cellIndex(x, y)] = v;
                }
            }
        }
        return map;
    };
    out.power = paint(power);
    out.water = paint(water);
    return out;
}

}  // namespace

TEST(CityUtilities, MatchesThePlainRuleOnCrowdedRandomCities) {
    // Far more consumers than capacity, so sources run dry all over the map and the search
    // for the next nearest source with capacity left is exercised everywhere.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        City city = flatCity();
        for (int32_t y = 0; y < kMapSize; ++y) {
            // About one row in four gets a street. It starts at column 0 to 39 and ends at 55 to
            // 95, so it can never be empty or run off the map.
            if (mixHash(seed, 1, y) % 4 == 0) layStreetRow(city, y, mixHash(seed, 2, y) % 40, 55 + mixHash(seed, 3, y) % 41);
        }
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                const uint32_t h = mixHash(seed + 100, x, y);
                // About 35 in 100 of the cells without a road get a building.
                if (city.cells[cellIndex(x, y)].road != RoadKind::none || h % 100 >= 35) continue;
                // Out of 400 picks, 3 are gas plants, 4 solar farms, 4 wind turbines and 6 pumps.
                // The rest are spread over kinds 0 to 9, which include no sources.
                const uint32_t pick = (h >> 8) % 400;
                BuildingKind kind;
                if (pick < 3) kind = BuildingKind::gasPowerPlant;
                else if (pick < 7) kind = BuildingKind::solarFarm;
                else if (pick < 11) kind = BuildingKind::windTurbine;
                else if (pick < 17) kind = BuildingKind::waterPump;
                else kind = static_cast<BuildingKind>((h >> 16) % 10);
                // One building in eight is left half finished, so unfinished sources and consumers
                // occur as well.
                addBuilding(city, kind, x, y, (h >> 20) % 8 == 0 ? 0.5f : 1.0f);
            }
        }
        const ReferenceFlags expected = referenceUtilities(city);
        city.updateUtilities();
        int powered = 0;
        for (size_t i = 0; i < city.buildings.size(); ++i) {
            const Building& b = city.buildings[i];
            ASSERT_EQ(b.hasRoadAccess, expected.access[i]) << i;
            ASSERT_EQ(b.powered, expected.powered[i]) << i;
            ASSERT_EQ(b.watered, expected.watered[i]) << i;
            ASSERT_EQ(b.working, expected.working[i]) << i;
            // Parks and sources are marked powered without drawing a unit, so counting them would
            // hide a shortage.
            powered += b.powered && !(b.kind == BuildingKind::park || static_cast<int>(b.kind) >= 10);
        }
        // These two bounds guard the test itself: a city where almost nobody or almost everybody
        // has power would not exercise the search past empty sources.
        EXPECT_GT(powered, 100);
        EXPECT_LT(powered, static_cast<int>(city.buildings.size()) * 9 / 10) << "capacity should run out";
        // The maps must agree bit for bit, so a change in the order of float operations can fail
        // here even if the values look equal.
        EXPECT_TRUE(city_fixtures::sameBytes(city.powerCoverage, expected.power));
        EXPECT_TRUE(city_fixtures::sameBytes(city.waterCoverage, expected.water));
    }
}
