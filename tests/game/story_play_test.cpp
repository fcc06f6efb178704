// The story in play: what each step kind measures and shows, chapter progress with its rewards,
// banner and chapter-times file, and the day's three tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "services/telemetry.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

// Checks the story code by writing the process-wide counters directly, making a call and comparing
// what it left in story_state, money, reputation, the toasts, the banner, the telemetry queue and
// the files in a temporary data directory. The step table feeds one scratch step at a time through
// the measuring functions, the chapter cases go through chapter_progress, and the daily cases
// through daily_tasks_roll followed by daily_tasks. Because this state is global, the fixture sets
// it to known values before a case and again after it. Counters have to be set after the resets,
// or the resets would wipe them.
std::vector<std::string> toasts() { return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count); }

// Every counter a step reads at zero, on a fresh main story, solo, on day 1.
struct StoryPlay : testing::Test {
    // Declared before the two environment guards, so it is destroyed after them and the directory
    // outlives both.
    tvtest::TmpDir dir{"tv-story"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        maps_register();
        map_current = map_list[0];
        map_current_id = map_list[0]->key;
        home_reset();
        party_mode = 0;
        net_role = 0;
        // The chapter-times row starts with "ledger" or a survey's run key depending on this
        // state, so a survey left over from another case would change the expected file text.
        survey_state = SurveyState{};
        story_init();
        story_reset();
        clear_counters();
        clock_day = 1;
        clock_hour = 12.0f;
        toast_clear();
        // With autosave at 0 a new chapter writes no trip file, which
        // ChapterOneClosesWithItsReward relies on before it turns autosave on.
        settings_autosave_every = 0;
        // The events helper reads what is still waiting in the telemetry queue, so the dry run has
        // to be on before telemetry is initialised.
        telemetry_dry_run = 1;
        telemetry_reset();
        telemetry_init(0);
    }
    void TearDown() override {
        telemetry_reset();
        telemetry_dry_run = 0;
        // The list holds raw pointers, so the things are deleted before the list is cleared;
        // clearing alone would free nothing.
        for (Thing* t : thing_list) delete t;
        thing_list.clear();
        clear_counters();
        survey_state = SurveyState{};
        story_init();
        story_reset();
        toast_clear();
        screen_id = 0;
    }
    // Puts the counters outside story_state back to their start. Money starts at 40, the amount
    // the payment checks subtract, and the valley event at -1, because 0 is a real event (the rut
    // row sets it). The fields of story_state are left to story_reset, which is why the step table
    // calls both.
    static void clear_counters() {
        stat_wood = trip_nights = trip_tracks = trip_signs = trip_fish_n = trip_qdone = trip_fed = 0;
        trip_fish_legend = trip_finished = 0;
        trip_dist = 0.0f;
        tarp_up = 0;
        weather_state.rain_h = 0.0f;
        for (int i = 0; i < SIDE_JOB_SLOTS; ++i) side_job_state.state[i] = 0;
        side_job_state.done = 0;
        money = 40;
        rep = party_rep = 0;
        wildlife_masks = WildlifeMasks{0, 0, 0, 0, 0};
        valley_event = ValleyEvent{-1, 0, 3, 0};
        for (int& b : photo_best) b = 0;
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
    }
    // The telemetry events queued so far, by name.
    static std::vector<Val> events(const char* name) {
        std::vector<Val> out;
        for (const std::string& line : telemetry.queue) {
            Val e = json_parse(line);
            // Keeps the queue's order, which the chapter_step checks need because they compare
            // events with steps by index.
            if (json_as_text(json_object_get(e, "event")) == name) out.push_back(json_object_get(e, "properties"));
        }
        return out;
    }
    // Returns the whole file rather than a row, so the comparisons also prove that the header is
    // written once and that rows are added in order.
    std::string times_file() const {
        std::string s;
        file_read_all(user_data_dir() + "/chapter-times.csv", &s);
        return s;
    }
};

