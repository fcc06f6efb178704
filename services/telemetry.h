// Telemetry: play statistics queued as event lines, kept in a queue file and uploaded in batches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/json.h"

struct Look;

struct TelemetryState {
    int initialised;
    int launcher;  // started as the launcher: chooses the queue file
    int on;        // the "telemetry" setting
    int notice;    // 1 while fewer than 3 notices were counted
    std::string session_id;
    std::string player_id;  // empty until known
    int64_t start_s, last_heartbeat_s, last_perf_s, last_save_s;
    double activity[10];
    uint32_t id_calls;

    std::vector<std::string> queue;  // oldest first
    int dirty;
    int request;    // HTTP handle, -1 none (0 when no slot was free)
    int in_flight;  // lines the pending request carries
    int failures;
    int64_t next_send_ms;
    int64_t clock_ms;
    int clock_started;
    uint64_t clock_start_us, second_mark_us;
    int frames_perf, frames_second, worst_second;

    std::string last_video;   // V text last sent or recorded
    std::string last_roster;  // roster text last sent
    int app_start_sent;
};
extern TelemetryState telemetry;
// Set by the self-test: telemetry counts as enabled and nothing is sent.
extern int telemetry_dry_run;

constexpr int TELEMETRY_BATCH = 200;
constexpr int TELEMETRY_SEND_AT = 50;
constexpr int TELEMETRY_KEEP = 5000;
constexpr int TELEMETRY_TRIM_ABOVE = 5200;
constexpr int TELEMETRY_MAX_FAILURES = 6;

// Identity, switches and files.
void telemetry_init(int launcher);
// Back to the state before telemetry_init (tests); closes a pending request.
void telemetry_reset();
int telemetry_enabled();
int telemetry_active();
std::string telemetry_host();
std::string telemetry_key();
int64_t telemetry_interval_ms();
std::string random_id(int n);
std::string telemetry_json_path();
std::string telemetry_queue_path();
void telemetry_machine_id_start();
// The machine id text as read: trimmed, then hashed when longer than 7 bytes, else a random id.
void telemetry_machine_id_take(const std::string& text);
void telemetry_player_id_set(const std::string& machine_text);
void telemetry_player_id_use(const std::string& id);
void telemetry_json_write(int notices);
void telemetry_notice_count();
void telemetry_queue_load();
void telemetry_queue_save();
void telemetry_queue_drop();
void telemetry_queue_drop_first(int n);
std::string utc_timestamp();
std::string utc_timestamp_of(int64_t seconds);

// Queue and upload.
void telemetry_event(const char* name, const Val& props);
std::string telemetry_batch_body(int n);
void telemetry_send();
void telemetry_backoff();
void telemetry_tick();
// The tick at a given clock reading (tests drive the clock).
void telemetry_tick_at(uint64_t now_us);
void telemetry_periodic(uint64_t now_us);

// The event catalogue.
void telemetry_app_start(const char* started_in);
void telemetry_app_quit(const char* how);
void telemetry_heartbeat();
void telemetry_performance(int64_t now_s);
void telemetry_video_settings();
void telemetry_party_roster();
void telemetry_hiker_customized();
void telemetry_trade_event(const char* name, int item_kind, int count, int price);
void telemetry_item_event(const char* name, int item_kind);
void telemetry_fish_caught(int fish_kind, int length_cm);
void telemetry_photo_taken(int subject_mask, int legend, int grade);
// A step of the current chapter met; the current chapter done.
void telemetry_chapter_step(int step);
void telemetry_chapter_completed(int chapter);
void telemetry_track_read(int species, int track_kind, const char* age_text, int legend);
// "quest_accepted" or "quest_completed" for quest 0..15.
void telemetry_quest_event(const char* name, int quest);
void telemetry_event_text(const char* name, const char* key, const std::string& text);
void telemetry_event_int(const char* name, const char* key, int number);
void telemetry_event_common(const char* name);
void telemetry_event_vitals(const char* name, Val props);

void telemetry_common_props(Val& props);
void telemetry_needs_props(Val& props);
void telemetry_video_props(Val& props);
const char* telemetry_role();
std::string look_text(const Look* look);
std::string telemetry_look_text();
// The age word of a track: "Fresh" up to half an hour, "Recent" up to 2.5 hours, else "Old".
const char* telemetry_track_age(float hours);
// A position in metres truncated, then cut toward zero to a multiple of 10.
int telemetry_tens(float metres);
const char* telemetry_activity_name(int i);
int telemetry_in_trip();
void telemetry_activity_time_add(float seconds);
