/*
 * Turns the bus stops and buildings of a city into vertices in two steps: each is first reduced to
 * a small look record, and the geometry is then built from that record and the palettes. A full
 * build clears the list, appends the stops cell by cell and then the buildings in record order.
 * For each look the dispatcher chooses between a stop, a construction site and a finished
 * building. Recipes place parts as offsets from an anchor; helpers outside AnchoredParts take
 * world coordinates, so the anchor is added by hand there.
 */
#include "render/building_meshes.h"

#include <cmath>
#include <cstring>

#include "city/city.h"
#include "render/props.h"
#include "render/service_building_meshes.h"
#include "render/turbine_pump_site_meshes.h"
#include "render/zone_building_meshes.h"

// The count 5 also stands in the header, in initBuildingPalettes and in wallColorFor, which scales
// by 4.999 as well; they must change together.
Vec3 wallColors[5] = {
    {0.93f, 0.92f, 0.89f}, {0.84f, 0.88f, 0.90f}, {0.95f, 0.90f, 0.78f}, {0.78f, 0.52f, 0.40f}, {0.88f, 0.84f, 0.80f},
};
Vec3 roofColors[3] = {{0.30f, 0.32f, 0.36f}, {0.45f, 0.30f, 0.25f}, {0.25f, 0.27f, 0.30f}};
Vec3 awningColors[4] = {
    {0.85f, 0.25f, 0.22f}, {0.20f, 0.48f, 0.85f}, {0.95f, 0.70f, 0.20f}, {0.22f, 0.68f, 0.46f},
};
Vec3 balconyColors[3] = {{0.58f, 0.60f, 0.63f}, {0.88f, 0.85f, 0.80f}, {0.50f, 0.38f, 0.30f}};
Vec3 trimColor{0.84f, 0.84f, 0.82f};
Vec3 offWhiteColor{0.94f, 0.94f, 0.92f};
Vec3 signalRedColor{1.00f, 0.14f, 0.12f};
Vec3 metalGrayColor{0.40f, 0.41f, 0.45f};

// Puts these writable globals back to their starting values. The numbers are a second copy, so a
// colour changed at its definition must be changed here too, or this call brings the old one back.
void initBuildingPalettes() {
    const Vec3 walls[5] = {
        {0.93f, 0.92f, 0.89f}, {0.84f, 0.88f, 0.90f}, {0.95f, 0.90f, 0.78f}, {0.78f, 0.52f, 0.40f},
        {0.88f, 0.84f, 0.80f},
    };
    const Vec3 roofs[3] = {{0.30f, 0.32f, 0.36f}, {0.45f, 0.30f, 0.25f}, {0.25f, 0.27f, 0.30f}};
    const Vec3 awnings[4] = {
        {0.85f, 0.25f, 0.22f}, {0.20f, 0.48f, 0.85f}, {0.95f, 0.70f, 0.20f}, {0.22f, 0.68f, 0.46f},
    };
    const Vec3 balconies[3] = {{0.58f, 0.60f, 0.63f}, {0.88f, 0.85f, 0.80f}, {0.50f, 0.38f, 0.30f}};
    for (int i = 0; i < 5; ++i) wallColors[i] = walls[i];
    for (int i = 0; i < 3; ++i) roofColors[i] = roofs[i];
    for (int i = 0; i < 4; ++i) awningColors[i] = awnings[i];
    for (int i = 0; i < 3; ++i) balconyColors[i] = balconies[i];
    trimColor = {0.84f, 0.84f, 0.82f};
    offWhiteColor = {0.94f, 0.94f, 0.92f};
    signalRedColor = {1.00f, 0.14f, 0.12f};
    metalGrayColor = {0.40f, 0.41f, 0.45f};
}

float buildingHash(int32_t x, int32_t y) {
    return unitHash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 5u);
}

// The cast goes through int32_t because converting a negative float directly to an unsigned type
// is undefined. Truncation is toward zero, so 17.2 and 17.9 both hash as 17, and -3.5 hashes as
// -3.
float positionHash(float worldX, float worldZ, uint32_t use) {
    return unitHash(static_cast<uint32_t>(static_cast<int32_t>(worldX)),
                    static_cast<uint32_t>(static_cast<int32_t>(worldZ)), use);
}

