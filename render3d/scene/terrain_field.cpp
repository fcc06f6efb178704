#include "render3d/scene/terrain_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/trip/maps.h"
#include "platform/threads.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/impostor.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_params.h"
#include "runtime/hash.h"

uint32_t terrain_height_tex = 0;
uint32_t terrain_normal_tex = 0;
uint32_t terrain_cavity_tex = 0;
uint64_t terrain_field_sum = 0;
int terrain_field_serial = 0;
std::string terrain_heights_key;
int terrain_heights_given = 0;
float* terrain_heights_given_field = nullptr;

static Mesh* fullscreen_mesh = nullptr;
// The heights read from the bake cache on a thread ahead of the build: the elevation image's digest
// line, the key under the shape of that time and the floats kept under it.
struct HeightsAhead {
    std::thread worker;
    std::string dem, digest, key;
    bool started = false, readable = false;
    float* field = nullptr;
};
static HeightsAhead heights_ahead;
// The field this module allocated; a field set from elsewhere is never freed here.
static float* field_owned = nullptr;

namespace {
constexpr int GL_R32F = 0x822E;

// Four multiply-xor lanes over the field's 64-bit words, folded together: the field is 64 MB and is
// digested at every build, where a cryptographic hash would cost a tenth of a second.
uint64_t field_digest(const float* f, size_t count) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f);
    const unsigned char* end = p + count * sizeof(float);
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    for (; end - p >= 32; p += 32)
        for (int k = 0; k < 4; k++) {
            uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * 0x100000001B3ull;
            lane[k] ^= lane[k] >> 29;
        }
    uint64_t h = (uint64_t)count;
    for (; p < end; p++) h = (h ^ *p) * 0x100000001B3ull;
    for (uint64_t l : lane) h = (h ^ l) * 0x9E3779B97F4A7C15ull, h ^= h >> 31;
    return h ? h : 1;
}

void uniform1f(uint32_t p, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(p, name), v); }
void uniform2f(uint32_t p, const char* name, float a, float b) {
    gpu_uniform2f(gpu_uniform_location(p, name), a, b);
}
void uniform4f(uint32_t p, const char* name, float a, float b, float c, float d) {
    gpu_uniform4f(gpu_uniform_location(p, name), a, b, c, d);
}
}  // namespace

TerrainShape terrain_shape_current() {
    TerrainShape s;
    s.half = terrain_frame.half;
    s.origin_x = terrain_frame.origin_x;
    s.origin_z = terrain_frame.origin_z;
    s.zoza_level = terrain_zoza.level;
    s.zoza_cx = terrain_zoza.cx;
    s.zoza_cz = terrain_zoza.cz;
    s.zoza_ex = terrain_zoza.ex;
    s.zoza_ez = terrain_zoza.ez;
    s.zoza_carve = terrain_zoza.carve;
    s.sea_level = terrain_water_level();
    s.isle_cx = terrain_isle.cx;
    s.isle_cz = terrain_isle.cz;
    s.coast_margin = terrain_isle.margin;
    s.coast_fall = terrain_isle.fall;
    s.isle_mode = terrain_isle.mode;
    return s;
}

namespace {
// The digest line of the elevation image at dem_path ("" for none); false when it cannot be read.
// Safe on any thread.
bool dem_digest(const std::string& dem_path, std::string* out) {
    out->clear();
    if (dem_path.empty()) return true;
    int len = 0;
    uint8_t* bytes = image_file_bytes(dem_path.c_str(), &len);
    if (!bytes) return false;
    uint8_t d[32];
    sha256(bytes, (size_t)len, d);
    std::free(bytes);
    *out = "dem " + hex_encode(d, 32) + "\n";
    return true;
}

// The frame, range and shape the heights pass reads, as a line of the key.
std::string heights_shape_line() {
    const TerrainShape s = terrain_shape_current();
    char line[512];
    snprintf(line, sizeof line, "%a %a %a | %d %a %a | %a %a %a %a %a %d | %a | %a %a %a %a %d", (double)dem_range.min,
             (double)dem_range.max, (double)dem_range.base, s.half, (double)s.origin_x, (double)s.origin_z,
             (double)s.zoza_level, (double)s.zoza_cx, (double)s.zoza_cz, (double)s.zoza_ex, (double)s.zoza_ez,
             s.zoza_carve, (double)s.sea_level, (double)s.isle_cx, (double)s.isle_cz, (double)s.coast_margin,
             (double)s.coast_fall, s.isle_mode);
    return line;
}

// Safe on any thread.
std::string heights_key_of(const ImpostorKeySalt& salt, const std::string& digest, const std::string& line) {
    const std::string what = "terrain heights 2\n" + std::to_string(TERRAIN_N) + "\n" + digest;
    return "heights-" + impostor_cache_key_salted(salt, what + line);
}
}  // namespace

