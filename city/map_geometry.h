// Map geometry shared by the simulation and the world renderer: the 96 x 96 cell grid, the
// 97 x 97 corner heights and the flat-array indexing every per-cell map uses.
#pragma once

#include <cstdint>
#include <cstdlib>

constexpr int32_t kMapSize = 96;                         // cells per side
constexpr int32_t kCellCount = kMapSize * kMapSize;      // 9216
constexpr int32_t kCornersPerSide = kMapSize + 1;        // 97
constexpr int32_t kCornerCount = kCornersPerSide * kCornersPerSide;  // 9409
constexpr float kCellWorldSize = 8.0f;                   // world units per cell side
constexpr float kMapWorldSize = kMapSize * kCellWorldSize;  // 768

// True when cell (x, y) lies on the map.
constexpr bool insideMap(int32_t x, int32_t y) {
    return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize;
}

// Index of cell (x, y) in every per-cell array: row-major, y the row.
constexpr int32_t cellIndex(int32_t x, int32_t y) { return y * kMapSize + x; }

// Index of corner (column c, row r) in the height array.
constexpr int32_t cornerIndex(int32_t c, int32_t r) { return r * kCornersPerSide + c; }

// Chebyshev (king-move) distance between two cells: the reach metric of power and water.
inline int32_t chebyshevDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t dx = std::abs(x0 - x1);
    int32_t dy = std::abs(y0 - y1);
    return dx > dy ? dx : dy;
}
