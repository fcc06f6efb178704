/*
 * Drains and refills warmth, energy, food and water over game hours, and turns an empty need into
 * a countdown that ends in a collapse. needs_update picks a rate per game hour for each need from
 * what the hiker is doing, scales some of them by difficulty, season and survey, and clamps the
 * results. needs_warning runs on real seconds and tests for exactly zero, which relies on that
 * clamp. needs_speed_factor feeds the same values back into walking speed.
 */
#include "game/trip/needs.h"

#include <cmath>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/house.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/calendar.h"
#include "game/trip/collapse.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"
#include "party/players.h"

Needs needs = {100.0f, 100.0f, 70.0f, 85.0f};
CollapseCountdown collapse_countdown = {0.0f, 0};

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }


// Gentle, Relaxed, Standard, Hard by the setting's numbering (0 Relaxed, 1 Standard, 2 Hard, 3 Gentle).
static float by_difficulty(float gentle, float relaxed, float standard, float hard) {
    // Setting 1 and any number outside 0..3 fall to the Standard value.
    switch (party_difficulty()) {
    case 0: return relaxed;
    case 2: return hard;
    case 3: return gentle;
    default: return standard;
    }
}
// 16.16 fixed point to float: 65536 is 1.0, so 45875 gives about 0.7.
static float fx(int v) { return (float)v / 65536.0f; }

float cold_rate_mult() {
    // About 0.35, 0.7, 1 and 1.35 from Gentle to Hard, before season and survey.
    float m = by_difficulty(fx(22938), fx(45875), fx(65536), fx(88474)) * cold_season_factor();
    return m * survey_cold_factor();
}

float hunger_rate_mult() {
    float m = by_difficulty(0.4f, 0.75f, 1.0f, 1.2f);
    return m * survey_hunger_factor();
}

float thirst_rate_mult() { return hunger_rate_mult(); }

float animal_wariness_mult() {
    float m = by_difficulty(fx(39322), fx(52429), fx(65536), fx(78643)) * wariness_season_factor();
    if (rut_hour()) m *= fx(45875);
    return m * rut_wariness_term();
}

int rest_rate_mult() { return hiker_state.sit_kind == 1 ? 3 : 4; }
bool is_solo() { return party_mode == 0; }

void moon_advance() {
    // fmod keeps the phase below 1: from 0.98 a step of about 0.034 lands near 0.014, just past
    // new moon.
    moon_phase = std::fmod(moon_phase + 1.0f / 29.5f, 1.0f);
    sky_set_moon_phase(moon_phase);
}

float moon_light() { return sky_moon_illum; }

// The lit camp fire within 3.6 m, or the burning yard fire ring close by.
static bool by_a_fire() { return (fire_state.lit && nearest_fire_distance() <= 3.6f) || yard_fire_near(); }

float rest_recovery_rate() {
    // Sitting kind 1 gets this flat rate even beside a fire.
    if (hiker_state.sit_kind == 1) return 22.0f;
    return by_a_fire() ? 48.0f : 40.0f;
}

float need_curve(float v) {
    if (v >= 50.0f) return 1.0f;
    // The pieces meet at 20, so speed never jumps: 35 gives 1 - 0.25 * 15 / 30 = 0.875, and both
    // formulas give 0.75 at 20.
    if (v >= 20.0f) return 1.0f - 0.25f * (50.0f - v) / 30.0f;
    return 0.75f - (9830.0f / 65536.0f) * (20.0f - v) / 20.0f;
}

float needs_speed_factor() {
    float f = need_curve(needs.warmth) * need_curve(needs.food);
    if (party_thirst_on()) f *= need_curve(needs.water);
    // A running countdown takes a further 0.6: with food at 0 and the other needs at 50 or more,
    // the factor is 0.6 * 0.6 = 0.36.
    if (collapse_countdown.left > 0.0f) f *= 39322.0f / 65536.0f;
    return f;
}

// A swimmer who makes no stroke floats: the stroke effort has fallen below half.
static bool floating() { return hiker_state.swimming && hiker_state.swim_effort < 0.5f; }

