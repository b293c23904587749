#include "render/mesh_primitives.h"

#include <gtest/gtest.h>

#include <cmath>

#include "city/city.h"

namespace {

Vec3 pos(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec3 nrm(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MeshPrimitives, QuadCornerOrderUvAndData) {
    VertexList list;
    const Vec3 p[4] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}};
    pushQuad(list, p[0], p[1], p[2], p[3], {0, 1, 0}, {0.1f, 0.2f, 0.3f}, 0.75f, Material::glass);
    ASSERT_EQ(list.size(), 6u);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        expectVec(pos(list[i]), p[order[i]], 0.0f);
        EXPECT_EQ(list[i].uv[0], uv[i][0]);
        EXPECT_EQ(list[i].uv[1], uv[i][1]);
        EXPECT_EQ(list[i].data[0], 5.0f);
        EXPECT_EQ(list[i].data[1], 0.75f);
        EXPECT_EQ(list[i].data[2], 0.0f);
        EXPECT_EQ(list[i].color[2], 0.3f);
    }
    // Appending never touches what is already there.
    pushTriangle(list, {9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {1, 0, 0}, {1, 1, 1}, 0.0f, Material::plain);
    ASSERT_EQ(list.size(), 9u);
    expectVec(pos(list[5]), p[3], 0.0f);
    EXPECT_EQ(list[8].uv[0], 1.0f);
    EXPECT_EQ(list[8].uv[1], 1.0f);
    EXPECT_EQ(list[8].data[0], 7.0f);
}

TEST(MeshPrimitives, BoxHasFiveFacesInOrderAndNoBottom) {
    VertexList list;
    pushBox(list, {0, 0, 0}, {1, 2, 3}, {1, 1, 1}, Material::wall, 0.5f);
    ASSERT_EQ(list.size(), 30u);
    const Vec3 normals[5] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vec3 firstCorner[5] = {{1, 0, 0}, {0, 0, 3}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}};
    for (int f = 0; f < 5; ++f) {
        expectVec(nrm(list[6 * f]), normals[f], 0.0f);
        expectVec(pos(list[6 * f]), firstCorner[f], 0.0f);
    }
    for (const MeshVertex& v : list) {
        EXPECT_FALSE(v.normal[1] < -0.5f);
        EXPECT_EQ(v.data[0], 1.0f);  // material before emissive in the argument list
        EXPECT_EQ(v.data[1], 0.5f);
    }
}

TEST(MeshPrimitives, FrustumCountsNormalsAndCap) {
    struct Case { int sides; float top; size_t count; } cases[] = {
        {6, 0.0f, 36}, {6, 0.5f, 54}, {0, 1.0f, 0}, {-3, 1.0f, 0}, {1, 0.0f, 6},
    };
    for (const Case& c : cases) {
        VertexList list;
        pushFrustum(list, {10, 0, 10}, 1.0f, 2.0f, c.top, c.sides, {1, 1, 1}, Material::plain);
        EXPECT_EQ(list.size(), c.count) << c.sides << " sides, top " << c.top;
    }
    // Cylinder: side normals are horizontal unit vectors pointing away from the axis; the first
    // side runs from angle 0 (+x) toward +z.
    VertexList list;
    pushFrustum(list, {0, 0, 0}, 1.0f, 2.0f, 1.0f, 4, {1, 1, 1}, Material::plain);
    ASSERT_EQ(list.size(), 4u * 9u);
    expectVec(pos(list[0]), {1, 0, 0});
    expectVec(pos(list[1]), {0, 0, 1});
    const float r = std::sqrt(0.5f);
    expectVec(nrm(list[0]), {r, 0, r});
    // Cap triangle: centre of the top, then top(a0), top(a1), normal up.
    expectVec(pos(list[6]), {0, 2, 0});
    expectVec(nrm(list[6]), {0, 1, 0}, 0.0f);
    EXPECT_EQ(list[6].data[1], 0.0f);
}

TEST(MeshPrimitives, GabledHouseRoofAndGables) {
    VertexList list;
    pushGabledHouse(list, {0, 0, 0}, {4, 3, 2}, 1.0f, {0.9f, 0.9f, 0.9f}, {0.5f, 0.2f, 0.1f});
    ASSERT_EQ(list.size(), 30u + 12u + 6u);
    const float r = std::sqrt(0.5f);
    expectVec(nrm(list[30]), {0, r, -r});
    expectVec(nrm(list[36]), {0, r, r});
    EXPECT_EQ(list[30].data[0], 2.0f);
    EXPECT_EQ(list[30].color[0], 0.5f);
    expectVec(pos(list[32]), {4, 4, 1});  // ridge at y1 + roof height over the middle
    expectVec(nrm(list[42]), {-1, 0, 0}, 0.0f);
    expectVec(nrm(list[45]), {1, 0, 0}, 0.0f);
    EXPECT_EQ(list[42].data[0], 1.0f);
    expectVec(pos(list[44]), {0, 4, 1});
    // A box of zero depth still gives finite roof normals.
    VertexList flat;
    pushGabledHouse(flat, {0, 0, 0}, {4, 3, 0}, 1.0f, {1, 1, 1}, {1, 1, 1});
    for (const MeshVertex& v : flat) EXPECT_TRUE(std::isfinite(v.normal[2]));
}

TEST(MeshPrimitives, TerrainNormalCentralInsideOneSidedAtBorders) {
    City city;  // flat: every corner at 0
    expectVec(terrainNormalAt(city, 48, 48), {0, 1, 0}, 0.0f);
    // A ramp along x: height = 2 * column, so the slope is 0.25 per unit everywhere.
    for (int r = 0; r < kCornersPerSide; ++r)
        for (int c = 0; c < kCornersPerSide; ++c) city.heights[cornerIndex(c, r)] = 2.0f * c;
    const float len = std::sqrt(0.25f * 0.25f + 1.0f);
    for (int c : {0, 1, 50, 95, 96}) expectVec(terrainNormalAt(city, c, 10), {-0.25f / len, 1.0f / len, 0});
    // A single raised corner: the border normal uses only H(1) - H(0) over 8 units.
    City bump;
    bump.heights[cornerIndex(1, 5)] = 8.0f;
    const float l1 = std::sqrt(2.0f);
    expectVec(terrainNormalAt(bump, 0, 5), {-1.0f / l1, 1.0f / l1, 0});
    bump.heights[cornerIndex(95, 7)] = 8.0f;
    expectVec(terrainNormalAt(bump, 96, 7), {1.0f / l1, 1.0f / l1, 0});
    // Inside, the difference spans two cells (16 units).
    const float l2 = std::sqrt(1.25f);
    expectVec(terrainNormalAt(bump, 2, 5), {0.5f / l2, 1.0f / l2, 0});
}

}  // namespace
