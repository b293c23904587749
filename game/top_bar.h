// The strip across the top of the game screen: the Menu button, the city's key figures, the
// game-speed buttons, the overlay button and the three panel buttons, all at one font size
// chosen each frame so that they fit the window's width.
#pragma once

#include "foundation/ui_renderer.h"
#include "game/input.h"

#include <string>
#include <vector>

struct App;
struct City;
struct CityStats;

// One figure of the bar.
struct HudItem {
    std::string text;
    Color color;
};

// The figures in bar order: money, season and date, citizens, jobs, happiness, and the rain
// mark while it rains.
std::vector<HudItem> topBarItems(const City& city, const CityStats& stats);

void drawTopBar(App& app, const InputState& input);
