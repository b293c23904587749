/*
 * Fixes the byte layout of saved games and the promises of City::save and City::load. Layout tests
 * write a city with known values and read the bytes back at fixed offsets. Refusal tests edit a
 * good file, load it into a running city and require that city to stay exactly as it was. Others
 * check that play continues identically after a load, and that a failed, interrupted or concurrent
 * save leaves a complete game at the path. The helpers supply a grown town to save, a bystander
 * city to load into, and a consistency check for whatever the loader accepts.
 */
#include "city/city.h"
#include "sim_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace sim_fixtures;
using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::runInChildren;
using testing_support::TempDir;
using testing_support::writeFileBytes;
using Names = std::vector<std::string>;

namespace {

// Offsets of the version-3 layout.
constexpr size_t kHistoryLengthAt = 227;
// The history holds 4 rows of 60 floats, 960 bytes, so the height count follows at 231 + 960 =
// 1191. The offsets below build on each other in the same way, and a change to one section moves
// those after it.
constexpr size_t kHistoryAt = 231;
constexpr size_t kHeightCountAt = 1191;
constexpr size_t kHeightsAt = 1195;
// 9409 heights of 4 bytes end at 1195 + 37636 = 38831.
constexpr size_t kCellCountAt = 38831;
constexpr size_t kCellsAt = 38835;
// 9216 cells of 12 bytes end at 38835 + 110592 = 149427. The building records come last because
// their number varies.
constexpr size_t kBuildingCountAt = 149427;
constexpr size_t kBuildingsAt = 149431;

// Cell records are 12 bytes and building records 44 bytes, stored without gaps. Cell (0, 0)
// therefore starts at 38835 and record 1 at 149475.
size_t cellAt(int32_t x, int32_t y) { return kCellsAt + 12 * static_cast<size_t>(cellIndex(x, y)); }
size_t buildingAt(size_t i) { return kBuildingsAt + 44 * i; }

// A town that has grown for a few steps, so that its file holds buildings of several kinds.
City grownTown(int32_t steps) {
    // The seed is fixed, so tests that call this with the same number of steps work on the same
    // town.
    City city;
    city.generate(2026);
    buildStarterTown(city);
    for (int32_t i = 0; i < steps; ++i) city.simulateStep();
    return city;
}

// A running city that a refused load must leave exactly as it is.
City bystander() {
    City city;
    city.generate(555);
    city.placeRoad(40, 40, RoadKind::street);
    city.simulateStep();
    // These values differ from what a load leaves behind: a successful one clears keepBuilding and
    // sets the dirty flags. A refused load that had already begun its reset would therefore show
    // up in the comparison.
    city.keepBuilding = 1;
    city.cellDirty.assign(kCellCount, 0);
    city.roadsDirty = city.buildingsDirty = city.treesDirty = city.terrainDirty = 0;
    return city;
}

// Index of the first record of the kind in a file image, or -1.
int32_t firstRecordOfKind(const Bytes& f, BuildingKind kind) {
    // The count is taken from the image itself and not checked, so this expects a valid file. The
    // kind is the first byte of a record.
    const uint32_t n = get32(f, kBuildingCountAt);
    for (uint32_t i = 0; i < n; ++i) {
        if (f[buildingAt(i)] == static_cast<uint8_t>(kind)) return static_cast<int32_t>(i);
    }
    return -1;
}

// Every link between cells and records is one to one, and every value a pass indexes with is
// in range: what any accepted file must give.
void expectConsistent(const City& city) {
    // The assertions here end this helper, not the test that called it, so a caller that wants to
    // stop has to ask HasFatalFailure afterwards.
    ASSERT_EQ(city.cells.size(), static_cast<size_t>(kCellCount));
    ASSERT_EQ(city.heights.size(), static_cast<size_t>(kCornerCount));
    // Both loops are needed for a one-to-one link. This one finds a cell that points to a record
    // standing elsewhere; the next one finds a record that its own cell does not point to.
    for (int32_t i = 0; i < kCellCount; ++i) {
        const int32_t k = city.cells[i].building;
        ASSERT_GE(k, -1);
        ASSERT_LT(k, static_cast<int32_t>(city.buildings.size()));
        if (k >= 0) {
            ASSERT_EQ(cellIndex(city.buildings[k].x, city.buildings[k].y), i);
        }
    }
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const Building& b = city.buildings[i];
        // Checked before the coordinates are turned into an index on the next line.
        ASSERT_TRUE(insideMap(b.x, b.y));
        ASSERT_EQ(city.cells[cellIndex(b.x, b.y)].building, static_cast<int32_t>(i));
        ASSERT_GE(b.level, 1);
        ASSERT_LE(b.level, 3);
        ASSERT_LT(static_cast<int32_t>(b.kind), kBuildingKindCount);
    }
    for (int32_t t : city.districtTax) {
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 2);
    }
    // A comparison with NaN is false, so this form also rejects an hour that is not a number.
    ASSERT_TRUE(city.hour >= 0.0f && city.hour < 24.0f);
    ASSERT_TRUE(std::isfinite(city.money));
}

}  // namespace

