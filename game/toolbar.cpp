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

constexpr uint32_t kCategoryIdBase = 330;
constexpr uint32_t kToolIdBase = 340;
constexpr uint32_t kDistrictIdBase = 369;  // + district 1..8
constexpr int32_t kCategoryCount = 7;
constexpr uint8_t kSelectCategory = 0;
constexpr uint8_t kDistrictsCategory = 5;
constexpr uint8_t kBulldozeCategory = 6;

// The layout in UI-scale units: the category buttons, then the current category's tools, then
// the districts category's brush grid of two rows of four.
constexpr float kCategoryTop = 62, kToolTop = 340, kButtonPitch = 38, kButtonHeight = 34;
constexpr float kBrushTop = 416, kBrushRowPitch = 34, kBrushHeight = 30;
// Space between the lowest button and the panel's edge, as above the first one.
constexpr float kPanelPadding = 8;

float toolButtonTop(int32_t index) { return kToolTop + kButtonPitch * static_cast<float>(index); }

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

TextId toolLabel(uint8_t tool) {
    return tool < sizeof kToolLabels / sizeof kToolLabels[0] ? kToolLabels[tool] : TextId::select;
}

float toolbarBottom() {
    float bottom = kCategoryTop + kButtonPitch * static_cast<float>(kCategoryCount - 1) + kButtonHeight;
    for (uint8_t c = 0; c < kCategoryCount; ++c) {
        if (c == kSelectCategory || c == kBulldozeCategory) continue;
        uint8_t tools[8];
        const int32_t count = toolsOfCategory(c, tools, 8);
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

    for (int32_t c = 0; c < kCategoryCount; ++c) {
        const bool current = app.category == c;
        const Rect r{18 * s, (kCategoryTop + kButtonPitch * static_cast<float>(c)) * s, 216 * s, kButtonHeight * s};
        const TextId label = static_cast<TextId>(static_cast<int32_t>(TextId::select) + c);
        if (button(ui, kCategoryIdBase + static_cast<uint32_t>(c), r, tr(label), true, current, size, current)) {
            app.setCategory(static_cast<uint8_t>(c));
        }
    }
    fillRect(ui, Rect{22 * s, 332 * s, 208 * s, 1.5f * s}, colorBorder);

    const uint8_t category = app.category;
    if (category == kSelectCategory || category == kBulldozeCategory) return;

    uint8_t tools[8];
    const int32_t count = toolsOfCategory(category, tools, 8);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t t = tools[i];
        const Rect r{18 * s, toolButtonTop(i) * s, 216 * s, kButtonHeight * s};
        if (button(ui, kToolIdBase + t, r, tr(toolLabel(t)), true, app.tool == t, size, false)) app.setTool(t);
    }

    if (category != kDistrictsCategory) return;
    for (int32_t d = 1; d <= 8; ++d) {
        const Rect r{18 * s + 55 * s * static_cast<float>((d - 1) % 4),
                     (kBrushTop + kBrushRowPitch * static_cast<float>((d - 1) / 4)) * s, 51 * s, kBrushHeight * s};
        char label[8];
        formatText(label, sizeof label, "%d", d);
        if (button(ui, kDistrictIdBase + static_cast<uint32_t>(d), r, label, true, app.districtBrush == d, size, true)) {
            app.districtBrush = d;
        }
    }
}
