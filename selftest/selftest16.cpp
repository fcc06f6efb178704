// Test 16: thirst on the trip the test before left: walking costs water, the lake a few paces from
// the Lakeshore sign is free and sometimes makes the hiker ill, boiled water and tea are safe, the pot
// boils water, and running dry counts down to a collapse.
#include <cmath>
#include <string>

#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/collapse.h"
#include "game/trip/needs.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "render3d/scene/sun.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_YARROW_TEA = 54, K_BOILED_WATER = 58;

// Points per game hour of the running illness effects (delay already below 0.01 minutes).
float illness_rate() {
    const TimedEffects& e = timed_effects;
    float sum = 0.0f;
    for (int i = 0; i < e.count && i < EFFECT_SLOTS; ++i)
        if (e.kind[i] == 8 && e.delay[i] < q16(0.01)) sum += e.mag[i];
    return sum;
}

void steps(int n) {
    for (int i = 0; i < n; ++i) world_step_fixed(q16(0.05));
}

}  // namespace

int selftest16() {
    play_screen_enter();
    timed_effects.count = 0;
    money = 0;
    int pass = 1;
    HikerState& h = hiker_state;

    // 1. Half an hour of walking pace.
    clock_hour = 9.0f;
    sky_set_hour(clock_hour);
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    needs.water = 100.0f;
    needs.food = 100.0f;
    h.speed = q16(0.8);
    h.run_blend = 0.0f;
    steps(600);
    selftest_say("selftest16: half an hour of walking -> water " + selftest_num(needs.water * 10.0f) + " food " +
                 selftest_num(needs.food * 10.0f) + " (tenths)");
    const bool walked = needs.water < needs.food;
    if (!walked) pass = 0;

    // 2. Paces from the sign to the water along the camp facing, and one drink.
    h.speed = 0.0f;
    Thing* sign = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 0 && t->active) {
            sign = t;
            break;
        }
    int paces = 0, reach = 0;
    if (sign) {
        hiker_place(sign->x, sign->z, camp_spawn.yaw);
        while (water_reachable() == 0 && paces < 60) {
            hiker_place(h.x - std::sin(h.yaw), h.z - std::cos(h.yaw), h.yaw);
            ++paces;
        }
        reach = water_reachable();
    }
    needs.water = 20.0f;
    const float thirsty = needs.water;
    water_drink();
    if (sign)
        selftest_say("selftest16: " + selftest_str(paces) + " paces from the Lakeshore sign to water (" + selftest_str(reach) +
                     ": 1 raw, 2 clean); drinking took " + selftest_num(thirsty) + " -> " + selftest_num(needs.water) +
                     " for $" + selftest_str(money));
    else
        selftest_say("selftest16: no Lakeshore sign to walk from");
    if (!sign || reach == 0 || !(needs.water > 20.0f)) pass = 0;

    // 3. A hundred drinks, each judged by its own illness alone.
    const int money_then = money;
    int bad = 0;
    for (int i = 0; i < 100; ++i) {
        timed_effects.count = 0;
        needs.water = 20.0f;
        water_drink();
        if (illness_rate() < 0.0f) ++bad;
    }
    selftest_say("selftest16: 100 drinks from the lake -> " + selftest_str(bad) + " of them bad (about 12 expected)");
    if (bad < 3 || bad > 30 || money_then != 0) pass = 0;

    // 4..5. Boiled water and yarrow tea quench and make nobody ill.
    timed_effects.count = 0;
    needs.water = 30.0f;
    pack_counts[K_BOILED_WATER] = 1;
    const int boiled = food_eat(K_BOILED_WATER) ? 1 : 0;
    const int runs = illness_rate() < 0.0f ? 1 : 0;
    selftest_say("selftest16: boiled water -> drank " + selftest_str(boiled) + " water " + selftest_num(needs.water) + " runs " +
                 selftest_str(runs));
    if (!boiled || !(needs.water > 70.0f) || runs) pass = 0;
    timed_effects.count = 0;
    needs.water = 30.0f;
    pack_counts[K_YARROW_TEA] = 1;
    const int tea = food_eat(K_YARROW_TEA) ? 1 : 0;
    selftest_say("selftest16: yarrow tea -> drank " + selftest_str(tea) + " water " + selftest_num(needs.water));
    if (!tea || !(needs.water > 70.0f)) pass = 0;

    // 6. Some recipe boils water.
    int recipe = 0;
    for (const Recipe* r : recipe_list)
        if (r && r->out == K_BOILED_WATER) recipe = 1;
    selftest_say("selftest16: the pot has a recipe for boiled water " + selftest_str(recipe));
    if (!recipe) pass = 0;

    // 7. Running dry: the countdown while play goes on, then the collapse screen.
    trip_collapses = 0;
    screen_id = 1;
    collapse_countdown.left = 0.0f;
    timed_effects.count = 0;
    needs.warmth = 80.0f;
    needs.food = 80.0f;
    needs.water = q16(0.2);
    for (int i = 0; i < 400 && !(collapse_countdown.left > 0.0f); ++i) steps(1);
    const int counting = collapse_countdown.left > 0.0f && collapse_countdown.cause == 2 && screen_id == 1 ? 1 : 0;
    steps(400);
    const int state = screen_id;
    selftest_say("selftest16: dry -> counted down " + selftest_str(counting) + ", then state " + selftest_str(state) + " (" +
                 last_collapse_text + ")");
    rescue_wake();
    needs.water = 85.0f;
    if (!counting || state != 4) pass = 0;
    return pass;
}
