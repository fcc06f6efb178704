// Textures: ids, uploads, parameters, mipmaps, read-back, units and sampler binds, with the shadow
// rows; and the textures made from pixels, PNG, HDR and PPM files.
#include "render3d/gpu/texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "render3d/gpu/bc3.h"
#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/glcheck.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/ppm.h"
#include "render3d/vk/gvk.h"
#include "runtime/pack.h"

std::vector<int32_t> gpu_tex_shadow;
GpuTexUnits gpu_tex_units = {0, 0, 0, {}};
int32_t tex_aniso_level = 16 << 16;
bool ppm_alpha_as_grey = false;
int gpu_tex_bc3_off = 0;
static int gl_bc3_known = -1;  // the OpenGL context's S3TC extension: -1 not looked up yet

namespace {
// Formats that other modules still name locally.
constexpr int kR16 = 0x822A;
constexpr int kRG8 = 0x822B;
constexpr int kSRGB8 = 0x8C41;
constexpr int kSRGB8_ALPHA8 = 0x8C43;
constexpr int kRGB9E5 = 0x8C3D;
constexpr int kUINT_5_9_9_9_REV = 0x8C3E;

constexpr int kUnits = 32;

int32_t float_bits(float f) {
    int32_t b;
    memcpy(&b, &f, 4);
    return b;
}

int32_t* row_of(int id) {
    int s = gpu_tex_slot(id);
    return s < 0 ? nullptr : &gpu_tex_shadow[(size_t)s];
}

// The shadow row of a 2D texture after an upload of level 0 (or a whole chain).
int32_t* record_2d(int id, int w, int h, int ifmt) {
    int32_t* r = row_of(id);
    if (r) {
        r[TEXS_KIND] = 1;
        r[TEXS_W] = w;
        r[TEXS_H] = h;
        r[TEXS_LAYERS] = 1;
        r[TEXS_IFMT] = ifmt;
    }
    return r;
}

// The bound ids and the unit table after a bind of id as kind on the active unit.
void record_bind(int kind, int id) {
    GpuTexUnits& t = gpu_tex_units;
    if (kind == 2) {
        t.bound_array = id;
        return;
    }
    t.bound_2d = id;
    if (t.unit.empty()) t.unit.assign(kUnits, -1);
    if (t.active >= 0 && t.active < kUnits) t.unit[(size_t)t.active] = id;
}
}  // namespace

int gpu_tex_target(int kind) { return kind == 2 ? (int)GL_TEXTURE_2D_ARRAY : (int)GL_TEXTURE_2D; }

int gpu_tex_slot(int id) {
    if (id < 1) return -1;
    int64_t cap = (int64_t)gpu_tex_shadow.size() / TEXS_FIELDS;
    if (id >= cap) {
        int64_t grown = cap * 2 > 256 ? cap * 2 : 256;
        while (grown <= id) grown *= 2;
        gpu_tex_shadow.resize((size_t)(grown * TEXS_FIELDS), 0);
    }
    return id * TEXS_FIELDS;
}

int gpu_tex_bound(int kind) { return kind == 2 ? gpu_tex_units.bound_array : gpu_tex_units.bound_2d; }

int gpu_tex_new() {
    if (gpu_is_vulkan()) return (int)gvk_image_new();
    return (int)gl_texture_gen();
}

bool gpu_tex_valid(int id) {
    if (gpu_is_vulkan()) return id >= 1 && id < gvk_image_count() && gvk_image_exists((uint32_t)id);
    return id > 0;
}

void gpu_active_unit(int unit) {
    gpu_tex_units.active = unit;
    if (!gpu_is_gl()) return;
    GpuBindCache& c = gpu_bind_cache;
    if (gpu_bind_known() && c.active == unit) return;
    glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
    c.active = unit;
}

