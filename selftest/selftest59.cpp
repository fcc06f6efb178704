// Test 59: what a party shares: the two standing meters and the party jobs, the two quest lists of
// the trip file, the dock berths and rail bays with a party of twelve, and the camp's morning.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/campfire.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/vehicles.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "selftest/party_harness.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/bindings.h"

namespace {

// Walks one party session from start to end on the live globals: standing and jobs, the saved
// quest lists, then boats and horses with eleven others joined, and last the camp's morning. Most
// steps build on the one before, since berths, bays and player slots filled early are the ones
// later checks free or find taken, so their order matters. Results are gathered in one pass flag
// and reported as 1 or 0 in the messages; only a missing own boat or horse ends the run early.
std::string flag(bool b) { return b ? "1" : "0"; }
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Clears state and progress only; the job's count, pay and standing stay as the table has them.
// The table must exist already.
void quests_zero() {
    for (int i = 0; i < QUEST_COUNT; ++i) {
        quest_table[i].state = 0;
        quest_table[i].progress = 0;
    }
}

// Owner 0 is this player and the others go by their pid. Empty entries in the list are skipped,
// and null means there is none.
Vehicle* first_of(int kind, int owner) {
    for (Vehicle* v : vehicle_list)
        if (v && v->kind == kind && v->owner == owner) return v;
    return nullptr;
}

int vehicle_count() {
    int n = 0;
    for (Vehicle* v : vehicle_list) n += v ? 1 : 0;
    return n;
}

}  // namespace

