// Vulkan library, instance and device start-up, and the failure report every Vulkan module uses.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "runtime/pack.h"
#include "render3d/vk/vk_streamline.h"

// Brings Vulkan up from the system loader to a ready device and takes it down again.
// gvk_device_init drives the steps in a fixed order: library, instance, physical device with its
// graphics queue family, logical device, then command pool. Function pointers enter vkf in three
// stages, because the later stages need the instance or device made just before. The globals here
// hold the handles and record which optional features were switched on, for other modules to test.
// A failed library, instance or device step stops start-up with its reason in gvk_fail_reason.
GvkFns vkf = {};

int gvk_streamline_wanted = 0;
int gvk_streamline_loaded = 0;
// Set as the last state change of gvk_device_init and cleared by gvk_shutdown. While it is 0,
// gvk_wait_idle and gvk_shutdown return at once, so both may be called before start-up or after it
// failed.
int gvk_ready = 0;
VkInstance gvk_instance = nullptr;
VkPhysicalDevice gvk_phys = nullptr;
VkDevice gvk_device = nullptr;
VkQueue gvk_queue = nullptr;
int gvk_queue_family = -1;
std::string gvk_device_name;
VkPhysicalDeviceMemoryProperties gvk_mem_props = {};
VkPhysicalDeviceLimits gvk_limits = {};
std::string gvk_fail_reason;
// Stays at 1, which means no anisotropic filtering, unless device_create finds and enables
// samplerAnisotropy.
float gvk_max_anisotropy = 1.0f;
// Nanoseconds per timestamp tick, taken from the device limits when device_create can offer
// timers.
float gvk_ts_period = 0.0f;

// Has to be set before the instance is created, since instance_create reads it to decide on the
// surface extensions. vk_library_fake leaves it as it is.
int gvk_want_surface = 0;
int gvk_surface_on = 0;
int gvk_colorspace_on = 0;
int gvk_hdr_metadata_on = 0;
int gvk_multi_draw = 0;
int gvk_texture_bc = 0;
int gvk_indirect_count = 0;
int gvk_mesh_shaders = 0;
int gvk_depth_clip_control = 0;
int gvk_dynamic_cull = 0;
int gvk_timers_ok = 0;

static void* vk_lib = nullptr;
// Remembers that the library was looked for, so a failed load is answered with false from then on
// without another dlopen.
static int vk_lib_tried = 0;
static bool (*vk_fake_has)(const char*) = nullptr;
static int errlog_looked = 0;
static std::string errlog_path;

// With a null instance the loader hands out just the few functions that may be called before an
// instance exists. The macro turns each listed name into both the vkf member and the string looked
// up.
static void vk_global_fns_load() {
#define LOAD(name, ...) vkf.name = reinterpret_cast<decltype(vkf.name)>(vkf.vkGetInstanceProcAddr(nullptr, #name));
    GVK_GLOBAL_FNS(LOAD)
#undef LOAD
}

void vk_instance_fns_load(VkInstance instance) {
    if (!vkf.vkGetInstanceProcAddr) return;
#define LOAD(name, ...) vkf.name = reinterpret_cast<decltype(vkf.name)>(vkf.vkGetInstanceProcAddr(instance, #name));
    GVK_INSTANCE_FNS(LOAD)
#undef LOAD
}

// Pointers from vkGetDeviceProcAddr belong to this one device and are null for functions it does
// not offer, which device_create relies on when it tests them. vkGetDeviceProcAddr itself needs an
// instance to be found, so vk_instance_fns_load must have run first.
static void vk_device_fns_load(VkDevice device) {
#define LOAD(name, ...) vkf.name = reinterpret_cast<decltype(vkf.name)>(vkf.vkGetDeviceProcAddr(device, #name));
    GVK_DEVICE_FNS(LOAD)
#undef LOAD
}

