/*
 * Finds out whether a newer release exists, shows its notes in a panel and, in the launcher,
 * downloads and installs it. Two state machines run side by side: update_check_latest fetches the
 * version and notes once and is driven by drawing the panel, while update_poll moves the install
 * forward and has to be called separately. An install goes from feed to plan, then download, hash
 * check and, for deltas, patching, package by package, until update_apply starts the external tool
 * and ends the process. The run's progress lives in update_run, which the panel only reads.
 */
#include "services/update.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/hud/sound_cues.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/process.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "services/launcher.h"
#include "services/telemetry.h"
#include "services/version.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// Build settings: the feed base (https://host/path, no trailing slash) and the web pages. Empty
// by default: nothing is fetched and nothing opens.
#ifndef TV_UPDATE_FEED
#define TV_UPDATE_FEED ""
#endif
#ifndef TV_PRODUCT_PAGE
#define TV_PRODUCT_PAGE ""
#endif
#ifndef TV_CHANGELOG_PAGE
#define TV_CHANGELOG_PAGE ""
#endif

// 0 not asked yet, 1 request pending, 2 finished with nothing to show, 3 a newer version exists, 4
// the running version is the latest (set in the launcher only). update_latest_version and the
// notes are filled just for 3 and 4.
int update_check_state = 0;
std::string update_latest_version;
Val update_latest_notes;
int update_latest_has_notes = 0;
// HTTP handle of the version check; 0 or less means there is none.
static int update_check_request = 0;

// state is 0 idle, 1 fetching the feed, 2 downloading, 3 hashing, 4 patching, 5 installing, 6
// failed. The run owns what the current state waits on: request in 1 and 2, hash_fd in 3, child in
// 4. Whoever leaves a state must release its handle, as update_fail does for all three.
UpdateRun update_run = {};

// Wrapped note lines for the panel. The key holds wrap width, text size and language but not the
// notes themselves, so anything that replaces the notes must clear the key too, as update_reset
// does.
static struct {
    std::vector<std::string> lines;
    std::string key;
} update_notes_cache;

// ---- version check --------------------------------------------------------------------------

static int version_part(const std::string& s) {
    // Reads leading digits only: "4-beta" gives 4, and text without digits gives 0.
    return (int)strtol(s.c_str(), nullptr, 10);
}

// 1 when a is newer than b, else 0, also when they are equal. Three parts are compared as numbers,
// so 1.10.0 beats 1.9.3 because 10 > 9. Absent parts count as 0, which makes "1.2" equal to
// "1.2.0", and a fourth part is ignored.
int version_newer(const std::string& a, const std::string& b) {
    int va[3] = {0, 0, 0}, vb[3] = {0, 0, 0};
    auto split = [](const std::string& t, int* v) {
        size_t i = 0;
        for (int k = 0; k < 3 && i <= t.size(); ++k) {
            size_t e = t.find('.', i);
            if (e == std::string::npos) e = t.size();
            v[k] = version_part(t.substr(i, e - i));
            if (e == t.size()) break;
            i = e + 1;
        }
    };
    split(a, va);
    split(b, vb);
    for (int k = 0; k < 3; ++k)
        if (va[k] != vb[k]) return va[k] > vb[k];
    return 0;
}

// The developer switch wins over the built-in feed. An empty result means no feed, and callers
// then use request 0 instead of opening one.
std::string update_feed_base() {
    if (dev_switch_set("R3D_UPDATE_FEED")) return dev_switch_value("R3D_UPDATE_FEED");
    return TV_UPDATE_FEED;
}

// Meant to be called again and again: the first call sends the request, later ones poll it, and
// once the state has passed 1 they return at once. A failed check ends in state 2 and is not
// retried until update_reset.
void update_check_latest() {
    // Naming a feed by switch overrides the switch that turns checks off.
    if (!dev_switch_set("R3D_UPDATE_FEED") && dev_switch_set("R3D_NO_UPDATE")) return;
    if (update_check_state == 0) {
        const std::string base = update_feed_base();
        update_check_state = 1;
        update_check_request = base.empty() ? 0 : http_open("GET", base + "/latest.json");
        if (update_check_request > 0) http_start(update_check_request);
        return;
    }
    if (update_check_state != 1) return;
    const int h = update_check_request;
    // Without a request the status counts as 0, which is neither pending (negative) nor a 2xx
    // answer, so an empty feed address ends in state 2 on the second call.
    const int st = h > 0 ? http_status(h) : 0;
    if (st < 0) return;
    // Set ahead of the parsing, so a bad status, a broken body or an older version all end as
    // "nothing to show"; only a kept version changes it again.
    update_check_state = 2;
    if (st >= 200 && st <= 299) {
        const char* body = http_body(h);
        Val v = json_parse(body ? std::string_view(body, (size_t)http_body_length(h)) : std::string_view());
        if (json_tag(v) == JSON_OBJ && json_object_has(v, "version")) {
            const Val& vv = json_object_get(v, "version");
            const std::string ver = json_tag(vv) == JSON_STR ? json_as_text(vv) : std::string();
            int keep = 0;
            // The newer test compares numbers but the equal test compares text: "1.2" against a
            // running "1.2.0" is neither, and nothing is shown. The equal case lets the launcher
            // show the notes of the version already installed.
            if (version_newer(ver, game_version)) {
                keep = 3;
            } else if (ver == game_version && in_launcher) {
                keep = 4;
            }
            if (keep) {
                update_latest_version = ver;
                update_latest_has_notes = json_object_has(v, "notes");
                if (update_latest_has_notes) update_latest_notes = json_object_get(v, "notes");
                update_check_state = keep;
            }
        }
    }
    if (h > 0) http_close(h);
    update_check_request = 0;
}