TEST(SavedGame, NewMapHasTheExactLayout) {
    TempDir dir;
    City city;
    city.generate(2026);
    ASSERT_TRUE(city.save(dir.file("new.zrw")));
    const Bytes f = readFileBytes(dir.file("new.zrw"));
    // Without buildings the file ends right after the building count, which is where the first
    // record would start.
    ASSERT_EQ(f.size(), 149431u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "ZRW2");
    EXPECT_EQ(get32(f, 4), 3u);
    EXPECT_EQ(get32(f, 8), 2026u);
    EXPECT_EQ(getF32(f, 16), 9.0f);
    EXPECT_EQ(getF64(f, 20), 150000.0);
    EXPECT_EQ(getF32(f, 60), 60.0f);
    EXPECT_EQ(getF32(f, 76), 1.0f);
    EXPECT_EQ(get32(f, 219), 4u);
    EXPECT_EQ(get32(f, kHeightCountAt), 9409u);
    EXPECT_EQ(get32(f, kCellCountAt), 9216u);
    EXPECT_EQ(get32(f, kBuildingCountAt), 0u);
    // The first, a middle and the last height are enough to show a wrong start or a wrong element
    // size.
    for (int32_t i : {0, 4700, 9408}) EXPECT_EQ(getF32(f, kHeightsAt + 4 * i), city.heights[i]) << "corner " << i;
    for (int32_t i = 0; i < kCellCount; ++i) {
        const size_t at = kCellsAt + 12 * static_cast<size_t>(i);
        ASSERT_EQ(f[at + 1], static_cast<uint8_t>(city.cells[i].terrain)) << "cell " << i;
        // A cell without a building stores -1, which is four bytes of 0xFF.
        ASSERT_EQ(get32(f, at + 8), 0xFFFFFFFFu) << "cell " << i;
    }
}

