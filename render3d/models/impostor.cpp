#include "render3d/models/impostor.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render3d/gpu/bc3.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/r3d.h"
#include "render3d/vk/gvk.h"
#include "runtime/deflate.h"
#include "runtime/files.h"
#include "runtime/hash.h"
#include "runtime/userdir.h"

int atlas_dump = 0;
int atlas_dump_count = 0;
int impostor_bake_flower = 0;
// The file hashes of each folder a cache key named, as the key's text holds them, made once a
// process: a start-up names the same kit and shader folders some thirty times.
static std::map<std::string, std::string> cache_folder_hashes;

void impostor_view_matrices(const Impostor* imp, float ymin, int view, float* view16, float* proj16) {
    const float r = imp->radius, h = imp->height;
    const float mid = ymin + h / 2;
    const float a = 2.0f * 3.14159265f * (float)view / (float)(imp->tiles > 0 ? imp->tiles : 1);
    Vec3 eye{sinf(a) * 4 * r, mid + 0.5f * r, -cosf(a) * 4 * r};
    Vec3 target{0, mid, 0};
    Vec3 up{0, 1, 0};
    Mat4 v, p;
    mat4_look_at(&v, &eye, &target, &up);
    mat4_ortho(&p, -r, r, -h / 2, h / 2, 0.1f, 9 * r);
    for (int i = 0; i < 16; i++) view16[i] = v.m[i], proj16[i] = p.m[i];
}

static void bake_dump(const Impostor* imp, int w, int h) {
    atlas_dump_count++;
    const std::string stem = "build/atlas_" + std::to_string(atlas_dump_count);
    ppm_alpha_as_grey = true;
    tex_write_ppm(imp->albedo, w, h, (stem + "_alpha.ppm").c_str());
    ppm_alpha_as_grey = false;
    tex_write_ppm(imp->albedo, w, h, (stem + "_color.ppm").c_str());
}

BakeTarget impostor_target_open(const int* textures, int n, int w, int h) {
    BakeTarget t{gpu_fb_new(), gpu_rb_new()};
    gpu_fb_bind(t.fb);
    for (int i = 0; i < n; i++) gpu_fb_attach(i, textures[i]);
    gpu_rb_storage(t.rb, (int)GL_DEPTH_COMPONENT24, w, h, 0);
    gpu_fb_attach_depth_rb(t.rb);
    gpu_fb_draw_buffers(n);
    gpu_viewport(0, 0, w, h);
    gpu_clear_color(0, 0, 0, 0);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_cull(0);
    gpu_blend(0);
    return t;
}

void impostor_target_close(BakeTarget t) {
    gpu_fb_bind(gpu_default_fb());
    gpu_fb_free(t.fb);
    gpu_rb_free(t.rb);
}

static Impostor* impostor_new(Model* model, int n) {
    Impostor* imp = new Impostor();
    imp->tiles = n;
    imp->radius = model->radius * (66847.0f / 65536.0f);
    imp->height = model->height;
    return imp;
}

static void atlas_mipmaps(const Impostor* imp) {
    for (int id : {imp->albedo, imp->normal}) {
        gpu_bind_texture(1, (uint32_t)id);
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        gpu_tex_mipmaps(1);
    }
}

// View i of a bake drawn into the bound bake target at x (w x h texels).
static void bake_view(Model* model, const Impostor* imp, int i, int x, int w, int h) {
    for (Prim* p : model->prims) mesh_bind_instances(p->mesh, ident_instance_buf);
    const uint32_t prog = foliage_progs[impostor_bake_flower ? FP_FLOWER_BAKE : FP_BAKE];
    gpu_use_program(prog);
    float view[16], proj[16];
    impostor_view_matrices(imp, model->ymin, i, view, proj);
    gpu_uniform_mat4(gpu_uniform_location(prog, "u_view"), view);
    gpu_uniform_mat4(gpu_uniform_location(prog, "u_proj"), proj);
    gpu_uniform1f(gpu_uniform_location(prog, "u_wind"), 0);
    gpu_uniform1f(gpu_uniform_location(prog, "u_flutter"), 0);
    gpu_viewport(x, 0, w, h);
    for (Prim* p : model->prims) {
        gpu_tex_bind(prog, "u_diff", 0, 1, p->diff);
        gpu_tex_bind(prog, "u_arm", 2, 1, p->arm);
        gpu_draw_instanced(p->mesh, 1);
    }
}

