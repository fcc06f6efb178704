// Grass: tile rings around the camera, nearest tiles first, blades drawn in bunches per tile (or one
// instance per blade in the batched draws).
#include "render3d/models/grass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

bool grass_on = true;
uint32_t grass_prog = 0;
uint32_t grass_mesh_prog = 0;
Mesh* grass_blade = nullptr;
Mesh* grass_bunch = nullptr;
float grass_wind = 2.4f;
float grass_push[3] = {0.0f, 0.0f, 0.0f};
float grass_clear[3] = {0.0f, 0.0f, 0.0f};
float grass_s0 = 7209.0f / 65536.0f;
float grass_d0 = 45.0f;
float grass_radius = 1600.0f;
int grass_dbg = 0;
bool grass_tiled = false;
bool grass_mesh_wanted = false;
GrassCmd* grass_cmds = nullptr;
GrassTile* grass_tiles = nullptr;
GrassTile* grass_tile_stage = nullptr;
GrassGroup* grass_groups = nullptr;
int grass_group_count = 0;
uint32_t grass_cmd_buf = 0;
int grass_tile_count = 0, grass_tile_draws = 0;
bool grass_cull_wanted = true;
uint32_t grass_cull_prog = 0;
uint32_t grass_culled_prog = 0;

// The cull pass: the frame's tiles and each one's first blade, the kept blades' records and the
// indirect command (on OpenGL with the number kept after it; on Vulkan grass_kept_mesh reads the
// records as instance attributes).
static GrassTile grass_cull_tiles[GRASS_MAX_TILES];
static uint32_t grass_cull_start[GRASS_MAX_TILES];
static int grass_cull_n = 0;
static uint32_t grass_cull_total = 0;
static float grass_cull_px_rad = 0.0f;  // u_px_rad of the pass whose tiles are being selected
static uint32_t grass_cull_bufs[4] = {0, 0, 0, 0};  // tiles, kept blades, starts, command
static uint32_t grass_rec_tex = 0;  // OpenGL: the kept blades' buffer as the draw's buffer texture
static int64_t grass_cull_ids_len = 0;
static bool grass_cull_frame = false;  // this frame's tiles go to the cull pass
// Work groups of the cull pass at most. A software device pays for every group it starts, so there
// a few hundred groups take many blades an invocation; a GPU takes one blade an invocation.
static uint32_t grass_cull_groups_max = 65535;
// Vulkan: one blade, an instance per kept record; the full blade and the far blade's one segment.
static Mesh* grass_kept_mesh = nullptr;
static Mesh* grass_kept_far_mesh = nullptr;
// A kept blade's record (BladeDraw of grass.vert): root, tone; side, push; lean, height, drop; lit
// normal. Vulkan reads its four vec4s as attributes 4 to 7.
constexpr int GRASS_REC_BYTES = 64;
constexpr int GRASS_REC_SLOT = 4;
// The command buffer (GrassCmd in the cull pass's cull_cmd): on Vulkan the full blades' command and
// count, then the far blades'; on OpenGL a command and count for each of the GRASS_DRAWS draws of
// blade_draw_of. There the full and the far blades share as many slots as the pass takes blades, and
// the other draws (part of a blade, or full blades reaching out of the view) share the slots the
// buffer holds past those.
constexpr int GRASS_CMD_FAR = 6;
constexpr int GRASS_CMD_WORDS = 12;
constexpr int GRASS_DRAWS = 8;
constexpr int GRASS_CMD_STRIDE = 6;
constexpr int GRASS_GL_CMD_WORDS = GRASS_DRAWS * GRASS_CMD_STRIDE;
constexpr int GRASS_DRAW_FAR = 1;
// The levels of the blade from and to which each OpenGL draw's mesh holds the segments (the far
// blade's two levels for the far draw), and the order of the draws: the full blades first, those
// reaching out of the view (mostly the nearest) before the others.
constexpr int GRASS_DRAW_LEVELS[GRASS_DRAWS][2] = {{0, 3}, {0, 1}, {1, 3}, {0, 2}, {2, 3}, {1, 2}, {0, 1}, {0, 3}};
constexpr int GRASS_DRAW_ORDER[GRASS_DRAWS] = {7, 0, 2, 3, 4, 5, 6, 1};
static Mesh* grass_draw_meshes[GRASS_DRAWS] = {};
static uint32_t grass_part_slots = 0;  // slots of each draw past the full and far ones this frame
using GlDrawElementsIndirect = void (*)(GLenum, GLenum, const void*);
constexpr GLenum GRASS_SSBO = 0x90D2;           // GL_SHADER_STORAGE_BUFFER
constexpr GLenum GRASS_INDIRECT = 0x8F3F;       // GL_DRAW_INDIRECT_BUFFER
constexpr GLenum GRASS_SAMPLES = 0x80A9;        // GL_SAMPLES
constexpr GLbitfield GRASS_BARRIERS = 0x2000 | 0x40 | 0x8;  // shader storage, command, texture fetch
constexpr GLenum GRASS_TEXBUF = 0x8C2A;         // GL_TEXTURE_BUFFER
constexpr GLenum GRASS_RGBA32F = 0x8814;        // GL_RGBA32F
constexpr int GRASS_REC_UNIT = 20;              // the texture unit of the draw's records
using GlTexBuffer = void (*)(GLenum, GLenum, GLuint);
// Blades of one tile the cull pass takes, at most (the blade numbers divide exactly below 2^20).
constexpr uint32_t GRASS_CULL_BLADES = 1u << 19;

