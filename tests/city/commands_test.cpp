/*
 * Runs the city's editing commands (roads, buildings, bus stops, zones, districts, bulldozing,
 * taxes and budgets) on small prepared maps and checks the result code, the money, the changed
 * cell and the redraw flags. Most tests walk a table: each row gets a fresh flat city, an optional
 * setup, a snapshot, one command, and then a comparison. For a refused command the snapshot, given
 * the new lastResult where the command reports one, must equal the whole city, so a refusal that
 * changes anything else fails. Setups write cells and records directly, which costs nothing and
 * runs no pass, so the differences measured come from the command alone.
 */
#include "city/city.h"
#include "city_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using city_fixtures::addBuilding;
using city_fixtures::expectSameState;
using city_fixtures::flatCity;
using city_fixtures::layStreetRow;
using city_fixtures::setCellSlope;

namespace {

// The cell most tests work on, well inside the map, so that its corners and neighbours exist and
// no off-map rule interferes.
constexpr int32_t kX = 40, kY = 40;

// One row of the road table. An empty setup leaves the flat city as it is, cost is what must leave
// the treasury (0 for a refusal), and after is the road the cell must hold whatever the outcome.
struct RoadCase {
    const char* name;
    std::function<void(City&)> setup;
    int32_t x, y;
    RoadKind kind;
    bool ok;
    MessageCode code;
    double cost;
    RoadKind after;
};

// Run after the setup and just before the command: generating the map and the setup may leave
// flags set, and the checks must see only those the command raises.
void clearFlags(City& city) {
    std::fill(city.cellDirty.begin(), city.cellDirty.end(), 0);
    city.roadsDirty = city.buildingsDirty = city.treesDirty = city.terrainDirty = 0;
}

}  // namespace

