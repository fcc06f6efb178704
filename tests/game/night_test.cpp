// Collapse, rescue, finishing, sleep and the night.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/quests/house.h"
#include "game/quests/records.h"
#include "game/trip/collapse.h"
#include "game/trip/rng_streams.h"
#include "game/trip/sleep.h"
#include "tests/game/trip_fixture.h"

namespace {

// Starts each test with no money, middling standing, an empty pack and a known campsite, so that a
// change in any of them comes from the test itself. Table tests call SetUp() again for every case.
struct Night : TripTest {
    void SetUp() override {
        TripTest::SetUp();
        money = 0;
        rep = 50;
        for (int& c : pack_counts) c = 0;
        campsite = {5.0f, -3.0f, 0.5f};
        vehicle_current = nullptr;
        own_bed_night = 0;
        farthest_night = 0;
        trip_nights = 0;
        // A finished arc: the night's own toasts without the story's.
        story_reset();
        story_state.chapter = story_chapter_count();
        // Not zero, so that a rescue setting it back to 0 can be seen.
        records_state.nights = 3;
        // Every season greeted: the mornings bring no greeting.
        records_state.seasons = 31;
        warm_night = hungry_night = 0;
    }
};

// A lane-0 state whose first unit draw is r.
uint32_t lane0_drawing(float r) {
    // The draw has 10000 steps, so r is turned into a whole step: 0.3999 becomes 3999. Rounding
    // matters because the float product can fall just short of the whole number. r has to be below
    // 1, since step 10000 cannot come up and the search would not end.
    const uint32_t want = (uint32_t)std::lround(r * 10000.0f);
    // Starts at 1 because a zero state stays zero under the shifts and xors.
    for (uint32_t s = 1;; ++s) {
        uint32_t x = s;
        // This has to match the step the game's own lane takes, or the state found here would draw
        // some other value.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        if ((x & 0x7FFFFFFFu) % 10000 == want) return s;
    }
}

}  // namespace

TEST_F(Night, RescueFeeStandingAndSpoiledFood) {
    struct Case {
        int money, rep, berries, trout, mussels;
        int money_after, rep_after;
        std::vector<std::string> toasts;
    };
    // In these rows the fee is half the money rounded down: 41 pays 20, 2 pays 1, and 1 pays
    // nothing. Standing drops by 5 and stops at 0. With no fee its toast is left out, though the
    // standing still falls, as from 100 to 95.
    const Case cases[] = {
        {41, 60, 0, 0, 0, 21, 55,
         {"Day 4. You wake at the tent, wrung out.", "The rescue cost you $20 and some standing."}},
        {1, 4, 0, 0, 0, 1, 0, {"Day 4. You wake at the tent, wrung out."}},
        {2, 5, 3, 1, 2, 1, 0,
         {"Day 4. You wake at the tent, wrung out.", "The rescue cost you $1 and some standing.",
          "6 of what you were carrying spoiled."}},
        {0, 100, 0, 0, 0, 0, 95, {"Day 4. You wake at the tent, wrung out."}},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = 3;
        clock_hour = 23.0f;
        money = c.money;
        rep = c.rep;
        // These three spoil, and the toast counts them together: 3 + 1 + 2 = 6.
        pack_counts[1] = c.berries, pack_counts[2] = c.trout, pack_counts[37] = c.mussels;
        pack_counts[3] = 2;  // cooked trout keeps
        pack_counts[0] = 7;
        needs = {0.0f, 10.0f, 0.0f, 3.0f};
        collapse("A caller's own story.");
        EXPECT_EQ(screen_id, 4);
        EXPECT_EQ(last_collapse_text, "A caller's own story.");
        // Drops what collapse() may have shown, so the list compared below holds only the toasts
        // of rescue_wake().
        toast_clear();
        rescue_wake();
        EXPECT_EQ(money, c.money_after) << c.money;
        EXPECT_EQ(rep, c.rep_after) << c.rep;
        EXPECT_EQ(toast_texts(), c.toasts) << c.money;
        EXPECT_EQ(pack_counts[1] + pack_counts[2] + pack_counts[37], 0);
        EXPECT_EQ(pack_counts[3], 2);
        EXPECT_EQ(pack_counts[0], 7);
        // The bars are set to fixed values, not raised by an amount: each starts from a different
        // low number and lands on its own figure.
        EXPECT_EQ(needs.warmth, 45.0f);
        EXPECT_EQ(needs.energy, 60.0f);
        EXPECT_EQ(needs.food, 35.0f);
        EXPECT_EQ(needs.water, 55.0f);
        EXPECT_EQ(records_state.nights, 0);
        EXPECT_EQ(screen_id, 1);
        EXPECT_EQ(hiker_state.control, 1);
        EXPECT_EQ(hiker_state.x, 5.0f);
        EXPECT_EQ(hiker_state.z, -3.0f);
    }
}

