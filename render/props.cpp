/*
 * Assembles small scenery and building details from boxes, quads and frusta, appending them to the
 * caller's vertex list in world coordinates. Most parts go through plainBox, which fixes the plain
 * material and no glow; parts that need another material or emissive light call the primitives
 * directly. Larger props reuse smaller ones, as the balcony does with the railing and the tanks
 * with addFrustum. Pieces are placed by fixed offsets from the given position, so neighbouring
 * numbers within a function depend on each other.
 */
#include "render/props.h"

#include <cmath>
#include <vector>

#include "render/building_meshes.h"

namespace {

const Vec3 kFlagRed{0.85f, 0.20f, 0.20f};
const Vec3 kFlagWhite{0.95f, 0.95f, 0.95f};
const Vec3 kBenchWood{0.55f, 0.38f, 0.22f};
const Vec3 kMachineryGrey{0.74f, 0.75f, 0.77f};
const Vec3 kGrilleDark{0.16f, 0.17f, 0.19f};
const Vec3 kLampPost{0.22f, 0.22f, 0.24f};
const Vec3 kLampHead{1.0f, 0.92f, 0.7f};
const Vec3 kBalconyRail{0.20f, 0.20f, 0.22f};
const Vec3 kTankWood{0.56f, 0.42f, 0.28f};
const Vec3 kTankCap{0.40f, 0.30f, 0.20f};
const Vec3 kTankBand{0.45f, 0.46f, 0.48f};

// Bounds come in pairs per axis, unlike pushBox, which takes two corners. The lower bound must
// come first for the normals to face outward, and like every pushBox there is no bottom face.
void plainBox(VertexList& out, float x0, float x1, float y0, float y1, float z0, float z1, const Vec3& color) {
    pushBox(out, {x0, y0, z0}, {x1, y1, z1}, color, Material::plain, 0.0f);
}

}  // namespace

void addFlatRect(VertexList& out, float x0, float x1, float z0, float z1, float y, const Vec3& color,
                 Material material) {
    pushQuad(out, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, 1, 0}, color, 0.0f, material);
}

// The point given is the flag's top corner at its low-x edge: the cloth hangs two units down from
// y and reaches three units toward +x, facing +z.
void addFlag(VertexList& out, float x, float y, float z) {
    pushQuad(out, {x, y - 2.0f, z}, {x + 3.0f, y - 2.0f, z}, {x + 3.0f, y, z}, {x, y, z}, {0, 0, 1}, kFlagRed, 0.0f,
             Material::plain);
    pushQuad(out, {x, y - 2.0f, z}, {x + 1.0f, y - 2.0f, z}, {x + 1.0f, y, z}, {x, y, z}, {0, 0, 1}, kFlagWhite, 0.0f,
             Material::plain);
}

// y is the ground. The legs end at y + 0.4, where the seat begins, and the back rest starts on top
// of the seat at its -z edge, so the bench faces +z.
void addBench(VertexList& out, float x, float y, float z) {
    plainBox(out, x - 0.8f, x + 0.8f, y + 0.4f, y + 0.5f, z - 0.25f, z + 0.25f, kBenchWood);
    plainBox(out, x - 0.8f, x + 0.8f, y + 0.5f, y + 0.95f, z - 0.27f, z - 0.2f, kBenchWood);
    plainBox(out, x - 0.7f, x - 0.6f, y, y + 0.4f, z - 0.2f, z + 0.2f, metalGrayColor);
    plainBox(out, x + 0.6f, x + 0.7f, y, y + 0.4f, z - 0.2f, z + 0.2f, metalGrayColor);
}

// The fence grows inward: its outer faces lie on the given rectangle and the 0.22 thickness is
// taken from the inside. The four boxes overlap at the corners, so no gap is left there.
void addFenceRing(VertexList& out, float x0, float x1, float z0, float z1, float y, float height,
                  const Vec3& color) {
    const float top = y + height;
    plainBox(out, x0, x1, y, top, z1 - 0.22f, z1, color);
    plainBox(out, x0, x1, y, top, z0, z0 + 0.22f, color);
    plainBox(out, x0, x0 + 0.22f, y, top, z0, z1, color);
    plainBox(out, x1 - 0.22f, x1, y, top, z0, z1, color);
}

