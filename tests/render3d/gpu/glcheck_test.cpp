/*
 * Tests the checker's switch and its exact messages against a fake GL, where error codes and the
 * framebuffer status are set by hand. A test queues a fault, makes a gpu_ call and compares the
 * captured output as a whole, so an extra line fails as surely as a missing one. The Scope
 * argument says whether the checker is on, except in the switch test, which goes through the
 * environment.
 */
#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/gpu.h"
#include "support/tmpdir.h"
#include "texture_fake_gl.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The two variables are read differently. R3D_DEV set to "0" means off, while R3D_GLCHECK counts
// as soon as it is set, so even "0" turns the checker on. Both are needed.
TEST(GlCheckSwitch, NeedsDeveloperMode) {
    fakegl::Scope gl;
    struct Case {
        const char* dev;
        const char* check;
        bool on;
    } cases[] = {
        {nullptr, "1", false}, {"0", "1", false}, {"1", nullptr, false}, {"1", "0", true}, {"yes", "", true},
    };
    for (const Case& c : cases) {
        tvtest::EnvGuard d("R3D_DEV", c.dev), k("R3D_GLCHECK", c.check);
        // Both remembered answers have to go, or the first row's result would hold for all the
        // others.
        r3d_dev_state = -1;
        gpu_glcheck_reset();
        EXPECT_EQ(gpu_glcheck_on(), c.on) << (c.dev ? c.dev : "-") << " " << (c.check ? c.check : "-");
        // Decided once: a later change of the environment does not count.
        unsetenv("R3D_GLCHECK");
        EXPECT_EQ(gpu_glcheck_on(), c.on);
    }
}

// Repeats are recognised by the whole text, not by the error code: three failing viewports print
// one line, but the same code 1282 from wireframe prints its own.
TEST(GlCheck, ErrorsOncePerText) {
    fakegl::Scope gl(true);
    CaptureStdout();
    for (int frame = 0; frame < 3; frame++) {
        fakegl::errors.push_back(GL_INVALID_OPERATION);
        gpu_viewport(0, 0, 8, 8);
    }
    fakegl::errors.push_back(GL_INVALID_OPERATION);
    gpu_wireframe(1);
    gpu_fb_bind(0);  // no error: nothing
    // This error is queued before the clear begins, so it is reported as pending before the clear
    // and not as caused by it.
    fakegl::errors.push_back(GL_INVALID_ENUM);
    // The message prints this status in decimal, as 36054.
    fakegl::status = 0x8CD6;
    gpu_clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(GetCapturedStdout(),
              "gpu: error 1282 from viewport into the default framebuffer\n"
              "gpu: error 1282 from wireframe into the default framebuffer\n"
              "gpu: error 1280 pending before a clear into the default framebuffer\n"
              "gpu: the default framebuffer incomplete (36054) at a clear\n");
}

TEST(GlCheck, OffCostsNoGlCalls) {
    fakegl::Scope gl(false);
    // The queued error would be printed if anything asked for it.
    fakegl::errors.push_back(GL_INVALID_OPERATION);
    CaptureStdout();
    gpu_viewport(0, 0, 8, 8);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    gpu_tex_bind(3, "u_tex", 0, 1, 0);
    EXPECT_EQ(GetCapturedStdout(), "");
    // Zero counts show that the checks are skipped before GL is asked, not merely that their
    // output is dropped.
    EXPECT_EQ(fakegl::count("glGetError"), 0);
    EXPECT_EQ(fakegl::count("glCheckFramebufferStatus"), 0);
}

