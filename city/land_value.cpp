// Pollution and land value, recomputed from scratch once per step: working gas plants and
// factories pollute a disc around them, congested roads add their own share, and land value is
// the terrain's base plus service coverage and road frontage minus pollution and traffic.
#include "city/city.h"

#include <algorithm>
#include <math.h>

namespace {

constexpr int32_t kPlantRadius = 12;
constexpr int32_t kFactoryRadius = 4;

float landBase(Terrain terrain) {
    switch (terrain) {
        case Terrain::grass: return 0.45f;
        case Terrain::forest: return 0.55f;
        case Terrain::rock: return 0.2f;
        case Terrain::water: return 0.05f;
        case Terrain::sand: return 0.4f;
    }
    return 0.45f;
}

// The falloff of one source over its (2r + 1)^2 offsets, row-major, negative outside the disc.
// plant: (1 - d / 12) x 0.9; factory: 1 - d x 0.25, scaled per factory when stamped.
std::vector<float> plantDisc() {
    const int32_t r = kPlantRadius, side = 2 * r + 1;
    std::vector<float> disc(static_cast<size_t>(side) * side, -1.0f);
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float d = sqrtf(static_cast<float>(dx * dx + dy * dy));
            if (d <= 12.0f) disc[(dy + r) * side + (dx + r)] = (1.0f - d / 12.0f) * 0.9f;
        }
    }
    return disc;
}

std::vector<float> factoryFalloff() {
    const int32_t r = kFactoryRadius, side = 2 * r + 1;
    std::vector<float> disc(static_cast<size_t>(side) * side, -1.0f);
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float d = sqrtf(static_cast<float>(dx * dx + dy * dy));
            if (d <= 4.0f) disc[(dy + r) * side + (dx + r)] = 1.0f - d * 0.25f;
        }
    }
    return disc;
}

// Adds falloff x scale (or the falloff itself when scale is null) inside the disc, on the map.
// Each row of a disc is one contiguous run of offsets, so the inner loop has no test.
void addDisc(std::vector<float>& map, const std::vector<float>& disc, int32_t r, int32_t cx, int32_t cy,
             const float* scale) {
    const int32_t side = 2 * r + 1;
    const int32_t y0 = std::max(0, cy - r), y1 = std::min(kMapSize - 1, cy + r);
    for (int32_t y = y0; y <= y1; ++y) {
        const float* src = disc.data() + (y - cy + r) * side;
        // The run of this row: the offsets whose falloff is not negative (the disc is convex).
        int32_t lo = 0;
        while (lo < side && src[lo] < 0.0f) ++lo;
        if (lo == side) continue;
        const int32_t hi = side - 1 - lo;
        const int32_t x0 = std::max(0, cx - r + lo), x1 = std::min(kMapSize - 1, cx - r + hi);
        float* row = map.data() + static_cast<size_t>(y) * kMapSize;
        const float* f = src + (x0 - cx + r);
        if (scale) {
            const float s = *scale;
            for (int32_t x = x0; x <= x1; ++x) row[x] += f[x - x0] * s;
        } else {
            for (int32_t x = x0; x <= x1; ++x) row[x] += f[x - x0];
        }
    }
}

}  // namespace

void City::updatePollutionAndLandValue() {
    std::fill(pollution.begin(), pollution.end(), 0.0f);

    std::vector<float> plant, factory;
    for (const Building& b : buildings) {
        if (!b.working) continue;
        if (b.kind == BuildingKind::gasPowerPlant) {
            if (plant.empty()) plant = plantDisc();
            addDisc(pollution, plant, kPlantRadius, b.x, b.y, nullptr);
        } else if (b.kind == BuildingKind::factory) {
            if (factory.empty()) factory = factoryFalloff();
            const Cell& cell = cells[cellIndex(b.x, b.y)];
            const bool smokeFree = cell.district >= 1 && cell.district <= kDistrictCount &&
                                   (districtPolicies[cell.district] & static_cast<uint8_t>(DistrictPolicy::smokeFree));
            const float amount = (static_cast<float>(b.level) * 0.22f) * (smokeFree ? 0.4f : 1.0f);
            addDisc(pollution, factory, kFactoryRadius, b.x, b.y, &amount);
        }
    }

    for (int32_t i = 0; i < kCellCount; ++i) {
        float p = pollution[i];
        if (cells[i].road != RoadKind::none) p += traffic[i] * 0.35f;
        pollution[i] = std::clamp(p, 0.0f, 1.0f);
    }

    const std::vector<float>& police = coverage[enumIndex(CoverageMap::police)];
    const std::vector<float>& fire = coverage[enumIndex(CoverageMap::fire)];
    const std::vector<float>& health = coverage[enumIndex(CoverageMap::health)];
    const std::vector<float>& education = coverage[enumIndex(CoverageMap::education)];
    const std::vector<float>& parks = coverage[enumIndex(CoverageMap::parks)];
    // Road flags on a grid padded by one empty cell per side: the four neighbours of any cell
    // are then plain offsets.
    constexpr int32_t side = kMapSize + 2;
    std::vector<uint8_t> road(static_cast<size_t>(side) * side, 0);
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            road[(y + 1) * side + (x + 1)] = cells[cellIndex(x, y)].road != RoadKind::none ? 1 : 0;
        }
    }
    for (int32_t y = 0; y < kMapSize; ++y) {
        const uint8_t* r = road.data() + (y + 1) * side + 1;
        for (int32_t x = 0; x < kMapSize; ++x) {
            const int32_t i = cellIndex(x, y);
            float v = parks[i] * 0.25f + landBase(cells[i].terrain);
            v = education[i] * 0.1f + v;
            v = (police[i] + fire[i] + health[i]) * 0.08f + v;
            if (r[x + 1] | r[x - 1] | r[x + side] | r[x - side]) v += 0.08f;
            v = v - pollution[i] * 0.4f;
            v = v - traffic[i] * 0.2f;
            landValue[i] = std::clamp(v, 0.0f, 1.0f);
        }
    }

    for (Building& b : buildings) b.pollution = pollution[cellIndex(b.x, b.y)];
    terrainDirty = 1;
}