// The bake into two RGBA8 render textures; mips: their mip chains made on the GPU as well.
static Impostor* bake_atlases(Model* model, int n, int w, int h, bool mips) {
    Impostor* imp = impostor_new(model, n);
    const int W = n * w;
    imp->albedo = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    imp->normal = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    const int atlases[2] = {imp->albedo, imp->normal};
    const BakeTarget bt = impostor_target_open(atlases, 2, W, h);
    for (int i = 0; i < n; i++) bake_view(model, imp, i, i * w, w, h);
    impostor_target_close(bt);
    if (mips) atlas_mipmaps(imp);
    if (gpu_is_gl()) gpu_check("impostor bake");
    return imp;
}

Impostor* impostor_bake(Model* model, int n, int w, int h) {
    Impostor* imp = bake_atlases(model, n, w, h, true);
    if (atlas_dump) bake_dump(imp, n * w, h);
    return imp;
}

// ---- Compressed atlases ----
//
// Where the backend samples BC3, the cached bakes (the tree and boulder layers' far impostors, read
// only by the impostor draws) keep their atlases as BC3 blocks: a quarter of the RGBA8 memory. The
// bake renders RGBA8 as ever; its level 0 is read back, the mip chain is box-filtered on the CPU and
// every level encoded, so both backends sample the very same blocks.

static int encode_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > 8 ? 8 : (int)n;
}

// Level 0 of a W x h texture of four bytes a texel, read back as RGBA8 (or, with float_red, as the one
// float of an R32F texture).
static std::vector<uint8_t> level0_read(int tex, int W, int h, bool float_red = false) {
    std::vector<uint8_t> px((size_t)W * (size_t)h * 4);
    gpu_bind_texture(1, (uint32_t)tex);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    if (float_red) gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, px.data());
    else gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
    return px;
}

// The same, the texture freed afterwards.
static std::vector<uint8_t> atlas_take(int tex, int W, int h) {
    std::vector<uint8_t> px = level0_read(tex, W, h);
    gpu_tex_free(tex);
    return px;
}

// The BC3 chain of an atlas whose level 0 is px (consumed). cover holds the coverage of every level,
// one byte a texel, level after level: the albedo (make_cover) writes it from its alpha, the normal
// atlas reads it, so that both fit their colours to the texels the alpha test keeps.
static std::vector<uint8_t> chain_encode(std::vector<uint8_t> px, int W, int h, int levels,
                                         std::vector<uint8_t>* cover, bool make_cover) {
    std::vector<uint8_t> out(bc3_chain_size(W, h, levels)), next;
    size_t cover_total = 0;
    for (int l = 0, lw = W, lh = h; l < levels; l++, lw = lw / 2 > 0 ? lw / 2 : 1, lh = lh / 2 > 0 ? lh / 2 : 1)
        cover_total += (size_t)lw * (size_t)lh;
    if (make_cover) cover->assign(cover_total, 0);
    if (cover->size() != cover_total) cover->assign(cover_total, 1);
    size_t at = 0, cat = 0;
    int lw = W, lh = h;
    for (int l = 0; l < levels; l++) {
        const size_t n = (size_t)lw * (size_t)lh;
        if (make_cover)
            for (size_t i = 0; i < n; i++) (*cover)[cat + i] = px[i * 4 + 3];
        bc3_encode(px.data(), lw, lh, cover->data() + cat, out.data() + at, encode_threads());
        at += bc3_size(lw, lh);
        cat += n;
        const int w2 = lw / 2 > 0 ? lw / 2 : 1, h2 = lh / 2 > 0 ? lh / 2 : 1;
        if (l + 1 < levels) {
            next.resize((size_t)w2 * (size_t)h2 * 4);
            rgba_half(px.data(), lw, lh, next.data());
            px.swap(next);
        }
        lw = w2;
        lh = h2;
    }
    return out;
}