// Covers the price, the result code and the surviving road for each pairing of old and new road,
// then terrain, slope, money and map edges.
TEST(CityCommands, RoadPriceAndResultTable) {
    // Writes the road straight into the cell, so no price is paid and lastResult stays untouched
    // before the command under test.
    auto street = [](City& c) { c.cells[cellIndex(kX, kY)].road = RoadKind::street; };
    auto avenue = [](City& c) { c.cells[cellIndex(kX, kY)].road = RoadKind::avenue; };
    // Limits are tested from both sides. Slope 1.6 lifts one corner to 12.8 and is accepted, while
    // 1.625 lifts it to 13 and is refused. A street needs 80, so 80.0 passes and 79.99 does not.
    // An upgrade pays only the difference, 240 - 80 = 160, so 159 is one short and the street
    // stays.
    const RoadCase cases[] = {
        {"street on empty", nullptr, kX, kY, RoadKind::street, true, MessageCode::roadBuilt, 80, RoadKind::street},
        {"avenue on empty", nullptr, kX, kY, RoadKind::avenue, true, MessageCode::roadBuilt, 240, RoadKind::avenue},
        {"avenue over street", street, kX, kY, RoadKind::avenue, true, MessageCode::avenueBuilt, 160, RoadKind::avenue},
        {"street over street", street, kX, kY, RoadKind::street, false, MessageCode::roadHere, 0, RoadKind::street},
        {"avenue over avenue", avenue, kX, kY, RoadKind::avenue, false, MessageCode::roadHere, 0, RoadKind::avenue},
        {"street over avenue", avenue, kX, kY, RoadKind::street, false, MessageCode::roadRefused, 0, RoadKind::avenue},
        {"on rock", [](City& c) { c.cells[cellIndex(kX, kY)].terrain = Terrain::rock; }, kX, kY, RoadKind::street, true,
         MessageCode::roadBuilt, 80, RoadKind::street},
        {"on sand", [](City& c) { c.cells[cellIndex(kX, kY)].terrain = Terrain::sand; }, kX, kY, RoadKind::avenue, true,
         MessageCode::roadBuilt, 240, RoadKind::avenue},
        {"on water", [](City& c) { c.cells[cellIndex(kX, kY)].terrain = Terrain::water; }, kX, kY, RoadKind::street,
         false, MessageCode::roadRefused, 0, RoadKind::none},
        {"under a building", [](City& c) { addBuilding(c, BuildingKind::park, kX, kY); }, kX, kY, RoadKind::street, false,
         MessageCode::roadRefused, 0, RoadKind::none},
        {"slope 1.6", [](City& c) { setCellSlope(c, kX, kY, 1.6f); }, kX, kY, RoadKind::street, true,
         MessageCode::roadBuilt, 80, RoadKind::street},
        {"slope 1.625", [](City& c) { setCellSlope(c, kX, kY, 1.625f); }, kX, kY, RoadKind::street, false,
         MessageCode::roadRefused, 0, RoadKind::none},
        {"exactly enough money", [](City& c) { c.money = 80.0; }, kX, kY, RoadKind::street, true,
         MessageCode::roadBuilt, 80, RoadKind::street},
        {"too little money", [](City& c) { c.money = 79.99; }, kX, kY, RoadKind::street, false,
         MessageCode::roadNoMoney, 0, RoadKind::none},
        {"upgrade with 159", [](City& c) { c.money = 159.0; c.cells[cellIndex(kX, kY)].road = RoadKind::street; }, kX, kY,
         RoadKind::avenue, false, MessageCode::roadNoMoney, 0, RoadKind::street},
        {"left of the map", nullptr, -1, 5, RoadKind::street, false, MessageCode::roadRefused, 0, RoadKind::none},
        {"below the map", nullptr, 5, 96, RoadKind::avenue, false, MessageCode::roadRefused, 0, RoadKind::none},
        // Mend: a road of kind none would charge a street's price for nothing.
        {"kind none", nullptr, kX, kY, RoadKind::none, false, MessageCode::roadRefused, 0, RoadKind::none},
        {"kind 7", nullptr, kX, kY, static_cast<RoadKind>(7), false, MessageCode::roadRefused, 0, RoadKind::none},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        City city = flatCity();
        if (c.setup) c.setup(city);
        const double money = city.money;
        // Has to be asked before placeRoad, because once the road lies there the same kind on the
        // same cell is refused.
        const bool canBuild = city.canBuildRoad(c.x, c.y, c.kind);
        const City before = city;
        EXPECT_EQ(city.placeRoad(c.x, c.y, c.kind), c.ok);
        // canBuildRoad judges the cell and the kind but not the treasury: in the row with 79.99 it
        // says yes although placeRoad then refuses for lack of money.
        EXPECT_EQ(canBuild, c.ok || c.code == MessageCode::roadNoMoney);
        EXPECT_EQ(city.lastResult.code, c.code);
        EXPECT_EQ(city.lastResult.value, 0);
        EXPECT_EQ(money - city.money, c.cost);
        // The rows at (-1, 5) and (5, 96) have no cell, and their index must not be used to read
        // the vector.
        if (insideMap(c.x, c.y)) {
            EXPECT_EQ(city.cells[cellIndex(c.x, c.y)].road, c.after);
        }
        if (!c.ok) {
            // Only the message is carried over into the snapshot, so a stray change to money,
            // flags, cells or any pass result shows up as a difference.
            City expected = before;
            expected.lastResult = city.lastResult;
            expectSameState(city, expected);
        }
    }
    // roadCost gives the full price of a kind; the discount for a street already paid for belongs
    // to placeRoad.
    EXPECT_EQ(City::roadCost(RoadKind::avenue), 240);
    EXPECT_EQ(City::roadCost(RoadKind::street), 80);
}

// A new road takes the cell from its zone and tree, but the district stays, and an upgrade to an
// avenue keeps the bus stop.
TEST(CityCommands, RoadClearsZoneAndTreeKeepsDistrictAndStopAndSetsFlags) {
    City city = flatCity();
    // This reference is read after each command, which works as long as the commands change cells
    // in place and never resize the vector.
    Cell& cell = city.cells[cellIndex(kX, kY)];
    cell.zone = Zone::commercial;
    cell.hasTree = 1;
    cell.district = 4;
    clearFlags(city);
    ASSERT_TRUE(city.placeRoad(kX, kY, RoadKind::street));
    EXPECT_EQ(cell.zone, Zone::none);
    EXPECT_EQ(cell.hasTree, 0);
    EXPECT_EQ(cell.district, 4);
    EXPECT_EQ(city.cellDirty[cellIndex(kX, kY)], 1);
    // Exactly one cell may be marked, so neighbours of the new road are not flagged for redrawing.
    EXPECT_EQ(std::count(city.cellDirty.begin(), city.cellDirty.end(), 1), 1);
    EXPECT_EQ(city.roadsDirty, 1);
    EXPECT_EQ(city.treesDirty, 1);
    EXPECT_EQ(city.terrainDirty, 1);
    EXPECT_EQ(city.buildingsDirty, 1);  // the utilities pass that follows sets it

    // The stop can only be added now that the cell has a road, so the order of these two commands
    // matters.
    ASSERT_TRUE(city.placeBusStop(kX, kY));
    ASSERT_TRUE(city.placeRoad(kX, kY, RoadKind::avenue));
    EXPECT_EQ(cell.hasBusStop, 1);
    EXPECT_EQ(cell.road, RoadKind::avenue);
}

