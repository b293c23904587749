// The view of one frame that the application hands to the world renderer.
#pragma once

#include <cstdint>

#include "render/math.h"

struct FrameView {
    int32_t width = 1;          // viewport width in pixels, at least 1
    int32_t height = 1;         // viewport height in pixels, at least 1
    Mat4 viewProj;              // projection x view
    Vec3 eye;                   // camera position
    Vec3 target;                // point looked at, on the terrain
    float hour = 12.0f;         // hour of day for the lighting
    int32_t raining = 0;        // 1 while it rains
    float time = 0.0f;          // seconds; animates the water
    int32_t shadowMapSize = 0;  // 0 (no shadows), 1024 or 2048
};
