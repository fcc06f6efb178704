// A fresh solo trip on the play screen for the trip tests: day 1 at 08:00, new-trip needs, a hiker
// standing on dry ground, clear weather, no party and no toasts.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "ui/settings.h"
#include "tests/support/tmpdir.h"

struct TripTest : ::testing::Test {
    // The saves a step makes go to a folder of this test's own, never to one that tests running side
    // by side share.
    tvtest::TmpDir user_home{"tv-trip-test"};
    tvtest::EnvGuard user_appdata{"APPDATA", user_home.path.c_str()};
    void SetUp() override {
        maps_register();
        screen_id = 1;
        settings_return_screen = creator_return_screen = 0;
        party_mode = 0;
        net_role = 0;
        for (Player* p : ply_table) p->on = 0;
        party_flags = {0, 0.0f, 0};
        host_settings = {1, 1};
        survey_state = SurveyState{};
        senses_state = {0, 0, 0.0f};
        fishing_state.state = 0;
        settings_diff = 1;
        settings_thirst = 1;
        settings_autosave_every = 1;
        clock_day = 1;
        clock_hour = 8.0f;
        moon_phase = 0.5f;
        world_step_acc = 0.0f;
        autosave_elapsed = 0.0f;
        needs = {100.0f, 100.0f, 70.0f, 85.0f};
        collapse_countdown = {0.0f, 0};
        hiker_state = {};
        hiker_state.y = water_level_at(0.0f, 0.0f) + 20.0f;
        can_run = 1;
        weather_state = {0, 0, 30.0f, 0, 0.0f, 0.0f, 0, -1, 0.0f, 0.2f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        valley_event = {-1, 0, 3, 0};
        fire_state = {0, 0.0f};
        tarp_up = 0;
        camp_ring = {};
        campsite = {0.0f, 0.0f, 0.0f};
        thing_list.clear();
        legend_state = {nullptr, nullptr, nullptr};
        legends_reset();
        people_clear();  // nobody about, the last top-up at hour 0, as after a trip reset
        pack_counts[0] = 0;
        held_item = {-1, 0, 0};
        jacket_worn = 0;
        for (int& t : gear_tiers) t = 0;
        effects_clear();
        ride_mode = 0;
        first_day_checklist = 0;
        trip_collapses = 0;
        records_reset();
        records_state.seasons = 31;  // every season already greeted: a new day toasts only its own lines
        toast_clear();
    }
};

// The texts of the queued toasts, oldest first.
inline std::vector<std::string> toast_texts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// A state for the shared random generator whose next n draws (31-bit values) satisfy pred.
template <class Pred>
uint32_t rnd_state_where(int n, Pred pred) {
    uint32_t d[8];
    for (uint32_t s = 1;; ++s) {
        uint32_t x = s;
        for (int i = 0; i < n && i < 8; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            d[i] = x & 0x7FFFFFFFu;
        }
        if (pred(d)) return s;
    }
}

// A state whose next draw in [0, 1) is exactly r (a multiple of 1/10000).
inline uint32_t rnd_state_drawing(float r) {
    const uint32_t want = (uint32_t)std::lround(r * 10000.0f);
    return rnd_state_where(1, [want](const uint32_t* d) { return d[0] % 10000 == want; });
}