TEST_F(StoryPlay, StepKindsOverTheCounters) {
    // One step and the counters that should or should not meet it. share is the raw value given to
    // the party, a bit mask for some kinds, while tally is the number shown to a reader: all three
    // vendors are share 7 but tally 3. A tally of -1 marks a step that has no count. party_met is
    // the answer for a party of one.
    struct Row {
        const char* what;
        int kind, sub, count;
        // A plain function pointer, so the lambdas in the table cannot capture and work on globals
        // alone.
        void (*set)();
        int met;
        const char* text;
        int share, party_met, tally;
    };
    // Masks are counted by bits: trip_signs 5 is bits 0 and 2, so two of three views. Heard 3 and
    // photographed 6 are joined by OR into 7, three kinds, not added. Jobs are added: one side job
    // and one quest give 2. The shown count stops at the goal while share and tally do not: 7 wood
    // for 5 reads "5/5". Rain of 0.9 hours counts as 0. Kind 24 stays unmet even at count 0,
    // although kind 22 is met there by 0 of 0.
    const Row rows[] = {
        {"two vendors of three", 3, 0, 3, [] { story_state.talked = 3; }, 0, "2/3", 3, 0, 2},
        {"all three vendors", 3, 0, 3, [] { story_state.talked = 7; }, 1, "3/3", 7, 1, 3},
        {"three views, none yet", 8, 7, 1, [] {}, 0, "0/3", 0, 0, 0},
        {"three views, two", 8, 7, 1, [] { trip_signs = 5; }, 0, "2/3", 5, 0, 2},
        {"three views, all", 8, 7, 1, [] { trip_signs = 15; }, 1, "3/3", 15, 1, 3},
        {"the Summit view alone", 8, 8, 1, [] { trip_signs = 8; }, 1, "", 8, 1, 1},
        {"nothing heard, count 0", 22, 0, 0, [] {}, 1, "", 0, 1, 0},
        {"nothing heard, count 1", 22, 0, 1, [] {}, 0, "", 0, 0, 0},
        {"heard or photographed", 23, 0, 3, [] { story_state.pl_heard = 3, wildlife_masks.shot = 6; }, 1, "3/3", 7,
         1, 3},
        {"an hour of rain", 10, 0, 1, [] { weather_state.rain_h = 1.0f; }, 1, "", 0, 1, 1},
        {"0.9 hours of rain", 10, 0, 1, [] { weather_state.rain_h = 0.9f; }, 0, "", 0, 0, 0},
        {"wood past the count", 0, 0, 5, [] { stat_wood = 7; }, 1, "5/5", 7, 1, 7},
        {"the report handed in", 1, 12, 1, [] { story_flags = 1 << 12; }, 1, "", 1, 1, -1},
        {"an animal fed", 1, 9, 1, [] { trip_fed = 1; }, 1, "", 1, 1, -1},
        {"flag 13 never holds", 1, 13, 1, [] { story_flags = -1; }, 0, "", 0, 0, -1},
        {"real boots", 5, 5, 2, [] { gear_tiers[5] = 2; }, 1, "", 1, 1, -1},
        {"the Ghost Elk on film", 13, 1, 1, [] { wildlife_masks.legend_shot = 2; }, 1, "", 1, 1, -1},
        {"reputation 25", 12, 0, 25, [] { rep = 30; }, 1, "25/25", 30, 1, 30},
        {"three morels, two", 18, 60, 3, [] { pack_counts[60] = 2; }, 0, "2/3", 0, 0, 2},
        {"jobs handed in", 11, 0, 3, [] { side_job_state.done = 1, trip_qdone = 1; }, 0, "2/3", 2, 0, 2},
        {"a side job taken", 4, 0, 1, [] { side_job_state.state[2] = 1; }, 1, "", 1, 1, -1},
        {"the farthest night", 21, 0, 100, [] { farthest_night = 150; }, 1, "", 150, 1, -1},
        {"the rut running", 15, 0, 1, [] { valley_event.cur = 0; }, 1, "", 1, 1, -1},
        {"a dawn visit", 20, 2, 1, [] { story_state.pl_dawn = 4; }, 1, "", 1, 1, -1},
        {"kind 24", 24, 0, 0, [] { rep = 100; }, 0, "", 0, 0, -1},
    };
    for (const Row& r : rows) {
        clear_counters();
        story_reset();
        story_arc_new();
        story_add_chapter("Scratch", "", 0, 0);
        story_add_step(r.kind, r.sub, r.count, "the step", "");
        // Runs last, since the resets and the new arc above would undo the values it sets.
        r.set();
        EXPECT_EQ(objective_met(r.kind, r.sub, r.count), r.met) << r.what;
        EXPECT_EQ(story_step_met(0, 0), r.met) << r.what;
        EXPECT_EQ(story_step_count_text(0, 0), r.text) << r.what;
        EXPECT_EQ(story_step_progress_text(0, 0), r.text) << r.what;
        const int share = story_step_share_value(r.kind, r.sub, r.count);
        EXPECT_EQ(share, r.share) << r.what;
        // The last two numbers are the party's size and how many of its members meet the step.
        // Alone that is 1 and r.met, so the party's answer has to agree with the hiker's own.
        EXPECT_EQ(story_step_party_met(r.kind, r.sub, r.count, share, 1, r.met), r.party_met) << r.what;
        EXPECT_EQ(story_step_tally(r.kind, r.sub), r.tally) << r.what;
    }
    // The scratch arc has one chapter with one step. A step or chapter index past the end gives an
    // empty text.
    EXPECT_EQ(story_step_count_text(0, 1), "");
    EXPECT_EQ(story_step_count_text(1, 0), "");

    // Share modes: own 0, any 1, sum 2, union 3, max 4, every 5.
    const int modes[25] = {2, 1, 0, 3, 1, 5, 2, 3, 3, 2, 0, 2, 4, 1, 2, 1, 4, 4, 5, 1, 1, 4, 3, 3, 0};
    // For example firewood (kind 0) is summed over the party, vendors met (kind 3) are united as
    // masks, reputation (kind 12) takes the highest, and boots (kind 5) must be owned by each
    // member.
    for (int k = 0; k < 25; ++k) EXPECT_EQ(story_step_share_mode(k), modes[k]) << k;

    // A party of three with two owning tier 2 boots does not meet the step; all three do.
    EXPECT_EQ(story_step_party_met(5, 5, 2, 0, 3, 2), 0);
    EXPECT_EQ(story_step_party_met(5, 5, 2, 0, 3, 3), 1);
    // A party of nobody does not meet the step, although 0 of 0 members would pass a bare
    // comparison.
    EXPECT_EQ(story_step_party_met(5, 5, 2, 0, 0, 0), 0);
    // 13 is bits 0, 2 and 3. The three-view step counts the low three bits, so the Summit's bit 3
    // is left out and the tally is 2.
    EXPECT_EQ(story_step_party_tally(8, 7, 13), 2);
    EXPECT_EQ(story_step_party_tally(3, 0, 6), 2);

    // Flags 0, 1 and 12 pack into sflags as bits 0, 1 and 9.
    story_flags = 1 | 2 | 1 << 12;
    // 1 + 2 + 512 = 515: flag 12 moves down to bit 9 in the packed form.
    EXPECT_EQ(story_sflags(), 515);
    story_sflags_set(515);
    EXPECT_EQ(story_flag(12), 1);
    // The packed bit 9 comes back as flag 12, so flag 9 must stay clear.
    EXPECT_EQ(story_flag(9), 0);
    EXPECT_EQ(story_flag(2), 0);

    // Indices outside the range are ignored: 10 is one past the last and -1 could not be used as a
    // shift. Index 9 is the highest accepted and sets 1 << 9 = 512.
    story_heard_mark(10);
    story_heard_mark(-1);
    EXPECT_EQ(story_state.pl_heard, 0);
    story_heard_mark(9);
    EXPECT_EQ(story_state.pl_heard, 512);
}

