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
extern int gvk_depth_clip_control;  // pipelines keep GL's clip depth -1..1 (VK_EXT_depth_clip_control)
extern int gvk_dynamic_cull;        // the cull mode is set at draw time, not baked into pipelines
extern int gvk_timers_ok;
extern int gvk_texture_bc;  // the device samples BC formats (textureCompressionBC enabled)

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
// Presents what is pending and waits until the device has nothing left to run.
void gvk_wait_idle();

// ---- Device memory -----------------------------------------------------------------------------

constexpr int32_t GVK_BLOCK_SIZE = 67108864;
constexpr int32_t GVK_SUBALLOC_MAX = 16777216;

struct GvkBlock {
    VkDeviceMemory memory;
    int32_t key;
    int32_t size;
    void* host;            // the mapping handed to allocations (host-visible requests)
    void* pages = nullptr;  // the mapping whose freed ranges give their pages back (software devices)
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
// 1 on a software (CPU) device, whose device memory is ordinary process memory.
extern int gvk_cpu_device;
// Gives back the whole pages of base + offset .. + size (a freed range of a mapped block).
void gvk_pages_release(void* base, int64_t offset, int64_t size);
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
extern VkQueryPool gvk_query_pool;
extern int gvk_running_timer;
// A staging buffer with its memory, mapped at host.
struct GvkStaging {
    VkBuffer buffer;
    VkDeviceMemory memory;
    void* host;
    int64_t size;
};
// An image let go of: destroyed once no submission in flight can read it.
struct GvkDeadImage {
    VkImage image;
    VkImageView view;
    int32_t alloc;
};
// The highest frame counter whose frame command buffer is known complete.
extern uint32_t gvk_frame_done;
// Submits cmd after the new images' transitions, without waiting: the submission stays in flight,
// holding its command buffers (and, with keep_staging, the staging buffer, taken over) until its
// fence is seen signalled. frame is the counter of the frame it carries, 0 for none. Staging held in
// flight past a bound waits for the oldest submissions.
bool gvk_cmd_submit(VkCommandBuffer cmd, uint32_t frame, int keep_staging);
// Submits cmd and waits for it and everything before it.
bool gvk_cmd_submit_wait(VkCommandBuffer cmd);
// Waits for every submission in flight and lets their holdings go.
bool gvk_idle();
// Waits until the frame of counter frame is complete (nothing when it is, or nothing is in flight).
void gvk_frame_wait(uint32_t frame);
int gvk_inflight_count();
// A buffer and its allocation destroyed after the newest submission in flight, or now when none is.
void gvk_inflight_retire(VkBuffer buffer, int32_t alloc);
// The same for an image.
void gvk_dead_image(const GvkDeadImage& d);
void gvk_dead_image_destroy(const GvkDeadImage& d);
// Waits for the submissions in flight and destroys their fences (the device is going).
void gvk_inflight_end();
// Drops the submissions in flight without waiting (with the device they ran on).
void gvk_inflight_forget();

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
    uint32_t draws_made, draws_asked, flushes, frames, pipelines_made, kept_sets;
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
struct GvkSwapChoice {
    int ok;
    VkExtent2D extent;
    VkSurfaceFormatKHR format;
    VkPresentModeKHR mode;
    uint32_t images;
    int hdr;
    const char* why;  // why there is no choice
};
// The swapchain's extent, format, present mode and image count for a surface.
GvkSwapChoice gvk_swapchain_choose(const VkSurfaceCapabilitiesKHR& caps, const std::vector<VkSurfaceFormatKHR>& formats,
                                   const std::vector<VkPresentModeKHR>& modes, int w, int h, int vsync, int hdr_wish);
bool gvk_surface_new();
bool gvk_swapchain_new(int w, int h);
VkExtent2D gvk_swapchain_extent();
extern int gvk_hdr_on;    // the last swapchain decision was HDR10
extern int gvk_presents;  // images presented so far
// Sends the HDR10 metadata (peak, paper white) to the current swapchain.
void gvk_hdr_metadata();
VkHdrMetadataEXT gvk_hdr_metadata_values();
// Ends rendering and submits the open frame command buffer, waiting for it when wait is set; the frame
// counter moves on and the buffers retired during the frame are freed once it is complete. Nothing
// without an open command buffer.
void gvk_frame_submit(bool wait);
// Submits what the open frame command buffer holds so far, without waiting, and goes on recording the
// same frame (same counter, same uniform ring) in a new one. Nothing without an open command buffer.
void gvk_frame_chunk();
void gvk_present();
// Presents the image of the last frame submitted for it once that frame is complete, waiting for it
// when wait is set; nothing when no image waits.
void gvk_present_pending(bool wait);
std::string gvk_stats_lines(const GvkProf& p, uint32_t frames);
struct GvkCompute {
    VkDescriptorSetLayout set_layout;
    VkPipelineLayout layout;
    VkPipeline pipeline;
    int n_buffers;
};
extern std::vector<GvkCompute> gvk_computes;
int gvk_compute_probe();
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

// One program variant of the SPIR-V manifest.
struct GpuVariant {
    std::string id, vs, fs, defs;
    int vblock = -1, fblock = -1;
    std::vector<std::string> u_name;
    std::vector<int> u_stage, u_off;
    std::vector<std::string> u_type;
    std::vector<int> u_count, u_stride;
    std::vector<std::string> t_name;
    std::vector<int> t_bind;
    std::vector<std::string> i_name;
    std::vector<int> i_loc;
    std::vector<std::string> i_type;
};
extern std::vector<GpuVariant> gvk_variants;
extern std::string gvk_spv_dir;
bool gvk_manifest_load();
int gvk_manifest_read(const std::string& path);
int gvk_manifest_parse(const std::string& text);
const GpuVariant* gvk_variant_find(const char* vs, const char* fs, const char* defines);
const GpuVariant* gvk_variant_find_raw(const std::string& vs, const std::string& fs, const std::string& defs);
int gvk_variant_uniform(const GpuVariant& v, int stage, const std::string& name);
int gvk_variant_texture(const GpuVariant& v, const std::string& name);
struct GvkProgram {
    const GpuVariant* variant = nullptr;
    VkShaderModule vmod = nullptr, fmod = nullptr;
    VkDescriptorSetLayout set_layout = nullptr;
    VkPipelineLayout layout = nullptr;
    int mesh = 0;
    // Samples without anisotropic filtering (see gvk_program_plain_filter).
    int plain_filter = 0;
    // A compute program built from a vertex source (gvk_compute_program_new), and its storage buffers.
    VkPipeline compute = nullptr;
    int n_buffers = 0;
};
extern std::vector<GvkProgram> gvk_programs;
// On a CPU device, the program's textures are sampled without anisotropic filtering. The software
// filter's work grows with the pixel's footprint and is not bounded by the sampler's maximum: ground
// tiled every few metres seen edge-on kilometres away takes that filter seconds to a minute for a
// draw of a few dozen fragments.
void gvk_program_plain_filter(uint32_t id);
uint32_t gvk_program_new(const char* vs_name, const char* fs_name, const char* defines);
int gvk_program_layout(uint32_t id, const std::string& key, const std::string& folder);
const GpuVariant* gvk_program_variant(uint32_t id);
VkShaderModule gvk_shader_module(const std::string& path);
bool gvk_spv_read(const std::string& path, std::vector<uint32_t>* words, size_t* bytes);

// Vertex layouts, vertex input and pipelines.
struct GvkVertexInput {
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attrs;
    std::vector<int32_t> buffers;  // buffer id of each real binding
    int zero_binding = -1;
};
struct GvkPipelineEntry {
    uint32_t program;
    int layout;
    uint32_t word, bias, target;
    VkPipeline pipeline;
};
extern std::vector<std::string> gvk_layouts;
extern std::vector<GvkPipelineEntry> gvk_pipelines;
std::string gvk_vertex_layout_text(const Mesh* m);
int gvk_layout_id(const Mesh* m);
bool gvk_attr_unused(const Mesh* m, int slot);
VkFormat gvk_attr_format(int size, int type, int normalised);
VkFormat gvk_glsl_type_format(const std::string& type);
uint32_t gvk_zero_buffer();
GvkVertexInput gvk_vertex_input(const Mesh* m, const GpuVariant& v);
int gvk_blend_factor(int gl);
int gvk_blend_code(int gl);
int gvk_depth_compare(int gl);
uint32_t gvk_state_word(const GvkState& s);
// VK_CULL_MODE_* of a draw's state.
uint32_t gvk_cull_mode(const GvkState& s);
// The pipeline of a draw; with a dynamic cull mode one pipeline serves every culling of a state.
VkPipeline gvk_pipeline_get(uint32_t prog, const Mesh* mesh, const GvkState& s, int ncol, VkFormat cfmt, VkFormat dfmt,
                            int samples);
// Binds a graphics pipeline and sets the draw's cull mode when that is dynamic.
void gvk_pipeline_bind(VkCommandBuffer cmd, VkPipeline pipe, const GvkState& s);
bool gvk_prof_on();
// Makes sure a program with a variant has its shadow blocks and texture lists.
void gvk_program_state(uint32_t program);
int gvk_uniform_location(uint32_t program, const char* name);
void gvk_uniform_write(int loc, const void* data, int bytes, int n);
void gvk_sampler_bind(uint32_t program, const char* name, int texture);
uint32_t gvk_compute_pipeline(const char* name, int n_buffers);
void gvk_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int x, int y, int z);
// A compute program from a vertex source and its defines (a manifest variant with no fragment
// shader): a program id whose uniforms and samplers are set as any program's, with n_buffers storage
// buffers at bindings 1 up. 0 when the variant or its pipeline is missing.
uint32_t gvk_compute_program_new(const char* vs_name, const char* defines, int n_buffers);
// Dispatches it over its storage buffers with its current uniforms and textures.
void gvk_program_dispatch(uint32_t program, const uint32_t* buffers, int x, int y, int z);
// Records a dispatch with the barriers around it: draws recorded before may still read buffers it
// rewrites, and later draws (vertices, indices, indirect commands) and dispatches read what it wrote.
void gvk_dispatch_record(VkCommandBuffer cmd, VkPipeline pipeline, VkPipelineLayout layout, VkDescriptorSet set, int x,
                         int y, int z);