// Counted in the draw statistics when it reaches the driver.
void gpu_bind_texture(int kind, uint32_t id) {
    record_bind(kind, (int)id);
    if (!gpu_is_gl()) {
        drawstats_tex_bind();
        return;
    }
    GpuBindCache& c = gpu_bind_cache;
    const bool known = gpu_bind_known();
    const int u = c.active;
    int* held = u >= 0 && u < kUnits ? &c.tex[kind == 2 ? 1 : 0][u] : nullptr;
    if (known && held && *held == (int)id) return;
    drawstats_tex_bind();
    glBindTexture((GLenum)gpu_tex_target(kind), id);
    if (held) *held = (int)id;
}

void gpu_pixel_store(int pname, int value) {
    if (gpu_is_vulkan()) {
        if (pname == (int)GL_UNPACK_SWAP_BYTES) gvk_swap_bytes = value == 1;
        return;
    }
    glPixelStorei((GLenum)pname, value);
    gpu_check("pixel store");
}

void gpu_tex_upload(int ifmt, int w, int h, int format, int type, const void* data, bool mips) {
    int id = gpu_tex_units.bound_2d;
    if (gpu_is_vulkan()) {
        gvk_image_replace_flush((uint32_t)id);
        gvk_image_create((uint32_t)id, 0, (uint32_t)ifmt, w, h, 1, data != nullptr && mips);
        if (data) gvk_image_upload((uint32_t)id, (uint32_t)ifmt, w, h, 1, (uint32_t)format, (uint32_t)type, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, ifmt, w, h, 0, (GLenum)format, (GLenum)type, data);
        if (gpu_glcheck_on())
            gpu_check(("a " + std::to_string(w) + "x" + std::to_string(h) + " texture upload (format " +
                       std::to_string(ifmt) + ")")
                          .c_str());
    }
    record_2d(id, w, h, ifmt);
}

void gpu_tex_upload_array(int ifmt, int w, int h, int layers, int format, int type, const void* data) {
    int id = gpu_tex_units.bound_array;
    if (gpu_is_vulkan()) {
        gvk_image_replace_flush((uint32_t)id);
        gvk_image_create((uint32_t)id, 1, (uint32_t)ifmt, w, h, layers, data != nullptr);
        if (data)
            gvk_image_upload((uint32_t)id, (uint32_t)ifmt, w, h, layers, (uint32_t)format, (uint32_t)type, data);
    } else {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, ifmt, w, h, layers, 0, (GLenum)format, (GLenum)type, data);
        if (gpu_glcheck_on())
            gpu_check(("a " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(layers) +
                       " array upload (format " + std::to_string(ifmt) + ")")
                          .c_str());
    }
    if (int32_t* r = row_of(id)) {
        r[TEXS_KIND] = 2;
        r[TEXS_W] = w;
        r[TEXS_H] = h;
        r[TEXS_LAYERS] = layers;
        r[TEXS_IFMT] = ifmt;
    }
}

void gpu_tex_fill(int kind, int format, int type, const void* data) {
    const int id = gpu_tex_bound(kind);
    const int32_t* r = row_of(id);
    if (!r || !data) return;
    const int layers = r[TEXS_KIND] == 2 ? r[TEXS_LAYERS] : 1;
    if (gpu_is_vulkan()) {
        gpu_flush();
        gvk_image_upload((uint32_t)id, (uint32_t)r[TEXS_IFMT], r[TEXS_W], r[TEXS_H], layers, (uint32_t)format,
                         (uint32_t)type, data);
        return;
    }
    // GL's level 0 specified again alike: the same storage, the other levels untouched.
    if (kind == 2)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, r[TEXS_IFMT], r[TEXS_W], r[TEXS_H], layers, 0, (GLenum)format, (GLenum)type,
                     data);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, r[TEXS_IFMT], r[TEXS_W], r[TEXS_H], 0, (GLenum)format, (GLenum)type, data);
    if (gpu_glcheck_on()) gpu_check(("a fill of texture " + std::to_string(id)).c_str());
}

