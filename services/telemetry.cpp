#include "services/telemetry.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "game/hiker/game_input.h"
#include "party/net_role.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/r3d.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/hash.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/version.h"
#include "ui/frame_pacing.h"
#include "ui/lang.h"
#include "ui/settings.h"

// Build settings (CMake cache values); the key only ever goes into batch bodies.
#ifndef TV_TELEMETRY_BASE
#define TV_TELEMETRY_BASE ""
#endif
#ifndef TV_TELEMETRY_KEY
#define TV_TELEMETRY_KEY ""
#endif
#ifndef TV_PLAYER_ID_PREFIX
#define TV_PLAYER_ID_PREFIX ""
#endif

TelemetryState telemetry = {};
int telemetry_dry_run = 0;

static const char* const kPlaceholder = "@@TM_PLAYER@@";

void telemetry_reset() {
    if (telemetry.request > 0) http_close(telemetry.request);
    telemetry = TelemetryState{};
    telemetry.request = -1;
    telemetry.worst_second = 100000;
}

// ---- switches -------------------------------------------------------------------------------

std::string telemetry_key() {
    if (dev_switch_set("R3D_TELEMETRY_KEY")) return dev_switch_value("R3D_TELEMETRY_KEY");
    return TV_TELEMETRY_KEY;
}

std::string telemetry_host() {
    if (dev_switch_set("R3D_TELEMETRY_HOST")) return dev_switch_value("R3D_TELEMETRY_HOST");
    return TV_TELEMETRY_BASE;
}

int64_t telemetry_interval_ms() {
    if (dev_switch_set("R3D_TELEMETRY_EVERY")) return decimal_int(dev_switch_value("R3D_TELEMETRY_EVERY"));
    return 30000;
}

int telemetry_enabled() {
    if (telemetry_dry_run) return 1;
    if (telemetry_key().empty()) return 0;
    if (!dev_switch_set("R3D_TELEMETRY_HOST") && dev_switch_set("R3D_PLAYTEST") &&
        decimal_int(dev_switch_value("R3D_PLAYTEST")) > 0)
        return 0;
    return 1;
}

int telemetry_active() { return telemetry.initialised && telemetry.on && telemetry_enabled(); }

// ---- identity -------------------------------------------------------------------------------

std::string random_id(int n) {
    if (n < 1) n = 1;
    if (n > 32) n = 32;
    telemetry.id_calls += 1;
    std::string text = random_hex(n) + "|" + std::to_string(clock_us()) + "|" + std::to_string((long long)time(nullptr)) +
                       "|" + std::to_string((long long)getpid()) + "|" + std::to_string(telemetry.id_calls);
    return sha256_hex(text).substr(0, (size_t)(2 * n));
}

std::string telemetry_json_path() { return user_data_dir() + "/telemetry.json"; }

std::string telemetry_queue_path() {
    return user_data_dir() + (telemetry.launcher ? "/telemetry-queue-launcher.txt" : "/telemetry-queue.txt");
}

void telemetry_json_write(int notices) {
    Val o = json_object();
    json_object_set(o, "id", json_str(telemetry.player_id));
    json_object_set(o, "notices", json_int(notices));
    file_write_atomic(telemetry_json_path(), json_write(o));
}

void telemetry_player_id_use(const std::string& id) {
    telemetry.player_id = id;
    telemetry_json_write(0);
    printf("telemetry: player %s\n", id.c_str());
}

void telemetry_player_id_set(const std::string& machine_text) {
    std::string t = machine_text;
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    uint8_t d[32];
    std::string in = std::string(TV_PLAYER_ID_PREFIX) + t;
    sha256(in.data(), in.size(), d);
    telemetry_player_id_use("m-" + hex_encode(d, 16));
}

void telemetry_machine_id_take(const std::string& text) {
    size_t a = 0, b = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    std::string t = text.substr(a, b - a);
    if (t.size() > 7)
        telemetry_player_id_set(t);
    else
        telemetry_player_id_use("r-" + random_id(16));
}

