// The window surface, the swapchain and the present blit; screenshots and the per-frame
// statistics; compute pipelines and the start-up probe.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "render3d/vk/vk_streamline.h"
#include "runtime/devswitch.h"
#include "runtime/pack.h"

// Blits the back buffer into a swapchain image for the window, and builds and runs compute
// programs, with a probe to test them. gvk_present records and submits the blit and leaves the
// image in pending; gvk_present_pending hands it to the queue once its frame has completed, so at
// most one image waits. A present that reports a suboptimal or outdated swapchain marks it stale,
// and gvk_swapchain_new then replaces it after the pending image is out and the device is idle.
// Compute work goes into the same frame command buffer as drawing, between barriers.
static VkSurfaceKHR surface = nullptr;
// Signalled when an acquired image is ready. The CPU waits on it in gvk_present, so no semaphore
// is needed for the submit.
static VkFence acquire_fence = nullptr;
static std::vector<VkImage> sc_images;
// The image of a frame submitted and not yet shown: presented once the frame is complete.
static struct {
    int on;
    uint32_t idx, frame;
} pending = {0, 0, 0};
// Size of the current swapchain's images; the blit target, and the size asked for again when
// present_skip rebuilds.
static VkExtent2D sc_extent = {0, 0};
int gvk_hdr_on = 0;
int gvk_presents = 0;
std::vector<GvkCompute> gvk_computes;

static bool surface_make() {
    if (surface) return true;
    void* dpy = nullptr;
    unsigned long win = 0;
    if (!window_native_x11(&dpy, &win)) {
        gvk_fail_reason = "no window to present to";
        return false;
    }
    VkXlibSurfaceCreateInfoKHR si = {};
    si.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    si.dpy = dpy;
    si.window = win;
    VkResult r = vkf.vkCreateXlibSurfaceKHR(gvk_instance, &si, nullptr, &surface);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateXlibSurfaceKHR", r);
    // A device may have a graphics queue that cannot present to this particular surface, so it is
    // asked before a swapchain is tried.
    VkBool32 ok = VK_FALSE;
    vkf.vkGetPhysicalDeviceSurfaceSupportKHR(gvk_phys, (uint32_t)gvk_queue_family, surface, &ok);
    if (!ok) {
        gvk_fail_reason = "the graphics queue cannot present to the window";
        return false;
    }
    VkFenceCreateInfo fi = {};
    fi.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    r = vkf.vkCreateFence(gvk_device, &fi, nullptr, &acquire_fence);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateFence", r);
    return true;
}