// The set layout, pipeline layout and pipeline of a compute shader module (what names it in failures).
bool gvk_compute_make(VkShaderModule module, const std::vector<VkDescriptorSetLayoutBinding>& bindings, const char* what,
                      VkDescriptorSetLayout* set_layout, VkPipelineLayout* layout, VkPipeline* pipeline);
// A descriptor set of the frame's pool (what names it in a failure); nullptr on failure.
VkDescriptorSet gvk_frame_set(VkDescriptorSetLayout layout, const char* what);
// Whether each of a compute program's n storage buffer ids names a buffer (says which does not).
bool gvk_compute_buffers_ok(uint32_t program, const uint32_t* buffers, int n);
extern int gvk_max_samples;

// ---- Uniforms, descriptor sets, back buffer, rendering -------------------------------------------

// Kept descriptor sets: entries chained per program, newest first, keyed by three words a texture
// slot (image slot id, its generation, the sampler) in one key store.
struct GvkKeptEntry {
    VkDescriptorSet set;
    size_t key_at;  // start of its key in the key store
    int next;       // next older entry of the same program, -1 none
};
struct GvkKept {
    std::vector<GvkKeptEntry> entries;
    std::vector<uint64_t> keys;
    std::vector<int> head;  // newest entry of each program id below 4096, -1 none
    int buffers, images;    // descriptors the entries hold
};
extern GvkKept gvk_kept;
struct GvkUniformState {
    int made = 0;
    std::vector<uint8_t> vblock, fblock;  // shadow blocks
    std::vector<int> tex;                 // texture bound by name per texture slot, 0 none
    std::vector<int> unit;                // sampler uniform value + 1 per texture slot, 0 unset
    int dirty = 0;
    uint32_t voff = 0, foff = 0;  // last ring offsets
    uint32_t frame = 0;           // frame of the last upload
};
struct GvkRing {
    uint32_t buffer;
    int64_t offset;
    int64_t align;
    uint32_t pushes;  // pushes and bytes since start, for the benchmark
    uint64_t bytes;
};
struct GvkSetOut {
    VkDescriptorSet set;
    uint32_t offsets[2];
    int n_offsets;
    int flushed;
};
struct GvkBackbuffer {
    uint32_t color, depth;
    int w, h;
};
struct GvkPass {
    int active;
    uint32_t color[2];
    int color_layer[2];  // layer plus 1, 0 none chosen
    int ncol;
    uint32_t depth;
    int depth_layer;     // layer plus 1, 0 none chosen
    VkFormat cfmt, dfmt;
    int samples;
    int w, h;
};
struct GvkRect {
    int x, y, w, h;
};
struct GvkScissorRec {
    int on, x, y, w, h;
};
struct GvkIndirectArgs {
    uint32_t args;
    uint64_t offset;
    int draw_count;
    uint32_t count_buffer;
    uint64_t count_offset;
};
extern std::vector<GvkUniformState> gvk_uniform_state;
extern GvkRing gvk_ring;
extern GvkBackbuffer gvk_backbuffer;
extern GvkPass gvk_pass;
extern std::vector<int> gvk_fb_colors;
extern int gvk_fb_bound;
extern GvkRect gvk_viewport_rec;
extern GvkScissorRec gvk_scissor_rec;
extern float gvk_clear_rgba[4];
extern uint32_t gvk_pending_clear;
extern int gvk_views_made;
// Copies bytes into the ring at the next aligned offset: the offset, or -1 when it would end past 64 MiB.
int64_t gvk_ring_push(const void* data, int bytes);
// Ring offset 0 and the per-frame pool emptied: done wherever a frame command buffer begins.
void gvk_ring_reset();
bool gvk_descriptors_init();
// 4, 2 or 1: the largest count both the colour and the depth sample counts hold.
int gvk_samples_of(uint32_t color_counts, uint32_t depth_counts);
VkDescriptorPool gvk_frame_pool();
uint32_t gvk_white_tex();
VkSampler gvk_default_sampler();
void gvk_kept_flush();
// The program's kept set for its bound textures, its blocks placed in the ring when they changed or
// the frame moved on. out->flushed: the kept pool was flushed, and the draw must begin again and ask
// once more (the blocks are not placed yet).
bool gvk_descriptor_set(uint32_t prog, const int32_t* shadow, int fields, int count, GvkSetOut* out);
// What a program's descriptor set is found by: three words a texture slot (image slot id, its
// generation, VkSampler). False when the program has no variant or the white texture is not made.
// Writes a program's set: its uniform blocks (dynamic, at offset 0 of blocks) and one image with its
// sampler a texture slot.
void gvk_set_write(VkDescriptorSet set, const GpuVariant& v, VkBuffer blocks, const VkDescriptorImageInfo* images);
bool gvk_set_key(uint32_t prog, const int32_t* shadow, int fields, int count, std::vector<uint64_t>* key);
bool gvk_backbuffer_new(int w, int h);
int gvk_backbuffer_gl_format();
bool gvk_rendering_begin();
void gvk_viewport_apply(VkCommandBuffer cmd);
// Attachments of a framebuffer id (0 the back buffer); layers are stored plus 1, 0 none chosen.
void gvk_fb_attachments(int fb, GvkPass* p);
// A view of one mip level and one layer (layer plus 1; 0 none chosen), cached by slot, generation, layer.
VkImageView gvk_image_view(uint32_t slot, int layer1);
void gvk_attachment_barrier(VkCommandBuffer cmd, uint32_t slot, int layer1, int depth, VkImageLayout from,
                            VkImageLayout to);
