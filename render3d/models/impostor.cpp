#include "render3d/models/impostor.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/scatter.h"
#include "runtime/files.h"
#include "runtime/hash.h"
#include "runtime/userdir.h"

int atlas_dump = 0;
int atlas_dump_count = 0;
int impostor_bake_flower = 0;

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

Impostor* impostor_bake(Model* model, int n, int w, int h) {
    Impostor* imp = new Impostor();
    imp->tiles = n;
    imp->radius = model->radius * (66847.0f / 65536.0f);
    imp->height = model->height;
    const int W = n * w;
    imp->albedo = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    imp->normal = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    const int atlases[2] = {imp->albedo, imp->normal};
    const BakeTarget bt = impostor_target_open(atlases, 2, W, h);
    for (Prim* p : model->prims) mesh_bind_instances(p->mesh, ident_instance_buf);
    const uint32_t prog = foliage_progs[impostor_bake_flower ? FP_FLOWER_BAKE : FP_BAKE];
    gpu_use_program(prog);
    const int u_view = gpu_uniform_location(prog, "u_view"), u_proj = gpu_uniform_location(prog, "u_proj");
    const int u_wind = gpu_uniform_location(prog, "u_wind"), u_flutter = gpu_uniform_location(prog, "u_flutter");
    float view[16], proj[16];
    for (int i = 0; i < n; i++) {
        impostor_view_matrices(imp, model->ymin, i, view, proj);
        gpu_uniform_mat4(u_view, view);
        gpu_uniform_mat4(u_proj, proj);
        gpu_uniform1f(u_wind, 0);
        gpu_uniform1f(u_flutter, 0);
        gpu_viewport(i * w, 0, w, h);
        for (Prim* p : model->prims) {
            gpu_tex_bind(prog, "u_diff", 0, 1, p->diff);
            gpu_tex_bind(prog, "u_arm", 2, 1, p->arm);
            gpu_draw_instanced(p->mesh, 1);
        }
    }
    impostor_target_close(bt);
    for (int id : {imp->albedo, imp->normal}) {
        gpu_bind_texture(1, (uint32_t)id);
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        gpu_tex_mipmaps(1);
    }
    if (gpu_is_gl()) gpu_check("impostor bake");
    if (atlas_dump) bake_dump(imp, W, h);
    return imp;
}

// ---- Bake cache ----
//
// A bake's two atlases (level 0; the mipmaps are made again from it exactly as after a bake) are
// kept in the user's cache folder under a key of everything the bake reads: the renderer, the
// model's whole folder, its node, the view count and tile size, and the shader tree. File layout:
// the 8-byte magic, then six little-endian 32-bit words (atlas width, height, views, bytes of one
// atlas, compressed bytes of the albedo, of the normal), then the two zlib streams.

static const char kCacheMagic[8] = {'T', 'V', 'I', 'M', 'P', '0', '0', '1'};

std::string impostor_cache_dir = "";  // empty: the user's cache folder

static void hash_folder(std::string* text, const std::string& dir) {
    std::vector<std::string> names = dir_list(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string body;
        if (!file_read_all(dir + "/" + n, &body)) continue;
        uint8_t d[32];
        sha256(body.data(), body.size(), d);
        *text += n + ":" + hex_encode(d, 32) + "\n";
    }
}

std::string impostor_cache_key(const std::string& model_dir, const std::string& node, int views, int w, int h) {
    std::string text = std::string("impostor 1\n") + gpu_renderer_name() + "\n" + node + "\n" +
                       std::to_string(views) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                       std::to_string(impostor_bake_flower) + "\n";
    hash_folder(&text, model_dir);
    hash_folder(&text, shader_root + "/shaders");
    return sha256_hex(text);
}

static std::string cache_path(const std::string& key) {
    const std::string dir = impostor_cache_dir.empty() ? cache_dir("Tavrin Vero/impostors") : impostor_cache_dir;
    return dir + "/" + key + ".bin";
}

static uint32_t word_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | (uint8_t)b[at + (size_t)i];
    return v;
}

static void word_put(std::string* b, uint32_t v) {
    for (int i = 0; i < 4; i++) b->push_back((char)((v >> (8 * i)) & 255));
}