// The tiles of one ring that passed the distance and view tests, drawn nearest first so that near
// blades hide the ones behind them before those are shaded.
struct GrassPending {
    float x, z, dc;
    int per_cell;
};
static GrassPending grass_pending[GRASS_MAX_TILES];

static const float S0_START = 7209.0f / 65536.0f;
static const float D0_START = 45.0f;
static const float NO_LAKE = 31072.0f;
static const int BLADE_INDICES = 18;

// Blades have no textures of their own: a white base and a rough, non-metallic surface.
static uint32_t blade_white = 0, blade_arm = 0;

static int loc(uint32_t p, const char* name) { return gpu_uniform_location(p, name); }

bool grass_blade_geometry(int levels, float* verts, int max_verts, uint32_t* idx, int max_idx) {
    if (levels < 2 || max_verts < 2 * levels || max_idx < 6 * (levels - 1)) return false;
    for (int i = 0; i < levels; ++i) {
        const float t = (float)i / (float)(levels - 1);
        const float w = std::fmax(1.0f - std::pow(t, 2.5f), 0.12f);
        const float z = 0.28f * t * t;
        float* l = verts + (2 * i) * 5;
        float* r = l + 5;
        l[0] = -0.5f * w, l[1] = t, l[2] = z, l[3] = 0.0f, l[4] = t;
        r[0] = 0.5f * w, r[1] = t, r[2] = z, r[3] = 1.0f, r[4] = t;
    }
    for (int s = 0; s < levels - 1; ++s) {
        uint32_t* q = idx + 6 * s;
        const uint32_t a = 2 * (uint32_t)s;
        q[0] = a, q[1] = a + 1, q[2] = a + 2;
        q[3] = a + 1, q[4] = a + 3, q[5] = a + 2;
    }
    return true;
}

// Copies of the blade whose indices take only the segments from level `lo` to level `hi`; every
// copy keeps all its vertices, so that vertex v of copy c stays vertex 2 x levels x c + v.
static Mesh* grass_blades_part_mesh(int levels, int lo, int hi, int copies) {
    if (levels < 2 || copies < 1 || lo < 0 || hi > levels - 1 || hi <= lo) return nullptr;
    const int nv = 2 * levels, ni = 6 * (levels - 1), np = 6 * (hi - lo);
    float* v = new float[(size_t)nv * 5 * copies];
    uint32_t* blade = new uint32_t[(size_t)ni];
    uint32_t* ix = new uint32_t[(size_t)np * copies];
    grass_blade_geometry(levels, v, nv, blade, ni);
    for (int c = 0; c < copies; ++c) {
        if (c > 0) std::memcpy(v + (size_t)c * nv * 5, v, (size_t)nv * 5 * sizeof(float));
        for (int i = 0; i < np; ++i) ix[(size_t)c * np + i] = blade[6 * lo + i] + (uint32_t)(c * nv);
    }
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, v, (int64_t)nv * copies * 20, 0);
    gpu_mesh_attrib(m, 0, 3, 1, 20, 0, 0);
    gpu_mesh_attrib(m, 2, 2, 1, 20, 12, 0);
    gpu_mesh_set_ibuf(m, ix, (int64_t)np * copies * 4, 4);
    m->count = (uint32_t)(np * copies);
    delete[] v;
    delete[] blade;
    delete[] ix;
    return m;
}

Mesh* grass_blades_mesh(int levels, int copies) { return grass_blades_part_mesh(levels, 0, levels - 1, copies); }

Mesh* grass_blade_mesh(int levels) { return grass_blades_mesh(levels, 1); }

static bool dev_present(const char* name) { return r3d_dev() && r3d_dev_has(name); }

// The cull pass needs compute shaders (OpenGL 4.3), whatever version the context was asked for.
static bool grass_cull_gl_ready() {
    return gl_compute_ready() && gl_fn[GLF_glDrawElementsIndirect] && gl_fn[GLF_glTexBuffer];
}

static uint32_t grass_cull_program_build() {
    std::string cs = "#version 430 core\n" + shader_global_defines + "#define CULL_PASS\n" + shader_load("wind.glsl") +
                     shader_load("grass.vert");
    return gl_compute_build(cs.c_str());
}

static void grass_cull_gl_init() {
    if (!grass_cull_gl_ready()) return;
    grass_cull_prog = grass_cull_program_build();
    if (grass_cull_prog)
        grass_culled_prog = program_build("grass.vert", "grass.frag",
                                          "#define FOLIAGE\n#define BLADE\n#define CULLED\n"
                                          "#extension GL_ARB_shader_storage_buffer_object : require\n"
                                          "#extension GL_ARB_shading_language_420pack : require\n");
    if (!grass_culled_prog && grass_cull_prog) {
        glDeleteProgram(grass_cull_prog);
        grass_cull_prog = 0;
    }
    if (grass_culled_prog && !grass_rec_tex) glGenTextures(1, &grass_rec_tex);
    for (int c = 0; c < GRASS_DRAWS && grass_culled_prog; ++c) {
        const int lo = GRASS_DRAW_LEVELS[c][0], hi = GRASS_DRAW_LEVELS[c][1];
        if (!grass_draw_meshes[c])
            grass_draw_meshes[c] = c == GRASS_DRAW_FAR ? grass_blades_mesh(2, GRASS_BUNCH)
                                                       : grass_blades_part_mesh(4, lo, hi, GRASS_BUNCH);
    }
}

