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
// A track read: the species, the track kind, the age word and the legend flag.
void telemetry_track_read(int species, int track_kind, const char* age, int legend);
