// The hiker's body and movement on synthetic grounds: steps and walls, wading in, swimming, diving and
// breath, the offshore current, the clear-spot search, sitting and its refusals, scripted walking.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/hiker/movement.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "platform/input.h"
#include "render3d/scene/colliders.h"
#include "tests/support/ground.h"

namespace {

const float PI = 3.14159265358979f;
const float DT = 1.0f / 60.0f;
// Yaws whose facing directions are +x, -x and +z.
const float EAST = -PI / 2, WEST = PI / 2, SOUTH = PI;

// A current map with the sea at 0 and nothing else, and a hiker in its start state.
struct HikerWorld : testing::Test {
    MapDef def;
    MapDef* before = nullptr;
    void SetUp() override {
        before = map_current;
        def.sea = 0.0f;
        def.swim_r = 9999.0f;
        map_current = &def;
        colliders_clear();
        hiker_state = HikerState{};
        hiker_state.walk_speed = 3.2f;
        hiker_state.run_speed = 6.8f;
        can_run = 1;
        ride_mode = 0;
        needs = Needs{100.0f, 100.0f, 70.0f, 85.0f};
        timed_effects = TimedEffects{};
        gear_tiers[GEAR_BOOTS] = 0;
        toast_clear();
        shore_grid.cell = 0;  // no shore field: the current is off
        pad_inject(0, 0, 0, 0, 0, 0, 0);
        pad_sneak_toggle = 0;
    }
    void TearDown() override {
        colliders_clear();
        map_current = before;
    }
    static void face(float yaw) {
        hiker_state.yaw = yaw;
        hiker_state.cam_yaw = yaw;
    }
    // Steps of 1/60 s holding forward (and jump, the dive key in the water) for a time.
    static void walk(float seconds, float forward = 1.0f, int jump = 0, int run = 0) {
        for (int n = (int)std::lround(seconds / DT); n > 0; --n) hiker_move(0.0f, forward, run, jump, 0.0f, 0.0f, DT);
    }
    static int toasts_of(const char* text) {
        int n = 0;
        for (int i = 0; i < toast_lines.count; ++i) n += toast_lines.text[i] == text;
        return n;
    }
};

}  // namespace

TEST_F(HikerWorld, StepsAreClimbedAndWallsStop) {
    // Four lanes along +x, each rising at x = 2 by its own height.
    struct Lane {
        float z, rise;
        int climbs;
    } lanes[] = {{-15.0f, 0.5f, 1}, {-5.0f, 0.53f, 1}, {5.0f, 0.545f, 0}, {15.0f, 0.7f, 0}};
    tvtest::Ground g(64, 0.0f, 0.0f, [&](float x, float z) {
        float rise = z < -10 ? 0.5f : (z < 0 ? 0.53f : (z < 10 ? 0.545f : 0.7f));
        return 10.0f + (x > 2.0f ? rise : 0.0f);
    });
    for (const Lane& l : lanes) {
        hiker_place(-3.0f, l.z, EAST);
        EXPECT_FLOAT_EQ(hiker_state.y, 10.0f);
        walk(3.0f);
        if (l.climbs) {
            EXPECT_GT(hiker_state.x, 4.0f) << l.rise;
            EXPECT_NEAR(hiker_state.y, 10.0f + l.rise, 1e-3f) << l.rise;
        } else {
            // Held where the ground 0.6 m ahead rises past 0.54 m.
            EXPECT_GT(hiker_state.x, 1.3f) << l.rise;
            EXPECT_LE(hiker_state.x, 1.5f) << l.rise;
            EXPECT_FLOAT_EQ(hiker_state.y, 10.0f) << l.rise;
            EXPECT_GT(hiker_state.blocked_timer, 1.0f) << l.rise;
        }
        EXPECT_FLOAT_EQ(hiker_state.z, l.z);
    }
    // Better boots raise the allowance ahead to 0.6 x 1.05 m; the 0.55 m step itself stays.
    gear_tiers[GEAR_BOOTS] = 2;
    hiker_place(-3.0f, 5.0f, EAST);
    walk(3.0f);
    EXPECT_NEAR(hiker_state.y, 10.545f, 1e-3f);
    hiker_place(-3.0f, 15.0f, EAST);
    walk(3.0f);
    EXPECT_FLOAT_EQ(hiker_state.y, 10.0f);
}

