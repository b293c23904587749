// The integer hashes behind every random choice of the simulation (and the per-cell variation
// of the world meshes). There is no generator with hidden state: a choice is a hash of the
// seed and of integers that identify it, so the same inputs always give the same city.
// All arithmetic is unsigned 32-bit, wrapping modulo 2^32.
#pragma once

#include <cstdint>

inline uint32_t mixHash(uint32_t seed, uint32_t a, uint32_t b) {
    uint32_t h = seed * 374761393u + a * 668265263u + b * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h = h ^ (h >> 16);
    return h;
}

// The low 24 bits of mixHash mapped onto 0..1 (both ends included).
inline float unitHash(uint32_t seed, uint32_t a, uint32_t b) {
    return static_cast<float>(mixHash(seed, a, b) & 0xFFFFFFu) / 16777215.0f;
}

// Seeded 2D value noise in 0..1: smoothstep-blended unitHash values at the integer lattice.
float valueNoise(float x, float y, uint32_t seed);
