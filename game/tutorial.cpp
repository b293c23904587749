/*
 * Walks a new player through a fixed list of steps, dimming the screen around the part each step
 * explains and pointing an arrow at it. app.tutorialStep drives it: negative means off, and 0 up
 * to the last index selects a step. Each frame drawTutorialOverlay takes the step's anchor, gets
 * the geometry from tutorialLayout, draws it and handles its two buttons. Skipping and finishing
 * both end in finishTutorial, which saves that the tutorial is done.
 */
#include "game/tutorial.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"
#include "game/settings.h"

#include <algorithm>
#include <cmath>

// Indexed by app.tutorialStep, so the order here is the order in which the steps appear.
const TutorialStep tutorialSteps[kTutorialStepCount] = {
    {TextId::tutorialWelcome, TutorialAnchor::centre},
    {TextId::tutorialRoads, TutorialAnchor::roadsButton},
    {TextId::tutorialZones, TutorialAnchor::zonesButton},
    {TextId::tutorialUtilities, TutorialAnchor::utilitiesButton},
    {TextId::tutorialTopBar, TutorialAnchor::topBar},
    {TextId::tutorialMissions, TutorialAnchor::missionBlock},
    {TextId::tutorialGoodLuck, TutorialAnchor::centre},
};

namespace {

constexpr uint32_t kNextId = 460;
constexpr uint32_t kSkipId = 461;
constexpr Color kDim{0, 0, 0, 0.55f};

}  // namespace

// These rectangles repeat positions that belong to the screen itself: the top bar's 44 units are
// the height drawTopBar fills, so a change there has to be made here too. The category rows are 38
// units apart, and utilities, three places after roads, is at 100 + 3 * 38 = 214. The centre
// anchor and unknown values give an empty rectangle, which tutorialLayout reads as no target.
Rect tutorialTarget(TutorialAnchor anchor, float w, float h, float s) {
    switch (anchor) {
        case TutorialAnchor::roadsButton:
            return Rect{18 * s, 100 * s, 216 * s, 34 * s};
        case TutorialAnchor::zonesButton:
            return Rect{18 * s, 138 * s, 216 * s, 34 * s};
        case TutorialAnchor::utilitiesButton:
            return Rect{18 * s, 214 * s, 216 * s, 34 * s};
        case TutorialAnchor::topBar:
            return Rect{0, 0, w, 44 * s};
        case TutorialAnchor::missionBlock:
            return Rect{12 * s, h - 76 * s, 360 * s, 68 * s};
        case TutorialAnchor::centre:
            break;
    }
    return Rect{};
}

// Places the panel by where the target lies: below one near the top edge, above one in the lower
// half, otherwise to its right. At 1280 x 720 with s = 1 the roads button starts at y = 100, so
// the panel goes beside it at x = 18 + 216 + 70 = 304. Its centred y would be 12 and is raised to
// 70.
TutorialLayout tutorialLayout(TutorialAnchor anchor, float w, float h, float s) {
    TutorialLayout out;
    const float p = 6 * s;
    const float pw = std::min(480 * s, w - 40 * s);
    const float ph = 210 * s;
    out.target = tutorialTarget(anchor, w, h, s);
    out.hasTarget = out.target.w > 0;
    // The spotlight and arrow are not set here, so a caller has to check hasTarget before using
    // them.
    if (!out.hasTarget) {
        out.panel = Rect{w / 2 - pw / 2, h / 2 - ph / 2, pw, ph};
        return out;
    }
    const Rect& t = out.target;
    out.spotlight = Rect{t.x - p, t.y - p, t.w + 2 * p, t.h + 2 * p};
    enum { below, above, beside } placement;
    float x = 0, y = 0;
    if (t.y < 60 * s) {
        placement = below;
        x = w / 2 - pw / 2;
        y = t.y + t.h + 70 * s;
    } else if (t.y > h / 2) {
        placement = above;
        x = t.x + 20 * s;
        y = t.y - ph - 70 * s;
    } else {
        placement = beside;
        x = t.x + t.w + 70 * s;
        // The lower limit is applied last and wins in a low window: with h = 380 and s = 1, y is
        // 380 - 210 - 120 = 50, not 70.
        y = std::min(h - ph - 120 * s, std::max(70 * s, t.y + t.h / 2 - ph / 2));
    }
    x = std::max(10 * s, std::min(x, w - pw - 20 * s));  // the left bound wins when they cross
    out.panel = Rect{x, y, pw, ph};
    // The arrow starts at the middle of the panel edge that faces the target and ends on the
    // spotlight's frame, p outside the target, so it does not cover what it points at.
    switch (placement) {
        case below:
            out.arrowStartX = x + pw / 2;
            out.arrowStartY = y;
            out.arrowTipX = t.x + t.w / 2;
            out.arrowTipY = t.y + t.h + p;
            break;
        case above:
            out.arrowStartX = x + pw / 2;
            out.arrowStartY = y + ph;
            out.arrowTipX = t.x + t.w / 2;
            out.arrowTipY = t.y - p;
            break;
        case beside:
            out.arrowStartX = x;
            out.arrowStartY = y + ph / 2;
            out.arrowTipX = t.x + t.w + p;
            out.arrowTipY = t.y + t.h / 2;
            break;
    }
    return out;
}

