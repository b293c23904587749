// Visual traffic headless: the generator, the spawn target from roads and population, bus
// decisions, driving along roads with congestion, the arrival choices at ends and junctions,
// removal when roads vanish, lanes, and the vehicle mesh with its bounds.
#include "render/traffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "city/city.h"
#include "render/world_meshes.h"

namespace {

void road(City& city, int x, int y) { city.cells[cellIndex(x, y)].road = RoadKind::street; }
void roadRow(City& city, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) road(city, x, y);
}

Vehicle car(int fx, int fy, int tx, int ty, float progress = 0.0f) {
    Vehicle v;
    v.fromX = static_cast<uint16_t>(fx);
    v.fromY = static_cast<uint16_t>(fy);
    v.toX = static_cast<uint16_t>(tx);
    v.toY = static_cast<uint16_t>(ty);
    v.progress = progress;
    v.speedFactor = 1.25f;
    return v;
}

bool sameVehicle(const Vehicle& a, const Vehicle& b) {
    return a.toX == b.toX && a.toY == b.toY && a.fromX == b.fromX && a.fromY == b.fromY && a.progress == b.progress &&
           a.speedFactor == b.speedFactor && a.isBus == b.isBus && a.colorIndex == b.colorIndex &&
           a.laneSide == b.laneSide && a.dead == b.dead;
}

// Runs updates of 0.12 s until the count settles on `target` (or gives up).
void runUntil(Traffic& t, const City& city, int population, size_t target, int maxUpdates = 6000) {
    for (int i = 0; i < maxUpdates && t.vehicles.size() != target; ++i) updateTraffic(t, city, 0.12f, population);
}

TEST(Traffic, GeneratorIsXorshift32FromItsOwnSeed) {
    Traffic t;
    EXPECT_EQ(t.rng, 4242u);
    EXPECT_EQ(trafficRandom(t), 1079534331u);
    EXPECT_EQ(trafficRandom(t), 3437476856u);
    EXPECT_EQ(t.rng, 3437476856u);
    EXPECT_FLOAT_EQ(trafficRandom01(t), static_cast<float>(3355451638u & 0xFFFFFFu) / 16777215.0f);
}

TEST(Traffic, PausedOrNegativeTimeChangesNothing) {
    City city;
    roadRow(city, 50, 10, 30);
    Traffic t;
    for (int i = 0; i < 40; ++i) updateTraffic(t, city, 0.12f, 500);
    ASSERT_FALSE(t.vehicles.empty());
    const Traffic before = t;
    for (float dt : {0.0f, -0.5f, std::nanf("")}) {
        updateTraffic(t, city, dt, 500);
        EXPECT_EQ(t.rng, before.rng);
        EXPECT_EQ(t.spawnTimer, before.spawnTimer);
        EXPECT_EQ(t.recountTimer, before.recountTimer);
        ASSERT_EQ(t.vehicles.size(), before.vehicles.size());
        for (size_t i = 0; i < t.vehicles.size(); ++i) EXPECT_TRUE(sameVehicle(t.vehicles[i], before.vehicles[i]));
    }
}

TEST(Traffic, TargetFollowsRoadCellsAndPopulation) {
    struct Case {
        int rows, length, population;
        size_t target;
    } cases[] = {
        {1, 10, 0, 1},     // trunc(10 x 0.5 x 0.25)
        {1, 10, 250, 3},   // factor 0.625
        {1, 10, 500, 5},
        {1, 10, 5000, 5},
        {20, 20, 400, 170},  // trunc(400 x 0.5 x 0.85)
        {20, 20, 500, 180},  // 200 capped at 180
    };
    for (const Case& c : cases) {
        City city;
        for (int y = 0; y < c.rows; ++y) roadRow(city, 30 + y, 30, 30 + c.length - 1);
        Traffic t;
        runUntil(t, city, c.population, c.target);
        EXPECT_EQ(t.roadCellCount, c.rows * c.length);
        EXPECT_EQ(t.vehicles.size(), c.target) << c.rows * c.length << " roads, population " << c.population;
        for (int i = 0; i < 50; ++i) updateTraffic(t, city, 0.12f, c.population);
        EXPECT_EQ(t.vehicles.size(), c.target) << "spawning stops at the target";
        EXPECT_EQ(countBuses(t), 0);  // no bus stops
    }
}