static void grass_cull_vk_init() {
    const std::string cs = shader_global_defines + "#define CULL_PASS\n#define CULL_RECORDS\n";
    grass_cull_prog = gvk_compute_program_new("grass.vert", cs.c_str(), 4);
    if (grass_cull_prog)
        grass_culled_prog = program_build("grass.vert", "grass.frag", "#define FOLIAGE\n#define BLADE\n#define CULL_RECORDS\n");
    if (!grass_culled_prog) grass_cull_prog = 0;  // the compute program stays unused
}

static void grass_cull_init() {
    grass_cull_prog = 0;
    grass_culled_prog = 0;
    if (gpu_is_vulkan()) grass_cull_vk_init();
    else grass_cull_gl_init();
    if (!grass_culled_prog) return;
    grass_cull_groups_max = gpu_software_device() ? 256u : 65535u;
    for (uint32_t& b : grass_cull_bufs)
        if (!b) b = gpu_buffer_new();
    grass_cull_ids_len = 0;
    if (gpu_is_vulkan() && !grass_kept_mesh) {
        grass_kept_mesh = grass_blade_mesh(4);
        grass_kept_far_mesh = grass_blade_mesh(2);
        for (Mesh* m : {grass_kept_mesh, grass_kept_far_mesh}) {
            gpu_mesh_use_buffer(m, grass_cull_bufs[1]);
            for (int k = 0; k < GRASS_REC_BYTES / 16; ++k)
                gpu_mesh_attrib_instanced(m, GRASS_REC_SLOT + k, 4, 1, GRASS_REC_BYTES, 16 * k);
            gpu_mesh_unbind();
        }
    }
    printf("r3d: grass: blades are culled on the GPU\n");
}

// The mesh-shader path keeps drawing every tile.
static bool grass_cull_on() { return grass_cull_wanted && grass_cull_prog != 0 && grass_culled_prog != 0 && !grass_mesh_on(); }

void grass_init() {
    grass_tiled = gpu_is_vulkan() && gpu_has_multidraw() && !dev_present("R3D_GRASS_TILES");
    const char* defines = "#define FOLIAGE\n#define BLADE\n";
    if (grass_tiled) {
        defines = "#define FOLIAGE\n#define BLADE\n#define TILES\n";
        if (!grass_cmds) grass_cmds = new GrassCmd[GRASS_MAX_TILES]();
        if (!grass_tiles) grass_tiles = new GrassTile[GRASS_MAX_TILES]();
        if (!grass_tile_stage) grass_tile_stage = new GrassTile[GRASS_BATCH]();
        if (!grass_groups) grass_groups = new GrassGroup[4]();
        if (!grass_cmd_buf) grass_cmd_buf = gpu_buffer_new();
    }
    grass_prog = program_build("grass.vert", "grass.frag", defines);
    if (grass_tiled && gpu_has_mesh_shaders())
        grass_mesh_prog = program_build("grass.mesh", "model.frag", "#define FOLIAGE\n#define BLADE\n#define MESH\n");
    grass_cull_init();
    if (!grass_blade) grass_blade = grass_blade_mesh(4);
    if (!grass_bunch) grass_bunch = grass_blades_mesh(4, GRASS_BUNCH);
    grass_wind = 2.4f;
    grass_s0 = S0_START;
    grass_d0 = D0_START;
    grass_radius = 1600.0f;
    if (r3d_dev()) {
        if (r3d_dev_has("R3D_NOBLADES")) grass_on = false;
        if (r3d_dev_has("R3D_GRASS_R")) grass_radius = (float)decimal_int(r3d_dev_getenv("R3D_GRASS_R"));
        if (r3d_dev_has("R3D_GRASS_DBG")) grass_dbg = decimal_int(r3d_dev_getenv("R3D_GRASS_DBG"));
    }
    // The blades' albedo and material, on both backends: an unbound sampler would read whatever the
    // unit last held (or white, which would make them metallic).
    if (gpu_is_gl() || gpu_is_vulkan()) {
        if (!blade_white) blade_white = (uint32_t)tex_solid(255, 255, 255, 255);
        if (!blade_arm) blade_arm = (uint32_t)tex_solid(255, 217, 0, 255);
    }
}

void grass_mesh_set(bool on) {
    grass_mesh_wanted = on;
    if (dev_present("R3D_MESH_GRASS")) grass_mesh_wanted = decimal_int(r3d_dev_getenv("R3D_MESH_GRASS")) != 0;
}

bool grass_mesh_on() {
    return grass_mesh_wanted && grass_tiled && grass_mesh_prog != 0 && gpu_is_vulkan() && gpu_has_mesh_shaders();
}

int grass_blades_per_cell(float d) {
    const float s = grass_s0 * (1.0f + d / grass_d0);
    return (int)std::floor(256.0f / (s * s)) + 1;
}

void grass_quality_apply(int level, bool world_built) {
    grass_on = level != 0;
    if (level == 0 || !world_built) return;
    if (level == 1) {
        grass_s0 = 13107.0f / 65536.0f;
        grass_radius = 420.0f;
    } else if (level == 2) {
        grass_s0 = 9503.0f / 65536.0f;
        grass_radius = 900.0f;
    } else {
        grass_s0 = S0_START;
        grass_radius = 1600.0f;
    }
    grass_d0 = D0_START;
}

// The tallest a blade is drawn in metres: 0.55 m, 1.11 times that on the greenest ground of the photo.
// One farther than px_rad times this from the camera is under a pixel tall and never stands.
constexpr float GRASS_TALLEST = 0.55f * 1.11f;

