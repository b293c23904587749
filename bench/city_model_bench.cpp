// City model figures: a new map, one road command with the utilities pass it triggers (a road
// drag issues one per cell), and the passes over a densely built map.
#include "city/city.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Cells left empty in the dense city for the road command to build on.
bool isFreeColumn(int32_t x) { return x % 16 == 15; }

// A flat map with a street on every third row and a complete building on `percent` of the other
// cells (apart from a few free columns): mostly zoned kinds of mixed levels, a service building
// on every seventh cell, and power plants and water pumps on a coarse grid (always built).
City denseCity(uint32_t percent = 100) {
    City city;
    city.generate(2026);
    for (float& h : city.heights) h = 10.0f;
    for (Cell& c : city.cells) c = Cell{};
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            Cell& cell = city.cells[cellIndex(x, y)];
            if (y % 3 == 0) {
                cell.road = (y % 12 == 0) ? RoadKind::avenue : RoadKind::street;
                continue;
            }
            if (isFreeColumn(x)) continue;
            const bool source = (x % 12 == 5 && y % 12 == 4) || (x % 12 == 8 && y % 12 == 7);
            if (!source && mixHash(17, x, y) % 100 >= percent) continue;
            BuildingKind kind;
            if (x % 12 == 5 && y % 12 == 4) {
                kind = (x / 12 + y / 12) % 3 == 0 ? BuildingKind::windTurbine : BuildingKind::gasPowerPlant;
            } else if (x % 12 == 8 && y % 12 == 7) {
                kind = BuildingKind::waterPump;
            } else if ((x * 5 + y * 3) % 7 == 0) {
                kind = static_cast<BuildingKind>(4 + (x + y) % 6);
            } else {
                kind = static_cast<BuildingKind>((x + 2 * y) % 4);
                cell.zone = static_cast<Zone>(static_cast<int>(kind) + 1);
            }
            Building b;
            b.kind = kind;
            b.level = isZonedKind(kind) ? static_cast<uint8_t>(1 + (x * 7 + y) % 3) : 1;
            b.x = static_cast<int16_t>(x);
            b.y = static_cast<int16_t>(y);
            b.progress = 1.0f;
            b.happiness = 60.0f;
            cell.building = static_cast<int32_t>(city.buildings.size());
            city.buildings.push_back(b);
        }
    }
    city.money = 1.0e12;
    city.updateUtilities();
    city.updateServiceCoverage();
    return city;
}

std::vector<std::pair<int32_t, int32_t>> freeCells(const City& city) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            if (city.canBuildRoad(x, y, RoadKind::street) && city.cells[cellIndex(x, y)].road == RoadKind::none) {
                out.emplace_back(x, y);
            }
        }
    }
    return out;
}

void placeRoadsCycling(benchmark::State& state, const City& start) {
    const auto cells = freeCells(start);
    City city = start;
    size_t next = 0;
    for (auto _ : state) {
        if (next == cells.size()) {
            state.PauseTiming();
            city = start;
            next = 0;
            state.ResumeTiming();
        }
        const bool ok = city.placeRoad(cells[next].first, cells[next].second, RoadKind::street);
        if (!ok) state.SkipWithError("placeRoad refused");
        benchmark::DoNotOptimize(ok);
        ++next;
    }
    state.counters["buildings"] = static_cast<double>(start.buildings.size());
}

void BM_Generate(benchmark::State& state) {
    City city;
    uint32_t seed = 1;
    for (auto _ : state) {
        city.generate(seed++);
        benchmark::DoNotOptimize(city.heights.data());
    }
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_PlaceRoad_NewMap(benchmark::State& state) {
    City city;
    city.generate(2026);
    city.money = 1.0e12;  // every call builds
    placeRoadsCycling(state, city);
}
BENCHMARK(BM_PlaceRoad_NewMap)->Unit(benchmark::kMicrosecond);

void BM_PlaceRoad_DenseMap(benchmark::State& state) {
    placeRoadsCycling(state, denseCity());
}
BENCHMARK(BM_PlaceRoad_DenseMap)->Unit(benchmark::kMicrosecond);

// About a quarter as many buildings: a large grown city.
void BM_PlaceRoad_QuarterBuilt(benchmark::State& state) {
    placeRoadsCycling(state, denseCity(25));
}
BENCHMARK(BM_PlaceRoad_QuarterBuilt)->Unit(benchmark::kMicrosecond);

void BM_Utilities_DenseMap(benchmark::State& state) {
    City city = denseCity();
    for (auto _ : state) {
        city.updateUtilities();
        benchmark::DoNotOptimize(city.powerCoverage.data());
    }
    state.counters["buildings"] = static_cast<double>(city.buildings.size());
}
BENCHMARK(BM_Utilities_DenseMap)->Unit(benchmark::kMicrosecond);

void BM_ServiceCoverage_DenseMap(benchmark::State& state) {
    City city = denseCity();
    uint32_t working = 0;
    for (const Building& b : city.buildings) working += isServiceKind(b.kind) && b.working;
    for (auto _ : state) {
        city.updateServiceCoverage();
        benchmark::DoNotOptimize(city.coverage[0].data());
    }
    state.counters["workingServices"] = working;
}
BENCHMARK(BM_ServiceCoverage_DenseMap)->Unit(benchmark::kMicrosecond);

}  // namespace
