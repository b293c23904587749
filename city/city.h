// The city model: the whole state of one game (terrain, cells, buildings, per-cell maps,
// economy, districts, missions, calendar, weather, command results, events and the flags that
// tell the world renderer what to rebuild) and every operation on it.
//
// The simulation is exactly reproducible: the same seed and the same commands at the same steps
// give the same city bit for bit. Arithmetic is single precision in the written order of each
// formula; money, income, expenses and the named sums are double precision. No unordered
// containers, no hidden random state (see city/hash.h).
//
// Operations are defined in files named after what they hold:
//   city.cpp              terrain queries, dirty cells, events, price tables
//   map_generation.cpp    valueNoise, City::generate
//   commands.cpp          the editing commands
//   utilities.cpp         road access, power and water
//   coverage.cpp          service coverage
//   simulation_step.cpp, and the files of the passes it runs, statistics, missions, calendar,
//   and the saved-game file.
#pragma once

#include "city/hash.h"
#include "city/map_geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Enumerations (each stored in one byte where a record holds it)

enum class Zone : uint8_t { none = 0, residential = 1, commercial = 2, offices = 3, industrial = 4 };

enum class Terrain : uint8_t { grass = 0, forest = 1, rock = 2, water = 3, sand = 4 };

enum class RoadKind : uint8_t { none = 0, street = 1, avenue = 2 };

enum class BuildingKind : uint8_t {
    homes = 0,
    shops = 1,
    officeTower = 2,
    factory = 3,
    policeStation = 4,
    fireStation = 5,
    hospital = 6,
    school = 7,
    park = 8,
    busDepot = 9,
    gasPowerPlant = 10,
    solarFarm = 11,
    windTurbine = 12,
    waterPump = 13,
    removed = 255,  // marks a record the level pass abandoned; erased later in the same step
};

constexpr int32_t kBuildingKindCount = 14;  // kinds 0..13; `removed` is not a real kind

enum class MessageCode : uint8_t {
    none = 0,  // no message
    welcome = 1,
    gameLoaded = 2,
    roadRefused = 3,
    roadNoMoney = 4,
    avenueBuilt = 5,
    roadBuilt = 6,
    zoned = 7,
    rockNotZoned = 8,
    painted = 9,
    cleared = 10,
    noMoney = 11,
    outsideMap = 12,
    onWater = 13,
    tooSteep = 14,
    occupied = 15,
    roadHere = 16,
    stopNeedsRoad = 17,
    stopBuilt = 18,
    nothingToRemove = 19,
    zonedHere = 20,
    started = 21,
    demolished = 22,
    roadRemoved = 23,
    zoneRemoved = 24,
    districtSet = 25,
    districtCleared = 26,
    stopRemoved = 27,
    finished = 28,
    abandoned = 29,
    bankrupt = 30,
    missionDone = 31,
    allDone = 32,
    saved = 33,
    saveFailed = 34,
    loadFailed = 35,
};

constexpr int32_t kMessageCodeCount = 35;  // codes 1..35

// Index of `City::taxRate`.
enum class TaxClass : uint8_t { residential = 0, commercial = 1, offices = 2, industrial = 3 };

// Index of `City::serviceBudget`.
enum class ServiceBudget : uint8_t {
    police = 0,
    fire = 1,
    health = 2,
    education = 3,
    parks = 4,
    transit = 5,
    power = 6,
    water = 7,
};

// Value of `City::districtTax`.
enum class DistrictTax : uint8_t { low = 0, normal = 1, high = 2 };

// Bits of `City::districtPolicies`.
enum class DistrictPolicy : uint8_t { smokeFree = 1, noTrucks = 2, transitFirst = 4 };

// Index of `City::coverage`. Maps 6 and 7 exist but stay 0.
enum class CoverageMap : uint8_t { police = 0, fire = 1, health = 2, education = 3, parks = 4, transit = 5 };

// First index of `City::history`.
enum class HistorySeries : uint8_t { income = 0, expenses = 1, population = 2, happiness = 3 };

// Value of `City::missionIndex`; 6 means all are done.
enum class Mission : uint8_t {
    firstStreets = 0,
    firstCitizens = 1,
    mainStreet = 2,
    publicSafety = 3,
    greenCity = 4,
    metropolis = 5,
};

enum class Season : uint8_t { spring = 0, summer = 1, autumn = 2, winter = 3 };