// Checks that placing and bulldozing a road both refresh the utilities by themselves, without a
// simulation step in between.
TEST(CityCommands, RoadGivesNeighboursRoadAccessAndPower) {
    City city = flatCity();
    addBuilding(city, BuildingKind::homes, 10, 11);
    addBuilding(city, BuildingKind::waterPump, 12, 11);
    addBuilding(city, BuildingKind::windTurbine, 14, 11);
    // The row starts at x = 11, so it passes the pump at (12, 11) and the turbine at (14, 11) but
    // meets the home at (10, 11) only diagonally. A diagonal neighbour gives no road access, hence
    // the 0 expected below.
    layStreetRow(city, 10, 11, 20);
    // The helpers run no pass, so the starting state has to be computed by hand once; after this
    // the commands do it.
    city.updateUtilities();
    EXPECT_EQ(city.buildings[0].hasRoadAccess, 0);
    EXPECT_EQ(city.buildings[0].working, 0);
    // The missing link: (10, 10) lies directly beside the home and joins the row at (11, 10),
    // which connects the home with the pump and the turbine.
    ASSERT_TRUE(city.placeRoad(10, 10, RoadKind::street));
    const Building& h = city.buildings[0];
    EXPECT_EQ(h.hasRoadAccess, 1);
    EXPECT_EQ(h.powered, 1);
    EXPECT_EQ(h.watered, 1);
    EXPECT_EQ(h.working, 1);
    // Taking the link away again must undo the access at once, not leave the old values until the
    // next step.
    ASSERT_TRUE(city.bulldoze(10, 10));
    EXPECT_EQ(city.lastResult.code, MessageCode::roadRemoved);
    EXPECT_EQ(city.buildings[0].hasRoadAccess, 0);
    EXPECT_EQ(city.buildings[0].working, 0);
}

// One row of the placement table; the expected price is not listed here but read from
// buildingPrices.
struct PlaceCase {
    const char* name;
    std::function<void(City&)> setup;
    int32_t x, y;
    BuildingKind kind;
    MessageCode code;  // started when placed
};

