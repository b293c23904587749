/*
 * Draws the tool panel: a column of category buttons, then the tools of the chosen category, then
 * for districts a grid of eight brushes. Clicks go through app.setCategory and app.setTool, while
 * a brush is written to the App directly. toolbarBottom measures the same layout without drawing,
 * in units before scaling; it shares the layout constants with drawToolbar, so a change to how
 * buttons are placed must be made in both.
 */
#include "game/toolbar.h"

#include "foundation/localisation.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/hud.h"
#include "game/panels.h"
#include "game/screen_helpers.h"
#include "game/tools.h"

#include <algorithm>

namespace {

// Tool ids add the tool value, 340 to 360 for values 0 to 20, and the districts take 370 to 377,
// so the three ranges stay apart.
constexpr uint32_t kCategoryIdBase = 330;
constexpr uint32_t kToolIdBase = 340;
constexpr uint32_t kDistrictIdBase = 369;  // + district 1..8

// The layout in UI-scale units: the category buttons, then the current category's tools, then
// the districts category's brush grid of two rows of four.
constexpr float kCategoryTop = 62, kToolTop = 340, kButtonPitch = 38, kButtonHeight = 34;
constexpr float kBrushTop = 416, kBrushRowPitch = 34, kBrushHeight = 30;
// Space between the lowest button and the panel's edge, as above the first one.
constexpr float kPanelPadding = 8;

// The second button ends at 340 + 38 + 34 = 412, just above the brush grid at 416; a third tool in
// the districts category would cover its first row.
float toolButtonTop(int32_t index) { return kToolTop + kButtonPitch * static_cast<float>(index); }

// The categories without a list of tools under the buttons: their one tool is the category.
bool listsTools(ToolCategory category) {
    return category != ToolCategory::select && category != ToolCategory::bulldoze;
}

// By tool value 0..20.
const TextId kToolLabels[] = {
    TextId::select,
    TextId::street,
    TextId::avenue,
    TextId::busStop,
    TextId::zoneResidential,
    TextId::zoneCommercial,
    TextId::zoneOffices,
    TextId::zoneIndustrial,
    TextId::buildingPoliceStation,
    TextId::buildingFireStation,
    TextId::buildingHospital,
    TextId::buildingSchool,
    TextId::buildingPark,
    TextId::buildingBusDepot,
    TextId::buildingGasPowerPlant,
    TextId::buildingSolarFarm,
    TextId::buildingWindTurbine,
    TextId::buildingWaterPump,
    TextId::paint,
    TextId::clear,
    TextId::bulldoze,
};

}  // namespace

TextId toolLabel(Tool tool) {
    const size_t index = static_cast<size_t>(tool);
    return index < sizeof kToolLabels / sizeof kToolLabels[0] ? kToolLabels[index] : TextId::select;
}

float toolbarBottom() {
    float bottom = kCategoryTop + kButtonPitch * static_cast<float>(kToolCategoryCount - 1) + kButtonHeight;
    for (int32_t c = 0; c < kToolCategoryCount; ++c) {
        const ToolCategory category = static_cast<ToolCategory>(c);
        if (!listsTools(category)) continue;
        Tool tools[8];
        const int32_t count = toolsOfCategory(category, tools, 8);
        // The largest bottom over all categories is kept, so the result does not depend on which
        // is chosen. Six tools, for example, would end at 340 + 190 + 34 = 564, below the brush
        // grid's 480.
        if (count > 0) bottom = std::max(bottom, toolButtonTop(count - 1) + kButtonHeight);
    }
    bottom = std::max(bottom, kBrushTop + kBrushRowPitch + kBrushHeight);
    return bottom + kPanelPadding;
}

void drawToolbar(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    const float s = uiScale(input);
    const Rect panel = toolbarRect(input);
    fillRoundedRect(ui, panel, 8 * s, colorPanel);
    strokeRect(ui, panel, 1.5f * s, colorBorder);
    const int32_t size = scaledSize(16, s);

    for (int32_t c = 0; c < kToolCategoryCount; ++c) {
        const ToolCategory category = static_cast<ToolCategory>(c);
        const bool current = app.category == category;
        const Rect r{18 * s, (kCategoryTop + kButtonPitch * static_cast<float>(c)) * s, 216 * s, kButtonHeight * s};
        // The category names must follow TextId::select in the order of the categories.
        const TextId label = static_cast<TextId>(static_cast<int32_t>(TextId::select) + c);
        if (button(ui, kCategoryIdBase + static_cast<uint32_t>(c), r, tr(label), true, current, size, current)) {
            app.setCategory(category);
        }
    }
    fillRect(ui, Rect{22 * s, 332 * s, 208 * s, 1.5f * s}, colorBorder);

    // Read after the buttons, so a click on a category already lists its tools in this frame.
    const ToolCategory category = app.category;
    if (!listsTools(category)) return;

    Tool tools[8];
    const int32_t count = toolsOfCategory(category, tools, 8);
    for (int32_t i = 0; i < count; ++i) {
        const Tool t = tools[i];
        const Rect r{18 * s, toolButtonTop(i) * s, 216 * s, kButtonHeight * s};
        // Built from the tool, not its place in the list, so tools at the same place in different
        // categories have different ids.
        const uint32_t id = kToolIdBase + static_cast<uint32_t>(t);
        if (button(ui, id, r, tr(toolLabel(t)), true, app.tool == t, size, false)) app.setTool(t);
    }

    if (category != ToolCategory::districts) return;
    for (int32_t d = 1; d <= 8; ++d) {
        // District 6 lands in column 5 % 4 = 1 and row 5 / 4 = 1, both counted from 0. Four
        // buttons of 51 at a pitch of 55 span 216, the width of the buttons above.
        const Rect r{18 * s + 55 * s * static_cast<float>((d - 1) % 4),
                     (kBrushTop + kBrushRowPitch * static_cast<float>((d - 1) / 4)) * s, 51 * s, kBrushHeight * s};
        char label[8];
        formatText(label, sizeof label, "%d", d);
        if (button(ui, kDistrictIdBase + static_cast<uint32_t>(d), r, label, true, app.districtBrush == d, size, true)) {
            app.districtBrush = d;
        }
    }
}
