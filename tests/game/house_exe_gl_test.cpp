// The game at 1920 x 1080: the house screen of the "home" scenario (three trophies, two wall
// pictures) and then of the "yard" scenario, in one start of the whole game in this process, and the
// built game showing the yard itself at 22:00 with its fire ring, torch post and porch light burning,
// seen from in front of the door. Kept as build/house_home.png, house_yard.png and yard_night.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/items/png_write.h"
#include "game/quests/house.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/home.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/userdir.h"
#include "support/game_frames.h"
#include "support/game_shot.h"
#include "tests/game/tavrin_camp_fixture.h"

namespace {

// The night scene settles within a few frames: by the eighth its exposure is that of the twentieth.
const std::string kFrames = " R3D_SHOT=8 R3D_BENCH=9";

// The check counts the flames' own bright pixels: the lowest settings, the scene at half scale in the
// 1080-line window, draw them as well.
tvtest::Shot run_shot(const tvtest::TmpDir& tree, const std::string& env, const char* keep) {
    tvtest::write_lowest_settings(tree / "home");
    const tvtest::CmdRun r = tvtest::run_game_in(tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_WINTEST=3 " + env + kFrames,
                                                 "--play", tvtest::ShotScene::as_is);
    EXPECT_EQ(r.rc, 0) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    if (s.w > 0) png_write(std::string(TV_BINARY_DIR) + "/" + keep, s.rgb.data(), s.w, s.h, keep);
    return s;
}

bool near_colour(const uint8_t* p, int r, int g, int b, int tol) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

// The scenario set up over the running game and its shot after `frames` frames, kept as build/<keep>.
tvtest::Shot scenario_shot(const char* scenario, int frames, const char* keep) {
    setenv("R3D_GAME", scenario, 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    EXPECT_EQ(screen_id, 13) << scenario << " opens the house screen";
    const tvtest::Shot s = tvtest::game_shot_after(frames, "house_shot.ppm");
    if (s.w > 0) png_write(std::string(TV_BINARY_DIR) + "/" + keep, s.rgb.data(), s.w, s.h, keep);
    return s;
}

TEST(HouseExeGl, TheHomeAndTheYardTabs) {
    tvtest::GameTree tree{"house-tabs"};
    const std::string& home = tree.dir.path;
    tvtest::GameEnv env{home, nullptr};
    tvtest::EnvGuard win{"R3D_WINTEST", "3"};
    tvtest::write_interface_shot_settings(home);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0) << "the game opens on the title";

    // The home tab first, with the frames a fresh start draws before its shot (R3D_SHOT 20): the yard
    // scenario turns the screen to its own tab. The scene behind has settled by then, and the yard's
    // panel has faded in after six frames (four of at most 0.05 s).
    const tvtest::Shot h = scenario_shot("home", 21, "house_home.png");
    ASSERT_EQ(h.w, 1920);
    ASSERT_EQ(h.h, 1080);
    // The wall's first frame (slot 0 at x 376) holds a picture, the second frame stays an empty box.
    const int wall_y = 224 + 40 + 10 + 110 + 40;
    int varied = 0;
    for (int x = 380; x < 590; x += 7) {
        const uint8_t* a = h.at(x, wall_y + 30);
        const uint8_t* b = h.at(x + 3, wall_y + 90);
        varied += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
    }
    EXPECT_GT(varied, 3) << "a picture in the first frame";
    const uint8_t* box = h.at(376 + 236 + 110, wall_y + 30);
    const uint8_t* box2 = h.at(376 + 236 + 60, wall_y + 90);
    EXPECT_TRUE(near_colour(box, box2[0], box2[1], box2[2], 12)) << "the second frame is an even box";

    // The yard as a fresh start finds the home: no trophies or wall pictures from the home scenario.
    home_reset();
    const tvtest::Shot y = scenario_shot("yard", 6, "house_yard.png");
    ASSERT_EQ(y.w, 1920);
    EXPECT_EQ(house_tab, 1) << "the yard tab";
    // The purse's gold line at the top of the tab.
    bool gold = false;
    for (int x = 376; x < 600 && !gold; ++x)
        for (int dy = 4; dy < 22 && !gold; ++dy) gold = y.at(x, 224 + dy)[0] > 200 && y.at(x, 224 + dy)[2] < 160;
    EXPECT_TRUE(gold);
}

TEST(HouseExeGl, TheYardBurnsAtTenAtNight) {
    // Where the house and its yard stand on the generated valley.
    ASSERT_TRUE(tavrintest::camp_enter());
    const HousePos house = house_pos;
    const YardSpots spots = yard_spots;
    yard_forget();
    tavrintest::camp_leave();
    ASSERT_GE(spots.count, 3);

    // A home with the porch light, a chair, a torch post and the fire ring in the yard.
    tvtest::TmpDir tree("yard-night");
    {
        const char* before = getenv("APPDATA");
        const std::string keep = before ? before : "";
        setenv("APPDATA", (tree / "home").c_str(), 1);
        home_reset();
        home_state.ledger_signed = 1;
        home_state.upgrades = 1;
        home_state.owned[0] = home_state.owned[3] = home_state.owned[4] = 1;
        home_state.yard_item[0] = 0;
        home_state.yard_item[1] = 4;
        home_state.yard_item[2] = 3;
        std::filesystem::create_directories(tree / "home");
        EXPECT_TRUE(home_save());
        home_reset();
        if (before) setenv("APPDATA", keep.c_str(), 1);
        else unsetenv("APPDATA");
    }
    // The camera 15 m out from the door, a little to the side, looking back at the ring.
    const float fx = -std::sin(house.heading), fz = -std::cos(house.heading);
    const float cx = house.x + 15.0f * fx + 4.0f * fz, cz = house.z + 15.0f * fz - 4.0f * fx;
    const float tx = spots.x[2], tz = spots.z[2];
    const int yaw = (int)std::lround(std::atan2(-(tx - cx), -(tz - cz)) * 180.0f / 3.14159265f);
    const std::string cam = " R3D_FLY=1 R3D_CAM_X=" + std::to_string((int)std::lround(cx)) +
                            " R3D_CAM_Z=" + std::to_string((int)std::lround(cz)) + " R3D_CAM_H=3 R3D_CAM_YAW=" +
                            std::to_string(yaw) + " R3D_CAM_PITCH=-12";
    const tvtest::Shot s = run_shot(tree, "R3D_GAME=play R3D_AT=town R3D_HOUR=22" + cam, "yard_night.png");
    ASSERT_EQ(s.w, 1920);
    // Flames: bright warm pixels near the middle of the view.
    int warm = 0;
    for (int y = s.h / 4; y < s.h * 9 / 10; ++y)
        for (int x = s.w / 6; x < s.w * 5 / 6; ++x) {
            const uint8_t* p = s.at(x, y);
            warm += p[0] > 200 && p[1] > 90 && p[0] > p[2] + 90;
        }
    EXPECT_GT(warm, 60) << "no flame in the yard";
}

}  // namespace
