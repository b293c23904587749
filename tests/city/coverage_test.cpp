/*
 * Places buildings and bus stops on a flat city, runs updateServiceCoverage and reads single cells
 * of the coverage maps back. Inputs such as budgets, working flags and road cells must be set
 * before the pass, because the maps hold only what the last call painted. Expected values are
 * rebuilt in single precision from distance, radius and budget and compared exactly, so the order
 * of operations in them matters.
 */
#include "city/city.h"
#include "city_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using city_fixtures::addBuilding;
using city_fixtures::flatCity;

namespace {

// Sets the working flag by hand, so no other pass has to run first. A building left without it
// paints nothing, as the idle hospital further down shows.
Building& addWorking(City& city, BuildingKind kind, int32_t x, int32_t y) {
    Building& b = addBuilding(city, kind, x, y);
    b.working = 1;
    return b;
}

float at(const City& city, CoverageMap map, int32_t x, int32_t y) {
    return city.coverage[enumIndex(map)][cellIndex(x, y)];
}

}  // namespace

TEST(CityCoverage, SchoolOwnCellFollowsTheBudget) {
    // (budget / 100)^0.6 in single precision; integer division would give 0 and 1.
    struct Case {
        int32_t budget;
        float own;
    } cases[] = {{50, 0.65975392f}, {100, 1.0f}, {150, 1.2754245f}, {120, powf(1.2f, 0.6f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        City city = flatCity();
        city.serviceBudget[enumIndex(ServiceBudget::education)] = c.budget;
        addWorking(city, BuildingKind::school, 40, 40);
        city.updateServiceCoverage();
        // Coverage falls linearly, (1 - distance / 12) x own value. Cell (46, 40) is 6 away and
        // gets half, (43, 44) is 5 away by the 3-4-5 triangle, and (34, 34) is sqrt(72), about
        // 8.49, away.
        EXPECT_EQ(at(city, CoverageMap::education, 40, 40), c.own);
        EXPECT_EQ(at(city, CoverageMap::education, 46, 40), 0.5f * c.own);
        EXPECT_EQ(at(city, CoverageMap::education, 43, 44), (1.0f - 5.0f / 12.0f) * c.own);
        const float diag = sqrtf(72.0f);
        EXPECT_EQ(at(city, CoverageMap::education, 34, 34), (1.0f - diag / 12.0f) * c.own);
        EXPECT_EQ(at(city, CoverageMap::education, 52, 40), 0.0f);  // distance 12 in a straight line
        EXPECT_EQ(at(city, CoverageMap::education, 40, 28), 0.0f);
        EXPECT_EQ(at(city, CoverageMap::education, 49, 49), 0.0f);  // sqrt(162) > 12
    }
}

TEST(CityCoverage, EachServicePaintsItsOwnMapWithItsRadius) {
    struct Case {
        BuildingKind kind;
        CoverageMap map;
        int32_t radius;
    } cases[] = {
        {BuildingKind::policeStation, CoverageMap::police, 14}, {BuildingKind::fireStation, CoverageMap::fire, 14},
        {BuildingKind::hospital, CoverageMap::health, 18},      {BuildingKind::school, CoverageMap::education, 12},
        {BuildingKind::park, CoverageMap::parks, 9},            {BuildingKind::busDepot, CoverageMap::transit, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        City city = flatCity();
        // Each budget differs, so a pass reading the wrong budget shows.
        for (int32_t i = 0; i < kServiceBudgetCount; ++i) city.serviceBudget[i] = 50 + 10 * i;
        addWorking(city, c.kind, 48, 48);
        // The power plant and the homes work too but provide no service. The loop over the other
        // maps would catch them painting anything.
        addWorking(city, BuildingKind::gasPowerPlant, 10, 10);
        addWorking(city, BuildingKind::homes, 60, 60);
        city.updateServiceCoverage();
        // The budget is looked up with the map's index, which is right only while both enums
        // number the six services alike.
        const float factor = powf(static_cast<float>(city.serviceBudget[enumIndex(c.map)]) / 100.0f, 0.6f);
        const int32_t r = c.radius;
        EXPECT_EQ(at(city, c.map, 48, 48), factor);
        // The last covered cell on the axis is r - 1 away. For radius 14 it gets 1 - 13/14 of the
        // factor, and the cell at exactly r already gets 0.
        EXPECT_EQ(at(city, c.map, 48 + r - 1, 48), (1.0f - static_cast<float>(r - 1) / r) * factor);
        EXPECT_EQ(at(city, c.map, 48, 48 - r), 0.0f);
        EXPECT_EQ(at(city, c.map, 48 + r, 48), 0.0f);
        for (int32_t m = 0; m < kCoverageMapCount; ++m) {
            if (m == enumIndex(c.map)) continue;
            // ASSERT stops at the first wrong cell instead of reporting up to a whole map of them.
            for (float v : city.coverage[m]) ASSERT_EQ(v, 0.0f) << "map " << m;
        }
    }
}

TEST(CityCoverage, OnlyWorkingBuildingsCoverAndOverlapsKeepTheLargest) {
    City city = flatCity();
    addBuilding(city, BuildingKind::hospital, 20, 20);  // not working
    addWorking(city, BuildingKind::park, 50, 50);
    addWorking(city, BuildingKind::park, 53, 50);
    // Stale values everywhere, maps 6 and 7 included, are cleared.
    for (auto& map : city.coverage) std::fill(map.begin(), map.end(), 0.25f);
    city.updateServiceCoverage();
    for (float v : city.coverage[enumIndex(CoverageMap::health)]) ASSERT_EQ(v, 0.0f);
    for (float v : city.coverage[6]) ASSERT_EQ(v, 0.0f);
    for (float v : city.coverage[7]) ASSERT_EQ(v, 0.0f);
    // Between the parks: the nearer one wins, values never add up.
    EXPECT_EQ(at(city, CoverageMap::parks, 51, 50), 1.0f - 1.0f / 9.0f);
    // Cell 52 is 2 from the first park (7/9) and 1 from the second (8/9), so 8/9 stays; a sum
    // would be 15/9. Cell 61 lies 11 from the first park, beyond its radius of 9, so only the
    // second one reaches it.
    EXPECT_EQ(at(city, CoverageMap::parks, 52, 50), 1.0f - 1.0f / 9.0f);
    EXPECT_EQ(at(city, CoverageMap::parks, 53, 50), 1.0f);
    EXPECT_EQ(at(city, CoverageMap::parks, 61, 50), 1.0f - 8.0f / 9.0f);
}

TEST(CityCoverage, BusStopsAddTransitAroundThemselves) {
    for (int32_t budget : {100, 150}) {
        SCOPED_TRACE(budget);
        City city = flatCity();
        city.serviceBudget[enumIndex(ServiceBudget::transit)] = budget;
        const float factor = powf(static_cast<float>(budget) / 100.0f, 0.6f);
        city.cells[cellIndex(30, 30)].road = RoadKind::street;
        city.cells[cellIndex(30, 30)].hasBusStop = 1;
        city.cells[cellIndex(0, 95)].road = RoadKind::street;
        city.cells[cellIndex(0, 95)].hasBusStop = 1;  // at the map's corner
        city.updateServiceCoverage();  // no depot: stops count anyway
        // A stop paints like a small service with radius 3 and strength 0.6. One diagonal step
        // gives (1 - 1.414/3) x 0.6, about 0.32, before the budget factor.
        EXPECT_EQ(at(city, CoverageMap::transit, 30, 30), 0.6f * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 31, 31), ((1.0f - sqrtf(2.0f) / 3.0f) * 0.6f) * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 32, 30), ((1.0f - 2.0f / 3.0f) * 0.6f) * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 33, 30), 0.0f);
        EXPECT_EQ(at(city, CoverageMap::transit, 34, 30), 0.0f);
        EXPECT_EQ(at(city, CoverageMap::transit, 32, 32), ((1.0f - sqrtf(8.0f) / 3.0f) * 0.6f) * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 33, 32), 0.0f);  // sqrt(13) > 3
        // Painting around a corner stop has to be cut off at the map's edge without disturbing the
        // cells inside it.
        EXPECT_EQ(at(city, CoverageMap::transit, 0, 95), 0.6f * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 3, 92), 0.0f);
        EXPECT_EQ(at(city, CoverageMap::transit, 1, 94), ((1.0f - sqrtf(2.0f) / 3.0f) * 0.6f) * factor);

        // A working depot nearby: the larger value stays, whichever painted it.
        addWorking(city, BuildingKind::busDepot, 36, 30);
        city.updateServiceCoverage();
        EXPECT_EQ(at(city, CoverageMap::transit, 30, 30), 0.6f * factor);  // depot: 0.57 x factor
        // The depot is 5 away and gives 9/14, about 0.64, against 0.4 from the stop 1 away. At
        // (30, 30) the stop still wins, so the winner is chosen cell by cell.
        EXPECT_EQ(at(city, CoverageMap::transit, 31, 30), (1.0f - 5.0f / 14.0f) * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 33, 30), (1.0f - 3.0f / 14.0f) * factor);
        EXPECT_EQ(at(city, CoverageMap::transit, 36, 30), factor);
    }
}
