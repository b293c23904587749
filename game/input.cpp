/*
 * Turns SDL events into the input state that one frame of the game reads. Each frame needs
 * beginFrame first, which clears the one-frame flags and delivers at most one waiting left-button
 * change, and then pollEvents, which adds the new events. A frame carries a single left-button
 * change, so a quick press and release are spread over two frames and both are seen. Further
 * changes wait in a queue, and pointer moves and the other mouse buttons attach to the newest
 * waiting change to keep their order. Keys and the wheel skip the queue and act in the frame they
 * arrive in.
 */
#include "game/input.h"

#include <cstddef>

// Goes by key symbol, so the slots follow the keyboard layout and not the physical position. A key
// without a slot gives -1, which callers must test before using the result as an index.
int keySlotForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_w: return static_cast<int>(KeySlot::w);
        case SDLK_a: return static_cast<int>(KeySlot::a);
        case SDLK_s: return static_cast<int>(KeySlot::s);
        case SDLK_d: return static_cast<int>(KeySlot::d);
        case SDLK_q: return static_cast<int>(KeySlot::q);
        case SDLK_e: return static_cast<int>(KeySlot::e);
        case SDLK_UP: return static_cast<int>(KeySlot::up);
        case SDLK_DOWN: return static_cast<int>(KeySlot::down);
        case SDLK_LEFT: return static_cast<int>(KeySlot::left);
        case SDLK_RIGHT: return static_cast<int>(KeySlot::right);
        case SDLK_ESCAPE: return static_cast<int>(KeySlot::escape);
        case SDLK_SPACE: return static_cast<int>(KeySlot::space);
        case SDLK_1: return static_cast<int>(KeySlot::digit1);
        case SDLK_2: return static_cast<int>(KeySlot::digit2);
        case SDLK_3: return static_cast<int>(KeySlot::digit3);
        case SDLK_r: return static_cast<int>(KeySlot::r);
        case SDLK_z: return static_cast<int>(KeySlot::z);
        case SDLK_c: return static_cast<int>(KeySlot::c);
        case SDLK_i: return static_cast<int>(KeySlot::i);
        case SDLK_p: return static_cast<int>(KeySlot::p);
        case SDLK_o: return static_cast<int>(KeySlot::o);
        case SDLK_t: return static_cast<int>(KeySlot::t);
        case SDLK_k: return static_cast<int>(KeySlot::k);
        case SDLK_x: return static_cast<int>(KeySlot::x);
        case SDLK_v: return static_cast<int>(KeySlot::v);
        case SDLK_F5: return static_cast<int>(KeySlot::f5);
        case SDLK_F9: return static_cast<int>(KeySlot::f9);
        case SDLK_F11: return static_cast<int>(KeySlot::f11);
        case SDLK_RETURN: return static_cast<int>(KeySlot::enter);
        case SDLK_b: return static_cast<int>(KeySlot::b);
        case SDLK_y: return static_cast<int>(KeySlot::y);
        case SDLK_f: return static_cast<int>(KeySlot::f);
        case SDLK_h: return static_cast<int>(KeySlot::h);
        case SDLK_l: return static_cast<int>(KeySlot::l);
        case SDLK_j: return static_cast<int>(KeySlot::j);
        case SDLK_g: return static_cast<int>(KeySlot::g);
        case SDLK_m: return static_cast<int>(KeySlot::m);
        case SDLK_n: return static_cast<int>(KeySlot::n);
        case SDLK_u: return static_cast<int>(KeySlot::u);
        case SDLK_TAB: return static_cast<int>(KeySlot::tab);
        default: return -1;
    }
}

// Gives a copy of the input with the pointer moved to where the left button went down. If the
// button went down at (100, 50) and the pointer reached (140, 50) within the same frame, the copy
// says (100, 50). Without recorded button points the current pointer position is kept.
InputState atPressPoint(const InputState& in) {
    InputState at = in;
    if (in.buttonPoints) {
        at.pointerX = in.pressX;
        at.pointerY = in.pressY;
    }
    at.pointerKnown = 1;  // a button event always says where it happened
    return at;
}