TEST(Traffic, CountsAboveTheTargetShrinkNewestFirstDownToTargetPlusTwo) {
    City city;
    roadRow(city, 50, 10, 29);  // 20 cells: target 10 at full population, 2 at none
    Traffic t;
    runUntil(t, city, 500, 10);
    ASSERT_EQ(t.vehicles.size(), 10u);
    std::vector<Vehicle> oldest(t.vehicles.begin(), t.vehicles.begin() + 4);
    // Every decision removes one; after two decisions 8 are left, then down to 4 and no further.
    for (int i = 0; i < 200; ++i) updateTraffic(t, city, 0.12f, 0);
    ASSERT_EQ(t.vehicles.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.vehicles[i].colorIndex, oldest[i].colorIndex);
        EXPECT_EQ(t.vehicles[i].speedFactor, oldest[i].speedFactor);
        EXPECT_EQ(t.vehicles[i].laneSide, oldest[i].laneSide);
    }
}

TEST(Traffic, TheBusDecisionDrawsOnlyWhenThereAreBusStops) {
    City city;
    for (int y = 40; y < 60; ++y) roadRow(city, y, 0, 95);
    // No stops: the first decision spawns exactly what a direct car spawn gives.
    Traffic updated, direct;
    updateTraffic(updated, city, 0.01f, 500);
    ASSERT_TRUE(spawnVehicle(direct, city, false));
    ASSERT_EQ(updated.vehicles.size(), 1u);
    EXPECT_EQ(updated.rng, direct.rng);
    EXPECT_TRUE(sameVehicle(updated.vehicles[0], direct.vehicles[0]));

    // With a stop, one draw comes first (0.345 here: a car).
    city.cells[cellIndex(40, 50)].hasBusStop = 1;
    Traffic withStop, oneDrawLater;
    updateTraffic(withStop, city, 0.01f, 500);
    trafficRandom(oneDrawLater);
    ASSERT_TRUE(spawnVehicle(oneDrawLater, city, false));
    EXPECT_EQ(withStop.busStopCount, 1);
    EXPECT_EQ(withStop.rng, oneDrawLater.rng);
    EXPECT_TRUE(sameVehicle(withStop.vehicles[0], oneDrawLater.vehicles[0]));
}

TEST(Traffic, BusesJoinTheTrafficOnceTheCityHasBusStops) {
    City city;
    for (int y = 20; y < 40; ++y) roadRow(city, y, 20, 39);
    city.cells[cellIndex(25, 25)].hasBusStop = 1;
    Traffic t;
    runUntil(t, city, 500, 180);
    ASSERT_EQ(t.vehicles.size(), 180u);
    const int buses = countBuses(t);
    EXPECT_GT(buses, 5);    // about 14 % of the spawns
    EXPECT_LT(buses, 60);
    for (const Vehicle& v : t.vehicles) {
        if (v.isBus) {
            EXPECT_EQ(v.speedFactor, 1.0f);
        } else {
            EXPECT_GE(v.speedFactor, 1.25f);
            EXPECT_LE(v.speedFactor, 1.60f);
        }
        EXPECT_LT(v.colorIndex, 7);
        EXPECT_TRUE(v.laneSide == 1 || v.laneSide == -1);
        EXPECT_LT(v.progress, 1.0f);
        // Every vehicle drives between two neighbouring road cells.
        EXPECT_EQ(std::abs(v.toX - v.fromX) + std::abs(v.toY - v.fromY), 1);
        EXPECT_NE(city.cells[cellIndex(v.toX, v.toY)].road, RoadKind::none);
    }
    // The same inputs give the same traffic.
    Traffic again;
    runUntil(again, city, 500, 180);
    ASSERT_EQ(again.vehicles.size(), t.vehicles.size());
    for (size_t i = 0; i < t.vehicles.size(); ++i) EXPECT_TRUE(sameVehicle(again.vehicles[i], t.vehicles[i]));
}

TEST(Traffic, IsolatedRoadCellsNeverReceiveAVehicle) {
    City city;
    for (int y = 0; y < kMapSize; y += 2)
        for (int x = 0; x < kMapSize; x += 2) road(city, x, y);
    Traffic t;
    for (int i = 0; i < 300; ++i) updateTraffic(t, city, 0.12f, 500);
    EXPECT_EQ(t.roadCellCount, 48 * 48);
    EXPECT_TRUE(t.vehicles.empty());
    EXPECT_FALSE(spawnVehicle(t, city, false));
}

