// The use prompt at the Lakeshore sign through the game's own frames: the hiker stands on the sign's
// front, or round the post at a slant to the board, at a table of distances from its post, in each
// camera, with the crosshair turned onto the board, and the aim of the next frames decides what the
// prompt reads. Each start-up holds a game
// slot (TV_GAME_SLOT) while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "runtime/devswitch.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

const float PI = 3.14159265358979f;

// The player's mouse: the camera's own view (behind the shoulder, or the eye) swept over yaws within
// span steps of 2 degrees either side and over pitches, until the crosshair lies on the board as
// nearly centred as it gets; the view is left there.
void aim_at(const Thing* sign, int span) {
    const float base = hiker_state.cam_yaw;
    float best = 9.0f, best_yaw = base, best_pitch = 0.0f;
    for (int p = -40; p <= 10; p += 2)
        for (int j = -span; j <= span; ++j) {
            hiker_state.cam_yaw = base + (float)j * PI / 90.0f;
            hiker_state.cam_pitch = (float)p * PI / 180.0f;
            camera_orbit_update(1.0f);
            aim_update();
            if (aim_target.kind == 1 && aim_target.thing == sign && aim_target.off_centre < best) {
                best = aim_target.off_centre;
                best_yaw = hiker_state.cam_yaw;
                best_pitch = hiker_state.cam_pitch;
            }
        }
    hiker_state.cam_yaw = best_yaw;
    hiker_state.cam_pitch = best_pitch;
}

struct SignReach : testing::Test {
    tvtest::TmpDir home{"tvsignreach"};
    tvtest::GameEnv env{home.path, "960x540", "play"};
};

TEST_F(SignReach, TwoStepsFromThePostTheSignIsInReachInEveryCamera) {
    // The frames carry the aim and the prompt, not a look: the lowest settings draw them.
    tvtest::write_lowest_settings(home.path);
    tvtest::GameTree tree("tvsigntree");
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 1);
    time_rate = 0.0f;
    const Thing* sign = nullptr;
    for (const Thing* t : thing_list)
        if (t->kind == 6 && t->id == 0) sign = t;
    ASSERT_NE(sign, nullptr);
    // The board faces along the sign's yaw: its front lies that way from the post.
    const float fx = -std::sin(sign->yaw), fz = -std::cos(sign->yaw);

    // Where the hiker stands: on the board's front, or turned round the post by an angle towards the
    // board's left (the board then seen at a slant, the post beside the hiker in the shoulder view).
    struct Case {
        const char* camera;
        int first_person;
        float angle, d;
        bool reach;
    };
    const Case cases[] = {
        {"over the shoulder", 0, 0.0f, 1.0f, true},   {"over the shoulder", 0, 0.0f, 1.5f, true},
        {"over the shoulder", 0, 0.0f, 2.0f, true},   {"over the shoulder", 0, 0.0f, 2.8f, true},
        {"over the shoulder", 0, 0.0f, 3.6f, false},  {"over the shoulder", 0, 50.0f, 1.5f, true},
        {"over the shoulder", 0, 50.0f, 2.8f, true},  {"over the shoulder", 0, 50.0f, 3.6f, false},
        {"over the shoulder", 0, 80.0f, 1.5f, true},  {"over the shoulder", 0, 80.0f, 2.8f, true},
        {"over the shoulder", 0, 80.0f, 3.6f, false}, {"first person", 1, 0.0f, 1.0f, true},
        {"first person", 1, 0.0f, 1.5f, true},        {"first person", 1, 0.0f, 2.0f, true},
        {"first person", 1, 0.0f, 2.8f, true},        {"first person", 1, 0.0f, 3.6f, false},
        {"first person", 1, 50.0f, 2.8f, true},       {"first person", 1, 80.0f, 2.8f, true},
    };
    std::string table = "camera              angle  stand  hiker-post  eye-post   aimed    in reach  prompt\n";
    for (const Case& c : cases) {
        hiker_state.first_person = c.first_person;
        // Stand at the distance, facing the post, and turn the crosshair onto the board.
        const float a = c.angle * PI / 180.0f, ca = std::cos(a), sa = std::sin(a);
        const float dx = fx * ca - fz * sa, dz = fx * sa + fz * ca;
        hiker_place(sign->x + dx * c.d, sign->z + dz * c.d, std::atan2(dx, dz));
        aim_at(sign, 30);
        tvtest::run_frames(2);
        // The slanted views over the shoulder are kept to be looked at: build/sign_reach_<angle>_<dm>.ppm.
        if (!c.first_person && c.angle > 0.0f) {
            char name[64];
            snprintf(name, sizeof name, "sign_reach_%.0f_%.0f.ppm", c.angle, c.d * 10.0f);
            tvtest::game_shot_after(2, name);
        }
        const float hd = std::hypot(hiker_state.x - sign->x, hiker_state.z - sign->z);
        const bool on_sign = aim_target.kind == 1 && aim_target.thing == sign;
        const std::string prompt = aim_prompt_text();
        const Vec3 e = camera_state.position;
        const float eye = std::hypot(e.x - sign->x, e.z - sign->z);
        char line[300];
        snprintf(line, sizeof line, "%-18s  %4.0f   %4.1f   %6.2f m   %6.2f m   %-7s  %-8s  %s\n", c.camera, c.angle, c.d, hd, eye,
                 on_sign ? "sign" : aim_target.kind ? "other" : "nothing", aim_target.in_reach ? "yes" : "no",
                 prompt.c_str());
        table += line;
        EXPECT_TRUE(on_sign) << line;
        EXPECT_EQ(aim_target.in_reach != 0, c.reach) << line;
        const bool far = prompt.find("too far away") != std::string::npos;
        EXPECT_EQ(far, !c.reach) << line;
    }
    // Arriving at the sign (the scenario the fishing and swimming scenes start from), over the
    // shoulder, with the crosshair turned onto the board.
    hiker_state.first_person = 0;
    ASSERT_EQ(dev_scenario_switch("sign"), 1);
    aim_at(sign, 90);
    tvtest::run_frames(2);
    char line[300];
    snprintf(line, sizeof line, "arrival             -      -      %6.2f m    %-7s  %-8s  %s\n",
             std::hypot(hiker_state.x - sign->x, hiker_state.z - sign->z),
             aim_target.kind == 1 && aim_target.thing == sign ? "sign" : "other", aim_target.in_reach ? "yes" : "no",
             aim_prompt_text().c_str());
    table += line;
    EXPECT_TRUE(aim_target.in_reach) << line;
    printf("%s", table.c_str());
}

}  // namespace