// The system's machine id is read at once: there is no child process to wait for.
void telemetry_machine_id_start() {
    std::string text;
    if (!file_read_all("/etc/machine-id", &text) || text.empty()) {
        text.clear();
        file_read_all("/var/lib/dbus/machine-id", &text);
    }
    telemetry_machine_id_take(text);
}

void telemetry_notice_count() {
    Val j = json_parse(file_read_text(telemetry_json_path()));
    int n = json_tag(j) == JSON_OBJ ? json_get_int(j, "notices", 0) + 1 : 1;
    if (!telemetry.player_id.empty()) telemetry_json_write(n);
}

void telemetry_init(int launcher) {
    if (telemetry.initialised) return;
    telemetry_reset();
    telemetry.initialised = 1;
    telemetry.launcher = launcher;
    telemetry.on = settings_telemetry_flag();
    telemetry.session_id = random_id(16);
    int64_t now = (int64_t)time(nullptr);
    telemetry.start_s = telemetry.last_heartbeat_s = telemetry.last_perf_s = telemetry.last_save_s = now;
    telemetry.notice = 1;
    std::string text;
    if (file_read_all(telemetry_json_path(), &text)) {
        Val j = json_parse(text);
        if (json_tag(j) == JSON_OBJ) {
            if (json_object_has(j, "id")) {
                const Val& id = json_object_get(j, "id");
                telemetry.player_id = json_tag(id) == JSON_STR ? json_as_text(id) : std::string();
            }
            telemetry.notice = json_get_int(j, "notices", 0) < 3 ? 1 : 0;
        }
    }
    if (telemetry.player_id.empty()) telemetry_machine_id_start();
    if (telemetry.on)
        telemetry_queue_load();
    else
        telemetry_queue_drop();
}

// ---- queue file -----------------------------------------------------------------------------

static void queue_trim() {
    if ((int)telemetry.queue.size() <= TELEMETRY_KEEP) return;
    telemetry.queue.erase(telemetry.queue.begin(), telemetry.queue.end() - TELEMETRY_KEEP);
}

void telemetry_queue_load() {
    telemetry.queue.clear();
    std::string text;
    if (!file_read_all(telemetry_queue_path(), &text)) return;
    size_t a = 0;
    while (a <= text.size()) {
        size_t e = text.find('\n', a);
        if (e == std::string::npos) e = text.size();
        if (e - a > 2) telemetry.queue.push_back(text.substr(a, e - a));
        a = e + 1;
    }
    if ((int)telemetry.queue.size() > TELEMETRY_KEEP) {
        queue_trim();
        telemetry.dirty = 1;
    }
}

void telemetry_queue_save() {
    if (!telemetry.dirty) return;
    telemetry.dirty = 0;
    if (telemetry.queue.empty()) {
        if (file_exists(telemetry_queue_path())) file_delete(telemetry_queue_path());
        return;
    }
    std::string out;
    size_t n = 0;
    for (auto& l : telemetry.queue) n += l.size() + 1;
    out.reserve(n);
    for (auto& l : telemetry.queue) {
        out += l;
        out += '\n';
    }
    file_write_atomic(telemetry_queue_path(), out);
}

void telemetry_queue_drop() {
    if (telemetry.request > 0) http_close(telemetry.request);
    telemetry.request = -1;
    telemetry.in_flight = 0;
    telemetry.queue.clear();
    telemetry.dirty = 0;
    if (file_exists(telemetry_queue_path())) file_delete(telemetry_queue_path());
}

void telemetry_queue_drop_first(int n) {
    if (n <= 0) return;
    if (n > (int)telemetry.queue.size()) n = (int)telemetry.queue.size();
    telemetry.queue.erase(telemetry.queue.begin(), telemetry.queue.begin() + n);
    telemetry.dirty = 1;
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
std::string utc_timestamp_of(int64_t s) {
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    int64_t rem = s - days * 86400;
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) y += 1;
    char buf[96];
    snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)y, (long long)m, (long long)d,
             (long long)(rem / 3600), (long long)(rem / 60 % 60), (long long)(rem % 60));
    return buf;
}

