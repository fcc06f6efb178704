// Device memory: 64 MB blocks carved first fit, dedicated allocations for large requests.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"

// Hands out Vulkan memory as integer ids, each indexing a row in gvk_allocs that points either
// into a shared block or at its own allocation. gvk_alloc carves from gvk_free_ranges or makes new
// memory, the accessors turn an id into memory, offset and pointer, and gvk_free merges the range
// back and drops a block once it is wholly free. A size of 0 marks an unused row or range, so
// slots are recycled without moving the others. The tables are plain globals without locking, and
// gvk_device, vkf and gvk_mem_props must be set up before allocating.
int gvk_live_allocs = 0;
int gvk_cpu_device = 0;
std::vector<GvkBlock> gvk_blocks;
std::vector<GvkFreeRange> gvk_free_ranges;
std::vector<GvkAlloc> gvk_allocs;
std::vector<int32_t> gvk_free_ids;

// Row 0 is a dummy that stays dead, which lets gvk_alloc return 0 for failure.
static void heap_init() {
    if (!gvk_allocs.empty()) return;
    gvk_allocs.push_back({-1, nullptr, 0, 0, nullptr});
}

// Resets the bookkeeping only and makes no Vulkan calls. Ids given out earlier mean nothing
// afterwards, and the next gvk_alloc puts row 0 back.
void gvk_heap_clear() {
    gvk_blocks.clear();
    gvk_free_ranges.clear();
    gvk_allocs.clear();
    gvk_free_ids.clear();
    gvk_live_allocs = 0;
}

int gvk_mem_type_find(uint32_t bits, uint32_t wanted) {
    for (uint32_t i = 0; i < gvk_mem_props.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; i++) {
        if (!(bits & (1u << i))) continue;
        // All wanted flags must be present, and extra ones are fine: wanted 6 accepts flags 7 but
        // not 2.
        if ((gvk_mem_props.memoryTypes[i].propertyFlags & wanted) == wanted) return (int)i;
    }
    return -1;
}

// Device-local alone is a preference, so it falls back to the first type the resource allows. Any
// other request, such as host-visible memory, is a requirement and yields -1 if unmet.
static int type_choose(uint32_t bits, uint32_t wanted) {
    int t = gvk_mem_type_find(bits, wanted);
    if (t >= 0 || wanted != VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) return t;
    for (uint32_t i = 0; i < gvk_mem_props.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; i++)
        if (bits & (1u << i)) return (int)i;
    return -1;
}

