// Road access and the utilities pass: power and water capacity handed out in record order to
// the nearest source in reach, the powered / watered / working flags, and the power and water
// coverage maps.
#include "city/city.h"

#include <algorithm>

namespace {

constexpr int32_t kNeighbourDx[4] = {1, -1, 0, 0};
constexpr int32_t kNeighbourDy[4] = {0, 0, 1, -1};

struct SourceSpec {
    int32_t capacity;
    int32_t radius;
};

constexpr SourceSpec kGasPlant{150, 30};
constexpr SourceSpec kSolarFarm{45, 16};
constexpr SourceSpec kWindTurbine{60, 22};
constexpr SourceSpec kWaterPump{130, 20};

// Takes one unit from the nearest source in reach that still has capacity (the earliest in the
// list among equal distances). False when none qualifies.
bool takeFromNearest(std::vector<UtilitySource>& sources, int32_t x, int32_t y) {
    UtilitySource* best = nullptr;
    int32_t bestDistance = 0;
    for (UtilitySource& s : sources) {
        if (s.capacity <= 0) continue;
        const int32_t d = chebyshevDistance(x, y, s.x, s.y);
        if (d > s.radius) continue;
        if (!best || d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    if (!best) return false;
    best->capacity -= 1;
    return true;
}

// Paints 1 - d / (r + 1) around each source, keeping the largest value per cell.
void paintReach(std::vector<float>& map, const std::vector<UtilitySource>& sources) {
    std::fill(map.begin(), map.end(), 0.0f);
    std::vector<float> byDistance;
    for (const UtilitySource& s : sources) {
        const int32_t r = s.radius;
        byDistance.resize(static_cast<size_t>(r) + 1);
        for (int32_t d = 0; d <= r; ++d) byDistance[d] = 1.0f - static_cast<float>(d) / static_cast<float>(r + 1);
        const int32_t y0 = std::max(0, s.y - r), y1 = std::min(kMapSize - 1, s.y + r);
        const int32_t x0 = std::max(0, s.x - r), x1 = std::min(kMapSize - 1, s.x + r);
        for (int32_t y = y0; y <= y1; ++y) {
            float* row = map.data() + static_cast<size_t>(y) * kMapSize;
            const int32_t dy = std::abs(y - s.y);
            for (int32_t x = x0; x <= x1; ++x) {
                const float v = byDistance[std::max(dy, std::abs(x - s.x))];
                if (v > row[x]) row[x] = v;
            }
        }
    }
}

}  // namespace

int32_t City::adjacentRoadCell(int16_t x, int16_t y) const {
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t nx = x + kNeighbourDx[i];
        const int32_t ny = y + kNeighbourDy[i];
        if (insideMap(nx, ny) && cells[cellIndex(nx, ny)].road != RoadKind::none) return cellIndex(nx, ny);
    }
    return -1;
}

void City::updateRoadAccess() {
    for (Building& b : buildings) b.hasRoadAccess = adjacentRoadCell(b.x, b.y) >= 0 ? 1 : 0;
}

void City::updateUtilities() {
    updateRoadAccess();

    std::vector<UtilitySource> power;
    std::vector<UtilitySource> water;
    for (const Building& b : buildings) {
        if (!(b.progress >= 1.0f) || !b.hasRoadAccess) continue;
        const SourceSpec* spec = nullptr;
        std::vector<UtilitySource>* list = &power;
        switch (b.kind) {
            case BuildingKind::gasPowerPlant: spec = &kGasPlant; break;
            case BuildingKind::solarFarm: spec = &kSolarFarm; break;
            case BuildingKind::windTurbine: spec = &kWindTurbine; break;
            case BuildingKind::waterPump: spec = &kWaterPump; list = &water; break;
            default: break;
        }
        if (spec) list->push_back(UtilitySource{b.x, b.y, spec->capacity, spec->radius});
    }

    for (Building& b : buildings) {
        const bool complete = b.progress >= 1.0f;
        const uint8_t kind = static_cast<uint8_t>(b.kind);
        if (b.kind == BuildingKind::park || (kind >= 10 && kind <= 13)) {
            b.powered = b.watered = 1;
            b.working = complete ? b.hasRoadAccess : 0;
        } else if (kind > 13) {
            // Not a real kind (a record marked for removal): connected to nothing.
            b.powered = b.watered = b.working = 0;
        } else if (!complete) {
            b.powered = 0;
            b.watered = b.kind == BuildingKind::busDepot ? 1 : 0;
            b.working = 0;
        } else if (b.kind == BuildingKind::busDepot) {
            const bool found = takeFromNearest(power, b.x, b.y);
            b.powered = found ? 1 : 0;
            b.watered = 1;
            b.working = found ? b.hasRoadAccess : 0;
        } else {
            // A complete consumer takes its units even without road access or the other utility.
            const bool gotPower = takeFromNearest(power, b.x, b.y);
            const bool gotWater = takeFromNearest(water, b.x, b.y);
            b.powered = gotPower ? 1 : 0;
            b.watered = gotWater ? 1 : 0;
            b.working = (b.hasRoadAccess && gotPower && gotWater) ? 1 : 0;
        }
    }

    // The maps show every connected, complete source, exhausted ones included; the lists above
    // still hold them all in order, whatever capacity is left.
    paintReach(powerCoverage, power);
    paintReach(waterCoverage, water);

    buildingsDirty = 1;
    terrainDirty = 1;
}
