// Test 3: gear bought at the store, the first story step, a rain front, the fire under the tarp, the
// old caches, a bird noted, the explored map cell, the compass marks, the day's tasks, and a reload.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/hud/hud.h"
#include "game/hud/map.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/party_play.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_FIREWOOD = 0, K_BATTERY = 16, K_TARP = 24;
constexpr int GEAR_COMPASS = 0, GEAR_PACK = 6;
constexpr int JOB_CACHES = 2, JOB_BIRDS = 5;

// The use step's spot: 0.9 m off the thing on both axes, facing kept.
void stand_by(const Thing* t) { hiker_place(t->x + q16(0.9), t->z + q16(0.9), hiker_state.yaw); }

// An explored cell as the lines print it: 0 for an index outside the grid, never read there.
int cell_seen(int i) { return explored_cells && i >= 0 && i < MAP_CELLS ? explored_cells[i] : 0; }

// A jay put where the camera looks, its Actor following.
void selftest_bird_ahead(Animal* jay) {
    view_point_ahead(11.0f);
    jay->x = view_point.x;
    jay->z = view_point.z;
    const float ground = terrain_height(jay->x, jay->z) + 2.0f;
    jay->y = view_point.y > ground ? view_point.y : ground;
    if (Actor* a = jay->actor) {
        a->x = jay->x;
        a->y = jay->y;
        a->z = jay->z;
        a->yaw = jay->yaw;
        if (a->mat) mat4_model((Mat4*)a->mat, a->x, a->y, a->z, a->yaw, a->scale);
    }
}

}  // namespace

