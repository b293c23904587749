/*
 * Composes civic buildings and a small park from boxes, frusta and ready-made props, appending
 * everything to the caller's vertex list. Each builder anchors its parts at the given centre and
 * height, so box coordinates are offsets from there. The prop functions take world positions
 * instead, so the builders add the centre by hand or convert through p.at. Building entrances and
 * signs face +z. Details stand slightly proud of the surface behind them, because faces in the
 * same plane would flicker.
 */
#include "render/service_building_meshes.h"

#include "render/building_meshes.h"
#include "render/props.h"

namespace {

// The ranges are offsets from the anchor, like those of p.box. The callers pass cubes 0.28 on a
// side.
void signalLight(const AnchoredParts& p, float x0, float x1, float y0, float y1, float z0, float z1) {
    p.box(x0, x1, y0, y1, z0, z1, signalRedColor, Material::plain, 1.0f);
}

}  // namespace

void buildPoliceStation(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    p.box(-3.2f, 3.2f, 0.0f, 6.4f, -2.88f, 2.88f, {0.92f, 0.94f, 0.96f}, Material::wall, 0.85f);
    // This stripe ends at z 3.0 and crosses the entrance, whose front is at 3.08, so the door
    // hides the stripe where they overlap.
    p.box(-3.2f, 3.2f, 1.4f, 2.2f, 2.88f, 3.0f, {0.10f, 0.30f, 0.80f});
    p.box(-2.24f, 2.24f, 4.4f, 5.4f, 2.88f, 3.03f, {0.10f, 0.18f, 0.40f}, Material::plain, 0.5f);
    p.box(-0.9f, 0.9f, 0.0f, 2.6f, 2.88f, 3.08f, {0.30f, 0.36f, 0.44f}, Material::glass, 0.7f);
    p.box(-1.5f, 1.5f, 2.9f, 3.2f, 2.88f, 3.78f, {0.20f, 0.22f, 0.26f});
    // The slab overhangs the walls by 0.1 on every side. Its top at 6.9 is the height on which the
    // two beacons and the mast stand, so a change here must move them too.
    p.box(-3.3f, 3.3f, 6.4f, 6.9f, -2.98f, 2.98f, {0.40f, 0.42f, 0.46f}, Material::roof);
    p.box(-0.9f, -0.1f, 6.9f, 7.3f, -0.4f, 0.2f, {1.0f, 0.15f, 0.12f}, Material::plain, 1.0f);
    p.box(0.1f, 0.9f, 6.9f, 7.3f, -0.4f, 0.2f, {0.15f, 0.35f, 1.0f}, Material::plain, 1.0f);
    p.box(2.16f, 2.32f, 6.9f, 12.0f, -2.096f, -1.936f, metalGrayColor);
    // The flag hangs from the mast's top at 12.0, starting at its +x edge and 0.12 in front of it,
    // clear of the mast's faces.
    const Vec3 flag = p.at(2.32f, 12.0f, -1.816f);
    addFlag(out, flag.x, flag.y, flag.z);
}

