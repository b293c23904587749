// Reference values for the order of the passes inside a step and for the tie-breaks of the
// commuter routing, worked out by hand on towns of a few buildings. Each value below changes
// when a pass reads what another pass has not yet written, or when a search prefers a
// different one of two equally short routes.
#include "city/city.h"
#include "city_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

using city_fixtures::addBuilding;
using city_fixtures::flatCity;

namespace {

// One street cell R = (20, 10) serves everything: a level-1 home east of it with 5 residents,
// a level-1 factory west of it, a wind turbine south and a water pump north. Every trip is the
// one cell R, so step 1 works out as follows:
//  - traffic: 5 residents give trunc(5 x 0.6 + 0.5) = 3 commuters, 3 samples of weight 1 on R,
//    plus 60 for the factory's trucks: traffic(R) = 63 / 900 = 0.07.
//  - pollution: the factory puts 0.22 x (1 - 0.25) = 0.165 on R and 0.22 x 0.5 = 0.11 on the
//    home; R being a road gains 0.07 x 0.35 = 0.0245, so 0.1895 (0.165 if the traffic of this
//    step were not known yet).
//  - land value of the home: 0.45 + 0.08 (road next to it) - 0.11 x 0.4 = 0.486.
//  - population: 3 workers for 18 jobs (factory 8, turbine 4, pump 6): staffing 1/6; the home
//    target happiness is 55 - 25 x 0.11 - 15 x 0.07 + (0.486 - 0.4) x 20 - (5/6) x 15 = 40.42,
//    and the home gains one resident (6).
//  - finances: 6 x 0.5 from the home plus 12 x (1/6) = 2 from the factory: income 5 (2.5 if
//    the taxes were collected before the population moved); expenses 0.5 + 0.5 + 40 + 55 + 0.6.
struct OneCellTown {
    City city = flatCity(9);
    OneCellTown(float homeHappiness) {
        city.cells[cellIndex(20, 10)].road = RoadKind::street;
        Building& home = addBuilding(city, BuildingKind::homes, 21, 10);
        home.occupants = 5;
        home.happiness = homeHappiness;
        addBuilding(city, BuildingKind::factory, 19, 10);
        addBuilding(city, BuildingKind::windTurbine, 20, 11);
        addBuilding(city, BuildingKind::waterPump, 20, 9);
    }
};

}  // namespace

TEST(SimulationOrder, StepOneOfAOneCellTown) {
    OneCellTown town(60.0f);
    City& city = town.city;
    city.simulateStep();

    const int32_t r = cellIndex(20, 10);
    EXPECT_NEAR(city.traffic[r], 0.07f, 1e-6f);
    EXPECT_NEAR(city.pollution[r], 0.1895f, 1e-6f);          // this step's traffic included
    EXPECT_NEAR(city.landValue[cellIndex(21, 10)], 0.486f, 1e-6f);
    EXPECT_NEAR(city.buildings[0].congestion, 0.07f, 1e-6f);
    EXPECT_NEAR(city.buildings[1].staffing, 1.0f / 6.0f, 1e-6f);
    EXPECT_EQ(city.buildings[0].occupants, 6);
    EXPECT_NEAR(city.buildings[0].happiness, 60.0f + (40.42f - 60.0f) * 0.2f, 1e-3f);
    EXPECT_NEAR(city.income, 5.0, 1e-5);                       // taxes after the residents moved
    EXPECT_NEAR(city.expenses, 96.6, 1e-9);
    EXPECT_NEAR(city.money, 150000.0 + 5.0 - 96.6, 1e-5);
}

TEST(SimulationOrder, HomeRisesALevelFromHappiness62) {
    // The level roll of the home at (21, 10) in step 1 with seed 9 is 0.0347 (below 0.05), its
    // land value 0.486 and the residential demand 0: only the happiness decides. After the
    // population pass the happiness is 0.8 h + 0.2 x 40.42 for a starting value h.
    struct Case {
        float startHappiness;
        float happinessAfter;
        int32_t level;
    };
    const Case cases[] = {
        {66.0f, 60.884f, 1},  // at least 60 but below 62: stays
        {68.0f, 62.484f, 2},  // 62 or more: rises
        {62.0f, 57.684f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startHappiness);
        OneCellTown town(c.startHappiness);
        town.city.simulateStep();
        EXPECT_NEAR(town.city.buildings[0].happiness, c.happinessAfter, 1e-3f);
        EXPECT_EQ(town.city.buildings[0].level, c.level);
    }
}

