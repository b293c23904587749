// Terrain queries, the dirty-cell map and the event list of the city.
#include "city/city.h"

#include <algorithm>

int32_t missionCount() { return kMissionCount; }

namespace {

// Splits one world coordinate into a cell column (or row) and the fraction inside it, clamped
// so that the corners read are always 0..96.
void splitCoordinate(float world, int32_t& cell, float& fraction) {
    float u = world * 0.125f;
    if (!(u >= 0.0f)) {  // negative, or not a number
        cell = 0;
        fraction = 0.0f;
    } else if (u > 95.999f) {
        cell = 95;
        fraction = 95.999f - 95.0f;
    } else {
        cell = static_cast<int32_t>(u);
        fraction = u - static_cast<float>(cell);
    }
}

}  // namespace

float City::terrainHeightAt(float x, float z) const {
    int32_t col = 0, row = 0;
    float tx = 0.0f, tz = 0.0f;
    splitCoordinate(x, col, tx);
    splitCoordinate(z, row, tz);
    const float h00 = heights[cornerIndex(col, row)];
    const float h10 = heights[cornerIndex(col + 1, row)];
    const float h01 = heights[cornerIndex(col, row + 1)];
    const float h11 = heights[cornerIndex(col + 1, row + 1)];
    const float a = h00 + (h10 - h00) * tx;
    const float b = h01 + (h11 - h01) * tx;
    return a + (b - a) * tz;
}

float City::cellAverageHeight(int32_t x, int32_t y) const {
    float sum = heights[cornerIndex(x + 1, y)];
    sum = sum + heights[cornerIndex(x, y)];
    sum = sum + heights[cornerIndex(x, y + 1)];
    sum = sum + heights[cornerIndex(x + 1, y + 1)];
    return sum * 0.25f;
}

float City::cellSlope(int32_t x, int32_t y) const {
    const float h[4] = {heights[cornerIndex(x, y)], heights[cornerIndex(x + 1, y)],
                        heights[cornerIndex(x, y + 1)], heights[cornerIndex(x + 1, y + 1)]};
    const float hi = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
    const float lo = std::min(std::min(h[0], h[1]), std::min(h[2], h[3]));
    return (hi - lo) * 0.125f;
}

void City::markCellDirty(int32_t x, int32_t y) {
    if (insideMap(x, y)) cellDirty[cellIndex(x, y)] = 1;
}

void City::pushEvent(MessageCode code, int32_t value) {
    eventCounter += 1;
    events.insert(events.begin(), CityMessage{code, value});
    if (events.size() > static_cast<size_t>(kMaxEvents)) events.resize(kMaxEvents);
}
