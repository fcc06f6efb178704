// Test 62: a party hiker who collapses goes down (a hand up, or the ranger for half the money), a
// teammate at the pot makes it busy, the contested gatherables are marked and held, and the party's
// shared work: fire watch as a party job and the pot recipe's refund.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/stations.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/quests/side_jobs.h"
#include "game/trip/collapse.h"
#include "game/trip/needs.h"
#include "game/trip/world_step.h"
#include "party/claims.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/task_boards.h"
#include "selftest/party_harness.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Four different numberings: a player id, a station, an item and a side job. GUEST and POT are
// both 2 but are not interchangeable.
constexpr int GUEST = 2;
constexpr int POT = 2;
constexpr int K_BOTTLE = 21;
constexpr int FIRE_WATCH = 9;

// The cast cuts towards zero, so 20.7 compares as 20 but 19.9 as 19.
int whole(float v) { return (int)v; }

}  // namespace

// Hosts a party and plays the teammate by writing the shared tables directly, so no second player
// is needed. The collapse results reach the return value through pass, which is set only once the
// pot check succeeds; the merge and legend checks can clear it again.
int selftest62() {
    selftest_party_host();

    // Down, a hand up, then nobody coming.
    money = 80;
    // Chosen so that getting up moves needs both ways: warmth 0 and energy 10 rise to 20, food 50
    // falls to 35 and water 30 to 20.
    needs.warmth = 0.0f;
    needs.food = 50.0f;
    needs.water = 30.0f;
    needs.energy = 10.0f;
    collapse("a test");
    // Flag, timer and screen are read before getting up changes them. The exact comparison with 90
    // holds only while no time has been taken off.
    const int down_flag = party_flags.downed;
    const int timer_full = party_flags.down_left == 90.0f;
    const int screen = screen_id;
    downed_get_up_weak();
    const int hand_up = whole(needs.warmth) == 20 && whole(needs.food) == 35 && whole(needs.water) == 20 &&
                        whole(needs.energy) == 20;
    const int kept = !party_flags.downed && money == 80;
    const int down = screen == 1 && down_flag && timer_full;
    collapse("a test");
    // One tick of 91 overruns the 90 on the timer. The ranger takes half, so 80 becomes 40,
    // whereas the hand up left the money alone.
    downed_ranger_tick(91.0f, false);
    const int ranger = !party_flags.downed && money == 40 && screen_id == 1;
    selftest_say("selftest62: down not over " + selftest_str(down) + "; a hand up leaves 20/35/20/20 " + selftest_str(hand_up) +
                 " and the money " + selftest_str(kept) + "; nobody coming walks you out for half " + selftest_str(ranger));

    // A teammate at the pot.
    const int slot = ply_add(GUEST);
    Player* sarel = slot > 0 ? ply_table[(size_t)slot] : nullptr;
    if (sarel) sarel->name = "Sarel";
    int pass = 0, busy = 0;
    std::string pot_line;
    Thing* pot = station_thing(POT);
    if (pot && sarel) {
        fire_state.lit = 1;
        hiker_place(pot->x + 1.0f, pot->z, hiker_state.yaw);
        // The pot must be usable first, with the fire lit and the hiker beside it; otherwise a pot
        // that is shut for another reason would pass as busy. The teammate is taken off the
        // station afterwards.
        const int before = station_usable(POT);
        sarel->station = POT;
        const int after = station_usable(POT);
        pot_line = station_prompt(pot);
        sarel->station = -1;
        busy = before && !after;
        if (busy) pass = down && hand_up && kept && ranger;
    }
    selftest_say("selftest62: a teammate at the pot makes it busy " + selftest_str(busy) + " ('" + pot_line + "')");

    // The contested gatherables.
    const int contested = claim_count();
    int patch = -1, stump = -1;
    for (int i = 0; i < contested; ++i) {
        const Thing* t = claim_list[(size_t)i];
        if (!t) continue;
        // The patch must be active because taking it is expected to switch it off; a stump is
        // accepted in either state.
        if (patch < 0 && t->kind == 23 && t->active) patch = i;
        if (stump < 0 && t->kind == 10) stump = i;
    }
    int taken = 0, hold = 0;
    if (patch >= 0) {
        const int id = claim_id_of(claim_thing(patch));
        claim_mark_taken(patch, clock_day + 3);
        const Thing* t = claim_thing(patch);
        // The index must survive the trip to its thing and back. The value kept is the day of
        // return: taken on day 5, it holds 8, and until then the patch is neither active nor
        // available.
        taken = id == patch && t && !t->active && claim_value(patch) == clock_day + 3 && !claim_available(patch);
    }
    if (stump >= 0) {
        claim_mark_taken(stump, 0);
        const Thing* t = claim_thing(stump);
        // From here on taken can only be lowered, so a later success cannot cover a failed patch.
        if (taken) taken = t && t->used == 1;
    }
    if (tree_table.count > 0 && !tree_table.back.empty()) {
        // Hours since day 0: day 2 at 9.0 is 57, and the trunk is due back at 62.
        const float now = clock_day * 24.0f + clock_hour;
        tree_table.back[0] = now + 5.0f;
        if (taken) taken = now < tree_table.back[0];
    }
    if (patch >= 0) {
        // A patch was found, so the list has at least one entry and this index is valid.
        const int last = contested - 1;
        Thing* t = claim_thing(last);
        claim_set_holder(last, GUEST);
        if (claim_holder(last) != GUEST || !t || claim_holder_text(t)[0] == 0) {
            net_clock += 9.0f;
        } else {
            // The attempt comes before the clock moves, while the teammate still holds the thing,
            // and must be refused. Nine more on net_clock then has to drop the hold to 0.
            const int started = claim_hold_start(t);
            net_clock += 9.0f;
            hold = !started && claim_holder(last) == 0;
        }
    }
    selftest_say("selftest62: " + selftest_str(contested) + " contested things; a take marks the patch, the stump and the trunk " +
                 selftest_str(taken) + "; a teammate's hold blocks and expires " + selftest_str(hold));

    // The party's shared work.
    const int fire_watch = side_job_table.party[FIRE_WATCH] == 1;
    int refund = 1;
    for (int r = 0; r < (int)recipe_list.size(); ++r) {
        const Recipe* rec = recipe_list[(size_t)r];
        if (!rec || rec->station != POT) continue;
        // Every count starts at 5, so taking and refunding must end at 5 again for the first input
        // and the bottle. Only the first pot recipe is tried.
        for (int& c : pack_counts) c = 5;
        recipe_take_inputs(r);
        recipe_refund_inputs(r);
        refund = rec->a >= 0 && rec->a < ITEM_KINDS && pack_counts[rec->a] == 5 && pack_counts[K_BOTTLE] == 5;
        break;
    }
    // A teammate's side-job progress merges into the host's by the job's rule: the bits of jobs 1, 2
    // and 5 together, the host's own for job 9, the larger count for any other.
    const int merge = party_task_merge(1, 1, 2) == 3 && party_task_merge(2, 4, 4) == 4 && party_task_merge(5, 0, 6) == 6 &&
                      party_task_merge(9, 2, 7) == 2 && party_task_merge(4, 3, 8) == 8 && party_task_merge(6, 9, 1) == 9;
    // A legend a teammate caught counts as taken here, with nothing on this player's own film.
    wildlife_masks.legend_shot = 0;
    wildlife_masks.legends_party = 0;
    const int sp = legend_species(1);
    const int before = legend_on_film(1) ? 1 : 0;
    // The shift is made only for a species of 0 or more. Setting just the party mask shows that
    // the legend counts through it while legend_shot stays 0.
    if (sp >= 0) wildlife_masks.legends_party = 1 << sp;
    const int legend = sp >= 0 && !before && legend_on_film(1) && wildlife_masks.legend_shot == 0;
    wildlife_masks.legend_shot = 0;
    wildlife_masks.legends_party = 0;
    if (!merge || !legend) pass = 0;
    selftest_say("selftest62: side progress merges " + selftest_str(merge) + "; fire watch is a party job " + selftest_str(fire_watch) +
                 "; a refund puts the pot's recipe back " + selftest_str(refund) + "; a teammate's legend is taken " +
                 selftest_str(legend));

    party_leave();
    selftest_fresh_trip("tavrin");
    return pass && hold && contested > 0 && refund && fire_watch && taken;
}
