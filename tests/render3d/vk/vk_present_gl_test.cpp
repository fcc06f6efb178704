// The swapchain of the Vulkan backend on an X11 window (Xvfb) through lavapipe: creation and its log
// line, the present blit, a failed acquire, the HDR wish without an HDR10 display, and screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "vk_lavapipe.h"

namespace {

VkResult acquire_result = VK_SUCCESS;
GvkFns real;
VkResult VKAPI_PTR acquire(VkDevice d, VkSwapchainKHR s, uint64_t t, VkSemaphore sem, VkFence f, uint32_t* i) {
    if (acquire_result != VK_SUCCESS) return acquire_result;
    return real.vkAcquireNextImageKHR(d, s, t, sem, f, i);
}

struct VkPresent : vklava::Clean {
    void SetUp() override {
        window_open(320, 200, 1, "swapchain");
        ASSERT_NE(window_handle(), nullptr);
        testing::internal::CaptureStdout();
        bool ok = vklava::device(1);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << gvk_fail_reason;
        if (!gvk_surface_on) GTEST_SKIP() << "the device came up offscreen in this process";
        gpu_backend = 2;
        ASSERT_TRUE(gvk_descriptors_init());
        real = vkf;
        vkf.vkAcquireNextImageKHR = acquire;
        acquire_result = VK_SUCCESS;
    }
    void TearDown() override {
        vkf = real;
        vklava::Clean::TearDown();
        gpu_backend = 1;
    }
};

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST_F(VkPresent, SwapchainPresentAndAFailedAcquire) {
    ASSERT_TRUE(gvk_backbuffer_new(320, 200));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gvk_swapchain_new(320, 200));
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("r3d: vulkan swapchain 320x200, ", 0), 0u) << line;
    EXPECT_NE(line.find(" images, fifo, SDR\n"), std::string::npos) << line;
    EXPECT_EQ(gvk_swapchain.stale, 0);

    // A frame: cleared back buffer, presented once it is complete; the counter moves once.
    uint32_t counter = gvk_frame.counter;
    int presents = gvk_presents;
    gpu_fb_bind(gpu_default_fb());
    gvk_clear_color(0.2f, 0.4f, 0.6f, 1.0f);
    gvk_clear(GL_COLOR_BUFFER_BIT);
    gvk_fb_bind(5);
    gvk_fb_bind(0);
    gvk_frame_end();
    EXPECT_EQ(gvk_frame.counter, counter + 1);
    EXPECT_EQ(gvk_presents, presents + (gvk_frame_done >= counter ? 1 : 0));
    gvk_present_pending(true);
    EXPECT_EQ(gvk_frame_done, counter);
    EXPECT_EQ(gvk_presents, presents + 1);

    // An acquire that fails for another reason than an old swapchain signals no fence: no wait, the
    // failure line, the frame's work still submitted, and a rebuild at the next present.
    acquire_result = VK_ERROR_SURFACE_LOST_KHR;
    testing::internal::CaptureStdout();
    gvk_frame_cmd();
    gvk_frame_end();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "r3d: vulkan: vkAcquireNextImageKHR failed (VkResult -1000000000)\n");
    EXPECT_EQ(gvk_swapchain.stale, 1);
    EXPECT_EQ(gvk_frame.counter, counter + 2);
    EXPECT_EQ(gvk_presents, presents + 1);
    acquire_result = VK_SUCCESS;
    testing::internal::CaptureStdout();
    gvk_frame_end();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("r3d: vulkan swapchain 320x200, ", 0), 0u) << out;
    EXPECT_EQ(gvk_swapchain.stale, 0);
    gvk_frame_end();
    gvk_present_pending(true);
    EXPECT_EQ(gvk_presents, presents + 2);
}

TEST_F(VkPresent, HdrWishWithoutAnHdr10DisplayStaysSdrAndShotsAreTaken) {
    ASSERT_TRUE(gvk_backbuffer_new(1280, 720));
    const int wish = gvk_hdr_wanted;
    gvk_hdr_wanted = 1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gvk_swapchain_new(320, 200));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("r3d: vulkan: HDR output asked for, but this display offers no HDR10 swapchain\n"
                        "r3d: vulkan swapchain 320x200, ",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find(", SDR\n"), std::string::npos) << out;
    EXPECT_FALSE(gvk_hdr_active());
    EXPECT_EQ(gvk_backbuffer_format(), (int)GL_RGBA8);
    EXPECT_EQ(gvk_images[gvk_backbuffer.color].gl_format, (uint32_t)GL_RGBA8);

    // A 1280 x 720 back buffer, red in its bottom row: the file starts with the top row.
    std::vector<uint8_t> pic((size_t)1280 * 720 * 4, 0);
    for (size_t p = 0; p < (size_t)1280 * 720; p++) {
        pic[p * 4 + 2] = 200;
        pic[p * 4 + 3] = 255;
    }
    for (size_t x = 0; x < 1280; x++) {
        pic[x * 4 + 0] = 255;
        pic[x * 4 + 2] = 0;
    }
    ASSERT_TRUE(gvk_image_upload(gvk_backbuffer.color, GL_RGBA8, 1280, 720, 1, GL_RGBA, GL_UNSIGNED_BYTE, pic.data()));
    const std::string path = std::string(TV_BINARY_DIR) + "/vk_shot_1280.ppm";
    std::remove(path.c_str());
    const uint32_t counter = gvk_frame.counter;
    ASSERT_TRUE(gvk_screenshot(path.c_str()));
    EXPECT_EQ(gvk_frame.counter, counter + 1);  // the shot presented the frame
    std::string file = read_all(path);
    const std::string header = "P6\n1280 720\n255\n";
    ASSERT_EQ(file.size(), header.size() + (size_t)2764800);
    EXPECT_EQ(file.substr(0, header.size()), header);
    const uint8_t* px = reinterpret_cast<const uint8_t*>(file.data() + header.size());
    EXPECT_EQ(px[0], 0);     // the top row: blue
    EXPECT_EQ(px[2], 200);
    const uint8_t* last = px + (size_t)719 * 1280 * 3;
    EXPECT_EQ(last[0], 255);  // the bottom row: red
    EXPECT_EQ(last[2], 0);
    gvk_hdr_wanted = wish;
}
