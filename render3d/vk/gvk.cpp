#include "render3d/vk/gvk.h"

#include "render3d/gpu/gpu.h"

GvkFrame gvk_frame = {nullptr, 0};
uint64_t gvk_flush_count = 0;
GvkSwapchain gvk_swapchain = {0, 1, 0};
GvkInstance gvk_instance = {0, nullptr};
GvkFeatures gvk_features = {0, 0};
int gvk_mesh_task_cmd = 0;
GvkIndirect gvk_indirect = {0, 0, 0, 0, 0};
GvkMeshTasks gvk_mesh_tasks = {0, 0, 0};
GvkScissor* gvk_scissor_rect = nullptr;
std::vector<GvkProgramTextures> gvk_program_textures;
int gvk_want_present = 0;
std::string gvk_device_reason;
std::string gvk_device_name;
int gvk_max_samples = 1;
int gvk_create_samples = 1;
std::vector<void*> gvk_buffer_map;
void* gvk_query_pool = nullptr;
DlssJitter dlss_jitter = {0.0f, 0.0f};

GvkState gvk_state_from_cache() {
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

void* gvk_frame_cmd() { return nullptr; }
void gvk_frame_garbage_free() {}
void gvk_frame_stats() {}

bool vk_library_load() { return false; }

bool gvk_device_init() {
    gvk_device_reason = "no Vulkan backend in this build";
    return false;
}

bool gvk_manifest_load() { return false; }
bool gvk_init(int, int, const char*) { return false; }

uint32_t gvk_buffer_new() { return 0; }
bool gvk_buffer_alloc(uint32_t, int64_t) { return false; }
void gvk_buffer_free(uint32_t) {}
void gvk_buffer_pin(uint32_t) {}

uint32_t gvk_program_new(const char*, const char*, const char*) { return 0; }
void gvk_program_state(uint32_t) {}
int gvk_program_count() { return 0; }
bool gvk_program_exists(uint32_t) { return false; }
int gvk_uniform_location(uint32_t, const char*) { return -1; }
void gvk_uniform_write(int, const void*, int, int) {}
uint32_t gvk_compute_pipeline(const char*, int) { return 0; }
void gvk_compute_run(uint32_t, const void*, int, const uint32_t*, int, int, int) {}

void gvk_draw(const Mesh*, int, int, int) {}
void gvk_viewport(int, int, int, int) {}
void gvk_clear_color(float, float, float, float) {}
void gvk_clear(uint32_t) {}
void gvk_blit(int, int, uint32_t) {}
void gvk_fb_bind(uint32_t) {}
void gvk_fb_color_count(uint32_t, int) {}
void gvk_fb_forget(uint32_t) {}
void gvk_rendering_begin(uint32_t) {}
void gvk_rendering_end() {}
uint32_t gvk_image_new() { return 0; }
int gvk_image_create(uint32_t, int, uint32_t, int, int, int, int) { return 0; }
void gvk_image_free(uint32_t) {}
int gvk_image_upload(uint32_t, uint32_t, int, int, int, uint32_t, uint32_t, const void*) { return 0; }
int gvk_image_read(uint32_t, uint32_t, int, int, uint32_t, uint32_t, void*) { return 0; }
void gvk_mipmaps(uint32_t, int, int) {}
int gvk_image_count() { return 0; }
bool gvk_image_exists(uint32_t) { return false; }

void gvk_cmd_submit_wait(void*) {}
void gvk_present() {}
bool gvk_resize_check() { return false; }
bool gvk_screenshot(const char*) { return false; }
int gvk_read_pixels(int, int, void*) { return 0; }
void gvk_queries_new(int n, uint32_t* ids) {
    for (int i = 0; i < n; i++) ids[i] = (uint32_t)i;
}
bool gvk_query_result(uint32_t, void*) { return false; }
void gvk_query_reset(uint32_t, uint32_t) {}
void gvk_timestamp_write(void*, uint32_t) {}

void dlss_jitter_update() {
    dlss_jitter.jx = 0.0f;
    dlss_jitter.jy = 0.0f;
}
