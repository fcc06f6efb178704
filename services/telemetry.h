// Telemetry: play statistics queued and uploaded.
#pragma once

struct Val;

void telemetry_init(int launcher);
// The application-start event, kind "launcher" or "game".
void telemetry_app_start(const char* kind);
void telemetry_tick();
// Queues "video_settings" when telemetry is on and the video settings changed since the last one.
void telemetry_video_settings();
// Queues one analytics event with a properties object.
void telemetry_event(const char* name, const Val& props);
// Adds arc, chapter, day, money, rep, party_rep, role, difficulty and hiker.
void telemetry_common_props(Val& props);
// Adds food, water, warmth and energy.
void telemetry_needs_props(Val& props);
// The quit event with where it came from ("menu", "pause_menu").
void telemetry_app_quit(const char* from);
void telemetry_hiker_customized();
// "photo_taken" with the species of the frame, their count, the grade, the legend flag and the total.
void telemetry_photo_taken(int mask, int legends, int grade);
