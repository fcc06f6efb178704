/*
 * Provokes GL faults through the gpu_ calls under the TexGl fixture and checks the lines the
 * checker prints about them. Each test sets the two environment variables first and then resets
 * the remembered switch states, because the checker decides only once whether it is on. Output is
 * captured around the faulty calls and searched for the expected texts.
 */
#include "support/tmpdir.h"
#include "texture_gl_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {
// Counts occurrences of the text, which equals the number of lines only when the text can occur
// once per line, as when it ends in a newline.
int lines_with(const std::string& out, const std::string& text) {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
}
}  // namespace

// A fault repeated every frame costs one line for the run.
TEST_F(TexGl, CheckerPrintsARepeatedFaultOnce) {
    tvtest::EnvGuard dev("R3D_DEV", "1"), check("R3D_GLCHECK", "1");
    r3d_dev_state = -1;
    gpu_glcheck_reset();
    uint32_t prog = sampling_program();
    ASSERT_GT(prog, 0u);
    Mesh* tri = mesh_fullscreen_new();
    int mip = gpu_tex_new();
    gpu_bind_texture(1, mip);
    std::vector<uint8_t> px(16 * 16 * 4, 90);
    gpu_tex_upload(GL_RGBA8, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Capturing starts after the setup, so anything printed while the program and textures are
    // made does not count.
    CaptureStdout();
    for (int frame = 0; frame < 5; frame++) {
        gpu_fb_bind(0);
        gpu_clear(GL_COLOR_BUFFER_BIT);
        gpu_use_program(prog);
        gpu_tex_bind(prog, "u_tex", 0, 1, 0);  // a sampler without an image
        gpu_draw(tri);
        gpu_tex_bind(prog, "u_tex", 0, 1, mip);  // mipmap filter, no mipmaps
        gpu_draw(tri);
        // 0x1234 is no valid filter, so GL answers with GL_INVALID_ENUM, the 1280 in the expected
        // line.
        gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, 0x1234);  // a GL error in every frame
        gpu_present();
    }
    std::string out = GetCapturedStdout();
    EXPECT_EQ(lines_with(out, "gpu: u_tex on unit 0 of program " + std::to_string(prog) +
                                  " samples texture 0, which has no image\n"),
              1)
        << out;
    EXPECT_EQ(lines_with(out, "with a mipmap filter but no mipmaps\n"), 1) << out;
    EXPECT_EQ(lines_with(out, "gpu: error 1280 from tex param into the default framebuffer\n"), 1) << out;
    // Unit 0 holding texture 0 reads as a deleted texture at the draw.
    EXPECT_EQ(lines_with(out, "gpu: a draw into the default framebuffer with unit 0's 2D texture deleted\n"), 1);
    // Counting bare newlines gives the total: the four texts above and no other line.
    EXPECT_EQ(lines_with(out, "\n"), 4) << out;
    mesh_free(tri);
}

TEST_F(TexGl, CheckerNamesIncompleteFramebuffersAndFreedTextures) {
    tvtest::EnvGuard dev("R3D_DEV", "1"), check("R3D_GLCHECK", "");
    r3d_dev_state = -1;
    gpu_glcheck_reset();
    int fb = gpu_fb_new();
    int tex = tex_solid(1, 1, 1, 1);
    gpu_active_unit(0);
    gpu_bind_texture(1, tex);
    CaptureStdout();
    gpu_fb_bind(fb);
    gpu_clear(GL_COLOR_BUFFER_BIT);  // nothing attached
    gpu_fb_bind(0);
    // The texture is still bound on unit 0, so this prints one line and the next clear prints
    // another.
    gpu_tex_free(tex);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    std::string out = GetCapturedStdout();
    // The match stops at the bracket, which leaves the status number open.
    EXPECT_EQ(lines_with(out, "gpu: framebuffer " + std::to_string(fb) + " (nothing recorded attached) incomplete ("),
              1)
        << out;
    EXPECT_EQ(lines_with(out, "gpu: texture " + std::to_string(tex) + " freed while bound on unit 0\n"), 1) << out;
    EXPECT_EQ(lines_with(out, "gpu: a clear into the default framebuffer with unit 0's 2D texture deleted\n"), 1)
        << out;
}
