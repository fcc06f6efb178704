#include "render3d/scene/terrain_draw.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/threads.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/impostor.h"
#include "render3d/scene/ground.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/post.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/scene/water.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

static DevFlag dump_sun = {"R3D_DUMP_SUN", -1, 0}, debug_cdlod = {"R3D_DEBUG", -1, 0};

Mesh* cdlod_mesh = nullptr;
float cdlod_ranges[CDLOD_LEVELS] = {};
std::vector<float> cdlod_minmax[2][CDLOD_LEVELS];
CdlodStats cdlod_stats = {};
std::vector<CdlodPatch>* cdlod_trace = nullptr;
TerrainDev terrain_dev = {};
uint32_t terrain_progs[TPROG_COUNT] = {};
std::vector<uint8_t> cdlod_photo_max[CDLOD_LEVELS];
std::vector<float> cdlod_grad_max[CDLOD_LEVELS];
// The photograph cdlod_photo_max was built from.
static const uint8_t* photo_built_from = nullptr;
float terrain_far_split = 200.0f;
float terrain_far_band = 60.0f;
float snow_line = 880.0f;
float ground_wet = 0.0f;
uint32_t terrain_shadow_tex = 0;
int terrain_shadow_gen = -1;
const Target* terrain_pass_target = nullptr;
uint32_t sun_vis_tex = 0;
int sun_vis_done = 0;
int sun_vis_inline = 0;
int sun_vis_drawing = 0;

