#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render3d/gpu/bc3.h"
#include "render3d/gpu/gl.h"
#include "render3d/vk/gvk.h"
#include "vk_lavapipe.h"

namespace {

struct VkImages : vklava::Clean {
    void SetUp() override {
        testing::internal::CaptureStdout();
        bool ok = vklava::device();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << gvk_fail_reason;
    }
};

// Submissions as the queue saw them (command buffers in each), and the submissions made before
// each image was destroyed.
struct SubmitSpy {
    GvkFns real;
    std::vector<uint32_t> buffers;
    std::vector<size_t> destroyed_after;
};
SubmitSpy submit_spy;

VkResult spy_submit(VkQueue q, uint32_t n, const VkSubmitInfo* si, VkFence f) {
    for (uint32_t i = 0; i < n; i++) submit_spy.buffers.push_back(si[i].commandBufferCount);
    return submit_spy.real.vkQueueSubmit(q, n, si, f);
}

void spy_destroy_image(VkDevice d, VkImage im, const void* a) {
    submit_spy.destroyed_after.push_back(submit_spy.buffers.size());
    submit_spy.real.vkDestroyImage(d, im, a);
}

}  // namespace

TEST_F(VkImages, NewImagesTransitionInTheNextSubmission) {
    gvk_cmd_submit_wait(gvk_cmd_begin());  // nothing left from before
    submit_spy = SubmitSpy{vkf, {}, {}};
    vkf.vkQueueSubmit = spy_submit;
    vkf.vkDestroyImage = spy_destroy_image;
    // Three images made: nothing submitted yet; the upload into one carries all three transitions.
    uint32_t t[3];
    for (uint32_t& id : t) {
        id = gvk_image_new();
        ASSERT_TRUE(gvk_image_create(id, 0, GL_RGBA8, 4, 4, 1, 0));
    }
    EXPECT_TRUE(submit_spy.buffers.empty());
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 5);
    ASSERT_TRUE(gvk_image_upload(t[1], GL_RGBA8, 4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data()));
    EXPECT_EQ(submit_spy.buffers, std::vector<uint32_t>{2});
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(gvk_image_read(t[1], 0, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_EQ(back, px);
    EXPECT_EQ(submit_spy.buffers, (std::vector<uint32_t>{2, 1}));  // nothing new was waiting
    // Images whose transitions went out are destroyed at once, freed or made again, with nothing in
    // flight; one freed while its transition still waits has the transition submitted, and is
    // destroyed once that submission is complete.
    gvk_image_free(t[0]);
    ASSERT_TRUE(gvk_image_create(t[2], 0, GL_RGBA8, 8, 8, 1, 0));
    ASSERT_EQ(submit_spy.destroyed_after.size(), 2u);
    EXPECT_EQ(submit_spy.destroyed_after[0], 2u);
    EXPECT_EQ(submit_spy.destroyed_after[1], 2u);
    gvk_image_free(t[2]);
    EXPECT_EQ(submit_spy.buffers, (std::vector<uint32_t>{2, 1, 2}));
    gvk_idle();
    ASSERT_EQ(submit_spy.destroyed_after.size(), 3u);
    EXPECT_EQ(submit_spy.destroyed_after.back(), 3u);
    gvk_image_free(t[1]);
    vkf = submit_spy.real;
}

TEST_F(VkImages, UploadsReadBackAndGenerations) {
    uint32_t t = gvk_image_new();
    EXPECT_EQ(gvk_images[t].generation, 0u);
    // RGB bytes land in a four-channel image with opaque alpha.
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGB8, 4, 2, 1, 0));
    EXPECT_EQ(gvk_images[t].generation, 1u);
    std::vector<uint8_t> rgb(4 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (uint8_t)(i * 7);
    ASSERT_TRUE(gvk_image_upload(t, GL_RGB8, 4, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data()));
    std::vector<uint8_t> rgba(4 * 2 * 4);
    ASSERT_TRUE(gvk_image_read(t, 0, GL_RGB8, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
    for (int p = 0; p < 8; p++) {
        EXPECT_EQ(rgba[(size_t)p * 4 + 3], 255);
        EXPECT_EQ(rgba[(size_t)p * 4 + 1], rgb[(size_t)p * 3 + 1]);
    }
    std::vector<uint8_t> back(4 * 2 * 3);
    ASSERT_TRUE(gvk_image_read(t, 0, GL_RGB8, 4, 2, GL_RGB, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_EQ(back, rgb);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gvk_image_read(t, 0, GL_RGB8, 4, 2, GL_RGBA, GL_FLOAT, rgba.data()));
    EXPECT_FALSE(gvk_image_create(t, 0, 0x822D, 4, 2, 1, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "r3d: vulkan: no read-back conversion for GL format 32849 as 6408/5126\n"
              "r3d: vulkan: no image format for GL format 33325\n");
    EXPECT_EQ(gvk_images[t].generation, 1u);  // untouched
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, 4, 2, 1, 0));
    EXPECT_EQ(gvk_images[t].generation, 3u);
    gvk_image_free(t);
    EXPECT_EQ(gvk_images[t].generation, 4u);
    gvk_image_free(t);
    EXPECT_EQ(gvk_images[t].generation, 4u);
    EXPECT_FALSE(gvk_image_exists(t));
}

TEST_F(VkImages, MipChainsSamplesAndDepth) {
    uint32_t t = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, 300, 200, 1, 1));
    EXPECT_EQ(gvk_images[t].mips, 9);
    uint32_t d = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(d, 0, GL_DEPTH_COMPONENT32F, 64, 64, 1, 1));
    EXPECT_EQ(gvk_images[d].mips, 1);
    EXPECT_TRUE(gvk_image_mipmaps(d, 64, 64));
    gvk_next_samples = 4;
    uint32_t m = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(m, 0, GL_RGBA8, 64, 64, 1, 1));
    gvk_next_samples = 1;
    EXPECT_EQ(gvk_images[m].mips, 1);
    EXPECT_EQ(gvk_images[m].samples, 4);

    // A one-level 2 x 2 checker gains its levels; level 1 averages to grey.
    uint32_t c = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(c, 0, GL_RGBA8, 2, 2, 1, 0));
    const uint8_t checker[16] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    ASSERT_TRUE(gvk_image_upload(c, GL_RGBA8, 2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, checker));
    uint32_t gen = gvk_images[c].generation;
    ASSERT_TRUE(gvk_image_mipmaps(c, 2, 2));
    EXPECT_EQ(gvk_images[c].mips, 2);
    EXPECT_EQ(gvk_images[c].generation, gen + 1);
    // Read level 1 by copying it out through a staging buffer.
    uint8_t* host = static_cast<uint8_t*>(gvk_staging_new(4, VK_BUFFER_USAGE_TRANSFER_DST_BIT));
    ASSERT_NE(host, nullptr);
    VkCommandBuffer cmd = gvk_cmd_begin();
    gvk_image_barrier(cmd, gvk_images[c].image, 0, 1, 1, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy bc = {};
    bc.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 1, 0, 1};
    bc.imageExtent = {1, 1, 1};
    vkf.vkCmdCopyImageToBuffer(cmd, gvk_images[c].image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                               gvk_staging_buffer(), 1, &bc);
    gvk_image_barrier(cmd, gvk_images[c].image, 0, 1, 1, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_TRUE(gvk_cmd_submit_wait(cmd));
    EXPECT_NEAR(host[0], 128, 2);
    EXPECT_NEAR(host[1], 128, 2);
    EXPECT_EQ(host[3], 255);
    gvk_staging_free();
    for (uint32_t s : {t, d, m, c}) gvk_image_free(s);
}