void startTutorial(App& app) { app.tutorialStep = 0; }

// Ends the tutorial in memory before saving, so it closes even when the save fails; the return
// value tells whether the save worked.
bool finishTutorial(App& app) {
    app.settings.tutorialDone = 1;
    app.tutorialStep = -1;
    app.tutorialBox = Rect{};
    return saveSettings(app.settings, app.settingsPath);
}

void drawTutorialOverlay(App& app, const InputState& input) {
    if (app.tutorialStep < 0) return;
    // Keeps the table index in range: a step past the end counts as finished.
    if (app.tutorialStep >= kTutorialStepCount) {
        finishTutorial(app);
        return;
    }
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    const TutorialStep& step = tutorialSteps[app.tutorialStep];
    const TutorialLayout layout = tutorialLayout(step.anchor, w, h, s);

    if (!layout.hasTarget) {
        fillRect(ui, Rect{0, 0, w, h}, kDim);
    } else {
        const Rect& t = layout.target;
        const float p = 6 * s;
        // Clamps sizes at zero for targets that touch the window's edge. For the top bar, at y =
        // 0, the strip above would be -6 high when s = 1.
        auto dim = [&](float x, float y, float rw, float rh) {
            fillRect(ui, Rect{x, y, std::max(rw, 0.0f), std::max(rh, 0.0f)}, kDim);
        };
        // Four strips leave the spotlight clear: full width above and below, then left and right
        // between them. They must not overlap, because the colour is translucent and would look
        // darker where drawn twice.
        dim(0, 0, w, t.y - p);
        dim(0, t.y + t.h + p, w, h - (t.y + t.h + p));
        dim(0, t.y - p, t.x - p, t.h + 2 * p);
        dim(t.x + t.w + p, t.y - p, w - (t.x + t.w + p), t.h + 2 * p);
        strokeRect(ui, layout.spotlight, 2.5f * s, colorAccent);

        const float dx = layout.arrowTipX - layout.arrowStartX, dy = layout.arrowTipY - layout.arrowStartY;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Avoids dividing by a zero length when the arrow's ends meet.
        if (length > 1) {
            const float ux = dx / length, uy = dy / length;
            // The shaft stops at the base of the head, 18 units short of the tip, so its thick end
            // does not show beyond the point.
            const float bx = layout.arrowTipX - 18 * s * ux, by = layout.arrowTipY - 18 * s * uy;
            drawLine(ui, layout.arrowStartX, layout.arrowStartY, bx, by, 4 * s, colorAccent);
            // The direction turned by a right angle, 9 units long. Added to and taken from the
            // base point, it makes a head 18 units wide.
            const float nx = -uy * 9 * s, ny = ux * 9 * s;
            fillTriangle(ui, layout.arrowTipX, layout.arrowTipY, bx + nx, by + ny, bx - nx, by - ny, colorAccent);
        }
    }

    const Rect& panel = layout.panel;
    // Stored anew each frame, so it follows the panel when the step or window size changes;
    // finishTutorial empties it.
    app.tutorialBox = panel;
    fillRoundedRect(ui, panel, 12 * s, colorPanel);
    strokeRect(ui, panel, 2 * s, colorBorder);
    drawText(ui, panel.x + 20 * s, panel.y + 16 * s, tr(TextId::tutorial), scaledSize(15, s), colorAccent, alignLeft,
             true);
    // With s = 1 the text area runs from 44 to 140 of the panel's 210 units, which keeps it above
    // the buttons at 158.
    drawWrappedTextInRect(app, Rect{panel.x + 20 * s, panel.y + 44 * s, panel.w - 40 * s, panel.h - 114 * s},
                          tr(step.text), scaledSize(18, s), colorText, s);

    const bool last = app.tutorialStep == kTutorialStepCount - 1;
    const float buttonY = panel.y + panel.h - 52 * s;
    const int32_t labelSize = scaledSize(18, s);
    if (button(ui, kSkipId, Rect{panel.x + 20 * s, buttonY, 140 * s, 38 * s}, tr(TextId::tutorialSkip), !last, false,
               labelSize, false)) {
        finishTutorial(app);
        // The step is now -1. Carrying on to the Next button could add one to it and start the
        // tutorial again at step 0.
        return;
    }
    if (button(ui, kNextId, Rect{panel.x + panel.w - 160 * s, buttonY, 140 * s, 38 * s},
               tr(last ? TextId::tutorialFinish : TextId::tutorialNext), true, true, labelSize, false)) {
        if (last) {
            finishTutorial(app);
        } else {
            app.tutorialStep += 1;
        }
    }
}
