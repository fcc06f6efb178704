// The built game at its camp: flowers stand in the grass around the cleared fire ring.
#include <gtest/gtest.h>

#include <string>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"
#include "support/game_shot.h"

// Works out the camp's place in this process, then passes it through environment variables to a
// separate run of the game, whose camera stands there. The picture that run leaves in its own
// folder is judged by counting pixels by colour.
TEST(CoverExeGl, FlowersStandInTheGrassAroundTheCamp) {
    maps_register();
    MapDef* map = map_list[0];
    map_current = map;
    mapdef_apply_render(map);
    world_terrain_ensure();
    camp_layout_choose(map->start_x, map->start_z, map->start_yaw);
    ASSERT_TRUE(camp_ring.has_camp);

    tvtest::TmpDir tree("tvcover");
    // The casts drop the fraction, so the camera stands less than a metre from the ring's centre
    // along each axis.
    const tvtest::CmdRun run = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_FLY=1 R3D_CAM_X=" + std::to_string((int)camp_ring.x) +
                                                             " R3D_CAM_Z=" + std::to_string((int)camp_ring.z) +
                                                             " R3D_CAM_YAW=0 R3D_CAM_PITCH=-14 R3D_SHOT=12 R3D_BENCH=13");
    ASSERT_EQ(run.rc, 0) << run.out;
    const tvtest::Shot im = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(im.w, 0);
    int green = 0, flower = 0, lower = 0;
    for (int y = im.h / 4; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            const uint8_t* p = im.at(x, y);
            const int r = p[0], g = p[1], b = p[2];
            if (y >= im.h / 2) {
                lower++;
                if (g > r && g > b) green++;
            }
            // Red must lead green by more than 60 and blue by more than 20: (150, 80, 120) counts,
            // (150, 95, 60) does not.
            if (r > g + 60 && r > b + 20) flower++;
        }
    EXPECT_GT(green, lower / 2) << "grass covers the ground";
    EXPECT_GT(flower, 30) << "red flowers stand among the grass";
}
