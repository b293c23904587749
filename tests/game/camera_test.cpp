// Camera controls and limits, the frame view, and picking on a generated map.
#include "game/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

InputState frameInput(int width = 1600, int height = 900) {
    InputState in;
    in.width = width;
    in.height = height;
    in.pointerX = width / 2.0f;  // known, in the middle: no edge scrolling
    in.pointerY = height / 2.0f;
    in.pointerKnown = 1;
    return in;
}

// Sets only the held state, not keyPressed, because movement runs for as long as a key is down.
void hold(InputState& in, KeySlot slot) { in.keyDown[static_cast<int>(slot)] = 1; }

// Starts each test from the start camera: target (384, 384), yaw 0.8, pitch 0.95, distance 190. No
// city is generated here; a test that needs terrain does that itself.
struct CameraFixture : testing::Test {
    CameraFixture() { app.camera = startCamera(); }
    App app;
};

TEST_F(CameraFixture, OpposingKeysCancel) {
    InputState in = frameInput();
    hold(in, KeySlot::w);
    hold(in, KeySlot::s);
    hold(in, KeySlot::q);
    hold(in, KeySlot::e);
    hold(in, KeySlot::left);
    hold(in, KeySlot::right);
    const Camera before = app.camera;
    app.updateCameraControls(in, 0.1f);
    EXPECT_FLOAT_EQ(app.camera.targetX, before.targetX);
    EXPECT_FLOAT_EQ(app.camera.targetZ, before.targetZ);
    EXPECT_FLOAT_EQ(app.camera.yaw, before.yaw);
}

TEST_F(CameraFixture, ForwardMovesAwayFromTheEyeAndQTurnsLeft) {
    InputState in = frameInput();
    hold(in, KeySlot::w);
    hold(in, KeySlot::q);
    // The eye stands at (+sin yaw, +cos yaw) from the target, so moving forward subtracts both.
    // The expected values use the yaw from before the turn, although q is held in the same frame.
    const float s = std::sin(0.8f), c = std::cos(0.8f);
    app.updateCameraControls(in, 0.1f);
    // Panning covers 0.9 times the distance per second, so it speeds up when zoomed out. Here that
    // is 0.9 * 190 * 0.1 = 17.1 units, which takes x from 384 to about 371.7.
    const float step = 0.9f * 190.0f * 0.1f;
    EXPECT_NEAR(app.camera.targetX, 384 - s * step, 1e-3);
    EXPECT_NEAR(app.camera.targetZ, 384 - c * step, 1e-3);
    EXPECT_NEAR(app.camera.yaw, 0.8f - 0.18f, 1e-6);
}

TEST_F(CameraFixture, WheelZoomsByPowersOfPointEightyEight) {
    const struct {
        // The distance is multiplied by 0.88 to the power of the wheel: 100 * 0.88 * 0.88 = 77.44,
        // and -1 divides instead, giving about 113.6. Forty notches would leave about 0.6, so the
        // lower limit of 40 takes over.
        float start, wheel, expected;
    } cases[] = {{100, 2, 77.44f}, {100, -1, 100 / 0.88f}, {190, 0, 190}, {100, 40, 40}};
    for (const auto& c : cases) {
        app.camera = startCamera();
        app.camera.distance = c.start;
        InputState in = frameInput();
        in.wheel = c.wheel;
        app.updateCameraControls(in, 0.016f);
        EXPECT_NEAR(app.camera.distance, c.expected, 0.01f) << c.start << " " << c.wheel;
    }
    // Far out stops at 420 where the footprint allows it: a steep camera.
    app.camera = startCamera();
    app.camera.pitch = 1.35f;
    InputState in = frameInput();
    in.wheel = -40;
    app.updateCameraControls(in, 0.016f);
    EXPECT_FLOAT_EQ(app.camera.distance, 420.0f);
}