void buildFireStation(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    p.box(-3.2f, 3.2f, 0.0f, 7.0f, -2.88f, 2.88f, {0.78f, 0.18f, 0.14f}, Material::wall, 0.8f);
    p.box(-3.3f, 3.3f, 7.0f, 7.5f, -2.98f, 2.98f, {0.36f, 0.36f, 0.38f}, Material::roof);
    p.box(-2.56f, 2.56f, 4.4f, 5.2f, 2.88f, 3.03f, offWhiteColor, Material::plain, 0.5f);
    for (int32_t i = 0; i < 2; ++i) {
        // The bays start at -2.56 and 0.48, each 2.24 wide. With their 0.15 posts they end at
        // -0.17 and begin at 0.33, which leaves a 0.5 strip of wall between the frames.
        const float x0 = -2.56f + 3.04f * static_cast<float>(i);
        p.box(x0, x0 + 2.24f, 0.0f, 3.8f, 2.88f, 2.98f, {0.14f, 0.14f, 0.16f});
        p.box(x0 - 0.15f, x0, 0.0f, 4.0f, 2.88f, 3.02f, offWhiteColor);
        p.box(x0 + 2.24f, x0 + 2.39f, 0.0f, 4.0f, 2.88f, 3.02f, offWhiteColor);
        // The lintel overlaps the tops of both posts in the same plane; the shared colour keeps
        // the overlap from showing.
        p.box(x0 - 0.15f, x0 + 2.39f, 3.8f, 4.0f, 2.88f, 3.02f, offWhiteColor);
    }
    // The tower starts at the ground and runs up through the main body, showing above the roof
    // slab's top at 7.5.
    p.box(1.76f, 3.04f, 0.0f, 13.0f, -1.584f, -0.432f, {0.72f, 0.16f, 0.12f});
    // Top radius 0 turns the frustum into a cone, centred on the tower. Its tip is at 13.0 + 2.6 =
    // 15.6, and the lamp's height follows from that.
    addFrustum(out, p.at(2.4f, 13.0f, -1.008f), 0.45f, 2.6f, 0.0f, 8, {0.25f, 0.10f, 0.08f}, Material::roof, 0.0f);
    signalLight(p, 2.26f, 2.54f, 15.7f, 15.98f, -1.148f, -0.868f);
    signalLight(p, -2.06f, -1.78f, 7.5f, 7.78f, 1.588f, 1.868f);
}

void buildHospital(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 red{0.86f, 0.12f, 0.14f};
    p.box(-3.36f, 3.36f, 0.0f, 12.0f, -3.2f, 3.2f, {0.95f, 0.95f, 0.97f}, Material::wall, 0.85f);
    p.box(-3.46f, 3.46f, 12.0f, 12.6f, -3.3f, 3.3f, {0.70f, 0.72f, 0.75f}, Material::roof);
    // Equal radii make a flat disc whose top is at 12.6 + 0.25 = 12.85, exactly where the three
    // bars of the H begin. The H is centred on the disc at z -0.9.
    addFrustum(out, p.at(0.0f, 12.6f, -0.9f), 1.8f, 0.25f, 1.8f, 16, {0.22f, 0.26f, 0.30f}, Material::roof, 0.0f);
    p.box(-0.8f, -0.6f, 12.85f, 12.89f, -1.5f, -0.3f, offWhiteColor);
    p.box(0.6f, 0.8f, 12.85f, 12.89f, -1.5f, -0.3f, offWhiteColor);
    p.box(-0.8f, 0.8f, 12.85f, 12.89f, -1.0f, -0.8f, offWhiteColor);
    // Two boxes, 2.6 by 1 and 1 by 2.6, cross at height 8.0 to form the red cross. They share
    // depth, colour and emissive, so their overlap looks the same whichever is drawn on top.
    p.box(-1.3f, 1.3f, 7.5f, 8.5f, 3.2f, 3.45f, red, Material::plain, 0.6f);
    p.box(-0.5f, 0.5f, 6.7f, 9.3f, 3.2f, 3.45f, red, Material::plain, 0.6f);
    p.box(-1.2f, 1.2f, 0.0f, 3.0f, 3.2f, 3.35f, {0.55f, 0.70f, 0.80f}, Material::glass, 0.8f);
    p.box(-1.8f, 1.8f, 3.4f, 3.9f, 3.2f, 3.9f, red);
    p.box(-1.7f, -1.5f, 0.0f, 3.4f, 3.8f, 3.9f, offWhiteColor);
    p.box(1.5f, 1.7f, 0.0f, 3.4f, 3.8f, 3.9f, offWhiteColor);
    addRooftopUnit(out, cx - 2.016f, base + 12.6f, cz + 1.6f, 2.0f, 1.2f, 1.4f);
    // This block rises from the roof slab to 15.0 and carries the signal light, which is centred
    // on it.
    p.box(2.0f, 2.9f, 12.6f, 15.0f, -2.6f, -1.4f, offWhiteColor);
    signalLight(p, 2.31f, 2.59f, 15.0f, 15.28f, -2.14f, -1.86f);
}