void gpu_tex_param(int kind, int pname, int value) {
    if (gpu_is_gl()) glTexParameteri((GLenum)gpu_tex_target(kind), (GLenum)pname, value);
    int32_t* r = row_of(gpu_tex_bound(kind));
    if (!r) return;
    switch (pname) {
        case GL_TEXTURE_MAG_FILTER: r[TEXS_MAG] = value; break;
        case GL_TEXTURE_MIN_FILTER: r[TEXS_MIN] = value; break;
        case GL_TEXTURE_WRAP_S: r[TEXS_WRAP_S] = value; break;
        case GL_TEXTURE_WRAP_T: r[TEXS_WRAP_T] = value; break;
        case GL_TEXTURE_COMPARE_FUNC: r[TEXS_COMPARE] = value; break;
        case GL_TEXTURE_COMPARE_MODE:
            if (value == (int)GL_NONE) r[TEXS_COMPARE] = 0;
            break;
        default: break;
    }
    gpu_check("tex param");
}

// A software sampler (llvmpipe, lavapipe) filters anisotropically over the whole footprint of a
// pixel at the level it picks: where the coordinates jump between neighbouring pixels (a ridge in
// front of far ground, a repeating texture seen edge on) the footprint is thousands of texels wide at
// the last level, and one tile of the frame took seconds to minutes. There the filter is trilinear.
static bool anisotropy_bounded() { return gpu_live() && gpu_software_device(); }

void gpu_tex_paramf(int kind, int pname, int32_t value) {
    float v = (float)value / 65536.0f;
    if (pname == (int)GL_TEXTURE_MAX_ANISOTROPY_EXT && v > 1.0f && anisotropy_bounded()) v = 1.0f;
    if (gpu_is_gl()) glTexParameterf((GLenum)gpu_tex_target(kind), (GLenum)pname, v);
    if (pname == (int)GL_TEXTURE_MAX_ANISOTROPY_EXT)
        if (int32_t* r = row_of(gpu_tex_bound(kind))) r[TEXS_ANISO] = float_bits(v);
    gpu_check("tex paramf");
}

void gpu_tex_border_color(int kind, const float* rgba) {
    if (gpu_is_gl()) glTexParameterfv((GLenum)gpu_tex_target(kind), GL_TEXTURE_BORDER_COLOR, rgba);
}

void gpu_tex_mipmaps(int kind) {
    int id = gpu_tex_bound(kind);
    if (gpu_is_vulkan()) {
        if (int32_t* r = row_of(id)) gvk_mipmaps((uint32_t)id, r[TEXS_W], r[TEXS_H]);
    } else {
        glGenerateMipmap((GLenum)gpu_tex_target(kind));
        if (gpu_glcheck_on()) gpu_check(("mipmaps for texture " + std::to_string(id)).c_str());
    }
    if (int32_t* r = row_of(id)) r[TEXS_MIPS] = 1;
}

void gpu_tex_read(int kind, int format, int type, void* dst) {
    int id = gpu_tex_bound(kind);
    if (gpu_is_vulkan()) {
        gpu_flush();
        // Every layer of an array, one after another, as GL gives them.
        if (int32_t* r = row_of(id)) {
            const int layers = r[TEXS_KIND] == 2 ? r[TEXS_LAYERS] : 1;
            const size_t bytes = (size_t)r[TEXS_W] * (size_t)r[TEXS_H] * (size_t)gvk_gl_channels((uint32_t)format) *
                                 (size_t)gvk_gl_type_bytes((uint32_t)type);
            for (int l = 0; l < layers; l++)
                if (!gvk_image_read((uint32_t)id, l, (uint32_t)r[TEXS_IFMT], r[TEXS_W], r[TEXS_H], (uint32_t)format,
                                    (uint32_t)type, static_cast<uint8_t*>(dst) + bytes * (size_t)l))
                    break;
        }
        return;
    }
    glGetTexImage((GLenum)gpu_tex_target(kind), 0, (GLenum)format, (GLenum)type, dst);
    if (gpu_glcheck_on()) gpu_check(("a read-back of texture " + std::to_string(id)).c_str());
}