TEST_F(HikerWorld, WadesInSwimsAndLandsAgain) {
    // Dry ground at 2 m falling into the sea at 0.5 m a metre past x = 0.
    tvtest::Ground g(64, 0.0f, 0.0f, [](float x, float) { return x < 0.0f ? 2.0f : 2.0f - 0.5f * x; });
    hiker_place(-2.0f, 0.0f, EAST);
    float last_ground = 2.0f;
    int n = 0;
    while (!hiker_state.swimming && n++ < 600) {
        last_ground = terrain_height(hiker_state.x, hiker_state.z);
        walk(DT);
    }
    ASSERT_TRUE(hiker_state.swimming);
    // In at the first position more than 1.35 m under the level, at the swimming line.
    EXPECT_LT(terrain_height(hiker_state.x, hiker_state.z), -1.35f);
    EXPECT_GE(last_ground, -1.35f);
    EXPECT_EQ(hiker_state.y, -19661.0f / 65536.0f);
    EXPECT_FLOAT_EQ(hiker_state.breath, 45.0f);
    EXPECT_EQ(toasts_of("Cold. Properly cold."), 1);
    walk(3.0f);
    const float far_x = hiker_state.x;
    EXPECT_GT(far_x, 8.0f);
    EXPECT_NEAR(hiker_state.speed, 1.5f, 1e-3f);
    // Back to the shore: out where the water is shallower than 1.15 m.
    hiker_state.cam_yaw = WEST;
    n = 0;
    float last_depth = 0.0f;
    while (hiker_state.swimming && n++ < 1200) {
        last_depth = water_depth_at(hiker_state.x, hiker_state.z);
        walk(DT);
    }
    ASSERT_FALSE(hiker_state.swimming);
    EXPECT_LT(hiker_state.x, far_x);
    EXPECT_LT(water_depth_at(hiker_state.x, hiker_state.z), 1.15f);
    EXPECT_GE(last_depth, 1.15f);
    EXPECT_FLOAT_EQ(hiker_state.y, terrain_height(hiker_state.x, hiker_state.z));
    EXPECT_LE(hiker_state.speed, 1.0f);
    EXPECT_EQ(toasts_of("Out, and dripping."), 1);
    EXPECT_FLOAT_EQ(effect_sum(1), -10.0f);
    // Placing a swimmer ends the swim quietly.
    hiker_place(9.0f, 0.0f, EAST);
    water_enter(9.0f, 0.0f);
    ASSERT_TRUE(hiker_state.swimming);
    hiker_place(-3.0f, 0.0f, EAST);
    EXPECT_FALSE(hiker_state.swimming);
    EXPECT_EQ(toasts_of("Out, and dripping."), 1);
}

// Lying still fills the float amount in 1.5 s; a stroke, a new swim and a placement empty it.
TEST_F(HikerWorld, FloatsWhenStillAndStopsFloatingWithAStroke) {
    tvtest::Ground g(64, 0.0f, 0.0f, [](float, float) { return -20.0f; });
    hiker_place(0.0f, 0.0f, EAST);
    water_enter(0.0f, 0.0f);
    EXPECT_EQ(hiker_state.swim_float, 0.0f);
    walk(0.75f, 0.0f);
    EXPECT_NEAR(hiker_state.swim_float, 0.5f, 0.02f);
    walk(3.0f, 0.0f);
    EXPECT_EQ(hiker_state.swim_float, 1.0f);
    EXPECT_EQ(hiker_state.swim_effort, 0.0f);
    walk(DT, 1.0f);
    EXPECT_EQ(hiker_state.swim_float, 0.0f);
    walk(2.0f, 0.0f);
    hiker_place(0.0f, 0.0f, EAST);
    EXPECT_EQ(hiker_state.swim_float, 0.0f);
}

