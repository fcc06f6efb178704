/*
 * Turns real frame time into world steps and keeps the trip's clock, camp fire and autosave timer.
 * Each step moves the clock first, because the game hours it returns drive needs, fire, tools and
 * animals. A guest (party_mode 2) runs the same step without advancing the clock, the weather
 * update or the fire, and moves copies of animals and people instead of ticking its own. A day
 * starts through one function, reached when the clock passes midnight or when a wake hour lies
 * beyond it. Autosave counts its time separately from the world steps.
 */
#include "game/trip/world_step.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/clock.h"
#include "render3d/models/actor.h"
#include "render3d/models/foliage_tint.h"
#include "render3d/models/grass.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/water.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "ui/settings.h"
#include "party/players.h"

int clock_day = 1;
float clock_hour = 8.0f;
float moon_phase = 0.5f;
float time_rate = 60.0f;

int frame_dt_fixed = 0;
float world_step_acc = 0.0f;
float autosave_elapsed = 0.0f;

static int frame_dt_read = 0;
static uint64_t frame_dt_last = 0;
static float explore_timer = 0.5f;
static int autosave_env = -1;

static const float FRAME_FIXED = 1088.0f / 65536.0f;
// The fixed frame time: R3D_FIXEDDT's seconds when it gives them with a point ("0.05"), else 1/60.
static float frame_fixed = FRAME_FIXED;
static const float STEP_HOST = 1.0f / 60.0f;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

float frame_dt() {
    // 1.
    if (!frame_dt_read) {
        // The switch is looked up once and the answer kept, so changing it later in the run has no
        // effect.
        frame_dt_read = 1;
        frame_dt_fixed = dev_switch_set("R3D_FIXEDDT");
        const char* v = frame_dt_fixed ? dev_switch_value("R3D_FIXEDDT") : nullptr;
        // A value without a point, such as "1", just turns the fixed time on. With a point it is
        // taken as seconds and held between about 0.004 and 0.05.
        if (v && strchr(v, '.')) frame_fixed = clampf(decimal_text_value(v), 262.0f / 65536.0f, 3277.0f / 65536.0f);
    }
    if (frame_dt_fixed) return frame_fixed;
    // 2.
    uint64_t now = clock_us();
    // Zero means no earlier reading, so there is no difference to measure yet.
    if (frame_dt_last == 0) {
        frame_dt_last = now;
        return FRAME_FIXED;
    }
    // 3.
    float dt = (float)((double)(now - frame_dt_last) / 1000000.0);
    frame_dt_last = now;
    // The ceiling keeps a stall from becoming one huge step: a pause of two seconds counts as
    // about 0.05 s.
    return clampf(dt, 262.0f / 65536.0f, 3277.0f / 65536.0f);
}

void world_step_fixed(float dt) {
    // 1.
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) {
        world_step(dt);
        return;
    }
    // 2.
    world_step_acc += dt;
    // Whole steps are taken and the rest waits for the next frame: 0.04 s on an empty accumulator
    // gives two steps and leaves about 0.007. The fifth step empties the accumulator, so a slow
    // machine falls behind instead of owing more steps each frame.
    for (int n = 0; n < 5 && world_step_acc >= STEP_HOST; ++n) {
        world_step(STEP_HOST);
        world_step_acc -= STEP_HOST;
        if (n == 4) world_step_acc = 0.0f;
    }
}

bool world_runs_under_screen() { return screen_id == 1 || screen_id == 11; }

bool world_runs_in_party_under_screen() {
    switch (screen_id) {
    case 2: case 4: case 5: case 6: case 7: case 9: case 10: case 13: case 14: case 15: case 17:
        return true;
    case 3:
        return settings_return_screen == 2;
    case 8:
        return creator_return_screen == 2;
    default:
        return false;
    }
}

// The grass and water passes follow the hiker: the push centre and radius, and the wading rings.
static void hiker_renderer_inputs() {
    const HikerState& h = hiker_state;
    grass_push[0] = h.x;
    grass_push[1] = h.z;
    grass_push[2] = 1.15f;
    float depth = water_level_at(h.x, h.z) - h.y;
    float wade = 0.0f;
    // Depth gives 0.25 to 1 and speed scales it by 0.45 to 1, so standing still in water leaves
    // some rings. Depth 0.6 at speed 1.5 gives 0.5 * 0.725, about 0.36.
    if (depth > 0.08f) wade = clampf(depth / 1.2f, 0.25f, 1.0f) * (0.45f + 0.55f * clampf(h.speed / 3.0f, 0.0f, 1.0f));
    if (h.swimming && wade < 0.85f) wade = 0.85f;
    // The switches come last so that they override the computed values. R3D_WADE is in hundredths:
    // 50 means 0.5.
    if (dev_switch_set("R3D_WADE")) wade = (float)decimal_int(dev_switch_value("R3D_WADE")) / 100.0f;
    if (dev_switch_set("R3D_PUSHR")) grass_push[2] = (float)decimal_int(dev_switch_value("R3D_PUSHR"));
    water_wade[0] = h.x;
    water_wade[1] = h.z;
    water_wade[2] = wade;
}