TEST_F(StoryPlay, SignVisitsAndWants) {
    thing_new(6, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 1);
    // d is the distance from a sign at the origin. A visit counts at exactly 25 and not at 25.1.
    // Dawn needs the right hour as well: 6.5 counts, 5 and 8 do not, though the sign itself is
    // still marked at those hours.
    struct Visit {
        float d, hour;
        int signs, dawn;
    };
    for (const Visit& v : {Visit{25.0f, 12.0f, 2, 0}, Visit{25.1f, 6.0f, 0, 0}, Visit{3.0f, 5.0f, 2, 0},
                           Visit{3.0f, 6.5f, 2, 2}, Visit{3.0f, 8.0f, 2, 0}}) {
        // Both masks start empty for each visit; otherwise the bit from the visit at 25.0 could
        // still stand when the one at 25.1 expects 0.
        story_state.pl_signs = story_state.pl_dawn = 0;
        hiker_state.x = v.d;
        hiker_state.z = 0.0f;
        clock_hour = v.hour;
        story_sign_visits();
        EXPECT_EQ(story_state.pl_signs, v.signs) << v.d << " " << v.hour;
        EXPECT_EQ(story_state.pl_dawn, v.dawn) << v.d << " " << v.hour;
    }
    // Put back here because TearDown does not reset the hiker.
    hiker_state = {};

    // Weather Eye: the tarp step and the rain step are open, then only the rain step.
    story_state.chapter = 4;
    EXPECT_TRUE(story_wants_flag(10));
    EXPECT_TRUE(story_wants_kind(10));
    EXPECT_EQ(story_want_count(10), 1);
    // story_want_count also leaves the sub of the step it found in story_want_sub, or -1 when no
    // open step has the kind. Read it straight after the call, since the next call overwrites it.
    EXPECT_EQ(story_want_sub, 0);
    EXPECT_EQ(story_want_count(15), 0);
    EXPECT_EQ(story_want_sub, -1);
    // ch_done is a bit mask of finished steps: 1 closes the tarp step, 3 closes the rain step too.
    story_state.ch_done = 1;
    EXPECT_FALSE(story_wants_flag(10));
    EXPECT_TRUE(story_wants_kind(10));
    story_state.ch_done = 3;
    EXPECT_FALSE(story_wants_kind(10));
    // One past the last chapter of the main story, the value a finished arc holds. Nothing is
    // wanted there and no progress is shown.
    story_state.chapter = 9;
    EXPECT_FALSE(story_wants_kind(12));
    EXPECT_EQ(story_open_step_progress(), "");
    story_state.chapter = 2;
    story_state.ch_done = 1;
    trip_tracks = 2;
    // Bit 0 of ch_done closes the chapter's first step, so the text comes from the next open one,
    // the tracks.
    EXPECT_EQ(story_open_step_progress(), "2/5");
}

