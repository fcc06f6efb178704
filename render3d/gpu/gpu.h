// The backend-neutral GPU API: backend choice, render-state cache, programs and uniforms,
// meshes, buffers and draws, frame, timers and capabilities. Under OpenGL it issues GL calls;
// under Vulkan it forwards to the Vulkan backend or only records state.
#pragma once
#include <cstdint>
#include <string>

#include "render3d/gpu/gl.h"

// ---- Backend choice ----

extern int gpu_backend;         // 0 before the choice, 1 OpenGL, 2 Vulkan
extern int gpu_backend_wanted;  // 0 none yet, 1 OpenGL, 2 Vulkan
extern std::string gpu_vulkan_reason;

int gpu_backend_choose();
int gpu_backend_parse(const char* name);
int gpu_backend_from_name(const char* name);
const char* gpu_backend_label(int n);
const char* gpu_backend_name();
bool gpu_is_gl();
bool gpu_is_vulkan();
// A backend was chosen and has its context or device (OpenGL or Vulkan); false in a headless copy of
// the game and in a start-up whose context could not be made, where gpu_is_gl() still holds.
bool gpu_live();

// ---- Render-state cache ----

// Switches hold -1 (unset), 0 or 1; enums hold -1 or the GL enum.
struct GpuStateCache {
    int depth_test, depth_func, depth_write;
    int blend, blend_src, blend_dst;
    int cull, cull_face;
    int color_write, a2c, bias, scissor;
    float bias_factor, bias_units;
};
extern GpuStateCache gpu_state_cache;

void gpu_enable(GLenum cap, int on);
void gpu_depth_test(int on);
void gpu_depth_write(int on);
void gpu_blend(int on);
void gpu_cull(int on);
// The first user clip plane (gl_ClipDistance[0] of the vertex stage); off by default.
void gpu_clip_plane(int on);
void gpu_color_write(int on);
void gpu_alpha_to_coverage(int on);
void gpu_depth_func(int func);
void gpu_cull_face(int face);
void gpu_blend_func(int src, int dst);
// 16.16 fixed-point factor and units.
void gpu_polygon_offset(int32_t factor, int32_t units);
// Origin at the top left of the drawable, y down.
void gpu_scissor(int x, int y, int w, int h);
void gpu_scissor_off();
void gpu_state_reset();

// What the OpenGL context holds bound: the program, the vertex array, the active texture unit and each
// unit's 2D and array texture, so that a bind of what is already bound reaches no driver. The entries
// describe the context current when they were set; another context (or none: no skipping then)
// empties them. UINT32_MAX and -1 mean not known.
struct GpuBindCache {
    void* context;
    uint32_t program, vao;
    int active;
    int tex[2][32];  // by unit: 2D, array
};
extern GpuBindCache gpu_bind_cache;
// Whether the cache describes the current context, emptying it first when it does not.
bool gpu_bind_known();
// Empties the cache (a bind made outside the GPU layer).
void gpu_bind_forget();

// ---- Programs and uniforms ----

extern uint32_t gpu_program_cur;

uint32_t gpu_program_new(const char* vs_text, const char* fs_text, const char* vs_name, const char* fs_name,
                         const char* defines);
// Appends to the program-name lists; the name text is vs "|" fs "|" defines with "\n" as ";".
void gpu_program_names_add(uint32_t id, const char* vs_name, const char* fs_name, const char* defines);
const char* gpu_program_name(uint32_t id);
void gpu_use_program(uint32_t id);
void gpu_program_free(uint32_t id);
int gpu_uniform_location(uint32_t program, const char* name);
void gpu_uniform1f(int loc, float x);
void gpu_uniform2f(int loc, float x, float y);
void gpu_uniform3f(int loc, float x, float y, float z);
void gpu_uniform4f(int loc, float x, float y, float z, float w);
void gpu_uniform3fv(int loc, const float* p);
void gpu_uniform1fv(int loc, int n, const float* p);
void gpu_uniform4fv(int loc, int n, const float* p);
void gpu_uniform_mat4(int loc, const float* p);
void gpu_uniform_mat4v(int loc, int n, const float* p);
void gpu_uniform1i(int loc, int v);
uint32_t* gpu_scratch();

uint32_t gl_program_build(const char* vs, const char* tcs, const char* tes, const char* gs, const char* fs);
uint32_t gl_shader_compile(GLenum stage_type, const char* text);
// A compute program (OpenGL 4.3) from its whole source text, or 0.
uint32_t gl_compute_build(const char* cs);
// Whether the context runs compute passes (OpenGL 4.3, whatever version it was asked for); true also
// readies the two calls below.
bool gl_compute_ready();
void gl_compute_dispatch(uint32_t x, uint32_t y, uint32_t z);
void gl_compute_barrier(uint32_t bits);
// Level 0 of a 2D texture on an image unit for a compute pass to write, in the given format.
void gl_image_bind(uint32_t unit, uint32_t texture, int format);
// A buffer (0: none) on a shader storage binding.
void gl_storage_bind(uint32_t binding, uint32_t buffer);

// ---- Meshes, buffers and draws ----

