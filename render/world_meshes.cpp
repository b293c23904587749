/*
 * Turns the city's cells and building records into triangle lists on the CPU, hands them to an
 * uploader and draws the resulting meshes. rebuildWorldMeshes drives the upkeep: it reads the
 * city's dirty flags, the season and the overlay request, rebuilds what they touch and clears
 * them. The fill functions append vertices, while the build functions add the upload and, for
 * terrain chunks, the box that the shadow pass reads. Building slots are rebuilt when their list
 * of looks differs from the recorded one. Vehicles and the hover marker have their own entry
 * points outside that upkeep.
 */
#include "render/world_meshes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "city/city.h"
#include "render/traffic.h"

// Written by initDistrictColors; terrainCellColor reads entries 1..8 and treats district 0 as no
// district.
Vec3 districtColors[9];

namespace {

// Base colour by terrain (grass, forest, rock, water, sand) and season.
const Vec3 kTerrainSeasonColors[5][4] = {
    {{0.46f, 0.70f, 0.30f}, {0.38f, 0.58f, 0.28f}, {0.62f, 0.50f, 0.22f}, {0.80f, 0.84f, 0.84f}},
    {{0.27f, 0.48f, 0.22f}, {0.23f, 0.40f, 0.19f}, {0.48f, 0.38f, 0.16f}, {0.62f, 0.66f, 0.66f}},
    {{0.47f, 0.45f, 0.43f}, {0.47f, 0.45f, 0.43f}, {0.47f, 0.45f, 0.43f}, {0.47f, 0.45f, 0.43f}},
    {{0.17f, 0.28f, 0.32f}, {0.17f, 0.28f, 0.32f}, {0.17f, 0.28f, 0.32f}, {0.17f, 0.28f, 0.32f}},
    {{0.80f, 0.74f, 0.52f}, {0.80f, 0.74f, 0.52f}, {0.80f, 0.74f, 0.52f}, {0.80f, 0.74f, 0.52f}},
};

// Tints of zones 1..4 (index 0 unused: no zone, no tint).
const Vec3 kZoneTints[5] = {
    {0.0f, 0.0f, 0.0f},
    {0.46f, 0.74f, 0.38f},
    {0.42f, 0.56f, 0.92f},
    {0.52f, 0.72f, 0.84f},
    {0.88f, 0.74f, 0.30f},
};

// Factors on a tree's own colour, one per season index. They may exceed 1 because the tree colours
// are dark: the greenest, 0.45, becomes about 0.55 under the first tint.
const Vec3 kTreeSeasonTints[4] = {
    {1.10f, 1.22f, 1.00f},
    {1.00f, 1.00f, 1.00f},
    {1.45f, 0.95f, 0.45f},
    {0.90f, 0.92f, 0.95f},
};

// Per-cell variation of the meshes: the cell column stands in the seed's place, so a cell looks
// the same on every map.
float cellHash(int32_t x, int32_t y, uint32_t use) {
    // `use` separates the draws of one cell: road shade, terrain shade and the tree's position,
    // size and colour each pass their own number, so they do not repeat one another.
    return unitHash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), use);
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Does not clamp t, so callers keep it within 0..1 to stay between the two colours.
Vec3 mix(const Vec3& a, const Vec3& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }

// Limits the season to the four columns of the colour tables; an unexpected value falls back to
// column 0.
int32_t seasonIndex(const City& city) {
    int32_t s = enumIndex(city.season());
    return (s < 0 || s > 3) ? 0 : s;
}

// World position of a grid corner: cells are 8 units wide, so corner 96 lies at 768. `lift` raises
// layers drawn over the ground, 0.18 for roads and 0.35 for the hover marker, so they don't fight
// with it for depth.
Vec3 cornerPosition(const City& city, int32_t i, int32_t j, float lift) {
    return {8.0f * static_cast<float>(i), city.heights[cornerIndex(i, j)] + lift, 8.0f * static_cast<float>(j)};
}

