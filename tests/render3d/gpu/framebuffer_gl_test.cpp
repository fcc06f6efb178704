/*
 * Runs the framebuffer layer on a real GL context and judges it by the pixels that come back. The
 * tests draw with clears alone, so the expected bytes follow directly from the clear values, and
 * blits, layers and read-back can be checked without shaders. Where it matters, the recorded row
 * in gpu_fb_shadow is compared with what was attached. Each test ends by asking GL for an error,
 * which catches calls that were refused silently.
 */
#include "texture_gl_fixture.h"

// A 4-sample colour and depth renderbuffer pair resolved into textures: colour and depth blits.
TEST_F(TexGl, MultisampledRenderbuffersResolve) {
    const int w = 64, h = 48;
    int msaa = gpu_fb_new();
    gpu_fb_bind(msaa);
    int crb = gpu_rb_new(), drb = gpu_rb_new();
    gpu_rb_storage(crb, GL_RGBA8, w, h, 4);
    GLint samples = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    // GL may round the sample count up, so the driver's number is a lower bound check, while the
    // recorded row below holds exactly the 4 that were asked for.
    EXPECT_GE(samples, 4);
    gpu_fb_attach_rb(0, crb);
    gpu_rb_storage(drb, GL_DEPTH_COMPONENT32F, w, h, 4);
    gpu_fb_attach_depth_rb(drb);
    // Points into a vector that grows with new framebuffer ids, so it is used before more
    // framebuffers are made.
    const int32_t* r = &gpu_fb_shadow[(size_t)gpu_fb_slot(msaa)];
    EXPECT_EQ(r[FBS_COLOR_RB], crb);
    EXPECT_EQ(r[FBS_DEPTH_RB], drb);
    EXPECT_EQ(r[FBS_SAMPLES], 4);
    // The description knows textures only; renderbuffers are in the row but don't appear in the
    // text.
    EXPECT_EQ(gpu_fb_describe(msaa), "framebuffer " + std::to_string(msaa) + " (nothing recorded attached)");
    gpu_fb_draw_buffers(1);
    ASSERT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    gpu_viewport(0, 0, w, h);
    // Colours are fixed point with 0x10000 as 1.0. 0x4000 is 0.25, or 64 of 255 after rounding;
    // 0x8000 gives 128 and 0xC000 gives 191.
    gpu_clear_color(0x4000, 0x8000, 0xC000, 0x10000);
    glClearDepth(0.25);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Target* resolve = target_new(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_NEAREST);
    gpu_fb_bind_read(msaa);
    gpu_fb_bind_draw((int)resolve->fbo);
    gpu_blit(w, h, GL_COLOR_BUFFER_BIT);
    gpu_blit(w, h, GL_DEPTH_BUFFER_BIT);
    // GL refuses a depth blit between different depth formats, so no error here also means that
    // the target's depth texture matches the renderbuffer's format.
    EXPECT_EQ(glGetError(), 0u);

    std::vector<uint8_t> rgba((size_t)w * h * 4);
    gpu_bind_texture(1, (int)resolve->color);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
    gpu_tex_read(1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_NEAR(rgba[0], 64, 1);
    EXPECT_NEAR(rgba[1], 128, 1);
    EXPECT_NEAR(rgba[2], 191, 1);
    EXPECT_EQ(rgba[3], 255);
    std::vector<float> depth((size_t)w * h);
    gpu_bind_texture(1, (int)resolve->depth);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    EXPECT_FLOAT_EQ(depth[0], 0.25f);
    EXPECT_FLOAT_EQ(depth.back(), 0.25f);

    gpu_fb_free(msaa);
    gpu_rb_free(crb);
    gpu_rb_free(drb);
    target_free(resolve);
    delete resolve;
    EXPECT_EQ(glGetError(), 0u);
}

// The screen is read bottom row first, and the read binding is left on the window.
TEST_F(TexGl, ScreenReadBackBottomRowFirst) {
    gpu_fb_bind(0);
    gpu_viewport(0, 0, 320, 240);
    gpu_clear_color(0x10000, 0, 0, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    gpu_scissor(0, 0, 320, 40);  // the top 40 rows, measured from the top
    gpu_clear_color(0, 0, 0x10000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    gpu_scissor_off();
    Target* other = target_new(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, GL_NEAREST);
    // A foreign framebuffer is left bound for reading on purpose: gpu_read_pixels has to switch to
    // the window itself, or it would read this 8x8 target.
    gpu_fb_bind_read((int)other->fbo);
    // One byte more than the picture needs, filled with a marker that a write past the end would
    // change.
    std::vector<uint8_t> px(320 * 240 * 3 + 1, 0xAB);
    gpu_read_pixels(320, 240, px.data());
    EXPECT_EQ(gl_int(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(px[0], 255);  // bottom left: red
    EXPECT_EQ(px[2], 0);
    // GL's first row is the bottom, so the top of the screen is row 239, the last one in the
    // buffer.
    const uint8_t* top = &px[(size_t)239 * 320 * 3];
    EXPECT_EQ(top[0], 0);  // last row: the top, blue
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(px[320 * 240 * 3], 0xAB);  // rows packed: nothing past w x h x 3
    EXPECT_EQ(glGetError(), 0u);
    target_free(other);
    delete other;
}

// Two colour attachments, one a layer of an array texture, drawn at once.
TEST_F(TexGl, LayerAndSecondColourAttachment) {
    int arr = gpu_tex_new();
    // Target 2 is an array texture and target 1 a plain 2D one, here and in the reads below.
    gpu_bind_texture(2, arr);
    gpu_tex_upload_array(GL_RGBA8, 4, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_param(2, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    int second = tex_render_new(4, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach_layer(0, arr, 1);
    gpu_fb_attach(1, second);
    gpu_fb_draw_buffers(2);
    EXPECT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(gl_int(GL_DRAW_BUFFER0 + 1), (GLint)GL_COLOR_ATTACHMENT0 + 1);
    const int32_t* r = &gpu_fb_shadow[(size_t)gpu_fb_slot(fb)];
    EXPECT_EQ(r[FBS_COLOR0], arr);
    // The layer is stored plus one: layer 1 is 2, and 0 is left to mean the whole texture.
    EXPECT_EQ(r[FBS_COLOR_LAYER], 2);
    EXPECT_EQ(r[FBS_COLOR1], second);
    gpu_viewport(0, 0, 4, 4);
    gpu_clear_color(0, 0x10000, 0, 0x10000);
    // One clear fills all enabled draw buffers, so both the array layer and the second texture
    // must turn green.
    gpu_clear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> layers(4 * 4 * 4 * 2);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
    gpu_bind_texture(2, arr);
    gpu_tex_read(2, GL_RGBA, GL_UNSIGNED_BYTE, layers.data());
    // A layer is 4 * 4 * 4 = 64 bytes, so byte 65 is the green of the first pixel in layer 1.
    // Layer 0 was given no data and isn't looked at.
    EXPECT_EQ(layers[64 + 1], 255);  // layer 1 cleared green
    std::vector<uint8_t> px(4 * 4 * 4);
    gpu_bind_texture(1, second);
    gpu_tex_read(1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(px[1], 255);
    // A depth-only framebuffer.
    int depth = tex_render_new(4, 4, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST);
    int dfb = gpu_fb_new();
    gpu_fb_bind(dfb);
    gpu_fb_attach_depth(depth);
    // With no colour attached, drawing to colour is switched off, which the GL_NONE below
    // confirms.
    gpu_fb_no_color();
    EXPECT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(gl_int(GL_DRAW_BUFFER), (GLint)GL_NONE);
    gpu_fb_bind(0);
    gpu_wireframe(1);
    // Room for two values, because this query may return one for front faces and one for back
    // faces.
    GLint mode[2] = {0, 0};
    glGetIntegerv(0x0B40 /* GL_POLYGON_MODE */, mode);
    EXPECT_EQ(mode[0], (GLint)GL_LINE);
    gpu_wireframe(0);
    EXPECT_EQ(glGetError(), 0u);
}
