/*
 * Pins the output of computeSkyLighting, called with an hour and a rain value, in three ways:
 * fixed reference values for dry hours, a comparison of wet against dry results, and sweeps over
 * the day. The reference table covers night, both twilights and noon, while the sweeps check the
 * plateaus and the sun vector between those points.
 */
#include <gtest/gtest.h>

#include "render/scene_renderer.h"

namespace {

// Expected dry lighting at one hour. Rows are filled by position, so the field order must match
// the table's initialisers.
struct SkyRow {
    float hour;
    Vec3 sunDir, sunColor, sky, horizon, ground;
    float night, glow;
};

// The tolerance of 0.001 suits expected values rounded to three decimals. Failures are non-fatal,
// so one run reports each wrong component with its hour.
void expectVec(const char* what, float hour, const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " at " << hour;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " at " << hour;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what << " at " << hour;
}

TEST(SkyLighting, ReferenceTable) {
    // Sky and ground blend from day to night by the night factor: at 6, sky x is 0.26 + (0.05 -
    // 0.26) x 0.352 = 0.186. Hours 6 and 19 share that factor, yet their horizons differ because
    // the glow is 1.0 at one and 0.2 at the other.
    const SkyRow rows[] = {
        {0, {0.000f, -0.944f, 0.330f}, {0.42f, 0.50f, 0.74f}, {0.05f, 0.07f, 0.15f}, {0.15f, 0.17f, 0.26f},
         {0.12f, 0.13f, 0.18f}, 1, 0.2f},
        {5.5f, {0.905f, -0.149f, 0.399f}, {0.42f, 0.50f, 0.74f}, {0.124f, 0.214f, 0.393f}, {0.514f, 0.451f, 0.453f},
         {0.183f, 0.179f, 0.194f}, 0.648f, 0.478f},
        {6, {0.916f, 0.000f, 0.401f}, {0.42f, 0.50f, 0.74f}, {0.186f, 0.336f, 0.597f}, {0.860f, 0.589f, 0.432f},
         {0.237f, 0.221f, 0.206f}, 0.352f, 1.0f},
        {7, {0.871f, 0.292f, 0.395f}, {0.860f, 0.860f, 0.888f}, {0.26f, 0.48f, 0.84f}, {0.74f, 0.85f, 0.93f},
         {0.30f, 0.27f, 0.22f}, 0, 0.2f},
        {12, {0.000f, 0.944f, 0.330f}, {1.100f, 1.056f, 0.968f}, {0.26f, 0.48f, 0.84f}, {0.74f, 0.85f, 0.93f},
         {0.30f, 0.27f, 0.22f}, 0, 0.2f},
        {17.6f, {-0.909f, 0.119f, 0.400f}, {0.598f, 0.590f, 0.717f}, {0.26f, 0.48f, 0.84f}, {0.827f, 0.760f, 0.726f},
         {0.30f, 0.27f, 0.22f}, 0, 0.582f},
        {18, {-0.916f, 0.000f, 0.401f}, {0.42f, 0.50f, 0.74f}, {0.26f, 0.48f, 0.84f}, {0.922f, 0.661f, 0.503f},
         {0.30f, 0.27f, 0.22f}, 0, 1.0f},
        {19, {-0.871f, -0.292f, 0.395f}, {0.42f, 0.50f, 0.74f}, {0.186f, 0.336f, 0.597f}, {0.532f, 0.611f, 0.694f},
         {0.237f, 0.221f, 0.206f}, 0.352f, 0.2f},
        {20.5f, {-0.671f, -0.643f, 0.370f}, {0.42f, 0.50f, 0.74f}, {0.05f, 0.07f, 0.15f}, {0.15f, 0.17f, 0.26f},
         {0.12f, 0.13f, 0.18f}, 1, 0.2f},
    };
    for (const SkyRow& r : rows) {
        Lighting l = computeSkyLighting(r.hour, 0);
        expectVec("sunDir", r.hour, l.sunDir, r.sunDir);
        expectVec("sunColor", r.hour, l.sunColor, r.sunColor);
        expectVec("sky", r.hour, l.skyColor, r.sky);
        expectVec("horizon", r.hour, l.horizonColor, r.horizon);
        expectVec("ground", r.hour, l.groundColor, r.ground);
        EXPECT_NEAR(l.night, r.night, 1e-3f) << r.hour;
        EXPECT_NEAR(l.sunGlow, r.glow, 1e-3f) << r.hour;
        EXPECT_FLOAT_EQ(l.fogDensity, 0.0009f);
    }
}

TEST(SkyLighting, RainGreysTheSkyButKeepsTheSun) {
    Lighting l = computeSkyLighting(12, 1);
    expectVec("sky", 12, l.skyColor, {0.262f, 0.382f, 0.579f});
    expectVec("horizon", 12, l.horizonColor, {0.656f, 0.735f, 0.797f});
    // Rain leaves 30 % of the dry noon glow: 0.3 x 0.2 = 0.06.
    EXPECT_NEAR(l.sunGlow, 0.06f, 1e-4f);
    EXPECT_FLOAT_EQ(l.fogDensity, 0.0016f);
    for (float hour : {0.0f, 6.0f, 9.0f, 18.0f, 22.0f}) {
        Lighting dry = computeSkyLighting(hour, 0);
        Lighting wet = computeSkyLighting(hour, 7);  // any non-zero value is rain
        expectVec("sunDir", hour, wet.sunDir, dry.sunDir);
        expectVec("sunColor", hour, wet.sunColor, dry.sunColor);
        expectVec("ground", hour, wet.groundColor, dry.groundColor);
        EXPECT_FLOAT_EQ(wet.night, dry.night);
        EXPECT_NEAR(wet.sunGlow, 0.3f * dry.sunGlow, 1e-6f);
        EXPECT_FLOAT_EQ(wet.fogDensity, 0.0016f);
    }
}

TEST(SkyLighting, DayAndNightSpans) {
    // Quarter hours are exact in binary, so the loop really reaches 18.0, and night must be
    // exactly zero there.
    for (float h = 7.0f; h <= 18.0f; h += 0.25f) EXPECT_EQ(computeSkyLighting(h, 0).night, 0.0f) << h;
    // The span crosses midnight: 28.5 wraps to 4.5, which keeps the hour passed below 24.
    for (float h = 20.5f; h <= 28.5f; h += 0.25f) {
        float hour = h >= 24.0f ? h - 24.0f : h;
        EXPECT_EQ(computeSkyLighting(hour, 0).night, 1.0f) << hour;
    }
    // The sun direction is always a unit vector toward +z.
    for (float h = 0.0f; h < 24.0f; h += 0.5f) {
        Vec3 d = computeSkyLighting(h, 0).sunDir;
        // Tighter than the table's tolerance, so a slightly unnormalised vector fails here even if
        // it passes there.
        EXPECT_NEAR(length(d), 1.0f, 1e-5f);
        EXPECT_GT(d.z, 0.0f);
    }
}

}  // namespace
