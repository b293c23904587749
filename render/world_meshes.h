// The GPU meshes of the world (terrain chunks, roads, buildings, trees, water, hover marker,
// vehicles), their builders, and the per-frame upkeep that rebuilds exactly what the city's
// dirty flags, a season change or an overlay change call for. The upkeep reads the city and
// clears only the flags and dirty-cell entries it consumed.
//
// Every builder is split in two: a fill step that appends the slot's vertices to a list
// (pure CPU work, usable without a GL context) and the upload of that list into the slot.
// The upload goes through a MeshUploader, the GPU in the game and a recorder in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "city/map_geometry.h"
#include "foundation/gl.h"
#include "render/building_meshes.h"
#include "render/math.h"
#include "render/mesh_primitives.h"
#include "render/overlay_mode.h"

struct City;
struct Traffic;

constexpr int kTerrainChunkCount = 36;
constexpr int kChunkCells = 16;
constexpr int kChunksPerSide = 6;
constexpr int kChunkVertexCount = kChunkCells * kChunkCells * 6;  // 1536

// The bus stops and buildings are drawn from one slot per square of 8 x 8 cells (a quarter of a
// terrain chunk): slot k holds what stands on the cells of square k, rows of squares first, so a
// change rebuilds and re-uploads only the slots it touches. Small squares keep the rebuild of
// one changed building in a dense city well under a millisecond.
constexpr int kBuildingSlotCells = 8;
constexpr int kBuildingSlotsPerSide = kMapSize / kBuildingSlotCells;
constexpr int kBuildingSlotCount = kBuildingSlotsPerSide * kBuildingSlotsPerSide;  // 144
// Slot of the bus stop or building on cell (x, y), a map cell.
inline int32_t buildingSlotOf(int32_t x, int32_t y) {
    return (y / kBuildingSlotCells) * kBuildingSlotsPerSide + x / kBuildingSlotCells;
}

struct SceneMeshes {
    GpuMesh chunks[kTerrainChunkCount];
    // The box around each chunk's vertices, taken when the chunk is built.
    Bounds chunkBounds[kTerrainChunkCount];
    GpuMesh roads;
    // Each slot holds its cells' bus stops (rows, then columns) and then its buildings in record
    // order; the slots are drawn in index order, between the roads and the trees. Against one
    // list of everything this changes only the order between buildings of different squares,
    // which shows nowhere unless two of them meet a pixel at exactly the same depth: the frames
    // are the same (checked pixel for pixel on a dense map).
    GpuMesh buildingSlots[kBuildingSlotCount];
    // The box around each slot's vertices, taken when the slot is built (empty for an empty
    // slot): a pass draws only the slots whose box meets its view.
    Bounds buildingBounds[kBuildingSlotCount];
    // What each uploaded slot was built from (the GPU buffer is the only copy of its vertices).
    std::vector<BuildingLook> buildingLooks[kBuildingSlotCount];
    uint8_t buildingSlotsBuilt = 0;  // 0: the next building upkeep rebuilds every slot
    GpuMesh trees;
    GpuMesh water;
    GpuMesh hoverMarker;
    GpuMesh vehicles;
    OverlayMode overlayMode = OverlayMode::normal;  // what the terrain and roads are coloured for
    uint8_t rebuildRequested = 1;  // rebuild every chunk and the roads on the next upkeep
    int32_t hoverX = -1;
    int32_t hoverY = -1;
    float hoverColor[3] = {1.0f, 1.0f, 0.0f};
    uint8_t waterBuilt = 0;
    int32_t lastSeason = -1;
};

// Frees the single meshes in reverse order (the building slots from the last), then the 36
// chunks; the building slots are dropped and their bounds emptied.
void freeSceneMeshes(SceneMeshes& meshes);
// Forgets what the building slots were built from, so that the next building upkeep rebuilds
// every slot (a loaded or new city). The buffers stay and are refilled.
void dropBuildingSlots(SceneMeshes& meshes);

