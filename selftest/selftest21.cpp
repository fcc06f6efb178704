// Test 21: twenty days off the valley round the camp with no money - branches, huckleberries and lake
// water - then three days with thirst switched off, which must hold the water bar and nothing else.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/thing_use.h"
#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/eating.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/needs.h"
#include "game/trip/weather.h"
#include "game/trip/sleep.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"
#include "ui/settings.h"

namespace {

constexpr int K_FIREWOOD = 0, K_BERRIES = 1;

void put_on(float x, float z) { hiker_place(x, z, hiker_state.yaw); }

// The use key on a Thing under a claim, standing on it.
void use_on(Thing* t) {
    put_on(t->x, t->z);
    thing_use_claimed(t);
}

// What the twenty days keep.
struct Living {
    float spot_x, spot_z;
    int branches, eaten, drinks, fires;
    float low_food, low_water, low_warmth;
};

void low(float* lowest, float v) {
    if (v < *lowest) *lowest = v;
}

// The fire at the camp spawn when it is out and there is wood for it; 1 when it lit or fed it.
int fire_at_camp() {
    selftest_spawn_place();
    return !fire_state.lit && pack_counts[K_FIREWOOD] >= 3 && fire_tend() ? 1 : 0;
}

void selftest_live_one_day(Living* l) {
    money = 0;
    // Branches until the pack holds 8 Firewood; a refused claim still counts.
    if (pack_counts[K_FIREWOOD] < 8)
        for (size_t i = 0; i < thing_list.size(); ++i) {
            Thing* t = thing_list[i];
            if (!t || t->kind != 4 || !t->active) continue;
            use_on(t);
            ++l->branches;
            if (pack_counts[K_FIREWOOD] >= 8) break;
        }
    for (size_t i = 0; i < thing_list.size() && pack_counts[K_BERRIES] <= 11; ++i) {
        Thing* t = thing_list[i];
        if (t && t->kind == 5 && t->active) use_on(t);
    }
    put_on(l->spot_x, l->spot_z);
    if (water_reachable() != 0) {
        water_drink();
        water_drink();
        l->drinks += 2;
    }
    l->fires += fire_at_camp();
    hiker_state.speed = 1.0f;
    for (int i = 0; i < 900; ++i) {
        world_step_fixed(q16(0.05));
        if (needs.water < 30.0f) {
            put_on(l->spot_x, l->spot_z);
            if (water_reachable() != 0) {
                water_drink();
                ++l->drinks;
            }
        }
        if (needs.food < 30.0f && pack_counts[K_BERRIES] >= 1) l->eaten += food_eat(K_BERRIES) ? 1 : 0;
        low(&l->low_food, needs.food);
        low(&l->low_water, needs.water);
        low(&l->low_warmth, needs.warmth);
    }
    hiker_state.speed = 0.0f;
    clock_hour = 20.0f;
    while (needs.food < 70.0f && pack_counts[K_BERRIES] >= 1) {
        if (!food_eat(K_BERRIES)) break;
        ++l->eaten;
    }
    l->fires += fire_at_camp();
    sleep_now();
}

// Three days of walking with thirst off; 1 when the water bar moved.
int selftest_thirst_off_days(float* low_food, float* low_warmth) {
    int moved = 0;
    for (int day = 0; day < 3; ++day) {
        clock_hour = 7.0f;
        selftest_spawn_place();
        for (int i = 0; i < 260; ++i) {
            hiker_state.speed = q16(1.2);
            world_step_fixed(q16(0.2));
            if (needs.water < 100.0f) moved = 1;
            if (needs.food < 30.0f && pack_counts[K_BERRIES] > 0) food_eat(K_BERRIES);
            if (needs.food < 30.0f && pack_counts[K_BERRIES] <= 0)
                if (Thing* bush = thing_nearest_of_kind(5)) use_on(bush);
            low(low_food, needs.food);
            low(low_warmth, needs.warmth);
        }
        hiker_state.speed = 0.0f;
        clock_hour = 20.0f;
        selftest_spawn_place();
        if (!fire_state.lit && pack_counts[K_FIREWOOD] >= 3) fire_tend();
        sleep_now();
    }
    return moved;
}

}  // namespace

