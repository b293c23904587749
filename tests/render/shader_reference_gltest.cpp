// Rendered pixels of the sky, world and water passes at known settings against the shader
// formulas evaluated here on the CPU: sky gradient and sun halo, sun and hemisphere light with
// distance fog on a plain lit plane, and the animated water with its Fresnel sky mix and fog,
// blended over the sky. The lighting of the two settings (noon, dry and rainy) is worked out
// by hand from the sky-lighting formulas, and every pixel's world point comes from a pinhole
// camera written out here, so nothing below relies on the renderer's own arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/gl.h"
#include "render/mesh_primitives.h"
#include "render/scene_renderer.h"
#include "render/world_meshes.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct D3 {
    double x, y, z;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
D3 operator*(D3 a, D3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double dotD(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 crossD(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double lengthD(D3 a) { return std::sqrt(dotD(a, a)); }
D3 unitD(D3 a) { return a * (1.0 / lengthD(a)); }
D3 mixD(D3 a, D3 b, double t) { return a + (b - a) * t; }
double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }
double smoothstepD(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// One frame's light, from the sky-lighting formulas at 12:00: sun angle pi/2, day factor 1,
// no horizon glow, elevation factor 1. Rain darkens and greys the sky and horizon, lowers the
// sun glow to 30 % and thickens the fog.
struct Light {
    D3 sunDir, sunColor, sky, horizon, ground;
    double fog, glow, night;
};
const D3 kNoonSun = unitD({0.0, 1.0, 0.35});
const Light kDryNoon{kNoonSun, {1.1, 1.056, 0.968}, {0.26, 0.48, 0.84}, {0.74, 0.85, 0.93}, {0.30, 0.27, 0.22},
                     0.0009, 0.2, 0.0};
const Light kRainyNoon{kNoonSun,
                       {1.1, 1.056, 0.968},
                       {0.2615, 0.382, 0.5785},  // 0.75 x 0.7 x sky + 0.25 x (0.50, 0.52, 0.55)
                       {0.656, 0.7345, 0.797},   // 0.65 x horizon + 0.35 x (0.50, 0.52, 0.55)
                       {0.30, 0.27, 0.22},
                       0.0016,
                       0.06,
                       0.0};
// At 18:00 the sun stands on the horizon in the west (angle pi): day factor 1, full horizon
// glow, elevation factor 0, so the sun takes the moon colour and the horizon turns warm.
const Light kDrySunset{unitD({-0.8, 0.0, 0.35}),
                       {0.42, 0.50, 0.74},
                       {0.26, 0.48, 0.84},
                       {0.922, 0.661, 0.503},  // 0.3 x (0.74, 0.85, 0.93) + 0.7 x (1.0, 0.58, 0.32)
                       {0.30, 0.27, 0.22},
                       0.0009,
                       1.0,
                       0.0};

// A camera looking from eye towards centre with a 0.8 rad vertical field of view.
struct PinholeCamera {
    D3 eye, forward, side, up;
    double aspect;
    // Direction (not unit) of the ray through the centre of pixel (x, yFromTop).
    D3 ray(int x, int yFromTop) const {
        const double nx = (x + 0.5) / kWidth * 2.0 - 1.0, ny = 1.0 - (yFromTop + 0.5) / kHeight * 2.0;
        const double h = std::tan(0.4);
        return forward + side * (nx * h * aspect) + up * (ny * h);
    }
};

PinholeCamera pinhole(D3 eye, D3 centre) {
    PinholeCamera c;
    c.eye = eye;
    c.forward = unitD(centre - eye);
    c.side = unitD(crossD(c.forward, {0, 1, 0}));
    c.up = crossD(c.side, c.forward);
    c.aspect = static_cast<double>(kWidth) / kHeight;
    return c;
}

FrameView frameView(const PinholeCamera& cam, D3 centre, float hour, int raining, float time) {
    FrameView v;
    v.width = kWidth;
    v.height = kHeight;
    v.eye = {static_cast<float>(cam.eye.x), static_cast<float>(cam.eye.y), static_cast<float>(cam.eye.z)};
    v.target = {static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z)};
    const Mat4 proj = Mat4::perspective(0.8f, static_cast<float>(kWidth) / kHeight, 2.0f, 4000.0f);
    v.viewProj = Mat4::multiply(proj, Mat4::lookAt(v.eye, v.target, {0, 1, 0}));
    v.hour = hour;
    v.raining = raining;
    v.time = time;
    v.shadowMapSize = 0;
    return v;
}

// Sky shader: the direction of the far-plane point's world position (the far plane lies 4000
// units ahead along the view axis), a horizon-to-zenith gradient and the sun halo.
D3 skyColour(const PinholeCamera& cam, const Light& l, int x, int yFromTop) {
    const D3 dir = unitD(cam.eye + cam.ray(x, yFromTop) * 4000.0);
    const double t = std::pow(clamp01(dir.y), 0.55);
    const D3 col = mixD(l.horizon, l.sky, t);
    const double sun = std::max(dotD(dir, l.sunDir), 0.0);
    return col + l.sunColor * ((0.35 * std::pow(sun, 8.0) + 1.5 * std::pow(sun, 400.0)) * l.glow);
}

D3 fogged(D3 col, D3 pos, D3 eye, const Light& l) {
    const double d = lengthD(pos - eye);
    const double f = 1.0 - std::exp(-std::pow(d * l.fog, 2.0));
    return mixD(col, l.horizon, clamp01(f));
}

// World shader on a plain, non-emissive upward face: hemisphere ambient (all sky), sun light,
// then fog.
D3 plainGroundColour(D3 base, D3 pos, D3 eye, const Light& l) {
    const D3 n{0, 1, 0};
    const double ndl = std::max(dotD(n, l.sunDir), 0.0);
    const D3 amb = mixD(l.ground, l.sky, clamp01(0.5 * n.y + 0.5));
    return fogged(base * (amb + l.sunColor * ndl), pos, eye, l);
}

double wave(double px, double py, double t) {
    return 0.5 * std::sin(0.35 * px + 1.2 * t) + 0.5 * std::sin(0.42 * py - 0.9 * t) +
           0.35 * std::sin(0.21 * (px + py) + 0.7 * t);
}

// The product of sines whose top 8 % makes the glints.
double glintWave(double px, double py, double t) { return std::sin(1.7 * px + 2.0 * t) * std::sin(1.3 * py - 1.6 * t); }

// Water shader at world point pos (uv = pos.xz), before blending.
D3 waterColour(D3 pos, D3 eye, const Light& l, double time) {
    const double e = 0.02;
    const double h0 = wave(pos.x, pos.z, time);
    const D3 n = unitD({-(wave(pos.x + e, pos.z, time) - h0) / e * 0.04, 1.0,
                        -(wave(pos.x, pos.z + e, time) - h0) / e * 0.04});
    const D3 v = unitD(eye - pos);
    const double fres = std::pow(1.0 - std::max(dotD(n, v), 0.0), 3.0);
    D3 col = mixD({0.05, 0.22, 0.32}, {0.12, 0.45, 0.52}, 0.4 + 0.2 * h0 * 0.3);
    const D3 minusV = v * -1.0;
    const D3 reflected = minusV - n * (2.0 * dotD(n, minusV));
    const double spec = std::pow(std::max(dotD(reflected, l.sunDir), 0.0), 120.0);
    col = mixD(col, l.sky * 1.1, clamp01(0.8 * fres + 0.1));
    col = col + l.sunColor * (1.6 * spec);
    const double glint = smoothstepD(0.92, 1.0, glintWave(pos.x, pos.z, time));
    col = col + l.sunColor * (glint * 0.08 * (1.0 - l.night));
    return fogged(col, pos, eye, l);
}

D3 clampColour(D3 c) { return {clamp01(c.x), clamp01(c.y), clamp01(c.z)}; }

struct Pixels {
    std::vector<unsigned char> rgb;  // row 0 at the bottom, as GL reads it
    D3 at(int x, int yFromTop) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(kHeight - 1 - yFromTop) * kWidth + x) * 3];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
};