const Vec3& wallColorFor(float r) {
    // Scaling by 4.999 instead of 5 keeps r = 1 on the last entry, and r = 0.5 gives floor(2.4995)
    // = 2. A negative r leaves a negative remainder, which the next line lifts into range: r =
    // -0.1 gives -1 and so entry 4.
    const int32_t index = static_cast<int32_t>(std::floor(4.999f * r)) % 5;
    return wallColors[index < 0 ? index + 5 : index];
}

// Unlike the buildings, a stop is anchored at its cell's low corner and at ground height, so its
// offsets run from 0 toward 8 across the cell. The back wall and the pole start at -0.1 to reach
// slightly into the ground.
void buildBusStop(VertexList& out, float cornerX, float ground, float cornerZ) {
    const AnchoredParts p{out, cornerX, ground, cornerZ};
    p.box(1.0f, 3.4f, -0.1f, 0.15f, 1.0f, 2.2f, {0.50f, 0.52f, 0.56f});
    p.box(1.0f, 3.4f, 2.3f, 2.7f, 1.0f, 2.2f, {0.28f, 0.44f, 0.60f}, Material::roof);
    p.box(1.05f, 3.35f, 0.15f, 2.3f, 1.05f, 1.1f, {0.60f, 0.78f, 0.90f}, Material::glass, 0.5f);
    const Vec3 bench = p.at(2.2f, 0.15f, 1.6f);
    addBench(out, bench.x, bench.y, bench.z);
    p.box(2.15f, 2.25f, -0.1f, 3.3f, 2.3f, 2.4f, {0.35f, 0.36f, 0.40f});
    p.frontQuad(1.8f, 2.6f, 3.3f, 3.7f, 2.4f, {0.96f, 0.78f, 0.20f}, 0.6f);
}

void buildMidriseHome(VertexList& out, float cx, float base, float cz, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3& w = wallColorFor(r);
    // Moves each channel 35% of the way to white: 0.78 becomes 0.78 + 0.22 * 0.35 = 0.857.
    const Vec3 t = mixColor(w, {1.0f, 1.0f, 1.0f}, 0.35f);
    p.box(-3.2f, 3.2f, 0.0f, 10.0f, -3.2f, 3.2f, w, Material::wall, 0.7f + 0.25f * r);
    // The parts are stacked: walls end at 10.0, the ledge at 10.45 and the roof slab at 10.6,
    // where the fence and tank stand. A change of wall height has to move all of them.
    p.box(-3.4f, 3.4f, 10.0f, 10.45f, -3.4f, 3.4f, t);
    p.box(-3.05f, 3.05f, 10.45f, 10.6f, -3.05f, 3.05f, {0.45f, 0.45f, 0.47f}, Material::roof);
    addFenceRing(out, cx - 3.2f, cx + 3.2f, cz - 3.2f, cz + 3.2f, base + 10.6f, 0.9f, t);
    addRoofTank(out, cx + 1.12f, base + 10.6f, cz - 0.96f, 0.8f, 1.6f);
    p.box(-0.45f, 0.45f, 0.0f, 2.2f, 3.2f, 3.32f, {0.30f, 0.20f, 0.14f});
    addBalcony(out, cx - 2.24f, cx + 2.24f, cz + 3.2f, base + 3.3f, 0.8f, balconyColors[1]);
    addBalcony(out, cx - 2.24f, cx + 2.24f, cz + 3.2f, base + 6.6f, 0.8f, balconyColors[2]);
}

