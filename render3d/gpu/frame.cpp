// Frame, timers and capabilities.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

GpuCaps gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 0};
// Holds the text behind the pointer that gpu_renderer_name returns under Vulkan. The next call
// rewrites it, so callers should not keep the pointer.
static std::string renderer_label;

bool gpu_context_create(int w, int h, const char* title) {
    if (gpu_is_vulkan()) return gvk_init(w, h, title);
    return gl_window_open(w, h, title);
}

void gpu_vsync(int on) {
    if (gpu_is_gl()) {
        gl_swap_interval(on);
        return;
    }
    gvk_swapchain.vsync = on != 0;
    // A Vulkan swapchain has its present mode fixed at creation, so an existing one is marked
    // stale; before there is one, storing the flag is enough.
    if (gvk_swapchain.handle) gvk_swapchain.stale = 1;
}

const char* gpu_renderer_name() {
    if (gpu_is_vulkan()) {
        renderer_label = gvk_device_name + " (Vulkan)";
        return renderer_label.c_str();
    }
    const GLubyte* s = glGetString(GL_RENDERER);
    // glGetString can return null, for instance without a current context; callers get an empty
    // text instead.
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool gpu_software_device() {
    if (gpu_is_vulkan()) return gvk_cpu_device != 0;
    if (!gpu_is_gl()) return false;
    const std::string name = gpu_renderer_name();
    // rfind with position 0 matches only at the start of the text, so these test for a renderer
    // name that begins with one of Mesa's software rasterisers.
    return name.rfind("llvmpipe", 0) == 0 || name.rfind("softpipe", 0) == 0;
}

bool gpu_resize_check() {
    if (gpu_is_vulkan()) return gvk_resize_check();
    bool changed = gl_resize_check();
    gpu_check("the resize check");
    return changed;
}

void gpu_present() {
    if (gpu_is_gl()) {
        gl_swap_buffers();
        return;
    }
    gvk_frame_end();
}

void gpu_flush() {
    if (gpu_is_vulkan()) gvk_flush();
}

// glFlush hands over the queued commands without waiting for them, whereas glFinish in gpu_finish
// blocks until they are complete. Both functions do nothing under Vulkan.
void gpu_submit_queued() {
    if (gpu_is_gl()) glFlush();
}

void gpu_finish() {
    if (gpu_is_gl()) glFinish();
}

bool gpu_screenshot(const char* path) {
    if (gpu_is_vulkan()) return gvk_screenshot(path);
    return gl_screenshot_ppm(path);
}

void gpu_queries_new(int n, uint32_t* ids) {
    if (gpu_is_vulkan()) gvk_queries_new(n, ids);
    else glGenQueries(n, ids);
}

// OpenGL allows one active GL_TIME_ELAPSED query at a time, so begin and end must pair up and
// cannot nest.
void gpu_query_begin(uint32_t id) {
    if (gpu_is_gl()) {
        glBeginQuery(GL_TIME_ELAPSED, id);
        return;
    }
    gvk_query_begin(id);
}

void gpu_query_end() {
    if (gpu_is_gl()) {
        glEndQuery(GL_TIME_ELAPSED);
        return;
    }
    gvk_query_end();
}

// out must point to 64 bits. Under OpenGL it first receives the availability flag, so after a
// false return it holds 0 and not a time. Checking that flag first avoids the wait that reading an
// unfinished result would cause. The OpenGL result is in nanoseconds.
bool gpu_query_result(uint32_t id, void* out) {
    if (gpu_is_vulkan()) return gvk_query_result(id, static_cast<uint64_t*>(out));
    GLuint64* v = static_cast<GLuint64*>(out);
    *v = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT_AVAILABLE, v);
    if (*v == 0) return false;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, v);
    return true;
}

// Takes the digit after "RTX " as the tens: "RTX 4070" gives 40. A name with something else there,
// such as "RTX A4000", gives 30, and one without "RTX " gives 0.
int gpu_rtx_generation(const char* name) {
    const char* p = name ? strstr(name, "RTX ") : nullptr;
    if (!p) return 0;
    char d = p[4];
    if (d >= '0' && d <= '9') return 10 * (d - '0');
    return 30;
}