static float never_rot() {
    int bits = INT_MAX;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
float terrain_shadow_rot = never_rot();

static uint32_t shadow_prog = 0;
// The field (its serial) whose first shadow bake went through the bake cache; the cache keeps the
// newest few.
static int shadow_cached_field = 0;
constexpr int kShadowsKept = 8;
// The sun and the field a shadow texture was baked for (serial -1: none). The bake before the one in
// terrain_shadow_tex stays beside it, so that a sun that jumps back (the title's clock and the trip's
// in turn) takes it up again rather than marching every texel once more.
struct ShadowBaked {
    int serial = -1, half = 0;
    float sd[3] = {};
};
static ShadowBaked shadow_held, shadow_kept;
static uint32_t shadow_kept_tex = 0;
static Mesh* shadow_quad = nullptr;
static Target* sun_targets[2] = {};
static int sun_fb_tested = 0;
static int sun_dumped = 0;
static int debug_logged = 0;

// 1 while the water reflection draws: the sun pass then uses the reflection's own visibility target.
static int in_reflection() { return terrain_in_reflection; }

namespace {
constexpr int SHADOW_N = 2048;
constexpr int kR32F = 0x822E;
// 0.7 as 16.16.
constexpr float MORPH_START = 45875.0f / 65536.0f;
// The lake level sent for a map without a lake: 31072 m as 16.16.
constexpr float NO_LAKE_LEVEL = 2036334592.0f / 65536.0f;

int loc(uint32_t p, const char* name) { return gpu_uniform_location(p, name); }
void set1f(uint32_t p, const char* name, float v) { gpu_uniform1f(loc(p, name), v); }
void set2f(uint32_t p, const char* name, float a, float b) { gpu_uniform2f(loc(p, name), a, b); }
void set3f(uint32_t p, const char* name, float a, float b, float c) { gpu_uniform3f(loc(p, name), a, b, c); }

int dev_int(const char* name, int def) {
    const char* v = r3d_dev_getenv(name);
    if (!v) return def;
    return decimal_int(v);
}

// The key-light direction, or false before the sky gives one.
bool sun_direction(float out[3]) {
    out[0] = sun_dir.x, out[1] = sun_dir.y, out[2] = sun_dir.z;
    return out[0] * out[0] + out[1] * out[1] + out[2] * out[2] > 0.0f;
}

void node_box(int level, int bx, int bz, float* x0, float* z0, float* size, float* ymin, float* ymax) {
    *size = cdlod_node_size(level);
    *x0 = terrain_frame.origin_x - (float)terrain_frame.half + (float)bx * *size;
    *z0 = terrain_frame.origin_z - (float)terrain_frame.half + (float)bz * *size;
    const int side = 256 >> level;
    const size_t i = (size_t)bx + (size_t)bz * (size_t)side;
    if (cdlod_minmax[0][level].size() > i) {
        *ymin = cdlod_minmax[0][level][i];
        *ymax = cdlod_minmax[1][level][i];
    } else {
        *ymin = 0.0f, *ymax = 0.0f;
    }
}
}  // namespace

// ---- Patch, ranges and pyramid ----

void cdlod_patch_indices(uint32_t* out) {
    const uint32_t n = CDLOD_GRID + 1;
    const uint32_t h = CDLOD_GRID / 2;
    size_t w = 0;
    for (uint32_t q = 0; q < 4; ++q)
        for (uint32_t j = (q >> 1) * h; j < (q >> 1) * h + h; ++j)
            for (uint32_t c = (q & 1) * h; c < (q & 1) * h + h; ++c) {
                uint32_t v = j * n + c;
                const uint32_t tri[6] = {v, v + n, v + 1, v + 1, v + n, v + n + 1};
                for (uint32_t t : tri) out[w++] = t;
            }
}

// r0 of the ranges, and whether the developer switch fixed it.
static float ranges_r0 = 48.0f;
static bool ranges_fixed = false;

static void ranges_set(float r0) {
    for (int l = 0; l < CDLOD_LEVELS; ++l) cdlod_ranges[l] = r0 * (float)(1 << l);
}

void cdlod_ranges_init() {
    ranges_fixed = r3d_dev_has("R3D_CD_R0");
    ranges_r0 = ranges_fixed ? (float)dev_int("R3D_CD_R0", 48) : 48.0f;
    ranges_set(ranges_r0);
}

void cdlod_ranges_fit(int rows, float fov) {
    if (ranges_fixed) return;
    float r0 = ranges_r0;
    const float px_per_rad = rows > 0 && fov > 0.0f ? (float)rows / (2.0f * std::tan(0.5f * fov)) : 0.0f;
    if (px_per_rad > 0.0f && px_per_rad < CDLOD_FULL_PX_PER_RAD) r0 *= px_per_rad / CDLOD_FULL_PX_PER_RAD;
    ranges_set(r0);
}

float cdlod_node_size(int level) {
    return (float)(32 << level) * (2.0f * (float)terrain_frame.half / 8192.0f);
}

void cdlod_minmax_free() {
    for (auto& side : cdlod_minmax)
        for (auto& lv : side) std::vector<float>().swap(lv);
    for (auto& lv : cdlod_photo_max) std::vector<uint8_t>().swap(lv);
    for (auto& lv : cdlod_grad_max) std::vector<float>().swap(lv);
    photo_built_from = nullptr;
}

// The gradient pyramid: the normal texture takes central differences of the heights, and a fragment
// filters the normals of the texels round it, so a block reaches one texel past its shared edges.
static void cdlod_grad_build() {
    const int n0 = 256, last = TERRAIN_N - 1;
    std::vector<float>& l0 = cdlod_grad_max[0];
    l0.assign((size_t)n0 * n0, 0.0f);
    // Bands of block rows on threads, each over the texel rows its blocks reach (a band's edge rows
    // are taken by both bands beside it).
    threads_bands(n0, 8, [&l0, n0, last](int64_t b0, int64_t b1) {
        std::vector<float> row_g((size_t)TERRAIN_N), block((size_t)n0);
        const int z0 = std::max(16 * (int)b0 - 1, 0), z1 = std::min(16 * ((int)b1 - 1) + 17, last);
        for (int z = z0; z <= z1; ++z) {
            const float* r = height_field + (size_t)z * TERRAIN_N;
            const float* up = height_field + (size_t)std::min(z + 1, last) * TERRAIN_N;
            const float* down = height_field + (size_t)std::max(z - 1, 0) * TERRAIN_N;
            for (int x = 0; x < TERRAIN_N; ++x) {
                const float dx = r[std::min(x + 1, last)] - r[std::max(x - 1, 0)], dz = up[x] - down[x];
                row_g[(size_t)x] = dx * dx + dz * dz;
            }
            for (int bx = 0; bx < n0; ++bx) {
                float m = 0.0f;
                for (int x = std::max(16 * bx - 1, 0); x <= std::min(16 * bx + 17, last); ++x)
                    m = std::max(m, row_g[(size_t)x]);
                block[(size_t)bx] = m;
            }
            // Texel z serves the blocks whose reach 16 b - 1 .. 16 b + 17 holds it.
            for (int bz = std::max((z - 17 + 15) / 16, (int)b0); bz <= std::min((z + 1) / 16, (int)b1 - 1); ++bz) {
                if (z < 16 * bz - 1 || z > 16 * bz + 17) continue;
                float* dst = &l0[(size_t)bz * n0];
                for (int bx = 0; bx < n0; ++bx) dst[bx] = std::max(dst[bx], block[(size_t)bx]);
            }
        }
    });
    for (int l = 1; l < CDLOD_LEVELS; ++l) {
        const int n = n0 >> l, np = n0 >> (l - 1);
        const std::vector<float>& prev = cdlod_grad_max[l - 1];
        std::vector<float>& cur = cdlod_grad_max[l];
        cur.assign((size_t)n * n, 0.0f);
        for (int bz = 0; bz < n; ++bz)
            for (int bx = 0; bx < n; ++bx) {
                float v = 0.0f;
                for (int k = 0; k < 4; ++k) v = std::max(v, prev[(size_t)(2 * bx + (k & 1)) + (size_t)(2 * bz + (k >> 1)) * np]);
                cur[(size_t)bx + (size_t)bz * n] = v;
            }
    }
}

bool cdlod_rockless(int level, int bx, int bz) {
    const int side = 256 >> level;
    if (level < 0 || level >= CDLOD_LEVELS || bx < 0 || bz < 0 || bx >= side || bz >= side ||
        cdlod_grad_max[level].size() < (size_t)side * side)
        return false;
    // Rock shows from a slope (1 - the normal's height) of 0.18; a normal (-dx, 2 texel, -dz) keeps
    // below 0.15 while dx^2 + dz^2 < 4 texel^2 (1 / 0.85^2 - 1), which leaves room for the texture's
    // rounding.
    const float texel = 2.0f * (float)terrain_frame.half / (float)TERRAIN_N;
    const float limit = 4.0f * texel * texel * (1.0f / (0.85f * 0.85f) - 1.0f);
    return cdlod_grad_max[level][(size_t)bx + (size_t)bz * side] < limit;
}

void cdlod_photo_build() {
    for (auto& lv : cdlod_photo_max) std::vector<uint8_t>().swap(lv);
    const OrthoImage& o = ortho_image;
    photo_built_from = o.pixels;
    if (!o.pixels || o.width <= 0 || o.height <= 0 || o.channels < 3) return;
    // The texture spans the square on both axes whatever the image's shape: block b covers columns
    // b * width / 256 .. and rows b * height / 256 .., and one pixel more on each side for the filter.
    const int n0 = 256;
    std::vector<uint8_t>& l0 = cdlod_photo_max[0];
    l0.assign((size_t)n0 * n0 * 3, 0);
    std::vector<int> col0(n0 + 1), row0(n0 + 1);
    for (int b = 0; b <= n0; ++b) {
        col0[b] = (int)((int64_t)b * o.width / n0);
        row0[b] = (int)((int64_t)b * o.height / n0);
    }
    // Each band of block rows writes only its own rows.
    threads_bands(n0, 8, [&](int64_t b0, int64_t b1) {
        for (int bz = (int)b0; bz < (int)b1; ++bz) {
            const int z_lo = std::max(row0[bz] - 1, 0), z_hi = std::min(row0[bz + 1] + 1, o.height);
            for (int z = z_lo; z < z_hi; ++z) {
                const uint8_t* row = o.pixels + (size_t)z * o.width * o.channels;
                for (int bx = 0; bx < n0; ++bx) {
                    const int x_lo = std::max(col0[bx] - 1, 0), x_hi = std::min(col0[bx + 1] + 1, o.width);
                    uint8_t* m = &l0[((size_t)bx + (size_t)bz * n0) * 3];
                    for (int x = x_lo; x < x_hi; ++x) {
                        const uint8_t* px = row + (size_t)x * o.channels;
                        m[0] = std::max(m[0], px[0]);
                        m[1] = std::max(m[1], px[1]);
                        m[2] = std::max(m[2], px[2]);
                    }
                }
            }
        }
    });
    for (int l = 1; l < CDLOD_LEVELS; ++l) {
        const int n = n0 >> l, np = n0 >> (l - 1);
        const std::vector<uint8_t>& prev = cdlod_photo_max[l - 1];
        std::vector<uint8_t>& cur = cdlod_photo_max[l];
        cur.assign((size_t)n * n * 3, 0);
        for (int bz = 0; bz < n; ++bz)
            for (int bx = 0; bx < n; ++bx)
                for (int c = 0; c < 3; ++c) {
                    uint8_t v = 0;
                    for (int k = 0; k < 4; ++k)
                        v = std::max(v, prev[((size_t)(2 * bx + (k & 1)) + (size_t)(2 * bz + (k >> 1)) * np) * 3 + c]);
                    cur[((size_t)bx + (size_t)bz * n) * 3 + c] = v;
                }
    }
}

bool cdlod_snowless(int level, int bx, int bz) {
    // The ragged line dips at most 43 m below the snow line and 65 m more in hollows, and the snow
    // fades in over 12 m below it; 20 m more covers the filtered height between texels.
    const float lowest = snow_line - 43.0f - 65.0f - 12.0f - 20.0f;
    const bool photo = ortho_tex != 0;
    if (photo && (!ortho_image.pixels || photo_built_from != ortho_image.pixels)) return false;
    // Photographs read as snow from 0.55 in linear light (196 in sRGB) in every channel.
    constexpr int kPhotoSnow = 190;
    const int side = 256 >> level;
    if (level < 0 || level >= CDLOD_LEVELS || cdlod_minmax[1][level].size() < (size_t)side * side) return false;
    // The node and its neighbours: the filter of a distant pixel reaches past the node's own edge.
    for (int z = std::max(bz - 1, 0); z <= std::min(bz + 1, side - 1); ++z)
        for (int x = std::max(bx - 1, 0); x <= std::min(bx + 1, side - 1); ++x) {
            const size_t i = (size_t)x + (size_t)z * side;
            if (cdlod_minmax[1][level][i] >= lowest) return false;
            if (!photo) continue;
            if (cdlod_photo_max[level].size() < (size_t)side * side * 3) return false;
            const uint8_t* m = &cdlod_photo_max[level][i * 3];
            if (std::min(m[0], std::min(m[1], m[2])) >= kPhotoSnow) return false;
        }
    return true;
}

void cdlod_minmax_build() {
    cdlod_minmax_free();
    if (!height_field) return;
    const int n0 = 256;
    cdlod_minmax[0][0].assign((size_t)n0 * n0, 0.0f);
    cdlod_minmax[1][0].assign((size_t)n0 * n0, 0.0f);
    // Block rows are independent: bands of them on threads.
    threads_bands(n0, 8, [n0](int64_t b0, int64_t b1) {
        for (int bz = (int)b0; bz < (int)b1; ++bz)
            for (int bx = 0; bx < n0; ++bx) {
                float lo = 100000.0f, hi = -100000.0f;
                for (int z = 16 * bz; z <= 16 * bz + 16; ++z) {
                    const float* row = height_field + (size_t)std::min(z, TERRAIN_N - 1) * TERRAIN_N;
                    for (int x = 16 * bx; x <= 16 * bx + 16; ++x) {
                        float h = row[std::min(x, TERRAIN_N - 1)];
                        lo = std::min(lo, h);
                        hi = std::max(hi, h);
                    }
                }
                cdlod_minmax[0][0][(size_t)bx + (size_t)bz * n0] = lo;
                cdlod_minmax[1][0][(size_t)bx + (size_t)bz * n0] = hi;
            }
    });
    for (int l = 1; l < CDLOD_LEVELS; ++l) {
        const int n = 256 >> l, np = 256 >> (l - 1);
        for (int s = 0; s < 2; ++s) {
            const std::vector<float>& prev = cdlod_minmax[s][l - 1];
            std::vector<float>& cur = cdlod_minmax[s][l];
            cur.assign((size_t)n * n, 0.0f);
            for (int bz = 0; bz < n; ++bz)
                for (int bx = 0; bx < n; ++bx) {
                    const float a = prev[(size_t)(2 * bx) + (size_t)(2 * bz) * np];
                    const float b = prev[(size_t)(2 * bx + 1) + (size_t)(2 * bz) * np];
                    const float c = prev[(size_t)(2 * bx) + (size_t)(2 * bz + 1) * np];
                    const float d = prev[(size_t)(2 * bx + 1) + (size_t)(2 * bz + 1) * np];
                    cur[(size_t)bx + (size_t)bz * n] =
                        s == 0 ? std::min(std::min(a, b), std::min(c, d)) : std::max(std::max(a, b), std::max(c, d));
                }
        }
    }
    cdlod_grad_build();
}

void cdlod_init() {
    cdlod_ranges_init();
    if (!cdlod_mesh && gpu_live()) {
        const int n = CDLOD_GRID + 1;
        std::vector<float> v((size_t)n * n * 2);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                v[((size_t)j * n + k) * 2] = (float)k / (float)CDLOD_GRID;
                v[((size_t)j * n + k) * 2 + 1] = (float)j / (float)CDLOD_GRID;
            }
        std::vector<uint32_t> idx(CDLOD_INDICES);
        cdlod_patch_indices(idx.data());
        cdlod_mesh = gpu_mesh_new();
        gpu_mesh_add_vbuf(cdlod_mesh, v.data(), (int64_t)(v.size() * sizeof(float)), 0);
        gpu_mesh_attrib(cdlod_mesh, 0, 2, 1, 8, 0, 0);
        gpu_mesh_set_ibuf(cdlod_mesh, idx.data(), (int64_t)(idx.size() * sizeof(uint32_t)), 1);
        cdlod_mesh->count = CDLOD_INDICES;
        gpu_mesh_unbind();
    }
    cdlod_minmax_build();
}

