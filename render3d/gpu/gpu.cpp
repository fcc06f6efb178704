// Backend choice and the render-state cache.
#include "render3d/gpu/gpu.h"

#include <cstdio>
#include <cstring>

#include "render3d/gpu/gl.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

// Settles on OpenGL or Vulkan once, then puts render-state setters in front of the driver. The
// cached setters compare the wanted value with gpu_state_cache, store it, and call GL only on a
// change; under Vulkan they stop after storing, while scissor calls go on to gvk. The choice has
// to come before the setters, since an undecided backend of 0 counts as OpenGL. A separate cache
// of bound objects is tied to one GL context and emptied when another becomes current.
int gpu_backend = 0;
int gpu_backend_wanted = 0;
std::string gpu_vulkan_reason;

// -1 equals no switch value or GL enum, so the first call of each cached setter gets through.
GpuStateCache gpu_state_cache = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0.0f, 0.0f};

// The null context matters: the zeroed texture entries would read as texture 0 bound, but the
// first gpu_bind_known under a live context replaces them with -1.
GpuBindCache gpu_bind_cache = {nullptr, UINT32_MAX, UINT32_MAX, -1, {}};

void gpu_bind_forget() {
    GpuBindCache& c = gpu_bind_cache;
    c.context = nullptr;
    c.program = c.vao = UINT32_MAX;
    c.active = -1;
    for (auto& kind : c.tex)
        for (int& id : kind) id = -1;
}

// Without a current context the answer is false even when the cached pointer matches, so a caller
// must then bind unconditionally.
bool gpu_bind_known() {
    void* cur = gl_context_current();
    if (cur == gpu_bind_cache.context) return cur != nullptr;
    gpu_bind_forget();
    // Stored after the forget, which nulls this field.
    gpu_bind_cache.context = cur;
    return cur != nullptr;
}

// The match is exact and case-sensitive; null and unknown names give OpenGL.
int gpu_backend_from_name(const char* name) {
    if (name && (strcmp(name, "vulkan") == 0 || strcmp(name, "vk") == 0)) return 2;
    return 1;
}

int gpu_backend_parse(const char* name) {
    gpu_backend_wanted = gpu_backend_from_name(name);
    return gpu_backend_wanted;
}

const char* gpu_backend_label(int n) { return n == 2 ? "vulkan" : "opengl"; }
const char* gpu_backend_name() { return gpu_backend_label(gpu_backend); }
bool gpu_is_gl() { return gpu_backend != 2; }
bool gpu_is_vulkan() { return gpu_backend == 2; }
bool gpu_live() {
    if (gpu_backend == 2) return gvk_device != nullptr;
    return gpu_backend == 1 && gl_window.context != nullptr;
}

int gpu_backend_choose() {
    if (gpu_backend) return gpu_backend;
    // The developer switch overrides a wish recorded earlier by gpu_backend_parse.
    if (r3d_dev_has("R3D_GFX")) {
        gpu_backend_parse(r3d_dev_getenv("R3D_GFX"));
    } else if (gpu_backend_wanted == 0) {
        gpu_backend_wanted = 1;
        gpu_backend = 1;
        return 1;
    }
    // OpenGL is set first so that each failed Vulkan step below falls through to it; 2 is stored
    // only once both device and manifest are there.
    gpu_backend = 1;
    if (gpu_backend_wanted != 2) return 1;
    gvk_want_surface = 1;
    if (gvk_device_init()) {
        if (gvk_manifest_load()) {
            gpu_backend = 2;
            return 2;
        }
        gpu_vulkan_reason = "the renderer's SPIR-V manifest is missing";
    } else {
        gpu_vulkan_reason = gvk_fail_reason;
    }
    printf("r3d: vulkan requested: %s; using opengl\n", gpu_vulkan_reason.c_str());
    return 1;
}

// Bypasses the cache: changing a cached capability here leaves its entry stale, and a later setter
// call may be skipped. Only exactly 1 enables.
void gpu_enable(GLenum cap, int on) {
    if (gpu_is_vulkan()) return;
    if (on == 1) glEnable(cap);
    else glDisable(cap);
}

// A cached on/off switch backed by a GL capability.
static void switch_cap(int* cached, GLenum cap, int on) {
    // Reduced to 0 or 1 so that different nonzero values count as the same state.
    int v = on != 0;
    if (*cached == v) return;
    *cached = v;
    if (gpu_is_vulkan()) return;
    if (v) glEnable(cap);
    else glDisable(cap);
}

