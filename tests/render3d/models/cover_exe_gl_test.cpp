// The built game at its camp: flowers stand in the grass around the cleared fire ring.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"
#include "support/tmpdir.h"

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

Image read_ppm(const std::string& path) {
    Image im;
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max = 0;
    f >> magic >> im.w >> im.h >> max;
    f.get();
    if (magic != "P6" || im.w <= 0 || im.h <= 0) return Image{};
    im.rgb.resize((size_t)im.w * im.h * 3);
    f.read((char*)im.rgb.data(), (std::streamsize)im.rgb.size());
    return im;
}

}  // namespace

TEST(CoverExeGl, FlowersStandInTheGrassAroundTheCamp) {
    maps_register();
    MapDef* map = map_list[0];
    map_current = map;
    mapdef_apply_render(map);
    world_terrain_ensure();
    camp_layout_choose(map->start_x, map->start_z, map->start_yaw);
    ASSERT_TRUE(camp_ring.has_camp);

    tvtest::TmpDir home("tvcover");
    std::filesystem::create_directories("build");
    std::filesystem::remove("build/valley.ppm");
    const std::string cmd = "env APPDATA='" + home.path + "' HOME='" + home.path +
                            "' R3D_DEV=1 R3D_FLY=1 R3D_CAM_X=" + std::to_string((int)camp_ring.x) +
                            " R3D_CAM_Z=" + std::to_string((int)camp_ring.z) +
                            " R3D_CAM_YAW=0 R3D_CAM_PITCH=-14 R3D_SHOT=12 R3D_BENCH=13 '" TV_GAME_SLOT "' '" TV_GAME_EXE
                            "' --play > /dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    const Image im = read_ppm("build/valley.ppm");
    ASSERT_GT(im.w, 0);
    int green = 0, flower = 0, lower = 0;
    for (int y = im.h / 4; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            const unsigned char* p = &im.rgb[((size_t)y * im.w + x) * 3];
            const int r = p[0], g = p[1], b = p[2];
            if (y >= im.h / 2) {
                lower++;
                if (g > r && g > b) green++;
            }
            if (r > g + 60 && r > b + 20) flower++;
        }
    EXPECT_GT(green, lower / 2) << "grass covers the ground";
    EXPECT_GT(flower, 30) << "red flowers stand among the grass";
}