TEST_F(HikerWorld, DivesAtAMetreTwentyASecondToSixMetresAtMost) {
    struct Case {
        float ground, seconds, depth;
    } cases[] = {
        {-20.0f, 1.0f, 1.2f}, {-20.0f, 2.5f, 3.0f}, {-20.0f, 10.0f, 6.0f}, {-3.0f, 5.0f, 2.6f}, {-1.5f, 3.0f, 1.1f},
    };
    for (const Case& c : cases) {
        tvtest::Ground g(64, 0.0f, 0.0f, [&](float, float) { return c.ground; });
        hiker_place(0.0f, 0.0f, EAST);
        water_enter(0.0f, 0.0f);
        walk(c.seconds, 0.0f, 1);
        EXPECT_NEAR(hiker_state.dive_depth, c.depth, 0.021f) << c.ground << " " << c.seconds;
        EXPECT_EQ(hiker_state.diving, c.depth > 0.0f);
        EXPECT_NEAR(hiker_state.y, -0.3f - hiker_state.dive_depth, 0.041f);
    }
    // Letting go rises at 1.6 m/s; the air ran down only below 0.55 m.
    tvtest::Ground deep(64, 0.0f, 0.0f, [](float, float) { return -20.0f; });
    hiker_place(0.0f, 0.0f, EAST);
    water_enter(0.0f, 0.0f);
    walk(5.0f, 0.0f, 1);
    EXPECT_NEAR(hiker_state.breath, 45.0f - (5.0f - 0.55f / 1.2f), 0.05f);
    walk(1.0f, 0.0f, 0);
    EXPECT_NEAR(hiker_state.dive_depth, 6.0f - 1.6f, 0.03f);
    walk(3.0f, 0.0f, 0);
    EXPECT_EQ(hiker_state.dive_depth, 0.0f);
    EXPECT_FALSE(hiker_state.diving);
}

