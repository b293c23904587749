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

int32_t padded(int32_t cell) { return (cell / kMapSize + 1) * kPaddedSide + (cell % kMapSize + 1); }
int32_t unpadded(int32_t p) { return (p / kPaddedSide - 1) * kMapSize + (p % kPaddedSide - 1); }

// Neighbour offsets in the fixed order (x+1, y), (x-1, y), (x, y+1), (x, y-1).
constexpr int32_t kStep[4] = {1, -1, kPaddedSide, -kPaddedSide};

struct RoadSearch {
    std::vector<uint8_t> road = std::vector<uint8_t>(kPaddedCount, 0);
    std::vector<uint32_t> seen = std::vector<uint32_t>(kPaddedCount, 0);  // search number that reached it
    std::vector<int32_t> from = std::vector<int32_t>(kPaddedCount, -1);
    std::vector<int32_t> queue = std::vector<int32_t>(kPaddedCount, 0);
    uint32_t searches = 0;

    // Appends the path from cell a to cell b (both included, a first) to out and returns true,
    // or returns false when b cannot be reached. A fresh search number stands for resetting
    // every visited mark.
    bool find(int32_t a, int32_t b, std::vector<int32_t>& out) {
        const int32_t pa = padded(a), pb = padded(b);
        const uint32_t mark = ++searches;
        int32_t head = 0, tail = 0;
        seen[pa] = mark;
        queue[tail++] = pa;
        bool reached = false;
        while (head < tail && !reached) {
            const int32_t p = queue[head++];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t q = p + kStep[k];
                if (!road[q] || seen[q] == mark) continue;
                seen[q] = mark;
                from[q] = p;
                if (q == pb) {
                    reached = true;
                    break;
                }
                queue[tail++] = q;
            }
        }
        if (!reached) return false;
        const size_t first = out.size();
        for (int32_t p = pb; p != pa; p = from[p]) out.push_back(unpadded(p));
        out.push_back(a);
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        return true;
    }
};

bool inDistrictWith(const City& city, const Cell& cell, DistrictPolicy policy) {
    return cell.district >= 1 && cell.district <= kDistrictCount &&
           (city.districtPolicies[cell.district] & static_cast<uint8_t>(policy)) != 0;
}

bool busStopNear(const City& city, int32_t x, int32_t y) {
    const int32_t y0 = std::max(0, y - kTransitReach), y1 = std::min(kMapSize - 1, y + kTransitReach);
    const int32_t x0 = std::max(0, x - kTransitReach), x1 = std::min(kMapSize - 1, x + kTransitReach);
    for (int32_t cy = y0; cy <= y1; ++cy) {
        for (int32_t cx = x0; cx <= x1; ++cx) {
            if (city.cells[cellIndex(cx, cy)].hasBusStop) return true;
        }
    }
    return false;
}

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
        for (int32_t i = 0; i < kCellCount; ++i) search.road[padded(i)] = cells[i].road != RoadKind::none ? 1 : 0;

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

            if (hasDepot && busStopNear(*this, home.x, home.y)) {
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