// ---- Selection ----

bool cdlod_near_in_range(float x0, float z0, float size, float ymin, float ymax, float range) {
    const Vec3& c = camera_state.position;
    float dx = std::max(std::max(x0 - c.x, c.x - (x0 + size)), 0.0f);
    float dz = std::max(std::max(z0 - c.z, c.z - (z0 + size)), 0.0f);
    float dy = std::max(std::max(ymin - c.y, c.y - ymax), 0.0f);
    return dx * dx + dy * dy + dz * dz < range * range;
}

bool cdlod_far_in_range(float x0, float z0, float size, float ymin, float ymax, float range) {
    const Vec3& c = camera_state.position;
    float dx = std::max(std::fabs(c.x - x0), std::fabs(c.x - (x0 + size)));
    float dz = std::max(std::fabs(c.z - z0), std::fabs(c.z - (z0 + size)));
    float dy = std::max(std::fabs(c.y - ymin), std::fabs(c.y - ymax));
    return dx * dx + dy * dy + dz * dz < range * range;
}

int cdlod_program_pick(float x0, float z0, float size, float ymin, float ymax) {
    int p;
    if (cdlod_near_in_range(x0, z0, size, ymin, ymax, terrain_far_split + terrain_far_band))
        p = cdlod_far_in_range(x0, z0, size, ymin, ymax, terrain_far_split - terrain_far_band) ? TPROG_NEAR
                                                                                             : TPROG_SPLIT;
    else
        p = TPROG_FAR;
    if (terrain_dev.no_split)
        p = TPROG_SPLIT;
    else if (terrain_dev.far_only)
        p = TPROG_FAR;
    if (terrain_dev.near_only) p = TPROG_NEAR;
    return p;
}

// The slot a node's ground draws with under lit slot pick: its snowless or plain twin where that is
// built and the node allows it.
static int twin_slot(int pick, int level, int bx, int bz) {
    if (!(terrain_progs[TPROG_SNOWLESS + pick] || terrain_progs[TPROG_PLAIN + pick]) || !cdlod_snowless(level, bx, bz))
        return pick;
    if (terrain_progs[TPROG_PLAIN + pick] && cdlod_rockless(level, bx, bz)) return TPROG_PLAIN + pick;
    return terrain_progs[TPROG_SNOWLESS + pick] ? TPROG_SNOWLESS + pick : pick;
}

namespace {
// The square of quarter q (x + 2 z) of a node and the node whose bounds and flags it takes.
struct QuarterBox {
    int level, bx, bz;
    float x0, z0, size, ymin, ymax;
};

QuarterBox quarter_box(int level, int bx, int bz, int q) {
    QuarterBox b;
    // A quarter of a node is its child's square (the patch's vertices, morphed or not, stay on it);
    // the finest level has no children and takes its own node's bounds and flags.
    if (level > 0) {
        b.level = level - 1, b.bx = 2 * bx + (q & 1), b.bz = 2 * bz + (q >> 1);
        node_box(b.level, b.bx, b.bz, &b.x0, &b.z0, &b.size, &b.ymin, &b.ymax);
    } else {
        b.level = level, b.bx = bx, b.bz = bz;
        node_box(level, bx, bz, &b.x0, &b.z0, &b.size, &b.ymin, &b.ymax);
        b.size *= 0.5f;
        b.x0 += (float)(q & 1) * b.size, b.z0 += (float)(q >> 1) * b.size;
    }
    return b;
}
}  // namespace