TEST_F(CameraFixture, RightDragTurnsAndTiltsUpToTheLimit) {
    // A drag is the difference to the previous frame's pointer, so that frame needs a known
    // position first.
    app.previousInput = frameInput();
    InputState in = frameInput();
    in.rightDown = 1;
    in.pointerX += 100;
    app.updateCameraControls(in, 0.016f);
    // 100 pixels to the right turn by 100 * 0.005 = 0.5 rad, and the yaw goes down.
    EXPECT_NEAR(app.camera.yaw, 0.8f - 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);

    // With the last frame stored, the x difference is now 0 and only the downward movement counts.
    app.previousInput = in;
    in.pointerY += 1000;
    app.updateCameraControls(in, 0.016f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 1.35f);
}

TEST_F(CameraFixture, FirstReportedPointerIsNoDrag) {
    // The previous frame had only the initial (0, 0): no movement may be read from it.
    InputState in = frameInput();
    // Read as a drag, the jump from (0, 0) to the middle at x 800 would turn the view by 800 *
    // 0.005 = 4 rad.
    in.rightDown = 1;
    app.updateCameraControls(in, 0.016f);
    EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f);
    EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);
}

TEST_F(CameraFixture, EdgeScrollingOnlyWithAKnownPointer) {
    InputState in = frameInput();
    // 0 is both the left edge and the pointer's initial value. Only pointerKnown tells them apart;
    // without it the map would scroll before the mouse had ever moved.
    in.pointerX = 0;
    in.pointerY = 450;
    in.pointerKnown = 0;
    app.updateCameraControls(in, 0.1f);
    EXPECT_FLOAT_EQ(app.camera.targetX, 384.0f);

    in.pointerKnown = 1;
    app.updateCameraControls(in, 0.1f);
    const float step = 0.9f * 190.0f * 0.1f;
    // Left is the forward direction turned by a right angle, (-cos yaw, +sin yaw), so x falls
    // while z grows.
    EXPECT_NEAR(app.camera.targetX, 384 - std::cos(0.8f) * step, 1e-3);
    EXPECT_NEAR(app.camera.targetZ, 384 + std::sin(0.8f) * step, 1e-3);

    // Not while the right button turns the view.
    app.camera = startCamera();
    in.rightDown = 1;
    // The same pointer in both frames means no drag, so neither turning nor scrolling may change
    // the camera.
    app.previousInput = in;
    app.updateCameraControls(in, 0.1f);
    EXPECT_FLOAT_EQ(app.camera.targetX, 384.0f);
}

TEST_F(CameraFixture, LowWideCameraShrinksUntilTheGroundFits) {
    app.camera.pitch = 0.52f;
    app.camera.yaw = 0.8f;
    app.camera.distance = 420;
    app.constrainCamera(16.0f / 9.0f);
    // The distance shrinks by 5% at a time until the visible ground fits the map. After 20 steps
    // it is still about 150.6, and the 21st gives about 143.0.
    EXPECT_NEAR(app.camera.distance, 420.0f * std::pow(0.95f, 21.0f), 0.05f);
    EXPECT_NEAR(app.camera.distance, 143.0f, 0.5f);
}

TEST_F(CameraFixture, TargetStaysSoTheGroundKeepsInsideTheMap) {
    const float aspect = 16.0f / 9.0f;
    app.camera.targetX = -500;
    app.camera.targetZ = 384;
    app.constrainCamera(aspect);
    const float low = app.camera.targetX;
    // The limits are not symmetric about 384: 260 is 124 below it and 621 is 237 above. The camera
    // looks towards -x, and the view reaches further beyond the target than back towards the eye,
    // so more room is kept on the low side.
    EXPECT_NEAR(low, 260.0f, 2.0f);
    EXPECT_FLOAT_EQ(app.camera.distance, 190.0f);  // the default footprint already fits
    app.camera.targetX = 5000;
    app.constrainCamera(aspect);
    EXPECT_NEAR(app.camera.targetX, 621.0f, 2.0f);
    // Inside the range the target is left alone.
    app.camera.targetX = 400;
    app.constrainCamera(aspect);
    EXPECT_FLOAT_EQ(app.camera.targetX, 400.0f);

    // Holding a key towards the edge for a long time ends at the same place.
    app.camera = startCamera();
    InputState in = frameInput();
    hold(in, KeySlot::a);
    // 200 frames of 17.1 units add up to 3420, several times the map's width, so only the limit
    // can keep the target inside.
    for (int i = 0; i < 200; ++i) app.updateCameraControls(in, 0.1f);
    EXPECT_GT(app.camera.targetX, 0.0f);
    EXPECT_LT(app.camera.targetX, 768.0f);
    EXPECT_GT(app.camera.targetZ, 0.0f);
    EXPECT_LT(app.camera.targetZ, 768.0f);
}

