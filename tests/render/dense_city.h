// The densely built map of the building-slot tests and the render benchmarks: every building
// slot of the map is full.
#pragma once

#include "city/city.h"

namespace testing_support {

// The dense map of the benchmarks: a street every third row with a bus stop on every eighth
// cell, a building on every other cell of every kind and level in turn, one in ten unfinished.
inline void stageDenseCity(City& c) {
    c.generate(2026);
    c.money = 1.0e9;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            Cell& cell = c.cells[cellIndex(x, y)];
            if (y % 3 == 1) {
                cell.road = RoadKind::street;
                cell.hasBusStop = x % 8 == 0 ? 1 : 0;
                continue;
            }
            const int n = static_cast<int>(c.buildings.size());
            Building b;
            b.kind = static_cast<BuildingKind>(n % kBuildingKindCount);
            b.level = static_cast<uint8_t>(1 + (n / kBuildingKindCount) % 3);
            b.x = static_cast<int16_t>(x);
            b.y = static_cast<int16_t>(y);
            b.progress = n % 10 == 0 ? 0.5f : 1.0f;
            cell.building = n;
            c.buildings.push_back(b);
        }
    }
    c.buildingsDirty = 1;
}

}  // namespace testing_support
