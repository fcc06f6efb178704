// Frame, timers and capabilities.
#include <cstdio>
#include <cstring>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

GpuCaps gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""};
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
    if (gvk_swapchain.handle) gvk_swapchain.stale = 1;
}

const char* gpu_renderer_name() {
    if (gpu_is_vulkan()) {
        renderer_label = gvk_device_name + " (Vulkan)";
        return renderer_label.c_str();
    }
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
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

bool gpu_screenshot(const char* path) {
    if (gpu_is_vulkan()) return gvk_screenshot(path);
    return gl_screenshot_ppm(path);
}

void gpu_queries_new(int n, uint32_t* ids) {
    if (gpu_is_vulkan()) gvk_queries_new(n, ids);
    else glGenQueries(n, ids);
}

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

bool gpu_query_result(uint32_t id, void* out) {
    if (gpu_is_vulkan()) return gvk_query_result(id, static_cast<uint64_t*>(out));
    GLuint64* v = static_cast<GLuint64*>(out);
    *v = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT_AVAILABLE, v);
    if (*v == 0) return false;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, v);
    return true;
}

int gpu_rtx_generation(const char* name) {
    const char* p = name ? strstr(name, "RTX ") : nullptr;
    if (!p) return 0;
    char d = p[4];
    if (d >= '0' && d <= '9') return 10 * (d - '0');
    return 30;
}

bool gpu_ext_listed(const void* records, int n, const char* name) {
    const char* base = static_cast<const char*>(records);
    for (int i = 0; i < n; i++) {
        const char* rec = base + (size_t)i * 260;
        if (strncmp(rec, name, 256) == 0) return true;
    }
    return false;
}

const char* gpu_caps_fake(const char* value) {
    std::string v = value ? value : "";
    gpu_caps.valid = 1;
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

void gpu_caps_probe() {
    if (gpu_caps.probed) return;
    gpu_caps.probed = 1;
    if (r3d_dev_has("R3D_CAPS")) {
        gpu_caps_fake(r3d_dev_getenv("R3D_CAPS"));
        return;
    }
    gpu_caps.valid = 1;
    // Without a Vulkan library every capability stays 0 and nothing is printed. This build has
    // no Vulkan backend, so the library never loads and the device part of the probe never runs.
    if (!vk_library_load()) return;
}