TEST_F(CameraFixture, CorruptValuesFallBackToTheStartCamera) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int field = 0; field < 5; ++field) {
        for (float bad : {nan, inf, -inf}) {
            app.camera = startCamera();
            app.camera.yaw = 2.0f;  // something to lose
            // One bad field is enough to discard the whole camera. Each pass therefore spoils a
            // single field and then expects all five at their start values, including the yaw that
            // was changed above.
            float* values[5] = {&app.camera.targetX, &app.camera.targetZ, &app.camera.yaw, &app.camera.pitch,
                                &app.camera.distance};
            *values[field] = bad;
            app.constrainCamera(16.0f / 9.0f);
            EXPECT_FLOAT_EQ(app.camera.targetX, 384.0f) << field;
            EXPECT_FLOAT_EQ(app.camera.targetZ, 384.0f) << field;
            EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f) << field;
            EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f) << field;
            EXPECT_FLOAT_EQ(app.camera.distance, 190.0f) << field;
        }
    }
    // Unconstrained screens build their view from a corrupt camera without touching it.
    app.camera.targetX = nan;
    const FrameView view = app.buildFrameView(frameInput(), 0.0f);
    for (float v : view.viewProj.m) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(view.target.x, 384.0f);
    int32_t col = -1, row = -1;
    // Whether a cell is found is not checked; what matters is that picking leaves the corrupt
    // camera as it was.
    app.pickCell(frameInput(), col, row);
    EXPECT_TRUE(std::isnan(app.camera.targetX));
}

TEST_F(CameraFixture, FrameViewLooksAtTheTargetOnTheTerrain) {
    // The target's height is read from the terrain, so a city has to exist before the view is
    // built.
    app.city.generate(2026);
    app.camera.targetX = 300;
    app.camera.targetZ = 420;
    app.settings.quality = 2;
    // A size of 0 by -5 is raised to 1 by 1, which keeps the aspect ratio from dividing by zero.
    const FrameView view = app.buildFrameView(frameInput(0, -5), 3.5f);
    EXPECT_EQ(view.width, 1);
    EXPECT_EQ(view.height, 1);
    EXPECT_FLOAT_EQ(view.target.y, app.city.terrainHeightAt(300, 420));
    EXPECT_NEAR(length(view.eye - view.target), 190.0f, 1e-3);
    // Pitch is measured up from the horizontal, so the eye stands 190 * sin(0.95), about 154.5,
    // above the target.
    EXPECT_NEAR(view.eye.y - view.target.y, 190.0f * std::sin(0.95f), 1e-3);
    EXPECT_FLOAT_EQ(view.time, 3.5f);
    EXPECT_EQ(view.shadowMapSize, 2048);

    const FrameView wide = app.buildFrameView(frameInput(1600, 900), 0.0f);
    const Vec3 centre = Mat4::transformPoint(wide.viewProj, wide.target);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4);
    // The vertical field of view is 0.8 rad: a point 0.4 rad above the view axis, seen from the
    // eye, lands on the top edge.
    const Vec3 axis = normalize(wide.target - wide.eye);
    const Vec3 side = normalize(cross(axis, Vec3{0, 1, 0}));
    const Vec3 up = cross(side, axis);
    // The factor of 100 is arbitrary: each point along this ray projects to the same place on the
    // screen.
    const Vec3 topEdge = wide.eye + (axis * std::cos(0.4f) + up * std::sin(0.4f)) * 100.0f;
    EXPECT_NEAR(Mat4::transformPoint(wide.viewProj, topEdge).y, 1.0f, 1e-4);
}