std::string terrain_heights_cache_key(const std::string& dem_path) {
    std::string digest;
    return dem_digest(dem_path, &digest) ? heights_key_of(impostor_cache_key_salt(), digest, heights_shape_line()) : "";
}

void terrain_heights_prefetch(const std::string& dem_path) {
    terrain_heights_prefetch_drop();
    HeightsAhead& a = heights_ahead;
    a.dem = dem_path;
    a.started = true;
    a.worker = std::thread([&a, salt = impostor_cache_key_salt(), line = heights_shape_line()] {
        a.readable = dem_digest(a.dem, &a.digest);
        if (a.readable) a.key = heights_key_of(salt, a.digest, line);
        a.field = impostor_cache_floats_read(a.key, TERRAIN_N, TERRAIN_N);
    });
}

void terrain_heights_prefetch_drop() {
    HeightsAhead& a = heights_ahead;
    if (a.worker.joinable()) a.worker.join();
    std::free(a.field);
    a = HeightsAhead{};
}

void terrain_field_release() {
    if (terrain_height_tex) gpu_tex_free((int)terrain_height_tex);
    terrain_height_tex = 0;
    if (terrain_normal_tex) gpu_tex_free((int)terrain_normal_tex);
    terrain_normal_tex = 0;
    if (terrain_cavity_tex) gpu_tex_free((int)terrain_cavity_tex);
    terrain_cavity_tex = 0;
    if (field_owned && height_field == field_owned) height_field = nullptr;
    std::free(field_owned);
    field_owned = nullptr;
    terrain_texel_scale = 0.0f;
    terrain_field_sum = 0;
}

// The water levels of field row j (n of them) into lvl.
static void water_row(const TerrainWater& w, int j, int n, float* lvl) {
    for (int i = 0; i < n; ++i) lvl[i] = w.sea;
    const float z = w.z0 + (float)j * w.texel;
    // The last lake first, so that the first lake holding a point has it, as the game's water query.
    for (int k = std::min(w.lakes, TERRAIN_WATER_LAKES) - 1; k >= 0; --k) {
        if (w.ex[k] <= 0.0f || w.ez[k] <= 0.0f) continue;
        const float dz = (z - w.cz[k]) / w.ez[k];
        if (dz * dz >= 1.0f) continue;
        const float half = w.ex[k] * std::sqrt(1.0f - dz * dz);
        const int i0 = std::max(0, (int)std::floor((w.cx[k] - half - w.x0) / w.texel) + 1);
        const int i1 = std::min(n - 1, (int)std::ceil((w.cx[k] + half - w.x0) / w.texel) - 1);
        for (int i = i0; i <= i1; ++i) lvl[i] = w.level[k];
    }
}

// The hollows of rows [j0, j1) of the n x n heights h, row j0 first in out; with water, a dry texel
// reads its neighbours no lower than the water's surface.
static void cavity_rows(const float* h, int n, int j0, int j1, float* out, const TerrainWater* water) {
    const int r[2] = {6, 24};
    // The water levels of the row and of the four rows read beside it.
    std::vector<float> lvl(water ? (size_t)n * 5 : 0);
    for (int j = j0; j < j1; ++j) {
        const float* row = h + (size_t)j * n;
        float* o = out + (size_t)(j - j0) * n * 2;
        if (water) water_row(*water, j, n, lvl.data());
        for (int k = 0; k < 2; ++k) {
            const int ju = j + r[k] < n ? j + r[k] : n - 1, jd = j - r[k] >= 0 ? j - r[k] : 0;
            const float* up = h + (size_t)ju * n;
            const float* dn = h + (size_t)jd * n;
            if (!water) {
                for (int i = 0; i < n; ++i) {
                    const int ip = i + r[k] < n ? i + r[k] : n - 1, im = i - r[k] >= 0 ? i - r[k] : 0;
                    const float m = row[ip] + row[im] + up[i] + dn[i];
                    o[(size_t)i * 2 + k] = m * 0.25f - row[i];
                }
                continue;
            }
            float* lu = lvl.data() + (size_t)n * (1 + 2 * k);
            float* ld = lu + n;
            water_row(*water, ju, n, lu);
            water_row(*water, jd, n, ld);
            const float* lr = lvl.data();
            for (int i = 0; i < n; ++i) {
                const int ip = i + r[k] < n ? i + r[k] : n - 1, im = i - r[k] >= 0 ? i - r[k] : 0;
                float m;
                if (row[i] >= lr[i])
                    m = std::max(row[ip], lr[ip]) + std::max(row[im], lr[im]) + std::max(up[i], lu[i]) +
                        std::max(dn[i], ld[i]);
                else
                    m = row[ip] + row[im] + up[i] + dn[i];
                o[(size_t)i * 2 + k] = m * 0.25f - row[i];
            }
        }
    }
}