InputState atReleasePoint(const InputState& in) {
    InputState at = in;
    if (in.buttonPoints) {
        at.pointerX = in.releaseX;
        at.pointerY = in.releaseY;
    }
    at.pointerKnown = 1;
    return at;
}

namespace {

void applyLeftChange(InputCollector& c, bool down, float x, float y) {
    InputState& s = c.state;
    // Makes any further left-button change in this frame wait in the queue.
    c.leftChangedThisFrame = true;
    if (down) {
        s.leftDown = 1;
        s.leftPressed = 1;
        // The press point is not cleared by beginFrame, so it stays readable through a drag and at
        // its release, until the next press replaces it.
        s.pressX = x;
        s.pressY = y;
    } else {
        s.leftDown = 0;
        s.leftReleased = 1;
        s.releaseX = x;
        s.releaseY = y;
    }
}

// What a waiting change saw after it reaches the frame: the pointer and the right and middle
// buttons as they were then, and the presses of those buttons on the way.
void takeNewsAfter(InputState& s, const InputCollector::WaitingChange& change) {
    s.pointerX = change.pointerX;
    s.pointerY = change.pointerY;
    s.pointerKnown = change.pointerKnown;
    s.rightDown = change.rightDown;
    s.middleDown = change.middleDown;
    // Presses are only ever added here, while the held states above are overwritten. One
    // beginFrame can take the news of several changes, and a later one must not erase an earlier
    // press.
    if (change.rightPressed) s.rightPressed = 1;
    if (change.middlePressed) s.middlePressed = 1;
}

// Pointer news go to the frame, or, while a change waits, to the newest waiting change: they
// happened after it.
void movePointer(InputCollector& c, float x, float y) {
    if (!c.waiting.empty()) {
        InputCollector::WaitingChange& last = c.waiting.back();
        last.pointerX = x;
        last.pointerY = y;
        last.pointerKnown = 1;
        return;
    }
    c.state.pointerX = x;
    c.state.pointerY = y;
    c.state.pointerKnown = 1;
}

void losePointer(InputCollector& c) {
    if (!c.waiting.empty()) {
        // Follows the same route as a move: if the pointer leaves after a change that still waits,
        // the frame learns of it only together with that change. The last position stays stored;
        // only the known flag drops.
        c.waiting.back().pointerKnown = 0;
        return;
    }
    c.state.pointerKnown = 0;
}

// The right and middle buttons are ordered with the left button's changes like the pointer,
// so that a drag starts from where the pointer was when its button went down.
void cameraButton(InputCollector& c, uint8_t button, bool down, float x, float y) {
    movePointer(c, x, y);
    uint8_t* held = nullptr;
    uint8_t* pressed = nullptr;
    InputCollector::WaitingChange* last = c.waiting.empty() ? nullptr : &c.waiting.back();
    if (button == SDL_BUTTON_RIGHT) {
        held = last ? &last->rightDown : &c.state.rightDown;
        pressed = last ? &last->rightPressed : &c.state.rightPressed;
    } else if (button == SDL_BUTTON_MIDDLE) {
        held = last ? &last->middleDown : &c.state.middleDown;
        pressed = last ? &last->middlePressed : &c.state.middlePressed;
    } else {
        // Other buttons, such as the side buttons, have moved the pointer above and do nothing
        // more.
        return;
    }
    *held = down ? 1 : 0;
    // A release leaves the press flag alone, so a click that starts and ends within one frame
    // still shows as a press.
    if (down) *pressed = 1;
}

// Applies the change at once only when the frame has had none and nothing waits; otherwise it
// joins the end of the queue. With down, up, down arriving in one frame, the first is seen now,
// the up in the next frame and the second down in the one after.
void leftButton(InputCollector& c, bool down, float x, float y) {
    if (!c.leftChangedThisFrame && c.waiting.empty()) {
        applyLeftChange(c, down, x, y);
        movePointer(c, x, y);
        return;
    }
    InputCollector::WaitingChange change;
    const InputCollector::WaitingChange* last = c.waiting.empty() ? nullptr : &c.waiting.back();
    change.down = down;
    change.x = change.pointerX = x;
    change.y = change.pointerY = y;
    // This is the start time of the current frame, not the time of the event, so waiting is
    // measured from frame to frame.
    change.arrivedMs = c.frameMs;
    change.pointerKnown = 1;
    // Starts from the newest known state of the other buttons, because delivery overwrites the
    // frame's held states with these values. Left at a default, a right button held throughout
    // could appear to be let go.
    change.rightDown = last ? last->rightDown : c.state.rightDown;
    change.middleDown = last ? last->middleDown : c.state.middleDown;
    c.waiting.push_back(change);
}

}  // namespace

