// The game screen's frame and game control: the on-screen notification, the game clock's
// constants, and (as App operations declared in game/app.h, defined in game/gameplay.cpp) the
// gameplay frame, the game speed, saving, loading, a new game and the demo city.
#pragma once

#include "city/city.h"

#include <cstdint>

// The bottom bar's one message. Shown while timeLeft > 0 and code is not none. A CityMessage is
// copied over code and value as a whole.
struct Notification {
    MessageCode code = MessageCode::none;
    int32_t value = 0;      // the message's number (a count, a BuildingKind, an amount, by code)
    float timeLeft = 0.0f;  // seconds still shown; counts down on game-screen frames by real time
};
inline bool notificationVisible(const Notification& n) { return n.timeLeft > 0.0f && n.code != MessageCode::none; }

// Seconds a posted message stays on screen.
constexpr float kNotificationSeconds = 6.0f;
// Game seconds per simulation step and per calendar day; game seconds are real seconds times
// the game speed.
constexpr float kGameSecondsPerStep = 45.0f;
constexpr float kGameSecondsPerDay = 1200.0f;
constexpr int32_t kMaxGameSpeed = 3;

// The camera a new game starts with, and the demo city's.
constexpr float kNewGameTarget = 384.0f, kNewGameYaw = 0.8f, kNewGamePitch = 0.95f, kNewGameDistance = 190.0f;
constexpr float kDemoTarget = 388.0f, kDemoYaw = 0.7f, kDemoPitch = 0.75f, kDemoDistance = 150.0f;
// Simulation steps the demo city of a scripted run is given.
constexpr int32_t kDemoSteps = 60;
