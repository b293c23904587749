/*
 * Keeps a list of vehicles moving over the city's road cells and turns it into box geometry.
 * updateTraffic is the frame step: it refreshes the road and stop counts, moves the vehicles,
 * drops the dead ones and then adds or removes at most one. Arrivals go through chooseNextRoadCell
 * and additions through spawnVehicle. Both draw from traffic.rng, so adding, dropping or
 * reordering a draw changes the choices that follow. buildVehicleVertices reads the finished list
 * and leaves it as it is.
 */
#include "render/traffic.h"

#include <algorithm>
#include <cmath>

#include "city/city.h"

// initCarColors writes its own copy over this table, so a changed colour has to be entered in
// both. The length 7 is also written out as a modulus in spawnVehicle and buildVehicleVertices.
Vec3 carColors[7] = {
    {0.85f, 0.15f, 0.13f}, {0.92f, 0.92f, 0.94f}, {0.12f, 0.14f, 0.18f}, {0.20f, 0.42f, 0.78f},
    {0.55f, 0.56f, 0.60f}, {0.95f, 0.78f, 0.15f}, {0.25f, 0.62f, 0.35f},
};

void initCarColors() {
    const Vec3 colors[7] = {
        {0.85f, 0.15f, 0.13f}, {0.92f, 0.92f, 0.94f}, {0.12f, 0.14f, 0.18f}, {0.20f, 0.42f, 0.78f},
        {0.55f, 0.56f, 0.60f}, {0.95f, 0.78f, 0.15f}, {0.25f, 0.62f, 0.35f},
    };
    std::copy(std::begin(colors), std::end(colors), std::begin(carColors));
}

namespace {

// Neighbour order of every search: +x, -x, +y, -y.
constexpr int32_t kDx[4] = {1, -1, 0, 0};
constexpr int32_t kDy[4] = {0, 0, 1, -1};

// The bounds test comes first because callers pass neighbours of border cells, such as x = -1,
// that have no entry in city.cells.
bool roadAt(const City& city, int32_t x, int32_t y) {
    return insideMap(x, y) && city.cells[cellIndex(x, y)].road != RoadKind::none;
}

}  // namespace

// The state must not be 0: shifts and xors of 0 give 0 again, and the generator would stand still.
uint32_t trafficRandom(Traffic& traffic) {
    uint32_t x = traffic.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    traffic.rng = x;
    return x;
}

float trafficRandom01(Traffic& traffic) {
    return static_cast<float>(trafficRandom(traffic) & 0xFFFFFFu) / 16777215.0f;
}

void clearTraffic(Traffic& traffic) {
    traffic.vehicles.clear();
    traffic.spawnTimer = 0.0f;
    traffic.busStopCount = 0;
}

int32_t countBuses(const Traffic& traffic) {
    int32_t n = 0;
    for (const Vehicle& v : traffic.vehicles) n += v.isBus != 0 ? 1 : 0;
    return n;
}

void chooseNextRoadCell(Traffic& traffic, const City& city, Vehicle& vehicle) {
    const int32_t tx = vehicle.toX, ty = vehicle.toY;
    const int32_t fx = vehicle.fromX, fy = vehicle.fromY;
    int32_t candidates[4];
    int32_t count = 0;
    int32_t wayBack = -1;
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t nx = tx + kDx[d], ny = ty + kDy[d];
        if (!roadAt(city, nx, ny)) continue;
        // The way back is kept out of the candidates, so a vehicle turns round just where no other
        // road leads on.
        if (nx == fx && ny == fy) {
            wayBack = d;
        } else {
            candidates[count++] = d;
        }
    }
    int32_t chosen;
    if (count == 0) {
        if (wayBack < 0) {
            vehicle.dead = 1;
            return;
        }
        chosen = wayBack;  // a U-turn at a dead end
    } else {
        chosen = candidates[trafficRandom(traffic) % static_cast<uint32_t>(count)];
        // A lone candidate needs no preference. With more, the straight direction replaces the
        // first pick in about 60 percent of cases and can also win that pick itself: with three
        // candidates its chance is 0.6 + 0.4 / 3, about 0.73.
        if (count >= 2) {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t d = candidates[i];
                if (kDx[d] != tx - fx || kDy[d] != ty - fy) continue;
                if (trafficRandom01(traffic) < 0.6f) chosen = d;
                break;
            }
        }
    }
    vehicle.fromX = static_cast<uint16_t>(tx);
    vehicle.fromY = static_cast<uint16_t>(ty);
    vehicle.toX = static_cast<uint16_t>(tx + kDx[chosen]);
    vehicle.toY = static_cast<uint16_t>(ty + kDy[chosen]);
}