void world_step(float dt) {
    if (!world_runs_under_screen() && !(party_active() && world_runs_in_party_under_screen())) return;
    const bool guest = party_mode == 2;
    // 1..2.
    float hours = time_advance(dt);
    needs_update(hours);
    // 3.
    if (!guest) {
        fire_burn(hours);
        stations_tick(dt);
    }
    // 4..9.
    campfire_flame_tick(dt);
    weather_effects_step(dt);
    sound_nightbird_update(dt);
    tree_aim_update();
    particles_fire_emit(dt);
    particles_update(dt);
    viewfinder_focus_tick(dt);
    // 10.
    hiker_renderer_inputs();
    // 11.
    tools_tick(hours);
    // 12.
    if (guest) {
        animal_copies_update(dt);
        people_copies_update(dt);
        sidejob_figure_update(dt);
        fishing_tick(dt);
    } else {
        animals_tick(dt, hours);
        people_tick(dt);
        fishing_tick(dt);
        vehicles_idle_tick(dt);
    }
    // 13.
    for (int slot = 0; slot < SIDE_JOB_SLOTS; ++slot) {
        if (side_job_state.state[slot] != 1) continue;
        if (guest && (slot == 4 || slot == 9)) continue;
        side_jobs_tick(slot, dt);
    }
    // 14.
    contracts_tick();
    chapter_progress(dt);
    // 15.
    trip_wood = pack_counts[0];
    first_day_update();
    // 16.
    explore_timer -= dt;
    // Exploration is marked about twice a second of step time, not in each step.
    if (explore_timer < 0.0f) {
        explore_timer = 0.5f;
        map_explore_mark();
        ranges_discover(hiker_state.x, hiker_state.z);
        float dx = hiker_state.x - town_pos.x, dz = hiker_state.z - town_pos.z;
        // Squared distance against 30 squared, which saves the root.
        if (dx * dx + dz * dz < 900.0f) daily_task_flags.visited = 1;
    }
    // 17..18.
    toast_tick(dt);
    needs_warning(dt);
}

// 3 sitting on the ground, 4 on a seat, 1 on foot; the smallest of the hiker's and every occupied
// remote slot's, whatever the party mode.
static float rest_multiplier() {
    // Slot 0 counts without an occupancy test, so there is a value when playing alone. Taking the
    // smallest means time speeds up only when everybody rests: one player on a seat (4) and one on
    // foot (1) give 1.
    float m = ply_rest(0);
    for (int i = 1; i < PLY_SLOTS; ++i)
        if (ply_on(i) && ply_rest(i) < m) m = ply_rest(i);
    return m;
}

float time_rate_now() { return time_rate * rest_multiplier(); }

float time_advance(float dt) {
    // 1..2.
    float m = rest_multiplier();
    // At the default rate of 60, one real second on foot is one game minute, and three minutes
    // when sitting on the ground.
    float hours = m == 1.0f ? dt * time_rate / 3600.0f : dt * time_rate * m / 3600.0f;
    // 3.
    if (party_mode == 2) {
        // A guest still gets the hours back, since its needs and tools run on them, but clock_hour
        // stays as it was.
        sky_set_hour(clock_hour);
        return hours;
    }
    // 4.
    clock_hour += hours;
    // Reaching exactly 24 already rolls over. The hour is wrapped before the daily hooks run, so
    // they see the new day's hour: 23.99 plus 0.05 becomes 0.04. The toast follows the rollover
    // because it names the new day.
    if (!(clock_hour < 24.0f)) {
        clock_hour -= 24.0f;
        day_rollover();
        toast(("Day " + std::to_string(clock_day) + ". You stayed up all night.").c_str());
    }
    // 5.
    sky_set_hour(clock_hour);
    weather_update(dt, hours);
    return hours;
}

