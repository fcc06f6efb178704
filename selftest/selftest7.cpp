// Test 7: a plant patch gathered and gone through the next morning, the rod made only at the bench,
// a pot fired on the flat stone, a stew in the placed pot, three meal bonuses at most, a dish burnt
// on the heat, and the placed pot across a reload.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/gatherables.h"
#include "game/camp/stations.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_FIREWOOD = 0, K_TROUT_RAW = 2, K_ROPE = 4, K_ROD = 11, K_BOTTLE = 21, K_SAMPLE = 22,
              K_CHANTERELLES = 31, K_ONION = 33, K_CLAY = 41, K_POT = 42, K_SKEWERED = 47, K_STEW = 49,
              K_SPRUCE_TEA = 55, K_FLATBREAD = 56, K_BURNT = 57;

void stand_by(const Thing* t) { hiker_place(t->x + q16(0.9), t->z + q16(0.9), hiker_state.yaw); }

// Busy slots of a station (slot k at index 4 x station + k).
int busy_slots(int station, int slots) {
    if (!station_slots.in) return 0;
    int n = 0;
    for (int k = 0; k < slots; ++k) n += station_slots.in[station * 4 + k] != 0 ? 1 : 0;
    return n;
}

int meal_bonuses() {
    int n = 0;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i) n += timed_effects.meal[i] ? 1 : 0;
    return n;
}

// The use key on a station's Thing, when one stands for it.
void use_station(int station) {
    if (Thing* t = station_thing(station)) thing_use_claimed(t);
}

}  // namespace

