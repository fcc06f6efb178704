// The Vulkan backend as the GPU layer sees it: start-up on the system Vulkan loader, the device
// memory sub-allocator, command buffers and timers, buffers, and the frame. Operations whose
// machinery has not landed yet keep their final names and do the least: they record nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render3d/vk/vk_api.h"

struct Mesh;

// ---- Library, instance and device --------------------------------------------------------------

extern int gvk_streamline_wanted;
extern int gvk_streamline_loaded;
extern int gvk_ready;
extern VkInstance gvk_instance;
extern VkPhysicalDevice gvk_phys;
extern VkDevice gvk_device;
extern VkQueue gvk_queue;
extern int gvk_queue_family;
extern std::string gvk_device_name;
extern VkPhysicalDeviceMemoryProperties gvk_mem_props;
extern VkPhysicalDeviceLimits gvk_limits;
extern std::string gvk_fail_reason;
extern float gvk_max_anisotropy;
extern float gvk_ts_period;

extern int gvk_want_surface;
extern int gvk_surface_on;
extern int gvk_colorspace_on;
extern int gvk_hdr_metadata_on;
extern int gvk_multi_draw;
extern int gvk_indirect_count;
extern int gvk_mesh_shaders;
extern int gvk_timers_ok;

bool vk_library_load();
bool vk_library_has(const char* name);
void vk_streamline_want(int flag);
bool vk_streamline_loaded();
// Stands a fake loader in for the system one (tests): its vkGetInstanceProcAddr, and what
// vk_library_has answers. Clears every handle, flag and entry point first.
void vk_library_fake(PFN_vkGetInstanceProcAddr gipa, bool (*has)(const char*));
// Resolves the instance-level entry points through vkGetInstanceProcAddr for this instance.
void vk_instance_fns_load(VkInstance instance);
bool gvk_device_init();
bool gvk_ext_listed(const VkExtensionProperties* props, uint32_t n, const char* name);
bool gvk_fail(const char* call, VkResult r);
void gvk_errlog(const std::string& line);
void gvk_shutdown();

// ---- Device memory -----------------------------------------------------------------------------

constexpr int32_t GVK_BLOCK_SIZE = 67108864;
constexpr int32_t GVK_SUBALLOC_MAX = 16777216;

struct GvkBlock {
    VkDeviceMemory memory;
    int32_t key;
    int32_t size;
    void* host;
};
struct GvkFreeRange {
    int32_t block, offset, size;
};
struct GvkAlloc {
    int32_t block;
    VkDeviceMemory own;
    int32_t offset;
    int32_t size;
    void* host;
};
extern int gvk_live_allocs;
extern std::vector<GvkBlock> gvk_blocks;
extern std::vector<GvkFreeRange> gvk_free_ranges;
extern std::vector<GvkAlloc> gvk_allocs;
extern std::vector<int32_t> gvk_free_ids;

int32_t gvk_alloc(const VkMemoryRequirements& req, uint32_t wanted, int kind);
VkDeviceMemory gvk_alloc_memory(int32_t id);
int32_t gvk_alloc_offset(int32_t id);
void* gvk_alloc_ptr(int32_t id);
void gvk_free(int32_t id);
int gvk_mem_type_find(uint32_t bits, uint32_t wanted);
VkDeviceMemory gvk_mem_alloc(const VkMemoryRequirements& req, uint32_t wanted);
// Forgets the tables (tests; the memory itself is not given back).
void gvk_heap_clear();

// ---- Command buffers and timers ----------------------------------------------------------------

extern VkCommandPool gvk_cmd_pool;
extern VkFence gvk_fence;
extern VkQueryPool gvk_query_pool;
extern int gvk_running_timer;

bool gvk_cmd_pool_init();
VkCommandBuffer gvk_cmd_begin();
bool gvk_cmd_submit_wait(VkCommandBuffer cmd);
void gvk_queries_new(int n, uint32_t* ids);
void gvk_query_begin(uint32_t t);
void gvk_query_end();
bool gvk_query_result(uint32_t t, uint64_t* out_ns);
// The elapsed nanoseconds of two timestamps, false when the difference is negative.
bool gvk_ticks_to_ns(uint64_t start, uint64_t end, float period, uint64_t* out_ns);

// ---- Buffers -----------------------------------------------------------------------------------

