/*
 * Feeds hand-made SDL events to an InputCollector and checks the InputState that a frame would
 * read. beginFrame takes a time, ends what lasts one frame, such as presses and the wheel sum, and
 * lets the next waiting left-button change through; handleEvent then takes events with the
 * pointer's scale factors. A left-button change waits in a queue when the frame already carries
 * one, and a right press that follows waits behind it. The tests choose events, scale and time
 * themselves, so no window or clock is needed.
 */
#include "game/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// SDL_Event is a union whose type tells which member is read, so each of these helpers sets the
// type and the fields of that one member.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// The position counts: a button event also moves the pointer, so the defaults put it at (0, 0).
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event wheelEvent(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

TEST(Input, InitialState) {
    InputState s;
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_EQ(s.pointerX, 0.0f);
    EXPECT_EQ(s.leftDown + s.rightDown + s.middleDown + s.pointerKnown, 0);
    for (int i = 0; i < kKeySlotCount; ++i) EXPECT_EQ(s.keyDown[i] + s.keyPressed[i], 0);
}

// The slot is the index into keyDown and keyPressed. An unused key gives -1, which must be caught
// before it is used as an index. SDLK_a + 100 is 197, a code past the letters that must not fall
// into a slot.
TEST(Input, KeySlotTable) {
    const struct {
        SDL_Keycode key;
        int slot;
    } cases[] = {
        {SDLK_w, 0},       {SDLK_a, 1},     {SDLK_s, 2},       {SDLK_d, 3},      {SDLK_q, 4},  {SDLK_e, 5},
        {SDLK_UP, 6},      {SDLK_DOWN, 7},  {SDLK_LEFT, 8},    {SDLK_RIGHT, 9},  {SDLK_ESCAPE, 10},
        {SDLK_SPACE, 11},  {SDLK_1, 12},    {SDLK_2, 13},      {SDLK_3, 14},     {SDLK_r, 15}, {SDLK_z, 16},
        {SDLK_c, 17},      {SDLK_i, 18},    {SDLK_p, 19},      {SDLK_o, 20},     {SDLK_t, 21}, {SDLK_k, 22},
        {SDLK_x, 23},      {SDLK_v, 24},    {SDLK_F5, 25},     {SDLK_F9, 26},    {SDLK_F11, 27},
        {SDLK_RETURN, 28}, {SDLK_b, 29},    {SDLK_y, 30},      {SDLK_f, 31},     {SDLK_h, 32}, {SDLK_l, 33},
        {SDLK_j, 34},      {SDLK_g, 35},    {SDLK_m, 36},      {SDLK_n, 37},     {SDLK_u, 38}, {SDLK_TAB, 39},
        // Keys the game does not use, the keypad's digits and Enter included.
        {SDLK_KP_1, -1},   {SDLK_KP_ENTER, -1}, {SDLK_4, -1},  {SDLK_F1, -1},    {SDLK_LSHIFT, -1}, {SDLK_a + 100, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(keySlotForKey(c.key), c.slot) << SDL_GetKeyName(c.key);
}

// beginFrame clears the press but not the hold, so a press lasts one frame. SDL sends further
// key-down events with repeat set while a key is held; counting them as presses would fire a
// shortcut again and again.
TEST(Input, HeldKeyPressesOnceAndRepeatsDoNotPress) {
    InputCollector in;
    in.beginFrame(0);
    in.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_w), 1, 1);
    EXPECT_TRUE(keyHeld(in.state, KeySlot::w));
    EXPECT_TRUE(keyWentDown(in.state, KeySlot::w));
    in.beginFrame(0);
    in.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_w, true), 1, 1);
    EXPECT_TRUE(keyHeld(in.state, KeySlot::w));
    EXPECT_FALSE(keyWentDown(in.state, KeySlot::w));
    in.beginFrame(0);
    in.handleEvent(keyEvent(SDL_KEYUP, SDLK_w), 1, 1);
    EXPECT_FALSE(keyHeld(in.state, KeySlot::w));
    // An unused key changes nothing.
    in.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_KP_1), 1, 1);
    for (int i = 0; i < kKeySlotCount; ++i) EXPECT_EQ(in.state.keyDown[i] + in.state.keyPressed[i], 0);
}

