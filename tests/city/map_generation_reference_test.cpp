// Exact outcomes of City::generate at fixed corners and cells, worked out from the height and
// forest formulas in single precision by a separate rendition of the noise (not the game's).
// The invariants of the generation tests hold for any octave seeds, noise frequencies or tree
// threshold; these values do not.
#include "city/city.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct CornerHeight {
    int32_t c, r;
    float height;
};

struct CellOutcome {
    int32_t x, y;
    Terrain terrain;
    uint8_t hasTree;
};

struct SeedReference {
    uint32_t seed;
    CornerHeight corners[4];
    // Forest noise just above or below 0.53 (where a frequency of 0.14 would decide the other
    // way) and forest cells whose tree hash lies just above 0.35.
    CellOutcome cells[4];
};

const SeedReference kReferences[] = {
    {2026u,
     {{5, 5, 7.950709f}, {90, 10, 28.94644f}, {12, 85, 35.57298f}, {70, 70, 14.78883f}},
     {{3, 0, Terrain::forest, 0},     // forest noise 0.5433; tree hash below 0.35
      {24, 0, Terrain::grass, 0},     // forest noise 0.3766
      {54, 5, Terrain::forest, 1},    // tree hash 0.35099
      {17, 11, Terrain::forest, 1}}}, // tree hash 0.35285
    {1u,
     {{5, 5, 13.88328f}, {90, 10, 27.84371f}, {12, 85, 30.5079f}, {70, 70, 6.688009f}},
     {{14, 0, Terrain::forest, 0},    // forest noise 0.5959
      {18, 0, Terrain::grass, 0},     // forest noise 0.5189
      {33, 4, Terrain::forest, 1},    // tree hash 0.35697
      {17, 7, Terrain::forest, 1}}},  // tree hash 0.35184
};

}  // namespace

TEST(CityGenerationReference, HeightsTerrainsAndTreesAtFixedCells) {
    for (const SeedReference& ref : kReferences) {
        SCOPED_TRACE(ref.seed);
        City city;
        city.generate(ref.seed);
        for (const CornerHeight& c : ref.corners) {
            SCOPED_TRACE(testing::Message() << "corner " << c.c << "," << c.r);
            EXPECT_NEAR(city.heights[cornerIndex(c.c, c.r)], c.height, 2e-4f);
        }
        for (const CellOutcome& c : ref.cells) {
            SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
            const Cell& cell = city.cells[cellIndex(c.x, c.y)];
            EXPECT_EQ(cell.terrain, c.terrain);
            EXPECT_EQ(cell.hasTree, c.hasTree);
        }
    }
}