// The ground heights under the square [x0, x0 + size] x [z0, z0 + size]: from the height field's
// texels where the square spans few, else from the terrain's blocks of 16 x 16 texels; a texel's
// margin covers the height texture's filter, and outside the field the edge texels hold. False
// without the blocks.
static bool grass_ground_range(float x0, float z0, float size, float* lo, float* hi) {
    constexpr int N = TERRAIN_N / 16;
    const std::vector<float>& mn = cdlod_minmax[0][0];
    const std::vector<float>& mx = cdlod_minmax[1][0];
    if (terrain_frame.half <= 0 || mn.size() != (size_t)N * N || mx.size() != mn.size()) return false;
    const float texel = 2.0f * (float)terrain_frame.half / (float)TERRAIN_N;
    const float block = 16.0f * texel;
    const float wx = terrain_frame.origin_x - (float)terrain_frame.half;
    const float wz = terrain_frame.origin_z - (float)terrain_frame.half;
    if (height_field) {
        auto texel_at = [&](float v) { return (int)std::clamp(std::floor(v / texel), 0.0f, (float)(TERRAIN_N - 1)); };
        const int i0 = texel_at(x0 - 1.5f * texel - wx), i1 = texel_at(x0 + size + 1.5f * texel - wx);
        const int j0 = texel_at(z0 - 1.5f * texel - wz), j1 = texel_at(z0 + size + 1.5f * texel - wz);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) <= 1024) {
            float l = height_field[(size_t)j0 * TERRAIN_N + (size_t)i0], h = l;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float v = height_field[(size_t)j * TERRAIN_N + (size_t)i];
                    l = std::fmin(l, v), h = std::fmax(h, v);
                }
            *lo = l, *hi = h;
            return true;
        }
    }
    auto index = [&](float v) { return (int)std::clamp(std::floor(v / block), 0.0f, (float)(N - 1)); };
    const int bx0 = index(x0 - texel - wx), bx1 = index(x0 + size + texel - wx);
    const int bz0 = index(z0 - texel - wz), bz1 = index(z0 + size + texel - wz);
    float l = mn[(size_t)bx0 + (size_t)bz0 * N], h = mx[(size_t)bx0 + (size_t)bz0 * N];
    for (int bz = bz0; bz <= bz1; ++bz)
        for (int bx = bx0; bx <= bx1; ++bx) {
            l = std::fmin(l, mn[(size_t)bx + (size_t)bz * N]);
            h = std::fmax(h, mx[(size_t)bx + (size_t)bz * N]);
        }
    *lo = l, *hi = h;
    return true;
}

// Whether the cull pass would drop every blade of the tile, as the ground under it tells: each root
// too far from the camera to be a pixel tall, under the lake or the water line, or above the snow
// line (the blade test's own limits, with a centimetre to spare). Such a tile need not reach it.
static bool grass_tile_barren(float x0, float z0, float size) {
    float lo = 0.0f, hi = 0.0f;
    if (!grass_ground_range(x0, z0, size, &lo, &hi)) return false;
    const Vec3& c = camera_state.position;
    const float dx = std::fmax(std::fmax(x0 - c.x, c.x - (x0 + size)), 0.0f);
    const float dz = std::fmax(std::fmax(z0 - c.z, c.z - (z0 + size)), 0.0f);
    const float dy = std::fmax(std::fmax(lo - c.y, c.y - hi), 0.0f);
    const float reach = GRASS_TALLEST * grass_cull_px_rad;
    if (grass_cull_px_rad > 0.0f && dx * dx + dy * dy + dz * dz > reach * reach) return true;
    if (grass_dbg != 0) return false;
    if (lo > snow_line + 0.01f) return true;
    const bool lake = terrain_zoza.ex != 0.0f;
    const float sea = terrain_sea.on ? terrain_sea.level : lake ? terrain_zoza.level : NO_LAKE;
    if (sea < 30000.0f && hi < sea + 0.59f) return true;
    if (!lake || hi >= terrain_zoza.level + 0.24f) return false;
    // Inside the lake's ellipse (the blade test's 1.7) at all four corners, so over the whole tile.
    const float ex = std::fmax(std::fabs(terrain_zoza.ex), 1e-3f), ez = std::fmax(std::fabs(terrain_zoza.ez), 1e-3f);
    for (int k = 0; k < 4; ++k) {
        const float u = (x0 + (k & 1 ? size : 0.0f) - terrain_zoza.cx) / ex;
        const float v = (z0 + (k & 2 ? size : 0.0f) - terrain_zoza.cz) / ez;
        if (u * u + v * v >= 1.69f) return false;
    }
    return true;
}

