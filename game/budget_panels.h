// The three panels the top bar opens into the right panel: the budget (tax rates and service
// budgets, the only place they are changed), the finances (money, the last step's income and
// expenses, and a bar graph of the recorded history) and the city statistics.
#pragma once

#include "foundation/ui_renderer.h"

struct App;

void drawBudgetPanel(App& app, const Rect& frame, float s);
void drawFinancesPanel(App& app, const Rect& frame, float s);
void drawStatisticsPanel(App& app, const Rect& frame, float s);
