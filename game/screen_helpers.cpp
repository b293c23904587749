/*
 * Turns raw numbers and codes into what the screens show: a window height into a scale, a building
 * kind or city message into localised text, an integer into grouped digits, a double into a
 * saturated integer. The texts come from tr, so they follow the language set at the moment of the
 * call. notificationText picks its text from a table indexed by message code and goes through
 * buildingKindName when the message carries a kind. Values out of range give an empty string or
 * the nearest limit.
 */
#include "game/screen_helpers.h"

#include "city/city.h"
#include "foundation/localisation.h"

#include <algorithm>
#include <cstdint>
#include <string>

// A height of 1080 gives 1.5; 480 gives 0.67, raised to 0.75; 2160 gives 3.0, held at 2.0.
float uiScaleForHeight(int32_t height) {
    const float s = static_cast<float>(height) / 720.0f;
    return std::min(std::max(s, 0.75f), 2.0f);
}

std::string buildingKindName(uint32_t kind) {
    if (kind >= static_cast<uint32_t>(kBuildingKindCount)) return std::string();
    // Relies on the building names standing in TextId in the order of the kinds, without gaps,
    // from buildingHomes on.
    return tr(static_cast<TextId>(static_cast<uint32_t>(TextId::buildingHomes) + kind));
}

namespace {

enum class Fill : uint8_t { none, number, kind };

struct MessageText {
    TextId text;
    Fill fill;
};

// By message code 1..35.
const MessageText kMessageTexts[kMessageCodeCount] = {
    {TextId::statusWelcome, Fill::none},
    {TextId::statusGameLoaded, Fill::none},
    {TextId::statusCannotBuildRoad, Fill::none},
    {TextId::statusNoMoneyForRoad, Fill::none},
    {TextId::statusStreetUpgraded, Fill::none},
    {TextId::statusRoadBuilt, Fill::none},
    {TextId::statusZonedCells, Fill::number},
    {TextId::statusRockNotZonable, Fill::none},
    {TextId::statusPaintedCells, Fill::number},
    {TextId::statusClearedCells, Fill::number},
    {TextId::statusNotEnoughMoney, Fill::none},
    {TextId::statusOutsideMap, Fill::none},
    {TextId::statusOnWater, Fill::none},
    {TextId::statusTooSteep, Fill::none},
    {TextId::statusOccupied, Fill::none},
    {TextId::statusRoadHere, Fill::none},
    {TextId::statusBusStopNeedsRoad, Fill::none},
    {TextId::statusBusStopBuilt, Fill::none},
    {TextId::statusNothingToRemove, Fill::none},
    {TextId::statusClearZoningFirst, Fill::none},
    {TextId::statusConstructionStarted, Fill::kind},
    {TextId::statusDemolished, Fill::none},
    {TextId::statusRoadRemoved, Fill::none},
    {TextId::statusZoneRemoved, Fill::none},
    {TextId::statusDistrictPainted, Fill::number},
    {TextId::statusDistrictCleared, Fill::none},
    {TextId::statusBusStopRemoved, Fill::none},
    {TextId::statusBuildingFinished, Fill::kind},
    {TextId::statusBuildingAbandoned, Fill::none},
    {TextId::statusBankrupt, Fill::none},
    {TextId::statusMissionComplete, Fill::number},
    {TextId::statusAllMissionsComplete, Fill::none},
    {TextId::statusGameSaved, Fill::none},
    {TextId::statusSaveFailed, Fill::none},
    {TextId::statusNoSavedGame, Fill::none},
};

}  // namespace

std::string notificationText(const CityMessage& message) {
    const int code = static_cast<int>(message.code);
    if (code < 1 || code > kMessageCodeCount) return std::string();
    // Codes start at 1 and the table at 0, so code 1 reads the first entry; the table must keep
    // the order of the codes.
    const MessageText& entry = kMessageTexts[code - 1];
    const char* text = tr(entry.text);
    char buffer[256];
    switch (entry.fill) {
        case Fill::number:
            formatText(buffer, sizeof buffer, text, static_cast<int>(message.value));
            return buffer;
        case Fill::kind: {
            // A negative value is no kind either; through u32 it lands far above 13.
            const std::string name = buildingKindName(static_cast<uint32_t>(message.value));
            formatText(buffer, sizeof buffer, text, name.c_str());
            return buffer;
        }
        case Fill::none:
            break;
    }
    return text;
}

std::string formatThousands(int64_t value) {
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    size_t put = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        out.push_back(digits[i]);
        ++put;
        // A comma follows each third digit unless no digit is left: 1234567 is collected as
        // 765,432,1 and reversed to 1,234,567, while 123 gets no comma in front.
        if (put % 3 == 0 && i > 0) out.push_back(',');
    }
    if (value < 0) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

int32_t truncToInt32(double value) {
    // NaN is the one value unequal to itself; it would fail both limit tests below and reach a
    // cast that is undefined for it.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int64_t truncToInt64(double value) {
    if (!(value == value)) return 0;
    // The literal rounds to 2^63 as a double, one above INT64_MAX, so >= also catches 2^63 itself;
    // the next double below it fits the cast.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}
