// Service coverage: each working service building paints (1 - d / r) x budget factor around
// it (Euclidean distance), bus stops add a small transit patch; every cell keeps the largest
// value. The factor (budget / 100)^0.6 runs from about 0.66 at budget 50 to about 1.275 at 150.
#include "city/city.h"

#include <algorithm>
#include <math.h>

namespace {

struct CoverageSource {
    BuildingKind kind;
    int32_t radius;
};

// By CoverageMap index 0..5.
constexpr CoverageSource kCoverageSources[6] = {
    {BuildingKind::policeStation, 14}, {BuildingKind::fireStation, 14}, {BuildingKind::hospital, 18},
    {BuildingKind::school, 12},        {BuildingKind::park, 9},         {BuildingKind::busDepot, 14},
};

constexpr int32_t kBusStopRadius = 3;

float budgetFactor(int32_t budget) {
    // Float division: budget / 100 in integers would give 0 at 50 and 1 at 150.
    return powf(static_cast<float>(budget) / 100.0f, 0.6f);
}

// Values (1 - d / r) x scale x factor of one disc of radius r, row-major over the (2r + 1)^2
// offsets, negative outside the disc. A scale of 1 is exact, so each entry has the same bits as
// the per-cell formula; stamping the disc is only faster.
void buildDisc(std::vector<float>& disc, int32_t r, float scale, float factor) {
    const int32_t side = 2 * r + 1;
    disc.assign(static_cast<size_t>(side) * side, -1.0f);
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float d = sqrtf(static_cast<float>(dx * dx + dy * dy));
            if (d <= static_cast<float>(r)) {
                disc[(dy + r) * side + (dx + r)] = (1.0f - d / static_cast<float>(r)) * scale * factor;
            }
        }
    }
}

void stampDisc(std::vector<float>& map, const std::vector<float>& disc, int32_t r, int32_t cx, int32_t cy) {
    const int32_t side = 2 * r + 1;
    const int32_t y0 = std::max(0, cy - r), y1 = std::min(kMapSize - 1, cy + r);
    const int32_t x0 = std::max(0, cx - r), x1 = std::min(kMapSize - 1, cx + r);
    for (int32_t y = y0; y <= y1; ++y) {
        const float* src = disc.data() + (y - cy + r) * side + (x0 - cx + r);
        float* row = map.data() + static_cast<size_t>(y) * kMapSize;
        for (int32_t x = x0; x <= x1; ++x) {
            const float v = src[x - x0];
            row[x] = v > row[x] ? v : row[x];  // an unconditional store lets the loop vectorise
        }
    }
}

}  // namespace

void City::updateServiceCoverage() {
    for (auto& map : coverage) std::fill(map.begin(), map.end(), 0.0f);

    std::vector<float> disc;
    for (int32_t m = 0; m < 6; ++m) {
        const CoverageSource& source = kCoverageSources[m];
        bool built = false;
        for (const Building& b : buildings) {
            if (b.kind != source.kind || !b.working) continue;
            if (!built) {
                buildDisc(disc, source.radius, 1.0f, budgetFactor(serviceBudget[m]));
                built = true;
            }
            stampDisc(coverage[m], disc, source.radius, b.x, b.y);
        }
    }

    bool built = false;
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            if (!cells[cellIndex(x, y)].hasBusStop) continue;
            if (!built) {
                buildDisc(disc, kBusStopRadius, 0.6f, budgetFactor(serviceBudget[enumIndex(ServiceBudget::transit)]));
                built = true;
            }
            stampDisc(coverage[enumIndex(CoverageMap::transit)], disc, kBusStopRadius, x, y);
        }
    }
}