void terrain_cavity_compute(const float* h, int n, float* out, const TerrainWater* water) {
    // Rows are independent: bands of them on threads of their own.
    threads_bands(n, n >= 64 ? 8 : 1, [h, n, out, water](int64_t a, int64_t b) {
        cavity_rows(h, n, (int)a, (int)b, out + (size_t)a * n * 2, water);
    });
}

TerrainWater terrain_water_current() {
    TerrainWater w;
    const MapDef* m = map_current;
    if (!m) return w;
    w.texel = 2.0f * (float)terrain_frame.half / (float)TERRAIN_N;
    w.x0 = terrain_frame.origin_x - (float)terrain_frame.half;
    w.z0 = terrain_frame.origin_z - (float)terrain_frame.half;
    w.sea = m->sea;
    w.lakes = std::min(mapdef_lakes(m), TERRAIN_WATER_LAKES);
    for (int k = 0; k < w.lakes; ++k) {
        w.level[k] = m->lk_lvl[k];
        w.cx[k] = m->lk_cx[k];
        w.cz[k] = m->lk_cz[k];
        w.ex[k] = m->lk_ex[k];
        w.ez[k] = m->lk_ez[k];
    }
    return w;
}

void terrain_cavity_encode(const float* c, size_t texels, float texel_m, uint8_t* out) {
    const float to_code[2] = {127.0f / (TERRAIN_CAVITY_RANGE * 6.0f * texel_m),
                              127.0f / (TERRAIN_CAVITY_RANGE * 24.0f * texel_m)};
    for (size_t t = 0; t < 2 * texels; ++t) {
        float v = std::nearbyint(c[t] * to_code[t & 1]);
        v = v < -127.0f ? -127.0f : (v > 127.0f ? 127.0f : v);
        out[t] = (uint8_t)(128 + (int)v);
    }
}

// The codes of the hollows of the n x n heights h (2 n^2 bytes into out), a row at a time on a few
// threads: the field's hollows as floats would be twice the heights' size.
static void cavity_codes(const float* h, int n, float texel_m, const TerrainWater& water, uint8_t* out) {
    threads_bands(n, n >= 64 ? 8 : 1, [h, n, texel_m, &water, out](int64_t a, int64_t b) {
        std::vector<float> row((size_t)n * 2);
        for (int j = (int)a; j < (int)b; ++j) {
            cavity_rows(h, n, j, j + 1, row.data(), &water);
            terrain_cavity_encode(row.data(), (size_t)n, texel_m, out + (size_t)j * n * 2);
        }
    });
}

// A TERRAIN_N x TERRAIN_N texture of the texels px, clamped at the edges and filtered linearly from
// level 0 alone (no levels are made).
static uint32_t field_texture(int ifmt, int format, int type, const void* px) {
    const uint32_t id = (uint32_t)gpu_tex_new();
    gpu_bind_texture(1, id);
    gpu_tex_upload(ifmt, TERRAIN_N, TERRAIN_N, format, type, px, false);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR);
    return id;
}

void terrain_heights_from_cache(const std::string& dem_path) {
    HeightsAhead& a = heights_ahead;
    if (a.worker.joinable()) a.worker.join();
    const bool ahead = a.started && a.dem == dem_path;
    std::string digest;
    const bool readable = ahead ? (digest = a.digest, a.readable) : dem_digest(dem_path, &digest);
    terrain_heights_key =
        gpu_live() && readable ? heights_key_of(impostor_cache_key_salt(), digest, heights_shape_line()) : "";
    float* field = nullptr;
    if (ahead && !terrain_heights_key.empty() && a.key == terrain_heights_key) std::swap(field, a.field);
    else if (!terrain_heights_key.empty()) field = impostor_cache_floats_read(terrain_heights_key, TERRAIN_N, TERRAIN_N);
    terrain_heights_prefetch_drop();
    std::free(terrain_heights_given_field);
    terrain_heights_given_field = field;
    terrain_heights_given = 0;
    if (!field) return;
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    terrain_heights_given = (int)field_texture(GL_R32F, (int)GL_RED, (int)GL_FLOAT, field);
}