TEST(Input, PointerScalesIntoDrawablePixelsAndBecomesKnown) {
    InputCollector in;
    in.beginFrame(0);
    EXPECT_FALSE(in.state.pointerKnown);
    // The factors differ so that a mix-up of x and y would show: 100 * 2 = 200 and 50 * 1.5 = 75.
    in.handleEvent(motionEvent(100, 50), 2.0f, 1.5f);
    EXPECT_FLOAT_EQ(in.state.pointerX, 200.0f);
    EXPECT_FLOAT_EQ(in.state.pointerY, 75.0f);
    EXPECT_TRUE(in.state.pointerKnown);
    // A button event carries its own position, so the pointer moves to 10 * 2 = 20 and 20 * 2 = 40
    // without a motion event.
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(in.state.pointerX, 20.0f);
    EXPECT_FLOAT_EQ(in.state.pointerY, 40.0f);
    EXPECT_TRUE(in.state.rightDown);
    // The left button's points are scaled like the pointer, and stay where the button went
    // down and came up while the pointer moves on.
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 20), 2.0f, 2.0f);
    in.handleEvent(motionEvent(70, 30), 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(in.state.pressX, 100.0f);
    EXPECT_FLOAT_EQ(in.state.pressY, 40.0f);
    EXPECT_FLOAT_EQ(in.state.pointerX, 140.0f);
    // In the same frame the release would have to wait behind the press, and its point could not
    // be read yet.
    in.beginFrame(0);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 25), 2.0f, 2.0f);
    in.handleEvent(motionEvent(90, 30), 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(in.state.releaseX, 120.0f);
    EXPECT_FLOAT_EQ(in.state.releaseY, 50.0f);
    EXPECT_FLOAT_EQ(in.state.pointerX, 180.0f);
    EXPECT_TRUE(in.state.buttonPoints);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), 1, 1);
    EXPECT_TRUE(in.state.middleDown);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), 1, 1);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), 1, 1);
    EXPECT_FALSE(in.state.rightDown);
    EXPECT_FALSE(in.state.middleDown);
}

TEST(Input, WheelSumsWithinAFrameAndClearsAfter) {
    InputCollector in;
    in.beginFrame(0);
    in.handleEvent(wheelEvent(1), 1, 1);
    in.handleEvent(wheelEvent(2), 1, 1);
    in.handleEvent(wheelEvent(-1), 1, 1);
    EXPECT_FLOAT_EQ(in.state.wheel, 2.0f);
    in.beginFrame(0);
    EXPECT_FLOAT_EQ(in.state.wheel, 0.0f);
}

// Both events arrive in one frame. Applied at once, they would leave leftDown at 0, and a button
// drawn in that frame would not see itself held, so the release is kept for the next beginFrame.
TEST(Input, QuickClickIsOnePressFrameThenOneReleaseFrame) {
    InputCollector in;
    in.beginFrame(0);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), 1, 1);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5), 1, 1);
    EXPECT_TRUE(in.state.leftPressed);
    EXPECT_TRUE(in.state.leftDown);
    EXPECT_FALSE(in.state.leftReleased);

    in.beginFrame(0);
    EXPECT_FALSE(in.state.leftPressed);
    EXPECT_FALSE(in.state.leftDown);
    EXPECT_TRUE(in.state.leftReleased);

    in.beginFrame(0);
    EXPECT_FALSE(in.state.leftReleased);
    EXPECT_FALSE(in.state.leftDown);
}

TEST(Input, ReleaseInALaterFrameIsDeliveredAtOnce) {
    InputCollector in;
    in.beginFrame(0);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1, 1);
    in.beginFrame(0);
    EXPECT_TRUE(in.state.leftDown);
    EXPECT_FALSE(in.state.leftPressed);
    // This frame has carried no left-button change yet, so the release does not have to wait for
    // another beginFrame.
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), 1, 1);
    EXPECT_FALSE(in.state.leftDown);
    EXPECT_TRUE(in.state.leftReleased);
}