namespace {

// A 3 x 3 ring of street around an empty centre cell. The home's road cell and the factory's
// road cell lie on opposite sides of the ring, so two routes of five cells join them; a police
// station shares the corner next to the home's road cell. Built for the commuter pass alone,
// with the working flags set by hand. With seed 1 at step 0 the six samples pick
// Q F F Q F Q by mixHash(seed, s, 0) mod 22 (factory jobs 0..7, police 8..21).
struct RingCase {
    const char* name;
    int32_t home[2], factory[2], police[2];
    int32_t homeRoad[2], policeRoad[2], factoryRoad[2];
    int32_t taken[2][2];   // the two inner cells of the route that must be taken
    int32_t avoided[2][2]; // the same cells of the other route
};

}  // namespace

TEST(CommuterRouting, EqualRoutesPreferEastThenSouthAndCongestionAveragesPaths) {
    const RingCase cases[] = {
        // Home above the ring, factory below: east (x+1) is tried before west.
        {"vertical trip", {21, 19}, {21, 23}, {22, 19}, {21, 20}, {22, 20}, {21, 22},
         {{22, 21}, {22, 22}}, {{20, 21}, {20, 22}}},
        // Home left of the ring, factory right of it: south (y+1) is tried before north.
        {"horizontal trip", {19, 21}, {23, 21}, {19, 22}, {20, 21}, {20, 22}, {22, 21},
         {{21, 22}, {22, 22}}, {{21, 20}, {22, 20}}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        City city = flatCity(1);
        for (int32_t y = 20; y <= 22; ++y) {
            for (int32_t x = 20; x <= 22; ++x) {
                if (x != 21 || y != 21) city.cells[cellIndex(x, y)].road = RoadKind::street;
            }
        }
        Building& home = addBuilding(city, BuildingKind::homes, c.home[0], c.home[1]);
        home.occupants = 10;  // trunc(10 x 0.6 + 0.5) = 6 commuters, 6 samples of weight 1
        addBuilding(city, BuildingKind::factory, c.factory[0], c.factory[1]);
        addBuilding(city, BuildingKind::policeStation, c.police[0], c.police[1]);
        for (Building& b : city.buildings) b.working = 1;
        city.simulateCommuterTraffic();

        // Trips: all 6 samples on the home's road cell and the police corner, the 3 factory
        // samples on the route taken, and the factory's 60 truck trips at its road cell.
        auto trips = [&city](const int32_t* cell) { return city.trips[cellIndex(cell[0], cell[1])]; };
        EXPECT_FLOAT_EQ(trips(c.homeRoad), 6.0f);
        EXPECT_FLOAT_EQ(trips(c.policeRoad), 6.0f);
        EXPECT_FLOAT_EQ(trips(c.factoryRoad), 63.0f);
        for (const auto& cell : c.taken) EXPECT_FLOAT_EQ(trips(cell), 3.0f);
        for (const auto& cell : c.avoided) EXPECT_FLOAT_EQ(trips(cell), 0.0f);
        EXPECT_EQ(city.commuters, 6u);

        // Factory path mean (6 + 6 + 3 + 3 + 63) / 900 / 5 = 0.018, police path mean
        // (6 + 6) / 900 / 2 = 0.0066667; three of each: the home's congestion is their mean.
        EXPECT_NEAR(city.buildings[0].congestion, (0.018f + 6.0f / 900.0f) / 2.0f, 1e-6f);
        // Buildings without paths of their own take the traffic of their road cell.
        EXPECT_NEAR(city.buildings[1].congestion, 63.0f / 900.0f, 1e-6f);
        EXPECT_NEAR(city.buildings[2].congestion, 6.0f / 900.0f, 1e-6f);
    }
}