// A software device's memory is the process's own: a block of a host-visible type stays mapped so that
// the pages of its freed ranges can be handed back (see pages_release).
static bool block_pages_kept(int type) {
    return gvk_cpu_device && type >= 0 && (uint32_t)type < gvk_mem_props.memoryTypeCount &&
           (gvk_mem_props.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
}

// Returns null on failure with *host null and the live count unchanged. *host is also null on
// success when no mapping was asked for.
static VkDeviceMemory block_new(int type, int64_t size, bool map, void** host) {
    *host = nullptr;
    VkMemoryAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    ai.allocationSize = (VkDeviceSize)size;
    ai.memoryTypeIndex = (uint32_t)type;
    VkDeviceMemory mem = nullptr;
    VkResult r = vkf.vkAllocateMemory(gvk_device, &ai, nullptr, &mem);
    if (r != VK_SUCCESS) {
        gvk_errlog("r3d: vulkan: vkAllocateMemory of " + std::to_string(size) + " bytes failed (VkResult " +
                   std::to_string((int)r) + ", " + std::to_string(gvk_live_allocs) + " allocations live)");
        return nullptr;
    }
    gvk_live_allocs++;
    if (map) {
        void* p = nullptr;
        if (vkf.vkMapMemory(gvk_device, mem, 0, VK_WHOLE_SIZE, 0, &p) != VK_SUCCESS || !p) {
            gvk_errlog("r3d: vulkan: vkMapMemory failed");
            // The memory is given back so a failed mapping leaves nothing behind.
            vkf.vkFreeMemory(gvk_device, mem, nullptr);
            gvk_live_allocs--;
            return nullptr;
        }
        *host = p;
    }
    return mem;
}

static void range_free_add(int32_t block, int32_t offset, int32_t size) {
    if (size <= 0) return;
    // Reuses an emptied slot before growing the vector. The push below can move the elements, so
    // callers must not use a reference to a range after this call.
    for (GvkFreeRange& r : gvk_free_ranges) {
        if (r.size != 0) continue;
        r = {block, offset, size};
        return;
    }
    gvk_free_ranges.push_back({block, offset, size});
}

// The most recently freed id is reused first, so an id kept after gvk_free may come to name a
// different allocation.
static int32_t id_take(const GvkAlloc& row) {
    if (!gvk_free_ids.empty()) {
        int32_t id = gvk_free_ids.back();
        gvk_free_ids.pop_back();
        gvk_allocs[(size_t)id] = row;
        return id;
    }
    gvk_allocs.push_back(row);
    return (int32_t)gvk_allocs.size() - 1;
}

// Returns an id for gvk_free, or 0 on failure. Small requests try the free ranges first, then a
// new block; large ones get their own allocation.
int32_t gvk_alloc(const VkMemoryRequirements& req, uint32_t wanted, int kind) {
    heap_init();
    int type = type_choose(req.memoryTypeBits, wanted);
    if (type < 0) {
        gvk_errlog("r3d: vulkan: no memory type for properties " + std::to_string(wanted));
        return 0;
    }
    int32_t size = (int32_t)req.size;
    // Keeps the rounding below from dividing by zero when no alignment is given.
    int32_t align = req.alignment < 2 ? 1 : (int32_t)req.alignment;
    // Blocks are shared only within one type and kind. With kind 0 or 1 the keys never collide:
    // type 3 gives 6 and 7.
    int32_t key = type * 2 + kind;
    bool map = (wanted & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;

    if (size <= GVK_SUBALLOC_MAX) {
        for (GvkFreeRange& r : gvk_free_ranges) {
            if (r.size == 0 || gvk_blocks[(size_t)r.block].key != key) continue;
            // Rounds up to the alignment. For a range at 100 of size 1000, with align 256 and size
            // 512, start is 256: 100 to 256 stays free in front and 768 to 1100 (332 bytes)
            // becomes a new range.
            int64_t start = ((int64_t)r.offset + align - 1) / align * align;
            if ((int64_t)r.offset + r.size < start + size) continue;
            // Copied out first, because range_free_add may overwrite this slot, when the front
            // part is empty, or move the whole vector.
            int32_t o = r.offset, s = r.size, b = r.block;
            r.size = (int32_t)(start - o);
            range_free_add(b, (int32_t)(start + size), (int32_t)(o + s - (start + size)));
            GvkBlock& blk = gvk_blocks[(size_t)b];
            void* host = blk.host ? static_cast<char*>(blk.host) + start : nullptr;
            return id_take({b, nullptr, (int32_t)start, size, host});
        }
        void* host = nullptr;
        VkDeviceMemory mem = block_new(type, GVK_BLOCK_SIZE, map, &host);
        if (mem) {
            void* pages = host;
            // This mapping serves only page release. The caller did not ask for host access, so
            // the row still gets a null host, and a failed mapping is tolerated.
            if (!pages && block_pages_kept(type) &&
                vkf.vkMapMemory(gvk_device, mem, 0, VK_WHOLE_SIZE, 0, &pages) != VK_SUCCESS)
                pages = nullptr;
            gvk_blocks.push_back({mem, key, GVK_BLOCK_SIZE, host, pages});
            int32_t b = (int32_t)gvk_blocks.size() - 1;
            range_free_add(b, size, GVK_BLOCK_SIZE - size);
            return id_take({b, nullptr, 0, size, host});
        }
    }
    // Also reached when a small request could not get a whole block, as an allocation of just its
    // size may still succeed.
    void* host = nullptr;
    VkDeviceMemory mem = block_new(type, size, map, &host);
    if (!mem) return 0;
    return id_take({-1, mem, 0, size, host});
}

// The whole pages inside a freed range of a block give their memory back; the range reads as zeros
// when it is carved again, as any new allocation's contents are undefined.
void gvk_pages_release(void* base, int64_t offset, int64_t size) {
    if (!base || size <= 0) return;
    const int64_t page = (int64_t)sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const uintptr_t b = reinterpret_cast<uintptr_t>(base);
    // The start rounds up and the end rounds down, so pages shared with a neighbouring live range
    // stay untouched. With 4096-byte pages and an aligned base, offset 1000 and size 10000 release
    // just 4096 to 8192.
    const uintptr_t from = (b + (uintptr_t)offset + (uintptr_t)page - 1) / (uintptr_t)page * (uintptr_t)page;
    const uintptr_t to = (b + (uintptr_t)offset + (uintptr_t)size) / (uintptr_t)page * (uintptr_t)page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Guards the accessors and gvk_free: id 0, out-of-range ids and freed rows all fail here, so
// freeing 0 does nothing.
static bool id_live(int32_t id) {
    return id > 0 && (size_t)id < gvk_allocs.size() && gvk_allocs[(size_t)id].size != 0;
}

VkDeviceMemory gvk_alloc_memory(int32_t id) {
    if (!id_live(id)) return nullptr;
    const GvkAlloc& a = gvk_allocs[(size_t)id];
    return a.block < 0 ? a.own : gvk_blocks[(size_t)a.block].memory;
}

int32_t gvk_alloc_offset(int32_t id) { return id_live(id) ? gvk_allocs[(size_t)id].offset : 0; }
void* gvk_alloc_ptr(int32_t id) { return id_live(id) ? gvk_allocs[(size_t)id].host : nullptr; }

void gvk_free(int32_t id) {
    if (!id_live(id)) return;
    GvkAlloc& a = gvk_allocs[(size_t)id];
    if (a.block < 0) {
        if (a.host) vkf.vkUnmapMemory(gvk_device, a.own);
        vkf.vkFreeMemory(gvk_device, a.own, nullptr);
        gvk_live_allocs--;
    } else {
        int32_t b = a.block, o = a.offset, n = a.size;
        // Absorbs the free range that ends where this one starts, then the next loop takes the one
        // that begins at its end. Freeing 256 to 768 between free ranges 100 to 256 and 768 to
        // 1100 gives offset 100 and size 1000. Merging on every free is what lets a block become
        // whole again.
        for (GvkFreeRange& r : gvk_free_ranges) {
            if (r.size == 0 || r.block != b || r.offset + r.size != o) continue;
            o = r.offset;
            n += r.size;
            r.size = 0;
        }
        for (GvkFreeRange& r : gvk_free_ranges) {
            if (r.size == 0 || r.block != b || r.offset != o + n) continue;
            n += r.size;
            r.size = 0;
        }
        GvkBlock& blk = gvk_blocks[(size_t)b];
        if (o == 0 && n == blk.size) {
            if (blk.host || blk.pages) vkf.vkUnmapMemory(gvk_device, blk.memory);
            vkf.vkFreeMemory(gvk_device, blk.memory, nullptr);
            gvk_live_allocs--;
            // The entry stays as a placeholder because allocations and ranges refer to blocks by
            // index. Key -1 matches no request.
            blk = {nullptr, -1, 0, nullptr, nullptr};
        } else {
            // Only the range freed now: the ranges merged into it gave their pages back already.
            gvk_pages_release(blk.pages, a.offset, a.size);
            range_free_add(b, o, n);
        }
    }
    // Cleared last, since the page release above still reads the row's offset and size. The zero
    // size makes a second free of this id a no-op until it is reused.
    a = {-1, nullptr, 0, 0, nullptr};
    gvk_free_ids.push_back(id);
}

// Bypasses the blocks and the id table: the caller owns the returned handle, and gvk_free cannot
// release it. It still counts in gvk_live_allocs.
VkDeviceMemory gvk_mem_alloc(const VkMemoryRequirements& req, uint32_t wanted) {
    int type = type_choose(req.memoryTypeBits, wanted);
    if (type < 0) {
        printf("r3d: vulkan: no memory type for properties %u\n", wanted);
        return nullptr;
    }
    VkMemoryAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    ai.allocationSize = req.size;
    ai.memoryTypeIndex = (uint32_t)type;
    VkDeviceMemory mem = nullptr;
    VkResult r = vkf.vkAllocateMemory(gvk_device, &ai, nullptr, &mem);
    if (r != VK_SUCCESS) {
        printf("r3d: vulkan: vkAllocateMemory failed (VkResult %d)\n", (int)r);
        return nullptr;
    }
    gvk_live_allocs++;
    return mem;
}
