// The finished buildings that grow from zones: cottages (homes 1), apartment blocks (homes 3
// and any level but 1 and 2), shops, office towers and factories of every level. Each is a fixed
// recipe of boxes, quads and props around the anchor (cx, base, cz) with half extents hx, hz and
// the cell's building hash r; none reads the city. Fronts face +z.
#pragma once

#include <cstdint>

#include "render/mesh_primitives.h"

void buildHouse(VertexList& out, float cx, float base, float cz, float hx, float hz, float r);
void buildApartmentBlock(VertexList& out, float cx, float base, float cz, float hx, float hz, float r);
void buildShops(VertexList& out, float cx, float base, float cz, float hx, float hz, float r, int32_t level);
void buildOfficeTower(VertexList& out, float cx, float base, float cz, float hx, float hz, int32_t level, float r);
void buildFactory(VertexList& out, float cx, float base, float cz, float hx, float hz, int32_t level, float r);
