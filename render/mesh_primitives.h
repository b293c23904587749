// Primitives that append world-space geometry to a flat triangle list of MeshVertex records.
// Every mesh of the world is built this way on the CPU and uploaded whole: no indices, no model
// matrices, one flat normal per face (terrain and roads carry per-corner normals instead).
// The primitives only append; they never read or change what the list already holds.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/gl.h"
#include "render/math.h"

struct City;

// Surface treatment the world shader picks from data.x (compared at the half-integers).
enum class Material : int32_t {
    terrain = 0,     // terrain, foliage, lawns, hover marker: brightness noise
    wall = 1,        // window grid on vertical faces
    roof = 2,        // shingle rows
    road = 3,        // asphalt, dashes and edge lines from the uv
    waterEdge = 4,   // vertex colour unchanged
    glass = 5,       // sky reflection, sun highlight, lit interiors
    solarPanel = 6,  // dark cells in a metal grid from the uv
    plain = 7,       // unchanged; emissive parts glow
};

using VertexList = std::vector<MeshVertex>;

// The box around every position of the list; empty for an empty list.
Bounds vertexBounds(const VertexList& list);

// Cos and sin of every side's end angle and middle angle of an n-sided ring (n >= 1). Tree and
// building meshes push tens of thousands of frusta with a handful of side counts, so each table
// is made once per side count; its values are those of a fresh evaluation.
struct FrustumRing {
    int32_t sides = 0;
    std::vector<float> endCos, endSin, midCos, midSin;
};
const FrustumRing& frustumRing(int32_t sides);

void pushVertex(VertexList& list, const MeshVertex& vertex);
void pushTerrainVertex(VertexList& list, const Vec3& position, const Vec3& normal, const Vec3& color, float emissive,
                       Material material, float u, float v);
// p0, p1, p2 with uv (0,0), (1,0), (1,1).
void pushTriangle(VertexList& list, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& normal,
                  const Vec3& color, float emissive, Material material);
// Triangles (p0, p1, p2) and (p0, p2, p3); uv (0,0), (1,0), (1,1), (0,1) at p0..p3 whatever the size.
void pushQuad(VertexList& list, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& normal,
              const Vec3& color, float emissive, Material material);
// Five faces (+X, -X, top, +Z, -Z), no bottom: 30 vertices. Note material before emissive.
void pushBox(VertexList& list, const Vec3& minCorner, const Vec3& maxCorner, const Vec3& color, Material material,
             float emissive);
// An n-sided frustum standing on `base`, sides from +x toward +z; a flat top cap when topRadius > 0,
// never a bottom cap (topRadius 0 gives a cone). Nothing for sides <= 0.
void pushFrustum(VertexList& list, const Vec3& base, float bottomRadius, float height, float topRadius, int32_t sides,
                 const Vec3& color, Material material);
// A wall box with a gable roof whose ridge runs along x at maxCorner.y + roofHeight.
void pushGabledHouse(VertexList& list, const Vec3& minCorner, const Vec3& maxCorner, float roofHeight,
                     const Vec3& wallColor, const Vec3& roofColor);

// Unit normal of the height field at corner (i, j), 0..96: central differences inside the map,
// one-sided at its borders.
Vec3 terrainNormalAt(const City& city, int32_t i, int32_t j);
