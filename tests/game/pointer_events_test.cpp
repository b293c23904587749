// Pointer and mouse-button events pushed into SDL's own queue and taken by the collector's poll,
// one batch per frame as the frame loop does, and what the buttons, the tools and the camera
// make of them: a click or a drag lands where the button went down and came up, whatever the
// pointer did after it in the same frame, a burst of clicks reaches the frames whole, a camera
// drag moves only by the pointer's movement with its button held, and a pointer that left the
// window scrolls nothing.
#include "foundation/widgets.h"
#include "game/gameplay.h"
#include "game/input.h"
#include "game/tools.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/play_fixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Point {
    int x, y;
};

struct Ev {
    enum Kind { press, release, move, leave, focusLost } kind;
    Point at{};
    Uint8 button = SDL_BUTTON_LEFT;
};
Ev pressAt(Point p, Uint8 button = SDL_BUTTON_LEFT) { return {Ev::press, p, button}; }
Ev releaseAt(Point p, Uint8 button = SDL_BUTTON_LEFT) { return {Ev::release, p, button}; }
Ev moveTo(Point p) { return {Ev::move, p}; }
Ev leave() { return {Ev::leave, {}}; }
Ev focusLost() { return {Ev::focusLost, {}}; }

using Batches = std::vector<std::vector<Ev>>;  // the events of each frame

SDL_Event toSdl(const Ev& e) {
    SDL_Event out{};
    switch (e.kind) {
        case Ev::press:
        case Ev::release:
            out.type = e.kind == Ev::press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            out.button.button = e.button;
            out.button.state = e.kind == Ev::press ? SDL_PRESSED : SDL_RELEASED;
            out.button.x = e.at.x;
            out.button.y = e.at.y;
            break;
        case Ev::move:
            out.type = SDL_MOUSEMOTION;
            out.motion.x = e.at.x;
            out.motion.y = e.at.y;
            break;
        case Ev::leave:
        case Ev::focusLost:
            out.type = SDL_WINDOWEVENT;
            out.window.event = e.kind == Ev::leave ? SDL_WINDOWEVENT_LEAVE : SDL_WINDOWEVENT_FOCUS_LOST;
            break;
    }
    return out;
}

// SDL's event queue for the length of a test, and the clock of its frames.
struct SdlEvents {
    bool ok = SDL_Init(SDL_INIT_EVENTS) == 0;
    uint32_t frameMs = 16;  // the time from one frame to the next
    uint32_t clockMs = 0;  // the next frame's time
    SdlEvents() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    ~SdlEvents() { SDL_Quit(); }

    // One frame of the loop: the per-frame flags cleared, then this frame's events polled.
    void frame(InputCollector& in, const std::vector<Ev>& events) {
        in.beginFrame(clockMs);
        clockMs += frameMs;
        for (const Ev& e : events) {
            SDL_Event sdl = toSdl(e);
            ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
        }
        in.pollEvents(1.0f, 1.0f);
    }
};

// ---- buttons ----

// Two neighbours like a budget's "-" and "+", and a spot away from both.
const Rect kMinus{100, 100, 40, 30};
const Rect kPlus{150, 100, 40, 30};
constexpr Point onMinus{120, 115}, onPlus{170, 115}, away{400, 400};