void addRooftopUnit(VertexList& out, float x, float y, float z, float width, float height, float depth) {
    plainBox(out, x - width / 2.0f, x + width / 2.0f, y, y + height, z - depth / 2.0f, z + depth / 2.0f,
             kMachineryGrey);
    // The grille floats 0.01 in front of the +z face so that the two do not fight for the same
    // depth.
    const float gz = z + depth / 2.0f + 0.01f;
    // The grille is centred and scales with the unit: a width of 2 and a height of 1 give a panel
    // 1.28 wide and 0.6 high.
    const float gx0 = x - 0.32f * width, gx1 = x + 0.32f * width;
    const float gy0 = y + 0.2f * height, gy1 = y + 0.8f * height;
    pushQuad(out, {gx0, gy0, gz}, {gx1, gy0, gz}, {gx1, gy1, gz}, {gx0, gy1, gz}, {0, 0, 1}, kGrilleDark, 0.0f,
             Material::plain);
}

void addStreetLamp(VertexList& out, float x, float y, float z) {
    plainBox(out, x - 0.06f, x + 0.06f, y, y + 3.0f, z - 0.06f, z + 0.06f, kLampPost);
    // Calls pushBox directly because plainBox always passes an emissive value of 0, and the head
    // has to glow. It starts at y + 3, exactly where the post ends.
    pushBox(out, {x - 0.22f, y + 3.0f, z - 0.22f}, {x + 0.22f, y + 3.25f, z + 0.22f}, kLampHead, Material::plain,
            1.0f);
}

// Same shape and roof arithmetic as pushGabledHouse, but windowEmissive reaches the walls and both
// gable triangles while the roof stays at 0. A change to the roof shape belongs in both functions
// if the two are to keep matching.
void addGabledBlock(VertexList& out, const Vec3& minCorner, const Vec3& maxCorner, float roofHeight,
                    const Vec3& wallColor, const Vec3& roofColor, float windowEmissive) {
    pushBox(out, minCorner, maxCorner, wallColor, Material::wall, windowEmissive);
    const float x0 = minCorner.x, z0 = minCorner.z;
    const float x1 = maxCorner.x, y1 = maxCorner.y, z1 = maxCorner.z;
    float half = (z1 - z0) / 2.0f;
    const float zm = (z0 + z1) / 2.0f;
    const float ridge = y1 + roofHeight;
    // Guards the division below for a block without depth; the corners use zm and are unaffected.
    if (half < 0.001f) half = 0.001f;
    const float s = roofHeight / half;
    const float l = std::sqrt(s * s + 1.0f);
    pushQuad(out, {x0, y1, z0}, {x1, y1, z0}, {x1, ridge, zm}, {x0, ridge, zm}, {0, 1 / l, -s / l}, roofColor, 0.0f,
             Material::roof);
    pushQuad(out, {x0, ridge, zm}, {x1, ridge, zm}, {x1, y1, z1}, {x0, y1, z1}, {0, 1 / l, s / l}, roofColor, 0.0f,
             Material::roof);
    pushTriangle(out, {x0, y1, z0}, {x0, y1, z1}, {x0, ridge, zm}, {-1, 0, 0}, wallColor, windowEmissive,
                 Material::wall);
    pushTriangle(out, {x1, y1, z1}, {x1, y1, z0}, {x1, ridge, zm}, {1, 0, 0}, wallColor, windowEmissive,
                 Material::wall);
}

namespace {

// Number of posts of a railing over `span`: at most 0.9 apart, at least the two ends.
int32_t railingPosts(float span) {
    // Gaps are rounded up, then one is added for the closing post: a span of 2 gives 3 gaps and 4
    // posts about 0.67 apart. A zero span would give 1, and the minimum of 2 keeps the callers'
    // division by n - 1 valid.
    const int32_t n = static_cast<int32_t>(std::ceil(span / 0.9f)) + 1;
    return n < 2 ? 2 : n;
}

}  // namespace

