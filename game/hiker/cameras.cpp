#include "game/hiker/cameras.h"

// The follow cameras come with the hiker's model; until then the camera stays where start-up put it.
int camera_orbit_update(float) { return 0; }