// Held buttons, held keys and the pointer carry over from the last frame; only the presses,
// releases and wheel movement are reset. It must run before the frame's events are read, or it
// would wipe them.
void InputCollector::beginFrame(uint32_t timeMs) {
    state.leftPressed = 0;
    state.leftReleased = 0;
    state.rightPressed = 0;
    state.middlePressed = 0;
    state.wheel = 0;
    for (uint8_t& k : state.keyPressed) k = 0;
    state.buttonPoints = 1;
    leftChangedThisFrame = false;
    frameMs = timeMs;
    // A press that waited too long goes with its release, so the button ends as it really is;
    // a press whose release has not come yet is the button held now, and is delivered.
    size_t dropped = 0;
    // Only a press directly followed by its release is dropped. A release at the front ends the
    // loop, so a press that was already delivered still gets its release. The unsigned subtraction
    // stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    while (waiting.size() >= dropped + 2 && waiting[dropped].down && !waiting[dropped + 1].down &&
           static_cast<uint32_t>(timeMs - waiting[dropped].arrivedMs) > kMaxClickWaitMs) {
        // The click is dropped, but the pointer position and the other buttons' news that came
        // with it still reach the frame.
        takeNewsAfter(state, waiting[dropped]);
        takeNewsAfter(state, waiting[dropped + 1]);
        dropped += 2;
    }
    if (dropped < waiting.size()) {
        const WaitingChange& change = waiting[dropped];
        // Sets leftChangedThisFrame again after the reset above, so left-button events polled
        // later in this frame queue up behind this one.
        applyLeftChange(*this, change.down, change.x, change.y);
        takeNewsAfter(state, change);
        ++dropped;
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(dropped));
}

// Returns true only for a quit request. The scales convert SDL's window coordinates to the pixels
// the interface is laid out in: with a scale of 2, a click at x 300 is stored as 600.
bool InputCollector::handleEvent(const SDL_Event& event, float scaleX, float scaleY) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_KEYDOWN: {
            const int slot = keySlotForKey(event.key.keysym.sym);
            if (slot >= 0) {
                state.keyDown[slot] = 1;
                // The key repeat of a held key does not count as a new press. A key that goes up
                // in the same frame keeps its press flag, so a short tap is not lost.
                if (!event.key.repeat) state.keyPressed[slot] = 1;
            }
            break;
        }
        case SDL_KEYUP: {
            const int slot = keySlotForKey(event.key.keysym.sym);
            if (slot >= 0) state.keyDown[slot] = 0;
            break;
        }
        case SDL_WINDOWEVENT:
            // The last place seen inside the window no longer counts: no edge scrolling and no
            // hover until the pointer moves inside again.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                losePointer(*this);
            break;
        case SDL_MOUSEMOTION:
            movePointer(*this, static_cast<float>(event.motion.x) * scaleX, static_cast<float>(event.motion.y) * scaleY);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const float x = static_cast<float>(event.button.x) * scaleX;
            const float y = static_cast<float>(event.button.y) * scaleY;
            if (event.button.button == SDL_BUTTON_LEFT) leftButton(*this, down, x, y);
            else cameraButton(*this, event.button.button, down, x, y);
            break;
        }
        case SDL_MOUSEWHEEL:
            // Adds up, since several wheel events can arrive in one frame.
            state.wheel += static_cast<float>(event.wheel.y);
            break;
        default:
            break;
    }
    return false;
}

bool InputCollector::pollEvents(float scaleX, float scaleY) {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Keeps draining the queue after a quit request, so the remaining events of the frame
        // still reach the state.
        if (handleEvent(event, scaleX, scaleY)) quit = true;
    }
    return quit;
}