// y is the foot of the railing. Posts are centred on their positions, so the end posts stand out
// 0.05 beyond x0 and x1, while the rail stops at those bounds with its top level with the posts.
void addRailingX(VertexList& out, float x0, float x1, float y, float z, float height, const Vec3& color) {
    const int32_t n = railingPosts(x1 - x0);
    for (int32_t i = 0; i < n; ++i) {
        const float px = x0 + static_cast<float>(i) * (x1 - x0) / static_cast<float>(n - 1);
        plainBox(out, px - 0.05f, px + 0.05f, y, y + height, z - 0.05f, z + 0.05f, color);
    }
    plainBox(out, x0, x1, y + height - 0.06f, y + height, z - 0.05f, z + 0.05f, color);
}

// The counterpart along z at a fixed x. Its height is not a parameter, and y comes before the z
// range in the argument list.
void addRailingZ(VertexList& out, float x, float y, float z0, float z1, const Vec3& color) {
    const float height = 1.4f;
    const int32_t n = railingPosts(z1 - z0);
    for (int32_t i = 0; i < n; ++i) {
        const float pz = z0 + static_cast<float>(i) * (z1 - z0) / static_cast<float>(n - 1);
        plainBox(out, x - 0.05f, x + 0.05f, y, y + height, pz - 0.05f, pz + 0.05f, color);
    }
    plainBox(out, x - 0.05f, x + 0.05f, y + height - 0.06f, y + height, z0, z1, color);
}

void addBalcony(VertexList& out, float x0, float x1, float z, float y, float depth, const Vec3& color) {
    plainBox(out, x0, x1, y, y + 0.22f, z, z + depth, color);
    // The railing stands on the slab's top, 0.22 above y, and is set back by its half thickness so
    // that its outer face is flush with the slab's front edge. Only the front gets a railing.
    addRailingX(out, x0, x1, y + 0.22f, z + depth - 0.05f, 0.9f, kBalconyRail);
}

void addFacadeFins(VertexList& out, float x0, float x1, float z0, float z1, float y0, float y1, int32_t n,
                   const Vec3& color) {
    for (int32_t i = 0; i < n; ++i) {
        // Centre of the i-th of n equal sections, so no fin lands on a corner: with x from 0 to 12
        // and n = 3 the fins stand at 2, 6 and 10. The same n serves both directions, so spacing
        // differs on an oblong plan. Nothing is added for n below 1.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float fx = x0 + (x1 - x0) * t;
        const float fz = z0 + (z1 - z0) * t;
        plainBox(out, fx - 0.08f, fx + 0.08f, y0, y1, z1, z1 + 0.14f, color);
        plainBox(out, fx - 0.08f, fx + 0.08f, y0, y1, z0 - 0.14f, z0, color);
        plainBox(out, x0 - 0.14f, x0, y0, y1, fz - 0.08f, fz + 0.08f, color);
        plainBox(out, x1, x1 + 0.14f, y0, y1, fz - 0.08f, fz + 0.08f, color);
    }
}

void addSquareFrame(VertexList& out, float centreX, float centreZ, float halfX, float halfZ, float y,
                    float thickness, const Vec3& color) {
    // The frame overhangs the given half sizes by 0.5, and thickness is both the height and the
    // inward width of the bars. halfX 5 with thickness 0.8 puts the outer edge 5.5 from the centre
    // and the inner edge 4.7, leaving the middle open.
    const float x0 = centreX - halfX - 0.5f, x1 = centreX + halfX + 0.5f;
    const float z0 = centreZ - halfZ - 0.5f, z1 = centreZ + halfZ + 0.5f;
    const float t = thickness, top = y + thickness;
    plainBox(out, x0, x1, y, top, z1 - t, z1, color);
    plainBox(out, x0, x1, y, top, z0, z0 + t, color);
    plainBox(out, x0, x0 + t, y, top, z0, z1, color);
    plainBox(out, x1 - t, x1, y, top, z0, z1, color);
}

