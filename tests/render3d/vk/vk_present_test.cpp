#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"

TEST(VkSwapchain, ChoiceOfFormatModeAndImages) {
    const VkSurfaceFormatKHR bgra = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR rgba = {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR srgb = {VK_FORMAT_R8G8B8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR hdr = {VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_HDR10_ST2084_EXT};
    struct Case {
        const char* what;
        uint32_t min, max, cur_w;
        std::vector<VkSurfaceFormatKHR> formats;
        std::vector<VkPresentModeKHR> modes;
        int vsync, hdr_wish, colorspace;
        int ok;
        VkFormat format;
        VkPresentModeKHR mode;
        uint32_t images, width;
        int hdr;
    } cases[] = {
        {"the last SDR UNORM pair wins", 2, 8, 960, {bgra, rgba}, {VK_PRESENT_MODE_FIFO_KHR}, 1, 0, 0, 1,
         VK_FORMAT_R8G8B8A8_UNORM, VK_PRESENT_MODE_FIFO_KHR, 3, 960, 0},
        {"no UNORM pair: the first", 2, 8, 960, {srgb, hdr}, {}, 1, 0, 0, 1, VK_FORMAT_R8G8B8A8_SRGB,
         VK_PRESENT_MODE_FIFO_KHR, 3, 960, 0},
        {"vsync off prefers mailbox, then immediate", 2, 2, 960, {rgba},
         {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}, 0, 0, 0, 1, VK_FORMAT_R8G8B8A8_UNORM,
         VK_PRESENT_MODE_IMMEDIATE_KHR, 2, 960, 0},
        {"no modes listed: FIFO; no maximum", 3, 0, 0xFFFFFFFFu, {rgba}, {}, 0, 0, 0, 1, VK_FORMAT_R8G8B8A8_UNORM,
         VK_PRESENT_MODE_FIFO_KHR, 4, 640, 0},
        {"HDR needs the colour-space extension", 2, 8, 960, {rgba, hdr}, {}, 1, 1, 0, 1, VK_FORMAT_R8G8B8A8_UNORM,
         VK_PRESENT_MODE_FIFO_KHR, 3, 960, 0},
        {"HDR10 pair taken", 2, 8, 960, {rgba, hdr}, {}, 1, 1, 1, 1, VK_FORMAT_A2B10G10R10_UNORM_PACK32,
         VK_PRESENT_MODE_FIFO_KHR, 3, 960, 1},
        {"no formats: a clean failure", 2, 8, 960, {}, {}, 1, 0, 0, 0, VK_FORMAT_UNDEFINED, 0, 0, 960, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VkSurfaceCapabilitiesKHR caps = {};
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        caps.currentExtent = {c.cur_w, c.cur_w == 0xFFFFFFFFu ? 0xFFFFFFFFu : 540u};
        gvk_colorspace_on = c.colorspace;
        GvkSwapChoice s = gvk_swapchain_choose(caps, c.formats, c.modes, 640, 360, c.vsync, c.hdr_wish);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.extent.width, c.width);
        if (!c.ok) continue;
        EXPECT_EQ(s.format.format, c.format);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.images, c.images);
        EXPECT_EQ(s.hdr, c.hdr);
    }
    gvk_colorspace_on = 0;
}

TEST(VkStats, PerFrameLines) {
    GvkProf p = {};
    p.draws_made = 238 * 120;
    p.draws_asked = 250 * 120;
    p.flushes = 0;
    p.us_pipeline = 120 * 1234;
    p.us_sets = 120 * 50;
    p.us_inside = 120 * 20999;
    p.pipelines_made = 7;
    EXPECT_EQ(gvk_stats_lines(p, 120),
              "r3d: vulkan per frame: 238 draws, 0 flushes; pipelines 1.2 ms, sets 0.0 ms, inside draws 20.9 ms; "
              "7 pipelines made\n"
              "r3d: vulkan: 12 draws a frame were asked for and not made (250 asked, 238 made)\n");
    p.draws_asked = p.draws_made;
    EXPECT_EQ(gvk_stats_lines(p, 120).find("asked"), std::string::npos);
}

TEST(VkHdr, SettingsAreClamped) {
    gvk_hdr_set(50, 500, 9);
    EXPECT_EQ(gvk_hdr_peak, 500.0f);
    EXPECT_EQ(gvk_hdr_paper_white, 500.0f);
    EXPECT_EQ(gvk_hdr_black, 5.0f);
    gvk_hdr_set(20000, 60, -1);
    EXPECT_EQ(gvk_hdr_peak, 10000.0f);
    EXPECT_EQ(gvk_hdr_paper_white, 80.0f);
    EXPECT_EQ(gvk_hdr_black, 0.0f);
    EXPECT_FALSE(gvk_hdr_active());
    EXPECT_EQ(gvk_backbuffer_format(), 0x8058);
}
