// Telemetry: play statistics queued and uploaded.
#pragma once

void telemetry_init(int launcher);
// The application-start event, kind "launcher" or "game".
void telemetry_app_start(const char* kind);
void telemetry_tick();
// Queues "video_settings" when telemetry is on and the video settings changed since the last one.
void telemetry_video_settings();