void buildGasPowerPlant(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    addStorageTank(out, cx - 1.9f, base, cz - 0.9f, 1.7f, 9.0f, {0.82f, 0.84f, 0.86f});
    addStorageTank(out, cx + 1.6f, base, cz + 1.2f, 1.8f, 7.0f, {0.78f, 0.80f, 0.84f});
    addStorageTank(out, cx + 1.6f, base, cz - 2.2f, 1.2f, 5.0f, {0.70f, 0.72f, 0.76f});
    const Vec3 pipe{0.60f, 0.35f, 0.25f};
    // Two pipe runs form an L between the first two tanks: along x from -1.9 to 1.6, then along z
    // to 1.2, meeting at z = -0.6 at the same height.
    p.box(-1.9f, 1.6f, 2.2f, 2.5f, -0.9f, -0.6f, pipe);
    p.box(1.5f, 1.8f, 2.2f, 2.5f, -0.6f, 1.2f, pipe);
    p.box(2.9f, 3.6f, 0.6f, 2.4f, -3.5f, -2.6f, {0.55f, 0.55f, 0.58f});
    for (float x : {-1.0f, -3.0f}) {
        addFrustum(out, p.at(x, 0.0f, 2.7f), 0.8f, 24.0f, 0.5f, 8, {0.50f, 0.48f, 0.46f}, Material::plain, 0.0f);
        // Starts at 24, the height of the frustum below it, and is fully emissive, so it sits on
        // the top as a glowing tip.
        addFrustum(out, p.at(x, 24.0f, 2.7f), 0.55f, 1.6f, 0.2f, 8, {1.0f, 0.6f, 0.2f}, Material::plain, 1.0f);
    }
    const Vec3 fence{0.60f, 0.62f, 0.64f};
    // The dispatcher passes a base 0.6 below the mean ground, so adding 0.6 puts the railings at
    // ground height.
    const float y = base + 0.6f;
    addRailingX(out, cx - 3.66f, cx + 3.66f, y, cz - 3.5f, 1.4f, fence);
    addRailingX(out, cx - 3.66f, cx + 3.66f, y, cz + 3.5f, 1.4f, fence);
    addRailingZ(out, cx - 3.66f, y, cz - 3.5f, cz + 3.5f, fence);
    addRailingZ(out, cx + 3.66f, y, cz - 3.5f, cz + 3.5f, fence);
}

void buildSolarFarm(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    // Perpendicular to the panel's slope, which rises 1.8 over a depth of 1.4: 1.8 * 1.4 - 1.4 *
    // 1.8 = 0. It points up and toward -z; changing the tilt of the quad below means changing this
    // too.
    const Vec3 panelNormal = normalize({0.0f, 1.4f, -1.8f});
    for (int32_t i = 0; i < 3; ++i) {
        // Rows start at z = -2.2, -0.4 and 1.4. Each panel is 1.4 deep, which leaves 0.4 between
        // rows; across, a step of 1.7 and a width of 1.5 leave 0.2.
        const float z0 = -2.2f + 1.8f * static_cast<float>(i);
        for (int32_t j = 0; j < 4; ++j) {
            const float x0 = -3.0f + 1.7f * static_cast<float>(j);
            p.box(x0 + 0.7f, x0 + 0.8f, 0.6f, 1.8f, z0 - 0.06f, z0 + 0.06f, metalGrayColor);
            pushQuad(out, p.at(x0, 1.8f, z0), p.at(x0 + 1.5f, 1.8f, z0), p.at(x0 + 1.5f, 3.6f, z0 + 1.4f),
                     p.at(x0, 3.6f, z0 + 1.4f), panelNormal, {1.0f, 1.0f, 1.0f}, 0.0f, Material::solarPanel);
        }
    }
    p.box(3.0f, 3.7f, 0.6f, 2.2f, -3.6f, -2.9f, {0.85f, 0.86f, 0.88f});
}

// Half sizes for homes, shops, offices and factories equal those buildFinished uses, so the site
// covers the same footprint as the result. Levels other than 1 and 2 get the tallest size, except
// for factories, whose height grows by 6 per level: level 2 gives 9 + 12 = 21.
SiteSize constructionSiteSize(uint8_t kind, uint8_t level) {
    switch (kind) {
        case enumIndex(BuildingKind::homes):
            return {3.2f, 3.2f, level == 1 ? 5.0f : (level == 2 ? 10.5f : 21.0f)};
        case enumIndex(BuildingKind::shops):
            return {3.2f, 3.2f, level == 1 ? 6.5f : (level == 2 ? 13.0f : 21.0f)};
        case enumIndex(BuildingKind::officeTower):
            return {3.2f, 3.2f, level == 1 ? 21.0f : (level == 2 ? 39.0f : 63.0f)};
        case enumIndex(BuildingKind::factory):
            return {3.52f, 2.88f, 9.0f + 6.0f * static_cast<float>(level)};
        default:
            return {2.88f, 2.88f, 14.0f};
    }
}

