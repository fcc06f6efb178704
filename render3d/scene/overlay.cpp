#include "render3d/scene/overlay.h"

// No overlay in the build yet: it cannot be built and stays not ready.
int overlay_ready = 0;

int overlay_init(const char*) { return 0; }
