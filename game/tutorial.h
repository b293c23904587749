// The seven-step guided tour over the game screen: a small panel per step that points at the
// part of the interface it explains (darkening the rest), with Next / Finish and Skip. Either
// end marks the tour as done in the settings file, so that a new city does not start it again.
#pragma once

#include "foundation/ui_renderer.h"
#include "foundation/text_ids.h"
#include "game/input.h"

#include <cstdint>

struct App;

// What a step points at.
enum class TutorialAnchor : uint8_t {
    centre = 0,        // nothing: the panel is centred
    roadsButton = 1,   // the toolbar's Roads category button
    zonesButton = 2,
    utilitiesButton = 3,
    topBar = 4,
    missionBlock = 5,  // the bottom bar's mission block
};

struct TutorialStep {
    TextId text;
    TutorialAnchor anchor;
};

constexpr int32_t kTutorialStepCount = 7;
extern const TutorialStep tutorialSteps[kTutorialStepCount];

// Where one step is drawn on a w x h drawable.
struct TutorialLayout {
    bool hasTarget = false;
    Rect target;     // the anchored rectangle
    Rect spotlight;  // the target grown by 6s on every side; the rest is darkened
    Rect panel;
    float arrowStartX = 0, arrowStartY = 0;
    float arrowTipX = 0, arrowTipY = 0;
};

// The rectangle an anchor points at; width 0 for the centre (and any unknown value).
Rect tutorialTarget(TutorialAnchor anchor, float w, float h, float s);
TutorialLayout tutorialLayout(TutorialAnchor anchor, float w, float h, float s);

// Starts the tour at its first step; the done flag of the settings stays as it is.
void startTutorial(App& app);
// Marks the tour done, ends it and writes the settings file; returns the write's result.
bool finishTutorial(App& app);
// Draws the current step and runs its buttons; a step past the last ends the tour at once.
void drawTutorialOverlay(App& app, const InputState& input);
