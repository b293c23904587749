// The prop kit: railing post spacing, frustum caps and degenerate normals, beam ribbons, the
// gabled block against the gabled house, facade fins, tanks and the other fixed recipes.
#include "render/props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/building_meshes.h"

namespace {

Vec3 posOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec3 normalOf(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

bool near3(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// Centre x of each box of a list made only of boxes.
std::vector<float> boxCentresX(const VertexList& v) {
    std::vector<float> xs;
    for (size_t i = 0; i + 30 <= v.size(); i += 30) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t k = i; k < i + 30; ++k) {
            lo = std::fmin(lo, v[k].position[0]);
            hi = std::fmax(hi, v[k].position[0]);
        }
        xs.push_back((lo + hi) / 2);
    }
    return xs;
}

TEST(Props, RailingPostsAreAtMostPointNineApartAndAlwaysAtBothEnds) {
    const struct { float span; int posts; } cases[] = {{0.0f, 2}, {0.5f, 2}, {0.9f, 2}, {0.91f, 3}, {1.8f, 3}, {7.32f, 10}};
    for (const auto& c : cases) {
        VertexList v;
        addRailingX(v, 0.0f, c.span, 0.0f, 0.0f, 1.0f, {1, 0, 0});
        ASSERT_EQ(v.size(), 30u * (c.posts + 1)) << c.span;
        const std::vector<float> xs = boxCentresX(v);
        EXPECT_NEAR(xs.front(), 0.0f, 1e-6f);
        EXPECT_NEAR(xs[c.posts - 1], c.span, 1e-5f);
        for (int i = 1; i < c.posts; ++i) EXPECT_LE(xs[i] - xs[i - 1], 0.9f + 1e-5f) << c.span;
        // The top rail spans the whole length at the top.
        const VertexList rail(v.end() - 30, v.end());
        for (const MeshVertex& m : rail) {
            EXPECT_GE(m.position[1], 0.94f - 1e-6f);
            EXPECT_LE(m.position[1], 1.0f);
        }
    }
    VertexList v;
    addRailingX(v, 0.0f, 1.8f, 0.0f, 0.0f, 1.0f, {1, 0, 0});
    EXPECT_NEAR(boxCentresX(v)[1], 0.9f, 1e-6f);

    // Along z at x, always 1.4 high.
    VertexList z;
    addRailingZ(z, 5.0f, 2.0f, 0.0f, 1.8f, {0, 1, 0});
    ASSERT_EQ(z.size(), 4u * 30);
    for (const MeshVertex& m : z) {
        EXPECT_NEAR(m.position[0], 5.0f, 0.05f + 1e-6f);
        EXPECT_LE(m.position[1], 3.4f + 1e-6f);
    }
    EXPECT_NEAR(z[5 * 6 + 2].position[1], 3.4f, 1e-6f);  // first post's top
}

TEST(Props, FrustumCapsNormalsEmissiveAndSides) {
    VertexList cone, capped, flat, none;
    addFrustum(cone, {0, 0, 0}, 1.0f, 2.0f, 0.0f, 6, {1, 1, 1}, Material::roof, 0.5f);
    addFrustum(capped, {0, 0, 0}, 1.0f, 2.0f, 0.5f, 6, {1, 1, 1}, Material::plain, 0.0f);
    addFrustum(flat, {0, 3, 0}, 1.0f, 0.0f, 1.0f, 8, {1, 1, 1}, Material::plain, 0.0f);
    addFrustum(none, {0, 0, 0}, 1.0f, 2.0f, 0.5f, 0, {1, 1, 1}, Material::plain, 0.0f);
    EXPECT_EQ(cone.size(), 36u);
    EXPECT_EQ(capped.size(), 54u);
    EXPECT_TRUE(none.empty());
    for (const MeshVertex& m : cone) {
        EXPECT_EQ(m.data[0], 2.0f);
        EXPECT_EQ(m.data[1], 0.5f);
    }
    for (const MeshVertex& m : flat) EXPECT_TRUE(near3(normalOf(m), {0, 1, 0}));
    // The same geometry as pushFrustum where both apply.
    VertexList reference;
    pushFrustum(reference, {0, 0, 0}, 1.0f, 2.0f, 0.5f, 6, {1, 1, 1}, Material::plain);
    ASSERT_EQ(reference.size(), capped.size());
    EXPECT_EQ(std::memcmp(reference.data(), capped.data(), capped.size() * sizeof(MeshVertex)), 0);
}

TEST(Props, BeamRibbonsCrossAlongTheBar) {
    VertexList v;
    addBeam(v, {0, 0, 0}, {10, 0, 0}, {1, 1, 0});
    ASSERT_EQ(v.size(), 12u);
    EXPECT_TRUE(near3(normalOf(v[0]), {0, 0, -1}));  // ribbon in the x-y plane
    EXPECT_TRUE(near3(normalOf(v[6]), {0, -1, 0}));  // ribbon in the x-z plane
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i].position[2], 0.0f, 1e-6f);
    for (int i = 6; i < 12; ++i) EXPECT_NEAR(v[i].position[1], 0.0f, 1e-6f);
    // Each ribbon is 0.1 wide.
    EXPECT_NEAR(std::fabs(v[0].position[1] - v[5].position[1]), 0.1f, 1e-6f);

    VertexList up;
    addBeam(up, {2, 0, 3}, {2, 5, 3}, {1, 1, 0});
    ASSERT_EQ(up.size(), 12u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(up[i].position[2], 3.0f, 1e-6f);   // x-y plane
    for (int i = 6; i < 12; ++i) EXPECT_NEAR(up[i].position[0], 2.0f, 1e-6f);  // y-z plane
    for (const MeshVertex& m : up) EXPECT_EQ(m.data[0], 7.0f);
}

