// Zone growth, level changes and the removal of abandoned buildings. Every decision is a
// unitHash of the seed, the step and the cell, so a step on the same state always grows,
// raises and lowers the same buildings.
#include "city/city.h"

#include <algorithm>

namespace {

// Counts new buildings per growZones call, over all zones together.
constexpr int32_t kMaxGrowthPerStep = 14;

// Least land value for growth, by zone 1..4.
constexpr float kGrowthMinLandValue[4] = {0.28f, 0.30f, 0.36f, 0.22f};

// Only the four direct neighbours count, not diagonals; a neighbour off the map counts as no road.
bool touchesRoad(const City& city, int32_t x, int32_t y) {
    auto road = [&city](int32_t nx, int32_t ny) {
        return insideMap(nx, ny) && city.cells[cellIndex(nx, ny)].road != RoadKind::none;
    };
    return road(x + 1, y) || road(x - 1, y) || road(x, y + 1) || road(x, y - 1);
}

}  // namespace

void City::growZones() {
    // The scan starts 37 cells further on each step and wraps around, so the growth limit does not
    // keep favouring the first rows.
    const uint32_t start = (step * 37u) % static_cast<uint32_t>(kCellCount);
    int32_t grown = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kCellCount) && grown < kMaxGrowthPerStep; ++i) {
        const int32_t index = static_cast<int32_t>((start + i) % static_cast<uint32_t>(kCellCount));
        const int32_t x = index % kMapSize;
        const int32_t y = index / kMapSize;
        Cell& cell = cells[index];
        if (cell.zone == Zone::none) continue;
        if (cell.building >= 0 || cell.road != RoadKind::none || cell.hasTree) continue;
        if (cell.terrain == Terrain::rock || cell.terrain == Terrain::water) continue;
        if (!touchesRoad(*this, x, y)) continue;
        // Zones above industrial cannot come from a checked file; treat them as industrial.
        const int32_t zone = std::min<int32_t>(static_cast<int32_t>(cell.zone), 4);
        const float lv = landValue[index];
        // The negated comparison also rejects a NaN land value.
        if (!(lv >= kGrowthMinLandValue[zone - 1])) continue;
        const float d = demand[zone - 1];
        if (!(d >= -0.5f)) continue;

        // Demand 0.5 and land value 0.6 give 0.75 x 0.1 x 1.2 = 0.09, or 0.072 in rain. Demand of
        // -0.25 or less ends at 0 after the clamp, and no roll is below 0, so nothing grows there
        // even though the test above admits -0.5.
        float p = (d + 0.25f) * 0.1f;
        p = p * (lv + 0.6f);
        if (raining) p = p * 0.8f;
        p = std::clamp(p, 0.0f, 0.3f);
        const float roll = unitHash(seed + 97u * step, 31u * static_cast<uint32_t>(x) + step, static_cast<uint32_t>(y));
        if (!(roll < p)) continue;

        Building b;
        // Zones 1..4 map to kinds 0..3, the same order as the demand entries.
        b.kind = static_cast<BuildingKind>(zone - 1);
        b.level = 1;
        b.x = static_cast<int16_t>(x);
        b.y = static_cast<int16_t>(y);
        b.progress = 0.0f;
        b.happiness = 55.0f;
        // The index must be taken before push_back, while size() is still the position the new
        // building will get.
        cell.building = static_cast<int32_t>(buildings.size());
        buildings.push_back(b);
        grown += 1;
        markCellDirty(x, y);
    }
}

void City::updateBuildingLevels() {
    for (Building& b : buildings) {
        if (!(b.progress >= 1.0f) || !isZonedKind(b.kind)) continue;
        // One roll serves both directions, as the happiness ranges cannot overlap: about 5% of
        // eligible buildings rise per step and 3% fall.
        const float roll = unitHash(seed + 77u, 13u * static_cast<uint32_t>(b.x) + step, static_cast<uint32_t>(b.y));
        const float lv = landValue[cellIndex(b.x, b.y)];
        const uint8_t kind = static_cast<uint8_t>(b.kind);
        if (b.working && b.happiness >= 62.0f) {
            if (lv >= 0.45f && b.level < 3 && demand[kind] >= -0.1f && roll < 0.05f) {
                b.level += 1;
                buildingsDirty = 1;
            }
        } else if (b.happiness < 25.0f && b.level >= 2 && roll < 0.03f) {
            b.level -= 1;
            buildingsDirty = 1;
        }
        if (b.noServiceSteps >= 8 || b.unhappySteps >= 30) {
            pushEvent(MessageCode::abandoned, kind);
            // Only marks the building. Erasing it here would invalidate the running loop and shift
            // the indices that cells hold; removeMarkedBuildings does both safely afterwards.
            b.kind = BuildingKind::removed;
        }
    }
}

// Cells refer to buildings by index, so they are renumbered before the erase. With building 1 of
// 0..3 removed, the new indices are 0, -1, 1, 2, and the cell of building 1 becomes empty.
void City::removeMarkedBuildings() {
    const bool any = std::any_of(buildings.begin(), buildings.end(),
                                 [](const Building& b) { return b.kind == BuildingKind::removed; });
    if (!any) return;

    std::vector<int32_t> newIndex(buildings.size(), -1);
    int32_t kept = 0;
    for (size_t i = 0; i < buildings.size(); ++i) {
        if (buildings[i].kind != BuildingKind::removed) newIndex[i] = kept++;
    }
    for (Cell& cell : cells) {
        if (cell.building >= 0 && static_cast<size_t>(cell.building) < newIndex.size()) {
            cell.building = newIndex[cell.building];
        }
    }
    // remove_if keeps the order of the remaining buildings, which is what makes the numbers in
    // newIndex match.
    buildings.erase(std::remove_if(buildings.begin(), buildings.end(),
                                   [](const Building& b) { return b.kind == BuildingKind::removed; }),
                    buildings.end());
    buildingsDirty = 1;
    terrainDirty = 1;
}
