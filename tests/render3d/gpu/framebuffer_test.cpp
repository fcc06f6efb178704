/*
 * Checks the bookkeeping of the framebuffer layer without a driver: a fake GL logs the calls and
 * their arguments. Binding sets gpu_fb_cur, attaching writes to the current framebuffer's row in
 * gpu_fb_shadow, and gpu_fb_describe turns that row and the recorded texture sizes into text. A
 * row is 8 integers, found through gpu_fb_slot. The last test switches to the Vulkan backend,
 * where the same functions must keep their state without a single GL call.
 */
#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "texture_fake_gl.h"

namespace {
// Looks the row up anew on each use, since the table may move when it grows. The id has to be
// positive: for 0 the slot is -1.
const int32_t* fbrow(int id) { return &gpu_fb_shadow[(size_t)gpu_fb_slot(id)]; }
}  // namespace

TEST(FramebufferShadow, GrowsByDoublingFrom64) {
    fakegl::Scope gl;
    // The default framebuffer has no row, and asking for it doesn't allocate the table.
    EXPECT_EQ(gpu_fb_slot(0), -1);
    EXPECT_TRUE(gpu_fb_shadow.empty());
    // Row 3 starts at 3 * 8 = 24; the first real id brings in 64 rows at once.
    EXPECT_EQ(gpu_fb_slot(3), 24);
    EXPECT_EQ(gpu_fb_shadow.size(), 64u * 8);
    // Id 64 is the first one past rows 0 to 63, so the table doubles to 128.
    EXPECT_EQ(gpu_fb_slot(64), 64 * 8);
    EXPECT_EQ(gpu_fb_shadow.size(), 128u * 8);
    // One request may need several doublings: 128, 256, 512, 1024.
    gpu_fb_slot(1000);
    EXPECT_EQ(gpu_fb_shadow.size(), 1024u * 8);
}

TEST(FramebufferShadow, AttachmentsAreRecorded) {
    fakegl::Scope gl;
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    EXPECT_EQ(gpu_fb_cur, fb);
    gpu_fb_attach_layer(0, 11, 0);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR0], 11);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR_LAYER], 1);  // layer 0 told apart from the whole texture
    gpu_fb_attach(0, 12);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR0], 12);
    // Attaching a whole texture must clear the layer left by the call before, or the row would
    // claim layer 0 of texture 12.
    EXPECT_EQ(fbrow(fb)[FBS_COLOR_LAYER], 0);
    gpu_fb_attach(1, 13);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR1], 13);
    // Colour attachment 2 reaches GL and leaves the row.
    fakegl::calls.clear();
    gpu_fb_attach(2, 14);
    EXPECT_EQ(fakegl::last("glFramebufferTexture2D")->args[1], (long long)GL_COLOR_ATTACHMENT0 + 2);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR0], 12);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR1], 13);
    gpu_fb_attach_depth_layer(20, 3);
    EXPECT_EQ(fbrow(fb)[FBS_DEPTH], 20);
    // Layer 3 is kept as 4, the same plus-one rule as for colour.
    EXPECT_EQ(fbrow(fb)[FBS_DEPTH_LAYER], 4);
    gpu_fb_attach_depth(21);
    EXPECT_EQ(fbrow(fb)[FBS_DEPTH_LAYER], 0);

    // Renderbuffers: 0 samples plain storage, 1 sample multisampled; the row takes the samples.
    int rb = gpu_rb_new();
    gpu_rb_storage(rb, GL_RGBA16F, 64, 64, 0);
    EXPECT_EQ(fakegl::count("glRenderbufferStorage"), 1);
    gpu_rb_storage(rb, GL_RGBA16F, 64, 64, 1);
    EXPECT_EQ(fakegl::count("glRenderbufferStorageMultisample"), 1);
    gpu_rb_storage(rb, GL_RGBA16F, 64, 64, 4);
    gpu_fb_attach_rb(0, rb);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR_RB], rb);
    // The attach call carries no sample count; the 4 comes from the renderbuffer's latest storage
    // call.
    EXPECT_EQ(fbrow(fb)[FBS_SAMPLES], 4);
    EXPECT_EQ(fbrow(fb)[FBS_COLOR0], 12);  // under GL a renderbuffer is not a colour texture
    gpu_fb_attach_depth_rb(rb + 1);
    EXPECT_EQ(fbrow(fb)[FBS_DEPTH_RB], rb + 1);

    gpu_fb_draw_buffers(2);
    EXPECT_EQ(fakegl::last("glDrawBuffers")->args,
              (std::vector<long long>{2, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT0 + 1}));
    gpu_fb_draw_buffers(12);  // the list holds 8
    // 12 buffers are cut to the 8 that the list has room for, instead of running past its end.
    EXPECT_EQ(fakegl::last("glDrawBuffers")->args[0], 8);

    // Freeing the current framebuffer clears its row and leaves gpu_fb_cur.
    gpu_fb_free(fb);
    // The id stays current although its row is empty, so a caller has to bind something else
    // itself.
    EXPECT_EQ(gpu_fb_cur, fb);
    for (int f = 0; f < FBS_FIELDS; f++) EXPECT_EQ(fbrow(fb)[f], 0);
    fakegl::calls.clear();
    gpu_fb_free(0);
    EXPECT_EQ(fakegl::count("glDeleteFramebuffers"), 0);

    // The default framebuffer bound: the GL call is made, nothing is recorded.
    gpu_fb_bind(0);
    gpu_fb_attach(0, 30);
    EXPECT_EQ(fakegl::count("glFramebufferTexture2D"), 1);
}

