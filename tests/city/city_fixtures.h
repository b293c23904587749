// Small cities for the city tests: a flat, empty map whose every cell is buildable, helpers to
// add records the way the growth pass would, and a whole-state comparison.
#pragma once

#include "city/city.h"

#include <gtest/gtest.h>

#include <cstring>

namespace city_fixtures {

// Every corner at height 0, every cell plain grass without trees, nothing built.
inline City flatCity(uint32_t seed = 7) {
    City city;
    city.generate(seed);
    for (float& h : city.heights) h = 0.0f;
    for (Cell& c : city.cells) c = Cell{};
    return city;
}

// Appends a record on (x, y) and points the cell at it, without charging or any pass.
inline Building& addBuilding(City& city, BuildingKind kind, int32_t x, int32_t y, float progress = 1.0f,
                             uint8_t level = 1) {
    Building b;
    b.kind = kind;
    b.level = level;
    b.x = static_cast<int16_t>(x);
    b.y = static_cast<int16_t>(y);
    b.progress = progress;
    b.happiness = 60.0f;
    city.cells[cellIndex(x, y)].building = static_cast<int32_t>(city.buildings.size());
    city.buildings.push_back(b);
    return city.buildings.back();
}

// A straight street without charging or recomputing anything.
inline void layStreetRow(City& city, int32_t y, int32_t x0 = 0, int32_t x1 = kMapSize - 1) {
    for (int32_t x = x0; x <= x1; ++x) city.cells[cellIndex(x, y)].road = RoadKind::street;
}

// Lifts one corner so that the cell (x, y) gets the given slope.
inline void setCellSlope(City& city, int32_t x, int32_t y, float slope) {
    city.heights[cornerIndex(x + 1, y + 1)] = slope * 8.0f;  // exact: the others stay 0
}

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

inline bool sameMessage(const CityMessage& a, const CityMessage& b) { return a.code == b.code && a.value == b.value; }

// Every field of the two cities, bit for bit (floats compared as bytes).
inline void expectSameState(const City& a, const City& b) {
    EXPECT_EQ(a.keepBuilding, b.keepBuilding);
    EXPECT_TRUE(sameBytes(a.cellDirty, b.cellDirty));
    EXPECT_EQ(a.roadsDirty, b.roadsDirty);
    EXPECT_EQ(a.buildingsDirty, b.buildingsDirty);
    EXPECT_EQ(a.treesDirty, b.treesDirty);
    EXPECT_EQ(a.terrainDirty, b.terrainDirty);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_TRUE(sameBytes(a.heights, b.heights));
    EXPECT_TRUE(sameBytes(a.cells, b.cells));
    EXPECT_TRUE(sameBytes(a.buildings, b.buildings));
    for (int32_t m = 0; m < kCoverageMapCount; ++m) EXPECT_TRUE(sameBytes(a.coverage[m], b.coverage[m])) << "coverage " << m;
    EXPECT_TRUE(sameBytes(a.traffic, b.traffic));
    EXPECT_TRUE(sameBytes(a.pollution, b.pollution));
    EXPECT_TRUE(sameBytes(a.landValue, b.landValue));
    EXPECT_TRUE(sameBytes(a.trips, b.trips));
    EXPECT_TRUE(sameBytes(a.powerCoverage, b.powerCoverage));
    EXPECT_TRUE(sameBytes(a.waterCoverage, b.waterCoverage));
    EXPECT_TRUE(sameBytes(a.roadCapacity, b.roadCapacity));
    EXPECT_EQ(a.taxRate, b.taxRate);
    EXPECT_EQ(a.serviceBudget, b.serviceBudget);
    EXPECT_EQ(a.districtTax, b.districtTax);
    EXPECT_EQ(a.districtPolicies, b.districtPolicies);
    EXPECT_EQ(std::memcmp(&a.money, &b.money, sizeof(double)), 0) << a.money << " vs " << b.money;
    EXPECT_EQ(a.income, b.income);
    EXPECT_EQ(a.expenses, b.expenses);
    EXPECT_EQ(a.population, b.population);
    EXPECT_EQ(a.jobs, b.jobs);
    EXPECT_EQ(a.employed, b.employed);
    EXPECT_EQ(a.workers, b.workers);
    EXPECT_EQ(a.happiness, b.happiness);
    EXPECT_EQ(a.demand, b.demand);
    EXPECT_EQ(a.educatedShare, b.educatedShare);
    EXPECT_EQ(a.commuters, b.commuters);
    EXPECT_EQ(a.transitRiders, b.transitRiders);
    EXPECT_EQ(a.goodsDemand, b.goodsDemand);
    EXPECT_EQ(a.goodsSupply, b.goodsSupply);
    EXPECT_EQ(a.goodsRatio, b.goodsRatio);
    EXPECT_EQ(a.streetCells, b.streetCells);
    EXPECT_EQ(a.avenueCells, b.avenueCells);
    EXPECT_EQ(a.historyLength, b.historyLength);
    EXPECT_EQ(a.history, b.history);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.hour, b.hour);
    EXPECT_EQ(a.day, b.day);
    EXPECT_EQ(a.missionIndex, b.missionIndex);
    EXPECT_EQ(a.allMissionsComplete, b.allMissionsComplete);
    EXPECT_EQ(a.bankrupt, b.bankrupt);
    EXPECT_EQ(a.daysInDebt, b.daysInDebt);
    EXPECT_EQ(a.raining, b.raining);
    EXPECT_EQ(a.weatherStepsLeft, b.weatherStepsLeft);
    EXPECT_TRUE(sameMessage(a.lastResult, b.lastResult));
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) EXPECT_TRUE(sameMessage(a.events[i], b.events[i])) << "event " << i;
    EXPECT_EQ(a.eventCounter, b.eventCounter);
}

}  // namespace city_fixtures
