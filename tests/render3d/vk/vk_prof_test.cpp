// The profiler's pass times read from the Vulkan backend's timestamp pairs, on the fake device.
#include <gtest/gtest.h>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"
#include "vk_fake.h"

using tvtest::EnvGuard;

namespace {

struct VkProf : ::testing::Test {
    int backend = 0;
    void SetUp() override {
        backend = gpu_backend;
        r3d_dev_state = -1;
        vkfake::State& s = vkfake::install();
        s.devices[0].host_query_reset = true;
        gvk_want_surface = 0;
        testing::internal::CaptureStdout();
        gvk_device_init();
        testing::internal::GetCapturedStdout();
        gpu_backend = 2;
        prof_reset();
        drawstats_reset();
        EnvGuard dev("R3D_DEV", "1"), p("R3D_PROF", "1");
        r3d_dev_state = -1;
        prof_init();
    }
    void TearDown() override {
        if (gvk_frame.cmd) gvk_flush();
        prof_reset();
        drawstats_reset();
        gpu_backend = backend;
        r3d_dev_state = -1;
    }
    // Four renderer frames of one pass; the fourth collect reads the second frame's pair.
    static void four_frames(const char* pass) {
        for (int f = 0; f < 4; ++f) {
            prof_pass_begin(pass);
            prof_pass_end();
            if (f == 3) gvk_flush();
            prof_collect();
        }
    }
};

TEST_F(VkProf, PassTimesAreTheStampDifferenceAndNeverWrapNegative) {
    ASSERT_TRUE(prof_state.on);
    ASSERT_NE(gvk_query_pool, nullptr);
    const struct {
        uint64_t start, end;
        float period;
        bool read;
        int64_t ns;
    } cases[] = {
        {5000, 6000, 1.5f, true, 1500},
        {1000, 1000, 1.0f, true, 0},
        {6000, 5000, 1.0f, false, 0},  // an end before its start is no result
        // 2.5 s at 1 ns a tick: held at 2^31 - 1 ticks, still a positive time.
        {100, 100 + 2500000000ull, 1.0f, true, 2147483648ll},
        // 3 s at 83.333 ns a tick: past the 32-bit range of nanoseconds.
        {0, 36000000, 83.333f, true, (int64_t)(36000000.0f * 83.333f)},
    };
    for (const auto& c : cases) {
        prof_reset();
        EnvGuard dev("R3D_DEV", "1"), p("R3D_PROF", "1");
        r3d_dev_state = -1;
        prof_init();
        vkfake::State& s = vkfake::st();
        s.query_values[0] = c.start;
        s.query_values[1] = c.end;
        gvk_ts_period = c.period;
        four_frames("terrain");
        ASSERT_EQ(prof_state.pass_samples.size(), 1u);
        EXPECT_EQ(prof_state.pass_samples[0], c.read ? 1 : 0) << c.start << " " << c.end;
        EXPECT_EQ(prof_state.pass_ns[0], c.ns) << c.start << " " << c.end;
        EXPECT_GE(prof_state.pass_ns[0], 0);
    }
}

TEST_F(VkProf, APassInsideAnotherWritesNoStampsAndTheOuterRunsToTheInnerEnd) {
    ASSERT_TRUE(prof_state.on);
    vkfake::State& s = vkfake::st();
    s.query_values[0] = 2000;
    s.query_values[1] = 9000;
    gvk_ts_period = 1.0f;
    const int before = s.timestamps;
    prof_pass_begin("terrain sun");
    EXPECT_EQ(gvk_running_timer, 0);  // pass 0, ring slot 0
    prof_pass_begin("terrain");       // inside: no timer of its own
    EXPECT_EQ(s.timestamps - before, 1);
    prof_pass_end();  // the inner end closes the outer timer
    EXPECT_EQ(s.timestamps - before, 2);
    EXPECT_EQ(gvk_running_timer, -1);
    prof_pass_end();  // nothing left open
    EXPECT_EQ(s.timestamps - before, 2);
    ASSERT_EQ(prof_state.pass_names.size(), 1u);  // the inner name is not even learned
    for (int f = 1; f < 4; ++f) {
        prof_pass_begin("terrain sun");
        prof_pass_begin("terrain");
        prof_pass_end();
        prof_pass_end();
        prof_collect();
    }
    gvk_flush();
    prof_collect();
    // Only the outer pass has a time, and it is the stamps' difference.
    EXPECT_EQ(prof_state.pass_samples, (std::vector<int64_t>{1}));
    EXPECT_EQ(prof_state.pass_ns, (std::vector<int64_t>{7000}));
}

}  // namespace
