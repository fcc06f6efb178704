// Telemetry: play statistics queued and uploaded.
#pragma once

void telemetry_init(int launcher);
// The application-start event, kind "launcher" or "game".
void telemetry_app_start(const char* kind);
void telemetry_tick();
