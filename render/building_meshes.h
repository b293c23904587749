// The geometry of every bus stop and building: the dispatcher that walks the bus-stop
// cells and the building records, places each on its cell and hands it to the builder of its
// kind and level (or to the construction site while it is unfinished), and the colour palettes
// every builder reads.
//
// Placement: a building of cell (x, y) stands around the cell centre ((x + 0.5) * 8, (y + 0.5) * 8)
// with its floor 0.6 below the cell's mean ground (a park on the ground itself) and its front
// on +z. Its variation comes from the cell alone (buildingHash), so it looks the same on every
// map and across saves and rebuilds.
#pragma once

#include <cstdint>

#include "render/math.h"
#include "render/mesh_primitives.h"

struct City;
struct Building;

// Palettes, written by initBuildingPalettes (they also start out with the same values).
extern Vec3 wallColors[5];
extern Vec3 roofColors[3];
extern Vec3 awningColors[4];
extern Vec3 balconyColors[3];
extern Vec3 trimColor;
extern Vec3 offWhiteColor;
extern Vec3 signalRedColor;
extern Vec3 metalGrayColor;
void initBuildingPalettes();

// The variation of the building on cell (x, y), 0..1: unitHash with the column in the seed's
// place, the row and 5.
float buildingHash(int32_t x, int32_t y);
// The variation drawn from a world position: unitHash of the truncated coordinates and `use`.
float positionHash(float worldX, float worldZ, uint32_t use);
// wallColors[floor(4.999 r) mod 5].
const Vec3& wallColorFor(float r);
// a + (b - a) t per channel.
inline Vec3 mixColor(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Boxes and quads given as offsets from a building's anchor (cell centre, floor height).
struct AnchoredParts {
    VertexList& out;
    float cx, base, cz;

    Vec3 at(float x, float y, float z) const { return {cx + x, base + y, cz + z}; }
    void box(float x0, float x1, float y0, float y1, float z0, float z1, const Vec3& color,
             Material material = Material::plain, float emissive = 0.0f) const {
        pushBox(out, at(x0, y0, z0), at(x1, y1, z1), color, material, emissive);
    }
    // A quad facing +z at depth z over x0..x1, y0..y1.
    void frontQuad(float x0, float x1, float y0, float y1, float z, const Vec3& color, float emissive) const {
        pushQuad(out, at(x0, y0, z), at(x1, y0, z), at(x1, y1, z), at(x0, y1, z), {0, 0, 1}, color, emissive,
                 Material::plain);
    }
};

// Empties `out`, then appends every bus stop and every building of the city. Reads the city only.
void buildBuildingVertices(const City& city, VertexList& out);

// Everything the look of one bus stop or building record depends on; two equal looks give the
// same vertices. Compared byte for byte (no padding; the progress bits, not its value).
struct BuildingLook {
    int16_t x = 0, y = 0;
    uint8_t kind = 0, level = 0;
    uint8_t busStop = 0;  // 1: the bus stop of cell (x, y); kind, level and progress stay 0
    uint8_t unused = 0;
    float progress = 0.0f;
    float ground = 0.0f;  // City::cellAverageHeight of the cell
};
static_assert(sizeof(BuildingLook) == 16, "BuildingLook must have no padding");
bool operator==(const BuildingLook& a, const BuildingLook& b);
inline bool operator!=(const BuildingLook& a, const BuildingLook& b) { return !(a == b); }

// The look of the bus stop on cell (x, y), and that of a building record (its cell on the map).
BuildingLook busStopLook(const City& city, int32_t x, int32_t y);
BuildingLook buildingLook(const City& city, const Building& b);
// Appends the vertices of one look: what buildBuildingVertices draws for that stop or record.
void appendBuildingLook(VertexList& out, const BuildingLook& look);

// The recipes the dispatcher draws itself; (cx, base, cz) is the anchor.
void buildBusStop(VertexList& out, float cornerX, float ground, float cornerZ);
void buildMidriseHome(VertexList& out, float cx, float base, float cz, float r);
void buildGasPowerPlant(VertexList& out, float cx, float base, float cz);
void buildSolarFarm(VertexList& out, float cx, float base, float cz);

// Height the construction site of a kind and level reaches at progress 1, and its footprint.
struct SiteSize {
    float halfX, halfZ, height;
};
SiteSize constructionSiteSize(uint8_t kind, uint8_t level);
