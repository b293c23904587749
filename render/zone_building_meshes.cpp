/*
 * Assembles the vertices of the zone buildings from hard-coded part lists, one function per kind.
 * Each function wraps the anchor in AnchoredParts, so boxes and at() points use offsets from it,
 * while the free helpers such as addFlatRect take world coordinates and need cx, base and cz added
 * by hand. Variety comes from r and, for house roofs and shop awnings, from a hash of the anchor
 * position, so the same arguments pick the same colours. Higher levels change heights or add
 * parts. Part heights are absolute offsets that meet each other, so changing one usually means
 * changing those stacked on it.
 */
#include "render/zone_building_meshes.h"

#include <cmath>

#include "render/building_meshes.h"
#include "render/props.h"

namespace {

const Vec3 kWhite{1.0f, 1.0f, 1.0f};

int32_t paletteIndex(float scale, float u, int32_t entries) {
    const int32_t i = static_cast<int32_t>(std::floor(scale * u)) % entries;
    return i < 0 ? i + entries : i;
}

// The house roof colour follows the anchor's world position, not the cell hash.
const Vec3& houseRoofColor(float cx, float cz) {
    return roofColors[paletteIndex(2.999f, positionHash(7.0f * cx, 7.0f * cz, 3u), 3)];
}

// Hashes the unscaled position with 9 where the roof colour uses seven times the position and 3,
// so the two picks do not share a hash input.
const Vec3& shopAwningColor(float cx, float cz) {
    return awningColors[paletteIndex(3.999f, positionHash(cx, cz, 9u), 4)];
}

}  // namespace

// The main block stops at 0.85 hx on the +x side, and the low annex fills the strip from there to
// just past hx. The front door and its porch sit on the +z wall.
void buildHouse(VertexList& out, float cx, float base, float cz, float hx, float hz, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3& w = wallColorFor(r);
    const Vec3& roof = houseRoofColor(cx, cz);
    const float e = 0.6f + 0.3f * r;
    addGabledBlock(out, p.at(-hx, 0.0f, -hz), p.at(0.85f * hx, 4.8f, hz), 2.8f, w, roof, e);
    const float chimneyX = 0.35f * hx, chimneyZ = -0.4f * hz;
    p.box(chimneyX - 0.35f, chimneyX + 0.35f, 5.3f, 7.88f, chimneyZ - 0.35f, chimneyZ + 0.35f,
          mixColor(w, {0.55f, 0.30f, 0.24f}, 0.6f));
    // The cap starts at 7.88, where the shaft ends, so the two heights must move together.
    p.box(chimneyX - 0.45f, chimneyX + 0.45f, 7.88f, 8.08f, chimneyZ - 0.45f, chimneyZ + 0.45f, {0.35f, 0.35f, 0.37f});
    p.box(0.85f * hx, hx + 0.2f, 0.0f, 3.0f, -0.6f * hz, 0.2f * hz, mixColor(w, kWhite, 0.2f), Material::wall, e / 2.0f);
    p.box(0.85f * hx - 0.1f, hx + 0.3f, 3.0f, 3.3f, -0.7f * hz, 0.3f * hz, roof, Material::roof);
    // Lies on the annex's +z face, inset 0.15 from both of its sides. The box keeps a positive
    // width only while hx is above about 0.67.
    p.box(0.85f * hx + 0.15f, hx + 0.05f, 0.15f, 2.6f, 0.2f * hz, 0.2f * hz + 0.08f, {0.22f, 0.22f, 0.25f});
    const float doorX = 0.1f * hx;
    p.box(doorX - 0.45f, doorX + 0.45f, 0.0f, 2.3f, hz, hz + 0.12f, {0.30f, 0.20f, 0.14f});
    p.box(doorX - 0.9f, doorX + 0.9f, 2.5f, 2.7f, hz, hz + 0.75f, offWhiteColor);
    p.box(doorX - 0.85f, doorX - 0.71f, 0.0f, 2.5f, hz + 0.68f, hz + 0.75f, offWhiteColor);
    p.box(doorX + 0.71f, doorX + 0.85f, 0.0f, 2.5f, hz + 0.68f, hz + 0.75f, offWhiteColor);
    // The lawn is a fixed 8 x 8 square whatever hx and hz are. At 0.72 above the base it hides the
    // foot of the walls, which start at 0.
    addFlatRect(out, cx - 4.0f, cx + 4.0f, cz - 4.0f, cz + 4.0f, base + 0.72f, {0.42f, 0.66f, 0.32f},
                Material::terrain);
    // The drive runs from the annex front to z = 3.8. It lies 0.04 above the lawn, since two
    // surfaces at the same height would flicker against each other.
    addFlatRect(out, cx + 0.85f * hx, cx + hx + 0.2f, cz + 0.2f * hz, cz + 3.8f, base + 0.76f, {0.70f, 0.70f, 0.68f},
                Material::plain);
    // Starts at 0.6, below the lawn at 0.72, so no gap shows under it. Its position is fixed and
    // does not follow hx.
    p.box(-3.9f, -3.45f, 0.6f, 1.4f, -2.6f, 2.2f, {0.20f, 0.46f, 0.22f}, Material::terrain);
}

