// One start-up of the whole game in this process, then the second map's probes: skipped on the home
// map, on the built second map as the map-swap test calls them, and without the Lakeshore sign.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"
#include "selftest/selftest.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

// The result stays -1 until the check has returned, which tells a missing answer from its 0 and 1.
struct Probe {
    int result = -1;
    std::vector<std::string> lines;
    double seconds = 0.0;
};

Probe probe() {
    Probe p;
    testing::internal::CaptureStdout();
    const double t0 = tvtest::now_s();
    p.result = videz_selfcheck();
    p.seconds = tvtest::now_s() - t0;
    std::istringstream in(testing::internal::GetCapturedStdout());
    // The game may print other things during the check; keeping just the lines with the videz
    // prefix lets the tests count and index them.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("videz: ", 0) == 0) p.lines.push_back(l);
    return p;
}

bool starts(const std::string& l, const char* head) { return l.rfind(head, 0) == 0; }
bool ends(const std::string& l, const std::string& tail) {
    // The size is compared first, because the unsigned subtraction would wrap round for a line
    // shorter than the tail.
    return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
}

// What the probes change and must put back.
struct Kept {
    int screen, bait, rod, held;
    // The values are taken when the object is made, so it has to be built after the test sets them
    // and before the probes run.
    Kept() : screen(screen_id), bait(pack_counts[7]), rod(pack_counts[11]), held(held_item.kind) {}
    void expect_same() const {
        EXPECT_EQ(screen_id, screen);
        EXPECT_EQ(pack_counts[7], bait);
        EXPECT_EQ(pack_counts[11], rod);
        EXPECT_EQ(held_item.kind, held);
    }
};

Thing* lakeshore_sign() {
    // Gives the first active thing of kind 6 with id 0, or null. The list keeps the thing; the
    // caller just borrows the pointer.
    for (Thing* t : thing_list)
        if (t->kind == 6 && t->active && t->id == 0) return t;
    return nullptr;
}

}  // namespace

TEST(VidezProbesGl, TheSecondMapPassesItsProbes) {
    // The folder, the environment and the settings are in place before the game starts, since it
    // starts once for the whole test. The folder is declared first, so it is destroyed after the
    // guards that point to it.
    tvtest::TmpDir home("tvvidezprobe");
    tvtest::GameEnv env{home.path, "480x270"};
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    tvtest::EnvGuard map{"R3D_MAP", nullptr};
    tvtest::write_lowest_settings(home.path);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0);

    // On the home map nothing is touched.
    selftest_fresh_trip("tavrin");
    {
        const Kept kept;
        const float x = hiker_state.x, z = hiker_state.z;
        const Probe p = probe();
        // A skipped check counts as passed: the result is 1 with a single line.
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.lines, std::vector<std::string>{"videz: not the built map - skipped"});
        kept.expect_same();
        EXPECT_EQ(hiker_state.x, x);
        EXPECT_EQ(hiker_state.z, z);
    }

    // As the map-swap test calls them: the world built for the second map.
    ASSERT_EQ(map_switch("videz"), 1);
    ASSERT_EQ(map_current_id, "videz");
    const MapDef* m = map_current;
    // The probes cast a line, yet here the count that Kept reads as the rod is 0 and the held kind
    // is -1. What they need for the cast they must therefore take away again.
    pack_counts[7] = 3;
    pack_counts[11] = 0;
    held_item.kind = -1;
    screen_id = 0;
    {
        const Kept kept;
        const Probe p = probe();
        // The joined lines serve as the failure message. The count is asserted, as the checks
        // below index all eight.
        std::string all;
        for (const std::string& l : p.lines) all += l + "\n";
        ASSERT_EQ(p.lines.size(), 8u) << all;
        // These are the fixed beginnings in printed order. They stop before the measured numbers,
        // which are checked separately or left open.
        const char* heads[8] = {"videz: water line at camp 0 m over the sea, in Trout Vero 79 m; bed ",
                                "videz: shore ",
                                "videz: at Trout Vero drink 1 cast 1 after ",
                                "videz: out from the Lakeshore sign every 10 m (dm over the sea):",
                                "videz: cast into the sound from the Lakeshore sign 1 (spot 1 after ",
                                "videz: signs Lakeshore (",
                                "videz: ",
                                "videz: the camp at ("};
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(starts(p.lines[(size_t)i], heads[i])) << p.lines[(size_t)i];
        EXPECT_NE(p.lines[1].find("-> swimming 1, the line is the lake's 1, "), std::string::npos) << p.lines[1];
        EXPECT_NE(p.lines[2].find(" m, bobber on the lake's surface 1, the fish are Yellowstone cutthroat / Old Soda Butte"),
                  std::string::npos)
            << p.lines[2];
        int s2 = -1;
        EXPECT_EQ(sscanf(p.lines[4].c_str(),
                         "videz: cast into the sound from the Lakeshore sign 1 (spot 1 after %d m, state 1, sea's line 1)",
                         &s2),
                  1)
            << p.lines[4];
        EXPECT_TRUE(ends(p.lines[4], "), signs on dry ground 4/4")) << p.lines[4];
        EXPECT_NE(p.lines[6].find(" of them in the forest; Old Bruin has a home 1"), std::string::npos) << p.lines[6];
        int x = 0, z = 0, r = -1;
        // All three numbers must have been read before r is compared, because its starting value
        // of -1 would pass the limit too. The limit of 800 cm means the camp may rise by 8 m at
        // most.
        ASSERT_EQ(sscanf(p.lines[7].c_str(), "videz: the camp at (%d, %d), rising %d cm, ", &x, &z, &r), 3) << p.lines[7];
        EXPECT_LE(r, 800);
        EXPECT_NE(p.lines[7].find(" cm, 0 samples by the water, 12/12 sites dry"), std::string::npos) << p.lines[7];
        EXPECT_EQ(p.result, 1) << all;
        EXPECT_LT(p.seconds, 5.0);
        kept.expect_same();
        EXPECT_NEAR(hiker_state.x, m->start_x, 0.01f);
        EXPECT_NEAR(hiker_state.z, m->start_z, 0.01f);
        // The map gives its starting yaw in degrees and the hiker's is in radians: 90 would become
        // about 1.571.
        EXPECT_FLOAT_EQ(hiker_state.yaw, (float)m->start_yaw * 3.14159265358979f / 180.0f);
    }

    // Without the Lakeshore sign there is no profile and nothing to cast from.
    Thing* sign = lakeshore_sign();
    ASSERT_NE(sign, nullptr);
    sign->active = 0;
    {
        const Probe p = probe();
        // The sign is switched on again before the checks, so a failed assertion that ends the
        // test does not leave it off.
        sign->active = 1;
        EXPECT_EQ(p.result, 0);
        // The line with depths out from the sign is gone, so seven remain and the later ones move
        // up by one: the cast line from index 4 to 3 and the list of signs from 5 to 4.
        ASSERT_EQ(p.lines.size(), 7u);
        EXPECT_EQ(p.lines[3],
                  "videz: cast into the sound from the Lakeshore sign 0 (spot 0 after 0 m, state -1, sea's line 0), "
                  "signs on dry ground 3/4");
        // With Lakeshore inactive the list of signs begins with Overlook.
        EXPECT_TRUE(starts(p.lines[4], "videz: signs Overlook (")) << p.lines[4];
    }
}
