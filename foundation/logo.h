// The logo of both programs, drawn by code (no image file ships): a rounded square with a dusk
// sky, a low sun, a two-row skyline with lit windows and a spire, dark ground and a winding
// road, computed into an RGBA buffer at start-up and uploaded as a texture.
#pragma once

#include <cstdint>
#include <vector>

// Geometry is in a 256 x 256 design space, x right, y down.
struct LogoBuilding {
    float left;
    float right;
    float top;  // every building reaches down to y = 204
};

struct LogoPoint {
    float x;
    float y;
};

struct LogoRoadSegment {
    LogoPoint p0, p1, p2, p3;  // one cubic Bezier piece of the road's centre line
};

// A point of the road's centre polyline with the arc length from its start.
struct LogoRoadPoint {
    float x;
    float y;
    float length;
};

extern const LogoBuilding logoBackBuildings[8];
extern const LogoBuilding logoFrontBuildings[9];
extern const LogoRoadSegment logoRoadSegments[3];

// The road's centre polyline (121 points), computed on first use and kept.
const std::vector<LogoRoadPoint>& logoRoadPolyline();

// True when the sample (x, y) lies in a lit window of the building whose left edge and top are
// given; the pattern depends only on the building, its seed and the window cell.
bool isLogoWindowLit(float left, float top, float x, float y, uint32_t seed);

// size x size RGBA pixels (rows from the top, straight alpha; transparent outside the logo);
// a size below 8 is treated as 8.
void generateLogoPixels(int32_t size, std::vector<uint8_t>& pixels);

// Uploads the logo as an n x n texture, n = max(size, 16); writes n to the given out pointers.
// The texture belongs to the caller. Needs the GL context.
uint32_t createLogoTexture(int32_t size, int32_t* width, int32_t* height);
