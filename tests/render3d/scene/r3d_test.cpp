/*
 * Checks the parts of the renderer that need no window or GL context: developer switches, the
 * guards on init steps and frames, the resize cycle, level counts, the sample clamp and the
 * player's picture settings. The switch tests set the environment through EnvGuard and then call
 * read_switches, which forgets the cached gate before reading. Results land in globals, so a test
 * either writes its starting value first or counts on the one a fresh process has.
 */
#include <gtest/gtest.h>

#include "render3d/gpu/gpu.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

// The switches are read with the developer gate decided afresh.
void read_switches() {
    r3d_dev_state = -1;
    dev_switch_state = -1;
    r3d_switches_read();
}

TEST(R3dSwitches, AnisoTable) {
    // The value is rounded down to a power of two and held within 1 to 16: "7" gives 4, "100"
    // gives 16, and text without a number gives 1.
    struct Case {
        const char* value;
        int level;
    } cases[] = {{"0", 1}, {"1", 1}, {"2", 2}, {"3", 2}, {"4", 4}, {"7", 4}, {"8", 8}, {"15", 8}, {"16", 16},
                 {"100", 16}, {"x", 1}};
    EnvGuard dev("R3D_DEV", "1");
    for (const Case& c : cases) {
        EnvGuard aniso("R3D_ANISO", c.value);
        // Levels are stored shifted left by 16, so level 4 is 262144. Starting from 16 makes a
        // switch that was not applied show up in the lower cases.
        tex_aniso_level = 16 << 16;
        read_switches();
        EXPECT_EQ(tex_aniso_level, c.level << 16) << "R3D_ANISO=" << c.value;
    }
    EnvGuard unset("R3D_ANISO", nullptr);
    tex_aniso_level = 16 << 16;
    read_switches();
    EXPECT_EQ(tex_aniso_level, 16 << 16);
}

TEST(R3dSwitches, PresenceCountsOnlyInDeveloperMode) {
    EnvGuard shadow("R3D_NOSHADOW", "0");
    EnvGuard refl("R3D_NOREFL", "1");
    {
        EnvGuard dev("R3D_DEV", nullptr);
        read_switches();
        EXPECT_EQ(r3d_no_shadow, 0);
        EXPECT_EQ(r3d_no_refl, 0);
    }
    {
        // Unlike the switches it gates, R3D_DEV is judged by its value: "0" leaves developer mode
        // off.
        EnvGuard dev("R3D_DEV", "0");
        read_switches();
        EXPECT_EQ(r3d_no_shadow, 0);
    }
    {
        EnvGuard dev("R3D_DEV", "1");
        read_switches();
        EXPECT_EQ(r3d_no_shadow, 1);  // "0" turns the pass off: only presence counts
        EXPECT_EQ(r3d_no_refl, 1);
    }
    {
        // Leaving developer mode clears the flags again.
        EnvGuard dev("R3D_DEV", nullptr);
        read_switches();
        EXPECT_EQ(r3d_no_shadow, 0);
        EXPECT_EQ(r3d_no_refl, 0);
    }
}

TEST(R3dSwitches, NoGiAndMsaa) {
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard nogi("R3D_NOGI", "");
    // The leading digits count and the rest is ignored, so "8x" asks for 8.
    EnvGuard msaa("R3D_MSAA", "8x");
    read_switches();
    EXPECT_EQ(post_gi_strength, 0.0f);
    EXPECT_EQ(post_ao_strength, 0.0f);
    EXPECT_TRUE(post_ssao_off);
    EXPECT_EQ(post_samples, 8);  // stored as given; msaa_set is the clamping path
}

TEST(R3dSteps, OutOfRangeStepsDoNothing) {
    EXPECT_EQ(r3d_init_step_count(), 8);
    // A step outside 0 to 7 reports success, because 0 means a failed step and makes the start-up
    // quit.
    EXPECT_EQ(r3d_init_step(8), 1);
    EXPECT_EQ(r3d_init_step(-1), 1);
    EXPECT_EQ(r3d_ready, 0);
}

TEST(R3dFrame, NothingBeforeReady) {
    r3d_ready = 0;
    r3d_frame(1.0f);
    EXPECT_EQ(r3d_frame_number, 0);
    EXPECT_EQ(scene_time, 0.0f);
}

TEST(R3dFrame, ResizeCycleSizes) {
    struct Case {
        // The size changes every four frames through four sizes, so frame 116 is back at the size
        // of frame 100.
        int frame, w, h;
    } cases[] = {{100, 1440, 810}, {104, 2560, 1440}, {108, 1281, 721}, {112, 1920, 1080}, {116, 1440, 810}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        r3d_resize_cycle_size(c.frame, &w, &h);
        EXPECT_EQ(w, c.w) << c.frame;
        EXPECT_EQ(h, c.h) << c.frame;
    }
}

TEST(Post, Levels) {
    // The count is the whole part of log2 of the longer side, plus one: 1920 lies between 1024 and
    // 2048, which gives 10 + 1.
    EXPECT_EQ(post_levels_for(1920, 1080), 11);
    EXPECT_EQ(post_levels_for(1, 1), 1);
    EXPECT_EQ(post_levels_for(2, 1), 2);
    EXPECT_EQ(post_levels_for(1024, 4096), 13);
    EXPECT_EQ(post_levels_for(1281, 721), 11);
}

TEST(Post, MsaaSetClamps) {
    // Backend 1 caps the request at 4 and ignores device_max; backend 2 also caps it at
    // device_max, so 4 with a maximum of 2 gives 2. Neither goes below 1.
    struct Case {
        int backend, device_max, ask, samples;
    } cases[] = {
        {1, 0, 8, 4}, {1, 0, 4, 4}, {1, 0, 2, 2}, {1, 0, 1, 1}, {1, 0, 0, 1}, {1, 0, -3, 1},
        {2, 1, 4, 1}, {2, 1, 2, 1}, {2, 4, 8, 4}, {2, 2, 4, 2}, {2, 0, 4, 1},
    };
    for (const Case& c : cases) {
        gpu_backend = c.backend;
        gvk_max_samples = c.device_max;
        // No case expects 3, so a call that stored nothing would fail.
        post_samples = 3;
        msaa_set(c.ask);
        EXPECT_EQ(post_samples, c.samples) << "backend " << c.backend << " max " << c.device_max << " ask " << c.ask;
    }
    gpu_backend = 0;
}

TEST(Post, PlayerSettingsApply) {
    EXPECT_EQ(post_player.set, 0);
    post_player_apply();  // nothing before the settings have spoken
    EXPECT_FLOAT_EQ(post_bloom_strength, 3932 / 65536.0f);
    // Setting the values applies them at once, without a further post_player_apply.
    post_player_set(0.0f, 0.0f, 0.5f, 0.25f, 0.0f);
    EXPECT_EQ(post_bloom_strength, 0.0f);
    EXPECT_EQ(post_grain, 0.0f);
    EXPECT_EQ(post_sharpen, 0.5f);
    EXPECT_EQ(post_key, 0.25f);
    EXPECT_EQ(post_ao_strength, 0.0f);
}

}  // namespace
