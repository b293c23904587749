// The right panel's contents when nothing is open or selected: the districts panel (tax level
// and policies of the district the brush designates) in the districts category, else the city
// overview (zone demand, citizens, happiness).
#pragma once

#include "foundation/ui_renderer.h"

struct App;

void drawDistrictPanel(App& app, const Rect& frame, float s);
void drawCityOverviewPanel(App& app, const Rect& frame, float s);
