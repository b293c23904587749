#include "render/scene_renderer.h"

#include <cmath>
#include <limits>

#include "foundation/gl.h"
#include "render/world_meshes.h"

namespace {

// Edge of the sun's square box around the camera's target, in world units.
constexpr float kLightBoxSize = 520.0f;

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Clamping first makes inputs outside 0..1 give exactly 0 or 1 instead of running off along the
// cubic. An input of 0.25 gives 0.0625 * 2.5 = 0.156.
float smoothstep01(float t) {
    float c = clamp01(t);
    return c * c * (3.0f - 2.0f * c);
}

Vec3 mix(const Vec3& a, const Vec3& b, float f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f}; }

// A name that is not an active uniform yields location -1, which the glUniform calls silently
// ignore. The setters below write to the program in use, so glUseProgram(program) has to come
// before them.
GLint uniform(uint32_t program, const char* name) { return gl.glGetUniformLocation(program, name); }
void setVec3(uint32_t program, const char* name, const Vec3& v) { gl.glUniform3f(uniform(program, name), v.x, v.y, v.z); }
void setFloat(uint32_t program, const char* name, float v) { gl.glUniform1f(uniform(program, name), v); }
void setInt(uint32_t program, const char* name, int32_t v) { gl.glUniform1i(uniform(program, name), v); }
void setMat4(uint32_t program, const char* name, const Mat4& m) {
    gl.glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, m.m);
}

// The building slots that can reach a pixel of the world pass's view, or all of them when asked.
void drawBuildingSlots(const SceneRenderer& renderer, const SceneMeshes& meshes, const Mat4& viewProj) {
    if (renderer.drawEveryBuildingSlot) {
        drawBuildingMesh(meshes);
    } else {
        drawBuildingSlotsSeenBy(meshes, viewProj);
    }
}

// How far a shadow can reach from its caster. Light travels away from the sun, so a caster
// darkens only what lies behind it along that direction, down to the lowest point anything
// that takes a shadow has: the terrain and the buildings carry boxes, and roads, trees,
// vehicles and the hover marker stand on the terrain. The world shader's filter reads two
// texels around a receiver's own (nine taps one texel apart, each filtered over four texels),
// so the caster is first widened by three texels of the map. With the sun low or under the
// horizon the reach is not bounded and every slot in the light's box is drawn.
struct ShadowReach {
    bool bounded = false;
    Vec3 direction;       // the way the light travels
    float perHeight = 0;  // distance along `direction` per unit of height lost
    float lowest = 0;     // lowest receiver, less a margin
    float widen = 0;      // world units of the filter's texels
};

ShadowReach shadowReach(const SceneRenderer& renderer, const Lighting& lighting, const SceneMeshes& meshes) {
    ShadowReach reach;
    constexpr float kLowestSun = 0.05f;  // sine of the sun's height above the horizon
    if (lighting.sunDir.y < kLowestSun || renderer.shadowSize <= 0) return reach;
    float lowest = std::numeric_limits<float>::infinity();
    for (const Bounds& box : meshes.chunkBounds) {
        if (!box.empty()) lowest = std::fmin(lowest, box.min.y);
    }
    for (const Bounds& box : meshes.buildingBounds) {
        if (!box.empty()) lowest = std::fmin(lowest, box.min.y);
    }
    if (!std::isfinite(lowest)) return reach;  // nothing to receive a shadow but what is unbounded
    reach.bounded = true;
    reach.direction = -lighting.sunDir;
    reach.perHeight = 1.0f / lighting.sunDir.y;
    reach.lowest = lowest - 1.0f;
    reach.widen = 3.0f * kLightBoxSize / static_cast<float>(renderer.shadowSize);
    return reach;
}

bool castsIntoView(const ShadowReach& reach, const Bounds& box, const Mat4& viewProj) {
    if (!reach.bounded) return true;
    if (box.empty()) return false;
    Bounds wide = box;
    wide.min = wide.min - Vec3{reach.widen, reach.widen, reach.widen};
    wide.max = wide.max + Vec3{reach.widen, reach.widen, reach.widen};
    const float distance = std::fmax(0.0f, (wide.max.y - reach.lowest) * reach.perHeight);
    return sweptBoxMeetsClipVolume(viewProj, wide, distance * reach.direction);
}