Vec3 roadColor(const SceneMeshes& meshes, const City& city, int32_t x, int32_t y) {
    // Congestion runs through two ramps that meet at yellow. For t = 0.25 the first gives a factor
    // of 0.5, halfway between green and yellow: (0.60, 0.79, 0.28). Values outside 0..1 take the
    // end colours.
    if (meshes.overlayMode == OverlayMode::traffic) {
        const Vec3 green{0.25f, 0.78f, 0.36f}, yellow{0.95f, 0.80f, 0.20f}, red{0.90f, 0.18f, 0.14f};
        const float t = city.traffic[cellIndex(x, y)];
        if (t < 0.0f) return green;
        if (t < 0.5f) return mix(green, yellow, 2.0f * t);
        if (t <= 1.0f) return mix(yellow, red, 2.0f * (t - 0.5f));
        return red;
    }
    // The four data overlays darken the asphalt so the coloured ground stands out. The range test
    // relies on power to happy being consecutive in OverlayMode.
    float k = (meshes.overlayMode >= OverlayMode::power && meshes.overlayMode <= OverlayMode::happy) ? 0.55f : 0.92f;
    k += 0.08f * cellHash(x, y, 3);
    return {0.27f * k, 0.27f * k, 0.29f * k};
}

// One list reused by every builder (all run on the main thread): the tree mesh alone is a few
// megabytes, and a fresh allocation per rebuild costs more in page faults than the fill itself.
VertexList& scratchList() {
    // Clearing keeps the capacity. Each call returns the same list, so a builder has to finish its
    // upload and its bounds before the next call empties it.
    static VertexList list;
    list.clear();
    return list;
}

void gpuUpload(GpuMesh& slot, const VertexList& vertices, bool dynamic) { uploadMesh(slot, vertices, dynamic); }

}  // namespace

// The uploader that sends lists to the GPU. Builders take it as a parameter, so the same fills can
// run with another one; being static, it outlives the returned reference.
const MeshUploader& gpuMeshUploader() {
    static const MeshUploader uploader = &gpuUpload;
    return uploader;
}

void freeSceneMeshes(SceneMeshes& meshes) {
    freeMesh(meshes.vehicles);
    freeMesh(meshes.hoverMarker);
    freeMesh(meshes.water);
    freeMesh(meshes.trees);
    for (int32_t k = kBuildingSlotCount - 1; k >= 0; --k) {
        freeMesh(meshes.buildingSlots[k]);
        meshes.buildingBounds[k] = Bounds{};
    }
    // Without this the recorded looks would still match an unchanged city, and the slots just
    // freed would be skipped by the next update.
    dropBuildingSlots(meshes);
    freeMesh(meshes.roads);
    for (GpuMesh& chunk : meshes.chunks) freeMesh(chunk);
    for (Bounds& box : meshes.chunkBounds) box = Bounds{};
}

// Has to run before the first terrain fill, because the vertex colours are baked from this table
// and do not follow later changes to it.
void initDistrictColors() {
    const Vec3 colors[9] = {
        {0.0f, 0.0f, 0.0f},    {0.95f, 0.45f, 0.45f}, {0.45f, 0.70f, 0.95f},
        {0.95f, 0.80f, 0.35f}, {0.60f, 0.90f, 0.55f}, {0.80f, 0.55f, 0.95f},
        {0.40f, 0.85f, 0.85f}, {0.95f, 0.60f, 0.80f}, {0.70f, 0.70f, 0.45f},
    };
    std::copy(std::begin(colors), std::end(colors), std::begin(districtColors));
}

// Records the mode and leaves the work to the next rebuildWorldMeshes, which then remakes all
// terrain chunks and the roads. Setting the current mode again costs nothing.
void setOverlayMode(SceneMeshes& meshes, OverlayMode mode) {
    if (mode == meshes.overlayMode) return;
    meshes.overlayMode = mode;
    meshes.rebuildRequested = 1;
}

