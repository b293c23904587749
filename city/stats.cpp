// What the city reports about itself: the 60-step history, the statistics snapshot, the six
// missions with their progress and reward, the calendar and the wrap of the hour into days.
#include "city/city.h"

#include <algorithm>
#include <cmath>

namespace {

// min(1, part / whole) formed in double precision, as a single-precision share.
float capped(double part, double whole) { return static_cast<float>(std::min(1.0, part / whole)); }

// The counts come from computeStats, which skips unfinished and idle buildings, so a mission never
// credits a building that is merely placed.
uint32_t countOf(const CityStats& s, BuildingKind kind) { return s.workingCount[static_cast<uint8_t>(kind)]; }

// The thresholds are repeated in missionProgress; change both together, or the progress shown will
// disagree with the moment the reward is paid.
bool goalHolds(int32_t mission, const CityStats& s) {
    switch (mission) {
        case 0: return s.streetCells + s.avenueCells >= 20 && s.zonedCells >= 20;
        case 1: return s.population >= 80;
        case 2: return countOf(s, BuildingKind::shops) >= 10 && countOf(s, BuildingKind::officeTower) >= 6;
        case 3:
            return countOf(s, BuildingKind::policeStation) >= 1 && countOf(s, BuildingKind::fireStation) >= 1 &&
                   countOf(s, BuildingKind::hospital) >= 1 && s.population >= 500;
        case 4: return s.workingParks >= 3 && s.pollution < 0.25f && s.population >= 1200;
        case 5: return s.population >= 5000 && s.happiness >= 60.0f;
        default: return false;
    }
}

// Days since 1 January 1970 to the proleptic Gregorian civil date (eras of 400 years).
void civilFromDays(int64_t z, int64_t& year, int32_t& month, int32_t& dayOfMonth) {
    // Moves day 0 to 1 March of year 0. With years starting in March, the leap day falls at the
    // end of the year and shifts no month.
    z += 719468;
    // Rounds down for negative days: z = -1 gives era -1 and doe 146096, where plain division
    // would give era 0 and a negative doe.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                   // 0..146096
    // Removes the leap days before dividing by 365. For doe = 1460, a 29 February, 1459 / 365
    // gives year 3 and doy becomes 365; without the correction it would land in year 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // 0..365, from 1 March
    // Five months from March span 153 days, so this maps a day to its month without a table: doy =
    // 31 gives mp = 1, April, and day 31 - 31 + 1 = 1.
    const int64_t mp = (5 * doy + 2) / 153;                                 // 0..11, March first
    dayOfMonth = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year but belong to the next civil year.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// Day 0 of the game is 1 March 2026.
constexpr int64_t kDayZeroSinceEpoch = 20513;

}  // namespace

// Keeps the samples oldest first, with one length shared by the four series. Once full, the length
// stays at the capacity and each new sample drops the oldest.
void City::pushHistory(double stepIncome, double stepExpenses, double stepPopulation, double stepHappiness) {
    const float values[kHistorySeriesCount] = {static_cast<float>(stepIncome), static_cast<float>(stepExpenses),
                                               static_cast<float>(stepPopulation), static_cast<float>(stepHappiness)};
    if (historyLength < static_cast<uint32_t>(kHistoryCapacity)) {
        for (int32_t s = 0; s < kHistorySeriesCount; ++s) history[s][historyLength] = values[s];
        historyLength += 1;
        return;
    }
    for (int32_t s = 0; s < kHistorySeriesCount; ++s) {
        // The ranges overlap, which std::copy allows here because the destination starts before
        // the source.
        std::copy(history[s].begin() + 1, history[s].end(), history[s].begin());
        history[s][kHistoryCapacity - 1] = values[s];
    }
}

// Totals such as population and streetCells are copied as last stored, while bus stops, zoned
// cells and working buildings are counted afresh, so a call between steps can mix older totals
// with newer counts.
CityStats City::computeStats() const {
    CityStats s;
    s.money = money;
    s.income = income;
    s.expenses = expenses;
    s.population = population;
    s.jobs = jobs;
    s.employed = employed;
    s.workers = workers;
    s.happiness = happiness;
    s.step = step;
    s.demand = demand;
    s.streetCells = streetCells;
    s.avenueCells = avenueCells;
    s.educatedShare = educatedShare;
    s.commuters = commuters;
    s.transitRiders = transitRiders;
    s.bankrupt = bankrupt;
    s.allMissionsComplete = allMissionsComplete;

    double trafficSum = 0.0, pollutionSum = 0.0;
    uint32_t roadCells = 0;
    for (int32_t i = 0; i < kCellCount; ++i) {
        const Cell& c = cells[i];
        if (c.road != RoadKind::none) {
            trafficSum += static_cast<double>(traffic[i]);
            pollutionSum += static_cast<double>(pollution[i]);
            roadCells += 1;
        }
        if (c.hasBusStop) s.busStops += 1;
        if (c.zone != Zone::none) s.zonedCells += 1;
    }
    for (const Building& b : buildings) {
        // Written as a negated comparison so that a NaN progress is skipped as well.
        if (!(b.progress >= 1.0f) || !b.working) continue;
        const uint8_t kind = static_cast<uint8_t>(b.kind);
        if (kind < kBuildingKindCount) s.workingCount[kind] += 1;
        if (b.kind == BuildingKind::park) s.workingParks += 1;
    }
    // A city without roads reports 0 instead of dividing by zero.
    s.traffic = roadCells > 0 ? static_cast<float>(trafficSum / static_cast<double>(roadCells)) : 0.0f;
    s.pollution = static_cast<float>(pollutionSum / static_cast<double>(kCellCount));
    return s;
}

// Each part is capped before weighting, so a surplus in one cannot make up for another: 40 road
// cells and no zoned cells give 0.5. An index past the last mission reads as complete.
float City::missionProgress() const {
    if (missionIndex < 0 || missionIndex >= kMissionCount) return 1.0f;
    const CityStats s = computeStats();
    const double population = s.population;
    switch (missionIndex) {
        case 0:
            return 0.5f * capped(static_cast<double>(s.streetCells) + static_cast<double>(s.avenueCells), 20.0) +
                   0.5f * capped(s.zonedCells, 20.0);
        case 1: return capped(population, 80.0);
        case 2:
            return 0.5f * capped(countOf(s, BuildingKind::officeTower), 6.0) +
                   0.5f * capped(countOf(s, BuildingKind::shops), 10.0);
        case 3:
            return (capped(countOf(s, BuildingKind::policeStation), 1.0) +
                    capped(countOf(s, BuildingKind::fireStation), 1.0) + capped(countOf(s, BuildingKind::hospital), 1.0) +
                    capped(population, 500.0)) *
                   0.25f;
        case 4:
            // Pollution counts all or nothing: three parks, pollution 0.3 and 600 people give (1 +
            // 0 + 0.5) / 3 = 0.5.
            return (capped(s.workingParks, 3.0) + (s.pollution < 0.25f ? 1.0f : 0.0f) + capped(population, 1200.0)) / 3.0f;
        default:
            return 0.5f * capped(population, 5000.0) + 0.5f * capped(s.happiness, 60.0);
    }
}

// Completes at most one mission per call, even if the next goal already holds; that one waits for
// the next step.
void City::checkMissions() {
    const CityStats s = computeStats();
    if (missionIndex >= 0 && missionIndex < kMissionCount && goalHolds(missionIndex, s)) {
        money += static_cast<double>(kMissionReward);
        pushEvent(MessageCode::missionDone, kMissionReward);
        missionIndex += 1;
    }
    // Checked after the increment, so the last mission announces its reward and the overall
    // completion in the same call. The flag keeps the second event from repeating.
    if (missionIndex >= kMissionCount && !allMissionsComplete) {
        allMissionsComplete = 1;
        pushEvent(MessageCode::allDone, 0);
    }
}

void City::calendarDate(int32_t& dayOfMonth, int32_t& month, int32_t& year) const {
    int64_t y = 0;
    civilFromDays(static_cast<int64_t>(day) + kDayZeroSinceEpoch, y, month, dayOfMonth);
    year = static_cast<int32_t>(y);  // within +-5.9 million years for every 32-bit day
}

// December, January and February fail all three ranges and fall through to winter.
Season City::season() const {
    int32_t d = 0, m = 0, y = 0;
    calendarDate(d, m, y);
    if (m >= 3 && m <= 5) return Season::spring;
    if (m >= 6 && m <= 8) return Season::summer;
    if (m >= 9 && m <= 11) return Season::autumn;
    return Season::winter;
}

void City::wrapHour() {
    // Infinity would pass the loop test, and fmod of it would store NaN as the hour.
    if (!std::isfinite(hour)) hour = 0.0f;
    while (hour >= 24.0f) {
        const float next = hour - 24.0f;
        // For a huge hour, 24 is smaller than the float rounding step and the subtraction changes
        // nothing, so the loop would never end; fmod finishes the wrap at once, without counting
        // further days. Ordinary values take the other path: 49 becomes 1 and adds two days.
        if (!(next < hour)) {
            hour = std::fmod(hour, 24.0f);
            break;
        }
        hour = next;
        day += 1;
    }
}
