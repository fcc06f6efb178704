// Test 1, a first day: the runner's own stages, lines "selftest: ". A fresh trip is walked through
// its first day and night with the operations the use key and the world step use.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/trip/collapse.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/selftest.h"

// The first active Thing of a kind in list order (id -1: any id); null when there is none.
static Thing* first_active(int kind, int id) {
    for (Thing* t : thing_list)
        if (t && t->kind == kind && t->active && (id < 0 || t->id == id)) return t;
    return nullptr;
}

// The use step: the hiker 0.9 m off the thing on both axes, current yaw kept, then the use key's
// claim-and-use on whatever is in reach.
static void use_step(const Thing* t) {
    const float off = 58982.0f / 65536.0f;
    hiker_place(t->x + off, t->z + off, hiker_state.yaw);
    if (Thing* u = usable_thing()) thing_use_claimed(u);
}

static const char* missing(const Thing* t, const char* what) { return t ? "" : what; }

static int trip_file_there() { return file_exists(trip_path()) ? 1 : 0; }

int selftest_first_day() {
    int pass = 1;
    const float step = 3277.0f / 65536.0f;

    // 0. The hiker's looks on the title menu, before any set-up.
    const int look = look_shown_check();
    printf("selftest: the hiker is dressed for the menu %d\n", look ? 1 : 0);
    selftest_fresh_trip("tavrin");

    // 1. A branch gives 1 to 3 firewood and is gone.
    Thing* branch = first_active(4, -1);
    if (branch) use_step(branch);
    const int branch_active = branch ? branch->active : -1;
    printf("selftest: branch -> wood %d, active %d%s\n", trip_wood, branch_active, missing(branch, " (no active branch)"));
    if (!look || !branch || trip_wood < 1 || trip_wood > 3 || branch_active) pass = 0;

    // 2. Three wood light the fire; the checklist notices after the line.
    pack_counts[0] = 3;
    trip_wood = 3;
    Thing* ring = camp_ring.thing;
    if (ring) use_step(ring);
    printf("selftest: fire lit %d fuel %d wood %d task1 %d%s\n", fire_state.lit, (int)fire_state.fuel, trip_wood,
           day_task_done(1) ? 1 : 0, missing(ring, " (no fire ring)"));
    first_day_update();
    if (!ring || !fire_state.lit || trip_wood != 0 || !day_task_done(1)) pass = 0;

    // 3. Huckleberries.
    const int food0 = (int)needs.food;
    Thing* bush = first_active(5, -1);
    if (bush) use_step(bush);
    printf("selftest: berries food %d -> %d task2 %d%s\n", food0, (int)needs.food, day_task_done(2) ? 1 : 0,
           missing(bush, " (no active bush)"));
    if (!bush || !day_task_done(2)) pass = 0;

    // 4. The Lakeshore sign photographed: the pending photo is registered under a name of TEMP, no file.
    Thing* sign = first_active(6, 0);
    if (sign) use_step(sign);
    if (photo_save_request >= 0) {
        photo_save_request = -1;
        std::string temp = getenv("TEMP") ? getenv("TEMP") : ".";
        for (char& c : temp)
            if (c == '\\') c = '/';
        photo_register(temp + "/selftest.ppm");
    }
    printf("selftest: photo mask %d req %d%s\n", trip_signs, photo_save_request, missing(sign, " (no Lakeshore sign)"));
    if (!sign || trip_signs != 1) pass = 0;

    // 5. A log seat seats the hiker; then the hiker stands on clear ground.
    Thing* seat = first_active(3, -1);
    if (seat) use_step(seat);
    const int sat = hiker_state.sitting;
    printf("selftest: sitting %d%s\n", sat ? 1 : 0, missing(seat, " (no log seat)"));
    hiker_state.sitting = 0;
    if (body_safe_spot(hiker_state.x, hiker_state.z, hiker_state.y, 0.0f)) {
        hiker_state.x = hiker_state.safe_x;
        hiker_state.z = hiker_state.safe_z;
        hiker_state.y = hiker_ground_height(hiker_state.x, hiker_state.z);
    }

    // 6. A night in the own tent: the next morning, and the save that sleep makes with autosave on.
    clock_hour = 21.5f;
    needs.warmth = 30.0f;
    Thing* tent = camp_own_tent();
    if (tent) use_step(tent);
    const int saved = trip_file_there();
    printf("selftest: slept -> day %d %s warmth %d energy %d nights %d save %d%s\n", clock_day, clock_text().c_str(),
           (int)needs.warmth, (int)needs.energy, trip_nights, saved, missing(tent, " (no own tent)"));
    if (!tent || clock_day != 2 || trip_nights != 1 || !sat || !saved) pass = 0;

    // 7. A save and a load bring back the firewood and the sign.
    pack_counts[0] = 7;
    trip_wood = 7;
    trip_save();
    pack_counts[0] = 0;
    trip_wood = 0;
    const bool loaded = trip_load();
    printf("selftest: reload day %d wood %d photos %d\n", clock_day, trip_wood, trip_signs);
    if (!loaded || trip_wood != 7 || trip_signs != 1) pass = 0;

    // 8. Cold enough for the last-legs countdown.
    screen_id = 1;
    trip_collapses = 0;
    needs.warmth = 26214.0f / 65536.0f;
    clock_hour = 23.0f;
    hiker_place(camp_spawn.x, camp_spawn.z, hiker_state.yaw);
    for (int i = 0; i < 100; ++i) world_step_fixed(step);
    printf("selftest: cold -> last legs %d s, state %d, can run %d\n", (int)collapse_countdown.left, screen_id, can_run);
    if (screen_id != 1 || !(collapse_countdown.left > 0.0f) || can_run != 0) pass = 0;

    // 9. Warm again: the countdown is cancelled.
    needs.warmth = 60.0f;
    world_step_fixed(step);
    printf("selftest: got warm -> last legs %d (0 is cancelled)\n", (int)collapse_countdown.left);
    if (collapse_countdown.left != 0.0f) pass = 0;

    // 10. Cold to the end: the collapse.
    const int money0 = money;
    needs.warmth = 26214.0f / 65536.0f;
    for (int i = 0; i < 400; ++i) world_step_fixed(step);
    printf("selftest: collapsed -> state %d collapses %d (%s)\n", screen_id, trip_collapses, last_collapse_text.c_str());
    const int screen_down = screen_id, collapses_down = trip_collapses, day_down = clock_day;

    // 11. The rescue: the next morning at the tent, half the money kept, the firewood kept, saved.
    rescue_wake();
    printf("selftest: woke -> state %d day %d -> %d money %d -> %d wood %d save %d\n", screen_id, day_down, clock_day, money0,
           money, trip_wood, trip_file_there());
    if (screen_id != 1 || clock_day != day_down + 1 || money > money0 / 2 || collapses_down != 1 || screen_down != 4 ||
        pack_counts[0] != 7 || !trip_file_there())
        pass = 0;
    return pass;
}
