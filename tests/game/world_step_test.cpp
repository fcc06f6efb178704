/*
 * Checks what a call of world_step does to a trip: the clock, toasts, daily hooks, the fire, and
 * the water and grass around the hiker. The state lives in globals, so a test sets party, screen,
 * clock or weather, steps, and reads the globals back. At the base rate one real second is 60 game
 * seconds, so a dt of 1 is one game minute, and the expected clock and fuel values follow from
 * that. A host's frame goes through world_step_fixed, which cuts it into steps of 1/60 s and
 * carries the remainder in world_step_acc.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "game/trip/collapse.h"
#include "render3d/models/actor.h"
#include "render3d/models/grass.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/water.h"
#include "runtime/rnd.h"
#include "tests/game/trip_fixture.h"

namespace {

using WorldStep = TripTest;

// Hours the clock moved in one world step of dt seconds.
float hours_of_step(float dt) {
    float h0 = clock_hour;
    int d0 = clock_day;
    world_step(dt);
    // The day difference keeps the result right across midnight: from 23.99 on day 1 to 0.01 on
    // day 2 gives 24 + 0.01 - 23.99 = 0.02 hours.
    return (clock_day - d0) * 24.0f + clock_hour - h0;
}

}  // namespace

TEST_F(WorldStep, ClockRatesBySeatAndParty) {
    struct Case {
        const char* name;
        // The slowest player sets the pace: a host resting at 4 with guests at 3 and 4 gets 3, and
        // one player on foot brings everybody down to 1. Roster members count the same way with
        // party 0.
        int party, sitting, sit_kind;
        std::vector<float> remote;  // rest multipliers of connected players 1..
        float mult;                 // expected multiple of 60 game seconds a second; 0: the clock stands
    };
    const Case cases[] = {
        {"solo on foot", 0, 0, 0, {}, 1},
        {"solo sitting on the ground", 0, 1, 1, {}, 3},
        {"solo resting on a seat", 0, 1, 0, {}, 4},
        {"host resting, guest on foot", 1, 1, 0, {1}, 1},
        {"host resting, guests sitting and resting", 1, 1, 0, {3, 4}, 3},
        {"host and guest resting", 1, 1, 0, {4}, 4},
        {"solo resting, a roster member on foot", 0, 1, 0, {1}, 1},
        {"solo resting, a roster member resting", 0, 1, 0, {4}, 4},
        {"guest: no clock of its own", 2, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp once per test, so each row calls it again to keep the previous row's
        // settings out.
        SetUp();
        party_mode = c.party;
        net_role = c.party == 1 ? 1 : c.party == 2 ? 3 : 0;
        hiker_state.sitting = c.sitting;
        hiker_state.sit_kind = c.sit_kind;
        ply_init();
        // The remote players start at entry 1, so remote[0] lands in ply_table[1] and entry 0 is
        // left alone.
        for (size_t i = 0; i < c.remote.size(); ++i) {
            ply_table[i + 1]->on = 1;
            ply_table[i + 1]->rest = c.remote[i];
        }
        // For a multiplier of 4 the step is 4 x 0.05 x 60 = 12 game seconds, or 0.00333 hours.
        EXPECT_NEAR(hours_of_step(0.05f), c.mult * 0.05f * 60.0f / 3600.0f, 1e-6f) << c.name;
        if (c.party != 2) {
            EXPECT_FLOAT_EQ(time_rate_now(), 60.0f * c.mult) << c.name;
        }
    }
}

TEST_F(WorldStep, FrameTimeFixedOrMeasuredAndClamped) {
    frame_dt();  // reads R3D_FIXEDDT once
    // Taken after the first call, so the one-time read of the environment can't overwrite the
    // values set below, and the last line can put the mode back for later tests.
    const int fixed = frame_dt_fixed;
    frame_dt_fixed = 1;
    const float dt = frame_dt();
    EXPECT_EQ(dt, 1088.0f / 65536.0f);
    // A fixed frame moves the clock by exactly 1088/65536 x 60 game seconds.
    EXPECT_NEAR(hours_of_step(dt) * 3600.0f, 1088.0 / 65536.0 * 60.0, 1e-3);
    frame_dt_fixed = 0;
    // This result is ignored: the call only marks the start of the interval that the next one
    // measures.
    frame_dt();
    EXPECT_EQ(frame_dt(), 262.0f / 65536.0f);  // back to back: the floor
    // 80 ms is well past the ceiling of 3277/65536 s, about 50 ms, so the result doesn't depend on
    // how precisely the thread wakes.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(frame_dt(), 3277.0f / 65536.0f);  // a long frame: the ceiling
    frame_dt_fixed = fixed;
}

TEST_F(WorldStep, HostTakesAtMostFiveFixedStepsAndKeepsTheRest) {
    party_mode = 1;
    net_role = 1;
    // One fixed step is 1/60 s at 60 game seconds a second: one game second, or 1/3600 hour.
    const float step_h = (1.0f / 60.0f) * 60.0f / 3600.0f;
    // Near 0.5 neighbouring floats are about 6e-8 apart, but between 8 and 16 about 1e-6, as large
    // as the tolerance used below.
    clock_hour = 0.5f;  // fine float steps
    float h0 = clock_hour;
    world_step_fixed(0.1f);  // six steps' worth: five run, the sixth is dropped
    EXPECT_NEAR(clock_hour - h0, 5 * step_h, 1e-6f);
    EXPECT_EQ(world_step_acc, 0.0f);
    h0 = clock_hour;
    // Shorter than one step of 0.0167 s, so the clock stands and the time waits in the
    // accumulator.
    world_step_fixed(0.01f);
    EXPECT_EQ(clock_hour, h0);
    EXPECT_FLOAT_EQ(world_step_acc, 0.01f);
    // The two short frames add up to 0.02 s: one step runs and about 0.0033 s stays for the next
    // frame.
    world_step_fixed(0.01f);
    EXPECT_NEAR(clock_hour - h0, step_h, 1e-6f);
    EXPECT_NEAR(world_step_acc, 0.02f - 1.0f / 60.0f, 1e-6f);
    // A host that is not hosting or a guest role steps once with the frame time, as solo does.
    net_role = 2;
    h0 = clock_hour;
    // With the 0.0033 s left over this would still be less than a fixed step, so the clock can
    // only move if the accumulator is bypassed.
    world_step_fixed(0.01f);
    EXPECT_NEAR(clock_hour - h0, 0.01f * 60.0f / 3600.0f, 1e-6f);
}

TEST_F(WorldStep, RunsOnlyUnderItsScreens) {
    struct Case {
        // Where the player came from can decide: in party 1, screen 3 runs with a settings return
        // screen of 2 but not with 0, while in party 0 it stands even with 2.
        int party, screen, settings_from, creator_from;
        bool runs;
    };
    const Case cases[] = {
        {0, 1, 0, 0, true},   {0, 11, 0, 0, true},  {0, 0, 0, 0, false},  {0, 2, 0, 0, false},
        {0, 6, 0, 0, false},  {0, 3, 2, 0, false},  {1, 2, 0, 0, true},   {2, 4, 0, 0, true},
        {1, 17, 0, 0, true},  {1, 3, 0, 0, false},  {1, 3, 2, 0, true},   {1, 8, 0, 0, false},
        {2, 8, 0, 2, true},   {1, 0, 0, 0, false},  {1, 16, 0, 0, false}, {1, 18, 0, 0, false},
        {1, 19, 0, 0, false}, {1, 12, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        party_mode = c.party;
        screen_id = c.screen;
        settings_return_screen = c.settings_from;
        creator_return_screen = c.creator_from;
        // The toast is a probe: its timer starts at 5 seconds and drops only if the step ran. That
        // also works for a guest, whose clock stands either way.
        toast("line");
        const float h0 = clock_hour;
        world_step(0.5f);
        const bool ran = clock_hour != h0 || party_mode == 2;
        const bool aged = toast_lines.timer[0] < 5.0f;
        EXPECT_EQ(aged, c.runs) << "party " << c.party << " screen " << c.screen;
        if (party_mode != 2) {
            EXPECT_EQ(ran, c.runs) << "party " << c.party << " screen " << c.screen;
        }
    }
}

TEST_F(WorldStep, MidnightRunsTheDailyHooksOnceAndToasts) {
    Thing late = {}, back = {};
    Actor late_actor = {}, back_actor = {};
    late.kind = back.kind = 23;
    late.active = back.active = 1;
    late.actor = &late_actor;
    back.actor = &back_actor;
    late_actor.visible = back_actor.visible = 1;
    late.timer = 5;  // comes back on day 5
    back.timer = 2;  // comes back today
    thing_list = {&late, &back};
    // No ranges or animals an earlier test left behind call, refill or draw during the step.
    animal_list.clear();
    range_list.clear();
    // The fox has no actor, so removing the old legends has to cope with a null one; the empty
    // middle slot covers a missing legend.
    Animal elk = {}, fox = {};
    Actor elk_actor = {};
    elk.alive = fox.alive = 1;
    elk.actor = &elk_actor;
    elk_actor.visible = 1;
    legend_state = {&elk, nullptr, &fox};
    // A legend left in the animal list without its slot goes too.
    Animal stray = {};
    Actor stray_actor = {};
    stray.legend = stray.alive = 1;
    stray.actor = &stray_actor;
    stray_actor.visible = 1;
    animal_list = {&stray};
    first_day_checklist = 0x0F;
    clock_hour = 24.0f - 0.5f / 3600.0f;  // half a game second to midnight
    moon_phase = 0.25f;
    valley_event.next = 5;
    // The forecast draws twice from the shared state: rain, which comes true.
    rnd_state = rnd_state_where(2, [](const uint32_t* d) { return d[0] % 10000 == 9000 && d[1] % 10000 < 7000; });

    world_step(0.05f);  // 3 game seconds

    EXPECT_EQ(clock_day, 2);
    EXPECT_NEAR(clock_hour, 2.5f / 3600.0f, 1e-5f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Day 2. You stayed up all night."});
    // One day is 1/29.5 of a lunar cycle, so the phase goes from 0.25 to about 0.2839.
    EXPECT_NEAR(moon_phase, 0.25f + 1.0f / 29.5f, 1e-6f);  // the moon moved once
    EXPECT_NEAR(sky_moon_phase, moon_phase, 1e-6f);
    EXPECT_EQ(first_day_checklist, 0);
    EXPECT_EQ(late.active, 0);
    EXPECT_EQ(late_actor.visible, 0);
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back_actor.visible, 1);
    EXPECT_EQ(elk.alive, 0);
    EXPECT_EQ(elk_actor.visible, 0);
    EXPECT_EQ(fox.alive, 0);
    EXPECT_NE(legend_state.elk, &elk);  // the old legends are gone; the day step may bring new ones
    EXPECT_EQ(legend_state.fox, nullptr);
    EXPECT_EQ(stray.alive, 0);
    EXPECT_EQ(stray_actor.visible, 0);
    EXPECT_EQ(weather_state.forecast, 2);
    EXPECT_EQ(weather_state.next, 2);
    EXPECT_EQ(valley_event.next, 4);
    // The legends' day step ran after the forecast: each legend with a spot keeps 1 to 3 more days.
    for (int i = 0; i < 3; ++i)
        if (legend_has_spot(i)) {
            EXPECT_GE(legend_spots.days[i], 1) << i;
            EXPECT_LE(legend_spots.days[i], 3) << i;
        }

    // The next steps of the new day roll nothing more.
    world_step(0.05f);
    EXPECT_EQ(clock_day, 2);
    EXPECT_NEAR(moon_phase, 0.25f + 1.0f / 29.5f, 1e-6f);
    // The lists point at locals of this test and must be emptied before those go out of scope. The
    // checks above are EXPECTs, which don't return early, so a failed one still reaches this.
    thing_list.clear();
    animal_list.clear();
}

TEST_F(WorldStep, WakingAfterMidnightKeepsTheDay) {
    struct Case {
        int day;
        float hour, wake;
        int day_after;
    };
    const Case cases[] = {
        {3, 23.0f, 7.5f, 4},   // collapsing before midnight: the next morning
        {4, 1.0f, 7.5f, 4},    // after midnight the day has rolled already
        {5, 18.52f, 6.5f, 6},  // going to sleep in the evening
        {5, 4.98f, 6.5f, 5},   // sleeping before dawn
        {5, 7.5f, 7.5f, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = c.day;
        clock_hour = c.hour;
        moon_phase = 0.1f;
        // The day rolls unless the wake hour is later than the current one: 4.98 to 6.5 stays on
        // day 5, 23.0 to 7.5 rolls, and so does the equal pair 7.5 and 7.5. The return value tells
        // whether it rolled.
        const int rolled = clock_wake_at(c.wake);
        EXPECT_EQ(clock_day, c.day_after) << c.day << " " << c.hour;
        EXPECT_EQ(rolled, c.day_after != c.day);
        EXPECT_EQ(clock_hour, c.wake);
        EXPECT_NEAR(moon_phase, c.day_after != c.day ? 0.1f + 1.0f / 29.5f : 0.1f, 1e-6f);
        EXPECT_TRUE(toast_texts().empty());  // only the awake clock toasts the night
    }
}

TEST_F(WorldStep, ClockTextAndNight) {
    struct Case {
        // Minutes are cut, not rounded: 8.09 is 5.4 minutes past eight and reads 08:05. Night
        // begins just after 20.0 and ends at 6.0 exactly, so 20.0 and 20.01 show the same text but
        // differ in is_night.
        float hour;
        const char* text;
        bool night;
    };
    const Case cases[] = {
        {0.0f, "00:00", true},   {5.99f, "05:59", true},  {6.0f, "06:00", false}, {8.09f, "08:05", false},
        {13.5f, "13:30", false}, {20.0f, "20:00", false}, {20.01f, "20:00", true}, {23.99f, "23:59", true},
    };
    for (const Case& c : cases) {
        clock_hour = c.hour;
        EXPECT_EQ(clock_text(), c.text) << c.hour;
        EXPECT_EQ(is_night(), c.night) << c.hour;
    }
}

TEST_F(WorldStep, AutosaveCountsPlayOnTheHudScreen) {
    // The intervals checked below come from the setting, so the test can't hold while the
    // environment supplies its own.
    if (autosave_env_seconds() != 0) GTEST_SKIP() << "R3D_AUTOSAVE is set";
    settings_autosave_every = 0;
    // A thousand seconds pass the 300 and 900 second intervals, yet with setting 0 nothing is due
    // and no time is collected.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(autosave_due(100.0f));
    EXPECT_EQ(autosave_elapsed, 0.0f);

    // Indexed by the setting; 0 means off and is covered above, so the loop starts at 1.
    const int intervals[] = {0, 300, 900, 1800};
    for (int s = 1; s <= 3; ++s) {
        settings_autosave_every = s;
        autosave_elapsed = 0.0f;
        EXPECT_EQ(autosave_interval(), (float)intervals[s]);
        EXPECT_FALSE(autosave_due((float)intervals[s] - 1.0f));
        // Reaching the interval exactly is enough: 299 + 1 = 300 is due, and the count starts
        // again from 0.
        EXPECT_TRUE(autosave_due(1.0f));
        EXPECT_EQ(autosave_elapsed, 0.0f);
    }

    settings_autosave_every = 1;
    // Half a second short, so the same one-second tick would save if it counted. On screen 2 it
    // changes nothing; on screen 1 it saves, and the 0.5 s overshoot is dropped.
    autosave_elapsed = 299.5f;
    screen_id = 2;  // paused: the time does not count
    autosave_tick(1.0f);
    EXPECT_EQ(autosave_elapsed, 299.5f);
    EXPECT_TRUE(toast_texts().empty());
    screen_id = 1;
    autosave_tick(1.0f);
    EXPECT_EQ(autosave_elapsed, 0.0f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Trip saved."});
}

TEST_F(WorldStep, FireBurnsDownWithTheClock) {
    fire_state = {1, 30.0f};
    world_step(29.0f);  // 29 game minutes
    EXPECT_EQ(fire_state.lit, 1);
    EXPECT_NEAR(fire_state.fuel, 1.0f, 1e-3f);
    // Takes 1.5 minutes from the one that is left; the fuel stops at 0 instead of going negative.
    world_step(1.5f);
    EXPECT_EQ(fire_state.lit, 0);
    EXPECT_EQ(fire_state.fuel, 0.0f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"The fire has gone out."});
    // A guest's fire is the host's.
    fire_state = {1, 30.0f};
    party_mode = 2;
    // Forty game minutes would use up the 30 of fuel if a guest's step burned it.
    world_step(40.0f);
    EXPECT_EQ(fire_state.lit, 1);
}

TEST_F(WorldStep, FireActionCodes) {
    struct Case {
        // A lit fire is looked at before the ban: with wood it can still be fed under one (code
        // 5). An unlit fire is refused by the ban (2) or by rain without a tarp (3), and needs
        // three wood to light (4). An intensity of 0.3 is still light enough.
        int lit, wood, ban, tarp, wx;
        float intensity;
        int code, takes;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 1, 0},  {1, 2, 1, 0, 0, 0, 5, 1}, {0, 5, 1, 0, 0, 0, 2, 0},
        {0, 2, 0, 0, 0, 0, 0, 0},  {0, 3, 0, 0, 0, 0, 4, 3}, {0, 3, 0, 0, 2, 1, 3, 0},
        {0, 3, 0, 1, 3, 1, 4, 3},  {0, 3, 0, 0, 4, 0.3f, 4, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        fire_state = {c.lit, 50.0f};
        // The ban is valley event 3; -1 means no event is on.
        valley_event.cur = c.ban ? 3 : -1;
        tarp_up = c.tarp;
        weather_state.state = c.wx;
        weather_state.intensity = c.intensity;
        const int code = fire_action_code(c.wood);
        EXPECT_EQ(code, c.code) << c.lit << c.wood << c.ban << c.tarp << c.wx;
        EXPECT_EQ(fire_action_wood(code), c.takes);
        fire_action_apply(code);
        // Lighting sets the fuel to 120 whatever was there, while a log adds 60 to the 50 at the
        // start, giving 110. The other codes leave it alone.
        EXPECT_EQ(fire_state.fuel, code == 4 ? 120.0f : code == 5 ? 110.0f : 50.0f);
    }
    // The survey can forbid fire too: the last row left no ban event and weather that allows
    // lighting, so code 2 can only come from these two values.
    survey_state.arc = 1;
    survey_state.rule = 3;
    fire_state.lit = 0;
    EXPECT_EQ(fire_action_code(5), 2);
    // Put back by hand so the survey's ban doesn't reach past this test.
    survey_state.arc = 0;
    survey_state.rule = 0;
}

TEST_F(WorldStep, HikerWadesAndPushesTheGrass) {
    struct Case {
        float depth, speed;
        int swimming;
        // Out of the water or only 0.05 deep gives 0. The other wading rows fit a depth share
        // times 0.45 + 0.55 x speed / 3: at speed 1.5 in deep water that is 0.725. Swimming gives
        // 0.85 at rest and 1 at speed 3, even where the water is shallow.
        float wade;
    };
    const Case cases[] = {
        {-1.0f, 3.0f, 0, 0.0f}, {0.05f, 3.0f, 0, 0.0f},          {0.6f, 3.0f, 0, 0.5f},
        {0.1f, 0.0f, 0, 0.25f * 0.45f}, {2.0f, 1.5f, 0, 0.725f}, {0.3f, 0.0f, 1, 0.85f},
        {2.0f, 3.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        hiker_state.x = 12.0f;
        hiker_state.z = -7.0f;
        // Depth is measured down from the water surface, so the row with -1 puts the hiker one
        // unit above it.
        hiker_state.y = water_level_at(12.0f, -7.0f) - c.depth;
        hiker_state.speed = c.speed;
        hiker_state.swimming = c.swimming;
        world_step(0.02f);
        EXPECT_NEAR(water_wade[2], c.wade, 1e-5f) << c.depth << " " << c.speed;
        EXPECT_EQ(water_wade[0], 12.0f);
        EXPECT_EQ(grass_push[1], -7.0f);
        // The grass push is the same in every row, whether the hiker is dry, wading or swimming.
        EXPECT_FLOAT_EQ(grass_push[2], 1.15f);
    }
}