// The notes are an object of language code to array of strings. A language that is absent falls
// back to "en", and without that the list is empty. An entry that is not a string becomes an empty
// note, so the count still matches the array.
std::vector<std::string> update_notes() {
    std::vector<std::string> out;
    if (!update_latest_has_notes || json_tag(update_latest_notes) != JSON_OBJ) return out;
    std::string l = lang_code.empty() ? "en" : lang_code;
    if (!json_object_has(update_latest_notes, l)) l = "en";
    if (!json_object_has(update_latest_notes, l)) return out;
    const Val& arr = json_object_get(update_latest_notes, l);
    if (json_tag(arr) != JSON_ARR) return out;
    for (int i = 0; i < json_len(arr); ++i) {
        const Val& e = json_at(arr, i);
        out.push_back(json_tag(e) == JSON_STR ? json_as_text(e) : std::string());
    }
    return out;
}

// ---- paths ----------------------------------------------------------------------------------

void update_reset() {
    if (update_run.request > 0) http_close(update_run.request);
    if (update_run.child >= 0) process_release(update_run.child);
    // Descriptor 0 is standard input, so a hash_fd of 0 is not closed here.
    if (update_run.hash_fd >= 0 && update_run.hash_fd != 0) close(update_run.hash_fd);
    update_run = UpdateRun{};
    update_run.request = -1;
    update_run.child = -1;
    update_run.hash_fd = -1;
    update_check_state = 0;
    update_latest_version.clear();
    update_latest_notes = Val{};
    update_latest_has_notes = 0;
    if (update_check_request > 0) http_close(update_check_request);
    update_check_request = 0;
    update_notes_cache = {};
}

std::string update_pack_id() {
    if (dev_switch_set("R3D_UPDATE_PACKID")) return dev_switch_value("R3D_UPDATE_PACKID");
    return "TavrinZoza";
}

// The executable sits one folder below the install root; the packages folder and the Update tool
// are found from this root.
std::string update_root() {
    if (dev_switch_set("R3D_UPDATE_ROOT")) return dev_switch_value("R3D_UPDATE_ROOT");
    return exe_dir() + "/..";
}

std::string update_packages_dir() {
    if (dev_switch_set("R3D_UPDATE_PACKAGES")) return dev_switch_value("R3D_UPDATE_PACKAGES");
    return update_root() + "/packages";
}

std::string update_package_path(const std::string& file) { return update_packages_dir() + "/" + file; }
std::string update_exe_path() { return update_root() + "/Update"; }

// Accepts a name only if it is a single path component. Names come from the feed and are appended
// to the packages folder, so separators, a colon, "." and ".." would point elsewhere, and a NUL
// would cut the path short in C calls.
int update_name_ok(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return 0;
    return n.find_first_of("/\\:") == std::string::npos && n.find('\0') == std::string::npos;
}

static std::string member_text(const Val& o, const char* k) {
    const Val& v = json_object_get(o, k);
    return json_tag(v) == JSON_STR ? json_as_text(v) : std::string();
}

// Prefers the file name the feed lists for that version's full package; otherwise builds one, so
// version 1.4.0 gives the pack id followed by "-1.4.0-full.nupkg". It names both the installed
// version's package, where patching starts, and the output of each delta.
std::string update_full_package_name(const Val& feed, const std::string& version) {
    const Val& assets = json_object_get(feed, "Assets");
    const std::string pack = update_pack_id();
    for (int i = 0; i < json_len(assets); ++i) {
        const Val& a = json_at(assets, i);
        if (member_text(a, "PackageId") == pack && member_text(a, "Type") == "Full" &&
            member_text(a, "Version") == version && update_name_ok(member_text(a, "FileName")))
            return member_text(a, "FileName");
    }
    return pack + "-" + version + "-full.nupkg";
}

// ---- the plan -------------------------------------------------------------------------------

