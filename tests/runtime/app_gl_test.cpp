// The program's loop on a real window and GL context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/files.h"

#include <SDL.h>

#include "game/trip/world_step.h"
#include "platform/window.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/pack.h"
#include "runtime/packwrite.h"
#include "runtime/splash.h"
#include "support/tmpdir.h"
#include "ui/loading.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

std::string phases;
template <int P>
void hook() {
    phases += std::to_string(P);
}
void frame_mark() { phases += "|"; }

TEST(AppLoopGl, HooksRunInPhaseOrderAndTheBenchmarkEndsTheRun) {
    TmpDir home("tvappgl");
    EnvGuard appdata("APPDATA", home.path.c_str()), dev("R3D_DEV", "1"), bench("R3D_BENCH", "3"),
        fixed("R3D_FIXEDDT", "1"), no_launcher("R3D_NO_LAUNCHER", "1");
    dev_switch_state = r3d_dev_state = -1;

    // Registered out of phase order; each phase runs its hooks in slot order, so the frame mark
    // (phase 0, slot 3) comes before the phase-0 hook of slot 7. Phase 9 never runs.
    frame_hook_add(hook<6>, 6);
    frame_hook_add(hook<7>, 7);
    frame_hook_add(hook<4>, 4);
    frame_hook_add(frame_mark, 0);
    frame_hook_add(hook<3>, 3);
    frame_hook_add(hook<1>, 1);
    frame_hook_add(hook<2>, 2);
    frame_hook_add(hook<0>, 0);
    frame_hook_add(hook<5>, 5);
    frame_hook_add(hook<9>, 9);

    // A splash and the window icon from the packs: the splash closes at the first frame end.
    std::string splash_png, icon_png;
    ASSERT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/pngsuite/basn6a08.png", &splash_png));
    ASSERT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/pngsuite/basn2c08.png", &icon_png));
    std::vector<PackEntry> e;
    e.push_back(PackEntry{"assets/app/splash.png", splash_png, "", 0, 0, 0});
    e.push_back(PackEntry{"assets/app/icon.png", icon_png, "", 0, 0, 0});
    ASSERT_TRUE(pack_write(e, home / "a.kpak"));
    file_write_atomic(home / "packs.index", "pack a.kpak\nsplash ./assets/app/splash.png\nsplashbg 3368601\n");
    ASSERT_EQ(packs_index_read(home.path), 1);
    splash_show();
    EXPECT_TRUE(splash_is_open());

    const char* argv[] = {"tavrin-vero", "--veloapp"};
    testing::internal::CaptureStdout();
    int rc = program_main(2, (char**)argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(phases, "5|012347|012347|0123476") << out;
    EXPECT_EQ(frame_count, 3);
    EXPECT_EQ(frames_drawn, 3);
    EXPECT_EQ(loading_state.total, 14);
    const std::vector<std::string> titles = {
        "Loading the sky and its light", "Shaping the terrain", "Shading the terrain", "Painting the terrain",
        "Preparing the terrain", "Preparing shadows and the screen", "Setting up the scene", "Growing the grass",
        "Planting the trees", "Scattering flowers and cover", "Placing the rocks", "Building the camp",
        "Loading sounds", "Opening the ledger"};
    EXPECT_EQ(loading_titles, titles);
    // The fixed frame time holds for the scene time from the start-up on.
    EXPECT_FLOAT_EQ(app_scene_time(), 3.0f * 1088.0f / 65536.0f);
    frame_dt_fixed = 0;
    EXPECT_FALSE(splash_is_open());
    ASSERT_TRUE(window_state.icon);
    EXPECT_EQ(window_state.icon->w, 32);
    packs_reset();
    EXPECT_NE(out.find("bench: 3 frames"), std::string::npos) << out;
    // The harness's mark that the frames were shown comes once, after the benchmark's report.
    const size_t closed = out.find("bench: closed\n");
    EXPECT_GT(closed, out.find("bench: 3 frames")) << out;
    EXPECT_EQ(out.find("bench: closed", closed + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("r3d: no OpenGL context"), std::string::npos) << out;
    EXPECT_EQ(window_is_open(), 0);  // closed after the exit hooks
}

}  // namespace
