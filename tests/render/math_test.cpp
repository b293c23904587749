/*
 * Checks the vector, matrix and box-culling maths of the renderer against values worked out by
 * hand. The helpers at the top build one fixed perspective camera, and the culling tests place
 * boxes relative to that camera's eye, view direction and side. Matrices are checked first element
 * by element and then by the points they transform, so a slip in layout or product order shows up
 * as well as a wrong number. The tests share no mutable state and can run in any order.
 */
#include "render/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance is absolute and applies to each element, so 0.0f demands equal values. The index
// printed on failure is column-major: element 11 is row 3, column 2.
void expectNear(const Mat4& a, const Mat4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// A game-like camera over the map's centre: its target, eye, the ways it looks and its side.
struct TestCamera {
    Vec3 target{384.0f, 12.0f, 384.0f};
    Vec3 eye, forward, side;
    TestCamera() {
        const float d = 190.0f, pitch = 0.95f, yaw = 0.8f;
        // The bracketed vector has unit length, because cos²(pitch) times (sin²(yaw) + cos²(yaw))
        // plus sin²(pitch) is 1. The eye therefore sits 190 units from the target, at a height of
        // about 12 + 190 * 0.813 = 166.5.
        eye = target + d * Vec3{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
        forward = normalize(target - eye);
        // Being perpendicular to world up, this stays horizontal and points to the right of the
        // screen. It needs a camera that does not look straight down, where the cross product
        // would vanish.
        side = normalize(cross(forward, {0, 1, 0}));
    }
};

Mat4 cameraViewProj() {
    const TestCamera c;
    Mat4 proj = Mat4::perspective(0.8f, 16.0f / 9.0f, 2.0f, 4000.0f);
    // The view matrix stands on the right, so it acts on a point before the projection does.
    return Mat4::multiply(proj, Mat4::lookAt(c.eye, c.target, {0, 1, 0}));
}

TEST(Math, NormalizeRules) {
    // A vector too short to have a usable direction becomes straight up, and 1e-9 shows that this
    // covers more than exact zero.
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
    // The scale is 1 / tan(0.4) = 2.36522, halved in x by the aspect of 2. The depth terms are
    // 4002 / -3998 = -1.0010005 and 2 * 2 * 4000 / -3998 = -4.0020008.
    Mat4 p = Mat4::perspective(0.8f, 2.0f, 2.0f, 4000.0f);
    EXPECT_NEAR(p.at(1, 1), 2.3652222f, 1e-6f);
    EXPECT_NEAR(p.at(0, 0), 2.3652222f / 2.0f, 1e-6f);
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
    // Depth scales by -2 / 1399 and shifts by -1401 / 1399, so z = -1 gives 0.0014296 - 1.0014296
    // = -1.
    Mat4 o = Mat4::orthographic(-260, 260, -260, 260, 1, 1400);
    EXPECT_FLOAT_EQ(o.at(0, 0), 1.0f / 260.0f);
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
    // A default Mat4 is the identity, so only the element that differs has to be set.
    Mat4 t;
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
    // The tolerance leaves room for float rounding in both the inversion and the product.
    expectNear(Mat4::multiply(vp, inv), Mat4::identity(), 2e-4f);
    // The screen centre on the far-ish plane lies on the ray from the eye through the target.
    Vec3 nearP = Mat4::transformPoint(inv, {0, 0, -1});
    Vec3 farP = Mat4::transformPoint(inv, {0, 0, 1});
    Vec3 dir = normalize(farP - nearP);
    // Repeats the target of TestCamera as a literal, so the two must change together.
    Vec3 toTarget = normalize(Vec3{384, 12, 384} - nearP);
    EXPECT_NEAR(dot(dir, toTarget), 1.0f, 1e-5f);
}

Bounds boxAround(Vec3 c, Vec3 half) {
    Bounds b;
    b.include(c - half);
    b.include(c + half);
    return b;
}

// A box is rejected only when one single plane has all eight corners on its outer side. The test
// is therefore conservative: it may keep a box that is not visible.
TEST(Math, BoxesMeetTheClipVolumeUnlessOnePlaneHoldsAllTheirCorners) {
    const Mat4 camera = cameraViewProj();
    const TestCamera c0;
    const Vec3 target = c0.target, eye = c0.eye, forward = c0.forward, side = c0.side;
    // The sun at noon over the target: its light box spans 260 units either way along world x.
    const Vec3 sun = normalize({0.0f, 0.944f, 0.330f});
    const Mat4 light = Mat4::multiply(Mat4::orthographic(-260, 260, -260, 260, 1, 1400),
                                      Mat4::lookAt(target + 500.0f * sun, target, {0, 1, 0}));
    const Vec3 small{4, 4, 4};
    // At the target's distance half the view's width is 190 * tan(0.4) * 16 / 9, about 143, so 130
    // to the side is inside and 400 is outside. The light's edge is at 260, which a box spanning
    // 256 to 264 crosses and one spanning 271 to 279 misses. The slab is read back by its index
    // below, so its row must stay seventh.
    struct Case {
        const char* name;
        const Mat4* viewProj;
        Bounds box;
        bool meets;
    } cases[] = {
        {"around the target", &camera, boxAround(target, small), true},
        {"around the eye, reaching past the near plane", &camera, boxAround(eye, {10, 10, 10}), true},
        {"behind the eye", &camera, boxAround(eye - 60.0f * forward, small), false},
        {"beyond the far plane", &camera, boxAround(eye + 4100.0f * forward, small), false},
        {"just inside the right edge", &camera, boxAround(target + 130.0f * side, small), true},
        {"beyond the right edge", &camera, boxAround(target + 400.0f * side, small), false},
        {"a ground slab, every corner outside on different sides", &camera,
         boxAround(target, {1000, 1, 1000}), true},
        {"empty", &camera, Bounds{}, false},
        {"inside the light box", &light, boxAround(target, {250, 4, 250}), true},
        {"across the light box's edge", &light, boxAround(target + Vec3{260, 0, 0}, small), true},
        {"beside the light box", &light, boxAround(target + Vec3{275, 0, 0}, small), false},
    };
    for (const Case& c : cases) EXPECT_EQ(boxMeetsClipVolume(*c.viewProj, c.box), c.meets) << c.name;

    // The ground slab's corners are all off the screen, each outside some plane, no plane all.
    const Bounds slab = cases[6].box;
    // The bits of the counter pick max or min for x, y and z: corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) ? slab.max.x : slab.min.x, (corner & 2) ? slab.max.y : slab.min.y,
                     (corner & 4) ? slab.max.z : slab.min.z};
        EXPECT_FALSE(boxMeetsClipVolume(camera, boxAround(p, {0, 0, 0}))) << corner;
    }
    // Emptiness means that nothing was included, not zero size: a box around a single point is not
    // empty.
    EXPECT_TRUE(Bounds{}.empty());
    EXPECT_FALSE(boxAround(target, {0, 0, 0}).empty());
}