int update_feed_pick(const Val& feed) {
    UpdateRun& u = update_run;
    u.plan.clear();
    if (json_tag(feed) != JSON_OBJ || !json_object_has(feed, "Assets")) return 0;
    const Val& assets = json_object_get(feed, "Assets");
    const std::string pack = update_pack_id();
    struct Asset {
        std::string version, file, sha;
        int32_t size;
    };
    std::vector<Asset> deltas;
    Asset best{};
    // newer_fulls counts the full releases above the running version, which is how many deltas an
    // unbroken chain must have.
    int have_best = 0, newer_fulls = 0;
    for (int i = 0; i < json_len(assets); ++i) {
        const Val& a = json_at(assets, i);
        if (json_tag(a) != JSON_OBJ || member_text(a, "PackageId") != pack) continue;
        const std::string type = member_text(a, "Type");
        Asset x{member_text(a, "Version"), member_text(a, "FileName"), member_text(a, "SHA256"),
                json_get_int(a, "Size", 0)};
        if (!update_name_ok(x.file)) continue;
        if (type == "Full") {
            if (version_newer(x.version, game_version)) newer_fulls++;
            if (!have_best || version_newer(x.version, best.version)) {
                best = x;
                have_best = 1;
            }
        } else if (type == "Delta") {
            // A delta's version can become part of its output file name through
            // update_full_package_name, so it must hold no separators either.
            if (x.version.find_first_of("/\\:") != std::string::npos) continue;
            deltas.push_back(x);
        }
    }
    if (!have_best || !version_newer(best.version, game_version)) return 0;
    u.target_version = best.version;
    const std::string base = update_package_path(update_full_package_name(feed, game_version));
    std::vector<Asset> chain;
    // Keeps the deltas above the running version up to and including the target.
    for (const Asset& d : deltas)
        if (version_newer(d.version, game_version) && !version_newer(d.version, best.version)) chain.push_back(d);
    // Oldest first, because each patch is applied to the result of the one before it.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const Asset& a, const Asset& b) { return version_newer(b.version, a.version) == 1; });
    int64_t sum = 0;
    for (const Asset& d : chain) sum += d.size;
    // Deltas need the installed version's full package on disk, one delta per newer release and a
    // smaller download than the full package. Example: running 1.2.0, with fulls 1.3.0 and 1.4.0
    // of 400 MB and deltas of 30 and 50 MB, the chain has 2 of 2 and 80 < 400, so deltas are used.
    // Were the 1.3.0 delta absent, 1 of 2 would select the full package.
    if (file_exists(base) && !chain.empty() && (int)chain.size() == newer_fulls && sum < (int64_t)best.size) {
        for (const Asset& d : chain)
            u.plan.push_back({d.file, d.sha, d.version, update_full_package_name(feed, d.version), d.size, 1});
        u.base_package = base;
    } else {
        // Kind 0 is a full package, which is installed as it is; kind 1 is a delta, which has to
        // be patched first.
        u.plan.push_back({best.file, best.sha, best.version, best.file, best.size, 0});
    }
    u.bytes_total = 0;
    for (const UpdateStep& s : u.plan) u.bytes_total += s.size;
    u.bytes_done = 0;
    u.step = 0;
    return 1;
}

// ---- the state machine ----------------------------------------------------------------------

int update_busy() { return update_run.state != 0 && update_run.state != 6; }

// Ends the run from any state: reports the reason, releases whatever the run holds and leaves
// state 6, which update_busy treats as idle so that a retry can start. The plan and the packages
// already on disk stay.
void update_fail(const std::string& reason) {
    UpdateRun& u = update_run;
    printf("update: %s\n", reason.c_str());
    Val p = json_object();
    json_object_set(p, "reason", json_str(reason));
    telemetry_event("update_failed", p);
    u.fail_reason = reason;
    u.state = 6;
    if (u.request > 0) http_close(u.request);
    u.request = -1;
    if (u.child >= 0) process_release(u.child);
    u.child = -1;
    if (u.hash_fd >= 0) close(u.hash_fd);
    u.hash_fd = -1;
}

// unlink does not remove a directory, so rmdir is tried next; it succeeds only on an empty one.
static void remove_path(const std::string& p) {
    if (unlink(p.c_str()) != 0) rmdir(p.c_str());
}

// Starts a run, and also restarts one after a failure. With no feed address or no handle the state
// still becomes 1, and the next update_poll turns that into the "could not be reached" failure.
void update_feed_fetch() {
    UpdateRun& u = update_run;
    if (!update_installed()) {
        open_in_shell(TV_PRODUCT_PAGE);
        return;
    }
    mkdir_p(update_packages_dir());
    u.fail_reason.clear();
    const std::string base = update_feed_base();
    u.request = base.empty() ? 0 : http_open("GET", base + "/releases.win.json");
    if (u.request > 0) http_start(u.request);
    u.state = 1;
}

void update_now() {
    // Outside the launcher nothing is downloaded or run: the product page opens and the game goes on.
    if (in_launcher)
        update_feed_fetch();
    else
        open_in_shell(TV_PRODUCT_PAGE);
}

