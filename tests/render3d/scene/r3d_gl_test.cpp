// The renderer's entry and frame on a GL context under Xvfb. Each test runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/actor.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/sun.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";

class R3dGl : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(320, 240, 1, "r3d");
        ASSERT_NE(window_handle(), nullptr);
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
    }

    void create() {
        testing::internal::CaptureStdout();
        int ok = r3d_context_create(320, 240, "Tavrin Vero");
        fflush(stdout);
        banner = testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1);
    }

    // The frame's minimum: the screen targets and the ready flag, without the terrain.
    void ready() {
        create();
        ASSERT_EQ(r3d_init_step(5), 1);
        ASSERT_EQ(r3d_init_step(7), 1);
    }

    // The PPM screenshot's pixels, rows top-down.
    static std::vector<unsigned char> screenshot(const std::string& path, int* w, int* h) {
        EXPECT_EQ(r3d_screenshot(path.c_str()), 1);
        std::ifstream f(path, std::ios::binary);
        std::string magic;
        int max = 0;
        f >> magic >> *w >> *h >> max;
        f.get();
        EXPECT_EQ(magic, "P6");
        std::vector<unsigned char> px((size_t)(*w) * (size_t)(*h) * 3);
        f.read(reinterpret_cast<char*>(px.data()), (std::streamsize)px.size());
        return px;
    }

    static void mean_rgb(const std::vector<unsigned char>& px, double out[3]) {
        out[0] = out[1] = out[2] = 0;
        for (size_t i = 0; i < px.size(); i++) out[i % 3] += px[i];
        for (int c = 0; c < 3; c++) out[c] /= (double)(px.size() / 3);
    }

    std::string banner;
};

TEST_F(R3dGl, BannerNamesSizeAndRenderer) {
    create();
    std::string expect = std::string("r3d: 320x240 on ") + gpu_renderer_name() + "\n";
    EXPECT_NE(banner.find(expect), std::string::npos) << banner;
    EXPECT_FLOAT_EQ(camera_state.aspect, 320.0f / 240.0f);
}

TEST_F(R3dGl, StepsRunInOrder) {
    create();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r3d_ready, 0) << "before step " << i;
        EXPECT_EQ(post_scene != nullptr, i > 5) << "before step " << i;
        EXPECT_EQ(actor_list != nullptr, i > 6) << "before step " << i;
        EXPECT_EQ(r3d_init_step(i), 1) << "step " << i;
    }
    EXPECT_EQ(r3d_ready, 1);
    EXPECT_NE(sky_tex, 0);  // the generated sky of the run folder
    EXPECT_EQ(post_w, 320);
    EXPECT_EQ(post_h, 240);
    EXPECT_FLOAT_EQ(fog_density, 13.0f / 65536.0f);
    EXPECT_FLOAT_EQ(fog_height_falloff, 131.0f / 65536.0f);
}

