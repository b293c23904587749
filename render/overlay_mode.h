// The map overlays: what the terrain and the roads are coloured for (SceneMeshes::overlayMode,
// mirroring the App's `overlay`), in the order the game's overlay button cycles through them.
#pragma once

#include <cstdint>

enum class OverlayMode : uint8_t {
    normal = 0,
    traffic = 1,
    power = 2,
    water = 3,
    pollution = 4,
    happy = 5,  // shows the land value
};
constexpr int32_t kOverlayModeCount = 6;
