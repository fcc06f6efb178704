/*
 * Turns the elevation image and the aerial photograph into textures and answers colour questions
 * about a world point from the photograph's pixels. Loading goes through the PNG reader, whose
 * size and layout arrive in shared globals, so those are used before another image is decoded. The
 * elevation pixels are freed after upload, while the photograph's stay in ortho_image for the
 * lookups. A lookup maps x and z through terrain_frame to one pixel, and the classifiers work on
 * that packed colour alone.
 */
#include "render3d/scene/ortho.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/terrain_height.h"

uint32_t dem_tex = 0;
DemRange dem_range;
uint32_t ortho_tex = 0;
OrthoImage ortho_image;

uint32_t terrain_image_texture(const uint8_t* pixels, int width, int height, int channels, int bits, bool srgb) {
    if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4 || (bits != 8 && bits != 16)) return 0;
    if (!gpu_is_gl() && !gpu_is_vulkan()) return 0;
    // The upload takes its size and layout from these decoder globals, so they must describe this
    // image before the call.
    img_w = width;
    img_h = height;
    img_channels = channels;
    img_bits = bits;
    int id = tex_from_pixels(pixels, srgb, true);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    return id > 0 ? (uint32_t)id : 0;
}

static void tex_release(uint32_t& tex) {
    if (tex) gpu_tex_free((int)tex);
    tex = 0;
}

void dem_place(float dem_min, float dem_max, float dem_base, float origin_x, float origin_z) {
    dem_range = DemRange{dem_min, dem_max, dem_base};
    terrain_frame.origin_x = origin_x;
    terrain_frame.origin_z = origin_z;
}

// The range and origin are set even when the image cannot be read; the old texture is gone by
// then, so a failure leaves dem_tex at 0.
void dem_load(const char* path, float dem_min, float dem_max, float dem_base, float origin_x, float origin_z) {
    dem_place(dem_min, dem_max, dem_base, origin_x, origin_z);
    tex_release(dem_tex);
    uint8_t* px = png_read(path);
    if (!px) return;
    dem_tex = terrain_image_texture(px, img_w, img_h, img_channels, img_bits, false);
    std::free(px);
}

// On false the caller still owns the pixels. On success the previous ones are freed and the scale
// returns to 0, so the next lookup works it out for the new width.
bool ortho_image_set(uint8_t* pixels, int width, int height, int channels) {
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    std::free(ortho_image.pixels);
    ortho_image = OrthoImage{pixels, width, height, channels, 0.0f};
    return true;
}

void ortho_load(const char* path) {
    uint8_t* px = png_read(path);
    if (!px) return;
    // Lookups read three 8-bit samples a pixel: other layouts would be misread.
    if (img_bits != 8 || !ortho_image_set(px, img_w, img_h, img_channels)) {
        std::printf("r3d: orthophoto is not 8-bit RGB or RGBA: %s\n", path);
        std::free(px);
        return;
    }
    tex_release(ortho_tex);
    ortho_tex = terrain_image_texture(px, img_w, img_h, img_channels, 8, true);
}

void dem_texture_free() { tex_release(dem_tex); }

void ortho_release() {
    tex_release(dem_tex);
    tex_release(ortho_tex);
    std::free(ortho_image.pixels);
    ortho_image = OrthoImage{};
}

static int clamp_index(float f, int n) {
    if (!(f >= 0.0f)) return 0;  // also NaN
    if (f > (float)(n - 1)) return n - 1;
    return (int)f;
}

int ortho_color_at(float x, float z) {
    OrthoImage& o = ortho_image;
    if (!o.pixels) return 0;
    // With a width of 4096 and a half of 1024 this is 2 pixels a metre, and a point at the origin
    // lands in column 2048. A later change of half is not seen until the image is replaced or
    // released.
    if (o.scale == 0.0f) o.scale = (float)o.width / (2.0f * (float)terrain_frame.half);
    float half = (float)terrain_frame.half;
    int px = clamp_index(std::floor(((x - terrain_frame.origin_x) + half) * o.scale), o.width);
    // Rows clamp to the image's own height, so a short image is never over-read.
    int pz = clamp_index(std::floor(((z - terrain_frame.origin_z) + half) * o.scale), o.height);
    const uint8_t* p = o.pixels + (size_t)o.channels * ((size_t)px + (size_t)o.width * (size_t)pz);
    return p[0] << 16 | p[1] << 8 | p[2];
}

static inline int max3(int a, int b, int c) {
    int m = a > b ? a : b;
    return m > c ? m : c;
}

// Green's lead over the larger of red and blue, full at 22: for 80, 100, 90 the lead is 10, giving
// about 0.45.
float ortho_greenness_of(int color) {
    int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    int e = g - (r > b ? r : b);
    float v = (float)(e > 0 ? e : 0) / 22.0f;
    return v < 1.0f ? v : 1.0f;
}

float ortho_open_of(int color) {
    if (color == 0) return 0.0f;
    int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    return (g - (r > b ? r : b) < 3 && max3(r, g, b) >= 60) ? 1.0f : 0.0f;
}

float ortho_forest_of(int color) {
    if (color == 0) return 0.0f;
    int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    // Open ground needs a lead below 3, so no colour counts as both open and forest.
    if (g - (r > b ? r : b) <= 2) return 0.0f;
    int m = max3(r, g, b);
    if (m <= 80) return 1.0f;
    if (m <= 105) return 0.5f;
    return 0.0f;
}

float ortho_greenness(float x, float z) { return ortho_greenness_of(ortho_color_at(x, z)); }
float ortho_open(float x, float z) { return ortho_open_of(ortho_color_at(x, z)); }
float ortho_forest(float x, float z) { return ortho_forest_of(ortho_color_at(x, z)); }

// Samples past the photograph's border repeat its edge pixels, and without a photograph the count
// stays 0.
float ortho_is_open(float x, float z) {
    int n = 0;
    for (int dz = -20; dz <= 20; dz += 10)
        for (int dx = -20; dx <= 20; dx += 10)
            if (ortho_open_of(ortho_color_at(x + (float)dx, z + (float)dz)) != 0.0f) ++n;
    return n >= 15 ? 1.0f : 0.0f;
}