// One attribute slot: buffer, size, type code, stride, offset, normalised, divisor.
struct MeshAttr {
    int32_t buffer, size, type, stride, offset, normalised, divisor;
};

struct Mesh {
    uint32_t vao;
    uint32_t vbo;
    int32_t ebo;
    uint32_t count;
    uint32_t mode;
    uint32_t itype;
    MeshAttr attrs[8];
    int32_t n_attrs;
    uint32_t vbufs[8];
    int32_t n_vbufs;
    uint32_t cur_buf;
    uint32_t ibuf;
    int32_t vk_layout;
};

Mesh* gpu_mesh_new();
uint32_t gpu_mesh_add_vbuf(Mesh* mesh, const void* data, int64_t len, int usage);
void gpu_mesh_attrib(Mesh* mesh, int slot, int size, int type, int stride, int offset, int normalised);
void gpu_mesh_attrib_instanced(Mesh* mesh, int slot, int size, int type, int stride, int offset);
void gpu_mesh_attr_record(Mesh* mesh, int slot, int size, int type, int stride, int offset, int normalised,
                          int divisor);
void gpu_mesh_use_buffer(Mesh* mesh, uint32_t buffer);
void gpu_mesh_set_ibuf(Mesh* mesh, const void* data, int64_t len, int index_type);
void gpu_mesh_bind(const Mesh* mesh);
void gpu_mesh_unbind();
void gpu_mesh_free(Mesh* mesh);

uint32_t gpu_buffer_new();
void gpu_buffer_data(uint32_t buffer, int64_t len, const void* data, int usage);
void gpu_buffer_free(uint32_t buffer);
// Copies len bytes from offset of a buffer's data into out; false when the range lies outside it or
// the backend cannot read buffers back.
bool gpu_buffer_read(uint32_t buffer, int64_t offset, int64_t len, void* out);
void gpu_buffer_pin(uint32_t buffer);
void* gpu_buffer_ptr(uint32_t buffer);

void gpu_draw(const Mesh* mesh);
void gpu_draw_instanced(const Mesh* mesh, int n);
// Indices first .. first + count - 1 of the bound mesh (all of them when the range does not fit).
void gpu_draw_patch(const Mesh* mesh, int first, int count);
void gpu_draw_overlay(const Mesh* mesh, int first, int count);
// count indices of an indexed mesh from index first.
void gpu_draw_range(const Mesh* mesh, int first, int count);
// The same range, n instances.
void gpu_draw_range_instanced(const Mesh* mesh, int first, int count, int n);
void gpu_draw_indirect(const Mesh* mesh, uint32_t args_buffer, uint64_t args_offset, int draw_count,
                       uint32_t count_buffer, uint64_t count_offset);
void gpu_draw_mesh_tasks(int x, int y, int z);

bool gpu_has_multidraw();
bool gpu_has_mesh_shaders();
uint32_t gpu_compute_program(const char* name, int n_buffers);
void gpu_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int groups);

Mesh* mesh_grid_new(int n, float half);
Mesh* mesh_fullscreen_new();
Mesh* mesh_card_new();
void mesh_draw(const Mesh* mesh);
void mesh_draw_instanced(const Mesh* mesh, int n);
void mesh_free(Mesh* mesh);

// ---- Frame, timers and capabilities ----

struct GpuCaps {
    int probed, valid, vulkan, floor, rt, mesh, nvidia, rtx, reflex, hdr;
    std::string name;
    int platform;  // the build offers the advanced features at all (set by the probe and the fakes)
};
extern GpuCaps gpu_caps;

bool gpu_context_create(int w, int h, const char* title);
void gpu_vsync(int on);
const char* gpu_renderer_name();
// Whether the device renders on the CPU (a Vulkan CPU device, Mesa's llvmpipe or softpipe).
bool gpu_software_device();
bool gpu_resize_check();
void gpu_present();
void gpu_flush();
// Hands OpenGL the commands given so far without waiting for them, so that a software renderer starts
// drawing them on its own threads while the caller goes on. Vulkan submits a frame at its end.
void gpu_submit_queued();
// Waits until OpenGL has carried out every command given so far. Vulkan records a frame's commands
// and submits them at its end, so there is nothing to wait for mid-frame.
void gpu_finish();
bool gpu_screenshot(const char* path);
void gpu_queries_new(int n, uint32_t* ids);
void gpu_query_begin(uint32_t id);
void gpu_query_end();
// out must hold 64 bits; readers take the low 32 bits as signed nanoseconds.
bool gpu_query_result(uint32_t id, void* out);
void gpu_caps_probe();
// The Vulkan loader the probe opens at run time (tests name a missing one to hide it).
extern const char* gpu_caps_vulkan_library;
const char* gpu_caps_fake(const char* value);
int gpu_rtx_generation(const char* name);
bool gpu_ext_listed(const void* records, int n, const char* name);

// ---- Error checks (the GL checker's switch is R3D_GLCHECK) ----

bool gpu_glcheck_on();
void gpu_warn_once(const std::string& text);
void gpu_check(const char* tag);
void gpu_check_draw(const char* tag);

// Textures, framebuffers, render targets and screen read-back.
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/glcheck.h"
#include "render3d/gpu/target.h"
#include "render3d/gpu/texture.h"