TEST(SavedGame, EveryFieldAtItsOffset) {
    TempDir dir;
    City city;
    city.generate(77);
    // The four bytes all differ, so a wrong byte order cannot pass. Most fields below also get a
    // value of their own, so that two swapped fields are noticed.
    city.step = 0x01020304u;
    city.hour = 13.25f;
    city.money = -1234.5;
    city.income = 321.125;
    city.expenses = 99.5;
    city.population = 501;
    city.jobs = 502;
    city.employed = 503;
    city.workers = 504;
    city.happiness = 42.5f;
    city.educatedShare = 0.25f;
    city.goodsDemand = 12.0f;
    city.goodsSupply = 6.0f;
    city.goodsRatio = 0.5f;
    city.streetCells = 11;
    city.avenueCells = 12;
    city.commuters = 13;
    city.transitRiders = 14;
    city.demand = {0.1f, -0.2f, 0.3f, -0.4f};
    city.taxRate = {20, 60, 140, 200};
    city.serviceBudget = {50, 60, 70, 80, 90, 110, 120, 150};
    city.districtTax = {1, 0, 2, 1, 0, 2, 1, 0, 2};
    city.districtPolicies = {0, 1, 2, 4, 3, 5, 6, 7, 1};
    city.missionIndex = 4;
    city.allMissionsComplete = 1;
    city.bankrupt = 1;
    city.daysInDebt = 7;
    city.raining = 1;
    city.weatherStepsLeft = 6;
    city.day = -123;
    city.historyLength = 2;
    city.history[0][0] = 5.5f;
    city.history[3][59] = 77.0f;
    // The cell refers to record 1 before that record exists. The park added next takes index 0 and
    // the office tower index 1, so the order of the two addBuilding calls matters.
    city.cells[cellIndex(3, 2)] = Cell{Zone::offices, Terrain::sand, RoadKind::none, 6, 1, 0, {9, 8}, 1};
    city.cells[cellIndex(95, 95)].road = RoadKind::avenue;
    city.cells[cellIndex(95, 95)].hasBusStop = 1;
    addBuilding(city, BuildingKind::park, 10, 20);
    // The reference is taken from the last addition. Another one after it could move the vector's
    // elements and leave the reference dangling.
    Building& b = addBuilding(city, BuildingKind::officeTower, 3, 2, 0.5f, 2);
    // Reserved bytes are written as they stand in memory, and this value is looked for at byte 6
    // of the record.
    b.reserved[0] = 0xAB;
    b.powered = 1;
    b.working = 1;
    b.occupants = 17;
    b.noServiceSteps = 3;
    b.unhappySteps = 5;
    b.happiness = 61.5f;
    b.staffing = 0.75f;
    b.congestion = 0.125f;
    b.pollution = 0.0625f;
    ASSERT_TRUE(city.save(dir.file("fields.zrw")));
    const Bytes f = readFileBytes(dir.file("fields.zrw"));
    ASSERT_EQ(f.size(), 149431u + 88u);

    struct Word {
        size_t at;
        uint32_t value;
    };
    // Copies the float's bit pattern, so that integers and floats fit in one table and are
    // compared bit for bit.
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    // Arrays are sampled at their first and last elements: the four demands fill 96 to 111, so 96
    // and 108 are checked. The last history value sits at 231 + 4 * 239 = 1187, directly before
    // the height count.
    const Word words[] = {
        {12, 0x01020304u}, {16, bits(13.25f)}, {44, 501}, {48, 502}, {52, 503}, {56, 504}, {60, bits(42.5f)},
        {64, bits(0.25f)}, {68, bits(12.0f)}, {72, bits(6.0f)}, {76, bits(0.5f)}, {80, 11}, {84, 12}, {88, 13},
        {92, 14}, {96, bits(0.1f)}, {108, bits(-0.4f)}, {112, 20}, {124, 200}, {128, 50}, {156, 150}, {160, 1},
        {164, 0}, {192, 2}, {205, 4}, {211, 7}, {215, 1}, {219, 6}, {223, static_cast<uint32_t>(-123)},
        {kHistoryLengthAt, 2}, {kHistoryAt, bits(5.5f)}, {kHistoryAt + 4 * (3 * 60 + 59), bits(77.0f)},
    };
    for (const Word& w : words) EXPECT_EQ(get32(f, w.at), w.value) << "offset " << w.at;
    // The doubles start at 20, 28 and 36, which are not multiples of 8: fields are packed without
    // alignment gaps, so they have to be read through the byte helpers.
    EXPECT_EQ(getF64(f, 20), -1234.5);
    EXPECT_EQ(getF64(f, 28), 321.125);
    EXPECT_EQ(getF64(f, 36), 99.5);
    // Policies take one byte per district, 196 to 204. The mission index therefore starts at the
    // odd offset 205.
    for (int32_t d = 0; d < 9; ++d) EXPECT_EQ(f[196 + d], city.districtPolicies[d]) << "district " << d;
    EXPECT_EQ(f[209], 1);
    EXPECT_EQ(f[210], 1);

    const size_t c = cellAt(3, 2);
    // The byte at index 5 is the bus stop flag, 9 and 8 are the reserved bytes, and the last four
    // hold the building index 1 with its lowest byte first.
    const unsigned char cellBytes[12] = {3, 4, 0, 6, 1, 0, 9, 8, 1, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(f[c + i], cellBytes[i]) << "cell byte " << i;
    EXPECT_EQ(f[cellAt(95, 95) + 2], 2);
    EXPECT_EQ(f[cellAt(95, 95) + 5], 1);

    EXPECT_EQ(get32(f, kBuildingCountAt), 2u);
    // The second record is the one examined, which also tests the 44-byte spacing.
    const size_t r = buildingAt(1);
    EXPECT_EQ(f[buildingAt(0)], static_cast<uint8_t>(BuildingKind::park));
    EXPECT_EQ(f[r + 0], static_cast<uint8_t>(BuildingKind::officeTower));
    EXPECT_EQ(f[r + 1], 2);
    EXPECT_EQ(get16(f, r + 2), 3);
    EXPECT_EQ(get16(f, r + 4), 2);
    EXPECT_EQ(f[r + 6], 0xAB);
    EXPECT_EQ(getF32(f, r + 8), 0.5f);
    EXPECT_EQ(f[r + 12], 1);
    EXPECT_EQ(f[r + 13], 0);
    EXPECT_EQ(f[r + 15], 1);
    EXPECT_EQ(get32(f, r + 16), 17u);
    EXPECT_EQ(get32(f, r + 20), 3u);
    EXPECT_EQ(get32(f, r + 24), 5u);
    EXPECT_EQ(getF32(f, r + 28), 61.5f);
    EXPECT_EQ(getF32(f, r + 32), 0.75f);
    EXPECT_EQ(getF32(f, r + 36), 0.125f);
    EXPECT_EQ(getF32(f, r + 40), 0.0625f);
}

TEST(SavedGame, LoadRestoresTheStoredStateAndRecomputesTheRest) {
    TempDir dir;
    City a = grownTown(14);
    ASSERT_GT(a.buildings.size(), 6u);
    a.day = 40;
    a.hour = 17.5f;
    a.districtTax[3] = 2;
    ASSERT_TRUE(a.save(dir.file("a.zrw")));

    // The loading city has another seed, a road and cleared flags, so values left over from it
    // would be noticed below.
    City b = bystander();
    const uint32_t counter = b.eventCounter;
    ASSERT_TRUE(b.load(dir.file("a.zrw")));
    EXPECT_EQ(b.keepBuilding, 0);
    EXPECT_EQ(b.lastResult.code, MessageCode::gameLoaded);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].code, MessageCode::gameLoaded);
    // The counter belongs to the running program and not to the saved game: it goes on from b's
    // old count while the event list itself starts anew.
    EXPECT_EQ(b.eventCounter, counter + 1);
    EXPECT_TRUE(b.roadsDirty && b.buildingsDirty && b.treesDirty && b.terrainDirty);
    EXPECT_EQ(std::count(b.cellDirty.begin(), b.cellDirty.end(), 1), kCellCount);

    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(b.step, a.step);
    EXPECT_EQ(b.day, 40);
    EXPECT_EQ(b.hour, 17.5f);
    EXPECT_EQ(b.money, a.money);
    EXPECT_EQ(b.population, a.population);
    EXPECT_EQ(b.demand, a.demand);
    EXPECT_EQ(b.districtTax, a.districtTax);
    EXPECT_EQ(b.history, a.history);
    EXPECT_TRUE(sameVector(b.heights, a.heights));
    EXPECT_TRUE(sameVector(b.cells, a.cells));
    ASSERT_EQ(b.buildings.size(), a.buildings.size());
    for (size_t i = 0; i < a.buildings.size(); ++i) {
        EXPECT_EQ(b.buildings[i].occupants, a.buildings[i].occupants);
        EXPECT_EQ(b.buildings[i].happiness, a.buildings[i].happiness);
        EXPECT_EQ(b.buildings[i].progress, a.buildings[i].progress);
        // The town's last step ended with a utilities pass, so the recomputed flags agree.
        EXPECT_EQ(b.buildings[i].working, a.buildings[i].working);
    }
    // The derived maps are rebuilt, not left at their reset values.
    EXPECT_GT(*std::max_element(b.powerCoverage.begin(), b.powerCoverage.end()), 0.9f);
    // Coverage maps are not compared with the saved city but must reach a high value somewhere,
    // which maps still at zero would not.
    EXPECT_GT(*std::max_element(b.coverage[0].begin(), b.coverage[0].end()), 0.9f);
    // After a reset the land value is 0.5 everywhere, so a minimum of exactly 0.5 would suggest
    // that it had not been recomputed.
    EXPECT_NE(*std::min_element(b.landValue.begin(), b.landValue.end()), 0.5f);

    // Save again: the same bytes but for the recomputed commuter figures and record fields.
    ASSERT_TRUE(b.save(dir.file("b.zrw")));
    Bytes fa = readFileBytes(dir.file("a.zrw"));
    Bytes fb = readFileBytes(dir.file("b.zrw"));
    ASSERT_EQ(fa.size(), fb.size());
    for (Bytes* f : {&fa, &fb}) {
        // Bytes 88 to 95 hold the commuters and transit riders. They are blanked in both images
        // because the load recomputes them.
        for (size_t at = 88; at < 96; ++at) (*f)[at] = 0;
        for (size_t i = 0; i < a.buildings.size(); ++i) {
            // Blanks the four flag bytes at 12 to 15 and the congestion and pollution floats at 36
            // to 43. Staffing at 32 stays in the comparison, so it has to come through the load
            // unchanged.
            for (size_t k : {12, 13, 14, 15, 36, 37, 38, 39, 40, 41, 42, 43}) (*f)[buildingAt(i) + k] = 0;
        }
    }
    EXPECT_TRUE(fa == fb);
}

