/*
 * Gathers SDL events into one InputState per frame. beginFrame has to run before the frame's
 * events are passed to handleEvent, since it clears the edge flags and the wheel that those events
 * then set. Held buttons, held keys and the pointer position carry over from frame to frame. A
 * left release can be held back by handleEvent and is then delivered by the next beginFrame.
 */
#include "game/input.h"

// Works on key codes, not physical positions, so the letters follow the keyboard layout. Callers
// must check for -1 before using the result as an index. A new key needs a case here, a KeySlot
// entry and a larger kKeySlotCount.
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

void InputCollector::beginFrame() {
    state.leftPressed = 0;
    state.leftReleased = 0;
    state.wheel = 0;
    for (uint8_t& k : state.keyPressed) k = 0;
    // Must come after the clearing above, which would otherwise wipe the release. For a press and
    // release both in frame 1, that frame shows leftDown 1 and leftPressed 1, and frame 2 starts
    // with leftDown 0 and leftReleased 1.
    if (leftReleaseDeferred) {
        state.leftDown = 0;
        state.leftReleased = 1;
        leftReleaseDeferred = false;
    }
}

bool InputCollector::handleEvent(const SDL_Event& event, float scaleX, float scaleY) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_KEYDOWN: {
            const int slot = keySlotForKey(event.key.keysym.sym);
            if (slot >= 0) {
                state.keyDown[slot] = 1;
                // A repeat keeps the key held but is no new press. The flag outlives a key-up in
                // the same frame, so a quick tap still shows in keyPressed although keyDown is
                // already 0 again.
                if (!event.key.repeat) state.keyPressed[slot] = 1;
            }
            break;
        }
        case SDL_KEYUP: {
            const int slot = keySlotForKey(event.key.keysym.sym);
            if (slot >= 0) state.keyDown[slot] = 0;
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL reports window coordinates, while the interface is laid out in drawable pixels.
            // With a scale of 2, an event at x = 100 gives pointerX 200.
            state.pointerX = static_cast<float>(event.motion.x) * scaleX;
            state.pointerY = static_cast<float>(event.motion.y) * scaleY;
            state.pointerKnown = 1;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Button events carry their own position, so a click lands in the right place even
            // when no motion event came before it.
            state.pointerX = static_cast<float>(event.button.x) * scaleX;
            state.pointerY = static_cast<float>(event.button.y) * scaleY;
            state.pointerKnown = 1;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // A new press while a release still waits: the button is down again, and the
                // earlier click ends with this one.
                leftReleaseDeferred = false;
                state.leftDown = 1;
                state.leftPressed = 1;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                state.rightDown = 1;
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                state.middleDown = 1;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            state.pointerX = static_cast<float>(event.button.x) * scaleX;
            state.pointerY = static_cast<float>(event.button.y) * scaleY;
            state.pointerKnown = 1;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // leftPressed still being set means that the press came in this same frame.
                // leftDown stays 1 until the next beginFrame, so widgets do not get a press and
                // its release at once.
                if (state.leftPressed) {
                    leftReleaseDeferred = true;  // the press owns this frame; release next frame
                } else {
                    state.leftDown = 0;
                    state.leftReleased = 1;
                }
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                state.rightDown = 0;
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                state.middleDown = 0;
            }
            break;
        case SDL_MOUSEWHEEL:
            // Several wheel events can arrive in one frame, so they are summed: steps of 1, 1 and
            // -1 leave 1.
            state.wheel += static_cast<float>(event.wheel.y);
            break;
        default:
            break;
    }
    return false;
}