// Fetches package i, or goes straight to the hash check when a file of the expected size is
// already there. That is how a retry reuses finished packages. A file of any other size is a
// leftover and is removed first. If no request can be opened, the next poll fails the step.
void update_download(int i) {
    UpdateRun& u = update_run;
    u.step = i;
    const UpdateStep& s = u.plan[(size_t)i];
    const std::string path = update_package_path(s.file);
    if (file_exists(path) && file_size(path) == (int64_t)s.size) {
        update_hash_start(i);
        return;
    }
    remove_path(path);
    u.request = http_open("GET", update_feed_base() + "/" + s.file);
    if (u.request > 0) {
        http_download_path_set(u.request, path);
        http_start(u.request);
    }
    // Drops the rate mark so that the time spent checking and patching the previous package is not
    // measured as slow download. The smoothed rate itself carries over.
    u.rate_us = 0;
    u.state = 2;
}

void update_hash_start(int i) {
    UpdateRun& u = update_run;
    u.step = i;
    const std::string path = update_package_path(u.plan[(size_t)i].file);
    // Close-on-exec keeps the descriptor out of a process spawned while the file is open.
    u.hash_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (u.hash_fd < 0) {
        update_fail("The download could not be checked.");
        return;
    }
    sha256_begin(&u.hash);
    u.hash_done = 0;
    u.state = 3;
    u.step_started = (int64_t)time(nullptr);
}

// Reads at most one chunk of the file; 1 when the digest is complete.
static int hash_step(std::string* hex) {
    UpdateRun& u = update_run;
    static std::vector<uint8_t> buf(1 << 20);
    // The budget is tested before each read of up to 1 MiB, so reading stops at the first read
    // that uses it up.
    int64_t budget = UPDATE_HASH_CHUNK;
    while (budget > 0) {
        ssize_t n = read(u.hash_fd, buf.data(), buf.size());
        if (n < 0) {
            hex->clear();
            close(u.hash_fd);
            u.hash_fd = -1;
            return 1;
        }
        // A read of 0 is the end of the file, and only here is the digest finished. It is turned
        // to upper case, as the feed's value is in update_poll, so letter case does not matter.
        if (n == 0) {
            uint8_t d[32];
            sha256_end(&u.hash, d);
            *hex = hex_encode(d, 32);
            for (char& c : *hex) c = (char)toupper((unsigned char)c);
            close(u.hash_fd);
            u.hash_fd = -1;
            return 1;
        }
        sha256_add(&u.hash, buf.data(), (size_t)n);
        u.hash_done += n;
        budget -= n;
    }
    return 0;
}

// Runs the Update tool to build the full package of step i from base_package and the delta.
void update_patch_start(int i) {
    UpdateRun& u = update_run;
    const UpdateStep& s = u.plan[(size_t)i];
    const std::string out = update_package_path(s.output);
    // Removed beforehand so that a file found after the tool ends was written by this run and not
    // an earlier one.
    remove_path(out);
    u.child = process_spawn(update_exe_path(), {"patch", "--silent", "--old", u.base_package, "--delta",
                                                update_package_path(s.file), "--output", out});
    if (u.child < 0) {
        update_fail("The " + s.version + " patch could not be started.");
        return;
    }
    // The output becomes the base of the next step. From 1.2.0, the first patch makes the 1.3.0
    // package and the second turns that into 1.4.0. It moves only after a successful start, and
    // update_poll looks for this path when the tool has ended.
    u.base_package = out;
    u.state = 4;
    u.step_started = (int64_t)time(nullptr);
}

// Starts the installer with this process's id to wait for and then exits, so on success it does
// not return. Only a failed start comes back, as state 6.
void update_apply() {
    UpdateRun& u = update_run;
    u.child = process_spawn(update_exe_path(), {"apply", "--silent", "--waitPid", std::to_string((long long)getpid()),
                                                "--package", u.apply_package});
    if (u.child < 0) {
        update_fail("The update could not be installed.");
        return;
    }
    u.state = 5;
    printf("update: installing %s; the launcher closes for it\n", u.target_version.c_str());
    Val p = json_object();
    json_object_set(p, "to_version", json_str(u.target_version));
    telemetry_event("update_installing", p);
    // _exit runs no exit handlers or destructors and flushes no stdio buffers, so the queue, the
    // settings and the output must be written by hand. The queue is saved after the event is
    // added, or the event would be lost.
    telemetry_queue_save();
    settings_save();
    fflush(stdout);
    _exit(0);
}

// Called once package i has passed its hash check; only now does its size count as done. A full
// package is applied directly, while a delta goes on to patching.
void update_next(int i) {
    UpdateRun& u = update_run;
    const UpdateStep& s = u.plan[(size_t)i];
    u.bytes_done += s.size;
    if (s.kind == 1) {
        update_patch_start(i);
    } else {
        u.apply_package = update_package_path(s.file);
        update_apply();
    }
}