// Works like pushFrustum, with an emissive value for sides and cap. Each side adds 6 vertices, or
// 9 with a cap, so a 10-sided cone takes 60.
void addFrustum(VertexList& out, const Vec3& base, float bottomRadius, float height, float topRadius,
                int32_t sides, const Vec3& color, Material material, float emissive) {
    if (sides < 1) return;
    const FrustumRing& ring = frustumRing(sides);
    const Vec3 apex{base.x, base.y + height, base.z};
    for (int32_t i = 0; i < sides; ++i) {
        const float c0 = ring.endCos[i], s0 = ring.endSin[i];
        const float c1 = ring.endCos[i + 1], s1 = ring.endSin[i + 1];
        const Vec3 b0{base.x + bottomRadius * c0, base.y, base.z + bottomRadius * s0};
        const Vec3 b1{base.x + bottomRadius * c1, base.y, base.z + bottomRadius * s1};
        const Vec3 t0{base.x + topRadius * c0, base.y + height, base.z + topRadius * s0};
        const Vec3 t1{base.x + topRadius * c1, base.y + height, base.z + topRadius * s1};
        Vec3 normal{height * ring.midCos[i], bottomRadius - topRadius, height * ring.midSin[i]};
        const float len = length(normal);
        // A height of 0 with equal radii leaves no direction to normalise, so such a side gets an
        // upward normal instead of a division by zero.
        normal = len > 1e-8f ? Vec3{normal.x / len, normal.y / len, normal.z / len} : Vec3{0.0f, 1.0f, 0.0f};
        pushQuad(out, b0, b1, t1, t0, normal, color, emissive, material);
        if (topRadius > 0.0f) pushTriangle(out, apex, t0, t1, {0, 1, 0}, color, emissive, material);
    }
}

void addRoofTank(VertexList& out, float x, float y, float z, float radius, float height) {
    addFrustum(out, {x, y, z}, radius, height, 1.03f * radius, 10, kTankWood, Material::plain, 0.0f);
    // The cap starts at the body's top and is slightly wider than it, forming a small eave: radius
    // 2 gives a body top of 2.06, a cap rim of 2.1 and a cap 1.2 high.
    addFrustum(out, {x, y + height, z}, 1.05f * radius, 0.6f * radius, 0.0f, 10, kTankCap, Material::roof, 0.0f);
}

void addStorageTank(VertexList& out, float x, float y, float z, float radius, float height, const Vec3& color) {
    addFrustum(out, {x, y, z}, radius, height, radius, 16, color, Material::plain, 0.0f);
    // The band sits at a fixed y + 1 to y + 1.3 whatever the tank's size, so the tank should be
    // taller than 1.3. Its 4% larger radius lifts it clear of the wall.
    addFrustum(out, {x, y + 1.0f, z}, 1.04f * radius, 0.3f, 1.04f * radius, 16, kTankBand, Material::plain, 0.0f);
    addFrustum(out, {x, y + height, z}, radius, 0.45f * radius, 0.0f, 16, color, Material::plain, 0.0f);
}

// Draws a thin bar as two crossed strips, each 0.1 wide and sharing the line from a to b, which
// costs 12 vertices and shows some width from around the bar. When a equals b the strips have no
// area.
void addBeam(VertexList& out, const Vec3& a, const Vec3& b, const Vec3& color) {
    const Vec3 d = b - a;
    Vec3 c = cross(d, {0.0f, 0.0f, 1.0f});
    // A beam along z is parallel to the first helper axis and its cross product vanishes, so the x
    // axis takes over. An upright beam (0, 4, 0) passes the test with (4, 0, 0), giving u1 =
    // (0.05, 0, 0) and u2 = (0, 0, -0.05).
    if (length(c) < 0.0001f) c = cross(d, {1.0f, 0.0f, 0.0f});
    const Vec3 u1 = 0.05f * normalize(c);
    const Vec3 u2 = 0.05f * normalize(cross(d, u1));
    pushQuad(out, a + u1, b + u1, b - u1, a - u1, normalize(u2), color, 0.0f, Material::plain);
    pushQuad(out, a + u2, b + u2, b - u2, a - u2, normalize(u1), color, 0.0f, Material::plain);
}