void drawChunkMeshes(const SceneMeshes& meshes) {
    for (const GpuMesh& chunk : meshes.chunks) drawMesh(chunk);
}
void drawRoadMesh(const SceneMeshes& meshes) { drawMesh(meshes.roads); }
void drawBuildingMesh(const SceneMeshes& meshes) {
    for (const GpuMesh& slot : meshes.buildingSlots) drawMesh(slot);
}
// Relies on updateBuildingSlots refreshing each box together with its mesh; a stale box would make
// visible buildings disappear.
void drawBuildingSlotsSeenBy(const SceneMeshes& meshes, const Mat4& viewProj) {
    for (int32_t k = 0; k < kBuildingSlotCount; ++k) {
        if (boxMeetsClipVolume(viewProj, meshes.buildingBounds[k])) drawMesh(meshes.buildingSlots[k]);
    }
}
// Taking the array by reference fixes its length at compile time, so the flags match the slots one
// to one.
void drawMarkedBuildingSlots(const SceneMeshes& meshes, const bool (&draw)[kBuildingSlotCount]) {
    for (int32_t k = 0; k < kBuildingSlotCount; ++k) {
        if (draw[k]) drawMesh(meshes.buildingSlots[k]);
    }
}
void drawTreeMesh(const SceneMeshes& meshes) { drawMesh(meshes.trees); }
void drawWaterMesh(const SceneMeshes& meshes) { drawMesh(meshes.water); }
void drawHoverMarkerMesh(const SceneMeshes& meshes) { drawMesh(meshes.hoverMarker); }
void drawVehicleMesh(const SceneMeshes& meshes) { drawMesh(meshes.vehicles); }

// The ground colour of one cell before corner averaging. `season` must already be 0..3, as
// seasonIndex returns it, since it indexes the table unchecked.
Vec3 terrainCellColor(const SceneMeshes& meshes, const City& city, int32_t x, int32_t y, int32_t season) {
    const int32_t index = cellIndex(x, y);
    const Cell& cell = city.cells[index];
    int32_t terrain = enumIndex(cell.terrain);
    if (terrain > 4) terrain = 0;  // unknown kinds look like grass
    Vec3 base = kTerrainSeasonColors[terrain][season];
    // Centres the variation on zero: a hash of 1 adds 0.035 to red and green and half that to
    // blue, and a hash of 0 subtracts the same.
    const float j = (cellHash(x, y, 11) - 0.5f) * 0.07f;
    base = {base.x + j, base.y + j, base.z + 0.5f * j};
    // Traffic keeps 45 percent of the natural colour under a dark grey. The other overlays replace
    // it entirely, so terrain kind, season and variation do not show in them.
    switch (meshes.overlayMode) {
        case OverlayMode::traffic:
            return mix(base, {0.20f, 0.22f, 0.24f}, 0.55f);
        case OverlayMode::power:
            return mix({0.15f, 0.16f, 0.18f}, {0.98f, 0.84f, 0.22f}, clamp01(city.powerCoverage[index]));
        case OverlayMode::water:
            return mix({0.15f, 0.16f, 0.18f}, {0.20f, 0.62f, 1.00f}, clamp01(city.waterCoverage[index]));
        case OverlayMode::pollution:
            // The factor 1.5 makes the colour saturate early: pollution of two thirds already
            // shows the full brown.
            return mix({0.50f, 0.66f, 0.40f}, {0.36f, 0.22f, 0.10f}, clamp01(1.5f * city.pollution[index]));
        case OverlayMode::happy:
            return mix({0.80f, 0.27f, 0.22f}, {0.26f, 0.74f, 0.38f}, clamp01(city.landValue[index]));
        case OverlayMode::normal:
            break;
    }
    // Normal, and any value no overlay has: the zone and district tints.
    const int32_t zone = enumIndex(cell.zone);
    // The zone comes first and the district covers it. With both present the ground keeps 0.62 *
    // 0.6 = 0.372, the zone 0.228 and the district 0.4; swapping the lines would change these
    // shares.
    if (zone >= 1 && zone <= 4) base = mix(base, kZoneTints[zone], 0.38f);
    if (cell.district >= 1 && cell.district <= 8) base = mix(base, districtColors[cell.district], 0.4f);
    return base;
}