TEST(Traffic, VehiclesDriveCellToCellSlowedByCongestion) {
    City city;
    roadRow(city, 50, 10, 20);
    Traffic t;
    t.spawnTimer = 1e9f;  // no spawning: one hand-placed car
    t.vehicles = {car(10, 50, 11, 50)};
    updateTraffic(t, city, 0.4f, 500);
    EXPECT_FLOAT_EQ(t.vehicles[0].progress, 0.5f);
    city.traffic[cellIndex(11, 50)] = 1.0f;  // (1 - 0.6) x 1.25 = 0.5 cells per second
    updateTraffic(t, city, 0.1f, 500);
    EXPECT_FLOAT_EQ(t.vehicles[0].progress, 0.55f);
    city.traffic[cellIndex(11, 50)] = 1.6f;  // the floor of 0.15
    updateTraffic(t, city, 0.1f, 500);
    EXPECT_FLOAT_EQ(t.vehicles[0].progress, 0.565f);
    city.traffic[cellIndex(11, 50)] = 0.0f;
    // A long frame crosses several cells and keeps the remainder.
    updateTraffic(t, city, 2.0f, 500);  // 0.565 + 2.5
    EXPECT_EQ(t.vehicles[0].fromX, 13);
    EXPECT_EQ(t.vehicles[0].toX, 14);
    EXPECT_NEAR(t.vehicles[0].progress, 0.065f, 1e-5f);

    // On a straight road it never turns back except at the ends.
    std::vector<int> path;
    for (int i = 0; i < 300; ++i) {
        updateTraffic(t, city, 0.1f, 500);
        if (path.empty() || path.back() != t.vehicles[0].toX) path.push_back(t.vehicles[0].toX);
    }
    ASSERT_GT(path.size(), 25u);
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const int before = path[i] - path[i - 1], after = path[i + 1] - path[i];
        if (before != after) {
            EXPECT_TRUE(path[i] == 10 || path[i] == 20) << "turned at " << path[i];
        }
        EXPECT_EQ(std::abs(before), 1);
    }
}

TEST(Traffic, ArrivalsPreferStraightOnAndTurnAtDeadEnds) {
    // T junction entered from the stem: either branch with probability one half.
    City tee;
    roadRow(tee, 50, 49, 51);
    road(tee, 50, 51);
    // A straight road with a side branch: straight on with probability 0.8.
    City branch;
    roadRow(branch, 50, 40, 60);
    road(branch, 50, 51);
    Traffic t;
    int left = 0, straight = 0;
    const int trials = 20000;
    for (int i = 0; i < trials; ++i) {
        Vehicle a = car(50, 51, 50, 50);
        chooseNextRoadCell(t, tee, a);
        EXPECT_EQ(a.fromX, 50);
        EXPECT_EQ(a.fromY, 50);
        left += a.toX == 49 ? 1 : 0;
        Vehicle b = car(49, 50, 50, 50);
        chooseNextRoadCell(t, branch, b);
        straight += (b.toX == 51 && b.toY == 50) ? 1 : 0;
        ASSERT_FALSE(b.toX == 49) << "turned back with other ways open";
    }
    EXPECT_NEAR(left / static_cast<double>(trials), 0.5, 0.02);
    EXPECT_NEAR(straight / static_cast<double>(trials), 0.8, 0.02);

    // The end of a road: a U-turn without a draw; with the road behind gone too: dead.
    City end;
    roadRow(end, 50, 10, 20);
    const uint32_t rng = t.rng;
    Vehicle u = car(19, 50, 20, 50, 0.3f);
    chooseNextRoadCell(t, end, u);
    EXPECT_EQ(u.toX, 19);
    EXPECT_EQ(u.fromX, 20);
    EXPECT_EQ(u.progress, 0.3f);
    EXPECT_EQ(u.dead, 0);
    EXPECT_EQ(t.rng, rng);
    end.cells[cellIndex(19, 50)].road = RoadKind::none;
    Vehicle d = car(19, 50, 20, 50);
    chooseNextRoadCell(t, end, d);
    EXPECT_EQ(d.dead, 1);
}

