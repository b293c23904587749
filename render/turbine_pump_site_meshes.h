// The wind turbine and the water pump, and the construction site that stands in for every
// building kind while its record is unfinished: a concrete shell and scaffold floors rising
// with the progress toward the finished height, under a tower crane and inside an orange fence.
#pragma once

#include "render/math.h"
#include "render/mesh_primitives.h"

// A 28-high tower with three still blades whose angle is set by r.
void buildWindTurbine(VertexList& out, float cx, float base, float cz, float r);
void buildWaterPump(VertexList& out, float cx, float base, float cz);
// centre: (cx, base, cz); the footprint's half extents; the finished height; the progress (below
// 1); the cell's building hash, which sets the crane's height.
void buildConstructionSite(VertexList& out, const Vec3& centre, float halfX, float halfZ, float height,
                           float progress, float r);
