// The whole game in this process on "tavrin": a mule deer walking across open ground, posed mid-stride,
// with the hoof prints it pressed behind it, seen from the side. The screenshot is kept as
// build/deer_stride.ppm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/life/behaviour.h"
#include "game/life/poses.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/maps.h"
#include "render3d/models/grass.h"
#include "render3d/models/scatter.h"
#include "render3d/models/skin.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

struct WildlifeStrideGl : testing::Test {
    tvtest::GameTree tree{"tvstride-tree"};  // its shots are its own
    tvtest::TmpDir home{"tvstride"};
    tvtest::GameEnv env{home.path};
};

// A clear, dry, gently sloping stretch of 30 m along heading yaw from (x, z).
bool open_run(float x, float z, float yaw) {
    const float fx = -std::sin(yaw), fz = -std::cos(yaw);
    float y0 = terrain_height(x, z);
    for (int s = 1; s <= 30; ++s) {
        const float px = x + fx * (float)s, pz = z + fz * (float)s, y = terrain_height(px, pz);
        if (!dry_ground(px, pz) || std::fabs(y - y0) > 0.6f) return false;
        y0 = y;
    }
    return true;
}

TEST_F(WildlifeStrideGl, DeerMidStrideWithItsPrints) {
    mkdir((home.path + "/Tavrin Vero").c_str(), 0755);
    FILE* f = fopen((home.path + "/Tavrin Vero/settings.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("{\"preset\":2,\"rscale\":1000,\"fps_target\":0,\"aniso\":0}\n", f);
    fclose(f);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0);
    setenv("R3D_GAME", "play", 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    ASSERT_EQ(screen_id, 1);

    // The first living deer, moved onto an open stretch near the hiker; every other animal gone.
    Animal* deer = nullptr;
    for (Animal* a : animal_list) {
        if (!deer && a->alive && a->sp == 0) deer = a;
        else a->alive = 0;
    }
    ASSERT_NE(deer, nullptr);
    float sx = 0.0f, sz = 0.0f, yaw = 0.0f;
    bool found = false;
    for (int ring = 1; ring <= 12 && !found; ++ring)
        for (int k = 0; k < 16 && !found; ++k) {
            const float a = 6.2831853f * (float)k / 16.0f;
            sx = hiker_state.x + std::cos(a) * 15.0f * (float)ring;
            sz = hiker_state.z + std::sin(a) * 15.0f * (float)ring;
            for (int h = 0; h < 8 && !found; ++h) {
                yaw = 6.2831853f * (float)h / 8.0f;
                found = open_run(sx, sz, yaw);
            }
        }
    ASSERT_TRUE(found);
    deer->x = sx;
    deer->z = sz;
    deer->y = terrain_height(sx, sz);
    deer->yaw = yaw;
    deer->state = 1;
    deer->timer = 1000.0f;
    deer->thirst = deer->hunger = 0.0f;
    deer->scat_t = 1e6f;
    deer->track_d = 0.0f;
    const float fx = -std::sin(yaw), fz = -std::cos(yaw);
    deer->home_x = deer->tx = sx + fx * 40.0f;
    deer->home_z = deer->tz = sz + fz * 40.0f;
    // The hiker stands well off the line; the deer does not mind it.
    hiker_place(sx - fz * 40.0f, sz + fx * 40.0f, 0.0f);
    const int before = track_rings[1].layer ? track_rings[1].layer->count : 0;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60 * 14; ++i) {
        deer->alert = 0.0f;
        deer->seen = 100.0f;
        animals_tick(dt, dt / 60.0f);
    }
    ASSERT_EQ(deer->state, 1);
    EXPECT_GT(deer->speed, 1.0f);
    ASSERT_NE(track_rings[1].layer, nullptr);
    EXPECT_GE(track_rings[1].layer->count - before, 4) << "a print every 2.8 m of the walk";

    // Seen from the side 4.5 m off and 1.7 m up, aimed at the walked line 1.4 m behind the deer.
    const float rx = std::cos(yaw), rz = -std::sin(yaw);  // right of the deer's heading
    const float ax = deer->x - fx * 1.4f, az = deer->z - fz * 1.4f;
    const float cx = ax + rx * 4.5f, cz = az + rz * 4.5f, cy = terrain_height(cx, cz) + 1.7f;
    const float pitch = -std::atan2(cy - terrain_height(ax, az), 4.5f);
    tvtest::fixed_cam = {true, {cx, cy, cz}, std::atan2(cx - ax, cz - az), pitch};
    deer->alert = 0.0f;
    deer->seen = 100.0f;
    grass_on = false;  // no blades, so the prints pressed into the ground show
    tvtest::Shot s = tvtest::game_shot("deer_stride.ppm");
    tvtest::fixed_cam.on = false;
    ASSERT_GT(s.w, 0);
    EXPECT_EQ(deer->state, 1) << "still walking when the frame was taken";
    // The legs swing: some upper leg is turned well away from straight.
    ASSERT_NE(deer->sk, nullptr);
    ASSERT_NE(pose_joint_map(0, deer->sk), nullptr);
    float swing = 0.0f;
    for (const char* bone : {"leg_fl_u", "leg_fr_u", "leg_bl_u", "leg_br_u"}) {
        const int j = pose_joint(bone);
        if (j >= 0) swing = std::fmax(swing, std::fabs(deer->sk->pose_r[4 * j]));
    }
    EXPECT_GT(swing, 0.05f) << "mid-stride";
    int brown = 0;
    for (int y = s.h / 5; y < s.h * 4 / 5; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint8_t* p = s.at(x, y);
            brown += p[0] > p[1] + 8 && p[1] > p[2] && p[0] - p[2] > 25 && p[0] - p[2] < 110 && p[0] < 210;
        }
    EXPECT_GT(brown, 300) << "the deer in view";
}

}  // namespace