static void atlas_mipmaps(const Impostor* imp) {
    for (int id : {imp->albedo, imp->normal}) {
        gpu_bind_texture(1, (uint32_t)id);
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        gpu_tex_mipmaps(1);
    }
}

// The inflated level 0 of one atlas, kept for the next cache read until impostor_cache_scratch_free:
// a fresh buffer per atlas paid its page faults and zero fill each time (a conifer's is 75 MB).
static std::unique_ptr<uint8_t[]> cache_px;
static size_t cache_px_size = 0;

void impostor_cache_scratch_free() {
    cache_px.reset();
    cache_px_size = 0;
}

static bool cache_inflate(const uint8_t* src, uint32_t len, uint32_t raw) {
    if (cache_px_size < raw) {
        cache_px.reset();
        cache_px.reset(new uint8_t[raw]);
        cache_px_size = raw;
    }
    uLongf got = raw;
    return uncompress(cache_px.get(), &got, src, len) == Z_OK && got == raw;
}

// The atlases of a cache file, or null when it is missing, of another size or damaged.
static Impostor* cache_load(const std::string& path, Model* model, int n, int w, int h) {
    std::string b;
    if (!file_read_all(path, &b) || b.size() < 32 || memcmp(b.data(), kCacheMagic, 8) != 0) return nullptr;
    const uint32_t W = word_at(b, 8), H = word_at(b, 12), views = word_at(b, 16), raw = word_at(b, 20);
    const uint32_t ca = word_at(b, 24), cn = word_at(b, 28);
    if (W != (uint32_t)(n * w) || H != (uint32_t)h || views != (uint32_t)n || (uint64_t)raw != (uint64_t)W * H * 4)
        return nullptr;
    if ((uint64_t)ca + cn != b.size() - 32) return nullptr;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(b.data()) + 32;
    if (!cache_inflate(src, ca, raw)) return nullptr;
    Impostor* imp = new Impostor();
    imp->tiles = n;
    imp->radius = model->radius * (66847.0f / 65536.0f);
    imp->height = model->height;
    imp->albedo = tex_render_new((int)W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    imp->normal = tex_render_new((int)W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    // One atlas inflated and uploaded at a time, through the one buffer.
    gpu_bind_texture(1, (uint32_t)imp->albedo);
    gpu_tex_upload((int)GL_RGBA8, (int)W, h, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, cache_px.get());
    if (!cache_inflate(src + ca, cn, raw)) {
        gpu_tex_free(imp->albedo);
        gpu_tex_free(imp->normal);
        delete imp;
        return nullptr;
    }
    gpu_bind_texture(1, (uint32_t)imp->normal);
    gpu_tex_upload((int)GL_RGBA8, (int)W, h, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, cache_px.get());
    atlas_mipmaps(imp);
    return imp;
}

static void cache_save(const std::string& path, const Impostor* imp, int W, int h) {
    const uLong raw = (uLong)W * (uLong)h * 4;
    std::vector<uint8_t> px(raw);
    std::string out(kCacheMagic, 8);
    std::string streams[2];
    const int ids[2] = {imp->albedo, imp->normal};
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    for (int k = 0; k < 2; k++) {
        gpu_bind_texture(1, (uint32_t)ids[k]);
        gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
        uLongf len = compressBound(raw);
        streams[k].resize(len);
        if (compress2(reinterpret_cast<Bytef*>(streams[k].data()), &len, px.data(), raw, 1) != Z_OK) return;
        streams[k].resize(len);
    }
    for (uint32_t v : {(uint32_t)W, (uint32_t)h, (uint32_t)imp->tiles, (uint32_t)raw, (uint32_t)streams[0].size(),
                       (uint32_t)streams[1].size()})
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

Impostor* impostor_bake_cached(Model* model, int views, int w, int h, const std::string& key) {
    if (!gpu_is_gl() || key.empty() || atlas_dump) return impostor_bake(model, views, w, h);
    const std::string path = cache_path(key);
    if (Impostor* imp = cache_load(path, model, views, w, h)) return imp;
    Impostor* imp = impostor_bake(model, views, w, h);
    cache_save(path, imp, views * w, h);
    return imp;
}