Pixels readBack() {
    Pixels p;
    p.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    gl.glFinish();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    return p;
}

// Eight-bit read-back and the GPU's single precision.
constexpr double kTolerance = 3.0 / 255.0;

void expectPixel(const Pixels& px, int x, int y, D3 want) {
    SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
    const D3 got = px.at(x, y);
    want = clampColour(want);
    EXPECT_NEAR(got.x, want.x, kTolerance);
    EXPECT_NEAR(got.y, want.y, kTolerance);
    EXPECT_NEAR(got.z, want.z, kTolerance);
}

// (175, 53) and (163, 53) lie on and beside the noon sun in the sky view.
const int kPixels[][2] = {{20, 15},  {160, 10},  {300, 40}, {80, 90},  {240, 100},
                          {30, 170}, {160, 90}, {290, 160}, {175, 53}, {163, 53}};

class ShaderReferenceGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = new testing_support::GlTestContext;
        ASSERT_TRUE(context->create(kWidth, kHeight)) << context->error;
    }
    static void TearDownTestSuite() {
        delete context;
        gl = GlFunctionTable{};
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(initSceneRenderer(renderer, error)) << error;
    }
    void TearDown() override {
        freeSceneMeshes(meshes);
        destroySceneRenderer(renderer);
    }

    static testing_support::GlTestContext* context;
    SceneRenderer renderer;
    SceneMeshes meshes;  // every slot empty unless a test fills one
};
testing_support::GlTestContext* ShaderReferenceGl::context = nullptr;

}  // namespace

