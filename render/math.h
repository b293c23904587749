// The vector and matrix operations of the 3D views: camera projection and look-at, the sun's
// orthographic shadow view, products, point transforms and the inverse used for unprojection;
// and the box test that lets a pass skip a mesh no pixel of its view can show.
// Column-major 4 x 4 floats, handed to glUniformMatrix4fv unchanged (transpose false).
#pragma once

#include <limits>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }

float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 v);
// Unit vector; (0, 1, 0) when the length is not above 1e-8.
Vec3 normalize(Vec3 v);

struct Mat4 {
    // Element (row r, column c) lives at m[4 * c + r]; m[12..14] hold the translation.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float at(int row, int col) const { return m[4 * col + row]; }
    float& at(int row, int col) { return m[4 * col + row]; }

    static Mat4 identity();
    static Mat4 zero();
    static Mat4 perspective(float fovY, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 lookAt(Vec3 eye, Vec3 centre, Vec3 up);
    // a x b: b's transform is applied first.
    static Mat4 multiply(const Mat4& a, const Mat4& b);
    // First three components of m x (p, 1), each divided by the fourth.
    static Vec3 transformPoint(const Mat4& m, Vec3 p);
    // The identity when |det| < 1e-12, so a singular matrix never yields infinities.
    Mat4 inverse() const;
};

// An axis-aligned box in world space; empty until a point is added.
struct Bounds {
    Vec3 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::infinity()};
    Vec3 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity()};

    bool empty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }
    void include(Vec3 p);
};

// False when nothing inside the box can reach the view of viewProj: the box is empty, or all
// eight of its corners lie outside one and the same plane of the clip volume (-w <= x, y, z <= w).
// The test is conservative: a box that meets the volume, or that no single plane separates from
// it, counts as seen. It works on the homogeneous coordinates, so it holds behind the eye too.
bool boxMeetsClipVolume(const Mat4& viewProj, const Bounds& box);
// The same test for every point the box passes through when it is moved along `sweep` (the
// box, the moved box and everything between, i.e. the hull of their sixteen corners).
bool sweptBoxMeetsClipVolume(const Mat4& viewProj, const Bounds& box, Vec3 sweep);