namespace {

// Takes both heights because the park is laid on the ground, while the others start from the
// lowered base. A new kind needs a case here, and one in constructionSiteSize unless the default
// size suits it.
void buildFinished(VertexList& out, uint8_t kind, uint8_t level, float cx, float ground, float base, float cz,
                   float r) {
    switch (static_cast<BuildingKind>(kind)) {
        case BuildingKind::homes:
            if (level == 1) {
                buildHouse(out, cx, base, cz, 3.2f, 3.2f, r);
            } else if (level == 2) {
                buildMidriseHome(out, cx, base, cz, r);
            } else {
                buildApartmentBlock(out, cx, base, cz, 3.2f, 3.2f, r);
            }
            break;
        case BuildingKind::shops: buildShops(out, cx, base, cz, 3.2f, 3.2f, r, level); break;
        case BuildingKind::officeTower: buildOfficeTower(out, cx, base, cz, 3.2f, 3.2f, level, r); break;
        case BuildingKind::factory: buildFactory(out, cx, base, cz, 3.52f, 2.88f, level, r); break;
        case BuildingKind::policeStation: buildPoliceStation(out, cx, base, cz); break;
        case BuildingKind::fireStation: buildFireStation(out, cx, base, cz); break;
        case BuildingKind::hospital: buildHospital(out, cx, base, cz); break;
        case BuildingKind::school: buildSchool(out, cx, base, cz); break;
        case BuildingKind::park: buildPark(out, cx, ground, cz, r); break;
        case BuildingKind::busDepot: buildBusDepot(out, cx, base, cz); break;
        case BuildingKind::gasPowerPlant: buildGasPowerPlant(out, cx, base, cz); break;
        case BuildingKind::solarFarm: buildSolarFarm(out, cx, base, cz); break;
        case BuildingKind::windTurbine: buildWindTurbine(out, cx, base, cz, r); break;
        case BuildingKind::waterPump: buildWaterPump(out, cx, base, cz); break;
        default: break;  // no look for an unknown kind
    }
}

}  // namespace

// All 16 bytes count, `unused` included, so that field must keep its 0 or equal looks would
// differ. Progress values 0.0 and -0.0 compare as different.
bool operator==(const BuildingLook& a, const BuildingLook& b) { return std::memcmp(&a, &b, sizeof(BuildingLook)) == 0; }

BuildingLook busStopLook(const City& city, int32_t x, int32_t y) {
    BuildingLook look;
    look.x = static_cast<int16_t>(x);
    look.y = static_cast<int16_t>(y);
    look.busStop = 1;
    look.ground = city.cellAverageHeight(x, y);
    return look;
}

BuildingLook buildingLook(const City& city, const Building& b) {
    BuildingLook look;
    look.x = b.x;
    look.y = b.y;
    look.kind = static_cast<uint8_t>(b.kind);
    look.level = b.level;
    look.progress = b.progress;
    look.ground = city.cellAverageHeight(b.x, b.y);
    return look;
}

void appendBuildingLook(VertexList& out, const BuildingLook& look) {
    // Must come before the progress test: a stop's progress is 0, so it would otherwise be drawn
    // as a construction site.
    if (look.busStop != 0) {
        buildBusStop(out, 8.0f * static_cast<float>(look.x), look.ground, 8.0f * static_cast<float>(look.y));
        return;
    }
    // Cells are 8 units wide and buildings stand at their centre: column 3 gives 3.5 * 8 = 28,
    // whereas a stop there is anchored at 24.
    const float cx = (static_cast<float>(look.x) + 0.5f) * 8.0f;
    const float cz = (static_cast<float>(look.y) + 0.5f) * 8.0f;
    const float base = look.ground - 0.6f;
    // The hash depends on the cell alone, so the construction site and the finished building get
    // the same r.
    const float r = buildingHash(look.x, look.y);
    if (look.progress < 1.0f) {
        const SiteSize site = constructionSiteSize(look.kind, look.level);
        buildConstructionSite(out, {cx, base, cz}, site.halfX, site.halfZ, site.height, look.progress, r);
        return;
    }
    buildFinished(out, look.kind, look.level, cx, look.ground, base, cz, r);
}

void buildBuildingVertices(const City& city, VertexList& out) {
    out.clear();
    for (int32_t y = 0; y < kMapSize; ++y) {
        for (int32_t x = 0; x < kMapSize; ++x) {
            if (city.cells[cellIndex(x, y)].hasBusStop == 0) continue;
            appendBuildingLook(out, busStopLook(city, x, y));
        }
    }
    for (const Building& b : city.buildings) {
        // Removed buildings can still have a record in the list, and they are passed over before
        // their look is taken.
        if (b.kind == BuildingKind::removed) continue;
        // A record off the map has no ground to stand on (the height queries take map cells only).
        if (!insideMap(b.x, b.y)) continue;
        appendBuildingLook(out, buildingLook(city, b));
    }
}