// Records (tiled) or draws one selected tile.
static void grass_tile_emit(uint32_t prog, int cells, int first, const GrassPending& t) {
    const int blades = cells * cells * t.per_cell;
    if (grass_cull_frame) {
        if (grass_cull_n >= GRASS_MAX_TILES || blades <= 0) return;
        grass_cull_tiles[grass_cull_n] = GrassTile{t.x, t.z, (float)t.per_cell, (float)cells};
        grass_cull_start[grass_cull_n] = grass_cull_total;
        grass_cull_total += (uint32_t)std::min(blades, (int)GRASS_CULL_BLADES - 1);
        grass_cull_n += 1;
        grass_tile_draws += 1;
    } else if (grass_tiled) {
        if (grass_tile_count >= GRASS_MAX_TILES) return;
        const int k = grass_tile_count;
        grass_cmds[k] = GrassCmd{(uint32_t)BLADE_INDICES, (uint32_t)(blades < GRASS_MAX_BLADES ? blades : GRASS_MAX_BLADES),
                                 0u, 0, (uint32_t)(((k - first) % GRASS_BATCH) * 65536)};
        grass_tiles[k] = GrassTile{t.x, t.z, (float)t.per_cell, 0.0f};
        grass_tile_count += 1;
    } else {
        gpu_uniform2f(loc(prog, "u_tile"), t.x, t.z);
        gpu_uniform1i(loc(prog, "u_per_cell"), t.per_cell);
        gpu_draw_instanced(grass_bunch, (blades + GRASS_BUNCH - 1) / GRASS_BUNCH);
        grass_tile_draws += 1;
    }
}

// Emits the pending tiles nearest first (ties in scan order) and empties the list.
static void grass_pending_flush(uint32_t prog, int cells, int first, int* pending) {
    std::sort(grass_pending, grass_pending + *pending, [](const GrassPending& a, const GrassPending& b) {
        if (a.dc != b.dc) return a.dc < b.dc;
        return a.z != b.z ? a.z < b.z : a.x < b.x;
    });
    for (int i = 0; i < *pending; ++i) grass_tile_emit(prog, cells, first, grass_pending[i]);
    *pending = 0;
}

void grass_tiles_select(int tile, float inner, float outer) {
    const int cells = tile / 16;
    const uint32_t prog = grass_mesh_on() ? grass_mesh_prog : grass_prog;
    const bool tiled = grass_tiled && !grass_cull_frame;
    if (tiled) {
        if (grass_group_count < 4) grass_groups[grass_group_count++] = GrassGroup{grass_tile_count, cells};
    } else if (!grass_cull_frame) {
        gpu_uniform1i(loc(prog, "u_tile_cells"), cells);
    }
    const float T = (float)tile;
    const float half = T / 2.0f;
    const float m = outer + 1.5f * half;
    const float cx = camera_state.position.x, cz = camera_state.position.z;
    const int ix0 = (int)std::floor((cx - m) / T), ix1 = (int)std::floor((cx + m) / T);
    const int iz0 = (int)std::floor((cz - m) / T), iz1 = (int)std::floor((cz + m) / T);
    const float q = half * 1.42f;
    const int first = tiled ? grass_groups[grass_group_count - 1].first : 0;
    int pending = 0;
    for (int iz = iz0; iz <= iz1; ++iz) {
        for (int ix = ix0; ix <= ix1; ++ix) {
            const float x0 = (float)ix * T, z0 = (float)iz * T;
            const float mx = x0 + half, mz = z0 + half;
            const float dx = mx - cx, dz = mz - cz;
            const float dc = std::sqrt(dx * dx + dz * dz);
            const float dn = std::fmax(dc - q, 0.0f);
            if (dc < inner || dn >= outer) continue;
            if (!camera_sphere_visible(mx, terrain_height_bilinear(mx, mz), mz, q + 6.0f)) continue;
            if (grass_cull_frame && grass_tile_barren(x0, z0, T)) continue;
            if (pending == GRASS_MAX_TILES) grass_pending_flush(prog, cells, first, &pending);
            grass_pending[pending++] = GrassPending{x0, z0, dc, grass_blades_per_cell(dn)};
        }
    }
    grass_pending_flush(prog, cells, first, &pending);
}

void grass_tiles_upload() {
    if (grass_tile_count == 0) return;
    const bool mesh = grass_mesh_on();
    uint32_t prog = grass_prog;
    if (!mesh) {
        gpu_buffer_data(grass_cmd_buf, (int64_t)grass_tile_count * (int64_t)sizeof(GrassCmd), grass_cmds, 2);
    } else {
        prog = grass_mesh_prog;
    }
    for (int g = 0; g < grass_group_count; ++g) {
        const int first = grass_groups[g].first;
        const int end = g + 1 < grass_group_count ? grass_groups[g + 1].first : grass_tile_count;
        if (end <= first) continue;
        const int cells = grass_groups[g].cells;
        gpu_uniform1i(loc(prog, "u_tile_cells"), cells);
        for (int b = first; b < end; b += GRASS_BATCH) {
            const int n = end - b < GRASS_BATCH ? end - b : GRASS_BATCH;
            std::memcpy(grass_tile_stage, grass_tiles + b, (size_t)n * sizeof(GrassTile));
            if (!mesh) {
                gpu_uniform4fv(loc(prog, "u_tiles"), n, &grass_tile_stage[0].x);
                // The indirect draw counts itself in the draw statistics.
                gpu_draw_indirect(grass_blade, grass_cmd_buf, (uint64_t)b * sizeof(GrassCmd), n, 0, 0);
                grass_tile_draws += 1;
                continue;
            }
            for (int t = 0; t < n; ++t) {
                const int blades = cells * cells * (int)grass_tile_stage[t].per_cell;
                if (blades <= 0) continue;
                gpu_uniform4fv(loc(prog, "u_tiles"), 1, &grass_tile_stage[t].x);
                if (gpu_has_mesh_shaders()) {
                    const int capped = blades < GRASS_MAX_BLADES ? blades : GRASS_MAX_BLADES;
                    gpu_draw_mesh_tasks((capped + 15) / 16, 1, 1);
                }
                grass_tile_draws += 1;
            }
        }
    }
}

