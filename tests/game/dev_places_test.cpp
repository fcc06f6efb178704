// The developer scenarios that need the generated valley: "fish" walks from the Lakeshore sign to the
// water, casts, has a bite and strikes; R3D_AT's "dock", "zoza" and "boat" stand on the town dock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/hiker/hiker.h"
#include "game/items/hand_tools.h"
#include "game/life/fishing.h"
#include "game/life/town.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/maps.h"
#include "render3d/scene/terrain_height.h"
#include "tests/game/tavrin_camp_fixture.h"

namespace {

struct DevPlaces : testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(tavrintest::camp_enter()); }
    static void TearDownTestSuite() {
        fishing_stop();
        hold_item(-1);
        tavrintest::camp_leave();
    }
};

TEST_F(DevPlaces, FishWalksCastsAndStrikes) {
    fishing_state.state = 0;
    hiker_state.walk_speed = 3.2f;
    hiker_state.run_speed = 6.8f;
    hiker_state.swimming = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dev_scenario_run("fish"), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(held_item.kind, 11);
    EXPECT_TRUE(fishing_water_ahead() || hiker_state.swimming) << "the hiker walked to the water";
    EXPECT_EQ(fishing_state.state, 3) << "the strike starts the fight";
    EXPECT_EQ(fishing_state.reels, 1);
    EXPECT_NEAR(fishing_state.marker, 0.38f, 1e-3f);
    fishing_stop();
}

TEST_F(DevPlaces, DockZozaAndBoatStandOnTheDock) {
    ASSERT_TRUE(town_dock.present);
    const float h = town_dock.heading, fx = -std::sin(h), fz = -std::cos(h);
    const struct {
        const char* place;
        float along;  // metres from the dock point along its facing; -1 for the wading point
    } cases[] = {{"dock", 0.0f}, {"boat", 3.5f}, {"zoza", -1.0f}};
    for (const auto& c : cases) {
        hiker_state.x = hiker_state.z = 0.0f;
        EXPECT_EQ(dev_place_at(c.place), 1) << c.place;
        EXPECT_NEAR(hiker_state.yaw, h, 1e-4f) << c.place;
        if (c.along >= 0.0f) {
            EXPECT_NEAR(hiker_state.x, town_dock.x + fx * c.along, 1e-3f) << c.place;
            EXPECT_NEAR(hiker_state.z, town_dock.z + fz * c.along, 1e-3f) << c.place;
            continue;
        }
        // On the dock's line, where the water is 0.9 to 1.5 m deep (or the dock point when it never is).
        const float dx = hiker_state.x - town_dock.x, dz = hiker_state.z - town_dock.z;
        const float d = dx * fx + dz * fz;
        EXPECT_NEAR(dx * fz - dz * fx, 0.0f, 1e-2f);
        if (d > 1.0f) {
            const float depth = water_level_at(hiker_state.x, hiker_state.z) -
                                std::max(terrain_height(hiker_state.x, hiker_state.z),
                                         dock_deck_height(hiker_state.x, hiker_state.z));
            EXPECT_GT(depth, 0.9f);
            EXPECT_LT(depth, 1.5f);
        }
    }
}

}  // namespace
