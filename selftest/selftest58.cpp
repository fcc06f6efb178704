// Test 58: the camp round the fire ring (ground, clearing, doors, the fly colour, twelve tents for a
// party, sleeping in the own tent only), then the own stash and the party crate.
#include <cmath>
#include <cstring>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/camp/thing_use.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/town.h"
#include "game/quests/standing.h"
#include "game/trip/collapse.h"
#include "game/trip/game_start.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/rocks.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "selftest/party_harness.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Runs the camp through a player's own actions and reports the results, in two halves that share
// one pass flag. The first checks ground, tents and sleeping, and tells its caller through
// own_tent whether this player has a tent; without one the run ends at 0 and the second half is
// skipped. The second moves goods and money through the personal stash and then the party crate,
// using the same calls with store_flag choosing between them. Both work on the live game globals,
// so values are set before a check and the look, money and crate tier are put back.
constexpr int TEAL = 0, YELLOW = 3, BLUE = 5;
// Indexed by tent colour number. The values are the raw 32 bits of the tint's b field as
// selftest_fly_tint returns them, so the comparison is exact, with no rounding margin. Only the
// TEAL, YELLOW and BLUE entries are read.
constexpr int32_t WANT_BLUE[] = {1042126848, 0, 0, 1023557632, 0, 1056786944};
// Item kinds, used as indexes into pack_counts, stash_state.counts and pcrate_counts alike.
constexpr int K_WOOD = 0, K_ROPE = 4, K_CLOTH = 5, K_AXE = 13, K_SUPPLY = 25;
// Index of the stash crate in gear_tiers and in gear_table; raising its tier from 0 to 1 is what
// enlarges the stash below.
constexpr int CRATE_LINE = 14;

// Kinds that may stand in the clearing.
bool clearing_kind(int kind) {
    switch (kind) {
    case 1: case 2: case 3: case 7: case 8: case 9: case 10: case 15: case 16: case 19: case 20: case 21:
    case 22: case 29: case 30: case 35: case 38: return true;
    default: return false;
    }
}

// Accepts the -1 that pitch_of_pid returns, and reads as no tent before the pitches are made.
bool tent_up(int pitch) {
    if (pitch < 0 || pitch >= CAMP_PITCHES || !camp_pitches.made) return false;
    const Thing* t = camp_pitches.slot[pitch].tent;
    return t && t->active;
}

int tents_up() {
    int n = 0;
    for (int p = 0; p < CAMP_PITCHES; ++p) n += tent_up(p) ? 1 : 0;
    return n;
}

// Gives the first pitch held by the pid, or -1 when it holds none or the pitches are not made yet.
int pitch_of_pid(int pid) {
    if (!camp_pitches.made) return -1;
    for (int p = 0; p < CAMP_PITCHES; ++p)
        if (camp_pitches.slot[p].pid == pid) return p;
    return -1;
}

// Probes a 0.3 m circle at the tent's centre through the whole collider column, so the ground
// height there does not matter. The pitch is not range-checked here; callers test for a negative
// one first.
bool solid_at(int pitch) {
    return collider_overlap(camp_tent_x(pitch), camp_tent_z(pitch), 0.3f, -COLLIDER_COLUMN, COLLIDER_COLUMN);
}

// Uses a tent the way play does: claimed, used, the claim given back.
void use_tent(Thing* t) {
    // A refused claim returns before anything is used, so claim_done only ever follows a granted
    // claim.
    if (!t || !claim_request(t)) return;
    thing_use(t);
    claim_done();
}

void pack_empty() {
    for (int& c : pack_counts) c = 0;
    // A kind of -1 means an empty hand; without this the hand could still hold an item whose count
    // is now zero.
    held_item.kind = -1;
}

void stash_empty() {
    for (int& c : stash_state.counts) c = 0;
    stash_state.money = 0;
}

void pcrate_empty() {
    // The party crate's counts sit behind a pointer that can be null, so they are allocated before
    // being cleared.
    pcrate_alloc();
    for (int k = 0; k < ITEM_KINDS; ++k) pcrate_counts[k] = 0;
    pcrate_money = 0;
}

