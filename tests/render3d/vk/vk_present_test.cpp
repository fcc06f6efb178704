/*
 * Checks the decisions behind presenting without a window or a device: which swapchain to ask for,
 * how the statistics are worded, and when HDR settings reach the driver. The first tests pass
 * plain values in and compare the result. The later ones change the backend's globals, such as the
 * swapchain handle, the function table and the profile counters, and put them back at the end,
 * since other tests in the process share them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render3d/vk/gvk.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk_output.h"

TEST(VkSwapchain, ChoiceOfFormatModeAndImages) {
    const VkSurfaceFormatKHR bgra = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR rgba = {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR srgb = {VK_FORMAT_R8G8B8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR hdr = {VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_HDR10_ST2084_EXT};
    // The fields up to colorspace are the input, from ok onward the expected choice. A failing row
    // is only checked for ok and width.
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
        {"no formats with an HDR wish: still a clean failure", 2, 8, 960, {}, {}, 1, 1, 1, 0, VK_FORMAT_UNDEFINED, 0, 0,
         960, 0},
        {"a window of no size: no swapchain", 2, 8, 0, {rgba}, {}, 1, 0, 0, 0, VK_FORMAT_UNDEFINED, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VkSurfaceCapabilitiesKHR caps = {};
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        // Vulkan uses 0xFFFFFFFF for a surface that leaves its size to the swapchain; then the 640
        // asked for is taken. Any other current width, such as 960, overrides the request.
        caps.currentExtent = {c.cur_w, c.cur_w == 0xFFFFFFFFu ? 0xFFFFFFFFu : 540u};
        gvk_colorspace_on = c.colorspace;
        // A current extent of 0 stands for a minimised window, and the size asked is 0 too.
        const int ask = c.cur_w == 0 ? 0 : 640;
        GvkSwapChoice s = gvk_swapchain_choose(caps, c.formats, c.modes, ask, 360, c.vsync, c.hdr_wish);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.extent.width, c.width);
        if (!c.ok) continue;
        EXPECT_EQ(s.format.format, c.format);
        EXPECT_EQ(s.mode, c.mode);
        // One image more than the minimum, held to the maximum: 2 gives 3, but stays 2 when the
        // maximum is 2. A maximum of 0 means no limit, so 3 gives 4.
        EXPECT_EQ(s.images, c.images);
        EXPECT_EQ(s.hdr, c.hdr);
    }
    // Left at 1 it would tell later tests that the colour-space extension is present.
    gvk_colorspace_on = 0;
}

TEST(VkStats, PerFrameLines) {
    // Totals over 120 frames, chosen so that the averages come out even: 238 draws made and 250
    // asked for.
    GvkProf p = {};
    p.draws_made = 238 * 120;
    p.draws_asked = 250 * 120;
    p.flushes = 0;
    p.us_pipeline = 120 * 1234;
    p.us_sets = 120 * 50;
    // Times are cut to a tenth, not rounded: 20999 microseconds print as 20.9 ms, and 50 as 0.0.
    p.us_inside = 120 * 20999;
    // A total for the whole period, printed as 7 and not divided by the frames.
    p.pipelines_made = 7;
    EXPECT_EQ(gvk_stats_lines(p, 120),
              "r3d: vulkan per frame: 238 draws, 0 flushes; pipelines 1.2 ms, sets 0.0 ms, inside draws 20.9 ms; "
              "7 pipelines made\n"
              "r3d: vulkan: 12 draws a frame were asked for and not made (250 asked, 238 made)\n");
    // With both counts equal the second line must vanish altogether.
    p.draws_asked = p.draws_made;
    EXPECT_EQ(gvk_stats_lines(p, 120).find("asked"), std::string::npos);
}

TEST(VkHdr, SettingsAreClamped) {
    // The arguments are peak, paper white and black level. Here the peak lies below the paper
    // white and must not stay there; both end at 500.
    gvk_hdr_set(50, 500, 9);
    EXPECT_EQ(gvk_hdr_peak, 500.0f);
    EXPECT_EQ(gvk_hdr_paper_white, 500.0f);
    EXPECT_EQ(gvk_hdr_black, 5.0f);
    // The opposite ends: the peak is cut to 10000, the paper white raised to 80 and a negative
    // black level becomes 0.
    gvk_hdr_set(20000, 60, -1);
    EXPECT_EQ(gvk_hdr_peak, 10000.0f);
    EXPECT_EQ(gvk_hdr_paper_white, 80.0f);
    EXPECT_EQ(gvk_hdr_black, 0.0f);
    EXPECT_FALSE(gvk_hdr_active());
    // 0x8058 is GL_RGBA8, the back buffer format while HDR10 is not active.
    EXPECT_EQ(gvk_backbuffer_format(), 0x8058);
}

namespace {
int metadata_calls = 0;
VkHdrMetadataEXT metadata_last = {};
void VKAPI_PTR set_metadata(VkDevice, uint32_t n, const VkSwapchainKHR*, const VkHdrMetadataEXT* m) {
    // Adds the number of swapchains named in the call; with a single swapchain that equals the
    // number of calls.
    metadata_calls += (int)n;
    // Copied, because the caller's struct need not outlive the call.
    metadata_last = m[0];
}
}  // namespace

TEST(VkHdr, MetadataGoesOutOncePerChange) {
    // An HDR10 swapchain that is not there: a made-up handle, the metadata call caught.
    const int backend = gpu_backend, on = gvk_hdr_on, meta = gvk_hdr_metadata_on;
    VkSwapchainKHR saved = gvk_swapchain.handle;
    auto fn = vkf.vkSetHdrMetadataEXT;
    gpu_backend = 2;
    gvk_hdr_on = 1;
    gvk_hdr_metadata_on = 1;
    gvk_swapchain.handle = reinterpret_cast<VkSwapchainKHR>((uintptr_t)0x5000);
    vkf.vkSetHdrMetadataEXT = set_metadata;
    metadata_calls = 0;
    gvk_hdr_set(1200, 250, 1);
    // The same three values again: nothing changed, so the count must stay at 1.
    gvk_hdr_set(1200, 250, 1);
    EXPECT_EQ(metadata_calls, 1);
    // The peak fills both the mastering maximum and the content maximum, while the paper white
    // becomes the frame average.
    EXPECT_EQ(metadata_last.maxLuminance, 1200.0f);
    EXPECT_EQ(metadata_last.maxContentLightLevel, 1200.0f);
    EXPECT_EQ(metadata_last.maxFrameAverageLightLevel, 250.0f);
    // The expected values are multiples of 1/65536, which a float holds exactly, so plain equality
    // works; 41943 / 65536 is about 0.64.
    EXPECT_EQ(metadata_last.displayPrimaryRed.x, 41943.0f / 65536.0f);
    EXPECT_EQ(metadata_last.whitePoint.y, 21561.0f / 65536.0f);
    EXPECT_EQ(metadata_last.minLuminance, 66.0f / 65536.0f);
    EXPECT_EQ(gvk_backbuffer_format(), 0x8059);  // RGB10_A2 while HDR10 is active
    // Only the black level differs, and that alone is enough to send the metadata again.
    gvk_hdr_set(1200, 250, 2);
    EXPECT_EQ(metadata_calls, 2);
    // Without HDR10 active nothing is sent.
    gvk_hdr_on = 0;
    // The peak does change here, so it is the inactive HDR output that holds the call back, not
    // the check for equal values.
    gvk_hdr_set(900, 250, 2);
    EXPECT_EQ(metadata_calls, 2);
    vkf.vkSetHdrMetadataEXT = fn;
    gvk_swapchain.handle = saved;
    gvk_hdr_on = on;
    gvk_hdr_metadata_on = meta;
    gpu_backend = backend;
}

TEST(VkHdr, TheWishMarksAnExistingSwapchainStale) {
    VkSwapchainKHR saved = gvk_swapchain.handle;
    const int wish = gvk_hdr_wanted, stale = gvk_swapchain.stale;
    gvk_swapchain.handle = nullptr;
    gvk_swapchain.stale = 0;
    gvk_hdr_request(1);  // before any swapchain: only kept
    EXPECT_EQ(gvk_hdr_wanted, 1);
    EXPECT_EQ(gvk_swapchain.stale, 0);
    // The made-up handle only has to be non-null, to stand for an existing swapchain.
    gvk_swapchain.handle = reinterpret_cast<VkSwapchainKHR>((uintptr_t)0x5000);
    // Asking for what is already wanted must not cause a rebuild.
    gvk_hdr_request(1);
    EXPECT_EQ(gvk_swapchain.stale, 0);
    // A changed wish only marks the swapchain; a stale one is rebuilt at a later present, not
    // inside this call.
    gvk_hdr_request(0);
    EXPECT_EQ(gvk_swapchain.stale, 1);
    gvk_swapchain.handle = saved;
    gvk_swapchain.stale = stale;
    gvk_hdr_wanted = wish;
}

TEST(VkStats, PrintedAtTheHundredAndTwentiethFrame) {
    GvkProf saved = gvk_prof;
    gvk_prof = {};
    // Set by hand so that the counters run whatever the environment of the test says.
    gvk_prof.on = 1;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 119; i++) {
        gvk_prof.draws_made += 10;
        gvk_prof.draws_asked += 10;
        gvk_frame_stats();
    }
    // The first 119 frames only collect. The 120th prints 1200 draws / 120 frames = 10 and starts
    // a new period.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gvk_prof.frames, 119u);
    gvk_prof.draws_made += 10;
    gvk_prof.draws_asked += 10;
    testing::internal::CaptureStdout();
    gvk_frame_stats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "r3d: vulkan per frame: 10 draws, 0 flushes; pipelines 0.0 ms, sets 0.0 ms, inside draws 0.0 ms; "
              "0 pipelines made\n");
    // Every counter starts again; the switch stays read.
    EXPECT_EQ(gvk_prof.frames, 0u);
    EXPECT_EQ(gvk_prof.draws_made, 0u);
    EXPECT_EQ(gvk_prof.on, 1);
    gvk_prof = saved;
}