TEST(Traffic, VehiclesVanishWithTheirRoad) {
    City city;
    city.generate(2026);
    for (int x = 38; x <= 52; ++x) ASSERT_TRUE(city.placeRoad(x, 44, RoadKind::street)) << x;
    Traffic t;
    runUntil(t, city, 500, 7);
    ASSERT_EQ(t.vehicles.size(), 7u);
    // Bulldozing one cell removes exactly the vehicles heading into it, in the next update.
    const int cut = t.vehicles[0].toX;
    size_t heading = 0;
    for (const Vehicle& v : t.vehicles) heading += v.toX == cut ? 1 : 0;
    ASSERT_TRUE(city.bulldoze(cut, 44));
    t.spawnTimer = 1e9f;
    updateTraffic(t, city, 0.001f, 500);
    EXPECT_EQ(t.vehicles.size(), 7u - heading);
    for (const Vehicle& v : t.vehicles) EXPECT_NE(v.toX, cut);
    // All roads gone: all vehicles gone, and the mesh is empty.
    for (int x = 38; x <= 52; ++x) city.bulldoze(x, 44);
    updateTraffic(t, city, 0.12f, 500);
    EXPECT_TRUE(t.vehicles.empty());
    SceneMeshes meshes;
    int uploads = 0;
    rebuildVehicleMesh(meshes, city, t, [&](GpuMesh& slot, const VertexList& v, bool dynamic) {
        EXPECT_EQ(&slot, &meshes.vehicles);
        EXPECT_TRUE(dynamic);
        EXPECT_TRUE(v.empty());
        ++uploads;
    });
    EXPECT_EQ(uploads, 1);
}

TEST(Traffic, AMapWithoutRoadsStaysEmpty) {
    City city;
    city.generate(2026);
    Traffic t;
    for (int i = 0; i < 300; ++i) updateTraffic(t, city, 0.1f, 400);
    EXPECT_EQ(t.roadCellCount, 0);
    EXPECT_TRUE(t.vehicles.empty());
    VertexList v;
    buildVehicleVertices(t, city, v);
    EXPECT_TRUE(v.empty());
}

TEST(Traffic, ClearKeepsTheGeneratorAndTheRoadCount) {
    City city;
    roadRow(city, 50, 10, 30);
    city.cells[cellIndex(12, 50)].hasBusStop = 1;
    Traffic t;
    for (int i = 0; i < 60; ++i) updateTraffic(t, city, 0.12f, 500);
    ASSERT_FALSE(t.vehicles.empty());
    const Traffic before = t;
    clearTraffic(t);
    EXPECT_TRUE(t.vehicles.empty());
    EXPECT_EQ(t.spawnTimer, 0.0f);
    EXPECT_EQ(t.busStopCount, 0);
    EXPECT_EQ(t.rng, before.rng);
    EXPECT_EQ(t.roadCellCount, before.roadCellCount);
    EXPECT_EQ(t.recountTimer, before.recountTimer);
}

// Centre of a box appended by pushOrientedBox (its 30 vertices).
Vec3 boxCentre(const VertexList& v, size_t first) {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t i = first; i < first + 30; ++i) {
        lo = {std::fmin(lo.x, v[i].position[0]), std::fmin(lo.y, v[i].position[1]), std::fmin(lo.z, v[i].position[2])};
        hi = {std::fmax(hi.x, v[i].position[0]), std::fmax(hi.y, v[i].position[1]), std::fmax(hi.z, v[i].position[2])};
    }
    return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

TEST(Traffic, LanesKeepToOneSideOfTheCentreLine) {
    City city;
    initCarColors();
    Traffic t;
    Vehicle east = car(10, 50, 11, 50, 0.5f), west = car(11, 50, 10, 50, 0.5f), westOther = west;
    east.laneSide = 1;
    west.laneSide = 1;
    westOther.laneSide = -1;
    t.vehicles = {east, west, westOther};
    VertexList v;
    buildVehicleVertices(t, city, v);
    ASSERT_EQ(v.size(), 3 * 180u);
    const float centreLine = 50.5f * 8.0f;
    const Vec3 a = boxCentre(v, 0), b = boxCentre(v, 180), c = boxCentre(v, 360);
    EXPECT_NEAR(a.x, 88.0f, 1e-4f);  // halfway between the cell centres 84 and 92
    EXPECT_NEAR(a.z - centreLine, 1.9f, 1e-4f);
    EXPECT_NEAR(b.z - centreLine, -1.9f, 1e-4f);  // same laneSide, opposite direction: other side
    EXPECT_NEAR(c.z - centreLine, 1.9f, 1e-4f);   // opposite laneSide: the same side as east
    EXPECT_NEAR(a.y, 0.2f + (0.25f + 0.9f) / 2, 1e-5f);  // body above the ground + 0.2
}