int pack_total() {
    int n = 0;
    for (int c : pack_counts) n += c;
    return n;
}

// Distance over the ground only; height is left out.
float ground_dist(float ax, float az, float bx, float bz) { return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)); }

// Steps 1-14 of the camp half; 0 from own_tent when there is none.
int camp_half(int* own_tent) {
    // A failed check clears this flag and carries on, so one run reports as many problems as it
    // can. Only a missing own tent cuts the half short.
    int pass = 1;
    selftest_party_solo();

    // Kind numbers: one per Thing kind in the game's table, each its own.
    for (int i = 0; i < THING_KIND_COUNT; ++i)
        for (int j = i + 1; j < THING_KIND_COUNT; ++j)
            if (thing_kind_table[i].kind == thing_kind_table[j].kind) {
                selftest_say("selftest58: two kinds of Thing share " + selftest_str(thing_kind_table[i].kind));
                pass = 0;
            }

    // The pitches' ground.
    int wet = 0, steep = 0, pairs = 0;
    for (int p = 0; p < CAMP_PITCHES; ++p) {
        const float x = camp_tent_x(p), z = camp_tent_z(p);
        // A site counts as wet unless its ground is at least 1 m above the water level at that
        // spot.
        if (terrain_height(x, z) < water_level_at(x, z) + 1.0f) ++wet;
        if (ground_slope_factor(x, z) > 0.25f) ++steep;
        // Starting at p + 1 counts a close pair once and never compares a pitch with itself.
        for (int q = p + 1; q < CAMP_PITCHES; ++q) {
            const float dx = x - camp_tent_x(q), dz = z - camp_tent_z(q);
            // 12.25 is 3.5 squared, which spares the square root. Offsets of 2 and 2 give 8 and
            // count as too close; 3 and 2 give 13 and pass.
            if (dx * dx + dz * dz < 12.25f) ++pairs;
        }
    }
    selftest_say("selftest58: the pitch at " + selftest_num(camp_ring.x) + "," + selftest_num(camp_ring.z) + " rises " +
                 selftest_num(camp_ring.rise * 100.0) + " cm - " + selftest_str(wet) + " sites by the water, " + selftest_str(steep) +
                 " steep, " + selftest_str(pairs) + " pairs under 3.5 m apart");
    // The rise is in metres here and was printed in centimetres above, so the limit of 2.6 reads
    // as 260 cm in the report.
    if (!camp_ring.has_camp || wet || steep || pairs || camp_ring.wet != 0 || camp_ring.rise > 2.6f) pass = 0;

    // The clearing.
    tree_grid_build();
    // A negative result means no tree within 14 m. The lookup follows tree_grid_build, so the grid
    // is fresh when it is asked.
    const int tree = tree_nearest(camp_ring.x, camp_ring.z, 14.0f) >= 0 ? 1 : 0;
    const int boulders = boulders_within(camp_ring.x, camp_ring.z, 14.0f);
    int strays = 0;
    for (const Thing* t : thing_list) {
        // Inactive things and the kinds that clearing_kind allows are passed over; what remains is
        // a stray only if it stands inside the camp.
        if (!t || !t->active || clearing_kind(t->kind) || !camp_contains(t->x, t->z, 0)) continue;
        selftest_say("selftest58: a " + selftest_str(t->kind) + " (" + thing_display_name(t) + ") inside the clearing, " +
                     selftest_num(ground_dist(t->x, t->z, camp_ring.x, camp_ring.z)) + " m from the fire");
        ++strays;
    }
    // With no dock built, 999 stands in as a distance that passes the 14 m limit below.
    const float dock = dock_deck.built ? ground_dist(dock_deck.x, dock_deck.z, camp_ring.x, camp_ring.z) : 999.0f;
    selftest_say("selftest58: in the clearing - trees " + selftest_str(tree) + ", " + selftest_str(boulders) + " boulders, " + selftest_str(strays) +
                 " strays; the dock is " + selftest_num(dock) + " m from the fire");
    if (tree || boulders || strays || dock < 14.0f) pass = 0;

    // The own tent.
    const int own = camp_pitches.made ? camp_pitches.own : -1;
    // Stays null for an own pitch out of range, so the next test covers that case together with a
    // struck tent.
    Thing* mine = (own >= 0 && own < CAMP_PITCHES) ? camp_pitches.slot[own].tent : nullptr;
    // The own tent must also carry id 0. Everything after this point uses mine without checking it
    // again.
    if (!mine || !mine->active || mine->id != 0) {
        selftest_say("selftest58: this player has no tent");
        *own_tent = 0;
        return 0;
    }
    *own_tent = 1;

    // Doors face the fire.
    int doors = 0;
    for (int p = 0; p < CAMP_PITCHES; ++p) {
        // Even pitches count up from place 0 and odd ones down from place 11: pitch 0 gives 0, 2
        // gives 1, 1 gives 11, 3 gives 10 and 11 gives 6. Low pitch numbers therefore lie on
        // either side of the opening in the ring.
        const int m = (p % 2 == 0) ? p / 2 : 11 - (p - 1) / 2;
        // Places are 25 degrees apart, from 42.5 to 317.5 relative to the ring's yaw, which leaves
        // an 85 degree gap centred on the yaw itself.
        const double a = camp_ring.yaw + (42.5 + 25.0 * m) * (M_PI / 180.0);
        double ux = camp_ring.x - camp_tent_x(p), uz = camp_ring.z - camp_tent_z(p);
        const double len = std::sqrt(ux * ux + uz * uz);
        // A pitch exactly on the fire has no direction; its vector stays zero, the dot product
        // below is 0 and the door is counted as wrong.
        if (len > 0) ux /= len, uz /= len;
        // Both vectors have length 1, so the dot product is the cosine of the angle between them;
        // 0.99 allows about 8 degrees.
        if (std::sin(a) * ux + std::cos(a) * uz < 0.99) ++doors;
    }
    if (doors) {
        selftest_say("selftest58: " + selftest_str(doors) + " tent doors do not face the fire");
        pass = 0;
    }
    {
        const float dx = camp_spawn.x - camp_pitch_front_x(0), dz = camp_spawn.z - camp_pitch_front_z(0);
        // Squared again: 0.01 allows the spawn to be 10 cm from the front of pitch 0.
        if (dx * dx + dz * dz > 0.01f) {
            selftest_say("selftest58: the trip does not start at this player's door");
            pass = 0;
        }
    }

    // The fly takes the chosen colour and keeps it through the look's keys.
    const int kept_colour = current_look.tent;
    current_look.tent = TEAL;
    look_apply();
    const int32_t teal = selftest_fly_tint(mine->actor);
    // A second colour shows that the tint follows the look; one left over from the teal step would
    // not match here.
    current_look.tent = YELLOW;
    look_apply();
    const int32_t yellow = selftest_fly_tint(mine->actor);
    selftest_say("selftest58: the fly's blue channel - teal " + selftest_str(teal) + ", yellow " + selftest_str(yellow) + " (want " +
                 selftest_str(WANT_BLUE[TEAL]) + " and " + selftest_str(WANT_BLUE[YELLOW]) + ")");
    if (teal != WANT_BLUE[TEAL] || yellow != WANT_BLUE[YELLOW]) pass = 0;
    {
        Val obj = json_object();
        look_to_json(&obj);
        // The look was saved in yellow, so switching to teal first means only the saved keys can
        // bring yellow back. The tint is then read with no look_apply in between, so
        // look_from_json has to recolour the fly itself.
        current_look.tent = TEAL;
        look_from_json(obj);
        if (current_look.tent != YELLOW || selftest_fly_tint(mine->actor) != WANT_BLUE[YELLOW]) {
            selftest_say("selftest58: the tent's colour did not survive a save");
            pass = 0;
        }
    }
    current_look.tent = kept_colour;
    look_apply();

    // A full camp.
    int joined = 0;
    // Pids 100 to 110 are eleven players, which with this one fill the twelve pitches. The next,
    // pid 200, must be turned away with -1.
    for (int pid = 100; pid <= 110; ++pid) joined += ply_add(pid) > 0 ? 1 : 0;
    const int thirteenth = ply_add(200);
    const int tents = tents_up();
    selftest_say("selftest58: " + selftest_str(joined) + " others joined, a thirteenth got " + selftest_str(thirteenth) + "; " + selftest_str(tents) +
                 " tents up");

    // Halvo's tent: his name and colour.
    ply_set_name(1, "Halvo", BLUE);
    // Goes from player slot 1 to its pid and from there to the pitch, because a slot number is not
    // a pitch number.
    const int halvo = (ply_table.size() > 1 && ply_table[1]) ? pitch_of_pid(ply_table[1]->pid) : -1;
    {
        const Thing* ht = halvo >= 0 ? camp_pitches.slot[halvo].tent : nullptr;
        const std::string name = ht ? thing_display_name(ht) : std::string();
        if (ht && selftest_fly_tint(ht->actor) == WANT_BLUE[BLUE] && name == "Halvo's tent") {
            // The head counts are judged only in this branch; the other one fails the test anyway.
            if (joined != 11 || thirteenth != -1 || tents != 12) pass = 0;
        } else {
            selftest_say("selftest58: Halvo's tent reads \"" + name + "\" in the wrong colour");
            pass = 0;
        }
    }

    // Struck and pitched again.
    const int solid = halvo >= 0 && solid_at(halvo) ? 1 : 0;
    ply_remove(1);
    const int walkable = halvo >= 0 && !solid_at(halvo) ? 1 : 0;
    const int struck = halvo >= 0 && !tent_up(halvo) ? 1 : 0;
    const int slot300 = ply_add(300);
    // The freed pitch is the only one open, so pid 300 must land on the site Halvo had.
    const int site = pitch_of_pid(300);
    const int again = site >= 0 && solid_at(site) ? 1 : 0;
    selftest_say("selftest58: Halvo's tent solid " + selftest_str(solid) + ", struck " + selftest_str(struck) + " and walkable " +
                 selftest_str(walkable) + "; the next to join got site " + selftest_str(site) + " (Halvo had " + selftest_str(halvo) +
                 "), solid again " + selftest_str(again));

    // Half nine: another's tent, then the own.
    const int day0 = clock_day;
    clock_hour = 21.5f;
    // Another's tent goes first so the day counter separates the two: starting on day 3, it must
    // still read 3 after this and 4 after the own tent.
    use_tent(site >= 0 ? camp_pitches.slot[site].tent : nullptr);
    const int day1 = clock_day;
    use_tent(mine);
    const int day2 = clock_day;
    const int other = site >= 0 && day1 != day0 ? 1 : 0;
    const int own_sleeps = day2 == day0 + 1 ? 1 : 0;
    selftest_say("selftest58: at half nine - another's tent sleeps " + selftest_str(other) + ", your own " + selftest_str(own_sleeps));

    // The party leaves.
    ply_clear();
    const int left = tents_up();
    if (left == 1) {
        // The results gathered since Halvo's tent was struck are judged together here.
        if (!walkable || !struck || site != halvo || slot300 <= 0 || !solid || !again || site < 0 || day1 != day0 ||
            day2 != day0 + 1)
            pass = 0;
    } else {
        selftest_say("selftest58: " + selftest_str(left) + " tents up after the party left, not one");
        pass = 0;
    }
    return pass;
}