uint32_t gvk_fb_image(int fb, int depth);
int gvk_image_samples(uint32_t slot);
void gvk_copy_image(VkCommandBuffer cmd, uint32_t src, uint32_t dst, int depth, int w, int h);
void gvk_resolve(VkCommandBuffer cmd, uint32_t src, uint32_t dst, int depth, int w, int h);

// ---- Early warm-up ---------------------------------------------------------------------------------

// One pipeline the warm-up frames drew with, as kept in the cache folder: its program as the variant
// and the rank among the programs of that variant (ids follow the order programs are made in, which
// caches that hit or miss change),
// vertex layout text, the 14 fields of the drawn state (floats as their bits), the targets (colour
// count, GL formats of colour and depth, 0 for none, samples) and per texture slot the kind of image
// it sampled (array, GL format, each side a power of two, mipped, samples) and its sampler's text.
struct GvkWarmTex {
    int array;
    uint32_t gl_format;
    int pot_w, pot_h, mipped, samples;
    std::string sampler;
};
struct GvkWarmEntry {
    uint32_t rank = 0;
    std::string variant, layout;
    int32_t state[14] = {};
    int ncol = 0;
    uint32_t color_gl = 0, depth_gl = 0;
    int samples = 1;
    std::vector<GvkWarmTex> tex;
};
extern int gvk_warm_noting;  // draws are noted while the warm-up frames and the first frame of play run
std::string gvk_warm_line(const GvkWarmEntry& e);
// An entry from its line; false for a line that is not one (every number range-checked).
bool gvk_warm_parse(const std::string& line, GvkWarmEntry* out);
// Notes the pipeline and texture kinds of a draw being recorded into the current pass.
void gvk_warm_note(uint32_t prog, const Mesh* mesh, const GvkState& s);
void gvk_warm_note_begin();
// Lets the early draws' stand-ins go once the warm-up frames are done.
void gvk_warm_stand_ins_end();
// Keeps what was noted under the configuration's key and lets the early draws' stand-ins go.
void gvk_warm_note_end(const std::string& config);
// Makes the kept pipelines of the configuration whose programs exist and draws each once in
// submissions not waited for; the number drawn.
int gvk_warm_early(const std::string& config);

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