std::string utc_timestamp() { return utc_timestamp_of((int64_t)time(nullptr)); }

// ---- queue and upload -----------------------------------------------------------------------

void telemetry_event(const char* name, const Val& props) {
    if (!telemetry_active()) return;
    Val p = json_tag(props) == JSON_OBJ ? props : json_object();
    int dev = dev_mode_active() && party_mode == 0;
    json_object_set(p, "$session_id", json_str(telemetry.session_id));
    json_object_set(p, "game_version", json_str(game_version));
    json_object_set(p, "platform", json_str("linux"));
    json_object_set(p, "$lib", json_str("tavrin-lake"));
    json_object_set(p, "language", json_str(lang_code));
    json_object_set(p, "session_s", json_int((int32_t)((int64_t)time(nullptr) - telemetry.start_s)));
    if (dev) json_object_set(p, "dev", json_int(1));
    Val e = json_object();
    json_object_set(e, "event", json_str(name));
    json_object_set(e, "distinct_id", json_str(kPlaceholder));
    json_object_set(e, "properties", std::move(p));
    json_object_set(e, "timestamp", json_str(utc_timestamp()));
    telemetry.queue.push_back(json_write(e));
    telemetry.dirty = 1;
    if ((int)telemetry.queue.size() > TELEMETRY_TRIM_ABOVE) queue_trim();
}

std::string telemetry_batch_body(int n) {
    if (n > (int)telemetry.queue.size()) n = (int)telemetry.queue.size();
    Val k = json_object();
    json_object_set(k, "api_key", json_str(telemetry_key()));
    std::string head = json_write(k);
    head.pop_back();
    size_t total = head.size() + 16;
    for (int i = 0; i < n; ++i) total += telemetry.queue[(size_t)i].size() + 1;
    std::string body;
    body.reserve(total);
    body += head;
    body += ",\"batch\":[";
    for (int i = 0; i < n; ++i) {
        if (i) body += ',';
        body += telemetry.queue[(size_t)i];
    }
    body += "]}";
    // The placeholder is replaced in one pass; the id never contains it.
    const size_t pl = strlen(kPlaceholder);
    std::string out;
    out.reserve(body.size() + (size_t)n * 24);
    size_t a = 0;
    for (;;) {
        size_t f = body.find(kPlaceholder, a);
        if (f == std::string::npos) break;
        out.append(body, a, f - a);
        out += telemetry.player_id;
        a = f + pl;
    }
    out.append(body, a, std::string::npos);
    return out;
}

void telemetry_send() {
    if (telemetry_dry_run || telemetry.request >= 0 || telemetry.player_id.empty() || telemetry.queue.empty()) return;
    std::string host = telemetry_host();
    // Without an analytics base nothing leaves the machine; the lines stay queued, and the file is
    // left to the saves every five seconds and at the end.
    if (host.empty()) return;
    telemetry_queue_save();
    int n = (int)telemetry.queue.size() < TELEMETRY_BATCH ? (int)telemetry.queue.size() : TELEMETRY_BATCH;
    int h = http_open("POST", host + "/batch/");
    telemetry.request = h;
    if (h > 0) {
        http_header_add(h, "Content-Type", "application/json");
        std::string body = telemetry_batch_body(n);
        http_body_set(h, body.data(), (int32_t)body.size());
        http_start(h);
    }
    telemetry.in_flight = n;
}

void telemetry_backoff() {
    if (telemetry.failures <= 5) telemetry.failures += 1;
    telemetry.next_send_ms = telemetry.clock_ms + telemetry_interval_ms() * ((int64_t)1 << telemetry.failures);
}