void gpu_tex_free(int id) {
    // Ids below 1 name no texture; -1 would otherwise match every never-bound unit.
    if (id < 1) return;
    if (gpu_is_vulkan()) {
        gpu_flush();
        if (id < gvk_image_count()) gvk_image_free((uint32_t)id);
    } else {
        GLuint name = (GLuint)id;
        glDeleteTextures(1, &name);
        // The units that held it hold none now.
        for (auto& kind : gpu_bind_cache.tex)
            for (int& held : kind)
                if (held == id) held = 0;
    }
    GpuTexUnits& t = gpu_tex_units;
    for (int u = 0; u < (int)t.unit.size(); u++) {
        if (t.unit[(size_t)u] != id) continue;
        t.unit[(size_t)u] = 0;
        if (gpu_glcheck_on())
            gpu_warn_once("gpu: texture " + std::to_string(id) + " freed while bound on unit " + std::to_string(u));
    }
    if (t.bound_2d == id) t.bound_2d = 0;
    if (int32_t* r = row_of(id)) memset(r, 0, sizeof(int32_t) * TEXS_FIELDS);
}

bool gpu_tex_bc3_ok() {
    if (gpu_tex_bc3_off) return false;
    if (gpu_is_vulkan()) return gvk_texture_bc != 0;
    if (gl_bc3_known < 0) {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        // No context yet: nothing is known, and nothing kept.
        if (n <= 0) return false;
        gl_bc3_known = 0;
        for (GLint i = 0; i < n; i++) {
            const GLubyte* e = glGetStringi(GL_EXTENSIONS, (GLuint)i);
            if (e && strcmp(reinterpret_cast<const char*>(e), "GL_EXT_texture_compression_s3tc") == 0) gl_bc3_known = 1;
        }
    }
    return gl_bc3_known == 1;
}

// A whole mip chain into the bound 2D texture under OpenGL. The level range is set first: the driver
// then sizes the storage for the whole chain at level 0's upload, instead of level 0 alone and the
// chain again beside it (40 % more memory). `level`(i, w, h, offset) uploads one level and returns its
// size in the chain's units.
template <class Upload>
static void gl_upload_chain(int w, int h, int levels, const char* what, Upload level) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    int lw = w, lh = h;
    size_t at = 0;
    for (int i = 0; i < levels; i++) {
        at += level(i, lw, lh, at);
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
    }
    if (gpu_glcheck_on())
        gpu_check(("a " + std::to_string(w) + "x" + std::to_string(h) + " " + what + " upload of " +
                   std::to_string(levels) + " levels")
                      .c_str());
}

