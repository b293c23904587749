// Population, finances and demand: residents and jobs, staffing of the workplaces, the goods
// balance between factories and shops, building happiness and home occupancy, taxes and
// upkeep, and the four zone demands that drive growth.
#include "city/city.h"

#include <algorithm>

namespace {

// Upkeep of each service and utility kind and the budget that scales it (kinds 4..13).
struct Upkeep {
    // Selects the entry of serviceBudget that scales the amount, so the four utilities share two
    // budgets: the power plants use one and the water pump the other.
    ServiceBudget budget;
    // Cost per applyFinances call at a budget of 100. A police station (60) at budget 50 costs 30.
    int32_t amount;
};
// Indexed by kind - 4, so the rows must stay in the order of the BuildingKind values.
constexpr Upkeep kServiceUpkeep[10] = {
    {ServiceBudget::police, 60},     // police station
    {ServiceBudget::fire, 55},       // fire station
    {ServiceBudget::health, 110},    // hospital
    {ServiceBudget::education, 80},  // school
    {ServiceBudget::parks, 6},       // park
    {ServiceBudget::transit, 45},    // bus depot
    {ServiceBudget::power, 140},     // gas power plant
    {ServiceBudget::power, 50},      // solar farm
    {ServiceBudget::power, 40},      // wind turbine
    {ServiceBudget::water, 55},      // water pump
};

// Income factor of a district's tax level: low, normal, high.
constexpr double kDistrictTaxFactors[3] = {0.7, 1.0, 1.3};

// Any level other than 1 or 2 gets the largest capacity, 80.
int32_t homeCapacity(uint8_t level) {
    if (level == 1) return 8;
    if (level == 2) return 30;
    return 80;
}

// Residents a home gains per step while it is attractive, and loses while it has no service.
int32_t homeStep(int32_t capacity) { return capacity < 16 ? 1 : capacity / 8; }

float clampUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A district number outside 1..kDistrictCount returns false before districtPolicies is indexed.
// Policies are bit flags, so one district can hold several at once.
bool districtHas(const City& city, const Cell& cell, DistrictPolicy policy) {
    return cell.district >= 1 && cell.district <= kDistrictCount &&
           (city.districtPolicies[cell.district] & static_cast<uint8_t>(policy)) != 0;
}

}  // namespace

// Jobs in zoned workplaces grow with the square of the level: a factory offers 8, 32 and 72 jobs
// at levels 1, 2 and 3. Service and utility jobs ignore the level.
int32_t jobsForKind(uint8_t kind, uint8_t level) {
    const int32_t l = level;
    switch (static_cast<BuildingKind>(kind)) {
        case BuildingKind::shops: return 4 * l * l;
        case BuildingKind::officeTower: return 8 * l * l;
        case BuildingKind::factory: return 8 * l * l;
        case BuildingKind::policeStation: return 14;
        case BuildingKind::fireStation: return 14;
        case BuildingKind::hospital: return 40;
        case BuildingKind::school: return 25;
        case BuildingKind::park: return 2;
        case BuildingKind::busDepot: return 12;
        case BuildingKind::gasPowerPlant: return 22;
        case BuildingKind::solarFarm: return 5;
        case BuildingKind::windTurbine: return 4;
        case BuildingKind::waterPump: return 6;
        default: return 0;  // homes, and anything that is not a real kind
    }
}

int32_t buildingJobs(const Building& building) {
    return jobsForKind(static_cast<uint8_t>(building.kind), building.level);
}

