// What every game screen (and the launcher drawn with them) sizes, names and formats with: the
// interface scale and the font sizes taken from it, the localised names of building kinds and
// city messages, the number format of the bars and panels, and the saturating casts that turn
// city figures into integers.
#pragma once

#include "game/input.h"

#include <cstdint>
#include <string>

struct CityMessage;

// Drawable height / 720 kept within 0.75 and 2.0; every size of the game's screens is a
// multiple of it.
float uiScaleForHeight(int32_t height);
inline float uiScale(const InputState& input) { return uiScaleForHeight(input.height); }

// A base font size times the scale, truncated toward zero.
inline int32_t scaledSize(float base, float s) { return static_cast<int32_t>(base * s); }

// The localised name of a building kind 0..13; the empty string for any other value.
std::string buildingKindName(uint32_t kind);

// The localised text of a city message as the bottom bar shows it; empty for code 0 and codes
// the game does not know.
std::string notificationText(const CityMessage& message);

// Decimal digits in groups of three separated by ",", with a leading "-" when negative.
std::string formatThousands(int64_t value);

// Float to integer, truncated toward zero, saturating at the type's limits; NaN gives 0. The
// panels turn city figures into numbers with these, so that no value can overflow a cast.
int32_t truncToInt32(double value);
int64_t truncToInt64(double value);