void telemetry_periodic(uint64_t now_us) {
    telemetry.frames_perf += 1;
    telemetry.frames_second += 1;
    if (now_us - telemetry.second_mark_us >= 1000000) {
        telemetry.clock_ms = (int64_t)((now_us - telemetry.clock_start_us) / 1000);
        if (telemetry.frames_second < telemetry.worst_second) telemetry.worst_second = telemetry.frames_second;
        telemetry.frames_second = 0;
        telemetry.second_mark_us = now_us;
        int64_t t = (int64_t)time(nullptr);
        if (t - telemetry.last_heartbeat_s >= 60) {
            telemetry.last_heartbeat_s = t;
            telemetry_heartbeat();
        }
        if (t - telemetry.last_perf_s >= 600) telemetry_performance(t);
        // Five seconds since the last save, however slow the frames: a second mark can skip a multiple of 5.
        if (t - telemetry.last_save_s >= 5) {
            telemetry.last_save_s = t;
            telemetry_queue_save();
        }
        if (!in_launcher && party_mode != 0) telemetry_party_roster();
    }
    if (!in_launcher && telemetry_in_trip()) telemetry_activity_time_add(frame_time);
}

void telemetry_tick_at(uint64_t now_us) {
    if (!telemetry.initialised) return;
    if (settings_loaded) telemetry.on = settings_telemetry;
    if (!telemetry.on) {
        if (!telemetry.queue.empty() || telemetry.request >= 0) telemetry_queue_drop();
        return;
    }
    if (!telemetry_enabled()) return;
    if (!telemetry.clock_started) {
        telemetry.clock_started = 1;
        telemetry.clock_start_us = telemetry.second_mark_us = now_us;
        telemetry.next_send_ms = telemetry_interval_ms();
    }
    telemetry_periodic(now_us);
    if (telemetry.request >= 0) {
        int st = telemetry.request > 0 ? http_status(telemetry.request) : 0;
        if (st < 0) return;
        if (telemetry.request > 0) http_close(telemetry.request);
        telemetry.request = -1;
        if (st >= 200 && st <= 299) {
            telemetry_queue_drop_first(telemetry.in_flight);
            telemetry.in_flight = 0;
            telemetry.failures = 0;
            telemetry.next_send_ms = telemetry.clock_ms + telemetry_interval_ms();
        } else {
            telemetry.in_flight = 0;
            telemetry_backoff();
            printf("telemetry: send failed (%d), next try in %lld s\n", st,
                   (long long)((telemetry.next_send_ms - telemetry.clock_ms) / 1000));
        }
        telemetry_queue_save();
        return;
    }
    if (telemetry.queue.empty()) return;
    if ((telemetry.failures > 0 || (int)telemetry.queue.size() < TELEMETRY_SEND_AT) &&
        telemetry.clock_ms < telemetry.next_send_ms)
        return;
    telemetry_send();
    if (telemetry.failures == 0) telemetry.next_send_ms = telemetry.clock_ms + telemetry_interval_ms();
}

void telemetry_tick() {
    if (!telemetry.initialised) return;
    telemetry_tick_at(clock_us());
}

// ---- property groups ------------------------------------------------------------------------

static Val jint(double v) { return json_int((int32_t)v); }

const char* telemetry_role() {
    switch (party_mode) {
        case 1: return "host";
        case 2: return "guest";
        default: return "solo";
    }
}

void telemetry_common_props(Val& p) {
    json_object_set(p, "arc", json_str(story_arc_id()));
    json_object_set(p, "chapter", json_int(story_state.chapter + 1));
    json_object_set(p, "day", json_int(clock_day));
    json_object_set(p, "money", json_int(money));
    json_object_set(p, "rep", json_int(rep));
    json_object_set(p, "party_rep", json_int(party_rep));
    json_object_set(p, "role", json_str(telemetry_role()));
    json_object_set(p, "difficulty", json_int(settings_diff));
    json_object_set(p, "hiker", json_str(current_look.name));
}

void telemetry_needs_props(Val& p) {
    json_object_set(p, "food", jint(needs.food));
    json_object_set(p, "water", jint(needs.water));
    json_object_set(p, "warmth", jint(needs.warmth));
    json_object_set(p, "energy", jint(needs.energy));
}