// Trilinear filtering reads a level above k only where an impostor stands taller on screen than
// h >> k texels: once that is the frame's whole height, the levels above k change no pixel.
int impostor_levels_unseen(int h, int levels, int view_h) {
    int k = 0;
    while (view_h > 0 && k + 1 < levels && (h >> (k + 1)) >= view_h) k++;
    return k;
}

// A sampled texture of a W x h BC3 chain, filtered as a baked atlas after its mipmaps; the levels
// the window cannot show are left out (three quarters of the atlas memory a level).
static int atlas_from_chain(int W, int h, int levels, const uint8_t* chain) {
    const int id = gpu_tex_new();
    gpu_bind_texture(1, (uint32_t)id);
    for (int k = impostor_levels_unseen(h, levels, r3d_window_h()); k > 0; k--, levels--) {
        chain += bc3_size(W, h);
        W = W / 2 > 0 ? W / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
    }
    gpu_tex_upload_bc3(W, h, levels, chain);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    return id;
}

// Replaces a bake's RGBA8 atlases (without mips) by BC3 ones; chains gets both atlases' blocks.
static void atlases_compress(Impostor* imp, int W, int h, std::vector<uint8_t>* chains) {
    const int levels = gvk_mip_count(W, h);
    std::vector<uint8_t> cover;
    int* ids[2] = {&imp->albedo, &imp->normal};
    for (int k = 0; k < 2; k++) {
        chains[k] = chain_encode(atlas_take(*ids[k], W, h), W, h, levels, &cover, k == 0);
        *ids[k] = atlas_from_chain(W, h, levels, chains[k].data());
    }
}

// The levels of a bake whose tiles (views w texels wide) can be encoded one by one: as long as a
// tile's width at the level is a multiple of the block width, its blocks are whole and its mip
// texels its own. 0 when a view is not a multiple of 4 wide.
static int tile_levels(int w, int levels) {
    int l = 0;
    while (l < levels && w % (4 << l) == 0) l++;
    return l;
}

