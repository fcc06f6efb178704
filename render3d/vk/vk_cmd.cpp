// Command buffers: one pool; submissions in flight until their fences are seen signalled, holding what
// they read until then; GPU timers as timestamp pairs.
#include <cstdint>
#include <deque>
#include <vector>

#include "render3d/vk/gvk.h"

VkCommandPool gvk_cmd_pool = nullptr;
VkQueryPool gvk_query_pool = nullptr;
int gvk_running_timer = -1;

bool gvk_cmd_pool_init() {
    VkCommandPoolCreateInfo pi = {};
    pi.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = (uint32_t)gvk_queue_family;
    VkResult r = vkf.vkCreateCommandPool(gvk_device, &pi, nullptr, &gvk_cmd_pool);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateCommandPool", r);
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

namespace {

// A submission not yet known to be complete, with what it holds until then: its command buffers,
// its staging buffer, and the buffers and images let go of while it may still read them.
struct Inflight {
    VkFence fence;
    VkCommandBuffer cmds[2];
    uint32_t n;
    uint32_t frame;  // the frame counter of the frame it carries, 0 for none
    GvkStaging staging;
    std::vector<VkBuffer> buffers;
    std::vector<int32_t> allocs;
    std::vector<GvkDeadImage> images;
};
std::deque<Inflight> inflight;  // oldest first; the queue runs them in this order
std::vector<VkFence> spare_fences;
int64_t inflight_staging = 0;  // bytes of staging held by submissions in flight

// Staging bytes that may wait in flight before a submission waits for the oldest.
constexpr int64_t kStagingInFlight = 96ll << 20;

void release(Inflight& f) {
    vkf.vkFreeCommandBuffers(gvk_device, gvk_cmd_pool, f.n, f.cmds);
    inflight_staging -= f.staging.size;
    gvk_staging_drop(&f.staging);
    for (size_t i = 0; i < f.buffers.size(); i++) {
        vkf.vkDestroyBuffer(gvk_device, f.buffers[i], nullptr);
        gvk_free(f.allocs[i]);
    }
    for (const GvkDeadImage& d : f.images) gvk_dead_image_destroy(d);
    if (f.frame > gvk_frame_done) gvk_frame_done = f.frame;
    spare_fences.push_back(f.fence);
}

// Waits for the oldest submission (or only looks, when wait is false) and lets its holdings go.
bool retire_oldest(bool wait) {
    if (inflight.empty()) return false;
    Inflight& f = inflight.front();
    if (!wait && !vkf.vkGetFenceStatus) return false;
    VkResult r = wait ? vkf.vkWaitForFences(gvk_device, 1, &f.fence, VK_TRUE, UINT64_MAX)
                      : vkf.vkGetFenceStatus(gvk_device, f.fence);
    if (!wait && (r == VK_NOT_READY || r == VK_TIMEOUT)) return false;
    if (r != VK_SUCCESS) gvk_fail(wait ? "vkWaitForFences" : "vkGetFenceStatus", r);
    release(f);
    inflight.pop_front();
    return r == VK_SUCCESS;
}

}  // namespace

uint32_t gvk_frame_done = 0;

bool gvk_cmd_submit(VkCommandBuffer cmd, uint32_t frame, int keep_staging) {
    if (!cmd) return false;
    // New images' transitions go first, in the same submission.
    VkCommandBuffer cmds[2] = {gvk_image_setup_take(), cmd};
    const uint32_t n = cmds[0] ? 2u : 1u;
    VkCommandBuffer* list = cmds[0] ? cmds : cmds + 1;
    VkResult r = cmds[0] ? vkf.vkEndCommandBuffer(cmds[0]) : VK_SUCCESS;
    if (r == VK_SUCCESS) r = vkf.vkEndCommandBuffer(cmd);
    VkFence fence = nullptr;
    if (r == VK_SUCCESS && !spare_fences.empty()) {
        fence = spare_fences.back();
        spare_fences.pop_back();
        r = vkf.vkResetFences(gvk_device, 1, &fence);
    } else if (r == VK_SUCCESS) {
        VkFenceCreateInfo fi = {};
        fi.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        r = vkf.vkCreateFence(gvk_device, &fi, nullptr, &fence);
    }
    if (r == VK_SUCCESS) {
        VkSubmitInfo si = {};
        si.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        si.commandBufferCount = n;
        si.pCommandBuffers = list;
        r = vkf.vkQueueSubmit(gvk_queue, 1, &si, fence);
    }
    if (r != VK_SUCCESS) {
        // The command buffers go back to the pool on every path.
        vkf.vkFreeCommandBuffers(gvk_device, gvk_cmd_pool, n, list);
        if (fence) spare_fences.push_back(fence);
        if (keep_staging) gvk_staging_free();
        return gvk_fail("vkQueueSubmit", r);
    }
    Inflight f = {fence, {list[0], n == 2 ? list[1] : nullptr}, n, frame, {}, {}, {}, {}};
    if (keep_staging) {
        f.staging = gvk_staging_take();
        inflight_staging += f.staging.size;
    }
    inflight.push_back(std::move(f));
    while (retire_oldest(false)) {
    }
    while (inflight_staging > kStagingInFlight && retire_oldest(true)) {
    }
    gvk_present_pending(false);
    return true;
}

bool gvk_cmd_submit_wait(VkCommandBuffer cmd) {
    if (!gvk_cmd_submit(cmd, 0, 0)) return false;
    return gvk_idle();
}

bool gvk_idle() {
    bool ok = true;
    while (!inflight.empty()) ok = retire_oldest(true) && ok;
    gvk_present_pending(false);
    return ok;
}

void gvk_frame_wait(uint32_t frame) {
    while (gvk_frame_done < frame && !inflight.empty()) retire_oldest(true);
    gvk_present_pending(false);
}

int gvk_inflight_count() { return (int)inflight.size(); }

void gvk_inflight_retire(VkBuffer buffer, int32_t alloc) {
    if (inflight.empty()) {
        vkf.vkDestroyBuffer(gvk_device, buffer, nullptr);
        gvk_free(alloc);
        return;
    }
    inflight.back().buffers.push_back(buffer);
    inflight.back().allocs.push_back(alloc);
}

void gvk_dead_image(const GvkDeadImage& d) {
    if (inflight.empty()) gvk_dead_image_destroy(d);
    else inflight.back().images.push_back(d);
}

void gvk_inflight_end() {
    gvk_idle();
    for (VkFence f : spare_fences) vkf.vkDestroyFence(gvk_device, f, nullptr);
    spare_fences.clear();
}

void gvk_inflight_forget() {
    inflight.clear();
    spare_fences.clear();
    inflight_staging = 0;
    gvk_frame_done = 0;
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