int selftest3() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    money = 500;
    rep = 40;

    // 1. Two compass tiers, then the first pack tier.
    const int t0 = gear_tiers[GEAR_COMPASS];
    gear_buy(GEAR_COMPASS);
    gear_buy(GEAR_COMPASS);
    const int w0 = carry_capacity(K_FIREWOOD);
    gear_buy(GEAR_PACK);
    selftest_say("selftest3: compass " + selftest_str(t0) + " -> " + selftest_str(gear_tiers[GEAR_COMPASS]) + " ($" + selftest_str(money) +
                 " left)  wood stack " + selftest_str(w0) + " -> " + selftest_str(carry_capacity(K_FIREWOOD)));
    const bool a_ok = gear_tiers[GEAR_COMPASS] == 2 && carry_capacity(K_FIREWOOD) > w0;

    // 2. Five firewood meet the first step.
    pack_counts[K_FIREWOOD] = 5;
    stat_wood = 5;
    chapter_progress(q16(0.05));
    selftest_say("selftest3: chapter " + selftest_str(story_state.chapter) + " steps " + selftest_str(story_state.ch_done));
    const bool b_ok = (story_state.ch_done & 1) != 0;

    // 3. A rain front at full strength.
    weather_state.state = 2;
    weather_state.intensity = 1.0f;
    weather_state.left = 3.0f;
    weather_state.next = 2;
    weather_update(q16(0.05), 66.0f / 65536.0f);
    const bool wet = weather_is_wet();
    selftest_say("selftest3: rain overcast " + selftest_num(weather_cover() * 100.0f) + "% cold " +
                 selftest_num(weather_chill()) + "/h wet " + selftest_str(wet ? 1 : 0));
    const bool c_ok = wet && weather_cover() >= 0.5f;

    // 4. The bare ring refuses in the rain; under the tarp it lights.
    pack_counts[K_FIREWOOD] = 3;
    fire_state.lit = 0;
    int f1 = -1, f2 = 0;
    if (Thing* ring = camp_ring.thing) {
        stand_by(ring);
        f1 = fire_tend() ? 1 : 0;
        pack_counts[K_TARP] = 1;
        camp_object_place(K_TARP);
        f2 = fire_tend() ? 1 : 0;
    } else {
        selftest_say("selftest3: no fire ring");
    }
    selftest_say("selftest3: fire in rain " + selftest_str(f1) + ", under the tarp " + selftest_str(f2 ? 1 : 0) + " (tarp up " +
                 selftest_str(tarp_up) + ")");
    const bool d_ok = f1 == 0 && tarp_up != 0 && f2 != 0;

    // 5. The old caches: the first one opened through the use key's claim.
    weather_state.state = 0;
    weather_state.intensity = 0.0f;
    weather_update(q16(0.05), 0.0f);
    rep = 12;
    story_state.chapter = 2;
    side_job_take(JOB_CACHES);
    const int caches = (int)side_crates.size();
    if (caches > 0 && side_crates[0]) {
        stand_by(side_crates[0]);
        Thing* u = usable_thing();
        if (u && claim_request(u)) {
            thing_use(u);
            claim_done();
        }
    }
    const int opened = side_job_state.progress[JOB_CACHES];
    selftest_say("selftest3: caches " + selftest_str(caches) + " opened mask " + selftest_str(opened) + " batteries " +
                 selftest_str(pack_counts[K_BATTERY]) + "  status '" + side_job_tracker_text(JOB_CACHES) + "'");
    int pass = caches == 3 && a_ok && b_ok && c_ok && d_ok && opened == 1;

    // 6. A Steller's jay in front of the camera for the bird watch; a valley without one says nothing.
    side_job_take(JOB_BIRDS);
    Animal* jay = nullptr;
    for (Animal* a : animal_list)
        if (a && a->sp == 6) {
            jay = a;
            break;
        }
    if (jay) {
        selftest_bird_ahead(jay);
        const bool noted = side_job_use();
        selftest_say("selftest3: bird identified " + selftest_str(noted ? 1 : 0) + " mask " +
                     selftest_str(side_job_state.progress[JOB_BIRDS]));
        if (!noted) pass = 0;
    }

    // 7. The cell under the hiker.
    map_explore_mark();
    const int cell = map_cell_index(hiker_state.x, hiker_state.z);
    selftest_say("selftest3: map cell " + selftest_str(cell) + " seen " + selftest_str(cell_seen(cell)) + " explored " +
                 selftest_str(map_explored_share()) + "%");
    if (cell < 0 || cell_seen(cell) != 1) pass = 0;

    // 8. The compass marks of the first chapter.
    story_state.chapter = 0;
    map_points();
    int tracked = 0;
    for (int i = 0; i < compass_points.count && i < COMPASS_POINTS; ++i)
        if (compass_points.id[i] == 2) ++tracked;
    selftest_say("selftest3: compass marks " + selftest_str(compass_points.count) + " tracked " + selftest_str(tracked));
    if (compass_points.count < 2) pass = 0;

    // 9. The tasks of day two.
    clock_day = 2;
    daily_tasks_roll();
    selftest_say("selftest3: dailies '" + daily_task_text(0) + "' / '" + daily_task_text(1) + "' / '" +
                 daily_task_text(2) + "'");
    if (clock_day == 1 || daily_task_flags.kind[0] < 0) pass = 0;

    // 10. Saved, wiped in memory, loaded back.
    trip_save();
    gear_tiers[GEAR_COMPASS] = 0;
    story_state.ch_done = 0;
    side_job_state.state[JOB_CACHES] = 0;
    tarp_up = 0;
    if (explored_cells)
        for (int i = 0; i < MAP_CELLS; ++i) explored_cells[i] = 0;
    map_pins.count = 0;
    map_pins.selected = -1;
    map_pins.followed = -1;
    map_pins.icon = 0;
    map_pins.place = 0;
    const bool loaded = trip_load();
    selftest_say("selftest3: reload compass " + selftest_str(gear_tiers[GEAR_COMPASS]) + " chapter steps " +
                 selftest_str(story_state.ch_done) + " cache quest " + selftest_str(side_job_state.state[JOB_CACHES]) + "/" +
                 selftest_str(side_job_state.progress[JOB_CACHES]) + " tarp " + selftest_str(tarp_up) + " map cell " +
                 selftest_str(cell_seen(cell)) + " weather " + weather_state_name(weather_state.state));

    return pass && loaded && gear_tiers[GEAR_COMPASS] == 2 && (story_state.ch_done & 1) &&
           side_job_state.state[JOB_CACHES] == 1 && side_job_state.progress[JOB_CACHES] == 1 && tarp_up &&
           cell_seen(cell) == 1 && tracked == 1;
}