static void ground_uniforms(uint32_t p) {
    // The orthophoto on unit 4, or the height field in its place.
    gpu_tex_bind(p, "u_ortho", 4, 1, (int)(ortho_tex ? ortho_tex : terrain_height_tex));
    gpu_uniform1f(loc(p, "u_ortho_on"), ortho_tex ? 1.0f : 0.0f);
    const float lake = terrain_zoza.ex != 0.0f ? terrain_zoza.level : NO_LAKE;
    gpu_uniform1f(loc(p, "u_zoza_level"), lake);
    gpu_uniform1f(loc(p, "u_sea_level"), terrain_sea.on ? terrain_sea.level : lake);
    gpu_uniform4f(loc(p, "u_zoza"), terrain_zoza.cx, terrain_zoza.cz, terrain_zoza.ex, terrain_zoza.ez);
    gpu_uniform1f(loc(p, "u_snow_line"), snow_line);
}

// The uniforms that place a blade and decide whether it stands, shared by the draw and the cull pass.
static void grass_place_uniforms(uint32_t p, float px_rad) {
    gpu_uniform_mat4(loc(p, "u_view"), camera_matrices.view.m);
    gpu_uniform_mat4(loc(p, "u_proj"), camera_matrices.proj.m);
    gpu_uniform3fv(loc(p, "u_clear"), grass_clear);
    gpu_uniform3fv(loc(p, "u_push"), grass_push);
    gpu_uniform1f(loc(p, "u_time"), scene_time);
    gpu_uniform1f(loc(p, "u_wind"), grass_wind);
    gpu_uniform1f(loc(p, "u_cull"), grass_radius);
    gpu_uniform1f(loc(p, "u_s0"), grass_s0);
    gpu_uniform1f(loc(p, "u_d0"), grass_d0);
    gpu_uniform1f(loc(p, "u_radius"), grass_radius);
    gpu_uniform1f(loc(p, "u_px_rad"), px_rad);
    gpu_uniform1i(loc(p, "u_dbg"), grass_dbg);
    const Vec3& c = camera_state.position;
    gpu_uniform3f(loc(p, "u_cam_pos"), c.x, c.y, c.z);
    ground_uniforms(p);
    // The shadow set binds the height field only once one exists; the blades stand on it regardless.
    terrain_height_uniforms_apply(p);
}

// What the cull pass was run for: a pass run early in the frame serves the draw only if the view
// and the grass settings are still the same.
struct GrassCullStamp {
    float view[16], proj[16], cam[3], clear[3], push[3];
    float px_rad, radius, s0, d0, time, wind;
    int dbg;
    int target[5];  // viewport x, y, width, height and samples of the target drawn into
};
static GrassCullStamp grass_cull_stamp;
static bool grass_cull_ready = false;  // the kept blades of the current stamp are in the buffers

static GrassCullStamp grass_cull_stamp_now(float px_rad, const int target[5]) {
    GrassCullStamp st;
    std::memset(&st, 0, sizeof st);
    std::memcpy(st.view, camera_matrices.view.m, sizeof st.view);
    std::memcpy(st.proj, camera_matrices.proj.m, sizeof st.proj);
    st.cam[0] = camera_state.position.x, st.cam[1] = camera_state.position.y, st.cam[2] = camera_state.position.z;
    std::memcpy(st.clear, grass_clear, sizeof st.clear);
    std::memcpy(st.push, grass_push, sizeof st.push);
    st.px_rad = px_rad, st.radius = grass_radius, st.s0 = grass_s0, st.d0 = grass_d0, st.dbg = grass_dbg;
    st.time = scene_time, st.wind = grass_wind;
    std::memcpy(st.target, target, sizeof st.target);
    return st;
}

// The viewport and samples of the bound target, which decide the pixel centres a blade covers.
static void grass_target_now(int target[5]) {
    if (gpu_is_vulkan()) {
        target[0] = gvk_viewport_rec.x, target[1] = gvk_viewport_rec.y;
        target[2] = gvk_viewport_rec.w, target[3] = gvk_viewport_rec.h;
        target[4] = std::max(gvk_pass.samples, 1);
        return;
    }
    glGetIntegerv(GL_VIEWPORT, target);
    glGetIntegerv(GRASS_SAMPLES, &target[4]);
    target[4] = std::max(target[4], 1);
}

// The left vertex of each level of the full blade, then the far blade's tip, as the meshes hold them.
static void grass_levels_uniform(uint32_t p) {
    float full[8 * 5], far[4 * 5];
    uint32_t idx[18];
    grass_blade_geometry(4, full, 8, idx, 18);
    grass_blade_geometry(2, far, 4, idx, 18);
    float lv[5][4] = {};
    for (int l = 0; l < 5; ++l) {
        const float* v = l < 4 ? full + 2 * l * 5 : far + 2 * 5;
        lv[l][0] = v[0], lv[l][1] = v[1], lv[l][2] = v[2];
    }
    gpu_uniform4fv(loc(p, "u_blade_lv"), 5, &lv[0][0]);
}

// Pixels per radian on the scene target, over which a blade's height on the screen is measured.
static float grass_px_rad() { return 0.5f * (float)post_h * camera_matrices.proj.m[5]; }