void fillTerrainChunkVertices(const SceneMeshes& meshes, const City& city, int32_t chunk, VertexList& out) {
    // Chunks are numbered row by row. With 16 cells per chunk and 6 chunks per side, chunk 7
    // starts at row 16, column 16.
    const int32_t r0 = kChunkCells * (chunk / kChunksPerSide);
    const int32_t c0 = kChunkCells * (chunk % kChunksPerSide);
    const int32_t season = seasonIndex(city);

    // Colours of the chunk's cells and the ring of cells around it (18 x 18), then the 17 x 17
    // corners of the chunk, each shared by up to four cells.
    constexpr int32_t kRing = kChunkCells + 2;
    // Entries for cells off the map are not filled; the averaging below applies the same insideMap
    // test and so does not read them.
    Vec3 cellColor[kRing][kRing];
    for (int32_t dy = 0; dy < kRing; ++dy) {
        for (int32_t dx = 0; dx < kRing; ++dx) {
            const int32_t x = c0 - 1 + dx, y = r0 - 1 + dy;
            if (insideMap(x, y)) cellColor[dy][dx] = terrainCellColor(meshes, city, x, y, season);
        }
    }
    constexpr int32_t kCorners = kChunkCells + 1;
    // Each corner is worked out once and then reused by its triangles: 289 corners serve the 1536
    // vertices of a chunk.
    Vec3 position[kCorners][kCorners], normal[kCorners][kCorners], color[kCorners][kCorners];
    for (int32_t dj = 0; dj < kCorners; ++dj) {
        for (int32_t di = 0; di < kCorners; ++di) {
            const int32_t i = c0 + di, j = r0 + dj;
            position[dj][di] = cornerPosition(city, i, j, 0.0f);
            normal[dj][di] = terrainNormalAt(city, i, j);
            // Cells (i-1, j-1), (i, j-1), (i-1, j), (i, j): those on the map are averaged.
            Vec3 sum{0.0f, 0.0f, 0.0f};
            // At least 1 after the loop, because every corner touches a cell of the map: one at a
            // map corner, two along an edge, four inside. The division below therefore cannot be
            // by zero.
            int32_t count = 0;
            const int32_t xs[4] = {i - 1, i, i - 1, i};
            const int32_t ys[4] = {j - 1, j - 1, j, j};
            for (int32_t n = 0; n < 4; ++n) {
                if (!insideMap(xs[n], ys[n])) continue;
                // The +1 undoes the ring's offset: index 0 is the cell just before the chunk.
                // Neighbouring chunks average the same cells for a shared corner, so their colours
                // agree along the border.
                sum = sum + cellColor[ys[n] - r0 + 1][xs[n] - c0 + 1];
                ++count;
            }
            const float inv = 1.0f / static_cast<float>(count);
            color[dj][di] = {sum.x * inv, sum.y * inv, sum.z * inv};
        }
    }

    out.reserve(out.size() + kChunkVertexCount);
    for (int32_t dz = 0; dz < kChunkCells; ++dz) {
        for (int32_t dx = 0; dx < kChunkCells; ++dx) {
            // Corners C0 (x, z), C1 (x+1, z), C2 (x+1, z+1), C3 (x, z+1).
            const int32_t ci[4] = {dx, dx + 1, dx + 1, dx};
            const int32_t cj[4] = {dz, dz, dz + 1, dz + 1};
            const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
            const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            // Splits the cell along the C0 to C2 diagonal. fillRoadVertices uses the same split,
            // which keeps a road parallel to the ground; the other diagonal would let uneven
            // terrain poke through.
            for (int32_t corner : {0, 1, 2, 0, 2, 3}) {
                // The corner arrays are indexed by row (z) first, then by column (x).
                const int32_t a = cj[corner], b = ci[corner];
                pushTerrainVertex(out, position[a][b], normal[a][b], color[a][b], 0.0f, Material::terrain, us[corner],
                                  vs[corner]);
            }
        }
    }
}