TEST_F(StoryPlay, ChapterOneClosesWithItsReward) {
    // 750 seconds are 12.5 minutes. The file and the printed line keep the tenth, while telemetry
    // sends the whole 12.
    story_state.ch_real = 750.0f;
    stat_wood = 5;
    story_flags = 1 | 2;
    trip_nights = 1;
    testing::internal::CaptureStdout();
    // The four counters above meet the four steps together, so one call finishes the steps, pays,
    // and opens the next chapter. A time step of 0 keeps ch_real at exactly 750.
    chapter_progress(0.0f);
    const std::string out = testing::internal::GetCapturedStdout();

    const std::vector<Val> steps = events("chapter_step");
    ASSERT_EQ(steps.size(), 4u);
    const char* labels[4] = {"Gather 5 firewood", "Light the campfire", "Eat something", "Sleep the night"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(json_get_int(steps[i], "step", 0), i + 1);
        EXPECT_EQ(json_as_text(json_object_get(steps[i], "step_label")), labels[i]);
        EXPECT_EQ(json_get_int(steps[i], "chapter_minutes", -1), 12);
        EXPECT_EQ(json_as_text(json_object_get(steps[i], "arc")), "ledger");
    }
    // Four lines show at most: the last three steps and the new chapter's opening.
    const std::vector<std::string> want = {
        "Ledger: Light the campfire", "Ledger: Eat something", "Ledger: Sleep the night",
        "Chapter 2: The Trailhead: Behind the camp the trail climbs to the store, the ranger's board and June's "
        "dock. Introduce yourself."};
    EXPECT_EQ(toasts(), want);
    EXPECT_EQ(money, 60);
    EXPECT_EQ(rep, 4);
    EXPECT_EQ(party_rep, 4);
    EXPECT_EQ(story_banner.text, "Chapter 1 complete: Arrival   +$20  +4 rep");
    EXPECT_EQ(story_banner.left, 6.0f);
    EXPECT_EQ(times_file(), "arc,chapter,title,real_minutes,day_opened,day_closed\nledger,1,Arrival,12.5,1,1\n");
    EXPECT_NE(out.find("story: chapter 1 (Arrival) took 12.5 real minutes, days 1-1\n"), std::string::npos);
    const std::vector<Val> done = events("chapter_completed");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(json_as_text(json_object_get(done[0], "chapter_title")), "Arrival");
    EXPECT_EQ(json_get_int(done[0], "real_minutes", -1), 12);
    // Days are the closing day minus the opening day, so a chapter finished on the day it opened
    // reports 0 here while the file shows 1,1.
    EXPECT_EQ(json_get_int(done[0], "days", -1), 0);
    EXPECT_EQ(json_get_int(done[0], "chapter", -1), 1);
    EXPECT_EQ(story_state.chapter, 1);
    EXPECT_EQ(story_state.ch_done, 0);
    EXPECT_EQ(story_state.ch_real, 0.0f);
    EXPECT_FALSE(file_exists(trip_path()));

    // The clock runs in the open chapter, the banner counts down, and a second row follows the first.
    chapter_progress(2.5f);
    EXPECT_EQ(story_state.ch_real, 2.5f);
    // The banner starts at 6 seconds and loses the 2.5 just passed.
    EXPECT_EQ(story_banner.left, 3.5f);
    story_state.talked = 7;
    // 59 seconds are 0.98 minutes, cut down to 0.9 in the second row.
    story_state.ch_real = 59.0f;
    side_job_state.state[0] = 1;
    gear_tiers[0] = 1;
    story_flags |= 4;
    // The chapter opened on day 1 and closes on day 3; the next one takes day 3 as its opening
    // day.
    clock_day = 3;
    settings_autosave_every = 1;
    chapter_progress(0.0f);
    EXPECT_EQ(story_state.chapter, 2);
    EXPECT_EQ(story_state.ch_day0, 3);
    EXPECT_EQ(times_file(), "arc,chapter,title,real_minutes,day_opened,day_closed\nledger,1,Arrival,12.5,1,1\n"
                            "ledger,2,The Trailhead,0.9,1,3\n");
    // A new chapter saves while autosave is on.
    EXPECT_TRUE(file_exists(trip_path()));
}

