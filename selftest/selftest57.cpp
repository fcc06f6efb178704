// Test 57: what a party shares without a network - the roster's twelve places, the nearest hiker, a
// deer hearing a second player, a bear charging the other player, the clock's pace and the screens
// it runs under, a remote player's boat, network ids, the trip file's sections and the shared random
// stream.
#include <cmath>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/vehicles.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "selftest/party_harness.h"
#include "selftest/probes.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Builds a party in memory: players are added to the roster, given a pose, senses or a rest, and
// then animals, clock and trip writers are run and the world's globals read back. The sections
// lean on each other. The second player placed for the deer also stands in for the bear's target
// and for the resting companion, and is removed in the clock section. Role, screen and wind are
// borrowed and put back, because the code under test reads them as globals.
const float kDt = 3277.0f / 65536.0f;

// Forty steps of about 0.05 s come to two seconds.
void run_steps(Animal* a) {
    for (int i = 0; i < 40; ++i) animal_update(a, kDt, kDt / 60.0f);
}

// Returns the first match in list order, or null when none fits, so callers have to check: without
// a deer the test ends as failed, without a bear that section is skipped.
Animal* first_living(int sp, bool legends_too) {
    for (Animal* a : animal_list)
        if (a && a->sp == sp && a->alive && (legends_too || !a->legend)) return a;
    return nullptr;
}

// The party's clock rate, game seconds per real second.
float party_rate() { return time_rate_now(); }

}  // namespace

// Counts the keys of a that b has as well; 0 means the two sections do not overlap.
int selftest_trip_key_owners(const Val& a, const Val& b) {
    int n = 0;
    for (const std::string& k : a.keys) {
        for (const std::string& kb : b.keys) {
            if (k != kb) continue;
            selftest_say("selftest57: \"" + k + "\" is written by two owners");
            ++n;
            break;
        }
    }
    return n;
}