// The day number and the moon change before the other hooks, so whatever these read of them
// belongs to the new day. The hour is left alone; both callers set it beforehand.
void day_rollover() {
    // 1..2.
    clock_day += 1;
    first_day_checklist = 0;
    moon_advance();
    // 3..5.
    camp_day_turn();
    // 6..11.
    weather_new_day();
    daily_tasks_roll();
    morning_summary();
    contracts_refresh();
    valley_event_roll();
    // 12..13.
    ranges_day_step();
    ranges_refill();
    foliage_season_tint();
}

int clock_wake_at(float hour) {
    // Compared before the hour is overwritten. Waking at 7 from 22 rolls the day, from 2 it does
    // not; an equal hour counts as a full night and rolls.
    const int rolls = clock_hour >= hour;
    clock_hour = hour;
    if (rolls) day_rollover();
    return rolls;
}

std::string clock_text() {
    int h = (int)std::floor(clock_hour);
    // Both parts are rounded down, so 7.99 shows as 07:59 and the minutes do not reach 60.
    int m = (int)std::floor((clock_hour - (float)h) * 60.0f);
    char buf[16];
    snprintf(buf, sizeof buf, "%02d:%02d", h, m);
    return buf;
}

bool is_night() { return clock_hour > 20.0f || clock_hour < 6.0f; }

void fire_burn(float hours) {
    if (!fire_state.lit) return;
    // Fuel is counted in game minutes, so the 120 of a new fire lasts two game hours.
    fire_state.fuel -= hours * 60.0f;
    if (fire_state.fuel < 0.0f) {
        fire_state.lit = 0;
        fire_state.fuel = 0.0f;
        toast("The fire has gone out.");
    }
}

float frame_count_seconds() {
    // Formed in 64 bits, so the time does not wrap after two million frames.
    int64_t step = frame_dt_fixed ? 1088 : 1092;
    return (float)((double)((int64_t)frame_count * step) / 65536.0);
}

int autosave_env_seconds() {
    // -1 means not read yet. A missing or negative value is stored as 0, which also ends the
    // reading.
    if (autosave_env < 0) {
        int v = decimal_int(dev_switch_value("R3D_AUTOSAVE"));
        autosave_env = v > 0 ? v : 0;
    }
    return autosave_env;
}

float autosave_interval() {
    if (autosave_env_seconds() > 0) return (float)autosave_env_seconds();
    switch (settings_autosave_every) {
    case 1: return 300.0f;
    case 2: return 900.0f;
    case 3: return 1800.0f;
    default: return 0.0f;
    }
}

void autosave_reset() { autosave_elapsed = 0.0f; }

bool autosave_due(float dt) {
    // Setting 0 wins over R3D_AUTOSAVE. The count is cleared as well, so switching autosave on
    // later starts a full interval.
    if (settings_autosave_every == 0) {
        autosave_elapsed = 0.0f;
        return false;
    }
    autosave_elapsed += dt;
    float interval = autosave_interval();
    // Without an interval nothing is due: a save every frame would only wear the disk.
    if (interval <= 0.0f || autosave_elapsed < interval) return false;
    // Cleared before the save is tried, so a failed save waits another whole interval instead of
    // repeating each frame.
    autosave_elapsed = 0.0f;
    return true;
}

void autosave_tick(float dt) {
    // Stands before autosave_due because that call also advances the count.
    if (screen_id != 1) return;
    if (!autosave_due(dt)) return;
    if (trip_save()) toast("Trip saved.");
    // R3D_AUTOSAVE_QUIT: a run that waits for the first autosave ends with it.
    if (dev_switch_set("R3D_AUTOSAVE_QUIT")) quit_flag = 1;
}

int fire_action_code(int wood) {
    // A burning fire is handled first, so the fire ban and wet weather matter only for lighting.
    // With 2 wood the answer is 0 even in rain; with 3 in rain it is 4 under a tarp and 3 without.
    if (fire_state.lit) return wood <= 0 ? 1 : 5;
    if (!fires_allowed()) return 2;
    if (wood < 3) return 0;
    return tarp_up || !weather_is_wet() ? 4 : 3;
}

int fire_action_wood(int code) { return code == 4 ? 3 : code == 5 ? 1 : 0; }

// Changes only the fire; the wood from fire_action_wood is not deducted here. Lighting sets the
// fuel to 120, feeding adds 60 with no upper limit, and other codes do nothing.
void fire_action_apply(int code) {
    if (code == 4) {
        fire_state.lit = 1;
        fire_state.fuel = 120.0f;
    } else if (code == 5) {
        fire_state.fuel += 60.0f;
    }
}