// The integer behind an enumerator, for indexing the city's tables.
template <typename E>
constexpr int32_t enumIndex(E e) {
    return static_cast<int32_t>(e);
}

// ---------------------------------------------------------------------------------------------
// Constants

constexpr int32_t kTaxClassCount = 4;
constexpr int32_t kServiceBudgetCount = 8;
constexpr int32_t kDistrictCount = 8;        // districts 1..8; 0 is "no district"
constexpr int32_t kCoverageMapCount = 8;
constexpr int32_t kHistorySeriesCount = 4;
constexpr int32_t kHistoryCapacity = 60;
constexpr int32_t kMaxEvents = 6;
constexpr int32_t kMissionCount = 6;
constexpr int32_t kMissionReward = 15000;

constexpr int32_t kTaxRateMin = 20, kTaxRateMax = 200;
constexpr int32_t kBudgetMin = 50, kBudgetMax = 150;

constexpr int32_t kStreetCost = 80;
constexpr int32_t kAvenueCost = 240;
constexpr int32_t kAvenueUpgradeCost = 160;
constexpr int32_t kBusStopCost = 500;

constexpr float kMaxRoadSlope = 1.6f;
constexpr float kMaxBuildingSlope = 1.2f;
constexpr float kRockSlope = 1.4f;

// Price of each building kind. Zoned kinds (0..3) are never bought; their prices serve the
// bulldozing refund.
inline constexpr int32_t buildingPrices[kBuildingKindCount] = {
    4000,   // homes
    6000,   // shops
    9000,   // office tower
    7000,   // factory
    15000,  // police station
    15000,  // fire station
    40000,  // hospital
    25000,  // school
    6000,   // park
    30000,  // bus depot
    60000,  // gas power plant
    35000,  // solar farm
    30000,  // wind turbine
    25000,  // water pump
};

// Number of missions (6).
int32_t missionCount();

// Kinds 0..3 grow from zones; 4..13 are placed by the player.
constexpr bool isZonedKind(BuildingKind k) { return static_cast<uint8_t>(k) <= 3; }
constexpr bool isServiceKind(BuildingKind k) {
    return static_cast<uint8_t>(k) >= 4 && static_cast<uint8_t>(k) <= 13;
}

// ---------------------------------------------------------------------------------------------
// Records stored as is in the saved game (little-endian)

// One map cell, 12 bytes.
struct Cell {
    Zone zone = Zone::none;
    Terrain terrain = Terrain::grass;
    RoadKind road = RoadKind::none;
    uint8_t district = 0;      // 0 none, 1..8
    uint8_t hasTree = 0;
    uint8_t hasBusStop = 0;
    uint8_t reserved[2] = {0, 0};  // carried unchanged through load and save
    int32_t building = -1;     // index into City::buildings, -1 none
};
static_assert(sizeof(Cell) == 12, "Cell is a 12-byte record of the saved game");

// One building record, 44 bytes.
struct Building {
    BuildingKind kind = BuildingKind::homes;
    uint8_t level = 0;         // 1..3 (service kinds stay 1)
    int16_t x = 0;             // cell column
    int16_t y = 0;             // cell row
    uint8_t reserved[2] = {0, 0};
    float progress = 0.0f;     // construction 0..1, complete at 1
    uint8_t powered = 0;
    uint8_t watered = 0;
    uint8_t hasRoadAccess = 0;
    uint8_t working = 0;       // complete, road access, powered and watered
    int32_t occupants = 0;     // homes: residents; other kinds: workers
    int32_t noServiceSteps = 0;
    int32_t unhappySteps = 0;
    float happiness = 0.0f;    // 0..100
    float staffing = 0.0f;     // 0..1
    float congestion = 0.0f;   // 0..1
    float pollution = 0.0f;    // pollution of its cell at the last pollution pass
};
static_assert(sizeof(Building) == 44, "Building is a 44-byte record of the saved game");

// A command result or an event: a code and a number whose meaning depends on the code.
struct CityMessage {
    MessageCode code = MessageCode::none;
    int32_t value = 0;
};

// One power source or water pump while the utilities pass hands out capacity.
struct UtilitySource {
    int32_t x = 0;
    int32_t y = 0;
    int32_t capacity = 0;  // consumers it can still serve
    int32_t radius = 0;    // Chebyshev reach in cells
};

