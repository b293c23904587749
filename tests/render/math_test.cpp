/*
 * Checks the vector helpers and the 4x4 matrix builders, products and inverses against
 * hand-computed values. Matrices are compared element by element, or by sending points through
 * them and reading where they land. The inverse test combines the pieces: it builds a whole camera
 * matrix, inverts it and follows the screen centre back into the world.
 */
#include "render/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tolerance of zero demands equal elements, which the identity results below rely on.
void expectNear(const Mat4& a, const Mat4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// The angle terms form a unit vector, so the eye sits exactly d = 190 from the target. The
// projection is the left factor because the view must act on a point first.
Mat4 cameraViewProj() {
    Mat4 proj = Mat4::perspective(0.8f, 16.0f / 9.0f, 2.0f, 4000.0f);
    Vec3 target{384.0f, 12.0f, 384.0f};
    float d = 190.0f, pitch = 0.95f, yaw = 0.8f;
    Vec3 eye = target + d * Vec3{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    return Mat4::multiply(proj, Mat4::lookAt(eye, target, {0, 1, 0}));
}

TEST(Math, NormalizeRules) {
    // Zero or nearly zero input, such as length 1e-9, gives straight up instead of a division by
    // almost nothing.
    struct Case { Vec3 in, out; } cases[] = {
        {{0, 0, 0}, {0, 1, 0}},
        {{1e-9f, 0, 0}, {0, 1, 0}},
        {{0, 0, 2}, {0, 0, 1}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        Vec3 r = normalize(c.in);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
    }
    Vec3 c = cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(dot({1, 2, 3}, {4, 5, 6}), 32.0f);
}

TEST(Math, PerspectiveElementsOfTheGameCamera) {
    Mat4 p = Mat4::perspective(0.8f, 2.0f, 2.0f, 4000.0f);
    // 1 / tan(0.8 / 2) = 2.3652; the x scale is that divided by the aspect ratio of 2.
    EXPECT_NEAR(p.at(1, 1), 2.3652222f, 1e-6f);
    EXPECT_NEAR(p.at(0, 0), 2.3652222f / 2.0f, 1e-6f);
    // Depth terms for near 2 and far 4000: -4002 / 3998 and -16000 / 3998.
    EXPECT_NEAR(p.at(2, 2), -1.0010005f, 1e-6f);
    EXPECT_NEAR(p.at(2, 3), -4.0020008f, 1e-5f);
    EXPECT_EQ(p.at(3, 2), -1.0f);
    EXPECT_EQ(p.at(3, 3), 0.0f);
    // Column-major layout: (3,2) lives at index 11, (2,3) at 14.
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_EQ(p.m[14], p.at(2, 3));
    // Near plane maps to depth -1, far plane to +1.
    EXPECT_NEAR(Mat4::transformPoint(p, {0, 0, -2}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(Mat4::transformPoint(p, {0, 0, -4000}).z, 1.0f, 1e-4f);
}

TEST(Math, SunOrthographic) {
    Mat4 o = Mat4::orthographic(-260, 260, -260, 260, 1, 1400);
    EXPECT_FLOAT_EQ(o.at(0, 0), 1.0f / 260.0f);
    // Depth runs from 1 to 1400, so the scale is -2 / 1399 and the offset -1401 / 1399.
    EXPECT_NEAR(o.at(2, 2), -0.0014296f, 1e-7f);
    EXPECT_NEAR(o.at(2, 3), -1.0014296f, 1e-6f);
    Vec3 corner = Mat4::transformPoint(o, {260, 260, -1});
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_NEAR(corner.z, -1.0f, 1e-6f);
    EXPECT_NEAR(Mat4::transformPoint(o, {0, 0, -1400}).z, 1.0f, 1e-6f);
}

TEST(Math, LookAtAlongZIsATranslation) {
    Mat4 v = Mat4::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    Mat4 t;
    // The eye at z = 10 becomes the origin, so the world shifts by -10.
    t.at(2, 3) = -10.0f;
    expectNear(v, t, 1e-6f);
}

TEST(Math, ProductOrderMatters) {
    Mat4 translate;
    translate.at(0, 3) = 5.0f;
    Mat4 scale;
    scale.at(0, 0) = 2.0f;
    // translate x scale: scale first, then move: 1 -> 2 -> 7.
    EXPECT_FLOAT_EQ(Mat4::transformPoint(Mat4::multiply(translate, scale), {1, 0, 0}).x, 7.0f);
    // scale x translate: move first, then scale: 1 -> 6 -> 12.
    EXPECT_FLOAT_EQ(Mat4::transformPoint(Mat4::multiply(scale, translate), {1, 0, 0}).x, 12.0f);
}

TEST(Math, InverseOfCameraGivesIdentityAndUnprojects) {
    expectNear(Mat4::identity().inverse(), Mat4::identity(), 0.0f);
    Mat4 vp = cameraViewProj();
    Mat4 inv = vp.inverse();
    expectNear(Mat4::multiply(vp, inv), Mat4::identity(), 2e-4f);
    // The screen centre on the far-ish plane lies on the ray from the eye through the target.
    Vec3 nearP = Mat4::transformPoint(inv, {0, 0, -1});
    Vec3 farP = Mat4::transformPoint(inv, {0, 0, 1});
    // Two unit vectors have a dot product of 1 only when they point the same way.
    Vec3 dir = normalize(farP - nearP);
    Vec3 toTarget = normalize(Vec3{384, 12, 384} - nearP);
    EXPECT_NEAR(dot(dir, toTarget), 1.0f, 1e-5f);
}

TEST(Math, SingularMatricesInvertToIdentity) {
    Mat4 zeroRow;
    zeroRow.at(2, 0) = zeroRow.at(2, 1) = zeroRow.at(2, 2) = zeroRow.at(2, 3) = 0.0f;
    Mat4 tiny;
    // Invertible on paper, but a determinant this small counts as singular.
    tiny.at(0, 0) = tiny.at(1, 1) = tiny.at(2, 2) = 1e-5f;  // det 1e-15
    Mat4 zero = Mat4::zero();
    for (const Mat4& m : {zeroRow, tiny, zero}) {
        Mat4 r = m.inverse();
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(r.m[i]));
        expectNear(r, Mat4::identity(), 0.0f);
    }
}

}  // namespace
