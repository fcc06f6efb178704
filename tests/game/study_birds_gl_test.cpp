// The whole game in this process on "tavrin": reading the ground with the tracking scene's prints and
// droppings marked under the banner, and a Steller's jay perched by a Birdseed feed. The screenshots
// are kept as build/reading_ground.ppm and build/jay_feeder.ppm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/study.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/birds.h"
#include "game/life/species.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/game_start.h"
#include "platform/input.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/app.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

// Pixels of a colour family inside a box of the shot.
template <class Pred>
int count_in(const tvtest::Shot& s, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1 && y < s.h; ++y)
        for (int x = x0; x < x1 && x < s.w; ++x) n += pred(s.at(x, y));
    return n;
}

struct StudyBirdsGl : testing::Test {
    tvtest::GameTree tree{"tvstudybirds-tree"};  // its shots are its own
    tvtest::TmpDir home{"tvstudybirds"};
    tvtest::GameEnv env{home.path};
    tvtest::EnvGuard track{"R3D_TRACK", nullptr};
};

TEST_F(StudyBirdsGl, ReadingTheGroundAndAJayAtTheFeeder) {
    // The checks count the glows, the banner, the grass's colour and the jay's: the lowest settings draw
    // them as well.
    tvtest::write_lowest_settings(home.path);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0);

    // Reading the ground: the tracking scene's animals, prints and droppings round the hiker.
    setenv("R3D_GAME", "track", 1);
    setenv("R3D_TRACK", "1", 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    unsetenv("R3D_TRACK");
    ASSERT_EQ(screen_id, 1);
    ASSERT_TRUE(senses_state.ground);
    // Face the first animal the scene brought in, with its prints and droppings.
    for (const Animal* an : animal_list)
        if (an->alive && species_table.track_kind[an->sp] > 0) {
            hiker_place(hiker_state.x, hiker_state.z, std::atan2(hiker_state.x - an->x, hiker_state.z - an->z));
            break;
        }
    tvtest::run_frames(6);
    tvtest::Shot a = tvtest::game_shot("reading_ground.ppm");
    ASSERT_GT(a.w, 0);
    EXPECT_GT(sense_markers.ground, 5);
    // Red and orange glows over the view, and the dark banner near the top.
    const int glow = count_in(a, 0, 0, a.w, a.h, [](const uint8_t* p) { return p[0] > 200 && p[2] < 120 && p[0] > p[1] + 60; });
    EXPECT_GT(glow, 400);
    // The banner: 320 x 34 UI pixels from y 126, at half scale in a 540-line window.
    const int banner = count_in(a, a.w / 2 - 70, 64, a.w / 2 + 70, 78, [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; });
    EXPECT_GT(banner, 400);
    // The world has lost its colour: the grass below the view is grey rather than green.
    const int green = count_in(a, 0, a.h / 2, a.w, a.h, [](const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; });
    EXPECT_LT(green, a.w * a.h / 40);
    senses_state.ground = 0;
    // The colour comes back as the sense fades out (at most 30 frames), and a frame is drawn without it.
    for (int i = 0; i < 30 && senses_state.fade > 0.0f; ++i) tvtest::run_frames(1);
    EXPECT_EQ(senses_state.fade, 0.0f) << "the sense fades out";
    tvtest::run_frames(1);

    // A jay perched by a Birdseed feed in the camp's clearing, seen from 1.6 m with the hiker standing
    // off 14 m; the fire ring behind them.
    const float yaw = 0.7f;  // the view faces (-sin, -cos) of it, toward the ring
    const float fx = camp_ring.x + 4.0f * std::sin(yaw), fz = camp_ring.z + 4.0f * std::cos(yaw);
    Thing* feed = thing_new(7, "feed", fx, fz, yaw, q16(0.01), 2.0f, 64);
    feed->timer = 120.0f;
    const float rx = std::cos(yaw), rz = -std::sin(yaw);  // the view's right
    Animal* jay = animal_spawn(6, fx + 0.35f * rx, fz + 0.35f * rz, 0);
    ASSERT_NE(jay, nullptr);
    jay->state = 8;
    jay->timer = 600.0f;
    jay->yaw = yaw + 1.9f;
    hiker_place(fx + 14.0f * std::sin(yaw), fz + 14.0f * std::cos(yaw), yaw);
    const float cx = fx + 1.6f * std::sin(yaw), cz = fz + 1.6f * std::cos(yaw);
    tvtest::fixed_cam = {true, {cx, terrain_height(cx, cz) + 0.55f, cz}, yaw, -0.28f};
    tvtest::run_frames(4);
    tvtest::Shot b = tvtest::game_shot("jay_feeder.ppm");
    tvtest::fixed_cam.on = false;
    ASSERT_GT(b.w, 0);
    EXPECT_EQ(jay->state, 8) << "the jay stays perched with the hiker 14 m off";
    // Jay blue in the middle of the view.
    const int blue = count_in(b, b.w / 4, b.h / 4, b.w * 3 / 4, b.h * 7 / 8,
                              [](const uint8_t* p) { return p[2] > p[0] + 30 && p[2] > p[1] + 10; });
    EXPECT_GT(blue, 150);
}

}  // namespace
