#include "render3d/scene/ground.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/bc3.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/impostor.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "runtime/hash.h"

const GroundTexFile ground_tex_files[GROUND_TEX_N] = {
    {"aerial_grass_rock_diff_2k.png", true, true},    {"aerial_grass_rock_nor_gl_2k.png", false, true},
    {"aerial_grass_rock_arm_2k.png", false, true},    {"grass_path_2_diff_2k.png", true, false},
    {"grass_path_2_nor_gl_2k.png", false, false},     {"grass_path_2_arm_2k.png", false, false},
    {"gray_rocks_diff_2k.png", true, true},           {"gray_rocks_nor_gl_2k.png", false, true},
    {"gray_rocks_arm_2k.png", false, true},           {"snow_02_diff_2k.png", true, true},
    {"snow_02_nor_gl_2k.png", false, false},          {"snow_02_arm_2k.png", false, false},
    {"aerial_grass_rock_disp_2k.png", false, false},  {"cliff_side_diff_2k.png", true, false},
    {"cliff_side_nor_gl_2k.png", false, false},
};

uint32_t ground_tex[GROUND_TEX_N] = {};

void ground_materials_free() {
    for (uint32_t& t : ground_tex) {
        if (t) gpu_tex_free((int)t);
        t = 0;
    }
}

// The BC3 chain (box-filtered mips down to 1 x 1) of a w x h RGBA8 image, consumed.
static std::vector<uint8_t> chain_from_rgba(std::vector<uint8_t> rgba, int w, int h) {
    const int levels = gvk_mip_count(w, h);
    std::vector<uint8_t> chain(bc3_chain_size(w, h, levels)), next;
    size_t at = 0;
    for (int l = 0, lw = w, lh = h; l < levels; l++) {
        bc3_encode(rgba.data(), lw, lh, nullptr, chain.data() + at, 8);
        at += bc3_size(lw, lh);
        if (l + 1 == levels) break;
        next.resize((size_t)(lw / 2 > 0 ? lw / 2 : 1) * (lh / 2 > 0 ? lh / 2 : 1) * 4);
        rgba_half(rgba.data(), lw, lh, next.data());
        rgba.swap(next);
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
    }
    return chain;
}

// The bake-cache key of the chain of the image file at path: its bytes, and the chain the encoder
// makes of a fixed image, so that another encoder or filter files its chains apart. Empty when the
// file cannot be read.
std::string ground_chain_key(const std::string& path) {
    static const std::string probe = [] {
        std::vector<uint8_t> px(32 * 32 * 4);
        for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)((i * 2654435761u) >> 13);
        const std::vector<uint8_t> chain = chain_from_rgba(std::move(px), 32, 32);
        uint8_t d[32];
        sha256(chain.data(), chain.size(), d);
        return hex_encode(d, 32);
    }();
    uint8_t* bytes = image_file_read(path.c_str());
    if (!bytes) return "";
    uint8_t d[32];
    sha256(bytes, (size_t)img_file_len, d);
    std::free(bytes);
    return "ground-" + sha256_hex("ground chain 1\n" + probe + "\n" + hex_encode(d, 32) + "\n");
}

// An 8-bit image as a BC3 chain with box-filtered mips, left bound as the 2D texture; 0 when the file
// cannot be read or is not 8-bit (the caller then loads it as it is). A chain made before from the
// same file comes from the bake cache, and the image is then never decoded.
static int packed_from_png(const std::string& path) {
    const std::string key = ground_chain_key(path);
    std::vector<uint8_t> chain;
    int w = 0, h = 0;
    if (impostor_cache_chain_load(key, &w, &h, &chain)) {
        png_prefetch_forget(path.c_str());
    } else {
        uint8_t* px = png_read(path.c_str());
        if (!px) return 0;
        w = img_w, h = img_h;
        const int ch = img_channels;
        if (img_bits != 8 || w < 1 || h < 1 || ch < 1 || ch > 4) {
            std::free(px);
            return 0;
        }
        std::vector<uint8_t> rgba((size_t)w * h * 4);
        for (size_t i = 0, n = (size_t)w * h; i < n; i++) {
            const uint8_t* s = px + i * (size_t)ch;
            uint8_t* d = &rgba[i * 4];
            d[0] = s[0];
            d[1] = ch == 1 ? s[0] : s[1];
            d[2] = ch == 1 ? s[0] : ch == 2 ? 0 : s[2];
            d[3] = ch == 4 ? s[3] : 255;
        }
        std::free(px);
        chain = chain_from_rgba(std::move(rgba), w, h);
        impostor_cache_chain_save(key, w, h, chain);
        // Files of images no longer shipped go in time.
        impostor_cache_trim("ground-", 4 * GROUND_TEX_N);
    }
    const int id = gpu_tex_new();
    gpu_bind_texture(1, (uint32_t)id);
    gpu_tex_upload_bc3(w, h, gvk_mip_count(w, h), chain.data());
    gpu_tex_param(1, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, tex_aniso_level);
    return id;
}

void ground_materials_load() {
    // A second load replaces the textures instead of leaking them.
    ground_materials_free();
    for (int k = 0; k < GROUND_TEX_N; ++k) {
        std::string path = shader_asset_root + "/textures/" + ground_tex_files[k].file;
        int id = !ground_tex_files[k].sampled && gpu_tex_bc3_ok() ? packed_from_png(path) : 0;
        if (id <= 0) id = tex_from_png(path.c_str(), ground_tex_files[k].srgb);
        if (id > 0) {
            // tex_from_png leaves the texture bound as the 2D texture.
            gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
            gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_REPEAT);
        }
        // Normals and roughness only shade: filtered along the view they cost the software renderer
        // as much as the colours, for a difference lost at the angles where it would show.
        if (id > 0 && !ground_tex_files[k].srgb) tex_anisotropy_exempt(id);
        ground_tex[k] = id > 0 ? (uint32_t)id : 0;
    }
    if (r3d_dev_has("R3D_TEXDBG"))
        for (int k = 0; k < GROUND_TEX_N; ++k) printf("ter_tex[%d] = %u\n", k, ground_tex[k]);
}