TEST_F(R3dGl, FailedSkyStopsInitButTheStartUpRunsTheRest) {
    shader_roots_set(kShaderRoot.c_str(), "no/such/root");
    testing::internal::CaptureStdout();
    EXPECT_EQ(r3d_init(320, 240, "Tavrin Vero"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("hdr: cannot read no/such/root/hdri/kloofendal_48d_partly_cloudy_puresky_4k.hdr\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(post_scene, nullptr);  // no step after the failed one
    EXPECT_EQ(r3d_ready, 0);

    // The start-up's way: the failure sets the quit flag and the remaining steps still run.
    int quit = 0;
    for (int i = 0; i < 8; ++i)
        if (!r3d_init_step(i)) quit = 1;
    EXPECT_EQ(quit, 1);
    EXPECT_NE(post_scene, nullptr);
    EXPECT_EQ(r3d_ready, 1);
}

TEST_F(R3dGl, ClearedSceneReachesTheWindow) {
    ready();
    for (int i = 0; i < 4; ++i) r3d_frame((float)i / 60.0f);
    EXPECT_EQ(r3d_frame_number, 4);
    EXPECT_EQ(post_frame, 4);
    EXPECT_FALSE(exposure_reset);
    TmpDir dir;
    int w = 0, h = 0;
    std::vector<unsigned char> px = screenshot(dir.path + "/shot.ppm", &w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    // A black scene shows the grade's lifted, slightly blue black, with grain around it.
    double m[3];
    mean_rgb(px, m);
    EXPECT_NEAR(m[0], 13.0, 2.0);
    EXPECT_NEAR(m[1], 13.0, 2.0);
    EXPECT_NEAR(m[2], 28.0, 2.0);
    int worst = 0;
    for (size_t i = 0; i < px.size(); i++) {
        int expect = i % 3 == 2 ? 28 : 13;
        int d = std::abs((int)px[i] - expect);
        if (d > worst) worst = d;
    }
    EXPECT_LE(worst, 9);
    EXPECT_GT(worst, 0);  // the grain moves pixels
}

TEST_F(R3dGl, GrainOffGivesAFlatPicture) {
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard grain("R3D_NOGRAIN", "");
    r3d_dev_state = -1;
    ready();
    for (int i = 0; i < 2; ++i) r3d_frame((float)i / 60.0f);
    TmpDir dir;
    int w = 0, h = 0;
    std::vector<unsigned char> px = screenshot(dir.path + "/shot.ppm", &w, &h);
    for (size_t i = 3; i < px.size(); i++) ASSERT_EQ(px[i], px[i % 3]) << "byte " << i;
}

TEST_F(R3dGl, ResizeCycleAndPlayerSettingsSurviveResizes) {
    EnvGuard dev("R3D_DEV", "1");
    // The cycle starts at frame 20, after four frames (4, 8, 12 and 16) where it would have resized
    // had it not waited for its start; every frame here costs about a second under llvmpipe.
    EnvGuard at("R3D_RESIZE_AT", "20");
    r3d_dev_state = -1;
    ready();
    post_player_set(0.0f, 0.0f, 0.5f, 0.3f, 0.0f);
    post_vignette = 0.9f;
    std::vector<std::string> at_frame(41);
    for (int f = 1; f <= 40; ++f) {
        testing::internal::CaptureStdout();
        r3d_frame((float)f / 60.0f);
        fflush(stdout);
        at_frame[(size_t)f] = testing::internal::GetCapturedStdout();
    }
    for (int f = 1; f < 20; ++f) EXPECT_EQ(at_frame[(size_t)f].find("resized"), std::string::npos) << f;
    EXPECT_NE(at_frame[20].find("r3d: resized to 1440x810\n"), std::string::npos) << at_frame[20];
    EXPECT_NE(at_frame[24].find("r3d: resized to 2560x1440\n"), std::string::npos);
    EXPECT_NE(at_frame[28].find("r3d: resized to 1281x721\n"), std::string::npos);
    EXPECT_NE(at_frame[32].find("r3d: resized to 1920x1080\n"), std::string::npos);
    EXPECT_NE(at_frame[36].find("r3d: resized to 1440x810\n"), std::string::npos);
    EXPECT_NE(at_frame[40].find("r3d: resized to 2560x1440\n"), std::string::npos);
    EXPECT_EQ(post_w, 2560);
    EXPECT_EQ(post_h, 1440);
    EXPECT_FLOAT_EQ(camera_state.aspect, 2560.0f / 1440.0f);

    // The resets came with every recreation; the player's values were put back each time.
    EXPECT_FLOAT_EQ(post_vignette, 22938 / 65536.0f);
    EXPECT_EQ(post_bloom_strength, 0.0f);
    EXPECT_EQ(post_grain, 0.0f);
    EXPECT_EQ(post_sharpen, 0.5f);
    EXPECT_EQ(post_key, 0.3f);
    EXPECT_EQ(post_ao_strength, 0.0f);
}

TEST_F(R3dGl, FrameWithoutDeveloperModeIgnoresResizeAt) {
    EnvGuard dev("R3D_DEV", nullptr);
    EnvGuard at("R3D_RESIZE_AT", "4");
    r3d_dev_state = -1;
    ready();
    testing::internal::CaptureStdout();
    for (int f = 1; f <= 8; ++f) r3d_frame((float)f / 60.0f);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("resized"), std::string::npos) << out;
    EXPECT_EQ(post_w, 320);
}

// The frame's shadow pass keeps maps: while the view holds, each frame draws one of the two near
// maps and keeps the other; a view that jumps draws them all again.
TEST_F(R3dGl, TheFrameDrawsOneNearShadowMapAPassWhileTheViewHolds) {
    ready();
    sun_state.dir[0] = 0.0f, sun_state.dir[1] = 0.8f, sun_state.dir[2] = 0.6f;
    int masks[6] = {};
    for (int f = 0; f < 6; ++f) {
        if (f == 4) {
            const CameraState c = camera_state;
            camera_set(c.position.x + 300.0f, c.position.y, c.position.z, 0.0f, 0.0f);
        }
        r3d_frame((float)f / 60.0f);
        masks[f] = shadow_cascades_drawn;
    }
    EXPECT_EQ(masks[0], 0x1f);
    EXPECT_EQ(masks[1] & 0x3, 1);
    EXPECT_EQ(masks[2] & 0x3, 2);
    EXPECT_EQ(masks[3] & 0x3, 1);
    EXPECT_EQ(masks[4], 0x1f) << "the camera 300 m on";
    EXPECT_EQ(masks[5] & 0x3, 1);
}

}  // namespace