struct GvkImage {
    VkImage image;
    VkImageView view;
    int32_t alloc;
    int mips, layers;
    VkFormat vk_format;
    int width, height;
    uint32_t gl_format;
    int array;
    uint32_t generation;
    uint32_t sampler_key;
    VkSampler sampler;
    int samples;
    int mips_ready;  // levels 1.. filled from the last upload; the next mip request has nothing to do
};
extern std::vector<GvkImage> gvk_images;
extern int gvk_next_samples;
extern int gvk_swap_bytes;

VkFormat gvk_format_of_gl(uint32_t gl);
bool gvk_is_depth_format(uint32_t gl);
int gvk_format_channels(uint32_t gl);
int gvk_format_component_bytes(uint32_t gl);
int gvk_gl_channels(uint32_t format);
int gvk_gl_type_bytes(uint32_t type);
VkFlags64 gvk_layout_access(VkImageLayout layout);
int gvk_mip_count(int w, int h);
uint16_t gvk_half_from_float(uint32_t bits);
// Converts pixels from the source layout to the destination's (1 on success).
// The mip levels below an 8-bit level 0 of w x h texels of channels bytes each, one after another into
// out; the bytes written. Linear texels as the device's linear-filter blit of each level from the one
// above builds them; sRGB ones (colour in the first three channels) filtered in linear light as
// OpenGL's textures get them. Large levels are filtered on several threads.
int64_t gvk_mip_chain_cpu(const uint8_t* level0, int w, int h, int channels, bool srgb, uint8_t* out);
int64_t gvk_mip_chain_bytes(int w, int h, int channels);
int gvk_pixels_convert(const void* src, void* dst, int64_t pixels, int sc, int sb, int dc, int db, uint32_t type);
void gvk_image_barrier(VkCommandBuffer cmd, VkImage image, int depth, uint32_t base_mip, uint32_t mips,
                       uint32_t layers, VkImageLayout from, VkImageLayout to);
