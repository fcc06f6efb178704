// Test 28: the Ledger's shape, a fresh trip meeting none of its steps, the step test against the
// test's own reading of every step over 3000 random states, and the chapter-times row of a close.
#include <string>

#include "game/camp/camp.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "runtime/files.h"
#include "runtime/rnd.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Holds a second, hand-written reading of each Ledger step and sets it against objective_met,
// which works from the kind, sub and count stored in the story tables. draw_state fills the
// globals both readings look at, and any difference is counted, with the first one described. The
// test also checks the table's shape, that a fresh trip meets nothing, and what chapter_progress
// does when a chapter closes. Trip state is global, so a fresh trip is started before the closing
// check and again at the end.
constexpr int GEAR_COMPASS = 0, GEAR_ROD = 2, GEAR_GUIDE = 15;

int flag(int sub) { return story_flags >> sub & 1; }
int bits(int mask) { return __builtin_popcount((unsigned)mask); }

// Any quest with a state above 0 counts, and side jobs are asked only when no quest does. The
// quest table may be null.
int any_job_taken() {
    if (quest_table)
        for (int i = 0; i < QUEST_COUNT; ++i)
            if (quest_table[i].state > 0) return 1;
    return side_jobs_any_started() ? 1 : 0;
}

// Changes one bit and leaves the others alone; putting sub 3 on, for example, ors in 8.
void story_flag_put(int sub, int on) { story_flags = on ? story_flags | 1 << sub : story_flags & ~(1 << sub); }

// One random trip state: 29 draws in a fixed order from the shared random state.
void draw_state() {
    // The unsigned cast keeps each remainder below from being negative.
    auto r = [] { return (uint32_t)rnd_next(); };
    // The ranges here reach both sides of the limits in the step test: wood runs from 0 to 8
    // against a limit of 5, so either answer can come up.
    stat_wood = (int)(r() % 9);
    trip_nights = (int)(r() % 3);
    story_state.talked = (int)(r() & 7);
    for (int sub = 0; sub <= 8; ++sub) story_flag_put(sub, (int)(r() & 1));
    trip_fed = (int)(r() & 1);
    tarp_up = (int)(r() & 1);
    trip_fish_legend = (int)(r() & 1);
    // The draw is made even without a quest table, so the later fields get the same numbers either
    // way.
    if (quest_table) quest_table[0].state = (int)(r() & 1);
    else r();
    gear_tiers[GEAR_COMPASS] = (int)(r() % 3);
    gear_tiers[GEAR_ROD] = (int)(r() & 3);
    gear_tiers[GEAR_BOOTS] = (int)(r() & 3);
    gear_tiers[GEAR_GUIDE] = (int)(r() & 3);
    trip_tracks = (int)(r() % 9);
    wildlife_masks.shot = (int)(r() & 511);
    trip_signs = (int)(r() & 15);
    trip_fish_n = (int)(r() % 9);
    // Gives 0.0 to 3.0 in tenths, around the limit of 1.0 hour.
    weather_state.rain_h = (float)(r() % 31) / 10.0f;
    trip_qdone = (int)(r() % 5);
    side_job_state.done = (int)(r() % 9);
    rep = (int)(r() % 101);
    wildlife_masks.legend_shot = (int)(r() & 1023);
}

}  // namespace

// Chapters and steps count from 0. The last step of each chapter is its default case, so a step
// number past the end gets that step's answer, and any chapter outside 0 to 7 is read as the final
// one.
int selftest_ledger_step_met(int chapter, int step) {
    switch (chapter) {
    case 0:
        switch (step) {
        case 0: return stat_wood >= 5;
        case 1: return flag(0);
        case 2: return flag(1);
        default: return trip_nights > 0;
        }
    case 1:
        switch (step) {
        // Seven is three bits, so all three must be set.
        case 0: return story_state.talked == 7;
        case 1: return any_job_taken();
        case 2: return gear_tiers[GEAR_COMPASS] > 0;
        default: return flag(2);
        }
    case 2:
        switch (step) {
        case 0: return gear_tiers[GEAR_GUIDE] > 0;
        case 1: return trip_tracks >= 5;
        // Needs at least four different bits, however often each was earned.
        case 2: return bits(wildlife_masks.shot) > 3;
        // Only the low three signs matter here; the fourth bit is left to chapter index 6.
        case 3: return (trip_signs & 7) == 7;
        default: return trip_fed ? 1 : 0;
        }
    case 3:
        switch (step) {
        case 0: return gear_tiers[GEAR_ROD] > 0;
        case 1: return trip_fish_n >= 5;
        case 2: return flag(3);
        default: return flag(4);
        }
    case 4:
        switch (step) {
        case 0: return tarp_up ? 1 : 0;
        // Exactly 1.0 counts as met.
        case 1: return !(weather_state.rain_h < 1.0f);
        // Both kinds of job add up: two side jobs and one quest are enough.
        case 2: return side_job_state.done + trip_qdone >= 3;
        default: return rep >= 25;
        }
    case 5:
        switch (step) {
        case 0: return wildlife_masks.legend_shot >> 1 & 1;
        case 1: return wildlife_masks.legend_shot >> 3 & 1;
        case 2: return wildlife_masks.legend_shot >> 2 & 1;
        default: return flag(5);
        }
    case 6:
        switch (step) {
        case 0: return gear_tiers[GEAR_BOOTS] >= 2;
        case 1: return trip_signs >> 3 & 1;
        case 2: return flag(6);
        default: return flag(7);
        }
    case 7:
        switch (step) {
        case 0: return gear_tiers[GEAR_ROD] >= 3;
        case 1: return trip_fish_legend ? 1 : 0;
        case 2: return rep >= 70;
        default: return side_job_state.done >= 6;
        }
    default: return flag(8);
    }
}