// The stash and the party crate, carrying the pass flag on.
int stash_half(int pass) {
    // The tier and money are kept because the steps below overwrite both.
    const int kept_tier = gear_tiers[CRATE_LINE];
    const int kept_money = money;

    pack_empty();
    stash_empty();
    // Starts from the smallest crate, so the full-crate step knows how much fits.
    gear_tiers[CRATE_LINE] = 0;

    // Four wood.
    pack_counts[K_WOOD] = 10;
    const int four = stash_store(K_WOOD, 4);
    if (four != 4 || pack_counts[K_WOOD] != 6 || stash_state.counts[K_WOOD] != 4) {
        selftest_say("selftest58: four wood did not go into the stash");
        pass = 0;
    }

    // A full crate, then a bigger one.
    stash_state.counts[K_CLOTH] = 36;
    pack_counts[K_ROPE] = 3;
    pack_counts[K_SUPPLY] = 1;
    pack_counts[K_AXE] = 1;
    // The axe is in hand as well as in the pack, so storing it must also empty the hand.
    hold_item(K_AXE);
    const int full = store_all();
    gear_tiers[CRATE_LINE] = 1;
    // With room now, 6 wood, 3 rope and the axe go in, which makes 10. The supply stays behind, so
    // 1 item is left in the pack.
    const int taken = store_all();
    const int left = pack_total();
    selftest_say("selftest58: a full crate took " + selftest_str(full) + "; a bigger one (" + selftest_str(stash_capacity()) + ") took " +
                 selftest_str(taken) + " and left " + selftest_str(left) + " in the pack, hand " + selftest_str(held_item.kind));
    if (full != 0 || taken != 10 || left != 1 || pack_counts[K_SUPPLY] != 1 || held_item.kind != -1 ||
        stash_state.counts[K_AXE] != 1)
        pass = 0;

    // Taking stops at the pack's room.
    stash_state.counts[K_WOOD] = 60;
    // The pack holds no wood by now, so the amount brought must equal the whole carrying capacity
    // for wood and the rest must stay in the stash.
    const int brought = stash_take(K_WOOD, 60);
    const int room = carry_capacity(K_WOOD);
    if (brought != room || stash_state.counts[K_WOOD] != 60 - brought) {
        selftest_say("selftest58: taking 60 wood brought " + selftest_str(brought) + ", the pack holds " + selftest_str(room));
        pass = 0;
    }

    // Money in the stash through a collapse.
    money = 100;
    // Leaves 40 carried and 60 stored. The collapse must cost half of what is carried, down to 20,
    // and nothing of what is stored.
    store_money_put(60);
    clock_hour = 12.0f;
    rescue_wake();
    const int carried = money, stored = stash_state.money;
    selftest_say("selftest58: $100, $60 of it stored, then a collapse - carried " + selftest_str(carried) + ", stored " +
                 selftest_str(stored));

    // The stash through the hiker's keys.
    {
        Val obj = json_object();
        trip_write_player(obj);
        const int wood = stash_state.counts[K_WOOD];
        // Stash and money are wiped between writing and reading, so the values checked next can
        // only come from the saved keys.
        stash_empty();
        money = 0;
        trip_read_player(obj);
        if (stash_state.counts[K_WOOD] != wood || stash_state.money != 60 || money != 20) {
            selftest_say("selftest58: the stash did not survive a save");
            pass = 0;
        } else if (carried != 20 || stored != 60) {
            pass = 0;
        }
    }

    // The bigger crate at the general store.
    gear_tiers[CRATE_LINE] = 0;
    money = 100;
    rep = 10;
    // The purchase must take 55 of the 100, leaving 45, and raise the tier to 1.
    const int bought = gear_buy(CRATE_LINE);
    if (!bought || gear_tiers[CRATE_LINE] != 1 || money != 45 || gear_table.vendor[CRATE_LINE] != 1) {
        selftest_say("selftest58: the bigger crate could not be bought at the store");
        pass = 0;
    }

    gear_tiers[CRATE_LINE] = kept_tier;
    money = kept_money;
    stash_empty();
    // Both crates start the next part empty, so what is found in them later was put there by it.
    pcrate_empty();

    // The party crate in the camp.
    Thing* crate = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 38) crate = t;
    if (!crate) {
        selftest_say("selftest58: there is no party crate in the camp");
        pass = 0;
    } else {
        // An owner of -1 means nobody's, which is what lets the whole party use it.
        if (crate->owner != -1) {
            selftest_say("selftest58: the party crate belongs to somebody");
            pass = 0;
        }
        const Thing* ring = camp_ring.thing;
        // With no fire ring, 999 fails the 6 m limit, so a missing ring is reported as well.
        const float d = ring ? ground_dist(ring->x, ring->z, crate->x, crate->z) : 999.0f;
        if (d > 6.0f) {
            selftest_say("selftest58: the party crate is " + selftest_num(d) + " m from the fire");
            pass = 0;
        }
        for (const Thing* t : thing_list) {
            if (!t || t->kind != 35) continue;
            const float dx = t->x - crate->x, dz = t->z - crate->z;
            if (dx * dx + dz * dz < 1.0f) {
                selftest_say("selftest58: the party crate is standing in a personal one");
                pass = 0;
            }
        }
    }

    // Using the party crate.
    pack_empty();
    pack_counts[K_ROPE] = 4;
    money = 50;
    // While this is 1, the stash calls act on the party crate; it goes back to 0 as soon as the
    // three moves are done.
    store_flag = 1;
    const int in = stash_store(K_ROPE, 3);
    store_money_put(20);
    const int out = stash_take(K_ROPE, 1);
    store_flag = 0;
    const int holding = pcrate_counts ? pcrate_counts[K_ROPE] : 0;
    // The personal stash was emptied beforehand, so any rope or money in it now would have gone to
    // the wrong crate.
    const int untouched = stash_state.money == 0 && stash_state.counts[K_ROPE] == 0 ? 1 : 0;
    selftest_say("selftest58: the party crate - " + selftest_str(in) + " in, " + selftest_str(out) + " back out, holding " + selftest_str(holding) +
                 " and $" + selftest_str(pcrate_money) + "; the personal one untouched " + selftest_str(untouched));

    // The crate through the world's keys.
    {
        Val obj = json_object();
        trip_write_world(obj);
        pcrate_empty();
        trip_read_world(obj);
        // 3 rope in and 1 out leave 2, and the 20 stored must come back with them after the crate
        // was emptied in between.
        if (pcrate_counts && pcrate_counts[K_ROPE] == 2 && pcrate_money == 20) {
            if (in != 3 || out != 1 || holding != 2 || !untouched) pass = 0;
        } else {
            selftest_say("selftest58: the party crate did not survive a save");
            pass = 0;
        }
    }

    // A new trip empties it.
    trip_state_reset();
    // Counts that are not allocated also pass as an empty crate.
    if (pcrate_money != 0 || (pcrate_counts && pcrate_counts[K_ROPE] != 0)) {
        selftest_say("selftest58: a new trip left the party crate full");
        pass = 0;
    }

    pcrate_empty();
    pack_empty();
    money = kept_money;
    // Leaves the game on the play screen with the hiker at the camp spawn, since the trip state
    // was just reset.
    play_screen_enter();
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    return pass;
}

}  // namespace

// Finds the first primitive named camp_fly whose tint is switched on and returns the bits of its b
// field, or -1 when there is no model, no tint or no such primitive. The model's prims and the
// actor's ptint are matched by index.
int selftest_fly_tint(const Actor* a) {
    if (!a || !a->model || !a->ptint) return -1;
    const Model* m = a->model;
    for (size_t i = 0; i < m->prims.size(); ++i) {
        const Prim* p = m->prims[i];
        if (!p || !p->name || std::strcmp(p->name, "camp_fly") != 0 || a->ptint[i].on == 0) continue;
        int32_t bits;
        // Copies the bits instead of converting the value, which keeps the comparison with
        // WANT_BLUE exact.
        std::memcpy(&bits, &a->ptint[i].b, sizeof bits);
        return bits;
    }
    return -1;
}

int selftest58() {
    int own_tent = 0;
    const int pass = camp_half(&own_tent);
    // Without an own tent the result is 0 and the stash half does not run.
    if (!own_tent) return 0;
    return stash_half(pass);
}