void telemetry_video_props(Val& p) {
    json_object_set(p, "renderer_choice", json_int(settings_renderer));
    json_object_set(p, "preset", json_int(settings_preset));
    json_object_set(p, "render_scale_pct", jint(settings_rscale * 100.0f));
    json_object_set(p, "fps_target", json_int(settings_fps_target));
    json_object_set(p, "shadow_q", json_int(settings_shadow_q));
    json_object_set(p, "terrain_q", json_int(settings_terrain_q));
    json_object_set(p, "veg_q", json_int(settings_veg_q));
    json_object_set(p, "grass_q", json_int(settings_grass_q));
    json_object_set(p, "water_q", json_int(settings_water_q));
    json_object_set(p, "gi_q", json_int(settings_gi_q));
    json_object_set(p, "aniso", json_int(settings_aniso));
    json_object_set(p, "shadow_res", json_int(settings_shadow_res));
    json_object_set(p, "lod", json_int(settings_lod_q));
    json_object_set(p, "light_q", json_int(settings_light_q));
    json_object_set(p, "aa", json_int(settings_aa));
    json_object_set(p, "stream_q", json_int(settings_stream_q));
    json_object_set(p, "window", json_int(settings_win));
    json_object_set(p, "fullscreen", json_int(settings_full ? 1 : 0));
    json_object_set(p, "retina", json_int(settings_retina ? 1 : 0));
    json_object_set(p, "vsync", json_int(settings_vsync ? 1 : 0));
    json_object_set(p, "bloom", json_int(settings_bloom ? 1 : 0));
    json_object_set(p, "grain", json_int(settings_grain ? 1 : 0));
    json_object_set(p, "show_fps", json_int(settings_fps ? 1 : 0));
    json_object_set(p, "sharpen_pct", jint(settings_sharpen * 100.0f));
    json_object_set(p, "brightness_pct", jint(settings_bright * 100.0f));
    json_object_set(p, "fog_pct", jint(settings_fog * 100.0f));
    json_object_set(p, "hud_pct", jint(settings_hud * 100.0f));
    json_object_set(p, "dlss", json_int(settings_dlss));
    json_object_set(p, "dlss_rr", json_int(settings_dlss_rr ? 1 : 0));
    json_object_set(p, "dlss_fg", json_int(settings_dlss_fg));
    json_object_set(p, "reflex", json_int(settings_reflex));
    json_object_set(p, "hdr", json_int(settings_hdr_out ? 1 : 0));
    json_object_set(p, "mesh_grass", json_int(settings_mesh_grass ? 1 : 0));
    json_object_set(p, "rt_shadows", json_int(settings_rt_shadows ? 1 : 0));
    json_object_set(p, "rt_reflections", json_int(settings_rt_refl ? 1 : 0));
    json_object_set(p, "rt_ao", json_int(settings_rt_ao ? 1 : 0));
}