// Gives each road cell a quad over its own four corners in a single colour, without the averaging
// terrain gets, so congestion changes sharply from cell to cell.
void fillRoadVertices(const SceneMeshes& meshes, const City& city, VertexList& out) {
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            if (city.cells[cellIndex(x, y)].road == RoadKind::none) continue;
            const Vec3 color = roadColor(meshes, city, x, y);
            const int32_t ci[4] = {x, x + 1, x + 1, x};
            const int32_t cj[4] = {y, y, y + 1, y + 1};
            const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
            const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            Vec3 position[4], normal[4];
            for (int32_t n = 0; n < 4; ++n) {
                position[n] = cornerPosition(city, ci[n], cj[n], 0.18f);
                // The terrain's own normals, so a road is lit like the slope it lies on.
                normal[n] = terrainNormalAt(city, ci[n], cj[n]);
            }
            for (int32_t corner : {0, 1, 2, 0, 2, 3}) {
                pushTerrainVertex(out, position[corner], normal[corner], color, 0.0f, Material::road, us[corner],
                                  vs[corner]);
            }
        }
    }
}

void fillTreeVertices(const City& city, VertexList& out) {
    const Vec3 tint = kTreeSeasonTints[seasonIndex(city)];
    size_t trees = 0;
    // Counts with the same three conditions as the loop below, to reserve once: 36 vertices a
    // tree, for six sides of two triangles. A change to one test belongs in the other too.
    for (const Cell& cell : city.cells) trees += (cell.hasTree != 0 && cell.road == RoadKind::none && cell.building < 0);
    out.reserve(out.size() + trees * 36);
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            const Cell& cell = city.cells[cellIndex(x, y)];
            if (cell.hasTree == 0 || cell.road != RoadKind::none || cell.building >= 0) continue;
            // Places the tree between 0.3 and 0.7 of the cell on each axis. In column 10 a hash of
            // 0.5 gives 10.5 * 8 = 84.
            const float px = (static_cast<float>(x) + 0.3f + 0.4f * cellHash(x, y, 21)) * 8.0f;
            const float pz = (static_cast<float>(y) + 0.3f + 0.4f * cellHash(x, y, 22)) * 8.0f;
            const float py = city.terrainHeightAt(px, pz);
            // One scale for both radius and height, so trees differ in size but keep their
            // proportions: 5.6 to 9.1 high for a hash in 0..1.
            const float s = 0.8f + 0.5f * cellHash(x, y, 23);
            const float c = cellHash(x, y, 24);
            const Vec3 color{(0.13f + 0.09f * c) * tint.x, (0.32f + 0.13f * c) * tint.y, (0.12f + 0.05f * c) * tint.z};
            pushFrustum(out, {px, py, pz}, 2.4f * s, 7.0f * s, 0.0f, 6, color, Material::terrain);
        }
    }
}

// One flat quad at height 6 across the whole 768-unit map. It reads nothing from the city; the
// depth test hides it wherever the ground is higher.
void fillWaterVertices(VertexList& out) {
    pushQuad(out, {0.0f, 6.0f, 0.0f}, {768.0f, 6.0f, 0.0f}, {768.0f, 6.0f, 768.0f}, {0.0f, 6.0f, 768.0f},
             {0.0f, 1.0f, 0.0f}, {0.20f, 0.42f, 0.55f}, 0.0f, Material::waterEdge);
}

// Follows the ground through the cell's four corners, above the road layer. It reads corners x + 1
// and y + 1, so the cell must be on the map, which updateHoverMarkerMesh checks.
void fillHoverMarkerVertices(const City& city, int32_t x, int32_t y, const Vec3& color, VertexList& out) {
    const Vec3 c{color.x * 0.55f, color.y * 0.55f, color.z * 0.55f};
    pushQuad(out, cornerPosition(city, x, y, 0.35f), cornerPosition(city, x + 1, y, 0.35f),
             cornerPosition(city, x + 1, y + 1, 0.35f), cornerPosition(city, x, y + 1, 0.35f), {0.0f, 1.0f, 0.0f}, c,
             1.0f, Material::terrain);
}

void buildTerrainChunkMesh(SceneMeshes& meshes, const City& city, int32_t chunk, const MeshUploader& upload) {
    VertexList& vertices = scratchList();
    fillTerrainChunkVertices(meshes, city, chunk, vertices);
    upload(meshes.chunks[chunk], vertices, false);
    // Taken from the list just uploaded, while it still holds this chunk. shadowReach uses these
    // boxes to find the lowest ground a shadow can fall on.
    meshes.chunkBounds[chunk] = vertexBounds(vertices);
}

