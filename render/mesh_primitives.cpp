/*
 * Builds meshes as plain lists of triangles, three vertices each and without indices, appended to
 * the caller's list. Larger shapes are put together from smaller ones: boxes from quads, frustums
 * from quads and triangles, and a gabled house from a box with a roof on top. Frustums take their
 * angles from a cache of sines and cosines kept between calls. The bounds of a finished list can
 * be handed to the box tests of the views, and terrain normals are worked out from the city's
 * corner heights.
 */
#include "render/mesh_primitives.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "city/city.h"

namespace {

MeshVertex makeVertex(const Vec3& p, const Vec3& n, const Vec3& c, float emissive, Material material, float u,
                      float v) {
    MeshVertex out;
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.normal[0] = n.x;
    out.normal[1] = n.y;
    out.normal[2] = n.z;
    out.color[0] = c.x;
    out.color[1] = c.y;
    out.color[2] = c.z;
    // Vertex data is all floats, so the material travels as its enum number converted to a float.
    out.data[0] = static_cast<float>(static_cast<int32_t>(material));
    out.data[1] = emissive;
    out.data[2] = 0.0f;
    out.uv[0] = u;
    out.uv[1] = v;
    return out;
}

}  // namespace

// An empty list gives an empty box, which the clip volume tests report as not visible.
Bounds vertexBounds(const VertexList& list) {
    Bounds b;
    for (const MeshVertex& v : list) b.include({v.position[0], v.position[1], v.position[2]});
    return b;
}

void pushVertex(VertexList& list, const MeshVertex& vertex) { list.push_back(vertex); }

void pushTerrainVertex(VertexList& list, const Vec3& position, const Vec3& normal, const Vec3& color, float emissive,
                       Material material, float u, float v) {
    list.push_back(makeVertex(position, normal, color, emissive, material, u, v));
}

// The normal is taken as given and not derived from the corners, so the caller has to supply one
// of unit length that fits them.
void pushTriangle(VertexList& list, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& normal,
                  const Vec3& color, float emissive, Material material) {
    list.push_back(makeVertex(p0, normal, color, emissive, material, 0.0f, 0.0f));
    list.push_back(makeVertex(p1, normal, color, emissive, material, 1.0f, 0.0f));
    list.push_back(makeVertex(p2, normal, color, emissive, material, 1.0f, 1.0f));
}

// The corners must run around the edge in order, because the quad is split along p0 to p2 into the
// triangles p0 p1 p2 and p0 p2 p3. Texture coordinates run from (0, 0) at p0 to (1, 1) at p2.
void pushQuad(VertexList& list, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& normal,
              const Vec3& color, float emissive, Material material) {
    // Written in place: quads are the bulk of every mesh.
    const size_t n = list.size();
    list.resize(n + 6);
    // Taken after the resize, which may move the whole list to new memory.
    MeshVertex* q = list.data() + n;
    q[0] = makeVertex(p0, normal, color, emissive, material, 0.0f, 0.0f);
    q[1] = makeVertex(p1, normal, color, emissive, material, 1.0f, 0.0f);
    q[2] = makeVertex(p2, normal, color, emissive, material, 1.0f, 1.0f);
    q[3] = q[0];
    q[4] = q[2];
    q[5] = makeVertex(p3, normal, color, emissive, material, 0.0f, 1.0f);
}

// Pushes five faces, 30 vertices. There is no face at y0, so the box is open from below. minCorner
// must hold the smaller value on each axis, as the normals are fixed.
void pushBox(VertexList& list, const Vec3& minCorner, const Vec3& maxCorner, const Vec3& color, Material material,
             float emissive) {
    const float x0 = minCorner.x, y0 = minCorner.y, z0 = minCorner.z;
    const float x1 = maxCorner.x, y1 = maxCorner.y, z1 = maxCorner.z;
    pushQuad(list, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, color, emissive, material);
    pushQuad(list, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {-1, 0, 0}, color, emissive, material);
    pushQuad(list, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, color, emissive, material);
    pushQuad(list, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, color, emissive, material);
    pushQuad(list, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, color, emissive, material);
}

// Returns the directions of the corners and side middles of a regular ring, computing them on
// first use. Counts from 0 to 32 have a slot each; larger ones share a single slot, so a ring
// fetched for 40 sides is overwritten by a call for 48. Use the reference before asking for
// another ring.
const FrustumRing& frustumRing(int32_t sides) {
    constexpr int32_t kCached = 33;
    static FrustumRing cache[kCached];
    static FrustumRing uncached;
    FrustumRing& ring = sides >= 0 && sides < kCached ? cache[sides] : uncached;
    // A filled ring has at least one end entry, even with 0 sides, so an empty list marks a slot
    // not yet computed.
    if (ring.sides == sides && !ring.endCos.empty()) return ring;
    const float n = static_cast<float>(sides);
    const float twoPi = 6.2831855f;
    ring.sides = sides;
    // Entry 0 keeps these values, cosine 1 and sine 0, for angle 0; the loop fills the entries
    // from 1 on. There is one more end than there are sides.
    ring.endCos.assign(sides + 1, 1.0f);
    ring.endSin.assign(sides + 1, 0.0f);
    ring.midCos.assign(sides, 0.0f);
    ring.midSin.assign(sides, 0.0f);
    float a0 = 0.0f;
    for (int32_t i = 0; i < sides; ++i) {
        const float a1 = twoPi * static_cast<float>(i + 1) / n;
        // The middle of the side serves for its normal: with 4 sides the first runs from 0 to 90
        // degrees and faces 45.
        const float mid = (a0 + a1) / 2.0f;
        ring.endCos[i + 1] = std::cos(a1);
        ring.endSin[i + 1] = std::sin(a1);
        ring.midCos[i] = std::cos(mid);
        ring.midSin[i] = std::sin(mid);
        a0 = a1;
    }
    return ring;
}