TEST_F(Night, RescueWakesAtTheNext0730) {
    struct Case {
        int day;
        float hour;
        int wake_day;
    };
    const Case cases[] = {
        {3, 23.0f, 4},  // before midnight: the next morning, day 4's hooks once
        {4, 1.0f, 4},   // after midnight: day 4 has begun already
        {4, 7.0f, 4},
        {4, 12.0f, 5},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = c.day;
        clock_hour = c.hour;
        moon_phase = 0.2f;
        valley_event.next = 10;
        collapse("x");
        rescue_wake();
        EXPECT_EQ(clock_day, c.wake_day) << c.day << " " << c.hour;
        EXPECT_EQ(clock_hour, 7.5f);
        // The number of midnights crossed, 0 or 1 here. Each one moves the moon on by 1 / 29.5 and
        // the event counter down by one: from day 3 at 23:00 the phase goes from 0.2 to about
        // 0.234 and the counter from 10 to 9.
        const int rolls = c.wake_day - c.day;
        EXPECT_NEAR(moon_phase, 0.2f + rolls / 29.5f, 1e-6f);
        EXPECT_EQ(valley_event.next, 10 - rolls);
        EXPECT_EQ(toast_texts().front(), "Day " + std::to_string(c.wake_day) + ". You wake at the tent, wrung out.");
    }
    // In a party a downed hiker found by a ranger wakes without the clock moving, and the rider gets off.
    SetUp();
    party_mode = 1;
    clock_day = 3;
    clock_hour = 23.0f;
    // A local that vehicle_current points to, so the rescue has to clear that pointer as well as
    // the rider, where -1 means nobody.
    Vehicle boat = {};
    boat.rider = 0;
    vehicle_current = &boat;
    ride_mode = 3;
    rescue_wake();
    EXPECT_EQ(clock_day, 3);
    EXPECT_EQ(clock_hour, 23.0f);
    EXPECT_EQ(boat.rider, -1);
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(vehicle_current, nullptr);
}

TEST_F(Night, SavesOnlyWithAutosaveOnAndFinishing) {
    for (int every : {0, 2}) {
        SetUp();
        settings_autosave_every = every;
        // A save is seen only through this timer going back to 0. It is set to 50 again before
        // each of the three calls, so each is checked by itself.
        autosave_elapsed = 50.0f;
        collapse("x");
        EXPECT_EQ(autosave_elapsed, every ? 0.0f : 50.0f);
        autosave_elapsed = 50.0f;
        rescue_wake();
        EXPECT_EQ(autosave_elapsed, every ? 0.0f : 50.0f);
        autosave_elapsed = 50.0f;
        trip_finish();
        EXPECT_EQ(autosave_elapsed, every ? 0.0f : 50.0f);
        EXPECT_EQ(screen_id, 5);
        EXPECT_EQ(trip_finished, 1);
        EXPECT_EQ(hiker_state.control, 0);
    }
    // The loop leaves the flag at 1, and it is a global that later tests would see.
    trip_finished = 0;
}

TEST_F(Night, SleepOnlyInTheEvening) {
    struct Case {
        float hour;
        bool sleeps;
        int day_after;
        float hour_after;
    };
    // Sleep is allowed after 18.5 and before 5.0, both ends excluded. Every sleep ends at 6.5, so
    // the day goes up only when it begins before midnight.
    const Case cases[] = {
        {18.5f, false, 5, 18.5f}, {5.0f, false, 5, 5.0f}, {12.0f, false, 5, 12.0f},
        {18.52f, true, 6, 6.5f},  // 18:31 wakes at 06:30 the next day
        {23.0f, true, 6, 6.5f},
        {4.98f, true, 5, 6.5f},   // 04:59, after midnight: the same day
        {0.5f, true, 5, 6.5f},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = 5;
        clock_hour = c.hour;
        // Lit with fuel, to tell the two outcomes apart: a night puts the fire out, a refused
        // sleep leaves it burning.
        fire_state = {1, 40.0f};
        EXPECT_EQ(sleep_now(), c.sleeps) << c.hour;
        EXPECT_EQ(clock_day, c.day_after) << c.hour;
        EXPECT_EQ(clock_hour, c.hour_after) << c.hour;
        if (c.sleeps) {
            EXPECT_EQ(toast_texts(), std::vector<std::string>{"Day " + std::to_string(c.day_after) + ". You slept well."});
            EXPECT_EQ(fire_state.lit, 0);
            EXPECT_EQ(trip_nights, 1);
        } else {
            EXPECT_EQ(toast_texts(), std::vector<std::string>{"Too early to sleep. Wait for the evening."});
            EXPECT_EQ(fire_state.lit, 1);
        }
    }
    // The clock half of a night on its own.
    for (float hour : {2.0f, 21.0f}) {
        SetUp();
        clock_day = 5;
        clock_hour = hour;
        fire_state = {1, 40.0f};
        // Moves the clock and puts out the fire without a toast; the needs and the morning message
        // are checked through sleep_now() in the next test.
        night_skip();
        EXPECT_EQ(clock_day, hour < 6.5f ? 5 : 6);
        EXPECT_EQ(clock_hour, 6.5f);
        EXPECT_EQ(fire_state.lit, 0);
        EXPECT_EQ(fire_state.fuel, 0.0f);
        EXPECT_TRUE(toast_texts().empty());
    }
}

