// Test 5: resting on the ground and on a log seat, a soda's lift and crash, coffee at the fire,
// timed effects across a reload, and a warm night against a cold, hungry one.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/trip/needs.h"
#include "game/trip/sleep.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_SODA = 26, K_COFFEE = 29;

// Points per game hour of the running effects of a kind (delay already below 0.01 minutes).
float running_rate(int kind) {
    const TimedEffects& e = timed_effects;
    float sum = 0.0f;
    for (int i = 0; i < e.count && i < EFFECT_SLOTS; ++i)
        if (e.kind[i] == kind && e.delay[i] < q16(0.01)) sum += e.mag[i];
    return sum;
}

void steps(int n) {
    for (int i = 0; i < n; ++i) world_step_fixed(q16(0.1));
}

// One line of a seated stage: the sit flag, the sit kind and the rest rate.
std::string sit_line(const char* head) {
    return std::string("selftest5: ") + head + selftest_str(hiker_state.sitting) + " mode " + selftest_str(hiker_state.sit_kind) + " rate " +
           selftest_num(rest_recovery_rate()) + "/h";
}

}  // namespace

int selftest5() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;

    // 1. On the ground where the trip put the hiker.
    needs.energy = 40.0f;
    hiker_sit();
    const int ground_sat = hiker_state.sitting, ground_kind = hiker_state.sit_kind;
    const float ground_rate = rest_recovery_rate();
    selftest_say(sit_line("sat on the ground "));
    steps(60);
    const float ground_energy = needs.energy;

    // 2. On the first log seat, through the use key.
    hiker_stand_up();
    needs.energy = 40.0f;
    Thing* seat = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 3 && t->active) {
            seat = t;
            break;
        }
    if (seat) {
        hiker_place(seat->x + q16(0.9), seat->z + q16(0.9), hiker_state.yaw);
        thing_use_claimed(usable_thing());
    }
    const int seat_sat = seat ? hiker_state.sitting : 0, seat_kind = hiker_state.sit_kind;
    const float seat_rate = rest_recovery_rate();
    selftest_say(seat ? sit_line("on the log ") : "selftest5: on the log 0 (no log seat at the ring)");
    steps(60);
    const float seat_energy = needs.energy;
    selftest_say("selftest5: six seconds sitting -> ground " + selftest_num(ground_energy) + ", seat " +
                 selftest_num(seat_energy) + " (from 40)");
    if (!ground_sat || !seat_sat || ground_kind != 1 || seat_kind != 0 || !(ground_rate < seat_rate) ||
        !(ground_energy < seat_energy))
        pass = 0;

    // 3..5. A can of soda: the lift, the crash after twenty minutes, nothing left within the hour.
    hiker_stand_up();
    timed_effects.count = 0;
    needs.energy = 50.0f;
    pack_counts[K_SODA] = 1;
    const int drank = drink_snack(K_SODA) ? 1 : 0;
    const float lift = running_rate(0);
    selftest_say("selftest5: soda " + selftest_str(drank) + " -> energy " + selftest_num(needs.energy) + " effects " +
                 selftest_str(timed_effects.count) + " rate " + selftest_num(lift) + "/h");
    if (!drank || needs.energy < 70.0f || !(lift > 0.0f)) pass = 0;
    effects_tick(25.0f / 60.0f);
    const float crash = running_rate(0);
    selftest_say("selftest5: 25 game minutes on -> effects " + selftest_str(timed_effects.count) + " rate " + selftest_num(crash) +
                 "/h");
    if (!(crash < 0.0f)) pass = 0;
    effects_tick(40.0f / 60.0f);
    const int left = timed_effects.count;
    selftest_say("selftest5: an hour on -> effects " + selftest_str(left));
    if (left != 0) pass = 0;

    // 6. Coffee at the ring: refused while the fire is out, brewed once it burns.
    pack_counts[K_COFFEE] = 2;
    fire_state.lit = 0;
    if (camp_ring.thing) hiker_place(camp_ring.thing->x, camp_ring.thing->z, hiker_state.yaw);
    const int cold_cup = drink_snack(K_COFFEE) ? 1 : 0;
    const int sachets = pack_counts[K_COFFEE];
    fire_state.lit = 1;
    fire_state.fuel = 60.0f;
    const int hot_cup = drink_snack(K_COFFEE) ? 1 : 0;
    const float warm = running_rate(1);
    selftest_say("selftest5: coffee without a fire " + selftest_str(cold_cup) + ", with one " + selftest_str(hot_cup) + ", warmth rate " +
                 selftest_num(warm) + "/h");
    if (cold_cup || sachets != 2 || !hot_cup || !(warm > 0.0f)) pass = 0;

    // 7. The effects go into the trip file and come back from it.
    trip_save();
    const int before = timed_effects.count;
    timed_effects.count = 0;
    const int loaded = trip_load() ? 1 : 0;
    selftest_say("selftest5: reload -> effects " + selftest_str(timed_effects.count) + " (was " + selftest_str(before) + ")");
    if (!loaded || timed_effects.count != before) pass = 0;

    // 8. A night by the fire, fed, and a night with the fire out, cold and hungry.
    clock_hour = 21.0f;
    fire_state.lit = 1;
    needs.food = 80.0f;
    needs.energy = 10.0f;
    sleep_now();
    const float warm_energy = needs.energy;
    clock_hour = 21.0f;
    fire_state.lit = 0;
    needs.warmth = 20.0f;
    needs.food = 15.0f;
    needs.energy = 10.0f;
    sleep_now();
    const float cold_energy = needs.energy;
    selftest_say("selftest5: slept warm and fed " + selftest_num(warm_energy) + ", cold and hungry " +
                 selftest_num(cold_energy));
    if ((int)warm_energy != 100 || !(cold_energy < warm_energy)) pass = 0;
    return pass;
}
