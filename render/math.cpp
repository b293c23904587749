/*
 * Implements the vector and matrix arithmetic of the 3D views and the tests that decide whether a
 * box can be seen through them. The matrix builders write elements by row and column through at(),
 * while the inverse works on the column-major array directly. Points are column vectors, so a
 * projection times a view applies the view first. The box tests take such a product, carry the
 * box's corners into clip coordinates and compare them with the six planes without dividing by w.
 */
#include "render/math.h"

#include <cmath>

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: x cross y gives z. Swapping the arguments flips the sign, which lookAt depends on
// for its right and up axes.
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 normalize(Vec3 v) {
    float l = length(v);
    // A NaN length fails this comparison too and takes the fallback below.
    if (l > 1e-8f) return {v.x / l, v.y / l, v.z / l};
    return {0.0f, 1.0f, 0.0f};
}

Mat4 Mat4::identity() { return Mat4{}; }

Mat4 Mat4::zero() {
    // A new Mat4 starts as the identity, so its diagonal has to be cleared as well.
    Mat4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
}

// fovY is the full vertical angle in radians. The camera looks along -z, and nearZ and farZ are
// positive distances that land on depth -1 and 1. With near 1 and far 3 the two depth terms are -2
// and -3: a point at z = -1 gets 2 - 3 = -1 over w = 1, and one at z = -3 gets 6 - 3 = 3 over w =
// 3, which is 1.
Mat4 Mat4::perspective(float fovY, float aspect, float nearZ, float farZ) {
    Mat4 r = zero();
    float t = 1.0f / std::tan(fovY / 2.0f);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    // Makes w equal to -z, the distance in front of the camera, so dividing by w shrinks what is
    // far away.
    r.at(3, 2) = -1.0f;
    r.at(2, 3) = 2.0f * farZ * nearZ / (nearZ - farZ);
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r = zero();
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = -2.0f / (farZ - nearZ);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    r.at(3, 3) = 1.0f;
    return r;
}

// Builds the view from three perpendicular axes: f forward, s to the right and u upwards. The up
// vector need not be perpendicular to the view direction, but it must not be parallel to it,
// because s comes from their cross product.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    Vec3 f = normalize(centre - eye);
    Vec3 s = normalize(cross(f, up));
    // Already of unit length, as s and f are perpendicular unit vectors.
    Vec3 u = cross(s, f);
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    // The third row holds -f because the view looks along -z: points ahead of the eye get a
    // negative z.
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    // The last column moves the eye to the origin. Its third entry is positive because that row
    // already holds -f.
    r.at(0, 3) = -dot(s, eye);
    r.at(1, 3) = -dot(u, eye);
    r.at(2, 3) = dot(f, eye);
    r.at(3, 0) = 0.0f;
    r.at(3, 1) = 0.0f;
    r.at(3, 2) = 0.0f;
    r.at(3, 3) = 1.0f;
    return r;
}

// Collects the product in its own matrix, so a caller may assign the result to one of the
// operands.
Mat4 Mat4::multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, c);
            r.at(row, c) = sum;
        }
    }
    return r;
}

// For affine matrices w is 1 and the division changes nothing. With a perspective matrix w must
// not be 0, which it is for points in the plane through the eye.
Vec3 Mat4::transformPoint(const Mat4& m, Vec3 p) {
    float x = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3);
    float y = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3);
    float z = m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3);
    float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    return {x / w, y / w, z / w};
}

Mat4 Mat4::inverse() const {
    // Closed-form adjugate over the column-major array (inv[i] is adj at the same index).
    const float* a = m;
    float inv[16];
    // Each entry is a signed 3 x 3 determinant: this one leaves out row 0 and column 0. The
    // adjugate is transposed, so inv[4], at row 0 and column 1, leaves out row 1 and column 0.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // First column of M against the first row of the adjugate.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The absolute value matters because valid matrices can have a negative determinant,
    // perspective projections among them. The caller gets no other sign that the inversion failed.
    if (std::fabs(det) < 1e-12f) return identity();
    float invDet = 1.0f / det;
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

// The first point replaces the infinities and becomes both corners. fmin and fmax pass over a NaN,
// so such a coordinate leaves its axis unchanged.
void Bounds::include(Vec3 p) {
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
}

namespace {

// False when the points given all lie outside one and the same plane of the clip volume.
// Clip coordinates are linear in the world position, so every point of their hull then lies
// outside that plane too.
bool pointsMeetClipVolume(const Mat4& viewProj, const Vec3* points, int count) {
    // Two flags per axis, the low plane and then the high one. A flag survives only while every
    // point so far lies outside its plane, so a single point on the inner side clears it for good.
    bool outside[6] = {true, true, true, true, true, true};
    for (int k = 0; k < count; ++k) {
        const Vec3& p = points[k];
        float c[4];
        for (int row = 0; row < 4; ++row) {
            c[row] = viewProj.at(row, 0) * p.x + viewProj.at(row, 1) * p.y + viewProj.at(row, 2) * p.z +
                     viewProj.at(row, 3);
        }
        const float w = c[3];
        for (int axis = 0; axis < 3; ++axis) {
            // Comparing with w instead of dividing by it keeps the signs right behind the eye. A
            // point there with x = 0 and w = -2 counts as outside both planes of the axis, where a
            // division would put it in the middle of the view.
            outside[2 * axis] = outside[2 * axis] && c[axis] < -w;
            outside[2 * axis + 1] = outside[2 * axis + 1] && c[axis] > w;
        }
    }
    for (bool o : outside) {
        if (o) return false;
    }
    return true;
}

// The corners of the box, widened a little so that the GPU's own rounding of the same
// transform cannot put a vertex inside a plane that the test found it outside of: 0.05 units
// moves the clip coordinates hundreds of times further than float rounding at map distances.
void widenedCorners(const Bounds& box, Vec3 offset, Vec3* out) {
    constexpr float kMargin = 0.05f;
    const Vec3 lo = box.min - Vec3{kMargin, kMargin, kMargin} + offset;
    const Vec3 hi = box.max + Vec3{kMargin, kMargin, kMargin} + offset;
    // The bits of the index choose the sides: corner 5 is binary 101 and takes the high x, the low
    // y and the high z.
    for (int corner = 0; corner < 8; ++corner) {
        out[corner] = {(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
    }
}

}  // namespace

bool boxMeetsClipVolume(const Mat4& viewProj, const Bounds& box) {
    // An empty box has infinite corners, which can turn into NaN in the transform. NaN fails the
    // plane comparisons, so the box would then count as seen.
    if (box.empty()) return false;
    Vec3 corners[8];
    widenedCorners(box, {0.0f, 0.0f, 0.0f}, corners);
    return pointsMeetClipVolume(viewProj, corners, 8);
}

bool sweptBoxMeetsClipVolume(const Mat4& viewProj, const Bounds& box, Vec3 sweep) {
    if (box.empty()) return false;
    Vec3 corners[16];
    widenedCorners(box, {0.0f, 0.0f, 0.0f}, corners);
    // The second eight corners are the box at the end of the sweep. A plane with all sixteen on
    // its outer side also has every position in between there.
    widenedCorners(box, sweep, corners + 8);
    return pointsMeetClipVolume(viewProj, corners, 16);
}