// A compressed bake drawn one view at a time into two tile-sized targets, each view's tiles folded
// into the BC3 chains at once, so that no atlas-sized target, depth buffer or read-back exists: the
// blocks and mip texels are those of the whole atlas made at once. The levels below tile_levels are
// encoded tile by tile; from the first level after them the atlas is gathered whole (a few hundred
// texels) and its chain finished as chain_encode does. chains gets both atlases' blocks.
static Impostor* bake_compressed(Model* model, int n, int w, int h, std::vector<uint8_t>* chains) {
    Impostor* imp = impostor_new(model, n);
    const int W = n * w, levels = gvk_mip_count(W, h), tl = tile_levels(w, levels);
    for (int k = 0; k < 2; k++) chains[k].assign(bc3_chain_size(W, h, levels), 0);
    const int tiles[2] = {tex_render_new(w, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR),
                          tex_render_new(w, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR)};
    // The level sizes and each level's offset in a chain.
    std::vector<int> lw(levels), lh(levels);
    std::vector<size_t> at(levels);
    for (int l = 0, cw = W, ch = h; l < levels; l++, cw = cw / 2 > 0 ? cw / 2 : 1, ch = ch / 2 > 0 ? ch / 2 : 1) {
        lw[l] = cw, lh[l] = ch;
        at[l] = l ? at[l - 1] + bc3_size(lw[l - 1], lh[l - 1]) : 0;
    }
    const int gw = tl < levels ? lw[tl] : 1, gh = tl < levels ? lh[tl] : 1, gtw = tl < levels ? (w >> tl) : 0;
    std::vector<uint8_t> gathered[2] = {std::vector<uint8_t>((size_t)gw * gh * 4), std::vector<uint8_t>((size_t)gw * gh * 4)};
    std::vector<uint8_t> px[2], next, mask, blocks;
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    for (int i = 0; i < n; i++) {
        const BakeTarget bt = impostor_target_open(tiles, 2, w, h);
        bake_view(model, imp, i, 0, w, h);
        impostor_target_close(bt);
        for (int k = 0; k < 2; k++) {
            px[k].resize((size_t)w * (size_t)h * 4);
            gpu_bind_texture(1, (uint32_t)tiles[k]);
            gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px[k].data());
        }
        int tw = w;
        for (int l = 0; l < tl; l++) {
            const size_t texels = (size_t)tw * (size_t)lh[l];
            mask.resize(texels);
            for (size_t t = 0; t < texels; t++) mask[t] = px[0][t * 4 + 3];
            const size_t row = (size_t)(tw / 4) * 16, rows = (size_t)(lh[l] + 3) / 4, full = (size_t)(lw[l] / 4) * 16;
            blocks.resize(row * rows);
            for (int k = 0; k < 2; k++) {
                bc3_encode(px[k].data(), tw, lh[l], mask.data(), blocks.data(), encode_threads());
                for (size_t r = 0; r < rows; r++)
                    memcpy(chains[k].data() + at[l] + r * full + (size_t)i * row, blocks.data() + r * row, row);
                next.resize((size_t)(tw / 2) * (size_t)(l + 1 < levels ? lh[l + 1] : 1) * 4);
                rgba_half(px[k].data(), tw, lh[l], next.data());
                px[k].swap(next);
            }
            tw /= 2;
        }
        if (tl < levels)
            for (int k = 0; k < 2; k++)
                for (int y = 0; y < gh; y++)
                    memcpy(gathered[k].data() + ((size_t)y * gw + (size_t)i * gtw) * 4, px[k].data() + (size_t)y * gtw * 4,
                           (size_t)gtw * 4);
    }
    for (int k = 0; k < 2; k++) gpu_tex_free(tiles[k]);
    std::vector<uint8_t> cover;
    for (int k = 0; k < 2 && tl < levels; k++) {
        const std::vector<uint8_t> rest = chain_encode(gathered[k], gw, gh, levels - tl, &cover, k == 0);
        memcpy(chains[k].data() + at[tl], rest.data(), rest.size());
    }
    if (gpu_is_gl()) gpu_check("impostor bake");
    imp->albedo = atlas_from_chain(W, h, levels, chains[0].data());
    imp->normal = atlas_from_chain(W, h, levels, chains[1].data());
    return imp;
}

// ---- Bake cache ----
//
// A bake's two atlases are kept in the user's cache folder under a key of everything the bake reads:
// the renderer (its name carries the backend: the two backends' bakes differ by their rounding, so
// each keeps files of its own), the model's whole folder, its node, the view count and tile size, and
// the shader tree. File layout: the 8-byte magic, then nine little-endian 32-bit words (atlas width, height,
// views, format, mip levels, then for the albedo and the normal in turn the bytes of its data and of
// its zlib stream), then the two zlib streams. Format 0: the RGBA8 level 0 (the mipmaps are made
// again from it as the driver makes them after a bake); format 1: the whole BC3 chain, uploaded as
// it is. Format 2 holds one texture rather than two atlases (a bake of its own, such as the ground-cover carpet): its
// RGBA8 level 0 as the first atlas, the second with no data and no stream. Format 3 is the same for
// a texture of one float a texel (the terrain's shadow). Format 5 is the sky's light in one stream:
// the 128 x 64 irradiance and the views layers of the w x h prefiltered map (three half floats a
// texel), then the 256 x 256 BRDF table (two half floats a texel).

constexpr int kR32F = 0x822E;
static const char kCacheMagic[8] = {'T', 'V', 'I', 'M', 'P', '0', '0', '2'};
constexpr size_t kCacheHead = 8 + 9 * 4;