// Does one step of the install without waiting: a negative status or exit code means still
// running, and the call returns. States 0, 5 and 6 have nothing to poll.
void update_poll() {
    UpdateRun& u = update_run;
    switch (u.state) {
        case 1: {
            const int st = u.request > 0 ? http_status(u.request) : 0;
            if (st < 0) return;
            int parsed = 0;
            Val feed;
            if (st >= 200 && st <= 299) {
                const char* body = http_body(u.request);
                feed = json_parse(body ? std::string_view(body, (size_t)http_body_length(u.request)) : std::string_view());
                // Says only that the server answered with 2xx. A body that is not a usable feed is
                // turned down by update_feed_pick and reported as nothing newer, not as an
                // unreachable server.
                parsed = 1;
            }
            if (u.request > 0) http_close(u.request);
            u.request = -1;
            if (!parsed) {
                update_fail("The update server could not be reached.");
            } else if (update_feed_pick(feed)) {
                Val p = json_object();
                json_object_set(p, "to_version", json_str(u.target_version));
                json_object_set(p, "packages", json_int((int32_t)u.plan.size()));
                json_object_set(p, "bytes", json_int((int32_t)u.bytes_total));
                telemetry_event("update_started", p);
                update_download(0);
            } else {
                update_fail("There is nothing newer to install.");
            }
            return;
        }
        case 2: {
            const int st = u.request > 0 ? http_status(u.request) : 0;
            if (st < 0) return;
            if (u.request > 0) http_close(u.request);
            u.request = -1;
            const UpdateStep& s = u.plan[(size_t)u.step];
            if (st >= 200 && st <= 299) {
                update_hash_start(u.step);
            } else {
                // Removes what arrived of the file, so that a later run starts this package
                // afresh.
                remove_path(update_package_path(s.file));
                update_fail(s.file + " did not download.");
            }
            return;
        }
        case 3: {
            std::string hex;
            if (!hash_step(&hex)) return;
            const UpdateStep& s = u.plan[(size_t)u.step];
            std::string want = s.sha;
            for (char& c : want) c = (char)toupper((unsigned char)c);
            // A feed entry without a SHA256 never passes. The file is deleted on a mismatch
            // because update_download would otherwise accept it again by its size alone.
            if (!hex.empty() && !want.empty() && hex == want) {
                update_next(u.step);
            } else {
                remove_path(update_package_path(s.file));
                update_fail(s.file + " did not download correctly.");
            }
            return;
        }
        case 4: {
            const int code = process_exit_code(u.child);
            if (code < 0) return;
            process_release(u.child);
            u.child = -1;
            const UpdateStep& s = u.plan[(size_t)u.step];
            // Exit code 0 is not enough; the output package must exist too. After the last delta
            // that output is the complete target package, and it is the one installed.
            if (code == 0 && file_exists(u.base_package)) {
                if (u.step + 1 < (int)u.plan.size()) {
                    update_download(u.step + 1);
                } else {
                    u.apply_package = u.base_package;
                    update_apply();
                }
            } else {
                update_fail("Patching to " + s.version + " failed.");
            }
            return;
        }
        default: return;
    }
}

// ---- progress texts -------------------------------------------------------------------------

int64_t update_bytes_so_far() {
    const UpdateRun& u = update_run;
    int64_t b = u.bytes_done;
    if (u.state == 2 && u.request > 0) b += http_bytes_received(u.request);
    return b;
}

int update_progress_permille() {
    const UpdateRun& u = update_run;
    if (u.bytes_total <= 0) return 0;
    int64_t v = u.bytes_done;
    if (u.state == 2) v = update_bytes_so_far();
    // While a package is being checked its size is not yet in bytes_done, so it is added here;
    // otherwise the bar would drop back after each download. In state 4 update_next has already
    // counted it.
    if (u.state == 3 && u.step < (int)u.plan.size()) v = u.bytes_done + u.plan[(size_t)u.step].size;
    // Dividing by a thousandth of the total, rounded down, can overshoot: a total of 5999 gives d
    // = 5 and, at the end, 1199, hence the cap at 1000. The minimum of 1 avoids a division by zero
    // for tiny totals.
    int64_t d = u.bytes_total / 1000;
    if (d < 1) d = 1;
    int64_t p = v / d;
    return (int)(p > 1000 ? 1000 : p);
}

