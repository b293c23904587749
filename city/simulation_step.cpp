// One simulation step: weather, construction, then every pass in a fixed order. The order is
// part of the model (each pass reads what the earlier ones of the same step wrote), so it must
// not change.
#include "city/city.h"

namespace {

bool isPowerSource(BuildingKind kind) {
    return kind == BuildingKind::gasPowerPlant || kind == BuildingKind::solarFarm || kind == BuildingKind::windTurbine;
}

}  // namespace

void City::simulateStep() {
    // The end of the game: a bankrupt city, or a finished one the player has not continued.
    if (bankrupt || (allMissionsComplete && !keepBuilding)) return;

    step += 1;

    weatherStepsLeft -= 1;
    if (weatherStepsLeft < 1) {
        const uint32_t h = mixHash(seed, step, 7u);
        raining = h % 100u < 30u ? 1u : 0u;
        weatherStepsLeft = static_cast<int32_t>((h >> 8) % 5u) + 3;
    }

    // Construction: zoned buildings in two steps without an event; power sources in five,
    // every other service or utility in three, each announcing its completion.
    for (Building& b : buildings) {
        if (!(b.progress < 1.0f)) continue;
        if (isZonedKind(b.kind)) {
            const float p = b.progress + 0.5f;
            b.progress = p < 1.0f ? p : 1.0f;
        } else if (isServiceKind(b.kind)) {
            const float p = b.progress + (isPowerSource(b.kind) ? 0.2f : 0.33333334f);
            if (p < 1.0f) {
                b.progress = p;
            } else {
                b.progress = 1.0f;
                pushEvent(MessageCode::finished, static_cast<int32_t>(b.kind));
            }
        }
    }

    updateRoadAccess();
    updateUtilities();
    updateServiceCoverage();
    simulateCommuterTraffic();
    updatePollutionAndLandValue();
    updatePopulation();
    applyFinances();

    streetCells = avenueCells = 0;
    for (const Cell& c : cells) {
        if (c.road == RoadKind::street) streetCells += 1;
        if (c.road == RoadKind::avenue) avenueCells += 1;
    }

    growZones();
    updateBuildingLevels();
    removeMarkedBuildings();
    updateRoadAccess();
    updateDemand();
    pushHistory(income, expenses, static_cast<double>(population), static_cast<double>(happiness));

    if (money < 0.0) {
        daysInDebt += 1;
        if (daysInDebt > 9 && !bankrupt) {
            bankrupt = 1;
            pushEvent(MessageCode::bankrupt, 0);
        }
    } else {
        daysInDebt = 0;
    }

    checkMissions();

    // Again, so that the flags and the power and water maps the interface and the renderer show
    // include this step's growth and removals.
    updateUtilities();
}