// Works in passes that depend on each other: count residents and jobs, derive the staffing ratio,
// staff the workplaces and total the goods, correct the shops, then move happiness and occupancy.
// Coverage, pollution and land value are read as they stand, so they have to be updated before
// this call to count in it.
void City::updatePopulation() {
    // An empty city gets neutral values: a goods ratio of 1 means no shortage, and 60 is also the
    // happiness used below when no home has residents.
    if (buildings.empty()) {
        educatedShare = 0.0f;
        goodsDemand = goodsSupply = 0.0f;
        goodsRatio = 1.0f;
        population = jobs = employed = 0;
        workers = 0;
        happiness = 60.0f;
        return;
    }

    const std::vector<float>& education = coverage[enumIndex(CoverageMap::education)];
    int64_t residents = 0;
    int64_t educated = 0;
    int64_t jobTotal = 0;
    for (const Building& b : buildings) {
        if (!b.working) continue;
        if (b.kind == BuildingKind::homes) {
            residents += b.occupants;
            // At an education budget of 100, coverage of 0.3 reaches about 8.4 cells from a
            // school, since 1 - 8.4 / 12 = 0.3.
            if (education[cellIndex(b.x, b.y)] >= 0.3f) educated += b.occupants;
        } else {
            jobTotal += buildingJobs(b);
        }
    }
    population = static_cast<uint32_t>(residents);
    // The cast drops the fraction: 9 residents give 5.4 and so 5 workers.
    const int64_t w = static_cast<int64_t>(0.6 * static_cast<double>(residents));
    workers = static_cast<int32_t>(w);

    // Runs from 0.4 with no educated residents to 1.0 when all are educated; it only limits office
    // towers.
    float eduFactor = 0.4f;
    if (residents >= 1) {
        educatedShare = static_cast<float>(static_cast<double>(educated) / static_cast<double>(residents));
        eduFactor = 0.6f * educatedShare + 0.4f;
    } else {
        educatedShare = 0.0f;
    }

    jobs = static_cast<uint32_t>(jobTotal);
    // The share of all jobs the workers can fill, applied evenly to every workplace. 60 workers
    // for 80 jobs give 0.75; without jobs it is 0, which also avoids dividing by zero.
    const float r = jobTotal > 0 ? clampUnit(static_cast<float>(w) / static_cast<float>(jobTotal)) : 0.0f;
    goodsDemand = goodsSupply = 0.0f;
    employed = static_cast<uint32_t>(std::min<int64_t>(w, jobTotal));

    for (Building& b : buildings) {
        const float j = static_cast<float>(buildingJobs(b));
        if (!b.working) {
            b.staffing = 0.0f;
            // A home that stops working keeps its occupants here; they leave gradually in the
            // happiness pass once noServiceSteps reaches 4.
            if (b.kind != BuildingKind::homes) b.occupants = 0;
        } else if (b.kind == BuildingKind::homes) {
            b.staffing = 0.0f;
        } else if (b.kind == BuildingKind::officeTower) {
            // With enough workers but no educated residents, a level 1 tower gets 0.4 staffing,
            // and its 8 jobs round from 3.2 to 3 occupants.
            b.staffing = clampUnit(r * eduFactor);
            b.occupants = static_cast<int32_t>(j * b.staffing + 0.5f);
        } else {
            b.staffing = r;
            b.occupants = static_cast<int32_t>(j * r + 0.5f);
            // Supply depends on staffing, while shop demand depends on level alone. One fully
            // staffed level 1 factory (6) supplies two level 1 shops (3 each).
            if (b.kind == BuildingKind::factory) goodsSupply += static_cast<float>(b.level * 6) * r;
            if (b.kind == BuildingKind::shops) goodsDemand += static_cast<float>(b.level * 3);
        }
    }

    goodsRatio = goodsDemand > 0.0f ? clampUnit(goodsSupply / goodsDemand) : 1.0f;
    // Needs its own loop because goodsRatio is known only after every factory and shop has been
    // added up. Missing goods lower a shop's staffing, and so its tax, but not its occupants.
    for (Building& b : buildings) {
        if (b.working && b.kind == BuildingKind::shops) b.staffing = clampUnit(goodsRatio * r);
    }

    const std::vector<float>& police = coverage[enumIndex(CoverageMap::police)];
    const std::vector<float>& fire = coverage[enumIndex(CoverageMap::fire)];
    const std::vector<float>& health = coverage[enumIndex(CoverageMap::health)];
    const std::vector<float>& parks = coverage[enumIndex(CoverageMap::parks)];
    const std::vector<float>& transit = coverage[enumIndex(CoverageMap::transit)];
    const float residentialTax = static_cast<float>(100 - taxRate[enumIndex(TaxClass::residential)]) * 0.08f;
    int64_t residentTotal = 0;
    double weighted = 0.0;

    for (Building& b : buildings) {
        // Skips buildings still under construction; written as a negation, the test also skips a
        // NaN progress.
        if (!(b.progress >= 1.0f)) continue;
        const int32_t c = cellIndex(b.x, b.y);
        const Cell& cell = cells[c];
        const uint8_t kind = static_cast<uint8_t>(b.kind);

        float base = b.powered ? 55.0f : 25.0f;
        // Kinds above 7 (parks, bus depots and the utilities) lose nothing without water.
        if (!b.watered && kind <= 7) base -= 22.0f;
        // Float addition is not associative, so regrouping these sums can change the last bits of
        // the result and tip a later threshold test.
        float s = (police[c] * 10.0f + fire[c] * 8.0f) + base;
        s = (health[c] * 10.0f + education[c] * 6.0f) + s;
        s = (parks[c] * 12.0f + transit[c] * 4.0f) + s;
        s = s - 25.0f * pollution[c] - 15.0f * b.congestion;
        // Land value 0.4 is neutral: 0.65 adds 5 points and 0.2 takes away 4.
        s = (landValue[c] - 0.4f) * 20.0f + s;
        if (b.kind == BuildingKind::homes) {
            s = s + residentialTax;
            s = s - (1.0f - r) * 15.0f;
        }
        if (districtHas(*this, cell, DistrictPolicy::smokeFree)) s = s + 2.0f;
        if (districtHas(*this, cell, DistrictPolicy::noTrucks)) s = s + 1.0f;
        if (raining) s = s - 2.0f;
        const float target = std::clamp(s, 0.0f, 100.0f);
        // Closes a fifth of the gap per call: from 55 towards 80 it goes to 60, then 64.
        b.happiness = b.happiness + (target - b.happiness) * 0.2f;
        // The counter falls by one per better step instead of resetting, so short recoveries do
        // not erase a long bad spell. updateBuildingLevels abandons a zoned building at 30.
        if (b.happiness < 8.0f) {
            b.unhappySteps += 1;
        } else {
            b.unhappySteps = std::max(0, b.unhappySteps - 1);
        }

        if (b.kind != BuildingKind::homes) continue;
        int32_t occ = b.occupants;
        const int32_t cap = homeCapacity(b.level);
        // Both sums use the occupancy from before this call's moves, so the average weighs the
        // same people in each. Homes that are not working count here, though population leaves
        // them out.
        residentTotal += occ;
        weighted += static_cast<double>(static_cast<float>(occ) * b.happiness);
        if (b.working && b.happiness >= 35.0f) {
            if (occ >= cap) {
                occ = cap;
            } else if (demand[0] > -0.3f) {  // residential demand
                occ = std::min(occ + homeStep(cap), cap);
            }
        } else if (b.working) {
            // Between 20 and 35 happiness a working home neither gains nor loses residents. Below
            // 20, capacities of 8, 30 and 80 lose 1, 3 and 8.
            if (b.happiness < 20.0f && occ >= 1) occ -= cap < 20 ? 1 : cap / 10;
        } else if (b.noServiceSteps >= 4 && occ >= 1) {
            occ -= homeStep(cap);
        }
        // Also trims a home whose level has dropped: 80 occupants at level 2 become 30 at once.
        b.occupants = std::clamp(occ, 0, cap);
    }

    happiness = residentTotal > 0 ? static_cast<float>(weighted / static_cast<double>(residentTotal)) : 60.0f;
}

