// The loading screen's frames after the first: the backdrop and band copied back must give the very
// pixels a fresh draw gives, also after the anisotropy or the backdrop image changed under the copy,
// and with the next step's text and bar over them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "render3d/gpu/texture.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"
#include "ui/loading.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

const int kW = 1000, kH = 700;  // wider than 16:9: the backdrop is cut at the top and bottom

struct LoadingGl : ::testing::Test {
    TmpDir tree{"loadinggl"};
    EnvGuard dev{"R3D_DEV", nullptr};
    std::string cwd;

    void SetUp() override {
        char buf[4096];
        cwd = getcwd(buf, sizeof buf) ? buf : ".";
        std::error_code ec;
        std::filesystem::create_symlink(std::filesystem::path(TV_RUN_DIR) / "assets", tree / "assets", ec);
        std::filesystem::create_directories(tree / "build", ec);
        ASSERT_EQ(chdir(tree.path.c_str()), 0);
        dev_switch_state = -1;
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("loading", kW, kH));
        ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    }
    void TearDown() override {
        tvtest::gl_close();
        EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    // One loading frame of a step of 3 (the first by default), as its screenshot.
    static tvtest::Shot frame(const char* text = "Shaping the terrain", int step = 1) {
        loading_state.shot_step = step;
        loading_draw(text, step, 3);
        return tvtest::read_ppm("build/loading.ppm");
    }
};

}  // namespace

TEST_F(LoadingGl, LaterFramesMatchAFreshDrawAfterEachChange) {
    struct Case {
        const char* name;
        int aniso;           // tex_anisotropy_set before the checked frame, 0 none
        bool swap_backdrop;  // another backdrop image before the checked frame
        const char* text;    // the checked frame's step text and step: what the copy must not hold
        int step;
    };
    const Case cases[] = {
        {"unchanged", 0, false, "Shaping the terrain", 1},
        {"anisotropy", 2, false, "Shaping the terrain", 1},
        {"backdrop", 0, true, "Shaping the terrain", 1},
        {"next step", 0, false, "Planting the trees", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tex_anisotropy_set(16);
        loading_state.backdrop = 0;
        loading_begin(3);
        ASSERT_GT(loading_state.backdrop, 0);
        frame();
        const tvtest::Shot before = frame();
        ASSERT_GT(before.w, 0);
        if (c.aniso) tex_anisotropy_set(c.aniso);
        if (c.swap_backdrop) {
            gpu_tex_free(loading_state.backdrop);
            loading_state.backdrop = tex_from_png("assets/app/backdrop.png", false);
        }
        const tvtest::Shot checked = frame(c.text, c.step);
        const tvtest::Shot again = frame(c.text, c.step);
        loading_end();
        EXPECT_EQ(loading_state.backdrop, 0);  // play holds no backdrop
        // The reference: a new run's second frame, drawn in full under the same state.
        loading_begin(3);
        ASSERT_GT(loading_state.backdrop, 0);
        if (c.swap_backdrop) {
            gpu_tex_free(loading_state.backdrop);
            loading_state.backdrop = tex_from_png("assets/app/backdrop.png", false);
        }
        frame();
        const tvtest::Shot fresh = frame(c.text, c.step);
        loading_end();
        ASSERT_EQ(checked.w, kW);
        ASSERT_EQ(checked.h, kH);
        EXPECT_TRUE(checked.rgb == fresh.rgb);
        EXPECT_TRUE(again.rgb == fresh.rgb);
        if (c.swap_backdrop || c.step != 1) {
            EXPECT_FALSE(before.rgb == fresh.rgb);  // the case shows a change at all
        }
    }
}
