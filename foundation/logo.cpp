#include "foundation/logo.h"

#include "foundation/gl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

const LogoBuilding logoBackBuildings[8] = {
    {0, 30, 170},    {28, 58, 152},   {56, 84, 180},   {82, 106, 160},
    {150, 178, 166}, {176, 202, 146}, {200, 230, 178}, {226, 256, 160},
};

const LogoBuilding logoFrontBuildings[9] = {
    {8, 40, 186},    {38, 66, 142},   {64, 96, 198},   {94, 116, 172},  {112, 146, 98},
    {142, 166, 140}, {164, 192, 188}, {190, 218, 150}, {214, 248, 176},
};

const LogoRoadSegment logoRoadSegments[3] = {
    {{176, 80}, {176, 38}, {80, 38}, {80, 90}},
    {{80, 90}, {80, 132}, {176, 124}, {176, 166}},
    {{176, 166}, {176, 214}, {80, 214}, {80, 180}},
};

namespace {

struct Rgb {
    float r, g, b;
};

constexpr float kGroundTop = 204.0f;
constexpr float kTallestTop = 98.0f;  // no building of either row rises above this

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothstep(float e) {
    e = clamp01(e);
    return (3.0f - 2.0f * e) * e * e;
}

Rgb lerp(const Rgb& a, const Rgb& b, float f) {
    return Rgb{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

LogoPoint bezier(const LogoRoadSegment& s, float t) {
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    return LogoPoint{w0 * s.p0.x + w1 * s.p1.x + w2 * s.p2.x + w3 * s.p3.x,
                     w0 * s.p0.y + w1 * s.p1.y + w2 * s.p2.y + w3 * s.p3.y};
}

// Beyond this distance from the centre line the road adds nothing (its glow ends at 28).
constexpr float kRoadReach = 28.0f;

// The nearest-piece search is the bulk of the work: over a million samples against 120
// pieces. A grid of small cells lists, per cell, the pieces that could come within the road's
// reach of some point of the cell (with a unit of slack), each with a lower bound of its
// distance to any point of the cell, nearest bound first. The search stops at the first bound
// beyond the best distance found, so it gives exactly the result of testing every piece in
// order: every piece it skips or leaves out is farther than the nearest one (ties keep the
// earlier piece), and when no listed piece is within the reach the road adds nothing.
constexpr int kGridCells = 64;
constexpr float kGridStep = 256.0f / kGridCells;
// Far larger than any rounding difference between a bound and a computed distance.
constexpr float kBoundSlack = 0.01f;

struct RoadPiece {
    float ax, ay, dx, dy, len2, la, lb;
};

struct RoadCandidate {
    float bound2;  // squared lower bound of the distance, less the slack
    uint32_t piece;
};

struct RoadIndex {
    std::vector<RoadPiece> pieces;
    std::vector<uint32_t> cellStart;  // kGridCells^2 + 1 offsets into candidates
    std::vector<RoadCandidate> candidates;
};

float rangeGap(float lo0, float hi0, float lo1, float hi1) {
    if (hi0 < lo1) return lo1 - hi0;
    if (hi1 < lo0) return lo0 - hi1;
    return 0.0f;
}

RoadIndex buildRoadIndex() {
    RoadIndex index;
    const std::vector<LogoRoadPoint>& pts = logoRoadPolyline();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const LogoRoadPoint& a = pts[i];
        const LogoRoadPoint& b = pts[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        index.pieces.push_back(RoadPiece{a.x, a.y, dx, dy, dx * dx + dy * dy, a.length, b.length});
    }
    const float limit = kRoadReach + 1.0f;
    std::vector<RoadCandidate> cell;
    index.cellStart.push_back(0);
    for (int cy = 0; cy < kGridCells; ++cy) {
        for (int cx = 0; cx < kGridCells; ++cx) {
            const float x0 = cx * kGridStep, x1 = x0 + kGridStep, y0 = cy * kGridStep, y1 = y0 + kGridStep;
            cell.clear();
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const LogoRoadPoint& a = pts[i];
                const LogoRoadPoint& b = pts[i + 1];
                const float gx = rangeGap(x0, x1, std::min(a.x, b.x), std::max(a.x, b.x));
                const float gy = rangeGap(y0, y1, std::min(a.y, b.y), std::max(a.y, b.y));
                const float gap = std::sqrt(gx * gx + gy * gy);
                if (gap >= limit) continue;
                const float bound = std::max(gap - kBoundSlack, 0.0f);
                cell.push_back(RoadCandidate{bound * bound, static_cast<uint32_t>(i)});
            }
            std::stable_sort(cell.begin(), cell.end(),
                             [](const RoadCandidate& l, const RoadCandidate& r) { return l.bound2 < r.bound2; });
            index.candidates.insert(index.candidates.end(), cell.begin(), cell.end());
            index.cellStart.push_back(static_cast<uint32_t>(index.candidates.size()));
        }
    }
    return index;
}

const RoadIndex& roadIndex() {
    static const RoadIndex index = buildRoadIndex();
    return index;
}

// Nearest point of the road polyline to (x, y): false when it is beyond the road's reach
// (then the road leaves the sample unchanged).
bool nearestRoadPoint(const RoadIndex& index, float x, float y, float& dist, float& arc) {
    const int cx = std::min(std::max(static_cast<int>(x / kGridStep), 0), kGridCells - 1);
    const int cy = std::min(std::max(static_cast<int>(y / kGridStep), 0), kGridCells - 1);
    const int cell = cy * kGridCells + cx;
    float best = 0.0f;
    uint32_t bestPiece = 0;
    float bestU = 0.0f;
    bool found = false;
    for (uint32_t k = index.cellStart[cell]; k < index.cellStart[cell + 1]; ++k) {
        const RoadCandidate& candidate = index.candidates[k];
        if (found && candidate.bound2 > best) break;
        const RoadPiece& p = index.pieces[candidate.piece];
        const float rx = x - p.ax, ry = y - p.ay;
        float u = 0.0f;
        if (p.len2 > 0.0f) u = clamp01((rx * p.dx + ry * p.dy) / p.len2);
        const float ex = rx - p.dx * u, ey = ry - p.dy * u;
        const float d2 = ex * ex + ey * ey;
        if (!found || d2 < best || (d2 == best && candidate.piece < bestPiece)) {
            found = true;
            best = d2;
            bestPiece = candidate.piece;
            bestU = u;
        }
    }
    if (!found) return false;
    dist = std::sqrt(best);
    if (!(dist < kRoadReach)) return false;
    const RoadPiece& p = index.pieces[bestPiece];
    arc = p.la + (p.lb - p.la) * bestU;
    return true;
}

// Sky and ground depend on the sample's row only.
struct RowColors {
    Rgb sky;
    Rgb ground;
};

RowColors rowColors(float y) {
    const float t = clamp01(y / 204.0f);
    const float g = std::pow(t, 1.7f);
    const float f = clamp01((y - 204.0f) / 50.0f);
    return RowColors{Rgb{0.05f + 0.93f * g, 0.07f + 0.49f * g, 0.17f + 0.15f * g},
                     Rgb{0.07f - 0.04f * f, 0.08f - 0.04f * f, 0.14f - 0.06f * f}};
}

bool insideLogo(float x, float y) {
    const float cx = std::min(std::max(x, 52.0f), 204.0f);
    const float cy = std::min(std::max(y, 52.0f), 204.0f);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 2704.0f;
}

// The last building of a row that holds the sample (later rows override earlier ones), or -1.
int lastBuildingAt(const LogoBuilding* row, int count, float x, float y) {
    for (int i = count - 1; i >= 0; --i) {
        if (row[i].left <= x && x < row[i].right && row[i].top <= y) return i;
    }
    return -1;
}

// Color of one sample that lies inside the logo. The layers are applied as if each painted
// over the one before; layers that are fully covered are not computed at all.
Rgb sampleColor(float x, float y, const RowColors& row, const RoadIndex& road) {
    Rgb c;
    const bool spire = std::fabs(x - 129.0f) < 1.1f && 80.0f <= y && y < 98.0f;
    int front = -1, back = -1;
    if (y >= kGroundTop) {
        c = row.ground;
    } else if (spire) {
        c = Rgb{0.8f, 0.84f, 0.92f};
    } else if (y >= kTallestTop && (front = lastBuildingAt(logoFrontBuildings, 9, x, y)) >= 0) {
        const LogoBuilding& b = logoFrontBuildings[front];
        const uint32_t seed = static_cast<uint32_t>(6 + front + 1);
        c = isLogoWindowLit(b.left, b.top, x, y, seed) ? Rgb{1.0f, 0.84f, 0.5f} : Rgb{0.08f, 0.09f, 0.18f};
        if (y - b.top < 1.6f) c = Rgb{0.04f, 0.05f, 0.11f};
    } else if (y >= kTallestTop && (back = lastBuildingAt(logoBackBuildings, 8, x, y)) >= 0) {
        const LogoBuilding& b = logoBackBuildings[back];
        c = isLogoWindowLit(b.left, b.top, x, y, 91) ? Rgb{0.98f, 0.8f, 0.46f} : Rgb{0.11f, 0.13f, 0.25f};
    } else {
        c = row.sky;
        const float sx = x - 128.0f, sy = y - 178.0f;
        const float d = std::sqrt(sx * sx + sy * sy);
        // Beyond these distances the glow and the disc blend by 0 and leave the color as it is.
        if (d < 120.0f) {
            const float glow = smoothstep((120.0f - d) / 64.0f);
            c = lerp(c, Rgb{1.0f, 0.72f, 0.36f}, 0.55f * (glow * glow));
        }
        if (d < 57.0f) {
            const float w = smoothstep((57.0f - d) / 2.0f);
            const float q = std::min(d / 56.0f, 1.0f);
            c = lerp(c, Rgb{1.0f, 0.93f - 0.29f * q, 0.66f - 0.36f * q}, w);
        }
    }

    float dist = 0.0f, arc = 0.0f;
    if (nearestRoadPoint(road, x, y, dist, arc)) {
        c = lerp(c, Rgb{1.0f, 0.78f, 0.38f}, 0.5f * smoothstep((28.0f - dist) / 15.0f));
        const float r = smoothstep((12.9f - dist) / 1.8f);
        c = lerp(c, Rgb{0.12f, 0.13f, 0.21f}, r);
        const float m = std::fmod(arc, 24.0f);
        const float e = m < 12.0f ? smoothstep((2.0f - dist) / 1.1f) : 0.0f;
        c = lerp(c, Rgb{1.0f, 0.94f, 0.74f}, r * e);
    }
    return c;
}

// fmod(v, m) for the small positive values the window test sees, without the library call;
// the result is exact like fmod's (v - q * m is representable for 0 <= q * m <= v < 2^24).
float remainderOf(float v, float m) {
    if (!(v >= 0.0f && v < 16777216.0f)) return std::fmod(v, m);
    float q = static_cast<float>(static_cast<int32_t>(v / m));
    float r = v - q * m;
    if (r < 0.0f) r += m;
    else if (r >= m) r -= m;
    return r;
}

uint8_t toByte(double v) {
    double s = v * 255.0 + 0.5;
    if (s < 0.0) s = 0.0;
    if (s > 255.0) s = 255.0;
    return static_cast<uint8_t>(s);
}

}  // namespace

const std::vector<LogoRoadPoint>& logoRoadPolyline() {
    static const std::vector<LogoRoadPoint> points = [] {
        std::vector<LogoRoadPoint> pts;
        pts.reserve(121);
        for (int s = 0; s < 3; ++s) {
            for (int k = (s == 0 ? 0 : 1); k <= 40; ++k) {
                const LogoPoint p = bezier(logoRoadSegments[s], static_cast<float>(k) / 40.0f);
                float length = 0.0f;
                if (!pts.empty()) {
                    const LogoRoadPoint& q = pts.back();
                    const float dx = p.x - q.x, dy = p.y - q.y;
                    length = q.length + std::sqrt(dx * dx + dy * dy);
                }
                pts.push_back(LogoRoadPoint{p.x, p.y, length});
            }
        }
        return pts;
    }();
    return points;
}

bool isLogoWindowLit(float left, float top, float x, float y, uint32_t seed) {
    const float dx = x - left, dy = y - top;
    if (!(remainderOf(dx, 6.0f) > 2.0f && remainderOf(dy, 7.0f) > 2.2f)) return false;
    const uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(dx / 6.0f));
    const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(dy / 7.0f));
    uint32_t h = column * 374761393u + row * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h = h ^ (h >> 16);
    return h % 3u == 0u;
}

