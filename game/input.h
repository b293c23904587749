// One frame's input as the game reads it, and the translation of SDL events into it.
#pragma once

#include "foundation/ui_renderer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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
    // The right or middle button went down in this frame (it may be up again by its end): the
    // pointer's movement since the frame before was not all made with it held, so the frame
    // drags nothing.
    uint8_t rightPressed = 0;
    uint8_t middlePressed = 0;
    float wheel = 0;  // positive away from the user
    uint8_t keyDown[kKeySlotCount] = {};
    uint8_t keyPressed[kKeySlotCount] = {};  // auto-repeat excluded
    int32_t width = 1280;  // drawable size in pixels
    int32_t height = 720;
    // Set by an event that carries a real pointer position; cleared when the pointer leaves the
    // window or the window loses the focus. Without it pointerX/Y (the initial (0, 0), or the
    // last place seen inside) do not count as a pointer inside the window.
    uint8_t pointerKnown = 0;
    // Where the left button went down (in a frame with leftPressed) and came up (leftReleased),
    // in drawable pixels like the pointer, which may have moved on within the frame. The
    // collector always gives them; input filled by hand may leave buttonPoints 0, and the
    // pointer then stands for both.
    uint8_t buttonPoints = 0;
    float pressX = 0;
    float pressY = 0;
    float releaseX = 0;
    float releaseY = 0;
};

// The widgets' view of a frame's input.
inline UiInput uiInputOf(const InputState& in) {
    UiInput ui{in.pointerX, in.pointerY, in.leftDown, in.leftPressed, in.leftReleased};
    ui.buttonPoints = in.buttonPoints;
    ui.pressX = in.pressX;
    ui.pressY = in.pressY;
    ui.releaseX = in.releaseX;
    ui.releaseY = in.releaseY;
    ui.pointerAway = in.pointerKnown ? 0 : 1;
    return ui;
}

static_assert(offsetof(InputState, leftReleased) == offsetof(UiInput, released), "InputState starts like UiInput");

// The frame's input with the pointer moved to where the left button went down, or came up:
// what a press or a release acts on.
InputState atPressPoint(const InputState& in);
InputState atReleasePoint(const InputState& in);

inline bool keyHeld(const InputState& in, KeySlot slot) { return in.keyDown[static_cast<int>(slot)] != 0; }
inline bool keyWentDown(const InputState& in, KeySlot slot) { return in.keyPressed[static_cast<int>(slot)] != 0; }

// The KeySlot index of an SDL key code, or -1 for a key the game does not use (keypad included).
int keySlotForKey(SDL_Keycode key);

// Turns the event stream into per-frame InputState values. A frame carries at most one change
// of the left button: a release that comes in the same frame as its press, or a press after the
// frame's release, waits for the next frame, with the pointer and the right and middle buttons as
// they were after it. So a quick click is one frame pressed and one frame released, a press and a
// release are always seen in the order they happened, and a camera drag never takes in pointer
// movement from before its button went down.
struct InputCollector {
    InputState state;

    // A left-button change that waits for a later frame, and what happened after it up to the
    // next change: the pointer, and the right and middle buttons.
    struct WaitingChange {
        bool down = false;
        float x = 0, y = 0;
        uint32_t arrivedMs = 0;  // the frame time of the poll that took it in
        float pointerX = 0, pointerY = 0;
        uint8_t pointerKnown = 0;
        uint8_t rightDown = 0, middleDown = 0;
        uint8_t rightPressed = 0, middlePressed = 0;
    };
    std::vector<WaitingChange> waiting;  // oldest first
    bool leftChangedThisFrame = false;
    uint32_t frameMs = 0;  // the time given to the latest beginFrame

    // A click whose press has waited longer than this when its turn comes is dropped whole, so
    // that a burst after a stall cannot keep the frames behind the hand without bound. Hands
    // click at most 10 to 15 times a second; with one change per frame this still delivers
    // about 40 clicks that arrived in one frame at 8 frames a second, 150 at 30.
    static constexpr uint32_t kMaxClickWaitMs = 10000;

    // Clears the per-frame flags and delivers the oldest waiting change. timeMs is a clock in
    // milliseconds (SDL_GetTicks in the game); it only measures how long changes have waited.
    void beginFrame(uint32_t timeMs);
    // Applies one event; scaleX/scaleY turn window coordinates into drawable pixels.
    // Returns true for a quit event.
    bool handleEvent(const SDL_Event& event, float scaleX, float scaleY);
    // Applies every pending SDL event; true when one of them was a quit event.
    bool pollEvents(float scaleX, float scaleY);
};
