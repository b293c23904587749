// Driving the game's immediate-mode screens without a window: an App that was never
// initialised (no fonts: text draws and measures nothing, buttons still work) and frames of
// input handed to a screen's draw function as the frame loop would.
#pragma once

#include "game/app.h"
#include "game/input.h"

#include <functional>

namespace screen_test {

using DrawFn = std::function<void(App&, const InputState&)>;

struct Harness {
    App app;
    InputState input;

    explicit Harness(int32_t width = 1280, int32_t height = 720) {
        input.width = width;
        input.height = height;
        input.pointerX = -100;  // away from every button until a test points somewhere
        input.pointerY = -100;
    }

    // One frame with the current input.
    void frame(const DrawFn& draw) {
        beginUiFrame(app.uiContext, input.width, input.height, uiInputOf(input));
        draw(app, input);
        input.leftPressed = 0;
        input.leftReleased = 0;
    }

    // A press in one frame and its release in the next, both at (x, y).
    void click(float x, float y, const DrawFn& draw) {
        input.pointerX = x;
        input.pointerY = y;
        input.leftDown = 1;
        input.leftPressed = 1;
        frame(draw);
        input.leftDown = 0;
        input.leftReleased = 1;
        frame(draw);
        input.pointerX = -100;
        input.pointerY = -100;
    }
    void click(const Rect& r, const DrawFn& draw) { click(r.x + r.w / 2, r.y + r.h / 2, draw); }
};

}  // namespace screen_test