TEST(Props, GabledBlockIsTheGabledHouseWithLitWalls) {
    const Vec3 lo{0, 0, 0}, hi{4, 3, 2}, wall{0.9f, 0.8f, 0.7f}, roof{0.3f, 0.2f, 0.2f};
    VertexList house, block, lit;
    pushGabledHouse(house, lo, hi, 1.0f, wall, roof);
    addGabledBlock(block, lo, hi, 1.0f, wall, roof, 0.0f);
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(std::memcmp(house.data(), block.data(), house.size() * sizeof(MeshVertex)), 0);
    addGabledBlock(lit, lo, hi, 1.0f, wall, roof, 0.7f);
    for (size_t i = 0; i < lit.size(); ++i) {
        const bool slope = i >= 30 && i < 42;
        EXPECT_EQ(lit[i].data[1], slope ? 0.0f : 0.7f) << i;
        EXPECT_EQ(lit[i].data[0], slope ? 2.0f : 1.0f) << i;
    }
}

TEST(Props, FacadeFinsSitOnEveryFace) {
    VertexList v;
    addFacadeFins(v, -2, 2, -1, 1, 0, 10, 1, {0.5f, 0.5f, 0.5f});
    ASSERT_EQ(v.size(), 4u * 30);
    const std::vector<float> xs = boxCentresX(v);
    EXPECT_NEAR(xs[0], 0.0f, 1e-6f);   // middle of the +z face
    EXPECT_NEAR(xs[1], 0.0f, 1e-6f);   // middle of the -z face
    EXPECT_NEAR(xs[2], -2.07f, 1e-6f); // on the -x face
    EXPECT_NEAR(xs[3], 2.07f, 1e-6f);  // on the +x face
    VertexList three, zero;
    addFacadeFins(three, -2, 2, -1, 1, 0, 10, 3, {0.5f, 0.5f, 0.5f});
    addFacadeFins(zero, -2, 2, -1, 1, 0, 10, 0, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(three.size(), 12u * 30);
    EXPECT_TRUE(zero.empty());
}

TEST(Props, FixedRecipesHaveTheirPartsAndColours) {
    initBuildingPalettes();
    struct Case {
        const char* name;
        VertexList v;
        size_t count;
        Vec3 firstColor;
    };
    std::vector<Case> cases(8);
    cases[0] = {"flat", {}, 6, {0.1f, 0.2f, 0.3f}};
    addFlatRect(cases[0].v, 0, 1, 0, 2, 0.5f, {0.1f, 0.2f, 0.3f}, Material::terrain);
    cases[1] = {"flag", {}, 12, {0.85f, 0.20f, 0.20f}};
    addFlag(cases[1].v, 1, 10, 2);
    cases[2] = {"bench", {}, 120, {0.55f, 0.38f, 0.22f}};
    addBench(cases[2].v, 0, 0, 0);
    cases[3] = {"fence", {}, 120, {0.3f, 0.3f, 0.3f}};
    addFenceRing(cases[3].v, 0, 4, 0, 4, 0, 1, {0.3f, 0.3f, 0.3f});
    cases[4] = {"unit", {}, 36, {0.74f, 0.75f, 0.77f}};
    addRooftopUnit(cases[4].v, 0, 0, 0, 2, 1, 1);
    cases[5] = {"lamp", {}, 60, {0.22f, 0.22f, 0.24f}};
    addStreetLamp(cases[5].v, 0, 0, 0);
    cases[6] = {"roofTank", {}, 150, {0.56f, 0.42f, 0.28f}};
    addRoofTank(cases[6].v, 0, 0, 0, 1, 2);
    cases[7] = {"storageTank", {}, 384, {0.8f, 0.8f, 0.8f}};
    addStorageTank(cases[7].v, 0, 0, 0, 1, 5, {0.8f, 0.8f, 0.8f});
    for (const Case& c : cases) {
        ASSERT_EQ(c.v.size(), c.count) << c.name;
        EXPECT_TRUE(near3({c.v[0].color[0], c.v[0].color[1], c.v[0].color[2]}, c.firstColor)) << c.name;
    }
    // Flag: 3 long toward +x and 2 high below the hoist point, white band after the cloth.
    const VertexList& flag = cases[1].v;
    EXPECT_TRUE(near3(posOf(flag[0]), {1, 8, 2}));
    EXPECT_TRUE(near3(posOf(flag[2]), {4, 10, 2}));
    EXPECT_TRUE(near3({flag[6].color[0], flag[6].color[1], flag[6].color[2]}, {0.95f, 0.95f, 0.95f}));
    // Bench legs are metal grey.
    EXPECT_TRUE(near3({cases[2].v[60].color[0], cases[2].v[60].color[1], cases[2].v[60].color[2]}, metalGrayColor));
    // The lamp head glows.
    EXPECT_EQ(cases[5].v[30].data[1], 1.0f);
    EXPECT_NEAR(cases[5].v[30 + 12].position[1], 3.25f, 1e-6f);  // top face
    // The grille sits just in front of the casing's +z face.
    EXPECT_NEAR(cases[4].v[30].position[2], 0.51f, 1e-6f);
    // The roof tank's cap is roof material, 0.6 r high above the barrel.
    EXPECT_EQ(cases[6].v[90].data[0], 2.0f);
    float top = 0;
    for (const MeshVertex& m : cases[6].v) top = std::fmax(top, m.position[1]);
    EXPECT_NEAR(top, 2.6f, 1e-6f);
    // Balcony: slab toward +z, railing of balcony rail colour on its outer edge.
    VertexList balcony;
    addBalcony(balcony, 0, 1.8f, 3, 6, 1, {0.5f, 0.5f, 0.5f});
    ASSERT_EQ(balcony.size(), 30u + 4 * 30);
    EXPECT_NEAR(balcony[30].position[2], 3.9f, 1e-6f);
    EXPECT_NEAR(balcony[30].color[0], 0.20f, 1e-6f);
    // Square frame: widened by 0.5 on every side.
    VertexList frame;
    addSquareFrame(frame, 10, 20, 2, 3, 1, 0.2f, {0.5f, 0.5f, 0.5f});
    ASSERT_EQ(frame.size(), 120u);
    float lo = 1e9f, hi = -1e9f;
    for (const MeshVertex& m : frame) {
        lo = std::fmin(lo, m.position[2]);
        hi = std::fmax(hi, m.position[2]);
        EXPECT_GE(m.position[1], 1.0f);
        EXPECT_LE(m.position[1], 1.2f + 1e-6f);
    }
    EXPECT_NEAR(lo, 16.5f, 1e-5f);
    EXPECT_NEAR(hi, 23.5f, 1e-5f);
}

}  // namespace