void buildRoadMesh(SceneMeshes& meshes, const City& city, const MeshUploader& upload) {
    VertexList& vertices = scratchList();
    fillRoadVertices(meshes, city, vertices);
    // Uploaded even when the list is empty, so that removing the last road also reaches the mesh.
    upload(meshes.roads, vertices, false);
}

void buildTreeMesh(SceneMeshes& meshes, const City& city, const MeshUploader& upload) {
    VertexList& vertices = scratchList();
    fillTreeVertices(city, vertices);
    upload(meshes.trees, vertices, false);
}

void buildWaterMesh(SceneMeshes& meshes, const MeshUploader& upload) {
    VertexList vertices;
    fillWaterVertices(vertices);
    upload(meshes.water, vertices, false);
    meshes.waterBuilt = 1;
}

// Brings the static meshes up to date with the city. Work follows the flags, so a call with
// nothing changed builds nothing; each flag is cleared once it has been handled or folded into
// `full`.
void rebuildWorldMeshes(SceneMeshes& meshes, City& city, const MeshUploader& upload) {
    const int32_t season = enumIndex(city.season());
    bool full;
    if (season != meshes.lastSeason) {
        // Tree colours depend on the season, so a new season has to remake them as well. An
        // overlay switch does not, since fillTreeVertices never reads the overlay.
        city.treesDirty = 1;
        full = true;
    } else {
        full = meshes.rebuildRequested != 0 || city.terrainDirty != 0;
    }
    meshes.lastSeason = season;
    meshes.rebuildRequested = 0;
    city.terrainDirty = 0;

    // A cell's colour reaches the corners it shares with its eight neighbours, so a dirty cell
    // rebuilds the chunk of every cell around it too: no colour seam stays at a chunk border.
    bool chunkDirty[kTerrainChunkCount] = {};
    // A full rebuild visits every chunk anyway, so the scan is needed only for partial ones.
    if (!full) {
        const uint8_t* dirty = city.cellDirty.data();
        for (int32_t y = 0; y < kMapSize; ++y) {
            for (int32_t x = 0; x < kMapSize; ++x) {
                if (dirty[cellIndex(x, y)] == 0) continue;
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, kMapSize - 1); ++ny) {
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, kMapSize - 1); ++nx) {
                        // A dirty cell at column 15, row 40 covers columns 14 to 16 and rows 39 to
                        // 41, which marks chunks 12 and 13.
                        chunkDirty[(ny / kChunkCells) * kChunksPerSide + nx / kChunkCells] = true;
                    }
                }
            }
        }
    }
    bool anyChunk = false;
    for (int32_t cy = 0; cy < kChunksPerSide; ++cy) {
        for (int32_t cx = 0; cx < kChunksPerSide; ++cx) {
            const int32_t k = cy * kChunksPerSide + cx;
            if (!full && !chunkDirty[k]) continue;
            buildTerrainChunkMesh(meshes, city, k, upload);
            anyChunk = true;
        }
    }
    // Cleared only after all chunks are built. If none was built, no cell was dirty and there is
    // nothing to clear.
    if (anyChunk) std::fill(city.cellDirty.begin(), city.cellDirty.end(), uint8_t{0});

    if (meshes.waterBuilt == 0) buildWaterMesh(meshes, upload);
    // Roads carry corner heights and overlay colours of their own, so a full rebuild must include
    // them even when no road changed.
    if (city.roadsDirty != 0 || full) {
        buildRoadMesh(meshes, city, upload);
        city.roadsDirty = 0;
    }
    if (city.treesDirty != 0) {
        buildTreeMesh(meshes, city, upload);
        city.treesDirty = 0;
    }
    // Not tied to `full`: a season or overlay change alone leaves the building slots as they are.
    if (city.buildingsDirty != 0) {
        updateBuildingSlots(meshes, city, upload);
        city.buildingsDirty = 0;
    }
}

// Forgets what the slots were built from, but leaves their meshes and boxes alone. The remake
// itself waits until updateBuildingSlots runs again.
void dropBuildingSlots(SceneMeshes& meshes) {
    for (std::vector<BuildingLook>& looks : meshes.buildingLooks) {
        looks.clear();
        looks.shrink_to_fit();
    }
    // Clearing the lists is not enough: a slot with no buildings would compare equal to its empty
    // record and keep its old mesh. The zero forces every slot to be rebuilt.
    meshes.buildingSlotsBuilt = 0;
}

