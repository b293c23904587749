/*
 * Assembles a wind turbine, a water pump and a building site from boxes, frustums, beams and quads
 * appended to the caller's list. Most coordinates are local to an anchor held by AnchoredParts,
 * while the frame and railing helpers take world coordinates. Nothing is kept between calls, so
 * the look follows from the arguments. The building site is made anew from its progress, and the
 * shell's top and the hanging load move up together.
 */
#include "render/turbine_pump_site_meshes.h"

#include <algorithm>
#include <cmath>

#include "render/building_meshes.h"
#include "render/props.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

void buildWindTurbine(VertexList& out, float cx, float base, float cz, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 white{0.92f, 0.93f, 0.95f};
    p.box(-1.2f, 1.2f, 0.0f, 0.9f, -1.2f, 1.2f, {0.72f, 0.72f, 0.70f});
    addFrustum(out, p.at(0.0f, 0.0f, 0.0f), 0.9f, 28.0f, 0.42f, 12, white, Material::plain, 0.0f);
    p.box(-0.2f, 0.2f, 0.9f, 2.8f, 0.6f, 0.95f, {0.25f, 0.27f, 0.30f});
    addFrustum(out, p.at(0.0f, 14.0f, 0.0f), 1.2f, 0.18f, 1.2f, 12, {0.55f, 0.56f, 0.58f}, Material::plain, 0.0f);
    for (int32_t k = 0; k < 8; ++k) {
        const float theta = static_cast<float>(k) * kTwoPi / 8.0f;
        const float px = 1.15f * std::cos(theta), pz = 1.15f * std::sin(theta);
        p.box(px - 0.04f, px + 0.04f, 14.18f, 15.2f, pz - 0.04f, pz + 0.04f, metalGrayColor);
    }
    p.box(-0.8f, 1.2f, 27.0f, 29.2f, -1.4f, 1.4f, white);
    p.box(1.2f, 1.8f, 27.6f, 28.6f, -0.4f, 0.4f, white);
    p.box(-0.44f, -0.16f, 29.2f, 29.48f, -0.14f, 0.14f, signalRedColor, Material::plain, 1.0f);
    for (int32_t i = 0; i < 3; ++i) {
        // r counts in whole turns, so 0 and 1 look the same; at r = 0 the first blade points
        // straight up.
        const float a = static_cast<float>(i) * kTwoPi / 3.0f + kTwoPi * r;
        const float s = std::sin(a), c = std::cos(a);
        // A blade is a flat quad in the plane x = 1.8, the front of the hub: half width 0.45 at
        // the root, 0.1 at the tip, 12 long. One that points straight down ends at height 16,
        // above the platform posts at 15.2.
        const Vec3 p0 = p.at(1.8f, 28.0f - 0.45f * s, 0.45f * c);
        const Vec3 p1 = p.at(1.8f, 28.0f + 12.0f * c - 0.1f * s, 12.0f * s + 0.1f * c);
        const Vec3 p2 = p.at(1.8f, 28.0f + 12.0f * c + 0.1f * s, 12.0f * s - 0.1f * c);
        const Vec3 p3 = p.at(1.8f, 28.0f + 0.45f * s, -0.45f * c);
        const Vec3 n = cross(p1 - p0, p3 - p0);
        const float len = length(n);
        const Vec3 normal = len > 1e-6f ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{0.0f, 1.0f, 0.0f};
        pushQuad(out, p0, p1, p2, p3, normal, white, 0.0f, Material::plain);
    }
}

void buildWaterPump(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 blue{0.30f, 0.44f, 0.60f};
    p.box(-1.76f, 1.76f, 0.0f, 3.6f, -1.76f, 1.76f, {0.66f, 0.74f, 0.80f}, Material::wall, 0.7f);
    p.box(-1.86f, 1.86f, 3.6f, 4.0f, -1.86f, 1.86f, {0.40f, 0.42f, 0.46f}, Material::roof);
    p.box(-0.4f, 0.4f, 0.0f, 2.4f, 1.76f, 1.84f, {0.22f, 0.26f, 0.30f});
    p.box(-0.14f, 0.14f, 2.9f, 3.18f, 1.72f, 2.0f, {1.0f, 0.85f, 0.50f}, Material::plain, 1.0f);
    // The parts stack by matching heights: the roof ends at 4, the tank runs 10 up from there and
    // its cone starts at 14. Changing one height means moving the parts above it.
    addFrustum(out, p.at(0.352f, 4.0f, -0.352f), 1.6f, 10.0f, 1.6f, 14, {0.80f, 0.85f, 0.90f}, Material::plain, 0.0f);
    addFrustum(out, p.at(0.352f, 14.0f, -0.352f), 1.9f, 1.4f, 0.0f, 14, blue, Material::roof, 0.0f);
    p.box(1.76f, 3.66f, 1.4f, 1.7f, -0.5f, -0.2f, blue);
    p.box(1.76f, 3.66f, 1.0f, 1.3f, 0.2f, 0.5f, blue);
}

