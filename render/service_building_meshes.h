// The six service buildings the player places: police station, fire station, hospital, school,
// park and bus depot. Each has one look at every level and on every cell, except the park, whose
// five trees take their places and shapes from its world position and their sizes from r.
// Anchors are (cx, base, cz); the park's is (cx, ground, cz). Fronts face +z.
#pragma once

#include "render/mesh_primitives.h"

void buildPoliceStation(VertexList& out, float cx, float base, float cz);
void buildFireStation(VertexList& out, float cx, float base, float cz);
void buildHospital(VertexList& out, float cx, float base, float cz);
void buildSchool(VertexList& out, float cx, float base, float cz);
void buildPark(VertexList& out, float cx, float ground, float cz, float r);
void buildBusDepot(VertexList& out, float cx, float base, float cz);
