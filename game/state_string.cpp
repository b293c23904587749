/*
 * Turns one line of text into changes of the App: splitStateString cuts it into items, and
 * applyStateString walks them from left to right, matching each key in a chain of comparisons and
 * then writing fields or calling functions. Order counts, as a later item sees and may overwrite
 * what an earlier one set: pause=1 before screen=settings, for instance, decides where Back leads.
 * Unknown keys are passed over. Cells are read by parseStateCell, whose failure leaves the item
 * without effect.
 */
#include "game/state_string.h"

#include "foundation/localisation.h"
#include "foundation/text_renderer.h"
#include "game/app.h"
#include "game/settings.h"
#include "game/tutorial.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::vector<StateItem> splitStateString(const char* text) {
    std::vector<StateItem> items;
    if (!text) return items;
    const std::string all = text;
    size_t start = 0;
    for (;;) {
        const size_t comma = all.find(',', start);
        const std::string piece = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t eq = piece.find('=');
        // Only the first "=" separates, so "a=1,,b=2=3" gives a with 1 and b with 2=3; the empty
        // piece between the commas is dropped.
        if (eq != std::string::npos) items.push_back({piece.substr(0, eq), piece.substr(eq + 1)});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

namespace {

// One "%d" conversion: blanks, an optional sign, at least one digit. Saturates.
bool scanInt(const char*& p, int32_t& out) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Adding up stops once the value is past the range of int32_t, so v stays far within 64
        // bits, but the digits are still consumed: in 99999999999:5 the pointer must end on the
        // colon for parseStateCell to go on.
        if (v <= 2147483648LL) v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative) v = -v;
    out = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
    return true;
}

int32_t indexOf(const std::string& value, const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (value == names[i]) return i;
    }
    return -1;
}

// The highest calendar day a staged state may set: far beyond any game, and far enough from
// the integer limit that the clock's day count cannot overflow.
constexpr int32_t kMaxStagedDay = 1000000;
// A staged hour must be finite and below ten days' worth, so that its wrap (which subtracts 24
// at a time) ends at once.
constexpr double kMaxStagedHour = 240.0;

}  // namespace

bool parseStateCell(const std::string& value, int32_t& column, int32_t& row) {
    const char* p = value.c_str();
    int32_t c = 0, r = 0;
    if (!scanInt(p, c)) return false;
    if (*p != ':') return false;
    ++p;
    if (!scanInt(p, r)) return false;
    // The outputs are written only now, so a text such as 12:x leaves both as they were. Text
    // after the second number is ignored: 12:7z is cell 12, 7.
    column = c;
    row = r;
    return true;
}