void gpu_tex_upload_bc3(int w, int h, int levels, const uint8_t* chain) {
    const int id = gpu_tex_units.bound_2d;
    const int ifmt = (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    if (gpu_is_vulkan()) {
        gvk_image_replace_flush((uint32_t)id);
        if (gvk_image_create((uint32_t)id, 0, (uint32_t)ifmt, w, h, 1, levels > 1))
            gvk_image_upload_bc3((uint32_t)id, w, h, levels, chain);
    } else {
        gl_upload_chain(w, h, levels, "BC3", [&](int i, int lw, int lh, size_t at) {
            const size_t n = bc3_size(lw, lh);
            glCompressedTexImage2D(GL_TEXTURE_2D, i, (GLenum)ifmt, lw, lh, 0, (GLsizei)n, chain + at);
            return n;
        });
    }
    if (int32_t* r = record_2d(id, w, h, ifmt)) r[TEXS_MIPS] = levels > 1 ? 1 : 0;
}

void gpu_tex_upload_rgb9e5(int w, int h, int levels, const uint32_t* chain) {
    const int id = gpu_tex_units.bound_2d;
    if (gpu_is_vulkan()) {
        gvk_image_replace_flush((uint32_t)id);
        if (gvk_image_create((uint32_t)id, 0, (uint32_t)kRGB9E5, w, h, 1, levels > 1))
            gvk_image_upload_rgb9e5((uint32_t)id, w, h, levels, chain);
    } else {
        gl_upload_chain(w, h, levels, "RGB9E5", [&](int i, int lw, int lh, size_t at) {
            glTexImage2D(GL_TEXTURE_2D, i, kRGB9E5, lw, lh, 0, GL_RGB, kUINT_5_9_9_9_REV, chain + at);
            return (size_t)lw * lh;
        });
    }
    if (int32_t* r = record_2d(id, w, h, kRGB9E5)) r[TEXS_MIPS] = levels > 1 ? 1 : 0;
}

void gpu_tex_bind(uint32_t program, const char* name, int unit, int kind, int id) {
    if (gpu_is_vulkan()) {
        gvk_sampler_bind(program, name, id);
        return;
    }
    gpu_active_unit(unit);
    gpu_bind_texture(kind, (uint32_t)id);
    glUniform1i(gpu_uniform_location(program, name), unit);
    if (!gpu_glcheck_on()) return;
    gpu_tex_bind_check(program, name, unit, id);
    gpu_check(("binding " + std::string(name) + " (texture " + std::to_string(id) + ") on unit " +
               std::to_string(unit))
                  .c_str());
}

// ---- Textures from images ----

// The mip levels below level 0 of an 8-bit w x h image px (any size, ch bytes a texel), one after
// another from level 1 down, made on the CPU as the driver filters them (sRGB ones in linear light, at
// most a step away from the driver's own): the software renderer makes mipmaps on its one submitting
// thread, waiting for each level in turn.
static std::vector<uint8_t> mip_chain_make(const uint8_t* px, int w, int h, int ch, bool srgb) {
    size_t bytes = 0;
    for (int lw = w, lh = h; lw > 1 || lh > 1;) {
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
        bytes += (size_t)lw * lh * (size_t)ch;
    }
    std::vector<uint8_t> chain(bytes);
    const uint8_t* src = px;
    size_t at = 0;
    for (int lw = w, lh = h; lw > 1 || lh > 1;) {
        const int nw = lw / 2 > 0 ? lw / 2 : 1, nh = lh / 2 > 0 ? lh / 2 : 1;
        uint8_t* dst = chain.data() + at;
        if (srgb) texels_half_filtered_srgb(src, lw, lh, ch, dst, nh >= 256 ? 8 : 1);
        else texels_half_filtered(src, lw, lh, ch, dst, nh >= 256 ? 8 : 1);
        src = dst;
        at += (size_t)nw * nh * (size_t)ch;
        lw = nw;
        lh = nh;
    }
    return chain;
}

// Level 0 of the bound 2D texture (internal format ifmt, format of ch 8-bit bytes a texel) from px,
// and under OpenGL its CPU mip chain, made on a thread while level 0 uploads: false when only level
// 0 was uploaded (another backend, or no pixels), for the caller's own mipmaps.
static bool tex_upload_mipped(int ifmt, int w, int h, int format, int ch, const uint8_t* px) {
    if (!gpu_is_gl() || !px || w < 1 || h < 1 || ch < 1 || ch > 4) {
        gpu_tex_upload(ifmt, w, h, format, (int)GL_UNSIGNED_BYTE, px);
        return false;
    }
    const bool srgb = ifmt == kSRGB8 || ifmt == kSRGB8_ALPHA8;
    std::vector<uint8_t> chain;
    // Small images are halved here: a thread would cost more than their levels.
    const bool aside = (int64_t)w * h >= 256 * 256;
    std::thread maker;
    if (aside) maker = std::thread([&] { chain = mip_chain_make(px, w, h, ch, srgb); });
    gpu_tex_upload(ifmt, w, h, format, (int)GL_UNSIGNED_BYTE, px);
    if (aside) maker.join();
    else chain = mip_chain_make(px, w, h, ch, srgb);
    size_t at = 0;
    for (int l = 1, lw = w, lh = h; lw > 1 || lh > 1; l++) {
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
        glTexImage2D(GL_TEXTURE_2D, l, ifmt, lw, lh, 0, (GLenum)format, GL_UNSIGNED_BYTE, chain.data() + at);
        at += (size_t)lw * lh * (size_t)ch;
    }
    if (gpu_glcheck_on()) gpu_check("mip levels upload");
    if (int32_t* r = row_of(gpu_tex_units.bound_2d)) r[TEXS_MIPS] = 1;
    return true;
}

int tex_from_pixels(const void* pixels, bool srgb, bool mipmaps) {
    int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    bool wide = img_bits == 16;
    int ifmt, format;
    switch (img_channels) {
        case 2:
            ifmt = wide ? (int)GL_RG16 : kRG8;
            format = (int)GL_RG;
            break;
        case 3:
            ifmt = wide ? (int)GL_RGB16 : srgb ? kSRGB8 : (int)GL_RGB8;
            format = (int)GL_RGB;
            break;
        case 4:
            ifmt = wide ? (int)GL_RGBA16 : srgb ? kSRGB8_ALPHA8 : (int)GL_RGBA8;
            format = (int)GL_RGBA;
            break;
        default:
            ifmt = wide ? kR16 : (int)GL_R8;
            format = (int)GL_RED;
            break;
    }
    int type = wide ? (int)GL_UNSIGNED_SHORT : (int)GL_UNSIGNED_BYTE;
    // 16-bit samples are stored most significant byte first.
    gpu_pixel_store((int)GL_UNPACK_SWAP_BYTES, wide ? 1 : 0);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 1);
    // A mipmapped filter before the upload has the driver allocate the whole chain at once, which the
    // levels made here then fill in place.
    if (mipmaps && gpu_is_gl()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    const bool levels = mipmaps && !wide &&
                        tex_upload_mipped(ifmt, img_w, img_h, format, img_channels, (const uint8_t*)pixels);
    if (!mipmaps || wide) gpu_tex_upload(ifmt, img_w, img_h, format, type, pixels);
    gpu_pixel_store((int)GL_UNPACK_SWAP_BYTES, 0);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    if (mipmaps) {
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        if (!levels) gpu_tex_mipmaps(1);
        gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, tex_aniso_level);
    } else {
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR);
    }
    return id;
}

