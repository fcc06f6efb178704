/*
 * Checks the developer camera's switches, orbit and benchmark end in-process, calling the
 * functions directly and stepping the frame counter by hand. The tests set environment variables
 * through guards, call dev_reset so that the switches are looked up afresh, then drive the code
 * and compare dev_cam, the camera or captured standard output. They share global state: dev_cam,
 * frames_drawn, quit_flag and the switch caches. Each test that alters the counter or the quit
 * flag therefore puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "platform/clock.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/prof.h"
#include "runtime/app.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

// Sets both cached switch states to -1, so the next lookup consults the environment again. Call it
// after the guards are made; called earlier, a lookup in between could cache the old answer.
void dev_reset() {
    dev_switch_state = -1;
    r3d_dev_state = -1;
}

// Padding is a minimum width, so 1234 keeps its four digits. A switch that is set but not a number
// reads as 0, and only an unset one gives the caller's default; -512.9 loses its fraction towards
// zero.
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

// R3D_NEXT and R3D_NEXT_SHOT as lists: a shot frame no later than the one before it ends the list.
TEST(DevCam, NextScenesAndShotsAsLists) {
    struct Case {
        const char *shot, *scenes, *shots;
        std::vector<std::string> want_scenes;
        std::vector<int> want_shots;
    };
    // The first listed shot is measured against R3D_SHOT, so 8 after 8 leaves no shots. In
    // 17,12,30 the 12 ends the list and 30 is dropped too, though it is later than 17. The scenes
    // are kept whatever happens to the shots.
    const Case cases[] = {
        {"8", "partyhud", "12", {"partyhud"}, {12}},
        {"8", "town,reel", "17,26", {"town", "reel"}, {17, 26}},
        {"5", "herd+trail", "26", {"herd+trail"}, {26}},
        {"8", "a,b,c", "17,12,30", {"a", "b", "c"}, {17}},
        {"8", "a", "8", {"a"}, {}},
        {"8", "", "10,14", {}, {10, 14}},
    };
    for (const Case& c : cases) {
        EnvGuard dev("R3D_DEV", "1"), shot("R3D_SHOT", c.shot), next("R3D_NEXT", *c.scenes ? c.scenes : nullptr),
            next_shot("R3D_NEXT_SHOT", c.shots);
        dev_reset();
        dev_cam_read_switches();
        EXPECT_EQ(dev_cam.next_scenes, c.want_scenes) << c.scenes;
        EXPECT_EQ(dev_cam.next_shots, c.want_shots) << c.shots;
    }
    EXPECT_EQ(dev_cam_next_shot_path(0), "build/valley-next.ppm");
    EXPECT_EQ(dev_cam_next_shot_path(1), "build/valley-next2.ppm");
    EXPECT_EQ(dev_cam_next_shot_path(2), "build/valley-next3.ppm");
    // The loop's guards are gone by now, so this read must empty the lists itself: the last case
    // left 10 and 14 in next_shots.
    dev_reset();
    dev_cam_read_switches();
    EXPECT_TRUE(dev_cam.next_scenes.empty());
    EXPECT_TRUE(dev_cam.next_shots.empty());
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
    // Two bearings at four frames each, three to settle and one to capture, make the 8 frames
    // expected below. The limit of 100 stops the test from hanging if quit_flag is never raised.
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
    // With no orbit height set, the camera stands 1500 above the ground height passed in: -213 +
    // 1500 = 1287.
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
    // Frames 1 and 2 print nothing; frame 3 prints the line and raises quit_flag, which ends the
    // loop before frame 4.
    for (frames_drawn = 1; frames_drawn <= 5 && !quit_flag; ++frames_drawn) dev_cam_bench_end();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "bench: 3 frames\n");
    EXPECT_EQ(quit_flag, 1);
    quit_flag = 0;
    frames_drawn = drawn;
    dev_cam.bench_frames = 0;
    dev_reset();
}

// A run that hosts a party turns the switches off before its first frame: the benchmark's frame read
// at start-up still ends it.
TEST(DevCam, BenchmarkReadAtStartUpEndsAPartyRun) {
    EnvGuard dev("R3D_DEV", "1"), bench("R3D_BENCH", "3"), shot("R3D_SHOT", "2");
    dev_reset();
    const int32_t drawn = frames_drawn;
    const int role = net_role;
    // Has to run before net_role changes, while the switches still answer; from then on the
    // benchmark's frame comes from dev_cam.
    dev_cam_read_switches();
    net_role = 1;
    quit_flag = 0;
    testing::internal::CaptureStdout();
    for (frames_drawn = 1; frames_drawn <= 5 && !quit_flag; ++frames_drawn) dev_cam_bench_end();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "bench: 3 frames\n");
    EXPECT_EQ(quit_flag, 1);
    net_role = role;
    quit_flag = 0;
    frames_drawn = drawn;
    dev_cam.bench_frames = 0;
    dev_cam.shot_frame = -1;
    dev_reset();
}

TEST(DevCam, BenchmarkWalkedLineTruncatesEachFraction) {
    EnvGuard dev("R3D_DEV", "1"), bench("R3D_BENCH", "1"), prof("R3D_PROF", nullptr);
    dev_reset();
    prof_reset();
    int32_t drawn = frames_drawn;
    int hiker = hiker_exists;
    float dist = trip_dist;
    struct Case {
        float dist;
        uint64_t back_us;  // how long ago the benchmark started
        const char* line;
    } cases[] = {
        // 0.25 m is written 0.2; 250 * 10 / 2450 ms = 1 -> 0.1 m/s (room for a slow run in each).
        {0.25f, 2450000, "bench: walked 0.2 m in 2.4 s = 0.1 m/s\n"},
        {123.456f, 10950000, "bench: walked 123.4 m in 10.9 s = 11.2 m/s\n"},
    };
    // The second case traced: 10950 ms is written 10.9, and 123456 * 10 / 10950 = 112, written
    // 11.2. Rounding would have given 11.3.
    for (const Case& c : cases) {
        hiker_exists = 1;
        trip_dist = c.dist;
        quit_flag = 0;
        dev_cam.bench_frames = 0;
        dev_cam.bench_start_us = clock_us() - c.back_us;
        frames_drawn = 1;
        testing::internal::CaptureStdout();
        dev_cam_bench_end();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string(c.line) + "bench: 1 frames\n");
        EXPECT_EQ(quit_flag, 1);
    }
    // Under a millisecond the speed is 0.0.
    dev_cam.bench_start_us = clock_us();
    quit_flag = 0;
    // The hiker, the 123.456 m and frame 1 still stand from the last case. Only the elapsed time
    // differs, and at 0 ms a plain division would have a zero divisor.
    testing::internal::CaptureStdout();
    dev_cam_bench_end();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" s = 0.0 m/s\n"), std::string::npos) << out;
    hiker_exists = hiker;
    trip_dist = dist;
    quit_flag = 0;
    frames_drawn = drawn;
    dev_cam.bench_frames = 0;
    dev_cam.bench_start_us = 0;
    dev_reset();
}

}  // namespace