// Draws a cylinder, cone or truncated cone standing on base, without a bottom face. Eight sides
// give 48 vertices for the walls and 24 more for the top.
void pushFrustum(VertexList& list, const Vec3& base, float bottomRadius, float height, float topRadius, int32_t sides,
                 const Vec3& color, Material material) {
    if (sides <= 0) return;
    const FrustumRing& ring = frustumRing(sides);
    for (int32_t i = 0; i < sides; ++i) {
        // Neighbouring sides read the same ring entry for their shared edge, so their corners
        // match exactly and leave no gap.
        const float c0 = ring.endCos[i], s0 = ring.endSin[i];
        const float c1 = ring.endCos[i + 1], s1 = ring.endSin[i + 1];
        const float cm = ring.midCos[i], sm = ring.midSin[i];
        const Vec3 b0{base.x + bottomRadius * c0, base.y, base.z + bottomRadius * s0};
        const Vec3 b1{base.x + bottomRadius * c1, base.y, base.z + bottomRadius * s1};
        const Vec3 t0{base.x + topRadius * c0, base.y + height, base.z + topRadius * s0};
        const Vec3 t1{base.x + topRadius * c1, base.y + height, base.z + topRadius * s1};
        // Perpendicular to the slanted side: a cylinder gets a y of 0, while a cone of radius 2
        // and height 2 has equal outward and upward parts and so tilts up by 45 degrees.
        Vec3 normal{height * cm, bottomRadius - topRadius, height * sm};
        const float len = length(normal);
        normal = {normal.x / len, normal.y / len, normal.z / len};
        pushQuad(list, b0, b1, t1, t0, normal, color, 0.0f, material);
        // A pointed top has no area to close. Otherwise each side adds its own wedge of the top
        // face.
        if (topRadius > 0.0f) {
            pushTriangle(list, {base.x, base.y + height, base.z}, t0, t1, {0, 1, 0}, color, 0.0f, material);
        }
    }
}

// The ridge runs along x, halfway between z0 and z1, and roofHeight is measured from the top of
// the walls.
void pushGabledHouse(VertexList& list, const Vec3& minCorner, const Vec3& maxCorner, float roofHeight,
                     const Vec3& wallColor, const Vec3& roofColor) {
    pushBox(list, minCorner, maxCorner, wallColor, Material::wall, 0.0f);
    const float x0 = minCorner.x, z0 = minCorner.z;
    const float x1 = maxCorner.x, y1 = maxCorner.y, z1 = maxCorner.z;
    float half = (z1 - z0) / 2.0f;
    const float zm = (z0 + z1) / 2.0f;
    const float ridge = y1 + roofHeight;
    // Keeps the slope finite for a house without depth. Only the roof normals use this value; the
    // corners keep their true positions.
    if (half < 0.001f) half = 0.001f;
    // The slope and its length give unit normals: a half depth of 3 and a roof height of 4 make s
    // = 4/3 and l = 5/3, so the normals are (0, 0.6, -0.8) and (0, 0.6, 0.8).
    const float s = roofHeight / half;
    const float l = std::sqrt(s * s + 1.0f);
    pushQuad(list, {x0, y1, z0}, {x1, y1, z0}, {x1, ridge, zm}, {x0, ridge, zm}, {0, 1 / l, -s / l}, roofColor, 0.0f,
             Material::roof);
    pushQuad(list, {x0, ridge, zm}, {x1, ridge, zm}, {x1, y1, z1}, {x0, y1, z1}, {0, 1 / l, s / l}, roofColor, 0.0f,
             Material::roof);
    // The two gable triangles continue the end walls up to the ridge, in the wall's colour and
    // material.
    pushTriangle(list, {x0, y1, z0}, {x0, y1, z1}, {x0, ridge, zm}, {-1, 0, 0}, wallColor, 0.0f, Material::wall);
    pushTriangle(list, {x1, y1, z1}, {x1, y1, z0}, {x1, ridge, zm}, {1, 0, 0}, wallColor, 0.0f, Material::wall);
}

// Takes the slope along each axis from the corners on either side of (i, j), which are 8 units
// apart per step.
Vec3 terrainNormalAt(const City& city, int32_t i, int32_t j) {
    // At the map's edge the missing neighbour is replaced by the corner itself, and the divisor
    // shrinks with it: 16 units inside the map, 8 on the border.
    const int32_t xl = std::max(i - 1, 0), xr = std::min(i + 1, kMapSize);
    const int32_t zl = std::max(j - 1, 0), zr = std::min(j + 1, kMapSize);
    const float* h = city.heights.data();
    const float dx = (h[cornerIndex(xr, j)] - h[cornerIndex(xl, j)]) / (static_cast<float>(xr - xl) * 8.0f);
    const float dz = (h[cornerIndex(i, zr)] - h[cornerIndex(i, zl)]) / (static_cast<float>(zr - zl) * 8.0f);
    const float len = std::sqrt(dx * dx + 1.0f + dz * dz);
    // The normal leans away from the rise: a climb of 16 over 16 units along x gives dx = 1 and
    // about (-0.71, 0.71, 0). Level ground gives straight up.
    return {-dx / len, 1.0f / len, -dz / len};
}
