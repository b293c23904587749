/*
 * Checks the parts of the city that report on its state: the history buffer, the computeStats
 * snapshot, mission goals and progress, and the calendar. Apart from the history samples, which go
 * through pushHistory, the tests write fields straight into a flat city and call one method,
 * without running a simulation step. Building flags, street counts and population are therefore
 * taken as given, and each expected number follows from the few values set just before. Mission
 * tests rely on flatCity starting with 150000 in money, from which the rewards are counted.
 */
#include "city/city.h"
#include "sim_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace sim_fixtures;

namespace {

// A complete, working building of the kind, the way the utilities pass would leave it.
void addWorking(City& city, BuildingKind kind, int32_t x, int32_t y) {
    Building& b = addBuilding(city, kind, x, y);
    b.working = b.powered = b.watered = b.hasRoadAccess = 1;
}

// Rows start at x = 0, so a single building added to the same row later needs an x beyond count.
void addWorkingRow(City& city, BuildingKind kind, int32_t count, int32_t y) {
    for (int32_t i = 0; i < count; ++i) addWorking(city, kind, i, y);
}

// Zones the first count cells and does not add to earlier calls: 19 followed by 20 leaves 20 zoned
// cells, which the threshold cases use to add just one.
void zoneCells(City& city, int32_t count) {
    for (int32_t i = 0; i < count; ++i) city.cells[i].zone = Zone::residential;
}

}  // namespace

TEST(CityHistory, KeepsTheNewestSixtySamplesOldestFirst) {
    City city = flatCity();
    for (int32_t s = 1; s <= 61; ++s) {
        // Each series gets its own range, 1000 and 2000 apart, so swapped or mixed series cannot
        // match. The 61st push is the first that has to drop a sample.
        city.pushHistory(s, 1000 + s, 2000 + s, 0.1 * s);
        EXPECT_EQ(city.historyLength, static_cast<uint32_t>(std::min(s, 60)));
    }
    for (int32_t i = 0; i < 60; ++i) {
        const int32_t s = i + 2;  // the sample of step 1 was dropped
        EXPECT_EQ(city.history[0][i], static_cast<float>(s));
        EXPECT_EQ(city.history[1][i], static_cast<float>(1000 + s));
        EXPECT_EQ(city.history[2][i], static_cast<float>(2000 + s));
        EXPECT_EQ(city.history[3][i], static_cast<float>(0.1 * s));
    }
}

TEST(CityStatsSnapshot, SweepsCellsAndRecords) {
    City city = flatCity();
    // 100 road cells at pollution 1 and traffic 0.5, plus a polluted cell without a road.
    for (int32_t x = 0; x < 96; ++x) {
        city.cells[cellIndex(x, 10)].road = RoadKind::street;
        city.pollution[cellIndex(x, 10)] = 1.0f;
        city.traffic[cellIndex(x, 10)] = 0.5f;
    }
    for (int32_t x = 0; x < 4; ++x) {
        city.cells[cellIndex(x, 11)].road = RoadKind::avenue;
        city.pollution[cellIndex(x, 11)] = 1.0f;
        city.traffic[cellIndex(x, 11)] = 1.0f;
    }
    // Left out of the pollution sum because it has no road, although the divisor is still the
    // whole map of 9216 cells.
    city.pollution[cellIndex(50, 50)] = 1.0f;
    city.cells[cellIndex(3, 10)].hasBusStop = 1;
    zoneCells(city, 7);
    addWorking(city, BuildingKind::park, 20, 20);
    addWorking(city, BuildingKind::park, 21, 20);
    addWorking(city, BuildingKind::shops, 22, 20);
    addBuilding(city, BuildingKind::park, 23, 20);                 // not working
    addBuilding(city, BuildingKind::shops, 24, 20, 0.5f).working = 1;  // not complete
    city.money = 12.5;
    city.population = 321;

    const CityStats s = city.computeStats();
    EXPECT_FLOAT_EQ(s.pollution, 100.0f / 9216.0f);
    // Traffic is averaged over road cells only: (48 + 4) / 100 = 0.52. Avenues and streets weigh
    // the same per cell.
    EXPECT_FLOAT_EQ(s.traffic, (96 * 0.5f + 4 * 1.0f) / 100.0f);
    EXPECT_EQ(s.busStops, 1u);
    EXPECT_EQ(s.zonedCells, 7u);
    // Four records have a flaw or not: a building counts when it is both complete and working, so
    // the idle park and the half-built shops both drop out.
    EXPECT_EQ(s.workingParks, 2u);
    EXPECT_EQ(s.workingCount[static_cast<int>(BuildingKind::park)], 2u);
    EXPECT_EQ(s.workingCount[static_cast<int>(BuildingKind::shops)], 1u);
    EXPECT_EQ(s.money, 12.5);
    EXPECT_EQ(s.population, 321u);

    // Without roads, only cells that carry a road count: no pollution, no traffic.
    City bare = flatCity();
    bare.pollution.assign(kCellCount, 1.0f);
    EXPECT_EQ(bare.computeStats().pollution, 0.0f);
    // No road cells means a divisor of zero for the average; the result has to be a plain 0, since
    // NaN would fail this comparison.
    EXPECT_EQ(bare.computeStats().traffic, 0.0f);
}

