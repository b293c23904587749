// The scene renderer on a real context (llvmpipe under Xvfb): program builds, a frame of the
// start-up city read back pixel by pixel, and the shadow map following the quality setting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "city/city.h"
#include "foundation/gl.h"
#include "render/scene_renderer.h"
#include "render/world_meshes.h"
#include "tests/support/gl_context.h"

namespace {

// Draws a generated city with the scene renderer on a real GL context and checks the pixels read
// back. The context, city and meshes are built once and shared by the suite, while each test gets
// a new renderer. A drawing test fills a FrameView through makeView, passes it to renderScene,
// copies the framebuffer with readBack and compares the pixels with a CPU-computed sky, another
// frame or a threshold. Each frame has to be read back before the next one is drawn.
constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct Camera {
    float yaw = 0.8f, pitch = 0.95f, distance = 190.0f;
};

// The eye orbits the target at cam.distance: pitch is the angle above the horizontal, and yaw 0
// puts the eye on the +z side. The defaults place it about 155 units above the target (190 x sin
// 0.95).
FrameView makeView(const City& city, int width, int height, float hour, int shadowSize, Camera cam) {
    FrameView v;
    v.width = width;
    v.height = height;
    v.target = {384.0f, city.terrainHeightAt(384.0f, 384.0f), 384.0f};
    v.eye = v.target + cam.distance * Vec3{std::cos(cam.pitch) * std::sin(cam.yaw), std::sin(cam.pitch),
                                           std::cos(cam.pitch) * std::cos(cam.yaw)};
    const Mat4 proj = Mat4::perspective(0.8f, static_cast<float>(width) / static_cast<float>(height), 2.0f, 4000.0f);
    v.viewProj = Mat4::multiply(proj, Mat4::lookAt(v.eye, v.target, {0.0f, 1.0f, 0.0f}));
    v.hour = hour;
    v.raining = 0;
    v.time = 1.5f;
    v.shadowMapSize = shadowSize;
    return v;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // row 0 at the bottom, as GL reads it
    // Flips the row, because yFromTop counts downwards: in a frame 270 high, yFromTop 0 reads row
    // 269. Both coordinates must lie inside the frame.
    Vec3 at(int x, int yFromTop) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(height - 1 - yFromTop) * width + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    float meanBrightness() const {
        double sum = 0;
        for (unsigned char c : rgb) sum += c;
        return static_cast<float>(sum / rgb.size() / 255.0);
    }
};

Pixels readBack(int width, int height) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height * 3);
    gl.glFinish();
    // Rows must be packed without padding, since at() and the size of rgb count exactly three
    // bytes per pixel. GL's default alignment of 4 can pad a row.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    return p;
}

// What the sky shader gives for a pixel, computed on the CPU from the same formulas.
Vec3 expectedSky(const FrameView& view, const Lighting& l, int x, int yFromTop) {
    const float nx = (x + 0.5f) / view.width * 2.0f - 1.0f;
    const float ny = 1.0f - (yFromTop + 0.5f) / view.height * 2.0f;
    const Vec3 dir = normalize(Mat4::transformPoint(view.viewProj.inverse(), {nx, ny, 1.0f}));
    // The clamp gives directions below the horizon the plain horizon colour and keeps pow away
    // from a negative base. The exponent makes the gradient steepest near the horizon: dir.y 0.1
    // already gives t of about 0.28.
    const float t = std::pow(std::fmin(std::fmax(dir.y, 0.0f), 1.0f), 0.55f);
    Vec3 col = l.horizonColor + t * (l.skyColor - l.horizonColor);
    const float sun = std::fmax(dot(dir, l.sunDir), 0.0f);
    // The power of 8 is the wide halo and the power of 400 the narrow disc: at a cosine of 0.99
    // they are about 0.92 and 0.02. The sum can pass 1, so callers cap it.
    return col + (0.35f * std::pow(sun, 8.0f) + 1.5f * std::pow(sun, 400.0f)) * l.sunGlow * l.sunColor;
}

class SceneRendererGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = new testing_support::GlTestContext;
        ASSERT_TRUE(context->create(kWidth, kHeight)) << context->error;
        initDistrictColors();
        city = new City;
        // The argument is fixed because the tests rely on this map, with grass at its centre and
        // ground that shadows fall on.
        city->generate(2026);
        meshes = new SceneMeshes;
        rebuildWorldMeshes(*meshes, *city);
    }
    static void TearDownTestSuite() {
        // GL objects are freed while their context still exists; the global table is cleared last
        // so that no entry outlives the context.
        freeSceneMeshes(*meshes);
        delete meshes;
        delete city;
        delete context;
        gl = GlFunctionTable{};
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(initSceneRenderer(renderer, error)) << error;
        // A successful start that still leaves text in error fails too.
        EXPECT_TRUE(error.empty()) << error;
    }
    void TearDown() override { destroySceneRenderer(renderer); }

    static testing_support::GlTestContext* context;
    static City* city;
    static SceneMeshes* meshes;
    SceneRenderer renderer;
};
testing_support::GlTestContext* SceneRendererGl::context = nullptr;
City* SceneRendererGl::city = nullptr;
SceneMeshes* SceneRendererGl::meshes = nullptr;

