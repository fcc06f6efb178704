// Operations of the Vulkan backend whose machinery has not landed yet: each records nothing and
// reports Vulkan as not ready, so the backend choice falls back to OpenGL with its reason.
#include "render3d/vk/gvk.h"

#include "render3d/gpu/gpu.h"

int gvk_max_samples = 1;
int gvk_next_samples = 1;
int gvk_swap_bytes = 0;
DlssJitter dlss_jitter = {0.0f, 0.0f};

GvkState gvk_state_snapshot() {
    const GpuStateCache& c = gpu_state_cache;
    GvkState s;
    s.depth_test = c.depth_test == 1;
    s.depth_write = c.depth_write != 0;
    s.depth_func = c.depth_func <= 0 ? (int)GL_LESS : c.depth_func;
    s.blend = c.blend == 1;
    s.blend_src = c.blend_src < 0 ? (int)GL_ONE : c.blend_src;
    s.blend_dst = c.blend_dst <= 0 ? (int)GL_ZERO : c.blend_dst;
    s.cull = c.cull == 1;
    s.cull_face = c.cull_face <= 0 ? (int)GL_BACK : c.cull_face;
    s.color_write = c.color_write != 0;
    s.a2c = c.a2c == 1;
    s.bias = c.bias == 1;
    s.bias_factor = c.bias_factor;
    s.bias_units = c.bias_units;
    s.wireframe = gpu_wireframe_flag;
    return s;
}

void gvk_frame_stats() {}
bool gvk_manifest_load() { return false; }
bool gvk_init(int, int, const char*) { return false; }
bool gvk_resize_check() { return false; }
bool gvk_screenshot(const char*) { return false; }
int gvk_read_pixels(int, int, void*) { return 0; }

uint32_t gvk_program_new(const char*, const char*, const char*) { return 0; }
int gvk_uniform_location(uint32_t, const char*) { return -1; }
void gvk_uniform_write(int, const void*, int, int) {}
void gvk_sampler_bind(uint32_t, const char*, int) {}
uint32_t gvk_compute_pipeline(const char*, int) { return 0; }
void gvk_compute_run(uint32_t, const void*, int, const uint32_t*, int, int, int) {}

void gvk_draw(const Mesh*, int, int, int) {}
void gvk_draw_indirect(const Mesh*, uint32_t, uint64_t, int, uint32_t, uint64_t) {}
void gvk_draw_mesh_tasks(int, int, int) {}
void gvk_viewport(int, int, int, int) {}
void gvk_scissor(int, int, int, int) {}
void gvk_scissor_off() {}
void gvk_clear_color(float, float, float, float) {}
void gvk_clear(uint32_t) {}
void gvk_blit(int, int, uint32_t) {}
void gvk_fb_bind(uint32_t) {}
void gvk_fb_color_count(uint32_t, int) {}
void gvk_fb_forget(uint32_t) {}
void gvk_rendering_end() {}
uint32_t gvk_image_new() { return 0; }
int gvk_image_create(uint32_t, int, uint32_t, int, int, int, int) { return 0; }
void gvk_image_free(uint32_t) {}
int gvk_image_upload(uint32_t, uint32_t, int, int, int, uint32_t, uint32_t, const void*) { return 0; }
int gvk_image_read(uint32_t, uint32_t, int, int, uint32_t, uint32_t, void*) { return 0; }
void gvk_mipmaps(uint32_t, int, int) {}
int gvk_image_count() { return 0; }
bool gvk_image_exists(uint32_t) { return false; }

void dlss_jitter_update() {
    dlss_jitter.jx = 0.0f;
    dlss_jitter.jy = 0.0f;
}