// True means a library or a fake is in place. A real library also gets its global functions loaded
// here, so instance_create can follow directly.
bool vk_library_load() {
    if (vk_lib || vk_fake_has) return true;
    if (vk_lib_tried) return false;
    vk_lib_tried = 1;
    // There is no Streamline interposer on this platform: the wish is kept, the loader is used.
    vk_lib = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!vk_lib) return false;
    vkf.vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(vk_lib, "vkGetInstanceProcAddr"));
    if (!vkf.vkGetInstanceProcAddr) {
        // Without its entry function the library is of no use. Resetting vk_lib keeps a non-null
        // handle meaning a usable library, for this function and for vk_library_has.
        dlclose(vk_lib);
        vk_lib = nullptr;
        return false;
    }
    vk_global_fns_load();
    return true;
}

// Asks whether the loader library exports the symbol, not whether the device supports it. vk_lib
// is tested first because dlsym with a null handle would search the whole process instead.
bool vk_library_has(const char* name) {
    if (vk_fake_has) return vk_fake_has(name);
    return vk_lib && dlsym(vk_lib, name) != nullptr;
}

void vk_streamline_want(int flag) { gvk_streamline_wanted = flag; }
bool vk_streamline_loaded() { return gvk_streamline_loaded != 0; }

// Puts a supplied entry function in place of the loader and returns this module's state to its
// starting values. Handles are dropped, not destroyed, so a live device has to be shut down before
// the call. While has is set, vk_library_load succeeds without dlopen and vk_library_has asks has.
void vk_library_fake(PFN_vkGetInstanceProcAddr gipa, bool (*has)(const char*)) {
    vkf = {};
    gvk_image_setup_forget();
    vk_fake_has = has;
    vkf.vkGetInstanceProcAddr = gipa;
    gvk_ready = 0;
    gvk_instance = nullptr;
    gvk_phys = nullptr;
    gvk_device = nullptr;
    gvk_queue = nullptr;
    gvk_queue_family = -1;
    gvk_device_name.clear();
    gvk_fail_reason.clear();
    gvk_max_anisotropy = 1.0f;
    gvk_ts_period = 0.0f;
    gvk_surface_on = gvk_colorspace_on = gvk_hdr_metadata_on = 0;
    gvk_multi_draw = gvk_indirect_count = gvk_mesh_shaders = gvk_timers_ok = gvk_depth_clip_control = 0;
    gvk_dynamic_cull = 0;
    gvk_texture_bc = 0;
    gvk_streamline_wanted = gvk_streamline_loaded = 0;
    errlog_looked = 0;
    errlog_path.clear();
    gvk_cmd_pool = nullptr;
    gvk_inflight_forget();
    gvk_query_pool = nullptr;
    gvk_running_timer = -1;
    // No open command buffer and counter 1, the same values the frame state starts the program
    // with.
    gvk_frame = {nullptr, 1};
    if (gipa) vk_global_fns_load();
}

// The compare is bounded by the size of the name array. With n at 0 props is not touched, so the
// null data pointer of an empty vector may be passed.
bool gvk_ext_listed(const VkExtensionProperties* props, uint32_t n, const char* name) {
    for (uint32_t i = 0; i < n; i++)
        if (strncmp(props[i].extensionName, name, VK_MAX_EXTENSION_NAME_SIZE) == 0) return true;
    return false;
}

void gvk_errlog(const std::string& line) {
    printf("%s\n", line.c_str());
    // Flushed per line, so the message is out even if the process dies right after the failure.
    fflush(stdout);
    if (!errlog_looked) {
        errlog_looked = 1;
        // The log path is looked up once, at the first message, and only with the developer switch
        // on. A later change of the environment variable has no effect until vk_library_fake
        // resets the lookup.
        const char* p = r3d_dev() ? getenv("R3D_VK_ERRLOG") : nullptr;
        if (p) errlog_path = p;
    }
    if (errlog_path.empty()) return;
    FILE* f = pack_fopen(errlog_path.c_str(), "ab");
    if (!f) return;
    fwrite(line.data(), 1, line.size(), f);
    fputc('\n', f);
    fclose(f);
}