TEST(CityCommands, BuildingPlacementTable) {
    // The explicit Cell& return type matters: without it the lambda would return a copy and the
    // setups would edit that instead of the city.
    auto at = [](City& c) -> Cell& { return c.cells[cellIndex(kX, kY)]; };
    // Several rows break two rules at once to pin down which reason is reported. A road on water
    // gives roadHere, zoned water gives onWater, a zoned slope of 3.0 gives zonedHere, and slope
    // 1.25 with no money gives tooSteep. The order is therefore road, water, zone, slope, money.
    // The slope limit for buildings is tighter than for roads: 1.2 passes, 1.25 does not.
    const PlaceCase cases[] = {
        {"police on grass", nullptr, kX, kY, BuildingKind::policeStation, MessageCode::started},
        {"pump on rock", [&](City& c) { at(c).terrain = Terrain::rock; }, kX, kY, BuildingKind::waterPump, MessageCode::started},
        {"park on sand", [&](City& c) { at(c).terrain = Terrain::sand; }, kX, kY, BuildingKind::park, MessageCode::started},
        {"on a tree", [&](City& c) { at(c).hasTree = 1; at(c).terrain = Terrain::forest; }, kX, kY, BuildingKind::school,
         MessageCode::started},
        {"outside", nullptr, 96, 0, BuildingKind::park, MessageCode::outsideMap},
        {"outside negative", nullptr, 3, -1, BuildingKind::park, MessageCode::outsideMap},
        {"on a road", [&](City& c) { at(c).road = RoadKind::street; at(c).terrain = Terrain::water; }, kX, kY,
         BuildingKind::park, MessageCode::roadHere},
        {"on a bus stop", [&](City& c) { at(c).hasBusStop = 1; }, kX, kY, BuildingKind::park, MessageCode::occupied},
        {"on a building", [&](City& c) { addBuilding(c, BuildingKind::homes, kX, kY); }, kX, kY, BuildingKind::park,
         MessageCode::occupied},
        {"on water", [&](City& c) { at(c).terrain = Terrain::water; at(c).zone = Zone::offices; }, kX, kY,
         BuildingKind::park, MessageCode::onWater},
        {"zoned", [&](City& c) { at(c).zone = Zone::residential; setCellSlope(c, kX, kY, 3.0f); }, kX, kY,
         BuildingKind::park, MessageCode::zonedHere},
        {"slope 1.2", [&](City& c) { setCellSlope(c, kX, kY, 1.2f); }, kX, kY, BuildingKind::park, MessageCode::started},
        {"slope 1.25", [&](City& c) { setCellSlope(c, kX, kY, 1.25f); c.money = 0; }, kX, kY, BuildingKind::park,
         MessageCode::tooSteep},
        {"exact price", [](City& c) { c.money = 60000.0; }, kX, kY, BuildingKind::gasPowerPlant, MessageCode::started},
        {"a little short", [](City& c) { c.money = 59999.5; }, kX, kY, BuildingKind::gasPowerPlant, MessageCode::noMoney},
        {"zoned kind", nullptr, kX, kY, BuildingKind::homes, MessageCode::nothingToRemove},
        {"factory kind", nullptr, kX, kY, BuildingKind::factory, MessageCode::nothingToRemove},
        {"removed kind", nullptr, kX, kY, BuildingKind::removed, MessageCode::nothingToRemove},
        {"kind 14", nullptr, kX, kY, static_cast<BuildingKind>(14), MessageCode::nothingToRemove},
    };
    // The flags are cleared before the snapshot is taken, so the refused rows also prove that no
    // flag was raised.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        City city = flatCity();
        if (c.setup) c.setup(city);
        clearFlags(city);
        const City before = city;
        const bool placed = city.placeBuilding(c.x, c.y, c.kind);
        EXPECT_EQ(placed, c.code == MessageCode::started);
        EXPECT_EQ(city.lastResult.code, c.code);
        if (!placed) {
            EXPECT_EQ(city.lastResult.value, 0);
            City expected = before;
            expected.lastResult = city.lastResult;
            expectSameState(city, expected);
            // The check alone reports the same reason for the kinds it prices and leaves
            // lastResult alone.
            if (c.kind != BuildingKind::homes && c.kind != BuildingKind::factory) {
                // Starts as none, so a refusal that forgets to write its reason fails the
                // comparison with the table's code.
                MessageCode refusal = MessageCode::none;
                // A copy of the snapshot rather than city, whose lastResult placeBuilding has
                // already overwritten.
                City probe = before;
                EXPECT_FALSE(probe.canPlaceBuilding(c.x, c.y, c.kind, &refusal));
                EXPECT_EQ(refusal, c.code);
                EXPECT_TRUE(city_fixtures::sameMessage(probe.lastResult, before.lastResult));
            }
            continue;
        }
        // Reached only by rows that were placed, since the continue above turns away refused kinds
        // such as 14 before they could index the table.
        const int32_t price = buildingPrices[static_cast<int>(c.kind)];
        EXPECT_EQ(city.lastResult.value, static_cast<int32_t>(c.kind));
        EXPECT_EQ(before.money - city.money, price);
        // An assertion, because the lines below read the last record and would make no sense if
        // none had been added.
        ASSERT_EQ(city.buildings.size(), before.buildings.size() + 1);
        const Building& b = city.buildings.back();
        const Cell& cell = city.cells[cellIndex(c.x, c.y)];
        // New records are appended, so the cell must hold the old record count as its index.
        EXPECT_EQ(cell.building, static_cast<int32_t>(before.buildings.size()));
        EXPECT_EQ(cell.hasTree, 0);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.level, 1);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.progress, 0.0f);
        EXPECT_EQ(b.happiness, 60.0f);
        EXPECT_EQ(b.occupants + b.noServiceSteps + b.unhappySteps, 0);
        EXPECT_EQ(b.staffing + b.congestion + b.pollution, 0.0f);
        EXPECT_EQ(b.working, 0);
        EXPECT_EQ(city.cellDirty[cellIndex(c.x, c.y)], 1);
        // Each flag is 0 or 1, so a sum of 3 means all three are set. The roads flag must stay
        // clear because no road changed.
        EXPECT_EQ(city.buildingsDirty + city.treesDirty + city.terrainDirty, 3);
        EXPECT_EQ(city.roadsDirty, 0);
    }
}

// Covers leaving out the pointer for the reason, and the kinds that placeBuilding turns down but
// the check still prices.
TEST(CityCommands, CanPlaceBuildingWithoutDestinationAndZonedKindsPriced) {
    City city = flatCity();
    EXPECT_TRUE(city.canPlaceBuilding(kX, kY, BuildingKind::hospital));
    EXPECT_FALSE(city.canPlaceBuilding(-1, kY, BuildingKind::hospital));
    // The check itself prices zoned kinds too (the refund table).
    city.money = 3999.0;
    MessageCode code = MessageCode::none;
    EXPECT_FALSE(city.canPlaceBuilding(kX, kY, BuildingKind::homes, &code));
    EXPECT_EQ(code, MessageCode::noMoney);
    // The value grows with the level for homes: 3 x 4000 = 12000, which is why 3999 above is one
    // short for level 1. Level 0 does not bring the school's value to zero, and a removed record
    // is worth nothing.
    EXPECT_EQ(City::buildingValue(BuildingKind::homes, 3), 12000);
    EXPECT_EQ(City::buildingValue(BuildingKind::school, 0), 25000);
    EXPECT_EQ(City::buildingValue(BuildingKind::removed, 2), 0);
}

