// The logo's pixels: known points, sampling, reproducibility, and a plain layer-by-layer
// rendering that tests every piece of the road for every sample, against which the fast
// generator must agree byte for byte.
#include "foundation/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

struct Px {
    int r, g, b, a;
};

// Pixels lie row by row, four bytes each in the order r, g, b, a. For size 256, x 129 and y 90 the
// offset is (90 * 256 + 129) * 4 = 92676.
Px pixel(const std::vector<uint8_t>& p, int size, int x, int y) {
    const uint8_t* q = &p[(static_cast<size_t>(y) * size + x) * 4];
    return Px{q[0], q[1], q[2], q[3]};
}

// The image is generated once for the whole suite and shared, so the tests must only read it.
class Logo256 : public testing::Test {
protected:
    static void SetUpTestSuite() { generateLogoPixels(256, pixels); }
    static std::vector<uint8_t> pixels;
};
std::vector<uint8_t> Logo256::pixels;

TEST_F(Logo256, KnownPixels) {
    ASSERT_EQ(pixels.size(), 256u * 256u * 4u);
    struct Case {
        int x, y;
        Px want;
    };
    // The corners lie outside the rounded outline and stay zero. The sky value follows from 0.05,
    // 0.07 and 0.17: times 255 plus 0.5 gives 13.25, 18.35 and 43.85, cut to 13, 18 and 43.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}},          {255, 255, {0, 0, 0, 0}},      {255, 0, {0, 0, 0, 0}},
        {128, 0, {13, 18, 43, 255}},   // pure sky at the top
        {129, 90, {204, 214, 235, 255}},  // the spire
    };
    for (const Case& c : cases) {
        const Px got = pixel(pixels, 256, c.x, c.y);
        EXPECT_EQ(got.r, c.want.r) << c.x << "," << c.y;
        EXPECT_EQ(got.g, c.want.g) << c.x << "," << c.y;
        EXPECT_EQ(got.b, c.want.b) << c.x << "," << c.y;
        EXPECT_EQ(got.a, c.want.a) << c.x << "," << c.y;
    }
    EXPECT_EQ(pixel(pixels, 256, 15, 15).a, 239);  // 15 of 16 samples inside the corner
}

TEST_F(Logo256, TwoCallsGiveIdenticalPixels) {
    std::vector<uint8_t> again(7, 1);  // replaced, whatever it held
    generateLogoPixels(256, again);
    EXPECT_TRUE(again == pixels);
}

TEST(Logo, SmallSizesAreTreatedAsEight) {
    std::vector<uint8_t> p;
    generateLogoPixels(0, p);
    EXPECT_EQ(p.size(), 8u * 8u * 4u);
    std::vector<uint8_t> eight;
    generateLogoPixels(8, eight);
    EXPECT_TRUE(p == eight);
    generateLogoPixels(-5, p);
    EXPECT_EQ(p.size(), 8u * 8u * 4u);
}

TEST(Logo, EdgeAlphaStepsFollowTheSampleCount) {
    // 127 and 128 lie on either side of the switch from 3 x 3 to 4 x 4 samples per pixel.
    for (int size : {127, 128}) {
        const int s = size < 128 ? 3 : 4;
        std::set<int> allowed;
        // Alpha is the share of covered samples, cut to a whole number. Four covered samples give
        // 4 * 255 / 9 = 113 at the small size and 4 * 255 / 16 = 63 at the large one.
        for (int c = 0; c <= s * s; ++c) allowed.insert(c * 255 / (s * s));
        std::vector<uint8_t> p;
        generateLogoPixels(size, p);
        bool partial = false;
        for (size_t i = 3; i < p.size(); i += 4) {
            ASSERT_TRUE(allowed.count(p[i])) << "size " << size << " alpha " << int(p[i]);
            partial = partial || (p[i] != 0 && p[i] != 255);
        }
        // An image with hard edges would pass the check against the allowed set, so at least one
        // partly covered pixel is required too.
        EXPECT_TRUE(partial) << size;
        // A fully transparent pixel holds no color.
        for (size_t i = 0; i < p.size(); i += 4) {
            if (p[i + 3] == 0) {
                ASSERT_TRUE(p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0);
            }
        }
    }
}

TEST(Logo, RoadPolylineRunsThroughTheThreeSegments) {
    const std::vector<LogoRoadPoint>& road = logoRoadPolyline();
    // Three segments of 40 steps share their end points, which makes 3 * 40 + 1 points and puts
    // the joints at 40 and 80.
    ASSERT_EQ(road.size(), 121u);
    EXPECT_EQ(road.front().x, 176);
    EXPECT_EQ(road.front().y, 80);
    EXPECT_EQ(road.front().length, 0);
    EXPECT_NEAR(road[40].x, 80, 1e-4);  // end of segment 1
    EXPECT_NEAR(road[40].y, 90, 1e-4);
    EXPECT_NEAR(road[80].x, 176, 1e-4);
    EXPECT_NEAR(road[80].y, 166, 1e-4);
    EXPECT_NEAR(road.back().x, 80, 1e-4);
    EXPECT_NEAR(road.back().y, 180, 1e-4);
    // The length field adds up the straight steps from the start. The road's dashes are placed by
    // it, so an error here would shift them.
    for (size_t i = 1; i < road.size(); ++i) {
        const float step = std::hypot(road[i].x - road[i - 1].x, road[i].y - road[i - 1].y);
        ASSERT_NEAR(road[i].length - road[i - 1].length, step, 1e-3) << i;
    }
    EXPECT_EQ(&road, &logoRoadPolyline());  // computed once
}