TEST_F(StoryPlay, ChapterTimesAndOddChapters) {
    // Minutes are cut to a tenth, not rounded: 754 seconds are 12.57 minutes and read "12.5", 5
    // seconds are 0.08 and read "0.0".
    struct Minutes {
        float s;
        const char* text;
    };
    for (const Minutes& m : {Minutes{754.0f, "12.5"}, Minutes{59.0f, "0.9"}, Minutes{5.0f, "0.0"},
                             Minutes{600.0f, "10.0"}})
        EXPECT_EQ(chapter_minutes_text(m.s), m.text) << m.s;

    // A chapter of no steps closes on the next call; a negative reputation leaves the party's.
    story_arc_new();
    story_add_chapter("Quiet", "nothing to do", 5, -3);
    story_add_chapter("Never", "a step nobody meets", 0, 0);
    // Kind 24 is never met, so this step holds the arc in its second chapter through the repeated
    // calls below.
    story_add_step(24, 0, 0, "never", "");
    rep = 2;
    party_rep = 10;
    testing::internal::CaptureStdout();
    chapter_progress(0.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(story_state.chapter, 1);
    EXPECT_EQ(money, 45);
    // 2 - 3 would be -1; the hiker's reputation stops at 0.
    EXPECT_EQ(rep, 0);
    EXPECT_EQ(party_rep, 10);
    // The banner puts a plus sign before the number whatever its sign, hence "+-3".
    EXPECT_EQ(story_banner.text, "Chapter 1 complete: Quiet   +$5  +-3 rep");
    EXPECT_EQ(toasts().back(), "Chapter 2: Never: a step nobody meets");
    chapter_progress(0.0f);
    EXPECT_EQ(story_state.chapter, 1);

    // A chapter below 0 counts as the first.
    story_state.chapter = -4;
    chapter_progress(0.0f);
    EXPECT_EQ(story_state.chapter, 1);

    // The chapter-times file that cannot be written loses its row; the line is still printed.
    mkdir_p(user_data_dir() + "/chapter-times.csv");
    story_state.chapter = 0;
    testing::internal::CaptureStdout();
    chapter_progress(0.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("story: chapter 1 (Quiet) took 0.0 real minutes"),
              std::string::npos);
}

// In a survey the row names the arc by its run key.
TEST_F(StoryPlay, ASurveysChapterRowNamesItsRunKey) {
    story_arc_new();
    story_add_chapter("Quiet", "nothing to do", 0, 0);
    story_add_chapter("Never", "a step nobody meets", 0, 0);
    story_add_step(24, 0, 0, "never", "");
    // arc 1 together with survey_n 3 turns the row's first field from "ledger" into "survey:3".
    survey_state.arc = 1;
    survey_state.survey_n = 3;
    testing::internal::CaptureStdout();
    chapter_progress(0.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(story_state.chapter, 1);
    EXPECT_EQ(times_file(), "arc,chapter,title,real_minutes,day_opened,day_closed\nsurvey:3,1,Quiet,0.0,1,1\n");
}

TEST_F(StoryPlay, TheLedgerIsSignedOnce) {
    // Signing for the first time adds 100 to a purse of 50. A ledger that is already signed pays
    // nothing and keeps its old day, 4, instead of taking day 7.
    struct Case {
        int signed_before;
        int purse_after;
    };
    for (const Case& c : {Case{0, 150}, Case{1, 50}}) {
        home_reset();
        home_state.ledger_signed = c.signed_before;
        home_state.ledger_day = c.signed_before ? 4 : 0;
        home_state.purse = 50;
        // Removes the file the previous case saved, so the checks below read one written in this
        // pass.
        file_delete(trip_path());
        // The last chapter, with flag 8 set to meet its step, so the call closes the arc. The trip
        // is saved here even though autosave is at 0.
        story_state.chapter = 8;
        story_state.ch_done = 0;
        story_flags = 1 << 8;
        clock_day = 7;
        trip_finished = 0;
        testing::internal::CaptureStdout();
        chapter_progress(0.0f);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(story_state.chapter, 9);
        EXPECT_EQ(home_state.ledger_signed, 1);
        EXPECT_EQ(home_state.purse, c.purse_after);
        EXPECT_EQ(home_state.ledger_day, c.signed_before ? 4 : 7);
        EXPECT_EQ(screen_id, 5);
        EXPECT_EQ(trip_finished, 1);
        // The trip was saved before it was marked finished.
        std::string text;
        ASSERT_TRUE(file_read_all(trip_path(), &text));
        EXPECT_EQ(json_get_int(json_parse(text), "finished", -1), 0);
        // The file already holds chapter 9 with finished still 0, which places the save between
        // the chapter's advance and the finished mark.
        EXPECT_EQ(json_get_int(json_parse(text), "chapter", -1), 9);
    }
    // A finished arc only counts the banner down.
    story_banner = {"done", 4.0f};
    const int m = money;
    chapter_progress(1.0f);
    EXPECT_EQ(story_banner.left, 3.0f);
    EXPECT_EQ(story_state.ch_real, 0.0f);
    EXPECT_EQ(money, m);
    chapter_progress(5.0f);
    // 3 - 5 stops at 0 instead of going negative.
    EXPECT_EQ(story_banner.left, 0.0f);
}

TEST_F(StoryPlay, DailyTasks) {
    MapDef* saved = map_current;
    maps_register();
    map_current = map_list[0];
    clock_day = 2;
    daily_tasks_roll();
    const DailyTaskFlags first = daily_task_flags;
    EXPECT_EQ(daily_task_flags.kind[0], 1);
    // rfind with position 0 tests for a prefix; the species that follows depends on the roll.
    EXPECT_EQ(daily_task_text(0).rfind("Take a photo of a ", 0), 0u);
    EXPECT_EQ(daily_task_text(1), "Walk 2500 m (0/2500)");
    EXPECT_EQ(daily_task_text(2), "Sell 6 things at the trailhead (0/6)");
    // The same day rolls the same tasks.
    daily_tasks_roll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(daily_task_flags.kind[i], first.kind[i]);
        EXPECT_EQ(daily_task_flags.sub[i], first.sub[i]);
        EXPECT_EQ(daily_task_flags.target[i], first.target[i]);
    }
    // Without a map no species lives anywhere: the photo task takes the mule deer.
    map_current = nullptr;
    daily_tasks_roll();
    EXPECT_EQ(daily_task_text(0), "Take a photo of a mule deer");
    map_current = saved;

    // Every roll keeps its three kinds apart, and nobody buys in the last two months of the year.
    for (int day = 2; day <= 240; ++day) {
        clock_day = day;
        daily_tasks_roll();
        const DailyTaskFlags& d = daily_task_flags;
        EXPECT_NE(d.kind[0], d.kind[1]) << day;
        // A month is ten days and a year twelve months, so 240 days cover two years. Day 91 gives
        // month 9 and day 110 month 10, so days 91 to 110 and 211 to 230 must hold no selling
        // task.
        const int month = ((day - 1) / 10) % 12;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(d.kind[i] >= 0 && d.kind[i] < 8) << day;
            EXPECT_GE(d.target[i], 1) << day;
            if (month == 9 || month == 10) {
                EXPECT_NE(d.kind[i], 2) << day;
            }
        }
    }

    // Payments: base plus base x rep / 60, two reputation, slots in order at the raised reputation.
    struct Pay {
        // Firewood has base 7: at reputation 58 it pays 7 + 7 x 58 / 60 = 7 + 6 = 13. That lifts
        // reputation to 60, so the trout in the next slot, base 11, pays 11 + 11 = 22, and the two
        // slots give 35. Reputation stops at 100 although the toast still says +2. A slot of kind
        // -1 is passed over, and 1499.6 m is not rounded up to 1500.
        const char* what;
        int rep, kinds[3], targets[3];
        void (*meet)();
        int money_gain, rep_after;
        std::vector<std::string> toasts;
    };
    const Pay pays[] = {
        {"firewood at 58", 58, {0, 7, 6}, {4, 1, 3}, [] { stat_wood = 4; }, 13, 60, {"Daily done: +$13, +2 rep"}},
        {"a trout at 100", 100, {3, 7, 6}, {1, 1, 3}, [] { trip_fish_n = 1; }, 29, 100, {"Daily done: +$29, +2 rep"}},
        {"two slots", 58, {0, 3, 6}, {4, 1, 3},
         [] {
             stat_wood = 5;
             trip_fish_n = 2;
         },
         35, 62, {"Daily done: +$13, +2 rep", "Daily done: +$22, +2 rep"}},
        {"no task in the slot", 0, {0, -1, 6}, {4, 1, 3}, [] { stat_wood = 9; }, 7, 2, {"Daily done: +$7, +2 rep"}},
        {"a walk short by a fraction", 0, {4, 7, 6}, {1500, 1, 3}, [] { trip_dist = 1499.6f; }, 0, 0, {}},
    };
    for (const Pay& p : pays) {
        clear_counters();
        toast_clear();
        daily_tasks_clear();
        clock_day = 3;
        daily_tasks_roll();
        for (int i = 0; i < 3; ++i) {
            // Overwrites what the roll chose, so it has to follow the roll.
            daily_task_flags.kind[i] = p.kinds[i];
            daily_task_flags.target[i] = p.targets[i];
            daily_task_flags.sub[i] = 0;
        }
        rep = p.rep;
        party_rep = 10;
        p.meet();
        daily_tasks();
        EXPECT_EQ(money - 40, p.money_gain) << p.what;
        EXPECT_EQ(rep, p.rep_after) << p.what;
        EXPECT_EQ(toasts(), p.toasts) << p.what;
    }
    // The slots still hold the last row's walk; 1499.6 m is shown cut down to 1499.
    EXPECT_EQ(daily_task_text(0), "Walk 1500 m (1499/1500)");
    trip_dist = 0.0f;
    EXPECT_EQ(daily_task_text(0), "Walk 1500 m (0/1500)");

    // Day 1 pays nothing, whatever the counters say.
    clear_counters();
    toast_clear();
    clock_day = 1;
    stat_wood = 50;
    daily_task_flags.kind[0] = 0;
    daily_task_flags.target[0] = 4;
    // Cleared so that the day, and not a done mark from earlier, is what stops the payment.
    daily_task_flags.done = 0;
    daily_tasks();
    EXPECT_EQ(money, 40);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(StoryPlay, AllThreeBonusOnceAcrossAReload) {
    clock_day = 5;
    daily_tasks_roll();
    for (int i = 0; i < 3; ++i) {
        daily_task_flags.kind[i] = i == 0 ? 0 : i == 1 ? 6 : 7;
        daily_task_flags.target[i] = i == 0 ? 4 : i == 1 ? 3 : 1;
    }
    stat_wood = 4;
    berries_picked = 3;
    daily_task_flags.visited = 1;
    rep = 10;
    party_rep = 10;
    daily_tasks();
    const std::string bonus = "All three of the day's tasks. Ada notices.";
    EXPECT_EQ(toasts().back(), bonus);
    EXPECT_EQ(daily_task_flags.done, 7);
    // Three tasks at two reputation each and five for the bonus: 10 + 6 + 5 = 21.
    EXPECT_EQ(rep, 10 + 6 + 5);
    Val obj = json_object();
    story_save(obj);
    // The done bits and the bonus mark have to survive the save, or the two calls below would pay
    // the day again.
    story_load(obj);
    toast_clear();
    daily_tasks();
    daily_tasks();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(rep, 21);
    // A new day's roll clears the bonus.
    clock_day = 6;
    daily_tasks_roll();
    EXPECT_EQ(daily_task_flags.bonus, 0);
}

}  // namespace