std::string impostor_cache_dir = "";  // empty: the user's cache folder

static void hash_folder(std::string* text, const std::string& dir) {
    auto it = cache_folder_hashes.find(dir);
    if (it == cache_folder_hashes.end()) {
        std::string lines;
        std::vector<std::string> names = dir_list(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            std::string body;
            if (!file_read_all(dir + "/" + n, &body)) continue;
            uint8_t d[32];
            sha256(body.data(), body.size(), d);
            lines += n + ":" + hex_encode(d, 32) + "\n";
        }
        it = cache_folder_hashes.emplace(dir, std::move(lines)).first;
    }
    *text += it->second;
}

std::string impostor_cache_key(const std::string& model_dir, const std::string& node, int views, int w, int h) {
    std::string text = std::string("impostor 1\n") + gpu_renderer_name() + "\n" + node + "\n" +
                       std::to_string(views) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                       std::to_string(impostor_bake_flower) + "\n";
    hash_folder(&text, model_dir);
    hash_folder(&text, shader_root + "/shaders");
    return sha256_hex(text);
}

// Without a GPU (a headless copy of the game) a bake draws nothing and an upload keeps nothing: the
// cache is neither read nor written.
static bool cache_on() { return gpu_live(); }

static std::string cache_folder() {
    return impostor_cache_dir.empty() ? cache_dir("Tavrin Vero/impostors") : impostor_cache_dir;
}

static std::string cache_path(const std::string& key) { return cache_folder() + "/" + key + ".bin"; }

static uint32_t word_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | (uint8_t)b[at + (size_t)i];
    return v;
}

static void word_put(std::string* b, uint32_t v) {
    for (int i = 0; i < 4; i++) b->push_back((char)((v >> (8 * i)) & 255));
}

// Bytes of an atlas's data in a format, 0 for a format or size the cache does not hold.
static uint64_t cache_raw_bytes(uint32_t format, uint32_t w, uint32_t h, uint32_t levels, uint32_t views) {
    if (w < 1 || h < 1 || w > 65536 || h > 65536) return 0;
    if (format == 5)
        return levels == 1 && views >= 1 && views <= 16 ? 128 * 64 * 6 + (uint64_t)w * h * 6 * views + 256 * 256 * 4
                                                        : 0;
    if (format == 0 || format == 2 || format == 3) return levels == 1 ? (uint64_t)w * h * 4 : 0;
    if ((format == 1 || format == 4) && levels == (uint32_t)gvk_mip_count((int)w, (int)h))
        return bc3_chain_size((int)w, (int)h, (int)levels);
    return 0;
}

bool impostor_cache_header(const std::string& b, ImpostorCacheHeader* out) {
    if (b.size() < kCacheHead || memcmp(b.data(), kCacheMagic, 8) != 0) return false;
    ImpostorCacheHeader c;
    c.w = word_at(b, 8);
    c.h = word_at(b, 12);
    c.views = word_at(b, 16);
    c.format = word_at(b, 20);
    c.levels = word_at(b, 24);
    for (int k = 0; k < 2; k++) {
        c.raw[k] = word_at(b, 28 + 8 * (size_t)k);
        c.zlen[k] = word_at(b, 32 + 8 * (size_t)k);
    }
    const uint64_t raw = cache_raw_bytes(c.format, c.w, c.h, c.levels, c.views);
    // A single texture's file has no second atlas, not even an empty stream.
    const bool single = c.format >= 2;
    const uint64_t raw1 = single ? 0 : raw;
    if (raw == 0 || c.raw[0] != raw || c.raw[1] != raw1 || (single && c.zlen[1] != 0)) return false;
    if ((uint64_t)c.zlen[0] + c.zlen[1] != b.size() - kCacheHead) return false;
    c.at[0] = kCacheHead;
    c.at[1] = kCacheHead + c.zlen[0];
    *out = c;
    return true;
}

