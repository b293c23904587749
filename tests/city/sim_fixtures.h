// Helpers for the tests of the simulation step and the saved game: a small town built through
// the editing commands, a working-utilities corner for flat test maps, a whole-state
// comparison that names the first differing field, and little-endian byte patching.
#pragma once

#include "city/city.h"
#include "city_fixtures.h"

#include <cstring>
#include <string>
#include <vector>

namespace sim_fixtures {

using city_fixtures::addBuilding;
using city_fixtures::flatCity;
using city_fixtures::layStreetRow;

// A gas plant at (x, y) and a water pump at (x + 1, y), complete; the caller gives them a road.
inline void addPowerAndWater(City& city, int32_t x, int32_t y) {
    addBuilding(city, BuildingKind::gasPowerPlant, x, y);
    addBuilding(city, BuildingKind::waterPump, x + 1, y);
}

// A town on the flat centre of a generated map, built as a player would: a street grid, four
// kinds of zone, power, water, police, a park and a bus stop. Growth does the rest.
inline void buildStarterTown(City& city) {
    for (int32_t y : {42, 46, 50, 54}) {
        for (int32_t x = 38; x <= 58; ++x) city.placeRoad(x, y, RoadKind::street);
    }
    for (int32_t x : {38, 48, 58}) {
        for (int32_t y = 42; y <= 54; ++y) city.placeRoad(x, y, RoadKind::street);
    }
    auto zone = [&city](int32_t x0, int32_t x1, int32_t y0, int32_t y1, Zone z) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) city.setZone(x, y, z);
        }
    };
    zone(39, 47, 43, 49, Zone::residential);
    zone(49, 57, 47, 49, Zone::residential);
    zone(49, 57, 43, 45, Zone::commercial);
    zone(39, 47, 51, 53, Zone::offices);
    zone(49, 57, 51, 53, Zone::industrial);
    city.placeBuilding(37, 43, BuildingKind::gasPowerPlant);
    city.placeBuilding(37, 45, BuildingKind::waterPump);
    city.placeBuilding(37, 47, BuildingKind::policeStation);
    city.placeBuilding(37, 49, BuildingKind::park);
    city.placeBusStop(48, 46);
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T>
bool sameVector(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Name of the first field in which the two cities differ (floats compared bit for bit), or
// an empty string when they are the same.
inline std::string firstDifference(const City& a, const City& b) {
#define SIM_SAME(field, same) \
    if (!(same)) return #field
#define SIM_FIELD(field) SIM_SAME(field, sameBytes(a.field, b.field))
#define SIM_VECTOR(field) SIM_SAME(field, sameVector(a.field, b.field))
    SIM_FIELD(keepBuilding);
    SIM_VECTOR(cellDirty);
    SIM_FIELD(roadsDirty);
    SIM_FIELD(buildingsDirty);
    SIM_FIELD(treesDirty);
    SIM_FIELD(terrainDirty);
    SIM_FIELD(seed);
    SIM_VECTOR(heights);
    SIM_VECTOR(cells);
    SIM_VECTOR(buildings);
    for (int32_t m = 0; m < kCoverageMapCount; ++m) SIM_VECTOR(coverage[m]);
    SIM_VECTOR(traffic);
    SIM_VECTOR(pollution);
    SIM_VECTOR(landValue);
    SIM_VECTOR(trips);
    SIM_VECTOR(powerCoverage);
    SIM_VECTOR(waterCoverage);
    SIM_VECTOR(roadCapacity);
    SIM_FIELD(taxRate);
    SIM_FIELD(serviceBudget);
    SIM_FIELD(districtTax);
    SIM_FIELD(districtPolicies);
    SIM_FIELD(money);
    SIM_FIELD(income);
    SIM_FIELD(expenses);
    SIM_FIELD(population);
    SIM_FIELD(jobs);
    SIM_FIELD(employed);
    SIM_FIELD(workers);
    SIM_FIELD(happiness);
    SIM_FIELD(demand);
    SIM_FIELD(educatedShare);
    SIM_FIELD(commuters);
    SIM_FIELD(transitRiders);
    SIM_FIELD(goodsDemand);
    SIM_FIELD(goodsSupply);
    SIM_FIELD(goodsRatio);
    SIM_FIELD(streetCells);
    SIM_FIELD(avenueCells);
    SIM_FIELD(historyLength);
    SIM_FIELD(history);
    SIM_FIELD(step);
    SIM_FIELD(hour);
    SIM_FIELD(day);
    SIM_FIELD(missionIndex);
    SIM_FIELD(allMissionsComplete);
    SIM_FIELD(bankrupt);
    SIM_FIELD(daysInDebt);
    SIM_FIELD(raining);
    SIM_FIELD(weatherStepsLeft);
    SIM_SAME(lastResult, a.lastResult.code == b.lastResult.code && a.lastResult.value == b.lastResult.value);
    SIM_SAME(events, a.events.size() == b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        SIM_SAME(events, a.events[i].code == b.events[i].code && a.events[i].value == b.events[i].value);
    }
    SIM_FIELD(eventCounter);
#undef SIM_VECTOR
#undef SIM_FIELD
#undef SIM_SAME
    return std::string();
}

// Little-endian reads and writes at a byte offset of a file image.
using Bytes = std::vector<unsigned char>;

inline uint32_t get32(const Bytes& f, size_t at) {
    return static_cast<uint32_t>(f[at]) | (static_cast<uint32_t>(f[at + 1]) << 8) |
           (static_cast<uint32_t>(f[at + 2]) << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}
inline uint16_t get16(const Bytes& f, size_t at) { return static_cast<uint16_t>(f[at] | (f[at + 1] << 8)); }
inline float getF32(const Bytes& f, size_t at) {
    const uint32_t bits = get32(f, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline double getF64(const Bytes& f, size_t at) {
    const uint64_t bits = static_cast<uint64_t>(get32(f, at)) | (static_cast<uint64_t>(get32(f, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline void put32(Bytes& f, size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put16(Bytes& f, size_t at, uint16_t v) {
    f[at] = static_cast<unsigned char>(v);
    f[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void putF32(Bytes& f, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(f, at, bits);
}
inline void putF64(Bytes& f, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(f, at, static_cast<uint32_t>(bits));
    put32(f, at + 4, static_cast<uint32_t>(bits >> 32));
}

}  // namespace sim_fixtures
