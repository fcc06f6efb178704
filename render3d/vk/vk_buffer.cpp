// Buffers: host-visible, mapped for life, renamed when refilled after a use in the current frame; a
// refill in place waits for a frame in flight that reads the buffer.
#include <cstring>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"

// Each buffer id indexes a row in this table, and a refill either writes through the row's mapping
// in place or swaps in a new VkBuffer under the same id. The choice, and the fate of the old
// buffer, depend on how the row's last_frame compares with the current frame counter and the
// newest finished frame. Buffers dropped in the frame that used them wait in two parallel lists
// until gvk_frame_garbage_free passes them on.
std::vector<GvkBufferRow> gvk_buffers;
std::vector<VkBuffer> gvk_retired_buffers;
std::vector<int32_t> gvk_retired_allocs;
std::vector<uint8_t> gvk_pinned;

constexpr uint32_t BUFFER_USAGE = 0x1F2;

uint32_t gvk_buffer_new() {
    // Row 0 is a filler, so ids start at 1 and id_ok rejects 0.
    if (gvk_buffers.empty()) gvk_buffers.push_back({});
    gvk_buffers.push_back({});
    return (uint32_t)gvk_buffers.size() - 1;
}

static bool id_ok(uint32_t id) { return id > 0 && id < gvk_buffers.size(); }

bool gvk_buffer_pinned(uint32_t id) { return id < gvk_pinned.size() && gvk_pinned[id] == 1; }

void gvk_buffer_pin(uint32_t id) {
    if (id >= gvk_pinned.size()) gvk_pinned.resize((size_t)id + 1, 0);
    gvk_pinned[id] = 1;
}

void* gvk_buffer_mapping(uint32_t id) { return id_ok(id) ? gvk_buffers[id].mapping : nullptr; }

void gvk_buffer_used(uint32_t id) {
    if (id_ok(id)) gvk_buffers[id].last_frame = gvk_frame.counter;
}

void gvk_buffer_free(uint32_t id) {
    if (!id_ok(id)) return;
    GvkBufferRow& b = gvk_buffers[id];
    if (!b.buffer) return;
    // With the counter at 7 and gvk_frame_done at 5, last_frame 7 goes to the lists, 6 to the
    // newest submission in flight, and 5 is destroyed at once.
    if (b.last_frame == gvk_frame.counter) {
        gvk_retired_buffers.push_back(b.buffer);
        gvk_retired_allocs.push_back(b.alloc);
    } else if (b.last_frame > gvk_frame_done) {
        // Read by a frame still in flight.
        gvk_inflight_retire(b.buffer, b.alloc);
    } else {
        vkf.vkDestroyBuffer(gvk_device, b.buffer, nullptr);
        gvk_free(b.alloc);
    }
    b = {};
}

bool gvk_buffer_alloc(uint32_t id, int64_t n) {
    if (!id_ok(id) || !gvk_device) return false;
    GvkBufferRow& b = gvk_buffers[id];
    // A pinned buffer that is big enough keeps its handle and mapping even when this frame has
    // already used it.
    if (b.buffer && b.size >= n && (b.last_frame != gvk_frame.counter || gvk_buffer_pinned(id))) {
        // Written in place: a frame in flight that reads it finishes first.
        if (b.last_frame != gvk_frame.counter) gvk_frame_wait(b.last_frame);
        return true;
    }
    gvk_buffer_free(id);
    // Vulkan forbids zero-sized buffers, so n = 0 still gets 64 bytes.
    int64_t size = n > 64 ? n : 64;
    VkBufferCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    ci.size = (VkDeviceSize)size;
    ci.usage = BUFFER_USAGE;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buf = nullptr;
    VkResult r = vkf.vkCreateBuffer(gvk_device, &ci, nullptr, &buf);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreateBuffer (" + std::to_string(size) + " bytes)").c_str(), r);
    VkMemoryRequirements req = {};
    vkf.vkGetBufferMemoryRequirements(gvk_device, buf, &req);
    // Coherent memory lets gvk_buffer_fill write with a plain memcpy and no flush.
    int32_t a = gvk_alloc(req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0);
    if (!a) {
        vkf.vkDestroyBuffer(gvk_device, buf, nullptr);
        return false;
    }
    r = vkf.vkBindBufferMemory(gvk_device, buf, gvk_alloc_memory(a), (VkDeviceSize)gvk_alloc_offset(a));
    if (r != VK_SUCCESS) {
        vkf.vkDestroyBuffer(gvk_device, buf, nullptr);
        gvk_free(a);
        return gvk_fail("vkBindBufferMemory", r);
    }
    GvkBufferRow& row = gvk_buffers[id];
    row = {buf, a, size, gvk_alloc_ptr(a), 0};
    return true;
}

bool gvk_buffer_fill(uint32_t id, int64_t n, const void* data) {
    if (!gvk_buffer_alloc(id, n)) return false;
    void* p = gvk_buffer_mapping(id);
    // Null data only reserves the space.
    if (data && n > 0 && p) memcpy(p, data, (size_t)n);
    return true;
}

void gvk_frame_garbage_free() {
    // gvk_inflight_retire ties each buffer to the newest submission, so this must run after the
    // frame that used them is submitted.
    for (size_t i = 0; i < gvk_retired_buffers.size(); i++) gvk_inflight_retire(gvk_retired_buffers[i], gvk_retired_allocs[i]);
    gvk_retired_buffers.clear();
    gvk_retired_allocs.clear();
}
