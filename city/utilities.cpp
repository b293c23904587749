// Road access and the utilities pass: power and water capacity handed out in record order to
// the nearest source in reach, the powered / watered / working flags, and the power and water
// coverage maps.
#include "city/city.h"

#include <algorithm>
#include <cstdlib>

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
constexpr int32_t kMaxReachRadius = 30;  // the gas plant's, the largest reach

// Finds the nearest source in reach that still has capacity, the earliest in the list among
// equal distances, and takes one unit from it: the smallest key (distance << 24 | list index)
// among usable sources. A road drag reruns this pass once per cell, so instead of testing every
// source for every consumer:
// - a map holds, per cell, the smallest key of all sources in reach whatever their capacity;
//   while that source has capacity left it is the answer, and without any key nothing reaches;
// - otherwise the sources are bucketed into 12 x 12-cell blocks, and the consumer visits blocks
//   in order of the least distance any of their cells can have from it, stopping once no
//   unvisited block can hold a source as near as the best found.
// Both give exactly the choice of the plain scan.
class SourceFinder {
   public:
    explicit SourceFinder(std::vector<UtilitySource>& list) : sources(list) {
        blockStart.assign(kBlockCount + 1, 0);
        for (const UtilitySource& s : sources) blockStart[blockOf(s.x, s.y) + 1] += 1;
        for (int32_t b = 0; b < kBlockCount; ++b) blockStart[b + 1] += blockStart[b];
        order.resize(sources.size());
        std::vector<int32_t> fill(blockStart.begin(), blockStart.end() - 1);
        for (size_t i = 0; i < sources.size(); ++i) order[fill[blockOf(sources[i].x, sources[i].y)]++] = static_cast<int32_t>(i);

        nearest.assign(kCellCount, kNoKey);
        for (size_t i = 0; i < sources.size(); ++i) {
            const UtilitySource& s = sources[i];
            const int32_t r = s.radius;
            const int32_t side = 2 * r + 1;
            const std::vector<int32_t>& square = distanceKeySquare(r);
            const int32_t y0 = std::max(0, s.y - r), y1 = std::min(kMapSize - 1, s.y + r);
            const int32_t x0 = std::max(0, s.x - r), x1 = std::min(kMapSize - 1, s.x + r);
            const int32_t index = static_cast<int32_t>(i);
            const int32_t n = x1 - x0 + 1;
            for (int32_t y = y0; y <= y1; ++y) {
                const int32_t* src = square.data() + (y - s.y + r) * side + (x0 - s.x + r);
                int32_t* row = nearest.data() + static_cast<size_t>(y) * kMapSize + x0;
                for (int32_t k = 0; k < n; ++k) {
                    const int32_t key = src[k] | index;
                    row[k] = key < row[k] ? key : row[k];
                }
            }
        }
    }

    bool take(int32_t x, int32_t y) {
        const int32_t first = nearest[cellIndex(x, y)];
        if (first == kNoKey) return false;
        if (sources[first & kIndexMask].capacity > 0) {
            sources[first & kIndexMask].capacity -= 1;
            return true;
        }
        const BlockVisit* visits = blockVisits().data() + blockOf(x, y) * kVisitsPerBlock;
        int32_t bestKey = kNoKey;
        int32_t bestDistance = kMaxRadius;
        for (int32_t v = 0; v < kVisitsPerBlock; ++v) {
            const BlockVisit visit = visits[v];
            if (visit.leastDistance > bestDistance) break;  // also ends the list (sentinel)
            // The exact least distance from this cell to the block may already exceed the best.
            const int32_t bx = (visit.block % kBlocksPerSide) * kBlockSize;
            const int32_t by = (visit.block / kBlocksPerSide) * kBlockSize;
            const int32_t gapX = std::max(0, std::max(bx - x, x - (bx + kBlockSize - 1)));
            const int32_t gapY = std::max(0, std::max(by - y, y - (by + kBlockSize - 1)));
            if (std::max(gapX, gapY) > bestDistance) continue;
            const int32_t end = blockStart[visit.block + 1];
            for (int32_t k = blockStart[visit.block]; k < end; ++k) {
                const int32_t i = order[k];
                const UtilitySource& s = sources[i];
                const int32_t d = chebyshevDistance(x, y, s.x, s.y);
                const bool usable = s.capacity > 0 && d <= s.radius;
                const int32_t key = usable ? ((d << kDistanceShift) | i) : kNoKey;
                bestKey = std::min(bestKey, key);
            }
            if (bestKey != kNoKey) bestDistance = bestKey >> kDistanceShift;
        }
        if (bestKey == kNoKey) return false;
        sources[bestKey & kIndexMask].capacity -= 1;
        return true;
    }

   private:
    static constexpr int32_t kBlockSize = 12;
    static constexpr int32_t kBlocksPerSide = kMapSize / kBlockSize;  // 8
    static constexpr int32_t kBlockCount = kBlocksPerSide * kBlocksPerSide;
    static constexpr int32_t kMaxRadius = kMaxReachRadius;
    static constexpr int32_t kVisitsPerBlock = kBlockCount + 1;
    // Keys: distance (0..30) << 24 | list index (below 2^24, more than any record count loads).
    static constexpr int32_t kDistanceShift = 24;
    static constexpr int32_t kIndexMask = (1 << kDistanceShift) - 1;
    static constexpr int32_t kNoKey = INT32_MAX;