TEST(Logo, WindowPatternDependsOnlyOnBuildingCellAndSeed) {
    struct Case {
        int column, row;
        uint32_t seed;
        bool lit;
    };
    // Lit when the cell's hash is divisible by three.
    const Case cases[] = {{0, 0, 91, true},  {0, 1, 91, false}, {0, 2, 91, true}, {1, 0, 91, false},
                          {3, 0, 91, true},  {0, 0, 7, true},   {2, 2, 7, true},  {2, 1, 7, false},
                          {0, 0, 11, false}, {1, 1, 11, true}};
    for (const Case& c : cases) {
        // A fractional corner shows that cells are counted from the building's own left and top. A
        // cell is 6 wide and 7 high, so column 3 with fx 3.5 is sampled at 37.5 + 18 + 3.5 = 59.
        const float left = 37.5f, top = 120.25f;
        // Anywhere in the window of the cell, whatever the sample position within it.
        for (float fx : {2.01f, 3.5f, 5.99f}) {
            for (float fy : {2.21f, 4.0f, 6.99f}) {
                const float x = left + c.column * 6 + fx, y = top + c.row * 7 + fy;
                EXPECT_EQ(isLogoWindowLit(left, top, x, y, c.seed), c.lit)
                    << c.column << "," << c.row << " seed " << c.seed;
            }
        }
        // Never in the gaps around a window.
        EXPECT_FALSE(isLogoWindowLit(left, top, left + c.column * 6 + 1.9f, top + c.row * 7 + 4, c.seed));
        EXPECT_FALSE(isLogoWindowLit(left, top, left + c.column * 6 + 4, top + c.row * 7 + 2.1f, c.seed));
    }
    // One cell in three should be lit, about 300 of 900. The loose bounds of 180 and 450 catch a
    // hash that is badly uneven.
    int lit = 0;
    for (int c = 0; c < 30; ++c) {
        for (int r = 0; r < 30; ++r) lit += isLogoWindowLit(0, 0, c * 6 + 4, r * 7 + 5, 91) ? 1 : 0;
    }
    EXPECT_GT(lit, 900 / 5);
    EXPECT_LT(lit, 900 / 2);
}

// ---- the plain rendering ----

struct C3 {
    float r, g, b;
};

