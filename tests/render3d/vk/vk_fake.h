// A small fake Vulkan loader and device for the backend's table tests: physical devices with
// their features, memory types, query results and injected failures. Handles are counters.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"

namespace vkfake {

// Stands in for a Vulkan driver in tests: a loader hands out plain functions that answer from one
// shared state and record what they were asked. A test installs the fake, shapes the state, runs
// the backend, then reads the counters and copied structures back. Calls reach the functions by
// name through a single lookup table that serves both instance and device lookups. Settings are
// read at the moment of each call, so a change affects later calls only. No GPU work is simulated:
// submits, waits and queries just return the configured result.
struct Device {
    std::string name = "fake GPU";
    int32_t type = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
    bool dynamic_rendering = true, sync2 = true, timeline = true, descriptor_indexing = false;
    bool anisotropy = true, multi_draw = true, first_instance = true, indirect_count = true;
    bool host_query_reset = true, timestamps = true, graphics = true;
    bool mesh = false;
    float max_aniso = 16.0f, ts_period = 1.0f;
    std::vector<std::string> extensions = {"VK_KHR_swapchain"};
};

// The fields before the "asked for" comment are inputs that a test sets; those after it are
// written by the fake functions. Assigning a fresh State resets both halves.
struct State {
    std::vector<std::string> instance_extensions = {"VK_KHR_surface", "VK_KHR_xlib_surface"};
    // The order matters: the device at index i is enumerated under handle i + 1, and chosen refers
    // to this index.
    std::vector<Device> devices = {Device{}};
    VkResult create_device = VK_SUCCESS;
    VkResult allocate = VK_SUCCESS;  // every vkAllocateMemory
    VkResult submit = VK_SUCCESS, wait = VK_SUCCESS, query = VK_SUCCESS;
    // A position here is the memory type index reported to the backend and later recorded in
    // alloc_types: by default 0 is device-local and 1 is host-visible and coherent. The entries
    // are copied into Vulkan's fixed array of memory types, so the list must not outgrow
    // VK_MAX_MEMORY_TYPES.
    std::vector<uint32_t> mem_flags = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                       VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT};
    uint64_t query_values[2] = {0, 0};
    // What the backend asked for.
    uint32_t instance_flags = 0;
    std::vector<std::string> instance_names, device_names;
    VkPhysicalDeviceFeatures2 enabled = {};
    VkPhysicalDeviceVulkan12Features enabled12 = {};
    VkPhysicalDeviceVulkan13Features enabled13 = {};
    // Index into devices, or -1 until vkCreateDevice is called.
    int chosen = -1;
    int allocs = 0, frees = 0, maps = 0, pools = 0, cmd_allocated = 0, cmd_freed = 0, timestamps = 0;
    // Runs parallel to alloc_types: entry i of both describes the same successful allocation.
    std::vector<uint64_t> alloc_sizes;
    std::vector<uint32_t> alloc_types;
    std::vector<uint8_t> host;  // backing store of every mapping
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header sees the same state.
inline State& st() {
    static State s;
    return s;
}

// The first value is 0x1010 and each later one is 0x10 higher, whatever the handle's type, so no
// two objects share a value and none is null. The counter lives outside State and keeps running
// across installs.
inline uintptr_t next_handle() {
    static uintptr_t h = 0x1000;
    return h += 0x10;
}
template <class T>
T handle() {
    return reinterpret_cast<T>(next_handle());
}

// Undoes the index + 1 encoding of enum_phys: handle 1 is devices[0]. The handle must come from
// that function, since the index is not checked.
inline const Device& dev_of(VkPhysicalDevice p) { return st().devices[(size_t)(reinterpret_cast<uintptr_t>(p) - 1)]; }

// Follows Vulkan's two-call pattern: a null out asks for the count, and a second call fills at
// most *n entries.
inline VkResult list_ext(const std::vector<std::string>& names, uint32_t* n, VkExtensionProperties* out) {
    if (!out) {
        *n = (uint32_t)names.size();
        return VK_SUCCESS;
    }
    for (uint32_t i = 0; i < *n && i < names.size(); i++) {
        // Zeroing first also guarantees the terminator, because strncpy adds none when it copies
        // the full 255 characters.
        memset(&out[i], 0, sizeof out[i]);
        strncpy(out[i].extensionName, names[i].c_str(), VK_MAX_EXTENSION_NAME_SIZE - 1);
    }
    return VK_SUCCESS;
}

inline VkResult enum_inst_ext(const char*, uint32_t* n, VkExtensionProperties* out) {
    return list_ext(st().instance_extensions, n, out);
}
inline VkResult create_instance(const VkInstanceCreateInfo* ci, const void*, VkInstance* out) {
    st().instance_flags = ci->flags;
    st().instance_names.clear();
    for (uint32_t i = 0; i < ci->enabledExtensionCount; i++) st().instance_names.push_back(ci->ppEnabledExtensionNames[i]);
    *out = handle<VkInstance>();
    return VK_SUCCESS;
}
inline void destroy_instance(VkInstance, const void*) {}
inline VkResult enum_phys(VkInstance, uint32_t* n, VkPhysicalDevice* out) {
    if (!out) {
        *n = (uint32_t)st().devices.size();
        return VK_SUCCESS;
    }
    // The + 1 keeps the first device's handle from being null. The loop runs to the caller's *n,
    // so that has to be the count obtained from the first call.
    for (uint32_t i = 0; i < *n; i++) out[i] = reinterpret_cast<VkPhysicalDevice>((uintptr_t)i + 1);
    return VK_SUCCESS;
}
inline void phys_props(VkPhysicalDevice p, VkPhysicalDeviceProperties* out) {
    const Device& d = dev_of(p);
    // Limits not set below read as zero, and the name stays terminated after strncpy.
    memset(out, 0, sizeof *out);
    out->deviceType = d.type;
    strncpy(out->deviceName, d.name.c_str(), sizeof out->deviceName - 1);
    out->limits.maxSamplerAnisotropy = d.max_aniso;
    out->limits.timestampComputeAndGraphics = d.timestamps;
    out->limits.timestampPeriod = d.ts_period;
    out->limits.minUniformBufferOffsetAlignment = 16;
}
inline void queue_families(VkPhysicalDevice p, uint32_t* n, VkQueueFamilyProperties* out) {
    if (!out) {
        *n = 2;
        return;
    }
    // Family 0 offers compute only, so code that needs graphics has to search and arrives at
    // family 1. With graphics set to false neither family has it. Both entries are written without
    // looking at *n, so the array needs room for two.
    out[0] = {VK_QUEUE_COMPUTE_BIT, 1, 64, {1, 1, 1}};
    out[1] = {dev_of(p).graphics ? VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT : VK_QUEUE_COMPUTE_BIT, 1, 64, {1, 1, 1}};
}
inline void features2(VkPhysicalDevice p, VkPhysicalDeviceFeatures2* f) {
    const Device& d = dev_of(p);
    f->features.samplerAnisotropy = d.anisotropy;
    f->features.multiDrawIndirect = d.multi_draw;
    f->features.drawIndirectFirstInstance = d.first_instance;
    // Each structure in a pNext chain starts with sType and pNext, so one pointer type can walk
    // them all and sType decides the real cast. The order of the chain doesn't matter here,
    // unknown structures are passed over, and fields not assigned keep the caller's values.
    for (auto* s = static_cast<VkPhysicalDeviceVulkan12Features*>(f->pNext); s;
         s = static_cast<VkPhysicalDeviceVulkan12Features*>(s->pNext)) {
        if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES) {
            s->timelineSemaphore = d.timeline;
            s->descriptorIndexing = d.descriptor_indexing;
            s->drawIndirectCount = d.indirect_count;
            s->hostQueryReset = d.host_query_reset;
        } else if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT) {
            reinterpret_cast<VkPhysicalDeviceMeshShaderFeaturesEXT*>(s)->meshShader = d.mesh;
        } else if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES) {
            auto* t = reinterpret_cast<VkPhysicalDeviceVulkan13Features*>(s);
            t->dynamicRendering = d.dynamic_rendering;
            t->synchronization2 = d.sync2;
        }
    }
}
inline void mem_props(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties* out) {
    memset(out, 0, sizeof *out);
    out->memoryTypeCount = (uint32_t)st().mem_flags.size();
    for (size_t i = 0; i < st().mem_flags.size(); i++) out->memoryTypes[i].propertyFlags = st().mem_flags[i];
}
inline VkResult enum_dev_ext(VkPhysicalDevice p, const char*, uint32_t* n, VkExtensionProperties* out) {
    return list_ext(dev_of(p).extensions, n, out);
}
inline VkResult create_device(VkPhysicalDevice p, const VkDeviceCreateInfo* ci, const void*, VkDevice* out) {
    State& s = st();
    s.chosen = (int)(reinterpret_cast<uintptr_t>(p) - 1);
    s.device_names.clear();
    for (uint32_t i = 0; i < ci->enabledExtensionCount; i++) s.device_names.push_back(ci->ppEnabledExtensionNames[i]);
    // Unlike features2, this reads the chain by position: VkPhysicalDeviceFeatures2 first, then
    // the 1.2 features, then the 1.3 features. The backend must link them in that order. The
    // copies are shallow, so their pNext still points at the caller's structures; read only the
    // flags afterwards.
    const auto* f = static_cast<const VkPhysicalDeviceFeatures2*>(ci->pNext);
    s.enabled = *f;
    const auto* f12 = static_cast<const VkPhysicalDeviceVulkan12Features*>(f->pNext);
    s.enabled12 = *f12;
    s.enabled13 = *static_cast<const VkPhysicalDeviceVulkan13Features*>(f12->pNext);
    // Checked after the recording, so a test that injects a failure can still see which device,
    // extensions and features were requested.
    if (s.create_device != VK_SUCCESS) return s.create_device;
    *out = handle<VkDevice>();
    return VK_SUCCESS;
}
inline void get_queue(VkDevice, uint32_t, uint32_t, VkQueue* q) { *q = handle<VkQueue>(); }
inline VkResult create_pool(VkDevice, const VkCommandPoolCreateInfo*, const void*, VkCommandPool* out) {
    *out = handle<VkCommandPool>();
    return VK_SUCCESS;
}
inline VkResult create_fence(VkDevice, const VkFenceCreateInfo*, const void*, VkFence* out) {
    *out = handle<VkFence>();
    return VK_SUCCESS;
}
inline VkResult allocate(VkDevice, const VkMemoryAllocateInfo* ai, const void*, VkDeviceMemory* out) {
    State& s = st();
    // An injected failure leaves before the counters, so allocs and the two lists cover successful
    // allocations only.
    if (s.allocate != VK_SUCCESS) return s.allocate;
    s.allocs++;
    s.alloc_sizes.push_back(ai->allocationSize);
    s.alloc_types.push_back(ai->memoryTypeIndex);
    *out = handle<VkDeviceMemory>();
    return VK_SUCCESS;
}
inline void free_mem(VkDevice, VkDeviceMemory, const void*) { st().frees++; }
inline VkResult map(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkFlags, void** p) {
    st().maps++;
    // Sized once to 1 MiB (1,048,576 bytes), so the pointer stays the same for later mappings.
    // Every mapping returns the start of this store whatever its memory, offset or size, so
    // mappings overlap and writes must fit within it.
    if (st().host.empty()) st().host.resize(1 << 20);
    *p = st().host.data();
    return VK_SUCCESS;
}
inline void unmap(VkDevice, VkDeviceMemory) {}
inline VkResult alloc_cmd(VkDevice, const VkCommandBufferAllocateInfo*, VkCommandBuffer* out) {
    // Counts one buffer and writes one handle per call, while free_cmd adds the number it is
    // given; the two totals are comparable when buffers are allocated singly.
    st().cmd_allocated++;
    *out = handle<VkCommandBuffer>();
    return VK_SUCCESS;
}
inline void free_cmd(VkDevice, VkCommandPool, uint32_t n, const VkCommandBuffer*) { st().cmd_freed += (int)n; }
inline VkResult begin_cmd(VkCommandBuffer, const VkCommandBufferBeginInfo*) { return VK_SUCCESS; }
inline VkResult end_cmd(VkCommandBuffer) { return VK_SUCCESS; }
inline VkResult submit(VkQueue, uint32_t, const VkSubmitInfo*, VkFence) { return st().submit; }
inline VkResult reset_fences(VkDevice, uint32_t, const VkFence*) { return VK_SUCCESS; }
inline VkResult wait_fences(VkDevice, uint32_t, const VkFence*, VkBool32, uint64_t) { return st().wait; }
inline VkResult create_query_pool(VkDevice, const VkQueryPoolCreateInfo*, const void*, VkQueryPool* out) {
    st().pools++;
    *out = handle<VkQueryPool>();
    return VK_SUCCESS;
}
inline void reset_query_pool(VkDevice, VkQueryPool, uint32_t, uint32_t) {}
inline void write_timestamp(VkCommandBuffer, VkFlags64, VkQueryPool, uint32_t) { st().timestamps++; }
inline VkResult query_results(VkDevice, VkQueryPool, uint32_t, uint32_t, size_t, void* out, VkDeviceSize, VkFlags) {
    // Copies both 64-bit values, 16 bytes, whatever range was requested, so out must hold that
    // much. They are written even when the returned result is a failure.
    memcpy(out, st().query_values, sizeof st().query_values);
    return st().query;
}
inline void draw_mesh_tasks(VkCommandBuffer, uint32_t, uint32_t, uint32_t) {}
inline VkResult device_wait_idle(VkDevice) { return VK_SUCCESS; }

