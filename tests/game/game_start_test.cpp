// A new trip's state: the reset's values after a played trip, the moon drawn from successive states
// of the shared generator, and the trip start putting the hiker in play with the greeting.
#include <gtest/gtest.h>

#include "game/hiker/creator.h"
#include "game/hiker/looks.h"
#include "game/trip/game_start.h"
#include "game/trip/profile.h"
#include "game/trip/trip_file.h"
#include "ui/screens.h"
#include "ui/ui_frame.h"
#include "runtime/rnd.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "game/hiker/screen_router.h"
#include "tests/game/trip_fixture.h"

namespace {

struct NewTrip : TripTest {};

TEST_F(NewTrip, ResetAfterAPlayedTrip) {
    clock_day = 9;
    clock_hour = 21.5f;
    needs = {3.0f, 4.0f, 5.0f, 6.0f};
    money = 999;
    pack_counts[7] = 12;
    gear_tiers[4] = 2;
    trip_collapses = 2;
    trip_dist = 5000.0f;
    first_day_checklist = 0xFF;
    can_run = 0;
    trip_state_reset();
    EXPECT_EQ(clock_day, 1);
    EXPECT_FLOAT_EQ(clock_hour, 8.0f);
    EXPECT_FLOAT_EQ(needs.warmth, 100.0f);
    EXPECT_FLOAT_EQ(needs.energy, 100.0f);
    EXPECT_FLOAT_EQ(needs.food, 70.0f);
    EXPECT_FLOAT_EQ(needs.water, 85.0f);
    EXPECT_EQ(can_run, 1);
    EXPECT_EQ(money, 40);
    for (int k = 0; k < ITEM_KINDS; ++k) {
        const int want = k == 4 ? 1 : k == 5 ? 2 : (k == 14 || k == 16 || k == 18) ? 1 : 0;
        EXPECT_EQ(pack_counts[k], want) << "kind " << k;
    }
    for (int l = 0; l < GEAR_LINES; ++l) EXPECT_EQ(gear_tiers[l], l == 1 ? 1 : 0) << "line " << l;
    EXPECT_EQ(held_item.kind, -1);
    EXPECT_EQ(trip_collapses, 0);
    EXPECT_FLOAT_EQ(trip_dist, 0.0f);
    EXPECT_EQ(first_day_checklist, 0);
    EXPECT_EQ(weather_state.state, 0);
    EXPECT_FLOAT_EQ(weather_state.left, 30.0f);
    EXPECT_EQ(valley_event.cur, -1);
}

TEST_F(NewTrip, MoonFromSuccessiveStates) {
    rnd_state = 0x12345678u;
    trip_state_reset();
    const uint32_t first = rnd_state;
    const float m1 = moon_phase;
    trip_state_reset();
    EXPECT_NE(rnd_state, first);
    uint32_t x = first;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    EXPECT_EQ(rnd_state, x);
    for (float m : {m1, moon_phase}) {
        EXPECT_GE(m, 0.18f);
        EXPECT_LE(m, 0.82f);
    }
}

TEST_F(NewTrip, StartEntersPlayWithTheGreeting) {
    screen_id = 8;
    current_look.name = "Sam";
    trip_start();
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(hiker_state.control, 1);
    EXPECT_EQ(hiker_state.walk_mode, 1);
    ASSERT_FALSE(toast_texts().empty());
    EXPECT_EQ(toast_texts().back(), "Day 1 at Tavrin Vero, Sam. Make camp before dark; the trailhead is behind you.");
}

// The name typed in the creator is the look's name: the profile, the greeting, the trip file and the
// title's card carry it, and a restart reads it back from the profile into the creator.
TEST_F(NewTrip, TheCreatorsNameGoesEverywhereAndComesBack) {
    tvtest::TmpDir dir("creator-name");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    trip_path_override = dir.path + "/trip.json";
    looks_init();
    current_look.name.clear();
    ui_input = UiInput{};
    ui_input.focus = 0;  // the name field is the creator's first row
    ui_input.typed = "Ines";
    creator_rows(40, 100, 700, 54, 66);
    EXPECT_EQ(current_look.name, "Ines");

    ASSERT_TRUE(profile_write());
    screen_id = 8;
    trip_start();
    EXPECT_EQ(toast_texts().back(), "Day 1 at Tavrin Vero, Ines. Make camp before dark; the trailhead is behind you.");
    trip_save();
    saved_trip_summary();
    EXPECT_EQ(saved_trip.name, "Ines");

    // A restart: the program's start name, then the profile.
    current_look.name = "Sam";
    ASSERT_TRUE(profile_read());
    EXPECT_EQ(current_look.name, "Ines");
    ui_input = UiInput{};
    ui_input.focus = 0;
    ui_input.typed = "a";
    creator_rows(40, 100, 700, 54, 66);
    EXPECT_EQ(current_look.name, "Inesa") << "the creator edits the name read back";
    trip_path_override.clear();
    current_look.name = "Sam";
}

TEST_F(NewTrip, RestartOpensTheCreatorAndResumeWithoutAFileStays) {
    screen_id = 0;
    trip_restart();
    EXPECT_EQ(screen_id, 8);
    EXPECT_EQ(hiker_state.control, 0);
    tvtest::TmpDir dir("noresume");
    trip_path_override = dir.path + "/trip.json";
    screen_id = 0;
    EXPECT_FALSE(trip_resume());
    EXPECT_EQ(screen_id, 0);
    trip_path_override.clear();
}

}  // namespace

namespace {

// Closing the window saves a trip under way as the pause menu's Quit does, and nothing else.
TEST_F(NewTrip, WindowCloseSavesOnlyATripUnderWay) {
    const struct {
        int screen, creator_return, mode;
        bool saves;
    } cases[] = {
        {1, 0, 0, true}, {2, 0, 0, true}, {8, 2, 0, true}, {4, 0, 1, true},
        {0, 0, 0, false}, {8, 0, 0, false}, {18, 0, 0, false}, {1, 0, 2, false},
    };
    for (const auto& c : cases) {
        screen_id = c.screen;
        creator_return_screen = c.creator_return;
        party_mode = c.mode;
        autosave_elapsed = 10.0f;
        trip_save_on_close();
        EXPECT_EQ(autosave_elapsed == 0.0f, c.saves) << "screen " << c.screen << " mode " << c.mode;
    }
    party_mode = 0;
    creator_return_screen = 0;
}

}  // namespace