// The tiles in the three rings around the camera. The vertex stage drops every blade under a pixel
// tall on the screen, and the tallest blade (0.55 m, 1.1 times that on green ground) is under a pixel
// beyond 0.605 px_rad metres: tiles wholly past that reach would only run the vertex stage for blades
// that all drop.
static void grass_rings_select(float px_rad) {
    grass_tile_draws = 0;
    grass_tile_count = 0;
    grass_group_count = 0;
    grass_cull_n = 0;
    grass_cull_total = 0;
    const float reach = px_rad > 0.0f ? 0.61f * px_rad : grass_radius;
    grass_tiles_select(16, 0.0f, std::fmin(300.0f, reach));
    grass_tiles_select(64, 300.0f, std::fmin(1200.0f, reach));
    grass_tiles_select(256, 1200.0f, std::fmin(grass_radius, reach));
}

static void grass_ssbos_bind(bool on) {
    for (int i = 0; i < 4; ++i) gl_storage_bind((uint32_t)i, on ? grass_cull_bufs[i] : 0u);
}

// Selects the tiles and runs the cull pass over them for a target with viewport and samples `target`;
// the kept blades and the draw command stay in the buffers for the draw.
static void grass_cull_dispatch(float px_rad, const int target[5]) {
    grass_cull_frame = true;
    grass_cull_px_rad = px_rad;
    grass_rings_select(px_rad);
    grass_cull_frame = false;
    grass_cull_stamp = grass_cull_stamp_now(px_rad, target);
    grass_cull_ready = true;
    // OpenGL draws bunches of kept blades, a draw for each run of segments they show; Vulkan one blade
    // an instance: full blades, then far ones (whose records end at the last slot; the pass lowers the
    // first instance to theirs).
    const bool vk = gpu_is_vulkan();
    uint32_t cmd[GRASS_GL_CMD_WORDS] = {};
    if (vk) {
        cmd[0] = grass_kept_mesh->count;
        cmd[GRASS_CMD_FAR] = grass_kept_far_mesh->count;
        cmd[GRASS_CMD_FAR + 4] = grass_cull_total;
    } else {
        for (int c = 0; c < GRASS_DRAWS; ++c) cmd[c * GRASS_CMD_STRIDE] = grass_draw_meshes[c]->count;
    }
    gpu_buffer_data(grass_cull_bufs[3], (int64_t)(vk ? GRASS_CMD_WORDS : GRASS_GL_CMD_WORDS) * 4, cmd, 2);
    if (grass_cull_n == 0 || grass_cull_total == 0) return;
    const uint32_t cp = grass_cull_prog;
    gpu_buffer_data(grass_cull_bufs[0], (int64_t)grass_cull_n * (int64_t)sizeof(GrassTile), grass_cull_tiles, 2);
    gpu_buffer_data(grass_cull_bufs[2], (int64_t)grass_cull_n * 4, grass_cull_start, 2);
    const int64_t ids_len = (int64_t)grass_cull_total * GRASS_REC_BYTES;
    if (ids_len > grass_cull_ids_len) {
        grass_cull_ids_len = ids_len + ids_len / 4;
        gpu_buffer_data(grass_cull_bufs[1], grass_cull_ids_len, nullptr, 2);
        if (!vk) {
            glBindTexture(GRASS_TEXBUF, grass_rec_tex);
            reinterpret_cast<GlTexBuffer>(gl_fn[GLF_glTexBuffer])(GRASS_TEXBUF, GRASS_RGBA32F, grass_cull_bufs[1]);
            glBindTexture(GRASS_TEXBUF, 0);
        }
    }
    const int64_t spare = grass_cull_ids_len / GRASS_REC_BYTES - (int64_t)grass_cull_total;
    grass_part_slots = vk ? 0u : (uint32_t)(spare / (GRASS_DRAWS - 2));
    if (!vk) {
        grass_ssbos_bind(true);
        gpu_use_program(cp);
    }
    grass_place_uniforms(cp, px_rad);
    gpu_uniform1i(loc(cp, "u_n_tiles"), grass_cull_n);
    gpu_uniform1i(loc(cp, "u_total"), (int)grass_cull_total);
    gpu_uniform1i(loc(cp, "u_part_slots"), (int)grass_part_slots);
    // Segments are found empty by pixel centres; with several samples a pixel every segment stays.
    const bool centres = target[4] <= 1 && target[2] > 0 && target[3] > 0;
    gpu_uniform4f(loc(cp, "u_px_view"), (float)target[0], (float)target[1], centres ? (float)target[2] : 0.0f,
                  (float)target[3]);
    grass_levels_uniform(cp);
    const uint32_t groups = std::min((grass_cull_total + 63u) / 64u, grass_cull_groups_max);
    if (vk) {
        gvk_program_dispatch(cp, grass_cull_bufs, (int)groups, 1, 1);
        return;
    }
    gl_compute_dispatch(groups, 1, 1);
    // On the software renderer the barrier waits for every draw queued before it: the frame runs the
    // cull where the next pass would wait for those draws anyway.
    gl_compute_barrier(GRASS_BARRIERS);
    grass_ssbos_bind(false);
}

void grass_cull_prepare() {
    grass_cull_ready = false;
    if (!grass_on || terrain_in_reflection || grass_prog == 0 || !grass_cull_on()) return;
    // OpenGL runs it with the scene's target bound; Vulkan before any target, for the scene's.
    int target[5] = {0, 0, post_w, post_h, std::max(post_samples, 1)};
    if (gpu_is_gl()) grass_target_now(target);
    grass_cull_dispatch(grass_px_rad(), target);
}