// The hollows are linear in the heights, so their values at the texel centres, filtered like the
// heights, equal the hollows of the filtered heights at any point; so are their codes.
static uint8_t* cavity_codes_new(const float* field, float half, const TerrainWater& water) {
    uint8_t* codes = (uint8_t*)std::malloc(2 * (size_t)TERRAIN_N * TERRAIN_N);
    if (codes) cavity_codes(field, TERRAIN_N, 2.0f * half / (float)TERRAIN_N, water, codes);
    return codes;
}

static void cavity_upload(uint8_t* codes) {
    if (!codes) return;
    terrain_cavity_tex = field_texture((int)GL_RG8, (int)GL_RG, (int)GL_UNSIGNED_BYTE, codes);
    std::free(codes);
}

namespace {
// A finite float as a half, rounded toward zero (the smallest as subnormals, the largest as infinity),
// as the CPU Vulkan device stores a half-float target: the codes are the ones its pass drew.
uint16_t half_of(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint16_t sign = (uint16_t)((x >> 16) & 0x8000);
    const uint32_t ax = x & 0x7FFFFFFF;
    if (ax >= 0x47800000) return (uint16_t)(sign | 0x7C00);
    if (ax < 0x38800000) {
        float a;
        std::memcpy(&a, &ax, 4);
        return (uint16_t)(sign | (uint16_t)(a * 16777216.0f));
    }
    return (uint16_t)(sign | ((ax - 0x38000000) >> 13));
}
}  // namespace

void terrain_normals_compute(const float* h, int n, float half, uint16_t* out) {
    const float texel = 2.0f * half / (float)n;
    auto rows = [h, n, texel, out](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            const float* row = h + (size_t)j * n;
            const float* up = h + (size_t)(j + 1 < n ? j + 1 : n - 1) * n;
            const float* dn = h + (size_t)(j > 0 ? j - 1 : 0) * n;
            uint16_t* o = out + (size_t)j * n * 2;
            for (int i = 0; i < n; ++i) {
                const float dx = row[i + 1 < n ? i + 1 : n - 1] - row[i > 0 ? i - 1 : 0];
                const float dz = up[i] - dn[i];
                const float y = 2.0f * texel;
                const float len = std::sqrt(dx * dx + y * y + dz * dz);
                o[2 * i] = half_of(-dx / len);
                o[2 * i + 1] = half_of(-dz / len);
            }
        }
    };
    threads_bands(n, n >= 64 ? 8 : 1, [&rows](int64_t a, int64_t b) { rows((int)a, (int)b); });
}

// The normals of height_field made on the CPU and uploaded: a CPU Vulkan device draws the 16 M texel
// pass on its one queue thread, ahead of everything the loading frames after it wait for.
static void normals_upload(float half) {
    uint16_t* codes = (uint16_t*)std::malloc(sizeof(uint16_t) * 2 * (size_t)TERRAIN_N * TERRAIN_N);
    if (!codes) return;
    terrain_normals_compute(height_field, TERRAIN_N, half, codes);
    terrain_normal_tex = field_texture((int)GL_RG16F, (int)GL_RG, (int)GL_HALF_FLOAT, codes);
    std::free(codes);
}