void needs_update(float h) {
    HikerState& k = hiker_state;
    const bool running = k.run_blend > 0.5f;
    const bool seated = k.sitting != 0;
    // 1. Food.
    float rate = running ? 6.8f : 4.0f;
    if (seated) rate *= 0.75f;
    rate = std::fmin(rate, 7.2f);
    needs.food -= rate * hunger_rate_mult() * h;
    // Food and water effects are summed before effects_tick below, energy and warmth effects after
    // it.
    needs.food += effect_sum(2) * h;
    // 2. Water.
    if (party_thirst_on()) {
        rate = running ? 7.0f : k.speed > 0.3f ? 4.6f : 3.8f;
        if (k.swimming) rate *= 1.6f;
        if (clock_hour > 11.0f && clock_hour < 16.0f && weather_state.state == 0) rate *= 1.5f;
        if (seated) rate *= 0.6f;
        // The cap binds before the difficulty multiplier: running at noon in weather state 0 gives
        // 7.0 * 1.5 = 10.5, held to 7.5.
        rate = std::fmin(rate, 7.5f);
        needs.water -= rate * thirst_rate_mult() * h;
        needs.water += effect_sum(8) * h;
    } else {
        // With thirst off, a full value keeps water from blocking running, worsening the cold or
        // starting a countdown.
        needs.water = 100.0f;
    }
    // 3.
    effects_tick(h);
    // 4. Energy: the last matching line wins.
    rate = -2.0f;
    if (k.speed > 0.3f) rate = -5.0f * gear_energy_factor();
    if (running) rate = -22.0f * gear_energy_factor();
    if (seated) rate = rest_recovery_rate();
    // Swimming replaces the rates chosen above, gear factor included. Inside the block diving is
    // tested last, so it wins over floating and running.
    if (k.swimming) {
        rate = -28.0f;
        if (running) rate = -38.0f;
        if (floating()) rate = -6.0f;
        if (k.diving) rate = -34.0f;
    }
    rate += effect_sum(0);
    rate += sense_energy_cost();
    // A jump costs a flat 2.5, not scaled by h; clearing the flag charges it once.
    if (k.jumped) {
        needs.energy -= 2.5f;
        k.jumped = 0;
    }
    needs.energy += rate * h;
    // 5. Warmth.
    const float cold = cold_rate_mult();
    // This stands for 06:00 to 09:30 and 17:30 to 20:00. Only the night loss is scaled by the cold
    // multiplier.
    rate = -2.0f;
    if (clock_hour > 9.5f && clock_hour < 17.5f) rate = 8.0f;
    if (clock_hour > 20.0f || clock_hour < 6.0f) rate = -14.0f * cold;
    const float chill = weather_chill();
    rate -= chill * cold;
    // The tarp gives back 0.6 of the raw chill, while the loss above was scaled: at a cold
    // multiplier of 1.35, 0.75 of the chill still gets through.
    if (tarp_up && nearest_fire_distance() <= 3.6f) rate += chill * 0.6f;
    if (by_a_fire()) rate += 26.0f;
    if (k.y < water_level_at(k.x, k.z) + 0.7f && ride_mode != 3) rate -= 20.0f;
    if (k.swimming) {
        // fmin discards any net warming, so neither sun nor fire offsets the water: +6 becomes
        // -24, and -12 becomes -36.
        rate = std::fmin(rate, 0.0f) - 24.0f;
        if (running) rate += 2.0f;
        if (floating()) rate -= 2.0f;
        if (k.diving) rate -= 6.0f;
    }
    if (running) rate += 3.0f;
    if (held_item.kind == 14 && held_item.light_on) rate += 4.0f;
    // The jacket cuts losses only, never gains. A loss of 20 with a cut of 0.25 is 15, and with
    // water under 25 it grows to 18.75. Effects are added afterwards, so neither factor touches
    // them.
    if (rate < 0.0f) rate *= 1.0f - gear_jacket_cold_cut();
    if (needs.water < 25.0f && rate < 0.0f) rate *= 1.25f;
    rate += effect_sum(1);
    needs.warmth += rate * h;
    // 6..7.
    needs.warmth = clampf(needs.warmth, 0.0f, 100.0f);
    needs.energy = clampf(needs.energy, 0.0f, 100.0f);
    needs.food = clampf(needs.food, 0.0f, 100.0f);
    needs.water = clampf(needs.water, 0.0f, 100.0f);
    // Reads the clamped values; energy may run down to 8, but the other needs must stay above 20.
    can_run = needs.energy > 8.0f && needs.food > 20.0f && needs.warmth > 20.0f && needs.water > 20.0f;
    // 8. The swimmer gives out and floats.
    if (k.swimming && needs.energy < 2.0f) {
        // With no effort floating() holds on the next step, unless stroking resumes, and the
        // energy loss drops from 28 to 6 an hour when not diving.
        k.speed = 0.0f;
        k.swim_effort = 0.0f;
    }
    // 9.
    trip_dist += k.moved;
}

