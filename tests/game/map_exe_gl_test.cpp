// The built game started on the map screen at 1920 x 1080, once: with six sample pins ("map"), then
// zoomed in on the camp after a short walk ("mapzoom", without the pins) over the same run; the frames
// are kept as build/map_pins.ppm and build/map_zoom.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

// The game in a scratch tree as run_game_in starts it, at 1920 x 1080 with the interface shots'
// settings; the pins shot at frame 4, the zoomed one four frames after the scene change.
struct MapExeGl : testing::Test {
    static tvtest::Shot pins, zoom;
    static tvtest::CmdRun run;

    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        tvtest::TmpDir tree("mapshot");
        run = tvtest::run_game_in(tree,
                                  "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=1920x1080 R3D_GAME=map R3D_MAPPINS=6 "
                                  "R3D_SHOT=4 R3D_NEXT=mapzoom R3D_NEXT_SHOT=9 R3D_BENCH=10",
                                  "--play", tvtest::ShotScene::interface);
        std::error_code ec;
        for (const auto& [file, keep] : {std::pair{"valley.ppm", "map_pins.ppm"}, std::pair{"valley-next.ppm", "map_zoom.ppm"}})
            fs::copy_file(fs::path(tree.path) / "build" / file, fs::path(TV_BINARY_DIR) / keep, fs::copy_options::overwrite_existing, ec);
        pins = tvtest::read_ppm(tree / "build/valley.ppm");
        zoom = tvtest::read_ppm(tree / "build/valley-next.ppm");
    }
};
tvtest::Shot MapExeGl::pins, MapExeGl::zoom;
tvtest::CmdRun MapExeGl::run;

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

TEST_F(MapExeGl, TheValleyWithSamplePins) {
    EXPECT_EQ(run.rc, 0) << run.out;
    const tvtest::Shot& s = pins;
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    // The view square (left of the column) shows water round land, not one flat colour.
    const Census c = census(s, 300, 200, 1100, 950);
    EXPECT_GT(c.water, c.n / 20);
    EXPECT_GT(c.land, c.n / 10);
}

TEST_F(MapExeGl, ZoomedOnTheCamp) {
    EXPECT_EQ(run.rc, 0) << run.out;
    const tvtest::Shot& s = zoom;
    ASSERT_EQ(s.w, 1920);
    const Census c = census(s, 300, 200, 1100, 950);
    EXPECT_GT(c.land, c.n / 5);
}