// Each record is 256 bytes of name and 4 of version, hence the step of 260. With n = 0 the records
// are not touched, so the null data of an empty vector can be passed.
bool gpu_ext_listed(const void* records, int n, const char* name) {
    const char* base = static_cast<const char*>(records);
    for (int i = 0; i < n; i++) {
        const char* rec = base + (size_t)i * 260;
        if (strncmp(rec, name, 256) == 0) return true;
    }
    return false;
}

// Fills gpu_caps from a test value without touching Vulkan. "rtx40" yields generation 40; a null
// or empty value also takes the NVIDIA branch, with an empty generation that reads as 30. Apart
// from the constant "none", the returned pointer is into gpu_caps.name and lasts only until that
// changes.
const char* gpu_caps_fake(const char* value) {
    std::string v = value ? value : "";
    gpu_caps.valid = 1;
    gpu_caps.platform = 1;
    if (v == "none") return "none";
    gpu_caps.vulkan = gpu_caps.floor = gpu_caps.hdr = 1;
    if (v == "amd" || v == "intel") {
        gpu_caps.rt = gpu_caps.mesh = 1;
        gpu_caps.name = "test " + v + " GPU";
        return gpu_caps.name.c_str();
    }
    // The generation sits in the characters at positions 3 and 4 ("rtx40"); a shorter value
    // takes what it has there, which may be nothing.
    std::string gen = v.size() > 3 ? v.substr(3, 2) : "";
    gpu_caps.nvidia = gpu_caps.rt = gpu_caps.mesh = gpu_caps.reflex = 1;
    gpu_caps.rtx = gpu_rtx_generation(("RTX " + gen).c_str());
    gpu_caps.name = "test NVIDIA GeForce RTX " + gen;
    return gpu_caps.name.c_str();
}

// The probe resolves the few entry points it calls through the loader's vkGetInstanceProcAddr; the
// declarations below are this file's own, for those calls.
const char* gpu_caps_vulkan_library = "libvulkan.so.1";