void buildSchool(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 hands{0.10f, 0.10f, 0.12f};
    addFlatRect(out, cx - 4.0f, cx + 4.0f, cz - 4.0f, cz + 4.0f, base + 0.72f, {0.40f, 0.64f, 0.32f},
                Material::terrain);
    // Lies 0.04 above the lawn so that it wins the depth test over it. It is the ground behind the
    // school on which the swing frame stands.
    addFlatRect(out, cx - 3.6f, cx + 3.6f, cz - 3.9f, cz - 3.0f, base + 0.76f, {0.86f, 0.78f, 0.58f},
                Material::terrain);
    p.box(-3.2f, 3.2f, 0.0f, 8.0f, -2.72f, 2.72f, {0.90f, 0.76f, 0.46f}, Material::wall, 0.8f);
    p.box(-3.3f, 3.3f, 8.0f, 8.5f, -2.82f, 2.82f, {0.42f, 0.30f, 0.24f}, Material::roof);
    // The tower's front at 2.584 is behind the main wall at 2.72, so it comes into view only above
    // the roof. The cone and clock below take their centre, x -1.92, from it.
    p.box(-2.72f, -1.12f, 0.0f, 16.0f, 1.224f, 2.584f, {0.92f, 0.80f, 0.52f}, Material::wall, 0.8f);
    addFrustum(out, p.at(-1.92f, 16.0f, 1.904f), 1.0f, 4.0f, 0.0f, 8, {0.48f, 0.20f, 0.16f}, Material::roof, 0.0f);
    // The clock face sits 0.02 in front of the tower wall. Its centre is (-1.92, 12.6), from which
    // one hand reaches up and the other toward +x; moving the face means moving both hands.
    p.frontQuad(-2.52f, -1.32f, 12.0f, 13.2f, 2.604f, {0.97f, 0.97f, 0.95f}, 0.5f);
    p.box(-1.96f, -1.88f, 12.6f, 13.1f, 2.604f, 2.644f, hands);
    p.box(-1.92f, -1.57f, 12.56f, 12.64f, 2.604f, 2.644f, hands);
    p.box(-0.7f, 0.7f, 0.0f, 2.6f, 2.72f, 2.87f, {0.30f, 0.36f, 0.44f}, Material::glass, 0.7f);
    p.box(1.52f, 1.68f, 0.0f, 9.0f, 2.94f, 3.10f, metalGrayColor);
    const Vec3 flag = p.at(1.68f, 9.0f, 3.22f);
    addFlag(out, flag.x, flag.y, flag.z);
    // The feet start at base + 0.6, below the lawn at 0.72, so no gap shows under the posts.
    addRailingX(out, cx + 0.64f, cx + 2.88f, base + 0.6f, cz + 3.02f, 1.2f, {0.45f, 0.45f, 0.45f});
    p.box(-2.6f, -2.5f, 0.6f, 2.8f, -3.45f, -3.35f, metalGrayColor);
    p.box(2.5f, 2.6f, 0.6f, 2.8f, -3.45f, -3.35f, metalGrayColor);
    p.box(-2.7f, 2.7f, 2.7f, 2.9f, -3.46f, -3.34f, metalGrayColor);
    // Each pass hangs one swing: a thin bar whose top at 2.8 is inside the crossbeam, and a seat
    // that meets its lower end at 1.6. For s = -1 the seat spans x -1.3 to -0.7.
    for (float s : {-1.0f, 1.0f}) {
        p.box(s - 0.03f, s + 0.03f, 1.6f, 2.8f, -3.43f, -3.37f, metalGrayColor);
        p.box(s - 0.3f, s + 0.3f, 1.5f, 1.6f, -3.55f, -3.25f, {0.25f, 0.30f, 0.55f});
    }
}