int cdlod_quarter_slot(int level, int bx, int bz, int q) {
    const QuarterBox b = quarter_box(level, bx, bz, q);
    return twin_slot(cdlod_program_pick(b.x0, b.z0, b.size, b.ymin, b.ymax), b.level, b.bx, b.bz);
}

static bool cdlod_box_hidden(int level, int bx, int bz, float x0, float z0, float size, float ymin, float ymax);

int cdlod_quarters_hidden(int level, int bx, int bz) {
    int hidden = 0;
    for (int q = 0; q < 4; ++q) {
        const QuarterBox b = quarter_box(level, bx, bz, q);
        if (cdlod_box_hidden(b.level, b.bx, b.bz, b.x0, b.z0, b.size, b.ymin, b.ymax)) hidden |= 1 << q;
    }
    return hidden;
}

namespace {
// A patch of the current pass, in the order the selection listed it, with its quarters' slots.
struct ListedPatch {
    float x0, z0, size, start, end;
    float near2;  // squared distance from the camera to the nearest point of the node's box
    int slot[4];
    int hidden;  // bit q: quarter q reaches no pixel of the view
};
// Quarters first .. first + count - 1 of listed patch `patch`, drawn with one program slot.
struct PatchRun {
    int slot, patch, first, count;
};
std::vector<ListedPatch> pass_list;
std::vector<PatchRun> pass_runs;

// The shared vertex placement (OpenGL 4.3): a compute pass places the vertices of every listed patch
// into a storage buffer, and the passes over that list read them there instead of each placing them
// on the software renderer's calling thread.
constexpr GLbitfield VERTS_BARRIER = 0x2000;    // GL_SHADER_STORAGE_BARRIER_BIT
constexpr int PATCH_VERTS = (CDLOD_GRID + 1) * (CDLOD_GRID + 1);
constexpr int PATCH_FLOATS = 8;  // x0, z0, size, 0, start, end, 0, 0
uint32_t verts_prog = 0;
uint32_t verts_bufs[2] = {};  // patches, vertices
int64_t verts_cap = 0;        // bytes the vertex buffer holds
// What the buffers hold and what the pass needs: per patch its numbers, then the camera, the field
// and its texture.
std::vector<float> verts_placed, verts_want;
}  // namespace

int terrain_verts_shared = 0;

// Places the vertices of the pass's list unless the buffer holds them already (the lit pass after
// the sun pass over the same list).
static void verts_place() {
    verts_want.clear();
    for (const ListedPatch& lp : pass_list) {
        const float row[PATCH_FLOATS] = {lp.x0, lp.z0, lp.size, 0.0f, lp.start, lp.end, 0.0f, 0.0f};
        verts_want.insert(verts_want.end(), row, row + PATCH_FLOATS);
    }
    const Vec3& c = camera_state.position;
    const float tail[8] = {c.x, c.y, c.z, (float)terrain_field_serial, (float)terrain_height_tex,
                           (float)terrain_frame.half, terrain_frame.origin_x, terrain_frame.origin_z};
    verts_want.insert(verts_want.end(), tail, tail + 8);
    if (verts_want != verts_placed) {
        const int n = (int)pass_list.size();
        const int64_t need = (int64_t)n * PATCH_VERTS * 16;
        if (need > verts_cap) {
            verts_cap = need + need / 4;
            gpu_buffer_data(verts_bufs[1], verts_cap, nullptr, 2);
        }
        gpu_buffer_data(verts_bufs[0], (int64_t)n * PATCH_FLOATS * 4, verts_want.data(), 2);
        gl_storage_bind(4, verts_bufs[0]);
        gl_storage_bind(5, verts_bufs[1]);
        const uint32_t p = verts_prog;
        gpu_use_program(p);
        gpu_tex_bind(p, "u_height", 0, 1, (int)terrain_height_tex);
        set1f(p, "u_half", (float)terrain_frame.half);
        set2f(p, "u_origin", terrain_frame.origin_x, terrain_frame.origin_z);
        set1f(p, "u_grid", (float)CDLOD_GRID);
        set3f(p, "u_cam_pos", c.x, c.y, c.z);
        gpu_uniform1i(loc(p, "u_count"), n * PATCH_VERTS);
        gl_compute_dispatch((uint32_t)((n * PATCH_VERTS + 63) / 64), 1, 1);
        gl_compute_barrier(VERTS_BARRIER);
        verts_placed.swap(verts_want);
    }
    gl_storage_bind(5, verts_bufs[1]);
}

// The compute pass, when the context offers it and the developer switch does not keep the placement
// in each pass's vertex stage.
static bool verts_init() {
    verts_placed.clear();
    if (!gpu_is_gl() || r3d_dev_has("R3D_TER_VS")) return false;
    if (!gl_compute_ready()) return false;
    if (!verts_prog) {
        const std::string cs =
            "#version 430 core\n" + shader_global_defines + "#define TER_COMPUTE\n" + shader_load("terrain.vert");
        verts_prog = gl_compute_build(cs.c_str());
        if (!verts_prog) return false;
    }
    for (uint32_t& b : verts_bufs)
        if (!b) b = gpu_buffer_new();
    return true;
}

void cdlod_patch_draw(int level, int bx, int bz) {
    float x0, z0, size, ymin, ymax;
    node_box(level, bx, bz, &x0, &z0, &size, &ymin, &ymax);
    const float end = cdlod_ranges[level];
    const float prev = level >= 1 ? cdlod_ranges[level - 1] : 0.0f;
    const float start = prev + (end - prev) * MORPH_START;
    const Vec3& c = camera_state.position;
    const float dx = std::max(std::max(x0 - c.x, c.x - (x0 + size)), 0.0f);
    const float dz = std::max(std::max(z0 - c.z, c.z - (z0 + size)), 0.0f);
    const float dy = std::max(std::max(ymin - c.y, c.y - ymax), 0.0f);
    ListedPatch lp = {x0, z0, size, start, end, dx * dx + dy * dy + dz * dz, {-1, -1, -1, -1},
                      terrain_dev.whole_patches ? 0 : cdlod_quarters_hidden(level, bx, bz)};
    int pick = -1;
    if (!sun_vis_drawing) {
        pick = cdlod_program_pick(x0, z0, size, ymin, ymax);
        if (pick == TPROG_FAR) cdlod_stats.far++;
        if (pick == TPROG_NEAR) cdlod_stats.near++;
        // The quarters draw apart only after the sun pass, where the draws go by program: without it
        // (Vulkan) each further draw and pipeline change costs lavapipe more than the quarters save.
        for (int q = 0; q < 4; ++q)
            lp.slot[q] = sun_vis_inline ? twin_slot(pick, level, bx, bz) : cdlod_quarter_slot(level, bx, bz, q);
    }
    if (cdlod_trace)
        cdlod_trace->push_back({level, bx, bz, pick, start, end, {lp.slot[0], lp.slot[1], lp.slot[2], lp.slot[3]}, lp.hidden});
    pass_list.push_back(lp);
    cdlod_stats.total++;
}

