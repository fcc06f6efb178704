// Photographs of what stands behind a building or a rock, through the game's own frames on "tavrin":
// the hiker raises the camera with one of the valley's buildings, or one of its rocks, between the
// lens and an elk, and the shutter key fires in the viewfinder. The elk is not in the photograph; the
// same frame with that collider hiding nothing has it, so it is the building or the rock that hides
// it. The start-up holds a game slot (TV_GAME_SLOT) while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/viewfinder.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "platform/input.h"
#include "render3d/models/actor.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

const float DEG = 3.14159265358979f / 180.0f;

struct PhotoHidden : testing::Test {
    tvtest::TmpDir home{"tvphotohidden"};
    tvtest::GameEnv env{home.path, "960x540", "play"};
};

// The elk put back where it stood, at rest (between frames it may have started off), the camera
// raised, one frame in the viewfinder, the shutter key down for a frame and up again, the camera
// lowered: whether the photograph has an elk in it.
bool shoot_elk(Animal* elk, float x, float z) {
    elk->x = x;
    elk->z = z;
    elk->state = 0;
    elk->alert = 0.0f;
    camera_raise();
    tvtest::run_frames(1);
    key_inject_down('f');
    tvtest::run_frames(1);
    key_inject_up('f');
    tvtest::run_frames(1);
    const bool framed = (photo_eval.mask >> 1 & 1) != 0;
    camera_lower();
    tvtest::run_frames(1);
    return framed;
}

TEST_F(PhotoHidden, BuildingsAndRocksHideWhatStandsBehindThem) {
    tvtest::GameTree tree("tvphotohiddentree");
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 1);
    time_rate = 0.0f;
    // The valley's own elk stay out of these frames.
    for (Animal* a : animal_list)
        if (a->sp == 1) a->alive = 0;
    const ColliderTable& t = collider_table;
    struct Case {
        const char* what;
        float r_min, r_max, rise;  // the collider's radius range; its top at least this over the ground
        float near, far;           // the hiker and the elk from its rim
    };
    const Case cases[] = {{"building", 3.0f, 5.0f, 3.0f, 12.0f, 8.0f}, {"rock", 0.9f, 3.0f, 1.5f, 4.0f, 2.0f}};
    for (const Case& c : cases) {
        int shown = 0;
        for (int i = 0; i < t.count && shown < 2; ++i) {
            const float r = t.r[i], top = t.sight_top[i];
            if (r < c.r_min || r >= c.r_max || top - terrain_height(t.x[i], t.z[i]) < c.rise) continue;
            for (int b = 0; b < 16 && shown < 2; ++b) {
                const float a = (float)b * 22.5f * DEG, ux = std::sin(a), uz = std::cos(a);
                const float hx = t.x[i] + ux * (r + c.near), hz = t.z[i] + uz * (r + c.near);
                const float ex = t.x[i] - ux * (r + c.far), ez = t.z[i] - uz * (r + c.far);
                if (terrain_height(hx, hz) < water_level_at(hx, hz) + 0.5f ||
                    terrain_height(ex, ez) < water_level_at(ex, ez) + 0.5f)
                    continue;
                // Room to stand and to be seen: no other collider within 1.5 m of either spot.
                if (collider_overlap_column(hx, hz, 1.5f) || collider_overlap_column(ex, ez, 1.5f)) continue;
                hiker_place(hx, hz, std::atan2(-(ex - hx), -(ez - hz)));
                Animal* elk = animal_spawn(1, ex, ez, 0);
                elk->scale = 1.0f;
                // The lines to the elk and to the point over it cross the collider's centre under its top.
                const float eye = hiker_state.y + 1.55f, over = elk->y + 0.8f + 0.55f;
                if (eye + (over - eye) * (r + c.near) / (2.0f * r + c.near + c.far) > top - 0.1f) {
                    elk->alive = 0;
                    if (elk->actor) elk->actor->visible = 0;
                    continue;
                }
                const float dy = elk->y + 0.8f - eye;
                hiker_state.cam_yaw = std::atan2(-(ex - hx), -(ez - hz));
                hiker_state.cam_pitch = std::atan2(dy, std::hypot(ex - hx, ez - hz));
                collider_hides_to(i, -COLLIDER_COLUMN);
                const bool open = shoot_elk(elk, ex, ez);
                collider_hides_to(i, top);
                // The ground or a tree hides it anyway: another bearing.
                if (open) {
                    EXPECT_FALSE(shoot_elk(elk, ex, ez)) << c.what << " at " << t.x[i] << "," << t.z[i] << " radius " << r
                                              << ", bearing " << b * 22.5f;
                    ++shown;
                }
                elk->alive = 0;
                if (elk->actor) elk->actor->visible = 0;
            }
        }
        EXPECT_EQ(shown, 2) << "two views across a " << c.what;
        printf("photohidden: %s views %d\n", c.what, shown);
    }
}

}  // namespace
