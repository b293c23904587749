// One frame's input as the game reads it, and the translation of SDL events into it.
#pragma once

#include "foundation/ui_renderer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// Index into InputState::keyDown / keyPressed.
enum class KeySlot : int {
    w, a, s, d, q, e, up, down, left, right,
    escape, space, digit1, digit2, digit3, r, z, c, i, p,
    o, t, k, x, v, f5, f9, f11, enter, b,
    y, f, h, l, j, g, m, n, u, tab,
};
constexpr int kKeySlotCount = 40;

struct InputState {
    // The first five fields are laid out like the widgets' UiInput.
    float pointerX = 0;  // drawable pixels
    float pointerY = 0;
    uint8_t leftDown = 0;
    uint8_t leftPressed = 0;
    uint8_t leftReleased = 0;
    uint8_t rightDown = 0;
    uint8_t middleDown = 0;
    float wheel = 0;  // positive away from the user
    uint8_t keyDown[kKeySlotCount] = {};
    uint8_t keyPressed[kKeySlotCount] = {};  // auto-repeat excluded
    int32_t width = 1280;  // drawable size in pixels
    int32_t height = 720;
    // Set by the first event that carries a real pointer position. Until then pointerX/Y are
    // only the initial (0, 0), which must not count as a pointer inside the window.
    uint8_t pointerKnown = 0;
};

// The widgets' view of a frame's input: its first five fields.
inline UiInput uiInputOf(const InputState& in) {
    return UiInput{in.pointerX, in.pointerY, in.leftDown, in.leftPressed, in.leftReleased};
}
static_assert(offsetof(InputState, leftReleased) == offsetof(UiInput, released), "InputState starts like UiInput");

inline bool keyHeld(const InputState& in, KeySlot slot) { return in.keyDown[static_cast<int>(slot)] != 0; }
inline bool keyWentDown(const InputState& in, KeySlot slot) { return in.keyPressed[static_cast<int>(slot)] != 0; }

// The KeySlot index of an SDL key code, or -1 for a key the game does not use (keypad included).
int keySlotForKey(SDL_Keycode key);

// Turns the event stream into per-frame InputState values. It owns the one value that
// spans frames: a left release that came in the same frame as its press waits for the next
// frame, so that a quick click is one frame pressed and one frame released.
struct InputCollector {
    InputState state;
    bool leftReleaseDeferred = false;

    // Clears the per-frame flags and delivers a deferred release.
    void beginFrame();
    // Applies one event; scaleX/scaleY turn window coordinates into drawable pixels.
    // Returns true for a quit event.
    bool handleEvent(const SDL_Event& event, float scaleX, float scaleY);
};
