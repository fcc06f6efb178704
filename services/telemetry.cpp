#include "services/telemetry.h"

// Telemetry is not in the build: nothing is queued or sent.
void telemetry_init(int) {}
void telemetry_app_start(const char*) {}
void telemetry_tick() {}
void telemetry_video_settings() {}

// Nothing is queued yet.
void telemetry_event(const char*, const Val&) {}
void telemetry_common_props(Val&) {}
void telemetry_needs_props(Val&) {}

void telemetry_app_quit(const char*) {}
void telemetry_hiker_customized() {}
void telemetry_photo_taken(int, int, int) {}
