// Buttons, progress bars, colour packing and text measurement without a window.
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "tests/foundation/ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ui_test::boundsOfColor;

TEST(PackColor, ClampsRoundsAndOrdersRedToAlpha) {
    struct Case {
        float c;
        uint32_t byte;
    };
    // Values are clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
    // 128, 0.999 gives 254.7 and so 255. NaN needs its own rule because converting it to an
    // integer is undefined in C++; it counts as 0.
    const Case cases[] = {{1.2f, 255},   {1.0f, 255}, {-0.5f, 0}, {0.0f, 0},
                          {0.5f, 128},   {0.2f, 51},  {0.999f, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& k : cases) {
        // Red sits in the top byte and alpha in the lowest, so the same value is tried at both
        // ends of the word.
        EXPECT_EQ(packColor(Color{k.c, 0, 0, 0}), k.byte << 24) << k.c;
        EXPECT_EQ(packColor(Color{0, 0, 0, k.c}), k.byte) << k.c;
    }
    // The bytes are 255, 128, 0 and 64, the last from 0.25 * 255 = 63.75 rounded up.
    EXPECT_EQ(packColor(Color{1.0f, 0.5f, 0.0f, 0.25f}), 0xFF800040u);
    EXPECT_EQ(packColor(Color{0.0f, 0.0f, 1.0f, 0.0f}), 0x0000FF00u);
}

// ---- buttons ----

const Rect kA{100, 100, 80, 30};
const Rect kB{150, 100, 80, 30};  // overlaps kA from x = 150 to 180

// down is the state at the end of the frame, while pressed and released tell what happened during
// it. A quick click within one frame is therefore down false with both others true.
UiInput at(float x, float y, bool down, bool pressed, bool released) {
    return UiInput{x, y, uint8_t(down), uint8_t(pressed), uint8_t(released)};
}

// The defaults describe the common frame, A drawn and enabled without B, so most tests give only
// the input.
struct Frame {
    UiInput input;
    bool drawA = true;
    bool drawB = false;
    bool enabledA = true;
};

struct Result {
    bool a = false;
    bool b = false;
};

// Plays the frames on one context, so a press held in activeId carries over from one frame to the
// next and even into a later call. A has id 1 and is drawn before B with id 2, an order the
// overlap test depends on.
std::vector<Result> run(UiContext& ui, const std::vector<Frame>& frames) {
    std::vector<Result> results;
    for (const Frame& f : frames) {
        beginUiFrame(ui, 800, 600, f.input);
        Result r;
        if (f.drawA) r.a = button(ui, 1, kA, "A", f.enabledA, false, 18, false);
        if (f.drawB) r.b = button(ui, 2, kB, "B", true, false, 18, false);
        results.push_back(r);
    }
    return results;
}

// The press stores the button's id in activeId, the middle frame keeps it because the pointer is
// still down, and the release over the same button gives the click and clears it.
TEST(Button, PressAndReleaseOnTheButtonClicksInTheReleaseFrame) {
    UiContext ui;
    const auto r = run(ui, {{at(120, 110, true, true, false)}, {at(121, 111, true, false, false)},
                            {at(122, 112, false, false, true)}});
    EXPECT_FALSE(r[0].a);
    EXPECT_FALSE(r[1].a);
    EXPECT_TRUE(r[2].a);
    EXPECT_EQ(ui.activeId, 0u);
}

TEST(Button, ReleaseElsewhereOrPressElsewhereGivesNoClick) {
    UiContext ui;
    // Press on it, drag off, release: the press is dropped.
    auto r = run(ui, {{at(120, 110, true, true, false)}, {at(300, 300, true, false, false)},
                      {at(300, 300, false, false, true)}});
    EXPECT_FALSE(r[0].a || r[1].a || r[2].a);
    EXPECT_EQ(ui.activeId, 0u);
    // Press outside every button, release over it.
    r = run(ui, {{at(10, 10, true, true, false)}, {at(120, 110, true, false, false)},
                 {at(120, 110, false, false, true)}});
    // Moving onto a button with the pointer already down does not take the press. Only a press
    // that begins on the button does, so the release finds no holder.
    EXPECT_FALSE(r[0].a || r[1].a || r[2].a);
    EXPECT_EQ(ui.activeId, 0u);
}

// down is already false when the button is drawn, so the click has to come from the pressed and
// released flags alone.
TEST(Button, PressAndReleaseWithinOneFrameClicks) {
    UiContext ui;
    const auto r = run(ui, {{at(120, 110, false, true, true)}});
    EXPECT_TRUE(r[0].a);
    EXPECT_EQ(ui.activeId, 0u);
}

// x = 160 lies in both buttons. In the press frame A stores id 1 and B, drawn later, replaces it
// with 2, so only B clicks on release. When press and release share a frame, A takes the press,
// clicks and lets go before B is drawn, and then B does the same.
TEST(Button, OverlappingButtonsLastDrawnWinsUnlessBothInOneFrame) {
    UiContext ui;
    Frame press{at(160, 110, true, true, false)};
    press.drawB = true;
    Frame release{at(160, 110, false, false, true)};
    release.drawB = true;
    auto r = run(ui, {press, release});
    EXPECT_FALSE(r[1].a);
    EXPECT_TRUE(r[1].b);

    Frame both{at(160, 110, false, true, true)};
    both.drawB = true;
    r = run(ui, {both});
    EXPECT_TRUE(r[0].a);
    EXPECT_TRUE(r[0].b);
    EXPECT_EQ(ui.activeId, 0u);
}

// A button covers x from 100 up to but not including 180, and y from 100 up to but not including
// 130. Two buttons that share an edge can therefore never both be hit. Each case is a whole click
// in one frame on a new context.
TEST(Button, LeftAndTopEdgesInsideRightAndBottomOutside) {
    struct Case {
        float x, y;
        bool clicked;
    };
    const Case cases[] = {
        {100, 100, true},      {179.9f, 129.9f, true}, {100, 129.5f, true}, {180, 110, false},
        {120, 130, false},     {99.99f, 110, false},   {120, 99.99f, false}, {180, 130, false},
    };
    for (const Case& c : cases) {
        UiContext ui;
        const auto r = run(ui, {{at(c.x, c.y, false, true, true)}});
        EXPECT_EQ(r[0].a, c.clicked) << c.x << "," << c.y;
    }
}

// A disabled button neither takes a new press nor keeps an old one. In the second part the press
// is taken while enabled, and the disabled button drops it without a click.
TEST(Button, DisabledButtonNeverClicksAndDropsAPressItHolds) {
    UiContext ui;
    Frame disabled{at(120, 110, false, true, true)};
    disabled.enabledA = false;
    auto r = run(ui, {disabled});
    EXPECT_FALSE(r[0].a);
    EXPECT_EQ(ui.activeId, 0u);

    // Pressed while enabled, released after it became disabled.
    Frame release{at(120, 110, false, false, true)};
    release.enabledA = false;
    r = run(ui, {{at(120, 110, true, true, false)}, release});
    EXPECT_EQ(ui.activeId, 0u);
    EXPECT_FALSE(r[1].a);
}

TEST(Button, PressWhoseButtonVanishedCannotClickItLater) {
    UiContext ui;
    Frame gone{at(120, 110, false, false, true)};
    gone.drawA = false;  // the screen holding the pressed button was left
    // The release frame keeps the id so the button can still decide, but no button is drawn there
    // to clear it. This frame has neither down nor released set, so beginUiFrame drops it;
    // otherwise the last release would click with the old id 1.
    Frame idle{at(120, 110, false, false, false)};
    idle.drawA = false;
    // A later release over the button, from a press that began where no button was drawn.
    const auto r = run(ui, {{at(120, 110, true, true, false)}, gone, idle, {at(120, 110, false, false, true)}});
    EXPECT_FALSE(r[3].a);
    EXPECT_EQ(ui.activeId, 0u);
}

TEST(Button, NewPressInTheFrameAfterAReleaseStartsWithoutTheOldHeldPress) {
    // The pressed button vanishes in the release frame; the next press comes in the very next
    // frame, away from every button, and is released later over the place where it is drawn again.
    Frame gone{at(120, 110, false, false, true)};
    gone.drawA = false;
    // No idle frame comes between, and down is set again, so the rule that keeps a held press
    // would keep the old id 1 too. beginUiFrame must also take into account that the previous
    // frame saw a release.
    Frame pressElsewhere{at(400, 400, true, true, false)};
    pressElsewhere.drawA = false;
    UiContext ui;
    auto r = run(ui, {{at(120, 110, true, true, false)}, gone, pressElsewhere, {at(120, 110, true, false, false)},
                      {at(120, 110, false, false, true)}});
    for (const Result& each : r) EXPECT_FALSE(each.a);
    EXPECT_EQ(ui.activeId, 0u);

    // A press on the button itself in the frame after a release still holds and clicks it.
    UiContext again;
    // The old press is dropped at the start of the frame, before any button is drawn, so the press
    // the button takes later in that same frame is not lost.
    r = run(again, {{at(120, 110, false, true, true)}, {at(120, 110, true, true, false)},
                    {at(120, 110, false, false, true)}});
    EXPECT_TRUE(r[0].a);
    EXPECT_FALSE(r[1].a);
    EXPECT_TRUE(r[2].a);
    EXPECT_EQ(again.activeId, 0u);
}

TEST(Button, BodyAndBorderColorsFollowItsState) {
    const Color normal{0.3f, 0.26f, 0.22f, 1};
    const Color primary{0.8f, 0.58f, 0.2f, 1};
    const Color disabled{0.28f, 0.28f, 0.29f, 1};
    const Color primaryBorder{1.0f, 0.86f, 0.46f, 1};
    const Color normalBorder{0.62f, 0.52f, 0.36f, 1};
    // Hovering moves each channel 14 percent of the way to white, so 0.3 becomes 0.3 + 0.7 * 0.14
    // = 0.398. Pressing scales it to three quarters, 0.225. Colors are matched within 1e-6, so
    // these formulas and constants must follow the ones the button uses.
    auto lighter = [](Color c) { return Color{c.r + (1 - c.r) * 0.14f, c.g + (1 - c.g) * 0.14f, c.b + (1 - c.b) * 0.14f, 1}; };
    auto darker = [](Color c) { return Color{c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, 1}; };
    struct Case {
        const char* name;
        bool enabled, primary;
        UiInput input;
        uint32_t activeBefore;
        Color body, border;
    };
    // Disabled wins over every other state. Next comes holding, which darkens the body even with
    // the pointer away from it, then hovering, which still lightens it while another id holds the
    // press. The border depends on the primary flag alone.
    const Case cases[] = {
        {"normal", true, false, at(10, 10, false, false, false), 0, normal, normalBorder},
        {"hovered", true, false, at(120, 110, false, false, false), 0, lighter(normal), normalBorder},
        {"pressed now", true, false, at(120, 110, true, true, false), 0, darker(normal), normalBorder},
        {"held off it", true, true, at(10, 10, true, false, false), 1, darker(primary), primaryBorder},
        {"other holds", true, true, at(120, 110, true, false, false), 9, lighter(primary), primaryBorder},
        {"disabled hovered", false, true, at(120, 110, true, true, false), 0, disabled, primaryBorder},
        {"disabled held", false, false, at(120, 110, true, false, false), 1, disabled, normalBorder},
    };
    for (const Case& c : cases) {
        UiContext ui;
        // beginUiFrame would clear a held id without a held pointer, so each case with an id here
        // also has down set.
        ui.activeId = c.activeBefore;
        beginUiFrame(ui, 800, 600, c.input);
        button(ui, 1, kA, "", c.enabled, c.primary, 18, false);
        Rect box;
        // The body color appears nowhere else in the batch, so its bounds are those of the button
        // itself.
        ASSERT_TRUE(boundsOfColor(ui, c.body, box)) << c.name;
        EXPECT_NEAR(box.x, kA.x, 1e-4) << c.name;
        EXPECT_NEAR(box.y, kA.y, 1e-4) << c.name;
        EXPECT_NEAR(box.w, kA.w, 1e-4) << c.name;
        EXPECT_NEAR(box.h, kA.h, 1e-4) << c.name;
        // The border's bounds are as wide as the button, so it is drawn inward and does not
        // enlarge it.
        ASSERT_TRUE(boundsOfColor(ui, c.border, box)) << c.name;
        EXPECT_NEAR(box.w, kA.w, 1e-4) << c.name;
        ASSERT_TRUE(boundsOfColor(ui, Color{0, 0, 0, 0.35f}, box)) << c.name;  // shadow, 2 px down
        EXPECT_NEAR(box.y, kA.y + 2, 1e-4) << c.name;
    }
}

// ---- progress bar ----

TEST(ProgressBar, FillIsAtLeastAsWideAsTheBarIsHighAndAtMostTheBar) {
    const Color fill{0.1f, 0.8f, 0.2f, 1};
    const Color track{0.2f, 0.2f, 0.2f, 1};
    struct Case {
        float fraction;
        float width;  // 0: no fill
    };
    // The fill is fraction * 200 wide, at least the bar's height of 12 and at most the full 200.
    // So 0.01 would give 2 and is raised to 12, 3.0 is cut to 200, and zero or less draws no fill
    // at all, not the minimum.
    const Case cases[] = {{0.01f, 12}, {0.5f, 100}, {1.0f, 200}, {3.0f, 200}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        UiContext ui;
        beginUiFrame(ui, 800, 600, UiInput{});
        progressBar(ui, Rect{10, 20, 200, 12}, c.fraction, fill, track);
        Rect box;
        const bool hasFill = boundsOfColor(ui, fill, box);
        EXPECT_EQ(hasFill, c.width > 0) << c.fraction;
        if (hasFill) {
            EXPECT_NEAR(box.x, 10, 1e-4) << c.fraction;
            EXPECT_NEAR(box.w, c.width, 1e-4) << c.fraction;
            EXPECT_NEAR(box.h, 12, 1e-4) << c.fraction;
        }
        // The track keeps its full width under any fill, and the outline stays within the bar.
        ASSERT_TRUE(boundsOfColor(ui, track, box));
        EXPECT_NEAR(box.w, 200, 1e-4);
        ASSERT_TRUE(boundsOfColor(ui, Color{0, 0, 0, 0.5f}, box));  // outline
        EXPECT_NEAR(box.w, 200, 1e-4);
        EXPECT_NEAR(box.h, 12, 1e-4);
    }
}

// ---- text without a window ----

TEST(TextCalls, WithoutATextRendererDrawAndMeasureNothing) {
    UiContext ui;
    beginUiFrame(ui, 800, 600, UiInput{});
    // With no renderer attached the width is 0 and the line height falls back to the text size. A
    // width of 0 fits into any space, so fitTextSize hands back the requested 18 even for a limit
    // of 1.
    EXPECT_EQ(measureText(ui, "Hello", 18, false), 0);
    EXPECT_EQ(textLineHeight(ui, 18, true), 18);
    EXPECT_EQ(fitTextSize(ui, "Hello", 18, 1.0f, false), 18);
    EXPECT_EQ(drawText(ui, 10, 10, "Hello", 18, Color{1, 1, 1, 1}, alignLeft, false), 0.0f);
    drawTextInRect(ui, Rect{0, 0, 100, 40}, "Hello", 18, Color{1, 1, 1, 1}, alignCenter, 8, false);
    EXPECT_TRUE(ui.vertices.empty());
    // A button still draws its body and reports its click.
    beginUiFrame(ui, 800, 600, at(120, 110, false, true, true));
    EXPECT_TRUE(button(ui, 1, kA, "Hello", true, true, 18, true));
    EXPECT_FALSE(ui.vertices.empty());
    // Texture 0 throughout shows that only solid shapes were queued and no text quad.
    for (const UiDrawCommand& c : ui.commands) EXPECT_EQ(c.texture, 0u);
}

// Needs a real font but only measures and never draws. A skip in SetUp leaves out the test body
// but not TearDown, so shutdownTextRenderer also has to cope with a renderer whose init failed.
class TextFitting : public testing::Test {
protected:
    void SetUp() override {
        if (!initTextRenderer(text, nullptr)) GTEST_SKIP() << "no usable font on this system";
        ui.textRenderer = &text;
    }
    void TearDown() override { shutdownTextRenderer(text); }
    TextRenderer text;
    UiContext ui;
};

TEST_F(TextFitting, LowersTheSizeUntilTheTextFitsButNotBelowTen) {
    const std::string label = "Continue the city";
    // A precondition: if the label already fitted at 18, the size would not be lowered and the
    // checks below would mean nothing.
    ASSERT_GT(measureText(ui, label, 18, false), 84);
    const int32_t size = fitTextSize(ui, label, 18, 84.0f, false);
    EXPECT_LT(size, 18);
    EXPECT_GE(size, 10);
    // At 10 the search stops whether or not the text fits, so the width is only certain above
    // that.
    if (size > 10) {
        EXPECT_LE(measureText(ui, label, size, false), 84);
    }
    // Every larger size must be too wide, which proves the result is the largest size that fits
    // and not just one that does.
    for (int32_t s = size + 1; s <= 18; ++s) EXPECT_GT(measureText(ui, label, s, false), 84) << s;

    EXPECT_EQ(fitTextSize(ui, "A label far too long for any small button at all", 18, 40.0f, false), 10);
    EXPECT_EQ(fitTextSize(ui, label, 10, 1.0f, false), 10);
    // A request already below the lower limit comes back unchanged; the limit stops the lowering
    // but does not raise a small size to 10.
    EXPECT_EQ(fitTextSize(ui, label, 7, 1.0f, false), 7);
    EXPECT_EQ(fitTextSize(ui, "Ok", 18, 84.0f, true), 18);
    // With a renderer the height comes from the font, not from the text size used as a fallback
    // without one.
    EXPECT_EQ(textLineHeight(ui, 18, false), fontLineSkip(text, 18, false));
}

}  // namespace
