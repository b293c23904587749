// Helpers for the 2D UI tests: reading the CPU batch back as geometry.
#pragma once

#include "foundation/ui_renderer.h"

#include <cmath>
#include <cstddef>

namespace ui_test {

// Number of the batch's triangles whose interior holds (x, y); points on an edge count as
// outside, so tests sample away from edges.
inline int coverage(const UiContext& ui, float x, float y) {
    int count = 0;
    for (size_t i = 0; i + 2 < ui.vertices.size(); i += 3) {
        const UiVertex& a = ui.vertices[i];
        const UiVertex& b = ui.vertices[i + 1];
        const UiVertex& c = ui.vertices[i + 2];
        const float d0 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float d1 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const float d2 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        if ((d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0)) ++count;
    }
    return count;
}

inline bool sameColor(const UiVertex& v, const Color& c, float tolerance = 1e-6f) {
    return std::fabs(v.r - c.r) <= tolerance && std::fabs(v.g - c.g) <= tolerance &&
           std::fabs(v.b - c.b) <= tolerance && std::fabs(v.a - c.a) <= tolerance;
}

// Bounding box of the vertices that carry a color; false when none does.
inline bool boundsOfColor(const UiContext& ui, const Color& c, Rect& out) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const UiVertex& v : ui.vertices) {
        if (!sameColor(v, c)) continue;
        if (!any) {
            x0 = x1 = v.x;
            y0 = y1 = v.y;
            any = true;
        }
        x0 = std::fmin(x0, v.x);
        x1 = std::fmax(x1, v.x);
        y0 = std::fmin(y0, v.y);
        y1 = std::fmax(y1, v.y);
    }
    out = Rect{x0, y0, x1 - x0, y1 - y0};
    return any;
}

// Triangles of one colour over the point (a triangle's colour is that of its first vertex).
inline int coverageOf(const UiContext& ui, const Color& color, float x, float y) {
    UiContext only;
    for (size_t i = 0; i + 2 < ui.vertices.size(); i += 3) {
        if (!sameColor(ui.vertices[i], color)) continue;
        only.vertices.insert(only.vertices.end(), ui.vertices.begin() + i, ui.vertices.begin() + i + 3);
    }
    return coverage(only, x, y);
}

}  // namespace ui_test
