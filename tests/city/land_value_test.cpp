/*
 * Builds small flat cities, sets their inputs by hand (buildings, roads, traffic, terrain,
 * coverage, districts), runs updatePollutionAndLandValue and compares single cells with worked-out
 * values. No other simulation pass runs between setup and check, so the numbers depend on that one
 * call alone. Land value subtracts the pollution computed in the same call, so a change to a
 * pollution strength or radius also moves the last land value case.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sim_fixtures;

namespace {

// Sets the working flags directly, because no utility or road pass runs here to derive them. The
// returned reference points into city.buildings, so adding another building may invalidate it.
Building& addWorking(City& city, BuildingKind kind, int32_t x, int32_t y, uint8_t level = 1) {
    Building& b = addBuilding(city, kind, x, y, 1.0f, level);
    b.working = b.powered = b.watered = b.hasRoadAccess = 1;
    return b;
}

float pollutionAt(const City& c, int32_t x, int32_t y) { return c.pollution[cellIndex(x, y)]; }

}  // namespace

TEST(CityPollution, GasPlantDisc) {
    City city = flatCity();
    addWorking(city, BuildingKind::gasPowerPlant, 40, 40);
    city.updatePollutionAndLandValue();
    EXPECT_FLOAT_EQ(pollutionAt(city, 40, 40), 0.9f);
    // Pollution falls off linearly with distance: 6 cells out of a radius of 12 leaves 0.9 x (1 -
    // 6/12) = 0.45.
    EXPECT_FLOAT_EQ(pollutionAt(city, 46, 40), 0.45f);
    EXPECT_EQ(pollutionAt(city, 52, 40), 0.0f);  // distance 12 exactly
    EXPECT_EQ(pollutionAt(city, 53, 40), 0.0f);
    EXPECT_EQ(pollutionAt(city, 49, 49), 0.0f);  // 12.73 away: outside the disc, inside the square
    EXPECT_GT(pollutionAt(city, 48, 48), 0.0f);  // 11.31 away
    // The pass also stores the cell's pollution in the building's own record.
    EXPECT_EQ(city.buildings[0].pollution, pollutionAt(city, 40, 40));

    // Two plants side by side saturate their cells; the edge of the map clips the disc.
    addWorking(city, BuildingKind::gasPowerPlant, 41, 40);
    addWorking(city, BuildingKind::gasPowerPlant, 0, 0);
    city.updatePollutionAndLandValue();
    // Unclamped, the sum here would be 0.9 + 0.9 x 11/12 = 1.725.
    EXPECT_EQ(pollutionAt(city, 40, 40), 1.0f);
    EXPECT_EQ(pollutionAt(city, 41, 40), 1.0f);
    EXPECT_FLOAT_EQ(pollutionAt(city, 0, 0), 0.9f);
}

TEST(CityPollution, FactoriesRoadsAndIdleSources) {
    struct Case {
        const char* name;
        uint8_t district, policies;
        float own;
    };
    const Case cases[] = {
        {"no district", 0, 0, 0.66f},
        {"smoke-free district", 4, 1, 0.264f},
        {"district with other policies", 4, 6, 0.66f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City city = flatCity();
        addWorking(city, BuildingKind::factory, 30, 30, 3);
        city.cells[cellIndex(30, 30)].district = tc.district;
        city.districtPolicies[4] = tc.policies;
        city.updatePollutionAndLandValue();
        EXPECT_FLOAT_EQ(pollutionAt(city, 30, 30), tc.own);
        EXPECT_FLOAT_EQ(pollutionAt(city, 32, 30), tc.own * 0.5f);
        EXPECT_EQ(pollutionAt(city, 34, 30), 0.0f);
        // The factory's radius is 4, and (3, 3) away is 4.24, so this cell lies outside the disc.
        EXPECT_EQ(pollutionAt(city, 33, 33), 0.0f);
    }

    // Sources that do not work pollute nothing.
    City idle = flatCity();
    addBuilding(idle, BuildingKind::gasPowerPlant, 10, 10);            // complete, not working
    addBuilding(idle, BuildingKind::factory, 20, 20, 0.5f).working = 0;  // under construction
    idle.updatePollutionAndLandValue();
    // Taking the maximum over the whole map also catches pollution leaking into a cell nobody
    // thought to check.
    EXPECT_EQ(*std::max_element(idle.pollution.begin(), idle.pollution.end()), 0.0f);

    // A fully congested street adds 0.35; traffic off a road adds nothing.
    City roads = flatCity();
    roads.cells[cellIndex(5, 5)].road = RoadKind::street;
    roads.traffic[cellIndex(5, 5)] = 1.0f;
    roads.traffic[cellIndex(6, 6)] = 1.0f;
    roads.updatePollutionAndLandValue();
    EXPECT_FLOAT_EQ(pollutionAt(roads, 5, 5), 0.35f);
    EXPECT_EQ(pollutionAt(roads, 6, 6), 0.0f);
}

TEST(CityLandValue, TermsAndClamp) {
    City city = flatCity();
    city.cells[cellIndex(10, 11)].road = RoadKind::street;
    city.cells[cellIndex(20, 20)].terrain = Terrain::water;
    city.cells[cellIndex(30, 30)].terrain = Terrain::forest;
    city.cells[cellIndex(31, 30)].terrain = Terrain::rock;
    city.cells[cellIndex(32, 30)].terrain = Terrain::sand;
    city.updatePollutionAndLandValue();
    // Captures the city by reference, so it reads the values of the latest update.
    auto lv = [&city](int32_t x, int32_t y) { return city.landValue[cellIndex(x, y)]; };
    EXPECT_FLOAT_EQ(lv(10, 10), 0.53f);   // grass next to a road
    EXPECT_FLOAT_EQ(lv(11, 10), 0.45f);   // diagonal to it: no frontage
    EXPECT_FLOAT_EQ(lv(10, 11), 0.45f);   // the road's own cell
    EXPECT_FLOAT_EQ(lv(20, 20), 0.05f);
    EXPECT_FLOAT_EQ(lv(30, 30), 0.55f);
    EXPECT_FLOAT_EQ(lv(31, 30), 0.2f);
    EXPECT_FLOAT_EQ(lv(32, 30), 0.4f);
    EXPECT_TRUE(city.terrainDirty);

    // Coverage adds, pollution and traffic subtract, and the result stays in 0..1.
    City covered = flatCity();
    const int32_t c = cellIndex(50, 50);
    covered.coverage[enumIndex(CoverageMap::parks)][c] = 0.4f;
    covered.coverage[enumIndex(CoverageMap::education)][c] = 0.5f;
    covered.coverage[enumIndex(CoverageMap::police)][c] = 0.25f;
    covered.coverage[enumIndex(CoverageMap::fire)][c] = 0.25f;
    covered.coverage[enumIndex(CoverageMap::health)][c] = 0.5f;
    covered.updatePollutionAndLandValue();
    // The coverage terms add 0.23 to the grass base, giving 0.68; staying under the clamp lets a
    // wrong weight show.
    EXPECT_FLOAT_EQ(covered.landValue[c], 0.45f + 0.1f + 0.05f + 0.08f);

    for (int32_t m = 0; m < 6; ++m) covered.coverage[m][c] = 1.275f;
    covered.updatePollutionAndLandValue();
    EXPECT_EQ(covered.landValue[c], 1.0f);

    City dirty = flatCity();
    addWorking(dirty, BuildingKind::gasPowerPlant, 60, 60);
    dirty.cells[cellIndex(60, 61)].road = RoadKind::street;
    dirty.traffic[cellIndex(60, 61)] = 1.0f;
    dirty.updatePollutionAndLandValue();
    // Own cell: 0.45 + 0.08 (the road below) - 0.9 x 0.4.
    EXPECT_FLOAT_EQ(dirty.landValue[cellIndex(60, 60)], 0.45f + 0.08f - 0.36f);
    // The road cell: pollution clamped to 1, then -0.4 and -0.2 from traffic: clamped to 0.
    EXPECT_EQ(dirty.landValue[cellIndex(60, 61)], 0.0f);
}