// A box moved along a sweep meets the view when any point on its way does: a caster beyond the
// view's edge whose shadow runs into the view, but not one whose shadow runs away from it.
TEST(Math, ASweptBoxMeetsTheClipVolumeWhereverItsWayDoes) {
    const Mat4 camera = cameraViewProj();
    const TestCamera c0;
    const Vec3 target = c0.target, side = c0.side;
    const Bounds outside = boxAround(target + 400.0f * side, {4, 4, 4});
    // The sweep cases only mean something if the box starts outside the view, so the test stops
    // here otherwise.
    ASSERT_FALSE(boxMeetsClipVolume(camera, outside));
    // The box starts 400 to the side, with the view's edge near 143. A sweep of -330 ends at 70,
    // inside, and -100 ends at 300, still outside. The sweep of -800 ends at -400, beyond the
    // opposite edge, so checking just the two end positions would miss it.
    struct Case {
        const char* name;
        Vec3 sweep;
        bool meets;
    } cases[] = {
        {"no sweep", {0, 0, 0}, false},
        {"across the view to the far side", -800.0f * side, true},
        {"ending inside the view", -330.0f * side, true},
        {"stopping short of the view's edge", -100.0f * side, false},
        {"away from the view", 300.0f * side, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sweptBoxMeetsClipVolume(camera, outside, c.sweep), c.meets) << c.name;
    EXPECT_FALSE(sweptBoxMeetsClipVolume(camera, Bounds{}, -800.0f * side));
    // Starting inside is enough, even though this sweep ends outside.
    EXPECT_TRUE(sweptBoxMeetsClipVolume(camera, boxAround(target, {4, 4, 4}), 300.0f * side));
}

TEST(Math, SingularMatricesInvertToIdentity) {
    Mat4 zeroRow;
    zeroRow.at(2, 0) = zeroRow.at(2, 1) = zeroRow.at(2, 2) = zeroRow.at(2, 3) = 0.0f;
    Mat4 tiny;
    // This determinant is not zero, so the inverse has to reject small values too and not just
    // compare with 0.
    tiny.at(0, 0) = tiny.at(1, 1) = tiny.at(2, 2) = 1e-5f;  // det 1e-15
    Mat4 zero = Mat4::zero();
    for (const Mat4& m : {zeroRow, tiny, zero}) {
        Mat4 r = m.inverse();
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(r.m[i]));
        expectNear(r, Mat4::identity(), 0.0f);
    }
}

}  // namespace
