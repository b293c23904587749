// The orbit camera the game looks at the city through.
#pragma once

struct Camera {
    float targetX = 0;  // world x and z of the point looked at; its height is the terrain's
    float targetZ = 0;
    float yaw = 0.8f;  // the eye lies at direction (sin yaw, cos yaw) from the target
    float pitch = 0.95f;  // radians above the horizontal
    float distance = 190;
};

// The camera App::init starts the game with: the map centre at the default angles. A camera
// with a value that is not finite is replaced by it.
Camera startCamera();
bool cameraIsFinite(const Camera& camera);
