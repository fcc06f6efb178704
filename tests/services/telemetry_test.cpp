/*
 * Drives the telemetry service through its whole path: an event becomes a JSON line in a memory
 * queue, the queue is saved to a file in the data folder, and ticks send it in batches to a
 * collector on the loopback address. Time is passed into the tick by the tests, so intervals and
 * retry waits are checked without waiting for them; the HTTP answers alone take real time. The
 * service, the settings and the screen state are globals, which the fixture resets around each
 * test. A reset followed by telemetry_init plays a new start on the same data folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "party/net_role.h"
#include "platform/http.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "services/launcher.h"
#include "services/telemetry.h"
#include "support/loopback_http.h"
#include "support/tmpdir.h"
#include "ui/settings.h"

using tvtest::EnvGuard;
using tvtest::LoopbackHttp;
using tvtest::TmpDir;

namespace {

// The tick takes microseconds, while the service's own clock_ms and next_send_ms are in
// milliseconds.
constexpr uint64_t kSecond = 1000000;

// The guards clear the telemetry variables of the surrounding environment, so a test starts from
// the built-in values and sends nothing to a collector configured outside. The folder comes first,
// as APPDATA points into it.
struct TelemetryTest : ::testing::Test {
    TmpDir tmp{"telemetry"};
    EnvGuard app{"APPDATA", tmp.path.c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};
    EnvGuard host{"R3D_TELEMETRY_HOST", nullptr};
    EnvGuard key{"R3D_TELEMETRY_KEY", nullptr};
    EnvGuard every{"R3D_TELEMETRY_EVERY", nullptr};
    EnvGuard playtest{"R3D_PLAYTEST", nullptr};

    void SetUp() override {
        dev_switch_state = -1;
        // Makes the settings load again from this test's folder instead of keeping those of the
        // test before.
        settings_loaded = 0;
        telemetry_dry_run = 0;
        telemetry_reset();
        // Launcher, screen and party state go into the events and decide some of their properties,
        // so they start from known values.
        in_launcher = 0;
        screen_id = 0;
        party_mode = 0;
        http_init();
    }
    void TearDown() override {
        telemetry_reset();
        dev_switch_state = -1;
        settings_loaded = 0;
        in_launcher = 0;
        screen_id = 0;
        party_mode = 0;
    }
    // Developer mode with a loopback collector, key K and a 1 s interval.
    void collector(const LoopbackHttp& srv) {
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_TELEMETRY_HOST", srv.base().c_str(), 1);
        setenv("R3D_TELEMETRY_KEY", "K", 1);
        setenv("R3D_TELEMETRY_EVERY", "1000", 1);
        // The environment has just changed, so the developer switch must be read again or the
        // variables above would go unnoticed.
        dev_switch_state = -1;
    }
    std::string data(const std::string& name) { return user_data_dir() + "/" + name; }
    void queue_events(int n, const char* name = "x") {
        // The properties are empty here; the service adds its standard ones to each line.
        for (int i = 0; i < n; ++i) telemetry_event(name, json_object());
    }
    // Ticks at a fixed clock until the pending request has its answer (real time, at most 10 s).
    void settle(uint64_t now) {
        // 2000 rounds of 5 ms make the 10 s. The clock stands still meanwhile, so the wait itself
        // brings no later send closer. With no request pending it returns at once, and after a
        // timeout it returns without a word, so the callers check the server's count.
        for (int i = 0; i < 2000 && telemetry.request > 0; ++i) {
            telemetry_tick_at(now);
            if (telemetry.request > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The number of events in a request body, taken from its "batch" array.
    static int batch_len(const std::string& body) {
        Val v = json_parse(body);
        return json_len(json_object_get(v, "batch"));
    }
};

TEST_F(TelemetryTest, PlayerIdFromMachineText) {
    telemetry_player_id_set("ABCDEF01-2345-6789-ABCD-EF0123456789");
    std::string upper = telemetry.player_id;
    telemetry_player_id_set("abcdef01-2345-6789-abcd-ef0123456789");
    EXPECT_EQ(telemetry.player_id, upper);
    // The prefix "m-" and 32 more characters. Upper and lower case of the same machine text must
    // give the same id, or one machine would count as two players.
    EXPECT_EQ(upper.size(), 34u);
    EXPECT_EQ(upper.substr(0, 2), "m-");
    for (char c : upper) EXPECT_FALSE(c >= 'A' && c <= 'Z') << upper;

    // The text is trimmed before it is measured, and below 8 characters it is not taken as a
    // machine id: "  abcdefg \r\n" leaves 7 and gets a random "r-" id, "abcdefgh" has 8 and gets
    // "m-".
    struct Case {
        const char* text;
        const char* prefix;
    } cases[] = {{"\n", "r-"}, {"", "r-"}, {"abcdefg", "r-"}, {"  abcdefg \r\n", "r-"}, {"abcdefgh", "m-"},
                 {"\tABCDEFGH\n", "m-"}};
    for (const Case& c : cases) {
        telemetry_machine_id_take(c.text);
        EXPECT_EQ(telemetry.player_id.substr(0, 2), c.prefix) << "[" << c.text << "]";
        EXPECT_EQ(telemetry.player_id.size(), 34u);
    }
    // Blanks around the text do not change the id.
    telemetry_machine_id_take("\tABCDEFGH\n");
    std::string a = telemetry.player_id;
    telemetry_machine_id_take("abcdefgh");
    EXPECT_EQ(a, telemetry.player_id);
    // The stored id is in telemetry.json, the count started again.
    EXPECT_EQ(file_read_text(telemetry_json_path()), "{\"id\":\"" + a + "\",\"notices\":0}");
}

TEST_F(TelemetryTest, RandomIdsAndTimestamps) {
    // The argument counts bytes and each gives two hex digits: 16 make 32 characters, 1 makes 2.
    std::string a = random_id(16), b = random_id(16);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_EQ(random_id(1).size(), 2u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The dates sit at the edges of the leap year rule: 2000 has a 29 February, 2100 has none. The
    // last value is also beyond the range of a signed 32-bit number.
    struct Case {
        int64_t t;
        const char* text;
    } cases[] = {{0, "1970-01-01T00:00:00Z"},
                 {951782400, "2000-02-29T00:00:00Z"},
                 {1700000000, "2023-11-14T22:13:20Z"},
                 {4107542399, "2100-02-28T23:59:59Z"}};
    for (const Case& c : cases) EXPECT_EQ(utc_timestamp_of(c.t), c.text) << c.t;
}

TEST_F(TelemetryTest, NoticeCountAndStoredId) {
    mkdir_p(user_data_dir());
    // With two notices counted the notice is still due; counting the third turns it off from the
    // next start on.
    file_write_atomic(data("telemetry.json"), "{\"id\":\"m-0123456789abcdef0123456789abcdef\",\"notices\":2}");
    telemetry_init(1);
    EXPECT_EQ(telemetry.player_id, "m-0123456789abcdef0123456789abcdef");
    EXPECT_EQ(telemetry.notice, 1);
    telemetry_notice_count();
    EXPECT_EQ(json_get_int(json_parse(file_read_text(data("telemetry.json"))), "notices", 0), 3);
    // The reset clears the memory and not the file, so the next init has to find the 3 on disk.
    telemetry_reset();
    telemetry_init(1);
    EXPECT_EQ(telemetry.notice, 0);
    telemetry_reset();

    // An id that is not a text is asked for again.
    file_write_atomic(data("telemetry.json"), "{\"id\":12345,\"notices\":0}");
    telemetry_init(0);
    // The number is neither used nor turned into text: a new id of the usual length takes its
    // place.
    EXPECT_EQ(telemetry.player_id.size(), 34u);
    EXPECT_EQ(telemetry.player_id.find("12345"), std::string::npos);
    telemetry_reset();
    // A damaged file: no id read, the notice due.
    file_write_atomic(data("telemetry.json"), "{\"id\":");
    telemetry_init(0);
    EXPECT_EQ(telemetry.notice, 1);
    // A file that cannot be parsed still leaves the player with a full id, made anew.
    EXPECT_EQ(telemetry.player_id.size(), 34u);
}

TEST_F(TelemetryTest, EnabledRules) {
    // The order of the rules shows where rows differ in one value: test mode turns telemetry on
    // even with an empty key, and a playtest turns it off unless a collector is named. A playtest
    // value of "0" counts as no playtest.
    struct Case {
        const char* dev;
        const char* key;
        const char* playtest;
        const char* host;
        int dry;
        int enabled;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0, 1},  // the built-in key
        {"1", "", nullptr, nullptr, 0, 0},           // an empty key
        {"1", "", nullptr, nullptr, 1, 1},           // test mode first
        {"1", nullptr, "1", nullptr, 0, 0},          // a playtest without a collector
        {"1", nullptr, "1", "http://127.0.0.1:1", 0, 1},
        {"1", nullptr, "0", nullptr, 0, 1},
        {nullptr, nullptr, "1", nullptr, 0, 1},      // switches ignored without R3D_DEV
    };
    for (const Case& c : cases) {
        EnvGuard d("R3D_DEV", c.dev), k("R3D_TELEMETRY_KEY", c.key), p("R3D_PLAYTEST", c.playtest),
            h("R3D_TELEMETRY_HOST", c.host);
        // Needed in each row, because the guards above may have switched developer mode on or off.
        dev_switch_state = -1;
        telemetry_dry_run = c.dry;
        EXPECT_EQ(telemetry_enabled(), c.enabled) << (c.dev ? c.dev : "-") << " " << (c.key ? c.key : "-") << " "
                                                 << (c.playtest ? c.playtest : "-") << " " << c.dry;
    }
    telemetry_dry_run = 0;
    dev_switch_state = -1;
    // The row guards are gone here, so these are the built-in values: a key of 48 characters and
    // an interval of 30 s.
    EXPECT_EQ(telemetry_key().size(), 48u);
    EXPECT_EQ(telemetry_interval_ms(), 30000);
}

TEST_F(TelemetryTest, QueueFileLoadTrimAndSwitchOff) {
    mkdir_p(user_data_dir());
    telemetry_player_id_use("m-0123456789abcdef0123456789abcdef");
    std::string text;
    // 6000 numbered lines with empty and very short ones after them. The short ones are dropped
    // and the newest 5000 kept, so the first line left is number 6000 - 5000 = 1000.
    for (int i = 0; i < 6000; ++i) text += "{\"n\":" + std::to_string(i) + "}\n";
    text += "\n\nab\nx\n";
    file_write_atomic(data("telemetry-queue.txt"), text);
    telemetry_reset();
    telemetry_init(0);
    ASSERT_EQ(telemetry.queue.size(), 5000u);
    EXPECT_EQ(telemetry.queue.front(), "{\"n\":1000}");
    EXPECT_EQ(telemetry.queue.back(), "{\"n\":5999}");
    // Trimming made the memory differ from the file, so the queue is marked for saving.
    EXPECT_EQ(telemetry.dirty, 1);
    telemetry_queue_save();
    std::string disk = file_read_text(data("telemetry-queue.txt"));
    // Ten characters and the line break: the file starts with the same line as the queue.
    EXPECT_EQ(disk.substr(0, 11), "{\"n\":1000}\n");
    EXPECT_EQ(std::count(disk.begin(), disk.end(), '\n'), 5000);
    telemetry_reset();

    // The launcher keeps its own file.
    telemetry_init(1);
    // The game's file still holds 5000 lines at this point, and the launcher must not pick them
    // up.
    EXPECT_TRUE(telemetry.queue.empty());
    queue_events(3);
    telemetry_queue_save();
    EXPECT_TRUE(file_exists(data("telemetry-queue-launcher.txt")));
    telemetry_reset();

    // The setting off at start deletes the queue file and queues nothing.
    file_write_atomic(settings_path(), "{\"telemetry\":0}");
    telemetry_init(0);
    EXPECT_FALSE(file_exists(data("telemetry-queue.txt")));
    // With the setting off an event is dropped when it is raised, not later when it would be sent.
    queue_events(5);
    EXPECT_TRUE(telemetry.queue.empty());
}

// Without an analytics base nothing is sent: with more than 50 lines queued, events and frames within
// one second leave the queue file alone; the once-a-second save and the end write it.
TEST_F(TelemetryTest, QueueFileIsNotRewrittenPerEventWithoutAHost) {
    telemetry_init(0);
    telemetry_player_id_use("m-0123456789abcdef0123456789abcdef");
    // The rest of the test depends on there being no host, so it stops here if one is configured.
    ASSERT_TRUE(telemetry_host().empty());
    queue_events(60);
    const uint64_t t0 = 50 * kSecond;
    telemetry_tick_at(t0);
    for (int i = 0; i < 100; ++i) {
        queue_events(1);
        // The clock moves 1 ms an event, 99 ms in all, which stays inside the one second between
        // saves.
        telemetry_tick_at(t0 + (uint64_t)i * 1000);
    }
    EXPECT_FALSE(file_exists(data("telemetry-queue.txt")));
    EXPECT_EQ(telemetry.dirty, 1);
    // -1 means no request is under way, although far more than 50 lines are waiting.
    EXPECT_EQ(telemetry.request, -1);
    telemetry_app_quit("menu");
    const std::string disk = file_read_text(data("telemetry-queue.txt"));
    // 60 lines from the start, 100 from the loop and the quit event itself make 161.
    EXPECT_EQ(std::count(disk.begin(), disk.end(), '\n'), 161);
    EXPECT_NE(disk.find("\"app_quit\""), std::string::npos);
}

TEST_F(TelemetryTest, EventLineAndStandardProperties) {
    telemetry_init(0);
    Val p = json_object();
    // The caller's language is wrong on purpose: the standard value "en" must replace it, while
    // the key keeps the first place it was given.
    json_object_set(p, "language", json_str("zz"));
    json_object_set(p, "a", json_int(1));
    telemetry_event("thing", p);
    ASSERT_EQ(telemetry.queue.size(), 1u);
    Val e = json_parse(telemetry.queue[0]);
    ASSERT_EQ(json_len(e), 4);
    EXPECT_EQ(json_key_at(e, 0), "event");
    // The queue holds a placeholder for the player's id. The real one is put in when a batch is
    // built, as the upload test below checks.
    EXPECT_EQ(json_as_text(json_object_get(e, "distinct_id")), "@@TM_PLAYER@@");
    const Val& props = json_object_get(e, "properties");
    // The caller's keys come first in their own order, then the standard ones.
    const char* keys[] = {"language", "a", "$session_id", "game_version", "platform", "$lib", "session_s"};
    ASSERT_EQ(json_len(props), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(json_key_at(props, i), keys[i]);
    EXPECT_EQ(json_as_text(json_object_get(props, "language")), "en");
    EXPECT_EQ(json_as_text(json_object_get(props, "$session_id")), telemetry.session_id);
    EXPECT_EQ(json_as_text(json_object_get(props, "game_version")), "0.5.1");
    EXPECT_EQ(json_as_text(json_object_get(props, "platform")), "linux");
    std::string ts = json_as_text(json_object_get(e, "timestamp"));
    EXPECT_EQ(ts.size(), 20u);
    EXPECT_EQ(ts.back(), 'Z');

    // "dev" only in developer mode outside a party.
    struct Case {
        const char* dev;
        int party;
        int has;
    } cases[] = {{nullptr, 0, 0}, {"1", 0, 1}, {"0", 0, 0}, {"1", 1, 0}};
    for (const Case& c : cases) {
        EnvGuard d("R3D_DEV", c.dev);
        dev_switch_state = -1;
        party_mode = c.party;
        // Emptied so that index 0 is the event of this row.
        telemetry.queue.clear();
        telemetry_event("y", json_object());
        Val v = json_parse(telemetry.queue[0]);
        EXPECT_EQ(json_object_has(json_object_get(v, "properties"), "dev"), c.has) << (c.dev ? c.dev : "-") << c.party;
    }
    party_mode = 0;

    // Past 5200 lines the newest 5000 stay.
    telemetry.queue.clear();
    queue_events(5200);
    // The queue may run 200 lines over before it is cut. Event 5201 cuts it to 5000, so 201 old
    // lines go at once and the trim does not run for each event past the limit.
    EXPECT_EQ(telemetry.queue.size(), 5200u);
    telemetry_event("last", json_object());
    EXPECT_EQ(telemetry.queue.size(), 5000u);
    EXPECT_NE(telemetry.queue.back().find("\"last\""), std::string::npos);
}

TEST_F(TelemetryTest, BatchUploadTimingAndSizes) {
    LoopbackHttp srv;
    // Without a port the server is not listening and nothing below could pass.
    ASSERT_GT(srv.port, 0);
    collector(srv);
    telemetry_init(0);
    ASSERT_EQ(telemetry.player_id.size(), 34u);
    const std::string id = telemetry.player_id;

    // Ten events: nothing until one interval after the first tick, then one POST with all ten.
    queue_events(10);
    // The start value is arbitrary; the first tick sets the point the interval is counted from.
    uint64_t t0 = 50 * kSecond;
    telemetry_tick_at(t0);
    // Half an interval later ten events are too few to go early, so no request may have been made.
    telemetry_tick_at(t0 + kSecond / 2);
    EXPECT_EQ(srv.count(), 0u);
    telemetry_tick_at(t0 + kSecond);
    settle(t0 + kSecond);
    ASSERT_EQ(srv.count(), 1u);
    auto r = srv.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/batch/");
    // Searching backwards from position 0 matches at the very start alone, so this checks how the
    // body begins.
    EXPECT_EQ(r.body.rfind("{\"api_key\":\"K\",\"batch\":[", 0), 0u) << r.body.substr(0, 40);
    EXPECT_EQ(r.body.find("@@TM_PLAYER@@"), std::string::npos);
    EXPECT_NE(r.body.find("\"distinct_id\":\"" + id + "\""), std::string::npos);
    EXPECT_EQ(batch_len(r.body), 10);
    EXPECT_TRUE(telemetry.queue.empty());
    // With everything delivered no queue file may remain, or the next start would send the same
    // events again.
    EXPECT_FALSE(file_exists(data("telemetry-queue.txt")));

    // Sixty: at the next frame.
    queue_events(60);
    // One millisecond after the last send: from 50 lines on the queue does not wait for the
    // interval.
    uint64_t t = t0 + kSecond + 1000;
    telemetry_tick_at(t);
    settle(t);
    ASSERT_EQ(srv.count(), 2u);
    EXPECT_EQ(batch_len(srv.requests()[1].body), 60);

    // 450: 200, 200 and 50 in consecutive frames after each answer.
    queue_events(450);
    // A request carries at most 200 events, so 450 go as 200, 200 and 50. The clock does not move
    // in between; it is the number of lines waiting that starts each of them.
    for (int i = 0; i < 3; ++i) {
        telemetry_tick_at(t);
        settle(t);
    }
    auto all = srv.requests();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(batch_len(all[2].body), 200);
    EXPECT_EQ(batch_len(all[3].body), 200);
    EXPECT_EQ(batch_len(all[4].body), 50);

    // Lines queued while a batch is in flight stay queued after its success.
    queue_events(50);
    telemetry_tick_at(t);
    // The batch must still be open here, otherwise the late events would not be queued during a
    // send.
    ASSERT_GT(telemetry.request, 0);
    queue_events(3, "late");
    settle(t);
    // Success removes just the lines that were in the request. Clearing the whole queue would lose
    // these three.
    ASSERT_EQ(telemetry.queue.size(), 3u);
    EXPECT_NE(telemetry.queue[0].find("\"late\""), std::string::npos);
}

TEST_F(TelemetryTest, BackoffLinesAndRecovery) {
    LoopbackHttp srv;
    int status = 503;
    // The status is captured by reference, so changing the variable further down turns the same
    // server from failing to accepting.
    srv.route = [&](const tvtest::HttpSeen&) { return tvtest::HttpReply{status, "", "text/plain"}; };
    collector(srv);
    telemetry_init(0);
    queue_events(60);
    uint64_t t = 10 * kSecond;
    testing::internal::CaptureStdout();
    // The wait in seconds doubles with each failure, from 2 up to 64. The failure count stops at
    // 6, so the seventh failure waits 64 again.
    const int waits[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i) {
        telemetry_tick_at(t);
        settle(t);
        ASSERT_EQ(srv.count(), (size_t)i + 1);
        EXPECT_EQ(telemetry.failures, i < 6 ? i + 1 : 6);
        EXPECT_EQ(telemetry.next_send_ms - telemetry.clock_ms, (int64_t)waits[i] * 1000);
        // Not sent again before the wait is over, then sent.
        t += (uint64_t)waits[i] * kSecond - kSecond;
        telemetry_tick_at(t);
        EXPECT_EQ(srv.count(), (size_t)i + 1);
        t += kSecond;
    }
    // Output still in the C library's buffer would be lacking from the captured text without the
    // flush.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    for (int w : waits)
        EXPECT_NE(out.find("telemetry: send failed (503), next try in " + std::to_string(w) + " s"), std::string::npos) << w;
    // Seven failed sends later no event is lost or doubled.
    EXPECT_EQ(telemetry.queue.size(), 60u);

    // A success after failures: back to 0, next send one interval later.
    status = 204;
    telemetry_tick_at(t);
    settle(t);
    EXPECT_EQ(telemetry.failures, 0);
    // 1000 ms is the interval set by collector(); the long wait of the failures is dropped at
    // once.
    EXPECT_EQ(telemetry.next_send_ms - telemetry.clock_ms, 1000);
    EXPECT_TRUE(telemetry.queue.empty());
    // The key went into no log line and no file.
    EXPECT_EQ(out.find("\"K\""), std::string::npos);
    // Looks through the whole data folder: the request body with its key is built in memory, and
    // no file there may contain it.
    for (const auto& f : std::filesystem::recursive_directory_iterator(tmp.path)) {
        if (!f.is_regular_file()) continue;
        std::string s = file_read_text(f.path().string());
        EXPECT_EQ(s.find("api_key"), std::string::npos) << f.path();
    }
}

TEST_F(TelemetryTest, NoServerReportsStatusZeroAndQueueSurvives) {
    LoopbackHttp srv;
    collector(srv);
    // A port nobody listens on: the collector's own port after it is gone.
    std::string dead;
    {
        LoopbackHttp gone;
        // Only the address is kept. The server ends with this block, so a connection to its port
        // finds nobody.
        dead = gone.base();
    }
    setenv("R3D_TELEMETRY_HOST", dead.c_str(), 1);
    dev_switch_state = -1;
    telemetry_init(0);
    queue_events(60);
    testing::internal::CaptureStdout();
    telemetry_tick_at(kSecond);
    settle(kSecond);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // With no HTTP answer at all the status reads 0, and the waits start at 2 s as they do for an
    // error answer.
    EXPECT_NE(out.find("telemetry: send failed (0), next try in 2 s"), std::string::npos) << out;
    // The failed batch is still on disk, which is what the second half of the test starts from.
    EXPECT_TRUE(file_exists(data("telemetry-queue.txt")));

    // A later run (the same data folder) loads the queue and sends it.
    telemetry_reset();
    setenv("R3D_TELEMETRY_HOST", srv.base().c_str(), 1);
    dev_switch_state = -1;
    telemetry_init(0);
    EXPECT_EQ(telemetry.queue.size(), 60u);
    // All 60 lines go out on the first tick, as the wait from the failed run is not carried over.
    telemetry_tick_at(kSecond);
    settle(kSecond);
    ASSERT_EQ(srv.count(), 1u);
    EXPECT_EQ(batch_len(srv.requests()[0].body), 60);
}

TEST_F(TelemetryTest, PlaytestWithoutCollectorQueuesNothing) {
    LoopbackHttp srv;
    setenv("R3D_DEV", "1", 1);
    setenv("R3D_PLAYTEST", "1", 1);
    dev_switch_state = -1;
    telemetry_init(0);
    queue_events(60);
    // The events are refused when raised, so none are left to be sent once a collector appears.
    EXPECT_TRUE(telemetry.queue.empty());
    telemetry_reset();
    // The playtest is still on; naming a collector is what allows the queue again.
    collector(srv);
    telemetry_init(0);
    queue_events(60);
    EXPECT_EQ(telemetry.queue.size(), 60u);
    telemetry_tick_at(kSecond);
    settle(kSecond);
    EXPECT_EQ(srv.count(), 1u);
}

TEST_F(TelemetryTest, HeartbeatPerformanceAndPositions) {
    telemetry_init(0);
    // The properties of the newest event, read back from the queue's text as the collector would
    // see them.
    auto last_props = [&] { return json_object_get(json_parse(telemetry.queue.back()), "properties"); };

    in_launcher = 1;
    telemetry_heartbeat();
    Val p = last_props();
    EXPECT_EQ(json_key_at(p, 0), "in_launcher");
    EXPECT_EQ(json_get_int(p, "in_launcher", -1), 1);
    // The standard properties begin right after in_launcher, so the launcher's heartbeat carries
    // that one value of its own.
    EXPECT_EQ(json_key_at(p, 1), "$session_id");

    in_launcher = 0;
    screen_id = 0;
    telemetry_heartbeat();
    p = last_props();
    EXPECT_EQ(json_get_int(p, "in_launcher", -1), 0);
    EXPECT_EQ(json_get_int(p, "screen", -1), 0);
    // Outside the launcher the screen is added, which moves the standard properties one place
    // down.
    EXPECT_EQ(json_key_at(p, 2), "$session_id");

    // Positions are cut to tens of metres towards zero, not rounded down: -27.9 gives -20, and
    // both 9.99 and -9.99 give 0.
    struct Pos {
        float m;
        int tens;
    } pos[] = {{-27.9f, -20}, {19.99f, 10}, {9.99f, 0}, {-9.99f, 0}, {130.0f, 130}};
    for (const Pos& c : pos) EXPECT_EQ(telemetry_tens(c.m), c.tens) << c.m;

    // In a trip: the activity totals are reported and reset; sitting is always 0.
    screen_id = 1;
    hiker_state.x = -27.9f;
    hiker_state.z = 19.99f;
    // Reported as whole seconds with the fraction cut off, so 12.7 is sent as 12.
    telemetry.activity[0] = 12.7;
    telemetry.activity[9] = 0;
    telemetry_heartbeat();
    p = last_props();
    EXPECT_EQ(json_get_int(p, "x", 0), -20);
    EXPECT_EQ(json_get_int(p, "z", 0), 10);
    EXPECT_EQ(json_get_int(p, "s_walk", -1), 12);
    EXPECT_EQ(json_get_int(p, "s_sitting", -1), 0);
    EXPECT_EQ(json_key_at(p, 0), "in_launcher");
    EXPECT_EQ(json_key_at(p, 1), "arc");
    // The total starts again after the report, or the next heartbeat would count the same seconds
    // twice.
    EXPECT_EQ(telemetry.activity[0], 0.0);

    // 36000 frames over 600 s.
    telemetry.last_perf_s = 1000;
    telemetry.frames_perf = 36000;
    telemetry.worst_second = 48;
    telemetry_performance(1600);
    p = last_props();
    EXPECT_EQ(json_get_int(p, "avg_fps", 0), 60);
    EXPECT_EQ(json_get_int(p, "worst_second_fps", 0), 48);
    EXPECT_EQ(json_get_int(p, "seconds", 0), 600);
    EXPECT_EQ(telemetry.frames_perf, 0);
    // The start value lies far above a real frame rate, so the first second measured replaces it
    // as the lowest.
    EXPECT_EQ(telemetry.worst_second, 100000);
    telemetry.frames_perf = 7;
    // The report before moved the start to 1600, so this one covers a single second.
    telemetry_performance(1601);
    EXPECT_EQ(json_get_int(last_props(), "seconds", 0), 1);
    screen_id = 0;
}

TEST_F(TelemetryTest, TripScreensAndActivityNames) {
    // Screens 3 and 8 belong to a trip only when they were opened from one: screen 3 counts when
    // its return screen is 2 and not when it is 0. Screen 5 counts in a party, while 16 does not
    // even then.
    struct Case {
        int screen, settings_from, creator_from, party, in;
    } cases[] = {{1, 0, 0, 0, 1},  {2, 0, 0, 0, 1},  {17, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0},
                 {3, 2, 0, 0, 1},  {8, 0, 0, 0, 0},  {8, 0, 2, 0, 1},  {4, 0, 0, 0, 0}, {5, 0, 0, 1, 1},
                 {12, 0, 0, 0, 0}, {16, 0, 0, 1, 0}, {18, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        screen_id = c.screen;
        settings_return_screen = c.settings_from;
        creator_return_screen = c.creator_from;
        party_mode = c.party;
        EXPECT_EQ(telemetry_in_trip(), c.in) << c.screen << " " << c.settings_from << c.creator_from << c.party;
    }
    screen_id = 0;
    // TearDown leaves the two return screens alone, so they are put back here.
    settings_return_screen = creator_return_screen = 0;
    party_mode = 0;
    EXPECT_STREQ(telemetry_activity_name(9), "s_sitting");
    EXPECT_STREQ(telemetry_activity_name(10), "s_still");
    // Both limits belong to the younger word: 0.5 is still "Fresh" and 2.5 still "Recent".
    struct Age {
        float h;
        const char* word;
    } ages[] = {{0.0f, "Fresh"}, {0.5f, "Fresh"}, {0.51f, "Recent"}, {2.5f, "Recent"}, {2.6f, "Old"}};
    for (const Age& a : ages) EXPECT_STREQ(telemetry_track_age(a.h), a.word) << a.h;
}

TEST_F(TelemetryTest, VideoSettingsRosterAndCatalogue) {
    settings_defaults();
    telemetry_init(0);
    telemetry.app_start_sent = 1;
    Val v = json_object();
    telemetry_video_props(v);
    // A property added to or taken from the video settings has to be matched here.
    EXPECT_EQ(json_len(v), 36);
    // Seeds the text that later calls compare with, as if the current settings had already been
    // reported.
    telemetry.last_video = json_write(v);
    // Unchanged video settings queue nothing; a change queues one.
    telemetry_video_settings();
    telemetry_video_settings();
    EXPECT_TRUE(telemetry.queue.empty());
    // Picks whichever of 1 and 2 is not set now, so the value changes whatever the default is.
    settings_preset = settings_preset == 2 ? 1 : 2;
    telemetry_video_settings();
    telemetry_video_settings();
    EXPECT_EQ(telemetry.queue.size(), 1u);
    settings_defaults();

    // The roster is sent again only after a look change.
    ply_init();
    ply_table[0]->on = 1;
    ply_table[1]->on = 1;
    ply_table[1]->name = "Ana";
    // The first player's name in the roster comes from the current look, not from the table, where
    // slot 0 is given no name.
    current_look.name = "Sam";
    telemetry.queue.clear();
    telemetry_party_roster();
    telemetry_party_roster();
    ASSERT_EQ(telemetry.queue.size(), 1u);
    Val p = json_object_get(json_parse(telemetry.queue[0]), "properties");
    EXPECT_EQ(json_get_int(p, "players", 0), 2);
    EXPECT_EQ(json_as_text(json_at(json_object_get(p, "player_names"), 1)), "Ana");
    // This text decides whether a roster is new. It holds the names and the look, so a changed
    // hair value alone is enough for another event.
    EXPECT_EQ(telemetry.last_roster, "Sam|Ana#" + telemetry_look_text() + "|");
    current_look.look.hairc += 1;
    telemetry_party_roster();
    EXPECT_EQ(telemetry.queue.size(), 2u);
    // The look and the player table are shared with other tests, so both changes are undone.
    current_look.look.hairc -= 1;
    ply_table[1]->on = 0;

    // The values are written in the order of the fields, negative ones included; a null look gives
    // an empty text.
    Look l = {1, 2, 3, 4, -1, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(look_text(&l), "1,2,3,4,-1,5,6,7,8,9,10");
    EXPECT_EQ(look_text(nullptr), "");

    // A photo with subjects 0 and 2: two names in species order.
    telemetry.queue.clear();
    // The subjects are a bit mask: 0b101 has bits 0 and 2 set, so two are counted and two names
    // listed.
    telemetry_photo_taken(0b101, 0, 3);
    p = json_object_get(json_parse(telemetry.queue[0]), "properties");
    EXPECT_EQ(json_get_int(p, "subject_count", 0), 2);
    EXPECT_EQ(json_len(json_object_get(p, "subjects")), 2);
    EXPECT_EQ(json_key_at(p, 0), "subjects");

    // A legend fish names the map's legend.
    telemetry_fish_caught(3, 80);
    p = json_object_get(json_parse(telemetry.queue.back()), "properties");
    EXPECT_EQ(json_get_int(p, "legend", 0), 1);
    EXPECT_FALSE(json_as_text(json_object_get(p, "species")).empty());
    telemetry_fish_caught(0, 30);
    p = json_object_get(json_parse(telemetry.queue.back()), "properties");
    // The fallback is 1 here and 0 in the check above, the opposite of what is expected each time,
    // so an absent property fails instead of passing by chance.
    EXPECT_EQ(json_get_int(p, "legend", 1), 0);

    // Quitting saves the queue at once.
    telemetry_app_quit("menu");
    EXPECT_TRUE(file_exists(data("telemetry-queue.txt")));
    EXPECT_NE(file_read_text(data("telemetry-queue.txt")).find("\"how\":\"menu\""), std::string::npos);
}

}  // namespace
