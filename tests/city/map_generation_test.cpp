/*
 * Tests map generation from the bottom up: the integer hash, its unit-range form, the value noise,
 * and the heights, terrain and trees that City::generate produces. The hash is compared with a
 * second implementation in 64-bit arithmetic and is also run backwards to find seeds with chosen
 * results. Generated maps are held to rules that apply across several seeds, not to stored
 * numbers. The later tests call generate first and then look at the reset of a played city, the
 * height queries, the dirty flags and the event list.
 */
#include "city/city.h"
#include "city_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using city_fixtures::expectSameState;

namespace {

// The hashes with 64-bit arithmetic reduced by hand, as an independent reference.
uint32_t referenceMixHash(uint64_t seed, uint64_t a, uint64_t b) {
    // The three factors add up to 3289849175, which is below 2^32, so with arguments below 2^32
    // the sum stays below 2^64. Nothing wraps before the mask, and the mask alone does the
    // reduction modulo 2^32.
    uint64_t h = (seed * 374761393ull + a * 668265263ull + b * 2246822519ull) & 0xFFFFFFFFull;
    h = ((h ^ (h >> 13)) * 1274126177ull) & 0xFFFFFFFFull;
    return static_cast<uint32_t>(h ^ (h >> 16));
}

// Inverse of multiplication by an odd number modulo 2^32 (Newton iteration).
uint32_t inverseOdd(uint32_t a) {
    // An odd a is its own inverse modulo 8, so the start value has 3 correct low bits. Each round
    // doubles them: 6, 12, 24, 48, which covers 32 bits after four rounds. For a = 3 the first
    // round gives 3 * (2 - 9) = -21, and 3 * -21 = -63 is 1 modulo 64. An even a has no inverse,
    // so it must not be passed.
    uint32_t x = a;
    for (int i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
}

// The seed s for which mixHash(s, 0, 0) == target.
uint32_t seedForHash(uint32_t target) {
    // The steps of the hash are undone in reverse order: last shift, second multiplication, first
    // shift, seed multiplication.
    uint32_t h = target ^ (target >> 16);         // x ^= x >> 16 is its own inverse on 32 bits
    h *= inverseOdd(1274126177u);
    // Two terms are enough here, because the next one would shift by 39 and leave nothing of a
    // 32-bit value.
    h = h ^ (h >> 13) ^ (h >> 26);                 // inverse of x ^= x >> 13
    // With both other arguments zero, the seed's product is all that is left of the sum, so one
    // multiplication by the inverse factor recovers the seed.
    return h * inverseOdd(374761393u);
}

// Shared by the tests that loop over seeds. The list holds both ends of the unsigned range and the
// largest value that is still positive as a signed integer.
const uint32_t kSeeds[] = {0u, 1u, 2026u, 123456789u, 0x7FFFFFFFu, 0xFFFFFFFFu};

}  // namespace

TEST(CityHash, MatchesReferenceIncludingWrapAndNegativeArguments) {
    const uint32_t args[][3] = {{0, 0, 0},         {1, 2, 3},          {2026, 95, 95}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                {2026 + 404, 7, 0}, {5, static_cast<uint32_t>(-1), static_cast<uint32_t>(-17)}};
    for (const auto& a : args) EXPECT_EQ(mixHash(a[0], a[1], a[2]), referenceMixHash(a[0], a[1], a[2]));
    // A signed coordinate enters as its two's-complement bit pattern.
    const int32_t minusOne = -1;
    EXPECT_EQ(mixHash(3, minusOne, 0), referenceMixHash(3, 0xFFFFFFFFull, 0));
}

TEST(CityHash, UnitHashEndsAreExactlyZeroAndOne) {
    // The two targets end in 24 zero bits and 24 one bits under different, non-zero top bytes.
    // Results of exactly 0 and 1 therefore also show that the top byte has no influence on them.
    const uint32_t zeroSeed = seedForHash(0xAB000000u);
    const uint32_t oneSeed = seedForHash(0x12FFFFFFu);
    // Confirms the inversion first. If the seeds did not give these hashes, the two comparisons
    // below would say nothing about the ends of the range.
    ASSERT_EQ(mixHash(zeroSeed, 0, 0), 0xAB000000u);
    ASSERT_EQ(mixHash(oneSeed, 0, 0), 0x12FFFFFFu);
    EXPECT_EQ(unitHash(zeroSeed, 0, 0), 0.0f);
    EXPECT_EQ(unitHash(oneSeed, 0, 0), 1.0f);
}

TEST(CityNoise, LatticeValuesAndRange) {
    // At integer points the smoothstep weights vanish: the value is the corner's hash.
    EXPECT_EQ(valueNoise(3.0f, 4.0f, 99u), unitHash(99u, 3u, 4u));
    // A negative lattice coordinate reaches the hash as its 32-bit pattern, so the noise continues
    // across zero without mirroring.
    EXPECT_EQ(valueNoise(-2.0f, 5.0f, 99u), unitHash(99u, static_cast<uint32_t>(-2), 5u));
    // Halfway along x the weight is exactly 0.5.
    const float c00 = unitHash(8u, 1u, 1u), c10 = unitHash(8u, 2u, 1u);
    // Smoothstep at 0.5 is 0.25 * (3 - 1) = 0.5, without rounding. The y coordinate is whole, so
    // the row at y = 2 has weight zero and two corners decide the value.
    EXPECT_EQ(valueNoise(1.5f, 1.0f, 8u), c00 + (c10 - c00) * 0.5f);
    // The path runs from (-40, 17) to about (34.2, -41.6), so both coordinates change sign on the
    // way. The uneven steps land at many different fractions, and the limits 0 and 1 are checked
    // without tolerance.
    for (int i = 0; i < 2000; ++i) {
        const float x = -40.0f + 0.0371f * i, y = 17.0f - 0.0293f * i;
        const float v = valueNoise(x, y, 2026u);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(CityGeneration, InvariantsForSeveralSeeds) {
    for (uint32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        City city;
        city.generate(seed);
        // The sizes are fatal checks because the loops below index both arrays without further
        // tests.
        ASSERT_EQ(city.heights.size(), static_cast<size_t>(kCornerCount));
        ASSERT_EQ(city.cells.size(), static_cast<size_t>(kCellCount));

        // Flat centre: every corner within 13 of corner (48, 48) is exactly 10.
        for (int32_t r = 0; r < kCornersPerSide; ++r) {
            for (int32_t c = 0; c < kCornersPerSide; ++c) {
                // Whole-number squares avoid rounding at the rim: corner (61, 48) gives 169 and
                // must be flat, while (61, 49) gives 170 and is left to the noise.
                const int32_t d2 = (r - 48) * (r - 48) + (c - 48) * (c - 48);
                if (d2 <= 169) {
                    ASSERT_EQ(city.heights[cornerIndex(c, r)], 10.0f) << c << "," << r;
                }
                ASSERT_TRUE(std::isfinite(city.heights[cornerIndex(c, r)]));
            }
        }

        int forest = 0, trees = 0, water = 0, kinds[5] = {};
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                const Cell& cell = city.cells[cellIndex(x, y)];
                // Distances are taken from the cell's middle, so cell (48, 48) lies about 0.71
                // from the centre. Cell (55, 50) at 7.9 must be grass, while (56, 48) at 8.51 goes
                // through the height rules.
                const float dx = x + 0.5f - 48.0f, dy = y + 0.5f - 48.0f;
                const float a = city.cellAverageHeight(x, y), sl = city.cellSlope(x, y);
                // Guards the next line, where the terrain value is an index into the five
                // counters.
                ASSERT_LE(static_cast<int>(cell.terrain), 4);
                kinds[static_cast<int>(cell.terrain)]++;
                // Terrain follows from the heights by the first matching rule; forest and grass
                // differ only by the forest noise.
                Terrain expected;
                // The order of the rules matters: a steep cell with a mean height of 5 is water,
                // not rock, because the height limits are tested before the slope. In the last
                // branch a terrain other than forest becomes grass, so a wrong sand or rock cell
                // fails the comparison.
                if (std::sqrt(dx * dx + dy * dy) < 8.5f) expected = Terrain::grass;
                else if (a < 5.6f) expected = Terrain::water;
                else if (a < 7.2f) expected = Terrain::sand;
                else if (a > 24.0f || sl > 1.4f) expected = Terrain::rock;
                else expected = cell.terrain == Terrain::forest ? Terrain::forest : Terrain::grass;
                ASSERT_EQ(cell.terrain, expected) << x << "," << y;
                // Trees only on forest, and nothing else placed.
                if (cell.hasTree) {
                    ASSERT_EQ(cell.terrain, Terrain::forest) << x << "," << y;
                }
                ASSERT_EQ(cell.zone, Zone::none);
                ASSERT_EQ(cell.road, RoadKind::none);
                ASSERT_EQ(cell.district, 0);
                ASSERT_EQ(cell.hasBusStop, 0);
                ASSERT_EQ(cell.building, -1);
                forest += cell.terrain == Terrain::forest;
                trees += cell.hasTree;
                water += cell.terrain == Terrain::water;
            }
        }
        // Trees grow on roughly 65 % of the forest (hash > 0.35).
        if (forest > 200) {
            // The limits are wide because this is a hash-driven sample: at 200 forest cells the
            // share spreads by about 3.4 points, so 10 points either way is roughly three
            // deviations. With 1000 forest cells, 551 to 749 trees pass.
            EXPECT_GT(trees, forest * 55 / 100);
            EXPECT_LT(trees, forest * 75 / 100);
        }
        // The bound is a quarter of the map: more than 2304 of the 9216 cells.
        EXPECT_GT(kinds[0] + kinds[1], kCellCount / 4) << "most of the map is buildable land";
        (void)water;
    }
}

TEST(CityGeneration, HillsRaiseTheirCorners) {
    // Far from the flat centre the height is hill + (30 n - 4) with the noise n in 0..1. The
    // peaks lie near corners (17, 79), hill 25.99, and (83, 15), hill 21.98.
    for (uint32_t seed : kSeeds) {
        City city;
        city.generate(seed);
        // Noise 0 lowers the hill by 4 and noise 1 raises it by 26, so this corner must lie
        // between about 21.99 and 51.99 whatever the seed. The extra 0.01 absorbs rounding.
        const float hillA = city.heights[cornerIndex(17, 79)];
        const float hillB = city.heights[cornerIndex(83, 15)];
        EXPECT_GE(hillA, 25.99f - 4.0f - 0.01f) << seed;
        EXPECT_LE(hillA, 25.99f + 26.0f + 0.01f) << seed;
        EXPECT_GE(hillB, 21.97f - 4.0f - 0.01f) << seed;
        EXPECT_LE(hillB, 21.98f + 26.0f + 0.01f) << seed;
        // A far corner without a hill stays within the noise's range -4..26.
        const float plain = city.heights[cornerIndex(90, 90)];
        // Corner (90, 90) is about 59 cells from the centre, well outside the flat disc, so the
        // bare noise range applies.
        EXPECT_GE(plain, -4.0f - 0.01f) << seed;
        EXPECT_LE(plain, 26.0f + 0.01f) << seed;
    }
}

TEST(CityGeneration, SameSeedGivesSameCityAndCountsEvents) {
    City a, b;
    a.generate(2026);
    // Generating with another seed first leaves b with foreign state that the second call has to
    // replace completely.
    b.generate(555);
    b.generate(2026);
    // The event counter is never reset: b saw two generations.
    EXPECT_EQ(a.eventCounter, 1u);
    EXPECT_EQ(b.eventCounter, 2u);
    // The counters differ by design, so they are made equal before the states are compared.
    b.eventCounter = a.eventCounter;
    expectSameState(a, b);

    City c;
    c.generate(2027);
    EXPECT_NE(std::memcmp(a.heights.data(), c.heights.data(), a.heights.size() * sizeof(float)), 0);
}

TEST(CityGeneration, ResetsEveryStateOfAPlayedGame) {
    // Touches state of many kinds, from roads and budgets to weather, history and dirty flags, so
    // that a field generate forgets to reset differs from a fresh city.
    City city;
    city.generate(9);
    city.placeRoad(48, 48, RoadKind::street);
    city.placeBuilding(49, 48, BuildingKind::policeStation);
    city.adjustTaxRate(0, 5);
    city.adjustServiceBudget(3, -2);
    city.cycleDistrictTax(2);
    city.toggleDistrictPolicy(2, 4);
    city.day = 400;
    city.step = 90;
    city.hour = 21.5f;
    city.keepBuilding = 1;
    city.bankrupt = 1;
    city.missionIndex = 4;
    city.raining = 1;
    city.weatherStepsLeft = 1;
    city.historyLength = 12;
    city.history[2][3] = 55.0f;
    city.money = -4.0;
    city.landValue[17] = 0.9f;
    // Eight events are pushed into a list that keeps six, so the reset starts from a full one.
    for (int i = 0; i < 8; ++i) city.pushEvent(MessageCode::finished, i);
    std::fill(city.cellDirty.begin(), city.cellDirty.end(), 0);
    city.roadsDirty = city.buildingsDirty = city.treesDirty = city.terrainDirty = 0;

    const uint32_t counter = city.eventCounter;
    city.generate(9);

    City fresh;
    fresh.generate(9);
    // A fresh city has counted one event, whereas the replayed one goes on from its old count and
    // adds one.
    fresh.eventCounter = counter + 1;
    expectSameState(city, fresh);

    // Start values are also checked as plain numbers, since the comparison with a fresh city would
    // miss a wrong value that both share.
    EXPECT_EQ(city.day, 0);
    EXPECT_EQ(city.step, 0u);
    EXPECT_EQ(city.hour, 9.0f);
    EXPECT_EQ(city.money, 150000.0);
    EXPECT_EQ(city.weatherStepsLeft, 4);
    EXPECT_EQ(city.goodsRatio, 1.0f);
    EXPECT_EQ(city.happiness, 60.0f);
    EXPECT_TRUE(city.buildings.empty());
    for (int32_t t : city.taxRate) EXPECT_EQ(t, 100);
    for (int32_t b : city.serviceBudget) EXPECT_EQ(b, 100);
    for (int d = 1; d <= 8; ++d) EXPECT_EQ(city.districtTax[d], 1);
    for (float v : city.landValue) ASSERT_EQ(v, 0.5f);
    for (uint8_t f : city.cellDirty) ASSERT_EQ(f, 1);
    EXPECT_EQ(city.roadsDirty + city.buildingsDirty + city.treesDirty + city.terrainDirty, 4);
    ASSERT_EQ(city.events.size(), 1u);
    EXPECT_EQ(city.events[0].code, MessageCode::welcome);
    EXPECT_EQ(city.lastResult.code, MessageCode::welcome);
    EXPECT_EQ(city.lastResult.value, 0);
}

TEST(CityTerrain, HeightQueries) {
    City city;
    city.generate(2026);
    auto h = [&](int c, int r) { return city.heights[cornerIndex(c, r)]; };

    // Corners exactly, and bilinear inside a cell.
    EXPECT_EQ(city.terrainHeightAt(8.0f * 20, 8.0f * 70), h(20, 70));
    // A cell is 8 units wide, so the offsets 2 and 6 used below give the fractions 0.25 and 0.75
    // exactly.
    const float tx = 0.25f, tz = 0.75f;
    // Interpolates along x on both rows and then along z. Float results depend on the order of
    // operations, and the comparison below is exact, so this order has to match the queried code.
    const float a = h(20, 70) + (h(21, 70) - h(20, 70)) * tx;
    const float b = h(20, 71) + (h(21, 71) - h(20, 71)) * tx;
    EXPECT_EQ(city.terrainHeightAt(8.0f * 20 + 2.0f, 8.0f * 70 + 6.0f), a + (b - a) * tz);

    // Negative coordinates read the edge; 768 and beyond use column 95 with fraction 0.99900055.
    EXPECT_EQ(city.terrainHeightAt(-50.0f, -1.0f), h(0, 0));
    EXPECT_EQ(city.terrainHeightAt(-3.0f, 8.0f * 5), h(0, 5));
    // The fraction is computed by the same float subtraction, because 95.999 has no exact float
    // and the literal 0.999f would differ slightly from the result.
    const float f = 95.999f - 95.0f;
    EXPECT_FLOAT_EQ(f, 0.99900055f);
    const float top = h(95, 0) + (h(96, 0) - h(95, 0)) * f;
    EXPECT_EQ(city.terrainHeightAt(768.0f, 0.0f), top);
    EXPECT_EQ(city.terrainHeightAt(1.0e9f, 0.0f), top);
    const float e = h(95, 95) + (h(96, 95) - h(95, 95)) * f;
    const float g = h(95, 96) + (h(96, 96) - h(95, 96)) * f;
    EXPECT_EQ(city.terrainHeightAt(5000.0f, 5000.0f), e + (g - e) * f);
    // Not a number clamps like a negative value instead of reading anywhere.
    EXPECT_EQ(city.terrainHeightAt(std::nanf(""), 0.0f), h(0, 0));

    // Cell mean and slope on the cell's four corners.
    const float mean = (((h(31, 12) + h(30, 12)) + h(30, 13)) + h(31, 13)) * 0.25f;
    // The sum above adds the corners in a fixed order for the same reason: another order could
    // round differently and fail this exact comparison.
    EXPECT_EQ(city.cellAverageHeight(30, 12), mean);
    const float hi = std::max(std::max(h(30, 12), h(31, 12)), std::max(h(30, 13), h(31, 13)));
    const float lo = std::min(std::min(h(30, 12), h(31, 12)), std::min(h(30, 13), h(31, 13)));
    // Slope is the height range over the cell width: a range of 4 gives 0.5, and the rock limit of
    // 1.4 corresponds to a range of 11.2.
    EXPECT_EQ(city.cellSlope(30, 12), (hi - lo) * 0.125f);
    EXPECT_EQ(city.cellAverageHeight(48, 48), 10.0f);
    EXPECT_EQ(city.cellSlope(48, 48), 0.0f);
}

TEST(CityTerrain, MarkCellDirtyIgnoresCellsOffTheMap) {
    City city;
    city.generate(1);
    std::fill(city.cellDirty.begin(), city.cellDirty.end(), 0);
    // Both axes need their own check. With 96 cells to a line, one of (96, 0) and (0, 96) gets the
    // index 96, which belongs to a real cell, so testing the index alone would let it through.
    for (auto xy : {std::pair{-1, 0}, std::pair{96, 0}, std::pair{0, -1}, std::pair{0, 96}, std::pair{-5000, 7}}) {
        city.markCellDirty(xy.first, xy.second);
    }
    for (uint8_t f : city.cellDirty) ASSERT_EQ(f, 0);
    city.markCellDirty(95, 95);
    city.markCellDirty(0, 0);
    EXPECT_EQ(city.cellDirty[cellIndex(95, 95)], 1);
    EXPECT_EQ(city.cellDirty[0], 1);
    // Exactly two flags are set, so marking a cell does not spread to its neighbours.
    EXPECT_EQ(std::count(city.cellDirty.begin(), city.cellDirty.end(), 1), 2);
}

TEST(CityEvents, KeepsTheSixNewest) {
    City city;
    city.generate(3);  // one welcome event
    const uint32_t before = city.eventCounter;
    for (int i = 1; i <= 6; ++i) city.pushEvent(MessageCode::finished, i);
    EXPECT_EQ(city.eventCounter, before + 6);
    ASSERT_EQ(city.events.size(), 6u);
    // The seventh entry (the welcome) was dropped; newest first.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(city.events[i].code, MessageCode::finished);
        EXPECT_EQ(city.events[i].value, 6 - i);
    }
    city.pushEvent(MessageCode::bankrupt, 0);
    ASSERT_EQ(city.events.size(), 6u);
    EXPECT_EQ(city.events.front().code, MessageCode::bankrupt);
    // The list now reads bankrupt, 6, 5, 4, 3, 2: the value 1 was the oldest and has dropped out.
    EXPECT_EQ(city.events.back().value, 2);
    EXPECT_EQ(missionCount(), 6);
}
