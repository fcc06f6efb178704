// Test 69: the needs budget on Standard: how long full bars last walking, running and sitting, the
// pace ramp of low needs, and what switching thirst off takes away.
#include <cmath>
#include <string>

#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/effects.h"
#include "game/trip/needs.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/settings.h"

// Runs the needs simulation in one-hour steps under fixed gaits and holds the results against
// budget ranges. A run returns the hours until water is empty and leaves the hours for food in
// this variable, which the next run overwrites, so it has to be read straight after each call. The
// later parts probe the pace curve directly, then repeat a long run with thirst switched off and
// compare the walking speed with the switch off and on. Hiker state, needs and settings are shared
// globals, so each part sets the ones it depends on first.
int selftest_food_hours = -1;

namespace {

// Running timed effects are dropped along with refilling the bars, so that leftovers from an
// earlier part cannot bend the next measurement.
void full_bars() {
    needs.water = 100.0f;
    needs.food = 100.0f;
    needs.energy = 100.0f;
    needs.warmth = 100.0f;
    timed_effects.count = 0;
}

}  // namespace

// Clears the whole movement state before setting one gait, so nothing carries over from the hour
// before. Gait 1 runs, 2 sits, and 3 walks two hours and sits the third: hours 0 and 1 walk, hour
// 2 sits. Other values walk at 91750 / 65536, about 1.4.
void selftest_gait_set(int gait, int hour) {
    HikerState& h = hiker_state;
    h.swimming = 0;
    h.run_blend = 0.0f;
    h.speed = 0.0f;
    h.sitting = 0;
    if (gait == 1) {
        h.run_blend = 1.0f;
        h.speed = 5.0f;
    } else if (gait == 2 || (gait == 3 && hour % 3 == 2)) {
        h.sitting = 1;
    } else {
        h.speed = 91750.0f / 65536.0f;
    }
}

// Steps up to three days and notes the first hour at whose end a bar is no longer above zero; a
// bar emptied by the step at i = 23 gives 24. The loop goes on after water runs out because food
// may last longer. A bar that outlasts the 72 hours reports 999, which still satisfies a check
// with only a lower bound.
int selftest_needs_hours(int gait) {
    full_bars();
    weather_state.state = 0;
    selftest_food_hours = -1;
    int water_hours = -1;
    for (int i = 0; i < 72; ++i) {
        clock_hour = (float)(i % 24);
        selftest_gait_set(gait, i);
        needs_update(1.0f);
        if (water_hours < 0 && !(needs.water > 0.0f)) water_hours = i + 1;
        if (selftest_food_hours < 0 && !(needs.food > 0.0f)) selftest_food_hours = i + 1;
    }
    if (selftest_food_hours < 0) selftest_food_hours = 999;
    HikerState& h = hiker_state;
    h.sitting = 0;
    h.run_blend = 0.0f;
    h.speed = 0.0f;
    return water_hours < 0 ? 999 : water_hours;
}

