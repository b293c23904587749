// The editing commands: roads, zones, districts, bus stops, service and utility buildings,
// bulldozing, taxes, budgets and district settings. Each checks first and changes nothing when
// it refuses; none of them drives money below zero.
#include "city/city.h"

#include <algorithm>

namespace {

// Rejects none as well as any byte outside the enum, so roadCost is never asked to price such a
// value on behalf of placeRoad.
bool isRoadKind(RoadKind kind) { return kind == RoadKind::street || kind == RoadKind::avenue; }

// The marker kind removed (255) fails here, which keeps it from indexing the 14-entry price table.
bool hasPrice(BuildingKind kind) { return static_cast<uint8_t>(kind) < kBuildingKindCount; }

// One step is worth 10 points. With value 190, 3 steps and the range 20..200, the sum 220 is
// clamped to 200.
int32_t clampSteps(int32_t value, int32_t steps, int32_t lo, int32_t hi) {
    // 64-bit so that an absurd step count cannot overflow before the clamp.
    const int64_t v = static_cast<int64_t>(value) + 10 * static_cast<int64_t>(steps);
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

}  // namespace

// Every kind other than avenue gets the street price, even none, so the kind has to be checked
// beforehand.
int32_t City::roadCost(RoadKind kind) { return kind == RoadKind::avenue ? kAvenueCost : kStreetCost; }

// Judges only the ground and the existing road. Money is left to placeRoad, and a zone is no
// obstacle because placeRoad clears it.
bool City::canBuildRoad(int32_t x, int32_t y, RoadKind kind) const {
    if (!insideMap(x, y) || !isRoadKind(kind)) return false;
    const Cell& cell = cells[cellIndex(x, y)];
    if (cell.terrain == Terrain::water || cell.building >= 0) return false;
    // cellSlope reads the corners at x + 1 and y + 1, so the map check must come first. The limit
    // 1.6 equals a height difference of 12.8 between the highest and lowest corner.
    if (cellSlope(x, y) > kMaxRoadSlope) return false;
    // The one change allowed on an existing road is street to avenue; an avenue cannot be turned
    // back into a street.
    return cell.road == RoadKind::none || (cell.road == RoadKind::street && kind == RoadKind::avenue);
}

bool City::placeRoad(int32_t x, int32_t y, RoadKind kind) {
    if (!canBuildRoad(x, y, kind)) {
        // Laying a street over an avenue is not the same kind, so it reports roadRefused and not
        // roadHere.
        const bool same = insideMap(x, y) && isRoadKind(kind) && cells[cellIndex(x, y)].road == kind;
        lastResult = CityMessage{same ? MessageCode::roadHere : MessageCode::roadRefused, 0};
        return false;
    }
    Cell& cell = cells[cellIndex(x, y)];
    // Must be read before the cell's road is overwritten. After canBuildRoad an existing street
    // implies that an avenue was asked for, and 80 + 160 costs the same as building the avenue at
    // once for 240.
    const bool upgrade = cell.road == RoadKind::street;
    const int32_t price = upgrade ? kAvenueUpgradeCost : roadCost(kind);
    if (static_cast<double>(price) > money) {
        lastResult = CityMessage{MessageCode::roadNoMoney, 0};
        return false;
    }
    money -= price;
    cell.road = kind;
    // Keeps road cells unzoned, matching setZone, which refuses cells with a road. The district
    // and a bus stop survive an upgrade.
    cell.zone = Zone::none;
    cell.hasTree = 0;
    markCellDirty(x, y);
    roadsDirty = treesDirty = terrainDirty = 1;
    updateUtilities();  // runs road access first
    lastResult = CityMessage{upgrade ? MessageCode::avenueBuilt : MessageCode::roadBuilt, 0};
    return true;
}

// Zoning is free and reports only through the return value; lastResult keeps its earlier content.
bool City::setZone(int32_t x, int32_t y, Zone zone) {
    if (!insideMap(x, y) || static_cast<uint8_t>(zone) > static_cast<uint8_t>(Zone::industrial)) return false;
    Cell& cell = cells[cellIndex(x, y)];
    if (cell.building < 0) {
        if (cell.road != RoadKind::none || cell.terrain == Terrain::water) return false;
        if (zone != Zone::none) {
            // One zone may directly replace another. Rock refuses a new zone, but the other branch
            // can still clear one there.
            if (cell.terrain == Terrain::rock || cell.zone == zone) return false;
            cell.hasTree = 0;
            cell.zone = zone;
        } else {
            if (cell.zone == Zone::none) return false;
            cell.zone = Zone::none;
        }
    } else {
        // A building stays; its zone can only be cleared.
        if (zone != Zone::none || cell.road != RoadKind::none || cell.terrain == Terrain::water) return false;
        if (cell.zone == Zone::none) return false;
        cell.zone = Zone::none;
    }
    markCellDirty(x, y);
    treesDirty = 1;
    return true;
}

// District 0 clears the assignment. The range check precedes the narrowing to one byte, so 257 is
// refused instead of becoming 1.
bool City::setDistrict(int32_t x, int32_t y, int32_t district) {
    if (!insideMap(x, y) || district < 0 || district > kDistrictCount) return false;
    Cell& cell = cells[cellIndex(x, y)];
    if (cell.district == district) return false;
    cell.district = static_cast<uint8_t>(district);
    markCellDirty(x, y);
    terrainDirty = 1;
    return true;
}

// Levels below 1 count as 1, and a kind without a price is worth 0. Homes at level 3 give 4000 x 3
// = 12000.
int32_t City::buildingValue(BuildingKind kind, int32_t level) {
    if (!hasPrice(kind)) return 0;
    return buildingPrices[static_cast<uint8_t>(kind)] * std::max(level, 1);
}

// The first failing check decides the reported code, so reordering them changes what the player is
// told. On success *refusal is left untouched.
bool City::canPlaceBuilding(int32_t x, int32_t y, BuildingKind kind, MessageCode* refusal) const {
    auto refuse = [refusal](MessageCode code) {
        if (refusal) *refusal = code;
        return false;
    };
    if (!hasPrice(kind)) return refuse(MessageCode::nothingToRemove);
    if (!insideMap(x, y)) return refuse(MessageCode::outsideMap);
    const Cell& cell = cells[cellIndex(x, y)];
    if (cell.road != RoadKind::none) return refuse(MessageCode::roadHere);
    if (cell.hasBusStop || cell.building >= 0) return refuse(MessageCode::occupied);
    if (cell.terrain == Terrain::water) return refuse(MessageCode::onWater);
    if (cell.zone != Zone::none) return refuse(MessageCode::zonedHere);
    if (cellSlope(x, y) > kMaxBuildingSlope) return refuse(MessageCode::tooSteep);
    // A price equal to the money is accepted and leaves exactly 0.
    if (static_cast<double>(buildingPrices[static_cast<uint8_t>(kind)]) > money) return refuse(MessageCode::noMoney);
    return true;
}

bool City::placeBuilding(int32_t x, int32_t y, BuildingKind kind) {
    // Zoned kinds have prices and could pass canPlaceBuilding, so they must be turned away here.
    if (!isServiceKind(kind)) {
        lastResult = CityMessage{MessageCode::nothingToRemove, 0};
        return false;
    }
    MessageCode refusal = MessageCode::none;
    if (!canPlaceBuilding(x, y, kind, &refusal)) {
        lastResult = CityMessage{refusal, 0};
        return false;
    }
    Building b;
    b.kind = kind;
    b.level = 1;
    b.x = static_cast<int16_t>(x);
    b.y = static_cast<int16_t>(y);
    b.progress = 0.0f;
    b.happiness = 60.0f;
    Cell& cell = cells[cellIndex(x, y)];
    cell.hasTree = 0;
    money -= buildingPrices[static_cast<uint8_t>(kind)];
    // The size before push_back is the new record's index, so the two lines must keep this order.
    cell.building = static_cast<int32_t>(buildings.size());
    buildings.push_back(b);
    markCellDirty(x, y);
    buildingsDirty = treesDirty = terrainDirty = 1;
    updateUtilities();
    lastResult = CityMessage{MessageCode::started, static_cast<int32_t>(kind)};
    return true;
}

bool City::placeBusStop(int32_t x, int32_t y) {
    if (!insideMap(x, y)) return false;
    Cell& cell = cells[cellIndex(x, y)];
    if (cell.road == RoadKind::none) {
        lastResult = CityMessage{MessageCode::stopNeedsRoad, 0};
        return false;
    }
    // A second stop is refused without a message, as is a cell off the map.
    if (cell.hasBusStop) return false;
    if (money < static_cast<double>(kBusStopCost)) {
        lastResult = CityMessage{MessageCode::noMoney, 0};
        return false;
    }
    money -= kBusStopCost;
    cell.hasBusStop = 1;
    buildingsDirty = 1;
    lastResult = CityMessage{MessageCode::stopBuilt, 0};
    return true;
}

// Removes one layer per call: building, bus stop, road, zone, then district. A road with a stop
// therefore takes two calls, and only a building gives money back.
bool City::bulldoze(int32_t x, int32_t y) {
    if (!insideMap(x, y)) return false;
    Cell& cell = cells[cellIndex(x, y)];
    MessageCode result;
    if (cell.building >= 0 && cell.building < static_cast<int32_t>(buildings.size())) {
        const int32_t erased = cell.building;
        const Building& b = buildings[erased];
        // Taken before the erase, which invalidates the reference b. Shops at level 2 are worth
        // 12000 and refund 3600.
        const int32_t value = buildingValue(b.kind, b.level);
        money += 0.3 * static_cast<double>(value);
        buildings.erase(buildings.begin() + erased);
        // Erasing shifts all later records down by one, so each cell's index must follow: after
        // erasing record 3, a cell holding 5 must hold 4.
        for (Cell& c : cells) {
            if (c.building == erased) {
                c.building = -1;
            } else if (c.building > erased) {
                c.building -= 1;
            }
        }
        markCellDirty(x, y);
        buildingsDirty = terrainDirty = 1;
        // Runs only once the cells and the building list agree again.
        updateUtilities();
        result = MessageCode::demolished;
    } else if (cell.hasBusStop) {
        cell.hasBusStop = 0;
        buildingsDirty = 1;
        result = MessageCode::stopRemoved;
    } else if (cell.road != RoadKind::none) {
        cell.road = RoadKind::none;
        markCellDirty(x, y);
        roadsDirty = terrainDirty = 1;
        updateUtilities();  // runs road access first
        result = MessageCode::roadRemoved;
    } else if (cell.zone != Zone::none) {
        cell.zone = Zone::none;
        markCellDirty(x, y);
        treesDirty = 1;
        result = MessageCode::zoneRemoved;
    } else if (cell.district != 0) {
        cell.district = 0;
        markCellDirty(x, y);
        terrainDirty = 1;
        result = MessageCode::districtCleared;
    } else {
        lastResult = CityMessage{MessageCode::nothingToRemove, 0};
        return false;
    }
    lastResult = CityMessage{result, 0};
    return true;
}

void City::adjustTaxRate(int32_t taxClass, int32_t steps) {
    if (taxClass < 0 || taxClass >= kTaxClassCount) return;
    taxRate[taxClass] = clampSteps(taxRate[taxClass], steps, kTaxRateMin, kTaxRateMax);
}

void City::adjustServiceBudget(int32_t service, int32_t steps) {
    if (service < 0 || service >= kServiceBudgetCount) return;
    serviceBudget[service] = clampSteps(serviceBudget[service], steps, kBudgetMin, kBudgetMax);
}

void City::cycleDistrictTax(int32_t district) {
    if (district < 1 || district > kDistrictCount) return;
    // Cycles low, normal, high and back to low, as (2 + 1) % 3 is 0.
    districtTax[district] = (districtTax[district] + 1) % 3;
}

void City::toggleDistrictPolicy(int32_t district, uint8_t mask) {
    if (district < 1 || district > kDistrictCount) return;
    // Flips each bit set in the mask and keeps the others: 1 with mask 4 becomes 5, and the same
    // call again restores 1.
    districtPolicies[district] = static_cast<uint8_t>(districtPolicies[district] ^ mask);
}
