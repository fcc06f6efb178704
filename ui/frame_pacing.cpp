#include "ui/frame_pacing.h"

// No scene targets to resize and no cap set yet.
void dynres_tick() {}
float frame_cap_wait() { return 0.0f; }