TEST(FramebufferShadow, Describe) {
    fakegl::Scope gl;
    gpu_bind_texture(1, 12);
    // The uploads matter here: size and format in the text come from what was recorded for the
    // texture, not from the framebuffer.
    gpu_tex_upload(0x881A, 1920, 1080, GL_RGBA, GL_HALF_FLOAT, nullptr);
    gpu_bind_texture(1, 13);
    gpu_tex_upload(GL_DEPTH_COMPONENT32F, 512, 256, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gpu_fb_bind(3);
    gpu_fb_attach(0, 12);
    gpu_fb_attach_depth(13);
    gpu_fb_bind(4);
    gpu_fb_attach_depth(13);
    gpu_fb_bind(5);
    gpu_fb_attach_rb(0, 40);
    // Framebuffer 3 has both attachments and names just the colour one; 4 falls back to depth; 5
    // has a renderbuffer, which isn't described. The formats are printed in decimal: 0x881A is
    // 34842.
    struct Case {
        int fb;
        const char* want;
    } cases[] = {
        {0, "the default framebuffer"},
        {3, "framebuffer 3 (colour texture 12, 1920x1080, format 34842)"},
        {4, "framebuffer 4 (depth texture 13, 512x256, format 36012)"},
        {5, "framebuffer 5 (nothing recorded attached)"},
        {9000, "framebuffer 9000 (nothing recorded attached)"},
        {-2, "framebuffer -2"},
    };
    // Id 9000 lies past the table. A lookup through gpu_fb_slot would grow it, so the size is
    // compared before and after.
    size_t before = gpu_fb_shadow.size();
    for (const Case& c : cases) EXPECT_EQ(gpu_fb_describe(c.fb), c.want);
    EXPECT_EQ(gpu_fb_shadow.size(), before);  // describing reads only
}

TEST(FramebufferOps, GlCalls) {
    fakegl::Scope gl;
    gpu_wireframe(2);
    EXPECT_EQ(fakegl::last("glPolygonMode")->args[1], (long long)GL_LINE);
    gpu_wireframe(0);
    EXPECT_EQ(fakegl::last("glPolygonMode")->args[1], (long long)GL_FILL);
    gpu_fb_bind_read(7);
    gpu_fb_bind_draw(0);
    EXPECT_EQ(fakegl::calls[fakegl::calls.size() - 2].args, (std::vector<long long>{GL_READ_FRAMEBUFFER, 7}));
    EXPECT_EQ(gpu_fb_cur, 0);  // read and draw binds leave the current framebuffer
    gpu_blit(320, 200, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Source and target rectangles are the same, so nothing is scaled. The mask is 0x4000 for
    // colour plus 0x100 for depth, and GL allows depth to be blitted with GL_NEAREST only.
    EXPECT_EQ(fakegl::last("glBlitFramebuffer")->args,
              (std::vector<long long>{0, 0, 320, 200, 0, 0, 320, 200, 0x4100, GL_NEAREST}));
    fakegl::status = 0x8CD6;
    // The driver's answer is passed on unchanged, including one that isn't "complete".
    EXPECT_EQ(gpu_fb_status(), 0x8CD6);
    EXPECT_EQ(gpu_max_samples(), 4);
    EXPECT_EQ(gpu_default_fb(), 0);
}

TEST(FramebufferOps, VulkanSide) {
    fakegl::Scope gl;
    // Backend 2 is Vulkan. From here on the calls change variables and rows, and the fake GL has
    // to stay silent.
    gpu_backend = 2;
    int a = gpu_fb_new(), b = gpu_fb_new();
    EXPECT_EQ(b, a + 1);
    gpu_fb_bind(b);
    EXPECT_EQ(gpu_fb_cur, b);
    gpu_fb_attach_rb(0, 5);
    gpu_fb_attach_depth_rb(6);
    EXPECT_EQ(fbrow(b)[FBS_COLOR0], 5);  // under Vulkan renderbuffers are images on the attachments
    EXPECT_EQ(fbrow(b)[FBS_DEPTH], 6);
    EXPECT_EQ(gpu_fb_status(), 0x8CD5);  // complete even without attachments
    gpu_fb_bind_read(a);
    gpu_fb_bind_draw(b);
    // Read and draw binds become the source and target of a later blit.
    EXPECT_EQ(gpu_blit_src, a);
    EXPECT_EQ(gpu_blit_dst, b);
    gpu_wireframe(2);
    // Any nonzero argument is stored as 1, and the Vulkan state snapshot must show the same value.
    EXPECT_EQ(gpu_wireframe_flag, 1);
    EXPECT_EQ(gvk_state_snapshot().wireframe, 1);
    gpu_wireframe(0);
    EXPECT_EQ(gpu_wireframe_flag, 0);
    gpu_fb_free(b);
    EXPECT_EQ(fbrow(b)[FBS_COLOR0], 0);
    EXPECT_TRUE(fakegl::calls.empty());
}