std::string look_text(const Look* l) {
    if (!l) return "";
    const int v[11] = {l->body, l->hair, l->top, l->bottom, l->suit, l->shoes, l->skin, l->hairc, l->topc, l->pantsc, l->shoec};
    std::string s;
    for (int i = 0; i < 11; ++i) {
        if (i) s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

std::string telemetry_look_text() { return look_text(&current_look.look); }

const char* telemetry_track_age(float hours) {
    if (hours <= 0.5f) return "Fresh";
    if (hours <= 2.5f) return "Recent";
    return "Old";
}

int telemetry_tens(float metres) {
    int t = (int)metres;
    return t / 10 * 10;
}

const char* telemetry_activity_name(int i) {
    static const char* const names[10] = {"s_walk",  "s_run",  "s_sneak",  "s_ride", "s_still",
                                          "s_fish",  "s_camera", "s_menu", "s_tracking", "s_sitting"};
    return i >= 0 && i < 10 ? names[i] : "s_still";
}

int telemetry_in_trip() {
    switch (screen_id) {
        case 1: case 2: case 6: case 7: case 9: case 10: case 11: case 13: case 14: case 15: case 17:
            return 1;
        case 8: return creator_return_screen == 2;
        case 3: return settings_return_screen == 2;
        case 4: case 5: return party_mode != 0;
        default: return 0;
    }
}

void telemetry_activity_time_add(float seconds) {
    int i;
    if (screen_id == 11) {
        i = 6;
    } else if (screen_id != 1) {
        i = 7;
    } else if (fishing_state.state != 0) {
        i = 5;
    } else if (ride_mode != 0) {
        i = 3;
    } else if (senses_state.ground) {
        i = 8;
    } else if (hiker_state.speed > 0.2f) {
        i = hiker_state.sneaking ? 2 : hiker_state.run_blend > 0.5f ? 1 : 0;
    } else {
        i = 4;
    }
    telemetry.activity[i] += seconds;
}

// ---- the catalogue --------------------------------------------------------------------------

static const char* backend_text() { return gpu_backend == 2 ? "vulkan" : "opengl"; }

void telemetry_app_start(const char* started_in) {
    if (!telemetry_active() || telemetry.app_start_sent) return;
    telemetry.app_start_sent = 1;
    if (!settings_loaded) {
        int held = settings_apply_held;
        settings_apply_held = 1;
        settings_load();
        settings_apply_held = held;
    }
    Val p = json_object();
    json_object_set(p, "started_in", json_str(started_in));
    json_object_set(p, "renderer", json_str(backend_text()));
    const char* gpu = gpu_renderer_name();
    json_object_set(p, "gpu", json_str(gpu ? gpu : ""));
    json_object_set(p, "window_w", json_int(r3d_window_w()));
    json_object_set(p, "window_h", json_int(r3d_window_h()));
    json_object_set(p, "rescue", json_int(safe_mode != 0));
    json_object_set(p, "difficulty", json_int(settings_diff));
    json_object_set(p, "guard_strikes", json_int(telemetry.launcher ? 0 : boot_count));
    telemetry_video_props(p);
    Val set = json_object();
    json_object_set(set, "platform", json_str("linux"));
    json_object_set(set, "arch", json_str("x86_64"));
    json_object_set(set, "gpu", json_str(gpu ? gpu : ""));
    json_object_set(set, "language", json_str(lang_code));
    json_object_set(set, "game_version", json_str(game_version));
    json_object_set(p, "$set", std::move(set));
    Val once = json_object();
    json_object_set(once, "first_version", json_str(game_version));
    json_object_set(once, "first_seen", json_str(utc_timestamp()));
    json_object_set(p, "$set_once", std::move(once));
    telemetry_event("app_start", p);
    Val v = json_object();
    telemetry_video_props(v);
    telemetry.last_video = json_write(v);
}

void telemetry_app_quit(const char* how) {
    if (!telemetry.initialised) return;
    Val p = json_object();
    json_object_set(p, "how", json_str(how));
    json_object_set(p, "session_minutes", json_int((int32_t)(((int64_t)time(nullptr) - telemetry.start_s) / 60)));
    json_object_set(p, "in_launcher", json_int(in_launcher ? 1 : 0));
    telemetry_event("app_quit", p);
    telemetry_queue_save();
}

void telemetry_heartbeat() {
    Val p = json_object();
    json_object_set(p, "in_launcher", json_int(in_launcher ? 1 : 0));
    if (!in_launcher) {
        if (telemetry_in_trip()) {
            telemetry_common_props(p);
            telemetry_needs_props(p);
            json_object_set(p, "x", json_int(telemetry_tens(hiker_state.x)));
            json_object_set(p, "z", json_int(telemetry_tens(hiker_state.z)));
            json_object_set(p, "hour", jint(clock_hour));
            for (int i = 0; i < 10; ++i) {
                json_object_set(p, telemetry_activity_name(i), jint(telemetry.activity[i]));
                telemetry.activity[i] = 0;
            }
        } else {
            json_object_set(p, "screen", json_int(screen_id));
        }
    }
    telemetry_event("heartbeat", p);
}

void telemetry_performance(int64_t now_s) {
    int64_t seconds = now_s - telemetry.last_perf_s;
    if (seconds < 2) seconds = 1;
    Val p = json_object();
    json_object_set(p, "avg_fps", json_int((int32_t)(telemetry.frames_perf / seconds)));
    json_object_set(p, "worst_second_fps", json_int(telemetry.worst_second));
    json_object_set(p, "seconds", json_int((int32_t)seconds));
    json_object_set(p, "in_launcher", json_int(in_launcher ? 1 : 0));
    json_object_set(p, "in_trip", json_int(!in_launcher && telemetry_in_trip()));
    json_object_set(p, "renderer", json_str(backend_text()));
    int w = r3d_window_w(), h = r3d_window_h();
    json_object_set(p, "draw_w", json_int(w));
    json_object_set(p, "draw_h", json_int(h));
    if (!in_launcher) {
        float f = settings_rscale;
        if (dynres.factor != 0.0f) f *= dynres.factor;
        int sw = (int)((float)w * f);
        if (sw > w) sw = w;
        if (sw < 320) sw = 320;
        json_object_set(p, "scene_w", json_int(sw));
    }
    json_object_set(p, "preset", json_int(settings_preset));
    json_object_set(p, "party", json_int(party_mode != 0));
    telemetry_event("performance", p);
    telemetry.last_perf_s = now_s;
    telemetry.frames_perf = 0;
    telemetry.worst_second = 100000;
}

void telemetry_video_settings() {
    if (!telemetry_active()) return;
    Val v = json_object();
    telemetry_video_props(v);
    std::string t = json_write(v);
    if (t == telemetry.last_video) return;
    telemetry.last_video = t;
    telemetry_event("video_settings", v);
}

void telemetry_party_roster() {
    std::vector<std::string> names, looks;
    for (int i = 0; i < PLY_SLOTS && i < (int)ply_table.size(); ++i) {
        if (!ply_on(i)) continue;
        if (i == 0) {
            names.push_back(current_look.name);
            looks.push_back(telemetry_look_text());
        } else {
            names.push_back(ply_name(i));
            looks.push_back(look_text(nullptr));
        }
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "|" : "") + names[i];
    text += "#";
    for (size_t i = 0; i < looks.size(); ++i) text += (i ? "|" : "") + looks[i];
    if (text == telemetry.last_roster) return;
    telemetry.last_roster = text;
    Val p = json_object();
    telemetry_common_props(p);
    json_object_set(p, "players", json_int((int32_t)names.size()));
    Val an = json_array(), al = json_array();
    for (auto& n : names) json_array_push(an, json_str(n));
    for (auto& l : looks) json_array_push(al, json_str(l));
    json_object_set(p, "player_names", std::move(an));
    json_object_set(p, "player_looks", std::move(al));
    telemetry_event("party_roster", p);
}

void telemetry_hiker_customized() {
    Val p = json_object();
    json_object_set(p, "hiker", json_str(current_look.name));
    json_object_set(p, "look", json_str(telemetry_look_text()));
    telemetry_event("hiker_customized", p);
}

void telemetry_trade_event(const char* name, int item_kind, int count, int price) {
    Val p = json_object();
    telemetry_common_props(p);
    const char* item = item_name(item_kind);
    json_object_set(p, "item", json_str(item ? item : ""));
    json_object_set(p, "count", json_int(count));
    json_object_set(p, "price", json_int(price));
    json_object_set(p, "vendor", json_int(vendor_current));
    telemetry_event(name, p);
}

void telemetry_item_event(const char* name, int item_kind) {
    Val p = json_object();
    const char* item = item_name(item_kind);
    json_object_set(p, "item", json_str(item ? item : ""));
    telemetry_common_props(p);
    telemetry_needs_props(p);
    telemetry_event(name, p);
}

void telemetry_fish_caught(int fish_kind, int length_cm) {
    std::string species;
    if (fish_kind <= 2) {
        species = map_current && fish_kind >= 0 && fish_kind < (int)map_current->fish.size()
                      ? map_current->fish[(size_t)fish_kind]
                      : std::string("trout");
    } else {
        species = map_current ? map_current->legend : std::string("Old Tavrin");
    }
    Val p = json_object();
    json_object_set(p, "species", json_str(species));
    json_object_set(p, "size_cm", json_int(length_cm));
    json_object_set(p, "legend", json_int(fish_kind == 3));
    json_object_set(p, "caught_total", json_int(trip_fish_n));
    json_object_set(p, "from_boat", json_int(ride_mode != 0));
    telemetry_common_props(p);
    telemetry_needs_props(p);
    telemetry_event("fish_caught", p);
}

void telemetry_chapter_step(int step) {
    const int c = story_state.chapter;
    Val p = json_object();
    telemetry_common_props(p);
    json_object_set(p, "step", json_int(step + 1));
    json_object_set(p, "step_label", json_str(step >= 0 && step < story_chapter_steps(c) ? story_step_label(c, step) : ""));
    json_object_set(p, "chapter_minutes", json_int((int)(story_state.ch_real / 60.0f)));
    telemetry_event("chapter_step", p);
}

void telemetry_chapter_completed(int chapter) {
    Val p = json_object();
    telemetry_common_props(p);
    json_object_set(p, "chapter_title",
                    json_str(chapter >= 0 && chapter < story_chapter_count() ? story_state.title[chapter] : ""));
    json_object_set(p, "real_minutes", json_int((int)(story_state.ch_real / 60.0f)));
    json_object_set(p, "days", json_int(clock_day - story_state.ch_day0));
    telemetry_event("chapter_completed", p);
}

void telemetry_photo_taken(int subject_mask, int legend, int grade) {
    Val subjects = json_array();
    int n = 0;
    for (int sp = 0; sp < 10; ++sp)
        if (subject_mask & (1 << sp)) {
            json_array_push(subjects, json_str(species_name(sp)));
            n++;
        }
    Val p = json_object();
    json_object_set(p, "subjects", std::move(subjects));
    json_object_set(p, "subject_count", json_int(n));
    json_object_set(p, "grade", json_int(grade));
    json_object_set(p, "legend", json_int(legend ? 1 : 0));
    json_object_set(p, "photos_total", json_int(stat_photos));
    telemetry_common_props(p);
    telemetry_needs_props(p);
    telemetry_event("photo_taken", p);
}

void telemetry_track_read(int species, int track_kind, const char* age_text, int legend) {
    Val p = json_object();
    json_object_set(p, "species", json_str(species_name(species)));
    json_object_set(p, "sign_kind", json_int(track_kind));
    json_object_set(p, "age", json_str(age_text ? age_text : ""));
    json_object_set(p, "legend", json_int(legend ? 1 : 0));
    json_object_set(p, "examined_total", json_int(trip_tracks));
    telemetry_common_props(p);
    telemetry_needs_props(p);
    telemetry_event("track_read", p);
}

void telemetry_quest_event(const char* name, int quest) {
    if (!quest_table || quest < 0 || quest >= QUEST_COUNT) return;
    Val p = json_object();
    json_object_set(p, "quest", json_str(quest_table[quest].title));
    json_object_set(p, "quest_id", json_int(quest));
    json_object_set(p, "party_job", json_int(quest_table[quest].party ? 1 : 0));
    telemetry_common_props(p);
    telemetry_event(name, p);
}

void telemetry_event_text(const char* name, const char* key, const std::string& text) {
    Val p = json_object();
    json_object_set(p, key, json_str(text));
    telemetry_event(name, p);
}

void telemetry_event_int(const char* name, const char* key, int number) {
    Val p = json_object();
    json_object_set(p, key, json_int(number));
    telemetry_event(name, p);
}

void telemetry_event_common(const char* name) {
    Val p = json_object();
    telemetry_common_props(p);
    telemetry_event(name, p);
}

void telemetry_event_vitals(const char* name, Val p) {
    if (json_tag(p) != JSON_OBJ) p = json_object();
    telemetry_common_props(p);
    telemetry_needs_props(p);
    telemetry_event(name, p);
}