TEST_F(SceneRendererGl, BuildsEveryProgram) {
    EXPECT_NE(renderer.worldProgram, 0u);
    EXPECT_NE(renderer.shadowProgram, 0u);
    EXPECT_NE(renderer.waterProgram, 0u);
    EXPECT_NE(renderer.skyProgram, 0u);
    EXPECT_NE(renderer.skyVertexArray, 0u);
    // No shadow map exists yet; renderScene creates one when a view asks for it.
    EXPECT_EQ(renderer.shadowSize, 0);
}

TEST_F(SceneRendererGl, MorningFrameShowsSkyAboveAndTerrainBelow) {
    // A low camera so the upper part of the view looks over the horizon.
    const FrameView view = makeView(*city, kWidth, kHeight, 9.0f, 1024, {0.8f, 0.2f, 300.0f});
    renderScene(renderer, view, *meshes);
    EXPECT_EQ(renderer.shadowSize, 1024);
    const Pixels px = readBack(kWidth, kHeight);
    const Lighting l = computeSkyLighting(9.0f, 0);

    for (int x : {10, kWidth / 2, kWidth - 10}) {
        // The camera looks 0.2 rad down with half a field of view of 0.4 rad, which puts the
        // horizon near row 70, well below these two rows.
        for (int y : {2, 20}) {
            const Vec3 got = px.at(x, y);
            const Vec3 want = expectedSky(view, l, x, y);
            EXPECT_NEAR(got.x, std::fmin(want.x, 1.0f), 0.02f) << x << "," << y;
            EXPECT_NEAR(got.y, std::fmin(want.y, 1.0f), 0.02f) << x << "," << y;
            EXPECT_NEAR(got.z, std::fmin(want.z, 1.0f), 0.02f) << x << "," << y;
            EXPECT_GT(got.z, got.x);  // blue sky
        }
    }
    // The screen centre is the camera target: the flat grass in the middle of a spring map.
    for (int dx : {-20, 0, 20}) {
        const Vec3 ground = px.at(kWidth / 2 + dx, kHeight / 2);
        EXPECT_GT(ground.y, ground.x + 0.05f) << dx;
        EXPECT_GT(ground.y, ground.z + 0.05f) << dx;
    }
    // The bottom rows are ground too, nothing like the sky above them.
    const Vec3 bottom = px.at(kWidth / 2, kHeight - 3);
    // Evaluated on a ground pixel, the formula gives the colour that would show there if no
    // terrain covered the sky.
    const Vec3 skyAbove = expectedSky(view, l, kWidth / 2, kHeight - 3);
    EXPECT_GT(std::fabs(bottom.z - skyAbove.z) + std::fabs(bottom.x - skyAbove.x), 0.2f);
}

TEST_F(SceneRendererGl, ShadowMapFollowsQualityAndDarkensSomeGround) {
    // One renderer goes through creating, resizing and releasing the map. Frame 0 is the
    // unshadowed reference and frame 1 the shadowed one.
    const int sizes[] = {0, 2048, 1024, 0};
    std::vector<Pixels> frames;
    for (int size : sizes) {
        const FrameView view = makeView(*city, kWidth, kHeight, 15.0f, size, {0.8f, 0.95f, 190.0f});
        renderScene(renderer, view, *meshes);
        EXPECT_EQ(renderer.shadowSize, size);
        EXPECT_EQ(renderer.shadowTexture != 0, size > 0);
        frames.push_back(readBack(kWidth, kHeight));
    }
    // Trees and hills cast shadows: with a shadow map some pixels get darker, none brighter.
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < frames[0].rgb.size(); i += 3) {
        const int lit = frames[0].rgb[i] + frames[0].rgb[i + 1] + frames[0].rgb[i + 2];
        const int shaded = frames[1].rgb[i] + frames[1].rgb[i + 1] + frames[1].rgb[i + 2];
        // Sums run from 0 to 765. For a lit sum of 300, a shaded 269 counts as darker and 270 does
        // not; 307 counts as brighter and 306 does not.
        darker += shaded + 30 < lit;
        brighter += shaded > lit + 6;
    }
    EXPECT_GT(darker, 200);
    EXPECT_EQ(brighter, 0);
    // Without shadows the last frame equals the first.
    EXPECT_EQ(frames[3].rgb, frames[0].rgb);
    // These are identity-matrix values: at size 0 the light matrix keeps nothing from the 1024
    // frame.
    EXPECT_EQ(renderer.lightViewProj.m[0], 1.0f);
    EXPECT_EQ(renderer.lightViewProj.m[12], 0.0f);
}

TEST_F(SceneRendererGl, NightIsDarkerAndATinyViewportStillRenders) {
    // Camera, size and shadow setting match in both frames, so only the hour can change the
    // brightness.
    renderScene(renderer, makeView(*city, kWidth, kHeight, 12.0f, 0, {}), *meshes);
    const float noon = readBack(kWidth, kHeight).meanBrightness();
    renderScene(renderer, makeView(*city, kWidth, kHeight, 1.0f, 0, {}), *meshes);
    const float night = readBack(kWidth, kHeight).meanBrightness();
    EXPECT_LT(night, 0.5f * noon);

    renderScene(renderer, makeView(*city, 1, 1, 12.0f, 1024, {}), *meshes);
    const Pixels one = readBack(1, 1);
    // The mean covers one pixel's three bytes, which must add up to at least 39 of 765.
    EXPECT_GT(one.meanBrightness(), 0.05f);
}

}  // namespace