int selftest28() {
    selftest_fresh_trip("tavrin");
    // A reference, so the later reads of s see what the resets and chapter_progress have changed.
    const StoryState& s = story_state;

    std::string digits;
    for (int c = 0; c < s.chapter_count; ++c) digits += selftest_str(s.steps[c]);
    selftest_say("selftest28: the Ledger is " + selftest_str(s.chapter_count) + " chapters, steps per chapter " + digits);
    // The digits add up to 34 steps and match the cases in selftest_ledger_step_met; a step added
    // to the table needs a change in both places.
    const int shape = s.chapter_count == 9 && digits == "445444441";

    int met_fresh = 0;
    for (int c = 0; c < s.chapter_count; ++c)
        for (int i = 0; i < s.steps[c]; ++i) {
            // Each chapter owns STORY_STEPS slots, used or not, so step 2 of chapter index 1 lies
            // at STORY_STEPS + 2.
            const int slot = c * STORY_STEPS + i;
            met_fresh += objective_met(s.kind[slot], s.sub[slot], s.count[slot]) ? 1 : 0;
        }
    selftest_say("selftest28: steps already met on a fresh trip: " + selftest_str(met_fresh));

    // A fixed starting value, so that a disagreement can be met again on the next run.
    rnd_state = 2811;
    int compared = 0, truths = 0, disagreements = 0;
    std::string first;
    for (int trial = 0; trial < 3000; ++trial) {
        draw_state();
        for (int c = 0; c < s.chapter_count; ++c)
            for (int i = 0; i < s.steps[c]; ++i) {
                const int slot = c * STORY_STEPS + i;
                const int a = objective_met(s.kind[slot], s.sub[slot], s.count[slot]) ? 1 : 0;
                const int b = selftest_ledger_step_met(c, i) ? 1 : 0;
                ++compared;
                // Counts the test's own true answers, which the check after the loop needs.
                truths += b;
                if (a == b) continue;
                if (!disagreements++)
                    first = "chapter " + selftest_str(c + 1) + " step " + selftest_str(i + 1) + " ('" + story_step_label(c, i) +
                            "') kind " + selftest_str(s.kind[slot]) + " sub " + selftest_str(s.sub[slot]) + " count " +
                            selftest_str(s.count[slot]) + " table " + selftest_str(a) + " code " + selftest_str(b);
            }
    }
    selftest_say("selftest28: " + selftest_str(compared) + " step answers compared (" + selftest_str(truths) + " of them true) - " +
                 selftest_str(disagreements) + " disagreements " + first);
    // Agreement alone is not enough: if every answer were true, or every one false, the trials
    // would have shown nothing about the limits.
    const int agree = disagreements == 0 && truths > 0 && truths < compared;

    selftest_fresh_trip("tavrin");
    const std::string times = user_data_dir() + "/chapter-times.csv";
    // The log must go first, or a row left by an earlier run could satisfy the search below.
    file_delete(times);
    // 750 seconds is 12.5 minutes, the figure looked for in the row.
    story_state.ch_real = 750.0f;
    // These four values meet the four steps of chapter index 0: wood, flags 0 and 1, and a night
    // spent.
    stat_wood = 5;
    story_flag_put(0, 1);
    story_flag_put(1, 1);
    trip_nights = 1;
    // A step of zero time adds nothing to the timer, so it can be compared with exactly 0 after
    // the close.
    chapter_progress(0.0f);
    std::string log;
    const int read = file_read_all(times, &log);
    if (!read) log.clear();
    selftest_say("selftest28: chapter 1 closed after 750 real seconds -> chapter " + selftest_str(s.chapter + 1) + " open, timer " +
                 selftest_str((int)s.ch_real) + " s, log '" + log + "'");
    const int closed = s.chapter == 1 && s.ch_real == 0.0f && read &&
                       selftest_text_contains(log.c_str(), "ledger,1,Arrival,12.5,");

    selftest_fresh_trip("tavrin");
    return shape && met_fresh == 0 && agree && closed;
}
