/*
 * Checks command submission and GPU timers on a fake Vulkan driver whose answers and counters live
 * in vkfake::State. Each test that needs a device starts a fresh one through fake_ready(), scripts
 * the results it wants, and then compares the driver's counters and the printed lines. The tick
 * conversion is tested by itself, since it needs no device.
 */
#include <gtest/gtest.h>

#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "vk_fake.h"

namespace {

// The fake must be installed and shaped before gvk_device_init(), because timer support is decided
// there. The start-up banner is captured and dropped so that it does not mix with the lines a test
// compares.
vkfake::State& fake_ready(bool host_query_reset) {
    r3d_dev_state = -1;
    vkfake::State& s = vkfake::install();
    s.devices[0].host_query_reset = host_query_reset;
    gvk_want_surface = 0;
    testing::internal::CaptureStdout();
    gvk_device_init();
    testing::internal::GetCapturedStdout();
    return s;
}

}  // namespace

TEST(VkCmd, SubmitFreesTheCommandBufferOnEveryPath) {
    const struct {
        VkResult submit, wait;
        bool ok;
        const char* line;
    } cases[] = {
        {VK_SUCCESS, VK_SUCCESS, true, ""},
        {VK_ERROR_DEVICE_LOST, VK_SUCCESS, false, "r3d: vulkan: vkQueueSubmit failed (VkResult -4)\n"},
        {VK_SUCCESS, VK_TIMEOUT, false, "r3d: vulkan: vkWaitForFences failed (VkResult 2)\n"},
    };
    for (const auto& c : cases) {
        vkfake::State& s = fake_ready(true);
        s.submit = c.submit;
        s.wait = c.wait;
        VkCommandBuffer cmd = gvk_cmd_begin();
        ASSERT_NE(cmd, nullptr);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gvk_cmd_submit_wait(cmd), c.ok);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        // A buffer must be freed after a failed submit or wait too, or each failure would leak
        // one.
        EXPECT_EQ(s.cmd_freed, s.cmd_allocated);
    }
}

TEST(VkCmd, TimersWithoutHostResetAreAbsent) {
    vkfake::State& s = fake_ready(false);
    // The 9s show that the ids are really written: ids are handed out from 0 even when no query
    // pool exists, and using them must do nothing.
    uint32_t ids[3] = {9, 9, 9};
    gvk_queries_new(3, ids);
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 2u);
    EXPECT_EQ(s.pools, 0);
    EXPECT_EQ(gvk_query_pool, nullptr);
    gvk_query_begin(1);
    gvk_query_end();
    EXPECT_EQ(s.timestamps, 0);
    uint64_t ns = 7;
    for (uint32_t t : ids) EXPECT_FALSE(gvk_query_result(t, &ns));
}

TEST(VkCmd, TimerStampsAndResults) {
    vkfake::State& s = fake_ready(true);
    uint32_t ids[4];
    gvk_queries_new(4, ids);
    EXPECT_EQ(s.pools, 1);
    // An end without a begin writes nothing.
    gvk_query_end();
    EXPECT_EQ(s.timestamps, 0);
    gvk_query_begin(2);
    // The running timer is held by its id, with -1 for none, since 0 is a valid id.
    EXPECT_EQ(gvk_running_timer, 2);
    gvk_query_end();
    EXPECT_EQ(s.timestamps, 2);
    EXPECT_EQ(gvk_running_timer, -1);
    // A timer whose frame has not been submitted reads as not ready.
    s.query = VK_NOT_READY;
    uint64_t ns = 0;
    EXPECT_FALSE(gvk_query_result(2, &ns));
    s.query = VK_SUCCESS;
    s.query_values[0] = 5000;
    s.query_values[1] = 6000;
    gvk_ts_period = 1.5f;
    ASSERT_TRUE(gvk_query_result(2, &ns));
    // (6000 - 5000) ticks * 1.5 ns a tick = 1500 ns.
    EXPECT_EQ(ns, 1500u);
    gvk_flush();
}

TEST(VkCmd, TickArithmetic) {
    // An end before its start is refused, while equal stamps give a valid 0. Parts of a nanosecond
    // are cut off: 3 * 0.4 = 1.2 becomes 1. A float cannot hold 2^31 - 1 exactly, so the clamped
    // count rounds up to 2147483648.
    const struct {
        uint64_t start, end;
        float period;
        bool ok;
        uint64_t ns;
    } cases[] = {
        {0, 1000, 1.5f, true, 1500},       {100, 100, 1.0f, true, 0},
        {1000, 999, 1.0f, false, 0},       {0, 3, 0.4f, true, 1},  // truncated
        {0, 1ull << 40, 1.0f, true, 2147483648ull},                // clamped to 2^31 - 1, then as a float
    };
    for (const auto& c : cases) {
        uint64_t ns = 0;
        EXPECT_EQ(gvk_ticks_to_ns(c.start, c.end, c.period, &ns), c.ok) << c.start << " " << c.end;
        if (c.ok) {
            EXPECT_EQ(ns, c.ns) << c.start << " " << c.end;
        }
    }
}