// Taxes use the occupants and staffing that updatePopulation left behind, so running this first
// would bill the earlier values.
void City::applyFinances() {
    double in = 0.0;
    double out = 0.0;
    for (const Building& b : buildings) {
        if (!(b.progress >= 1.0f)) continue;
        const Cell& cell = cells[cellIndex(b.x, b.y)];
        double factor = 1.0;
        if (cell.district >= 1 && cell.district <= kDistrictCount) {
            const int32_t t = districtTax[cell.district];
            // No district, or a tax level outside 0..2, keeps the factor at 1.
            if (t >= 0 && t < 3) factor = kDistrictTaxFactors[t];
        }
        const uint8_t kind = static_cast<uint8_t>(b.kind);
        if (isZonedKind(b.kind)) {
            // Charged before the working test: a finished zoned building costs upkeep even while
            // it earns no tax.
            out += static_cast<double>(b.level) * 0.5;
            if (!b.working) continue;
            double base = 0.0;
            int32_t rate = 100;
            switch (b.kind) {
                case BuildingKind::homes:
                    base = static_cast<double>(b.occupants) * 0.5;
                    rate = taxRate[enumIndex(TaxClass::residential)];
                    break;
                case BuildingKind::shops:
                    // A level 2 shop at staffing 0.5 has a base of 14; at rate 110 in a low-tax
                    // district it pays 14 x 1.1 x 0.7 = 10.78.
                    base = static_cast<double>(b.level * 14) * static_cast<double>(b.staffing);
                    rate = taxRate[enumIndex(TaxClass::commercial)];
                    break;
                case BuildingKind::officeTower:
                    base = static_cast<double>(b.level * 22) * static_cast<double>(b.staffing);
                    rate = taxRate[enumIndex(TaxClass::offices)];
                    break;
                default:  // factory
                    base = static_cast<double>(b.level * 12) * static_cast<double>(b.staffing);
                    rate = taxRate[enumIndex(TaxClass::industrial)];
                    break;
            }
            in += base * (static_cast<double>(rate) / 100.0) * factor;
        } else if (isServiceKind(b.kind)) {
            const Upkeep& u = kServiceUpkeep[kind - 4];
            // The product is divided as a double, so fractions survive: 55 at budget 50 costs
            // 27.5.
            out += static_cast<double>(serviceBudget[enumIndex(u.budget)] * u.amount) / 100.0;
        }
    }
    for (const Cell& cell : cells) {
        if (cell.road == RoadKind::street) out += 0.6;
        if (cell.road == RoadKind::avenue) out += 1.6;
        if (cell.hasBusStop) out += 2.0;
    }
    expenses = out;
    money = (in - out) + money;
    income = in;
}