void buildApartmentBlock(VertexList& out, float cx, float base, float cz, float hx, float hz, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 body = mixColor(wallColorFor(r), {0.90f, 0.90f, 0.88f}, 0.4f);
    p.box(-hx, hx, 0.0f, 21.0f, -hz, hz, body, Material::wall, 0.75f + 0.2f * r);
    p.box(-hx - 0.1f, -hx + 0.35f, 0.0f, 21.0f, hz, hz + 0.25f, trimColor);
    p.box(hx - 0.35f, hx + 0.1f, 0.0f, 21.0f, hz, hz + 0.25f, trimColor);
    p.box(-hx - 0.4f, hx + 0.4f, 21.0f, 21.7f, -hz - 0.4f, hz + 0.4f, trimColor);
    p.box(-hx + 0.25f, hx - 0.25f, 21.7f, 21.85f, -hz + 0.25f, hz - 0.25f, {0.40f, 0.40f, 0.42f}, Material::roof);
    // The roof parts below stand on this world height. It must equal base plus the top of the roof
    // slab, 21.85, which the box calls repeat as a plain offset.
    const float roofY = base + 21.85f;
    addFenceRing(out, cx - hx + 0.25f, cx + hx - 0.25f, cz - hz + 0.25f, cz + hz - 0.25f, roofY, 0.7f, trimColor);
    addRooftopUnit(out, cx - 0.5f * hx, roofY, cz - 0.5f * hz, 1.8f, 1.0f, 1.3f);
    addRooftopUnit(out, cx + 0.1f * hx, roofY, cz - 0.5f * hz, 1.8f, 1.0f, 1.3f);
    addRoofTank(out, cx - 0.5f * hx, roofY, cz + 0.45f * hz, 1.0f, 2.0f);
    p.box(0.35f * hx, 0.95f * hx, 21.85f, 24.0f, 0.1f * hz, 0.75f * hz, {0.78f, 0.76f, 0.74f});
    const float mastX = 0.7f * hx, mastZ = -0.55f * hz;
    p.box(mastX - 0.08f, mastX + 0.08f, 21.85f, 26.85f, mastZ - 0.08f, mastZ + 0.08f, {0.80f, 0.82f, 0.86f});
    p.box(mastX - 0.14f, mastX + 0.14f, 26.85f, 27.13f, mastZ - 0.14f, mastZ + 0.14f, signalRedColor, Material::plain,
          1.0f);
    // Floors are 3.2 apart, so the balconies sit at 6.4, 9.6, 12.8, 16.0 and 19.2, above the
    // entrance canopy that ends at 3.3. The colour index runs 2, 0, 1, 2, 0.
    for (int32_t s = 2; s <= 6; ++s) {
        addBalcony(out, cx - 0.8f * hx, cx + 0.8f * hx, cz + hz, base + 3.2f * static_cast<float>(s), 1.1f,
                   balconyColors[s % 3]);
    }
    p.box(-0.45f * hx, 0.45f * hx, 0.0f, 3.0f, hz, hz + 0.08f, {0.40f, 0.48f, 0.55f}, Material::glass, 0.8f);
    p.box(-0.6f * hx, 0.6f * hx, 3.0f, 3.3f, hz, hz + 0.7f, {0.30f, 0.32f, 0.36f});
}

