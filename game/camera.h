// The orbit camera the game looks at the city through.
#pragma once

struct Camera {
    float targetX = 0;  // world x and z of the point looked at; its height is the terrain's
    float targetZ = 0;
    float yaw = 0.8f;  // the eye lies at direction (sin yaw, cos yaw) from the target
    float pitch = 0.95f;  // radians above the horizontal
    float distance = 190;
};
