// The hiker's cameras.
#pragma once

// Moves the renderer's camera after the hiker for a step of dt seconds (1 s snaps it to its goal).
int camera_orbit_update(float dt);