// The inflated data of a file's two atlases (one buffer each, so that both inflate at once), kept for
// the next cache read until impostor_cache_scratch_free: a fresh buffer per atlas paid its page faults
// and zero fill each time.
struct CacheScratch {
    uint8_t* px = nullptr;
    size_t size = 0;
};
static CacheScratch cache_px[2];

void impostor_cache_scratch_free() {
    for (CacheScratch& s : cache_px) {
        std::free(s.px);
        s = CacheScratch{};
    }
}

// The game's own inflater: several times zlib's speed on these streams. A stream that does not fill
// the data's exact length fails the read.
static bool cache_inflate(int slot, const uint8_t* src, uint32_t len, uint32_t raw) {
    CacheScratch& s = cache_px[slot];
    if (len > (uint32_t)INT32_MAX || raw > (uint32_t)INT32_MAX) return false;
    if (s.size < raw) {
        std::free(s.px);
        s.px = (uint8_t*)std::malloc(raw ? raw : 1);
        s.size = s.px ? raw : 0;
        if (!s.px) return false;
    }
    if (zlib_inflate(src, (int32_t)len, s.px, (int32_t)raw) != (int32_t)raw) return false;
    return true;
}

// The bytes and header of the cache file at path when it is valid and holds views in a W x h atlas
// in the format.
static bool cache_read(const std::string& path, int W, int h, int views, uint32_t format, std::string* b,
                       ImpostorCacheHeader* c) {
    return file_read_all(path, b) && impostor_cache_header(*b, c) && c->w == (uint32_t)W && c->h == (uint32_t)h &&
           c->views == (uint32_t)views && c->format == format;
}

// A W x h render texture holding the RGBA8 level 0 px, made as a bake's target is.
static int rgba_upload(int W, int h, const uint8_t* px) {
    const int id = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    gpu_tex_upload((int)GL_RGBA8, W, h, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px);
    return id;
}

// The atlases of a cache file in the wanted format, or null when it is missing, of another size or
// format, or damaged.
static Impostor* cache_load(const std::string& path, Model* model, int n, int w, int h, uint32_t format) {
    std::string b;
    ImpostorCacheHeader c;
    if (!cache_read(path, n * w, h, n, format, &b, &c)) return nullptr;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(b.data());
    Impostor* imp = impostor_new(model, n);
    // The normal atlas inflates on a thread of its own while the albedo inflates and uploads here.
    bool ok[2] = {false, false};
    std::thread second([&] { ok[1] = cache_inflate(1, src + c.at[1], c.zlen[1], c.raw[1]); });
    ok[0] = cache_inflate(0, src + c.at[0], c.zlen[0], c.raw[0]);
    int* ids[2] = {&imp->albedo, &imp->normal};
    for (int k = 0; k < 2; k++) {
        if (k == 1) second.join();
        if (!ok[k]) {
            if (k == 0) second.join();
            if (k) gpu_tex_free(imp->albedo);
            delete imp;
            return nullptr;
        }
        // OpenGL makes an RGBA8 chain on the CPU, the way the driver does after a bake.
        if (format == 1) *ids[k] = atlas_from_chain((int)c.w, h, (int)c.levels, cache_px[k].px);
        else if (gpu_is_gl()) *ids[k] = tex_atlas_rgba8((int)c.w, h, cache_px[k].px);
        else *ids[k] = rgba_upload((int)c.w, h, cache_px[k].px);
    }
    if (format == 0 && !gpu_is_gl()) atlas_mipmaps(imp);
    return imp;
}