// A value snapshot of the city's figures for the panels and the missions.
struct CityStats {
    double money = 0.0;
    double income = 0.0;
    double expenses = 0.0;
    uint32_t population = 0;
    uint32_t jobs = 0;
    uint32_t employed = 0;
    int32_t workers = 0;
    float happiness = 0.0f;
    uint32_t step = 0;
    std::array<float, 4> demand{};
    uint32_t streetCells = 0;
    uint32_t avenueCells = 0;
    std::array<uint32_t, kBuildingKindCount> workingCount{};  // complete and working, per kind
    uint32_t busStops = 0;
    float pollution = 0.0f;   // pollution summed over road cells / 9216
    float traffic = 0.0f;     // mean traffic over road cells, 0 without roads
    uint32_t workingParks = 0;
    uint32_t zonedCells = 0;
    float educatedShare = 0.0f;
    uint32_t commuters = 0;
    uint32_t transitRiders = 0;
    uint8_t bankrupt = 0;
    uint8_t allMissionsComplete = 0;
};

// ---------------------------------------------------------------------------------------------
// The city

// Eight per-cell coverage maps of zeros.
inline std::array<std::vector<float>, kCoverageMapCount> makeCoverageMaps() {
    std::array<std::vector<float>, kCoverageMapCount> maps;
    for (auto& m : maps) m.assign(kCellCount, 0.0f);
    return maps;
}

struct City {
    // Renderer flags and the player's choice after the last mission.
    uint8_t keepBuilding = 0;
    std::vector<uint8_t> cellDirty = std::vector<uint8_t>(kCellCount, 1);
    uint8_t roadsDirty = 1;
    uint8_t buildingsDirty = 1;
    uint8_t treesDirty = 1;
    uint8_t terrainDirty = 1;

    // Map.
    uint32_t seed = 0;
    std::vector<float> heights = std::vector<float>(kCornerCount, 0.0f);  // corner (c, r) at r * 97 + c
    std::vector<Cell> cells = std::vector<Cell>(kCellCount);
    std::vector<Building> buildings;  // creation order; cells refer to them by index

    // Per-cell maps.
    std::array<std::vector<float>, kCoverageMapCount> coverage = makeCoverageMaps();
    std::vector<float> traffic = std::vector<float>(kCellCount, 0.0f);
    std::vector<float> pollution = std::vector<float>(kCellCount, 0.0f);
    std::vector<float> landValue = std::vector<float>(kCellCount, 0.5f);
    std::vector<float> trips = std::vector<float>(kCellCount, 0.0f);
    std::vector<float> powerCoverage = std::vector<float>(kCellCount, 0.0f);
    std::vector<float> waterCoverage = std::vector<float>(kCellCount, 0.0f);
    std::vector<uint32_t> roadCapacity = std::vector<uint32_t>(kCellCount, 0u);

    // Taxes, budgets, districts.
    std::array<int32_t, kTaxClassCount> taxRate{100, 100, 100, 100};
    std::array<int32_t, kServiceBudgetCount> serviceBudget{100, 100, 100, 100, 100, 100, 100, 100};
    std::array<int32_t, kDistrictCount + 1> districtTax{1, 1, 1, 1, 1, 1, 1, 1, 1};  // entry 0 unused
    std::array<uint8_t, kDistrictCount + 1> districtPolicies{};                     // entry 0 unused

    // Economy.
    double money = 150000.0;
    double income = 0.0;
    double expenses = 0.0;
    uint32_t population = 0;
    uint32_t jobs = 0;
    uint32_t employed = 0;
    int32_t workers = 0;
    float happiness = 60.0f;
    std::array<float, 4> demand{};  // residential, commercial, offices, industrial; -1..1
    float educatedShare = 0.0f;
    uint32_t commuters = 0;
    uint32_t transitRiders = 0;
    float goodsDemand = 0.0f;
    float goodsSupply = 0.0f;
    float goodsRatio = 1.0f;
    uint32_t streetCells = 0;
    uint32_t avenueCells = 0;

    // History, time, missions, weather.
    uint32_t historyLength = 0;
    std::array<std::array<float, kHistoryCapacity>, kHistorySeriesCount> history{};
    uint32_t step = 0;
    float hour = 9.0f;
    int32_t day = 0;  // 0 = 1 March 2026
    int32_t missionIndex = 0;
    uint8_t allMissionsComplete = 0;
    uint8_t bankrupt = 0;
    uint32_t daysInDebt = 0;
    uint32_t raining = 0;
    int32_t weatherStepsLeft = 4;

