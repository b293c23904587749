// The building slots that a pass skips, on the dense map and a real context with the game's
// multisampling: frames drawn with the skipping equal the frames with every slot drawn, pixel for
// pixel, at the game's default camera, the title screen's orbit, near a map corner looking out
// and looking straight down, with and without shadows; a slot outside the camera's view whose
// shadow falls inside it still casts that shadow; and both passes draw by the slots' bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "city/city.h"
#include "foundation/gl.h"
#include "game/app.h"
#include "game/game_main.h"
#include "render/building_meshes.h"
#include "render/scene_renderer.h"
#include "render/traffic.h"
#include "render/world_meshes.h"
#include "tests/render/dense_city.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

std::vector<unsigned char> readBack() {
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    gl.glFinish();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

size_t differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// How many non-empty building slots meet the clip volume of viewProj, and how many there are.
struct SlotCount {
    int seen = 0, filled = 0;
};
SlotCount slotsSeenBy(const SceneMeshes& meshes, const Mat4& viewProj) {
    SlotCount c;
    for (const Bounds& b : meshes.buildingBounds) {
        if (b.empty()) continue;
        ++c.filled;
        c.seen += boxMeetsClipVolume(viewProj, b);
    }
    return c;
}

// A copy of the meshes (sharing their GL objects) without building slot k.
SceneMeshes withoutSlot(const SceneMeshes& meshes, int k) {
    SceneMeshes m = meshes;
    m.buildingSlots[k] = GpuMesh{};
    m.buildingBounds[k] = Bounds{};
    return m;
}

class SlotSkippingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = new testing_support::GlTestContext;
        ASSERT_TRUE(context->create(kWidth, kHeight, 4)) << context->error;
        initDistrictColors();
        initBuildingPalettes();
        initCarColors();
        app = new App;
        testing_support::stageDenseCity(app->city);
        rebuildWorldMeshes(app->sceneMeshes, app->city);
    }
    static void TearDownTestSuite() {
        delete app;  // frees the meshes while the context is current
        delete context;
        gl = GlFunctionTable{};
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(initSceneRenderer(renderer, error)) << error;
    }
    void TearDown() override { destroySceneRenderer(renderer); }

    // The game's frame view of a game-screen camera, or of the title's orbit at a yaw.
    static FrameView gameView(Camera camera, float hour) {
        app->screen = Screen::game;
        app->camera = camera;
        app->city.hour = hour;
        return app->buildFrameView(input(), 1.0f);
    }
    static FrameView titleView(float yaw) {
        app->screen = Screen::title;
        app->menuOrbitYaw = yaw;
        orbitMenuCamera(*app, input(), 0.0f);
        return app->buildFrameView(input(), 1.0f);
    }
    static InputState input() {
        InputState in;
        in.width = kWidth;
        in.height = kHeight;
        return in;
    }

    std::vector<unsigned char> frame(const FrameView& view, const SceneMeshes& meshes, bool everySlot) {
        renderer.drawEveryBuildingSlot = everySlot;
        renderScene(renderer, view, meshes);
        return readBack();
    }

    static testing_support::GlTestContext* context;
    static App* app;
    SceneRenderer renderer;
};
testing_support::GlTestContext* SlotSkippingGl::context = nullptr;
App* SlotSkippingGl::app = nullptr;

TEST_F(SlotSkippingGl, SkippingDrawsTheFrameOfEverySlot) {
    Camera corner;  // near the map's (0, 0) corner, looking out over it
    corner.targetX = 40.0f;
    corner.targetZ = 40.0f;
    corner.yaw = 0.785f;
    corner.pitch = 0.52f;
    corner.distance = 60.0f;
    Camera down = startCamera();  // as near straight down as a look-at view can be
    down.pitch = 1.5f;
    struct Case {
        const char* name;
        FrameView view;
    } cases[] = {
        {"default camera", gameView(startCamera(), 9.0f)},
        {"default camera, low evening sun", gameView(startCamera(), 17.5f)},
        {"title orbit", titleView(0.0f)},
        {"title orbit, half round", titleView(3.14f)},
        {"map corner looking out", gameView(corner, 16.0f)},
        {"straight down", gameView(down, 12.0f)},
    };
    const SceneMeshes& meshes = app->sceneMeshes;
    std::map<std::string, std::pair<int, int>> shadowCasters;  // drawn, in the light's box
    for (Case& c : cases) {
        for (int shadowSize : {0, 1024}) {
            const std::string name = std::string(c.name) + (shadowSize ? ", shadows" : ", no shadows");
            c.view.shadowMapSize = shadowSize;
            const std::vector<unsigned char> every = frame(c.view, meshes, true);
            const std::vector<unsigned char> skipping = frame(c.view, meshes, false);
            EXPECT_EQ(differingBytes(every, skipping), 0u) << name;
            // Each pass had slots to skip, so the frames were drawn differently.
            const SlotCount inView = slotsSeenBy(meshes, c.view.viewProj);
            EXPECT_EQ(inView.filled, kBuildingSlotCount) << name;
            EXPECT_LT(inView.seen, inView.filled) << name;
            EXPECT_GT(inView.seen, 0) << name;
            if (shadowSize > 0) {
                ASSERT_EQ(renderer.shadowSize, shadowSize) << name;
                const int inLight = slotsSeenBy(meshes, renderer.lightViewProj).seen;
                EXPECT_LT(inLight, inView.filled) << name;
                const Lighting lighting = computeSkyLighting(c.view.hour, c.view.raining);
                int cast = 0;
                for (int k = 0; k < kBuildingSlotCount; ++k) {
                    cast += shadowPassDrawsSlot(renderer, c.view, lighting, meshes, k);
                }
                EXPECT_LE(cast, inLight) << name;
                shadowCasters[c.name] = {cast, inLight};
            }
        }
    }
    // At the game's camera the shadow pass also leaves out slots whose shadows fall outside the
    // view, though the light's box holds them.
    EXPECT_LT(shadowCasters["default camera"].first, shadowCasters["default camera"].second);
}

