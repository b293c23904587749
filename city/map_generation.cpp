// New-map generation: value-noise heights with two hills and a flat centre, terrain kinds,
// forests and trees, and the starting economy.
#include "city/city.h"

#include <math.h>

// Hashes the four whole-number lattice points around (x, y) and blends them along x, then along y,
// so equal arguments always give equal heights. floorf keeps the fractions in 0..1 for negative
// coordinates too: x = -0.25 gives ix = -1 and fx = 0.75.
float valueNoise(float x, float y, uint32_t seed) {
    const int32_t ix = static_cast<int32_t>(floorf(x));
    const int32_t iy = static_cast<int32_t>(floorf(y));
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    // These weights have zero slope at 0 and 1, so neighbouring lattice squares meet without a
    // crease; fx = 0.25 gives sx = 0.15625.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    // Unsigned, so that + 1u wraps instead of overflowing: column -1 steps to column 0.
    const uint32_t ux = static_cast<uint32_t>(ix);
    const uint32_t uy = static_cast<uint32_t>(iy);
    const float c00 = unitHash(seed, ux, uy);
    const float c10 = unitHash(seed, ux + 1u, uy);
    const float c01 = unitHash(seed, ux, uy + 1u);
    const float c11 = unitHash(seed, ux + 1u, uy + 1u);
    const float top = c00 + (c10 - c00) * sx;
    const float bottom = c01 + (c11 - c01) * sx;
    return top + (bottom - top) * sy;
}

namespace {

// Sum of octaves of value noise at (scale x px, scale x py), normalised by the amplitudes.
float fractalNoise(float px, float py, float scale, uint32_t seed, int32_t octaves) {
    float amplitude = 0.5f;
    float frequency = 1.0f;
    float sum = 0.0f;
    float weight = 0.0f;
    for (int32_t k = 0; k < octaves; ++k) {
        weight += amplitude;
        // Each octave shifts the seed, so the layers do not repeat one lattice pattern at
        // different sizes.
        sum += amplitude * valueNoise((scale * px) * frequency, (scale * py) * frequency,
                                      seed + 101u * static_cast<uint32_t>(k));
        amplitude = amplitude * 0.5f;
        frequency = frequency * 2.0f;
    }
    // The weight is 0.96875 for five octaves. At least one octave is required, since none would
    // give 0 / 0.
    return sum / weight;
}

float cornerHeight(int32_t c, int32_t r, uint32_t seed) {
    const float fc = static_cast<float>(c);
    const float fr = static_cast<float>(r);
    const float n = fractalNoise(fc, fr, 0.085f, seed, 5);

    const float ac = fc - 17.28f, ar = fr - 78.72f;
    const float hillA = 26.0f * expf(-(ac * ac + ar * ar) / 446.05435f);
    const float bc = fc - 82.56f, br = fr - 15.36f;
    const float hillB = 22.0f * expf(-(bc * bc + br * br) / 298.59842f);

    // t ends up as the offset from base height 10: noise of 0.5 far from both hills gives 15 - 4 -
    // 10 = 1, so height 11 where the blend is complete.
    float t = hillA + (30.0f * n - 4.0f);
    t = t + hillB;
    t = t - 10.0f;

    // Blend from the flat centre (height 10 within 13 corners of (48, 48)) to the noise.
    const float dr = fr - 48.0f, dc = fc - 48.0f;
    const float d = sqrtf(dr * dr + dc * dc);
    // u is 0 at 13 corners from the centre and 1 at 31.2; at 22.1 it is 0.5, which applies half of
    // t.
    const float u = (d / 13.0f - 1.0f) / 1.4f;
    float s;
    if (u < 0.0f) {
        s = 0.0f;
    } else if (u > 1.0f) {
        s = 1.0f;
    } else {
        s = u * u * (3.0f - 2.0f * u);
    }
    return s * t + 10.0f;
}

}  // namespace

void City::generate(uint32_t newSeed) {
    // Every field to its new-map value (the defaults); only the event counter carries over.
    const uint32_t counter = eventCounter;
    *this = City();
    eventCounter = counter;
    // Must follow the reset, which would overwrite it, and precede the loops, which read it.
    seed = newSeed;

    for (int32_t r = 0; r < kCornersPerSide; ++r) {
        for (int32_t c = 0; c < kCornersPerSide; ++c) heights[cornerIndex(c, r)] = cornerHeight(c, r, seed);
    }

    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            Cell& cell = cells[cellIndex(x, y)];
            const float cx = (static_cast<float>(x) + 0.5f) - 48.0f;
            const float cy = (static_cast<float>(y) + 0.5f) - 48.0f;
            const float d = sqrtf(cx * cx + cy * cy);
            const float a = cellAverageHeight(x, y);
            const float sl = cellSlope(x, y);
            // The first matching test wins, so the centre stays grass whatever its height or the
            // forest noise says.
            if (d < 8.5f) {
                cell.terrain = Terrain::grass;
            } else if (a < 5.6f) {
                cell.terrain = Terrain::water;
            } else if (a < 7.2f) {
                cell.terrain = Terrain::sand;
            } else if (a > 24.0f || sl > kRockSlope) {
                cell.terrain = Terrain::rock;
            } else if (fractalNoise(static_cast<float>(x), static_cast<float>(y), 0.13f, seed + 900u, 3) > 0.53f) {
                cell.terrain = Terrain::forest;
                // A hash of 0.35 or less leaves the cell without a tree, so forest terrain does
                // not imply hasTree.
                cell.hasTree = unitHash(seed + 5u, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) > 0.35f ? 1 : 0;
            } else {
                cell.terrain = Terrain::grass;
            }
        }
    }

    events.clear();
    pushEvent(MessageCode::welcome, 0);
    lastResult = CityMessage{MessageCode::welcome, 0};
    roadsDirty = buildingsDirty = treesDirty = terrainDirty = 1;
}