int selftest59() {
    bool pass = true;
    // The quest table is made on demand, and the steps below index it directly.
    if (!quest_table) quests_init();

    // Standing: a good deed raises both meters, a slip costs the hiker alone.
    selftest_party_solo();
    rep = 10;
    party_rep = 10;
    // From 10 and 10, the gain of 5 must give 15 and 15; the loss of 3 must then give 12 for the
    // hiker and leave the party at 15.
    standing_add(5);
    const bool deed = rep == 15 && party_rep == 15;
    standing_add(-3);
    const bool loss = rep == 12 && party_rep == 15;
    selftest_say("selftest59: a good deed raises you and the party " + flag(deed) + "; a slip costs only you " +
                 flag(loss));

    // Party jobs on party standing.
    const int kept_money = money;
    quests_zero();
    // Own standing 0 against party standing 20 tells the two scopes apart: party job 10 must be
    // offered while personal job 3 is held back.
    rep = 0;
    party_rep = 20;
    const bool offered = quest_available(10) != 0;
    const bool held = quest_available(3) == 0;
    quest_table[10].state = 1;
    quest_table[4].state = 1;
    // Jobs 4 and 10 are both running, but another player's catch must count only for the party
    // one, so 10 goes to 4 and 4 stays at 0.
    party_quest_progress(4, -1, 4);
    const bool counted = quest_table[10].progress == 4 && quest_table[4].progress == 0;
    // Filled up to its count so that the job can be handed in.
    quest_table[10].progress = quest_table[10].count;
    money = 0;
    quest_hand_in(10);
    const QuestSlot& q10 = quest_table[10];
    // Money started at 0, so it must equal the pay. The party gains the job's full standing on top
    // of its 20, the hiker half of it.
    const bool paid = money == q10.money && party_rep == 20 + q10.rep && rep == q10.rep / 2;
    selftest_say("selftest59: a party job offered on party standing " + flag(offered) + ", a personal one held back " +
                 flag(held) + "; another's fish counted " + flag(counted) + "; turned in pays $" + selftest_str(money) +
                 ", party " + selftest_str(party_rep) + ", you " + selftest_str(rep) + " - " + flag(paid));
    if (quest_table[11].party != 1 || quest_table[0].party != 0 || side_job_table.party[4] != 1 ||
        side_job_table.party[0] != 0) {
        selftest_say("selftest59: a job has the wrong scope");
        pass = false;
    } else {
        pass = offered && held && counted && paid;
    }

    // The two quest lists.
    quest_table[4].state = 1;
    quest_table[4].progress = 2;
    quest_table[11].state = 1;
    quest_table[11].progress = 3;
    Val a = json_object(), b = json_object();
    // The last argument picks the scope, 0 for personal jobs and 1 for party jobs, and the two go
    // into separate objects.
    quests_save(a, "quests", 0);
    quests_save(b, "party_quests", 1);
    quests_zero();
    quests_load(a, "quests", 0);
    quests_load_party(b);
    // Job 10 must come back in state 2 as well, the state its hand-in left it in.
    const bool apart =
        quest_table[4].progress == 2 && quest_table[11].progress == 3 && quest_table[10].state == 2;
    Val c = json_object();
    Val pairs = json_array();
    for (int i = 0; i < QUEST_COUNT; ++i) {
        // Writes a state of 1 and then the job's own index as progress, so a loaded value tells
        // which entry it came from.
        json_array_push(pairs, json_int(1));
        json_array_push(pairs, json_int(i));
    }
    json_object_set(c, "quests", pairs);
    // The object has no party_quests list, so the single one has to serve. Only party jobs may be
    // taken from it: job 11 reads 11, while personal job 4 keeps its 2 and does not become 4.
    quests_load_party(c);
    const bool old = quest_table[11].progress == 11 && quest_table[4].progress == 2;
    selftest_say("selftest59: the jobs saved apart " + flag(apart) + "; an old single list read for the party " +
                 flag(old));
    quests_zero();

    // An old trip's party standing starts at the player's; the world is read back as it was.
    {
        Val kept = json_object();
        // The world is saved first because reading an object that holds nothing but rep can change
        // much more than the standing.
        trip_write_world(kept);
        Val d = json_object();
        json_object_set(d, "rep", json_int(33));
        // Set to 0 so that 33 can only come from the rep key.
        party_rep = 0;
        trip_read_world(d);
        // Copied before the second read, which replaces party_rep again.
        const int read = party_rep;
        trip_read_world(kept);
        quests_zero();
        if (read == 33) {
            pass = pass && apart && old;
        } else {
            selftest_say("selftest59: an old trip's party standing did not start at the player's");
            pass = false;
        }
    }
    money = kept_money;
    rep = 0;
    party_rep = 0;

    // The own boat and horse.
    Vehicle* boat = first_of(3, 0);
    Vehicle* horse = first_of(1, 0);
    // The rest of the test uses both through their pointers, so it cannot go on without them.
    if (!boat || !horse) {
        selftest_say("selftest59: this player has no boat or no horse");
        return 0;
    }
    // Gets the hiker off whatever is being ridden before the boat and horse are called to slot 0.
    if (vehicle_current) vehicle_current->rider = -1;
    ride_mode = 0;
    vehicle_current = nullptr;
    boat->rider = -1;
    horse->rider = -1;
    vehicle_bring(0, 3, 0);
    vehicle_bring(0, 1, 0);

    // The own berth: renting the boat there.
    {
        const int m0 = money, r0 = rep;
        const float hx = hiker_state.x, hz = hiker_state.z;
        money = 100;
        rep = 0;
        // Marks the boat as not yet rented, so the berth offers the rental; at $20 the 100 must
        // drop to 80.
        boat->owned = 0;
        const std::string prompt = berth_prompt(0);
        berth_use(0);
        const bool rented = boat->owned == 1 && money == 80;
        // Ride, position, money and standing go back to what they were, and the boat returns to
        // its berth.
        ride_mode = 0;
        vehicle_current = nullptr;
        boat->rider = -1;
        hiker_state.x = hx;
        hiker_state.z = hz;
        money = m0;
        rep = r0;
        vehicle_bring(0, 3, 0);
        selftest_say("selftest59: your own berth reads " + quoted(prompt) + ", and pressing it rents the boat " +
                     flag(rented));
        // The key name comes from the current bindings, so the expected text follows a rebound
        // key.
        const std::string want = std::string("[") + binding_text(6) + "] Rent the rowboat ($20)";
        pass = pass && prompt == want && rented;
    }

    // The pier head.
    int posts = 0, on_deck = 0, afloat = 0, too_close = 0;
    const float top = dock_deck.ref + 0.58f;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 36) continue;
        posts += 1;
        // Checks two heights within 1 cm of the deck top: the ground a hiker would stand on there,
        // and the post's own base.
        if (std::fabs(hiker_ground_height(t->x, t->z) - top) <= 0.01f && std::fabs(t->y - top) <= 0.01f) on_deck += 1;
    }
    for (int i = 0; i < VEHICLE_SLOTS; ++i) {
        const float x = dock_berth_x(i), z = dock_berth_z(i);
        const float level = map_current ? water_level_at(x, z) : 0.0f;
        // A berth counts as afloat when the bed lies more than 0.3 m under the water.
        if (terrain_height(x, z) < level - 0.3f) afloat += 1;
        for (int j = i + 1; j < VEHICLE_SLOTS; ++j) {
            const float dx = dock_berth_x(j) - x, dz = dock_berth_z(j) - z;
            // 4.0 is 2 m squared; pairs are visited once because j starts after i.
            if (dx * dx + dz * dz < 4.0f) too_close += 1;
        }
    }
    selftest_say("selftest59: the pier head - " + selftest_str(posts) + " posts, " + selftest_str(on_deck) + " on a walkable deck; " +
                 selftest_str(afloat) + " berths afloat, " + selftest_str(too_close) + " too close");

    // A party of twelve at the dock.
    int joined = 0;
    for (int pid = 700; pid <= 710; ++pid) joined += ply_add(pid) > 0 ? 1 : 0;
    ply_set_name(1, "Halvo", 2);
    // Joining must bring no vehicles along, so this is still the own boat and horse.
    const int vehicles = vehicle_count();
    // Berth 0 holds the own boat, so this call must fail and the next, into berth 1, succeed. Pids
    // 701 and 702 then fill the last two.
    const bool taken = vehicle_bring(700, 3, 0);
    const bool free1 = vehicle_bring(700, 3, 1);
    vehicle_bring(701, 3, 2);
    vehicle_bring(702, 3, 3);
    bool fifth = true;
    // One success turns this false for good, so it holds only if all the berths refuse pid 703.
    for (int i = 0; i < VEHICLE_SLOTS; ++i) fifth = fifth && !vehicle_bring(703, 3, i);
    const std::string post1 = berth_prompt(1);
    // Calling the own boat to a taken berth must not push out the one lying there.
    berth_use(1);
    const Vehicle* at1 = vehicle_at_slot(3, 1);
    const bool unchanged = at1 && at1->owner == 700;
    selftest_say("selftest59: " + selftest_str(joined) + " joined and " + selftest_str(vehicles) + " vehicles stood; Halvo into a taken berth " +
                 flag(taken) + ", a free one " + flag(free1) + "; a fifth boat found no berth " + flag(fifth) +
                 "; post 1 reads " + quoted(post1) + ", and calling there changed nothing " + flag(unchanged));
    if (!fifth || !free1 || joined != 11 || vehicles != 2 || taken || post1 != "Halvo's boat is in this berth" ||
        !unchanged)
        pass = false;
    else
        pass = pass && afloat == 4 && on_deck == 4 && posts == 4 && too_close == 0;

    // Halvo's boat is his.
    Vehicle* halvo = first_of(3, 700);
    const char* halvo_text = halvo ? vehicle_prompt(halvo) : nullptr;
    if (!halvo || !halvo_text || std::string(halvo_text) != "Halvo's boat") {
        selftest_say("selftest59: Halvo's boat is not named as Halvo's");
        pass = false;
    }
    if (halvo) {
        const int m0 = money;
        // Using another's boat must neither start a ride, put a rider in it nor cost money.
        vehicle_use(halvo);
        if (ride_mode != 0 || halvo->rider >= 0 || money != m0) {
            selftest_say("selftest59: another player's boat was taken");
            pass = false;
        }
    }

    // A boat rowed away frees its berth.
    boat->rider = 0;
    const bool took = vehicle_bring(703, 3, 0);
    boat->rider = -1;
    // Moved well away, so that a return to a berth shows in its position.
    boat->x += 40.0f;
    const int count = vehicle_count();
    berth_use(0);
    const bool out = boat->x != dock_berth_x(0);
    ply_remove(1);
    const bool gone = !first_of(3, 700) && !vehicle_at_slot(3, 1);
    const std::string offer = berth_prompt(1);
    berth_use(1);
    const Vehicle* back1 = vehicle_at_slot(3, 1);
    const bool back = back1 && back1->nid == boat->nid;
    // Six vehicles before Halvo leaves and five after calling the own boat back fit this; a newly
    // made boat would make it six again. The nid check above it confirms that it is the same boat.
    const bool nonew = count == vehicle_count() + 1;
    selftest_say("selftest59: a rowed-away boat's berth took another " + flag(took) + "; a taken berth left yours out " +
                 flag(out) + "; Halvo left with the boat " + flag(gone) + "; post 1 then offered " + quoted(offer) +
                 " and brought yours back " + flag(back) + " (no new boat " + flag(nonew) + ")");
    if (gone && took && out) {
        if (offer == std::string("[") + binding_text(6) + "] Call your boat to this berth" && back)
            pass = pass && nonew;
        else
            pass = false;
    } else {
        pass = false;
    }

    // The horse bays.
    vehicle_bring(701, 1, 1);
    vehicle_bring(702, 1, 2);
    vehicle_bring(703, 1, 3);
    bool nobay = true;
    for (int i = 0; i < VEHICLE_SLOTS; ++i) nobay = nobay && !vehicle_bring(704, 1, i);
    const std::string rail1 = rail_prompt();
    // Shifting the animal's home takes the horse away from its bay, which lets pid 704 have bay 0
    // and leaves the own horse without one.
    if (horse->animal) horse->animal->home_x += 30.0f;
    const bool taken0 = vehicle_bring(704, 1, 0);
    const std::string rail2 = rail_prompt();
    // Player slot 3 is pid 702, whose leaving frees a bay for rail_use to bring the own horse to.
    ply_remove(3);
    rail_use();
    const bool horse_back = vehicle_mine_docked(1);
    selftest_say("selftest59: a fifth horse found no bay " + flag(nobay) + "; the rail reads " + quoted(rail1) +
                 ", then " + quoted(rail2) + "; with a bay free your horse came back " + flag(horse_back));
    if (nobay && taken0 && rail1 == "Your horse is tied at the rail" && rail2 == "Every bay at the rail is taken")
        pass = pass && horse_back;
    else
        pass = false;

    // Ulo's snare.
    Thing* snare = thing_new(9, "trap", hiker_state.x + 2.0f, hiker_state.z, 0.0f, 0.02f, 2.2f, 0);
    // Owner 701 is the player in slot 2, named Ulo on the next line; slots keep their players when
    // others leave.
    if (snare) snare->owner = 701;
    ply_set_name(2, "Ulo", 4);
    const int snares0 = pack_counts[10];
    const std::string snare_text = snare ? thing_prompt(snare) : std::string();
    if (snare && claim_request(snare)) {
        thing_use(snare);
        claim_done();
    }
    // This player's use must leave the snare set and add nothing to the pack.
    const bool alone = snare && snare->active && pack_counts[10] == snares0;
    ply_remove(2);
    // Leaving must take everything of pid 701 along: the boat, the horse and the snare, which
    // turns inactive.
    const bool kim_gone = !first_of(3, 701) && !first_of(1, 701) && snare && !snare->active;
    selftest_say("selftest59: Ulo's snare reads " + quoted(snare_text) + ", left alone " + flag(alone) +
                 "; Ulo left with boat, horse and snare " + flag(kim_gone));
    if (snare_text != "Ulo's snare" || !alone || !kim_gone) pass = false;

    // The party leaves.
    ply_clear();
    const int left = vehicle_count();
    // Just the own boat and horse may remain after ply_clear.
    if (left != 2) {
        selftest_say("selftest59: " + selftest_str(left) + " vehicles once the party left, not 2");
        pass = false;
    }
    vehicle_bring(0, 3, 0);
    vehicle_bring(0, 1, 0);

    // The camp's morning keeps the tarp and the bear box.
    if (camp_ring.thing) tarp_over_ring();
    bearbox_place();
    // Turns the camp to a new morning with both already up; the check after it wants the tarp's
    // flag and its thing to agree.
    camp_day_turn();
    const bool up = tarp_up && camp_objects.bearbox && camp_objects.bearbox->active && ring_tarp_thing &&
                    ring_tarp_thing->active;
    selftest_say("selftest59: after a morning the tarp and the bear box are still up " + flag(up));
    // Comes after the check, because it clears the camp objects that were just looked at.
    camp_reset();
    return pass && up ? 1 : 0;
}