namespace {

using VkFn = void (*)();
using GetInstanceProcAddr = VkFn (*)(void* instance, const char* name);
using EnumInstanceExt = int32_t (*)(const char* layer, uint32_t* n, void* records);
using CreateInstance = int32_t (*)(const void* info, const void* alloc, void** instance);
using DestroyInstance = void (*)(void* instance, const void* alloc);
using EnumDevices = int32_t (*)(void* instance, uint32_t* n, void** devices);
using DeviceProps = void (*)(void* device, void* props);
using DeviceFeatures2 = void (*)(void* device, void* features);
using EnumDeviceExt = int32_t (*)(void* device, const char* layer, uint32_t* n, void* records);

// Passed straight to Vulkan, so the order and types of the fields must match VkApplicationInfo
// exactly; the same holds for VkInstanceInfo and VkInstanceCreateInfo.
struct VkAppInfo {
    int32_t type;  // 0
    const void* next;
    const char* app_name;
    uint32_t app_version;
    const char* engine_name;
    uint32_t engine_version;
    uint32_t api_version;
};
struct VkInstanceInfo {
    int32_t type;  // 1
    const void* next;
    uint32_t flags;
    const VkAppInfo* app;
    uint32_t n_layers;
    const char* const* layers;
    uint32_t n_extensions;
    const char* const* extensions;
};
// A feature structure: its type, the next link, then the 32-bit flags in the structure's order.
struct VkFeatureBlock {
    int32_t type;
    void* next;
    // The driver writes as many flags as the real structure has. The longest used here, the base
    // feature list, has 55, so 64 leaves room.
    uint32_t flag[64];
};
const int32_t kFeatures2 = 1000059000, kVulkan12Features = 51, kVulkan13Features = 53;
// Vulkan packs the major version from bit 22 and the minor from bit 12, so versions compare as
// plain integers: 1.3 is 4194304 + 12288 = 4206592.
const uint32_t kApi13 = (1u << 22) | (3u << 12);

GetInstanceProcAddr caps_gipa = nullptr;

// The probe shares the backend's loader (vk_library_load); a test names another library to hide it.
bool caps_library_open() {
    caps_gipa = nullptr;
    if (!gpu_caps_vulkan_library || strcmp(gpu_caps_vulkan_library, "libvulkan.so.1") != 0) return false;
    if (!vk_library_load() || !vkf.vkGetInstanceProcAddr) return false;
    caps_gipa = (GetInstanceProcAddr)vkf.vkGetInstanceProcAddr;
    return true;
}

// Calls caps_gipa untested, so caps_library_open must have succeeded first. A null instance works
// only for global functions such as vkCreateInstance. The result can be null, which callers check.
template <typename F>
F caps_fn(void* instance, const char* name) {
    return (F)caps_gipa(instance, name);
}

// Extension records of 260 bytes each (the name, then the version); empty when there are none.
std::vector<char> caps_instance_extensions() {
    std::vector<char> recs;
    auto en = caps_fn<EnumInstanceExt>(nullptr, "vkEnumerateInstanceExtensionProperties");
    uint32_t n = 0;
    // With null records the call only reports the count. The limit of 4096 bounds the allocation.
    if (!en || en(nullptr, &n, nullptr) != 0 || n == 0 || n > 4096) return recs;
    recs.assign((size_t)n * 260, 0);
    // Vulkan errors are negative; a positive result means the list was cut short, and what arrived
    // is kept. n now holds the number of records written, so the buffer is trimmed to it.
    if (en(nullptr, &n, recs.data()) < 0) recs.clear();
    else recs.resize((size_t)n * 260);
    return recs;
}

void caps_device_read(void* instance, void* device) {
    // Room for a whole VkPhysicalDeviceProperties, read by byte offset: API version at 0, vendor
    // at 8, device type at 16, name at 20. Being static, the buffer serves one caller at a time.
    alignas(16) static unsigned char props[8192];
    memset(props, 0, sizeof props);
    auto gp = caps_fn<DeviceProps>(instance, "vkGetPhysicalDeviceProperties");
    if (!gp) return;
    gp(device, props);
    uint32_t api = 0, vendor = 0;
    memcpy(&api, props, 4);
    memcpy(&vendor, props + 8, 4);
    // One byte more than the name field, so the text ends in a zero even if all 256 bytes are
    // used.
    char name[257] = {};
    memcpy(name, props + 20, 256);
    gpu_caps.vulkan = 1;
    gpu_caps.name = name;
    gpu_caps.nvidia = vendor == 0x10DE;
    if (gpu_caps.nvidia) gpu_caps.rtx = gpu_rtx_generation(name);

    auto gf = caps_fn<DeviceFeatures2>(instance, "vkGetPhysicalDeviceFeatures2");
    if (gf) {
        // Built from the tail so that each block can point to the next: f2, then f12, then f13.
        // The flags start at zero, so a block the driver does not fill counts as unsupported.
        VkFeatureBlock f13{kVulkan13Features, nullptr, {}};
        VkFeatureBlock f12{kVulkan12Features, &f13, {}};
        VkFeatureBlock f2{kFeatures2, &f12, {}};
        gf(device, &f2);
        // What the Vulkan backend needs to start on the device (vk_device.cpp): Vulkan 1.2
        // timelineSemaphore 37; Vulkan 1.3 synchronization2 9, dynamicRendering 12. Descriptor indexing
        // and buffer device addresses are not used, and software devices such as lavapipe lack the first.
        gpu_caps.floor = api >= kApi13 && f13.flag[12] && f13.flag[9] && f12.flag[37];
    }
    auto ed = caps_fn<EnumDeviceExt>(instance, "vkEnumerateDeviceExtensionProperties");
    uint32_t n = 0;
    if (ed && ed(device, nullptr, &n, nullptr) == 0 && n > 0 && n <= 4096) {
        std::vector<char> recs((size_t)n * 260, 0);
        if (ed(device, nullptr, &n, recs.data()) >= 0) {
            int k = (int)n;
            // Both are required, since ray queries trace against acceleration structures.
            gpu_caps.rt = gpu_ext_listed(recs.data(), k, "VK_KHR_ray_query") &&
                          gpu_ext_listed(recs.data(), k, "VK_KHR_acceleration_structure");
            gpu_caps.mesh = gpu_ext_listed(recs.data(), k, "VK_EXT_mesh_shader");
            gpu_caps.reflex = gpu_ext_listed(recs.data(), k, "VK_NV_low_latency2");
        }
    }
}

}  // namespace

