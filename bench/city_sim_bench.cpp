// Simulation step and saved-game figures: one step on the start-up map, on a mid-size city and
// on a fully built map; each pass of the step alone at growing building counts; save and load
// of a full map.
#include "city/city.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr int32_t kFullMap = 4096;  // every building cell of the dense road grid
constexpr int32_t kMidSize = 1024;

// Two street layouts: a dense grid (a street on every third row and column: 5120 road cells,
// 4096 building cells) and long blocks (every third row, a cross street every twelfth column:
// 3584 road cells, 5632 building cells). In both, every building cell touches a road and the
// network is one connected piece.
enum class Layout { denseGrid, longBlocks };

bool isRoadCell(Layout layout, int32_t x, int32_t y) {
    return layout == Layout::denseGrid ? (x % 3 == 0 || y % 3 == 0) : (x % 12 == 0 || y % 3 == 0);
}

int32_t homeCapacity(uint8_t level) { return level == 1 ? 8 : level == 2 ? 30 : 80; }

// A flat map with the layout's streets (avenues on every twelfth row and column). The first
// `count` building cells, nearest the centre first, get a complete building: one gas
// plant and one water pump in every 32 (enough for all), a service building in every 32, and
// zoned kinds of mixed levels with full homes elsewhere. A few districts have policies and
// every seventh crossing has a bus stop.
City builtCity(int32_t count, Layout layout) {
    City city;
    city.generate(2026);
    for (float& h : city.heights) h = 10.0f;
    for (Cell& c : city.cells) c = Cell{};
    std::vector<std::pair<int32_t, int32_t>> slots;  // (distance key, cell index)
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            Cell& cell = city.cells[cellIndex(x, y)];
            cell.district = static_cast<uint8_t>(1 + (x / 24) + 4 * (y / 48));
            if (isRoadCell(layout, x, y)) {
                cell.road = (x % 12 == 0 || y % 12 == 0) ? RoadKind::avenue : RoadKind::street;
                cell.hasBusStop = (x % 3 == 0 && y % 3 == 0 && (x + y) % 21 == 0) ? 1 : 0;
                continue;
            }
            const int32_t dx = 2 * x - 95, dy = 2 * y - 95;
            slots.emplace_back(dx * dx + dy * dy, cellIndex(x, y));
        }
    }
    std::sort(slots.begin(), slots.end());
    city.districtPolicies = {0, 1, 0, 2, 4, 0, 3, 0, 7};
    city.districtTax = {1, 0, 1, 2, 1, 1, 0, 2, 1};

    const BuildingKind services[6] = {BuildingKind::policeStation, BuildingKind::fireStation, BuildingKind::hospital,
                                      BuildingKind::school,        BuildingKind::park,        BuildingKind::busDepot};
    for (int32_t k = 0; k < count && k < static_cast<int32_t>(slots.size()); ++k) {
        const int32_t index = slots[k].second;
        const int32_t x = index % kMapSize, y = index / kMapSize;
        const uint32_t h = mixHash(99, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        BuildingKind kind;
        switch (k % 32) {
            case 0: kind = BuildingKind::gasPowerPlant; break;
            case 16: kind = BuildingKind::waterPump; break;
            case 8: kind = services[(k / 32) % 6]; break;
            default: {
                const uint32_t r = h % 100;
                kind = r < 45 ? BuildingKind::homes : r < 65 ? BuildingKind::shops : r < 80 ? BuildingKind::officeTower
                                                                                              : BuildingKind::factory;
                city.cells[index].zone = static_cast<Zone>(static_cast<int32_t>(kind) + 1);
            }
        }
        Building b;
        b.kind = kind;
        b.level = isZonedKind(kind) ? static_cast<uint8_t>(1 + (h >> 8) % 3) : 1;
        b.x = static_cast<int16_t>(x);
        b.y = static_cast<int16_t>(y);
        b.progress = 1.0f;
        b.happiness = 60.0f;
        if (kind == BuildingKind::homes) b.occupants = homeCapacity(b.level);
        city.cells[index].building = static_cast<int32_t>(city.buildings.size());
        city.buildings.push_back(b);
    }
    city.money = 1.0e12;  // never bankrupt, however long a benchmark runs
    city.keepBuilding = 1;
    for (int32_t s = 0; s < 5; ++s) city.simulateStep();  // settle the derived state
    return city;
}