TEST(CityMissions, EachGoalAtItsThresholdAndJustBelow) {
    struct Case {
        int32_t mission;
        std::function<void(City&)> justBelow;
        std::function<void(City&)> toGoal;  // applied after justBelow
    };
    // Where a goal has several conditions, the cases hold one back at a time. Mission 0 wants 20
    // road cells, streets and avenues together, and 20 zoned cells: 10 + 10 roads with 19 zoned
    // fail on zoning, and 19 streets with 25 zoned fail until one avenue makes 20.
    const Case cases[] = {
        {0, [](City& c) { c.streetCells = 10; c.avenueCells = 10; zoneCells(c, 19); }, [](City& c) { zoneCells(c, 20); }},
        {0, [](City& c) { c.streetCells = 19; zoneCells(c, 25); }, [](City& c) { c.avenueCells = 1; }},
        {1, [](City& c) { c.population = 79; }, [](City& c) { c.population = 80; }},
        {2, [](City& c) { addWorkingRow(c, BuildingKind::shops, 10, 1); addWorkingRow(c, BuildingKind::officeTower, 5, 2); },
         [](City& c) { addWorking(c, BuildingKind::officeTower, 50, 2); }},
        {3, [](City& c) {
             addWorking(c, BuildingKind::policeStation, 1, 1);
             addWorking(c, BuildingKind::fireStation, 2, 1);
             addWorking(c, BuildingKind::hospital, 3, 1);
             c.population = 499;
         },
         [](City& c) { c.population = 500; }},
        {3, [](City& c) {
             // Population is far above the 500 needed, so only the absent hospital can hold the
             // mission back.
             addWorking(c, BuildingKind::policeStation, 1, 1);
             addWorking(c, BuildingKind::fireStation, 2, 1);
             c.population = 900;
         },
         [](City& c) { addWorking(c, BuildingKind::hospital, 3, 1); }},
        {4, [](City& c) {
             addWorkingRow(c, BuildingKind::park, 3, 1);
             c.population = 1200;
             // Road cells summing to exactly a quarter of the map: 0.25 is not below 0.25.
             for (int32_t i = 0; i < 2304; ++i) {
                 c.cells[9216 - 1 - i].road = RoadKind::street;
                 // 2304 / 9216 is exactly 0.25. Halving the pollution of the last cell gives
                 // 2303.5 / 9216, about 0.24995, which is enough to pass.
                 c.pollution[9216 - 1 - i] = 1.0f;
             }
         },
         [](City& c) { c.pollution[9216 - 1] = 0.5f; }},
        {4, [](City& c) { addWorkingRow(c, BuildingKind::park, 3, 1); c.population = 1199; },
         [](City& c) { c.population = 1200; }},
        {5, [](City& c) { c.population = 5000; c.happiness = 59.99f; }, [](City& c) { c.happiness = 60.0f; }},
        {5, [](City& c) { c.population = 4999; c.happiness = 90.0f; }, [](City& c) { c.population = 5000; }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.mission);
        City city = flatCity();
        city.missionIndex = tc.mission;
        tc.justBelow(city);
        city.checkMissions();
        EXPECT_EQ(city.missionIndex, tc.mission);
        // No reward may be paid for a goal that is nearly met.
        EXPECT_EQ(city.money, 150000.0);

        tc.toGoal(city);
        const uint32_t counter = city.eventCounter;
        city.checkMissions();
        EXPECT_EQ(city.missionIndex, tc.mission + 1);
        EXPECT_EQ(city.money, 165000.0);
        EXPECT_EQ(city.events[0].code, tc.mission == 5 ? MessageCode::allDone : MessageCode::missionDone);
        // The last mission pushes two events, missionDone and then allDone, so the newest entry
        // differs from that of the other missions.
        EXPECT_EQ(city.eventCounter, counter + (tc.mission == 5 ? 2u : 1u));
    }
}

