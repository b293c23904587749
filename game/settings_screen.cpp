/*
 * Draws the settings panel and handles its clicks in one pass: each row's button is drawn with the
 * current value and, when pressed, changes app.settings at once, so the new value shows in the
 * next frame. Volume and language clicks also reach the audio and text systems on the spot. Two
 * flags gather what happened in the rows; after the last row they decide on a single write of the
 * file and on the signal that display settings have changed. Back returns to app.previousScreen,
 * which whoever opens this screen must have set.
 */
#include "game/settings_screen.h"

#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "foundation/widgets.h"
#include "game/app.h"
#include "game/panels.h"
#include "game/screen_helpers.h"
#include "game/settings.h"

namespace {

// Row k uses id 200 + k, so the eight rows take 200 to 207 and Back has the next one; a ninth row
// needs Back moved.
constexpr uint32_t kFirstRowId = 200;
constexpr uint32_t kBackId = 208;
constexpr Color kDescriptionColor{0.70f, 0.66f, 0.56f, 1.0f};

const TextId kQualityNames[3] = {TextId::qualityLow, TextId::qualityMedium, TextId::qualityHigh};
const TextId kShadowNames[3] = {TextId::noShadows, TextId::shadows1024, TextId::shadows2048};

int32_t clampIndex(int32_t v, int32_t count) { return v < 0 ? 0 : (v >= count ? count - 1 : v); }

void applyVolumes(App& app) {
    setAudioVolumes(app.audio, static_cast<float>(app.settings.musicVolume) / 100.0f,
                    static_cast<float>(app.settings.sfxVolume) / 100.0f);
}

}  // namespace

int32_t nextVolumeStep(int32_t volume) {
    if (volume >= 100) return 0;
    if (volume < 0) return 0;
    // Integer division finds the step at or below: 70 / 25 is 2, so the result is 3 * 25 = 75, and
    // 75 itself goes on to 100.
    return (volume / 25 + 1) * 25;
}

void drawSettingLabel(App& app, float x, float y, float s, int32_t f, const char* name, const char* description) {
    drawText(app.uiContext, x, y + 4 * s, name, f, colorText, alignLeft, false);
    if (description) {
        drawText(app.uiContext, x, y + 30 * s, description, scaledSize(14, s), kDescriptionColor, alignLeft, false);
    }
}

void drawSettingsScreen(App& app, const InputState& input) {
    UiContext& ui = app.uiContext;
    Settings& settings = app.settings;
    const float s = uiScale(input);
    const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    fillRectGradient(ui, Rect{0, 0, w, h}, Color{0, 0, 0, 0.35f}, Color{0, 0, 0, 0.75f});
    const float px = w / 2 - 310 * s, py = h / 2 - 305 * s;
    const Rect panel{px, py, 620 * s, 610 * s};
    fillRoundedRect(ui, panel, 12 * s, colorPanel);
    strokeRect(ui, panel, 2 * s, colorBorder);
    drawText(ui, px + 310 * s, py + 22 * s, tr(TextId::settings), scaledSize(34, s), colorAccent, alignCenter, true);

    const int32_t f = scaledSize(19, s);
    bool changed = false, displayChanged = false;
    char label[64];
    // Draws row k and returns whether its button was pressed. Rows sit 50 units apart, so row 7
    // starts at 84 + 350 = 434 and ends at 476, above Back at 548.
    auto row = [&](int k, const char* name, const char* description, const char* value) {
        const float y = py + 84 * s + 50 * s * static_cast<float>(k);
        drawSettingLabel(app, px + 36 * s, y, s, f, name, description);
        return button(ui, kFirstRowId + static_cast<uint32_t>(k), Rect{px + 334 * s, y, 250 * s, 42 * s}, value, true,
                      false, f, false);
    };

    int width = 0, height = 0;
    resolutionSize(settings, width, height);
    formatText(label, sizeof label, "%d x %d", width, height);
    if (row(0, tr(TextId::resolution), tr(TextId::resolutionHint), label)) {
        settings.resolution = (clampIndex(settings.resolution, 3) + 1) % 3;
        changed = displayChanged = true;
    }
    if (row(1, tr(TextId::display), nullptr, tr(settings.fullscreen ? TextId::fullscreen : TextId::windowed))) {
        settings.fullscreen = settings.fullscreen ? 0 : 1;
        changed = displayChanged = true;
    }
    const int32_t quality = clampIndex(settings.quality, 3);
    if (row(2, tr(TextId::graphics), tr(kShadowNames[quality]), tr(kQualityNames[quality]))) {
        settings.quality = (quality + 1) % 3;
        changed = true;
    }
    if (row(3, tr(TextId::verticalSync), tr(TextId::verticalSyncHint), tr(settings.vsync ? TextId::on : TextId::off))) {
        settings.vsync = settings.vsync ? 0 : 1;
        changed = displayChanged = true;
    }
    if (row(4, tr(TextId::showFps), nullptr, tr(settings.showFps ? TextId::on : TextId::off))) {
        settings.showFps = settings.showFps ? 0 : 1;
        changed = true;
    }
    formatText(label, sizeof label, "%d%%", settings.musicVolume);
    if (row(5, tr(TextId::musicVolume), nullptr, label)) {
        settings.musicVolume = nextVolumeStep(settings.musicVolume);
        applyVolumes(app);
        changed = true;
    }
    formatText(label, sizeof label, "%d%%", settings.sfxVolume);
    if (row(6, tr(TextId::soundEffects), nullptr, label)) {
        settings.sfxVolume = nextVolumeStep(settings.sfxVolume);
        applyVolumes(app);
        changed = true;
    }
    // A setting of -1 follows the system, so the row shows the language in use. A click stores a
    // real index counted from there, and no click on this row brings -1 back.
    const int32_t shown = settings.language >= 0 && settings.language < kLanguageCount
                              ? settings.language
                              : static_cast<int32_t>(currentLanguage());
    if (row(7, tr(TextId::language), tr(TextId::languageHint), languageInfo(static_cast<Language>(shown)).nativeName)) {
        settings.language = (shown + 1) % kLanguageCount;
        // The text lookup and the renderer each hold the language, so both are told; the cache is
        // emptied because it was filled under the old one.
        setCurrentLanguage(static_cast<uint8_t>(settings.language));
        setTextLanguage(app.textRenderer, static_cast<uint8_t>(settings.language));
        clearTextCache(app.textRenderer);
        changed = true;
    }

    if (changed) {
        saveSettings(settings, app.settingsPath);
        // Raised for resolution, display mode and vertical sync only; shadow quality and the other
        // rows are saved without it.
        if (displayChanged) app.displaySettingsChanged = 1;
    }

    if (button(ui, kBackId, Rect{px + 310 * s - 100 * s, py + 610 * s - 62 * s, 200 * s, 46 * s}, tr(TextId::back),
               true, true, f, false)) {
        app.screen = app.previousScreen;
    }
}