// In the late afternoon the sun stands low in the west and the towers' shadows are long: one of
// the slots just beyond the view's edge throws its shadow into the view. The world pass skips
// that slot, the shadow pass does not, and the frame keeps the shadow.
TEST_F(SlotSkippingGl, ASlotOutsideTheViewStillCastsItsShadowIntoIt) {
    FrameView view = gameView(startCamera(), 17.0f);
    view.shadowMapSize = 1024;
    const SceneMeshes& meshes = app->sceneMeshes;
    const std::vector<unsigned char> every = frame(view, meshes, true);
    const std::vector<unsigned char> skipping = frame(view, meshes, false);
    EXPECT_EQ(differingBytes(every, skipping), 0u);

    // The slots only the sun sees, nearest the camera target first.
    std::vector<int> candidates;
    for (int k = 0; k < kBuildingSlotCount; ++k) {
        const Bounds& b = meshes.buildingBounds[k];
        if (!b.empty() && !boxMeetsClipVolume(view.viewProj, b) && boxMeetsClipVolume(renderer.lightViewProj, b))
            candidates.push_back(k);
    }
    ASSERT_FALSE(candidates.empty());
    const auto distance = [&](int k) {
        const Bounds& b = meshes.buildingBounds[k];
        return std::hypot(0.5f * (b.min.x + b.max.x) - view.target.x, 0.5f * (b.min.z + b.max.z) - view.target.z);
    };
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return distance(a) < distance(b); });
    int caster = -1;
    for (size_t i = 0; i < std::min<size_t>(candidates.size(), 8) && caster < 0; ++i) {
        const SceneMeshes without = withoutSlot(meshes, candidates[i]);
        if (differingBytes(frame(view, without, true), every) > 0) caster = candidates[i];
    }
    EXPECT_GE(caster, 0) << "no slot outside the view shades it";
}

// With every slot's bounds moved out of both views, the skipping draws what a map without
// buildings shows (no walls, no shadows of them); the switch still draws every slot.
TEST_F(SlotSkippingGl, BothPassesDrawByTheBounds) {
    FrameView view = gameView(startCamera(), 15.0f);
    view.shadowMapSize = 1024;
    const SceneMeshes& meshes = app->sceneMeshes;
    SceneMeshes misplaced = meshes;
    SceneMeshes bare = meshes;
    for (int k = 0; k < kBuildingSlotCount; ++k) {
        misplaced.buildingBounds[k] = Bounds{};
        misplaced.buildingBounds[k].include({-5000.0f, -5000.0f, -5000.0f});
        bare.buildingSlots[k] = GpuMesh{};
        bare.buildingBounds[k] = Bounds{};
    }
    const std::vector<unsigned char> full = frame(view, meshes, false);
    const std::vector<unsigned char> noBuildings = frame(view, bare, false);
    ASSERT_GT(differingBytes(full, noBuildings), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(differingBytes(frame(view, misplaced, false), noBuildings), 0u);
    EXPECT_EQ(differingBytes(frame(view, misplaced, true), full), 0u);

    // The buildings' shadows alone: bounds that the light sees but the camera does not (a small
    // box high above the target, inside the light box and above the camera's view) keep every
    // slot out of the world pass and in the shadow pass.
    SceneMeshes shadowsOnly = meshes;
    for (Bounds& b : shadowsOnly.buildingBounds) {
        b = Bounds{};
        b.include(view.target + Vec3{-1.0f, 200.0f, -1.0f});
        b.include(view.target + Vec3{1.0f, 201.0f, 1.0f});
    }
    ASSERT_FALSE(boxMeetsClipVolume(view.viewProj, shadowsOnly.buildingBounds[0]));
    const std::vector<unsigned char> shaded = frame(view, shadowsOnly, false);
    ASSERT_TRUE(boxMeetsClipVolume(renderer.lightViewProj, shadowsOnly.buildingBounds[0]));
    EXPECT_GT(differingBytes(shaded, noBuildings), 0u) << "the shadow pass left the slots out";
    EXPECT_GT(differingBytes(shaded, full), 0u) << "the world pass drew the slots";
}

}  // namespace