TEST_F(Night, TheNightOnTheNeeds) {
    struct Case {
        int fire, bed, diff;
        Needs before;
        // Food falls by 10 and water by 14, times the difficulty's rate: on Hard 12 and 16.8, so
        // 90 water becomes 73.2; on Gentle 4 and 5.6. Water does not go below 5, as the row
        // starting from 10 shows.
        Needs after;  // warmth, energy, food, water
        bool warm, hungry;
        // Cold wins over hunger: the row that is both cold and hungry reports shivering. Thirst
        // alone lowers the energy but leaves the message at "You slept well."
        const char* morning;
    };
    // A fire, the own bed or more than 45 warmth makes the night warm, and warmth then ends at 60
    // or stays higher. Otherwise it loses 30 but stops at 8: 45 ends at 15, and 35 at 8 instead of
    // 5. Energy ends at 100 after a good night, at 80 when hungry, 75 when thirsty, 70 when cold,
    // and 60 when cold and hungry or cold on Hard.
    const Case cases[] = {
        {1, 0, 1, {20, 30, 50, 50}, {60, 100, 40, 36}, true, false, "Day 6. You slept well."},
        {0, 0, 1, {35, 30, 50, 50}, {8, 70, 40, 36}, false, false, "Day 6. You shivered through the night."},
        {0, 0, 1, {45, 30, 50, 50}, {15, 70, 40, 36}, false, false, "Day 6. You shivered through the night."},
        {0, 0, 1, {46, 30, 50, 50}, {60, 100, 40, 36}, true, false, "Day 6. You slept well."},
        {0, 1, 1, {10, 30, 50, 50}, {60, 100, 40, 36}, true, false, "Day 6. You slept well."},
        {0, 0, 1, {10, 30, 20, 20}, {8, 60, 10, 6}, false, true, "Day 6. You shivered through the night."},
        {1, 0, 1, {80, 30, 20, 20}, {80, 75, 10, 6}, true, true, "Day 6. You slept badly on an empty stomach."},
        {1, 0, 1, {80, 30, 20, 90}, {80, 80, 10, 76}, true, true, "Day 6. You slept badly on an empty stomach."},
        {1, 0, 1, {80, 30, 90, 10}, {80, 75, 80, 5}, true, false, "Day 6. You slept well."},
        {0, 0, 2, {10, 30, 90, 90}, {8, 60, 78, 73.2f}, false, false, "Day 6. You shivered through the night."},
        {1, 0, 3, {10, 30, 12, 90}, {60, 80, 8, 84.4f}, true, true, "Day 6. You slept badly on an empty stomach."},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = 5;
        clock_hour = 22.0f;
        fire_state = {c.fire, 30.0f};
        own_bed_night = c.bed;
        settings_diff = c.diff;
        needs = c.before;
        // A pending effect, to show that sleep drops it instead of carrying it into the morning.
        timed_effects.count = 1;
        EXPECT_TRUE(sleep_now());
        EXPECT_NEAR(needs.warmth, c.after.warmth, 1e-4f) << c.before.warmth;
        EXPECT_NEAR(needs.energy, c.after.energy, 1e-4f) << c.before.warmth;
        EXPECT_NEAR(needs.food, c.after.food, 1e-4f) << c.before.food;
        EXPECT_NEAR(needs.water, c.after.water, 1e-4f) << c.before.water;
        EXPECT_EQ(warm_night, c.warm);
        EXPECT_EQ(hungry_night, c.hungry);
        EXPECT_EQ(toast_texts(), std::vector<std::string>{c.morning});
        EXPECT_EQ(timed_effects.count, 0);
    }
    // With thirst off the water stays; the first night ticks the checklist; the farthest night grows.
    SetUp();
    settings_thirst = 0;
    needs = {50, 50, 50, 100};
    // The distance from the campsite is kept in whole units, cut off and not rounded: 30.7 is
    // stored as 30.
    hiker_state.x = campsite.x + 30.7f;
    hiker_state.z = campsite.z;
    clock_hour = 21.0f;
    night_pass();
    EXPECT_EQ(needs.water, 100.0f);
    EXPECT_EQ(first_day_checklist, 1 << 7);
    EXPECT_EQ(farthest_night, 30);
    clock_day = 2;
    // A night nearer the camp, which must not lower the record of 30.
    hiker_state.x = campsite.x + 12.0f;
    night_pass();
    EXPECT_EQ(farthest_night, 30);
    EXPECT_EQ(first_day_checklist, 1 << 7);
    EXPECT_EQ(trip_nights, 2);
}