    // Command result and events.
    CityMessage lastResult{};
    std::vector<CityMessage> events;  // newest first, at most 6
    uint32_t eventCounter = 0;        // +1 per pushed event; never reset

    // --- Model, terrain and generation --------------------------------------------------------

    // Replaces the whole state by a new map built from the seed.
    void generate(uint32_t newSeed);
    // Bilinear terrain height at world position (x, z); clamps to the map.
    float terrainHeightAt(float x, float z) const;
    // Mean of the cell's four corner heights. Cells 0..95 only.
    float cellAverageHeight(int32_t x, int32_t y) const;
    // (largest - smallest corner height) x 0.125. Cells 0..95 only.
    float cellSlope(int32_t x, int32_t y) const;
    // Marks the terrain chunk of the cell for rebuilding; ignores cells off the map.
    void markCellDirty(int32_t x, int32_t y);

    // --- Editing commands (true when the city changed) ----------------------------------------

    static int32_t roadCost(RoadKind kind);
    bool canBuildRoad(int32_t x, int32_t y, RoadKind kind) const;
    bool placeRoad(int32_t x, int32_t y, RoadKind kind);
    bool setZone(int32_t x, int32_t y, Zone zone);
    bool setDistrict(int32_t x, int32_t y, int32_t district);
    static int32_t buildingValue(BuildingKind kind, int32_t level);
    // The placement checks; writes the refusal code to *refusal when given. Never touches
    // lastResult.
    bool canPlaceBuilding(int32_t x, int32_t y, BuildingKind kind, MessageCode* refusal = nullptr) const;
    bool placeBusStop(int32_t x, int32_t y);
    bool bulldoze(int32_t x, int32_t y);
    bool placeBuilding(int32_t x, int32_t y, BuildingKind kind);
    void adjustTaxRate(int32_t taxClass, int32_t steps);
    void adjustServiceBudget(int32_t service, int32_t steps);
    void cycleDistrictTax(int32_t district);
    void toggleDistrictPolicy(int32_t district, uint8_t mask);
    // Adds an event at the front of `events`, keeping the six newest.
    void pushEvent(MessageCode code, int32_t value);

    // --- Simulation step ------------------------------------------------------------------------

    void simulateStep();

    // --- Road access, utilities, service coverage -------------------------------------------

    // Index of the first 4-neighbour holding a road, in the order (x+1,y), (x-1,y), (x,y+1),
    // (x,y-1); -1 when there is none.
    int32_t adjacentRoadCell(int16_t x, int16_t y) const;
    void updateRoadAccess();
    void updateUtilities();
    void updateServiceCoverage();

    // --- Pollution and land value ------------------------------------------------------------

    void updatePollutionAndLandValue();

    // --- Population, finances, demand --------------------------------------------------------

    void updatePopulation();
    void applyFinances();
    void updateDemand();

    // --- Growth, levels, removal -------------------------------------------------------------

    void growZones();
    void updateBuildingLevels();
    void removeMarkedBuildings();

    // --- Commuter traffic --------------------------------------------------------------------

    void simulateCommuterTraffic();

    // --- History, statistics, missions, calendar ---------------------------------------------

    void pushHistory(double stepIncome, double stepExpenses, double stepPopulation, double stepHappiness);
    CityStats computeStats() const;
    float missionProgress() const;
    void checkMissions();
    void calendarDate(int32_t& dayOfMonth, int32_t& month, int32_t& year) const;
    Season season() const;
    // Brings the hour into 0..24 as the clock does: while it is 24 or more, 24 hours become the
    // next day. An hour that is not a number becomes 0; one so large that subtracting a day no
    // longer changes it is reduced modulo 24 instead of looping for ever.
    void wrapHour();

    // --- Saved game --------------------------------------------------------------------------

    // Writes format version 3; true only when every field was written.
    bool save(const std::string& path) const;
    // Reads versions 2 and 3; false leaves the city exactly as it was.
    bool load(const std::string& path);
};

// Jobs a building of the kind offers at the level (0 for homes and unknown kinds).
int32_t jobsForKind(uint8_t kind, uint8_t level);
// jobsForKind of the record's kind and level.
int32_t buildingJobs(const Building& building);
// Index of the first running total greater than value (bisection); the last index when none is
// greater; -1 for an empty list.
int32_t upperBoundIndex(const std::vector<int64_t>& runningTotals, int64_t value);