bool spawnVehicle(Traffic& traffic, const City& city, bool isBus) {
    for (int32_t attempt = 0; attempt < 60; ++attempt) {
        const int32_t x = static_cast<int32_t>(trafficRandom(traffic) % 96u);
        const int32_t y = static_cast<int32_t>(trafficRandom(traffic) % 96u);
        if (!roadAt(city, x, y)) continue;
        const uint32_t s = trafficRandom(traffic);
        int32_t found = -1;
        for (uint32_t k = 0; k < 4; ++k) {
            // Starts at a random direction and goes round the four until a road is found: with s %
            // 4 = 2 the order is +y, -y, +x, -x. If s + k wraps past 32 bits the sequence still
            // holds, as 4 divides 2^32.
            const int32_t d = static_cast<int32_t>((s + k) % 4u);
            if (roadAt(city, x + kDx[d], y + kDy[d])) {
                found = d;
                break;
            }
        }
        if (found < 0) continue;
        Vehicle v;
        v.fromX = static_cast<uint16_t>(x);
        v.fromY = static_cast<uint16_t>(y);
        v.toX = static_cast<uint16_t>(x + kDx[found]);
        v.toY = static_cast<uint16_t>(y + kDy[found]);
        v.progress = 0.9f * trafficRandom01(traffic);
        if (isBus) {
            v.speedFactor = 1.0f;
            v.isBus = 1;
        } else {
            v.speedFactor = 1.25f + 0.35f * trafficRandom01(traffic);
            v.isBus = 0;
        }
        v.colorIndex = static_cast<uint8_t>(trafficRandom(traffic) % 7u);
        v.laneSide = (trafficRandom(traffic) % 2u) == 0 ? int8_t{-1} : int8_t{1};
        v.dead = 0;
        traffic.vehicles.push_back(v);
        return true;
    }
    return false;
}