// Level 1 gets the low body; any other level gets the 13.0 one. The shop front stays below 5.7, so
// it fits both.
void buildShops(VertexList& out, float cx, float base, float cz, float hx, float hz, float r, int32_t level) {
    const AnchoredParts p{out, cx, base, cz};
    const float h = level == 1 ? 6.5f : 13.0f;
    const Vec3 body = mixColor(wallColorFor(r), {0.90f, 0.88f, 0.84f}, 0.5f);
    const Vec3& awning = shopAwningColor(cx, cz);
    p.box(-hx, hx, 0.0f, h, -hz, hz, body, Material::wall, 0.7f + 0.25f * r);
    p.box(-hx - 0.2f, hx + 0.2f, h, h + 0.4f, -hz - 0.2f, hz + 0.2f, trimColor);
    addRooftopUnit(out, cx - 0.4f * hx, base + h + 0.4f, cz - 0.3f * hz, 1.6f, 1.0f, 1.2f);
    p.box(-hx + 0.6f, hx - 0.6f, 0.8f, 3.8f, hz, hz + 0.15f, {0.55f, 0.70f, 0.80f}, Material::glass, 0.8f);
    for (int32_t i = 0; i < 4; ++i) {
        // Spaces four bars evenly from one edge of the window to the other. With hx = 3.6 they
        // stand at -3, -1, 1 and 3. They reach 0.05 further out than the glass, which keeps them
        // visible.
        const float m = (-hx + 0.6f) + static_cast<float>(i) * (2.0f * hx - 1.2f) / 3.0f;
        p.box(m - 0.07f, m + 0.07f, 0.8f, 3.8f, hz, hz + 0.2f, trimColor);
    }
    p.box(-hx - 0.2f, hx + 0.2f, 4.2f, 4.7f, hz, hz + 0.8f, awning);
    p.box(-0.8f * hx, 0.8f * hx, 4.8f, 5.7f, hz, hz + 0.2f, mixColor(awning, kWhite, 0.25f), Material::plain, 0.45f);
    if (level > 1) p.box(-hx, hx, 8.2f, 8.5f, hz, hz + 0.5f, trimColor);
    // True from level 3 up. The roof sign stands on the parapet top at h + 0.4.
    if (level > 1 && level != 2) {
        p.box(-0.6f * hx, 0.6f * hx, h + 0.4f, h + 2.6f, 0.1f, 1.3f, awning, Material::plain, 0.5f);
    }
}

