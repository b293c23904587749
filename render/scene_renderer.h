// The 3D scene: one frame's sky lighting from the hour and the rain flag, the sun's shadow map,
// and the sky, world and water passes drawn before the 2D interface.
#pragma once

#include <cstdint>
#include <string>

#include "render/frame_view.h"
#include "render/math.h"

struct SceneMeshes;

struct SceneRenderer {
    uint32_t worldProgram = 0;
    uint32_t shadowProgram = 0;
    uint32_t waterProgram = 0;
    uint32_t skyProgram = 0;
    uint32_t skyVertexArray = 0;     // empty vertex array bound for the full-screen sky triangle
    uint32_t shadowFramebuffer = 0;  // depth-only framebuffer of the shadow map
    uint32_t shadowTexture = 0;
    int32_t shadowSize = 0;          // edge of the working shadow map in texels; 0 = no shadows
    Mat4 lightViewProj;              // this frame's light view-projection; identity without shadows
    // Both passes draw every building slot instead of only those their view can see. The frame
    // is the same either way; the switch is there to compare the two.
    bool drawEveryBuildingSlot = false;
};

// One frame's sky and sun state.
struct Lighting {
    Vec3 sunDir;        // unit vector toward the sun (below the horizon at night)
    Vec3 sunColor;      // sun light, the moon's at night; may exceed 1
    Vec3 skyColor;      // zenith; upper half of the ambient hemisphere
    Vec3 horizonColor;  // horizon, fog and clear colour
    Vec3 groundColor;   // lower half of the ambient hemisphere
    float night = 0.0f;
    float fogDensity = 0.0009f;
    float sunGlow = 0.2f;
};

extern const char* const worldVertexShader;
extern const char* const worldFragmentShader;
extern const char* const shadowVertexShader;
extern const char* const shadowFragmentShader;
extern const char* const waterVertexShader;
extern const char* const waterFragmentShader;
extern const char* const skyVertexShader;
extern const char* const skyFragmentShader;

// Builds the four programs (every one, whatever happened to the others; logs go to `error`),
// the sky's vertex array, and turns face culling off. True when all four programs linked.
bool initSceneRenderer(SceneRenderer& renderer, std::string& error);
// Creates, resizes or frees the shadow map to match `size` (0 or negative: none).
void setShadowMapSize(SceneRenderer& renderer, int32_t size);
void destroySceneRenderer(SceneRenderer& renderer);

Lighting computeSkyLighting(float hour, int32_t raining);

void renderShadowPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                      const SceneMeshes& meshes);
// Whether the shadow pass draws the building slot: its box lies in the light's box
// (renderer.lightViewProj, set by the pass), and the shadow it casts can fall on something the
// camera of `view` sees. Either way the frame is the same.
bool shadowPassDrawsSlot(const SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                         const SceneMeshes& meshes, int32_t slot);
void renderSkyPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting);
void renderWorldPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                     const SceneMeshes& meshes, bool useShadow);
void renderWaterPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                     const SceneMeshes& meshes);
// The whole 3D frame into framebuffer 0.
void renderScene(SceneRenderer& renderer, const FrameView& view, const SceneMeshes& meshes);