// A stop needs a road and 500 in the treasury. A stop already there and a cell off the map are
// refused without any message.
TEST(CityCommands, BusStopRules) {
    struct Case {
        const char* name;
        int32_t x, y;
        bool road, stop;
        double money;
        bool ok;
        MessageCode code;  // none: no result written
    } cases[] = {
        {"built", kX, kY, true, false, 150000.0, true, MessageCode::stopBuilt},
        {"exactly 500", kX, kY, true, false, 500.0, true, MessageCode::stopBuilt},
        {"499.5", kX, kY, true, false, 499.5, false, MessageCode::noMoney},
        {"no road", kX, kY, false, false, 150000.0, false, MessageCode::stopNeedsRoad},
        {"already there", kX, kY, true, true, 150000.0, false, MessageCode::none},
        {"outside", 96, 96, true, false, 150000.0, false, MessageCode::none},
    };
    // The road and the stop are always set on the central cell, so the outside row differs from it
    // only by its coordinates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        City city = flatCity();
        Cell& cell = city.cells[cellIndex(kX, kY)];
        if (c.road) cell.road = RoadKind::street;
        cell.hasBusStop = c.stop;
        city.money = c.money;
        // A marker no bus stop command writes. Finding it unchanged, 77 included, proves that the
        // silent refusals left lastResult alone.
        city.lastResult = CityMessage{MessageCode::zoned, 77};
        clearFlags(city);
        const City before = city;
        EXPECT_EQ(city.placeBusStop(c.x, c.y), c.ok);
        if (c.code == MessageCode::none) {
            EXPECT_EQ(city.lastResult.code, MessageCode::zoned);
            EXPECT_EQ(city.lastResult.value, 77);
        } else {
            EXPECT_EQ(city.lastResult.code, c.code);
            EXPECT_EQ(city.lastResult.value, 0);
        }
        if (c.ok) {
            EXPECT_EQ(city.money, c.money - 500.0);
            EXPECT_EQ(cell.hasBusStop, 1);
            // A stop counts as a change to the buildings layer, not to roads or terrain, although
            // it stands on a road.
            EXPECT_EQ(city.buildingsDirty, 1);
            EXPECT_EQ(city.roadsDirty + city.treesDirty + city.terrainDirty, 0);
        } else {
            City expected = before;
            expected.lastResult = city.lastResult;
            expectSameState(city, expected);
        }
    }
}