void cdlod_patches_draw() {
    pass_runs.clear();
    for (int i = 0; i < (int)pass_list.size(); ++i) {
        const ListedPatch& lp = pass_list[(size_t)i];
        // The quarters outside the view are left out, the same in every pass over the list.
        int hidden = lp.hidden;
        // Under Vulkan a further draw costs lavapipe more than a quarter saves: only the quarters at
        // either end of the patch's index range are left out, and the patch stays one draw.
        if (sun_vis_inline && hidden != 15) {
            int lo = 0, hi = 3;
            while ((hidden >> lo) & 1) ++lo;
            while ((hidden >> hi) & 1) --hi;
            hidden = ((1 << lo) - 1) | (15 & ~((2 << hi) - 1));
        }
        auto slot_of = [&](int q) { return sun_vis_drawing ? (int)TPROG_SUN : lp.slot[q]; };
        auto shown = [&](int q) { return !((hidden >> q) & 1); };
        for (int q = 0, e; q < 4; q = e) {
            e = q + 1;
            if (!shown(q)) continue;
            while (e < 4 && shown(e) && slot_of(e) == slot_of(q)) ++e;
            pass_runs.push_back({slot_of(q), i, q, e - q});
        }
    }
    // After the sun pass the depth holds the ground already, and no order shades a hidden fragment:
    // one program change per slot in use. Without it the nearest ground goes first.
    if (!sun_vis_inline && !sun_vis_drawing)
        std::stable_sort(pass_runs.begin(), pass_runs.end(), [](const PatchRun& a, const PatchRun& b) { return a.slot < b.slot; });
    else {
        std::stable_sort(pass_runs.begin(), pass_runs.end(), [](const PatchRun& a, const PatchRun& b) {
            return pass_list[(size_t)a.patch].near2 < pass_list[(size_t)b.patch].near2;
        });
        // Within a patch, the quarters of the program the last patch ended with go first.
        for (size_t i = 1, end; i < pass_runs.size(); i = end) {
            for (end = i + 1; end < pass_runs.size() && pass_runs[end].patch == pass_runs[i].patch;) ++end;
            for (size_t k = i + 1; k < end; ++k)
                if (pass_runs[k].slot == pass_runs[i - 1].slot) std::rotate(pass_runs.begin() + (long)i, pass_runs.begin() + (long)k, pass_runs.begin() + (long)k + 1);
        }
    }

    if (terrain_verts_shared && gpu_live() && !pass_list.empty()) verts_place();
    uint32_t cur = 0;
    int node_of = -1;
    // A lit program takes the frame's uniforms when it first draws in the pass.
    bool applied[TPROG_COUNT] = {};
    for (const PatchRun& r : pass_runs) {
        const uint32_t p = terrain_progs[r.slot];
        if (p != cur || cdlod_stats.programs == 0) {
            if (gpu_live()) {
                if (sun_vis_drawing || applied[r.slot])
                    gpu_use_program(p);
                else
                    terrain_uniforms_apply(p);
            }
            applied[r.slot] = true;
            cur = p, node_of = -1;
            cdlod_stats.programs++;
        }
        const ListedPatch& lp = pass_list[(size_t)r.patch];
        if (gpu_live() && cdlod_mesh) {
            if (node_of != r.patch) {
                if (terrain_verts_shared) {
                    gpu_uniform1i(loc(p, "u_vbase"), r.patch * PATCH_VERTS);
                } else {
                    gpu_uniform3f(loc(p, "u_node"), lp.x0, lp.z0, lp.size);
                    gpu_uniform2f(loc(p, "u_morph"), lp.start, lp.end);
                }
                node_of = r.patch;
            }
            gpu_draw_patch(cdlod_mesh, r.first * CDLOD_QUARTER_INDICES, r.count * CDLOD_QUARTER_INDICES);
        }
        cdlod_stats.draws++;
    }
    pass_list.clear();
}

// True when the patch over the node can reach no pixel of the main view: its box lies wholly outside
// one of the camera's side planes. The box takes the heights of the west and south neighbours too,
// since the filtered height of a vertex on those edges blends in the texel beyond them, and the
// margin grows with distance to cover the upscaler's sub-pixel jitter. The reflection tests the box's
// mirror image, cut at its clip height, against the main camera's planes.
static bool cdlod_box_hidden(int level, int bx, int bz, float x0, float z0, float size, float ymin, float ymax) {
    const float* p = camera_matrices.planes;
    if (!p) return false;
    const int side = 256 >> level;
    for (int k = 1; k < 4; ++k) {
        const int nx = bx - (k & 1), nz = bz - (k >> 1);
        if (nx < 0 || nz < 0) continue;
        const size_t i = (size_t)nx + (size_t)nz * (size_t)side;
        if (cdlod_minmax[0][level].size() <= i) continue;
        ymin = std::min(ymin, cdlod_minmax[0][level][i]);
        ymax = std::max(ymax, cdlod_minmax[1][level][i]);
    }
    if (terrain_in_reflection) {
        const float lo = std::max(ymin, reflection_clip_y);
        if (ymax < lo) return true;
        ymin = 2.0f * water_plane.level - ymax, ymax = 2.0f * water_plane.level - lo;
    }
    // The farthest point of the box from the camera.
    const Vec3& c = camera_state.position;
    const float hs = size * 0.5f, hy = (ymax - ymin) * 0.5f;
    const float fx = std::fabs(c.x - (x0 + hs)) + hs, fy = std::fabs(c.y - (ymin + hy)) + hy,
                fz = std::fabs(c.z - (z0 + hs)) + hs;
    const float far = std::sqrt(fx * fx + fy * fy + fz * fz);
    const float margin = 2.0f + 0.01f * far;
    for (int i = 0; i < 4; ++i) {
        const float* q = p + i * 4;
        const float x = q[0] > 0.0f ? x0 + size : x0, y = q[1] > 0.0f ? ymax : ymin, z = q[2] > 0.0f ? z0 + size : z0;
        if (q[0] * x + q[1] * y + q[2] * z + q[3] < -margin) return true;
    }
    return false;
}

bool cdlod_select(int level, int bx, int bz) {
    // A selection from the root starts the pass's list.
    if (level == CDLOD_LEVELS - 1) pass_list.clear();
    float x0, z0, size, ymin, ymax;
    node_box(level, bx, bz, &x0, &z0, &size, &ymin, &ymax);
    if (!cdlod_near_in_range(x0, z0, size, ymin, ymax, cdlod_ranges[level])) return false;
    const float hs = size * 0.5f, hy = (ymax - ymin) * 0.5f;
    const float r = std::sqrt(2.0f * hs * hs + hy * hy);
    if (!camera_sphere_visible(x0 + hs, (ymin + ymax) * 0.5f, z0 + hs, r + 2.0f)) return true;
    if (cdlod_box_hidden(level, bx, bz, x0, z0, size, ymin, ymax)) return true;
    if (level > 0 && cdlod_near_in_range(x0, z0, size, ymin, ymax, cdlod_ranges[level - 1])) {
        // Nearest child first, so that near ground fills the depth buffer before the ground it hides
        // and the hidden fragments are rejected before they are shaded.
        const int kids[4][2] = {{2 * bx, 2 * bz}, {2 * bx + 1, 2 * bz}, {2 * bx, 2 * bz + 1}, {2 * bx + 1, 2 * bz + 1}};
        const Vec3& c = camera_state.position;
        const int fx = c.x >= x0 + hs ? 1 : 0, fz = c.z >= z0 + hs ? 1 : 0;
        // The child on the camera's side on both axes, then the two beside it (first across the
        // middle line the camera is closer to), then the one across.
        const bool x_first = std::fabs(c.x - (x0 + hs)) <= std::fabs(c.z - (z0 + hs));
        const int beside_x = (1 - fx) + 2 * fz, beside_z = fx + 2 * (1 - fz);
        const int order[4] = {fx + 2 * fz, x_first ? beside_x : beside_z, x_first ? beside_z : beside_x,
                              (1 - fx) + 2 * (1 - fz)};
        for (int o : order)
            if (!cdlod_select(level - 1, kids[o][0], kids[o][1])) cdlod_patch_draw(level - 1, kids[o][0], kids[o][1]);
        return true;
    }
    cdlod_patch_draw(level, bx, bz);
    return true;
}