// One image barrier over a subresource range, every stage to every stage.
void gvk_range_barrier(VkCommandBuffer cmd, VkImage image, const VkImageSubresourceRange& range, VkImageLayout from,
                       VkImageLayout to);
void* gvk_staging_new(int64_t size, uint32_t usage);
void gvk_staging_free();
// The staging buffer handed over (none is left), and one handed back destroyed.
GvkStaging gvk_staging_take();
void gvk_staging_drop(GvkStaging* s);
VkBuffer gvk_staging_buffer();
bool gvk_image_mipmaps(uint32_t slot, int w, int h);
bool gvk_image_add_mips(uint32_t slot, int w, int h);
void gvk_cmd_mip_chain(VkCommandBuffer cmd, uint32_t slot, int w, int h);

// Samplers.
extern std::vector<std::string> gvk_sampler_keys;
extern std::vector<VkSampler> gvk_sampler_list;
float gvk_mip_bias();
// log2(r / o) - 1 as the upscaler's bias; 0 unless the render width is below the output's.
float gvk_mip_bias_for(int render_w, int output_w);
bool gvk_filter_linear(int filter);
int32_t gvk_wrap_mode(int wrap);
int32_t gvk_compare_op(int fn);
VkSamplerCreateInfo gvk_sampler_info(int min, int mag, int ws, int wt, int compare, int aniso, float bias);
uint32_t gvk_sampler_hash(int min, int mag, int ws, int wt, int compare, int aniso, float bias);
VkSampler gvk_sampler_get(int min, int mag, int ws, int wt, int compare, int aniso);
// The state text a sampler was made from ("" for one not made here), and the sampler of such a text
// (made when needed; null for a text that is not one).
std::string gvk_sampler_key_of(VkSampler s);
VkSampler gvk_sampler_from_key(const std::string& key);
VkSampler gvk_sampler_for_texture(int texture, int min, int mag, int ws, int wt, int compare, int aniso);
uint32_t gvk_image_new();
int gvk_image_create(uint32_t slot, int array, uint32_t ifmt, int w, int h, int layers, int mips);
void gvk_image_free(uint32_t slot);
// Before an image is made in a slot: what the open frame recorded so far is submitted first (not
// waited for) when the slot holds an image its commands may read; the image of a new slot is one no
// recorded command reads yet.
void gvk_image_replace_flush(uint32_t slot);
// The open command buffer of new images' first transitions, handed over to be submitted ahead of
// the next submission (none when no image was made since); forget drops it with its device.
VkCommandBuffer gvk_image_setup_take();
void gvk_image_setup_forget();
int gvk_image_upload(uint32_t slot, uint32_t ifmt, int w, int h, int layers, uint32_t format, uint32_t type,
                     const void* data);
// The first levels mip levels of a BC3 image from chain: each level's blocks, tightly packed, one
// level after another.
int gvk_image_upload_bc3(uint32_t slot, int w, int h, int levels, const uint8_t* chain);
// The same for an RGB9E5 image: each level's texels, rows from the top.
int gvk_image_upload_rgb9e5(uint32_t slot, int w, int h, int levels, const uint32_t* chain);
// Level 0 of one layer of an image (0 for a single image), tightly packed; 0 when the slot, the layer
// or the conversion is not there.
int gvk_image_read(uint32_t slot, int layer, uint32_t ifmt, int w, int h, uint32_t format, uint32_t type, void* out);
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
