// The version check with its release notes, the feed updater (release feed, download, digest check,
// patch, apply) and the update panel with its progress block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/hash.h"
#include "runtime/json.h"

// Version check: 0 not started, 1 running, 2 nothing to show, 3 newer, 4 this version in the launcher.
extern int update_check_state;
extern std::string update_latest_version;
extern Val update_latest_notes;
extern int update_latest_has_notes;

// 1 when version text a is newer than b (three dotted decimal parts).
int version_newer(const std::string& a, const std::string& b);
std::string update_feed_base();
void update_check_latest();
std::vector<std::string> update_notes();

// Feed updater: 0 idle, 1 feed, 2 download, 3 digest, 4 patch, 5 apply, 6 failed.
struct UpdateStep {
    std::string file, sha, version, output;
    int32_t size;
    int kind;  // 0 full package, 1 delta
};
struct UpdateRun {
    int state;
    std::string fail_reason;
    std::string target_version;
    std::vector<UpdateStep> plan;
    int step;
    int64_t bytes_done, bytes_total;
    std::string base_package, apply_package;
    int64_t step_started;  // wall-clock seconds
    int request;           // HTTP handle, -1 none
    int child;             // process slot, -1 none
    // The in-process digest of the current step's file.
    int hash_fd;
    int64_t hash_done;
    Sha256Ctx hash;
    // Download-rate samples.
    int64_t rate;
    uint64_t rate_us;
    int64_t rate_bytes;
};
extern UpdateRun update_run;
// Bytes read for the digest per frame, so that the check and its sweep show.
constexpr int64_t UPDATE_HASH_CHUNK = 4 << 20;

void update_reset();
std::string update_pack_id();
std::string update_root();
std::string update_packages_dir();
std::string update_package_path(const std::string& file);
std::string update_exe_path();
std::string update_full_package_name(const Val& feed, const std::string& version);
// A file name the updater may write inside the packages folder.
int update_name_ok(const std::string& name);
int update_feed_pick(const Val& feed);
void update_feed_fetch();
void update_poll();
int update_busy();
void update_download(int i);
void update_hash_start(int i);
void update_patch_start(int i);
void update_apply();
void update_next(int i);
void update_fail(const std::string& reason);
// The update panel's first button (Download outside the launcher).
void update_now();

// Panel and progress texts.
struct UpdatePanelLayout {
    int x, top, width, inner;
    const char *first, *second;  // button labels
    bool stacked, progress;
    int block;  // height of the buttons or progress block
    int line_h, content, notes_area, height;
};
// The panel's geometry for this frame; also makes the wrapped note lines when their key changed.
UpdatePanelLayout update_panel_layout(int left, int bottom);
const std::vector<std::string>& update_notes_lines();
void update_panel(int left, int bottom);
int update_progress(int x, int y, int w);
int update_progress_permille();
std::string update_status_text();
std::string update_progress_detail();
void update_rate_sample();
void update_rate_sample_at(uint64_t now_us);
int64_t update_bytes_so_far();
std::string megabytes_text(int64_t bytes);
std::string update_minutes_text(int64_t seconds_left, int percent);
int text_wrap_lines(std::vector<std::string>& lines, int size, int width, const std::string& text);