// The order matters: counts first, as the spawn target uses them; then movement, which may mark
// vehicles dead; then the erase, so that the size compared with the target covers live vehicles
// alone.
void updateTraffic(Traffic& traffic, const City& city, float dt, int32_t population) {
    if (!(dt > 0.0f)) return;  // paused (a NaN time freezes the traffic too)

    traffic.recountTimer -= dt;
    if (traffic.recountTimer <= 0.0f) {
        traffic.recountTimer = 0.5f;
        int32_t roads = 0, stops = 0;
        for (const Cell& cell : city.cells) {
            roads += cell.road != RoadKind::none ? 1 : 0;
            stops += cell.hasBusStop != 0 ? 1 : 0;
        }
        traffic.roadCellCount = roads;
        traffic.busStopCount = stops;
    }

    for (Vehicle& v : traffic.vehicles) {
        if (v.dead != 0) continue;
        if (!roadAt(city, v.toX, v.toY)) {
            v.dead = 1;
            continue;
        }
        const float congestion = city.traffic[cellIndex(v.toX, v.toY)];
        const float speed = std::max((1.0f - 0.6f * congestion) * v.speedFactor, 0.15f);
        v.progress += speed * dt;
        // A long step can pass several cells: progress 2.3 makes two arrivals and leaves 0.3 on
        // the third leg. The speed stays that of the cell looked up above.
        while (v.progress >= 1.0f && v.dead == 0) {
            v.progress -= 1.0f;
            chooseNextRoadCell(traffic, city, v);
        }
    }
    traffic.vehicles.erase(std::remove_if(traffic.vehicles.begin(), traffic.vehicles.end(),
                                          [](const Vehicle& v) { return v.dead != 0; }),
                           traffic.vehicles.end());

    const float share = static_cast<float>(population) / 500.0f;
    const float factor = share < 1.0f ? 0.25f + 0.75f * static_cast<float>(population) / 500.0f : 1.0f;
    traffic.spawnTimer -= dt;
    if (traffic.spawnTimer <= 0.0f) {
        // Set rather than added to, so a long frame yields one decision and not a burst of spawns.
        traffic.spawnTimer = 0.12f;
        // 100 road cells at a population of 250 give 100 * 0.5 * 0.625 = 31.25, cut to 31; 180
        // caps large networks.
        const int32_t target =
            std::min(static_cast<int32_t>(static_cast<float>(traffic.roadCellCount) * 0.5f * factor), 180);
        const int32_t count = static_cast<int32_t>(traffic.vehicles.size());
        if (count < target) {
            const bool bus = traffic.busStopCount > 0 && trafficRandom01(traffic) < 0.14f;
            spawnVehicle(traffic, city, bus);
        } else if (count > target + 2 && count > 0) {
            // Takes the newest vehicle. Removal starts three above the target, so small changes in
            // the target do not make vehicles come and go. The count > 0 test matters when a
            // negative population drives the target below zero while the list is empty.
            traffic.vehicles.pop_back();
        }
    }
}

void pushOrientedBox(VertexList& out, const Vec3& centre, float dirX, float dirZ, float halfLength, float halfWidth,
                     float yBottom, float yTop, const Vec3& color, Material material, float emissive) {
    const Vec3 f{dirX, 0.0f, dirZ};
    const Vec3 s{-dirZ, 0.0f, dirX};
    const Vec3 lf = halfLength * f, ws = halfWidth * s;
    const float yb = centre.y + yBottom, yt = centre.y + yTop;
    auto corner = [&](float fSign, float sSign, float y) {
        return Vec3{centre.x + fSign * lf.x + sSign * ws.x, y, centre.z + fSign * lf.z + sSign * ws.z};
    };
    pushQuad(out, corner(1, -1, yb), corner(1, 1, yb), corner(1, 1, yt), corner(1, -1, yt), f, color, emissive,
             material);
    pushQuad(out, corner(-1, 1, yb), corner(-1, -1, yb), corner(-1, -1, yt), corner(-1, 1, yt), -f, color, emissive,
             material);
    pushQuad(out, corner(1, 1, yb), corner(-1, 1, yb), corner(-1, 1, yt), corner(1, 1, yt), s, color, emissive,
             material);
    pushQuad(out, corner(-1, -1, yb), corner(1, -1, yb), corner(1, -1, yt), corner(-1, -1, yt), -s, color, emissive,
             material);
    pushQuad(out, corner(-1, -1, yt), corner(-1, 1, yt), corner(1, 1, yt), corner(1, -1, yt), {0.0f, 1.0f, 0.0f},
             color, emissive, material);
}

void pushVehicleLamp(VertexList& out, const Vec3& position, float dirX, float dirZ, float forward, float side,
                     float height, const Vec3& color, float emissive) {
    const Vec3 centre{position.x + forward * dirX + side * -dirZ, position.y + height,
                      position.z + forward * dirZ + side * dirX};
    pushOrientedBox(out, centre, dirX, dirZ, 0.08f, 0.28f, -0.12f, 0.12f, color, Material::plain, emissive);
}