// Returns false in every case, so a caller can record, log and leave in one statement; in
// functions returning int that becomes 0. For a vkCreateDevice result of -3 the reason reads
// "vkCreateDevice failed (VkResult -3)".
bool gvk_fail(const char* call, VkResult r) {
    gvk_fail_reason = std::string(call) + " failed (VkResult " + std::to_string((int)r) + ")";
    gvk_errlog("r3d: vulkan: " + gvk_fail_reason);
    return false;
}

static std::vector<VkExtensionProperties> instance_extensions() {
    std::vector<VkExtensionProperties> v;
    uint32_t n = 0;
    if (!vkf.vkEnumerateInstanceExtensionProperties) return v;
    // The first call asks for the count, the second fills the list. The second also rewrites n
    // with the number written, so the last resize drops entries that were not filled. Without the
    // function pointer the list is empty, and every extension then counts as absent.
    vkf.vkEnumerateInstanceExtensionProperties(nullptr, &n, nullptr);
    v.resize(n);
    if (n) vkf.vkEnumerateInstanceExtensionProperties(nullptr, &n, v.data());
    v.resize(n);
    return v;
}

static std::vector<VkExtensionProperties> device_extensions(VkPhysicalDevice phys) {
    std::vector<VkExtensionProperties> v;
    uint32_t n = 0;
    if (!vkf.vkEnumerateDeviceExtensionProperties) return v;
    vkf.vkEnumerateDeviceExtensionProperties(phys, nullptr, &n, nullptr);
    v.resize(n);
    if (n) vkf.vkEnumerateDeviceExtensionProperties(phys, nullptr, &n, v.data());
    v.resize(n);
    return v;
}

// For conditions that are not a failed Vulkan call, such as a lacking feature. It stores the
// reason and prints nothing, unlike gvk_fail.
static bool fail_with(const std::string& reason) {
    gvk_fail_reason = reason;
    return false;
}

static bool instance_create() {
    if (!vkf.vkCreateInstance) return fail_with("no Vulkan loader");
    std::vector<VkExtensionProperties> ext = instance_extensions();
    const VkExtensionProperties* e = ext.data();
    uint32_t ne = (uint32_t)ext.size();
    std::vector<const char*> names;
    VkFlags flags = 0;
    // Loaders with this extension hide devices that implement Vulkan only in part unless both the
    // extension and the flag are given, and such a device might be the only one.
    if (gvk_ext_listed(e, ne, "VK_KHR_portability_enumeration")) {
        names.push_back("VK_KHR_portability_enumeration");
        flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
    }
    gvk_surface_on = gvk_colorspace_on = 0;
    if (gvk_want_surface) {
        // The game window is an X11 window: the Xlib surface pair stands for the Win32 one.
        if (!gvk_ext_listed(e, ne, "VK_KHR_surface") || !gvk_ext_listed(e, ne, "VK_KHR_xlib_surface"))
            return fail_with("no X11 surface in this Vulkan instance");
        names.push_back("VK_KHR_surface");
        names.push_back("VK_KHR_xlib_surface");
        gvk_surface_on = 1;
        // Optional, unlike the surface pair: without it the window still works and
        // gvk_colorspace_on stays 0.
        if (gvk_ext_listed(e, ne, "VK_EXT_swapchain_colorspace")) {
            names.push_back("VK_EXT_swapchain_colorspace");
            gvk_colorspace_on = 1;
        }
    }
    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "kavel.render3d";
    // Names the highest version this program uses. device_create relies on 1.3 for dynamic
    // rendering and synchronization2 as core features.
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    ci.flags = flags;
    ci.pApplicationInfo = &app;
    ci.enabledExtensionCount = (uint32_t)names.size();
    ci.ppEnabledExtensionNames = names.data();
    VkInstance inst = nullptr;
    VkResult r = vkf.vkCreateInstance(&ci, nullptr, &inst);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateInstance", r);
    // Stored only after success, so gvk_device_init can tell from a null gvk_instance that the
    // instance is still to be made.
    gvk_instance = inst;
    vk_instance_fns_load(inst);
    return true;
}

