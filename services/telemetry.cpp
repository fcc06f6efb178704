#include "services/telemetry.h"

// Telemetry is not in the build: nothing is queued or sent.
void telemetry_init(int) {}
void telemetry_app_start(const char*) {}
void telemetry_tick() {}
void telemetry_video_settings() {}
