/*
 * Checks start-up and the frame loop without a renderer: the argument scans, the window size and
 * loading step count taken from environment switches, the scene clock, the developer keys and the
 * frame hook table. The code under test keeps its state in globals, so tests that change it put it
 * back or reset it, and the Hooks fixture does this for the hook table. Where a switch matters,
 * the environment is set first and dev_reset follows, before the tested call. The last test goes
 * through program_main from start-up to exit hooks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "platform/input.h"
#include "render3d/models/streams.h"
#include "render3d/gpu/camera.h"
#include "runtime/app.h"
#include "runtime/args.h"
#include "runtime/devswitch.h"
#include "game/trip/world_step.h"
#include "support/tmpdir.h"
#include "ui/loading.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// Forgets both remembered developer states, so the next query looks at the environment again. It
// has to come after the EnvGuard lines; otherwise a case could still see the R3D_DEV value of the
// case before.
void dev_reset() {
    dev_switch_state = -1;
    r3d_dev_state = -1;
}

TEST(AppArgs, InstallerHookAndSafeMode) {
    // Each argument list goes through both scans, so a row also shows that one switch does not set
    // off the other.
    struct Case {
        std::vector<const char*> argv;
        int hook, safe;
    };
    const Case cases[] = {
        {{"game"}, 0, 0},
        {{"game", "--veloapp-install"}, 1, 0},
        {{"game", "--veloapp-"}, 1, 0},  // exactly ten characters
        {{"game", "--veloapp"}, 0, 0},   // nine
        {{"game", "--play", "--veloapp-obsolete"}, 1, 0},
        {{"--veloapp-install"}, 0, 0},  // the program path does not count
        {{"game", "--VELOAPP-install"}, 0, 0},
        {{"game", "--safe-mode"}, 0, 1},
        {{"game", "--safe-mode=1"}, 0, 0},
        {{"game", "--safe-modes"}, 0, 0},
        {{"game", "-safe-mode"}, 0, 0},
        {{"--safe-mode"}, 0, 0},
        {{"game", "--play", "--safe-mode"}, 0, 1},
    };
    for (const Case& c : cases) {
        int n = (int)c.argv.size();
        std::string what = c.argv.back();
        EXPECT_EQ(app_installer_hook(n, c.argv.data()), c.hook) << what;
        EXPECT_EQ(app_safe_mode_arg(n, c.argv.data()), c.safe) << what;
    }
}

TEST(AppStartup, WindowSizeFromR3dResOnlyInDeveloperMode) {
    struct Case {
        const char* dev;
        const char* res;
        int w, h;
    };
    // A size missing either number falls back as a whole: "1280x" gives 960 by 540, not 1280 by
    // 540. Text after the second number is ignored.
    const Case cases[] = {
        {nullptr, "1280x720", 960, 540}, {"0", "1280x720", 960, 540},  {"1", "1280x720", 1280, 720},
        {"1", "1920x1080x3", 1920, 1080}, {"1", "1280", 960, 540},      {"1", "x720", 960, 540},
        {"1", "1280x", 960, 540},         {"1", "junk", 960, 540},      {"1", nullptr, 960, 540},
    };
    for (const Case& c : cases) {
        EnvGuard dev("R3D_DEV", c.dev), res("R3D_RES", c.res);
        dev_reset();
        int w = 0, h = 0;
        app_window_size(&w, &h);
        EXPECT_EQ(w, c.w) << (c.res ? c.res : "(unset)");
        EXPECT_EQ(h, c.h) << (c.res ? c.res : "(unset)");
    }
    // The last case ran with developer mode on, and that state would outlive its guards.
    dev_reset();
}

TEST(AppStartup, LoadingStepCounts) {
    struct Case {
        const char* dev;
        const char* path;  // a camera-path switch
        int gl, vk;
    };
    // A camera path drops three steps, 14 to 11 or 15 to 12, but only in developer mode: the last
    // row sets R3D_WALK without R3D_DEV and keeps the full counts.
    const Case cases[] = {
        {nullptr, nullptr, 14, 15}, {"1", nullptr, 14, 15},   {"1", "R3D_WALK", 11, 12},
        {"1", "R3D_SPIN", 11, 12},  {"1", "R3D_CREEP", 11, 12}, {nullptr, "R3D_WALK", 14, 15},
    };
    for (const Case& c : cases) {
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard walk("R3D_WALK", nullptr), spin("R3D_SPIN", nullptr), creep("R3D_CREEP", nullptr);
        // Must follow the guards, which clear all three switches; this leaves just the case's own
        // one set.
        if (c.path) setenv(c.path, "1", 1);
        dev_reset();
        EXPECT_EQ(app_loading_steps(1), c.gl) << (c.path ? c.path : "none");
        EXPECT_EQ(app_loading_steps(2), c.vk) << (c.path ? c.path : "none");
    }
    dev_reset();
}

TEST(AppLoop, SceneTimeCountsFrames) {
    int32_t saved = frame_count;
    int fixed = frame_dt_fixed;
    frame_dt_fixed = 0;
    frame_count = 0;
    EXPECT_EQ(app_scene_time(), 0.0f);
    frame_count = 1;
    // A frame counts as 1092/65536 s, about 16.66 ms. With the fixed frame time it is 1088/65536
    // s, so 60 frames give 0.996 s.
    EXPECT_FLOAT_EQ(app_scene_time(), 1092.0f / 65536.0f);
    frame_count = 3600;
    EXPECT_FLOAT_EQ(app_scene_time(), 3600.0f * 1092.0f / 65536.0f);
    // 3000000 x 1092 is 3276000000, above the signed 32-bit limit of 2147483647, so the product
    // needs a wider type.
    frame_count = 3000000;  // past the 32-bit 16.16 range
    EXPECT_NEAR(app_scene_time(), 3000000.0 * 1092.0 / 65536.0, 0.01);
    frame_dt_fixed = 1;
    frame_count = 60;
    EXPECT_FLOAT_EQ(app_scene_time(), 60.0f * 1088.0f / 65536.0f);
    frame_dt_fixed = fixed;
    frame_count = saved;
}

TEST(AppLoop, FrameInputDeveloperKeysAndFreeFlight) {
    EnvGuard dev("R3D_DEV", "1"), video("SDL_VIDEODRIVER", "dummy");
    dev_reset();
    int32_t polled = input_polled;
    input_polled = 0;  // frame input polls for itself
    camera_set(10.0f, 2.0f, 20.0f, 0.0f, 0.0f);
    // Injected keys stay down until released below, so W moves the camera in both frames while P
    // prints once, on the press.
    key_inject_down('p');
    key_inject_down('w');
    testing::internal::CaptureStdout();
    frame_input();
    frame_input();  // P still held: no second line
    std::string out = testing::internal::GetCapturedStdout();
    key_inject_up('p');
    key_inject_up('w');
    // Z reads 20 although W is held in the same frame: the line shows the position before that
    // frame's step.
    EXPECT_EQ(out, "R3D_CAM_X=10 R3D_CAM_Z=20 R3D_CAM_H=2 R3D_CAM_YAW=0 R3D_CAM_PITCH=0\n");
    // Two frames of W: 2 x 26214/65536 m along -z at yaw 0.
    EXPECT_NEAR(camera_state.position.z, 20.0f - 2.0f * 26214.0f / 65536.0f, 1e-4);
    EXPECT_FLOAT_EQ(camera_state.position.x, 10.0f);
    input_polled = polled;
    dev_reset();
}

// Hooks take no arguments and return nothing, so they report through this log.
std::string hook_log;
void hook_a() { hook_log += "a"; }
void hook_b() { hook_log += "b"; }
// Adds to the very phase being run, and adds one more hook each time it is called.
void hook_adds() {
    hook_log += "+";
    frame_hook_add(hook_b, 2);
}

// Gives each test an empty hook table and afterwards restores the hooks registered before it.
// Setting the count to 0 is enough to empty the table, as new hooks go into the slot the count
// names.
struct Hooks : ::testing::Test {
    FrameHook saved[64];
    int32_t saved_count;
    int saved_hiker;
    void SetUp() override {
        std::copy(frame_hooks, frame_hooks + 64, saved);
        saved_count = frame_hook_count;
        frame_hook_count = 0;
        hook_log.clear();
        saved_hiker = hiker_exists;
    }
    // The start-up run by program_main places the hiker and fills the ground-cover streams; later
    // suites (the benchmark end's report) would read both.
    void TearDown() override {
        std::copy(saved, saved + 64, frame_hooks);
        frame_hook_count = saved_count;
        hiker_exists = saved_hiker;
        streams_free();
    }
};

TEST_F(Hooks, TableFillsToSixtyFourAndNothingMore) {
    // The return value is the slot taken, 0 to 63; a full table answers -1 and stays as it was.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(frame_hook_add(hook_a, 9), i);
    EXPECT_EQ(frame_hook_add(hook_b, 0), -1);
    EXPECT_EQ(frame_hook_count, 64);
    EXPECT_EQ(frame_hooks[63].fn, hook_a);
    frame_hooks_run(0);
    EXPECT_EQ(hook_log, "");
    frame_hooks_run(9);
    EXPECT_EQ(hook_log, std::string(64, 'a'));
}

TEST_F(Hooks, PhaseRunsInSlotOrderWithHooksAddedOnTheWay) {
    frame_hook_add(hook_a, 2);
    frame_hook_add(hook_adds, 2);
    frame_hook_add(hook_a, 3);
    frame_hooks_run(2);
    EXPECT_EQ(hook_log, "a+b");  // the hook added by slot 1 sits in slot 3 and runs in the same pass
    hook_log.clear();
    frame_hooks_run(2);
    // This pass put a second hook_b in slot 4, so slots 3 and 4 both run. Slot 2 belongs to phase
    // 3 and stays out.
    EXPECT_EQ(hook_log, "a+bb");
}

// The phases a frame and the program run; each hook records its phase.
std::string phase_log;
// The phase is a template parameter because a hook is a plain function pointer and cannot carry a
// value.
template <int P>
void phase_hook() {
    phase_log += std::to_string(P);
}

TEST_F(Hooks, QuitDuringStartupStillRunsEntryAndExitHooks) {
    TmpDir tmp("tvapp");
    // SDL's dummy video driver makes windows without GL, so no renderer context can be made.
    EnvGuard appdata("APPDATA", tmp.path.c_str()), dev("R3D_DEV", nullptr), video("SDL_VIDEODRIVER", "dummy");
    // The launcher stays closed: without developer switches only the settings keep it so.
    std::filesystem::create_directories(tmp.path + "/Tavrin Vero");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // program_main runs.
    std::ofstream(tmp.path + "/Tavrin Vero/settings.json") << "{\"launcher\":0}\n";
    dev_reset();
    phase_log.clear();
    frame_hook_add(phase_hook<6>, 6);
    frame_hook_add(phase_hook<7>, 7);
    frame_hook_add(phase_hook<4>, 4);
    frame_hook_add(phase_hook<3>, 3);
    frame_hook_add(phase_hook<2>, 2);
    frame_hook_add(phase_hook<1>, 1);
    frame_hook_add(phase_hook<0>, 0);
    frame_hook_add(phase_hook<5>, 5);
    // Phases 8 and -1 are registered to show that nothing runs them: neither appears in a log
    // below.
    frame_hook_add(phase_hook<8>, 8);
    frame_hook_add(phase_hook<-1>, -1);

    // Both halves run their own phases in order.
    int n = frame_input_hooks();
    // The result is the number of registered hooks, not of those run: ten are in the table and
    // four ran.
    EXPECT_EQ(n, 10);
    EXPECT_EQ(phase_log, "0123");
    phase_log.clear();
    int32_t drawn = frames_drawn;
    EXPECT_EQ(frame_end_hooks(), 10);
    EXPECT_EQ(phase_log, "47");
    EXPECT_EQ(frames_drawn, drawn + 1);

    // Without a renderer the start-up sets the quit flag: no frame, but phases 5 and 6 run.
    phase_log.clear();
    // Cleared first, so that the 1 found afterwards can only come from the start-up.
    quit_flag = 0;
    int32_t frames = frame_count;
    const char* argv[] = {"tavrin-vero", "--veloapp"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(program_main(2, (char**)argv), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quit_flag, 1);
    EXPECT_EQ(phase_log, "56");
    EXPECT_EQ(frame_count, frames);
    EXPECT_EQ(loading_state.total, 14);
    EXPECT_EQ(loading_state.done, 14);  // start-up steps still run once the flag is set
    EXPECT_EQ(loading_state.active, 0);
    // The program path is kept as the first argument. The second is one character too short for an
    // installer hook, so the start-up goes ahead.
    ASSERT_EQ(program_args.size(), 2u);
    EXPECT_STREQ(program_args[1], "--veloapp");
    EXPECT_NE(out.find("r3d: no OpenGL context"), std::string::npos) << out;
    // A flag left at 1 would carry over into later tests.
    quit_flag = 0;
    dev_reset();
}

}  // namespace