// Painting a zone needs free land that is neither rock nor water, but clearing one also works on
// rock and under a building. Setting the zone a cell already has counts as a refusal and raises no
// flag.
TEST(CityCommands, ZoneRules) {
    struct Case {
        const char* name;
        std::function<void(Cell&)> setup;
        bool withBuilding;
        Zone zone;
        bool ok;
        Zone after;
    } cases[] = {
        {"paint grass", nullptr, false, Zone::residential, true, Zone::residential},
        {"paint sand", [](Cell& c) { c.terrain = Terrain::sand; }, false, Zone::industrial, true, Zone::industrial},
        {"repaint other zone", [](Cell& c) { c.zone = Zone::offices; }, false, Zone::commercial, true, Zone::commercial},
        {"same zone", [](Cell& c) { c.zone = Zone::offices; }, false, Zone::offices, false, Zone::offices},
        {"rock", [](Cell& c) { c.terrain = Terrain::rock; }, false, Zone::residential, false, Zone::none},
        {"clear on rock", [](Cell& c) { c.terrain = Terrain::rock; c.zone = Zone::offices; }, false, Zone::none, true, Zone::none},
        {"water", [](Cell& c) { c.terrain = Terrain::water; }, false, Zone::residential, false, Zone::none},
        {"road", [](Cell& c) { c.road = RoadKind::avenue; }, false, Zone::residential, false, Zone::none},
        {"clear nothing", nullptr, false, Zone::none, false, Zone::none},
        {"clear zone", [](Cell& c) { c.zone = Zone::industrial; }, false, Zone::none, true, Zone::none},
        {"building: paint", [](Cell& c) { c.zone = Zone::residential; }, true, Zone::commercial, false, Zone::residential},
        {"building: clear", [](Cell& c) { c.zone = Zone::residential; }, true, Zone::none, true, Zone::none},
        {"building: clear unzoned", nullptr, true, Zone::none, false, Zone::none},
        // Mend: a zone outside 0..4 would make the saved game unloadable.
        {"zone 5", nullptr, false, static_cast<Zone>(5), false, Zone::none},
        {"zone 200", [](Cell& c) { c.zone = Zone::offices; }, false, static_cast<Zone>(200), false, Zone::offices},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        City city = flatCity();
        Cell& cell = city.cells[cellIndex(kX, kY)];
        // Every row begins with a tree, so that both outcomes can be seen: painting removes it,
        // clearing a zone leaves it.
        cell.hasTree = 1;
        if (c.setup) c.setup(cell);
        if (c.withBuilding) addBuilding(city, BuildingKind::homes, kX, kY);
        city.lastResult = CityMessage{MessageCode::stopBuilt, 0};
        clearFlags(city);
        const City before = city;
        EXPECT_EQ(city.setZone(kX, kY, c.zone), c.ok);
        EXPECT_EQ(cell.zone, c.after);
        EXPECT_EQ(city.lastResult.code, MessageCode::stopBuilt);  // zoning reports no result
        if (c.ok) {
            EXPECT_EQ(city.cellDirty[cellIndex(kX, kY)], 1);
            EXPECT_EQ(city.treesDirty, 1);
            EXPECT_EQ(city.roadsDirty + city.buildingsDirty + city.terrainDirty, 0);
            EXPECT_EQ(cell.hasTree, c.zone == Zone::none ? 1 : 0);  // painting clears the tree
            // The home is the first record of an otherwise empty city, so its index is 0; clearing
            // the zone under it must not detach it from the cell.
            EXPECT_EQ(cell.building, c.withBuilding ? 0 : -1);
        } else {
            expectSameState(city, before);
        }
    }
    City city = flatCity();
    for (auto xy : {std::pair{-1, 0}, std::pair{0, 96}}) EXPECT_FALSE(city.setZone(xy.first, xy.second, Zone::offices));
}

// Districts run from 0 to 8, where 0 takes the cell out of its district. Assigning the current
// value again is refused.
TEST(CityCommands, DistrictRules) {
    struct Case {
        int32_t start, district;
        bool ok;
    } cases[] = {{0, 1, true}, {0, 8, true}, {3, 0, true}, {5, 5, false}, {0, 0, false},
                 // Mend: districts outside 0..8 would make the saved game unloadable.
                 {0, 9, false}, {2, -1, false}, {0, 256 + 1, false}};
    // The row with 257 guards the order of steps: cut down to the cell's uint8_t it becomes 1, a
    // valid district, so the range must be checked on the full number before it is stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.district));
        City city = flatCity();
        Cell& cell = city.cells[cellIndex(kX, kY)];
        cell.district = static_cast<uint8_t>(c.start);
        cell.terrain = Terrain::water;  // water, roads and buildings do not matter
        cell.road = RoadKind::street;
        clearFlags(city);
        const City before = city;
        EXPECT_EQ(city.setDistrict(kX, kY, c.district), c.ok);
        if (c.ok) {
            EXPECT_EQ(cell.district, c.district);
            EXPECT_EQ(city.cellDirty[cellIndex(kX, kY)], 1);
            EXPECT_EQ(city.terrainDirty, 1);
            EXPECT_EQ(city.roadsDirty + city.buildingsDirty + city.treesDirty, 0);
        } else {
            expectSameState(city, before);
        }
    }
    // Two edges are enough here, one coordinate too large and one negative.
    City city = flatCity();
    EXPECT_FALSE(city.setDistrict(96, 0, 3));
    EXPECT_FALSE(city.setDistrict(0, -1, 3));
}