int selftest7() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;

    // 1..3. The patches, and the first one gathered.
    int plants = 0;
    Thing* patch = nullptr;
    for (Thing* t : thing_list) {
        if (!t || t->kind != 23) continue;
        ++plants;
        if (!patch && t->active) patch = t;
    }
    selftest_say("selftest7: " + selftest_str(plants) + " plants scattered");
    if (!patch) {
        selftest_say("selftest7: no plant to gather");
        return 0;
    }
    const int item = plant_item(patch->used);
    int* held = item >= 0 && item < ITEM_KINDS ? &pack_counts[item] : nullptr;
    if (held) *held = 0;
    stand_by(patch);
    plant_gather(patch);
    const int got = held ? *held : 0;
    selftest_say(std::string("selftest7: gathered ") + item_name(item) + " -> " + selftest_str(got) + ", patch gone " +
                 selftest_str(patch->active ? 0 : 1) + ", back on day " + selftest_num(patch->timer));
    if (got < 1 || plants < 20 || patch->active) pass = 0;

    // 4. The next morning's turn of the camp, without a new day: a patch that regrows stays gone.
    camp_day_turn();
    selftest_say("selftest7: next morning -> patch back " + selftest_str(patch->active) + " (day " + selftest_str(clock_day) + ")");
    if (patch->active && plant_regrow_days(patch->used) > 0) pass = 0;

    // 5. The rod is made at the bench, not 200 m away.
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    pack_counts[K_FIREWOOD] = 2;
    pack_counts[K_ROPE] = 2;
    pack_counts[K_ROD] = 0;
    const int rod = recipe_for_output(K_ROD);
    hiker_place(camp_spawn.x + 200.0f, camp_spawn.z, hiker_state.yaw);
    const int away = rod >= 0 && recipe_can_make(rod) ? 1 : 0;
    const Thing* bench = station_thing(5);
    if (bench) stand_by(bench);
    const int at = bench && rod >= 0 && recipe_can_make(rod) ? 1 : 0;
    if (rod >= 0) recipe_make(rod);
    selftest_say("selftest7: rod away from the bench " + selftest_str(away) + ", at it " + selftest_str(at) + " -> rods " +
                 selftest_str(pack_counts[K_ROD]));
    if (away || !at || pack_counts[K_ROD] != 1) pass = 0;

    // 6..8. A pot fired at the lit ring goes onto the flat stone and is ready within 45 minutes.
    pack_counts[K_CLAY] = 2;
    pack_counts[K_FIREWOOD] = 3;
    if (camp_ring.thing) stand_by(camp_ring.thing);
    fire_tend();
    const int pot = recipe_for_output(K_POT);
    if (pot >= 0) recipe_make(pot);
    const int on_stone = busy_slots(3, 4);
    const float pot_minutes = station_slots.t ? station_slots.t[3 * 4] : 0.0f;
    selftest_say("selftest7: pot in the fire -> holder busy " + selftest_str(on_stone) + " of 4 for " + selftest_num(pot_minutes) +
                 " minutes");
    station_tick(0.75f);
    const int slot = station_slot_ready(3);
    const int ready = slot >= 0 ? 1 : 0;
    selftest_say("selftest7: forty-five minutes on -> ready " + selftest_str(ready));
    // Done, and not yet burnt: a dish burns 45 minutes after it is done.
    const int done = ready && station_slots.st && station_slots.st[3 * 4 + slot] == 1;
    if (!done || on_stone < 1) pass = 0;
    use_station(3);
    const int pots = pack_counts[K_POT];
    selftest_say("selftest7: taken -> pots " + selftest_str(pots));

    // 9..10. The pot set up at the ring; a stew in it gives the sample's bottle back.
    camp_object_place(K_POT);
    pack_counts[K_CHANTERELLES] = 2;
    pack_counts[K_ONION] = 1;
    pack_counts[K_BOTTLE] = 0;
    pack_counts[K_SAMPLE] = 1;
    const int stew = recipe_for_output(K_STEW);
    const int stew_can = stew >= 0 && recipe_can_make(stew) ? 1 : 0;
    if (stew >= 0) recipe_make(stew);
    const int in_pot = station_thing(2) ? busy_slots(2, 2) : 0;
    selftest_say("selftest7: stew can " + selftest_str(stew_can) + " -> pot busy " + selftest_str(in_pot) + " of 2, bottle back " +
                 selftest_str(pack_counts[K_BOTTLE]));
    if (!stew_can || in_pot < 1 || pots != 1 || pack_counts[K_BOTTLE] != 1) pass = 0;
    station_tick(0.5f);
    use_station(2);
    selftest_say("selftest7: stew out -> " + selftest_str(pack_counts[K_STEW]));
    if (pack_counts[K_STEW] != 1) pass = 0;

    // 11. The stew feeds and warms.
    timed_effects.count = 0;
    needs.food = 20.0f;
    food_eat(K_STEW);
    float warm = 0.0f;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i)
        if (timed_effects.kind[i] == 1 && timed_effects.delay[i] < q16(0.01)) warm += timed_effects.mag[i];
    selftest_say("selftest7: ate the stew -> food " + selftest_num(needs.food) + " warmth rate " + selftest_num(warm) +
                 "/h");
    if (needs.food < 70.0f || !(warm > 0.0f)) pass = 0;

    // 12. Three meal bonuses at most: a fourth meal drops one.
    pack_counts[K_SKEWERED] = 1;
    pack_counts[K_SPRUCE_TEA] = 1;
    pack_counts[K_FLATBREAD] = 1;
    food_eat(K_SKEWERED);
    food_eat(K_FLATBREAD);
    const int m1 = meal_bonuses();
    food_eat(K_SPRUCE_TEA);
    const int m2 = meal_bonuses();
    selftest_say("selftest7: bonuses " + selftest_str(m1) + " -> after a fourth " + selftest_str(m2));
    if (m1 != 3 || m2 != 3) pass = 0;

    // 13. A trout left on the flat stone for three hours burns.
    pack_counts[K_TROUT_RAW] = 1;
    pack_counts[K_FIREWOOD] = 3;
    const int trout = recipe_for_output(K_SKEWERED);
    if (trout >= 0) recipe_make(trout);
    station_tick(3.0f);
    const int r = station_thing(3) ? station_slot_ready(3) : -1;
    const int burnt = r >= 0 && station_slots.st && station_slots.st[3 * 4 + r] >= 2 ? 1 : 0;
    selftest_say("selftest7: left on the heat for three hours -> burnt " + selftest_str(burnt));
    pack_counts[K_BURNT] = 0;
    use_station(3);
    selftest_say("selftest7: taken out -> burnt food " + selftest_str(pack_counts[K_BURNT]));
    if (!burnt || pack_counts[K_BURNT] != 1) pass = 0;

    // 14. The placed pot across a save, a camp reset and a load.
    trip_save();
    const int was = station_stands(2) ? 1 : 0;
    camp_reset();
    const int loaded = trip_load() ? 1 : 0;
    const int now = station_stands(2) ? 1 : 0;
    selftest_say("selftest7: reload -> pot placed " + selftest_str(now) + " (was " + selftest_str(was) + ") stews " +
                 selftest_str(pack_counts[K_STEW]));
    if (!loaded || !now) pass = 0;
    return pass;
}