// Level 1 is a single block on a lobby, level 2 a narrower tower on a podium, and any other value
// takes the tallest form.
void buildOfficeTower(VertexList& out, float cx, float base, float cz, float hx, float hz, int32_t level, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const Vec3 glass{0.42f + 0.1f * r, 0.56f + 0.06f * r, 0.68f};
    const float glassGlow = 0.85f + 0.15f * r;
    const Vec3 fin{0.78f, 0.80f, 0.84f};
    // Takes offsets like p.box and adds the anchor, because addFacadeFins works in world
    // coordinates.
    auto fins = [&](float x0, float x1, float z0, float z1, float y0, float y1, int32_t n) {
        addFacadeFins(out, cx + x0, cx + x1, cz + z0, cz + z1, base + y0, base + y1, n, fin);
    };
    auto light = [&](float x, float y, float z) {
        p.box(x - 0.14f, x + 0.14f, y, y + 0.28f, z - 0.14f, z + 0.14f, signalRedColor, Material::plain, 1.0f);
    };
    if (level == 1) {
        p.box(-hx, hx, 0.0f, 3.0f, -hz, hz, {0.78f, 0.80f, 0.82f}, Material::wall, 0.8f);
        p.box(-0.6f * hx, 0.6f * hx, 0.0f, 2.6f, hz, hz + 0.1f, {0.55f, 0.70f, 0.80f}, Material::glass, 0.8f);
        p.box(-0.8f * hx, 0.8f * hx, 2.9f, 3.2f, hz, hz + 0.7f, metalGrayColor);
        p.box(-hx, hx, 3.0f, 20.0f, -hz, hz, glass, Material::glass, glassGlow);
        fins(-hx, hx, -hz, hz, 3.0f, 20.0f, 3);
        p.box(-hx - 0.2f, hx + 0.2f, 20.0f, 20.6f, -hz - 0.2f, hz + 0.2f, metalGrayColor, Material::roof);
        addRooftopUnit(out, cx - 0.3f * hx, base + 20.6f, cz, 2.2f, 1.2f, 1.8f);
        // The lamps mark two opposite corners. The roof slab overhangs by 0.2 and a lamp reaches
        // only 0.14 past the corner, so it rests fully on the slab.
        light(-hx, 20.6f, -hz);
        light(hx, 20.6f, hz);
    } else if (level == 2) {
        const float tx = 0.66f * hx, tz = 0.66f * hz;
        p.box(-hx, hx, 0.0f, 14.0f, -hz, hz, glass, Material::glass, glassGlow);
        fins(-hx, hx, -hz, hz, 0.0f, 14.0f, 4);
        p.box(-tx, tx, 14.0f, 38.0f, -tz, tz, glass, Material::glass, glassGlow);
        fins(-tx, tx, -tz, tz, 14.0f, 38.0f, 3);
        p.box(-tx - 0.2f, tx + 0.2f, 38.0f, 38.6f, -tz - 0.2f, tz + 0.2f, metalGrayColor, Material::roof);
        p.box(-1.0f, 1.0f, 38.6f, 40.0f, -0.6f, 0.6f, {0.52f, 0.54f, 0.58f});
        light(-tx, 38.6f, -tz);
        light(tx, 38.6f, tz);
    } else {
        const float tx = 0.7f * hx, tz = 0.7f * hz;
        p.box(-hx, hx, 0.0f, 30.0f, -hz, hz, glass, Material::glass, glassGlow);
        fins(-hx, hx, -hz, hz, 0.0f, 30.0f, 4);
        p.box(-tx, tx, 30.0f, 62.0f, -tz, tz, glass, Material::glass, glassGlow);
        fins(-tx, tx, -tz, tz, 30.0f, 62.0f, 3);
        p.box(-tx, tx, 62.0f, 62.8f, -tz, tz, metalGrayColor, Material::roof);
        addFrustum(out, p.at(0.0f, 62.8f, 0.0f), 0.35f, 9.0f, 0.05f, 6, {0.70f, 0.72f, 0.76f}, Material::plain, 0.0f);
        // The mast starts at 62.8 and is 9.0 tall, so its tip is at 71.8.
        light(0.0f, 71.8f, 0.0f);
    }
}

