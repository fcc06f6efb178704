// Test 45: the yard's fire ring and torch post burning at night near the house, warming the hiker
// beside the ring and taking the scene's fire light, the porch light and the bed bought, a cold
// night in the own bed slept warm, the upgrades kept across a reload, and a read-only home.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "game/trip/needs.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/scene/ibl.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// The step of a 60 Hz frame as the 16.16 value 1049.
constexpr float FRAME = 1049.0f / 65536.0f;
// 235930 / 65536 is just over 3.6, the distance below which the hiker counts as being beside a
// burning ring.
constexpr float BESIDE = 235930.0f / 65536.0f;

int visible_flames() {
    int n = 0;
    for (const Actor* a : yard_flames.actors)
        if (a && a->visible) ++n;
    return n;
}

}  // namespace

// Goes from the yard's flames to the house upgrades on one purse of 2000, so the sum left at the
// end accounts for each purchase. The clock, needs and camp fire are set by hand before each
// measurement.
int selftest45() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    int pass = 1;

    home_state.purse = 2000;
    yard_buy(3);
    yard_buy(4);
    yard_place(0, 3);
    yard_place(1, 4);
    const int flames = (int)yard_flames.actors.size();

    const Thing* ring = nullptr;
    // The id less YARD_ID_FIRST is the spot, and yard_item of that spot tells the ring from the
    // torch post. The range test must come before the lookup, since it keeps the index within 0 to
    // 7.
    for (const Thing* t : yard_flames.things)
        if (t && t->active && t->id >= YARD_ID_FIRST && t->id < YARD_ID_FIRST + 8 &&
            home_state.yard_item[t->id - YARD_ID_FIRST] == 3)
            ring = t;
    // The starting values are the failing ones, noon and camp at 1 and the rest at 0, so skipping
    // the block can't look like a pass.
    int noon = 1, night = 0, beside = 0, camp = 1, light = 0;
    const float yaw = hiker_state.yaw;
    if (ring) {
        // The hiker stands 1.5 from the ring, well within BESIDE, and only the clock changes
        // between the noon and night readings.
        hiker_place(ring->x + 1.5f, ring->z, yaw);
        clock_hour = 12.0f;
        noon = torch_post_lit();
        clock_hour = 22.0f;
        night = torch_post_lit();
        beside = porch_torch_distance() < BESIDE;
        // The camp fire is put out first, so a light found at the ring's position can't be its
        // own. Both ticks run before fire_pos and fire_color are read.
        fire_state.lit = 0;
        stations_tick(FRAME);
        campfire_flame_tick(FRAME);
        light = fire_pos.x == ring->x && fire_color.x > 0.0f;
        hiker_place(camp_spawn.x, camp_spawn.z, yaw);
        camp = porch_torch_distance() < BESIDE;
    }
    clock_hour = 22.0f;
    yard_flames_tick(FRAME);
    const int lit = visible_flames();
    clock_hour = 12.0f;
    yard_flames_tick(FRAME);
    const int day = visible_flames();
    selftest_say("selftest45: " + selftest_str(flames) + " flames; home fire lit at noon " + selftest_str(noon) + ", at 22:00 " +
                 selftest_str(night) + "; warm beside it " + selftest_str(beside) + ", at camp " + selftest_str(camp) +
                 "; it takes the fire light " + selftest_str(light) + "; torch flames at night " + selftest_str(lit) + ", by day " +
                 selftest_str(day));
    pass &= flames == 2 && ring && noon == 0 && night == 1 && beside == 1 && camp == 0 && light == 1 && day == 0;

    const int porch = house_upgrade_buy(0) ? 1 : 0;
    const int once = !house_upgrade_buy(0);
    int door = 0;
    for (const Thing* t : thing_list)
        if (t && t->active && t->id == YARD_ID_PORCH) door = 1;
    const int bed = house_upgrade_buy(1) ? 1 : 0;
    // A cold night is set up: late evening, warmth at 10 and no fire, with food and water high
    // enough that hunger and thirst don't cloud the result. Waking on the next day with energy at
    // 100 counts as a warm night.
    clock_hour = 21.0f;
    needs.warmth = 10.0f;
    fire_state.lit = 0;
    needs.food = 80.0f;
    needs.water = 80.0f;
    const int day_before = clock_day;
    const int slept = house_bed_sleep();
    const int warm = slept && clock_day == day_before + 1 && needs.energy == 100.0f;
    // Both upgrade bits must be set, 1 for the porch light and 2 for the bed. The two cost 450 of
    // the 2000, leaving 1550, and the ring and torch post take 170 more, down to 1380.
    const int kept = home_load() && (home_state.upgrades & 3) == 3 &&
                     home_state.purse == 1550 - yard_items.price[3] - yard_items.price[4] && home_state.purse == 1380;
    // The upgrades are cleared so that the refusal can't come from the porch light being owned
    // already.
    home_state.upgrades = 0;
    home_state.read_only = 1;
    const int refused = !house_upgrade_buy(0);
    home_state.read_only = 0;
    selftest_say("selftest45: porch light bought " + selftest_str(porch) + ", not twice " + selftest_str(once) +
                 ", standing by the door " + selftest_str(door) + "; bed bought " + selftest_str(bed) +
                 "; a cold night in it was a warm one " + selftest_str(warm) + "; kept across a reload " + selftest_str(kept) +
                 "; a read-only home buys nothing " + selftest_str(refused));
    pass &= porch && once && door && bed && warm && kept && refused;

    selftest_ledger_clean_up();
    return pass;
}