// Declared ahead because device_proc calls proc, while proc's table holds the address of
// device_proc.
inline PFN_vkVoidFunction proc(const char* name);
inline PFN_vkVoidFunction device_proc(VkDevice, const char* name) { return proc(name); }
inline PFN_vkVoidFunction instance_proc(VkInstance, const char* name) { return proc(name); }

// #n turns the Vulkan name into the lookup string. The cast hides the function's type from the
// compiler, so a fake's signature must be matched by hand to the one its caller uses.
#define VKFAKE_FN(n, f) {#n, reinterpret_cast<PFN_vkVoidFunction>(&f)}
inline PFN_vkVoidFunction proc(const char* name) {
    static const struct {
        const char* name;
        PFN_vkVoidFunction fn;
    } table[] = {
        VKFAKE_FN(vkEnumerateInstanceExtensionProperties, enum_inst_ext),
        VKFAKE_FN(vkCreateInstance, create_instance),
        VKFAKE_FN(vkDestroyInstance, destroy_instance),
        VKFAKE_FN(vkEnumeratePhysicalDevices, enum_phys),
        VKFAKE_FN(vkGetPhysicalDeviceProperties, phys_props),
        VKFAKE_FN(vkGetPhysicalDeviceQueueFamilyProperties, queue_families),
        VKFAKE_FN(vkGetPhysicalDeviceFeatures2, features2),
        VKFAKE_FN(vkGetPhysicalDeviceMemoryProperties, mem_props),
        VKFAKE_FN(vkEnumerateDeviceExtensionProperties, enum_dev_ext),
        VKFAKE_FN(vkCreateDevice, create_device),
        VKFAKE_FN(vkGetDeviceProcAddr, device_proc),
        VKFAKE_FN(vkGetDeviceQueue, get_queue),
        VKFAKE_FN(vkCreateCommandPool, create_pool),
        VKFAKE_FN(vkCreateFence, create_fence),
        VKFAKE_FN(vkAllocateMemory, allocate),
        VKFAKE_FN(vkFreeMemory, free_mem),
        VKFAKE_FN(vkMapMemory, map),
        VKFAKE_FN(vkUnmapMemory, unmap),
        VKFAKE_FN(vkAllocateCommandBuffers, alloc_cmd),
        VKFAKE_FN(vkFreeCommandBuffers, free_cmd),
        VKFAKE_FN(vkBeginCommandBuffer, begin_cmd),
        VKFAKE_FN(vkEndCommandBuffer, end_cmd),
        VKFAKE_FN(vkQueueSubmit, submit),
        VKFAKE_FN(vkResetFences, reset_fences),
        VKFAKE_FN(vkWaitForFences, wait_fences),
        VKFAKE_FN(vkCreateQueryPool, create_query_pool),
        VKFAKE_FN(vkResetQueryPool, reset_query_pool),
        VKFAKE_FN(vkCmdWriteTimestamp2, write_timestamp),
        VKFAKE_FN(vkGetQueryPoolResults, query_results),
        VKFAKE_FN(vkDeviceWaitIdle, device_wait_idle),
        VKFAKE_FN(vkCmdDrawMeshTasksEXT, draw_mesh_tasks),
    };
    for (const auto& e : table)
        if (strcmp(e.name, name) == 0) return e.fn;
    // A name outside the table yields null, as a real loader does for an unknown command; a newly
    // used Vulkan function needs a row above.
    return nullptr;
}
#undef VKFAKE_FN

inline bool has_all(const char*) { return true; }

// Installs a fresh fake loader and returns its state for the test to shape.
inline State& install() {
    // Assigns into the existing object, so references from st() stay valid, but pointers from
    // earlier mappings do not, as host is replaced.
    st() = State{};
    vk_library_fake(&instance_proc, &has_all);
    gvk_heap_clear();
    return st();
}

// The backend on a fake device that has come up.
inline State& ready() {
    State& s = install();
    // Set before gvk_device_init so that it is in place when start-up runs. Device properties
    // changed on the returned state come too late for that start-up; to shape those, call install,
    // edit the state, then initialise. Results such as submit and wait still take effect.
    gvk_want_surface = 0;
    gvk_device_init();
    return s;
}

}  // namespace vkfake
