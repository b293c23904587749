// The cars and buses that drive on the city's roads. They are decoration only: they never touch
// the simulation and are not saved. Their number follows the road network and the population;
// they spawn on random road cells, drive from cell centre to cell centre slowed by the road's
// congestion, pick a neighbouring road at every arrival (preferring straight on), and vanish
// with their road. Their choices come from the traffic's own xorshift generator, so they are
// independent of the simulation's.
#pragma once

#include <cstdint>
#include <vector>

#include "render/math.h"
#include "render/mesh_primitives.h"

struct City;

struct Vehicle {
    uint16_t toX = 0, toY = 0;      // cell it drives to (column, row)
    uint16_t fromX = 0, fromY = 0;  // cell it comes from
    float progress = 0.0f;          // 0 at the from-cell's centre, 1 at the to-cell's
    float speedFactor = 1.0f;       // cells per second on a free road
    uint8_t isBus = 0;
    uint8_t colorIndex = 0;         // into carColors
    int8_t laneSide = 1;            // +1 or -1: the side of the centre line it keeps to
    uint8_t dead = 0;               // removed at the next update
};

struct Traffic {
    std::vector<Vehicle> vehicles;  // spawn order
    uint32_t rng = 4242;            // xorshift32 state
    float spawnTimer = 0.0f;        // seconds to the next spawn-or-remove decision
    int32_t roadCellCount = 0;      // at the last recount
    int32_t busStopCount = 0;       // at the last recount
    float recountTimer = 0.0f;      // seconds to the next recount
};

// Car body colours, written by initCarColors (they also start out with the same values).
extern Vec3 carColors[7];
void initCarColors();

// One xorshift32 step of the generator; returns the new state.
uint32_t trafficRandom(Traffic& traffic);
// One draw mapped onto 0..1: the low 24 bits over 16777215.
float trafficRandom01(Traffic& traffic);

// Empties the vehicle list and restarts the spawn timer and the bus-stop count (the city was
// replaced); the road count, the recount timer and the generator keep their values.
void clearTraffic(Traffic& traffic);
int32_t countBuses(const Traffic& traffic);

// One frame of traffic: dt is game time (the frame time times the game speed; 0 while paused
// freezes everything), population the latest population sample.
void updateTraffic(Traffic& traffic, const City& city, float dt, int32_t population);
// The arrival decision at the vehicle's to-cell: a neighbouring road other than the way back
// (straight on preferred), the way back at a dead end, or death when there is neither.
void chooseNextRoadCell(Traffic& traffic, const City& city, Vehicle& vehicle);
// Tries up to 60 random cells for a road cell with a road neighbour; appends a vehicle there.
bool spawnVehicle(Traffic& traffic, const City& city, bool isBus);

// Appends the boxes of every live vehicle.
void buildVehicleVertices(const Traffic& traffic, const City& city, VertexList& out);
// A five-faced box (no bottom) aligned with the horizontal unit direction (dirX, 0, dirZ): half
// length along it, half width across it, from centre.y + yBottom to centre.y + yTop.
void pushOrientedBox(VertexList& out, const Vec3& centre, float dirX, float dirZ, float halfLength, float halfWidth,
                     float yBottom, float yTop, const Vec3& color, Material material, float emissive);
// A small lamp box at (forward, side, height) in the vehicle's frame.
void pushVehicleLamp(VertexList& out, const Vec3& position, float dirX, float dirZ, float forward, float side,
                     float height, const Vec3& color, float emissive);