bool drawsInShadowPass(const SceneRenderer& renderer, const ShadowReach& reach, const Bounds& box,
                       const Mat4& viewProj) {
    return boxMeetsClipVolume(renderer.lightViewProj, box) && castsIntoView(reach, box, viewProj);
}

// Zeroing the handles makes a second call harmless, and zeroing the size tells renderScene that
// there is no map to use.
void freeShadowMap(SceneRenderer& renderer) {
    if (renderer.shadowFramebuffer != 0) gl.glDeleteFramebuffers(1, &renderer.shadowFramebuffer);
    if (renderer.shadowTexture != 0) gl.glDeleteTextures(1, &renderer.shadowTexture);
    renderer.shadowFramebuffer = 0;
    renderer.shadowTexture = 0;
    renderer.shadowSize = 0;
}

}  // namespace

bool initSceneRenderer(SceneRenderer& renderer, std::string& error) {
    bool ok = true;
    // buildProgram stands to the left of &&, so it runs even when an earlier build failed; with ok
    // first, short-circuiting would skip the remaining programs and their logs.
    ok = buildProgram(renderer.worldProgram, worldVertexShader, worldFragmentShader, &error) && ok;
    ok = buildProgram(renderer.shadowProgram, shadowVertexShader, shadowFragmentShader, &error) && ok;
    ok = buildProgram(renderer.waterProgram, waterVertexShader, waterFragmentShader, &error) && ok;
    ok = buildProgram(renderer.skyProgram, skyVertexShader, skyFragmentShader, &error) && ok;
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes. The check keeps a repeated init from leaking the first one.
    if (renderer.skyVertexArray == 0) gl.glGenVertexArrays(1, &renderer.skyVertexArray);
    // Every mesh is two-sided; culling stays off for the whole run.
    gl.glDisable(GL_CULL_FACE);
    return ok;
}

