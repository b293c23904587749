// The whole App on a GL context of the test's own, driven through the game's own frame update
// at 1280 x 720 (scale 1) and checked on the pixels of each frame: the base of the launcher's
// and the update's screen tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/gl.h"
#include "foundation/localisation.h"
#include "game/app.h"
#include "game/game_main.h"
#include "tests/launcher/scoped_env.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_support.h"

namespace app_frames {

constexpr int kW = 1280;
constexpr int kH = 720;

struct Rgb {
    int r, g, b;
};

inline Rgb rgbOf(float r, float g, float b) {
    return Rgb{static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
               static_cast<int>(std::lround(b * 255))};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class AppFrames : public ::testing::Test {
protected:
    // A GL context, the temporary folder at the test's own and an App started with a fresh
    // preference folder; the pointer away from every button.
    void SetUp() override {
        saved = gl;
        ASSERT_TRUE(context.create(kW, kH)) << context.error;
        env.set("TMPDIR", temp.path());
        const std::string pref = temp.file("prefs") + "/";
        ASSERT_EQ(mkdir(pref.c_str(), 0700), 0);
        std::string log;
        ASSERT_TRUE(app.init(log, pref)) << log;
        ASSERT_NE(app.uiContext.textRenderer, nullptr);
        input.width = kW;
        input.height = kH;
        input.pointerX = 5;
        input.pointerY = 5;
    }
    void TearDown() override {
        app.releaseResources();
        context.destroy();
        gl = saved;
        setCurrentLanguage(0);
    }

    // One frame through the game's own frame update; the pixels are read before any swap.
    void frame() {
        updateFrame(app, input, 1.0f / 60.0f, time += 1.0f / 60.0f);
        pixels.assign(static_cast<size_t>(kW) * kH * 3, 0);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        input.leftPressed = input.leftReleased = 0;
        for (uint8_t& k : input.keyPressed) k = 0;
    }
    // A press and a release over (x, y), one frame each.
    void click(float x, float y) {
        input.pointerX = x;
        input.pointerY = y;
        input.pointerKnown = 1;
        input.leftDown = 1;
        input.leftPressed = 1;
        frame();
        input.leftDown = 0;
        input.leftReleased = 1;
        frame();
        input.pointerX = 5;
        input.pointerY = 5;
    }
    Rgb at(int x, int y) const {  // y from the top
        const unsigned char* p = &pixels[(static_cast<size_t>(kH - 1 - y) * kW + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    int countNear(const Rgb& colour, int tolerance, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += near(at(x, y), colour, tolerance) ? 1 : 0;
        return n;
    }

    GlFunctionTable saved;
    testing_support::GlTestContext context;
    testing_support::TempDir temp;
    testing_support::ScopedEnv env;
    App app;
    InputState input;
    float time = 0;
    std::vector<unsigned char> pixels;
};

}  // namespace app_frames
