// The orbit camera's controls and limits, the frame view built from it, and cell picking.
#include "game/app.h"
#include "game/camera.h"

#include "city/map_geometry.h"
#include "render/math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFieldOfView = 0.8f;
constexpr float kNear = 2.0f;
constexpr float kFar = 4000.0f;
// The tangent of half of kFieldOfView, tan(0.4). The two must change together, or constrainCamera
// would measure a different view from the one buildFrameView draws.
constexpr float kTanHalfFov = 0.42279324f;
// In radians. The lower limit stays above half the field of view, 0.4, so even the top edge of the
// picture looks down at the ground. The upper limit stays below a right angle, about 1.57, where
// the view direction would be parallel to the up vector and the cross products would vanish.
constexpr float kMinPitch = 0.52f, kMaxPitch = 1.35f;
constexpr float kMinDistance = 40.0f, kMaxDistance = 420.0f;
constexpr float kGroundMargin = 16.0f;
// The widest ground extent allowed in view along x or z. With a margin on both sides it comes to
// 736 + 2 * 16 = 768; the map must be at least that wide for the target limits in constrainCamera
// not to cross.
constexpr float kMaxGroundSpan = 736.0f;

// The vector from the target to the eye, with length equal to distance. Yaw 0 puts the eye on the
// +z side; at distance 190 and pitch 0.95 the eye is about 154.5 above the target.
Vec3 orbitOffset(float distance, float yaw, float pitch) {
    return {distance * (std::cos(pitch) * std::sin(yaw)), distance * std::sin(pitch),
            distance * (std::cos(pitch) * std::cos(yaw))};
}

}  // namespace

Camera startCamera() {
    Camera c;
    c.targetX = kMapWorldSize * 0.5f;
    c.targetZ = kMapWorldSize * 0.5f;
    return c;
}

bool cameraIsFinite(const Camera& c) {
    return std::isfinite(c.targetX) && std::isfinite(c.targetZ) && std::isfinite(c.yaw) && std::isfinite(c.pitch) &&
           std::isfinite(c.distance);
}

FrameView App::buildFrameView(const InputState& input, float time) const {
    FrameView view;
    // At least 1 in each direction, so a window without area cannot cause a division by zero in
    // the aspect ratio.
    view.width = std::max(input.width, 1);
    view.height = std::max(input.height, 1);
    const float aspect = static_cast<float>(view.width) / static_cast<float>(view.height);
    // A corrupt camera must not reach the terrain lookup or the matrices.
    const Camera cam = cameraIsFinite(camera) ? camera : startCamera();

    // The target rides on the terrain, so the eye rises and falls with the ground as the camera
    // moves.
    const float ground = city.terrainHeightAt(cam.targetX, cam.targetZ);
    view.target = Vec3{cam.targetX, ground, cam.targetZ};
    view.eye = view.target + orbitOffset(cam.distance, cam.yaw, cam.pitch);
    const Mat4 viewMatrix = Mat4::lookAt(view.eye, view.target, Vec3{0, 1, 0});
    const Mat4 projection = Mat4::perspective(kFieldOfView, aspect, kNear, kFar);
    view.viewProj = Mat4::multiply(projection, viewMatrix);

    // The city's own hour and rain apply while it is the subject: in play, at the end screen and
    // in settings opened from play. Elsewhere the light uses menuHour and there is no rain.
    const bool cityLit = screen == Screen::game || screen == Screen::gameOver ||
                         (screen == Screen::settings && previousScreen == Screen::game);
    view.hour = cityLit ? city.hour : menuHour;
    view.raining = cityLit && city.raining != 0 ? 1 : 0;
    view.time = time;
    view.shadowMapSize = shadowMapSize(settings);
    return view;
}