// One call removes one thing, so a full cell takes several calls. The loop shows stop, road,
// district; the part after it shows that a zone goes before the district.
TEST(CityCommands, BulldozeRemovesOneThingInOrder) {
    City city = flatCity();
    Cell& cell = city.cells[cellIndex(kX, kY)];
    cell.road = RoadKind::street;
    cell.hasBusStop = 1;
    cell.district = 2;
    struct Step {
        MessageCode code;
        bool ok;
    } steps[] = {{MessageCode::stopRemoved, true}, {MessageCode::roadRemoved, true},
                 {MessageCode::districtCleared, true}, {MessageCode::nothingToRemove, false}};
    // The steps share one city on purpose: each call works on what the previous one left, and only
    // the flags are reset in between.
    for (const Step& s : steps) {
        clearFlags(city);
        EXPECT_EQ(city.bulldoze(kX, kY), s.ok);
        EXPECT_EQ(city.lastResult.code, s.code);
        if (s.code == MessageCode::stopRemoved) {
            EXPECT_EQ(cell.hasBusStop, 0);
            EXPECT_EQ(cell.road, RoadKind::street);
            EXPECT_EQ(city.buildingsDirty, 1);
            // Removing a stop marks neither the cell nor the roads for redrawing, which mirrors
            // what placing one does.
            EXPECT_EQ(city.cellDirty[cellIndex(kX, kY)] + city.roadsDirty + city.terrainDirty, 0);
        } else if (s.code == MessageCode::roadRemoved) {
            EXPECT_EQ(cell.road, RoadKind::none);
            EXPECT_EQ(city.roadsDirty + city.terrainDirty + city.cellDirty[cellIndex(kX, kY)], 3);
        } else if (s.code == MessageCode::districtCleared) {
            EXPECT_EQ(cell.district, 0);
            EXPECT_EQ(city.terrainDirty + city.cellDirty[cellIndex(kX, kY)], 2);
            EXPECT_EQ(city.roadsDirty + city.buildingsDirty + city.treesDirty, 0);
        }
    }
    cell.zone = Zone::offices;
    cell.district = 1;
    clearFlags(city);
    // With both a zone and a district present only the zone may go; the district would need a
    // second call.
    EXPECT_TRUE(city.bulldoze(kX, kY));
    EXPECT_EQ(city.lastResult.code, MessageCode::zoneRemoved);
    EXPECT_EQ(cell.zone, Zone::none);
    EXPECT_EQ(cell.district, 1);
    EXPECT_EQ(city.treesDirty + city.cellDirty[cellIndex(kX, kY)], 2);
    EXPECT_EQ(city.terrainDirty, 0);

    // Taken with zoneRemoved as the last result, so the comparison also shows that off-map calls
    // write no message.
    const City before = city;
    EXPECT_FALSE(city.bulldoze(-1, 3));
    EXPECT_FALSE(city.bulldoze(3, 96));
    expectSameState(city, before);
}

// Records lie in one vector and cells refer to them by index, so removing one from the middle has
// to correct the index in every cell behind it.
TEST(CityCommands, BulldozeRefundsAndRenumbersRecords) {
    City city = flatCity();
    // Ten records in a row at x = 10 to 19, with the level 3 home at index 3 and parks on both
    // sides of it, so indices below and above the gap can be checked.
    for (int i = 0; i < 10; ++i) addBuilding(city, i == 3 ? BuildingKind::homes : BuildingKind::park, 10 + i, 20, 1.0f,
                                             i == 3 ? 3 : 1);
    city.cells[cellIndex(13, 20)].zone = Zone::residential;
    // Residents neither block the demolition nor change the refund.
    city.buildings[3].occupants = 55;
    const double money = city.money;
    ASSERT_TRUE(city.bulldoze(13, 20));
    EXPECT_EQ(city.lastResult.code, MessageCode::demolished);
    // 0.3 x 4000 x level 3, the product an integer.
    EXPECT_EQ(city.money - money, 0.3 * 12000.0);
    ASSERT_EQ(city.buildings.size(), 9u);
    EXPECT_EQ(city.cells[cellIndex(13, 20)].building, -1);
    EXPECT_EQ(city.cells[cellIndex(13, 20)].zone, Zone::residential);  // a home can grow again
    for (int i = 0; i < 10; ++i) {
        if (i == 3) continue;
        const int32_t index = city.cells[cellIndex(10 + i, 20)].building;
        // Cells before the gap keep their index and later ones move down by one: the park at x =
        // 14 had index 4 and now has 3. The next check follows the index back to make sure it
        // reaches the right record.
        EXPECT_EQ(index, i < 3 ? i : i - 1) << i;
        EXPECT_EQ(city.buildings[index].x, 10 + i);
    }
    EXPECT_EQ(city.buildingsDirty + city.terrainDirty + city.cellDirty[cellIndex(13, 20)], 3);

    // A placed service building refunds 0.3 x its price (level 1).
    ASSERT_TRUE(city.placeBuilding(50, 50, BuildingKind::hospital));
    // Read after the purchase, so the difference is the refund alone: 0.3 x 40000 = 12000.
    const double afterPlace = city.money;
    ASSERT_TRUE(city.bulldoze(50, 50));
    EXPECT_EQ(city.money - afterPlace, 0.3 * 40000.0);
}