// One change of the left button per frame, in the order they came: a click that follows
// another within one frame is not merged into it, and a press after a release waits for the
// next frame instead of sharing the release's.
TEST(Input, EachFrameCarriesOneLeftButtonChangeInOrder) {
    // Writes two signs for each of five frames: P for a press, R for a release, B for both at once
    // or - for neither, then d or u for down or up. The current frame is read before another
    // begins, since it already holds the first change. The time stays 0, so nothing is dropped for
    // its age.
    const auto changes = [](InputCollector& in) {
        std::string seen;
        for (int frame = 0; frame < 5; ++frame) {
            if (frame > 0) in.beginFrame(0);
            seen += in.state.leftPressed ? (in.state.leftReleased ? "B" : "P") : (in.state.leftReleased ? "R" : "-");
            seen += in.state.leftDown ? "d " : "u ";
        }
        return seen;
    };
    InputCollector in;
    in.beginFrame(0);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1, 1);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), 1, 1);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1, 1);  // still held
    EXPECT_EQ(changes(in), "Pd Ru Pd -d -d ");

    InputCollector held;
    held.beginFrame(0);
    held.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1, 1);
    held.beginFrame(0);
    held.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), 1, 1);
    held.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1, 1);
    held.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), 1, 1);
    // The first press was spent in an earlier frame, so its release goes straight into this one
    // and the second click takes the next two.
    EXPECT_EQ(changes(held), "Ru Pd Ru -u -u ");
}

// Clicks that waited past the bound are dropped whole, but the pointer and the right button
// that came after them still reach the frame: a right press among them counts as a press, so
// the view does not turn by the pointer's movement before it.
TEST(Input, AClickDroppedByTheBoundStillHandsOnWhatCameAfterIt) {
    InputCollector in;
    in.beginFrame(0);
    for (int i = 0; i < 3; ++i) {
        in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, i, 0), 1, 1);
        in.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, i, 0), 1, 1);
    }
    in.handleEvent(motionEvent(300, 40), 1, 1);
    in.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 40), 1, 1);
    in.handleEvent(motionEvent(310, 50), 1, 1);
    // Three clicks are six changes; the first press was delivered at once, so five wait. The
    // pointer moves and the right press do not add to this count.
    ASSERT_EQ(in.waiting.size(), 5u);
    EXPECT_FALSE(in.state.rightDown) << "the right press came after the waiting changes";

    in.beginFrame(1);  // the first release, on time
    EXPECT_TRUE(in.state.leftReleased);
    // The four changes left date from time 0, so they are one millisecond over the bound. They go
    // as whole clicks: keeping a press without its release would leave the button stuck down.
    in.beginFrame(InputCollector::kMaxClickWaitMs + 1);  // the two clicks left are too old
    EXPECT_FALSE(in.state.leftPressed || in.state.leftReleased || in.state.leftDown);
    EXPECT_TRUE(in.waiting.empty());
    EXPECT_TRUE(in.state.rightDown);
    EXPECT_TRUE(in.state.rightPressed);
    EXPECT_FLOAT_EQ(in.state.pointerX, 310.0f);
    EXPECT_FLOAT_EQ(in.state.pointerY, 50.0f);
    in.beginFrame(InputCollector::kMaxClickWaitMs + 2);
    EXPECT_TRUE(in.state.rightDown);
    EXPECT_FALSE(in.state.rightPressed);
}

TEST(Input, QuitIsReportedAndOtherEventsIgnored) {
    InputCollector in;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(in.handleEvent(quit, 1, 1));
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    const InputState before = in.state;
    EXPECT_FALSE(in.handleEvent(window, 1, 1));
    // Compares every byte of the state, so a change in a field that this test does not name shows
    // as well.
    EXPECT_EQ(std::memcmp(&before, &in.state, sizeof(InputState)), 0);
}

}  // namespace