TEST_F(ShaderReferenceGl, SkyGradientAndSunHalo) {
    struct Case {
        const char* name;
        float hour;
        int raining;
        const Light* light;
        D3 eye, centre;
    };
    const Case cases[] = {
        // Looking up towards the noon sun: halo and disc over the upper gradient.
        {"noon", 12.0f, 0, &kDryNoon, {300, 40, 200}, {300, 1040, 700}},
        {"rainy noon", 12.0f, 1, &kRainyNoon, {300, 40, 200}, {300, 1040, 700}},
        // Towards the setting sun just above the horizon: the steep low end of the gradient
        // and the full-strength halo.
        {"sunset", 18.0f, 0, &kDrySunset, {600, 20, 400}, {600 - 916.2, 20 + 120, 400 + 400.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinholeCamera cam = pinhole(c.eye, c.centre);
        renderScene(renderer, frameView(cam, c.centre, c.hour, c.raining, 0.0f), meshes);
        const Pixels px = readBack();
        for (const auto& p : kPixels) expectPixel(px, p[0], p[1], skyColour(cam, *c.light, p[0], p[1]));
    }
}

TEST_F(ShaderReferenceGl, LitPlaneWithDistanceFog) {
    // One plain, non-emissive quad at height 0 reaching far beyond the view; the camera looks
    // down at it from 330 units up, so the pixels lie 350 to 1700 units away and the fog goes
    // from a trace to most of the colour.
    const D3 base{0.5, 0.1, 0.1};
    VertexList quad;
    pushQuad(quad, {-3000, 0, -3000}, {3000, 0, -3000}, {3000, 0, 3000}, {-3000, 0, 3000}, {0, 1, 0},
             {0.5f, 0.1f, 0.1f}, 0.0f, Material::plain);
    gpuMeshUploader()(meshes.chunks[0], quad, false);

    const D3 eye{700, 330, 700}, centre{384, 0, 384};
    const PinholeCamera cam = pinhole(eye, centre);
    for (int raining : {0, 1}) {
        SCOPED_TRACE(raining);
        const Light& l = raining ? kRainyNoon : kDryNoon;
        renderScene(renderer, frameView(cam, centre, 12.0f, raining, 0.0f), meshes);
        const Pixels px = readBack();
        for (const auto& p : kPixels) {
            const D3 ray = cam.ray(p[0], p[1]);
            ASSERT_LT(ray.y, 0.0) << "every pixel of the table sees the plane";
            const D3 ground = eye + ray * (-eye.y / ray.y);
            expectPixel(px, p[0], p[1], plainGroundColour(base, ground, eye, l));
        }
    }
}

TEST_F(ShaderReferenceGl, WaterOverTheSky) {
    // The water plane alone (height 6 over the map), blended at 93 % over the sky behind it:
    // seen from above, and at grazing angles where the Fresnel mix towards the sky is strong.
    VertexList water;
    fillWaterVertices(water);
    gpuMeshUploader()(meshes.water, water, false);

    struct View {
        const char* name;
        D3 eye, centre;
        int pixels[8][2];
    };
    const View views[] = {
        {"from above", {560, 330, 560}, {384, 6, 384},
         {{300, 40}, {80, 90}, {30, 170}, {160, 90}, {290, 160}, {200, 60}, {120, 130}, {250, 20}}},
        {"grazing", {640, 50, 640}, {300, 6, 300},
         {{60, 100}, {250, 100}, {100, 120}, {160, 140}, {40, 170}, {160, 95}, {220, 110}, {120, 105}}},
    };
    const double time = 2.25;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const PinholeCamera cam = pinhole(view.eye, view.centre);
        for (int raining : {0, 1}) {
            SCOPED_TRACE(raining);
            const Light& l = raining ? kRainyNoon : kDryNoon;
            renderScene(renderer, frameView(cam, view.centre, 12.0f, raining, static_cast<float>(time)), meshes);
            const Pixels px = readBack();
            for (const auto& p : view.pixels) {
                const D3 ray = cam.ray(p[0], p[1]);
                ASSERT_LT(ray.y, 0.0);
                const D3 point = view.eye + ray * ((6.0 - view.eye.y) / ray.y);
                ASSERT_TRUE(point.x > 0 && point.x < 768 && point.z > 0 && point.z < 768) << "on the water plane";
                // Glints switch on over a few hundredths of the wave: keep away from their edge.
                ASSERT_LT(glintWave(point.x, point.z, time), 0.9) << "not on a glint";
                const D3 top = clampColour(waterColour(point, view.eye, l, time));
                const D3 behind = clampColour(skyColour(cam, l, p[0], p[1]));
                expectPixel(px, p[0], p[1], top * 0.93 + behind * 0.07);
            }
        }
    }
}
