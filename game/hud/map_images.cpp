// The map screen's images: the relief (water shaded by shore distance and depth, clear over dry land,
// filling the margin round the terrain) and the fog over unexplored land, built on the processor,
// uploaded once and kept until their inputs change; and the clipped draw of any map-sized image.
#include <cstdlib>
#include <string>

#include "game/hud/map.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "ui/theme.h"

// Builds the relief, photo and fog textures and draws map-sized images through the current view.
// The screen can call all three builders every frame: each returns early while its texture exists
// and its key still matches, the map id for relief and photo, the cell key and stale flag for fog.
// Relief and fog go from a fill function into a temporary buffer and through the shared upload,
// while the photo averages its own pixels. Drawing reads zoom and draw centre from map_view, so
// these must be set for the frame first.
MapImages map_images = {0, "", 0, 0, 0, 0u, true, 0, 0, ""};

// Needs a < b, as equal ends would divide by zero. The result is 0 up to a, 1 from b on, and flat
// at both ends: for 80, 160 and x = 100, t is 0.25 and the result about 0.156.
float map_smoothstep(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// Clamps before the cast because converting an out-of-range float to an integer is undefined. The
// fraction is dropped, so 0.5 becomes 127.
static uint8_t channel(float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return (uint8_t)(int)(v * 255.0f);
}

void map_pixel_put(uint8_t* buf, int offset, float r, float g, float b, float a) {
    buf[offset] = channel(r);
    buf[offset + 1] = channel(g);
    buf[offset + 2] = channel(b);
    buf[offset + 3] = channel(a);
}

int map_texture_upload(const uint8_t* pixels, int width, int height) {
    // tex_from_pixels receives no size, so the image globals have to describe the buffer before
    // the call.
    img_w = width;
    img_h = height;
    img_channels = 4;
    img_bits = 8;
    const int id = tex_from_pixels(pixels, false, false);
    if (id <= 0) return 0;
    gpu_bind_texture(1, (uint32_t)id);
    // Clamping keeps filtering at the border from mixing in texels of the opposite edge.
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    return id;
}

static float lerp(float a, float b, float t) { return a + (b - a) * t; }

int map_relief_fill(uint8_t* out) {
    const MapDef* m = map_current;
    if (!m || !shore_grid.d || shore_grid.cell == 0) return -1;
    const float swim = m->swim_r;
    // The margin grows with the swim radius: 100 m gives 260 + 300 = 560 m on each side of the
    // terrain square.
    const int margin = (int)(swim * 2.6f) + 300;
    const int half = terrain_frame.half;
    const float x0 = terrain_frame.origin_x, z0 = terrain_frame.origin_z;
    const float side = 2.0f * (float)(margin + half);
    const float left = x0 - (float)(margin + half), top = z0 - (float)(margin + half);
    const int N = MAP_RELIEF_N;
    for (int i = 0; i < N; ++i) {
        const float z = top + ((float)i + 0.5f) / (float)N * side;
        for (int j = 0; j < N; ++j) {
            const int o = 4 * (i * N + j);
            // The outer ring is one opaque deep-water colour. map_screen_draw stretches the first
            // texel over the whole view as its background, and clamped sampling repeats the ring
            // outside the image.
            if (i == 0 || j == 0 || i == N - 1 || j == N - 1) {
                map_pixel_put(out, o, 0.035f, 0.08f, 0.15f, 1.0f);
                continue;
            }
            const float x = left + ((float)j + 0.5f) / (float)N * side;
            const float d = shore_distance_smooth(x, z);
            float g = 1.0f;
            // Inside the terrain square the opacity follows the depth: 0 on dry ground, full from
            // 2 m of water. Outside it there is no terrain to compare, so g stays 1 and the margin
            // is water.
            if (std::abs(x - x0) < (float)half && std::abs(z - z0) < (float)half)
                g = map_smoothstep(0.0f, 2.0f, water_level_at(x, z) - terrain_height_bilinear(x, z));
            const float a = map_smoothstep(80.0f, 160.0f, d);
            float r = lerp(0.16f, 0.10f, a), gr = lerp(0.38f, 0.26f, a), b = lerp(0.50f, 0.42f, a);
            // Each later blend overrides the one before: first the shallows, then the swim limit,
            // then the far limit at 2.6 times it, both 80 m wide. With a limit of 100 m they run
            // over 60 to 140 m and 220 to 300 m from the shore.
            const float k = map_smoothstep(swim - 40.0f, swim + 40.0f, d);
            r = lerp(r, 0.05f, k);
            gr = lerp(gr, 0.11f, k);
            b = lerp(b, 0.20f, k);
            const float f = map_smoothstep(2.6f * swim - 40.0f, 2.6f * swim + 40.0f, d);
            r = lerp(r, 0.035f, f);
            gr = lerp(gr, 0.08f, f);
            b = lerp(b, 0.15f, f);
            map_pixel_put(out, o, r, gr, b, (0.5f + 0.5f * map_smoothstep(40.0f, 260.0f, d)) * g);
        }
    }
    return margin;
}

void map_relief_build() {
    MapImages& im = map_images;
    // Same test as in map_relief_fill, so the margin stored below is not -1. Returning before the
    // free also keeps the old relief while the inputs are absent.
    if (!map_current || !shore_grid.d || shore_grid.cell == 0) return;
    if (im.relief_tex != 0 && im.relief_map == map_current_id) return;
    if (im.relief_tex != 0) gpu_tex_free(im.relief_tex);
    im.relief_tex = 0;
    uint8_t* px = (uint8_t*)malloc((size_t)MAP_RELIEF_N * MAP_RELIEF_N * 4);
    if (!px) return;
    im.relief_margin = map_relief_fill(px);
    im.relief_tex = map_texture_upload(px, MAP_RELIEF_N, MAP_RELIEF_N);
    free(px);
    im.relief_map = map_current_id;
    ++im.relief_builds;
}

void map_photo_build() {
    MapImages& im = map_images;
    const OrthoImage& o = ortho_image;
    if (im.photo_tex != 0 && im.photo_map == map_current_id) return;
    if (im.photo_tex != 0) gpu_tex_free(im.photo_tex);
    im.photo_tex = 0;
    im.photo_map = map_current_id;
    if (!o.pixels || o.width <= 0 || o.height <= 0 || (o.channels != 3 && o.channels != 4)) return;
    // Rounds the division up: width 2048 gives 1, 4096 gives 2 and 4097 gives 3. The height is
    // divided by the same factor to keep the proportions, and leftover source columns and rows are
    // dropped.
    const int f = (o.width + 2047) / 2048;
    const int w = o.width / f, h = o.height / f;
    if (w <= 0 || h <= 0) return;
    uint8_t* px = (uint8_t*)malloc((size_t)w * h * 4);
    if (!px) return;
    const int ch = o.channels, n = f * f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < f; ++dy) {
                const uint8_t* row = o.pixels + ((size_t)(y * f + dy) * o.width + (size_t)x * f) * ch;
                for (int dx = 0; dx < f; ++dx)
                    for (int k = 0; k < 3; ++k) sum[k] += row[dx * ch + k];
            }
            uint8_t* p = px + ((size_t)y * w + x) * 4;
            for (int k = 0; k < 3; ++k) p[k] = (uint8_t)(sum[k] / n);
            p[3] = 255;
        }
    img_w = w;
    img_h = h;
    img_channels = 4;
    img_bits = 8;
    const int id = tex_from_pixels(px, false, true);
    free(px);
    if (id <= 0) return;
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    im.photo_tex = id;
}