void setShadowMapSize(SceneRenderer& renderer, int32_t size) {
    if (size < 0) size = 0;
    // A map that already has the wanted size is kept, so calling this every frame costs almost
    // nothing. After a failed attempt at 2048 the stored size is still 0, so the sizes differ and
    // the map is rebuilt.
    if (size == renderer.shadowSize) {
        if (size > 0 && renderer.shadowFramebuffer != 0) return;
        // With no shadows wanted, stop only once nothing is left over: the handles of a
        // framebuffer that came out incomplete are still set and must not leak.
        if (size == 0 && renderer.shadowFramebuffer == 0 && renderer.shadowTexture == 0) return;
    }
    freeShadowMap(renderer);
    if (size == 0) return;

    gl.glGenTextures(1, &renderer.shadowTexture);
    gl.glBindTexture(GL_TEXTURE_2D, renderer.shadowTexture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The world shader reads this texture through a sampler2DShadow, which needs comparison mode.
    // A lookup then returns how much of the sample passes reference <= stored depth, not the depth
    // itself.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    gl.glGenFramebuffers(1, &renderer.shadowFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, renderer.shadowFramebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, renderer.shadowTexture, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off; OpenGL
    // 3.3 may otherwise report the framebuffer as incomplete.
    gl.glDrawBuffer(GL_NONE);
    gl.glReadBuffer(GL_NONE);
    GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // An incomplete map keeps its handles but no size: the frame is drawn without shadows and
    // the next call frees and retries it.
    if (status == GL_FRAMEBUFFER_COMPLETE) renderer.shadowSize = size;
}

void destroySceneRenderer(SceneRenderer& renderer) {
    // Size 0 also frees the handles left by an incomplete map. The GL context must still be
    // current here.
    setShadowMapSize(renderer, 0);
    deleteProgram(renderer.worldProgram);
    deleteProgram(renderer.shadowProgram);
    deleteProgram(renderer.waterProgram);
    deleteProgram(renderer.skyProgram);
    if (renderer.skyVertexArray != 0) gl.glDeleteVertexArrays(1, &renderer.skyVertexArray);
    renderer.skyVertexArray = 0;
}

Lighting computeSkyLighting(float hour, int32_t raining) {
    Lighting l;
    // Hour 6 gives angle 0 with the sun on the horizon toward +x, hour 12 a quarter turn with s =
    // 1, and hour 18 the opposite horizon.
    const float a = (hour - 6.0f) / 24.0f * 6.2831855f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    // The constant z part tilts the sun's path, so at noon the direction is not parallel to the
    // (0, 1, 0) up vector that renderShadowPass gives lookAt.
    l.sunDir = normalize({0.8f * c, s, 0.35f});
    // Daylight is 0 until 4.5, 1 from 7 to 18 and 0 again from 20.5. At 5.75 the first factor is
    // smoothstep01(0.5) = 0.5, so d is 0.5.
    const float d = smoothstep01((hour - 4.5f) / 2.5f) * (1.0f - smoothstep01((hour - 18.0f) / 2.5f));
    // Horizon glow is 1 when s is 0 and gone once |s| reaches 0.2, on both sides of sunrise and
    // sunset. The next value, e, stays 0 while the sun is down and reaches 1 at s = 0.4, fading
    // sunColor from the night tint to daylight.
    const float g = std::fmax(0.0f, 1.0f - 5.0f * std::fabs(s));
    const float e = clamp01(2.5f * s);
    l.skyColor = {0.05f + 0.21f * d, 0.07f + 0.41f * d, 0.15f + 0.69f * d};
    const Vec3 horizonBase{0.15f + 0.59f * d, 0.17f + 0.68f * d, 0.26f + 0.67f * d};
    l.horizonColor = mix(horizonBase, {1.0f, 0.58f, 0.32f}, 0.7f * g);
    const Vec3 daySun = 1.1f * mix({1.0f, 0.96f, 0.88f}, {1.0f, 0.56f, 0.28f}, g);
    l.sunColor = mix({0.42f, 0.50f, 0.74f}, daySun, e);
    l.groundColor = {0.12f + 0.18f * d, 0.13f + 0.14f * d, 0.18f + 0.04f * d};
    l.night = 1.0f - d;
    l.fogDensity = 0.0009f;
    l.sunGlow = 0.2f + 0.8f * g;
    // Rain is applied last, on top of the finished colours. The horizon colour it greys is also
    // the fog and clear colour, so the distance and the sky stay matched.
    if (raining != 0) {
        const Vec3 grey{0.50f, 0.52f, 0.55f};
        l.fogDensity = 0.0016f;
        l.sunGlow *= 0.3f;
        l.skyColor = mix(0.7f * l.skyColor, grey, 0.25f);
        l.horizonColor = mix(l.horizonColor, grey, 0.35f);
    }
    return l;
}

void renderShadowPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                      const SceneMeshes& meshes) {
    const Vec3 eye = view.target + 500.0f * lighting.sunDir;
    const Mat4 lightView = Mat4::lookAt(eye, view.target, {0.0f, 1.0f, 0.0f});
    const float half = 0.5f * kLightBoxSize;
    const Mat4 lightProj = Mat4::orthographic(-half, half, -half, half, 1.0f, 1400.0f);
    renderer.lightViewProj = Mat4::multiply(lightProj, lightView);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, renderer.shadowFramebuffer);
    gl.glViewport(0, 0, renderer.shadowSize, renderer.shadowSize);
    gl.glDepthMask(GL_TRUE);  // a masked depth buffer would ignore the clear
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    gl.glPolygonOffset(2.0f, 4.0f);

    const uint32_t p = renderer.shadowProgram;
    gl.glUseProgram(p);
    setMat4(p, "uLightVP", renderer.lightViewProj);
    drawChunkMeshes(meshes);
    drawRoadMesh(meshes);
    // A slot outside the light's box writes no texel of the shadow map, and one whose shadow
    // cannot fall on anything the camera sees writes only texels no pixel reads; one outside
    // the camera's view still casts its shadow into the view.
    if (renderer.drawEveryBuildingSlot) {
        drawBuildingMesh(meshes);
    } else {
        const ShadowReach reach = shadowReach(renderer, lighting, meshes);
        bool draw[kBuildingSlotCount];
        for (int32_t k = 0; k < kBuildingSlotCount; ++k) {
            draw[k] = drawsInShadowPass(renderer, reach, meshes.buildingBounds[k], view.viewProj);
        }
        drawMarkedBuildingSlots(meshes, draw);
    }
    drawTreeMesh(meshes);
    drawVehicleMesh(meshes);

    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool shadowPassDrawsSlot(const SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                         const SceneMeshes& meshes, int32_t slot) {
    if (slot < 0 || slot >= kBuildingSlotCount) return false;
    return drawsInShadowPass(renderer, shadowReach(renderer, lighting, meshes), meshes.buildingBounds[slot],
                             view.viewProj);
}

void renderSkyPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting) {
    // Neither testing nor writing depth lets the sky fill the background while leaving the cleared
    // depth buffer for the world pass.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);
    gl.glDisable(GL_BLEND);
    const uint32_t p = renderer.skyProgram;
    gl.glUseProgram(p);
    setVec3(p, "uZenith", lighting.skyColor);
    setVec3(p, "uHorizon", lighting.horizonColor);
    setVec3(p, "uSunDir", lighting.sunDir);
    setVec3(p, "uSunCol", lighting.sunColor);
    setFloat(p, "uSunGlow", lighting.sunGlow);
    setMat4(p, "uInvVP", view.viewProj.inverse());
    gl.glBindVertexArray(renderer.skyVertexArray);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
}

void renderWorldPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                     const SceneMeshes& meshes, bool useShadow) {
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    const uint32_t p = renderer.worldProgram;
    gl.glUseProgram(p);
    setMat4(p, "uVP", view.viewProj);
    setMat4(p, "uLightVP", renderer.lightViewProj);
    setVec3(p, "uSunDir", lighting.sunDir);
    setVec3(p, "uSunCol", lighting.sunColor);
    setVec3(p, "uSkyCol", lighting.skyColor);
    setVec3(p, "uGroundCol", lighting.groundColor);
    setVec3(p, "uFogCol", lighting.horizonColor);
    setFloat(p, "uFogDen", lighting.fogDensity);
    setFloat(p, "uNight", lighting.night);
    setVec3(p, "uCamPos", view.eye);
    setInt(p, "uUseShadow", useShadow ? 1 : 0);
    setFloat(p, "uShadowTexel", useShadow ? 1.0f / static_cast<float>(renderer.shadowSize) : 0.0f);
    setInt(p, "uShadow", 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, renderer.shadowTexture);
    drawChunkMeshes(meshes);
    drawRoadMesh(meshes);
    drawBuildingSlots(renderer, meshes, view.viewProj);
    drawTreeMesh(meshes);
    drawVehicleMesh(meshes);
    drawHoverMarkerMesh(meshes);
}

void renderWaterPass(SceneRenderer& renderer, const FrameView& view, const Lighting& lighting,
                     const SceneMeshes& meshes) {
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Water is tested against the world's depth but does not write its own. It blends over what is
    // already in the framebuffer, so it has to come after the world pass.
    gl.glDepthMask(GL_FALSE);
    gl.glEnable(GL_DEPTH_TEST);
    const uint32_t p = renderer.waterProgram;
    gl.glUseProgram(p);
    setMat4(p, "uVP", view.viewProj);
    setFloat(p, "uTime", view.time);
    setVec3(p, "uSunDir", lighting.sunDir);
    setVec3(p, "uSunCol", lighting.sunColor);
    setVec3(p, "uSkyCol", lighting.skyColor);
    setVec3(p, "uFogCol", lighting.horizonColor);
    setFloat(p, "uFogDen", lighting.fogDensity);
    setVec3(p, "uCamPos", view.eye);
    setFloat(p, "uNight", lighting.night);
    drawWaterMesh(meshes);
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
}

void renderScene(SceneRenderer& renderer, const FrameView& view, const SceneMeshes& meshes) {
    const Lighting lighting = computeSkyLighting(view.hour, view.raining);
    // This must precede the check below: a requested map that came out incomplete leaves the size
    // at 0, and the frame goes on without shadows.
    setShadowMapSize(renderer, view.shadowMapSize);
    const bool useShadow = renderer.shadowSize > 0;
    if (useShadow) {
        renderShadowPass(renderer, view, lighting, meshes);
    } else {
        renderer.lightViewProj = Mat4::identity();
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The shadow pass set the viewport to the map's size, so the window's size is restored before
    // the clear and the visible passes.
    gl.glViewport(0, 0, view.width, view.height);
    // A scissor rectangle left enabled would limit the clear to part of the window.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glClearColor(lighting.horizonColor.x, lighting.horizonColor.y, lighting.horizonColor.z, 1.0f);
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderSkyPass(renderer, view, lighting);
    renderWorldPass(renderer, view, lighting, meshes, useShadow);
    renderWaterPass(renderer, view, lighting, meshes);
}