// ---- Programs and uniforms ----

void terrain_init() {
    cdlod_init();
    const bool dev = r3d_dev() != 0;
    terrain_dev.wire = dev && r3d_dev_has("R3D_WIRE");
    terrain_dev.far_only = dev && r3d_dev_has("R3D_TFARONLY");
    terrain_dev.no_split = dev && r3d_dev_has("R3D_NOSPLIT");
    terrain_dev.near_only = dev && r3d_dev_has("R3D_TNEARONLY");
    terrain_dev.no_terrain = dev && r3d_dev_has("R3D_NOTERRAIN");
    terrain_dev.whole_patches = dev && r3d_dev_has("R3D_TWHOLE");

    std::string base;
    if (r3d_dev_has("R3D_DEBUG_ALB"))
        base = "#define DEBUG_ALB\n";
    else if (r3d_dev_has("R3D_DEBUG_NRM"))
        base = "#define DEBUG_NRM\n";
    else if (r3d_dev_has("R3D_DEBUG_WIND"))
        base = "#define DEBUG_WIND\n";
    else if (r3d_dev_has("R3D_DEBUG_MAT"))
        base = "#define DEBUG_MAT\n";
    else if (r3d_dev_has("R3D_DBGSHADOW"))
        base = "#define DEBUG_SHADOW\n";
    if (r3d_dev_has("R3D_TFAST")) {
        // Only characters of an identifier may join the macro name.
        std::string v = r3d_dev_getenv("R3D_TFAST");
        std::string name;
        for (char ch : v)
            if (std::isalnum((unsigned char)ch) || ch == '_') name += ch;
        base += "#define TFAST_" + name + "\n";
    }
    terrain_verts_shared = gpu_live() && verts_init() ? 1 : 0;
    // The vertex stage of every pass then reads the placed vertices.
    const std::string verts = terrain_verts_shared ? "#extension GL_ARB_shader_storage_buffer_object : require\n"
                                                     "#extension GL_ARB_shading_language_420pack : require\n"
                                                     "#define TER_VERTS\n"
                                                   : "";
    base = verts + base;
    sun_vis_inline = 0;
    if (gpu_is_vulkan() && !r3d_dev_has("R3D_SUN_PASS")) {
        base += "#define SUN_INLINE\n";
        sun_vis_inline = 1;
    }
    if (gpu_live()) {
        for (uint32_t& p : terrain_progs) {
            if (p) gpu_program_free(p);
            p = 0;
        }
        terrain_progs[TPROG_SPLIT] = program_build("terrain.vert", "terrain.frag", base.c_str());
        terrain_progs[TPROG_FAR] = program_build("terrain.vert", "terrain.frag", (base + "#define FAR_ONLY\n").c_str());
        terrain_progs[TPROG_NEAR] =
            program_build("terrain.vert", "terrain.frag", (base + "#define NEAR_ONLY\n").c_str());
        if (!sun_vis_inline) terrain_progs[TPROG_SUN] = program_build("terrain.vert", "tersun.frag", verts.c_str());
        const char* const lit[3] = {"", "#define FAR_ONLY\n", "#define NEAR_ONLY\n"};
        // Under Vulkan every program in use holds its pipelines: the plain twins serve most of the
        // ground, and the snowless ones are not built.
        for (int k = 0; k < 3; ++k) {
            const std::string snowless = base + lit[k] + "#define NO_SNOW\n";
            if (!gpu_is_vulkan())
                terrain_progs[TPROG_SNOWLESS + k] = program_build("terrain.vert", "terrain.frag", snowless.c_str());
            terrain_progs[TPROG_PLAIN + k] =
                program_build("terrain.vert", "terrain.frag", (snowless + "#define NO_ROCK\n").c_str());
        }
        // The far ground reaches the horizon, where lavapipe's anisotropic filter stalls.
        if (gpu_is_vulkan()) {
            gvk_program_plain_filter(terrain_progs[TPROG_FAR]);
            gvk_program_plain_filter(terrain_progs[TPROG_PLAIN + TPROG_FAR]);
        }
    }
    terrain_far_split = r3d_dev_has("R3D_TFAR") ? (float)dev_int("R3D_TFAR", 200) : 200.0f;
    terrain_far_band = r3d_dev_has("R3D_TBAND") ? (float)dev_int("R3D_TBAND", 60) : 60.0f;
    snow_line = 880.0f;
    if (gpu_is_gl()) gl_check_error("terrain init");
}

void terrain_uniforms_apply(uint32_t program) {
    gpu_use_program(program);
    const uint32_t g0 = ground_tex[0];
    gpu_tex_bind(program, "u_height", 0, 1, (int)terrain_height_tex);
    gpu_tex_bind(program, "u_normal", 17, 1, (int)(terrain_normal_tex ? terrain_normal_tex : terrain_height_tex));
    gpu_tex_bind(program, "u_grass_d", 1, 1, (int)g0);
    gpu_tex_bind(program, "u_grass_n", 2, 1, (int)ground_tex[1]);
    gpu_tex_bind(program, "u_grass_a", 3, 1, (int)ground_tex[2]);
    gpu_tex_bind(program, "u_ortho", 4, 1, (int)(ortho_tex ? ortho_tex : g0));
    set1f(program, "u_ortho_on", ortho_tex ? 1.0f : 0.0f);
    gpu_tex_bind(program, "u_rock_d", 7, 1, (int)ground_tex[6]);
    gpu_tex_bind(program, "u_rock_n", 8, 1, (int)ground_tex[7]);
    gpu_tex_bind(program, "u_rock_a", 9, 1, (int)ground_tex[8]);
    gpu_tex_bind(program, "u_snow_d", 10, 1, (int)ground_tex[9]);
    gpu_tex_bind(program, "u_carpet", 11, 1, (int)(carpet_tex ? carpet_tex : g0));
    set1f(program, "u_carpet_on", carpet_tex ? 1.0f : 0.0f);
    gpu_tex_bind(program, "u_cavity", 16, 1, (int)(terrain_cavity_tex ? terrain_cavity_tex : terrain_height_tex));
    set1f(program, "u_half", (float)terrain_frame.half);
    set1f(program, "u_snow_line", snow_line);
    set1f(program, "u_wet", ground_wet);
    const float lake = terrain_zoza.ex != 0.0f ? terrain_zoza.level : NO_LAKE_LEVEL;
    set1f(program, "u_zoza_level", lake);
    set1f(program, "u_sea_level", terrain_sea.on ? terrain_sea.level : lake);
    gpu_uniform4f(loc(program, "u_zoza"), terrain_zoza.cx, terrain_zoza.cz, terrain_zoza.ex, terrain_zoza.ez);
    gpu_uniform_mat4(loc(program, "u_view"), camera_matrices.view.m);
    gpu_uniform_mat4(loc(program, "u_proj"), camera_matrices.proj.m);
    set2f(program, "u_origin", terrain_frame.origin_x, terrain_frame.origin_z);
    set1f(program, "u_far_split", terrain_far_split);
    set1f(program, "u_far_band", terrain_far_band);
    light_uniforms_apply(program);
    shadow_uniforms_apply(program);
    scene_uniforms_apply(program);
    float sd[3] = {0.0f, 1.0f, 0.0f};
    sun_direction(sd);
    set3f(program, "u_sun_dir", sd[0], sd[1], sd[2]);
    const Vec3& c = camera_state.position;
    set3f(program, "u_cam_pos", c.x, c.y, c.z);
    set1f(program, "u_grid", (float)CDLOD_GRID);
    if (!sun_vis_inline) {
        gpu_active_unit(15);
        gpu_bind_texture(2, 0);
        gpu_tex_bind(program, "u_sunshadow", 15, 1, (int)(sun_vis_tex ? sun_vis_tex : g0));
    }
}