TEST(ButtonEvents, ClickLandsWhereTheButtonWentDownAndCameUp) {
    const struct {
        const char* name;
        Batches frames;
        int minus, plus;  // clicks each must give
    } cases[] = {
        // Within one frame.
        {"press, release, motion off", {{pressAt(onMinus), releaseAt(onMinus), moveTo(away)}}, 1, 0},
        {"press, release, motion onto the other", {{pressAt(onMinus), releaseAt(onMinus), moveTo(onPlus)}}, 1, 0},
        {"press, motion off, release off", {{pressAt(onMinus), moveTo(away), releaseAt(away)}}, 0, 0},
        {"press, motion onto the other, release there", {{pressAt(onMinus), moveTo(onPlus), releaseAt(onPlus)}}, 0, 0},
        {"press off, motion on, release on", {{pressAt(away), moveTo(onMinus), releaseAt(onMinus)}}, 0, 0},
        {"two clicks", {{pressAt(onMinus), releaseAt(onMinus), pressAt(onMinus), releaseAt(onMinus)}}, 2, 0},
        {"a click on each", {{pressAt(onMinus), releaseAt(onMinus), pressAt(onPlus), releaseAt(onPlus), moveTo(away)}}, 1, 1},
        // Across two frames.
        {"press | release, motion off", {{pressAt(onMinus)}, {releaseAt(onMinus), moveTo(away)}}, 1, 0},
        {"press, release | motion onto the other", {{pressAt(onMinus), releaseAt(onMinus)}, {moveTo(onPlus)}}, 1, 0},
        {"press, motion onto the other | release there", {{pressAt(onMinus), moveTo(onPlus)}, {releaseAt(onPlus)}}, 0, 0},
        {"press | motion off, release off", {{pressAt(onMinus)}, {moveTo(away), releaseAt(away)}}, 0, 0},
        {"press, motion off | motion back, release", {{pressAt(onMinus), moveTo(away)}, {moveTo(onMinus), releaseAt(onMinus)}}, 1, 0},
        {"press | release, press on the other | release",
         {{pressAt(onMinus)}, {releaseAt(onMinus), pressAt(onPlus)}, {releaseAt(onPlus), moveTo(away)}}, 1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SdlEvents sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        InputCollector in;
        UiContext ui;
        int minus = 0, plus = 0;
        Batches frames = k.frames;
        frames.resize(frames.size() + 4);  // quiet frames deliver whatever still waits
        for (const auto& batch : frames) {
            sdl.frame(in, batch);
            beginUiFrame(ui, 800, 600, uiInputOf(in.state));
            minus += button(ui, 1, kMinus, "-", true, false, 18, false);
            plus += button(ui, 2, kPlus, "+", true, false, 18, false);
        }
        EXPECT_EQ(minus, k.minus);
        EXPECT_EQ(plus, k.plus);
        EXPECT_EQ(ui.activeId, 0u);
    }
}

// A button stops showing the pointer over it once the pointer left the window or the window
// lost the focus, and shows it again with the next motion inside.
TEST(ButtonEvents, NoHoverOnceThePointerLeftTheWindow) {
    const Color normal{0.3f, 0.26f, 0.22f, 1};
    const Color hovered{0.3f + 0.7f * 0.14f, 0.26f + 0.74f * 0.14f, 0.22f + 0.78f * 0.14f, 1};
    for (const Ev gone : {leave(), focusLost()}) {
        SdlEvents sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        InputCollector in;
        UiContext ui;
        Rect box;
        const auto drawn = [&](const std::vector<Ev>& batch) {
            sdl.frame(in, batch);
            beginUiFrame(ui, 800, 600, uiInputOf(in.state));
            button(ui, 1, kMinus, "", true, false, 18, false);
        };
        drawn({moveTo(onMinus)});
        EXPECT_TRUE(ui_test::boundsOfColor(ui, hovered, box));
        drawn({gone});
        EXPECT_TRUE(ui_test::boundsOfColor(ui, normal, box)) << gone.kind;
        drawn({moveTo(onMinus)});
        EXPECT_TRUE(ui_test::boundsOfColor(ui, hovered, box)) << gone.kind;
    }
}

// ---- bursts of clicks ----

// Clicks far faster than the frames, at 8 frames a second: every click of a burst reaches the
// frames in order, one change per frame, each release at its own press's point; clicks that
// would wait past the bound are dropped whole, and the frames' button ends as the real one.
TEST(ClickBursts, EveryClickArrivesWholeAndInOrder) {
    const struct {
        const char* name;
        int clicksPerFrame, clickFrames;
        // After the burst a press held until nothing waits any more, its release, a quick click.
        bool heldThenQuickClick;
        int delivered;  // the burst's clicks that reach the frames: its first ones
        int frames;  // frames until its last delivered release, its own first frame included
    } cases[] = {
        {"16 clicks in one frame", 16, 1, false, 16, 32},
        {"30 clicks in one frame", 30, 1, false, 30, 60},
        {"2 clicks in each of 12 frames", 2, 12, false, 24, 48},
        {"16 clicks in one frame, then a held press and a quick click", 16, 1, true, 16, 32},
        // P41 waits 80 frames, 10 s; the 42nd would wait 10.25 s.
        {"60 clicks in one frame, past the bound, then a held press and a quick click", 60, 1, true, 41, 82},
    };
    constexpr int kHeldX = 900, kQuickX = 950;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SdlEvents sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        sdl.frameMs = 125;
        InputCollector in;
        std::vector<int> presses, releases;  // the x of each delivered change
        std::string order;
        int frame = 0, lastBurstRelease = -1;
        const auto run = [&](const std::vector<Ev>& batch) {
            sdl.frame(in, batch);
            EXPECT_FALSE(in.state.leftPressed && in.state.leftReleased) << "frame " << frame;
            if (in.state.leftPressed) {
                presses.push_back(static_cast<int>(in.state.pressX));
                order += 'P';
            }
            if (in.state.leftReleased) {
                releases.push_back(static_cast<int>(in.state.releaseX));
                order += 'R';
                if (in.state.releaseX < kHeldX) lastBurstRelease = frame;
            }
            ++frame;
        };
        int x = 10;
        for (int f = 0; f < k.clickFrames; ++f) {
            std::vector<Ev> batch;
            for (int c = 0; c < k.clicksPerFrame; ++c, ++x) {
                batch.push_back(pressAt({x, 300}));
                batch.push_back(releaseAt({x, 300}));
            }
            if (k.heldThenQuickClick && f + 1 == k.clickFrames) batch.push_back(pressAt({kHeldX, 300}));
            run(batch);
        }
        while (!in.waiting.empty() && frame < 1000) run({});
        EXPECT_EQ(in.state.leftDown, k.heldThenQuickClick ? 1 : 0) << "the button as it really is";
        std::vector<int> expected;
        for (int i = 0; i < k.delivered; ++i) expected.push_back(10 + i);
        if (k.heldThenQuickClick) {
            run({releaseAt({kHeldX, 300})});
            run({pressAt({kQuickX, 300}), releaseAt({kQuickX, 300})});
            expected.push_back(kHeldX);
            expected.push_back(kQuickX);
        }
        for (int i = 0; i < 3; ++i) run({});
        EXPECT_EQ(presses, expected);
        EXPECT_EQ(releases, expected);
        std::string alternating;
        for (size_t i = 0; i < expected.size(); ++i) alternating += "PR";
        EXPECT_EQ(order, alternating);
        EXPECT_EQ(lastBurstRelease + 1, k.frames);
        EXPECT_EQ(in.state.leftDown, 0);
        EXPECT_TRUE(in.waiting.empty());
    }
}