void buildConstructionSite(VertexList& out, const Vec3& centre, float halfX, float halfZ, float height,
                           float progress, float r) {
    const AnchoredParts p{out, centre.x, centre.y, centre.z};
    const Vec3 concrete{0.66f, 0.65f, 0.62f};
    const Vec3 timber{0.58f, 0.44f, 0.27f};
    const Vec3 yellow{0.95f, 0.80f, 0.15f};
    const Vec3 orange{0.98f, 0.45f, 0.10f};
    // At least 0.5, so a site with progress 0 already shows a slab.
    const float h = std::max(height * progress, 0.5f);
    const float d = std::max(height / 8.0f, 3.2f);
    const float mx = 0.85f * halfX, mz = -0.85f * halfZ;
    const float top = height + 9.0f + 2.0f * r;
    const float jib = top - 0.9f;
    // The fence is a square around the larger half extent, capped at 3.9 to stay inside the 8-wide
    // cell, whose edge lies 4 from its centre.
    const float f = std::min(std::max(halfX, halfZ) + 0.5f, 3.9f);

    p.box(-halfX, halfX, -0.4f, h, -halfZ, halfZ, concrete);
    for (float x : {-(halfX - 0.3f), halfX - 0.3f}) {
        for (float z : {-(halfZ - 0.3f), halfZ - 0.3f}) {
            p.box(x - 0.08f, x + 0.08f, h, h + 1.1f, z - 0.08f, z + 0.08f, metalGrayColor);
        }
    }
    // Stops 0.6 below the top so that no band runs into the one placed at h - 0.3. With height 40
    // and progress 0.5, h is 20 and d is 5: bands at 5, 10 and 15, then one at 19.7. d is at least
    // 3.2, so the loop ends.
    for (float y = d; y < h - 0.6f; y += d) {
        addSquareFrame(out, centre.x, centre.z, halfX, halfZ, centre.y + y, 0.2f, timber);
    }
    addSquareFrame(out, centre.x, centre.z, halfX, halfZ, centre.y + h - 0.3f, 0.3f, timber);
    for (float x : {-(halfX + 0.5f), halfX + 0.5f}) {
        for (float z : {-(halfZ + 0.5f), halfZ + 0.5f}) {
            p.box(x - 0.1f, x + 0.1f, -0.5f, height, z - 0.1f, z + 0.1f, metalGrayColor);
        }
    }

    // The crane mast: four legs and a cross brace on each face of every 4-high section.
    const float legX[4] = {mx - 0.35f, mx + 0.35f, mx + 0.35f, mx - 0.35f};
    const float legZ[4] = {mz - 0.35f, mz - 0.35f, mz + 0.35f, mz + 0.35f};
    for (int32_t k = 0; k < 4; ++k) {
        p.box(legX[k] - 0.08f, legX[k] + 0.08f, -0.5f, top, legZ[k] - 0.08f, legZ[k] + 0.08f, yellow);
    }
    // Whole sections only: with top = 26 the last one runs from 19.5 to 23.5, and the 2.5 above it
    // stay without a brace.
    for (float yb = -0.5f; yb + 4.0f <= top; yb += 4.0f) {
        for (int32_t k = 1; k <= 4; ++k) {
            const int32_t a = k - 1, b = k % 4;
            addBeam(out, p.at(legX[a], yb, legZ[a]), p.at(legX[b], yb + 4.0f, legZ[b]), yellow);
            addBeam(out, p.at(legX[b], yb, legZ[b]), p.at(legX[a], yb + 4.0f, legZ[a]), yellow);
        }
    }
    p.box(mx - 2.4f, mx + 5.6f, jib, jib + 0.35f, mz - 0.2f, mz + 0.2f, yellow);
    p.box(mx - 2.4f, mx + 5.6f, jib - 1.1f, jib - 0.85f, mz - 0.12f, mz + 0.12f, yellow);
    p.box(mx - 2.2f, mx - 1.2f, jib - 1.4f, jib - 0.1f, mz - 0.4f, mz + 0.4f, {0.25f, 0.25f, 0.27f});
    p.box(mx - 0.6f, mx + 0.6f, top - 2.4f, top - 1.0f, mz - 0.6f, mz + 0.6f, yellow);
    p.box(mx + 3.05f, mx + 3.75f, jib - 0.5f, jib - 0.05f, mz - 0.25f, mz + 0.25f, metalGrayColor);
    // The load hangs 1.5 above the shell, so the cable shortens as h rises. Trolley, cable and
    // load share the centre mx + 3.4 and must move together.
    p.box(mx + 3.37f, mx + 3.43f, h + 2.2f, jib - 0.6f, mz - 0.03f, mz + 0.03f, metalGrayColor);
    p.box(mx + 2.9f, mx + 3.9f, h + 1.5f, h + 2.2f, mz - 0.5f, mz + 0.5f, {0.62f, 0.46f, 0.30f});
    p.box(mx - 0.14f, mx + 0.14f, top + 0.1f, top + 0.38f, mz - 0.14f, mz + 0.14f, signalRedColor, Material::plain,
          1.0f);

    const float x0 = centre.x - f, x1 = centre.x + f, z0 = centre.z - f, z1 = centre.z + f;
    addRailingX(out, x0, x1, centre.y, z0, 1.4f, orange);
    addRailingX(out, x0, x1, centre.y, z1, 1.4f, orange);
    addRailingZ(out, x0, centre.y, z0, z1, orange);
    addRailingZ(out, x1, centre.y, z0, z1, orange);
}
