#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/camera.h"
#include "runtime/app.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

void dev_reset() {
    dev_switch_state = -1;
    r3d_dev_state = -1;
}

TEST(DevCam, ZeroPadAndSignedSwitches) {
    const std::pair<int, const char*> pads[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1234, "1234"}};
    for (auto& p : pads) EXPECT_EQ(zero_pad3(p.first), p.second);
    EnvGuard dev("R3D_DEV", "1"), x("R3D_CAM_X", "-512.9"), z("R3D_CAM_Z", "junk");
    dev_reset();
    EXPECT_EQ(dev_switch_int("R3D_CAM_X", 5), -512);
    EXPECT_EQ(dev_switch_int("R3D_CAM_Z", 5), 0);
    EXPECT_EQ(dev_switch_int("R3D_CAM_UNSET", 5), 5);
    dev_reset();
}

TEST(DevCam, OrbitRendersSettlePlusOneFramesPerBearingThenQuits) {
    EnvGuard dev("R3D_DEV", "1"), orbit("R3D_ORBIT", "2");
    dev_reset();
    dev_cam_read_switches();
    int32_t drawn = frames_drawn;
    quit_flag = 0;
    frames_drawn = 0;
    testing::internal::CaptureStdout();
    int frames = 0;
    while (!quit_flag && frames < 100) {
        orbit_step(0.0f, 0.0f, -213.0f);
        frames_drawn++;
        frames++;
        dev_cam_captures();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(frames, 8);
    // Flat ground never meets the sea: the fallback coast distance.
    EXPECT_NE(out.find("orbit 0 bearing 0 coast 3650\n"), std::string::npos) << out;
    EXPECT_NE(out.find("orbit 1 bearing 180 coast 3650\n"), std::string::npos) << out;
    EXPECT_NE(out.find("orbit: 2 frames written to build/demo\n"), std::string::npos) << out;
    // Bearing 1 looks back at the centre from the west of it, above the sea.
    EXPECT_LT(camera_state.position.x, -3000.0f);
    EXPECT_FLOAT_EQ(camera_state.position.y, -213.0f + 1500.0f);
    quit_flag = 0;
    frames_drawn = drawn;
    dev_cam.orbit_n = 0;
    dev_reset();
}

TEST(DevCam, BenchmarkEndsAtItsFrame) {
    EnvGuard dev("R3D_DEV", "1"), bench("R3D_BENCH", "3");
    dev_reset();
    int32_t drawn = frames_drawn;
    quit_flag = 0;
    testing::internal::CaptureStdout();
    for (frames_drawn = 1; frames_drawn <= 5 && !quit_flag; ++frames_drawn) dev_cam_bench_end();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "bench: 3 frames\n");
    EXPECT_EQ(quit_flag, 1);
    quit_flag = 0;
    frames_drawn = drawn;
    dev_cam.bench_frames = 0;
    dev_reset();
}

}  // namespace