void buildVehicleVertices(const Traffic& traffic, const City& city, VertexList& out) {
    const Vec3 headlamp{1.0f, 0.96f, 0.78f};
    const Vec3 taillamp{0.95f, 0.10f, 0.08f};
    size_t live = 0;
    for (const Vehicle& v : traffic.vehicles) live += v.dead == 0 ? 1 : 0;
    out.reserve(out.size() + live * 7 * 30);
    for (const Vehicle& v : traffic.vehicles) {
        if (v.dead != 0) continue;
        const float fx = (static_cast<float>(v.fromX) + 0.5f) * 8.0f, fz = (static_cast<float>(v.fromY) + 0.5f) * 8.0f;
        const float tx = (static_cast<float>(v.toX) + 0.5f) * 8.0f, tz = (static_cast<float>(v.toY) + 0.5f) * 8.0f;
        const float dx = tx - fx, dz = tz - fz;
        const float len = std::sqrt(dx * dx + dz * dz);
        // These defaults are what the formulas below give for direction +x; they hold when both
        // cells are the same and len is too small to divide by.
        float dirX = 1.0f, dirZ = 0.0f, ox = 0.0f, oz = 1.9f;
        if (len >= 0.001f) {
            dirX = dx / len;
            dirZ = dz / len;
            ox = 1.9f * -dirZ;
            oz = 1.9f * dirX;
        }
        // The offset is relative to the direction of travel, so a vehicle that turns round also
        // changes to the other world side of the road.
        const float lane = static_cast<float>(v.laneSide);
        const float x = fx + dx * v.progress + ox * lane;
        const float z = fz + dz * v.progress + oz * lane;
        // The ground is sampled at the shifted point, not on the centre line. The 0.2 puts the
        // vehicle just above the road mesh, which is lifted by 0.18. The boxes themselves stay
        // level on a slope.
        const Vec3 pos{x, city.terrainHeightAt(x, z) + 0.2f, z};
        if (v.isBus != 0) {
            pushOrientedBox(out, pos, dirX, dirZ, 2.4f, 1.25f, 0.85f, 3.05f, {0.96f, 0.74f, 0.16f}, Material::plain, 0.0f);
            // The glass is wider than the body (1.28 against 1.25) but shorter (2.25 against 2.4),
            // so it shows along the sides and stays inside the body at both ends.
            pushOrientedBox(out, pos, dirX, dirZ, 2.25f, 1.28f, 1.45f, 2.45f, {0.55f, 0.70f, 0.82f}, Material::glass,
                            0.0f);
            pushOrientedBox(out, pos, dirX, dirZ, 2.3f, 1.2f, 3.05f, 3.18f, {0.90f, 0.90f, 0.92f}, Material::plain, 0.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, 2.42f, 0.8f, 0.7f, headlamp, 1.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, 2.42f, -0.8f, 0.7f, headlamp, 1.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, -2.42f, 0.8f, 0.7f, taillamp, 0.8f);
            pushVehicleLamp(out, pos, dirX, dirZ, -2.42f, -0.8f, 0.7f, taillamp, 0.8f);
        } else {
            pushOrientedBox(out, pos, dirX, dirZ, 1.35f, 0.62f, 0.25f, 0.9f, carColors[v.colorIndex % 7],
                            Material::plain, 0.0f);
            pushOrientedBox(out, pos, dirX, dirZ, 0.74f, 0.56f, 0.9f, 1.38f, {0.20f, 0.24f, 0.30f}, Material::glass,
                            0.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, 1.36f, 0.42f, 0.52f, headlamp, 1.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, 1.36f, -0.42f, 0.52f, headlamp, 1.0f);
            pushVehicleLamp(out, pos, dirX, dirZ, -1.36f, 0.42f, 0.52f, taillamp, 0.8f);
            pushVehicleLamp(out, pos, dirX, dirZ, -1.36f, -0.42f, 0.52f, taillamp, 0.8f);
        }
    }
}