TEST(SavedGame, VersionTwoFileLoadsWithDayZero) {
    TempDir dir;
    City a = grownTown(10);
    a.day = 150;
    ASSERT_TRUE(a.save(dir.file("v3.zrw")));
    Bytes v2 = readFileBytes(dir.file("v3.zrw"));
    // A version-2 image is made from a version-3 one by changing the version number and cutting
    // out the four bytes of the day at 223. Everything behind them moves down by four, hence
    // 149427 in the size check.
    put32(v2, 4, 2);
    v2.erase(v2.begin() + 223, v2.begin() + 227);
    ASSERT_EQ(v2.size(), 149427u + 44u * a.buildings.size());
    ASSERT_TRUE(writeFileBytes(dir.file("v2.zrw"), v2));

    // Both cities start from the same state, so a difference after loading can come only from the
    // files.
    City fromV3 = bystander();
    City fromV2 = bystander();
    ASSERT_TRUE(fromV3.load(dir.file("v3.zrw")));
    ASSERT_TRUE(fromV2.load(dir.file("v2.zrw")));
    EXPECT_EQ(fromV2.day, 0);
    // The day is the one value the older format lacks, so it is made equal before the full
    // comparison.
    fromV3.day = 0;
    EXPECT_EQ(firstDifference(fromV2, fromV3), "");

    // A version-2 file that is one byte short is still refused.
    v2.pop_back();
    ASSERT_TRUE(writeFileBytes(dir.file("v2short.zrw"), v2));
    City c = bystander();
    EXPECT_FALSE(c.load(dir.file("v2short.zrw")));
}

TEST(SavedGame, DistrictTaxLoadsAsItsRemainder) {
    TempDir dir;
    City a;
    a.generate(3);
    // Values outside 0 to 2 are saved and loaded without refusal, then reduced to a remainder that
    // is never negative: -7 leaves -1 in C++, and adding 3 gives 2. The most negative integer
    // leaves -2 and so becomes 1.
    a.districtTax = {5, 5, -1, 3, -7, 2, 1, 0, std::numeric_limits<int32_t>::min()};
    ASSERT_TRUE(a.save(dir.file("t.zrw")));
    City b;
    ASSERT_TRUE(b.load(dir.file("t.zrw")));
    const std::array<int32_t, 9> expected = {2, 2, 2, 0, 2, 2, 1, 0, 1};
    EXPECT_EQ(b.districtTax, expected);
}