int selftest69() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    settings_diff = 1;
    settings_thirst = 1;
    int pass = 1;
    // A failed check reports its line and clears pass without returning, so one run shows the
    // other failures too.
    auto check = [&pass](bool ok, const char* line) {
        if (ok) return;
        selftest_say(line);
        pass = 0;
    };

    // How long full bars last.
    const int w1 = selftest_needs_hours(3), f1 = selftest_food_hours;
    const int w2 = selftest_needs_hours(1), f2 = selftest_food_hours;
    const int w3 = selftest_needs_hours(2), f3 = selftest_food_hours;
    selftest_say("selftest69: a full bar lasts - walking and resting by turns, water " + selftest_str(w1) + " h food " + selftest_str(f1) +
                 " h; running all day, water " + selftest_str(w2) + " h food " + selftest_str(f2) + " h; sitting still, water " + selftest_str(w3) +
                 " h food " + selftest_str(f3) + " h");
    check(w1 >= 20 && w1 <= 30, "selftest69: an ordinary day does not get a bottle's worth of hours out of it");
    check(f1 >= 20 && f1 <= 34, "selftest69: an ordinary day's appetite is off the budget");
    check(w2 >= 12 && w2 <= 17, "selftest69: a hard day should end thirsty, and near fourteen hours");
    check(f2 >= 12 && f2 <= 19, "selftest69: a hard day's appetite is off the budget");
    check(w3 > 35, "selftest69: sitting still should be worth the better part of two days");

    // The pace ramp.
    const float levels[6] = {100.0f, 50.0f, 35.0f, 20.0f, 10.0f, 0.0f};
    float pace[6];
    std::string ramp;
    for (int i = 0; i < 6; ++i) {
        pace[i] = need_curve(levels[i]);
        ramp += (i ? "/" : "") + selftest_num(pace[i] * 100.0f);
    }
    selftest_say("selftest69: the pace at 100/50/35/20/10/0 is " + ramp + "%");
    // Exact equality is meant: at half a bar or more the factor has to be 1, with no small loss.
    // Below that each level must be strictly slower than the one before, down to no less than half
    // pace at zero.
    check(pace[0] == 1.0f && pace[1] == 1.0f, "selftest69: a need above half is costing pace");
    check(pace[2] < pace[1] && pace[3] < pace[2] && pace[4] < pace[3] && pace[5] < pace[4],
          "selftest69: the ramp does not fall all the way");
    check(!(pace[5] < 0.5f), "selftest69: the ramp falls too far");

    // Thirty hours running with thirst off.
    HikerState& h = hiker_state;
    settings_thirst = 0;
    full_bars();
    for (int k = 0; k < 30; ++k) {
        // The clock wraps at midnight, so step 24 is hour 0 again.
        clock_hour = (float)(k < 24 ? k : k - 24);
        h.swimming = 0;
        h.speed = 0.0f;
        h.sitting = 0;
        h.run_blend = 1.0f;
        h.speed = 5.0f;
        needs_update(1.0f);
    }
    h.run_blend = 0.0f;
    h.speed = 0.0f;
    const bool water_fell = needs.water < 100.0f, food_fell = needs.food < 100.0f;
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    // Walks from the camp spawn in unit steps along the heading until water is in reach, giving up
    // after 80. Thirst is still off when the drinking question is asked.
    for (int s = 0; s < 80 && !water_reachable(); ++s) hiker_place(h.x - std::sin(h.yaw), h.z - std::cos(h.yaw), h.yaw);
    const int drinkable = water_can_drink() ? 1 : 0;
    selftest_say("selftest69: thirty hours running with thirst off - water " + selftest_num(needs.water) + ", food " +
                 selftest_num(needs.food) + ", and the lake is still something you can drink from " + selftest_str(drinkable));
    check(!water_fell, "selftest69: thirst is off and the water bar still fell");
    check(food_fell, "selftest69: thirst is off and hunger stopped too");
    check(drinkable, "selftest69: thirst is off and the lake stopped being drinkable");

    // What an empty water bar costs the walk.
    needs.food = 100.0f;
    needs.warmth = 100.0f;
    collapse_countdown.left = 0.0f;
    needs.water = 5.0f;
    const float off = needs_speed_factor();
    settings_thirst = 1;
    const float on = needs_speed_factor();
    needs.water = 100.0f;
    selftest_say("selftest69: an empty water bar costs " + selftest_num((1.0f - off) * 100.0f) +
                 "% of the pace with thirst off and " + selftest_num((1.0f - on) * 100.0f) + "% with it on");
    check(off == 1.0f, "selftest69: a need that is switched off still slowed the walk");
    check(on < 1.0f, "selftest69: an empty water bar costs nothing");

    settings_thirst = 1;
    selftest_fresh_trip("tavrin");
    return pass;
}