// Draws the kept blades with two indirect draws of the bound program: full blades, then far ones.
static void grass_cull_draw(uint32_t p) {
    if (grass_cull_n == 0 || grass_cull_total == 0) return;
    if (gpu_is_vulkan()) {
        gpu_draw_indirect(grass_kept_mesh, grass_cull_bufs[3], 0, 1, 0, 0);
        gpu_draw_indirect(grass_kept_far_mesh, grass_cull_bufs[3], GRASS_CMD_FAR * 4, 1, 0, 0);
        return;
    }
    grass_ssbos_bind(true);
    gpu_uniform1i(loc(p, "u_total"), (int)grass_cull_total);
    gpu_active_unit(GRASS_REC_UNIT);
    glBindTexture(GRASS_TEXBUF, grass_rec_tex);
    gpu_uniform1i(loc(p, "u_recs"), GRASS_REC_UNIT);
    glBindBuffer(GRASS_INDIRECT, grass_cull_bufs[3]);
    const int total = (int)grass_cull_total;
    for (int c : GRASS_DRAW_ORDER) {
        const Mesh* m = grass_draw_meshes[c];
        const int part = (int)grass_part_slots;
        gpu_uniform1i(loc(p, "u_far"), c == GRASS_DRAW_FAR ? 1 : 0);
        gpu_uniform1i(loc(p, "u_rec_first"), c == 0 ? 0 : c == GRASS_DRAW_FAR ? total - 1 : total + (c - 2) * part);
        gpu_uniform1i(loc(p, "u_rec_step"), c == GRASS_DRAW_FAR ? -1 : 1);
        gpu_uniform1i(loc(p, "u_rec_count"), c * GRASS_CMD_STRIDE + 5);
        gpu_uniform1i(loc(p, "u_rec_slots"), c < 2 ? total : part);
        gpu_mesh_bind(m);
        drawstats_count(4, 1, m->count);
        reinterpret_cast<GlDrawElementsIndirect>(gl_fn[GLF_glDrawElementsIndirect])(
            m->mode, m->itype, reinterpret_cast<const void*>((uintptr_t)(c * GRASS_CMD_STRIDE * 4)));
    }
    glBindBuffer(GRASS_INDIRECT, 0);
    grass_ssbos_bind(false);
}

bool grass_cull_counts(uint32_t* full, uint32_t* far) {
    if (!gpu_is_gl() || !grass_cull_bufs[3] || !gl_fn[GLF_glGetBufferSubData]) return false;
    uint32_t cmd[GRASS_GL_CMD_WORDS] = {};
    glBindBuffer(GRASS_SSBO, grass_cull_bufs[3]);
    reinterpret_cast<void (*)(GLenum, GLintptr, GLsizeiptr, void*)>(gl_fn[GLF_glGetBufferSubData])(GRASS_SSBO, 0,
                                                                                              sizeof cmd, cmd);
    glBindBuffer(GRASS_SSBO, 0);
    *full = cmd[5];
    for (int c = 2; c < GRASS_DRAWS; ++c) *full += std::min(cmd[c * GRASS_CMD_STRIDE + 5], grass_part_slots);
    *far = cmd[GRASS_DRAW_FAR * GRASS_CMD_STRIDE + 5];
    return true;
}

void grass_draw() {
    if (!grass_on || terrain_in_reflection || grass_prog == 0) return;
    const bool culled = grass_cull_on();
    const float px_rad = grass_px_rad();
    if (culled) {
        int target[5];
        grass_target_now(target);
        const GrassCullStamp now = grass_cull_stamp_now(px_rad, target);
        if (!grass_cull_ready || std::memcmp(&now, &grass_cull_stamp, sizeof now) != 0) grass_cull_dispatch(px_rad, target);
        grass_cull_ready = false;
    }
    const uint32_t p = grass_mesh_on() ? grass_mesh_prog : culled ? grass_culled_prog : grass_prog;
    gpu_use_program(p);
    grass_place_uniforms(p, px_rad);
    gpu_uniform_mat4(loc(p, "u_vp"), camera_matrices.vp.m);
    Mat4 proj_view;  // as jittered as u_proj
    mat4_mul(&proj_view, &camera_matrices.proj, &camera_matrices.view);
    gpu_uniform_mat4(loc(p, "u_proj_view"), proj_view.m);
    gpu_uniform1f(loc(p, "u_rough_scale"), 1.0f);
    gpu_uniform3fv(loc(p, "u_tint"), tint_white);
    gpu_uniform3fv(loc(p, "u_blade_base"), blade_base_color);
    gpu_uniform3fv(loc(p, "u_blade_tip"), blade_tip_color);
    gpu_uniform1f(loc(p, "u_model_h"), 0.0f);
    light_uniforms_apply(p);
    shadow_uniforms_apply(p);
    scene_uniforms_apply(p);
    gpu_uniform1f(loc(p, "u_spec_scale"), 0.15f);
    if (blade_white) gpu_tex_bind(p, "u_diff", 0, 1, (int)blade_white);
    if (blade_arm) gpu_tex_bind(p, "u_arm", 2, 1, (int)blade_arm);

    gpu_cull(0);
    if (culled) {
        if (gpu_is_vulkan()) grass_levels_uniform(p);  // the blade the draw folds empty segments onto
        grass_cull_draw(p);
    } else {
        if (gpu_is_gl()) gpu_mesh_bind(grass_tiled ? grass_blade : grass_bunch);
        grass_rings_select(px_rad);
        if (grass_tiled) grass_tiles_upload();
    }
    gpu_cull(1);
}