void gpu_depth_test(int on) { switch_cap(&gpu_state_cache.depth_test, GL_DEPTH_TEST, on); }
void gpu_blend(int on) { switch_cap(&gpu_state_cache.blend, GL_BLEND, on); }
void gpu_cull(int on) { switch_cap(&gpu_state_cache.cull, GL_CULL_FACE, on); }
void gpu_clip_plane(int on) {
    if (!gpu_is_gl()) return;
    if (on) glEnable(GL_CLIP_DISTANCE0);
    else glDisable(GL_CLIP_DISTANCE0);
}
void gpu_alpha_to_coverage(int on) { switch_cap(&gpu_state_cache.a2c, GL_SAMPLE_ALPHA_TO_COVERAGE, on); }

void gpu_depth_write(int on) {
    int v = on != 0;
    if (gpu_state_cache.depth_write == v) return;
    gpu_state_cache.depth_write = v;
    // In GL this mask also applies to depth clears, so writes must be on before clearing depth.
    if (gpu_is_gl()) glDepthMask((GLboolean)v);
}

void gpu_color_write(int on) {
    int v = on != 0;
    if (gpu_state_cache.color_write == v) return;
    gpu_state_cache.color_write = v;
    if (gpu_is_gl()) glColorMask((GLboolean)v, (GLboolean)v, (GLboolean)v, (GLboolean)v);
}

void gpu_depth_func(int func) {
    if (gpu_state_cache.depth_func == func) return;
    gpu_state_cache.depth_func = func;
    if (gpu_is_gl()) glDepthFunc((GLenum)func);
}

void gpu_cull_face(int face) {
    if (gpu_state_cache.cull_face == face) return;
    gpu_state_cache.cull_face = face;
    if (gpu_is_gl()) glCullFace((GLenum)face);
}

void gpu_blend_func(int src, int dst) {
    if (gpu_state_cache.blend_src == src && gpu_state_cache.blend_dst == dst) return;
    gpu_state_cache.blend_src = src;
    gpu_state_cache.blend_dst = dst;
    if (gpu_is_gl()) glBlendFunc((GLenum)src, (GLenum)dst);
}

void gpu_polygon_offset(int32_t factor, int32_t units) {
    int on = factor != 0 || units != 0;
    if (gpu_state_cache.bias != on) {
        gpu_state_cache.bias = on;
        if (gpu_is_gl()) {
            if (on) glEnable(GL_POLYGON_OFFSET_FILL);
            else glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    // For example, factor 98304 and units -65536 become 1.5 and -1.0.
    gpu_state_cache.bias_factor = (float)factor / 65536.0f;
    gpu_state_cache.bias_units = (float)units / 65536.0f;
    if (gpu_is_gl() && on) glPolygonOffset(gpu_state_cache.bias_factor, gpu_state_cache.bias_units);
}

void gpu_scissor(int x, int y, int w, int h) {
    // GL measures from the bottom: in a 720-high window, y 100 and h 200 give 720 - 100 - 200 =
    // 420.
    int fy = gl_window.height - y - h;
    if (gpu_is_vulkan()) {
        gpu_state_cache.scissor = 1;
        gvk_scissor(x, fy, w, h);
        return;
    }
    // Only the enable is cached; the rectangle is sent on each call.
    if (gpu_state_cache.scissor != 1) {
        gpu_state_cache.scissor = 1;
        glEnable(GL_SCISSOR_TEST);
    }
    glScissor(x, fy, w, h);
    gpu_check("scissor");
}

void gpu_scissor_off() {
    if (gpu_is_vulkan()) {
        gpu_state_cache.scissor = 0;
        gvk_scissor_off();
        return;
    }
    if (gpu_state_cache.scissor == 0) return;
    gpu_state_cache.scissor = 0;
    glDisable(GL_SCISSOR_TEST);
    gpu_check("scissor off");
}

// Marks these entries unknown so the next setters reach GL again. Bias and scissor keep their
// values.
void gpu_state_reset() {
    GpuStateCache& c = gpu_state_cache;
    c.depth_test = c.depth_func = c.depth_write = -1;
    c.blend = c.blend_src = c.blend_dst = -1;
    c.cull = c.cull_face = -1;
    c.color_write = c.a2c = -1;
}