const City& cachedCity(int32_t count, Layout layout = Layout::denseGrid) {
    static std::map<std::pair<int32_t, Layout>, City> cities;
    const auto key = std::make_pair(count, layout);
    auto it = cities.find(key);
    if (it == cities.end()) it = cities.emplace(key, builtCity(count, layout)).first;
    return it->second;
}

void addCounters(benchmark::State& state, const City& city) {
    state.counters["buildings"] = static_cast<double>(city.buildings.size());
    state.counters["population"] = static_cast<double>(city.population);
}

void stepOn(benchmark::State& state, City city) {
    for (auto _ : state) {
        city.simulateStep();
        benchmark::DoNotOptimize(city.money);
    }
    addCounters(state, city);
}

void BM_StepStartupMap(benchmark::State& state) {
    City city;
    city.generate(2026);
    city.keepBuilding = 1;
    stepOn(state, city);
}
BENCHMARK(BM_StepStartupMap)->Unit(benchmark::kMicrosecond);

void BM_StepMidSizeCity(benchmark::State& state) { stepOn(state, cachedCity(kMidSize)); }
BENCHMARK(BM_StepMidSizeCity)->Unit(benchmark::kMicrosecond);

void BM_StepFullMap(benchmark::State& state) { stepOn(state, cachedCity(kFullMap)); }
BENCHMARK(BM_StepFullMap)->Unit(benchmark::kMicrosecond);

void BM_StepFullMapLongBlocks(benchmark::State& state) { stepOn(state, cachedCity(kCellCount, Layout::longBlocks)); }
BENCHMARK(BM_StepFullMapLongBlocks)->Unit(benchmark::kMicrosecond);

// One pass at a time, on a city of state.range(0) buildings.
template <void (City::*pass)()>
void BM_Pass(benchmark::State& state) {
    City city = cachedCity(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        (city.*pass)();
        benchmark::ClobberMemory();
    }
    addCounters(state, city);
}

#define PASS_BENCHMARK(name, member)                                                                   \
    void BM_##name(benchmark::State& state) { BM_Pass<&City::member>(state); }                         \
    BENCHMARK(BM_##name)->Arg(0)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond)

PASS_BENCHMARK(Utilities, updateUtilities);
PASS_BENCHMARK(ServiceCoverage, updateServiceCoverage);
PASS_BENCHMARK(CommuterTraffic, simulateCommuterTraffic);
PASS_BENCHMARK(PollutionAndLandValue, updatePollutionAndLandValue);
PASS_BENCHMARK(Population, updatePopulation);
PASS_BENCHMARK(Finances, applyFinances);
PASS_BENCHMARK(GrowZones, growZones);
PASS_BENCHMARK(BuildingLevels, updateBuildingLevels);
PASS_BENCHMARK(RemoveMarked, removeMarkedBuildings);
PASS_BENCHMARK(Demand, updateDemand);
PASS_BENCHMARK(CheckMissions, checkMissions);

void BM_ComputeStats(benchmark::State& state) {
    const City& city = cachedCity(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(city.computeStats());
}
BENCHMARK(BM_ComputeStats)->Arg(0)->Arg(4096)->Unit(benchmark::kMicrosecond);

// A private folder for the saved-game figures, removed at exit.
const std::string& scratchFolder() {
    static std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellmora-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        std::string path = made ? made : ".";
        std::atexit([] {
            std::remove((scratchFolder() + "/savegame.zrw").c_str());
            rmdir(scratchFolder().c_str());
        });
        return path;
    }();
    return folder;
}

void BM_SaveFullMap(benchmark::State& state) {
    const City& city = cachedCity(kFullMap);
    const std::string path = scratchFolder() + "/savegame.zrw";
    for (auto _ : state) {
        if (!city.save(path)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (149431 + 44 * static_cast<int64_t>(city.buildings.size())));
}
BENCHMARK(BM_SaveFullMap)->Unit(benchmark::kMicrosecond);

void BM_LoadFullMap(benchmark::State& state) {
    const City& source = cachedCity(kFullMap);
    const std::string path = scratchFolder() + "/savegame.zrw";
    if (!source.save(path)) {
        state.SkipWithError("save failed");
        return;
    }
    City city;
    for (auto _ : state) {
        if (!city.load(path)) state.SkipWithError("load failed");
    }
    addCounters(state, city);
}
BENCHMARK(BM_LoadFullMap)->Unit(benchmark::kMicrosecond);

}  // namespace
