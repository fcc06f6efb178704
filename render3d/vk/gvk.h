// The Vulkan backend as the GPU layer sees it. This build has no Vulkan backend: every entry
// reports Vulkan absent (false, 0, none) and records nothing, so the GPU layer stays on OpenGL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Mesh;

// Render state of one Vulkan draw, taken from the GPU layer's state cache.
struct GvkState {
    int depth_test, depth_write, depth_func;
    int blend, blend_src, blend_dst;
    int cull, cull_face;
    int color_write, a2c;
    int bias;
    float bias_factor, bias_units;
    int wireframe;
};
GvkState gvk_state_from_cache();

struct GvkFrame {
    void* cmd;        // the open primary command buffer, or null
    uint64_t number;  // frames submitted
};
extern GvkFrame gvk_frame;
void* gvk_frame_cmd();
void gvk_frame_garbage_free();
void gvk_frame_stats();
extern uint64_t gvk_flush_count;

struct GvkSwapchain {
    int exists;
    int vsync;     // 0 or 1, used when a swapchain is made
    int recreate;  // honoured by the next present or resize check
};
extern GvkSwapchain gvk_swapchain;

struct GvkInstance {
    int exists;
    void* handle;
};
extern GvkInstance gvk_instance;

struct GvkFeatures {
    int multidraw;     // multi-draw indirect supported
    int mesh_shaders;  // mesh shaders enabled
};
extern GvkFeatures gvk_features;
extern int gvk_mesh_task_cmd;  // the mesh-task draw command was resolved

struct GvkIndirect {
    uint32_t args_buffer;
    uint64_t args_offset;
    int draw_count;
    uint32_t count_buffer;
    uint64_t count_offset;
};
extern GvkIndirect gvk_indirect;

struct GvkMeshTasks {
    uint32_t x, y, z;
};
extern GvkMeshTasks gvk_mesh_tasks;

struct GvkScissor {
    int on, x, y, w, h;
};
extern GvkScissor* gvk_scissor_rect;  // null until the backend's state exists

struct GvkProgramTextures {
    std::vector<std::string> names;  // sampler names of the variant
    std::vector<uint32_t> tex;       // texture id per sampler, 0 at start
    std::vector<int> unit;           // unit each sampler uniform was set to
    int dirty;
};
extern std::vector<GvkProgramTextures> gvk_program_textures;

// Device and library.
extern int gvk_want_present;         // set by the GPU layer just before gvk_device_init
extern std::string gvk_device_reason;  // why gvk_device_init failed
extern std::string gvk_device_name;
extern int gvk_max_samples;
extern int gvk_create_samples;
bool vk_library_load();
bool gvk_device_init();
bool gvk_manifest_load();
bool gvk_init(int w, int h, const char* title);

// Buffers.
extern std::vector<void*> gvk_buffer_map;
uint32_t gvk_buffer_new();
bool gvk_buffer_alloc(uint32_t id, int64_t len);
void gvk_buffer_free(uint32_t id);
void gvk_buffer_pin(uint32_t id);

// Programs, uniforms and compute.
uint32_t gvk_program_new(const char* vs_name, const char* fs_name, const char* defines);
void gvk_program_state(uint32_t prog);
// Program slots handed out so far (slot 0 unused), and whether a slot holds a program.
int gvk_program_count();
bool gvk_program_exists(uint32_t prog);
int gvk_uniform_location(uint32_t program, const char* name);
void gvk_uniform_write(int loc, const void* data, int bytes, int n);
uint32_t gvk_compute_pipeline(const char* name, int n_buffers);
void gvk_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int x, int y,
                     int z);

// Draws, framebuffers and images.
void gvk_draw(const Mesh* mesh, int first, int count, int instances);
void gvk_viewport(int x, int y, int w, int h);
void gvk_clear_color(float r, float g, float b, float a);
void gvk_clear(uint32_t mask);
void gvk_blit(int w, int h, uint32_t mask);
void gvk_fb_bind(uint32_t fb);
void gvk_fb_color_count(uint32_t fb, int n);
void gvk_fb_forget(uint32_t fb);
void gvk_rendering_begin(uint32_t fb);
void gvk_rendering_end();
uint32_t gvk_image_new();
int gvk_image_create(uint32_t slot, int array, uint32_t ifmt, int w, int h, int layers, int mips);
void gvk_image_free(uint32_t slot);
int gvk_image_upload(uint32_t slot, uint32_t ifmt, int w, int h, int layers, uint32_t format, uint32_t type,
                     const void* data);
int gvk_image_read(uint32_t slot, uint32_t ifmt, int w, int h, uint32_t format, uint32_t type, void* dst);
void gvk_mipmaps(uint32_t slot, int w, int h);
// Image slots handed out so far (slot 0 unused), and whether a slot holds an image.
int gvk_image_count();
bool gvk_image_exists(uint32_t slot);

// Frame, timers and read-back.
void gvk_cmd_submit_wait(void* cmd);
void gvk_present();
bool gvk_resize_check();
bool gvk_screenshot(const char* path);
int gvk_read_pixels(int w, int h, void* dst);
extern void* gvk_query_pool;  // null without timestamp support
void gvk_queries_new(int n, uint32_t* ids);
bool gvk_query_result(uint32_t id, void* out);
// The host reset and the timestamp write that the GPU timers issue into the pool.
void gvk_query_reset(uint32_t first, uint32_t count);
void gvk_timestamp_write(void* cmd, uint32_t query);

// Upscaler jitter in clip units; both 0 while the upscaler is off.
struct DlssJitter {
    float jx, jy;
};
extern DlssJitter dlss_jitter;
void dlss_jitter_update();
