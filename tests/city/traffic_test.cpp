/*
 * Checks how simulateCommuterTraffic turns residents and workplaces into load on the roads.
 * Commuters are grouped into at most 360 weighted samples; each picks a workplace and either rides
 * transit or adds its weight to every cell of its road path. Factory trucks are added on top, and
 * trips over capacity then give traffic and each building's congestion. Buildings are added with
 * their flags already set, so no utilities pass is needed, and small or single-street layouts make
 * each path predictable.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace sim_fixtures;

namespace {

// The returned reference points into the city's building list, so use it before adding another
// building, which may move the records.
Building& addWorking(City& city, BuildingKind kind, int32_t x, int32_t y, uint8_t level = 1, int32_t occupants = 0) {
    Building& b = addBuilding(city, kind, x, y, 1.0f, level);
    b.working = b.powered = b.watered = b.hasRoadAccess = 1;
    b.occupants = occupants;
    return b;
}

float tripsAt(const City& c, int32_t x, int32_t y) { return c.trips[cellIndex(x, y)]; }
float maxOf(const std::vector<float>& v) { return *std::max_element(v.begin(), v.end()); }

// 1667 residents: trunc(1667 x 0.6 + 0.5) = 1000 commuters.
constexpr int32_t kThousandCommuters = 1667;

}  // namespace

// Finds the first running total strictly greater than the value, which turns a draw into a
// weighted choice: with 5, 10, 15, draws 0 to 4 pick index 0 and 5 to 9 pick index 1. An empty
// list gives -1, which must not be used as an index.
TEST(CommuterTraffic, UpperBoundIndex) {
    const std::vector<int64_t> totals = {5, 10, 15};
    EXPECT_EQ(upperBoundIndex({}, 0), -1);
    EXPECT_EQ(upperBoundIndex(totals, 0), 0);
    EXPECT_EQ(upperBoundIndex(totals, 4), 0);
    EXPECT_EQ(upperBoundIndex(totals, 5), 1);
    EXPECT_EQ(upperBoundIndex(totals, 14), 2);
    EXPECT_EQ(upperBoundIndex(totals, 15), 2);  // none greater: the last
    EXPECT_EQ(upperBoundIndex(totals, 99), 2);
    EXPECT_EQ(upperBoundIndex({7}, 6), 0);
}

TEST(CommuterTraffic, NothingMovesWithoutBothEnds) {
    // Homes but no working workplace: no trips, no trucks, no riders.
    City homesOnly = flatCity();
    layStreetRow(homesOnly, 10);
    addWorking(homesOnly, BuildingKind::homes, 5, 11, 1, 10);
    addBuilding(homesOnly, BuildingKind::factory, 20, 11, 1.0f, 2);  // not working
    // Leftovers from an earlier pass: riders and traffic have to be cleared even when there is
    // nowhere to travel to.
    homesOnly.transitRiders = 5;
    homesOnly.traffic.assign(kCellCount, 0.5f);
    homesOnly.simulateCommuterTraffic();
    // Commuters are counted before workplaces are looked at: trunc(10 x 0.6 + 0.5) = 6.
    EXPECT_EQ(homesOnly.commuters, 6u);
    EXPECT_EQ(homesOnly.transitRiders, 0u);
    EXPECT_EQ(maxOf(homesOnly.trips), 0.0f);
    EXPECT_EQ(maxOf(homesOnly.traffic), 0.0f);
    // Capacity is filled in even when nothing moves: 900 for a street, 2700 for an avenue, 0 where
    // there is no road.
    EXPECT_EQ(homesOnly.roadCapacity[cellIndex(0, 10)], 900u);
    EXPECT_EQ(homesOnly.roadCapacity[cellIndex(0, 11)], 0u);

    // A working factory without commuters sends no trucks either.
    City worksOnly = flatCity();
    layStreetRow(worksOnly, 10);
    worksOnly.cells[cellIndex(3, 10)].road = RoadKind::avenue;
    addWorking(worksOnly, BuildingKind::factory, 20, 11, 2);
    addWorking(worksOnly, BuildingKind::homes, 5, 11, 1, 0);  // nobody lives here yet
    worksOnly.simulateCommuterTraffic();
    EXPECT_EQ(worksOnly.commuters, 0u);
    EXPECT_EQ(maxOf(worksOnly.trips), 0.0f);
    EXPECT_EQ(worksOnly.roadCapacity[cellIndex(3, 10)], 2700u);
}

// Home and shop lie on opposite sides of (5, 10), so the path starts and ends in that one cell,
// which must be loaded once per trip and not twice.
TEST(CommuterTraffic, SharedRoadCellIsAOneCellPath) {
    City city = flatCity();
    layStreetRow(city, 10);
    addWorking(city, BuildingKind::homes, 5, 11, 1, 10);  // 6 commuters: 6 samples of weight 1
    addWorking(city, BuildingKind::shops, 5, 9);
    city.simulateCommuterTraffic();
    EXPECT_EQ(city.commuters, 6u);
    EXPECT_EQ(tripsAt(city, 5, 10), 6.0f);
    float elsewhere = 0.0f;
    for (int32_t i = 0; i < kCellCount; ++i) {
        if (i != cellIndex(5, 10)) elsewhere = std::max(elsewhere, city.trips[i]);
    }
    EXPECT_EQ(elsewhere, 0.0f);
    EXPECT_FLOAT_EQ(city.traffic[cellIndex(5, 10)], 6.0f / 900.0f);
    EXPECT_FLOAT_EQ(city.buildings[0].congestion, 6.0f / 900.0f);  // the mean over its path
    EXPECT_FLOAT_EQ(city.buildings[1].congestion, 6.0f / 900.0f);  // no paths: its road cell
}

TEST(CommuterTraffic, ThousandCommutersMake360WeightedSamples) {
    City city = flatCity();
    layStreetRow(city, 10);
    addWorking(city, BuildingKind::homes, 5, 11, 3, kThousandCommuters);
    addWorking(city, BuildingKind::shops, 30, 9);
    addWorking(city, BuildingKind::shops, 60, 9);
    city.simulateCommuterTraffic();
    EXPECT_EQ(city.commuters, 1000u);
    const float w = static_cast<float>(1000.0 / 360.0);
    EXPECT_FLOAT_EQ(w, 2.7777777f);
    // Every sample starts at the home's road cell; each adds w to every cell of its path.
    EXPECT_NEAR(tripsAt(city, 5, 10), 1000.0f, 0.01f);
    EXPECT_NEAR(tripsAt(city, 30, 10), 1000.0f, 0.01f);
    // Only trips to the farther shop cross x = 45, so dividing by the weight gives back a whole
    // number of samples.
    const float farSamples = tripsAt(city, 45, 10) / w;
    EXPECT_NEAR(farSamples, std::round(farSamples), 1e-3f);
    // An even split would send about 180 of the 360 samples to each shop; the bounds leave room
    // for the spread of the draws.
    EXPECT_GT(farSamples, 100.0f);
    EXPECT_LT(farSamples, 260.0f);
    // Exact equality works because the same samples add the same weight to both cells.
    EXPECT_EQ(tripsAt(city, 45, 10), tripsAt(city, 60, 10));
    EXPECT_EQ(tripsAt(city, 61, 10), 0.0f);
    EXPECT_EQ(tripsAt(city, 4, 10), 0.0f);
    EXPECT_FLOAT_EQ(city.traffic[cellIndex(5, 10)], 1.0f);  // 1000 over 900, clamped
}

TEST(CommuterTraffic, BreadthFirstSearchTakesTheFixedNeighbourOrder) {
    // A ring of road around (11, 11); both ways from (10, 10) to (12, 12) are four steps long.
    City city = flatCity();
    for (int32_t i = 10; i <= 12; ++i) {
        city.cells[cellIndex(i, 10)].road = RoadKind::street;
        city.cells[cellIndex(i, 12)].road = RoadKind::street;
        city.cells[cellIndex(10, i)].road = RoadKind::street;
        city.cells[cellIndex(12, i)].road = RoadKind::street;
    }
    addWorking(city, BuildingKind::homes, 10, 9, 1, 10);  // road cell (10, 10)
    addWorking(city, BuildingKind::shops, 13, 12);        // road cell (12, 12)
    city.simulateCommuterTraffic();
    // (x+1) before (y+1): along the top row first, then down the right side.
    const std::pair<int32_t, int32_t> taken[] = {{10, 10}, {11, 10}, {12, 10}, {12, 11}, {12, 12}};
    const std::pair<int32_t, int32_t> skipped[] = {{10, 11}, {10, 12}, {11, 12}};
    // Both routes are equally short, so the neighbour order alone decides. Changing it would move
    // all six trips to the other side of the ring.
    for (auto [x, y] : taken) EXPECT_EQ(tripsAt(city, x, y), 6.0f) << x << "," << y;
    for (auto [x, y] : skipped) EXPECT_EQ(tripsAt(city, x, y), 0.0f) << x << "," << y;
}

TEST(CommuterTraffic, TrucksAndDisconnectedNetworks) {
    struct Case {
        const char* name;
        uint8_t policies;
        float trucks;
    };
    for (const Case& tc : {Case{"plain", 0, 120.0f}, Case{"no-trucks district", 2, 60.0f}}) {
        SCOPED_TRACE(tc.name);
        City city = flatCity();
        layStreetRow(city, 10, 0, 10);
        layStreetRow(city, 10, 40, 60);  // not connected to the first
        addWorking(city, BuildingKind::homes, 5, 11, 1, 10);
        // Trucks need commuters to exist, not to arrive: the six residents on the other network
        // are enough to set them going.
        addWorking(city, BuildingKind::factory, 50, 11, 2);
        city.cells[cellIndex(50, 11)].district = 5;
        city.districtPolicies[5] = tc.policies;
        city.simulateCommuterTraffic();
        // Every commuter trip is dropped; only the trucks load the factory's road cell.
        EXPECT_EQ(tripsAt(city, 50, 10), tc.trucks);
        float others = 0.0f;
        for (int32_t i = 0; i < kCellCount; ++i) {
            if (i != cellIndex(50, 10)) others = std::max(others, city.trips[i]);
        }
        EXPECT_EQ(others, 0.0f);
        EXPECT_FLOAT_EQ(city.traffic[cellIndex(50, 10)], tc.trucks / 900.0f);
        EXPECT_EQ(city.buildings[0].congestion, 0.0f);                    // its own road is empty
        EXPECT_FLOAT_EQ(city.buildings[1].congestion, tc.trucks / 900.0f);  // the truck cell
    }
}

// The shop is far from the stop, so a stop near the home is enough. Home (40, 41) to stop (45, 46)
// is 5 in both directions and counts as 5, so the larger of the two offsets decides; adding them
// would give 10 and rule the stop out.
TEST(CommuterTraffic, TransitNeedsADepotAndANearbyStop) {
    struct Case {
        const char* name;
        bool depot;
        int32_t stopX, stopY;
        uint8_t homePolicies;
        bool riders;
    };
    const Case cases[] = {
        {"stop 5 away diagonally", true, 45, 46, 0, true},
        {"stop 6 away", true, 46, 47, 0, false},
        {"no working depot", false, 45, 46, 0, false},
        {"transit-first district", true, 45, 46, 4, true},
    };
    uint32_t plainRiders = 0, firstRiders = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City city = flatCity();
        layStreetRow(city, 40);
        addWorking(city, BuildingKind::homes, 40, 41, 3, kThousandCommuters);
        addWorking(city, BuildingKind::shops, 60, 39);
        Building& depot = addWorking(city, BuildingKind::busDepot, 80, 41);
        depot.working = tc.depot ? 1 : 0;
        city.cells[cellIndex(tc.stopX, tc.stopY)].hasBusStop = 1;
        city.cells[cellIndex(40, 41)].district = 1;
        city.districtPolicies[1] = tc.homePolicies;
        city.simulateCommuterTraffic();
        EXPECT_EQ(city.transitRiders > 0, tc.riders);
        // Riders leave the road: the home's road cell carries only the others.
        const float w = static_cast<float>(1000.0 / 360.0);
        // Riders and road trips together make up the 1000 commuters. The tolerance of 2 allows for
        // riders being a whole number while the weight is a fraction.
        EXPECT_NEAR(tripsAt(city, 40, 40) + static_cast<float>(city.transitRiders), 1000.0f, 2.0f);
        EXPECT_LT(tripsAt(city, 40, 40) / w, 361.0f);
        // Of the cases without a policy, only the first has riders, so the later ones do not
        // overwrite its number.
        if (tc.riders && tc.homePolicies == 0) plainRiders = city.transitRiders;
        if (tc.homePolicies != 0) firstRiders = city.transitRiders;
    }
    // About 45 % and 58.5 % of the samples.
    EXPECT_NEAR(plainRiders, 450.0, 80.0);
    // The policy raises the share by a factor of 1.3: 0.45 x 1.3 = 0.585. With 360 samples the
    // number of riders typically strays by about 26, so 80 is roughly three times that.
    EXPECT_NEAR(firstRiders, 585.0, 80.0);
    EXPECT_GT(firstRiders, plainRiders);
}