// ---- the map ----

using Cells = std::set<std::pair<int32_t, int32_t>>;

struct MapEvents : testing_support::PlayFixture {
    SdlEvents sdl;
    InputCollector in;

    // The cell under a drawable point with the fixture's camera.
    std::pair<int32_t, int32_t> cellAt(Point p) {
        InputState at = in.state;
        at.pointerX = static_cast<float>(p.x);
        at.pointerY = static_cast<float>(p.y);
        int32_t x = -1, y = -1;
        EXPECT_TRUE(app.pickCell(at, x, y)) << p.x << "," << p.y;
        return {x, y};
    }
    // Cells whose road or zone differs from the city before.
    Cells changed(const City& before) const {
        Cells out;
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                const size_t i = static_cast<size_t>(y) * 96 + x;
                if (before.cells[i].road != app.city.cells[i].road || before.cells[i].zone != app.city.cells[i].zone)
                    out.insert({x, y});
            }
        return out;
    }
    Cells run(const Batches& frames) {
        const City before = app.city;
        Batches all = frames;
        all.resize(all.size() + 4);
        for (const auto& batch : all) {
            sdl.frame(in, batch);
            app.updateToolInput(in.state);
        }
        return changed(before);
    }
};

TEST_F(MapEvents, ToolPressesAndDragsLandWhereTheButtonWentDownAndCameUp) {
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    app.tutorialStep = -1;
    app.city.money = 1.0e7;
    aimAtCell(48, 48);
    // Three points on open land: the press, where a drag goes, and where the pointer goes after.
    constexpr Point p{640, 360}, q{760, 330}, r{560, 470};
    constexpr Point toolbar{100, 360};
    const auto cp = cellAt(p), cq = cellAt(q), cr = cellAt(r);
    ASSERT_EQ(cp, std::make_pair(48, 48));
    const auto rect = [](std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b) {
        Cells out;
        for (int32_t y = std::min(a.second, b.second); y <= std::max(a.second, b.second); ++y)
            for (int32_t x = std::min(a.first, b.first); x <= std::max(a.first, b.first); ++x) out.insert({x, y});
        return out;
    };
    ASSERT_GE(rect(cp, cq).size(), 4u);
    ASSERT_EQ(rect(cp, cq).count(cr), 0u) << "the point after the drag lies outside its rectangle";

    enum class Gives { pressCellOnly, dragToQ, nothing };
    const struct {
        const char* name;
        Tool tool;
        Batches frames;
        Gives gives;
    } cases[] = {
        // Within one frame.
        {"street: press, release, motion off", Tool::street, {{pressAt(p), releaseAt(p), moveTo(r)}}, Gives::pressCellOnly},
        {"street: press, motion, release", Tool::street, {{pressAt(p), moveTo(q), releaseAt(q), moveTo(r)}}, Gives::dragToQ},
        {"zone: press, release, motion off", Tool::zoneResidential, {{pressAt(p), releaseAt(p), moveTo(r)}}, Gives::pressCellOnly},
        {"zone: press, motion, release", Tool::zoneResidential, {{pressAt(p), moveTo(q), releaseAt(q), moveTo(r)}}, Gives::dragToQ},
        {"zone: press on the toolbar, release on the map", Tool::zoneResidential,
         {{pressAt(toolbar), moveTo(p), releaseAt(p)}}, Gives::nothing},
        {"street: press on the toolbar, release on the map", Tool::street, {{pressAt(toolbar), moveTo(p), releaseAt(p)}},
         Gives::nothing},
        // Across two frames.
        {"street: press, release | motion off", Tool::street, {{pressAt(p), releaseAt(p)}, {moveTo(r)}}, Gives::pressCellOnly},
        {"street: press, motion | release", Tool::street, {{pressAt(p), moveTo(q)}, {releaseAt(q), moveTo(r)}}, Gives::dragToQ},
        {"street: press | motion, release", Tool::street, {{pressAt(p)}, {moveTo(q), releaseAt(q), moveTo(r)}}, Gives::dragToQ},
        {"zone: press, release | motion off", Tool::zoneResidential, {{pressAt(p), releaseAt(p)}, {moveTo(r)}},
         Gives::pressCellOnly},
        {"zone: press | motion, release, motion off", Tool::zoneResidential, {{pressAt(p)}, {moveTo(q), releaseAt(q), moveTo(r)}},
         Gives::dragToQ},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        app.city.generate(2026);
        app.city.money = 1.0e7;
        app.setTool(k.tool);
        const Cells got = run(k.frames);
        EXPECT_EQ(app.dragging, 0);
        switch (k.gives) {
            case Gives::pressCellOnly:
                EXPECT_EQ(got, Cells{cp});
                break;
            case Gives::dragToQ:
                if (k.tool == Tool::street) {
                    EXPECT_EQ(got.count(cp), 1u);
                    EXPECT_EQ(got.count(cq), 1u);
                    EXPECT_EQ(got.count(cr), 0u);
                    EXPECT_LE(got.size(), rect(cp, cq).size());
                } else {
                    EXPECT_EQ(got, rect(cp, cq));
                }
                break;
            case Gives::nothing:
                EXPECT_TRUE(got.empty());
                break;
        }
    }
}