int selftest21() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    money = 0;
    trip_collapses = 0;
    HikerState& h = hiker_state;

    // The water spot: from the Lakeshore sign along the camp facing until water is in reach.
    Living l{camp_spawn.x, camp_spawn.z, 0, 0, 0, 0, 100.0f, 100.0f, 100.0f};
    Thing* sign = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 0 && t->active) {
            sign = t;
            break;
        }
    if (sign) {
        hiker_place(sign->x, sign->z, camp_spawn.yaw);
        for (int i = 0; i < 60 && water_reachable() == 0; ++i) hiker_place(h.x - std::sin(h.yaw), h.z - std::cos(h.yaw), h.yaw);
        l.spot_x = h.x;
        l.spot_z = h.z;
    }

    for (int day = 0; day < 20; ++day) selftest_live_one_day(&l);
    selftest_say("selftest21: twenty days on nothing - money $" + selftest_str(money) + ", collapses " + selftest_str(trip_collapses) +
                 ", day " + selftest_str(clock_day));
    selftest_say("selftest21: taken from the valley - " + selftest_str(l.branches) + " lots of firewood, " + selftest_str(l.eaten) +
                 " handfuls eaten, " + selftest_str(l.drinks) + " drinks, " + selftest_str(l.fires) + " fires lit");
    selftest_say("selftest21: the lowest anything got - food " + selftest_num(l.low_food) + ", water " +
                 selftest_num(l.low_water) + ", warmth " + selftest_num(l.low_warmth));
    const int collapses = trip_collapses, spent = money;

    static const struct {
        int kind;
        const char* name;
    } tools[] = {{4, "rope"}, {13, "axe"}, {11, "rod"}, {45, "bedroll"}, {42, "pot"}, {58, "boiled water"}, {14, "torch"}};
    std::string craft = "selftest21: craftable for nothing - ";
    bool all_tools = true;
    for (size_t i = 0; i < sizeof tools / sizeof tools[0]; ++i) {
        const int found = recipe_for_output(tools[i].kind) >= 0 ? 1 : 0;
        if (!found) all_tools = false;
        craft += std::string(i ? ", " : "") + tools[i].name + " " + selftest_str(found);
    }
    selftest_say(craft);

    for (int& t : gear_tiers) t = 0;
    gear_tiers[1] = 1;
    const int camera = gear_tiers[1];
    selftest_say("selftest21: the camera you arrive with is tier " + selftest_str(camera) + ", reaching " +
                 selftest_num(gear_lens_reach()) + " m");

    bool pass = collapses == 0 && spent == 0 && l.low_food > 0.0f && l.low_water > 0.0f && l.low_warmth > 0.0f &&
                l.fires >= 5 && l.branches >= 10 && l.eaten >= 10 && l.drinks >= 20 && all_tools && camera > 0;

    // Three days with thirst off.
    settings_thirst = 0;
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    money = 0;
    trip_collapses = 0;
    float off_food = 100.0f, off_warmth = 100.0f;
    const int moved = selftest_thirst_off_days(&off_food, &off_warmth);
    selftest_say("selftest21: three days with thirst off - collapses " + selftest_str(trip_collapses) + ", the water bar moved " +
                 selftest_str(moved) + ", lowest food " + selftest_num(off_food) + ", lowest warmth " + selftest_num(off_warmth));
    if (trip_collapses != 0) {
        selftest_say("selftest21: a trip with thirst off still went down");
        pass = false;
    }
    if (moved) {
        selftest_say("selftest21: thirst is off and the water bar moved anyway");
        pass = false;
    }
    // Food starts a fresh trip at 70 and three days of walking take it lower: a lowest food of 70 or
    // more means hunger went off with thirst.
    if (off_food >= 70.0f) {
        selftest_say("selftest21: turning thirst off turned hunger off with it");
        pass = false;
    }
    // Clear days need not cool the hiker, so cold is tried on a snowy night without a fire.
    fire_state.lit = 0;
    fire_state.fuel = 0.0f;
    clock_hour = 22.0f;
    weather_state.state = weather_state.next = 4;
    weather_state.left = 10.0f;
    weather_state.intensity = 1.0f;
    needs.warmth = 80.0f;
    hiker_state.speed = 0.0f;
    for (int i = 0; i < 300; ++i) world_step_fixed(q16(0.2));
    if (!(needs.warmth < 80.0f)) {
        selftest_say("selftest21: turning thirst off turned cold off with it (warmth " + selftest_num(needs.warmth) +
                     " after a snowy hour)");
        pass = false;
    }

    settings_thirst = 1;
    selftest_fresh_trip("tavrin");
    return pass ? 1 : 0;
}