TEST_F(HikerWorld, OutOfAirIsSaidOncePerBreath) {
    tvtest::Ground deep(64, 0.0f, 0.0f, [](float, float) { return -20.0f; });
    hiker_place(0.0f, 0.0f, EAST);
    water_enter(0.0f, 0.0f);
    const char* gasp = "Out of air. You break the surface gasping.";
    // Holding the dive key long past the air: forced up, energy drained, one message.
    walk(47.0f, 0.0f, 1);
    EXPECT_EQ(toasts_of(gasp), 1);
    EXPECT_EQ(hiker_state.breath, 0.0f);
    EXPECT_LT(hiker_state.dive_depth, 6.0f - 1.8f);
    EXPECT_LT(needs.energy, 80.0f);
    walk(20.0f, 0.0f, 1);
    EXPECT_EQ(toasts_of(gasp), 1);
    // A full breath at the surface, then running out again, says it again.
    walk(10.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(hiker_state.breath, 45.0f);
    walk(50.0f, 0.0f, 1);
    EXPECT_EQ(toasts_of(gasp), 2);
}

TEST_F(HikerWorld, TheCurrentHoldsSwimmersOffTheIsland) {
    def.swim_r = 150.0f;
    // An island of 100 m round the origin; 10 m shore cells.
    tvtest::Ground g(480, 0.0f, 0.0f, [](float x, float z) { return std::hypot(x, z) < 100.0f ? 5.0f : -20.0f; });
    testing::internal::CaptureStdout();
    shore_field_build();
    testing::internal::GetCapturedStdout();
    struct Case {
        float yaw;
        int headway;
    } cases[] = {{EAST, 0}, {SOUTH, 1}, {WEST, 1}};
    for (const Case& c : cases) {
        hiker_place(320.0f, 0.0f, c.yaw);
        water_enter(320.0f, 0.0f);
        hiker_state.current_notice = 0.0f;
        toast_clear();
        walk(20.0f);
        float moved = std::hypot(hiker_state.x - 320.0f, hiker_state.z);
        if (c.headway) {
            EXPECT_GT(moved, 25.0f) << c.yaw;
        } else {
            EXPECT_EQ(moved, 0.0f) << c.yaw;
        }
        // The warning comes at most once every 12 s.
        EXPECT_EQ(toasts_of("The current out here is stronger than you are. Turn back."), 2) << c.yaw;
    }
    shore_grid.cell = 0;
}

TEST_F(HikerWorld, SafeSpotSearch) {
    // Flat ground at 1 m for x < 50, sea 5 m deep beyond.
    tvtest::Ground g(64, 0.0f, 0.0f, [](float x, float) { return x < 50.0f ? 1.0f : -5.0f; });
    const float s = std::sin(22.5f * PI / 180.0f), c = std::cos(22.5f * PI / 180.0f);
    struct Case {
        const char* what;
        float x, z, y, depth;
        int found;
        float sx, sz;
        int colliders;  // 1 a post on the spot, 2 and another on the first free candidate, 3 a wide column
    } cases[] = {
        {"open ground", 0, 0, 1, 0, 1, 0, 0, 0},
        {"a post on the spot", 0, 0, 1, 0, 1, 0, 1.9f, 1},
        {"and one at the first candidate", 0, 0, 1, 0, 1, 1.9f * s, 1.9f * c, 2},
        {"nothing clear within 9.6 m", 0, 0, 1, 0, 0, 0, 0, 3},
        {"far above the ground", 0, 0, 2.6f, 0, 0, 0, 0, 0},
        {"just within 1.5 m of it", 0, 0, 2.5f, 0, 1, 0, 0, 0},
        {"out in the water", 56, 0, -4.5f, 0, 0, 56, 0, 0},
        {"a diver may be placed there", 56, 0, -4.5f, 6, 1, 56, 0, 0},
        {"near the edge of the water", 48, 0, 1, 0, 1, 48, 0, 0},
        {"just off the edge: the second ring", 50.5f, 0, 1, 0, 1, 50.5f - 1.9f * 0.70710678f, -1.9f * 0.70710678f, 0},
    };
    for (const Case& k : cases) {
        colliders_clear();
        if (k.colliders == 1 || k.colliders == 2) collider_add(k.x, k.z, 0.5f, 0.0f, 3.0f);
        if (k.colliders == 2) collider_add(k.x, k.z + 1.9f, 0.2f, 0.0f, 3.0f);
        if (k.colliders == 3) collider_add_column(k.x, k.z, 10.6f);
        EXPECT_EQ(body_safe_spot(k.x, k.z, k.y, k.depth), k.found) << k.what;
        EXPECT_NEAR(hiker_state.safe_x, k.sx, 1e-4f) << k.what;
        EXPECT_NEAR(hiker_state.safe_z, k.sz, 1e-4f) << k.what;
    }
}

TEST_F(HikerWorld, SittingAndItsRefusals) {
    // Level ground at 1 m, a 2:1 slope from x = 30.
    tvtest::Ground g(64, 0.0f, 0.0f, [](float x, float) { return x < 30.0f ? 1.0f : 1.0f + 2.0f * (x - 30.0f); });
    struct Case {
        const char* what;
        float x, y;  // y 0: standing on the ground
        int riding, jumping, result;
        const char* line;
    } cases[] = {
        {"riding, even on a slope", 40, 0, 1, 0, 0, "Get off first."},
        {"in the air", 40, 0, 0, 1, 0, nullptr},
        {"on a slope", 40, 0, 0, 0, 0, "Too steep to sit down here."},
        {"0.89 m over the water", 5, 0.89f, 0, 0, 0, "Not in the water."},
        {"0.9 m over it", 5, 0.9f, 0, 0, 1, nullptr},
    };
    for (const Case& k : cases) {
        hiker_place(k.x, 0.0f, EAST);
        if (k.y != 0.0f) hiker_state.y = k.y;
        toast_clear();
        ride_mode = k.riding;
        hiker_state.jumping = k.jumping;
        EXPECT_EQ(hiker_sit(), k.result) << k.what;
        EXPECT_EQ(hiker_state.sitting, k.result) << k.what;
        if (k.line) {
            EXPECT_EQ(toast_lines.count, 1) << k.what;
            EXPECT_EQ(toasts_of(k.line), 1) << k.what;
        } else {
            EXPECT_EQ(toast_lines.count, 0) << k.what;
        }
        ride_mode = 0;
    }
    // Seated on the ground: the blend eases in at 4 a second, and the hiker stays put.
    EXPECT_EQ(hiker_state.sit_kind, 1);
    walk(0.1f, 0.0f);
    EXPECT_NEAR(hiker_state.sit_blend, 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(hiker_state.x, 5.0f);
    // Standing up with no clear spot near leaves the hiker where it sat, and still counts.
    collider_add_column(5.0f, 0.0f, 12.0f);
    EXPECT_EQ(hiker_sit(), 1);
    EXPECT_EQ(hiker_state.sitting, 0);
    EXPECT_FLOAT_EQ(hiker_state.x, 5.0f);
    colliders_clear();
    // Moving the stick past 0.3 gets a seated hiker up; a smaller push does not.
    EXPECT_EQ(hiker_sit(), 1);
    hiker_move(0.0f, 0.25f, 0, 0, 0.0f, 0.0f, DT);
    EXPECT_EQ(hiker_state.sitting, 1);
    hiker_move(0.0f, 0.5f, 0, 0, 0.0f, 0.0f, DT);
    EXPECT_EQ(hiker_state.sitting, 0);
}

TEST_F(HikerWorld, ScriptedWalkingRunningAndJumping) {
    tvtest::Ground g(64, 0.0f, 0.0f, [](float, float) { return 3.0f; });
    struct Case {
        int script, can_run;
        float speed;
        int jumped;
    } cases[] = {{1, 1, 3.2f, 0}, {2, 1, 6.8f, 0}, {2, 0, 3.2f, 0}, {3, 1, -1.0f, 1}, {3, 0, 3.2f, 0}, {-1, 1, 3.2f, 0}};
    for (const Case& c : cases) {
        hiker_place(0.0f, 0.0f, EAST);
        hiker_state.control = 0;
        hiker_state.walk_script = c.script;
        can_run = c.can_run;
        hiker_state.jumped = 0;
        int jumped = 0;
        for (int n = 0; n < 120; ++n) {
            hiker_input(DT);
            jumped |= hiker_state.jumped;
        }
        if (c.speed > 0.0f) {
            EXPECT_NEAR(hiker_state.speed, c.speed, 0.01f) << c.script << " " << c.can_run;
        }
        EXPECT_EQ(jumped, c.jumped) << c.script << " " << c.can_run;
        // Backwards scripts walk away from the camera: the hiker turns round.
        if (c.script < 0) {
            EXPECT_LT(hiker_state.x, -3.0f);
        }
    }
    // On the pad: the left trigger runs and ends the sneak toggle.
    hiker_place(0.0f, 0.0f, EAST);
    hiker_state.walk_script = 0;
    hiker_state.control = 1;
    can_run = 1;
    pad_sneak_toggle = 1;
    pad_inject(0, 1, 1 << PAD_LTRIGGER, 0, -65536, 0, 0);
    for (int n = 0; n < 120; ++n) hiker_input(DT);
    EXPECT_EQ(pad_sneak_toggle, 0);
    EXPECT_EQ(hiker_state.sneaking, 0);
    EXPECT_NEAR(hiker_state.speed, 6.8f, 0.01f);
    // Sneaking walks at 1.3 m/s whatever else is held.
    pad_sneak_toggle = 1;
    pad_inject(0, 1, 0, 0, -65536, 0, 0);
    for (int n = 0; n < 120; ++n) hiker_input(DT);
    EXPECT_EQ(hiker_state.sneaking, 1);
    EXPECT_NEAR(hiker_state.speed, 1.3f, 0.01f);
    pad_inject(0, 0, 0, 0, 0, 0, 0);
}

// The boots' tier sets the walking pace through the gear's own factor, to the last bit.
TEST_F(HikerWorld, BootsSetTheWalkingPace) {
    tvtest::Ground g(64, 0.0f, 0.0f, [](float, float) { return 3.0f; });
    for (int tier = 0; tier <= 3; ++tier) {
        gear_tiers[GEAR_BOOTS] = tier;
        hiker_place(0.0f, 0.0f, EAST);
        face(EAST);
        walk(1.0f);
        EXPECT_FLOAT_EQ(hiker_state.speed, 3.2f * gear_stride_factor() * needs_speed_factor()) << tier;
    }
    EXPECT_FLOAT_EQ(gear_stride_factor(), 79954.0f / 65536.0f);
    gear_tiers[GEAR_BOOTS] = 0;
}

TEST(HikerMath, AngleWrapAndSmallOperations) {
    struct Case {
        float in, out;
    } cases[] = {{3 * PI, PI}, {-3 * PI, -PI}, {0.5f, 0.5f}, {2 * PI + 0.25f, 0.25f}, {NAN, 0.0f}, {INFINITY, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(angle_wrap(c.in), c.out, 1e-5f) << c.in;
    // A far-wound angle comes back into range at once.
    float far = angle_wrap(1e30f);
    EXPECT_LE(std::fabs(far), PI);
    EXPECT_FLOAT_EQ(smoothstep01(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smoothstep01(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(smoothstep01(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(approach(1.0f, 5.0f, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(approach(1.0f, 1.2f, 0.5f), 1.2f);
    EXPECT_FLOAT_EQ(approach(1.0f, -5.0f, 0.5f), 0.5f);
    EXPECT_TRUE(phase_crossed(6.0f, 0.2f, 0.0f));
    EXPECT_TRUE(phase_crossed(3.0f, 3.3f, PI));
    EXPECT_FALSE(phase_crossed(3.2f, 3.3f, PI));
    EXPECT_FALSE(phase_crossed(1.0f, 1.0f, 0.0f));
}