void App::applyStateString(const char* text) {
    static const char* const kOverlays[] = {"normal", "traffic", "power", "water", "pollution", "happy"};
    static const char* const kCategoryNames[] = {"select",    "roads",     "zones",   "services",
                                                 "utilities", "districts", "bulldoze"};
    // The position of a name is cast straight to the enum value, so the lists must match the enums
    // in order too; these checks cover only the length.
    static_assert(sizeof kOverlays / sizeof kOverlays[0] == kOverlayModeCount, "one name per overlay");
    static_assert(sizeof kCategoryNames / sizeof kCategoryNames[0] == kToolCategoryCount, "one name per category");
    for (const StateItem& item : splitStateString(text)) {
        const std::string& key = item.key;
        const std::string& value = item.value;
        if (key == "panel") {
            // A value that matches none of the three names, such as panel=off, closes an open
            // panel.
            openPanel = value == "budget"    ? PanelKind::budget
                        : value == "finance" ? PanelKind::finances
                        : value == "stats"   ? PanelKind::statistics
                                             : PanelKind::none;
        } else if (key == "pause") {
            pauseMenuOpen = value == "1" ? 1 : 0;
        } else if (key == "focus") {
            int32_t column = 0, row = 0;
            if (parseStateCell(value, column, row)) {
                // Aims at the middle of the cell, with cells 8 world units wide: column 10 gives
                // (10 + 0.5) * 8 = 84. Doubles keep the sum exact even for a saturated column.
                camera.targetX = static_cast<float>((static_cast<double>(column) + 0.5) * 8.0);
                camera.targetZ = static_cast<float>((static_cast<double>(row) + 0.5) * 8.0);
            }
        } else if (key == "speed") {
            // speed=9 becomes 3, and a value without digits reads as 0.
            gameSpeed = std::max(0, std::min(3, parseDecimalInt(value.c_str())));
        } else if (key == "overlay") {
            const int32_t index = indexOf(value, kOverlays, kOverlayModeCount);
            if (index >= 0) overlay = static_cast<OverlayMode>(index);
            // Called for an unknown name as well, which hands the scene the overlay already in
            // force.
            setOverlayMode(sceneMeshes, overlay);
        } else if (key == "tutorial") {
            startTutorial(*this);
            // Set after startTutorial, so the step from the text is the one that stands.
            tutorialStep = parseDecimalInt(value.c_str());
        } else if (key == "launcher") {
            screen = Screen::launcher;
            if (value == "files") {
                launcherPage = LauncherPage::gameFiles;
                scanGameFiles(*this);
            } else if (value == "saves") {
                launcherPage = LauncherPage::confirmDeleteSave;
            } else if (value == "uninstall") {
                launcherPage = LauncherPage::confirmUninstall;
            } else {
                launcherPage = LauncherPage::mainPage;
            }
        } else if (key == "district") {
            // Only a real district: the brush indexes the city's district tables.
            const int32_t d = parseDecimalInt(value.c_str());
            if (d >= 1 && d <= kDistrictCount) districtBrush = d;
        } else if (key == "select") {
            int32_t column = 0, row = 0;
            // The map test comes before selectAt, so a cell outside the map leaves the selection
            // alone.
            if (parseStateCell(value, column, row) && insideMap(column, row)) selectAt(column, row);
        } else if (key == "screen") {
            if (value == "settings") {
                // Worked out while screen still holds the old screen. An open pause menu or the
                // game screen makes Back lead to the game; from any other screen it leads to the
                // title.
                previousScreen = pauseMenuOpen || screen == Screen::game ? Screen::game : Screen::title;
                screen = Screen::settings;
            } else if (value == "title") {
                screen = Screen::title;
            } else if (value == "end") {
                screen = Screen::gameOver;
            } else if (value == "launcher") {
                screen = Screen::launcher;
            }
        } else if (key == "calday") {
            city.day = std::min(std::max(parseDecimalInt(value.c_str()), 0), kMaxStagedDay);
        } else if (key == "update") {
            if (value == "current") {
                updateState = UpdateState::upToDate;
            } else if (value == "newer") {
                // The title screen prints this version in its notice, so it is filled in along
                // with the state.
                latestUpdate.version = "0.2";
                updateState = UpdateState::updateAvailable;
            } else if (value == "offline") {
                updateState = UpdateState::serverUnreachable;
            } else if (value == "checking") {
                updateState = UpdateState::checking;
            }
        } else if (key == "cat") {
            const int32_t index = indexOf(value, kCategoryNames, kToolCategoryCount);
            if (index >= 0) setCategory(static_cast<ToolCategory>(index));
        } else if (key == "lang") {
            const Language lang = languageFromCode(value.c_str());
            settings.language = static_cast<int32_t>(lang);
            // The same steps as a click on the language row of the settings screen, but without
            // writing the settings file.
            setCurrentLanguage(static_cast<uint8_t>(lang));
            setTextLanguage(textRenderer, static_cast<uint8_t>(lang));
            clearTextCache(textRenderer);
        } else if (key == "tool") {
            tool = Tool::zoneResidential;  // whatever the value says
            category = ToolCategory::zones;
        } else if (key == "hour") {
            const double hourValue = std::atof(value.c_str());
            if (std::isfinite(hourValue) && hourValue >= 0 && hourValue < kMaxStagedHour) {
                // Wrapped at once, as the clock wraps it (each 24 hours a day on): a paused
                // game never advances its clock, and its saved game must hold a real hour.
                city.hour = static_cast<float>(hourValue);
                // An hour of 30.5 becomes 6.5. A calday item further right overwrites city.day,
                // and with it any day added here.
                city.wrapHour();
            }
        } else if (key == "dist") {
            // Clamped into the float range first: converting a larger double is undefined. The
            // camera limits then apply from the next game frame.
            const double distance = std::atof(value.c_str());
            // A distance of 1e300, for example, becomes FLT_MAX.
            camera.distance = static_cast<float>(std::clamp(distance, -static_cast<double>(FLT_MAX),
                                                            static_cast<double>(FLT_MAX)));
        }
    }
}
