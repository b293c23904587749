// The saved-game file "savegame.zrw": little-endian, packed, format version 3 written,
// versions 2 and 3 read.
//
// The saved game is the player's work. Saving checks its bytes with the loader's own checks,
// writes a temporary file of its own beside the target (two games saving at once never share
// one), forces it to disk and only then renames it over the old file, so a refused, failed or
// interrupted save keeps the previous game. Loading reads only a regular file, bounded by the
// largest file a save can write, and parses into a separate state and checks every value before anything of it reaches an array
// index, a division or a conversion; only a file that passes all checks replaces the city,
// which is otherwise left exactly as it was.
#include "city/city.h"
#include "platform/regular_file.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char kMagic[4] = {'Z', 'R', 'W', '2'};
constexpr uint32_t kVersion = 3;
constexpr size_t kHeaderBytesV3 = 149431;  // everything before the first building record
constexpr size_t kBuildingBytes = 44;
constexpr uint32_t kMaxBuildings = static_cast<uint32_t>(kCellCount);  // one per cell at most
constexpr size_t kMaxFileBytes = kHeaderBytesV3 + kBuildingBytes * kMaxBuildings;
// Step counters grow by one per step; every one the file holds (the step number, the days in
// debt, the weather countdown and each building's no-service and unhappy steps) is refused
// above this bound, which keeps them far from overflow (about 1500 years of game time at one
// step per 45 seconds): a wrapped count would, for one, never let a city in debt go bankrupt.
constexpr uint32_t kMaxStepCounter = 1u << 30;
// Magnitude bounds far beyond any game (money grows by a few thousand per step, heights span a
// few dozen units, a day passes every 1200 game seconds), so that formatting money as a 64-bit
// integer, projecting terrain or counting days on can never overflow.
constexpr double kMaxMoney = 1.0e15;
constexpr float kMaxHistoryValue = 1.0e15f;
constexpr float kMaxHeight = 1.0e4f;
constexpr int32_t kMaxDay = 100000000;

// --- Writing -------------------------------------------------------------------------------

struct ByteWriter {
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int32_t i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int32_t i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
};

void writeCell(ByteWriter& w, const Cell& c) {
    w.u8(static_cast<uint8_t>(c.zone));
    w.u8(static_cast<uint8_t>(c.terrain));
    w.u8(static_cast<uint8_t>(c.road));
    w.u8(c.district);
    w.u8(c.hasTree);
    w.u8(c.hasBusStop);
    w.u8(c.reserved[0]);
    w.u8(c.reserved[1]);
    w.i32(c.building);
}

void writeBuilding(ByteWriter& w, const Building& b) {
    w.u8(static_cast<uint8_t>(b.kind));
    w.u8(b.level);
    w.i16(b.x);
    w.i16(b.y);
    w.u8(b.reserved[0]);
    w.u8(b.reserved[1]);
    w.f32(b.progress);
    w.u8(b.powered);
    w.u8(b.watered);
    w.u8(b.hasRoadAccess);
    w.u8(b.working);
    w.i32(b.occupants);
    w.i32(b.noServiceSteps);
    w.i32(b.unhappySteps);
    w.f32(b.happiness);
    w.f32(b.staffing);
    w.f32(b.congestion);
    w.f32(b.pollution);
}

// --- Reading -------------------------------------------------------------------------------