int selftest57() {
    int pass = 1;
    auto fail = [&](const std::string& line) {
        selftest_say("selftest57: " + line);
        pass = 0;
    };

    // Roster.
    selftest_party_solo();
    if (ply_count() != 1 || ply_on(1)) fail("a fresh valley does not hold exactly one player");
    // The local hiker holds slot 0, so the eleven joins with ids 11 to 21 fill slots 1 to 11, and
    // one more has to get -1.
    int last = -1;
    for (int pid = 11; pid <= 21; ++pid) last = ply_add(pid);
    const int extra = ply_add(99);
    if (last != 11 || extra != -1 || ply_count() != 12)
        fail("the last to join got slot " + selftest_str(last) + ", one more got " + selftest_str(extra) + ", " + selftest_str(ply_count()) +
             " players");
    // Only slot 2 is free after the removal, so the next join must get 2 for the roster to stay
    // within its twelve places.
    ply_remove(2);
    if (ply_count() != 11 || ply_on(2) || ply_add(98) != 2) fail("a slot left was not handed to the next to join");
    ply_clear();
    if (ply_count() != 1) fail("leaving did not empty the roster");
    hiker_place(camp_spawn.x, camp_spawn.z, 0.0f);
    {
        const float px = hiker_state.x + 37.0f, pz = hiker_state.z - 21.0f;
        const float dx = hiker_state.x - px, dz = hiker_state.z - pz;
        // ply_near returns a squared distance and leaves the slot it found in ply_near_slot. Here
        // the result is sqrt(37 x 37 + 21 x 21), about 42.5 m. The == below relies on ply_near
        // doing the same float arithmetic as dx and dz here.
        const float near = std::sqrt(ply_near(px, pz));
        if (near != std::sqrt(dx * dx + dz * dz) || ply_near_slot != 0)
            fail("alone, ply_near is not the hiker's own distance");
    }

    // Deer.
    Animal* deer = first_living(0, true);
    if (!deer) {
        selftest_say("selftest57: no deer");
        return 0;
    }
    selftest_deer_bearing();
    const float bx = selftest_bearing.x, bz = selftest_bearing.z;
    const float wind = weather_state.wind;
    // Wind, the hiker's speed and the sitting flag are fixed so that the second player is what
    // sets the two deer runs apart. The old wind returns after the last deer run.
    weather_state.wind = 0.0f;
    hiker_state.speed = 0.0f;
    hiker_state.sitting = 0;
    // Called before each later run so that the alert of the one before does not carry over. A
    // timer of 99 is far longer than the two seconds of a run.
    auto deer_reset = [&](float alert) {
        deer->alert = alert;
        deer->state = 0;
        deer->timer = 99.0f;
        deer->seen = alert;
    };
    deer->x = camp_spawn.x + bx * 600.0f;
    deer->z = camp_spawn.z + bz * 600.0f;
    deer->y = terrain_height(deer->x, deer->z);
    deer_reset(0.0f);
    deer->calm = 0.0f;
    deer->spook = 0.0f;
    run_steps(deer);
    const float alone = deer->alert;
    const int slot = ply_add(21);
    const float spot_x = deer->x - 12.0f * bx, spot_z = deer->z - 12.0f * bz;
    const float spot_y = terrain_height(spot_x, spot_z);
    if (slot > 0) {
        ply_set_pose(slot, spot_x, spot_y, spot_z, 0.0f, 3.5f, 0);
        // 157286 / 65536 is about 2.4; the hidden player further down gets 1311 / 65536, about
        // 0.02, in the same place.
        ply_set_senses(slot, 157286.0f / 65536.0f, 1.0f, 0);
    }
    {
        // The call has to come before ply_near_slot is read, since it sets it. The limit of 13 m
        // is the 12 m offset plus a metre of slack.
        const float d = std::sqrt(ply_near(deer->x, deer->z));
        if (slot <= 0 || ply_near_slot != slot || !(d <= 13.0f))
            fail("the nearest player to the deer is " + selftest_str(ply_near_slot) + " at " + selftest_num(d) +
                 " m, not the one at its shoulder");
    }
    deer_reset(0.0f);
    run_steps(deer);
    const float company = deer->alert;
    selftest_say("selftest57: a deer 600 m from the hiker, two seconds - alone its alert is " + selftest_num(alone) +
                 ", with a second player running 12 m off it is " + selftest_num(company));
    // The negated comparisons make a NaN alert fail as well.
    if (!(alone <= 1.0f) || !(company > 10.0f)) pass = 0;
    // Exact equality is meant: the deer should hold the player's position as given, not an
    // estimate of it.
    if (deer->sus_x != spot_x || deer->sus_z != spot_z) fail("the deer is not looking at the player it heard");
    if (slot > 0) {
        ply_set_pose(slot, spot_x, spot_y, spot_z, 0.0f, 0.0f, 1);
        ply_set_senses(slot, 1311.0f / 65536.0f, 1.0f, 1);
    }
    // Starting at 50 leaves room for a fall, which a start at 0 could not show.
    deer_reset(50.0f);
    run_steps(deer);
    if (!(deer->alert < 50.0f)) fail("a hidden, still player kept the deer at " + selftest_num(deer->alert));
    deer_reset(0.0f);
    weather_state.wind = wind;

    // Bear.
    if (Animal* bear = first_living(2, false)) {
        const float ox = bear->x, oy = bear->y, oz = bear->z;
        const int ostate = bear->state;
        // The bear stands 1.5 m from the other player and hundreds of metres from this hiker, so a
        // shove felt here would have landed on the wrong person.
        bear->x = spot_x + 1.5f;
        bear->z = spot_z;
        bear->y = terrain_height(bear->x, bear->z);
        if (slot > 0) ply_set_pose(slot, spot_x, spot_y, spot_z, 0.0f, 0.0f, 0);
        bear->state = 6;
        bear->timer = 2.5f;
        bear->calm = 0.0f;
        const float hx = hiker_state.x, hz = hiker_state.z, energy = needs.energy;
        pack_counts[2] = 1;
        animal_update(bear, kDt, kDt / 60.0f);
        const int moved = hiker_state.x != hx || hiker_state.z != hz;
        const int kept = needs.energy == energy;
        selftest_say("selftest57: a bear on the other player - its state " + selftest_str(bear->state) + ", this hiker moved " +
                     selftest_str(moved) + ", energy kept " + selftest_str(kept) + ", fish kept " + selftest_str(pack_counts[2]));
        // A charge on somebody else must leave this hiker's place, energy and single fish alone,
        // yet still run its course: one step has to take the bear out of state 6.
        if (moved || !kept || pack_counts[2] != 1 || bear->state == 6) pass = 0;
        pack_counts[2] = 0;
        bear->x = ox;
        bear->y = oy;
        bear->z = oz;
        bear->state = ostate;
        bear->calm = 30.0f;
    } else {
        selftest_say("selftest57: no bear - the shove check is skipped");
    }

    // The clock's pace with two players.
    hiker_state.sitting = 1;
    hiker_state.sit_kind = 0;
    // This hiker sits while the other stands, so the rate must stay at x1. With both resting it
    // rises to x4, and sitting alone after the other has left gives the same x4.
    const float feet = party_rate();
    if (slot > 0) ply_set_rest(slot, 4.0f, 0);
    const float both = party_rate();
    ply_remove(slot);
    const float solo = party_rate();
    hiker_state.sitting = 0;
    selftest_say("selftest57: the clock at x" + selftest_num(feet / time_rate) + " with the other on their feet, x" +
                 selftest_num(both / time_rate) + " with both resting, x" + selftest_num(solo / time_rate) + " alone");
    if (feet != time_rate || both != time_rate * 4.0f || solo != both) pass = 0;
    if (party_rate() != time_rate) fail("on their feet, alone, the clock is not the plain rate");

    // A remote player's boat.
    {
        const int boat = ply_add(22);
        if (ply_riding(3)) fail("nobody is in the boat, yet it is ridden");
        // The last argument names the boat, and this entry alone must be enough for ply_riding to
        // find a rider.
        if (boat > 0) ply_set_rest(boat, 1.0f, 3);
        if (!ply_riding(3)) fail("the other player's boat is not ridden");
        ply_remove(boat);
    }

    // The clock by screen and role.
    {
        const int screen = screen_id;
        // Takes a plain function pointer, so the lambdas passed in cannot capture anything. The
        // day is compared along with the hour, so either one changing counts as movement.
        auto moved = [](void (*step)()) {
            const float h = clock_hour;
            const int d = clock_day;
            step();
            return clock_hour != h || clock_day != d ? 1 : 0;
        };
        screen_id = 11;
        const int camera = moved([] { world_step_fixed(0.5f); });
        screen_id = 6;
        const int pack = moved([] { world_step_fixed(0.5f); });
        party_mode = 1;
        const int host = moved([] { world_step_fixed(0.5f); });
        // The role is read back after the step to show that stepping the world did not change it.
        const int host_mode = party_mode;
        screen_id = 1;
        party_mode = 2;
        const float h0 = clock_hour;
        // A guest's clock has to stay put, yet the call must still return the hours passed,
        // because the guest's own body goes on living through them.
        const float hours = time_advance(0.5f);
        const int guest = clock_hour != h0;
        const int guest_mode = party_mode;
        party_mode = 0;
        screen_id = screen;
        selftest_say("selftest57: the clock runs - behind the camera " + selftest_str(camera) + ", in the pack alone " +
                     selftest_str(pack) + ", in the pack as a host " + selftest_str(host) + "; a guest moves it " + selftest_str(guest) +
                     " (and still gets " + selftest_num(hours * 3600.0f) + " game seconds for its body)");
        if (!camera || pack || !host || guest || guest_mode != 2 || !(hours > 0.0f)) pass = 0;
        if (host_mode == 0 || party_mode != 0)
            fail("one player's night passes for a valley with company, or not for one alone");
    }

    // Network ids.
    {
        std::vector<int> ids;
        for (const Animal* a : animal_list)
            if (a) ids.push_back(a->nid);
        // Inactive people are passed over, so an entry not in use may lack an id without failing
        // the test.
        for (const Person* p : person_list)
            if (p && p->active) ids.push_back(p->nid);
        for (const Vehicle* v : vehicle_list)
            if (v) ids.push_back(v->nid);
        int missing = 0, shared = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] < 1) ++missing;
            // Pairs are compared once each, so three holders of one id count as three.
            for (size_t j = i + 1; j < ids.size(); ++j) shared += ids[i] == ids[j];
        }
        selftest_say("selftest57: " + selftest_str((long long)ids.size()) + " animals, people and vehicles - " + selftest_str(missing) +
                     " without an id, " + selftest_str(shared) + " sharing one");
        // Asking for at least ten ids keeps empty lists from passing.
        if (missing || shared || ids.size() < 10) pass = 0;
    }

    // The trip file's sections.
    {
        Val world = json_object(), body = json_object(), progress = json_object();
        trip_write_world(world);
        trip_write_player(body);
        trip_write_stats(progress);
        const int shared = selftest_trip_key_owners(world, body) + selftest_trip_key_owners(world, progress) +
                           selftest_trip_key_owners(body, progress);
        const int w = (int)world.keys.size(), b = (int)body.keys.size(), p = (int)progress.keys.size();
        selftest_say("selftest57: the trip's keys - " + selftest_str(w) + " world, " + selftest_str(b) + " body, " + selftest_str(p) +
                     " progress, " + selftest_str(shared) + " written by two");
        // The minimum of ten keys per section does the same for the writers: sections left empty
        // would share nothing and look correct.
        if (shared || w < 10 || b < 10 || p < 10) pass = 0;
    }

    // The week's demand and the shared random stream.
    rnd_state = 77;
    // Week -1 matches no real week, so the call below has to roll instead of finding the demand
    // already set.
    wanted_state.week = -1;
    weekly_wanted();
    const int draw = rnd_next() % 1000000;
    // The first draw after seeding with 77 must end in 818281. Had the roll drawn from the same
    // stream, this would be a later value.
    if (draw != 20818281 % 1000000) fail("rolling the week's demand moved the shared random stream");
    rnd_state = 20818281;
    wanted_state.week = -1;

    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    return pass;
}