std::string megabytes_text(int64_t n) {
    // 104858 bytes is a tenth of a MiB, rounded up. 5,000,000 bytes give 47 tenths, shown as
    // "4.7"; the rest is cut off, not rounded.
    int64_t t = n / 104858;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

std::string update_status_text() {
    const UpdateRun& u = update_run;
    const UpdateStep* s = u.step < (int)u.plan.size() ? &u.plan[(size_t)u.step] : nullptr;
    switch (u.state) {
        case 1: return "Finding the newest version";
        case 2: {
            // Taking bytes_done off leaves the bytes of this package alone, to match the package
            // size shown beside it.
            const int64_t got = update_bytes_so_far() - u.bytes_done;
            return "Downloading " + megabytes_text(got) + " of " + megabytes_text(s ? s->size : 0) + " MB";
        }
        case 3: return "Checking the download";
        case 4: return "Applying the " + (s ? s->version : std::string()) + " patch";
        case 5: return "Installing";
        default: return "";
    }
}

// Adds one second so that it never shows 0 s. 58 gives "59 s"; from 59 on it shows rounded
// minutes: 59 gives 90 / 60 = 1 and 100 gives 131 / 60 = 2.
std::string update_minutes_text(int64_t left, int p) {
    if (left + 1 <= 59) return std::to_string(p) + "% - about " + std::to_string(left + 1) + " s left";
    return std::to_string(p) + "% - about " + std::to_string((left + 31) / 60) + " min left";
}

// Hashing and patching show the seconds elapsed, since no bytes arrive then. A download shows the
// time left for the whole plan, and only the percentage until a rate is known, which also keeps
// the division below from a zero rate.
std::string update_progress_detail() {
    const UpdateRun& u = update_run;
    if (u.state == 3 || u.state == 4)
        return "Working - " + std::to_string((long long)((int64_t)time(nullptr) - u.step_started)) + " s";
    const int p = update_progress_permille() / 10;
    if (u.state != 2 || u.rate <= 0) return std::to_string(p) + "%";
    const int64_t left = (u.bytes_total - update_bytes_so_far()) / u.rate;
    return update_minutes_text(left, p);
}

// Smooths the download rate in bytes per second from samples at least half a second apart; the
// first call of a download only sets the mark. Example: 3,000,000 bytes in 600 ms give 5,000,000,
// and with an old rate of 9,000,000 the new one is (5 + 3 * 9) / 4 = 8 million. A rate of 0 is
// replaced outright.
void update_rate_sample_at(uint64_t now) {
    UpdateRun& u = update_run;
    if (u.state != 2) return;
    const int64_t b = update_bytes_so_far();
    if (u.rate_us != 0) {
        const uint64_t dt = now - u.rate_us;
        if (dt < 500000) return;
        const int64_t ms = (int64_t)(dt / 1000);
        const int64_t r = ms > 0 ? (b - u.rate_bytes) / ms * 1000 : 0;
        u.rate = u.rate == 0 ? r : (r + 3 * u.rate) / 4;
    }
    u.rate_us = now;
    u.rate_bytes = b;
}

void update_rate_sample() { update_rate_sample_at(clock_us()); }

// The length of the longest prefix of s that ends at a UTF-8 boundary and fits width (at least
// one character).
static size_t fitting_prefix(const std::string& s, int size, int width) {
    size_t best = 0;
    for (size_t i = 1; i <= s.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, so cutting in front of it would split
        // that character.
        if (i < s.size() && ((unsigned char)s[i] & 0xC0) == 0x80) continue;
        if (text_width(size, s.substr(0, i).c_str()) > width) break;
        best = i;
    }
    // Even when nothing fits, one whole character is taken, so the cutting loop in text_wrap_lines
    // moves forward on each pass.
    if (best == 0) {
        best = 1;
        while (best < s.size() && ((unsigned char)s[best] & 0xC0) == 0x80) ++best;
    }
    return best;
}

// Appends to lines and returns their total number, including those already there. Breaks at
// spaces, and runs of spaces become one. With room for 10 equally wide characters, "find the
// campfire" gives "find the" and "campfire". Empty text adds nothing.
int text_wrap_lines(std::vector<std::string>& lines, int size, int width, const std::string& text) {
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t e = text.find(' ', i);
        if (e == std::string::npos) e = text.size();
        const std::string word = text.substr(i, e - i);
        i = e;
        const std::string cand = line.empty() ? word : line + " " + word;
        if (text_width(size, cand.c_str()) <= width) {
            line = cand;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = word;
        // A single word wider than the line is cut into pieces; the last piece stays open so that
        // the next word can join it.
        while (text_width(size, line.c_str()) > width) {
            const size_t k = fitting_prefix(line, size, width);
            lines.push_back(line.substr(0, k));
            line = line.substr(k);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return (int)lines.size();
}

// ---- the panel ------------------------------------------------------------------------------

int update_progress(int x, int y, int w) {
    const UpdateRun& u = update_run;
    const float a = ui_fade;
    if (u.state == 6) {
        const float* c = ui_palette[7];
        const int bottom = text_draw_wrapped(x, y, ui_px(20), w, translate(u.fail_reason.c_str()), c[0], c[1], c[2], a);
        return bottom - y + ui_px(10);
    }
    ui_text_fit(x, y, ui_px(21), w, translate(update_status_text().c_str()), 4, a, false);
    const int by = y + ui_px(34), bh = ui_px(10);
    overlay_rect(x, by, w, bh, 0.62f, 0.62f, 0.6f, 0.35f);
    const int fill = (int)((int64_t)w * update_progress_permille() / 1000);
    if (fill >= 1) ui_box_rgba(x, by, fill, bh, ui_palette[3][0], ui_palette[3][1], ui_palette[3][2], a);
    if (u.state == 3 || u.state == 4) {
        const int ms = (int)(ui_clock * 1000.0f);
        // A stripe a fifth of the bar wide crosses it every 1.5 s to show work without measurable
        // progress. p is its right edge and runs past w so that the stripe slides out fully. With
        // w = 400, halfway through p is 240 and the stripe covers 160 to 240.
        const int p = (ms % 1500) * (w + w / 5) / 1500;
        const int s0 = std::max(p - w / 5, 0), s1 = std::min(p, w);
        if (s1 > s0) overlay_rect(x + s0, by, s1 - s0, bh, 1.0f, 0.93f, 0.78f, 0.85f * a);
    }
    update_rate_sample();
    ui_text_fit(x, by + bh + ui_px(12), ui_px(18), w, translate(update_progress_detail().c_str()), 5, a, false);
    if (u.plan.size() >= 2) {
        const std::string line = "Package " + std::to_string(u.step + 1) + " of " + std::to_string(u.plan.size());
        ui_text(x, by + ui_px(40), ui_px(18), translate(line.c_str()), 5, a);
        return ui_px(112);
    }
    return ui_px(84);
}

// Width a button needs for its translated label: text at 44% of the button height, plus padding
// and room in proportion to the text size. With ui_px(54) = 54 and ui_px(24) = 24 the size is 23
// and the extra is 24 + 53 = 77.
static int label_need(const char* label) {
    const int size = ui_px(54) * 44 / 100;
    return text_width(size, translate(label)) + ui_px(24) + size * 7 / 3;
}

// Computes the panel's geometry and, as a side effect, refreshes the wrapped notes. It must
// therefore run before the cached lines are drawn or read through update_notes_lines.
UpdatePanelLayout update_panel_layout(int left, int bottom) {
    UpdatePanelLayout L{};
    const int cs = update_check_state;
    const UpdateRun& u = update_run;
    const int W = ui_screen_w();
    const int right = W - ui_px(90);
    L.top = ui_px(90);
    L.width = std::min(right - left, ui_px(460));
    // The minimum wins over the available space, so in a narrow window the panel reaches past left
    // instead of shrinking further.
    if (L.width < ui_px(320)) L.width = ui_px(320);
    L.x = right - L.width;
    L.inner = L.width - 2 * ui_px(28);
    const int bh = ui_px(54), gap = ui_px(12);
    L.first = in_launcher && update_installed() ? "Update now" : "Download";
    L.second = cs == 3 ? "What's new" : "All versions";
    const int half = (L.inner - gap) / 2;
    // If either label is too wide for half the row, the two buttons go one above the other.
    L.stacked = label_need(L.first) > half || label_need(L.second) > half;
    // The progress block replaces the buttons once a run has started, and stays after a failure to
    // hold the message and the retry button.
    L.progress = cs == 3 && u.state != 0 && in_launcher;
    L.block = ui_px(54);
    if (L.progress)
        L.block = u.state == 6 ? ui_px(130) : u.plan.size() > 1 ? ui_px(112) : ui_px(84);
    else if (cs == 3 && L.stacked)
        L.block = 2 * bh + gap;

    const int wrap = L.inner - ui_px(18), size = ui_px(20);
    const std::string key = std::to_string(wrap) + "/" + std::to_string(size) + "/" + lang_code;
    if (key != update_notes_cache.key) {
        update_notes_cache.key = key;
        update_notes_cache.lines.clear();
        const std::vector<std::string> notes = update_notes();
        const int dash = text_width(size, "- ");
        for (size_t i = 0; i < notes.size(); ++i) {
            if (i) update_notes_cache.lines.push_back("");
            std::vector<std::string> pieces;
            // Wrapped narrower by the width of the dash, so that the prefix added below still
            // fits. Empty entries in the cache are the short gaps between notes.
            text_wrap_lines(pieces, size, wrap - dash, notes[i]);
            for (size_t k = 0; k < pieces.size(); ++k) update_notes_cache.lines.push_back((k ? "  " : "- ") + pieces[k]);
        }
    }
    L.line_h = size * 13 / 10;
    L.content = 0;
    for (const std::string& l : update_notes_cache.lines) L.content += l.empty() ? ui_px(6) : L.line_h;
    // Everything but the notes, in the order update_panel stacks it from top to bottom; a changed
    // distance there must be changed here. At scale 1 with a block of 54 it comes to 226.
    const int fixed = ui_px(24) + ui_px(34) + ui_px(28) + ui_px(40) + ui_px(20) + L.block + ui_px(26);
    L.notes_area = ui_px(370);
    // Shrinks the notes so that the panel ends 24 units above bottom. With top 90, fixed 226 and
    // bottom 600, 370 becomes 576 - 90 - 226 = 260.
    if (L.top + fixed + L.notes_area > bottom - ui_px(24)) L.notes_area = bottom - ui_px(24) - L.top - fixed;
    // At least three lines stay visible even if the panel then passes bottom. The limit to the
    // content comes last, so short notes leave no empty space.
    if (L.notes_area < 3 * L.line_h) L.notes_area = 3 * L.line_h;
    if (L.notes_area > L.content) L.notes_area = L.content;
    L.height = fixed + L.notes_area;
    return L;
}

const std::vector<std::string>& update_notes_lines() { return update_notes_cache.lines; }

// Draws the panel each frame and handles its buttons; nothing is drawn unless the check ended in
// state 3 or 4.
void update_panel(int left, int bottom) {
    update_check_latest();
    const int cs = update_check_state;
    if (cs != 3 && cs != 4) return;
    const UpdateRun& u = update_run;
    const float a = ui_fade;
    const UpdatePanelLayout L = update_panel_layout(left, bottom);
    const int px = L.x, top = L.top, width = L.width, inner = L.inner, ix = px + ui_px(28);
    const int bh = ui_px(54), gap = ui_px(12), half = (inner - gap) / 2;
    const char *first = L.first, *second = L.second;
    const bool stacked = L.stacked, progress = L.progress;
    const int c = L.block, lh = L.line_h, empty_h = ui_px(6), size = ui_px(20), area = L.notes_area,
              content = L.content, ph = L.height;
    ui_panel(px, top, width, ph, a);

    const int ty = top + ui_px(24);
    ui_icon_pal(ui_icon_index("star"), ix, ty + ui_px(2), ui_px(34), 3, a);
    ui_text_fit(ix + ui_px(34) + ui_px(14), ty, ui_px(34), inner - ui_px(48),
                translate(cs == 3 ? "A new version is out" : "What's new"), 4, a, false);
    ui_box_rgba(ix, ty + ui_px(34) + ui_px(14), inner, ui_px(2), ui_palette[2][0], ui_palette[2][1], ui_palette[2][2],
                0.6f * a);
    const int vy = ty + ui_px(34) + ui_px(28);
    std::string vline = "Tavrin Vero " + update_latest_version;
    if (cs == 4) vline += " - the newest version";
    ui_text_fit(ix, vy, ui_px(24), inner, translate(vline.c_str()), 3, a, false);

    const int ny = vy + ui_px(40);
    // A developer switch holds list 30 at a given offset, except in frames where the wheel moves.
    // The same number must be used for setting and drawing the list.
    if (dev_switch_set("R3D_UPDATE_SCROLL") && ui_input.wheel == 0) {
        ui_scroll_table_make();
        ui_scroll_set(30, (int32_t)((float)decimal_int(dev_switch_value("R3D_UPDATE_SCROLL")) * ui_scale));
    }
    const int off = ui_scroll_list(30, ix, ny, inner, area, content);
    int ly = ny - off;
    const float* p5 = ui_palette[5];
    for (const std::string& l : update_notes_cache.lines) {
        const int h = l.empty() ? empty_h : lh;
        // Lines wholly outside the visible area are skipped but still move ly on, so the rest keep
        // their places. Lines partly inside are drawn.
        if (!l.empty() && ly + h > ny && ly < ny + area) text_draw(ix, ly, size, l.c_str(), p5[0], p5[1], p5[2], a);
        ly += h;
    }
    ui_scroll_end();

    // Measured up from the panel's lower edge, so the buttons stay put whatever height the notes
    // take.
    const int block = top + ph - ui_px(26) - c;
    if (!progress) {
        bool first_pressed = false, second_pressed = false;
        if (cs == 3 && stacked) {
            first_pressed = ui_button(ix, block, inner, bh, first, ui_icon_index("upgrade"), true, true);
            second_pressed = ui_button(ix, block + bh + gap, inner, bh, second, ui_icon_index("book"), true, false);
        } else if (cs == 3) {
            first_pressed = ui_button(ix, block, half, bh, first, ui_icon_index("upgrade"), true, true);
            second_pressed = ui_button(ix + half + gap, block, inner - half - gap, bh, second, ui_icon_index("book"), true,
                                       false);
        } else {
            second_pressed = ui_button(ix, block, inner, bh, second, ui_icon_index("book"), true, false);
        }
        if (first_pressed) {
            sound_click();
            update_now();
        }
        if (second_pressed) {
            sound_click();
            open_in_shell(TV_CHANGELOG_PAGE);
        }
    } else {
        update_progress(ix, block, inner);
        // The retry fetches the feed again and builds a new plan; packages already complete on
        // disk are only rechecked. The button takes the lower 54 of the 130 units reserved for a
        // failure, below the message.
        if (u.state == 6 && ui_button(ix, top + ph - ui_px(26) - bh, inner, bh, "Try again", ui_icon_index("upgrade"), true,
                                      true)) {
            sound_click();
            update_feed_fetch();
        }
    }
}
