#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "vk_lavapipe.h"

using VkLavapipe = vklava::Clean;

TEST_F(VkLavapipe, StartUpBannerTimersAndSubmits) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(vklava::device(1)) << gvk_fail_reason;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "r3d: vulkan on llvmpipe (LLVM 15.0.6, 256 bits), anisotropy up to 16x, multi-draw indirect 1, "
              "indirect count 1, mesh shaders 0\n");
    EXPECT_EQ(gvk_surface_on, 1);
    EXPECT_EQ(gvk_timers_ok, 1);
    EXPECT_GT(gvk_ts_period, 0.0f);

    // One empty submission, and a timer around a few submitted passes.
    VkCommandBuffer cmd = gvk_cmd_begin();
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(gvk_cmd_submit_wait(cmd));
    uint32_t ids[2];
    gvk_queries_new(2, ids);
    ASSERT_NE(gvk_query_pool, nullptr);
    uint64_t ns = 0;
    gvk_query_begin(1);
    EXPECT_FALSE(gvk_query_result(1, &ns));  // recorded, not submitted
    uint32_t buf = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_alloc(buf, 1 << 20));
    gvk_query_end();
    gvk_flush();
    EXPECT_EQ(gvk_frame.counter, 2u);
    ASSERT_TRUE(gvk_query_result(1, &ns));
    EXPECT_GT(ns, 0u);
    gvk_buffer_free(buf);

    // The settings' capability probe offers the device the backend runs on: the Advanced page does
    // not dim the Renderer row as lacking a Vulkan 1.3 card.
    gpu_caps = GpuCaps{};
    testing::internal::CaptureStdout();
    gpu_caps_probe();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(gpu_caps.vulkan, 1) << out;
    EXPECT_EQ(gpu_caps.floor, 1) << out;
    gpu_caps = GpuCaps{};
}