TEST_F(VkImages, LargeMippedTextureReadsBackExactly) {
    const int n = 2048;
    std::vector<uint8_t> px((size_t)n * n * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)((i * 2654435761u) >> 13);
    uint32_t t = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, n, n, 1, 1));
    ASSERT_TRUE(gvk_image_upload(t, GL_RGBA8, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data()));
    ASSERT_TRUE(gvk_image_mipmaps(t, n, n));
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(gvk_image_read(t, 0, GL_RGBA8, n, n, GL_RGBA, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_TRUE(back == px);
    // 8-bit texels with fewer channels than the image's read back with the others opaque, large ones
    // (filled on several threads, in bands that do not divide the rows) as small.
    struct Widen {
        uint32_t ifmt, format;
        int channels, w, h;
    };
    const Widen widen[] = {{0x8C41, GL_RGB, 3, 2047, 1031}, {0x8C41, GL_RGB, 3, 5, 3}, {GL_RGBA8, GL_RG, 2, 1999, 2100},
                           {GL_RGBA8, GL_RED, 1, 7, 2}};
    for (const Widen& k : widen) {
        SCOPED_TRACE(testing::Message() << k.channels << " channels, " << k.w << " x " << k.h);
        const size_t texels = (size_t)k.w * k.h;
        std::vector<uint8_t> in(texels * k.channels), got(texels * 4), want(texels * 4, 255);
        for (size_t i = 0; i < in.size(); i++) in[i] = (uint8_t)((i * 2654435761u) >> 9);
        for (size_t p = 0; p < texels; p++)
            for (int c = 0; c < k.channels; c++) want[p * 4 + c] = in[p * k.channels + c];
        uint32_t w = gvk_image_new();
        ASSERT_TRUE(gvk_image_create(w, 0, k.ifmt, k.w, k.h, 1, 0));
        ASSERT_TRUE(gvk_image_upload(w, k.ifmt, k.w, k.h, 1, k.format, GL_UNSIGNED_BYTE, in.data()));
        ASSERT_TRUE(gvk_image_read(w, 0, k.ifmt, k.w, k.h, GL_RGBA, GL_UNSIGNED_BYTE, got.data()));
        EXPECT_TRUE(got == want);
        gvk_image_free(w);
    }
    // A 16-bit array texture with swapped bytes keeps every layer.
    uint32_t a = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(a, 1, 0x822A, 2, 1, 3, 0));
    const uint8_t be[12] = {0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    gvk_swap_bytes = 1;
    ASSERT_TRUE(gvk_image_upload(a, 0x822A, 2, 1, 3, GL_RED, GL_UNSIGNED_SHORT, be));
    gvk_swap_bytes = 0;
    uint8_t out[4] = {};
    ASSERT_TRUE(gvk_image_read(a, 0, 0x822A, 2, 1, GL_RED, GL_UNSIGNED_SHORT, out));
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    // Each layer reads back alone; a layer past the last reads nothing.
    for (int l = 1; l < 3; l++) {
        ASSERT_TRUE(gvk_image_read(a, l, 0x822A, 2, 1, GL_RED, GL_UNSIGNED_SHORT, out)) << l;
        for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], be[l * 4 + (i ^ 1)]) << l << " " << i;
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gvk_image_read(a, 3, 0x822A, 2, 1, GL_RED, GL_UNSIGNED_SHORT, out));
    EXPECT_FALSE(gvk_image_read(a, -1, 0x822A, 2, 1, GL_RED, GL_UNSIGNED_SHORT, out));
    testing::internal::GetCapturedStdout();
    gvk_image_free(t);
    gvk_image_free(a);
}

