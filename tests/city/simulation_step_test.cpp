/*
 * Runs whole cities step by step and checks what simulateStep leaves behind: weather, building
 * progress, debt, missions, growth, power and history. A city comes either from generate with a
 * fixed seed or from flatCity with hand-placed buildings, so the expected values can be worked out
 * beforehand. A test saves a counter, a size or a full copy, steps the city, then compares;
 * firstDifference gives an empty string when two cities match. Several expectations pin the order
 * of passes inside one step, so moving a pass can fail tests that seem unrelated to it.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace sim_fixtures;

namespace {

// Events pushed by the last step, newest first (the list keeps six).
std::vector<CityMessage> newEvents(const City& city, uint32_t counterBefore) {
    // The caller saves the counter before stepping. The difference is taken in unsigned
    // arithmetic, so it stays right even if the counter wraps.
    const uint32_t n = city.eventCounter - counterBefore;
    // The clamp keeps the range inside the list. If a step pushed eight events, only the newest
    // six come back, so a count taken from the result can be too low.
    return std::vector<CityMessage>(city.events.begin(), city.events.begin() + std::min<size_t>(n, city.events.size()));
}

int32_t countCode(const std::vector<CityMessage>& events, MessageCode code) {
    int32_t n = 0;
    for (const CityMessage& m : events) n += m.code == code ? 1 : 0;
    return n;
}

}  // namespace

// A stored value of n puts the next draw n steps later: it drops by one a step, and the step that
// finds 1 draws again. The opening period reads 3, 2, 1 after steps 1 to 3, without rain, so the
// first draw falls on step 4.
TEST(SimulationStep, WeatherIsDrawnEveryThreeToSevenSteps) {
    City city;
    city.generate(2026);
    for (int32_t s = 1; s <= 3; ++s) {
        city.simulateStep();
        EXPECT_EQ(city.weatherStepsLeft, 4 - s);
        EXPECT_EQ(city.raining, 0u);
    }
    uint32_t lastDraw = 0;
    int32_t draws = 0, rainy = 0;
    for (uint32_t s = 4; s <= 120; ++s) {
        const int32_t left = city.weatherStepsLeft;
        city.simulateStep();
        if (left > 1) {
            EXPECT_EQ(city.weatherStepsLeft, left - 1);
            continue;
        }
        // The draw depends on the seed, the step number and the constant 7, so it can be
        // recomputed here. With h = 1000, h % 100 is 0, below 30, so it rains; h >> 8 is 3, and 3
        // % 5 + 3 gives 6 steps until the next draw.
        const uint32_t h = mixHash(city.seed, s, 7);
        EXPECT_EQ(city.raining, h % 100 < 30 ? 1u : 0u) << "step " << s;
        EXPECT_EQ(city.weatherStepsLeft, static_cast<int32_t>((h >> 8) % 5) + 3) << "step " << s;
        if (draws == 0) {
            EXPECT_EQ(s, 4u);
        }
        if (draws > 0) {
            EXPECT_GE(s - lastDraw, 3u);
            EXPECT_LE(s - lastDraw, 7u);
        }
        lastDraw = s;
        draws += 1;
        rainy += static_cast<int32_t>(city.raining);
    }
    // Gaps of 7 throughout would still put 17 draws into steps 4 to 120, so this bound holds for
    // any seed. The two rain checks below do depend on the seed.
    EXPECT_GT(draws, 15);
    EXPECT_GT(rainy, 0);
    EXPECT_LT(rainy, draws);
}

TEST(SimulationStep, ConstructionTimesAndCompletionEvents) {
    struct Case {
        BuildingKind kind;
        int32_t steps;
    };
    const Case cases[] = {
        {BuildingKind::gasPowerPlant, 5}, {BuildingKind::solarFarm, 5}, {BuildingKind::windTurbine, 5},
        {BuildingKind::policeStation, 3}, {BuildingKind::fireStation, 3}, {BuildingKind::hospital, 3},
        {BuildingKind::school, 3},        {BuildingKind::park, 3},        {BuildingKind::busDepot, 3},
        {BuildingKind::waterPump, 3},     {BuildingKind::homes, 2},       {BuildingKind::factory, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.kind));
        City city = flatCity();
        if (isServiceKind(tc.kind)) {
            // Later lines read buildings[0], so a refused placement has to end the test here.
            ASSERT_TRUE(city.placeBuilding(40, 40, tc.kind));
        } else {
            // Kinds outside isServiceKind are put in directly at progress 0 and are expected to
            // finish without an event.
            addBuilding(city, tc.kind, 40, 40, 0.0f);
        }
        int32_t finished = 0;
        // Two steps beyond completion are run so that a finished event sent a second time shows up
        // in the total.
        for (int32_t s = 1; s <= tc.steps + 2; ++s) {
            const uint32_t counter = city.eventCounter;
            city.simulateStep();
            const std::vector<CityMessage> events = newEvents(city, counter);
            finished += countCode(events, MessageCode::finished);
            if (s < tc.steps) {
                EXPECT_LT(city.buildings[0].progress, 1.0f) << "step " << s;
            }
            if (s == tc.steps) {
                EXPECT_EQ(city.buildings[0].progress, 1.0f);
                if (isServiceKind(tc.kind)) {
                    // An ASSERT, because the iterator found next is dereferenced and would be
                    // end() without such an event.
                    ASSERT_EQ(countCode(events, MessageCode::finished), 1);
                    const auto it = std::find_if(events.begin(), events.end(),
                                                 [](const CityMessage& m) { return m.code == MessageCode::finished; });
                    EXPECT_EQ(it->value, static_cast<int32_t>(tc.kind));
                }
            }
        }
        EXPECT_EQ(finished, isServiceKind(tc.kind) ? 1 : 0);
    }
}

TEST(SimulationStep, TenStepsInDebtBankruptTheCityForGood) {
    City city = flatCity();
    city.money = -100.0;
    for (uint32_t s = 1; s <= 9; ++s) {
        city.simulateStep();
        EXPECT_EQ(city.daysInDebt, s);
        EXPECT_EQ(city.bankrupt, 0);
    }
    const uint32_t counter = city.eventCounter;
    city.simulateStep();
    EXPECT_EQ(city.bankrupt, 1);
    // Exactly one event: the bankruptcy is announced once and nothing else is pushed in that step.
    EXPECT_EQ(city.eventCounter, counter + 1);
    EXPECT_EQ(city.events[0].code, MessageCode::bankrupt);
    EXPECT_EQ(city.computeStats().bankrupt, 1);

    city.money = 1e9;  // even a rescue does not restart a lost game
    // Copied after the money is set, so any field the next step touches, the step number included,
    // shows as a difference.
    const City rescued = city;
    city.simulateStep();
    EXPECT_EQ(city.step, 10u);
    EXPECT_EQ(firstDifference(city, rescued), "");

    // A step that ends with exactly zero money resets the count.
    City recovering = flatCity();
    recovering.money = -1.0;
    for (int32_t s = 0; s < 5; ++s) recovering.simulateStep();
    EXPECT_EQ(recovering.daysInDebt, 5u);
    recovering.money = 0.0;
    recovering.simulateStep();
    EXPECT_EQ(recovering.daysInDebt, 0u);
    // The count has to start over at 1; had zero money merely paused it, this step would give 6.
    recovering.money = -1.0;
    recovering.simulateStep();
    EXPECT_EQ(recovering.daysInDebt, 1u);
}

TEST(SimulationStep, FinishedGameStandsStillUntilThePlayerKeepsBuilding) {
    City city;
    city.generate(2026);
    buildStarterTown(city);
    for (int32_t s = 0; s < 5; ++s) city.simulateStep();
    city.allMissionsComplete = 1;
    const City before = city;
    for (int32_t s = 0; s < 3; ++s) city.simulateStep();
    EXPECT_EQ(firstDifference(city, before), "");

    city.keepBuilding = 1;
    const size_t buildings = city.buildings.size();
    for (int32_t s = 0; s < 10; ++s) city.simulateStep();
    EXPECT_EQ(city.step, before.step + 10);
    EXPECT_GT(city.buildings.size(), buildings);
    // One sample per step holds only while the history has room; at fifteen steps it is far from
    // its limit of sixty.
    EXPECT_EQ(city.historyLength, before.historyLength + 10);
}

TEST(SimulationStep, OneMissionPerStep) {
    City city = flatCity();
    layStreetRow(city, 10);
    addPowerAndWater(city, 13, 9);
    // Ten homes with 8 residents each give exactly the 80 that mission 1 asks for. The ten shops
    // and six office towers below are just enough towers for mission 2.
    for (int32_t i = 0; i < 10; ++i) addBuilding(city, BuildingKind::homes, i, 11).occupants = 8;
    for (int32_t i = 0; i < 10; ++i) addBuilding(city, BuildingKind::shops, 10 + i, 11);
    for (int32_t i = 0; i < 6; ++i) addBuilding(city, BuildingKind::officeTower, 22 + i, 11);
    city.missionIndex = 1;
    // 80 residents count in the first step's population pass: mission 1. Mission 2's goal holds
    // as well, but waits for the next step.
    city.simulateStep();
    EXPECT_EQ(city.population, 80u);
    EXPECT_EQ(city.missionIndex, 2);
    city.simulateStep();
    EXPECT_EQ(city.missionIndex, 3);
    city.simulateStep();
    EXPECT_EQ(city.missionIndex, 3);  // no police, fire station or hospital
}

TEST(SimulationStep, NewGrowthWaitsForTheNextStep) {
    City city;
    city.generate(2026);
    buildStarterTown(city);
    bool sawGrowth = false;
    for (int32_t s = 0; s < 12; ++s) {
        const size_t before = city.buildings.size();
        city.simulateStep();
        for (size_t i = before; i < city.buildings.size(); ++i) {
            const Building& b = city.buildings[i];
            if (b.progress != 0.0f) continue;  // a record that moved down after a removal
            sawGrowth = true;
            // Growth has to come after the passes that set these fields, or a new record could
            // leave its first step already powered, staffed or occupied.
            EXPECT_EQ(b.working, 0);
            EXPECT_EQ(b.powered, 0);
            EXPECT_EQ(b.occupants, 0);
            EXPECT_EQ(b.staffing, 0.0f);
        }
        // The step's counts and history come from its own passes.
        uint32_t streets = 0;
        for (const Cell& c : city.cells) streets += c.road == RoadKind::street ? 1 : 0;
        EXPECT_EQ(city.streetCells, streets);
        // With an empty history, the unsigned subtraction below would wrap and index far outside
        // the array.
        ASSERT_GT(city.historyLength, 0u);
        const uint32_t last = city.historyLength - 1;
        EXPECT_EQ(city.history[0][last], static_cast<float>(city.income));
        EXPECT_EQ(city.history[1][last], static_cast<float>(city.expenses));
        EXPECT_EQ(city.history[2][last], static_cast<float>(city.population));
        EXPECT_EQ(city.history[3][last], city.happiness);
    }
    EXPECT_TRUE(sawGrowth);
}

TEST(SimulationStep, ClosingUtilitiesPassSeesTheRemovals) {
    // A wind turbine powers 60 consumers; the 61st home waits until one of the first is
    // abandoned, which happens late in the step, after the first utilities pass.
    City city = flatCity();
    layStreetRow(city, 10);
    layStreetRow(city, 13);
    addBuilding(city, BuildingKind::windTurbine, 40, 9);
    addBuilding(city, BuildingKind::waterPump, 41, 9);
    // The turbine is record 0 and the pump record 1, so the homes are records 2 to 62: 31 + 30 =
    // 61, one more than the turbine can power. Each row of homes borders its own street.
    for (int32_t i = 0; i < 31; ++i) addBuilding(city, BuildingKind::homes, 20 + i, 11).occupants = 4;
    for (int32_t i = 0; i < 30; ++i) addBuilding(city, BuildingKind::homes, 20 + i, 12).occupants = 4;
    city.updateUtilities();
    ASSERT_EQ(city.buildings.back().powered, 0);
    city.buildings[2].noServiceSteps = 8;  // the first home: abandoned in the level pass

    city.simulateStep();
    // One home gone from 63 records and nothing grown in its place; a new building would add a
    // consumer and spoil the power check.
    ASSERT_EQ(city.buildings.size(), 62u);
    for (size_t i = 2; i < city.buildings.size(); ++i) EXPECT_EQ(city.buildings[i].powered, 1) << "record " << i;
    EXPECT_EQ(city.events[0].code, MessageCode::abandoned);
    // The flags the step leaves are what a fresh utilities pass gives.
    City again = city;
    again.updateUtilities();
    EXPECT_EQ(firstDifference(again, city), "");
}

// The two cities step in turn, so random state kept outside City would be advanced by one and seen
// by the other. Comparing after each step names the first step at which they part.
TEST(SimulationStep, SameSeedAndCommandsGiveTheSameCity) {
    City a, b;
    a.generate(4242);
    b.generate(4242);
    buildStarterTown(a);
    buildStarterTown(b);
    for (int32_t s = 1; s <= 40; ++s) {
        if (s == 12) {
            for (City* c : {&a, &b}) {
                c->placeBuilding(59, 45, BuildingKind::school);
                c->adjustTaxRate(0, -3);
                c->setDistrict(45, 45, 2);
                c->toggleDistrictPolicy(2, 1);
            }
        }
        a.simulateStep();
        b.simulateStep();
        ASSERT_EQ(firstDifference(a, b), "") << "step " << s;
    }
    // Guards against a hollow pass in which two empty towns agree.
    EXPECT_GT(a.population, 0u);
}