TEST(GlCheck, SamplerChecks) {
    // The expected texts contain texture ids 1 to 4, so the order of these gpu_tex_new calls
    // matters.
    fakegl::Scope gl(true);
    int mip = gpu_tex_new();  // 1: mipmap filter, no mipmaps
    gpu_bind_texture(1, mip);
    // No pixels are needed: the size and format given here are what the messages repeat, with
    // GL_RGBA8 shown as 32856.
    gpu_tex_upload(GL_RGBA8, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    int unset = gpu_tex_new();  // 2: no min filter
    gpu_bind_texture(1, unset);
    gpu_tex_upload(GL_R8, 4, 2, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    int shadow = gpu_tex_new();  // 3: depth compare, linear, no mipmaps needed
    gpu_bind_texture(1, shadow);
    gpu_tex_upload(GL_DEPTH_COMPONENT32F, 1024, 1024, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gpu_tex_param(1, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gpu_tex_param(1, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    int empty = gpu_tex_new();  // 4: never given an image

    // The rows run in order and share the memory of printed texts, so the second row stays silent
    // only because the first came before it. A different unit makes a different text, which is why
    // u_albedo is reported on unit 2 and again on unit 3. The last two rows bind the same depth
    // texture to the same unit: depth compare is accepted for u_shadow and reported for u_tex.
    struct Case {
        const char* name;
        int unit, id;
        const char* want;
    } cases[] = {
        {"u_tex", 0, 0, "gpu: u_tex on unit 0 of program 9 samples texture 0, which has no image\n"},
        {"u_tex", 0, 0, ""},  // the same text again: nothing
        {"u_tex", 1, empty, "gpu: u_tex on unit 1 of program 9 samples texture 4, which has no image\n"},
        {"u_albedo", 2, mip,
         "gpu: u_albedo on unit 2 of program 9 samples texture 1 (64x64, format 32856) with a mipmap filter but no "
         "mipmaps\n"},
        {"u_albedo", 3, mip,
         "gpu: u_albedo on unit 3 of program 9 samples texture 1 (64x64, format 32856) with a mipmap filter but no "
         "mipmaps\n"},
        {"u_mask", 0, unset,
         "gpu: u_mask on unit 0 of program 9 samples texture 2 (4x2, format 33321) with no min filter set (GL's "
         "default reads mipmaps) but no mipmaps\n"},
        {"u_shadow", 5, shadow, ""},
        {"u_tex", 5, shadow,
         "gpu: u_tex on unit 5 of program 9 samples texture 3 (1024x1024, format 36012) with depth compare on\n"},
    };
    for (const Case& c : cases) {
        CaptureStdout();
        gpu_tex_bind(9, c.name, c.unit, 1, c.id);
        EXPECT_EQ(GetCapturedStdout(), c.want) << c.name << " " << c.unit << " " << c.id;
    }
    // Once the mipmaps exist the texture is fine.
    gpu_bind_texture(1, mip);
    // Bound on unit 7, the texture would give a text not printed before, so the silence below
    // comes from the mipmaps and not from the repeat rule.
    gpu_tex_mipmaps(1);
    CaptureStdout();
    gpu_tex_bind(9, "u_albedo", 7, 1, mip);
    EXPECT_EQ(GetCapturedStdout(), "");
    // The second argument is the unit, so the sampler was still set with the checker on.
    EXPECT_EQ(fakegl::last("glUniform1i")->args, (std::vector<long long>{7, 7}));
}

TEST(GlCheck, DrawAfterUnitZeroTextureFreed) {
    fakegl::Scope gl(true);
    // Done before the capture starts, so whatever this bind prints stays out of the expected text.
    gpu_tex_bind(9, "u_tex", 0, 1, 5);
    CaptureStdout();
    gpu_tex_free(5);
    gpu_fb_bind(2);
    gpu_clear(GL_DEPTH_BUFFER_BIT);
    // The same clear again gives the same text, so it adds no line.
    gpu_clear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(GetCapturedStdout(),
              "gpu: texture 5 freed while bound on unit 0\n"
              "gpu: a clear into framebuffer 2 (nothing recorded attached) with unit 0's 2D texture deleted\n");
}

// The message is built after the attachment is recorded: texture 8 already appears in the
// framebuffer's description, with the size and format from its upload.
TEST(GlCheck, AttachTagNamesTheFramebuffer) {
    fakegl::Scope gl(true);
    gpu_bind_texture(1, 8);
    gpu_tex_upload(GL_RGBA8, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_fb_bind(2);
    fakegl::errors.push_back(GL_INVALID_OPERATION);
    CaptureStdout();
    gpu_fb_attach(0, 8);
    EXPECT_EQ(GetCapturedStdout(),
              "gpu: error 1282 from attaching to framebuffer 2 (colour texture 8, 16x16, format 32856) into "
              "framebuffer 2 (colour texture 8, 16x16, format 32856)\n");
}

// Two errors are queued and only one may be consumed. gpu_gl_error takes the first even with the
// checker off, gpu_gl_error_checked then returns 0 without reading, and with gpu_backend at 2
// gpu_gl_error does not read either. The one error left at the end proves it.
TEST(GlCheck, GlErrorRunsWhateverTheSwitch) {
    fakegl::Scope gl(false);
    fakegl::errors.push_back(GL_OUT_OF_MEMORY);
    fakegl::errors.push_back(GL_OUT_OF_MEMORY);
    CaptureStdout();
    EXPECT_EQ(gpu_gl_error("terrain init"), 1285);
    EXPECT_EQ(gpu_gl_error_checked("frame"), 0);
    gpu_backend = 2;
    EXPECT_EQ(gpu_gl_error("frame"), 0);
    EXPECT_EQ(GetCapturedStdout(), "gl error 1285 at terrain init\n");
    EXPECT_EQ(fakegl::errors.size(), 1u);
}