// Turns keys, screen edges, drags and the wheel into camera changes. Distance and yaw are read
// once at the start, so every movement in this frame uses the same scale and axes. The limits are
// applied at the end in constrainCamera, not step by step.
void App::updateCameraControls(const InputState& input, float dt) {
    const float d0 = camera.distance;
    const float s = std::sin(camera.yaw), c = std::cos(camera.yaw);

    float forward = 0, right = 0;
    if (keyHeld(input, KeySlot::w) || keyHeld(input, KeySlot::up)) forward += 1;
    if (keyHeld(input, KeySlot::s) || keyHeld(input, KeySlot::down)) forward -= 1;
    if (keyHeld(input, KeySlot::d) || keyHeld(input, KeySlot::right)) right += 1;
    if (keyHeld(input, KeySlot::a) || keyHeld(input, KeySlot::left)) right -= 1;

    // Edge scrolling needs a pointer position the window really reported.
    const bool pointerInside = input.pointerKnown && input.pointerX >= 0 && input.pointerX < input.width &&
                               input.pointerY >= 0 && input.pointerY < input.height;
    // Edge scrolling rests during a drag, which would otherwise scroll as well when the pointer
    // gets near the border.
    if (!input.rightDown && !input.middleDown && pointerInside) {
        if (input.pointerX < 10) right -= 1;
        if (input.pointerX > input.width - 10) right += 1;
        if (input.pointerY < 10) forward += 1;
        if (input.pointerY > input.height - 10) forward -= 1;
    }

    // Speed grows with distance, so panning looks about equally fast at any zoom. At distance 190
    // a frame of 1/60 s moves the target 2.85 units.
    const float speed = 0.9f * d0 * dt;
    // Rotates the input into world axes. At yaw 0 right is +x and forward is -z, away from the
    // eye.
    camera.targetX += (c * right - s * forward) * speed;
    camera.targetZ += (-s * right - c * forward) * speed;

    if (keyHeld(input, KeySlot::q)) camera.yaw -= 1.8f * dt;
    if (keyHeld(input, KeySlot::e)) camera.yaw += 1.8f * dt;

    // Drags need two real pointer positions; the first report after start-up is no movement.
    // A drag moves by the pointer's movement since the frame before only when its button was
    // held all along: in the frame of its press that movement was made with the button up.
    float dx = 0, dy = 0;
    if (input.pointerKnown && previousInput.pointerKnown) {
        dx = input.pointerX - previousInput.pointerX;
        dy = input.pointerY - previousInput.pointerY;
    }
    if (input.rightDown && !input.rightPressed) {
        camera.yaw -= 0.005f * dx;
        camera.pitch += 0.003f * dy;
    }
    if (input.middleDown && !input.middlePressed) {
        // The target moves against the pointer, so the ground seems to follow the hand. At yaw 0
        // and distance 190, dragging 10 pixels right moves targetX by -4.18.
        camera.targetX += (-c * dx + s * dy) * 0.0022f * d0;
        camera.targetZ += (s * dx + c * dy) * 0.0022f * d0;
    }
    // Zoom is multiplicative: one wheel step gives 0.88 of the distance, two give 0.7744, and a
    // step back undoes a step forward exactly, apart from rounding and the limits.
    if (input.wheel != 0) camera.distance = d0 * std::pow(0.88f, input.wheel);

    const float aspect =
        input.height > 0 ? static_cast<float>(input.width) / static_cast<float>(input.height) : 1.6f;
    constrainCamera(aspect);
}

// Keeps the visible ground inside the map. It casts a grid of view rays onto a flat plane at the
// target's height, moves closer until their extent fits kMaxGroundSpan, then shifts the target so
// that extent stays within the margins.
void App::constrainCamera(float aspect) {
    // Must come before the clamps: comparisons with NaN are false, so min and max would let it
    // through.
    if (!cameraIsFinite(camera) || !std::isfinite(aspect)) camera = startCamera();
    camera.pitch = std::min(std::max(camera.pitch, kMinPitch), kMaxPitch);
    camera.distance = std::min(std::max(camera.distance, kMinDistance), kMaxDistance);

    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // Sixty steps are enough: shrinking by 5% each time gets from 420 to the minimum of 40 in 46.
    for (int attempt = 0; attempt < 60; ++attempt) {
        const float d = camera.distance;
        const Vec3 o = orbitOffset(d, camera.yaw, camera.pitch);
        const Vec3 f = normalize(-o);
        const Vec3 side = normalize(cross(f, Vec3{0, 1, 0}));
        const Vec3 up = cross(side, f);
        const float eyeHeight = d * std::sin(camera.pitch);
        minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        bool allHit = true;
        // Seven by seven rays from edge to edge of the picture, with factors -1, -2/3 and so on up
        // to 1, so the corners are included.
        for (int i = 0; i <= 6 && allHit; ++i) {
            for (int j = 0; j <= 6; ++j) {
                const float v = (static_cast<float>(2 * i) / 6.0f - 1.0f) * kTanHalfFov;
                const float u = (static_cast<float>(2 * j) / 6.0f - 1.0f) * kTanHalfFov * aspect;
                const Vec3 sum = f + side * u + up * v;
                const float len = length(sum);
                if (!(len > 1e-8f)) {
                    allHit = false;
                    break;
                }
                const Vec3 ray = normalize(sum);
                if (!(ray.y < -0.0001f)) {
                    allHit = false;
                    break;
                }
                // Offsets are relative to the target. The ray runs until it has dropped by the
                // eye's height: from 100 up with ray.y = -0.5 that is 200 units.
                const Vec3 hit = o + ray * (eyeHeight / -ray.y);
                minX = std::min(minX, hit.x);
                maxX = std::max(maxX, hit.x);
                minZ = std::min(minZ, hit.z);
                maxZ = std::max(maxZ, hit.z);
            }
        }
        if (allHit && maxX - minX <= kMaxGroundSpan && maxZ - minZ <= kMaxGroundSpan) break;
        camera.distance = std::max(camera.distance * 0.95f, kMinDistance);
    }
    // With minX = -100 and maxX = 150, targetX is kept from 116 to kMapWorldSize - 166.
    camera.targetX = std::min(std::max(camera.targetX, kGroundMargin - minX), kMapWorldSize - kGroundMargin - maxX);
    camera.targetZ = std::min(std::max(camera.targetZ, kGroundMargin - minZ), kMapWorldSize - kGroundMargin - maxZ);
}

