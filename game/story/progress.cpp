// Chapter progress: the chapter clock, newly met steps, closing a chapter with its reward, banner
// and chapter-times row, and the end of the arc.
#include <cstdio>
#include <string>

#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/collapse.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/telemetry.h"
#include "ui/settings.h"
#include "party/handshake.h"

// Moves the running chapter forward by dt. chapter_progress marks newly met steps in ch_done, and
// once none is open chapter_close pays the reward, logs the time and moves to the next chapter;
// after the last one arc_end finishes the arc. Since a call closes at most one chapter, the next
// chapter's steps wait for the next call. In party mode 2 within a session it reports the steps
// and closes nothing.
static int clamp_meter(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// Whole tenths of minutes, truncated, as "12.5".
std::string chapter_minutes_text(float seconds) {
    // 754 seconds give 125 tenths, shown as "12.5".
    const int t = (int)(seconds * 10.0f / 60.0f);
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

void chapter_times_log(int c) {
    const StoryState& s = story_state;
    const std::string title = c >= 0 && c < s.chapter_count ? s.title[c] : "";
    const std::string minutes = chapter_minutes_text(s.ch_real);
    const std::string path = user_data_dir() + "/chapter-times.csv";
    if (!file_exists(path)) file_write_atomic(path, "arc,chapter,title,real_minutes,day_opened,day_closed\n");
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        // The arc by its run key: "ledger", or "survey:N" in survey N.
        const std::string arc = survey_active() ? survey_run_key(survey_state.survey_n) : "ledger";
        const std::string row = arc + "," + std::to_string(c + 1) + "," + title + "," + minutes + "," +
                                std::to_string(s.ch_day0) + "," + std::to_string(clock_day) + "\n";
        std::fwrite(row.data(), 1, row.size(), f);
        std::fclose(f);
    }
    std::printf("story: chapter %d (%s) took %s real minutes, days %d-%d\n", c + 1, title.c_str(), minutes.c_str(),
                s.ch_day0, clock_day);
    std::fflush(stdout);
}


// Pays chapter c and shows its banner.
static void chapter_close(int c) {
    StoryState& s = story_state;
    const int m = s.money[c], r = s.rep[c];
    money += m;
    rep = clamp_meter(rep + r);
    // A zero or negative reward leaves party_rep as it is, while rep takes the change either way.
    if (r > 0) party_rep = clamp_meter(party_rep + r);
    const std::string banner = "Chapter " + std::to_string(c + 1) + " complete: " + s.title[c] + "   +$" +
                               std::to_string(m) + "  +" + std::to_string(r) + " rep";
    party_task_announce(m, r, banner);
    story_banner = {banner, 6.0f};
    sound_chime();
    // The log reads ch_real and ch_day0, so it must come before they are reset below.
    chapter_times_log(c);
    telemetry_chapter_completed(c);
    s.chapter += 1;
    // The bits belong to steps of the closed chapter and would mark steps of the next one as done.
    s.ch_done = 0;
    s.ch_real = 0.0f;
    s.ch_day0 = clock_day;
}

static void arc_end() {
    // Comes before the survey branch, so connected peers get message 29 at the end of either arc.
    if (party_mode == 1 && net_in_session()) {
        for (int slot = 0; slot < NET_PEERS; ++slot) {
            if (!net_peers[slot].on) continue;
            msg_begin();
            net_queue(slot, 29, 1);
        }
    }
    if (survey_active()) {
        survey_complete();
        trip_save();
        return;
    }
    home_ledger_sign();
    trip_save();
    trip_finish();
}

void chapter_progress(float dt) {
    StoryState& s = story_state;
    story_sign_visits();
    survey_optional_progress(dt);
    // Runs before the early returns, so the last banner still counts down after the arc has ended.
    story_banner.left = story_banner.left - dt > 0.0f ? story_banner.left - dt : 0.0f;
    if (s.chapter >= s.chapter_count) return;
    // A chapter index below 0 from a file counts as the first chapter.
    if (s.chapter < 0) s.chapter = 0;
    s.ch_real += dt;
    if (party_mode == 2 && net_in_session()) {
        party_obj_report();
        return;
    }
    const int c = s.chapter;
    const int n = s.steps[c];
    bool open = false;
    for (int i = 0; i < n; ++i) {
        if (story_step_done(i)) continue;
        if (!party_obj_step_done(i)) {
            open = true;
            continue;
        }
        // The bit stays once set, so a counter that drops later does not reopen the step.
        s.ch_done |= 1 << i;
        sound_chime();
        toast((story_arc_name() + ": " + story_step_label(c, i)).c_str());
        telemetry_chapter_step(i);
    }
    // A chapter without steps leaves open false and closes at once.
    if (open) return;
    chapter_close(c);
    if (s.chapter >= s.chapter_count) {
        arc_end();
        return;
    }
    // chapter_close has moved s.chapter on, so heading and intro are the new chapter's; the check
    // above keeps the index in range.
    toast((story_chapter_heading(s.chapter) + ": " + s.intro[s.chapter]).c_str());
    quests_recheck();
    side_jobs_recheck();
    if (autosave_enabled()) trip_save();
}

// With dt 0 the clocks stand still but the steps are tested.
void story_recheck() {
    chapter_progress(0.0f);
    daily_tasks();
}