void terrain_generate() {
    if (!gpu_is_gl() && !gpu_is_vulkan()) {
        std::printf("r3d: terrain generate needs a GPU context\n");
        return;
    }
    // A second build without a release replaces the previous field instead of leaking it.
    terrain_field_release();
    if (!fullscreen_mesh) fullscreen_mesh = mesh_fullscreen_new();
    const float half = (float)terrain_frame.half;

    // Heights the caller read from the bake cache skip the heights pass (and the elevation image).
    int heights = terrain_heights_given;
    terrain_heights_given = 0;
    float* given_field = heights ? terrain_heights_given_field : nullptr;
    if (!given_field) std::free(terrain_heights_given_field);
    terrain_heights_given_field = nullptr;
    // The key is the one build's it was made for: a later build (another map, no image) must not
    // file its heights under it.
    const std::string key = std::move(terrain_heights_key);
    terrain_heights_key.clear();
    const bool drawn = heights == 0;
    // Heights given are in memory already: their hollows are coded on a thread while the passes go.
    uint8_t* codes = nullptr;
    std::thread coder;
    const TerrainWater water = terrain_water_current();
    if (given_field)
        coder = std::thread([&codes, given_field, half, &water] { codes = cavity_codes_new(given_field, half, water); });
    uint32_t gen = drawn ? program_build("fullscreen.vert", "heightgen.frag", dem_tex ? "#define DEM\n" : "") : 0;
    if (drawn) heights = tex_render_new(TERRAIN_N, TERRAIN_N, GL_R32F, (int)GL_RED, (int)GL_FLOAT, (int)GL_LINEAR);
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach(0, heights);
    gpu_viewport(0, 0, TERRAIN_N, TERRAIN_N);
    gpu_depth_test(0);
    gpu_blend(0);
    gpu_scissor_off();

    if (drawn) {
        gpu_use_program(gen);
        uniform1f(gen, "u_half", half);
    }
    if (drawn && dem_tex) {
        TerrainShape s = terrain_shape_current();
        gpu_tex_bind(gen, "u_dem", 0, 1, (int)dem_tex);
        uniform1f(gen, "u_dem_min", dem_range.min);
        uniform1f(gen, "u_dem_max", dem_range.max);
        uniform1f(gen, "u_dem_base", dem_range.base);
        uniform2f(gen, "u_origin", s.origin_x, s.origin_z);
        uniform4f(gen, "u_zoza", s.zoza_cx, s.zoza_cz, s.zoza_ex, s.zoza_ez);
        uniform1f(gen, "u_zoza_level", s.zoza_level);
        uniform1f(gen, "u_zoza_carve", s.zoza_carve ? 1.0f : 0.0f);
        uniform1f(gen, "u_sea_level", s.sea_level);
        uniform4f(gen, "u_isle", s.isle_cx, s.isle_cz, s.coast_margin, s.coast_fall);
        uniform1f(gen, "u_isle_mode", (float)s.isle_mode);
        uniform1f(gen, "u_dem_blur", 0.0f);
    }
    if (drawn) gpu_draw(fullscreen_mesh);

    // The heights stay the shaders' height texture; the normals go into a texture of their own, drawn
    // by OpenGL and made from the CPU field under Vulkan.
    terrain_height_tex = (uint32_t)heights;
    const bool cpu_normals = gpu_is_vulkan();
    if (!cpu_normals) {
        terrain_normal_tex =
            (uint32_t)tex_render_new(TERRAIN_N, TERRAIN_N, (int)GL_RG16F, (int)GL_RG, (int)GL_FLOAT, (int)GL_LINEAR);
        gpu_fb_attach(0, (int)terrain_normal_tex);
        uint32_t nrm = program_build("fullscreen.vert", "ternormal.frag", "");
        gpu_use_program(nrm);
        gpu_tex_bind(nrm, "u_src", 0, 1, heights);
        uniform1f(nrm, "u_half", half);
        gpu_draw(fullscreen_mesh);
        gpu_program_free(nrm);
    }

    // Heights from the cache are already in memory, the very floats the texture was given.
    field_owned = given_field ? given_field : (float*)std::malloc(sizeof(float) * (size_t)TERRAIN_N * TERRAIN_N);
    height_field = field_owned;
    if (!given_field) {
        gpu_bind_texture(1, (uint32_t)heights);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, height_field);
    }
    if (cpu_normals) normals_upload(half);
    terrain_field_sum = field_digest(height_field, (size_t)TERRAIN_N * TERRAIN_N);
    terrain_field_serial++;
    if (drawn && !key.empty()) {
        impostor_cache_texture_save(key, heights, TERRAIN_N, TERRAIN_N, 3);
        // A file a map and backend; older ones (other shaders, other images) go.
        impostor_cache_trim("heights-", 4);
    }
    if (coder.joinable()) coder.join();
    else codes = cavity_codes_new(height_field, half, water);
    cavity_upload(codes);

    gpu_fb_bind(gpu_default_fb());
    gpu_fb_free(fb);
    if (gen) gpu_program_free(gen);
    // Passes drawn into the window next expect its viewport.
    gpu_viewport(0, 0, gl_width(), gl_height());
    terrain_texel_scale = 0.0f;
    if (gpu_is_gl()) gl_check_error("terrain generate");
}

void terrain_height_uniforms_apply(uint32_t program) {
    gpu_tex_bind(program, "u_ts_height", 5, 1, (int)terrain_height_tex);
    gpu_tex_bind(program, "u_ts_normal", 18, 1, (int)(terrain_normal_tex ? terrain_normal_tex : terrain_height_tex));
    uniform1f(program, "u_ts_half", (float)terrain_frame.half);
    uniform2f(program, "u_ts_origin", terrain_frame.origin_x, terrain_frame.origin_z);
}
