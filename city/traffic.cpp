// Commuter traffic: up to 360 sample trips from homes to workplaces, weighted by commuters and
// jobs, a share of them by transit, the rest routed over the road network by breadth-first
// search; factory trucks on top; then congestion per road cell and per building.
#include "city/city.h"

#include <algorithm>

namespace {

constexpr int64_t kMaxSamples = 360;
constexpr int32_t kTransitReach = 5;  // Chebyshev distance from a home to a bus stop

// The road network on a grid padded by one empty cell on every side, so that a neighbour step
// never leaves the array: padded index = (y + 1) x 98 + (x + 1).
constexpr int32_t kPaddedSide = kMapSize + 2;
constexpr int32_t kPaddedCount = kPaddedSide * kPaddedSide;

static_assert(kPaddedCount <= 0xFFFF, "padded cell indices fit 16 bits");
static_assert(kMaxSamples < 0xFFFF, "one search number per sample fits 16 bits");

int32_t padded(int32_t cell) { return (cell / kMapSize + 1) * kPaddedSide + (cell % kMapSize + 1); }
int32_t unpadded(int32_t p) { return (p / kPaddedSide - 1) * kMapSize + (p % kPaddedSide - 1); }

// Neighbour offsets in the fixed order (x+1, y), (x-1, y), (x, y+1), (x, y-1).
constexpr int32_t kStep[4] = {1, -1, kPaddedSide, -kPaddedSide};

// Breadth-first search over the road cells. One 16-bit mark per padded cell: cells without a
// road hold kNotRoad, every other cell the number of the last search that reached it, so a
// single comparison with the current search number means "a road cell not yet reached". A
// fresh number stands for resetting every visited mark; a pass runs at most 360 searches.
struct RoadSearch {
    static constexpr uint16_t kNotRoad = 0xFFFF;
    std::vector<uint16_t> mark = std::vector<uint16_t>(kPaddedCount, kNotRoad);
    std::vector<uint16_t> from = std::vector<uint16_t>(kPaddedCount, 0);
    std::vector<uint16_t> queue = std::vector<uint16_t>(kPaddedCount, 0);
    uint16_t searches = 0;

    // Appends the path from cell a to cell b (both included, a first) to out and returns true,
    // or returns false when b cannot be reached.
    bool find(int32_t a, int32_t b, std::vector<int32_t>& out) {
        const uint16_t pa = static_cast<uint16_t>(padded(a)), pb = static_cast<uint16_t>(padded(b));
        const uint16_t current = ++searches;
        uint16_t* m = mark.data();
        uint16_t* parent = from.data();
        uint16_t* fifo = queue.data();
        int32_t head = 0, tail = 0;
        m[pa] = current;
        fifo[tail++] = pa;
        while (head < tail) {
            const int32_t p = fifo[head++];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t q = p + kStep[k];
                if (m[q] >= current) continue;  // no road, or already reached
                m[q] = current;
                parent[q] = static_cast<uint16_t>(p);
                if (q == pb) {
                    const size_t first = out.size();
                    for (int32_t c = pb; c != pa; c = parent[c]) out.push_back(unpadded(c));
                    out.push_back(a);
                    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
                    return true;
                }
                fifo[tail++] = static_cast<uint16_t>(q);
            }
        }
        return false;
    }
};

bool inDistrictWith(const City& city, const Cell& cell, DistrictPolicy policy) {
    return cell.district >= 1 && cell.district <= kDistrictCount &&
           (city.districtPolicies[cell.district] & static_cast<uint8_t>(policy)) != 0;
}

// Bus stops counted over rectangles in constant time (a summed-area table), for the question
// "is there a stop within Chebyshev distance 5 of this home" of every sample.
struct StopCounts {
    static constexpr int32_t kSide = kMapSize + 1;
    std::vector<int32_t> sums = std::vector<int32_t>(static_cast<size_t>(kSide) * kSide, 0);

    void count(const std::vector<Cell>& cells) {
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                sums[(y + 1) * kSide + (x + 1)] = (cells[cellIndex(x, y)].hasBusStop ? 1 : 0) + sums[y * kSide + (x + 1)] +
                                                  sums[(y + 1) * kSide + x] - sums[y * kSide + x];
            }
        }
    }

    bool near(int32_t x, int32_t y) const {
        const int32_t x0 = std::max(0, x - kTransitReach), x1 = std::min(kMapSize - 1, x + kTransitReach) + 1;
        const int32_t y0 = std::max(0, y - kTransitReach), y1 = std::min(kMapSize - 1, y + kTransitReach) + 1;
        return sums[y1 * kSide + x1] - sums[y0 * kSide + x1] - sums[y1 * kSide + x0] + sums[y0 * kSide + x0] > 0;
    }
};

}  // namespace

int32_t upperBoundIndex(const std::vector<int64_t>& runningTotals, int64_t value) {
    if (runningTotals.empty()) return -1;
    const auto it = std::upper_bound(runningTotals.begin(), runningTotals.end(), value);
    if (it == runningTotals.end()) return static_cast<int32_t>(runningTotals.size()) - 1;
    return static_cast<int32_t>(it - runningTotals.begin());
}

