/*
 * Checks how the four bars (warmth, energy, food, water) change with time, how they slow the
 * hiker, and how an empty one leads to collapse; unstuck() and the moon are tested at the end. The
 * tests talk to the game through its globals: they set the clock, gear, weather and hiker, call
 * one function, and read the globals back. Since nothing is passed in, table tests whose cases
 * could disturb each other call SetUp() again before each case. Most expected numbers are worked
 * out by hand from hourly rates and 16.16 factors. Collapse is tested both through whole world
 * steps and by calling needs_warning() with chosen times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/items/gear.h"
#include "game/trip/collapse.h"
#include "tests/game/trip_fixture.h"

namespace {

using Needs_ = TripTest;

const char* const FOOD_TEXT =
    "You went down on an empty stomach a long way from camp. A day hiker shared what they had and walked you back.";
// Being in the water outranks the cause: the swimming case below empties the food bar and still
// expects this text instead of FOOD_TEXT.
const char* const LAKE_TEXT =
    "The cold took your arms in the middle of the lake. An angler on the far shore saw you go under and got you out.";

// Puts the hiker 0.3 under the water level at the present x and z, so a case that moves the hiker
// has to do it before this call.
void swim(float effort) {
    hiker_state.swimming = 1;
    hiker_state.swim_effort = effort;
    hiker_state.y = water_level_at(hiker_state.x, hiker_state.z) - 0.3f;
}

// The camp's fire ring at (x, 0), with the ring Thing the fire distance is measured to.
void camp_ring_at(float x) {
    // Static because camp_ring keeps a pointer to it after the return. Every call reuses the one
    // object, so a second call moves the ring instead of adding another.
    static Thing ring{};
    ring.kind = 2;
    ring.active = 1;
    ring.x = x;
    ring.z = 0.0f;
    camp_ring.has_camp = 1;
    camp_ring.x = x;
    camp_ring.thing = &ring;
}

// Runs world steps of 0.05 s until the hiker leaves the play screen; the steps taken.
int steps_until_collapse(int cap) {
    int n = 0;
    // The cap ends the loop if the hiker never collapses; the return value is then the cap itself.
    while (screen_id == 1 && n < cap) {
        world_step(0.05f);
        ++n;
    }
    return n;
}

}  // namespace

// The boots' tier scales the energy a walk or a run costs, and the jacket cuts a falling warmth, each
// by the gear's own 16.16 factor.
TEST_F(Needs_, BootsAndJacketWorkThroughTheGearFactors) {
    for (int tier = 0; tier <= 3; ++tier) {
        for (int run = 0; run < 2; ++run) {
            SetUp();
            clock_hour = 12.0f;
            needs = {50.0f, 50.0f, 50.0f, 50.0f};
            gear_tiers[5] = tier;
            hiker_state.speed = run ? 6.0f : 1.2f;
            hiker_state.run_blend = run ? 1.0f : 0.0f;
            needs_update(1.0f);
            // The factor is read from the gear code, so this pins how it is applied and not its
            // size. The table in the next test pins the size for tier 2: 22 * 0.82 = 18.04 energy
            // for an hour's run.
            EXPECT_FLOAT_EQ(needs.energy, 50.0f + (run ? -22.0f : -5.0f) * gear_energy_factor()) << tier << run;
        }
    }
    for (int tier = 0; tier <= 2; ++tier) {
        SetUp();
        clock_hour = 23.0f;
        needs = {50.0f, 50.0f, 50.0f, 50.0f};
        jacket_worn = 1;
        gear_tiers[4] = tier;
        needs_update(1.0f);
        EXPECT_FLOAT_EQ(needs.warmth, 50.0f + -14.0f * cold_rate_mult() * (1.0f - gear_jacket_cold_cut())) << tier;
    }
    // The last pass leaves the jacket on, and the global would outlive the loop.
    jacket_worn = 0;
}

TEST_F(Needs_, RatesPerGameHour) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        float food, water, energy, warmth;  // change over one game hour from 50 each
    };
    const Case cases[] = {
        {"standing at noon", [] {}, -4, -5.7f, -2, 8},
        {"walking at noon", [] { hiker_state.speed = 1.2f; }, -4, -6.9f, -5, 8},
        {"running at noon", [] { hiker_state.speed = 6.0f, hiker_state.run_blend = 1.0f; }, -6.8f, -7.5f, -22, 11},
        {"running in good boots",
         [] { hiker_state.speed = 6.0f, hiker_state.run_blend = 1.0f, gear_tiers[5] = 2; }, -6.8f, -7.5f,
         -22 * 0.82f, 11},
        {"sitting on the ground", [] { hiker_state.sitting = 1, hiker_state.sit_kind = 1; }, -3, -3.42f, 22, 8},
        {"resting by the lit fire",
         [] {
             // sit_kind 0 is the seat that gains from the fire: energy rises by 48 an hour,
             // against 22 for sit_kind 1 in the row before. Warmth is the noon gain of 8 plus 26
             // from the fire, 34.
             hiker_state.sitting = 1, hiker_state.sit_kind = 0;
             fire_state = {1, 500.0f};
             camp_ring_at(2.0f);
         },
         -3, -3.42f, 48, 34},
        {"by the fire at night in rain under the tarp",
         [] {
             // The warmth terms add up: night -14 * 0.85 = -11.9, rain -5 * 0.85 = -4.25, the tarp
             // gives back 5 * 0.6 = 3, and the fire adds 26, in all +12.85. The 0.85 cold factor
             // scales the losses only, not the tarp or the fire.
             clock_hour = 23.0f;
             fire_state = {1, 500.0f};
             camp_ring_at(0.0f);
             tarp_up = 1;
             weather_state.state = 2, weather_state.intensity = 1.0f;
         },
         -4, -3.8f, -2, -14 * 0.85f - 5 * 0.85f + 5 * 0.6f + 26},
        {"night in the jacket", [] { clock_hour = 23.0f, jacket_worn = 1; }, -4, -3.8f, -2, -14 * 0.85f * 0.5f},
        {"night in the parka",
         [] { clock_hour = 23.0f, jacket_worn = 1, gear_tiers[4] = 2; }, -4, -3.8f, -2, -14 * 0.85f * 0.28f},
        {"night with a lit torch", [] { clock_hour = 23.0f, held_item = {14, 1, 0}; }, -4, -3.8f, -2,
         -14 * 0.85f + 4},
        {"night while thirsty", [] { clock_hour = 23.0f, needs.water = 20.0f; }, -4, -3.8f, -2, -14 * 0.85f * 1.25f},
        {"deep winter night on Gentle", [] { clock_day = 91, clock_hour = 23.0f, settings_diff = 3; }, -4 * 0.4f,
         -3.8f * 0.4f, -2, -14 * 0.35f * 2.0f},
        {"swimming", [] { swim(1.0f); }, -4, -7.5f, -28, -36},
        {"floating", [] { swim(0.0f); }, -4, -7.5f, -6, -38},
        {"diving", [] { swim(1.0f), hiker_state.diving = 1; }, -4, -7.5f, -34, -42},
        {"wading", [] { hiker_state.y = water_level_at(0, 0) + 0.5f; }, -4, -5.7f, -2, -12},
        {"Hard", [] { settings_diff = 2; }, -4.8f, -6.84f, -2, 8},
        {"Relaxed", [] { settings_diff = 0; }, -3, -4.275f, -2, 8},
        {"a guest takes the host's difficulty",
         [] { party_mode = 2, settings_diff = 2, host_settings.diff = 0; }, -3, -4.275f, -2, 8},
        {"thirst off", [] { settings_thirst = 0; }, -4, 50, -2, 8},
        {"reading the ground", [] { senses_state.ground = 1; }, -4, -5.7f, -8, 8},
        {"a jump", [] { hiker_state.jumped = 1; }, -4, -5.7f, -4.5f, 8},
        {"a meal and a coffee still to start",
         [] {
             timed_effects.count = 2;
             // With no delay the meal pays its whole 5 within the hour, so food changes by -4 + 5
             // = 1.
             timed_effects.kind[0] = 2, timed_effects.mag[0] = 5.0f, timed_effects.delay[0] = 0.0f;
             // The delay has not run out, so energy changes by the plain standing rate of -2.
             timed_effects.kind[1] = 0, timed_effects.mag[1] = 14.0f, timed_effects.delay[1] = 90.0f;
         },
         1, -5.7f, -2, 8},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_hour = 12.0f;
        needs = {50.0f, 50.0f, 50.0f, 50.0f};
        // Runs after the defaults so that a case can override them, as the night cases do with the
        // hour.
        c.setup();
        // Taken after the setup because a case may change a bar: the thirsty night starts from 20
        // water, not 50.
        const Needs before = needs;
        needs_update(1.0f);
        // The tolerance is for the 16.16 factors: the 0.85 written in the table is really 55706 /
        // 65536 = 0.850006.
        EXPECT_NEAR(needs.food - before.food, c.food, 1e-3f) << c.name;
        EXPECT_NEAR(needs.water - before.water, c.water, 1e-3f) << c.name;
        EXPECT_NEAR(needs.energy - before.energy, c.energy, 1e-3f) << c.name;
        EXPECT_NEAR(needs.warmth - before.warmth, c.warmth, 1e-3f) << c.name;
        // needs_update() clears the flag, so one jump is charged once. Its price is 2.5 energy on
        // top of the hourly rate: -2 - 2.5 = -4.5.
        EXPECT_EQ(hiker_state.jumped, 0) << c.name;
    }
}

TEST_F(Needs_, ClampsRunFlagAndTheSwimmerGivingOut) {
    // Each bar would overshoot in one noon hour: warmth 99 + 8, food 1 - 4, water 1 - 5.7. They
    // must stop at 100 and 0.
    needs = {99.0f, 99.0f, 1.0f, 1.0f};
    clock_hour = 12.0f;
    needs_update(1.0f);
    EXPECT_EQ(needs.warmth, 100.0f);
    EXPECT_EQ(needs.food, 0.0f);
    EXPECT_EQ(needs.water, 0.0f);
    struct Case {
        Needs n;
        int can;
    };
    // Both sides of each limit: running needs energy above 8, and warmth, food and water each
    // above 20.
    const Case cases[] = {
        {{21, 9, 21, 21}, 1}, {{21, 8, 21, 21}, 0}, {{20, 50, 50, 50}, 0}, {{50, 50, 20, 50}, 0}, {{50, 50, 50, 20}, 0},
    };
    for (const Case& c : cases) {
        needs = c.n;
        // Zero hours leave the bars where the case put them, but can_run is still worked out
        // again.
        needs_update(0.0f);
        EXPECT_EQ(can_run, c.can) << c.n.warmth << " " << c.n.energy << " " << c.n.food << " " << c.n.water;
    }
    settings_thirst = 0;
    needs = {50, 50, 50, 0};
    needs_update(0.0f);
    // With thirst off the water bar is filled outright, even over zero hours, so an empty one
    // cannot stop the hiker from running.
    EXPECT_EQ(needs.water, 100.0f);
    EXPECT_EQ(can_run, 1);

    swim(1.0f);
    hiker_state.speed = 1.5f;
    needs.energy = 1.0f;
    hiker_state.moved = 2.5f;
    // The distance is compared as a gain, so the total carried in does not matter. The 2.5 moved
    // is added although no time passes.
    const float dist = trip_dist;
    needs_update(0.0f);
    EXPECT_EQ(hiker_state.speed, 0.0f);
    EXPECT_EQ(hiker_state.swim_effort, 0.0f);
    EXPECT_FLOAT_EQ(trip_dist - dist, 2.5f);
}

TEST_F(Needs_, CurvesAndSpeedFactor) {
    struct Case {
        float v, f;
    };
    // Below 20 the slope is the 16.16 value 0.15 (9830), so an empty bar gives 0.600006.
    const float low = 9830.0f / 65536.0f, legs = 39322.0f / 65536.0f;
    // The curve is flat at 1 from 50 up and falls in a straight line to 0.75 at 20: at 35, halfway
    // between, it gives 0.875. Below 20 a second line takes over.
    const Case cases[] = {{100, 1}, {50, 1}, {35, 0.875f}, {20, 0.75f}, {10, 0.75f - low / 2.0f}, {0, 0.75f - low}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(need_curve(c.v), c.f) << c.v;
    EXPECT_GT(need_curve(0.0f), 0.6f);

    needs = {20.0f, 5.0f, 50.0f, 0.0f};
    // The factors multiply: warmth 20 gives 0.75, food 50 gives 1, water 0 gives 0.600006, about
    // 0.45 in all. Energy is at 5 and yet adds no factor.
    EXPECT_FLOAT_EQ(needs_speed_factor(), 0.75f * (0.75f - low));
    settings_thirst = 0;
    EXPECT_FLOAT_EQ(needs_speed_factor(), 0.75f);
    collapse_countdown = {4.0f, 0};
    // A running countdown slows the hiker by a further 0.6, so 0.75 becomes about 0.45.
    EXPECT_FLOAT_EQ(needs_speed_factor(), 0.75f * legs);
}

TEST_F(Needs_, MultipliersAndRest) {
    struct Case {
        int diff, day;
        float hour, cold, hunger, wary;
    };
    // Cold and wariness factors are 16.16 constants.
    auto fx = [](int v) { return (float)v / 65536.0f; };
    // A factor from the difficulty times one from the day: for {2, 91} cold is 1.35 * 2.0 = 2.7.
    // Wariness also depends on the hour, since day 51 takes a further 0.7 at 6 that it does not
    // take at 12.
    const Case cases[] = {
        {1, 1, 12, fx(55706), 1, fx(58982)},
        {3, 1, 12, fx(22938) * fx(55706), 0.4f, fx(39322) * fx(58982)},
        {0, 21, 12, fx(45875) * fx(45875), 0.75f, fx(52429)},
        {2, 91, 12, fx(88474) * 2.0f, 1.2f, fx(78643) * fx(88474)},
        {1, 51, 6, fx(75366), 1, fx(55706) * fx(45875)},
        {1, 51, 12, fx(75366), 1, fx(55706)},
        {7, 71, 12, 1.5f, 1, fx(78643)},  // an unknown difficulty counts as Standard
    };
    for (const Case& c : cases) {
        settings_diff = c.diff;
        clock_day = c.day;
        clock_hour = c.hour;
        EXPECT_FLOAT_EQ(cold_rate_mult(), c.cold) << c.diff << " " << c.day;
        EXPECT_FLOAT_EQ(hunger_rate_mult(), c.hunger) << c.diff << " " << c.day;
        EXPECT_FLOAT_EQ(thirst_rate_mult(), c.hunger) << c.diff << " " << c.day;
        EXPECT_FLOAT_EQ(animal_wariness_mult(), c.wary) << c.diff << " " << c.day;
    }
    // A survey's event and, while in force, its year condition.
    settings_diff = 1;
    clock_day = 1;
    survey_state.arc = 1;
    // A Bleak Year (hunger 1.2, cold 1.35) and the Early Snow (cold 1.35).
    survey_state.condition = 7, survey_state.event = 1;
    // Day 1 gives 0.85, and the condition and the event each multiply by 1.35, about 1.55
    // together. Hunger below takes only the condition's 1.2.
    EXPECT_FLOAT_EQ(cold_rate_mult(), (55706.0f / 65536.0f) * (88474.0f / 65536.0f) * (88474.0f / 65536.0f));
    EXPECT_FLOAT_EQ(hunger_rate_mult(), 78643.0f / 65536.0f);
    survey_state = SurveyState{};

    hiker_state.sit_kind = 1;
    EXPECT_EQ(rest_recovery_rate(), 22.0f);
    EXPECT_EQ(rest_rate_mult(), 3);
    fire_state = {1, 100.0f};
    camp_ring_at(0.0f);
    EXPECT_EQ(rest_recovery_rate(), 22.0f);
    hiker_state.sit_kind = 0;
    EXPECT_EQ(rest_recovery_rate(), 48.0f);
    EXPECT_EQ(rest_rate_mult(), 4);
    fire_state.lit = 0;
    EXPECT_EQ(rest_recovery_rate(), 40.0f);
    // Too far to count: the fire is lit again, but the rate stays at the 40 of an unlit one.
    camp_ring_at(3.7f);
    fire_state.lit = 1;
    EXPECT_EQ(rest_recovery_rate(), 40.0f);
}

TEST_F(Needs_, FoodAtZeroCountsDownToCollapseWithTheFoodText) {
    clock_hour = 12.0f;
    needs.food = 0.0f;
    world_step(0.05f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"You have to eat, now."});
    // The step that starts the countdown takes nothing off it, so the full 10 seconds are left.
    EXPECT_EQ(collapse_countdown.left, 10.0f);
    EXPECT_EQ(collapse_countdown.cause, 1);
    EXPECT_FLOAT_EQ(needs_speed_factor(), (0.75f - 9830.0f / 65536.0f) * (39322.0f / 65536.0f));
    for (int i = 0; i < 40; ++i) world_step(0.05f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"You have to eat, now."});  // toasted once
    // At noon warmth would climb off zero again; at this hour it falls and so stays empty.
    clock_hour = 23.0f;
    needs.warmth = 0.0f;  // the cause stays the one that started the countdown
    // The 41 are the steps already run, 1 that started the countdown and 40 after it. Ten seconds
    // at 0.05 make 200 steps, plus the starting one; the range below leaves room for float
    // rounding.
    const int n = steps_until_collapse(400) + 41;
    EXPECT_GE(n, 200);
    EXPECT_LE(n, 203);
    EXPECT_EQ(screen_id, 4);
    EXPECT_EQ(hiker_state.control, 0);
    EXPECT_EQ(last_collapse_text, FOOD_TEXT);
    EXPECT_EQ(trip_collapses, 1);
    EXPECT_EQ(collapse_countdown.left, 0.0f);
}

TEST_F(Needs_, CollapseTextsAndTheCloseCall) {
    struct Case {
        int cause;
        bool swimming;
        const char* text;
    };
    // Causes are numbered 0 warmth, 1 food and 2 water, and each case empties just the bar of its
    // own cause.
    const Case cases[] = {
        {0, false,
         "You got too cold to keep going, and sat down in the dark. Someone walking the trail found you and got you "
         "to the tent."},
        {2, false,
         "You had not had a drink since morning, and the ground came up. Somebody got water into you and walked you "
         "back to the tent."},
        {1, true, LAKE_TEXT},
    };
    for (const Case& c : cases) {
        SetUp();
        hiker_state.control = 1;
        (c.cause == 0 ? needs.warmth : c.cause == 1 ? needs.food : needs.water) = 0.0f;
        if (c.swimming) swim(1.0f);
        // Two calls are needed: the first only starts the countdown, the second spends all 10
        // seconds at once.
        needs_warning(0.0f);
        EXPECT_EQ(collapse_countdown.cause, c.cause);
        needs_warning(10.0f);
        EXPECT_EQ(last_collapse_text, c.text);
        EXPECT_EQ(screen_id, 4);
    }

    SetUp();
    needs.water = 0.0f;
    needs_warning(0.0f);
    needs.water = 5.0f;  // not yet: everything must be above 5
    needs_warning(1.0f);
    // A second passed but the countdown held: once the bar is off zero it stops running down, and
    // it is not called off until the bar is above 5.
    EXPECT_EQ(collapse_countdown.left, 10.0f);
    needs.water = 5.5f;
    needs_warning(1.0f);
    EXPECT_EQ(collapse_countdown.left, 0.0f);
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"You have to drink, now.", "That was close. Keep at it."}));
    EXPECT_EQ(screen_id, 1);
}

TEST_F(Needs_, NobodyCollapsesOnGentleOrWhileDown) {
    settings_diff = 3;
    needs = {0.0f, 0.0f, 10.0f, 21.0f};
    // Three seconds left and five about to pass: this would end in a collapse if the difficulty
    // did not prevent it.
    collapse_countdown = {3.0f, 1};
    needs_warning(5.0f);
    // Gentle lifts low bars to a floor of 22 and does not add to them: 0, 10 and 21 all end at 22.
    // Energy is left at 0.
    EXPECT_EQ(needs.warmth, 22.0f);
    EXPECT_EQ(needs.energy, 0.0f);
    EXPECT_EQ(needs.food, 22.0f);
    EXPECT_EQ(needs.water, 22.0f);
    EXPECT_EQ(collapse_countdown.left, 0.0f);
    EXPECT_TRUE(toast_texts().empty());

    SetUp();
    party_mode = 1;
    party_flags.downed = 1;
    needs.food = 0.0f;
    // Twice the countdown's length, yet none starts for a hiker who is already down.
    needs_warning(20.0f);
    EXPECT_EQ(collapse_countdown.left, 0.0f);
    // In a party the countdown ends with the hiker down, not on the collapse screen.
    party_flags.downed = 0;
    needs_warning(0.0f);
    needs_warning(10.0f);
    EXPECT_EQ(party_flags.downed, 1);
    EXPECT_EQ(screen_id, 1);
    // Going down counts as a collapse of the trip.
    EXPECT_EQ(trip_collapses, 1);
}

TEST_F(Needs_, UnstuckWithNowhereClearGoesToTheCampsite) {
    campsite = {10.0f, 20.0f, 1.0f};
    // Each of these is set away from rest so that the checks below can see unstuck() clear it.
    hiker_state.sitting = 1;
    hiker_state.speed = 2.0f;
    hiker_state.run_blend = 0.7f;
    hiker_state.jumping = 1;
    fishing_state.state = 2;
    // The sea stands over the land: no ground anywhere is clear.
    MapDef flooded;
    flooded.sea = 100.0f;
    MapDef* was = map_current;
    map_current = &flooded;
    unstuck();
    // The flooded map is a local, so the pointer has to go back before the test returns or later
    // code would read a dead object.
    map_current = was;
    EXPECT_EQ(hiker_state.x, 10.0f);
    EXPECT_EQ(hiker_state.z, 20.0f);
    EXPECT_EQ(hiker_state.yaw, 1.0f);
    EXPECT_EQ(hiker_state.sitting, 0);
    EXPECT_EQ(hiker_state.speed, 0.0f);
    EXPECT_EQ(hiker_state.run_blend, 0.0f);
    EXPECT_EQ(hiker_state.jumping, 0);
    EXPECT_EQ(fishing_state.state, 0);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Nowhere clear nearby - back to the campsite."});
}

TEST_F(Needs_, MoonPhaseNames) {
    struct Case {
        float p;
        const char* name;
    };
    // The phase runs from 0 to 1 and wraps, so new moon covers both ends. The last three rows tell
    // the 16.16 bounds from decimal ones: 0.04 would be 2621.44 over 65536, and 2621.25 would then
    // still be a new moon.
    const Case cases[] = {
        {0.0f, "new moon"},           {0.03f, "new moon"},           {0.97f, "new moon"},
        {0.1f, "a waxing crescent"},  {0.25f, "a half moon, waxing"}, {0.4f, "a gibbous moon"},
        {0.5f, "a full moon"},        {0.6f, "a waning gibbous"},     {0.75f, "a half moon, waning"},
        {0.9f, "a waning crescent"},
        // The bounds are 16.16 values: 2621, 13763 and 62915 over 65536 lie just off 0.04, 0.21, 0.96.
        {2621.25f / 65536.0f, "a waxing crescent"}, {13762.75f / 65536.0f, "a waxing crescent"},
        {62914.75f / 65536.0f, "a waning crescent"},
    };
    for (const Case& c : cases) {
        moon_phase = c.p;
        EXPECT_STREQ(moon_phase_name(), c.name) << c.p;
    }
    moon_phase = 0.98f;
    moon_advance();
    // One night adds 1 / 29.5, and 0.98 + 0.0339 = 1.0139 wraps to 0.0139. That is close to new
    // moon, so the light below is only about 0.002.
    EXPECT_NEAR(moon_phase, 0.98f + 1.0f / 29.5f - 1.0f, 1e-6f);
    EXPECT_NEAR(moon_light(), (1.0f - std::cos(2.0f * 3.14159265f * moon_phase)) / 2.0f, 1e-5f);
}