void gpu_caps_probe() {
    if (gpu_caps.probed) return;
    // Set before any work, so a failed probe is not repeated either.
    gpu_caps.probed = 1;
    gpu_caps.platform = 1;
    if (r3d_dev_has("R3D_CAPS")) {
        gpu_caps_fake(r3d_dev_getenv("R3D_CAPS"));
        return;
    }
    // Marks the answer as given, even when the library or a device turns out to be absent.
    gpu_caps.valid = 1;
    // Without a Vulkan library every capability stays 0 and nothing is printed.
    if (!caps_library_open()) return;
    std::vector<char> ext = caps_instance_extensions();
    // A colour space extension belongs to the instance, not to a device, so it can be asked for
    // before either exists.
    gpu_caps.hdr = gpu_ext_listed(ext.data(), (int)(ext.size() / 260), "VK_EXT_swapchain_colorspace");

    // A running Vulkan backend lends its instance. Otherwise a temporary one is made, and own
    // ensures that only that one is destroyed at the end.
    void* instance = gpu_is_vulkan() && gvk_ready && gvk_instance ? (void*)gvk_instance : nullptr;
    const bool own = instance == nullptr;
    if (own) {
        auto ci = caps_fn<CreateInstance>(nullptr, "vkCreateInstance");
        // Asking for 1.3 makes vkGetPhysicalDeviceFeatures2, core since 1.1, available with no
        // extensions enabled.
        VkAppInfo app{0, nullptr, "Tavrin Vero", 1, "Tavrin Vero", 1, kApi13};
        VkInstanceInfo info{1, nullptr, 0, &app, 0, nullptr, 0, nullptr};
        if (!ci || ci(&info, nullptr, &instance) != 0 || !instance) return;
    }
    auto ed = caps_fn<EnumDevices>(instance, "vkEnumeratePhysicalDevices");
    uint32_t n = 0;
    if (ed && ed(instance, &n, nullptr) == 0 && n > 0) {
        std::vector<void*> devices(n, nullptr);
        // The second call rewrites n, so it is checked again before devices[0] is read.
        if (ed(instance, &n, devices.data()) >= 0 && n > 0) {
            // The first discrete GPU, else the first device.
            void* pick = devices[0];
            auto gp = caps_fn<DeviceProps>(instance, "vkGetPhysicalDeviceProperties");
            alignas(16) static unsigned char props[8192];
            for (uint32_t i = 0; gp && i < n; i++) {
                memset(props, 0, sizeof props);
                gp(devices[i], props);
                uint32_t type = 0;
                memcpy(&type, props + 16, 4);
                // 2 is Vulkan's type for a discrete GPU. With an integrated GPU (type 1) listed
                // first and a discrete one second, the second is picked.
                if (type == 2) {
                    pick = devices[i];
                    break;
                }
            }
            // Has to come before the instance is destroyed, because the device handles belong to
            // it.
            caps_device_read(instance, pick);
        }
    }
    if (own) {
        if (auto di = caps_fn<DestroyInstance>(instance, "vkDestroyInstance")) di(instance, nullptr);
    }
    printf("r3d: gpu caps: %s vulkan %d floor %d rt %d mesh %d rtx %d reflex %d hdr %d\n", gpu_caps.name.c_str(),
           gpu_caps.vulkan, gpu_caps.floor, gpu_caps.rt, gpu_caps.mesh, gpu_caps.rtx, gpu_caps.reflex, gpu_caps.hdr);
}
