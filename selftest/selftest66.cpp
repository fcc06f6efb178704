// Test 66: chapter steps tallied over a party of three - the signs found by different players add up,
// firewood is pooled and shown pooled, a gear step waits on every player, its tally survives the world
// message, and a player who leaves stops holding it back.
#include <string>

#include "game/camp/camp.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_objectives.h"
#include "party/party_play.h"
#include "party/players.h"
#include "selftest/party_harness.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Plays a party of three from one process: the host is real, the other two are roster entries
// whose tallies are written straight into party_obj_table. Each stage finds a step of one kind,
// opens its chapter, sets the host's share through the game's own state, refreshes, and only then
// fills in the other rows, because opening a chapter empties them. Steps are passed around as
// chapter * 256 + step, while the story tables use chapter * STORY_STEPS + step.
void stance_host() {
    net_role = 1;
    party_mode = 1;
}

// The chapter of a found step current with nothing done, the objective rows emptied.
void chapter_open(int found) {
    story_state.chapter = found / 256;
    story_state.ch_done = 0;
    party_obj_reset();
}

// Turns a packed step into a story table index: 515 is chapter 2, step 3, so 2 * STORY_STEPS + 3.
int slot_of(int found) { return (found / 256) * STORY_STEPS + found % 256; }

void clean_up() {
    ply_clear();
    net_role = 0;
    party_mode = 0;
    party_leave();
    selftest_fresh_trip("tavrin");
}

}  // namespace

// Gives the first match in chapter order, packed and counted from zero: chapter 1, step 4 is 260.
// -1 means no chapter has the kind, so callers must test for it before dividing.
int selftest_find_step(int kind) {
    const StoryState& s = story_state;
    for (int c = 0; c < s.chapter_count && c < STORY_CHAPTERS; ++c)
        for (int i = 0; i < s.steps[c] && i < STORY_STEPS; ++i)
            if (s.kind[c * STORY_STEPS + i] == kind) return c * 256 + i;
    return -1;
}

