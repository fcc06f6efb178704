// Samplers from GL texture state: a global cache keyed by the state text, a memo per texture.
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/vk/vk_streamline.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

// The two vectors run in parallel: gvk_sampler_list[i] was made for gvk_sampler_keys[i]. They must
// grow together, or lookups in both directions return the wrong partner.
std::vector<std::string> gvk_sampler_keys;
std::vector<VkSampler> gvk_sampler_list;


static int32_t float_bits(float f) {
    int32_t b;
    memcpy(&b, &f, 4);
    return b;
}
static float bits_float(int32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

// Computes roughly log2(render_w / output_w) - 1, as the constant is close to 1 / ln 2. Rendering
// 960 wide for a 1920 output gives about -1 - 1 = -2, which favours sharper mip levels. Sizes of
// zero or less, and rendering at or above the output width, give 0.
float gvk_mip_bias_for(int render_w, int output_w) {
    if (render_w <= 0 || output_w <= 0 || render_w >= output_w) return 0.0f;
    return logf((float)render_w / (float)output_w) * (94542.0f / 65536.0f) - 1.0f;
}

float gvk_mip_bias() {
    if (r3d_dev_has("R3D_NO_MIPBIAS")) return 0.0f;
    if (!dlss_on()) return 0.0f;
    return gvk_mip_bias_for(dlss_render_width(), gl_window.width);
}

// Only the three nearest names are tested, so any other value counts as linear, 0 included. That
// is why gvk_sampler_info replaces a 0 min filter before asking.
bool gvk_filter_linear(int f) {
    return !(f == (int)GL_NEAREST || f == (int)GL_NEAREST_MIPMAP_NEAREST || f == (int)GL_NEAREST_MIPMAP_LINEAR);
}

int32_t gvk_wrap_mode(int wrap) {
    if (wrap == (int)GL_CLAMP_TO_EDGE) return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    if (wrap == (int)GL_CLAMP_TO_BORDER) return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    return VK_SAMPLER_ADDRESS_MODE_REPEAT;
}

int32_t gvk_compare_op(int fn) {
    switch (fn) {
        case 0x0201: return VK_COMPARE_OP_LESS;
        case 0x0202: return VK_COMPARE_OP_EQUAL;
        case 0x0207: return VK_COMPARE_OP_ALWAYS;
        default: return VK_COMPARE_OP_LESS_OR_EQUAL;
    }
}

VkSamplerCreateInfo gvk_sampler_info(int min, int mag, int ws, int wt, int compare, int aniso, float bias) {
    if (min == 0) min = (int)GL_NEAREST_MIPMAP_LINEAR;
    if (mag == 0) mag = (int)GL_LINEAR;
    VkSamplerCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    ci.magFilter = gvk_filter_linear(mag) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    ci.minFilter = gvk_filter_linear(min) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    ci.mipmapMode = (min == (int)GL_NEAREST_MIPMAP_LINEAR || min == (int)GL_LINEAR_MIPMAP_LINEAR)
                        ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                        : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    ci.addressModeU = gvk_wrap_mode(ws);
    ci.addressModeV = gvk_wrap_mode(wt);
    ci.addressModeW = gvk_wrap_mode(wt);
    // The four mipmap filter names are consecutive numbers in GL, so a range test covers them.
    bool mipmapped = min >= (int)GL_NEAREST_MIPMAP_NEAREST && min <= (int)GL_LINEAR_MIPMAP_LINEAR;
    if (mipmapped) {
        ci.maxLod = 1000.0f;
        ci.mipLodBias = bias;
        // aniso carries the bits of a float, not a count: 1082130432 means 4.0. A 0 reads as 0.0
        // and leaves anisotropy off.
        float a = bits_float(aniso);
        if (a > 1.0f) {
            ci.anisotropyEnable = VK_TRUE;
            ci.maxAnisotropy = a < gvk_max_anisotropy ? a : gvk_max_anisotropy;
        }
    } else {
        // Nearest mip selection rounds 0.25 down to level 0, while a LOD above 0 stays possible,
        // so minFilter can still take effect.
        ci.maxLod = 0.25f;
    }
    ci.minLod = 0.0f;
    if (compare != 0) {
        ci.compareEnable = VK_TRUE;
        ci.compareOp = gvk_compare_op(compare);
    }
    ci.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    return ci;
}

// The bias enters the key by its bits, so each distinct bias gets its own sampler. Trilinear
// repeat with no compare, anisotropy or bias has the key 9987/9729/10497/10497/0/0/0. A failed
// creation is not cached here, so the next call with that key tries again.
static VkSampler sampler_get_bias(int min, int mag, int ws, int wt, int compare, int aniso, float bias) {
    std::string key = std::to_string(min) + "/" + std::to_string(mag) + "/" + std::to_string(ws) + "/" +
                      std::to_string(wt) + "/" + std::to_string(compare) + "/" + std::to_string(aniso) + "/" +
                      std::to_string(float_bits(bias));
    for (size_t i = 0; i < gvk_sampler_keys.size(); i++)
        if (gvk_sampler_keys[i] == key) return gvk_sampler_list[i];
    VkSamplerCreateInfo ci = gvk_sampler_info(min, mag, ws, wt, compare, aniso, bias);
    VkSampler s = nullptr;
    VkResult r = vkf.vkCreateSampler(gvk_device, &ci, nullptr, &s);
    if (r != VK_SUCCESS) {
        gvk_fail("vkCreateSampler", r);
        return nullptr;
    }
    gvk_sampler_keys.push_back(key);
    gvk_sampler_list.push_back(s);
    return s;
}

std::string gvk_sampler_key_of(VkSampler s) {
    for (size_t i = 0; i < gvk_sampler_list.size(); i++)
        if (gvk_sampler_list[i] == s) return gvk_sampler_keys[i];
    return "";
}

// Rebuilds a sampler from its key text, using the bias stored in the key rather than the current
// one. The text must hold exactly seven decimal numbers that fit in 32 bits; anything else gives
// nullptr.
VkSampler gvk_sampler_from_key(const std::string& key) {
    int32_t v[7];
    size_t at = 0;
    for (int i = 0; i < 7; i++) {
        size_t end = key.find('/', at);
        // A slash must follow each of the first six parts and must not follow the seventh.
        if ((end == std::string::npos) != (i == 6)) return nullptr;
        const std::string part = key.substr(at, end == std::string::npos ? std::string::npos : end - at);
        char* rest = nullptr;
        const long x = strtol(part.c_str(), &rest, 10);
        if (part.empty() || *rest || x < INT32_MIN || x > INT32_MAX) return nullptr;
        v[i] = (int32_t)x;
        at = end + 1;
    }
    return sampler_get_bias(v[0], v[1], v[2], v[3], v[4], v[5], bits_float(v[6]));
}

VkSampler gvk_sampler_get(int min, int mag, int ws, int wt, int compare, int aniso) {
    return sampler_get_bias(min, mag, ws, wt, compare, aniso, gvk_mip_bias());
}

// A polynomial in powers of 31, in unsigned arithmetic so that overflow wraps. Setting the low bit
// keeps the result from being 0.
uint32_t gvk_sampler_hash(int min, int mag, int ws, int wt, int compare, int aniso, float bias) {
    uint32_t h = (uint32_t)min * 887503681u + (uint32_t)mag * 28629151u + (uint32_t)ws * 923521u +
                 (uint32_t)wt * 29791u + (uint32_t)compare * 961u + (uint32_t)aniso * 31u + (uint32_t)float_bits(bias);
    return h | 1u;
}

VkSampler gvk_sampler_for_texture(int texture, int min, int mag, int ws, int wt, int compare, int aniso) {
    float b = gvk_mip_bias();
    if (texture <= 0) return sampler_get_bias(min, mag, ws, wt, compare, aniso, b);
    // The hash includes the bias, so a change of DLSS size makes the memo miss even if the texture
    // state is the same.
    uint32_t h = gvk_sampler_hash(min, mag, ws, wt, compare, aniso, b);
    bool inside = (size_t)texture < gvk_images.size();
    if (inside && gvk_images[(size_t)texture].sampler_key == h) return gvk_images[(size_t)texture].sampler;
    VkSampler s = sampler_get_bias(min, mag, ws, wt, compare, aniso, b);
    if (inside) {
        gvk_images[(size_t)texture].sampler_key = h;
        gvk_images[(size_t)texture].sampler = s;
    }
    return s;
}