int tex_atlas_rgba8(int w, int h, const uint8_t* px) {
    const int ifmt = (int)GL_RGBA8, format = (int)GL_RGBA;
    if (!gpu_is_gl()) return 0;
    const int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    // The mipmapped filter first: level 0's upload then sizes the whole chain, which the levels fill.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    const bool levels = tex_upload_mipped(ifmt, w, h, format, 4, px);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    if (!levels) gpu_tex_mipmaps(1);
    return id;
}

int tex_from_png(const char* path, bool srgb) { return tex_from_png_masked(path, srgb, 0); }

int tex_from_png_masked(const char* path, bool srgb, int passes) {
    uint8_t* px = png_read(path);
    if (!px) return 0;
    if (passes > 0) image_mask_dilate(px, 60, passes);
    int id = tex_from_pixels(px, srgb, true);
    free(px);
    return id;
}

int tex_from_png_flat(const char* path) {
    const int id = tex_from_png(path, false);
    if (id <= 0) return 0;
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, 1 << 16);
    return id;
}

int tex_solid(int r, int g, int b, int a) {
    uint8_t px[16];
    for (int i = 0; i < 4; i++) {
        px[i * 4 + 0] = (uint8_t)r;
        px[i * 4 + 1] = (uint8_t)g;
        px[i * 4 + 2] = (uint8_t)b;
        px[i * 4 + 3] = (uint8_t)a;
    }
    img_w = 2;
    img_h = 2;
    img_channels = 4;
    img_bits = 8;
    return tex_from_pixels(px, false, false);
}

int tex_render_new(int w, int h, int ifmt, int format, int type, int filter) {
    int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    gpu_tex_upload(ifmt, w, h, format, type, nullptr);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, filter);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, filter);
    return id;
}

void tex_anisotropy_exempt(int id) {
    if (id <= 0) return;
    const int before = gpu_tex_units.bound_2d;
    gpu_bind_texture(1, id);
    gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, 1 << 16);
    if (int32_t* r = row_of(id)) r[TEXS_ANISO] = 0;
    if (before > 0 && before != id) gpu_bind_texture(1, before);
}

