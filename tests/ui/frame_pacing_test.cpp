// Frame pacing on a fake clock: the dynamic-resolution controller against loads that do and do not
// follow the render scale, the frame cap's deadlines, and the overlay's numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/frame_pacing.h"
#include "ui/settings.h"

namespace {

struct Pacing : testing::Test {
    void SetUp() override {
        dynres = DynRes{};
        frame_cap_deadline = 0;
        pacing_fake_us = 1000000;
        settings_rscale = 1.0f;
        settings_fps_target = 2;
        settings_fps_cap = 0;
    }
    void TearDown() override { pacing_fake_us = 0; }
    // Runs n frames whose time is base_us x factor^power (power 2: the cost follows the pixels).
    static void frames(int n, float base_us, float power, float* lowest = nullptr) {
        for (int i = 0; i < n; ++i) {
            float f = dynres.factor == 0.0f ? 1.0f : dynres.factor;
            pacing_fake_us += (uint64_t)(base_us * std::pow(f, power));
            dynres_step();
            if (lowest && dynres.factor < *lowest) *lowest = dynres.factor;
        }
    }
};

TEST_F(Pacing, DynamicResolutionSteps) {
    // 20 ms a frame against a 60 fps target: the first step down comes on the 45th slow frame.
    dynres_step();
    frames(44, 20000, 2);
    EXPECT_FLOAT_EQ(dynres.factor, 1.0f);
    frames(1, 20000, 2);
    EXPECT_NEAR(dynres.factor, 0.95f, 1e-4f);
    // Then at most every 24 frames, until the frame time is under 1.06 x the target period.
    frames(24, 20000, 2);
    EXPECT_NEAR(dynres.factor, 0.95f, 1e-4f);
    frames(400, 20000, 2);
    EXPECT_NEAR(dynres.factor, 0.90f, 1e-4f);
    EXPECT_LT(dynres.avg, 1.0f / 60 * 1.06f);

    struct Case {
        float rscale, base_us, floor;
    } cases[] = {{1.0f, 60000, 0.66f}, {0.6f, 60000, 0.5f / 0.6f}, {0.9f, 80000, 0.66f}};
    for (const Case& c : cases) {
        SetUp();
        settings_rscale = c.rscale;
        float lowest = 1.0f;
        dynres_step();
        frames(3000, c.base_us, 2, &lowest);
        EXPECT_NEAR(dynres.factor, c.floor, 1e-4f) << c.rscale;
        EXPECT_GE(lowest, c.floor - 1e-4f) << c.rscale;
        EXPECT_GE(scene_scale(), 0.5f - 1e-4f);
    }
}

TEST_F(Pacing, UselessStepIsTakenBackAndRemembered) {
    // A load that does not follow the scale: the step down is undone after the cooldown.
    dynres_step();
    frames(46, 20000, 0);
    EXPECT_NEAR(dynres.factor, 0.95f, 1e-4f);
    frames(25, 20000, 0);
    EXPECT_FLOAT_EQ(dynres.factor, 1.0f);
    EXPECT_NEAR(dynres.useless, 0.95f, 1e-4f);
    // It may go back down to the remembered factor, never below it.
    float lowest = 1.0f;
    frames(2000, 20000, 0, &lowest);
    EXPECT_GE(lowest, 0.95f - 1e-4f);
    // Once the load grows by a quarter the factor is forgotten and the controller goes lower.
    frames(2000, 30000, 2, &lowest);
    EXPECT_LT(lowest, 0.9f);
}

TEST_F(Pacing, FastFramesRaiseTheScaleAndHitchesAndOffAreIgnored) {
    dynres.factor = 0.8f;
    dynres_step();
    frames(179, 10000, 0);
    EXPECT_NEAR(dynres.factor, 0.8f, 1e-4f);
    frames(1, 10000, 0);
    EXPECT_NEAR(dynres.factor, 0.85f, 1e-4f);
    // A 0.3 s hitch neither counts nor moves the average.
    float avg = dynres.avg;
    frames(1, 300000, 0);
    EXPECT_FLOAT_EQ(dynres.avg, avg);
    settings_fps_target = 0;
    frames(1, 10000, 0);
    EXPECT_FLOAT_EQ(dynres.factor, 1.0f);
}

TEST_F(Pacing, FrameCapDeadlines) {
    settings_fps_cap = 2;
    EXPECT_EQ(fps_cap_value(2), 60);
    EXPECT_EQ(fps_cap_value(0), 0);
    EXPECT_EQ(fps_cap_value(7), 0);
    frame_cap_wait();
    uint64_t d0 = frame_cap_deadline;
    EXPECT_EQ(d0, pacing_fake_us);
    // A 5 ms frame: the deadline moves by exactly one period each frame.
    for (int i = 1; i <= 5; ++i) {
        pacing_fake_us = frame_cap_deadline + 5000;
        float wait = frame_cap_wait();
        EXPECT_EQ(frame_cap_deadline, d0 + (uint64_t)i * 16666);
        EXPECT_NEAR(wait, 0.016666f - 0.005f, 2e-6f);
    }
    // After a 100 ms stall the deadline jumps to the present.
    pacing_fake_us = frame_cap_deadline + 100000;
    frame_cap_wait();
    EXPECT_EQ(frame_cap_deadline, pacing_fake_us);
    settings_fps_cap = 0;
    frame_cap_wait();
    EXPECT_EQ(frame_cap_deadline, 0u);
}

TEST(FpsOverlay, Text) {
    // 16.66 ms a frame: (16660 + 50) / 100 = 167 tenths.
    EXPECT_EQ(fps_overlay_text(60, (16660 + 50) / 100, 1600, 900), "60 fps  16.7 ms  1600x900");
    EXPECT_EQ(fps_overlay_text(58, 172, 960, 540), "58 fps  17.2 ms  960x540");
    EXPECT_EQ(dynres_target_fps(1), 30);
    EXPECT_EQ(dynres_target_fps(5), 120);
}

}  // namespace