void buildPark(VertexList& out, float cx, float ground, float cz, float r) {
    const AnchoredParts p{out, cx, ground, cz};
    const float y = ground;
    const Vec3 kerb{0.76f, 0.75f, 0.71f};
    // The flat patches overlap, so each layer gets its own height: lawn 0.22, inner lawn 0.24,
    // path 0.25, flower beds 0.26, pond 0.27. Equal heights would flicker where two layers cross.
    addFlatRect(out, cx - 4.0f, cx + 4.0f, cz - 4.0f, cz + 4.0f, y + 0.22f, {0.36f, 0.62f, 0.30f}, Material::terrain);
    addFlatRect(out, cx - 3.5f, cx + 3.5f, cz - 3.5f, cz + 3.5f, y + 0.24f, {0.40f, 0.68f, 0.34f}, Material::terrain);
    addFlatRect(out, cx - 4.0f, cx + 4.0f, cz - 0.4f, cz + 0.4f, y + 0.25f, {0.72f, 0.70f, 0.66f}, Material::terrain);
    addFlatRect(out, cx - 1.6f, cx + 1.8f, cz - 0.9f, cz + 1.2f, y + 0.27f, {0.20f, 0.44f, 0.58f}, Material::terrain);
    // Four boxes 0.2 wide frame the pond's rectangle from outside. Their tops at 0.4 rise above
    // the water at 0.27, so the pond looks sunken.
    p.box(-1.8f, 2.0f, 0.22f, 0.4f, -1.1f, -0.9f, kerb);
    p.box(-1.8f, 2.0f, 0.22f, 0.4f, 1.2f, 1.4f, kerb);
    p.box(-1.8f, -1.6f, 0.22f, 0.4f, -1.1f, 1.4f, kerb);
    p.box(1.8f, 2.0f, 0.22f, 0.4f, -1.1f, 1.4f, kerb);
    addFrustum(out, p.at(0.1f, 0.27f, 0.15f), 0.45f, 0.18f, 0.35f, 12, kerb, Material::plain, 0.0f);
    // The jet starts at 0.42, a little below the basin's top at 0.45, so no gap shows between
    // them. Both stand at the pond's centre (0.1, 0.15).
    addFrustum(out, p.at(0.1f, 0.42f, 0.15f), 0.12f, 0.9f, 0.05f, 8, kerb, Material::plain, 0.0f);
    addFlatRect(out, cx - 3.4f, cx - 2.0f, cz + 1.2f, cz + 2.6f, y + 0.26f, {0.85f, 0.30f, 0.38f}, Material::terrain);
    addFlatRect(out, cx + 2.2f, cx + 3.6f, cz - 0.6f, cz + 0.8f, y + 0.26f, {0.92f, 0.78f, 0.25f}, Material::terrain);
    addBench(out, cx + 0.9f, y + 0.22f, cz - 2.7f);
    addStreetLamp(out, cx - 3.4f, y + 0.22f, cz - 3.4f);
    addStreetLamp(out, cx + 3.4f, y + 0.22f, cz + 3.4f);

    // Each tree uses its own channels: 30 and up for x, 40 for z, 50 for size and 60 for crown
    // shape. Five trees fit within a block of ten, so channels do not collide.
    auto u = [cx, cz](uint32_t c) { return positionHash(cx, cz, c); };
    auto clampSide = [](float v) { return v < -2.6f ? -2.6f : (v > 2.6f ? 2.6f : v); };
    for (uint32_t i = 0; i < 5; ++i) {
        // A hash of 0.75 gives dx = 0.25 * 6.4 = 1.6. If dz is 0, that lies in the central area,
        // and since dx is at least 0.1 the tree moves to x = 2.6 and keeps its dz.
        float dx = (u(30 + i) - 0.5f) * 6.4f;
        float dz = (u(40 + i) - 0.5f) * 6.4f;
        // Off the pond and the path: a tree in the central area moves to the side line.
        if (dx > -2.4f && dx < 2.6f && dz > -1.6f && dz < 2.0f) {
            dx = dx >= 0.1f ? 2.6f : -2.6f;
        } else {
            dx = clampSide(dx);
            dz = clampSide(dz);
        }
        // One scale drives trunk and crown together, so proportions hold. With a hash of 0.5 and r
        // = 0.4 it is 0.15 + 0.2 + 0.8 = 1.15, giving a trunk 1.84 high.
        const float s = u(50 + i) * 0.3f + r * 0.5f + 0.8f;
        p.box(dx - 0.2f, dx + 0.2f, 0.22f, 0.22f + 1.6f * s, dz - 0.2f, dz + 0.2f, {0.35f, 0.24f, 0.16f});
        const Vec3 crown{0.16f + 0.05f * static_cast<float>(i), 0.40f, 0.18f};
        // Hashes from 0.45 up give a blunt crown resting on the trunk's top; lower ones give a
        // pointed cone that starts 0.2 * s below it, with the trunk reaching inside.
        if (u(60 + i) >= 0.45f) {
            addFrustum(out, p.at(dx, 0.22f + 1.6f * s, dz), 1.5f * s, 2.8f * s, 0.4f * s, 10, crown, Material::terrain,
                       0.0f);
        } else {
            addFrustum(out, p.at(dx, 0.22f + 1.4f * s, dz), 1.5f * s, 4.2f * s, 0.0f, 8, crown, Material::terrain,
                       0.0f);
        }
    }
}