// Sorts everything that stands on the map into its slot. The order within a slot matters, because
// updateBuildingSlots compares the lists element by element and takes a reordering for a change.
void collectBuildingLooks(const City& city, std::vector<BuildingLook> (&looks)[kBuildingSlotCount]) {
    for (std::vector<BuildingLook>& slot : looks) slot.clear();
    // The order of buildBuildingVertices, split by slot: bus stops first, then the records.
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            if (city.cells[cellIndex(x, y)].hasBusStop == 0) continue;
            looks[buildingSlotOf(x, y)].push_back(busStopLook(city, x, y));
        }
    }
    for (const Building& b : city.buildings) {
        // Removed records stay in the city's list and are passed over here; the position is
        // checked before it is used to choose a slot.
        if (b.kind == BuildingKind::removed || !insideMap(b.x, b.y)) continue;
        looks[buildingSlotOf(b.x, b.y)].push_back(buildingLook(city, b));
    }
}

void updateBuildingSlots(SceneMeshes& meshes, const City& city, const MeshUploader& upload) {
    // The looks of this upkeep; a rebuilt slot swaps them with its record, so the lists keep
    // their room from one upkeep to the next.
    static std::vector<BuildingLook> current[kBuildingSlotCount];
    collectBuildingLooks(city, current);
    for (int32_t k = 0; k < kBuildingSlotCount; ++k) {
        // Equal looks mean the same geometry, so one new building remakes its own slot and leaves
        // the others on the GPU untouched.
        if (meshes.buildingSlotsBuilt != 0 && current[k] == meshes.buildingLooks[k]) continue;
        VertexList& vertices = scratchList();
        for (const BuildingLook& look : current[k]) appendBuildingLook(vertices, look);
        upload(meshes.buildingSlots[k], vertices, false);
        meshes.buildingBounds[k] = vertexBounds(vertices);
        // Must come after the vertices are appended: from here on `current` holds the old looks,
        // which the next collection clears.
        std::swap(current[k], meshes.buildingLooks[k]);
    }
    meshes.buildingSlotsBuilt = 1;
}

// Has no dirty test and rebuilds on every call, since vehicles move; this is the one upload here
// marked dynamic.
void rebuildVehicleMesh(SceneMeshes& meshes, const City& city, const Traffic& traffic, const MeshUploader& upload) {
    VertexList& vertices = scratchList();
    buildVehicleVertices(traffic, city, vertices);
    upload(meshes.vehicles, vertices, true);
}

// Keeps the marker in step with the pointed-at cell. A hoverX of -1 means there is none, and the
// mesh is remade only when the cell or the colour changes.
void updateHoverMarkerMesh(SceneMeshes& meshes, const City& city, int32_t x, int32_t y, uint8_t visible,
                           const float color[3], const MeshUploader& upload) {
    if (visible == 0 || !insideMap(x, y)) {
        // Frees once on the change from shown to hidden; later calls while hidden do nothing.
        if (meshes.hoverX != -1) {
            freeMesh(meshes.hoverMarker);
            meshes.hoverX = -1;
            meshes.hoverY = -1;
        }
        return;
    }
    // After hiding, hoverX is -1 and cannot equal a column on the map, so showing the marker on
    // the same cell again rebuilds it.
    if (x == meshes.hoverX && y == meshes.hoverY && color[0] == meshes.hoverColor[0] &&
        color[1] == meshes.hoverColor[1] && color[2] == meshes.hoverColor[2]) {
        return;
    }
    meshes.hoverX = x;
    meshes.hoverY = y;
    meshes.hoverColor[0] = color[0];
    meshes.hoverColor[1] = color[1];
    meshes.hoverColor[2] = color[2];
    VertexList vertices;
    fillHoverMarkerVertices(city, x, y, {color[0], color[1], color[2]}, vertices);
    upload(meshes.hoverMarker, vertices, false);
}
