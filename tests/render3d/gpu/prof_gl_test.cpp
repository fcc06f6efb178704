// The profiler's timer ring on a real GL context: which collect reads which frame's timers.
#include <gtest/gtest.h>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

TEST(ProfGl, CollectReadsTheSlotOfTwoFramesBefore) {
    window_open(320, 240, 1, "profiler");
    ASSERT_NE(window_handle(), nullptr);
    ASSERT_EQ(gpu_backend_choose(), 1);
    if (!gl_window.context) {
        gl_window.context = wgl_context_create(window_handle(), 8);
        ASSERT_NE(gl_window.context, nullptr);
    }
    gl_window.open = true;
    while (glGetError() != 0) {
    }
    EnvGuard dev("R3D_DEV", "1"), prof("R3D_PROF", "1");
    r3d_dev_state = -1;
    prof_reset();
    prof_init();
    ASSERT_TRUE(prof_state.on);

    int64_t a_samples[8];
    for (int f = 0; f < 8; ++f) {
        prof_pass_begin("a");
        glClear(GL_COLOR_BUFFER_BIT);
        prof_pass_end();
        if (f == 0) {  // "b" runs in the first frame only, into ring slot 0
            prof_pass_begin("b");
            glClear(GL_COLOR_BUFFER_BIT);
            prof_pass_end();
        }
        glFinish();
        prof_collect();
        a_samples[f] = prof_state.pass_samples[0];
    }
    // The first three collects read nothing; from the fourth on each reads one result.
    EXPECT_EQ(a_samples[2], 0);
    EXPECT_EQ(a_samples[3], 1);
    EXPECT_EQ(a_samples[7], 5);
    EXPECT_GE(prof_state.pass_ns[0], 0);
    // Slot 0 is first read by the seventh collect; the other slots of "b" were never begun.
    ASSERT_EQ(prof_state.pass_names.size(), 2u);
    EXPECT_EQ(prof_state.pass_samples[1], 1);
    EXPECT_EQ(glGetError(), 0u);
    prof_reset();
    r3d_dev_state = -1;
}

}  // namespace