void needs_warning(float dt) {
    // 1..2.
    if (party_flags.downed) return;
    // Difficulty 3 has no collapse: the floor of 22 also lies above the 20 that running needs, and
    // a countdown already started is cleared.
    if (party_difficulty() == 3) {
        needs.warmth = std::fmax(needs.warmth, 22.0f);
        needs.food = std::fmax(needs.food, 22.0f);
        needs.water = std::fmax(needs.water, 22.0f);
        collapse_countdown = {0.0f, 0};
        return;
    }
    // 3.
    static const char* const warn[3] = {"You have to get warm, now.", "You have to eat, now.", "You have to drink, now."};
    // When several needs are empty, warmth is blamed first, then food, then water.
    int cause = needs.warmth == 0.0f ? 0 : needs.food == 0.0f ? 1 : needs.water == 0.0f ? 2 : -1;
    // 4.
    if (cause < 0) {
        // Between 0 and 5 the countdown is neither cleared nor advanced. If food rises to 3 with 4
        // seconds left, those 4 seconds wait and resume should a need hit 0 again.
        if (collapse_countdown.left > 0.0f && needs.warmth > 5.0f && needs.food > 5.0f && needs.water > 5.0f) {
            collapse_countdown = {0.0f, 0};
            toast("That was close. Keep at it.");
        }
        return;
    }
    // 5.
    if (collapse_countdown.left <= 0.0f) {
        // The starting call takes no time off. The cause stays as set here even if another need
        // empties later.
        collapse_countdown = {10.0f, cause};
        toast(warn[cause]);
        sound_chime();
        return;
    }
    // 6.
    collapse_countdown.left -= dt;
    if (collapse_countdown.left > 0.0f) return;
    // Copied out first, because the reset on the next line sets the cause to 0.
    const int why = collapse_countdown.cause;
    collapse_countdown = {0.0f, 0};
    static const char* const story[3] = {
        "You got too cold to keep going, and sat down in the dark. Someone walking the trail found you and got you "
        "to the tent.",
        "You went down on an empty stomach a long way from camp. A day hiker shared what they had and walked you "
        "back.",
        "You had not had a drink since morning, and the ground came up. Somebody got water into you and walked you "
        "back to the tent.",
    };
    if (hiker_state.swimming)
        collapse("The cold took your arms in the middle of the lake. An angler on the far shore saw you go under and "
                 "got you out.");
    else
        collapse(story[why >= 0 && why < 3 ? why : 0]);
}

void unstuck() {
    HikerState& k = hiker_state;
    // 1.
    if (ride_mode != 0) vehicle_get_off();
    k.sitting = 0;
    // 2.
    if (body_safe_spot(k.x, k.z, k.y, 0.0f)) {
        // The search below then starts from the remembered spot. Taking the higher of ground and
        // dock deck keeps the hiker from ending up under a dock.
        k.x = k.safe_x;
        k.z = k.safe_z;
        k.y = std::fmax(terrain_height(k.x, k.z), dock_deck_height(k.x, k.z));
    }
    // 3.
    fishing_stop();
    k.jumping = 0;
    k.vy = 0.0f;
    k.speed = 0.0f;
    k.move_blend = 0.0f;
    k.run_blend = 0.0f;
    // 4.
    const bool found = safe_spot_find(k.x, k.z, 3.0f, 60.0f, 0.6f);
    const float tx = found ? safe_spot_x : campsite.x, tz = found ? safe_spot_z : campsite.z;
    // 5. Facing the campsite: the yaw whose facing (-sin, -cos) points there.
    const float dx = campsite.x - tx, dz = campsite.z - tz;
    // With the campsite 10 m along +x, atan2(-10, 0) is -pi/2, whose facing is +x. Within 1 m, as
    // in the campsite fallback where both differences are 0, there is no useful direction and the
    // campsite's own yaw is used.
    const float yaw = dx * dx + dz * dz > 1.0f ? std::atan2(-dx, -dz) : campsite.yaw;
    hiker_place(tx, tz, yaw);
    // 6.
    toast(found ? "Unstuck: you step clear onto open ground." : "Nowhere clear nearby - back to the campsite.");
    sound_chime();
}

const char* moon_phase_name() {
    float p = moon_phase;
    // New moon straddles the wrap, so 0.98 and 0.02 both match; the later tests rely on running in
    // ascending order.
    if (p < q16(0.04) || p > q16(0.96)) return "new moon";
    if (p < q16(0.21)) return "a waxing crescent";
    if (p < q16(0.29)) return "a half moon, waxing";
    if (p < q16(0.46)) return "a gibbous moon";
    if (p < q16(0.54)) return "a full moon";
    if (p < q16(0.71)) return "a waning gibbous";
    if (p < q16(0.79)) return "a half moon, waning";
    return "a waning crescent";
}