// A right or middle drag turns or pans the view by the pointer's movement since the frame
// before only while its button is held: movement before the press, also in the press's own frame
// or while the press waits behind a left click, moves nothing.
TEST_F(MapEvents, CameraDragsMoveOnlyWithTheirButtonHeld) {
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    constexpr Uint8 kDrag = 0;  // stands for the button under test
    constexpr Point a{400, 360}, b{700, 360};  // away from the edges, where nothing scrolls
    const struct {
        const char* name;
        Batches frames;
        int heldDx;  // the pointer's movement with the button held, as the frames see it
    } cases[] = {
        {"move, then press, in one frame", {{moveTo(a)}, {moveTo(b), pressAt(b, kDrag)}}, 0},
        {"press | move: the held drag", {{moveTo(a), pressAt(a, kDrag)}, {moveTo(b)}}, 300},
        {"press, move in one frame | move back", {{moveTo(a)}, {pressAt(a, kDrag), moveTo(b)}, {moveTo(a)}}, -300},
        {"a left click waits, then move and press",
         {{moveTo(a)}, {pressAt(a), releaseAt(a), moveTo(b), pressAt(b, kDrag)}}, 0},
        {"press | a left click waits, then move: the held drag",
         {{moveTo(a), pressAt(a, kDrag)}, {pressAt(a), releaseAt(a), moveTo(b)}}, 300},
        {"press | release, move and press again in one frame",
         {{moveTo(a), pressAt(a, kDrag)}, {releaseAt(a, kDrag), moveTo(b), pressAt(b, kDrag)}}, 0},
    };
    const float s = std::sin(0.8f), c = std::cos(0.8f);
    for (const Uint8 button : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (button == SDL_BUTTON_RIGHT ? ", right" : ", middle"));
            InputCollector collector;
            app.camera = startCamera();
            app.previousInput = InputState{};
            Batches frames = k.frames;
            frames.resize(frames.size() + 3);
            for (auto& batch : frames) {
                for (Ev& e : batch)
                    if ((e.kind == Ev::press || e.kind == Ev::release) && e.button == kDrag) e.button = button;
                sdl.frame(collector, batch);
                app.updateCameraControls(collector.state, 0.016f);
                app.previousInput = collector.state;
            }
            const float dx = static_cast<float>(k.heldDx);
            if (button == SDL_BUTTON_RIGHT) {
                EXPECT_NEAR(app.camera.yaw, 0.8f - 0.005f * dx, 1e-4);
                EXPECT_FLOAT_EQ(app.camera.targetX, 384.0f);
            } else {
                EXPECT_NEAR(app.camera.targetX, 384.0f - c * dx * 0.0022f * 190.0f, 1e-2);
                EXPECT_NEAR(app.camera.targetZ, 384.0f + s * dx * 0.0022f * 190.0f, 1e-2);
                EXPECT_FLOAT_EQ(app.camera.yaw, 0.8f);
            }
            EXPECT_FLOAT_EQ(app.camera.pitch, 0.95f);
        }
    }
}