TEST(SavedGame, EveryRefusalLeavesTheCityUntouched) {
    TempDir dir;
    const City town = grownTown(16);
    ASSERT_TRUE(town.save(dir.file("good.zrw")));
    const Bytes good = readFileBytes(dir.file("good.zrw"));
    const uint32_t n = get32(good, kBuildingCountAt);
    // Some edits write to records 0 and 1, so those must exist in the file.
    ASSERT_GE(n, 4u);
    const int32_t home = firstRecordOfKind(good, BuildingKind::homes);
    ASSERT_GE(home, 0);
    const size_t h = buildingAt(static_cast<size_t>(home));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An empty grass cell of the town's map, far from everything.
    const size_t emptyCell = cellAt(2, 2);
    // The cell must have no building, since several cases below plant a false link in it.
    ASSERT_EQ(get32(good, emptyCell + 8), 0xFFFFFFFFu);

    // Each edit works on a fresh copy of the good image, so one case tests one kind of damage.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> edit;
    };
    // Many values lie just outside an accepted range, and for arrays both ends are hit: tax rates
    // are damaged at 112 and 124, budgets at 128 and 156. Lengths are damaged both by changing a
    // stored count and by cutting bytes, because the two have to agree.
    const Case cases[] = {
        {"empty file", [](Bytes& f) { f.clear(); }},
        {"magic", [](Bytes& f) { f[3] = '3'; }},
        {"version 1", [](Bytes& f) { put32(f, 4, 1); }},
        {"version 4", [](Bytes& f) { put32(f, 4, 4); }},
        {"history length 61", [](Bytes& f) { put32(f, kHistoryLengthAt, 61); }},
        {"9408 heights", [](Bytes& f) { put32(f, kHeightCountAt, 9408); }},
        {"9410 heights", [](Bytes& f) { put32(f, kHeightCountAt, 9410); }},
        {"9215 cells", [](Bytes& f) { put32(f, kCellCountAt, 9215); }},
        {"one record more than stored", [n](Bytes& f) { put32(f, kBuildingCountAt, n + 1); }},
        {"9217 records", [](Bytes& f) { put32(f, kBuildingCountAt, 9217); }},
        {"record count 2^32 - 1", [](Bytes& f) { put32(f, kBuildingCountAt, 0xFFFFFFFFu); }},
        {"cut in the last record", [](Bytes& f) { f.pop_back(); }},
        {"cut in the heights", [](Bytes& f) { f.resize(kHeightsAt + 10); }},
        {"tax rate 10", [](Bytes& f) { put32(f, 112, 10); }},
        {"tax rate 201", [](Bytes& f) { put32(f, 124, 201); }},
        {"budget 49", [](Bytes& f) { put32(f, 128, 49); }},
        {"budget 151", [](Bytes& f) { put32(f, 156, 151); }},
        {"mission -1", [](Bytes& f) { put32(f, 205, 0xFFFFFFFFu); }},
        {"mission 7", [](Bytes& f) { put32(f, 205, 7); }},
        {"cell zone 5", [emptyCell](Bytes& f) { f[emptyCell + 0] = 5; }},
        {"cell terrain 5", [emptyCell](Bytes& f) { f[emptyCell + 1] = 5; }},
        {"cell road 3", [emptyCell](Bytes& f) { f[emptyCell + 2] = 3; }},
        {"cell district 9", [emptyCell](Bytes& f) { f[emptyCell + 3] = 9; }},
        {"cell building -2", [emptyCell](Bytes& f) { put32(f, emptyCell + 8, 0xFFFFFFFEu); }},
        {"cell building n", [emptyCell, n](Bytes& f) { put32(f, emptyCell + 8, n); }},
        {"two cells point at one record", [emptyCell](Bytes& f) { put32(f, emptyCell + 8, 0); }},
        {"record stands on a cell that points elsewhere", [](Bytes& f) { put16(f, buildingAt(0) + 2, 2); put16(f, buildingAt(0) + 4, 2); }},
        {"record kind 14", [](Bytes& f) { f[buildingAt(0)] = 14; }},
        {"record kind removed", [](Bytes& f) { f[buildingAt(0)] = 255; }},
        {"level 0", [](Bytes& f) { f[buildingAt(0) + 1] = 0; }},
        {"level 4", [](Bytes& f) { f[buildingAt(0) + 1] = 4; }},
        {"x 96", [](Bytes& f) { put16(f, buildingAt(0) + 2, 96); }},
        {"y -1", [](Bytes& f) { put16(f, buildingAt(0) + 4, 0xFFFF); }},
        {"occupants -1", [h](Bytes& f) { put32(f, h + 16, 0xFFFFFFFFu); }},
        {"no-service steps -1", [](Bytes& f) { put32(f, buildingAt(0) + 20, 0xFFFFFFFFu); }},
        {"unhappy steps -1", [](Bytes& f) { put32(f, buildingAt(0) + 24, 0xFFFFFFFFu); }},
        {"unhappy steps near overflow", [](Bytes& f) { put32(f, buildingAt(0) + 24, 0x7FFFFFFFu); }},
        {"occupant sum overflows", [](Bytes& f) {
             // Neither count is negative, but together they make 4294967294, beyond a signed
             // 32-bit sum. A check of single records would not notice that.
             put32(f, buildingAt(0) + 16, 0x7FFFFFFFu);
             put32(f, buildingAt(1) + 16, 0x7FFFFFFFu);
         }},
        {"progress NaN", [nan](Bytes& f) { putF32(f, buildingAt(0) + 8, nan); }},
        {"progress 1.5", [](Bytes& f) { putF32(f, buildingAt(0) + 8, 1.5f); }},
        {"building happiness NaN", [nan](Bytes& f) { putF32(f, buildingAt(0) + 28, nan); }},
        {"building happiness 1e30", [](Bytes& f) { putF32(f, buildingAt(0) + 28, 1e30f); }},
        {"staffing 2", [](Bytes& f) { putF32(f, buildingAt(0) + 32, 2.0f); }},
        {"congestion infinite", [inf](Bytes& f) { putF32(f, buildingAt(0) + 36, inf); }},
        {"money NaN", [](Bytes& f) { putF64(f, 20, std::numeric_limits<double>::quiet_NaN()); }},
        {"money infinite", [](Bytes& f) { putF64(f, 20, -std::numeric_limits<double>::infinity()); }},
        {"income infinite", [](Bytes& f) { putF64(f, 28, std::numeric_limits<double>::infinity()); }},
        {"expenses NaN", [](Bytes& f) { putF64(f, 36, std::numeric_limits<double>::quiet_NaN()); }},
        {"hour 24", [](Bytes& f) { putF32(f, 16, 24.0f); }},
        {"hour -0.5", [](Bytes& f) { putF32(f, 16, -0.5f); }},
        {"hour NaN", [nan](Bytes& f) { putF32(f, 16, nan); }},
        {"city happiness NaN", [nan](Bytes& f) { putF32(f, 60, nan); }},
        {"city happiness 101", [](Bytes& f) { putF32(f, 60, 101.0f); }},
        {"demand 2", [](Bytes& f) { putF32(f, 100, 2.0f); }},
        {"goods ratio infinite", [inf](Bytes& f) { putF32(f, 76, inf); }},
        {"workers -1", [](Bytes& f) { put32(f, 56, 0xFFFFFFFFu); }},
        {"weather countdown -1", [](Bytes& f) { put32(f, 219, 0xFFFFFFFFu); }},
        {"weather countdown most negative", [](Bytes& f) { put32(f, 219, 0x80000000u); }},
        {"history infinite", [inf](Bytes& f) { putF32(f, kHistoryAt + 4 * 130, inf); }},
        {"height NaN", [nan](Bytes& f) { putF32(f, kHeightsAt + 4 * 5000, nan); }},
        {"height 1e20", [](Bytes& f) { putF32(f, kHeightsAt + 4 * 9408, 1e20f); }},
        {"money 1e300", [](Bytes& f) { putF64(f, 20, 1e300); }},
        {"history 1e30", [](Bytes& f) { putF32(f, kHistoryAt, -1e30f); }},
        {"day 2^31 - 1", [](Bytes& f) { put32(f, 223, 0x7FFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = good;
        c.edit(f);
        ASSERT_TRUE(writeFileBytes(dir.file("bad.zrw"), f));
        City city = bystander();
        // The copy is made before the load. firstDifference returns an empty string when two
        // cities agree, and otherwise its text appears in the failure message.
        const City before = city;
        EXPECT_FALSE(city.load(dir.file("bad.zrw")));
        EXPECT_EQ(firstDifference(city, before), "");
    }

    // Covers a missing file, a folder, an empty path and a path with a zero byte inside, where a C
    // function would stop reading the name early.
    for (const std::string& path : {dir.file("missing.zrw"), dir.path(), std::string(), dir.file("a") + '\0' + "b"}) {
        City city = bystander();
        const City before = city;
        EXPECT_FALSE(city.load(path));
        EXPECT_EQ(firstDifference(city, before), "");
    }

    // The unchanged file does load: the refusals above are the edits, not the fixture.
    City city = bystander();
    EXPECT_TRUE(city.load(dir.file("good.zrw")));
}

// Every step counter of the file loads up to 2^30 and is refused above it: a count near the
// top of its range would wrap (a days-in-debt count of 2^32 - 1 would wrap to 0 on the next
// step in debt, and the city would never go bankrupt).
TEST(SavedGame, StepCountersAreRefusedAbove2To30) {
    TempDir dir;
    const City town = grownTown(16);
    ASSERT_TRUE(town.save(dir.file("good.zrw")));
    const Bytes good = readFileBytes(dir.file("good.zrw"));
    // Pairs the offset of a counter with a way to read the same counter from a loaded city, so one
    // loop can serve header fields and record fields.
    const struct {
        const char* name;
        size_t at;
        std::function<uint32_t(const City&)> field;
    } counters[] = {
        {"step", 12, [](const City& c) { return c.step; }},
        {"days in debt", 211, [](const City& c) { return c.daysInDebt; }},
        {"weather countdown", 219, [](const City& c) { return static_cast<uint32_t>(c.weatherStepsLeft); }},
        {"no-service steps", buildingAt(0) + 20,
         [](const City& c) { return static_cast<uint32_t>(c.buildings[0].noServiceSteps); }},
        {"unhappy steps", buildingAt(0) + 24,
         [](const City& c) { return static_cast<uint32_t>(c.buildings[0].unhappySteps); }},
    };
    for (const auto& k : counters) {
        // 2^30 is the last value accepted and 2^30 + 1 the first refused. The other two are the
        // largest signed value and a pattern that reads as -1 in a signed field.
        for (const uint32_t value : {1u << 30, (1u << 30) + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(value));
            Bytes f = good;
            put32(f, k.at, value);
            ASSERT_TRUE(writeFileBytes(dir.file("edited.zrw"), f));
            City city = bystander();
            const City before = city;
            const bool accepted = value <= (1u << 30);
            EXPECT_EQ(city.load(dir.file("edited.zrw")), accepted);
            if (accepted) {
                EXPECT_EQ(k.field(city), value);
                // And what was loaded saves again.
                ASSERT_TRUE(city.save(dir.file("again.zrw")));
                // The second round trip shows that save and load agree on the limit, so a game
                // that could be loaded can also be stored again.
                City back;
                ASSERT_TRUE(back.load(dir.file("again.zrw")));
                EXPECT_EQ(k.field(back), value);
            } else {
                EXPECT_EQ(firstDifference(city, before), "");
            }
        }
    }
}

TEST(SavedGame, SaveLoadAndContinueEqualsNeverSaving) {
    TempDir dir;
    City a = grownTown(30);
    ASSERT_TRUE(a.save(dir.file("mid.zrw")));
    City b;
    // Starting from another map makes sure that nothing of b's earlier state influences the steps
    // after the load.
    b.generate(9);
    ASSERT_TRUE(b.load(dir.file("mid.zrw")));
    for (int32_t i = 0; i < 30; ++i) {
        a.simulateStep();
        b.simulateStep();
    }
    // Guards against comparing two empty towns, which would agree without proving much.
    ASSERT_GT(a.population, 0u);
    ASSERT_TRUE(a.save(dir.file("a.zrw")));
    ASSERT_TRUE(b.save(dir.file("b.zrw")));
    // Nothing is blanked here, unlike in the test that compares files straight after a load: once
    // both cities have run the same steps, the recomputed fields must agree as well.
    EXPECT_TRUE(readFileBytes(dir.file("a.zrw")) == readFileBytes(dir.file("b.zrw")));
}

TEST(SavedGame, FailedSaveKeepsThePreviousGame) {
    TempDir dir;
    const std::string path = dir.file("savegame.zrw");
    City first;
    first.generate(1);
    ASSERT_TRUE(first.save(path));
    const Bytes kept = readFileBytes(path);

    City second;
    second.generate(2);
    // A write that the system refuses part way (a file-size limit of 64 KiB, set in a child
    // process of its own): the save fails, and the previous game and nothing else is left.
    const std::vector<int> outcome = runInChildren({[&] {
                                                       // By default this signal ends the process when the
                                                       // limit is reached. With it ignored, the write
                                                       // returns an error, and save has to handle it.
                                                       signal(SIGXFSZ, SIG_IGN);
                                                       // The file needs at least 149431 bytes, so writing
                                                       // stops before half of it is stored.
                                                       const struct rlimit limit = {65536, 65536};
                                                       return setrlimit(RLIMIT_FSIZE, &limit) == 0 && !second.save(path);
                                                   }},
                                                   60);
    // The child reports 0 when its function returned true, which here means that the limit was set
    // and the save failed.
    EXPECT_EQ(outcome, std::vector<int>{0});
    EXPECT_TRUE(readFileBytes(path) == kept);
    EXPECT_EQ(folderEntries(dir.path()), Names{"savegame.zrw"});

    // The rename cannot replace a directory: nothing is left behind.
    const std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(second.save(folder));
    EXPECT_EQ(folderEntries(dir.path()), (Names{"folder", "savegame.zrw"}));
    // Removed again so that the later folder listings contain the saved game alone.
    ASSERT_EQ(rmdir(folder.c_str()), 0);

    EXPECT_FALSE(second.save(dir.file("no/such/folder/savegame.zrw")));
    EXPECT_FALSE(second.save(""));
    // If the name were cut at the zero byte, a file called "cut" would appear and the listing
    // below would show it.
    EXPECT_FALSE(second.save(dir.file("cut") + '\0' + "here"));
    EXPECT_EQ(folderEntries(dir.path()), Names{"savegame.zrw"});

    // Only what the loader takes back is written: a state it would refuse fails the save and
    // keeps the previous game; a state at the edge of what it takes comes back the same.
    const struct {
        const char* name;
        std::function<void(City&)> edit;
        bool accepted;
    } cases[] = {
        {"hour 30", [](City& c) { c.hour = 30.0f; }, false},
        {"hour 24", [](City& c) { c.hour = 24.0f; }, false},
        {"hour NaN", [](City& c) { c.hour = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"hour just below 24", [](City& c) { c.hour = std::nextafter(24.0f, 0.0f); }, true},
        {"days in debt 2^30 + 1", [](City& c) { c.daysInDebt = (1u << 30) + 1; }, false},
        {"days in debt 2^30", [](City& c) { c.daysInDebt = 1u << 30; }, true},
        {"step 2^31", [](City& c) { c.step = 1u << 31; }, false},
        {"day above the loader's bound", [](City& c) { c.day = 100000001; }, false},
        {"tax rate 10", [](City& c) { c.taxRate[0] = 10; }, false},
        {"unhappy steps -1", [](City& c) { c.buildings[0].unhappySteps = -1; }, false},
    };
    const City town = grownTown(4);
    // One of the edits changes record 0, so the town needs at least one building.
    ASSERT_FALSE(town.buildings.empty());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from an unedited copy, so an edit does not carry over to the next one.
        City city = town;
        k.edit(city);
        EXPECT_EQ(city.save(path), k.accepted);
        EXPECT_EQ(folderEntries(dir.path()), Names{"savegame.zrw"}) << "no temporary file is left";
        if (!k.accepted) {
            // The path still holds the first city's file byte for byte, so a refused state must
            // not have replaced it even for a moment that lasts.
            EXPECT_TRUE(readFileBytes(path) == kept);
            continue;
        }
        City back;
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(back.hour, city.hour);
        EXPECT_EQ(back.daysInDebt, city.daysInDebt);
        ASSERT_TRUE(first.save(path));  // the next case starts from the same saved game
    }

    // A later save succeeds and replaces the file whole.
    ASSERT_TRUE(second.save(path));
    City back;
    ASSERT_TRUE(back.load(path));
    // Seed 2 belongs to the second city and shows that its file took the place of the first one.
    EXPECT_EQ(back.seed, 2u);
    EXPECT_EQ(folderEntries(dir.path()), Names{"savegame.zrw"});
}

// Every save writes a temporary file of its own: leftovers of saves cut short, one in the
// temporary name that every save once shared, neither stand in the way nor are touched, and
// the loader reads the saved game's own name only.
TEST(SavedGame, LeftoversOfInterruptedSavesAreLeftAlone) {
    TempDir dir;
    const std::string path = dir.file("savegame.zrw");
    // A folder under that name could not be opened for writing, so a save that still used the
    // shared name would fail here.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    City stale;
    stale.generate(7);
    // The second leftover is a complete, loadable game with seed 7. If the loader picked it up by
    // mistake, the seed comparison below would reveal it.
    ASSERT_TRUE(stale.save(dir.file("stale.zrw")));
    ASSERT_EQ(rename(dir.file("stale.zrw").c_str(), (path + ".0badc0de.tmp").c_str()), 0);
    // Two rounds, so that one save also has to replace a game already in place beside the
    // leftovers.
    for (uint32_t seed : {11u, 12u}) {
        City city;
        city.generate(seed);
        ASSERT_TRUE(city.save(path));
        City back;
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(back.seed, seed);
    }
    EXPECT_EQ(folderEntries(dir.path()), (Names{"savegame.zrw", "savegame.zrw.0badc0de.tmp", "savegame.zrw.tmp"}));
}

// Anything but a regular file in the saved game's place is refused at once with the city
// untouched. Each load runs in a child process, so that one waiting for a named pipe's writer
// fails the test instead of stopping it.
TEST(SavedGame, OnlyARegularFileIsLoaded) {
    TempDir dir;
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;
    } cases[] = {
        {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    };
    const City reference = bystander();
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never reaches an end,
    // so a loader that skipped the file type check could hang on either.
    std::vector<std::function<bool()>> loads;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir.file(std::to_string(i) + ".zrw");
        ASSERT_TRUE(cases[i].make(path)) << cases[i].name;
        // The path is copied because it goes out of scope before the children run, while the
        // reference city outlives them.
        loads.push_back([path, &reference] {
            City city = reference;
            return !city.load(path) && firstDifference(city, reference).empty();
        });
    }
    const std::vector<int> outcomes = runInChildren(loads, 30);
    // Results come back in the order of the loads, so the index also finds the name of the case.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(outcomes[i], 0) << cases[i].name;
}

// Two games saving different cities to one path over and over while a third loads it: every
// save succeeds, every load finds one of the two cities whole, and the last rename leaves one
// of them and no temporary file.
TEST(SavedGame, ConcurrentSavesEachEndWhole) {
    // The completion marks live in a second folder, so they do not disturb the final listing of
    // the first.
    TempDir dir, marks;
    const std::string path = dir.file("savegame.zrw");
    City small;
    small.generate(3);
    const City town = grownTown(12);  // another seed and a longer file
    ASSERT_FALSE(town.buildings.empty());
    // The path needs a valid game before the processes start, because the reader counts a failed
    // load as an error.
    ASSERT_TRUE(small.save(path));
    constexpr int kSaves = 400;
    const auto writer = [&](const City& city, const std::string& mark) {
        return [&, mark] {
            bool ok = true;
            // The save stands before the flag, so an earlier failure does not short-circuit the
            // remaining saves.
            for (int i = 0; i < kSaves; ++i) ok = city.save(path) && ok;
            // The mark is written first for a similar reason: the reader waits for both marks,
            // even when a save has failed.
            return writeFileBytes(mark, {}) && ok;
        };
    };
    const std::string smallDone = marks.file("small"), townDone = marks.file("town");
    // Comparing the seed, the number of buildings, the heights and the cells would expose a file
    // mixed from both cities.
    const auto sameCity = [](const City& loaded, const City& saved) {
        return loaded.seed == saved.seed && loaded.buildings.size() == saved.buildings.size() &&
               sameVector(loaded.heights, saved.heights) && sameVector(loaded.cells, saved.cells);
    };
    const auto reader = [&] {
        bool ok = true;
        // Reading goes on until both writers have left their marks. The cap of 20000 loads ends
        // the loop if one of them dies before that.
        for (int loads = 0; loads < 20000 && !(access(smallDone.c_str(), F_OK) == 0 &&
                                                access(townDone.c_str(), F_OK) == 0);
             ++loads) {
            City city;
            ok = city.load(path) && (sameCity(city, small) || sameCity(city, town)) && ok;
        }
        return ok;
    };
    EXPECT_EQ(runInChildren({writer(small, smallDone), writer(town, townDone), reader}, 240),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(folderEntries(dir.path()), Names{"savegame.zrw"});
    City last;
    ASSERT_TRUE(last.load(path));
    // Which city remains depends on timing, so either is accepted as long as it is whole.
    EXPECT_TRUE(sameCity(last, small) || sameCity(last, town));
}

TEST(SavedGame, Utf8Path) {
    TempDir dir;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the d
    // of the next part would be read as one. The name contains two-byte and three-byte UTF-8
    // sequences.
    const std::string path = dir.file("st\xC3\xA4" "dte-\xE5\x9F\x8E\xE5\xB8\x82.zrw");
    City a;
    a.generate(31);
    ASSERT_TRUE(a.save(path));
    City b;
    ASSERT_TRUE(b.load(path));
    EXPECT_EQ(b.seed, 31u);
}

// Truncations and byte flips of a valid save: every load either refuses and leaves the city
// exactly as it was, or takes over a whole, consistent city that saves and loads again.
TEST(SavedGame, MutatedFilesNeverCrashOrHalfLoad) {
    TempDir dir;
    const City town = grownTown(20);
    ASSERT_TRUE(town.save(dir.file("good.zrw")));
    const Bytes good = readFileBytes(dir.file("good.zrw"));
    const City reference = bystander();
    const std::string path = dir.file("mutant.zrw");
    // The size of the record area, used below to aim some of the flips at the records.
    const size_t buildingBytes = good.size() - kBuildingsAt;
    ASSERT_GT(buildingBytes, 0u);

    int32_t accepted = 0, refused = 0;
    City city = reference;
    for (uint32_t trial = 0; trial < 3000; ++trial) {
        Bytes f = good;
        // The changes come from the hash of the trial number, so a failing trial can be repeated
        // exactly.
        const uint32_t h = mixHash(0xC0FFEEu, trial, 1);
        if (trial % 4 == 0) {
            // The remainder is smaller than the file, so at least one byte is lost. This happens
            // in 750 of the 3000 trials.
            f.resize(h % good.size());
        } else {
            const uint32_t flips = 1 + h % 3;
            for (uint32_t k = 0; k < flips; ++k) {
                const uint32_t r = mixHash(0xBEEFu, trial, k);
                size_t at;
                // Evenly spread flips would mostly hit heights and cells, which fill most of the
                // file. Two of the three choices therefore aim at the header with the history and
                // at the records.
                switch (r % 3) {
                    case 0: at = (r >> 2) % kHeightCountAt; break;             // header and history
                    // The four extra bytes are the building count, so damaged counts are tried
                    // together with damaged records.
                    case 1: at = kBuildingCountAt + (r >> 2) % (buildingBytes + 4); break;  // records
                    default: at = (r >> 2) % good.size(); break;
                }
                // Flips one bit of the byte, chosen by the top bits of the hash. Two flips can hit
                // the same bit and cancel out, in which case the file is good and may load.
                f[at] ^= static_cast<unsigned char>(1u << ((r >> 24) % 8));
            }
        }
        ASSERT_TRUE(writeFileBytes(path, f));
        if (city.load(path)) {
            accepted += 1;
            expectConsistent(city);
            // A fatal failure in the helper returns from the helper alone, so the test has to stop
            // itself here.
            if (HasFatalFailure()) return;
            // Running a step puts the accepted values to use, and the save below then requires
            // that the stepped city is still one the loader takes.
            city.simulateStep();
            if (accepted % 10 == 1) {  // a save forces the disk: only every tenth
                ASSERT_TRUE(city.save(dir.file("again.zrw")));
                City again;
                ASSERT_TRUE(again.load(dir.file("again.zrw"))) << "trial " << trial;
            }
            // An accepted load has replaced the city, so it is set back. After a refusal this is
            // not needed, because the comparison has just shown it unchanged.
            city = reference;
        } else {
            refused += 1;
            ASSERT_EQ(firstDifference(city, reference), "") << "trial " << trial;
        }
    }
    // Both outcomes occur, so the test exercises the checks and the take-over alike.
    EXPECT_GT(accepted, 100);
    // The truncations account for 750 refusals, so going beyond that number takes at least one
    // refusal caused by a flipped bit.
    EXPECT_GT(refused, 750);
}