void City::simulateCommuterTraffic() {
    std::fill(trips.begin(), trips.end(), 0.0f);
    for (int32_t i = 0; i < kCellCount; ++i) {
        const RoadKind road = cells[i].road;
        roadCapacity[i] = road == RoadKind::street ? 900u : road == RoadKind::avenue ? 2700u : 0u;
    }

    std::vector<int32_t> homes, workplaces;
    std::vector<int64_t> homeTotals, workTotals;
    int64_t commuterTotal = 0, jobTotal = 0;
    bool hasDepot = false;
    for (size_t i = 0; i < buildings.size(); ++i) {
        const Building& b = buildings[i];
        if (!b.working) continue;
        if (b.kind == BuildingKind::busDepot) hasDepot = true;
        if (b.kind == BuildingKind::homes) {
            if (b.occupants < 1) continue;
            const int64_t c = static_cast<int64_t>(static_cast<float>(b.occupants) * 0.6f + 0.5f);
            if (c < 1) continue;
            commuterTotal += c;
            homes.push_back(static_cast<int32_t>(i));
            homeTotals.push_back(commuterTotal);
        } else {
            const int32_t j = buildingJobs(b);
            if (j <= 0) continue;
            jobTotal += j;
            workplaces.push_back(static_cast<int32_t>(i));
            workTotals.push_back(jobTotal);
        }
    }
    commuters = static_cast<uint32_t>(commuterTotal);

    std::vector<float> loadSum(buildings.size(), 0.0f);
    std::vector<int32_t> pathCount(buildings.size(), 0);

    if (commuterTotal == 0 || jobTotal == 0) {
        transitRiders = 0;
        std::fill(traffic.begin(), traffic.end(), 0.0f);
    } else {
        const int64_t samples = std::min(commuterTotal, kMaxSamples);
        const double weight = static_cast<double>(commuterTotal) / static_cast<double>(samples);
        const float tripWeight = static_cast<float>(weight);

        RoadSearch search;
        StopCounts stops;  // only read when a depot works
        if (hasDepot) stops.count(cells);
        for (int32_t i = 0; i < kCellCount; ++i) {
            if (cells[i].road != RoadKind::none) search.mark[padded(i)] = 0;
        }

        // Kept paths, flattened: cells of path k are pathCells[pathStart[k] .. pathStart[k + 1]).
        std::vector<int32_t> pathCells, pathStart, pathHome;
        pathStart.push_back(0);
        int64_t riders = 0;

        for (int64_t s = 0; s < samples; ++s) {
            const int64_t target = static_cast<int64_t>((static_cast<double>(s) + 0.5) *
                                                        static_cast<double>(commuterTotal) / static_cast<double>(samples));
            const int32_t homeIndex = homes[upperBoundIndex(homeTotals, target)];
            const uint32_t h = mixHash(seed, static_cast<uint32_t>(s), step);
            const int64_t pick = static_cast<int64_t>(h % static_cast<uint32_t>(jobTotal));
            const int32_t workIndex = workplaces[upperBoundIndex(workTotals, pick)];
            const Building& home = buildings[homeIndex];
            const Building& work = buildings[workIndex];

            if (hasDepot && stops.near(home.x, home.y)) {
                const Cell& homeCell = cells[cellIndex(home.x, home.y)];
                const float share = inDistrictWith(*this, homeCell, DistrictPolicy::transitFirst) ? 0.585f : 0.45f;
                if (unitHash(seed + 3u, static_cast<uint32_t>(s), step) < share) {
                    riders += 1;
                    continue;
                }
            }

            const int32_t a = adjacentRoadCell(home.x, home.y);
            const int32_t b = adjacentRoadCell(work.x, work.y);
            if (a < 0 || b < 0) continue;
            const size_t first = pathCells.size();
            if (a == b) {
                pathCells.push_back(a);
            } else if (!search.find(a, b, pathCells)) {
                continue;
            }
            for (size_t k = first; k < pathCells.size(); ++k) trips[pathCells[k]] += tripWeight;
            pathStart.push_back(static_cast<int32_t>(pathCells.size()));
            pathHome.push_back(homeIndex);
        }

        transitRiders = static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(riders) * weight + 0.5));

        for (const Building& b : buildings) {
            if (!b.working || b.kind != BuildingKind::factory) continue;
            const int32_t r = adjacentRoadCell(b.x, b.y);
            if (r < 0) continue;
            float load = static_cast<float>(b.level * 60);
            if (inDistrictWith(*this, cells[cellIndex(b.x, b.y)], DistrictPolicy::noTrucks)) load = load * 0.5f;
            trips[r] += load;
        }

        for (int32_t i = 0; i < kCellCount; ++i) {
            traffic[i] = roadCapacity[i] > 0
                             ? std::clamp(trips[i] / static_cast<float>(roadCapacity[i]), 0.0f, 1.0f)
                             : 0.0f;
        }

        for (size_t k = 0; k + 1 < pathStart.size(); ++k) {
            double sum = 0.0;
            for (int32_t c = pathStart[k]; c < pathStart[k + 1]; ++c) sum += static_cast<double>(traffic[pathCells[c]]);
            const float mean = static_cast<float>(sum / static_cast<double>(pathStart[k + 1] - pathStart[k]));
            loadSum[pathHome[k]] += mean;
            pathCount[pathHome[k]] += 1;
        }
    }

    for (size_t i = 0; i < buildings.size(); ++i) {
        Building& b = buildings[i];
        if (pathCount[i] >= 1) {
            b.congestion = loadSum[i] / static_cast<float>(pathCount[i]);
        } else {
            const int32_t r = adjacentRoadCell(b.x, b.y);
            b.congestion = r >= 0 ? traffic[r] : 0.0f;
        }
    }
}
