// Picking away from the screen centre: the cell under a pointer near the edges of the view,
// for two yaws and two zooms, against a pinhole projection written out here from the camera's
// own numbers (orbit eye, vertical field of view 0.8 rad, the aspect of the drawable) on a map
// flattened to one height, where the ray meets the ground in closed form.
#include "game/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 unit(V3 a) { return a * (1.0 / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z)); }

// Where the ray through pixel (px, py) of a width x height drawable meets the plane y = ground.
V3 groundUnderPixel(double targetX, double targetZ, double ground, double yaw, double pitch, double distance,
                    double px, double py, double width, double height) {
    const V3 offset{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    const V3 eye = V3{targetX, ground, targetZ} + offset * distance;
    const V3 forward = offset * -1.0;
    const V3 side = unit(cross(forward, V3{0, 1, 0}));
    const V3 up = cross(side, forward);
    const double halfHeight = std::tan(0.4);  // half the vertical field of view
    const double nx = 2.0 * px / width - 1.0, ny = 1.0 - 2.0 * py / height;
    const V3 ray = forward + side * (nx * halfHeight * width / height) + up * (ny * halfHeight);
    const double t = (ground - eye.y) / ray.y;
    return eye + ray * t;
}

}  // namespace

TEST(PickingReference, OffCentrePixelsAtTwoYawsAndTwoZooms) {
    App app;
    app.city.generate(2026);
    const float ground = 10.0f;
    for (float& h : app.city.heights) h = ground;
    app.camera.targetX = 384.0f;
    app.camera.targetZ = 384.0f;
    app.camera.pitch = 0.95f;

    const int width = 1600, height = 900;
    const float pixels[][2] = {{40, 60}, {1550, 120}, {200, 860}, {1480, 820}, {800, 30}, {1210, 455}};
    for (float yaw : {0.8f, 2.5f}) {
        for (float distance : {190.0f, 90.0f}) {
            app.camera.yaw = yaw;
            app.camera.distance = distance;
            for (const auto& p : pixels) {
                SCOPED_TRACE(testing::Message() << "yaw " << yaw << " distance " << distance << " pixel " << p[0]
                                                << "," << p[1]);
                const V3 hit = groundUnderPixel(384.0, 384.0, ground, yaw, 0.95, distance, p[0], p[1], width, height);
                // The march refines the crossing to about 0.002 units: skip points that close to
                // a cell border (none of the table is).
                const double fx = hit.x / 8.0 - std::floor(hit.x / 8.0), fz = hit.z / 8.0 - std::floor(hit.z / 8.0);
                ASSERT_GT(std::fmin(std::fmin(fx, 1.0 - fx), std::fmin(fz, 1.0 - fz)), 0.01);

                InputState in;
                in.width = width;
                in.height = height;
                in.pointerX = p[0];
                in.pointerY = p[1];
                in.pointerKnown = 1;
                int32_t column = -1, row = -1;
                ASSERT_TRUE(app.pickCell(in, column, row));
                EXPECT_EQ(column, static_cast<int32_t>(std::floor(hit.x / 8.0)));
                EXPECT_EQ(row, static_cast<int32_t>(std::floor(hit.z / 8.0)));
            }
        }
    }
}