static bool physical_device_choose() {
    uint32_t n = 0;
    if (vkf.vkEnumeratePhysicalDevices) vkf.vkEnumeratePhysicalDevices(gvk_instance, &n, nullptr);
    if (n == 0) return fail_with("no Vulkan device");
    std::vector<VkPhysicalDevice> devs(n);
    vkf.vkEnumeratePhysicalDevices(gvk_instance, &n, devs.data());
    if (n == 0) return fail_with("no Vulkan device");
    devs.resize(n);
    // The first discrete GPU wins; with none, the first device listed is taken. With an integrated
    // GPU at 0 and discrete ones at 1 and 2, the loop stops at 1.
    VkPhysicalDevice pick = devs[0];
    VkPhysicalDeviceProperties props = {};
    for (VkPhysicalDevice d : devs) {
        VkPhysicalDeviceProperties p = {};
        vkf.vkGetPhysicalDeviceProperties(d, &p);
        if (p.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU) {
            pick = d;
            break;
        }
    }
    vkf.vkGetPhysicalDeviceProperties(pick, &props);
    gvk_phys = pick;
    gvk_device_name = std::string(props.deviceName, strnlen(props.deviceName, sizeof props.deviceName));
    gvk_limits = props.limits;
    gvk_cpu_device = props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU ? 1 : 0;

    uint32_t nf = 0;
    vkf.vkGetPhysicalDeviceQueueFamilyProperties(pick, &nf, nullptr);
    std::vector<VkQueueFamilyProperties> fam(nf);
    if (nf) vkf.vkGetPhysicalDeviceQueueFamilyProperties(pick, &nf, fam.data());
    gvk_queue_family = -1;
    // Takes the first family that can draw. The second bound keeps the index inside fam whatever
    // count the second query wrote back.
    for (uint32_t i = 0; i < nf && i < fam.size(); i++) {
        if (fam[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
            gvk_queue_family = (int)i;
            break;
        }
    }
    if (gvk_queue_family < 0) return fail_with(gvk_device_name + " has no graphics queue");
    return true;
}

// Works in two passes: one chain of structures asks what the device supports, a second one is
// filled with just the features wanted and goes to vkCreateDevice. The globals that report
// optional features are set along the way, so they must agree with what the second chain enables.
static bool device_create() {
    VkPhysicalDeviceVulkan13Features s13 = {};
    s13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    VkPhysicalDeviceVulkan12Features s12 = {};
    s12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    s12.pNext = &s13;
    VkPhysicalDeviceFeatures2 sup = {};
    sup.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    sup.pNext = &s12;
    vkf.vkGetPhysicalDeviceFeatures2(gvk_phys, &sup);

    // Descriptor indexing is enabled when offered but never required: nothing uses it, and
    // software devices such as lavapipe lack it.
    std::string missing;
    // The names are gathered before failing, so one message lists all that is lacking, for example
    // "lacks dynamicRendering timelineSemaphore".
    if (!s13.dynamicRendering) missing += " dynamicRendering";
    if (!s13.synchronization2) missing += " synchronization2";
    if (!s12.timelineSemaphore) missing += " timelineSemaphore";
    if (!missing.empty()) return fail_with(gvk_device_name + " lacks" + missing);

    const int sl_up = streamline_state.up;
    VkPhysicalDeviceVulkan13Features e13 = {};
    e13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    e13.dynamicRendering = VK_TRUE;
    e13.synchronization2 = VK_TRUE;
    e13.maintenance4 = s13.maintenance4 ? VK_TRUE : VK_FALSE;
    e13.privateData = (s13.privateData && sl_up) ? VK_TRUE : VK_FALSE;
    VkPhysicalDeviceVulkan12Features e12 = {};
    e12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    e12.pNext = &e13;
    e12.descriptorIndexing = s12.descriptorIndexing ? VK_TRUE : VK_FALSE;
    e12.timelineSemaphore = VK_TRUE;
    gvk_indirect_count = s12.drawIndirectCount ? 1 : 0;
    e12.drawIndirectCount = (VkBool32)gvk_indirect_count;
    gvk_timers_ok = 0;
    // Both are needed: the limit promises timestamps on graphics and compute queues, and the
    // feature lets the host reset queries without a command buffer.
    if (s12.hostQueryReset && gvk_limits.timestampComputeAndGraphics) {
        e12.hostQueryReset = VK_TRUE;
        gvk_timers_ok = 1;
        gvk_ts_period = gvk_limits.timestampPeriod;
    }
    VkPhysicalDeviceFeatures2 en = {};
    en.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    en.pNext = &e12;
    if (sup.features.samplerAnisotropy) {
        en.features.samplerAnisotropy = VK_TRUE;
        gvk_max_anisotropy = gvk_limits.maxSamplerAnisotropy;
    }
    gvk_multi_draw = 0;
    // Taken as a pair: a device with one but not the other leaves gvk_multi_draw at 0 and neither
    // is enabled.
    if (sup.features.multiDrawIndirect && sup.features.drawIndirectFirstInstance) {
        en.features.multiDrawIndirect = VK_TRUE;
        en.features.drawIndirectFirstInstance = VK_TRUE;
        gvk_multi_draw = 1;
    }
    // Wireframe draws need line polygons.
    en.features.fillModeNonSolid = sup.features.fillModeNonSolid;
    // Block-compressed textures (the tree atlases) where the device samples them.
    en.features.textureCompressionBC = sup.features.textureCompressionBC;
    gvk_texture_bc = sup.features.textureCompressionBC ? 1 : 0;
    // The reflection's programs clip what lies below the water.
    en.features.shaderClipDistance = sup.features.shaderClipDistance;

    std::vector<VkExtensionProperties> ext = device_extensions(gvk_phys);
    const VkExtensionProperties* e = ext.data();
    uint32_t ne = (uint32_t)ext.size();
    std::vector<const char*> names;
    // Vulkan requires this extension to be enabled on a device that lists it.
    if (gvk_ext_listed(e, ne, "VK_KHR_portability_subset")) names.push_back("VK_KHR_portability_subset");
    if (gvk_surface_on) {
        if (!gvk_ext_listed(e, ne, "VK_KHR_swapchain")) return fail_with(gvk_device_name + " has no swapchain");
        names.push_back("VK_KHR_swapchain");
        if (sl_up && gvk_ext_listed(e, ne, "VK_KHR_present_id")) names.push_back("VK_KHR_present_id");
        gvk_hdr_metadata_on = 0;
        if (gvk_ext_listed(e, ne, "VK_EXT_hdr_metadata") && vk_library_has("vkSetHdrMetadataEXT")) {
            names.push_back("VK_EXT_hdr_metadata");
            gvk_hdr_metadata_on = 1;
        }
    }
    // Declared at function level because e13.pNext may point at it until vkCreateDevice has read
    // the chain.
    VkPhysicalDeviceMeshShaderFeaturesEXT mesh = {};
    mesh.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT;
    gvk_mesh_shaders = 0;
    if (gvk_ext_listed(e, ne, "VK_EXT_mesh_shader") && !r3d_dev_has("R3D_NO_MESH")) {
        VkPhysicalDeviceFeatures2 q = {};
        q.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
        q.pNext = &mesh;
        vkf.vkGetPhysicalDeviceFeatures2(gvk_phys, &q);
        if (mesh.meshShader) {
            names.push_back("VK_EXT_mesh_shader");
            // The query set every mesh feature the device has. Clearing the structure before it
            // joins the chain leaves meshShader as the single one requested.
            mesh = {};
            mesh.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT;
            mesh.meshShader = VK_TRUE;
            e13.pNext = &mesh;
            gvk_mesh_shaders = 1;
        }
    }
    // Clip depth in GL's -1..1: the device maps it to depth as GL does, so that depth tests and
    // shadow compares round alike on both backends.
    VkPhysicalDeviceDepthClipControlFeaturesEXT clip = {};
    clip.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_CONTROL_FEATURES_EXT;
    gvk_depth_clip_control = 0;
    if (gvk_ext_listed(e, ne, "VK_EXT_depth_clip_control")) {
        VkPhysicalDeviceFeatures2 q = {};
        q.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
        q.pNext = &clip;
        vkf.vkGetPhysicalDeviceFeatures2(gvk_phys, &q);
        if (clip.depthClipControl) {
            names.push_back("VK_EXT_depth_clip_control");
            clip = {};
            clip.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_CONTROL_FEATURES_EXT;
            clip.depthClipControl = VK_TRUE;
            // Goes in front of whatever already hangs on e13. With both extensions the chain runs
            // en, e12, e13, clip, mesh; without mesh shaders it ends at clip.
            clip.pNext = e13.pNext;
            e13.pNext = &clip;
            gvk_depth_clip_control = 1;
        }
    }

    float prio = 1.0f;
    VkDeviceQueueCreateInfo qi = {};
    qi.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    qi.queueFamilyIndex = (uint32_t)gvk_queue_family;
    qi.queueCount = 1;
    qi.pQueuePriorities = &prio;
    VkDeviceCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // Core features travel in the chained Features2 structure, so pEnabledFeatures must stay null.
    ci.pNext = &en;
    ci.queueCreateInfoCount = 1;
    ci.pQueueCreateInfos = &qi;
    ci.enabledExtensionCount = (uint32_t)names.size();
    ci.ppEnabledExtensionNames = names.data();
    VkDevice dev = nullptr;
    VkResult r = vkf.vkCreateDevice(gvk_phys, &ci, nullptr, &dev);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateDevice", r);
    gvk_device = dev;
    vk_device_fns_load(dev);
    vkf.vkGetDeviceQueue(dev, (uint32_t)gvk_queue_family, 0, &gvk_queue);
    // An enabled extension is of no use without its draw function, so the flag is withdrawn if the
    // pointer came back null.
    if (gvk_mesh_shaders && !vkf.vkCmdDrawMeshTasksEXT) gvk_mesh_shaders = 0;
    // A Vulkan 1.3 device sets the cull mode per draw: a program drawn with either face culled (the
    // mirrored reflection pass) keeps one pipeline, and a software device compiles its shaders once.
    gvk_dynamic_cull = vkf.vkCmdSetCullMode ? 1 : 0;
    vkf.vkGetPhysicalDeviceMemoryProperties(gvk_phys, &gvk_mem_props);
    return true;
}

// Does nothing when already up. An instance made by an earlier call that failed later on is kept
// and used again, while the device steps run anew.
bool gvk_device_init() {
    if (gvk_ready) return true;
    streamline_allow();
    if (!vk_library_load()) return fail_with("no Vulkan loader");
    streamline_init();
    if (!gvk_instance && !instance_create()) return false;
    if (!physical_device_choose()) return false;
    if (!device_create()) return false;
    streamline_features(gvk_phys);
    if (!gvk_cmd_pool_init()) return false;
    gvk_ready = 1;
    printf("r3d: vulkan on %s, anisotropy up to %dx, multi-draw indirect %d, indirect count %d, mesh shaders %d\n",
           gvk_device_name.c_str(), (int)gvk_max_anisotropy, gvk_multi_draw, gvk_indirect_count, gvk_mesh_shaders);
    fflush(stdout);
    return true;
}

void gvk_wait_idle() {
    if (!gvk_ready) return;
    gvk_present_pending(true);
    vkf.vkDeviceWaitIdle(gvk_device);
}

// Waits for the device, then destroys in the order Vulkan asks for: the pool before its device,
// the device before the instance. The library stays open with its global functions, so
// gvk_device_init can start again afterwards.
void gvk_shutdown() {
    if (!gvk_ready) return;
    gvk_image_setup_forget();
    gvk_wait_idle();
    gvk_inflight_end();
    if (gvk_cmd_pool) vkf.vkDestroyCommandPool(gvk_device, gvk_cmd_pool, nullptr);
    gvk_cmd_pool = nullptr;
    vkf.vkDestroyDevice(gvk_device, nullptr);
    vkf.vkDestroyInstance(gvk_instance, nullptr);
    gvk_device = nullptr;
    gvk_instance = nullptr;
    gvk_ready = 0;
}