// Writes the two atlases' data (RGBA8 level 0 or BC3 chains, per format) as a cache file, deflated at
// the level (0: stored, read back at copying speed); an atlas without data (format 2's second) gets no
// stream.
static void cache_save(const std::string& path, int W, int h, int views, uint32_t format, uint32_t levels,
                       const std::vector<uint8_t>* data, int level = 1) {
    std::string out(kCacheMagic, 8);
    std::string streams[2];
    for (int k = 0; k < 2; k++) {
        if (data[k].empty()) continue;
        uLongf len = compressBound(data[k].size());
        streams[k].resize(len);
        if (compress2(reinterpret_cast<Bytef*>(streams[k].data()), &len, data[k].data(), data[k].size(), level) != Z_OK)
            return;
        streams[k].resize(len);
    }
    for (uint32_t v : {(uint32_t)W, (uint32_t)h, (uint32_t)views, format, levels, (uint32_t)data[0].size(),
                       (uint32_t)streams[0].size(), (uint32_t)data[1].size(), (uint32_t)streams[1].size()})
        word_put(&out, v);
    out += streams[0];
    out += streams[1];
    mkdir_p(path_dirname(path));
    // A file of this process's own, renamed into place: a reader never sees half of one.
    const std::string tmp = path + "." + std::to_string((long)getpid()) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return;
    const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    if (fclose(f) != 0 || !ok || rename(tmp.c_str(), path.c_str()) != 0) unlink(tmp.c_str());
}

// The RGBA8 level 0 of both atlases, read back for a format 0 file.
static void cache_save_rgba(const std::string& path, const Impostor* imp, int W, int h) {
    const std::vector<uint8_t> px[2] = {level0_read(imp->albedo, W, h), level0_read(imp->normal, W, h)};
    cache_save(path, W, h, imp->tiles, 0, 1, px);
}

int impostor_cache_texture_load(const std::string& key, int w, int h, int format) {
    std::string b;
    ImpostorCacheHeader c;
    if ((format != 2 && format != 3) || key.empty() || !cache_on() ||
        !cache_read(cache_path(key), w, h, 1, (uint32_t)format, &b, &c))
        return 0;
    if (!cache_inflate(0, reinterpret_cast<const uint8_t*>(b.data()) + c.at[0], c.zlen[0], c.raw[0])) return 0;
    if (format == 2) return rgba_upload(w, h, cache_px[0].px);
    const int id = tex_render_new(w, h, kR32F, (int)GL_RED, (int)GL_FLOAT, (int)GL_LINEAR);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    gpu_tex_upload(kR32F, w, h, (int)GL_RED, (int)GL_FLOAT, cache_px[0].px);
    return id;
}

float* impostor_cache_floats_read(const std::string& key, int w, int h) {
    std::string b;
    ImpostorCacheHeader c;
    if (key.empty() || !cache_read(cache_path(key), w, h, 1, 3, &b, &c) || c.zlen[0] > (uint32_t)INT32_MAX ||
        c.raw[0] > (uint32_t)INT32_MAX)
        return nullptr;
    float* f = (float*)std::malloc(c.raw[0]);
    if (f && zlib_inflate(reinterpret_cast<const uint8_t*>(b.data()) + c.at[0], (int32_t)c.zlen[0],
                          reinterpret_cast<uint8_t*>(f), (int32_t)c.raw[0]) == (int32_t)c.raw[0])
        return f;
    std::free(f);
    return nullptr;
}

void impostor_cache_texture_save(const std::string& key, int tex, int w, int h, int format) {
    if (key.empty() || (format != 2 && format != 3) || !cache_on()) return;
    const std::vector<uint8_t> data[2] = {level0_read(tex, w, h, format == 3), {}};
    // Float heights barely deflate (a quarter smaller) and inflating them took longer than reading the
    // whole file: they are stored.
    cache_save(cache_path(key), w, h, 1, (uint32_t)format, 1, data, format == 3 ? 0 : 1);
}

bool impostor_cache_chain_load(const std::string& key, int* w, int* h, std::vector<uint8_t>* chain) {
    std::string b;
    ImpostorCacheHeader c;
    if (key.empty() || !cache_on() || !file_read_all(cache_path(key), &b) || !impostor_cache_header(b, &c) ||
        c.format != 4 || c.views != 1)
        return false;
    chain->resize(c.raw[0]);
    if (c.zlen[0] > (uint32_t)INT32_MAX ||
        zlib_inflate(reinterpret_cast<const uint8_t*>(b.data()) + c.at[0], (int32_t)c.zlen[0], chain->data(),
                     (int32_t)c.raw[0]) != (int32_t)c.raw[0])
        return false;
    *w = (int)c.w;
    *h = (int)c.h;
    return true;
}