// ---- Terrain shadow bake ----

// The cache key of a bake over the current field for the sun direction sd.
static std::string shadow_cache_key(const float* sd) {
    char what[160];
    snprintf(what, sizeof what, "terrain shadow 1\n%d %a %a %a %a %016llx", SHADOW_N, (double)terrain_frame.half,
             (double)sd[0], (double)sd[1], (double)sd[2], (unsigned long long)terrain_field_sum);
    return "shadow-" + impostor_cache_key_of(what);
}

static bool shadow_baked_for(const ShadowBaked& b, const ShadowBaked& want) {
    return b.serial == want.serial && b.half == want.half && std::memcmp(b.sd, want.sd, sizeof b.sd) == 0;
}

void terrain_shadow_bake() {
    float sd[3];
    if (!sun_direction(sd) || !gpu_live()) return;
    ShadowBaked want;
    want.serial = terrain_field_serial;
    want.half = terrain_frame.half;
    std::memcpy(want.sd, sd, sizeof sd);
    // The sun moved and came back between two frames, or back to the bake before: nothing to draw.
    if (terrain_shadow_tex && shadow_baked_for(shadow_held, want)) {
        terrain_shadow_rot = sky_rot;
        return;
    }
    if (shadow_kept_tex && shadow_baked_for(shadow_kept, want)) {
        std::swap(terrain_shadow_tex, shadow_kept_tex);
        std::swap(shadow_held, shadow_kept);
        terrain_shadow_rot = sky_rot;
        return;
    }
    // A bake of another field is of no use again.
    if (shadow_kept_tex && shadow_kept.serial != want.serial) {
        gpu_tex_free((int)shadow_kept_tex);
        shadow_kept_tex = 0;
        shadow_kept = ShadowBaked{};
    }
    // The first bake over a newly built field goes through the bake cache: a start-up under a sun it
    // has seen before (a save resumed) reads the visibility back instead of marching every texel. The
    // bakes that follow the sun during play are drawn only.
    std::string key;
    if (terrain_field_sum && terrain_field_serial != shadow_cached_field) {
        shadow_cached_field = terrain_field_serial;
        key = shadow_cache_key(sd);
        const int tex = impostor_cache_texture_load(key, SHADOW_N, SHADOW_N, 3);
        // The 16 MB the file inflated into are not needed again until the next map.
        impostor_cache_scratch_free();
        if (tex) {
            if (terrain_shadow_tex) gpu_tex_free((int)terrain_shadow_tex);
            terrain_shadow_tex = (uint32_t)tex;
            shadow_held = want;
            gpu_viewport(0, 0, gl_width(), gl_height());
            terrain_shadow_rot = sky_rot;
            if (gpu_is_gl()) gl_check_error("terrain shadow from the cache");
            return;
        }
    }
    // The bake held now is kept beside the new one, which is drawn into the texture kept before (or a
    // new one).
    if (terrain_shadow_tex && shadow_held.serial == want.serial) {
        std::swap(terrain_shadow_tex, shadow_kept_tex);
        std::swap(shadow_held, shadow_kept);
    }
    // Only the red channel (the visibility) is ever sampled: one float a texel holds it exactly, at a
    // quarter of the memory of four.
    if (!terrain_shadow_tex)
        terrain_shadow_tex =
            (uint32_t)tex_render_new(SHADOW_N, SHADOW_N, kR32F, (int)GL_RED, (int)GL_FLOAT, (int)GL_LINEAR);
    if (!shadow_prog) shadow_prog = program_build("fullscreen.vert", "tershadow.frag", "#define NOISE_ONLY\n");
    if (!shadow_quad) shadow_quad = mesh_fullscreen_new();
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach(0, (int)terrain_shadow_tex);
    gpu_viewport(0, 0, SHADOW_N, SHADOW_N);
    gpu_depth_test(0);
    gpu_blend(0);
    gpu_use_program(shadow_prog);
    gpu_tex_bind(shadow_prog, "u_height", 0, 1, (int)terrain_height_tex);
    set1f(shadow_prog, "u_half", (float)terrain_frame.half);
    set3f(shadow_prog, "u_sun", sd[0], sd[1], sd[2]);
    gpu_draw(shadow_quad);
    // One draw that marches every texel: under a software renderer it runs for a second or more, and
    // the frame's later passes would queue their binned commands behind it meanwhile (tens of MB at
    // the first frame's peak).
    gpu_finish();
    gpu_fb_bind(gpu_default_fb());
    gpu_fb_free(fb);
    gpu_viewport(0, 0, gl_width(), gl_height());
    terrain_shadow_rot = sky_rot;
    shadow_held = want;
    if (!key.empty()) {
        impostor_cache_texture_save(key, (int)terrain_shadow_tex, SHADOW_N, SHADOW_N, 3);
        impostor_cache_trim("shadow-", kShadowsKept);
    }
    if (gpu_is_gl()) gl_check_error("terrain shadow bake");
}

// ---- Sun visibility ----

// The rows the terrain's patch ranges are fitted to: the main view's scene, or the reflection's
// smaller target while it draws (its sun pass and its lit pass alike, so that the two lay the same
// patches), where a patch a quarter of the pixels high needs no finer level.
static int pass_rows() { return in_reflection() && water_refl ? water_refl->h : post_h; }

Target* sun_target_ensure(int width, int height) {
    Target*& t = sun_targets[in_reflection() ? 1 : 0];
    if (t && t->w == width && t->h == height) return t;
    if (t) {
        target_free(t);
        delete t;
    }
    t = target_new(width, height, (int)GL_R8, (int)GL_RED, (int)GL_UNSIGNED_BYTE, 0, (int)GL_NEAREST);
    return t;
}

