// Test 65: play statistics without a network - one machine is one player whatever the case of its
// GUID, events queue without the player and the batch fills it in, the queue lives on disk, failed
// uploads wait longer each time up to a ceiling, and turned off nothing is kept or queued. Runs in
// telemetry's dry mode, so no upload ever starts.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/json.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "services/telemetry.h"
#include "ui/settings.h"

namespace {

std::string d(long long v) { return std::to_string(v); }

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const Val& field(const Val& obj, const char* key) {
    static const Val none = json_null();
    return json_tag(obj) == JSON_OBJ && json_object_has(obj, key) ? json_object_get(obj, key) : none;
}

std::string text_of(const Val& v) { return json_tag(v) == JSON_STR ? json_as_text(v) : std::string(); }

// The telemetry setting and the module's copy of it move together.
void telemetry_on_set(int on) {
    settings_telemetry = on;
    telemetry.on = on;
}

}  // namespace

int selftest65() {
    const int on_kept = telemetry.on;
    const int setting_kept = settings_telemetry;
    const std::string id_kept = telemetry.player_id;
    // The first-run notice count as stored, written back at the end so the notice stays due.
    std::string json_kept;
    const int notices_kept =
        file_read_all(telemetry_json_path(), &json_kept) ? json_get_int(json_parse(json_kept), "notices", 0) : 0;
    telemetry_init(0);
    std::vector<std::string> queue_kept;
    queue_kept.swap(telemetry.queue);
    telemetry_dry_run = 1;
    telemetry_on_set(1);

    // One machine, one player.
    telemetry_player_id_set("ABCDEF01-2345-6789-ABCD-EF0123456789");
    const std::string id_a = telemetry.player_id;
    telemetry_player_id_set("abcdef01-2345-6789-abcd-ef0123456789");
    const int same = telemetry.player_id == id_a && id_a.size() == 34 && id_a.compare(0, 2, "m-") == 0 &&
                     !has(id_a, "ABCDEF");
    std::string stored;
    const int kept = file_read_all(telemetry_json_path(), &stored) && has(stored, id_a.c_str());
    selftest_say("selftest65: one machine is one player " + d(same) + "; the id is kept " + d(kept));

    // Events without the player.
    Val kv = json_object();
    json_object_set(kv, "k", json_str("v"));
    Val n3 = json_object();
    json_object_set(n3, "n", json_int(3));
    telemetry_event("selftest", kv);
    telemetry_event("selftest", n3);
    const int anon = telemetry.queue.size() == 2 && !has(telemetry.queue[0], id_a.c_str()) &&
                     has(telemetry.queue[0], "@@TM_PLAYER@@");

    // The batch.
    const Val body = json_parse(telemetry_batch_body(2));
    const Val& batch_arr = field(body, "batch");
    const Val& first = json_tag(batch_arr) == JSON_ARR && json_len(batch_arr) > 0 ? json_at(batch_arr, 0) : field(body, "");
    const Val& second = json_tag(batch_arr) == JSON_ARR && json_len(batch_arr) > 1 ? json_at(batch_arr, 1) : field(body, "");
    const Val& props = field(first, "properties");
    const int batch = json_tag(body) == JSON_OBJ && !has(telemetry_batch_body(2), "@@TM_PLAYER@@") &&
                      json_tag(batch_arr) == JSON_ARR && json_len(batch_arr) == 2 &&
                      text_of(field(first, "distinct_id")) == id_a && text_of(field(second, "event")) == "selftest" &&
                      text_of(field(props, "game_version")) == "0.5.1" &&
                      text_of(field(props, "$session_id")) == telemetry.session_id;

    // On disk, and a sent batch leaves it.
    telemetry_queue_save();
    const int disk = file_exists(telemetry_queue_path());
    telemetry.queue = std::vector<std::string>(telemetry.queue.begin() + (telemetry.queue.empty() ? 0 : 1),
                                               telemetry.queue.end());
    telemetry.dirty = 1;
    telemetry_queue_save();
    telemetry_queue_load();
    const int left = telemetry.queue.size() == 1;

    // Offline waits double, up to a ceiling.
    telemetry.clock_ms = 0;
    telemetry.failures = 0;
    telemetry_backoff();
    const int64_t wait1 = telemetry.next_send_ms;
    telemetry_backoff();
    const int64_t wait2 = telemetry.next_send_ms;
    for (int i = 0; i < 20; ++i) telemetry_backoff();
    const int backoff = wait2 == 2 * wait1 && telemetry.next_send_ms == telemetry_interval_ms() * 64;
    telemetry.failures = 0;
    telemetry.next_send_ms = 0;

    // Vitals and role.
    Val vitals = json_object();
    telemetry_common_props(vitals);
    telemetry_needs_props(vitals);
    telemetry_event("selftest", vitals);
    const int vital = json_object_has(vitals, "food") && json_object_has(vitals, "warmth") &&
                      text_of(field(vitals, "role")) == "solo";
    selftest_say("selftest65: events queue without the player " + d(anon) + "; the batch carries the player and the session " +
                 d(batch) + "; the queue is kept on disk " + d(disk) + " and a sent batch leaves it " + d(left) +
                 "; offline waits double " + d(backoff) + "; vitals and role " + d(vital));

    // Turned off.
    telemetry_on_set(0);
    telemetry_tick();
    telemetry_event("selftest", kv);
    const int off = !file_exists(telemetry_queue_path()) && telemetry.queue.empty();
    selftest_say("selftest65: turned off, nothing is kept or queued " + d(off));

    // Restore.
    telemetry_dry_run = 0;
    settings_telemetry = setting_kept;
    telemetry.on = on_kept;
    telemetry.queue.swap(queue_kept);
    telemetry.dirty = 1;
    if (!id_kept.empty()) {
        telemetry.player_id = id_kept;
        telemetry_json_write(notices_kept);
    } else {
        telemetry.player_id.clear();
        const std::string p = telemetry_json_path();
        if (file_exists(p) && unlink(p.c_str()) != 0) rmdir(p.c_str());
    }
    return same && kept && anon && batch && disk && left && backoff && vital && off;
}