// Puts a finished vertex list into its slot. `dynamic` asks for a reusable dynamic buffer.
using MeshUploader = std::function<void(GpuMesh& slot, const VertexList& vertices, bool dynamic)>;
// The uploader of the game: uploadMesh into the slot.
const MeshUploader& gpuMeshUploader();

// Colour tables, written once by the start-up initialisers.
extern Vec3 districtColors[9];
void initDistrictColors();

// Stores an overlay mode; a change asks for a rebuild of every chunk and the roads.
void setOverlayMode(SceneMeshes& meshes, OverlayMode mode);

void drawChunkMeshes(const SceneMeshes& meshes);
void drawRoadMesh(const SceneMeshes& meshes);
// Every building slot, in index order.
void drawBuildingMesh(const SceneMeshes& meshes);
// The building slots whose bounds meet the clip volume of viewProj, in index order: the others
// cannot reach a pixel of that view.
void drawBuildingSlotsSeenBy(const SceneMeshes& meshes, const Mat4& viewProj);
// The building slots marked in `draw`, in index order.
void drawMarkedBuildingSlots(const SceneMeshes& meshes, const bool (&draw)[kBuildingSlotCount]);
void drawTreeMesh(const SceneMeshes& meshes);
void drawWaterMesh(const SceneMeshes& meshes);
void drawHoverMarkerMesh(const SceneMeshes& meshes);
void drawVehicleMesh(const SceneMeshes& meshes);

// Colour of one cell for the current overlay and season (the terrain corners average these).
Vec3 terrainCellColor(const SceneMeshes& meshes, const City& city, int32_t x, int32_t y, int32_t season);

// Fill steps: append the slot's vertices to `out` (which is not cleared first).
void fillTerrainChunkVertices(const SceneMeshes& meshes, const City& city, int32_t chunk, VertexList& out);
void fillRoadVertices(const SceneMeshes& meshes, const City& city, VertexList& out);
void fillTreeVertices(const City& city, VertexList& out);
void fillWaterVertices(VertexList& out);
void fillHoverMarkerVertices(const City& city, int32_t x, int32_t y, const Vec3& color, VertexList& out);

// Builders: fill, then upload static into the slot.
void buildTerrainChunkMesh(SceneMeshes& meshes, const City& city, int32_t chunk,
                           const MeshUploader& upload = gpuMeshUploader());
void buildRoadMesh(SceneMeshes& meshes, const City& city, const MeshUploader& upload = gpuMeshUploader());
void buildTreeMesh(SceneMeshes& meshes, const City& city, const MeshUploader& upload = gpuMeshUploader());
void buildWaterMesh(SceneMeshes& meshes, const MeshUploader& upload = gpuMeshUploader());
// The looks of the city's bus stops and buildings sorted into their slots, in slot order.
// Clears `looks` first.
void collectBuildingLooks(const City& city, std::vector<BuildingLook> (&looks)[kBuildingSlotCount]);
// Rebuilds and uploads static every building slot whose looks differ from what it was built from
// (every slot after a drop), through one reused vertex list.
void updateBuildingSlots(SceneMeshes& meshes, const City& city, const MeshUploader& upload = gpuMeshUploader());

// Per-frame upkeep: rebuilds what the city marked dirty (and everything after a season or
// overlay change) and clears what it consumed. Changes nothing else in the city.
void rebuildWorldMeshes(SceneMeshes& meshes, City& city, const MeshUploader& upload = gpuMeshUploader());

// Every live vehicle (buildVehicleVertices) into the reused dynamic vehicle buffer. The gameplay
// frame calls it every frame, paused or not, after the traffic update and the upkeep.
void rebuildVehicleMesh(SceneMeshes& meshes, const City& city, const Traffic& traffic,
                        const MeshUploader& upload = gpuMeshUploader());

// Shows the hover marker on cell (x, y) in `color`, or hides it (visible 0 or a cell off the
// map; the slot is freed). An unchanged cell and colour uploads nothing.
void updateHoverMarkerMesh(SceneMeshes& meshes, const City& city, int32_t x, int32_t y, uint8_t visible,
                           const float color[3], const MeshUploader& upload = gpuMeshUploader());