void generateLogoPixels(int32_t size, std::vector<uint8_t>& pixels) {
    const int32_t n = std::max(size, 8);
    const int s = n < 128 ? 3 : 4;
    const float nf = static_cast<float>(n);
    // Sample positions in design units: (pixel + offset) x 256 / size.
    auto design = [nf](float v) { return v * 256.0f / nf; };
    const RoadIndex& road = roadIndex();
    pixels.assign(static_cast<size_t>(n) * static_cast<size_t>(n) * 4u, 0);

    std::array<float, 4> offsets{};
    for (int i = 0; i < s; ++i) offsets[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(s);

    std::vector<RowColors> rows(static_cast<size_t>(s));
    for (int32_t py = 0; py < n; ++py) {
        float ys[4];
        for (int j = 0; j < s; ++j) {
            ys[j] = design(static_cast<float>(py) + offsets[j]);
            rows[j] = rowColors(ys[j]);
        }
        const float yLow = design(static_cast<float>(py)), yHigh = design(static_cast<float>(py + 1));
        uint8_t* out = &pixels[static_cast<size_t>(py) * static_cast<size_t>(n) * 4u];
        for (int32_t px = 0; px < n; ++px, out += 4) {
            double sr = 0.0, sg = 0.0, sb = 0.0;
            int inside = 0;
            // Away from the rounded corners every sample is inside; the shape test matters only
            // for pixels whose samples reach into both corner bands.
            const float xLow = design(static_cast<float>(px)), xHigh = design(static_cast<float>(px + 1));
            const bool allInside = (xLow >= 52.0f && xHigh <= 204.0f) || (yLow >= 52.0f && yHigh <= 204.0f);
            float xs[4];
            for (int i = 0; i < s; ++i) xs[i] = design(static_cast<float>(px) + offsets[i]);
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    if (!allInside && !insideLogo(xs[i], ys[j])) continue;
                    const Rgb c = sampleColor(xs[i], ys[j], rows[j], road);
                    sr += c.r;
                    sg += c.g;
                    sb += c.b;
                    ++inside;
                }
            }
            if (inside == 0) continue;
            out[0] = toByte(sr / inside);
            out[1] = toByte(sg / inside);
            out[2] = toByte(sb / inside);
            out[3] = static_cast<uint8_t>(inside * 255 / (s * s));
        }
    }
}

uint32_t createLogoTexture(int32_t size, int32_t* width, int32_t* height) {
    const int32_t n = std::max(size, 16);
    std::vector<uint8_t> pixels;
    generateLogoPixels(n, pixels);
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (width) *width = n;
    if (height) *height = n;
    return texture;
}
