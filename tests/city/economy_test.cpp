/*
 * Checks the three economy passes, updatePopulation, applyFinances and updateDemand, against
 * figures worked out by hand on very small cities. The passes communicate through fields of City
 * and Building such as workers, staffing, goodsSupply and demand. Each test fills in the fields
 * its pass reads instead of running the other passes first, so a failure points at one pass. The
 * helpers set the utility flags directly for the same reason.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

using namespace sim_fixtures;

namespace {

// A complete building with the flags the utilities pass gives a connected one.
Building& addWorking(City& city, BuildingKind kind, int32_t x, int32_t y, uint8_t level = 1) {
    Building& b = addBuilding(city, kind, x, y, 1.0f, level);
    b.working = b.powered = b.watered = b.hasRoadAccess = 1;
    return b;
}

// The number of residents may exceed what the level can hold. updatePopulation counts them all for
// that pass and cuts them to capacity afterwards, which the staffing test relies on.
Building& addHome(City& city, int32_t x, int32_t y, int32_t residents, uint8_t level = 1) {
    Building& b = addWorking(city, BuildingKind::homes, x, y, level);
    b.occupants = residents;
    return b;
}

}  // namespace

TEST(CityEconomy, JobsByKindAndLevel) {
    // Rows follow the numeric value of the kind, columns are levels 1 to 3. The growing rows scale
    // with the square of the level, 4 x 3 x 3 = 36 and 8 x 3 x 3 = 72; the others ignore it. A new
    // kind needs a row here in enum order.
    const int32_t expected[kBuildingKindCount][3] = {
        {0, 0, 0}, {4, 16, 36}, {8, 32, 72}, {8, 32, 72}, {14, 14, 14}, {14, 14, 14}, {40, 40, 40},
        {25, 25, 25}, {2, 2, 2}, {12, 12, 12}, {22, 22, 22}, {5, 5, 5}, {4, 4, 4}, {6, 6, 6},
    };
    for (uint8_t kind = 0; kind < kBuildingKindCount; ++kind) {
        for (uint8_t level = 1; level <= 3; ++level) {
            EXPECT_EQ(jobsForKind(kind, level), expected[kind][level - 1]) << int(kind) << " level " << int(level);
        }
    }
    // A kind number outside the table yields no jobs rather than a read past its end.
    EXPECT_EQ(jobsForKind(255, 1), 0);
    Building b;
    b.kind = BuildingKind::officeTower;
    b.level = 2;
    EXPECT_EQ(buildingJobs(b), 32);
}

TEST(CityEconomy, StaffingFromResidentsAndJobs) {
    // 100 residents and 80 jobs: 60 workers, ratio 0.75.
    City city = flatCity();
    addHome(city, 0, 0, 100, 3);
    for (int32_t i = 0; i < 20; ++i) addWorking(city, BuildingKind::shops, 1 + i, 0);
    city.updatePopulation();
    EXPECT_EQ(city.population, 100u);
    // Workers are 0.6 of the residents. Here 60 workers for 80 jobs give the ratio r = 0.75 that
    // the shops are staffed with.
    EXPECT_EQ(city.workers, 60);
    EXPECT_EQ(city.jobs, 80u);
    EXPECT_EQ(city.employed, 60u);
    EXPECT_EQ(city.buildings[1].occupants, 3);  // trunc(4 x 0.75 + 0.5)
    // Shops without a working factory sell nothing: no goods, no staffing; workers stay.
    EXPECT_EQ(city.goodsRatio, 0.0f);
    EXPECT_EQ(city.buildings[1].staffing, 0.0f);
    // Demand for goods stays at 60 although the goods ratio is 0, so the shortage does not feed
    // back into the demand that caused it.
    EXPECT_EQ(city.goodsDemand, 60.0f);

    // Factories without shops: ratio 1 and staffing r.
    City works = flatCity();
    addHome(works, 0, 0, 50, 3);
    addWorking(works, BuildingKind::factory, 1, 0, 2);  // 32 jobs, 30 workers
    works.updatePopulation();
    // With no shops nothing is demanded, and the ratio is then 1 instead of a division by zero.
    EXPECT_EQ(works.goodsRatio, 1.0f);
    EXPECT_FLOAT_EQ(works.buildings[1].staffing, 30.0f / 32.0f);
    EXPECT_EQ(works.buildings[1].occupants, 30);
    EXPECT_FLOAT_EQ(works.goodsSupply, 12.0f * 30.0f / 32.0f);

    // An office tower without educated residents is staffed at 0.4 x r; with all educated at r.
    City offices = flatCity();
    addHome(offices, 0, 0, 10);
    addWorking(offices, BuildingKind::officeTower, 1, 0);  // 8 jobs, 6 workers
    offices.updatePopulation();
    EXPECT_EQ(offices.educatedShare, 0.0f);
    EXPECT_FLOAT_EQ(offices.buildings[1].staffing, 0.4f * 0.75f);
    EXPECT_EQ(offices.buildings[1].occupants, 2);  // trunc(8 x 0.3 + 0.5)
    // Coverage of 0.3 on the home's cell makes the share 1, not 0.3: a home's residents count as
    // educated all together once the cell is covered well enough.
    offices.coverage[enumIndex(CoverageMap::education)][cellIndex(0, 0)] = 0.3f;
    // Ten residents are needed again to get 6 workers for 8 jobs; with the 8 that were left the
    // ratio would no longer be 0.75.
    offices.buildings[0].occupants = 10;  // the first pass cut them to the capacity of 8
    offices.updatePopulation();
    EXPECT_EQ(offices.educatedShare, 1.0f);
    EXPECT_FLOAT_EQ(offices.buildings[1].staffing, 0.75f);

    // Buildings that do not work employ nobody; homes keep their residents.
    City idle = flatCity();
    addHome(idle, 0, 0, 6).working = 0;
    addWorking(idle, BuildingKind::school, 1, 0).working = 0;
    idle.buildings[1].occupants = 9;
    idle.updatePopulation();
    // Residents of a home that does not work are left out of the population but are not evicted,
    // whereas the idle school's 9 occupants are reset to 0.
    EXPECT_EQ(idle.population, 0u);
    EXPECT_EQ(idle.buildings[1].occupants, 0);
    EXPECT_EQ(idle.buildings[0].occupants, 6);
}

TEST(CityEconomy, HappinessTermsOfAHome) {
    // No jobs at all: the home loses the full 15 of the employment term.
    City city = flatCity();
    Building& home = addHome(city, 10, 10, 4);
    home.happiness = 50.0f;
    city.updatePopulation();
    const float target = 55.0f + (0.5f - 0.4f) * 20.0f - 15.0f;  // land value 0.5 of a new map
    // Happiness moves a fifth of the way to its target in each pass. The target is 55 + 2 - 15 =
    // 42, so 50 becomes 48.4.
    EXPECT_NEAR(city.buildings[0].happiness, 50.0f + (target - 50.0f) * 0.2f, 1e-4f);

    struct Case {
        const char* name;
        void (*edit)(City&);
        float delta;  // change of the target
    };
    // Each entry changes one input of the same home, and delta applies to the target, not to the
    // result. Full police coverage lifts the target from 42 to 52, so happiness ends at 50.4
    // instead of 48.4.
    const Case cases[] = {
        {"unpowered", [](City& c) { c.buildings[0].powered = 0; }, -30.0f},
        {"no water", [](City& c) { c.buildings[0].watered = 0; }, -22.0f},
        {"police", [](City& c) { c.coverage[0][cellIndex(10, 10)] = 1.0f; }, 10.0f},
        {"parks", [](City& c) { c.coverage[4][cellIndex(10, 10)] = 0.5f; }, 6.0f},
        {"pollution", [](City& c) { c.pollution[cellIndex(10, 10)] = 0.2f; }, -5.0f},
        {"congestion", [](City& c) { c.buildings[0].congestion = 0.4f; }, -6.0f},
        {"tax 150", [](City& c) { c.taxRate[0] = 150; }, -4.0f},
        {"smoke-free district", [](City& c) { c.cells[cellIndex(10, 10)].district = 3; c.districtPolicies[3] = 1; }, 2.0f},
        {"no-trucks district", [](City& c) { c.cells[cellIndex(10, 10)].district = 8; c.districtPolicies[8] = 2; }, 1.0f},
        {"rain", [](City& c) { c.raining = 1; }, -2.0f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City c = flatCity();
        addHome(c, 10, 10, 4).happiness = 50.0f;
        tc.edit(c);
        c.updatePopulation();
        EXPECT_NEAR(c.buildings[0].happiness, 50.0f + (target + tc.delta - 50.0f) * 0.2f, 1e-4f);
    }
}

TEST(CityEconomy, HomesFillAndEmpty) {
    struct Case {
        const char* name;
        uint8_t level;
        int32_t residents;
        float happiness;
        bool working;
        int32_t noService;
        float residentialDemand;
        int32_t after;
    };
    // The table checks both sides of each limit. Growth and loss are clipped: 75 + 10 stops at the
    // level 3 capacity of 80, and 5 - 8 stops at 0. Cutting to capacity happens even at the lowest
    // demand.
    const Case cases[] = {
        {"level 1 grows by one", 1, 5, 60.0f, true, 0, 0.0f, 6},
        {"level 1 stops at 8", 1, 8, 60.0f, true, 0, 0.0f, 8},
        {"level 2 grows by 3", 2, 10, 60.0f, true, 0, 0.0f, 13},
        {"level 3 grows by 10", 3, 75, 60.0f, true, 0, 0.0f, 80},
        {"weak demand stops growth", 1, 5, 60.0f, true, 0, -0.3f, 5},
        {"over capacity is cut", 1, 30, 60.0f, true, 0, -1.0f, 8},
        {"unhappy level 1 loses one", 1, 5, 5.0f, true, 0, 0.0f, 4},
        {"unhappy level 2 loses 3", 2, 10, 5.0f, true, 0, 0.0f, 7},
        {"unhappy level 3 loses 8", 3, 5, 5.0f, true, 0, 0.0f, 0},
        {"between 20 and 35 holds", 1, 5, 27.0f, true, 0, 0.0f, 5},
        {"not working holds", 2, 10, 60.0f, false, 3, 0.0f, 10},
        {"no service for 4 steps", 2, 10, 60.0f, false, 4, 0.0f, 7},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        City city = flatCity();
        // Twenty schools hold the home's happiness target near 43.
        Building& h = addHome(city, 10, 10, tc.residents, tc.level);
        // The starting values stay in their band after moving a fifth of the way to 43: 60 becomes
        // about 56.6, 27 about 30.2 and 5 about 12.6. The cases therefore do not depend on whether
        // residents react to the old or the new value.
        h.happiness = tc.happiness;
        h.working = tc.working ? 1 : 0;
        h.noServiceSteps = tc.noService;
        for (int32_t i = 0; i < 20; ++i) addWorking(city, BuildingKind::school, i, 20);
        city.demand[0] = tc.residentialDemand;
        city.updatePopulation();
        EXPECT_EQ(city.buildings[0].occupants, tc.after);
    }
}

TEST(CityEconomy, CityHappinessIsWeightedByResidents) {
    City city = flatCity();
    // A value other than 60 is planted first, so the check shows that the pass writes the default
    // for a city without residents and does not just keep what was there.
    city.happiness = 10.0f;
    city.updatePopulation();
    EXPECT_EQ(city.happiness, 60.0f);  // no records
    city.happiness = 10.0f;
    addHome(city, 0, 0, 0);
    addWorking(city, BuildingKind::park, 1, 0);
    city.updatePopulation();
    EXPECT_EQ(city.happiness, 60.0f);  // no resident anywhere

    City two = flatCity();
    addHome(two, 0, 0, 6).happiness = 40.0f;
    addHome(two, 5, 0, 2).happiness = 80.0f;
    two.updatePopulation();
    const float h0 = two.buildings[0].happiness, h1 = two.buildings[1].happiness;
    // Both targets are 42, so 40 becomes 40.4 and 80 becomes 72.4. Weighted by 6 and 2 residents
    // that gives 48.4, while a plain average would give 56.4.
    EXPECT_FLOAT_EQ(two.happiness, (6.0f * h0 + 2.0f * h1) / 8.0f);
}

TEST(CityEconomy, UnhappyStepsCountUpAndDown) {
    City city = flatCity();
    Building& b = addWorking(city, BuildingKind::school, 0, 0);
    b.powered = 0;
    b.watered = 0;
    b.happiness = 0.0f;  // target 25 - 22 + 2 (land value) - 2 (rain) = 3: stays below 8
    city.raining = 1;
    for (int32_t i = 1; i <= 3; ++i) {
        city.updatePopulation();
        EXPECT_EQ(city.buildings[0].unhappySteps, i);
    }
    // From 50 one pass leads to about 40.6, well above 8. The counter then drops by one, from 3 to
    // 2, and is not reset.
    city.buildings[0].happiness = 50.0f;
    city.updatePopulation();
    EXPECT_EQ(city.buildings[0].unhappySteps, 2);
}

TEST(CityFinances, IncomeAndUpkeep) {
    City city = flatCity();
    Building& home = addHome(city, 0, 0, 8);
    home.level = 1;
    Building& shop = addWorking(city, BuildingKind::shops, 1, 0, 2);
    shop.staffing = 0.5f;
    addBuilding(city, BuildingKind::policeStation, 2, 0);  // complete, not working: still costs
    addBuilding(city, BuildingKind::hospital, 3, 0, 0.5f);  // under construction: nothing
    addBuilding(city, BuildingKind::factory, 4, 0, 0.0f);   // under construction: nothing
    city.cells[cellIndex(0, 1)].road = RoadKind::street;
    city.cells[cellIndex(1, 1)].road = RoadKind::avenue;
    city.cells[cellIndex(1, 1)].hasBusStop = 1;
    city.taxRate[1] = 150;
    city.serviceBudget[0] = 150;
    city.money = 1000.0;
    city.applyFinances();
    // Residents pay 8 x 0.5 = 4. The level 2 shop pays 28 x 0.5 staffing x 1.5 tax = 21, so income
    // is 25 against expenses of 95.7.
    const double income = 8 * 0.5 * 1.0 + (2 * 14) * 0.5 * 1.5;
    const double expenses = 0.5 + 1.0 + 90.0 + 0.6 + 1.6 + 2.0;
    EXPECT_DOUBLE_EQ(city.income, income);
    EXPECT_DOUBLE_EQ(city.expenses, expenses);
    EXPECT_DOUBLE_EQ(city.money, (income - expenses) + 1000.0);

    // A high-tax district multiplies the taxes of its zoned buildings only.
    City district = city;
    // The district covers the buildings on row 0 but not the roads on row 1. Tax setting 2 turns
    // the income of 25 into 32.5 and setting 0 turns it into 17.5.
    for (int32_t x = 0; x <= 4; ++x) district.cells[cellIndex(x, 0)].district = 2;
    district.districtTax[2] = 2;
    district.applyFinances();
    EXPECT_DOUBLE_EQ(district.income, income * 1.3);
    EXPECT_DOUBLE_EQ(district.expenses, expenses);
    district.districtTax[2] = 0;
    district.applyFinances();
    EXPECT_DOUBLE_EQ(district.income, 8 * 0.5 * 0.7 + (2 * 14) * 0.5 * 1.5 * 0.7);
}

TEST(CityDemand, FromJobsWorkersAndGoods) {
    City city = flatCity();
    addWorking(city, BuildingKind::shops, 0, 0, 2);        // 16 jobs
    addWorking(city, BuildingKind::officeTower, 1, 0);     // 8 jobs
    addWorking(city, BuildingKind::factory, 2, 0);         // 8 jobs
    addBuilding(city, BuildingKind::factory, 3, 0);        // not working: no jobs counted
    addHome(city, 4, 0, 50);
    // These totals are set by hand and need not match the 50 residents placed above; updateDemand
    // takes them as they are and only counts the jobs of working buildings itself.
    city.workers = 100;
    city.population = 200;
    city.educatedShare = 0.5f;
    city.goodsDemand = 6.0f;
    city.goodsSupply = 2.0f;
    city.updateDemand();
    // The working buildings offer 16 + 8 + 8 = 32 jobs for 100 workers, so residential demand is
    // -68 / 400 = -0.17. Industry sees the same gap with the opposite sign at half weight, plus
    // half of a term for the 4 missing goods.
    EXPECT_FLOAT_EQ(city.demand[0], (32.0 - 100.0) / 400.0);
    EXPECT_FLOAT_EQ(city.demand[1], (60.0 - 16.0) / 360.0);
    EXPECT_FLOAT_EQ(city.demand[2], (0.5 * 100 * 0.6 - 8.0) / 260.0);
    EXPECT_FLOAT_EQ(city.demand[3], (100.0 - 32.0) / 400.0 * 0.5 + 4.0 / 86.0 * 0.5);

    // No jobs at all: residential demand is -W / (W + 300).
    City empty = flatCity();
    empty.workers = 600;
    empty.updateDemand();
    EXPECT_FLOAT_EQ(empty.demand[0], -600.0f / 900.0f);
    // Jobs without workers: 1440 / 300 is clamped to 1.
    for (int32_t i = 0; i < 20; ++i) addWorking(empty, BuildingKind::officeTower, i, 5, 3);
    // The constant 300 in the divisor keeps the formula defined with no workers at all.
    empty.workers = 0;
    empty.updateDemand();
    EXPECT_EQ(empty.demand[0], 1.0f);
    EXPECT_EQ(empty.demand[3], -1.0f);  // -1440 / 300 x 0.5 = -2.4
}