void impostor_cache_chain_save(const std::string& key, int w, int h, const std::vector<uint8_t>& chain) {
    const uint32_t levels = (uint32_t)gvk_mip_count(w, h);
    if (key.empty() || !cache_on() || chain.size() != bc3_chain_size(w, h, (int)levels)) return;
    const std::vector<uint8_t> data[2] = {chain, {}};
    // BC3 blocks deflate little: stored, they read back at copying speed.
    cache_save(cache_path(key), w, h, 1, 4, levels, data, 0);
}

bool impostor_cache_data_load(const std::string& key, int w, int h, int views, int format, std::vector<uint8_t>* data) {
    std::string b;
    ImpostorCacheHeader c;
    if (key.empty() || !cache_on() || !cache_read(cache_path(key), w, h, views, (uint32_t)format, &b, &c) ||
        c.zlen[0] > (uint32_t)INT32_MAX)
        return false;
    data->resize(c.raw[0]);
    return zlib_inflate(reinterpret_cast<const uint8_t*>(b.data()) + c.at[0], (int32_t)c.zlen[0], data->data(),
                        (int32_t)c.raw[0]) == (int32_t)c.raw[0];
}

void impostor_cache_data_save(const std::string& key, int w, int h, int views, int format,
                              const std::vector<uint8_t>& data) {
    if (key.empty() || !cache_on() || w < 1 || h < 1 ||
        data.size() != cache_raw_bytes((uint32_t)format, (uint32_t)w, (uint32_t)h, 1, (uint32_t)views))
        return;
    const std::vector<uint8_t> streams[2] = {data, {}};
    cache_save(cache_path(key), w, h, views, (uint32_t)format, 1, streams, 0);
}

ImpostorKeySalt impostor_cache_key_salt() {
    ImpostorKeySalt s;
    s.head = std::string("texture 1\n") + gpu_renderer_name() + "\n";
    hash_folder(&s.tail, shader_root + "/shaders");
    return s;
}

std::string impostor_cache_key_salted(const ImpostorKeySalt& salt, const std::string& what) {
    return sha256_hex(salt.head + what + "\n" + salt.tail);
}

std::string impostor_cache_key_of(const std::string& what) {
    return impostor_cache_key_salted(impostor_cache_key_salt(), what);
}

void impostor_cache_trim(const std::string& prefix, int keep, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? cache_folder() : folder;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0) continue;
        const fs::file_time_type t = it->last_write_time(ec);
        if (!ec) files.emplace_back(t, it->path());
    }
    if ((int)files.size() <= keep) return;
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = (size_t)std::max(keep, 0); i < files.size(); i++) fs::remove(files[i].second, ec);
}

Impostor* impostor_bake_cached(Model* model, int views, int w, int h, const std::string& key, bool keep_rgba) {
    if (key.empty() || atlas_dump || !cache_on()) return impostor_bake(model, views, w, h);
    const int W = views * w;
    const bool bc3 = !keep_rgba && gpu_tex_bc3_ok();
    const std::string path = cache_path(key);
    if (Impostor* imp = cache_load(path, model, views, w, h, bc3 ? 1 : 0)) return imp;
    if (!bc3) {
        Impostor* imp = impostor_bake(model, views, w, h);
        cache_save_rgba(path, imp, W, h);
        return imp;
    }
    std::vector<uint8_t> chains[2];
    Impostor* imp = tile_levels(w, gvk_mip_count(W, h)) > 0 ? bake_compressed(model, views, w, h, chains) : nullptr;
    if (!imp) {
        imp = bake_atlases(model, views, w, h, false);
        atlases_compress(imp, W, h, chains);
    }
    cache_save(path, W, h, views, 1, (uint32_t)gvk_mip_count(W, h), chains);
    return imp;
}