int selftest66() {
    selftest_party_host();
    ply_clear();
    const int a = ply_add(21), b = ply_add(22);
    // The returned slots index party_obj_table.rows below, so anything under 1 ends the test here.
    if (a < 1 || b < 1) {
        selftest_say("selftest66: the roster took no fake players (" + selftest_str(a) + ", " + selftest_str(b) + ")");
        clean_up();
        return 0;
    }

    // Three signs, one per player.
    const int signs = selftest_find_step(8);
    if (signs < 0) {
        selftest_say("selftest66: no arc carries a three-signs step");
        return 0;
    }
    int pass = 1;
    {
        const int step = signs % 256, k = slot_of(signs);
        chapter_open(signs);
        // Each player holds a different sign bit. The host's 1 with 2 and 0 makes 3, one sign
        // short; once the last row is 4 the union is 7 and the step is done.
        trip_signs = 1;
        party_obj_refresh();
        party_obj_table.rows[a][step] = 2;
        party_obj_table.rows[b][step] = 0;
        const int two = party_obj_step_done(step);
        party_obj_table.rows[b][step] = 4;
        const int three = party_obj_step_done(step);
        selftest_say("selftest66: the Bells from the three signs (chapter " + selftest_str(signs / 256 + 1) + " step " +
                     selftest_str(step + 1) + ") - two players of three is " + selftest_str(two) + ", three is " + selftest_str(three));
        if (two != 0 || three != 1) pass = 0;
        // Role and mode are dropped while the other rows still hold 2 and 4, so a solo answer that
        // read them would wrongly finish the step.
        net_role = 0;
        party_mode = 0;
        const int alone = party_obj_step_done(step);
        if (alone != objective_met(story_state.kind[k], story_state.sub[k], story_state.count[k])) {
            selftest_say("selftest66: alone, the party's answer is not the plain one");
            pass = 0;
        }
        if (alone != 0) {
            selftest_say("selftest66: one sign of three finished the step alone");
            pass = 0;
        }
        // The later stages need the party again.
        stance_host();
        trip_signs = 0;
    }

    // Firewood, pooled.
    const int wood = selftest_find_step(0);
    if (wood >= 0) {
        const int step = wood % 256, k = slot_of(wood);
        const int n = story_state.count[k];
        chapter_open(wood);
        // The host is two short, so 1 + 0 from the others leaves the pool at n - 1 and 1 + 1
        // reaches n exactly.
        stat_wood = n - 2;
        party_obj_refresh();
        party_obj_table.rows[a][step] = 1;
        party_obj_table.rows[b][step] = 0;
        const int first = party_obj_step_done(step);
        party_obj_table.rows[b][step] = 1;
        const int second = party_obj_step_done(step);
        const int pooled_ok = first == 0 && second == 1;
        // Cleared again so that the focus refresh looks at a step still open.
        story_state.ch_done = 0;
        party_obj_focus_refresh();
        const int pooled = party_obj_step_value(step);
        const int shown = party_obj_shown_value(step);
        const int own = story_step_tally(story_state.kind[k], story_state.sub[k]);
        selftest_say("selftest66: " + selftest_str(n) + " firewood - " + selftest_str(n - 2) + "+1+0 is " + selftest_str(first) + ", " + selftest_str(n - 2) +
                     "+1+1 is " + selftest_str(second) + "; the objective reads " + selftest_str(shown) + " of " + selftest_str(n) + " (pooled " +
                     selftest_str(pooled) + ", this player has " + selftest_str(own) + ")");
        // A wrong display fails the test by itself, so the two sums are judged only when the
        // display is right.
        if (pooled == n && shown == n) {
            if (!pooled_ok) pass = 0;
        } else {
            selftest_say("selftest66: the objective is not drawing the party's count");
            pass = 0;
        }
        stat_wood = 0;
    }

    // Gear every player must hold.
    const int gear = selftest_find_step(5);
    if (gear < 0) {
        selftest_say("selftest66: no arc carries a gear step");
        return 0;
    }
    {
        const int step = gear % 256, k = slot_of(gear);
        const int line = story_state.sub[k];
        // The step's sub picks the gear line. It is checked against GEAR_LINES here and at each
        // later use, and the old tier is kept to be put back.
        const int kept_tier = line >= 0 && line < GEAR_LINES ? gear_tiers[line] : 0;
        chapter_open(gear);
        if (line >= 0 && line < GEAR_LINES) gear_tiers[line] = story_state.count[k];
        party_obj_refresh();
        party_obj_table.rows[a][step] = 1;
        party_obj_table.rows[b][step] = 0;
        if (party_obj_step_done(step) != 0) {
            selftest_say("selftest66: two of three finished a step every player must meet");
            pass = 0;
        }
        // The text and the names come from the summary, so it is rebuilt after each change to the
        // rows or the roster.
        party_obj_summary();
        const std::string tally = party_obj_step_text(step);
        const std::string names = party_obj_waiting_names(step);
        selftest_say("selftest66: '" + story_step_label(gear / 256, step) + "' - two players of three, the objective reads '" +
                     tally + "', waiting on '" + names + "'");
        if (tally != "2/3") {
            selftest_say("selftest66: the party tally is wrong");
            pass = 0;
        }
        if (names.empty()) {
            selftest_say("selftest66: nobody is named as still wanting one");
            pass = 0;
        }
        party_obj_table.rows[b][step] = 1;
        if (party_obj_step_done(step) != 1) {
            selftest_say("selftest66: three of three did not finish it");
            pass = 0;
        }
        party_obj_summary();
        if (!party_obj_waiting_names(step).empty()) {
            selftest_say("selftest66: somebody is still named after every player has one");
            pass = 0;
        }
        const int word = party_obj_summary_pack();
        // Wiping the count first makes the check mean something: 3/3 can then come only from the
        // packed word.
        party_obj_counts.met[step] = 0;
        party_obj_summary_unpack(word);
        const std::string sent = party_obj_step_text(step);
        if (sent != "3/3") {
            selftest_say("selftest66: the tally did not survive the world message (" + sent + ")");
            pass = 0;
        }
        // Removing a player lowers both numbers, 3/3 to 2/2, and the step stays done because the
        // two who remain hold the gear.
        ply_remove(b);
        party_obj_summary();
        const std::string left = party_obj_step_text(step);
        if (left != "2/2") {
            selftest_say("selftest66: a player who left is still counted (" + left + ")");
            pass = 0;
        }
        if (party_obj_step_done(step) != 1) {
            selftest_say("selftest66: the step waits on a player who has gone");
            pass = 0;
        }
        if (line >= 0 && line < GEAR_LINES) gear_tiers[line] = kept_tier;
    }

    clean_up();
    return pass;
}