TEST_F(CameraFixture, HourAndRainComeFromTheCityOnlyOnGameScreens) {
    // Both values differ from the menu's 17.6 and dry weather, so each case shows which source was
    // used. Settings follow the screen they were opened from, while the launcher ignores its
    // previous screen.
    app.city.hour = 21.5f;
    app.city.raining = 1;
    const struct {
        Screen screen, previous;
        bool city;
    } cases[] = {
        {Screen::game, Screen::title, true},     {Screen::gameOver, Screen::title, true},
        {Screen::settings, Screen::game, true},  {Screen::settings, Screen::title, false},
        {Screen::title, Screen::title, false},   {Screen::launcher, Screen::game, false},
    };
    for (const auto& c : cases) {
        app.screen = c.screen;
        app.previousScreen = c.previous;
        const FrameView view = app.buildFrameView(frameInput(), 0.0f);
        EXPECT_FLOAT_EQ(view.hour, c.city ? 21.5f : 17.6f) << static_cast<int>(c.screen);
        EXPECT_EQ(view.raining, c.city ? 1 : 0) << static_cast<int>(c.screen);
    }
}

struct PickFixture : testing::Test {
    PickFixture() {
        app.city.generate(2026);
        app.camera = startCamera();
    }
    App app;
};

TEST_F(PickFixture, CentreOfTheDrawablePicksTheFocusedCell) {
    // Includes two opposite corners of the 96 by 96 map. constrainCamera is not called, as it
    // would pull the target away from the edges.
    const int cells[][2] = {{48, 48}, {10, 80}, {90, 5}, {0, 0}, {95, 95}, {30, 62}};
    for (const auto& cell : cells) {
        // Cells are 8 units wide, and the half aims at the middle: cell 10 gives 10.5 * 8 = 84.
        // Column goes with x and row with z.
        app.camera.targetX = (cell[0] + 0.5f) * 8.0f;
        app.camera.targetZ = (cell[1] + 0.5f) * 8.0f;
        for (float yaw : {0.8f, 2.5f, -1.9f}) {
            app.camera.yaw = yaw;
            int32_t col = -1, row = -1;
            EXPECT_TRUE(app.pickCell(frameInput(), col, row)) << cell[0] << "," << cell[1];
            EXPECT_EQ(col, cell[0]) << yaw;
            EXPECT_EQ(row, cell[1]) << yaw;
        }
    }
}

TEST_F(PickFixture, SkyAndEmptySizesGiveNoCell) {
    // Half the field of view is 0.4 rad, so at a pitch of 0.3 the top row looks 0.1 rad above the
    // horizon.
    app.camera.pitch = 0.3f;  // menu-like low view: the top rows look over the horizon
    InputState in = frameInput();
    in.pointerY = 0;
    int32_t col = -7, row = -7;
    EXPECT_FALSE(app.pickCell(in, col, row));
    // A failed pick leaves the outputs alone. -7 is used because no real cell could produce it.
    EXPECT_EQ(col, -7);
    EXPECT_EQ(row, -7);
    in.width = 0;
    EXPECT_FALSE(app.pickCell(in, col, row));
}

TEST_F(PickFixture, GroundBeyondTheMapEdgeIsNoCell) {
    // At the west edge looking west: the upper part of the view meets the ground only outside
    // the map, where the march passes over every sample.
    app.camera.targetX = 4;
    app.camera.targetZ = 384;
    app.camera.yaw = 1.5707964f;  // eye on the +x side, looking towards -x
    app.camera.pitch = 0.55f;
    InputState in = frameInput();
    // This row looks about 0.32 rad below the horizontal. On level ground it would land some 300
    // units from the eye at x 166, near x -134 and so outside the map.
    in.pointerY = 200;
    int32_t col = -7, row = -7;
    EXPECT_FALSE(app.pickCell(in, col, row));
    EXPECT_EQ(col, -7);
    // The lower part still meets the map.
    in.pointerY = 800;
    EXPECT_TRUE(app.pickCell(in, col, row));
    EXPECT_GE(col, 0);
    EXPECT_LT(col, 20);  // between the target column and the eye at x 166
    // The pointer is centred and the view runs along x, so z stays near 384, and 384 / 8 = 48.
    EXPECT_NEAR(row, 48, 3);
}

}  // namespace
