// The built game started straight into play with a one-second autosave, at a small size and the
// lowest preset: within the run trip.json appears with the new trip's day, money, pack and needs, and
// the aim's developer lines are printed every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/json.h"
#include "support/game_shot.h"

namespace {

TEST(PlayAutosaveExeGl, NewTripIsSavedWithinASecond) {
    namespace fs = std::filesystem;
    tvtest::TmpDir tree("playautosave");
    const std::string home = tree / "home";
    tvtest::write_lowest_settings(home);
    // Frames are at most 0.05 s of game time each: 20 of them pass the second here, 130 on a renderer
    // of up to 130 frames a second, and the run ends at the first autosave.
    const tvtest::CmdRun r = tvtest::run_game_in(tree,
                                                 "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=480x270 R3D_BENCH=130 R3D_GAME=play "
                                                 "R3D_AUTOSAVE=1 R3D_AUTOSAVE_QUIT=1 R3D_AIMDBG=1",
                                                 "--play", tvtest::ShotScene::as_is);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("\naim: "), std::string::npos) << "R3D_AIMDBG prints the aim every frame";

    std::ifstream f(fs::path(home) / "Tavrin Vero" / "trip.json");
    ASSERT_TRUE(f.good()) << "the autosave wrote trip.json\n" << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const Val trip = json_parse(text);
    ASSERT_EQ(json_tag(trip), JSON_OBJ) << text;
    EXPECT_EQ(json_get_int(trip, "day", 0), 1);
    EXPECT_EQ(json_get_int(trip, "money", 0), 40);
    EXPECT_EQ(json_get_int(trip, "version", 0), 6);
    EXPECT_TRUE(json_object_has(trip, "inv")) << "the starting pack";
    for (const char* need : {"warmth", "energy", "food", "water"})
        EXPECT_GT(json_get_int(trip, need, 0), 50000) << need << " starts high (thousandths)";
}

}  // namespace
