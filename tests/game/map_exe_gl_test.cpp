// The built game started on the map screen at 1920 x 1080: with six sample pins ("map") and zoomed in
// on the camp after a short walk ("mapzoom"); the frames are kept as build/map_pins.ppm and
// build/map_zoom.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_shot.h"

namespace {

// The game in a scratch tree as run_game_in starts it, its window at 1920 x 1080 by the settings.
tvtest::Shot map_shot(const char* env, const char* keep) {
    namespace fs = std::filesystem;
    tvtest::TmpDir tree("mapshot");
    std::error_code ec;
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, tree / d, ec);
    fs::create_directories(tree / "build", ec);
    const std::string home = tree / "home";
    fs::create_directories(fs::path(home) / "Tavrin Vero", ec);
    std::ofstream(fs::path(home) / "Tavrin Vero" / "settings.json")
        << "{\"preset\":4,\"rscale\":1000,\"fps_target\":0,\"win\":3}\n";
    const std::string cmd = "cd '" + tree.path + "' && env APPDATA='" + home + "' HOME='" + home +
                            "' SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=1920x1080 R3D_SHOT=4 R3D_BENCH=5 " + env +
                            " '" TV_GAME_SLOT "' '" TV_GAME_EXE "' --play 2>&1";
    const tvtest::CmdRun r = tvtest::run_command(cmd);
    EXPECT_EQ(r.rc, 0) << r.out;
    std::filesystem::copy_file(tree.path + "/build/valley.ppm", std::string(TV_BINARY_DIR) + "/" + keep,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return tvtest::read_ppm(tree.path + "/build/valley.ppm");
}

// Pixels of the rectangle that are water blue, land (green or brown) and near black.
struct Census {
    int water = 0, land = 0, dark = 0, n = 0;
};
Census census(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    Census c;
    for (int y = y0; y < y1; y += 3)
        for (int x = x0; x < x1; x += 3) {
            const uint8_t* p = s.at(x, y);
            ++c.n;
            if (p[0] + p[1] + p[2] < 45) ++c.dark;
            else if (p[2] > p[0] + 12 && p[2] >= p[1]) ++c.water;
            else if (p[1] >= p[2] && p[0] + p[1] + p[2] > 90) ++c.land;
        }
    return c;
}

}  // namespace

TEST(MapExeGl, TheValleyWithSamplePins) {
    const tvtest::Shot s = map_shot("R3D_GAME=map R3D_MAPPINS=6", "map_pins.ppm");
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    // The view square (left of the column) shows water round land, not one flat colour.
    const Census c = census(s, 300, 200, 1100, 950);
    EXPECT_GT(c.water, c.n / 20);
    EXPECT_GT(c.land, c.n / 10);
}

TEST(MapExeGl, ZoomedOnTheCamp) {
    const tvtest::Shot s = map_shot("R3D_GAME=mapzoom", "map_zoom.ppm");
    ASSERT_EQ(s.w, 1920);
    const Census c = census(s, 300, 200, 1100, 950);
    EXPECT_GT(c.land, c.n / 5);
}