    struct BlockVisit {
        int32_t leastDistance;  // no cell of the block is nearer to any cell of the origin block
        int32_t block;
    };

    // Chebyshev distance << 24 of every offset of a (2r + 1)^2 square, per radius, built once.
    static const std::vector<int32_t>& distanceKeySquare(int32_t r) {
        static const std::vector<std::vector<int32_t>> squares = [] {
            std::vector<std::vector<int32_t>> all(kMaxReachRadius + 1);
            for (int32_t radius = 0; radius <= kMaxReachRadius; ++radius) {
                const int32_t side = 2 * radius + 1;
                all[radius].resize(static_cast<size_t>(side) * side);
                for (int32_t dy = -radius; dy <= radius; ++dy) {
                    for (int32_t dx = -radius; dx <= radius; ++dx) {
                        all[radius][(dy + radius) * side + (dx + radius)] = std::max(std::abs(dx), std::abs(dy)) << kDistanceShift;
                    }
                }
            }
            return all;
        }();
        return squares[r];
    }

    static int32_t blockOf(int32_t x, int32_t y) { return (y / kBlockSize) * kBlocksPerSide + x / kBlockSize; }

    // For each origin block, every block sorted by least distance, ended by a sentinel whose
    // distance exceeds every reach.
    static const std::vector<BlockVisit>& blockVisits() {
        static const std::vector<BlockVisit> table = [] {
            std::vector<BlockVisit> t(static_cast<size_t>(kBlockCount) * kVisitsPerBlock);
            for (int32_t origin = 0; origin < kBlockCount; ++origin) {
                std::vector<BlockVisit> row;
                for (int32_t b = 0; b < kBlockCount; ++b) {
                    const int32_t kx = std::abs(b % kBlocksPerSide - origin % kBlocksPerSide);
                    const int32_t ky = std::abs(b / kBlocksPerSide - origin / kBlocksPerSide);
                    const int32_t k = std::max(kx, ky);
                    row.push_back(BlockVisit{k == 0 ? 0 : (k - 1) * kBlockSize + 1, b});
                }
                std::stable_sort(row.begin(), row.end(),
                                 [](const BlockVisit& a, const BlockVisit& b) { return a.leastDistance < b.leastDistance; });
                row.push_back(BlockVisit{kMaxRadius + 1, 0});
                std::copy(row.begin(), row.end(), t.begin() + static_cast<size_t>(origin) * kVisitsPerBlock);
            }
            return t;
        }();
        return table;
    }

    std::vector<UtilitySource>& sources;
    std::vector<int32_t> blockStart;  // first entry of each block in `order`
    std::vector<int32_t> order;       // list indices grouped by block
    std::vector<int32_t> nearest;     // per cell the smallest key, capacity aside
};

// Reach value 1 - d / (r + 1) of every offset of a (2r + 1)^2 square (Chebyshev distance d),
// one square per radius up to the largest reach, built once.
const std::vector<float>& reachSquare(int32_t r) {
    static const std::vector<std::vector<float>> squares = [] {
        std::vector<std::vector<float>> all(kMaxReachRadius + 1);
        for (int32_t radius = 0; radius <= kMaxReachRadius; ++radius) {
            const int32_t side = 2 * radius + 1;
            std::vector<float>& square = all[radius];
            square.resize(static_cast<size_t>(side) * side);
            for (int32_t dy = -radius; dy <= radius; ++dy) {
                for (int32_t dx = -radius; dx <= radius; ++dx) {
                    const int32_t d = std::max(std::abs(dx), std::abs(dy));
                    square[(dy + radius) * side + (dx + radius)] =
                        1.0f - static_cast<float>(d) / static_cast<float>(radius + 1);
                }
            }
        }
        return all;
    }();
    return squares[r];
}

// Paints the reach of each source, keeping the largest value per cell.
void paintReach(std::vector<float>& map, const std::vector<UtilitySource>& sources) {
    std::fill(map.begin(), map.end(), 0.0f);
    for (const UtilitySource& s : sources) {
        const int32_t r = s.radius;
        const int32_t side = 2 * r + 1;
        const std::vector<float>& square = reachSquare(r);
        const int32_t y0 = std::max(0, s.y - r), y1 = std::min(kMapSize - 1, s.y + r);
        const int32_t x0 = std::max(0, s.x - r), x1 = std::min(kMapSize - 1, s.x + r);
        for (int32_t y = y0; y <= y1; ++y) {
            const float* src = square.data() + (y - s.y + r) * side + (x0 - s.x + r);
            float* row = map.data() + static_cast<size_t>(y) * kMapSize + x0;
            const int32_t n = x1 - x0 + 1;
            for (int32_t i = 0; i < n; ++i) row[i] = src[i] > row[i] ? src[i] : row[i];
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

    SourceFinder powerFinder(power);
    SourceFinder waterFinder(water);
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
            const bool found = powerFinder.take(b.x, b.y);
            b.powered = found ? 1 : 0;
            b.watered = 1;
            b.working = found ? b.hasRoadAccess : 0;
        } else {
            // A complete consumer takes its units even without road access or the other utility.
            const bool gotPower = powerFinder.take(b.x, b.y);
            const bool gotWater = waterFinder.take(b.x, b.y);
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