TEST(Traffic, VehicleMeshHasCarAndBusBoxesWithinTheirCells) {
    initCarColors();
    City city;
    city.generate(2026);
    for (int y = 40; y <= 50; y += 2)
        for (int x = 36; x <= 56; ++x) city.placeRoad(x, y, RoadKind::street);
    for (int x = 36; x <= 56; x += 4)
        for (int y = 40; y <= 50; ++y) city.placeRoad(x, y, RoadKind::street);
    city.placeBusStop(40, 40);
    Traffic t;
    for (int i = 0; i < 1500; ++i) updateTraffic(t, city, 0.05f, 500);
    ASSERT_GT(t.vehicles.size(), 50u);
    ASSERT_GT(countBuses(t), 0);
    t.vehicles[3].dead = 1;  // not drawn
    VertexList v;
    buildVehicleVertices(t, city, v);
    size_t expected = 0, first = 0;
    for (const Vehicle& veh : t.vehicles) {
        if (veh.dead) continue;
        const size_t count = veh.isBus ? 7 * 30 : 6 * 30;
        expected += count;
        ASSERT_LE(first + count, v.size());
        // Every vertex inside the rectangle of its two cells, above the ground.
        const float x0 = 8.0f * std::min(veh.fromX, veh.toX), x1 = 8.0f * (std::max(veh.fromX, veh.toX) + 1);
        const float z0 = 8.0f * std::min(veh.fromY, veh.toY), z1 = 8.0f * (std::max(veh.fromY, veh.toY) + 1);
        for (size_t i = first; i < first + count; ++i) {
            const float* p = v[i].position;
            ASSERT_GE(p[0], x0);
            ASSERT_LE(p[0], x1);
            ASSERT_GE(p[2], z0);
            ASSERT_LE(p[2], z1);
            EXPECT_GE(p[1], city.terrainHeightAt(p[0], p[2]) - 0.5f);
        }
        // Body first: yellow bus or the car's palette colour; lamps glow.
        const Vec3 body = veh.isBus ? Vec3{0.96f, 0.74f, 0.16f} : carColors[veh.colorIndex % 7];
        EXPECT_FLOAT_EQ(v[first].color[0], body.x);
        EXPECT_FLOAT_EQ(v[first].color[2], body.z);
        EXPECT_EQ(v[first + count - 1].data[1], 0.8f);  // the last tail lamp
        EXPECT_EQ(v[first + count - 120].data[1], 1.0f);  // the first headlamp
        EXPECT_EQ(v[first + count - 121].data[1], 0.0f);
        first += count;
    }
    EXPECT_EQ(v.size(), expected);
}

TEST(Traffic, OrientedBoxFollowsItsDirection) {
    VertexList v;
    pushOrientedBox(v, {10, 1, 20}, 0.0f, 1.0f, 2.0f, 0.5f, 0.25f, 1.0f, {1, 0, 0}, Material::glass, 0.3f);
    ASSERT_EQ(v.size(), 30u);
    const Vec3 normals[5] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int f = 0; f < 5; ++f) {
        EXPECT_FLOAT_EQ(v[6 * f].normal[0], normals[f].x) << f;
        EXPECT_FLOAT_EQ(v[6 * f].normal[2], normals[f].z) << f;
    }
    for (const MeshVertex& m : v) {
        EXPECT_NEAR(std::fabs(m.position[2] - 20.0f), 2.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(m.position[0] - 10.0f), 0.5f, 1e-6f);
        EXPECT_TRUE(m.position[1] == 1.25f || m.position[1] == 2.0f);
        EXPECT_EQ(m.data[0], 5.0f);
        EXPECT_EQ(m.data[1], 0.3f);
    }
    // A lamp at (forward 1, side 0.5, height 0.7) of a vehicle heading +z.
    VertexList lamp;
    pushVehicleLamp(lamp, {0, 0, 0}, 0.0f, 1.0f, 1.0f, 0.5f, 0.7f, {1, 1, 1}, 1.0f);
    ASSERT_EQ(lamp.size(), 30u);
    const Vec3 c = boxCentre(lamp, 0);
    EXPECT_NEAR(c.x, -0.5f, 1e-6f);  // side axis (-dirZ, dirX)
    EXPECT_NEAR(c.z, 1.0f, 1e-6f);
    EXPECT_NEAR(c.y, 0.7f, 1e-6f);
}

}  // namespace