float sat(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
// Clamped smoothstep: flat at both ends, with 0.25 giving 2.5 * 0.0625 = 0.15625 and 0.5 giving
// 0.5.
float smooth(float e) {
    e = sat(e);
    return (3.0f - 2.0f * e) * e * e;
}
C3 mix(C3 a, C3 b, float f) { return C3{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f}; }

// Colors one sample in the logo's 256-unit space by painting layers from back to front, each over
// the last, so the order of the blocks matters. The result is compared byte for byte, and even a
// regrouped float expression may round differently.
C3 plainSample(float X, float Y) {
    const float t = sat(Y / 204.0f), g = std::pow(t, 1.7f);
    C3 c{0.05f + 0.93f * g, 0.07f + 0.49f * g, 0.17f + 0.15f * g};
    const float d = std::sqrt((X - 128.0f) * (X - 128.0f) + (Y - 178.0f) * (Y - 178.0f));
    // The glow is zero from 120 units out and reaches full strength at 56, since (120 - 56) / 64 =
    // 1. The disc below has a soft edge between 57 and 55.
    const float glow = smooth((120.0f - d) / 64.0f);
    c = mix(c, C3{1.0f, 0.72f, 0.36f}, 0.55f * (glow * glow));
    const float w = smooth((57.0f - d) / 2.0f), q = std::min(d / 56.0f, 1.0f);
    c = mix(c, C3{1.0f, 0.93f - 0.29f * q, 0.66f - 0.36f * q}, w);
    // Bounds are closed on the left and top and open on the right, so two buildings that share a
    // side never both claim a sample there. Where buildings overlap, the later one wins.
    for (const LogoBuilding& b : logoBackBuildings) {
        if (b.left <= X && X < b.right && b.top <= Y && Y < 204.0f)
            c = isLogoWindowLit(b.left, b.top, X, Y, 91) ? C3{0.98f, 0.8f, 0.46f} : C3{0.11f, 0.13f, 0.25f};
    }
    for (int i = 1; i <= 9; ++i) {
        const LogoBuilding& b = logoFrontBuildings[i - 1];
        if (b.left <= X && X < b.right && b.top <= Y && Y < 204.0f) {
            // Seeds run from 7 to 15, one per front building, so neighbours show different window
            // patterns. The roof strip on the next line is painted afterwards and covers any
            // window in its 1.6 units.
            c = isLogoWindowLit(b.left, b.top, X, Y, 6 + i) ? C3{1.0f, 0.84f, 0.5f} : C3{0.08f, 0.09f, 0.18f};
            if (Y - b.top < 1.6f) c = C3{0.04f, 0.05f, 0.11f};
        }
    }
    if (std::fabs(X - 129.0f) < 1.1f && 80.0f <= Y && Y < 98.0f) {
        c = C3{0.8f, 0.84f, 0.92f};
    } else if (Y >= 204.0f) {
        const float f = sat((Y - 204.0f) / 50.0f);
        c = C3{0.07f - 0.04f * f, 0.08f - 0.04f * f, 0.14f - 0.06f * f};
    }
    const std::vector<LogoRoadPoint>& road = logoRoadPolyline();
    // Finds the nearest point of the whole road by trying every piece, and keeps the road length
    // at that point for the dashes.
    float best = 0, bestL = 0;
    for (size_t i = 0; i + 1 < road.size(); ++i) {
        const LogoRoadPoint &a = road[i], &b = road[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // u is how far along the piece the nearest point lies, clamped to its ends. A piece of
        // zero length would divide by zero, so it uses its start.
        const float u = len2 > 0 ? sat(((X - a.x) * dx + (Y - a.y) * dy) / len2) : 0.0f;
        const float ex = (X - a.x) - dx * u, ey = (Y - a.y) - dy * u, d2 = ex * ex + ey * ey;
        // The first piece always sets the start value. After that the strict comparison keeps the
        // earlier piece on a tie, which also decides which length the dash pattern sees.
        if (i == 0 || d2 < best) {
            best = d2;
            bestL = a.length + (b.length - a.length) * u;
        }
    }
    const float dist = std::sqrt(best);
    c = mix(c, C3{1.0f, 0.78f, 0.38f}, 0.5f * smooth((28.0f - dist) / 15.0f));
    // The surface is solid up to 11.1 units from the centre line and gone at 12.9, as (12.9 -
    // 11.1) / 1.8 = 1.
    const float r = smooth((12.9f - dist) / 1.8f);
    c = mix(c, C3{0.12f, 0.13f, 0.21f}, r);
    // Dashes and gaps are 12 units each: length 30 leaves 6 and is painted, length 40 leaves 16
    // and is not.
    const float e = std::fmod(bestL, 24.0f) < 12.0f ? smooth((2.0f - dist) / 1.1f) : 0.0f;
    return mix(c, C3{1.0f, 0.94f, 0.74f}, r * e);
}

std::vector<uint8_t> plainLogo(int size) {
    const int s = size < 128 ? 3 : 4;
    std::vector<uint8_t> p(static_cast<size_t>(size) * size * 4, 0);
    auto byte = [](double v) { return static_cast<uint8_t>(std::min(std::max(v * 255.0 + 0.5, 0.0), 255.0)); };
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    // Samples sit in the middle of their sub-cells and are scaled to 256 units. At
                    // size 136 the first one is 0.125 * 256 / 136, about 0.235.
                    const float X = (px + (i + 0.5f) / s) * 256.0f / size;
                    const float Y = (py + (j + 0.5f) / s) * 256.0f / size;
                    // Clamping to the inner square 52..204 gives the nearest point of that square.
                    // A sample counts if it is within 52 units of it (52 * 52 = 2704), which
                    // rounds the corners.
                    const float cx = std::min(std::max(X, 52.0f), 204.0f), cy = std::min(std::max(Y, 52.0f), 204.0f);
                    if ((X - cx) * (X - cx) + (Y - cy) * (Y - cy) > 2704.0f) continue;
                    const C3 c = plainSample(X, Y);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++n;
                }
            }
            if (n == 0) continue;
            uint8_t* q = &p[(static_cast<size_t>(py) * size + px) * 4];
            // The average is taken over covered samples only, so edge colors are not darkened;
            // coverage goes into alpha alone.
            q[0] = byte(r / n);
            q[1] = byte(g / n);
            q[2] = byte(b / n);
            q[3] = static_cast<uint8_t>(n * 255 / (s * s));
        }
    }
    return p;
}

TEST(Logo, MatchesThePlainLayerByLayerRendering) {
    // 48 and 97 use 3 x 3 samples and 136 uses 4 x 4. None of them divides 256 evenly, so samples
    // fall at uneven positions.
    for (int size : {48, 97, 136}) {
        std::vector<uint8_t> fast;
        generateLogoPixels(size, fast);
        const std::vector<uint8_t> plain = plainLogo(size);
        ASSERT_EQ(fast.size(), plain.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < fast.size(); ++i) {
            // The count goes up only on a mismatch, and the index is kept when the count was still
            // zero, so first is the earliest differing byte.
            if (fast[i] != plain[i] && differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << "size " << size << ", first at pixel " << first / 4;
    }
}

}  // namespace