Target* terrain_sun_pass(int width, int height, uint32_t depth_tex) {
    Target* t = sun_target_ensure(width, height);
    target_bind(t);
    gpu_fb_attach_depth((int)depth_tex);
    if (!sun_fb_tested && gpu_is_gl()) {
        sun_fb_tested = 1;
        int st = gpu_fb_status();
        if (st != 0x8CD5) printf("r3d: sun-visibility framebuffer incomplete %d\n", st);
    }
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_depth_write(1);
    gpu_clear_color(65536, 65536, 65536, 65536);
    gpu_clear(0x4000);
    const uint32_t p = terrain_progs[TPROG_SUN];
    gpu_use_program(p);
    gpu_tex_bind(p, "u_height", 0, 1, (int)terrain_height_tex);
    gpu_tex_bind(p, "u_normal", 17, 1, (int)(terrain_normal_tex ? terrain_normal_tex : terrain_height_tex));
    set1f(p, "u_half", (float)terrain_frame.half);
    gpu_uniform_mat4(loc(p, "u_view"), camera_matrices.view.m);
    gpu_uniform_mat4(loc(p, "u_proj"), camera_matrices.proj.m);
    set2f(p, "u_origin", terrain_frame.origin_x, terrain_frame.origin_z);
    const Vec3& c = camera_state.position;
    set3f(p, "u_cam_pos", c.x, c.y, c.z);
    set1f(p, "u_grid", (float)CDLOD_GRID);
    set1f(p, "u_far_split", terrain_far_split);
    set1f(p, "u_far_band", terrain_far_band);
    set1f(p, "u_clip_y", reflection_clip_y);
    shadow_uniforms_apply(p);
    light_uniforms_apply(p);
    float sd[3] = {0.0f, 1.0f, 0.0f};
    sun_direction(sd);
    set3f(p, "u_sun_dir", sd[0], sd[1], sd[2]);
    sun_vis_drawing = 1;
    cdlod_stats = {};
    gpu_mesh_bind(cdlod_mesh);
    cdlod_ranges_fit(pass_rows(), camera_state.fov);
    cdlod_select(8, 0, 0);
    cdlod_patches_draw();
    sun_vis_drawing = 0;
    if (!sun_dumped && !in_reflection() && r3d_dev_flag(&dump_sun)) {
        sun_dumped = 1;
        tex_write_ppm((int)t->color, t->w, t->h, "build/dbg_sun.ppm");
    }
    return t;
}

// Where the current terrain pass draws: the pass target, or else the framebuffer that is bound (the
// scene target the frame bound), with its depth texture and size from the GPU layer's shadow rows.
struct PassDest {
    int fb, w, h;
    uint32_t depth;
};

static PassDest pass_dest() {
    PassDest d = {0, gl_width(), gl_height(), 0};
    if (terrain_pass_target) {
        d.fb = (int)terrain_pass_target->fbo;
        d.w = terrain_pass_target->w, d.h = terrain_pass_target->h;
        d.depth = terrain_pass_target->depth;
        return d;
    }
    d.fb = gpu_fb_cur > 0 ? gpu_fb_cur : 0;
    if (d.fb > 0) {
        const int row = gpu_fb_slot(d.fb);
        d.depth = (uint32_t)gpu_fb_shadow[(size_t)row + FBS_DEPTH];
        const int tex = d.depth ? (int)d.depth : gpu_fb_shadow[(size_t)row + FBS_COLOR0];
        if (tex > 0) {
            const int t = gpu_tex_slot(tex);
            if (gpu_tex_shadow[(size_t)t + TEXS_W] > 0) {
                d.w = gpu_tex_shadow[(size_t)t + TEXS_W];
                d.h = gpu_tex_shadow[(size_t)t + TEXS_H];
            }
        }
    }
    return d;
}

static void pass_bind(const PassDest& d) {
    if (terrain_pass_target) {
        target_bind(terrain_pass_target);
        return;
    }
    gpu_fb_bind(d.fb > 0 ? d.fb : gpu_default_fb());
    gpu_viewport(0, 0, d.w, d.h);
}

// The sun pass into the visibility target of this pass; the depth it borrowed is detached again.
static void sun_pass_run(const PassDest& d) {
    Target* t = terrain_sun_pass(d.w, d.h, d.depth);
    sun_vis_tex = t ? t->color : 0;
    if (t) gpu_fb_attach_depth(0);
}

// Where the frame's sun pass found the scene: the lit pass draws there, whatever the draws between
// them left bound.
static PassDest prepared_dest = {};

void terrain_sun_prepare() {
    if (sun_vis_inline || !gpu_live() || terrain_dev.no_terrain || !terrain_progs[TPROG_SUN] || !cdlod_mesh) return;
    PassDest d = pass_dest();
    sun_pass_run(d);
    sun_vis_done = 1;
    prepared_dest = d;
    pass_bind(d);
}

bool terrain_lit_after_scene() { return sun_vis_done && !sun_vis_inline && !post_msaa_fb && !in_reflection(); }

// ---- Terrain draw ----

void terrain_draw() {
    if (terrain_dev.no_terrain || !gpu_live() || !cdlod_mesh) return;
    PassDest d = sun_vis_done ? prepared_dest : pass_dest();
    if (!sun_vis_inline && !sun_vis_done) sun_pass_run(d);
    sun_vis_done = 0;
    pass_bind(d);
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LEQUAL);
    gpu_depth_write(1);
    if (ortho_image.pixels != photo_built_from) cdlod_photo_build();
    cdlod_stats = {};
    cdlod_ranges_fit(pass_rows(), camera_state.fov);
    cdlod_select(8, 0, 0);
    gpu_mesh_bind(cdlod_mesh);
    if (terrain_dev.wire) gpu_wireframe(1);
    cdlod_patches_draw();
    if (terrain_dev.wire) gpu_wireframe(0);
    gpu_depth_func((int)GL_LESS);
    if (!debug_logged && r3d_dev_flag(&debug_cdlod)) {
        debug_logged = 1;
        printf("cdlod patches drawn: %d (far %d, near %d, band %d)\n", cdlod_stats.total, cdlod_stats.far,
               cdlod_stats.near, cdlod_stats.total - cdlod_stats.far - cdlod_stats.near);
    }
}

// ---- Reload and release ----

void terrain_release() {
    terrain_field_release();
    ortho_release();
    cdlod_minmax_free();
    terrain_carpet_set(0);
    terrain_shadow_gen = -1;
    terrain_shadow_rot = never_rot();
}

void terrain_reload(const char* elevation, float dem_min, float dem_max, float dem_base, float origin_x,
                    float origin_z, const char* ortho, int half) {
    terrain_release();
    terrain_frame.half = half;
    terrain_frame.origin_x = origin_x;
    terrain_frame.origin_z = origin_z;
    if (elevation && *elevation) dem_load(elevation, dem_min, dem_max, dem_base, origin_x, origin_z);
    if (ortho && *ortho) ortho_load(ortho);
    terrain_generate();
    dem_texture_free();
    terrain_shadow_bake();
    cdlod_minmax_build();
    if (gpu_is_gl()) gl_check_error("terrain reload");
}

void terrain_init_part(int part) {
    switch (part) {
    case 0: terrain_generate(); break;
    case 1: terrain_shadow_bake(); break;
    case 2: ground_materials_load(); break;
    default: terrain_init(); break;
    }
}

void terrain_init_all() {
    for (int k = 0; k < 4; ++k) terrain_init_part(k);
}
