// The map's elevation and aerial images: their textures, and what the aerial photograph says
// about the ground at a world point (colour, greenness, open ground, forest).
#pragma once
#include <cstdint>

struct DemRange {
    float min, max, base;
};

// The aerial photograph as decoded: 8-bit samples, rows top to bottom, `channels` bytes a pixel.
// The width serves for both axes; scale (pixels per metre) is cached at the first lookup.
struct OrthoImage {
    uint8_t* pixels;
    int width, height, channels;
    float scale;
};

extern uint32_t dem_tex;
extern DemRange dem_range;
extern uint32_t ortho_tex;
extern OrthoImage ortho_image;

// The range and the terrain square's origin dem_load sets, without the image.
void dem_place(float dem_min, float dem_max, float dem_base, float origin_x, float origin_z);
void dem_load(const char* path, float dem_min, float dem_max, float dem_base, float origin_x, float origin_z);
void ortho_load(const char* path);
// Takes ownership of malloc'd RGB or RGBA pixels as the photograph (no texture); false for other layouts.
bool ortho_image_set(uint8_t* pixels, int width, int height, int channels);
// Frees the textures and the pixels and clears the cached scale.
void ortho_release();
// Frees dem_tex, which only the height field's build reads: once the field exists it is dead weight.
void dem_texture_free();

// Colours are 0xRRGGBB; 0 is no photograph (and also a black pixel).
int ortho_color_at(float x, float z);
float ortho_greenness_of(int color);
float ortho_open_of(int color);
float ortho_forest_of(int color);
float ortho_greenness(float x, float z);
float ortho_open(float x, float z);
float ortho_forest(float x, float z);
// 1.0 when at least 15 of the 25 samples 10 m apart around the point are open ground.
float ortho_is_open(float x, float z);

// A texture of the GPU layer from 8- or 16-bit pixels (1..4 channels, 16-bit samples most
// significant byte first): mipmapped, trilinear, clamped to the edge; 0 before a GPU context exists.
uint32_t terrain_image_texture(const uint8_t* pixels, int width, int height, int channels, int bits, bool srgb);