namespace {

// Every level of an 8-bit image, one after another, copied out through a staging buffer.
std::vector<uint8_t> levels_read(uint32_t slot, int w, int h, int channels) {
    const GvkImage& im = gvk_images[slot];
    std::vector<VkBufferImageCopy> regions((size_t)im.mips);
    int64_t total = 0;
    for (int i = 0; i < im.mips; i++) {
        VkBufferImageCopy& c = regions[(size_t)i];
        c = {};
        c.bufferOffset = (VkDeviceSize)total;
        c.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i, 0, 1};
        c.imageExtent = {(uint32_t)w, (uint32_t)h, 1};
        total += (int64_t)w * h * channels;
        w = w / 2 > 0 ? w / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
    }
    uint8_t* host = static_cast<uint8_t*>(gvk_staging_new(total, VK_BUFFER_USAGE_TRANSFER_DST_BIT));
    if (!host) return {};
    VkCommandBuffer cmd = gvk_cmd_begin();
    gvk_image_barrier(cmd, im.image, 0, 0, (uint32_t)im.mips, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    vkf.vkCmdCopyImageToBuffer(cmd, im.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, gvk_staging_buffer(),
                               (uint32_t)regions.size(), regions.data());
    gvk_image_barrier(cmd, im.image, 0, 0, (uint32_t)im.mips, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    std::vector<uint8_t> out;
    if (gvk_cmd_submit_wait(cmd)) out.assign(host, host + total);
    gvk_staging_free();
    return out;
}

}  // namespace

// An 8-bit upload into a mipped image fills the levels itself. Linear levels must be the very levels
// the device's linear blit chain makes from the same texels (odd sizes, one-texel rows, levels large
// enough to be filtered on several threads); sRGB levels are the ones OpenGL's textures are given,
// filtered in linear light, at most a step from the device's own sRGB blits.
TEST_F(VkImages, UploadedMipChainsMatchTheBlitChain) {
    struct Case {
        uint32_t ifmt, format;
        int channels, w, h, srgb;
    };
    const Case cases[] = {
        {GL_RGBA8, GL_RGBA, 4, 64, 64, 0}, {GL_RGBA8, GL_RGBA, 4, 37, 20, 0}, {0x8229, GL_RED, 1, 5, 1, 0},
        {0x8229, GL_RED, 1, 61, 40, 0},    {0x822B, GL_RG, 2, 30, 7, 0},      {GL_RGBA8, GL_RGBA, 4, 300, 530, 0},
        {0x8C43, GL_RGBA, 4, 45, 33, 1},   {0x8C43, GL_RGBA, 4, 300, 530, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << k.ifmt << ", " << k.w << " x " << k.h);
        std::vector<uint8_t> px((size_t)k.w * k.h * k.channels);
        for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)((i * 2654435761u) >> 11);
        uint32_t cpu = gvk_image_new(), dev = gvk_image_new();
        for (uint32_t t : {cpu, dev}) {
            ASSERT_TRUE(gvk_image_create(t, 0, k.ifmt, k.w, k.h, 1, 1));
            ASSERT_TRUE(gvk_image_upload(t, k.ifmt, k.w, k.h, 1, k.format, GL_UNSIGNED_BYTE, px.data()));
            EXPECT_EQ(gvk_images[t].mips_ready, 1);
        }
        // The first mip request has nothing left to do; the other image is built by the device.
        ASSERT_TRUE(gvk_image_mipmaps(cpu, k.w, k.h));
        EXPECT_EQ(gvk_images[cpu].mips_ready, 0);
        gvk_images[dev].mips_ready = 0;
        ASSERT_TRUE(gvk_image_mipmaps(dev, k.w, k.h));
        const std::vector<uint8_t> a = levels_read(cpu, k.w, k.h, k.channels);
        const std::vector<uint8_t> b = levels_read(dev, k.w, k.h, k.channels);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + (long)px.size(), px.begin()));
        if (!k.srgb) {
            EXPECT_TRUE(a == b);
        } else {
            // Level by level from the one above, as OpenGL's upload makes them.
            std::vector<uint8_t> gl(px);
            size_t at = 0;
            for (int lw = k.w, lh = k.h; lw > 1 || lh > 1;) {
                const int nw = lw / 2 > 0 ? lw / 2 : 1, nh = lh / 2 > 0 ? lh / 2 : 1;
                gl.resize(gl.size() + (size_t)nw * nh * 4);
                texels_half_filtered_srgb(gl.data() + at, lw, lh, 4, gl.data() + at + (size_t)lw * lh * 4, 1);
                at += (size_t)lw * lh * 4;
                lw = nw;
                lh = nh;
            }
            EXPECT_TRUE(a == gl);
            int worst = 0;
            for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, std::abs((int)a[i] - (int)b[i]));
            EXPECT_LE(worst, 1);
        }
        gvk_image_free(cpu);
        gvk_image_free(dev);
    }
    // An image drawn or copied into after its upload has a stale chain: the next request builds it.
    uint32_t s = gvk_image_new(), d = gvk_image_new();
    const uint8_t texel[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
    for (uint32_t t : {s, d}) {
        ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, 2, 2, 1, 1));
        ASSERT_TRUE(gvk_image_upload(t, GL_RGBA8, 2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel));
    }
    VkCommandBuffer cmd = gvk_cmd_begin();
    gvk_copy_image(cmd, s, d, 0, 2, 2);
    ASSERT_TRUE(gvk_cmd_submit_wait(cmd));
    EXPECT_EQ(gvk_images[d].mips_ready, 0);
    cmd = gvk_cmd_begin();
    gvk_attachment_barrier(cmd, s, 0, 0, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                           VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    gvk_attachment_barrier(cmd, s, 0, 0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                           VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_TRUE(gvk_cmd_submit_wait(cmd));
    EXPECT_EQ(gvk_images[s].mips_ready, 0);
    gvk_image_free(s);
    gvk_image_free(d);
}

TEST_F(VkImages, SamplersAreCachedAndMemoised) {
    size_t n = gvk_sampler_list.size();
    VkSampler a = gvk_sampler_get(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    VkSampler b = gvk_sampler_get(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // A 0 min filter and the explicit default make two keys.
    gvk_sampler_get(0, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    gvk_sampler_get((int)GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    EXPECT_EQ(gvk_sampler_list.size(), n + 3);
    uint32_t t = gvk_image_new();
    VkSampler m = gvk_sampler_for_texture((int)t, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    EXPECT_EQ(m, a);
    EXPECT_EQ(gvk_images[t].sampler, a);
    EXPECT_EQ(gvk_images[t].sampler_key & 1u, 1u);
    // The memo survives the image being made and freed.
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, 4, 4, 1, 0));
    gvk_image_free(t);
    EXPECT_EQ(gvk_images[t].sampler, a);
}

namespace {

// Fence waits made, and buffers destroyed; fences never look signalled unless waited for, so that
// what stays in flight does not depend on how fast the device is.
struct WaitSpy {
    GvkFns real;
    int waits;
    std::vector<VkBuffer> destroyed;
};
WaitSpy wait_spy;

VkResult spy_wait(VkDevice d, uint32_t n, const VkFence* f, VkBool32 all, uint64_t t) {
    wait_spy.waits++;
    return wait_spy.real.vkWaitForFences(d, n, f, all, t);
}
VkResult spy_fence_status(VkDevice, VkFence) { return VK_NOT_READY; }
void spy_destroy_buffer(VkDevice d, VkBuffer b, const void* a) {
    wait_spy.destroyed.push_back(b);
    wait_spy.real.vkDestroyBuffer(d, b, a);
}

}  // namespace

// Uploads and frames are submitted without a wait; a wait comes where the CPU touches what they read:
// a buffer refilled in place after a frame read it, the next frame's uniform ring, a read-back. What
// they let go of is destroyed once they are complete.
TEST_F(VkImages, UploadsAndFramesRunWhileTheCpuGoesOn) {
    ASSERT_TRUE(gvk_idle());
    wait_spy = WaitSpy{vkf, 0, {}};
    vkf.vkWaitForFences = spy_wait;
    vkf.vkGetFenceStatus = spy_fence_status;
    vkf.vkDestroyBuffer = spy_destroy_buffer;
    const int n = 64;
    std::vector<uint8_t> px((size_t)n * n * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 7 + 3);
    uint32_t t = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(t, 0, GL_RGBA8, n, n, 1, 0));
    ASSERT_TRUE(gvk_image_upload(t, GL_RGBA8, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data()));
    EXPECT_EQ(wait_spy.waits, 0);
    EXPECT_EQ(gvk_inflight_count(), 1);

    // A frame reads two buffers; it ends without a wait.
    uint32_t kept = gvk_buffer_new(), dropped = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_fill(kept, 64, px.data()));
    ASSERT_TRUE(gvk_buffer_fill(dropped, 64, px.data()));
    ASSERT_NE(gvk_frame_cmd(), nullptr);
    gvk_buffer_used(kept);
    gvk_buffer_used(dropped);
    const uint32_t frame = gvk_frame.counter;
    gvk_frame_end();
    EXPECT_EQ(gvk_frame.counter, frame + 1);
    EXPECT_EQ(wait_spy.waits, 0);
    EXPECT_EQ(gvk_inflight_count(), 2);
    EXPECT_LT(gvk_frame_done, frame);

    // Freed while the frame runs: destroyed after it, as the upload's staging buffer is.
    const VkBuffer gone = gvk_buffers[dropped].buffer;
    gvk_buffer_free(dropped);
    EXPECT_TRUE(wait_spy.destroyed.empty());
    // Refilled in place: the frame that read it is waited for first, and only it.
    const VkBuffer before = gvk_buffers[kept].buffer;
    ASSERT_TRUE(gvk_buffer_fill(kept, 64, px.data() + 64));
    EXPECT_EQ(gvk_buffers[kept].buffer, before);
    EXPECT_GE(gvk_frame_done, frame);
    EXPECT_EQ(wait_spy.destroyed.size(), 2u);
    EXPECT_EQ(std::count(wait_spy.destroyed.begin(), wait_spy.destroyed.end(), gone), 1);
    EXPECT_EQ(gvk_inflight_count(), 0);
    EXPECT_EQ(memcmp(gvk_buffer_mapping(kept), px.data() + 64, 64), 0);

    // The next frame waits for the one before at its start, then a read-back waits for everything.
    ASSERT_NE(gvk_frame_cmd(), nullptr);
    gvk_frame_end();
    const int waits = wait_spy.waits;
    ASSERT_NE(gvk_frame_cmd(), nullptr);
    EXPECT_EQ(wait_spy.waits, waits + 1);
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(gvk_image_read(t, 0, GL_RGBA8, n, n, GL_RGBA, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_EQ(back, px);
    EXPECT_EQ(gvk_inflight_count(), 0);
    gvk_flush();
    vkf = wait_spy.real;
    gvk_buffer_free(kept);
    gvk_image_free(t);
}

TEST_F(VkImages, BuffersAreRenamedOnlyWhenUsedThisFrame) {
    uint32_t b = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_alloc(b, 10));
    EXPECT_EQ(gvk_buffers[b].size, 64);
    VkBuffer first = gvk_buffers[b].buffer;
    ASSERT_TRUE(gvk_buffer_alloc(b, 64));
    EXPECT_EQ(gvk_buffers[b].buffer, first);
    ASSERT_TRUE(gvk_buffer_alloc(b, 65));
    EXPECT_EQ(gvk_buffers[b].size, 65);
    VkBuffer grown = gvk_buffers[b].buffer;
    // Refilled twice before any use: in place.
    ASSERT_TRUE(gvk_buffer_fill(b, 16, "0123456789abcdef"));
    EXPECT_EQ(gvk_buffers[b].buffer, grown);
    // Used this frame, then refilled: a new buffer, the old one retired until the frame is done.
    gvk_buffer_used(b);
    ASSERT_TRUE(gvk_buffer_fill(b, 16, "0123456789abcdef"));
    EXPECT_NE(gvk_buffers[b].buffer, grown);
    EXPECT_EQ(gvk_retired_buffers.size(), 1u);
    gvk_frame_garbage_free();
    EXPECT_TRUE(gvk_retired_buffers.empty());
    // Used in an earlier frame: in place.
    VkBuffer cur = gvk_buffers[b].buffer;
    gvk_buffer_used(b);
    gvk_frame.counter++;
    ASSERT_TRUE(gvk_buffer_fill(b, 16, nullptr));
    EXPECT_EQ(gvk_buffers[b].buffer, cur);
    // Pinned: in place within the frame unless it needs more room.
    gvk_buffer_pin(b);
    gvk_buffer_used(b);
    ASSERT_TRUE(gvk_buffer_alloc(b, 32));
    EXPECT_EQ(gvk_buffers[b].buffer, cur);
    ASSERT_TRUE(gvk_buffer_alloc(b, 4096));
    EXPECT_NE(gvk_buffers[b].buffer, cur);
    EXPECT_TRUE(gvk_buffer_pinned(b));
    // Freeing a used buffer retires it; an unused one goes at once. Bad ids are refused.
    gvk_buffer_used(b);
    gvk_buffer_free(b);
    EXPECT_EQ(gvk_retired_buffers.size(), 2u);
    EXPECT_TRUE(gvk_buffer_pinned(b));
    uint32_t c = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_alloc(c, 8));
    gvk_buffer_free(c);
    EXPECT_EQ(gvk_retired_buffers.size(), 2u);
    EXPECT_FALSE(gvk_buffer_alloc(0, 8));
    EXPECT_FALSE(gvk_buffer_alloc((uint32_t)gvk_buffers.size(), 8));
    EXPECT_FALSE(gvk_buffer_fill(0, 8, "x"));
    gvk_frame_garbage_free();
}

// On the software device a freed image's pages leave the process at once, while the image beside it
// in the same block keeps every texel.
TEST_F(VkImages, FreedImagePagesGoBackAndTheNeighbourKeepsItsTexels) {
    ASSERT_EQ(gvk_cpu_device, 1);
    const int n = 512;
    std::vector<uint8_t> px((size_t)n * n * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 13 + 1);
    uint32_t t[2];
    for (uint32_t& id : t) {
        id = gvk_image_new();
        ASSERT_TRUE(gvk_image_create(id, 0, GL_RGBA8, n, n, 1, 0));
        ASSERT_TRUE(gvk_image_upload(id, GL_RGBA8, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data()));
    }
    ASSERT_TRUE(gvk_idle());  // the uploads have run
    const GvkAlloc a = gvk_allocs[(size_t)gvk_images[t[0]].alloc];
    ASSERT_GE(a.block, 0);
    ASSERT_EQ(gvk_allocs[(size_t)gvk_images[t[1]].alloc].block, a.block);
    uint8_t* pages = static_cast<uint8_t*>(gvk_blocks[(size_t)a.block].pages);
    ASSERT_NE(pages, nullptr);
    const long page = sysconf(_SC_PAGESIZE);
    auto resident = [&](int64_t off, int64_t size) {
        const uintptr_t from = ((uintptr_t)(pages + off) + (uintptr_t)page - 1) / (uintptr_t)page * (uintptr_t)page;
        const uintptr_t to = (uintptr_t)(pages + off + size) / (uintptr_t)page * (uintptr_t)page;
        std::vector<unsigned char> in((to - from) / (uintptr_t)page);
        EXPECT_EQ(mincore(reinterpret_cast<void*>(from), to - from, in.data()), 0);
        size_t r = 0;
        for (unsigned char c : in) r += c & 1;
        return r;
    };
    EXPECT_GT(resident(a.offset, a.size), 0u);
    gvk_image_free(t[0]);
    gvk_idle();  // nothing in flight reads it any more
    EXPECT_EQ(resident(a.offset, a.size), 0u);
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(gvk_image_read(t[1], 0, GL_RGBA8, n, n, GL_RGBA, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_EQ(back, px);
    gvk_image_free(t[1]);
}