struct GvkBufferRow {
    VkBuffer buffer;
    int32_t alloc;
    int64_t size;
    void* mapping;
    uint32_t last_frame;
};
extern std::vector<GvkBufferRow> gvk_buffers;
extern std::vector<VkBuffer> gvk_retired_buffers;
extern std::vector<int32_t> gvk_retired_allocs;
extern std::vector<uint8_t> gvk_pinned;

uint32_t gvk_buffer_new();
bool gvk_buffer_alloc(uint32_t id, int64_t n);
bool gvk_buffer_fill(uint32_t id, int64_t n, const void* data);
void gvk_buffer_free(uint32_t id);
void gvk_buffer_pin(uint32_t id);
bool gvk_buffer_pinned(uint32_t id);
void* gvk_buffer_mapping(uint32_t id);
void gvk_buffer_used(uint32_t id);
void gvk_frame_garbage_free();

// ---- Frame -------------------------------------------------------------------------------------

struct GvkFrame {
    VkCommandBuffer cmd;  // the open frame command buffer, or none
    uint32_t counter;     // 1 at start, +1 at every submission of a frame command buffer
};
extern GvkFrame gvk_frame;

struct GvkProf {
    int on;  // -1 not read yet
    uint64_t us_pipeline, us_sets, us_inside;
    uint32_t draws_made, draws_asked, flushes, frames, pipelines_made;
};
extern GvkProf gvk_prof;

struct GvkSwapchain {
    VkSwapchainKHR handle;
    int vsync;  // the wish, 1 at start
    int stale;  // rebuild at the next present or resize check
};
extern GvkSwapchain gvk_swapchain;

bool gvk_init(int w, int h, const char* title);
VkCommandBuffer gvk_frame_cmd();
void gvk_flush();
void gvk_frame_end();
void gvk_frame_stats();
bool gvk_resize_check();
bool gvk_screenshot(const char* path);
int gvk_read_pixels(int w, int h, void* out);

// ---- Programs, uniforms, compute ---------------------------------------------------------------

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
GvkState gvk_state_snapshot();

bool gvk_manifest_load();
uint32_t gvk_program_new(const char* vs_name, const char* fs_name, const char* defines);
int gvk_uniform_location(uint32_t program, const char* name);
void gvk_uniform_write(int loc, const void* data, int bytes, int n);
void gvk_sampler_bind(uint32_t program, const char* name, int texture);
uint32_t gvk_compute_pipeline(const char* name, int n_buffers);
void gvk_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int x, int y, int z);
extern int gvk_max_samples;

// ---- Draws, framebuffers, images ---------------------------------------------------------------

void gvk_draw(const Mesh* mesh, int first, int count, int instances);
void gvk_draw_indirect(const Mesh* mesh, uint32_t args, uint64_t offset, int draw_count, uint32_t count_buffer,
                       uint64_t count_offset);
void gvk_draw_mesh_tasks(int x, int y, int z);
void gvk_mesh_free(Mesh* mesh);
void gvk_viewport(int x, int y, int w, int h);
void gvk_scissor(int x, int y, int w, int h);
void gvk_scissor_off();
void gvk_clear_color(float r, float g, float b, float a);
void gvk_clear(uint32_t mask);
void gvk_blit(int w, int h, uint32_t mask);
void gvk_fb_bind(uint32_t fb);
void gvk_fb_color_count(uint32_t fb, int n);
void gvk_fb_forget(uint32_t fb);
void gvk_rendering_end();

extern int gvk_next_samples;
extern int gvk_swap_bytes;
uint32_t gvk_image_new();
int gvk_image_create(uint32_t slot, int array, uint32_t ifmt, int w, int h, int layers, int mips);
void gvk_image_free(uint32_t slot);
int gvk_image_upload(uint32_t slot, uint32_t ifmt, int w, int h, int layers, uint32_t format, uint32_t type,
                     const void* data);
int gvk_image_read(uint32_t slot, uint32_t ifmt, int w, int h, uint32_t format, uint32_t type, void* out);
void gvk_mipmaps(uint32_t slot, int w, int h);
// Image slots handed out so far (slot 0 unused), and whether a slot holds an image.
int gvk_image_count();
bool gvk_image_exists(uint32_t slot);

// Upscaler jitter in clip units; both 0 while the upscaler is off.
struct DlssJitter {
    float jx, jy;
};
extern DlssJitter dlss_jitter;
void dlss_jitter_update();