void buildFactory(VertexList& out, float cx, float base, float cz, float hx, float hz, int32_t level, float r) {
    const AnchoredParts p{out, cx, base, cz};
    const float e = 0.35f + 0.3f * r;
    const float l = static_cast<float>(level);
    const Vec3 hallWall{0.70f, 0.66f, 0.60f}, hallRoof{0.40f, 0.42f, 0.45f};
    // The two halls overlap between -0.2 hx and 0.2 hx and share depth and height, so they read as
    // one building with two gables.
    addGabledBlock(out, p.at(-hx, 0.0f, -0.9f * hz), p.at(0.2f * hx, 6.0f, 0.1f * hz), 2.6f, hallWall, hallRoof, e);
    addGabledBlock(out, p.at(-0.2f * hx, 0.0f, -0.9f * hz), p.at(hx, 6.0f, 0.1f * hz), 2.6f, hallWall, hallRoof, e);
    p.box(-0.4f * hx, 0.4f * hx, 0.0f, 3.2f, 0.1f * hz, 0.4f * hz, {0.45f, 0.46f, 0.50f});
    p.box(-0.3f * hx, 0.3f * hx, 0.0f, 2.8f, 0.4f * hz, 0.4f * hz + 0.08f, {0.20f, 0.20f, 0.22f});
    addFlatRect(out, cx - 1.1f * hx, cx + 1.1f * hx, cz + 0.4f * hz, cz + 3.8f, base + 0.72f, {0.56f, 0.56f, 0.55f},
                Material::terrain);
    const float chimneyX = 0.6f * hx, chimneyZ = -0.5f * hz;
    addFrustum(out, p.at(chimneyX, 6.0f, chimneyZ), 0.7f, 16.0f + 2.0f * l, 0.55f, 8, {0.50f, 0.46f, 0.44f},
               Material::plain, 0.0f);
    // Chimney foot 6.0 plus height 16 + 2 l, giving 24, 26 and 28 for levels 1 to 3. Keep it in
    // step with the frustum above, or the lamp leaves the tip.
    const float top = 22.0f + 2.0f * l;
    p.box(chimneyX - 0.14f, chimneyX + 0.14f, top, top + 0.28f, chimneyZ - 0.14f, chimneyZ + 0.14f, signalRedColor,
          Material::plain, 1.0f);
    if (level > 1) {
        addFrustum(out, p.at(-0.6f * hx, 0.0f, 0.55f * hz), 1.7f, 13.0f, 1.7f, 12, {0.80f, 0.82f, 0.84f},
                   Material::plain, 0.0f);
        // The cone begins at the cylinder's top with the same radius and side count, so the rims
        // meet without gaps.
        addFrustum(out, p.at(-0.6f * hx, 13.0f, 0.55f * hz), 1.7f, 1.4f, 0.0f, 12, {0.55f, 0.56f, 0.58f},
                   Material::roof, 0.0f);
    }
    if (level > 1 && level != 2) {
        addFrustum(out, p.at(0.55f * hx, 0.0f, 0.8f * hz), 1.6f, 8.0f, 1.6f, 14, {0.78f, 0.80f, 0.84f},
                   Material::plain, 0.0f);
        addFrustum(out, p.at(0.55f * hx, 8.0f, 0.8f * hz), 1.6f, 1.0f, 0.0f, 14, {0.55f, 0.56f, 0.60f},
                   Material::roof, 0.0f);
        const float x2 = -0.85f * hx, z2 = -0.7f * hz;
        // From 4.0 up 28.0 puts the top at 32.0, where the lamp begins.
        addFrustum(out, p.at(x2, 4.0f, z2), 0.9f, 28.0f, 0.6f, 8, {0.46f, 0.44f, 0.42f}, Material::plain, 0.0f);
        p.box(x2 - 0.14f, x2 + 0.14f, 32.0f, 32.28f, z2 - 0.14f, z2 + 0.14f, signalRedColor, Material::plain, 1.0f);
        p.box(-0.6f * hx, 0.6f * hx, 9.0f, 9.4f, -0.2f * hz, 0.1f * hz, {0.50f, 0.50f, 0.52f});
        // The posts stand under two opposite corners of the platform and end at its underside,
        // 9.0.
        p.box(-0.6f * hx, -0.6f * hx + 0.3f, 0.0f, 9.0f, -0.2f * hz, -0.2f * hz + 0.3f, metalGrayColor);
        p.box(0.6f * hx - 0.3f, 0.6f * hx, 0.0f, 9.0f, 0.1f * hz - 0.3f, 0.1f * hz, metalGrayColor);
    }
}