// Relies on workers, population, educatedShare and the goods totals from updatePopulation. The
// entries follow the zone order: residential, commercial, offices, industrial.
void City::updateDemand() {
    int64_t jobTotal = 0, shopJobs = 0, officeJobs = 0;
    for (const Building& b : buildings) {
        if (!b.working || b.kind == BuildingKind::homes) continue;
        const int32_t j = buildingJobs(b);
        jobTotal += j;
        if (b.kind == BuildingKind::shops) shopJobs += j;
        if (b.kind == BuildingKind::officeTower) officeJobs += j;
    }
    const double jt = static_cast<double>(jobTotal);
    const double w = static_cast<double>(workers);
    const double p = static_cast<double>(population);
    auto store = [](double v) { return static_cast<float>(std::clamp(v, -1.0, 1.0)); };

    // The added constant prevents division by zero and damps small cities: 200 jobs for 100
    // workers give 100 / 400 = 0.25.
    demand[0] = store((jt - w) / (w + 300.0));
    demand[1] = store((0.3 * p - static_cast<double>(shopJobs)) / (0.3 * p + 300.0));
    demand[2] = store((static_cast<double>(educatedShare) * w * 0.6 - static_cast<double>(officeJobs)) / (0.6 * w + 200.0));
    double g = 0.0;
    if (goodsDemand > 0.0f) {
        const float gap = goodsDemand - goodsSupply;
        // Surplus goods make the gap negative and lower industrial demand. With demand 80 and no
        // supply, g is 80 / 160 x 0.5 = 0.25.
        g = static_cast<double>(gap) / (static_cast<double>(goodsDemand) + 80.0) * 0.5;
    }
    demand[3] = store((w - jt) / (w + 300.0) * 0.5 + g);
}
