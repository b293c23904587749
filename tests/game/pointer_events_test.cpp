// Pointer and left-button events pushed into SDL's own queue and taken by the collector's poll,
// one batch per frame as the frame loop does, and what the buttons, the tools and the camera
// make of them: a click or a drag lands where the button went down and came up, whatever the
// pointer did after it in the same frame, and a pointer that left the window scrolls nothing.
#include "foundation/widgets.h"
#include "game/gameplay.h"
#include "game/input.h"
#include "game/tools.h"
#include "tests/foundation/ui_test_support.h"
#include "tests/game/play_fixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Point {
    int x, y;
};

struct Ev {
    enum Kind { press, release, move, leave, focusLost } kind;
    Point at{};
};
Ev pressAt(Point p) { return {Ev::press, p}; }
Ev releaseAt(Point p) { return {Ev::release, p}; }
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
            out.button.button = SDL_BUTTON_LEFT;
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

// SDL's event queue for the length of a test.
struct SdlEvents {
    bool ok = SDL_Init(SDL_INIT_EVENTS) == 0;
    SdlEvents() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    ~SdlEvents() { SDL_Quit(); }

    // One frame of the loop: the per-frame flags cleared, then this frame's events polled.
    void frame(InputCollector& in, const std::vector<Ev>& events) {
        in.beginFrame();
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
        app.setTool(static_cast<uint8_t>(k.tool));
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

// Edge scrolling and the hover marker stop when the pointer leaves the window or the window
// loses the focus with the pointer at an edge, and come back with the next motion inside.
TEST_F(MapEvents, NoEdgeScrollingOrHoverOnceThePointerLeftTheWindow) {
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    app.tutorialStep = -1;
    app.setTool(static_cast<uint8_t>(Tool::street));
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