// Reads little-endian fields from a byte buffer; after the first read past the end every read
// yields 0 and ok stays false.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    bool take(size_t n) {
        if (!ok || size - pos < n) {
            ok = false;
            return false;
        }
        pos += n;
        return true;
    }
    uint8_t u8() { return take(1) ? data[pos - 1] : 0; }
    uint16_t u16() {
        if (!take(2)) return 0;
        const uint8_t* p = data + pos - 2;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t u32() {
        if (!take(4)) return 0;
        const uint8_t* p = data + pos - 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    uint64_t u64() {
        const uint64_t lo = u32();
        const uint64_t hi = u32();
        return lo | (hi << 32);
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double f64() {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

bool finite(float v) { return std::isfinite(v); }
bool stepCounter(uint32_t v) { return v <= kMaxStepCounter; }
bool stepCounter(int32_t v) { return v >= 0 && static_cast<uint32_t>(v) <= kMaxStepCounter; }
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN
bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

Cell readCell(ByteReader& r) {
    Cell c;
    c.zone = static_cast<Zone>(r.u8());
    c.terrain = static_cast<Terrain>(r.u8());
    c.road = static_cast<RoadKind>(r.u8());
    c.district = r.u8();
    c.hasTree = r.u8();
    c.hasBusStop = r.u8();
    c.reserved[0] = r.u8();
    c.reserved[1] = r.u8();
    c.building = r.i32();
    return c;
}

Building readBuilding(ByteReader& r) {
    Building b;
    b.kind = static_cast<BuildingKind>(r.u8());
    b.level = r.u8();
    b.x = r.i16();
    b.y = r.i16();
    b.reserved[0] = r.u8();
    b.reserved[1] = r.u8();
    b.progress = r.f32();
    b.powered = r.u8();
    b.watered = r.u8();
    b.hasRoadAccess = r.u8();
    b.working = r.u8();
    b.occupants = r.i32();
    b.noServiceSteps = r.i32();
    b.unhappySteps = r.i32();
    b.happiness = r.f32();
    b.staffing = r.f32();
    b.congestion = r.f32();
    b.pollution = r.f32();
    return b;
}

bool validCell(const Cell& c, uint32_t buildingCount) {
    return static_cast<uint8_t>(c.zone) <= 4 && static_cast<uint8_t>(c.terrain) <= 4 &&
           static_cast<uint8_t>(c.road) <= 2 && c.district <= kDistrictCount && c.building >= -1 &&
           (c.building < 0 || static_cast<uint32_t>(c.building) < buildingCount);
}

bool validBuilding(const Building& b) {
    return static_cast<uint8_t>(b.kind) < kBuildingKindCount && b.level >= 1 && b.level <= 3 && insideMap(b.x, b.y) &&
           b.occupants >= 0 && stepCounter(b.noServiceSteps) && stepCounter(b.unhappySteps) &&
           within(b.progress, 0.0f, 1.0f) && within(b.happiness, 0.0f, 100.0f) && within(b.staffing, 0.0f, 1.0f) &&
           finite(b.congestion) && finite(b.pollution);
}

// Parses the whole file into `c` (a fresh state); false at the first field that is missing or
// out of range.
bool parse(ByteReader& r, City& c) {
    char magic[4];
    for (char& m : magic) m = static_cast<char>(r.u8());
    if (!r.ok || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
    const uint32_t version = r.u32();
    if (!r.ok || (version != 2 && version != 3)) return false;

    c.seed = r.u32();
    c.step = r.u32();
    c.hour = r.f32();
    c.money = r.f64();
    c.income = r.f64();
    c.expenses = r.f64();
    c.population = r.u32();
    c.jobs = r.u32();
    c.employed = r.u32();
    c.workers = r.i32();
    c.happiness = r.f32();
    c.educatedShare = r.f32();
    c.goodsDemand = r.f32();
    c.goodsSupply = r.f32();
    c.goodsRatio = r.f32();
    c.streetCells = r.u32();
    c.avenueCells = r.u32();
    c.commuters = r.u32();
    c.transitRiders = r.u32();
    for (float& d : c.demand) d = r.f32();
    for (int32_t& t : c.taxRate) t = r.i32();
    for (int32_t& b : c.serviceBudget) b = r.i32();
    for (int32_t& t : c.districtTax) t = r.i32();
    for (uint8_t& p : c.districtPolicies) p = r.u8();
    c.missionIndex = r.i32();
    c.allMissionsComplete = r.u8();
    c.bankrupt = r.u8();
    c.daysInDebt = r.u32();
    c.raining = r.u32();
    c.weatherStepsLeft = r.i32();
    c.day = version >= 3 ? r.i32() : 0;
    c.historyLength = r.u32();
    if (!r.ok || c.historyLength > static_cast<uint32_t>(kHistoryCapacity)) return false;
    for (auto& series : c.history) {
        for (float& v : series) v = r.f32();
    }

    if (r.u32() != static_cast<uint32_t>(kCornerCount) || !r.ok) return false;
    for (float& h : c.heights) h = r.f32();
    if (r.u32() != static_cast<uint32_t>(kCellCount) || !r.ok) return false;
    for (Cell& cell : c.cells) cell = readCell(r);
    const uint32_t n = r.u32();
    if (!r.ok || n > kMaxBuildings) return false;
    c.buildings.resize(n);
    for (Building& b : c.buildings) b = readBuilding(r);
    if (!r.ok) return false;

    // Values.
    if (!finite(c.hour) || !(c.hour >= 0.0f && c.hour < 24.0f)) return false;
    if (!within(c.money, -kMaxMoney, kMaxMoney) || !within(c.income, -kMaxMoney, kMaxMoney) ||
        !within(c.expenses, -kMaxMoney, kMaxMoney))
        return false;
    if (c.day < -kMaxDay || c.day > kMaxDay) return false;
    if (c.workers < 0) return false;
    if (!within(c.happiness, 0.0f, 100.0f) || !within(c.educatedShare, 0.0f, 1.0f) ||
        !within(c.goodsRatio, 0.0f, 1.0f))
        return false;
    if (!finite(c.goodsDemand) || !finite(c.goodsSupply) || c.goodsDemand < 0.0f || c.goodsSupply < 0.0f) return false;
    for (float d : c.demand) {
        if (!within(d, -1.0f, 1.0f)) return false;
    }
    for (int32_t t : c.taxRate) {
        if (t < kTaxRateMin || t > kTaxRateMax) return false;
    }
    for (int32_t b : c.serviceBudget) {
        if (b < kBudgetMin || b > kBudgetMax) return false;
    }
    if (c.missionIndex < 0 || c.missionIndex > kMissionCount) return false;
    if (!stepCounter(c.step) || !stepCounter(c.daysInDebt)) return false;
    if (!stepCounter(c.weatherStepsLeft)) return false;  // a countdown; a negative one could only underflow
    for (const auto& series : c.history) {
        for (float v : series) {
            if (!within(v, -kMaxHistoryValue, kMaxHistoryValue)) return false;
        }
    }
    for (float h : c.heights) {
        if (!within(h, -kMaxHeight, kMaxHeight)) return false;
    }

    // Records, and the one-to-one link between each building and the cell it stands on.
    for (const Cell& cell : c.cells) {
        if (!validCell(cell, n)) return false;
    }
    int64_t occupants = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Building& b = c.buildings[i];
        if (!validBuilding(b)) return false;
        if (c.cells[cellIndex(b.x, b.y)].building != static_cast<int32_t>(i)) return false;
        occupants += b.occupants;
    }
    for (int32_t i = 0; i < kCellCount; ++i) {
        const int32_t k = c.cells[i].building;
        if (k >= 0 && cellIndex(c.buildings[k].x, c.buildings[k].y) != i) return false;
    }
    // Population, workers and commuters are sums of occupants held in 32 bits.
    if (occupants > std::numeric_limits<int32_t>::max()) return false;

    for (int32_t& t : c.districtTax) t = ((t % 3) + 3) % 3;
    return true;
}

}  // namespace

bool City::save(const std::string& path) const {
    if (path.empty()) return false;
    ByteWriter w;
    w.bytes.reserve(kHeaderBytesV3 + kBuildingBytes * buildings.size());
    for (char m : kMagic) w.u8(static_cast<uint8_t>(m));
    w.u32(kVersion);
    w.u32(seed);
    w.u32(step);
    w.f32(hour);
    w.f64(money);
    w.f64(income);
    w.f64(expenses);
    w.u32(population);
    w.u32(jobs);
    w.u32(employed);
    w.i32(workers);
    w.f32(happiness);
    w.f32(educatedShare);
    w.f32(goodsDemand);
    w.f32(goodsSupply);
    w.f32(goodsRatio);
    w.u32(streetCells);
    w.u32(avenueCells);
    w.u32(commuters);
    w.u32(transitRiders);
    for (float d : demand) w.f32(d);
    for (int32_t t : taxRate) w.i32(t);
    for (int32_t b : serviceBudget) w.i32(b);
    for (int32_t t : districtTax) w.i32(t);
    for (uint8_t p : districtPolicies) w.u8(p);
    w.i32(missionIndex);
    w.u8(allMissionsComplete);
    w.u8(bankrupt);
    w.u32(daysInDebt);
    w.u32(raining);
    w.i32(weatherStepsLeft);
    w.i32(day);
    w.u32(historyLength);
    for (const auto& series : history) {
        for (float v : series) w.f32(v);
    }
    w.u32(static_cast<uint32_t>(heights.size()));
    for (float h : heights) w.f32(h);
    w.u32(static_cast<uint32_t>(cells.size()));
    for (const Cell& c : cells) writeCell(w, c);
    w.u32(static_cast<uint32_t>(buildings.size()));
    for (const Building& b : buildings) writeBuilding(w, b);

    // Only what the loader takes back is written: a state it would refuse (a staged value out
    // of range, say) fails the save and keeps the previous saved game.
    {
        City check;
        ByteReader reader{w.bytes.data(), w.bytes.size()};
        if (!parse(reader, check)) return false;
    }

    return replaceFileContents(path, w.bytes.data(), w.bytes.size(), false);
}

bool City::load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, kMaxFileBytes, bytes)) return false;

    City loaded;
    ByteReader reader{bytes.data(), bytes.size()};
    if (!parse(reader, loaded)) return false;

    // Not stored: the defaults of a fresh state are the reset values (no keep-building choice,
    // every cell dirty, empty derived maps, land value 0.5). The event counter never resets.
    loaded.eventCounter = eventCounter;
    loaded.events.clear();
    loaded.pushEvent(MessageCode::gameLoaded, 0);
    loaded.lastResult = CityMessage{MessageCode::gameLoaded, 0};
    loaded.updateUtilities();
    loaded.updateServiceCoverage();
    loaded.simulateCommuterTraffic();
    loaded.updatePollutionAndLandValue();
    loaded.roadsDirty = loaded.buildingsDirty = loaded.treesDirty = loaded.terrainDirty = 1;

    *this = std::move(loaded);
    return true;
}