TEST(CityMissions, OnePerCheckAndTheLastEndsTheGame) {
    City city = flatCity();
    // Goals 0 and 1 both hold; the second waits for the next check.
    city.streetCells = 20;
    zoneCells(city, 20);
    city.population = 80;
    city.checkMissions();
    EXPECT_EQ(city.missionIndex, 1);
    city.checkMissions();
    EXPECT_EQ(city.missionIndex, 2);
    // Two rewards of 15000 on top of the starting 150000.
    EXPECT_EQ(city.money, 180000.0);
    EXPECT_EQ(city.events[0].code, MessageCode::missionDone);
    EXPECT_EQ(city.events[0].value, 15000);

    city.missionIndex = 5;
    city.population = 5000;
    city.happiness = 60.0f;
    city.checkMissions();
    EXPECT_EQ(city.missionIndex, 6);
    EXPECT_EQ(city.allMissionsComplete, 1);
    EXPECT_EQ(city.events[0].code, MessageCode::allDone);
    EXPECT_EQ(city.events[1].code, MessageCode::missionDone);
    // Index 6 lies past the last mission, so progress has to be a fixed 1 and not a lookup by
    // index.
    EXPECT_EQ(city.missionProgress(), 1.0f);

    // Done is done: no further reward, no second announcement.
    const uint32_t counter = city.eventCounter;
    const double money = city.money;
    // Population and happiness still meet the last goal, so a check that did not stop at index 6
    // could pay again.
    city.checkMissions();
    EXPECT_EQ(city.eventCounter, counter);
    EXPECT_EQ(city.money, money);
}

// Progress is the plain mean of a goal's parts, each capped at 1, so a surplus in one part cannot
// make up for another.
TEST(CityMissions, ProgressByTheTable) {
    struct Case {
        int32_t mission;
        std::function<void(City&)> setup;
        float progress;
    };
    // First case: roads 10 / 20 and zones 5 / 20 give (0.5 + 0.25) / 2 = 0.375. Mission 3 has four
    // parts: two police stations count as 1, fire station and hospital 0, population 250 / 500, so
    // 1.5 / 4 = 0.375. Mission 4 counts clean air as a full part.
    const Case cases[] = {
        {0, [](City& c) { c.streetCells = 6; c.avenueCells = 4; zoneCells(c, 5); }, 0.375f},
        {0, [](City& c) { c.streetCells = 60; zoneCells(c, 40); }, 1.0f},
        {1, [](City& c) { c.population = 40; }, 0.5f},
        {2, [](City& c) { addWorkingRow(c, BuildingKind::officeTower, 3, 1); addWorkingRow(c, BuildingKind::shops, 12, 2); }, 0.75f},
        {3, [](City& c) { addWorkingRow(c, BuildingKind::policeStation, 2, 1); c.population = 250; }, 0.375f},
        {4, [](City& c) { addWorking(c, BuildingKind::park, 1, 1); c.population = 600; }, (1.0f / 3.0f + 1.0f + 0.5f) / 3.0f},
        {5, [](City& c) { c.population = 10000; c.happiness = 30.0f; }, 0.75f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.mission);
        City city = flatCity();
        city.missionIndex = tc.mission;
        tc.setup(city);
        EXPECT_FLOAT_EQ(city.missionProgress(), tc.progress);
    }
}

TEST(CityCalendar, DatesAndSeasons) {
    struct Case {
        int32_t day;
        int32_t dayOfMonth, month, year;
        Season season;
    };
    // Day 0 is 1 March 2026. March, April and May have 92 days, so day 92 is 1 June. Negative days
    // run backwards across the same calendar, and 400 years are 146097 days.
    const Case cases[] = {
        {0, 1, 3, 2026, Season::spring},
        {92, 1, 6, 2026, Season::summer},
        {184, 1, 9, 2026, Season::autumn},
        {275, 1, 12, 2026, Season::winter},
        {306, 1, 1, 2027, Season::winter},
        {-1, 28, 2, 2026, Season::winter},
        {730, 29, 2, 2028, Season::winter},  // a leap day
        {731, 1, 3, 2028, Season::spring},
        {-20513, 1, 1, 1970, Season::winter},
        {-20514, 31, 12, 1969, Season::winter},
        {-146097 - 20513, 1, 1, 1570, Season::winter},  // one 400-year era back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        City city = flatCity();
        city.day = c.day;
        int32_t d = 0, m = 0, y = 0;
        city.calendarDate(d, m, y);
        EXPECT_EQ(d, c.dayOfMonth);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(city.season(), c.season);
    }
    // The extremes of a 32-bit day give real dates, one day apart.
    for (int32_t day : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() - 1}) {
        // The upper case starts one below the maximum so that day + 1 does not overflow. A
        // conversion that adds an offset to the day in 32 bits would overflow here.
        City city = flatCity();
        int32_t d0, m0, y0, d1, m1, y1;
        city.day = day;
        city.calendarDate(d0, m0, y0);
        city.day = day + 1;
        city.calendarDate(d1, m1, y1);
        EXPECT_TRUE(d0 >= 1 && d0 <= 31 && m0 >= 1 && m0 <= 12);
        // The next day is either the following day of the month, the first of the next month, or 1
        // January of the next year.
        EXPECT_TRUE(d1 == d0 + 1 || (d1 == 1 && (m1 == m0 + 1 || (m0 == 12 && m1 == 1 && y1 == y0 + 1))));
    }
}