void buildBusDepot(VertexList& out, float cx, float base, float cz) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 yellow{0.96f, 0.74f, 0.18f};
    const Vec3 dark{0.15f, 0.20f, 0.26f};
    // The body is shifted toward -z, which leaves space in front of the doors for the yellow
    // vehicle.
    p.box(-3.36f, 3.36f, 0.0f, 7.0f, -2.304f, 1.728f, {0.82f, 0.84f, 0.80f}, Material::wall, 0.6f);
    p.box(-3.46f, 3.46f, 7.0f, 7.5f, -2.592f, 2.016f, {0.45f, 0.47f, 0.50f}, Material::roof);
    addRooftopUnit(out, cx + 1.68f, base + 7.5f, cz - 1.152f, 1.8f, 1.1f, 1.3f);
    // Three doors 1.344 wide, centred 1.848 apart, leave about 0.5 of wall between them. The slats
    // at 1.1, 2.2 and 3.3 stand 0.04 proud of the door.
    for (float d : {-1.848f, 0.0f, 1.848f}) {
        p.box(d - 0.672f, d + 0.672f, 0.0f, 4.2f, 1.728f, 1.828f, {0.16f, 0.18f, 0.20f});
        for (int32_t k = 1; k <= 3; ++k) {
            const float sy = 1.1f * static_cast<float>(k);
            p.box(d - 0.672f, d + 0.672f, sy, sy + 0.08f, 1.828f, 1.868f, {0.30f, 0.32f, 0.35f});
        }
    }
    p.box(-2.856f, 2.856f, 4.6f, 5.4f, 1.728f, 1.878f, yellow, Material::plain, 0.5f);
    // The vehicle's body starts at z 1.978, clear of the slats that end at 1.868. The dark strips
    // on its +z side and +x end stand 0.05 proud, so they have to move with it.
    p.box(-2.8f, 2.8f, 0.6f, 3.6f, 1.978f, 3.578f, yellow);
    p.box(-2.6f, 2.6f, 1.8f, 2.9f, 3.578f, 3.628f, dark);
    p.box(2.8f, 2.85f, 1.5f, 3.2f, 2.178f, 3.378f, dark);
    p.box(-1.4f, 1.4f, 3.6f, 3.8f, 2.478f, 2.778f, yellow, Material::plain, 0.6f);
    p.box(-3.5f, -3.4f, 0.6f, 3.2f, 3.4f, 3.5f, metalGrayColor);
    // The sign begins where the post ends, at 3.2, and both are centred on x -3.45.
    p.box(-3.7f, -3.2f, 3.2f, 3.8f, 3.45f, 3.52f, yellow, Material::plain, 0.4f);
}
