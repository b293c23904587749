// The kit that buildings, bus stops and construction sites are composed from: flat patches,
// flags, benches, fences and railings, rooftop machinery, street lamps, gabled blocks,
// balconies, facade fins, scaffold frames, frusta and cones, tanks and thin beams.
//
// Every operation appends world-space triangles through the vertex primitives (boxes of five
// faces, quads with per-quad uv) and reads nothing but its arguments (the bench legs also read
// `metalGrayColor`). Parts are material plain with emissive 0 unless an argument says otherwise.
#pragma once

#include <cstdint>

#include "render/math.h"
#include "render/mesh_primitives.h"

// One upward-facing quad over x0..x1, z0..z1 at height y.
void addFlatRect(VertexList& out, float x0, float x1, float z0, float z1, float y, const Vec3& color,
                 Material material);
// A red cloth 3 long and 2 high hanging toward +x and down from (x, y, z), white at the hoist.
void addFlag(VertexList& out, float x, float y, float z);
// A wooden bench with metal legs, centred at (x, z) and standing on y.
void addBench(VertexList& out, float x, float y, float z);
// Four walls 0.22 thick along the edges of x0..x1, z0..z1, from y to y + height.
void addFenceRing(VertexList& out, float x0, float x1, float z0, float z1, float y, float height,
                  const Vec3& color);
// A machinery casing whose footprint is centred at (x, z) on y, with a dark grille on its +z face.
void addRooftopUnit(VertexList& out, float x, float y, float z, float width, float height, float depth);
// A 3-high post with a glowing head; (x, y, z) is its foot.
void addStreetLamp(VertexList& out, float x, float y, float z);
// The gabled house of the primitives (ridge along x), its walls and gables lit by `windowEmissive`.
void addGabledBlock(VertexList& out, const Vec3& minCorner, const Vec3& maxCorner, float roofHeight,
                    const Vec3& wallColor, const Vec3& roofColor, float windowEmissive);
// Posts at most 0.9 apart (at least the two ends) from x0 to x1 at depth z, and a top rail.
void addRailingX(VertexList& out, float x0, float x1, float y, float z, float height, const Vec3& color);
// A slab from z out to z + depth with a railing along its outer edge.
void addBalcony(VertexList& out, float x0, float x1, float z, float y, float depth, const Vec3& color);
// n vertical fins on each of the four faces of the rectangle, from y0 to y1. Nothing for n < 1.
void addFacadeFins(VertexList& out, float x0, float x1, float z0, float z1, float y0, float y1, int32_t n,
                   const Vec3& color);
// addRailingX turned along z at x, always 1.4 high.
void addRailingZ(VertexList& out, float x, float y, float z0, float z1, const Vec3& color);
// Four beams `thickness` high along the edges of the rectangle widened by 0.5 on every side.
void addSquareFrame(VertexList& out, float centreX, float centreZ, float halfX, float halfZ, float y,
                    float thickness, const Vec3& color);
// pushFrustum with an emissive, a (0, 1, 0) normal for degenerate sides, and nothing for sides < 1.
void addFrustum(VertexList& out, const Vec3& base, float bottomRadius, float height, float topRadius,
                int32_t sides, const Vec3& color, Material material, float emissive);
// A wooden barrel with a conical cap, standing on (x, y, z).
void addRoofTank(VertexList& out, float x, float y, float z, float radius, float height);
// A cylinder with a band 1 above its foot and a dome on top.
void addStorageTank(VertexList& out, float x, float y, float z, float radius, float height, const Vec3& color);
// A bar from a to b drawn as two crossed ribbons 0.1 wide.
void addBeam(VertexList& out, const Vec3& a, const Vec3& b, const Vec3& color);