TEST_F(Night, BearAtThePack) {
    struct Case {
        int diff, day, bear_event, legend, canister, trout;
        float r;
        bool raid;
    };
    // A raid needs a draw strictly below the chance: 0.4 on Standard, 0.2 on difficulty 0 and 0.7
    // on Hard. The rows sit one step of 0.0001 to either side where both outcomes are tested. The
    // canister stops even the bear event.
    const Case cases[] = {
        {1, 3, 0, 0, 0, 2, 0.3999f, true},  {1, 3, 0, 0, 0, 2, 0.4f, false},
        {0, 3, 0, 0, 0, 2, 0.1999f, true},  {0, 3, 0, 0, 0, 2, 0.2f, false},
        {2, 3, 0, 0, 0, 2, 0.6999f, true},  {3, 9, 0, 0, 0, 2, 0.0f, false},   // Gentle: never
        {3, 9, 1, 0, 0, 2, 0.9999f, true},                                   // the bear event: always
        {1, 2, 0, 0, 0, 2, 0.0f, false},    {1, 2, 0, 1, 0, 2, 0.0f, true},   // day 2 only with the legend
        {1, 3, 1, 0, 1, 2, 0.0f, false},                                     // the canister
        {1, 3, 1, 0, 0, 0, 0.0f, false},                                     // no fish
        {1, 3, 1, 0, 0, -3, 0.0f, true},                                     // cooked trout counts too
    };
    for (const Case& c : cases) {
        SetUp();
        settings_diff = c.diff;
        clock_day = c.day;
        valley_event.cur = c.bear_event ? 2 : -1;
        Animal bear = {};
        bear.alive = 1;
        legend_state.bear = c.legend ? &bear : nullptr;
        gear_tiers[13] = c.canister;
        // The sign picks the slot: 2 puts two raw trout in slot 2, and -3 puts three cooked ones
        // in slot 3.
        pack_counts[c.trout < 0 ? 3 : 2] = c.trout < 0 ? -c.trout : c.trout;
        rng_streams_init();
        // Set after the init, so that the chosen state is the one in use. It relies on the raid
        // being the first thing in the night to draw from lane 0.
        rng_streams[0] = lane0_drawing(c.r);
        night_pass();
        // The last condition keeps the row without fish from passing as a raid, since its slots
        // are empty from the start.
        const bool gone = pack_counts[2] == 0 && pack_counts[3] == 0 && c.trout != 0;
        EXPECT_EQ(gone, c.raid) << c.diff << " day " << c.day << " r " << c.r;
        const std::vector<std::string> raid = {
            "In the night something tore into the pack. The fish are gone. Mateo sells a bear box."};
        EXPECT_EQ(toast_texts() == raid, c.raid) << c.diff << " day " << c.day;
    }
}

TEST_F(Night, TurningInWithAParty) {
    party_mode = 2;
    net_role = 3;
    ply_init();
    // A second player who is present and still awake, so one sleeper is not enough to end the
    // night.
    ply_table[1]->on = 1;
    ply_table[1]->sleeping = 0;
    clock_hour = 22.0f;
    hiker_state.control = 1;
    EXPECT_TRUE(sleep_now());
    EXPECT_EQ(party_flags.turned_in, 1);
    EXPECT_EQ(hiker_state.control, 0);
    EXPECT_EQ(clock_hour, 22.0f);  // the night passes when everybody is in
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Turned in. Waiting for one more."});
    EXPECT_TRUE(sleep_now());  // already turned in: nothing more
    // The repeated call still returns true, but it adds no second toast.
    EXPECT_EQ(toast_lines.count, 1);
    // Takes the second player out again, as the table is global and would carry over.
    ply_table[1]->on = 0;
}