uint32_t map_fog_key() {
    uint32_t key = (uint32_t)map_id_hash(map_current ? map_current_id : std::string()) * 7919u;
    // Adds k + 1 so that cell 0 counts too. Newly marked cells raise the sum, but different sets
    // can share one (cells 0 and 1 give 3, as does cell 2 alone), which is why loads and resets
    // set fog_stale.
    if (explored_cells)
        for (int k = 0; k < MAP_CELLS; ++k)
            if (explored_cells[k]) key += (uint32_t)k + 1u;
    return key;
}

void map_fog_fill(uint8_t* out) {
    const float r = ui_palette_r(13), g = ui_palette_g(13), b = ui_palette_b(13);
    for (int row = 0; row < MAP_GRID; ++row)
        for (int c = 0; c < MAP_GRID; ++c) {
            const int k = c + MAP_GRID * row;
            float a = 0.0f;
            if (!explored_cells || !explored_cells[k]) {
                // Tests the middle of the 100 m cell. Fog lies only on land that stands at or
                // above the water level, so the sea and lakes stay clear even when unexplored.
                const float x = map_cell_x(c) + 50.0f, z = map_cell_z(row) + 50.0f;
                if (shore_distance(x, z) <= 0.0f && terrain_height(x, z) >= water_level_at(x, z)) a = 0.68f;
            }
            map_pixel_put(out, 4 * k, r, g, b, a);
        }
}

uint32_t map_fog_build() {
    MapImages& im = map_images;
    const uint32_t key = map_fog_key();
    if (im.fog_tex != 0 && key == im.fog_key && !im.fog_stale) return key;
    if (im.fog_tex != 0) gpu_tex_free(im.fog_tex);
    im.fog_tex = 0;
    uint8_t* px = (uint8_t*)malloc((size_t)MAP_CELLS * 4);
    // The key is not stored here and fog_tex is 0, so the next call tries again.
    if (!px) return key;
    map_fog_fill(px);
    im.fog_tex = map_texture_upload(px, MAP_GRID, MAP_GRID);
    free(px);
    im.fog_key = key;
    im.fog_stale = false;
    ++im.fog_builds;
    return key;
}

void map_image_draw(int tex, float x0, float z0, float x1, float z1, bool clip, float brightness) {
    if (tex == 0 || !(x1 > x0) || !(z1 > z0)) return;
    const float half = 3200.0f / map_view.zoom;
    float vx0 = map_view.draw_cx - half, vx1 = map_view.draw_cx + half;
    float vz0 = map_view.draw_cz - half, vz1 = map_view.draw_cz + half;
    // Without clip the whole view is covered, and coordinates beyond 0..1 fall on the texture's
    // clamped edge.
    if (clip) {
        if (x0 > vx0) vx0 = x0;
        if (x1 < vx1) vx1 = x1;
        if (z0 > vz0) vz0 = z0;
        if (z1 < vz1) vz1 = z1;
        if (!(vx1 > vx0) || !(vz1 > vz0)) return;
    }
    const int sx0 = map_screen_x(vx0), sx1 = map_screen_x(vx1);
    const int sy0 = map_screen_y(vz0), sy1 = map_screen_y(vz1);
    if (sx1 - sx0 <= 0 || sy1 - sy0 <= 0) return;
    // Texture coordinates of the visible part: an image from -6400 to 6400 seen at zoom 1 from
    // centre 0 shows -3200 to 3200, so u runs from 0.25 to 0.75.
    const float u0 = (vx0 - x0) / (x1 - x0), u1 = (vx1 - x0) / (x1 - x0);
    const float v0 = (vz0 - z0) / (z1 - z0), v1 = (vz1 - z0) / (z1 - z0);
    overlay_image_uv(tex, sx0, sy0, sx1 - sx0, sy1 - sy0, u0, v0, u1, v1, brightness, brightness,
                     0.96f * brightness, 1.0f);
}
