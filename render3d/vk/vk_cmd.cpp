// Command buffers: one pool, one fence, every submission waited for; GPU timers as timestamp pairs.
#include <cstdint>

#include "render3d/vk/gvk.h"

VkCommandPool gvk_cmd_pool = nullptr;
VkFence gvk_fence = nullptr;
VkQueryPool gvk_query_pool = nullptr;
int gvk_running_timer = -1;

bool gvk_cmd_pool_init() {
    VkCommandPoolCreateInfo pi = {};
    pi.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = (uint32_t)gvk_queue_family;
    VkResult r = vkf.vkCreateCommandPool(gvk_device, &pi, nullptr, &gvk_cmd_pool);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateCommandPool", r);
    VkFenceCreateInfo fi = {};
    fi.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    r = vkf.vkCreateFence(gvk_device, &fi, nullptr, &gvk_fence);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateFence", r);
    return true;
}

VkCommandBuffer gvk_cmd_begin() {
    VkCommandBufferAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    ai.commandPool = gvk_cmd_pool;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    VkCommandBuffer cmd = nullptr;
    if (vkf.vkAllocateCommandBuffers(gvk_device, &ai, &cmd) != VK_SUCCESS) return nullptr;
    VkCommandBufferBeginInfo bi = {};
    bi.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkf.vkBeginCommandBuffer(cmd, &bi);
    return cmd;
}

bool gvk_cmd_submit_wait(VkCommandBuffer cmd) {
    if (!cmd) return false;
    // New images' transitions go first, in the same submission.
    VkCommandBuffer cmds[2] = {gvk_image_setup_take(), cmd};
    const uint32_t n = cmds[0] ? 2u : 1u;
    VkCommandBuffer* list = cmds[0] ? cmds : cmds + 1;
    VkResult r = cmds[0] ? vkf.vkEndCommandBuffer(cmds[0]) : VK_SUCCESS;
    if (r == VK_SUCCESS) r = vkf.vkEndCommandBuffer(cmd);
    if (r != VK_SUCCESS) {
        vkf.vkFreeCommandBuffers(gvk_device, gvk_cmd_pool, n, list);
        return gvk_fail("vkEndCommandBuffer", r);
    }
    vkf.vkResetFences(gvk_device, 1, &gvk_fence);
    VkSubmitInfo si = {};
    si.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    si.commandBufferCount = n;
    si.pCommandBuffers = list;
    r = vkf.vkQueueSubmit(gvk_queue, 1, &si, gvk_fence);
    if (r != VK_SUCCESS) {
        // The command buffers go back to the pool on every path.
        vkf.vkFreeCommandBuffers(gvk_device, gvk_cmd_pool, n, list);
        return gvk_fail("vkQueueSubmit", r);
    }
    r = vkf.vkWaitForFences(gvk_device, 1, &gvk_fence, VK_TRUE, UINT64_MAX);
    vkf.vkFreeCommandBuffers(gvk_device, gvk_cmd_pool, n, list);
    if (r != VK_SUCCESS) return gvk_fail("vkWaitForFences", r);
    return true;
}

void gvk_queries_new(int n, uint32_t* ids) {
    for (int i = 0; i < n; i++) ids[i] = (uint32_t)i;
    if (!gvk_timers_ok || !gvk_device || n <= 0) return;
    VkQueryPoolCreateInfo qi = {};
    qi.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    qi.queryType = VK_QUERY_TYPE_TIMESTAMP;
    qi.queryCount = (uint32_t)(2 * n);
    VkQueryPool pool = nullptr;
    if (vkf.vkCreateQueryPool(gvk_device, &qi, nullptr, &pool) != VK_SUCCESS) {
        gvk_query_pool = nullptr;
        return;
    }
    gvk_query_pool = pool;
    vkf.vkResetQueryPool(gvk_device, pool, 0, (uint32_t)(2 * n));
}

void gvk_query_begin(uint32_t t) {
    if (!gvk_query_pool) return;
    vkf.vkResetQueryPool(gvk_device, gvk_query_pool, 2 * t, 2);
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    vkf.vkCmdWriteTimestamp2(cmd, VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT, gvk_query_pool, 2 * t);
    gvk_running_timer = (int)t;
}

void gvk_query_end() {
    if (!gvk_query_pool || gvk_running_timer < 0) return;
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    // The end stamp waits for the work recorded between the two stamps.
    vkf.vkCmdWriteTimestamp2(cmd, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, gvk_query_pool,
                             2 * (uint32_t)gvk_running_timer + 1);
    gvk_running_timer = -1;
}

bool gvk_ticks_to_ns(uint64_t start, uint64_t end, float period, uint64_t* out_ns) {
    int64_t d = (int64_t)(end - start);
    if (d > 2147483647) d = 2147483647;
    if (d < -2147483647 - 1) d = -2147483647 - 1;
    int32_t d32 = (int32_t)d;
    if (d32 < 0) return false;
    *out_ns = (uint64_t)((float)d32 * period);
    return true;
}

bool gvk_query_result(uint32_t t, uint64_t* out_ns) {
    if (!gvk_query_pool) return false;
    uint64_t v[2] = {0, 0};
    VkResult r = vkf.vkGetQueryPoolResults(gvk_device, gvk_query_pool, 2 * t, 2, sizeof v, v, 8,
                                           VK_QUERY_RESULT_64_BIT);
    if (r != VK_SUCCESS) return false;
    return gvk_ticks_to_ns(v[0], v[1], gvk_ts_period, out_ns);
}