// Edge scrolling and the hover marker stop when the pointer leaves the window or the window
// loses the focus with the pointer at an edge, and come back with the next motion inside.
TEST_F(MapEvents, NoEdgeScrollingOrHoverOnceThePointerLeftTheWindow) {
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    app.tutorialStep = -1;
    app.setTool(Tool::street);
    for (const Ev gone : {leave(), focusLost()}) {
        SCOPED_TRACE(gone.kind);
        // The left edge, left of the toolbar, with the map under the pointer.
        const Point edge{5, 300};
        const auto frame = [&](const std::vector<Ev>& batch) {
            aimAtCell(48, 48);
            const float before = app.camera.targetX;
            sdl.frame(in, batch);
            app.updateCameraControls(in.state, 0.1f);
            const bool moved = app.camera.targetX != before;
            aimAtCell(48, 48);
            app.updateToolInput(in.state);
            return moved;
        };
        EXPECT_TRUE(frame({moveTo(edge)}));
        EXPECT_EQ(app.hoverValid, 1);
        EXPECT_NE(app.sceneMeshes.hoverX, -1);
        EXPECT_FALSE(frame({gone}));
        EXPECT_EQ(app.hoverValid, 0);
        EXPECT_EQ(app.sceneMeshes.hoverX, -1);
        EXPECT_FALSE(frame({})) << "not for as long as the pointer stays away";
        EXPECT_TRUE(frame({moveTo(edge)}));
        EXPECT_EQ(app.hoverValid, 1);
    }
}

}  // namespace
