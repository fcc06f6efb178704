// Grass on the Vulkan backend (lavapipe, under the validation layer): the cull pass is built from the
// real shader and its one indirect draw paints the same picture as every tile drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flat_ground.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/foliage.h"
#include "render3d/models/grass.h"
#include "render3d/scene/post.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_lavapipe.h"
#include "runtime/devswitch.h"

namespace {

constexpr int W = 320, H = 180;

struct GrassVk : vklava::Clean {
    std::string log;
    void SetUp() override {
        r3d_dev_state = -1;
        testing::internal::CaptureStdout();
        const bool ok = vklava::device();
        ASSERT_TRUE(ok) << testing::internal::GetCapturedStdout() << gvk_fail_reason;
        const bool ready = vklava::programs_ready(W, H);
        foliage_programs_init();
        grass_init();
        log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready) << log;
        camera_init((float)W / (float)H);
        snow_line = 880.0f;
        flat_ground_set();
        grass_radius = 120.0f;
        grass_wind = 0.0f;
        post_h = H;  // blades are measured on the screen: the smallest leave, the small take one segment
    }
    void TearDown() override {
        if (terrain_height_tex) gpu_tex_free((int)terrain_height_tex);
        terrain_height_tex = 0;
        grass_push[2] = 0.0f;
        grass_cull_wanted = true;
        post_h = 0;
        gvk_flush();
        gpu_backend = 1;
        r3d_dev_state = -1;
        vklava::Clean::TearDown();
    }
    // The back buffer after the grass alone, bottom row first, RGB.
    static std::vector<uint8_t> draw() {
        gpu_fb_bind(gpu_default_fb());
        gpu_state_reset();
        gpu_depth_test(1);
        gpu_depth_write(1);
        gpu_clear_color(0, 0, 0, 0x10000);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        grass_draw();
        std::vector<uint8_t> px((size_t)W * H * 3);
        gvk_read_pixels(W, H, px.data());
        return px;
    }
    static int covered(const std::vector<uint8_t>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }
};

}  // namespace

// Looking along the ground, down at it, and from behind a hiker; the pass run by the draw itself,
// ahead of it (as the frame does), and ahead but for a view that then moved. The far blades' draw
// starts at the first of their records, which the pass finds.
TEST_F(GrassVk, TheCullPassDrawsTheSamePictureAsEveryTile) {
    ASSERT_NE(grass_cull_prog, 0u) << log;
    ASSERT_NE(grass_culled_prog, 0u) << log;
    EXPECT_NE(log.find("r3d: grass: blades are culled on the GPU\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("r3d: program failed"), std::string::npos) << log;
    struct View {
        const char* name;
        float yaw, pitch, push;
    } views[] = {{"level", 0.0f, -10.0f, 0.0f}, {"down", 40.0f, -50.0f, 0.0f}, {"pushed", 0.0f, -10.0f, 1.15f}};
    enum Cull { INLINE, EARLY, EARLY_THEN_MOVED };
    const char* cull_names[] = {"by the draw", "ahead of the draw", "ahead, then the view moved"};
    auto look = [](float yaw, float pitch) {
        camera_set(5.0f, 1.75f, 5.0f, yaw, pitch);
        camera_update();
    };
    for (const View& v : views) {
        look(v.yaw, v.pitch);
        grass_push[0] = 5.0f, grass_push[1] = 2.5f, grass_push[2] = v.push;
        grass_cull_wanted = false;
        const std::vector<uint8_t> all = draw();
        grass_cull_wanted = true;
        for (int cull = INLINE; cull <= EARLY_THEN_MOVED; ++cull) {
            const std::string what = std::string(v.name) + ", culled " + cull_names[cull];
            if (cull == EARLY_THEN_MOVED) look(v.yaw + 90.0f, v.pitch);
            if (cull != INLINE) grass_cull_prepare();
            look(v.yaw, v.pitch);
            const std::vector<uint8_t> culled = draw();
            EXPECT_GT(covered(culled), W * H / 8) << what;
            int differ = 0;
            for (size_t i = 0; i < all.size(); i += 3)
                differ += all[i] != culled[i] || all[i + 1] != culled[i + 1] || all[i + 2] != culled[i + 2];
            EXPECT_EQ(differ, 0) << what;
        }
    }
}