// Decides from its arguments and gvk_colorspace_on without calling Vulkan. On failure ok stays 0
// and why says the reason; a window without a size also leaves the extent at 0.
GvkSwapChoice gvk_swapchain_choose(const VkSurfaceCapabilitiesKHR& caps, const std::vector<VkSurfaceFormatKHR>& formats,
                                   const std::vector<VkPresentModeKHR>& modes, int w, int h, int vsync, int hdr_wish) {
    GvkSwapChoice c = {};
    int ew = w, eh = h;
    // A surface that lets the swapchain set its size reports 0xFFFFFFFF, which is -1 as a signed
    // number, so the caller's w and h are used. A width of 0 falls back the same way.
    if ((int32_t)caps.currentExtent.width >= 1) {
        ew = (int32_t)caps.currentExtent.width;
        eh = (int32_t)caps.currentExtent.height;
    }
    if (ew <= 0 || eh <= 0) {
        c.why = "the window has no size to present at";
        return c;
    }
    c.extent = {(uint32_t)ew, (uint32_t)eh};
    if (!formats.empty()) {
        // Starts from the first format offered, so there is a choice even when neither 8-bit
        // format is listed. With several matches the last one wins.
        c.format = formats[0];
        for (const VkSurfaceFormatKHR& f : formats)
            if ((f.format == VK_FORMAT_R8G8B8A8_UNORM || f.format == VK_FORMAT_B8G8R8A8_UNORM) &&
                f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
                c.format = f;
    }
    // Runs after the SDR choice so that it can override it; without an HDR10 match the SDR format
    // stays and hdr remains 0.
    if (hdr_wish && gvk_colorspace_on)
        for (const VkSurfaceFormatKHR& f : formats)
            if (f.format == VK_FORMAT_A2B10G10R10_UNORM_PACK32 && f.colorSpace == VK_COLOR_SPACE_HDR10_ST2084_EXT) {
                c.format = f;
                c.hdr = 1;
            }
    if (formats.empty()) {
        c.why = "the surface offers no swapchain format";
        return c;
    }
    c.ok = 1;
    // FIFO is the one mode Vulkan requires a surface to support, so it needs no check and also
    // serves when neither other mode is found.
    c.mode = VK_PRESENT_MODE_FIFO_KHR;
    if (!vsync && !modes.empty()) {
        auto has = [&](VkPresentModeKHR m) {
            for (VkPresentModeKHR x : modes)
                if (x == m) return true;
            return false;
        };
        // Mailbox comes first because it does not tear; immediate can.
        if (has(VK_PRESENT_MODE_MAILBOX_KHR)) c.mode = VK_PRESENT_MODE_MAILBOX_KHR;
        else if (has(VK_PRESENT_MODE_IMMEDIATE_KHR)) c.mode = VK_PRESENT_MODE_IMMEDIATE_KHR;
    }
    // One image above the minimum lowers the chance of waiting in acquire. A maximum of 0 means no
    // limit: minimum 2 gives 3 images with maximum 0, but 2 with maximum 2.
    c.images = caps.minImageCount + 1;
    if (caps.maxImageCount > 0 && c.images > caps.maxImageCount) c.images = caps.maxImageCount;
    return c;
}

bool gvk_hdr_active() { return gpu_is_vulkan() && gvk_hdr_on == 1; }

bool gvk_surface_new() {
    if (surface) return true;
    return surface_make();
}

// Also used to rebuild after a resize or a stale swapchain. w and h matter when the surface does
// not dictate its own size.
bool gvk_swapchain_new(int w, int h) {
    if (!gvk_surface_on) return true;  // offscreen: nothing to present to
    if (!gvk_surface_new()) return false;
    // The pending image belongs to the old swapchain, so it has to be presented before that one is
    // replaced.
    gvk_present_pending(true);
    vkf.vkDeviceWaitIdle(gvk_device);
    gvk_idle();
    VkSurfaceCapabilitiesKHR caps = {};
    vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gvk_phys, surface, &caps);
    uint32_t n = 0;
    vkf.vkGetPhysicalDeviceSurfaceFormatsKHR(gvk_phys, surface, &n, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(n);
    if (n) vkf.vkGetPhysicalDeviceSurfaceFormatsKHR(gvk_phys, surface, &n, formats.data());
    // The second call may return fewer entries than the first announced; trimming keeps empty ones
    // out of the choice.
    formats.resize(n);
    uint32_t nm = 0;
    vkf.vkGetPhysicalDeviceSurfacePresentModesKHR(gvk_phys, surface, &nm, nullptr);
    std::vector<VkPresentModeKHR> modes(nm);
    if (nm) vkf.vkGetPhysicalDeviceSurfacePresentModesKHR(gvk_phys, surface, &nm, modes.data());
    modes.resize(nm);
    GvkSwapChoice c = gvk_swapchain_choose(caps, formats, modes, w, h, gvk_swapchain.vsync, gvk_hdr_wanted);
    // A window without a size, such as a minimised one, ends here without a message and with the
    // current swapchain left in place.
    if (c.extent.width == 0) return false;
    if (gvk_hdr_wanted && !c.hdr) printf("r3d: vulkan: HDR output asked for, but this display offers no HDR10 swapchain\n");
    // The back buffer's colour format follows the decision: RGB10_A2 for HDR10, RGBA8 otherwise.
    if (c.hdr != gvk_hdr_on) {
        // Set before the back buffer is rebuilt, because its format depends on this flag.
        gvk_hdr_on = c.hdr;
        if (gvk_backbuffer.color) gvk_backbuffer_new(gvk_backbuffer.w, gvk_backbuffer.h);
    }
    if (!c.ok) {
        gvk_fail_reason = c.why;
        printf("r3d: vulkan: %s\n", c.why);
        return false;
    }
    VkSwapchainCreateInfoKHR ci = {};
    ci.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    ci.surface = surface;
    ci.minImageCount = c.images;
    ci.imageFormat = c.format.format;
    ci.imageColorSpace = c.format.colorSpace;
    ci.imageExtent = c.extent;
    ci.imageArrayLayers = 1;
    // The images are written by the blit alone, so they need no colour attachment usage. Drawing
    // straight into them would need it added.
    ci.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    ci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ci.preTransform = caps.currentTransform;
    ci.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    ci.presentMode = c.mode;
    ci.clipped = VK_TRUE;
    // Handing over the old swapchain lets the driver reuse its resources. It still has to be
    // destroyed, which happens once the new one exists.
    ci.oldSwapchain = gvk_swapchain.handle;
    VkSwapchainKHR sc = nullptr;
    VkResult r = vkf.vkCreateSwapchainKHR(gvk_device, &ci, nullptr, &sc);
    if (r != VK_SUCCESS) return gvk_fail("vkCreateSwapchainKHR", r);
    if (gvk_swapchain.handle) vkf.vkDestroySwapchainKHR(gvk_device, gvk_swapchain.handle, nullptr);
    gvk_swapchain.handle = sc;
    if (gvk_hdr_on && gvk_hdr_metadata_on) gvk_hdr_metadata();
    uint32_t ni = 0;
    vkf.vkGetSwapchainImagesKHR(gvk_device, sc, &ni, nullptr);
    sc_images.assign(ni, nullptr);
    if (ni) vkf.vkGetSwapchainImagesKHR(gvk_device, sc, &ni, sc_images.data());
    sc_images.resize(ni);
    sc_extent = c.extent;
    gvk_swapchain.stale = 0;
    const char* mode = c.mode == VK_PRESENT_MODE_FIFO_KHR ? "fifo" : c.mode == VK_PRESENT_MODE_MAILBOX_KHR ? "mailbox" : "immediate";
    printf("r3d: vulkan swapchain %ux%u, %u images, %s, %s\n", c.extent.width, c.extent.height, ni, mode,
           gvk_hdr_on ? "HDR10" : "SDR");
    return true;
}

VkExtent2D gvk_swapchain_extent() { return sc_extent; }

// The frame's commands run, nothing is shown, and the swapchain is built again.
static void present_skip() {
    gvk_frame_submit(true);
    gvk_swapchain_new((int)sc_extent.width, (int)sc_extent.height);
}

// Ends the frame: closes rendering, copies the back buffer to a swapchain image and submits. The
// paths that cannot show an image still submit, so the frame's commands are not lost.
void gvk_present() {
    // There is one pending slot, so the previous frame's image must leave it before this frame
    // fills it.
    gvk_present_pending(true);
    VkCommandBuffer cmd = gvk_frame_cmd();
    // A blit is not allowed inside a rendering scope, so any open one is closed first.
    gvk_rendering_end();
    if (gvk_swapchain.stale || !cmd) {
        present_skip();
        return;
    }
    // Acquire needs an unsignalled fence, and this one was left signalled by the previous frame.
    vkf.vkResetFences(gvk_device, 1, &acquire_fence);
    uint32_t idx = 0;
    VkResult r = vkf.vkAcquireNextImageKHR(gvk_device, gvk_swapchain.handle, UINT64_MAX, nullptr, acquire_fence, &idx);
    // No image was acquired in this case, so the swapchain is rebuilt at once. A suboptimal result
    // did deliver an image and carries on below.
    if (r == VK_ERROR_OUT_OF_DATE_KHR) {
        present_skip();
        return;
    }
    if ((r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) || idx >= sc_images.size()) {
        // No fence is signalled on this path, so nothing is waited for; the next frame rebuilds.
        gvk_fail("vkAcquireNextImageKHR", r == VK_SUCCESS ? VK_ERROR_OUT_OF_DATE_KHR : r);
        gvk_swapchain.stale = 1;
        gvk_frame_submit(true);
        return;
    }
    vkf.vkWaitForFences(gvk_device, 1, &acquire_fence, VK_TRUE, UINT64_MAX);
    VkImage bb = gvk_images[gvk_backbuffer.color].image;
    VkImage si = sc_images[idx];
    gvk_image_barrier(cmd, bb, 0, 0, 1, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // Undefined as the old layout lets the driver drop the image's former contents; the blit
    // overwrites the full extent anyway.
    gvk_image_barrier(cmd, si, 0, 0, 1, 1, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    // From the bottom row up: the picture, stored bottom row first, arrives upright.
    VkImageBlit b = {};
    b.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // Source y runs from h down to 0 while the target runs from 0 up, which flips the picture.
    // With a height of 720, source row 719 lands at the top. If the sizes differ, the linear
    // filter scales.
    b.srcOffsets[0] = {0, gvk_backbuffer.h, 0};
    b.srcOffsets[1] = {gvk_backbuffer.w, 0, 1};
    b.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    b.dstOffsets[1] = {(int32_t)sc_extent.width, (int32_t)sc_extent.height, 1};
    vkf.vkCmdBlitImage(cmd, bb, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, si, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &b,
                       VK_FILTER_LINEAR);
    // Puts the back buffer back in the layout that the first barrier of the next present expects.
    gvk_image_barrier(cmd, bb, 0, 0, 1, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    gvk_image_barrier(cmd, si, 0, 0, 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    // Not waited for: the image is presented once the frame is seen complete, and the CPU goes on
    // meanwhile. A device that cannot be asked waits.
    const uint32_t frame = gvk_frame.counter;
    gvk_frame_submit(!vkf.vkGetFenceStatus);
    if (streamline_state.up) reflex_render_end();
    pending = {1, idx, frame};
    gvk_present_pending(false);
}

// With wait set it blocks until the frame is complete; otherwise it returns at once if the frame
// is still running, and a later call presents it.
void gvk_present_pending(bool wait) {
    if (!pending.on) return;
    if (wait) gvk_frame_wait(pending.frame);  // which may present it
    // Tested again because the wait may have presented the image through a nested call.
    if (!pending.on || gvk_frame_done < pending.frame) return;
    // Cleared before the present, so a nested call cannot show the same image twice.
    pending.on = 0;
    if (!gvk_swapchain.handle) return;
    // Names no semaphore to wait on: the frame has already been seen complete, so the image is
    // ready.
    VkPresentInfoKHR pi = {};
    pi.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    pi.swapchainCount = 1;
    pi.pSwapchains = &gvk_swapchain.handle;
    pi.pImageIndices = &pending.idx;
    VkResult r = vkf.vkQueuePresentKHR(gvk_queue, &pi);
    // The swapchain is not rebuilt here; the flag makes the next gvk_present or gvk_resize_check
    // do it.
    if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR) gvk_swapchain.stale = 1;
    gvk_presents++;
    if (streamline_state.up) reflex_present_end();
}

// Returns true when the back buffer and swapchain were renewed. A window of zero size is ignored,
// and a stale swapchain is rebuilt even when the size is unchanged.
bool gvk_resize_check() {
    if (!gvk_swapchain.handle) return false;
    int cs[2] = {0, 0};
    window_client_size(cs);
    if (cs[0] <= 0 || cs[1] <= 0) return false;
    if (cs[0] == gl_window.width && cs[1] == gl_window.height && !gvk_swapchain.stale) return false;
    gvk_flush();
    gl_window.width = cs[0];
    gl_window.height = cs[1];
    gvk_backbuffer_new(cs[0], cs[1]);
    gvk_swapchain_new(cs[0], cs[1]);
    return true;
}

// Writes the back buffer as a binary PPM file. It finishes the current frame first, by presenting
// it or, with no swapchain, by submitting and waiting.
bool gvk_screenshot(const char* path) {
    if (gvk_hdr_active()) {
        printf("r3d: vulkan: screenshots are SDR only - turn HDR output off to take one\n");
        return false;
    }
    gvk_frame_stats();
    if (gvk_swapchain.handle) gvk_present();
    else if (gvk_frame.cmd) gvk_frame_submit(true);
    int w = gvk_backbuffer.w, h = gvk_backbuffer.h;
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> px((size_t)w * (size_t)h * 4);
    // Read before the file is opened, so a failed read leaves no empty file behind.
    if (!gvk_image_read(gvk_backbuffer.color, 0, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data())) return false;
    FILE* f = pack_fopen(path, "wb");
    if (!f) return false;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    // The back buffer holds the picture bottom row first; the file starts with the top row.
    std::vector<uint8_t> row((size_t)w * 3);
    for (int y = h - 1; y >= 0; y--) {
        // Copies three of each pixel's four bytes, dropping alpha. For w = 4, pixel x = 2 of row 1
        // starts at byte (4 + 2) * 4 = 24.
        for (int x = 0; x < w; x++) memcpy(&row[(size_t)x * 3], &px[((size_t)y * (size_t)w + (size_t)x) * 4], 3);
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
    return true;
}

// Microseconds as milliseconds with one decimal, cut off rather than rounded: 1999 gives 1.9.
static std::string ms(uint64_t us) { return std::to_string(us / 1000) + "." + std::to_string((us / 100) % 10); }

// n is the number of frames covered and must not be 0. Draws, flushes and times are averages over
// them, while pipelines made is the total for the whole window.
std::string gvk_stats_lines(const GvkProf& p, uint32_t n) {
    std::string s = "r3d: vulkan per frame: " + std::to_string(p.draws_made / n) + " draws, " +
                    std::to_string(p.flushes / n) + " flushes; pipelines " + ms(p.us_pipeline / n) + " ms, sets " +
                    ms(p.us_sets / n) + " ms, inside draws " + ms(p.us_inside / n) + " ms; " +
                    std::to_string(p.pipelines_made) + " pipelines made\n";
    // Appears only when some draws were dropped: 240 missing over 120 frames reads as 2 a frame.
    if (p.draws_asked != p.draws_made)
        s += "r3d: vulkan: " + std::to_string((p.draws_asked - p.draws_made) / n) +
             " draws a frame were asked for and not made (" + std::to_string(p.draws_asked / n) + " asked, " +
             std::to_string(p.draws_made / n) + " made)\n";
    return s;
}

// Frames a statistics line covers: R3D_VK_PROF_FRAMES (2 or more), else 120.
static uint32_t stats_window() {
    // The variable is read once and kept, so changing it while running has no effect. Text that is
    // not a number gives 0 and so the default.
    static int n = -1;
    if (n < 0) {
        const char* v = r3d_dev_getenv("R3D_VK_PROF_FRAMES");
        n = v ? atoi(v) : 0;
        if (n < 2) n = 120;
    }
    return (uint32_t)n;
}

void gvk_frame_stats() {
    if (!gvk_prof_on()) return;
    const uint32_t n = stats_window();
    if (++gvk_prof.frames < n) return;
    printf("%s", gvk_stats_lines(gvk_prof, n).c_str());
    // Resetting the struct would also switch profiling off, so the switch is carried over.
    int on = gvk_prof.on;
    gvk_prof = {};
    gvk_prof.on = on;
}

// ---- Compute ---------------------------------------------------------------------------------------

// One global memory dependency in the command buffer.
static void memory_barrier(VkCommandBuffer cmd, VkFlags64 src_stage, VkFlags64 src_access, VkFlags64 dst_stage,
                           VkFlags64 dst_access) {
    VkMemoryBarrier2 mb = {};
    mb.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER_2;
    mb.srcStageMask = src_stage;
    mb.srcAccessMask = src_access;
    mb.dstStageMask = dst_stage;
    mb.dstAccessMask = dst_access;
    VkDependencyInfo d = {};
    d.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    d.memoryBarrierCount = 1;
    d.pMemoryBarriers = &mb;
    vkf.vkCmdPipelineBarrier2(cmd, &d);
}

// Each object needs the one before it: the set layout goes into the pipeline layout, and that into
// the pipeline. Shaders must use set 0 and an entry point called main.
bool gvk_compute_make(VkShaderModule module, const std::vector<VkDescriptorSetLayoutBinding>& bindings, const char* what,
                      VkDescriptorSetLayout* set_layout, VkPipelineLayout* layout, VkPipeline* pipeline) {
    const std::string name = what;
    VkDescriptorSetLayoutCreateInfo li = {};
    li.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    li.bindingCount = (uint32_t)bindings.size();
    li.pBindings = bindings.data();
    VkResult r = vkf.vkCreateDescriptorSetLayout(gvk_device, &li, nullptr, set_layout);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreateDescriptorSetLayout for " + name).c_str(), r);
    VkPipelineLayoutCreateInfo pi = {};
    pi.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    pi.setLayoutCount = 1;
    pi.pSetLayouts = set_layout;
    r = vkf.vkCreatePipelineLayout(gvk_device, &pi, nullptr, layout);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreatePipelineLayout for " + name).c_str(), r);
    VkComputePipelineCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    ci.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    ci.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    ci.stage.module = module;
    ci.stage.pName = "main";
    ci.layout = *layout;
    ci.basePipelineIndex = -1;
    r = vkf.vkCreateComputePipelines(gvk_device, nullptr, 1, &ci, nullptr, pipeline);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreateComputePipelines " + name).c_str(), r);
    return true;
}

// The set comes from the current frame's pool and serves one dispatch, so callers fetch a new one
// each time. Returns null after reporting a failure.
VkDescriptorSet gvk_frame_set(VkDescriptorSetLayout layout, const char* what) {
    VkDescriptorSetAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    ai.descriptorPool = gvk_frame_pool();
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &layout;
    VkDescriptorSet set = nullptr;
    VkResult r = vkf.vkAllocateDescriptorSets(gvk_device, &ai, &set);
    if (r != VK_SUCCESS) {
        gvk_fail((std::string("vkAllocateDescriptorSets (") + what + ")").c_str(), r);
        return nullptr;
    }
    return set;
}

// Binding 0 is the uniform block and bindings 1 to n_buffers are storage buffers, so the shader
// has to number them the same way. Returns 0 on failure.
uint32_t gvk_compute_pipeline(const char* name, int n_buffers) {
    if (!gvk_device || !name || n_buffers < 0) return 0;
    std::vector<VkDescriptorSetLayoutBinding> b;
    b.push_back({0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    for (int i = 1; i <= n_buffers; i++)
        b.push_back({(uint32_t)i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    VkShaderModule m = gvk_shader_module(gvk_spv_dir + "/" + name + ".comp.spv");
    if (!m) return 0;
    GvkCompute c = {};
    c.n_buffers = n_buffers;
    if (!gvk_compute_make(m, b, (std::string("compute ") + name).c_str(), &c.set_layout, &c.layout, &c.pipeline))
        return 0;
    // An empty entry takes index 0, so the first real program gets id 1 and 0 can mean failure.
    if (gvk_computes.empty()) gvk_computes.push_back({});
    gvk_computes.push_back(c);
    return (uint32_t)gvk_computes.size() - 1;
}

// data fills the uniform block at binding 0, and buffers must hold as many ids as the program was
// made with. Any failure returns before the dispatch is recorded.
void gvk_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int x, int y, int z) {
    if (program < 1 || program >= gvk_computes.size()) return;
    const GvkCompute& c = gvk_computes[program];
    // Every storage buffer is checked before anything is recorded or pushed.
    if (!gvk_compute_buffers_ok(program, buffers, c.n_buffers)) return;
    // A dispatch, like a blit, is not allowed while rendering is open.
    gvk_rendering_end();
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    VkDescriptorSet set = gvk_frame_set(c.set_layout, "compute");
    if (!set) return;
    int64_t off = gvk_ring_push(data, len > 0 ? len : 0);
    if (off < 0) {
        printf("r3d: vulkan: the frame's uniform ring is full\n");
        return;
    }
    std::vector<VkDescriptorBufferInfo> bi((size_t)c.n_buffers + 1);
    std::vector<VkWriteDescriptorSet> w((size_t)c.n_buffers + 1);
    // A descriptor range may not be 0, so an empty block is described as 16 bytes.
    bi[0] = {gvk_buffers[gvk_ring.buffer].buffer, (VkDeviceSize)off, (VkDeviceSize)(len > 0 ? len : 16)};
    gvk_buffer_used(gvk_ring.buffer);
    // Entry 0 is already filled with the ring buffer, so ids start at i = 1. Both vectors have
    // their full size beforehand; growing bi here would break the pointers stored in w.
    for (int i = 0; i <= c.n_buffers; i++) {
        if (i > 0) {
            uint32_t id = buffers[i - 1];
            bi[(size_t)i] = {gvk_buffers[id].buffer, 0, (VkDeviceSize)gvk_buffers[id].size};
            gvk_buffer_used(id);
        }
        w[(size_t)i] = {};
        w[(size_t)i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w[(size_t)i].dstSet = set;
        w[(size_t)i].dstBinding = (uint32_t)i;
        w[(size_t)i].descriptorCount = 1;
        w[(size_t)i].descriptorType = i == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        w[(size_t)i].pBufferInfo = &bi[(size_t)i];
    }
    vkf.vkUpdateDescriptorSets(gvk_device, (uint32_t)w.size(), w.data(), 0, nullptr);
    gvk_dispatch_record(cmd, c.pipeline, c.layout, set, x, y, z);
}

bool gvk_compute_buffers_ok(uint32_t program, const uint32_t* buffers, int n) {
    for (int i = 0; i < n; i++) {
        // A missing array counts as id 0 and is refused, but a program without storage buffers
        // passes with a null pointer. The message prints i + 1, the binding number in the shader.
        uint32_t id = buffers ? buffers[i] : 0;
        if (id < 1 || id >= gvk_buffers.size() || !gvk_buffers[id].buffer) {
            printf("r3d: vulkan: compute program %u: storage buffer %d (id %u) is not a buffer; nothing dispatched\n",
                   program, i + 1, id);
            return false;
        }
    }
    return true;
}

// Needs a command buffer with no rendering open. x, y and z are workgroup counts, not numbers of
// items.
void gvk_dispatch_record(VkCommandBuffer cmd, VkPipeline pipeline, VkPipelineLayout layout, VkDescriptorSet set, int x,
                         int y, int z) {
    // Orders execution only: the dispatch waits for earlier commands, but with both access masks 0
    // no writes are made visible by this barrier.
    memory_barrier(cmd, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, 0);
    vkf.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
    vkf.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, layout, 0, 1, &set, 0, nullptr);
    vkf.vkCmdDispatch(cmd, (uint32_t)x, (uint32_t)y, (uint32_t)z);
    // Makes the shader's writes visible to later vertex, index, indirect and shader reads. A new
    // kind of use, such as a transfer read, needs its access flag added here.
    memory_barrier(cmd, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, VK_ACCESS_2_SHADER_WRITE_BIT,
                   VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                   VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_2_INDEX_READ_BIT |
                       VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT | VK_ACCESS_2_SHADER_READ_BIT);
}

// Checks the whole compute path by having the shader multiply 0 to 999 by 3 and comparing the
// results. Returns 1 when all are right.
int gvk_compute_probe() {
    uint32_t prog = gvk_compute_pipeline("probe", 1);
    if (!prog) {
        printf("r3d: vulkan compute probe: FAILED (no program)\n");
        return 0;
    }
    uint32_t buf = gvk_buffer_new();
    gvk_buffer_pin(buf);
    std::vector<float> v(1000);
    for (int i = 0; i < 1000; i++) v[(size_t)i] = (float)i;
    if (!gvk_buffer_fill(buf, 4000, v.data())) {
        gvk_buffer_free(buf);
        printf("r3d: vulkan compute probe: FAILED (no buffer of 4000 bytes)\n");
        return 0;
    }
    // Order and types have to match the uniform block in the probe shader.
    struct {
        uint32_t count;
        float factor;
    } params = {1000u, 3.0f};
    gvk_compute_run(prog, &params, sizeof params, &buf, 16, 1, 1);
    // The dispatch is only recorded so far; it has to be submitted before the mapping is read.
    gvk_flush();
    const float* out = static_cast<const float*>(gvk_buffer_mapping(buf));
    int wrong = 0;
    for (int i = 0; i < 1000; i++) {
        float want = 3.0f * (float)i;
        // An exact comparison works because the products, at most 3 * 999 = 2997, are whole
        // numbers a float holds exactly. Without a mapping all 1000 count as wrong.
        if (!out || memcmp(&out[i], &want, 4) != 0) wrong++;
    }
    gvk_buffer_free(buf);
    if (wrong) printf("r3d: vulkan compute probe: FAILED (%d of 1000 wrong)\n", wrong);
    else printf("r3d: vulkan compute probe OK (1000 values)\n");
    return wrong == 0;
}
