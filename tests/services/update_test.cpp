/*
 * Tests the updater from version check to finished plan, download, patch and progress text,
 * against a loopback server and a scratch folder. A test sets the environment switches, puts
 * dev_switch_state back to -1, starts a check or a feed run, and then polls until the global state
 * settles. What comes out is read from update_check_state and update_run, which the tests share,
 * so the fixture resets them before and after each one. Successful downloads are expected to end
 * in a failed apply step, because a real apply would end the test process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/hash.h"
#include "runtime/json.h"
#include "services/launcher.h"
#include "services/telemetry.h"
#include "services/update.h"
#include "services/update_pkg.h"
#include "support/loopback_http.h"
#include "support/tmpdir.h"
#include "ui/lang.h"

using tvtest::EnvGuard;
using tvtest::LoopbackHttp;
using tvtest::TmpDir;

namespace {

// Fixture that points the updater at a temporary tree and holds its switches for the length of one
// test. The tests change these switches with setenv, so a new switch used here needs a guard of
// its own.
struct UpdateTest : ::testing::Test {
    // Declared first because the APPDATA guard takes its path; members are destroyed in reverse
    // order, so the folder also outlives the guards.
    TmpDir tmp{"update"};
    EnvGuard app{"APPDATA", tmp.path.c_str()};
    EnvGuard dev{"R3D_DEV", "1"};
    EnvGuard root{"R3D_UPDATE_ROOT", nullptr};
    EnvGuard packages{"R3D_UPDATE_PACKAGES", nullptr};
    EnvGuard feed{"R3D_UPDATE_FEED", nullptr};
    EnvGuard packid{"R3D_UPDATE_PACKID", nullptr};
    EnvGuard noupdate{"R3D_NO_UPDATE", nullptr};
    EnvGuard cafile{"R3D_CA_FILE", nullptr};

    void SetUp() override {
        // The switch state is set to -1 whenever a test has changed a switch, so that the change
        // is picked up instead of an earlier reading. It is repeated at the end of SetUp because
        // the update folders are set in between.
        dev_switch_state = -1;
        update_reset();
        in_launcher = 0;
        lang_code = "en";
        http_init();
        setenv("R3D_UPDATE_ROOT", tmp.path.c_str(), 1);
        setenv("R3D_UPDATE_PACKAGES", (tmp / "packages").c_str(), 1);
        dev_switch_state = -1;
        mkdir_p(tmp / "packages");
    }
    void TearDown() override {
        update_reset();
        in_launcher = 0;
        dev_switch_state = -1;
    }
    // Drives the version check until it leaves states 0 (not begun) and 1 (running). The loop
    // accepts 0 because the first call is what starts the check. With 5 ms between polls it gives
    // up after about 10 s. A check that is switched off stays at 0 and would use up the 2000
    // rounds, so that case calls update_check_latest directly.
    void check_until_done() {
        for (int i = 0; i < 2000 && (update_check_state == 0 || update_check_state == 1); ++i) {
            update_check_latest();
            if (update_check_state == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Polls the updater until it fails or nothing is running (at most 10 s).
    void run_until_settled() {
        // Returns at once when nothing is running, so update_feed_fetch or update_now has to come
        // first. The second look at update_busy saves a sleep after the poll that ended the run.
        for (int i = 0; i < 2000 && update_busy(); ++i) {
            update_poll();
            if (update_busy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(UpdateTest, VersionComparison) {
    struct Case {
        const char *a, *b;
        int newer;
    } cases[] = {{"0.5.10", "0.5.9", 1}, {"0.5.9", "0.5.10", 0}, {"0.6", "0.5.1", 1}, {"0.5", "0.5.0", 0},
                 {"0.5.0", "0.5", 0},    {"1.2.3.9", "1.2.3", 0}, {"1.0.0", "0.99.99", 1}, {"", "0.0.0", 0},
                 {"x.y.z", "0.0.0", 0},  {"-1.0.0", "0.0.0", 0}, {"0.5.1b", "0.5.1", 0}, {"0.5.2", "0.5.1", 1}};
    for (const Case& c : cases) EXPECT_EQ(version_newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST_F(UpdateTest, NotesInThePlayersLanguage) {
    // English stands in only when the player's language has no entry: an empty "de" list stays
    // empty. A list without either language gives nothing, and an entry that is not a string
    // becomes an empty line, so the others keep their places.
    struct Case {
        const char* json;
        const char* lang;
        std::vector<std::string> want;
    } cases[] = {
        {"{\"en\":[\"a\",\"b\"],\"de\":[\"x\"]}", "de", {"x"}},
        {"{\"en\":[\"a\",\"b\"]}", "de", {"a", "b"}},
        {"{\"fr\":[\"a\"]}", "de", {}},
        {"{\"en\":[\"a\"],\"de\":[]}", "de", {}},
        {"{\"en\":[\"a\",5,\"c\"]}", "en", {"a", "", "c"}},
        {"{\"en\":\"not a list\"}", "en", {}},
    };
    for (const Case& c : cases) {
        update_latest_notes = json_parse(c.json);
        update_latest_has_notes = 1;
        lang_code = c.lang;
        EXPECT_EQ(update_notes(), c.want) << c.json;
    }
    // With the flag at 0 the notes must come back empty although the last parsed ones are still
    // stored.
    update_latest_has_notes = 0;
    EXPECT_TRUE(update_notes().empty());
}

TEST_F(UpdateTest, VersionCheckStates) {
    LoopbackHttp srv;
    std::string latest;
    int status = 200;
    // The handler holds latest and status by reference, so the loop below changes the answer
    // without setting a new route.
    srv.route = [&](const tvtest::HttpSeen&) { return tvtest::HttpReply{status, latest}; };
    setenv("R3D_UPDATE_FEED", srv.base().c_str(), 1);
    setenv("R3D_NO_UPDATE", "1", 1);  // no effect beside a feed
    dev_switch_state = -1;
    // Expected end states: 3 for a newer version, 4 for the running version 0.5.1 when asked from
    // the launcher, and 2 for the rest. In the game the same 0.5.1 gives 2, as do an older
    // version, a version that is not text, a body that is not an object, and a 500 whose body
    // would otherwise count as newer.
    struct Case {
        const char* body;
        int status, launcher, state;
    } cases[] = {
        {"{\"version\":\"0.6.0\",\"notes\":{\"en\":[\"n\"]}}", 200, 0, 3},
        {"{\"version\":\"0.5.1\"}", 200, 1, 4},
        {"{\"version\":\"0.5.1\"}", 200, 0, 2},
        {"{\"version\":\"0.5.0\"}", 200, 1, 2},
        {"{\"version\":6}", 200, 0, 2},
        {"[1,2]", 200, 0, 2},
        {"{\"version\":\"0.6.0\"}", 500, 0, 2},
    };
    for (const Case& c : cases) {
        // Needed before every case, since a finished check is not started again.
        update_reset();
        latest = c.body;
        status = c.status;
        in_launcher = c.launcher;
        check_until_done();
        EXPECT_EQ(update_check_state, c.state) << c.body << " " << c.status;
    }
    EXPECT_EQ(srv.requests()[0].path, "/latest.json");
    // Finished checks are not repeated.
    const size_t n = srv.count();
    update_check_latest();
    EXPECT_EQ(srv.count(), n);

    // Without a feed switch R3D_NO_UPDATE stops the check; with no built-in feed it ends quietly.
    unsetenv("R3D_UPDATE_FEED");
    dev_switch_state = -1;
    update_reset();
    // Called once and not through check_until_done, since the state is expected to stay at 0.
    update_check_latest();
    EXPECT_EQ(update_check_state, 0);
    unsetenv("R3D_NO_UPDATE");
    dev_switch_state = -1;
    check_until_done();
    EXPECT_EQ(update_check_state, 2);
}

// A feed text with the given assets.
std::string feed_of(const std::vector<std::string>& assets) {
    // The assets are pasted in as ready JSON text, with a comma before each one but the first.
    std::string s = "{\"Assets\":[";
    for (size_t i = 0; i < assets.size(); ++i) s += (i ? "," : "") + assets[i];
    return s + "]}";
}
// Builds one asset entry. Values go in unescaped, so they must not contain quotes or backslashes.
// The default digest is enough for planning, which does not check it; tests that download pass a
// real one. Size has to stay the last field, because the TLS test finds its end by the closing
// brace.
std::string asset(const char* type, const char* version, const char* file, int size, const char* id = "TavrinZoza",
                  const char* sha = "AB") {
    return std::string("{\"PackageId\":\"") + id + "\",\"Version\":\"" + version + "\",\"Type\":\"" + type +
           "\",\"FileName\":\"" + file + "\",\"SHA256\":\"" + sha + "\",\"Size\":" + std::to_string(size) + "}";
}

TEST_F(UpdateTest, PlanChoosesDeltasOrOneFullStep) {
    // The sizes decide between the two routes: two deltas of 300 make 600, less than the full
    // package's 1000, so patches win. With 300 + 700 = 1000 the deltas save nothing and the full
    // package is taken.
    const std::string full6 = asset("Full", "0.6.0", "TavrinZoza-0.6.0-full.nupkg", 1000);
    const std::string full7 = asset("Full", "0.7.0", "TavrinZoza-0.7.0-full.nupkg", 1000);
    const std::string d6 = asset("Delta", "0.6.0", "TavrinZoza-0.6.0-delta.nupkg", 300);
    const std::string d7 = asset("Delta", "0.7.0", "TavrinZoza-0.7.0-delta.nupkg", 300);
    // Deltas need the installed version's package on disk and an unbroken chain, one for each
    // newer release. The first case lists d7 before d6, yet the plan must run in version order.
    // Assets with another package id, a type in the wrong case, or a file name containing a slash
    // or colon are passed over.
    struct Case {
        std::vector<std::string> assets;
        int base;
        int ok;
        std::vector<std::string> files;
        const char* what;
    } cases[] = {
        {{full6, full7, d7, d6}, 1, 1, {"TavrinZoza-0.6.0-delta.nupkg", "TavrinZoza-0.7.0-delta.nupkg"}, "two patches"},
        {{full6, full7, d7}, 1, 1, {"TavrinZoza-0.7.0-full.nupkg"}, "one delta for two releases"},
        {{full6, full7, d6, asset("Delta", "0.7.0", "d7.nupkg", 700)}, 1, 1, {"TavrinZoza-0.7.0-full.nupkg"},
         "deltas as big as the full package"},
        {{full6, full7, d6, d7}, 0, 1, {"TavrinZoza-0.7.0-full.nupkg"}, "no base package"},
        {{asset("Full", "0.7.0", "first.nupkg", 9), asset("Full", "0.7.0", "second.nupkg", 9)}, 0, 1, {"first.nupkg"},
         "equal fulls keep the first"},
        {{asset("Full", "0.9.0", "other.nupkg", 9, "Other"), asset("full", "0.9.0", "lower.nupkg", 9),
          asset("Full", "0.9.0", "../x", 9), asset("Full", "0.9.0", "a:b", 9), full6},
         0, 1, {"TavrinZoza-0.6.0-full.nupkg"}, "ignored assets"},
        {{asset("Full", "0.5.1", "same.nupkg", 9)}, 0, 0, {}, "nothing newer"},
        {{full7, asset("Delta", "0.7.0", "d/7.nupkg", 9)}, 1, 1, {"TavrinZoza-0.7.0-full.nupkg"}, "unsafe delta name"},
    };
    for (const Case& c : cases) {
        // Removed first, so that a base package written for an earlier case does not make deltas
        // possible in a case without one.
        file_delete(tmp / "packages/TavrinZoza-0.5.1-full.nupkg");
        if (c.base) file_write_atomic(tmp / "packages/TavrinZoza-0.5.1-full.nupkg", "base");
        EXPECT_EQ(update_feed_pick(json_parse(feed_of(c.assets))), c.ok) << c.what;
        std::vector<std::string> files;
        // The plan is read after failed picks too: the "nothing newer" case expects it empty, so a
        // pick must not leave the steps of the one before.
        for (const UpdateStep& s : update_run.plan) files.push_back(s.file);
        EXPECT_EQ(files, c.files) << c.what;
    }
    // The two-patch plan: outputs are the full package names, the base the 0.5.1 package.
    file_write_atomic(tmp / "packages/TavrinZoza-0.5.1-full.nupkg", "base");
    // Asserted, not just expected, because the lines below index into the plan.
    ASSERT_EQ(update_feed_pick(json_parse(feed_of({full6, full7, d6, d7}))), 1);
    EXPECT_EQ(update_run.plan[0].output, "TavrinZoza-0.6.0-full.nupkg");
    EXPECT_EQ(update_run.plan[1].kind, 1);
    // The total covers the files to download, 300 + 300, not the full packages the patches
    // produce.
    EXPECT_EQ(update_run.bytes_total, 600);
    EXPECT_EQ(update_run.target_version, "0.7.0");
    EXPECT_EQ(update_run.base_package, tmp / "packages/TavrinZoza-0.5.1-full.nupkg");
    EXPECT_EQ(update_feed_pick(json_parse("{\"Other\":1}")), 0);
    EXPECT_EQ(update_feed_pick(json_parse("[]")), 0);
}

TEST_F(UpdateTest, DownloadDigestAndFailures) {
    LoopbackHttp srv;
    const std::string pkg(300000, 'p');
    uint8_t d[32];
    sha256(pkg.data(), pkg.size(), d);
    std::string sha = hex_encode(d, 32);  // lower case in the feed
    std::string feed_text;
    int pkg_status = 200;
    std::string served = pkg;
    // Answers the feed path with the current feed text and everything else with the package, both
    // by reference, so each stage below only changes the variables.
    srv.route = [&](const tvtest::HttpSeen& s) {
        if (s.path == "/releases.win.json") return tvtest::HttpReply{200, feed_text};
        return tvtest::HttpReply{pkg_status, served, "application/octet-stream"};
    };
    setenv("R3D_UPDATE_FEED", srv.base().c_str(), 1);
    dev_switch_state = -1;
    in_launcher = 1;
    const std::string name = "TavrinZoza-0.7.0-full.nupkg";
    auto feed_with = [&](const std::string& digest) {
        feed_text = feed_of({asset("Full", "0.7.0", name.c_str(), (int)pkg.size(), "TavrinZoza", digest.c_str())});
    };

    // A wrong digest: the file goes and the reason names it.
    feed_with(std::string(64, '0'));
    // The failure is also printed, and the text is checked further down. Only one capture of
    // stdout can be open at a time, so each one is closed before the next begins, even where its
    // text is not used.
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(update_run.state, 6);
    EXPECT_EQ(update_run.fail_reason, name + " did not download correctly.");
    EXPECT_NE(out.find("update: " + name + " did not download correctly.\n"), std::string::npos) << out;
    // A complete file on disk is verified instead of fetched, so a bad one left here would be
    // found again by the next try.
    EXPECT_FALSE(file_exists(tmp / ("packages/" + name)));

    // An empty digest never matches.
    feed_with("");
    // Starts straight from the failed state without update_reset, as a player's second try does.
    update_feed_fetch();
    run_until_settled();
    EXPECT_EQ(update_run.fail_reason, name + " did not download correctly.");

    // 404.
    feed_with(sha);
    pkg_status = 404;
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(update_run.fail_reason, name + " did not download.");
    pkg_status = 200;

    // Nothing newer.
    feed_text = feed_of({asset("Full", "0.5.1", "same.nupkg", 9)});
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(update_run.fail_reason, "There is nothing newer to install.");

    // A file already complete is verified, not fetched again; the right digest in lower case
    // reaches the apply step, which fails here without the applier.
    feed_with(sha);
    file_write_atomic(tmp / ("packages/" + name), pkg);
    const size_t before = srv.count();
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(srv.count(), before + 1);  // the feed only
    EXPECT_EQ(update_run.fail_reason, "The update could not be installed.");
    // A file found on disk counts with its full 300000 bytes, so progress does not stay at zero
    // when nothing is fetched.
    EXPECT_EQ(update_run.bytes_done, (int64_t)pkg.size());
}

TEST_F(UpdateTest, ServerUnreachable) {
    std::string dead;
    {
        // The server lives only inside this block; its address is kept after it has shut down, so
        // nothing answers there.
        LoopbackHttp gone;
        dead = gone.base();
    }
    setenv("R3D_UPDATE_FEED", dead.c_str(), 1);
    dev_switch_state = -1;
    in_launcher = 1;
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(update_run.fail_reason, "The update server could not be reached.");
    EXPECT_NE(out.find("update: The update server could not be reached.\n"), std::string::npos);
}

// Over TLS with a certificate made for the test and trusted through R3D_CA_FILE: a wrong digest and
// "Try again", a cut-off body, and two deltas patched by the real Update program.
TEST_F(UpdateTest, FeedOverTlsRetriesCutOffsAndRealPatches) {
    ASSERT_TRUE(tvtest::make_test_cert(tmp.path));
    LoopbackHttp srv(tmp / "cert.pem", tmp / "key.pem");
    setenv("R3D_CA_FILE", (tmp / "cert.pem").c_str(), 1);
    setenv("R3D_UPDATE_FEED", srv.base().c_str(), 1);
    dev_switch_state = -1;
    in_launcher = 1;
    // Three releases for the patch chain: 0.6.0 changes only the program, while 0.7.0 changes it
    // again, adds b.txt and drops a.txt.
    const Upkg p051{0, "0.5.1", "", {{"tavrin-vero", "0.5.1", 0755}, {"a.txt", "a", 0644}}, {}};
    const Upkg p060{0, "0.6.0", "", {{"tavrin-vero", "0.6.0", 0755}, {"a.txt", "a", 0644}}, {}};
    const Upkg p070{0, "0.7.0", "", {{"tavrin-vero", "0.7.0", 0755}, {"b.txt", "b", 0644}}, {}};
    const std::string b051 = upkg_bytes(p051), b060 = upkg_bytes(p060), b070 = upkg_bytes(p070);
    // A delta (kind 1) names the digest of the package it applies to and carries only changed or
    // new files, then the names to remove. Here a.txt is unchanged and left out. The second delta
    // builds on b060, so it fits only if the first patch rebuilds that package exactly.
    const std::string d060 = upkg_bytes({1, "0.6.0", upkg_sha_hex(b051), {p060.files[0]}, {}});
    const std::string d070 = upkg_bytes({1, "0.7.0", upkg_sha_hex(b060), {p070.files[0], p070.files[1]}, {"a.txt"}});
    std::string feed_text;
    // At -1 the body is sent whole; a later stage sets it to 100 to cut the package off.
    long cut = -1;
    srv.route = [&](const tvtest::HttpSeen& s) {
        // Paths not named below get the feed text, the feed's own path among them.
        tvtest::HttpReply r{200, feed_text};
        if (s.path == "/d060.nupkg") r.body = d060;
        if (s.path == "/d070.nupkg") r.body = d070;
        if (s.path == "/full070.nupkg") r.body = b070, r.truncate_at = cut;
        return r;
    };
    const std::string full = asset("Full", "0.7.0", "full070.nupkg", (int)b070.size(), "TavrinZoza",
                                   upkg_sha_hex(b070).c_str());

    // A wrong digest, then "Try again" with the right one fetches the file anew.
    feed_text = feed_of({asset("Full", "0.7.0", "full070.nupkg", (int)b070.size(), "TavrinZoza",
                               std::string(64, 'b').c_str())});
    testing::internal::CaptureStdout();
    update_feed_fetch();
    run_until_settled();
    EXPECT_EQ(update_run.fail_reason, "full070.nupkg did not download correctly.");
    EXPECT_FALSE(file_exists(tmp / "packages/full070.nupkg"));
    feed_text = feed_of({full});
    size_t before = srv.count();
    update_feed_fetch();
    run_until_settled();
    EXPECT_EQ(srv.count(), before + 2);  // the feed and the package
    EXPECT_EQ(update_run.fail_reason, "The update could not be installed.");  // no Update program here
    EXPECT_EQ(file_read_text(tmp / "packages/full070.nupkg"), b070);

    // A feed the server will not give.
    const std::string feed_saved = feed_text;
    // The capture copies the old route before the new one is assigned, so inner is the earlier
    // handler and not a call to itself. The 500 applies only while feed_text is empty, so the
    // later stages pass through unchanged.
    srv.route = [&, inner = srv.route](const tvtest::HttpSeen& s) {
        tvtest::HttpReply r = inner(s);
        if (s.path == "/releases.win.json" && feed_text.empty()) r.status = 500;
        return r;
    };
    feed_text.clear();
    update_feed_fetch();
    run_until_settled();
    EXPECT_EQ(update_run.fail_reason, "The update server could not be reached.");
    feed_text = feed_saved;

    // A body cut short does not count as downloaded and is not kept.
    file_delete(tmp / "packages/full070.nupkg");
    cut = 100;
    update_feed_fetch();
    run_until_settled();
    EXPECT_EQ(update_run.fail_reason, "full070.nupkg did not download.");
    EXPECT_FALSE(file_exists(tmp / "packages/full070.nupkg"));
    testing::internal::GetCapturedStdout();

    // Two deltas patched by the real Update program from the installed version's package.
    file_copy(TV_UPDATE_EXE, tmp / "Update");
    chmod((tmp / "Update").c_str(), 0755);
    file_write_atomic(tmp / "packages/TavrinZoza-0.5.1-full.nupkg", b051);
    feed_text = feed_of({asset("Full", "0.6.0", "full060.nupkg", (int)b060.size(), "TavrinZoza",
                               upkg_sha_hex(b060).c_str()),
                         full,
                         asset("Delta", "0.6.0", "d060.nupkg", (int)d060.size(), "TavrinZoza", upkg_sha_hex(d060).c_str()),
                         asset("Delta", "0.7.0", "d070.nupkg", (int)d070.size(), "TavrinZoza", upkg_sha_hex(d070).c_str())});
    // Full packages here are smaller than their deltas would be; the plan takes deltas only when
    // they are smaller, so the sizes the feed lists for the fulls are raised.
    for (const char* f : {"full060.nupkg\",\"SHA256", "full070.nupkg\",\"SHA256"}) {
        // The search text includes the start of the next field, so it matches the FileName entry
        // of the wanted asset. The 7 skips over "Size": with its quotes and colon, and the
        // replacement runs up to the entry's closing brace.
        const size_t k = feed_text.find(f);
        ASSERT_NE(k, std::string::npos);
        const size_t sz = feed_text.find("\"Size\":", k) + 7;
        feed_text.replace(sz, feed_text.find('}', sz) - sz, "1000000");
    }
    update_feed_fetch();
    // Used in place of run_until_settled because the program has to be removed in the middle of
    // the run.
    for (int i = 0; i < 2000 && update_busy(); ++i) {
        // Once the last patch runs, the program goes, so that the apply step cannot start and end
        // this process.
        if (update_run.state == 4 && update_run.step == 1) file_delete(tmp / "Update");
        update_poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Two steps show that the deltas were chosen; the full package would have been a single one.
    ASSERT_EQ(update_run.plan.size(), 2u);
    EXPECT_EQ(update_run.fail_reason, "The update could not be installed.");
    EXPECT_EQ(update_run.apply_package, tmp / "packages/full070.nupkg");
    // Both rebuilt packages must match the directly built ones byte for byte, the intermediate
    // 0.6.0 included.
    EXPECT_EQ(file_read_text(tmp / "packages/full060.nupkg"), b060);
    EXPECT_EQ(file_read_text(tmp / "packages/full070.nupkg"), b070);
    unsetenv("R3D_CA_FILE");
}

// In the game the first button never starts the feed updater: it takes the product page's path
// (empty by default, so nothing opens) and the game goes on.
TEST_F(UpdateTest, UpdateNowInTheGameDownloadsNothing) {
    LoopbackHttp srv;
    setenv("R3D_UPDATE_FEED", srv.base().c_str(), 1);
    dev_switch_state = -1;
    in_launcher = 0;
    update_now();
    EXPECT_EQ(update_run.state, 0);
    EXPECT_EQ(srv.count(), 0u);
    in_launcher = 1;
    update_now();
    EXPECT_EQ(update_run.state, 1);
    // Brings the started run to an end while the server still exists.
    run_until_settled();
}

TEST_F(UpdateTest, ProgressTexts) {
    // 12345678 / 1048576 is 11.77, so the single decimal is cut off, not rounded up to 11.8.
    EXPECT_EQ(megabytes_text(12345678), "11.7");
    EXPECT_EQ(megabytes_text(0), "0.0");
    // One second is added before the text is chosen: 58 shows as 59 s, while 59 becomes 60 and
    // turns into 1 min. Minutes are rounded to the nearest: 88 becomes 89 and stays at 1 min, 89
    // becomes 90 and gives 2 min.
    struct Left {
        int64_t left;
        const char* text;
    } lefts[] = {{58, "26% - about 59 s left"},
                 {59, "26% - about 1 min left"},
                 {88, "26% - about 1 min left"},
                 {89, "26% - about 2 min left"},
                 {34, "26% - about 35 s left"}};
    for (const Left& l : lefts) EXPECT_EQ(update_minutes_text(l.left, 26), l.text) << l.left;

    UpdateRun& u = update_run;
    u.plan.push_back({"a.nupkg", "", "0.7.0", "a.nupkg", 47815066, 0});
    u.bytes_total = 47815066;
    u.state = 3;
    EXPECT_EQ(update_status_text(), "Checking the download");
    // No bytes have been counted here, so the full bar during the check comes from the state and
    // not from the byte counts.
    EXPECT_EQ(update_progress_permille(), 1000);
    u.state = 4;
    EXPECT_EQ(update_status_text(), "Applying the 0.7.0 patch");
    u.state = 1;
    EXPECT_EQ(update_status_text(), "Finding the newest version");
    EXPECT_EQ(update_progress_detail(), "0%");
    u.state = 0;
    u.bytes_done = 12897484;
    // 12897484 of 47815066 is 269.7 thousandths, cut down to 269.
    EXPECT_EQ(update_progress_permille(), 269);
}

TEST_F(UpdateTest, RateSampling) {
    UpdateRun& u = update_run;
    u.state = 2;
    u.bytes_total = 1000000;
    u.bytes_done = 0;
    // The first sample only sets the starting point, as there is no earlier one to measure from.
    // Times are in microseconds and passed in, so the test does not depend on the real clock.
    update_rate_sample_at(1000000);
    EXPECT_EQ(u.rate, 0);
    u.bytes_done = 100000;  // stands for the running download's bytes
    update_rate_sample_at(1400000);  // too soon: nothing moves
    // After 0.4 s the sample is skipped and the old time kept, so the next one measures the whole
    // second from 1000000.
    EXPECT_EQ(u.rate_us, 1000000u);
    update_rate_sample_at(2000000);
    // 100000 bytes in one second; the first measured rate is taken as it is, without being blended
    // with the initial 0.
    EXPECT_EQ(u.rate, 100000);
    u.bytes_done = 300000;
    update_rate_sample_at(3000000);
    // Later rates are smoothed, one part new to three parts old: 200000 bytes in the last second
    // against 100000 before gives 125000.
    EXPECT_EQ(u.rate, (200000 + 3 * 100000) / 4);
}

}  // namespace
