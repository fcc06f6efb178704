/*
 * Checks render targets on a real GL context: creation with and without depth, the report for an
 * incomplete framebuffer, and freeing. Each test compares the Target record with the layer's
 * shadow tables and with what GL itself answers. A target has two lifetimes: target_free gives up
 * the GL objects, and the caller then deletes the record.
 */
#include <regex>

#include "texture_gl_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST_F(TexGl, HdrTargetWithDepthIsComplete) {
    CaptureStdout();
    Target* t = target_new(1920, 1080, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 1, GL_LINEAR);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->fbo, 0u);
    EXPECT_GT(t->color, 0u);
    EXPECT_GT(t->depth, 0u);
    EXPECT_EQ(t->w, 1920);
    EXPECT_EQ(t->h, 1080);
    EXPECT_EQ(gl_int(GL_FRAMEBUFFER_BINDING), 0);  // the window is bound again
    EXPECT_EQ(gpu_fb_cur, 0);
    EXPECT_EQ(row((int)t->color)[TEXS_IFMT], (int)GL_RGBA16F);
    EXPECT_EQ(row((int)t->color)[TEXS_MIN], (int)GL_LINEAR);
    EXPECT_EQ(row((int)t->depth)[TEXS_IFMT], (int)GL_DEPTH_COMPONENT32F);
    EXPECT_EQ(row((int)t->depth)[TEXS_MAG], (int)GL_NEAREST);
    // The format is printed in decimal: 34842 is GL_RGBA16F.
    EXPECT_EQ(gpu_fb_describe((int)t->fbo),
              "framebuffer " + std::to_string(t->fbo) + " (colour texture " + std::to_string(t->color) +
                  ", 1920x1080, format 34842)");

    // Bound, it is complete, the viewport covers it, and a clear lands in its colour texture.
    target_bind(t);
    EXPECT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 1920);
    EXPECT_EQ(vp[3], 1080);
    // Colours are 16.16 fixed point: 0x28000 is 163840 / 65536 = 2.5 and 0x8000 is 0.5.
    gpu_clear_color(0x28000, 0x8000, 0, 0x10000);  // 2.5 survives in half floats
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::vector<float> px((size_t)1920 * 1080 * 4);
    gpu_bind_texture(1, (int)t->color);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, GL_RGBA, GL_FLOAT, px.data());
    EXPECT_EQ(px[0], 2.5f);
    EXPECT_EQ(px[1], 0.5f);
    // The last float is the alpha of the far corner pixel, so the clear is seen to reach the end
    // of the image.
    EXPECT_EQ(px[px.size() - 1], 1.0f);
    EXPECT_EQ(glGetError(), 0u);

    target_free(t);
    EXPECT_FALSE(glIsTextureFn(t->color));
    delete t;
}

TEST_F(TexGl, ZeroSizedTargetIsReportedAndReturned) {
    CaptureStdout();
    Target* t = target_new(0, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, GL_LINEAR);
    std::string out = GetCapturedStdout();
    // The status is matched as any number, so the test does not depend on which code the driver
    // picks.
    EXPECT_TRUE(std::regex_match(out, std::regex("r3d: framebuffer incomplete [0-9]+ \\(0x0\\)\n"))) << out;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 0u);
    EXPECT_EQ(gl_int(GL_FRAMEBUFFER_BINDING), 0);
    target_free(t);
    delete t;
    // Freeing a null target is allowed.
    target_free(nullptr);
}

TEST_F(TexGl, TargetWithoutDepthFreesOneOfEach) {
    Target* t = target_new(64, 32, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, GL_NEAREST);
    EXPECT_EQ(t->depth, 0u);
    uint32_t fbo = t->fbo, color = t->color;
    target_free(t);
    EXPECT_EQ(t->fbo, fbo);  // the ids stay in the record
    EXPECT_FALSE(glIsTextureFn(color));
    // A zero in the first field of the framebuffer's shadow slot marks it as freed.
    EXPECT_EQ(gpu_fb_shadow[(size_t)gpu_fb_slot((int)fbo)], 0);
    EXPECT_EQ(glGetError(), 0u);
    delete t;
}