// Finds the cell under the pointer by following its ray to the terrain. column and row mean
// something only when the result is true; on false they may hold values outside the map or be
// untouched.
bool App::pickCell(const InputState& input, int32_t& column, int32_t& row) const {
    if (input.width <= 0 || input.height <= 0) return false;
    // Pixels become -1..1 coordinates. y is flipped because pointer rows count downwards.
    const float nx = 2.0f * input.pointerX / static_cast<float>(input.width) - 1.0f;
    const float ny = 1.0f - 2.0f * input.pointerY / static_cast<float>(input.height);
    // Uses the same view as the drawn scene, so the pick agrees with the picture. The time passed
    // in does not affect the matrix.
    const Mat4 inv = buildFrameView(input, 0.0f).viewProj.inverse();
    const Vec3 nearPoint = Mat4::transformPoint(inv, Vec3{nx, ny, -1.0f});
    const Vec3 farPoint = Mat4::transformPoint(inv, Vec3{nx, ny, 1.0f});
    const Vec3 origin = nearPoint;
    const Vec3 delta = farPoint - nearPoint;
    const float len = length(delta);
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z))
        return false;
    const Vec3 direction = normalize(delta);

    auto pointAt = [&](float t) { return origin + direction * t; };
    auto insideMapArea = [](const Vec3& p) {
        return p.x >= 0.0f && p.x < kMapWorldSize && p.z >= 0.0f && p.z < kMapWorldSize;
    };

    bool aboveGround = true;
    float previousT = 0.0f;
    // Samples every 1.5 units up to 1399.5 from the near plane. Samples outside the map are passed
    // over, since the ray may enter the map later.
    for (int k = 0; k < 934; ++k) {
        const float t = static_cast<float>(k) * 1.5f;
        const Vec3 p = pointAt(t);
        if (insideMapArea(p)) {
            const float h = city.terrainHeightAt(p.x, p.z);
            if (aboveGround && p.y < h) {
                // The crossing lies between the previous sample and this one. Ten halvings narrow
                // 1.5 units to about 0.0015, with hi kept on the side below the terrain.
                float lo = previousT, hi = t;
                for (int b = 0; b < 10; ++b) {
                    const float mid = (lo + hi) / 2.0f;
                    const Vec3 q = pointAt(mid);
                    if (q.y < city.terrainHeightAt(q.x, q.z)) hi = mid;
                    else lo = mid;
                }
                const Vec3 g = pointAt(hi);
                // Rounds down, not towards zero: a point at -0.2 cells must become -1 and be
                // refused, not land in cell 0.
                const float cx = std::floor(g.x / kCellWorldSize), cz = std::floor(g.z / kCellWorldSize);
                // The refined point may lie just outside the map; keep the conversion defined.
                if (!(cx > -1e6f && cx < 1e6f && cz > -1e6f && cz < 1e6f)) return false;
                column = static_cast<int32_t>(cx);
                row = static_cast<int32_t>(cz);
                return column >= 0 && column < kMapSize && row >= 0 && row < kMapSize;
            }
            aboveGround = p.y >= h;
        }
        previousT = t;
    }
    return false;
}
