#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/trip_fixture.h"

namespace {
using ToastLine = TripTest;
}

TEST_F(ToastLine, AFifthLinePushesOutTheOldest) {
    for (const char* t : {"one", "two", "three", "four"}) {
        toast(t);
        toast_tick(1.0f);
    }
    toast("five");
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"two", "three", "four", "five"}));
    EXPECT_EQ(toast_lines.timer[0], 2.0f);  // "two" kept its time
    EXPECT_EQ(toast_lines.timer[3], 5.0f);
    // A line may be queued again from the queue itself.
    toast(toast_lines.text[0].c_str());
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"three", "four", "five", "two"}));
}

TEST_F(ToastLine, LinesExpireOnceBelowZeroInTheOrderTheyCame) {
    toast("first");
    toast("second");
    toast_tick(2.5f);
    toast_tick(2.5f);  // exactly 0 left: still shown
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"first", "second"}));
    toast("third");
    toast_tick(0.25f);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"third"});
    EXPECT_EQ(toast_lines.timer[0], 4.75f);
}

TEST_F(ToastLine, AgesOnlyWhileTheWorldSteps) {
    toast("before the pause");
    world_step(1.0f);
    screen_id = 2;  // solo pause
    for (int i = 0; i < 60; ++i) world_step(1.0f);
    EXPECT_EQ(toast_lines.timer[0], 4.0f);
    screen_id = 1;
    world_step(1.0f);
    EXPECT_EQ(toast_lines.timer[0], 3.0f);
    // A host's frame of several fixed steps ages the lines by each step's 1/60 s.
    party_mode = 1;
    net_role = 1;
    world_step_fixed(3.5f / 60.0f);
    EXPECT_NEAR(toast_lines.timer[0], 3.0f - 3.0f / 60.0f, 1e-5f);
}