TEST(CityCommands, TaxesBudgetsAndDistrictSettings) {
    City city = flatCity();
    city.lastResult = CityMessage{MessageCode::roadBuilt, 0};
    clearFlags(city);

    // 30 - 3 x 10 would be 0, so the lower limit of 20 applies.
    city.taxRate[0] = 30;
    city.adjustTaxRate(0, -3);
    EXPECT_EQ(city.taxRate[0], 20);
    city.adjustTaxRate(3, 2);
    EXPECT_EQ(city.taxRate[3], 120);
    // A billion steps of 10 do not fit in 32 bits. The sum has to be formed in a wider type or
    // limited first, or it could wrap round and end at the wrong limit; INT32_MIN below tests the
    // other direction.
    city.adjustTaxRate(3, 1000000000);
    EXPECT_EQ(city.taxRate[3], 200);
    city.adjustTaxRate(2, INT32_MIN);
    EXPECT_EQ(city.taxRate[2], 20);
    city.serviceBudget[7] = 140;
    city.adjustServiceBudget(7, 1);
    EXPECT_EQ(city.serviceBudget[7], 150);
    city.adjustServiceBudget(0, -1);
    EXPECT_EQ(city.serviceBudget[0], 90);
    // 90 - 20 x 10 would be -110, which is held to 50.
    city.adjustServiceBudget(0, -20);
    EXPECT_EQ(city.serviceBudget[0], 50);

    // The setting starts at 1 and goes round 1, 2, 0, 1, so three calls bring it back.
    city.cycleDistrictTax(8);
    EXPECT_EQ(city.districtTax[8], 2);
    city.cycleDistrictTax(8);
    EXPECT_EQ(city.districtTax[8], 0);
    city.cycleDistrictTax(8);
    EXPECT_EQ(city.districtTax[8], 1);
    // The second argument is a bit mask that gets flipped: 4 and then 1 give 5, and flipping 4
    // again leaves 1.
    city.toggleDistrictPolicy(1, 4);
    city.toggleDistrictPolicy(1, 1);
    EXPECT_EQ(city.districtPolicies[1], 5);
    city.toggleDistrictPolicy(1, 4);
    EXPECT_EQ(city.districtPolicies[1], 1);

    // Out of range: ignored.
    const City before = city;
    // Valid indices are 0..3 for taxes, 0..7 for budgets and 1..8 for districts. District 0 has no
    // settings of its own, so it is ignored like 9.
    city.adjustTaxRate(-1, 1);
    city.adjustTaxRate(4, 1);
    city.adjustServiceBudget(8, 1);
    city.adjustServiceBudget(-1, 1);
    city.cycleDistrictTax(0);
    city.cycleDistrictTax(9);
    city.toggleDistrictPolicy(0, 7);
    city.toggleDistrictPolicy(9, 7);
    expectSameState(city, before);
    EXPECT_EQ(city.lastResult.code, MessageCode::roadBuilt);
    // The flags were cleared at the start, so this covers the accepted changes too: settings alter
    // nothing that is drawn on the map.
    EXPECT_EQ(city.roadsDirty + city.buildingsDirty + city.treesDirty + city.terrainDirty, 0);
}

// Uses a generated map instead of the flat one, so the refusals are also tried against real
// terrain and a populated cells vector.
TEST(CityCommands, EveryCommandRefusesCellsOffTheMap) {
    City city;
    city.generate(2026);
    city.placeRoad(48, 48, RoadKind::street);
    // Besides the four edges there are two extreme values. A row of 1 << 30 times the map width of
    // 96 overflows 32 bits, so the bounds must be tested before any such index is computed.
    const std::pair<int32_t, int32_t> outside[] = {{-1, 0}, {96, 0}, {0, -1}, {0, 96}, {-100000, 50}, {50, 1 << 30}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // A fresh copy for each pair, so the message written for one pair cannot hide a missing
        // one in the next.
        City c = city;
        const City before = c;
        EXPECT_FALSE(c.canBuildRoad(x, y, RoadKind::street));
        EXPECT_FALSE(c.setZone(x, y, Zone::residential));
        EXPECT_FALSE(c.setDistrict(x, y, 3));
        EXPECT_FALSE(c.placeBusStop(x, y));
        EXPECT_FALSE(c.bulldoze(x, y));
        // Checked before the two calls below, because these five refuse silently and must leave
        // lastResult as it was, while placeRoad and placeBuilding both report a reason.
        expectSameState(c, before);
        EXPECT_FALSE(c.placeRoad(x, y, RoadKind::avenue));
        EXPECT_EQ(c.lastResult.code, MessageCode::roadRefused);
        EXPECT_FALSE(c.placeBuilding(x, y, BuildingKind::park));
        EXPECT_EQ(c.lastResult.code, MessageCode::outsideMap);
        City expected = before;
        expected.lastResult = c.lastResult;
        expectSameState(c, expected);
    }
}