void tex_anisotropy_set(int n) {
    int level = n < 2 ? 1 : n < 4 ? 2 : n < 8 ? 4 : n < 16 ? 8 : 16;
    int32_t fixed = level << 16;
    if (fixed == tex_aniso_level) return;
    tex_aniso_level = fixed;
    if (gpu_tex_shadow.empty()) return;
    int before = gpu_tex_units.bound_2d;
    int cap = (int)(gpu_tex_shadow.size() / TEXS_FIELDS);
    for (int id = 1; id < cap; id++) {
        const int32_t* r = &gpu_tex_shadow[(size_t)id * TEXS_FIELDS];
        if (r[TEXS_KIND] != 1 || !r[TEXS_MIPS] || !r[TEXS_ANISO]) continue;
        gpu_bind_texture(1, id);
        gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, fixed);
    }
    if (before > 0) gpu_bind_texture(1, before);
}

int tex_from_hdr(const char* path) {
    int levels = 0;
    uint32_t* chain = hdr_read_rgb9e5(path, &levels);
    if (!chain) return 0;
    int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    gpu_tex_upload_rgb9e5(img_w, img_h, levels, chain);
    free(chain);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    return id;
}

// ---- PPM files and texture dumps ----

namespace {
// Room for a read-back of tex: w x h pixels, or the texture's own size when its row says it is larger,
// so that a read of a bigger texture cannot run past the buffer.
size_t readback_pixels(int tex, int w, int h) {
    int64_t n = (int64_t)(w > 0 ? w : 0) * (h > 0 ? h : 0);
    if (int32_t* r = row_of(tex)) {
        int64_t own = (int64_t)r[TEXS_W] * r[TEXS_H];
        if (own > n) n = own;
    }
    return (size_t)n;
}

long long q16(float v) { return (long long)(v * 65536.0f); }
}  // namespace

void tex_write_ppm(int tex, int w, int h, const char* path) {
    FILE* f = pack_fopen(path, "wb");
    if (!f) return;
    std::vector<uint8_t> px(readback_pixels(tex, w, h) * 4 + 4);
    gpu_bind_texture(1, tex);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 1);
    gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<uint8_t> line((size_t)(w > 0 ? w : 0) * 3);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint8_t* p = &px[((size_t)y * w + x) * 4];
            uint8_t* o = &line[(size_t)x * 3];
            if (ppm_alpha_as_grey) {
                o[0] = o[1] = o[2] = p[3];
            } else {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            }
        }
        fwrite(line.data(), 1, line.size(), f);
    }
    fclose(f);
}

int ppm_read(const char* path, int factor) {
    uint8_t* px = ppm_read_pixels(path, factor);
    if (!px) return 0;
    int id = tex_from_pixels(px, true, false);
    free(px);
    return id;
}

void tex_debug_dump(int tex, int w, int h, const char* label) {
    std::vector<float> px(readback_pixels(tex, w, h) * 4 + 4, 0.0f);
    gpu_bind_texture(1, tex);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, (int)GL_RGBA, (int)GL_FLOAT, px.data());
    float best = 0.0f;
    int64_t at = 0, row = 0, col = 0;
    int64_t n = (int64_t)(w > 0 ? w : 0) * (h > 0 ? h : 0);
    for (int64_t i = 0; i < n; i++) {
        const float* p = &px[(size_t)i * 4];
        float m = p[0] > p[1] ? p[0] : p[1];
        if (p[2] > m) m = p[2];
        if (m > best) {
            best = m;
            at = i;
            row = i / w;
            col = i % w;
        }
    }
    printf("%s: max %lld/100 at %lld %lld (top-down)\n", label, q16(best / 100.0f), (long long)col,
           (long long)(h - 1 - row));
    const float* p = &px[(size_t)at * 4];
    auto clamp = [](float v) { return v < 65000.0f ? v : 65000.0f; };
    printf("  rgba (clamped/100): %lld %lld %lld %lld  finite %s  bits %d\n", q16(clamp(p[0]) / 100.0f),
           q16(clamp(p[1]) / 100.0f), q16(clamp(p[2]) / 100.0f), q16(clamp(p[3])), best < 65000.0f ? "1" : "0",
           float_bits(p[0]));
}
