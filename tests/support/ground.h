// Height fields for tests: a synthetic ground from a function, and a generated map's field read the
// way the game reads it.
#pragma once
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "render3d/scene/terrain_height.h"

namespace tvtest {

// A TERRAIN_N x TERRAIN_N field over the square of half-size `half` round (cx, cz), sampled from
// h(x, z) at the texel centres; current while the object lives.
struct Ground {
    std::vector<float> f;
    template <class Fn>
    Ground(int half, float cx, float cz, Fn h) : f((size_t)TERRAIN_N * TERRAIN_N) {
        const float texel = 2.0f * (float)half / (float)TERRAIN_N;
        for (int j = 0; j < TERRAIN_N; ++j) {
            float z = cz - (float)half + ((float)j + 0.5f) * texel;
            for (int i = 0; i < TERRAIN_N; ++i)
                f[(size_t)j * TERRAIN_N + i] = h(cx - (float)half + ((float)i + 0.5f) * texel, z);
        }
        height_field = f.data();
        terrain_frame = TerrainFrame{half, cx, cz};
        terrain_texel_scale = 0.0f;
    }
    ~Ground() {
        if (height_field == f.data()) height_field = nullptr;
    }
};

// The 16-bit grey samples of an elevation image straight from the file (libpng's simplified reader
// would linearise them); false unless it is a square 16-bit grey PNG.
inline bool read_dem(const std::string& path, std::vector<uint16_t>* out, int* width) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_read_info(p, info);
    int w = (int)png_get_image_width(p, info), h = (int)png_get_image_height(p, info);
    bool ok = png_get_bit_depth(p, info) == 16 && png_get_color_type(p, info) == PNG_COLOR_TYPE_GRAY && w == h;
    if (ok) {
        png_set_swap(p);
        out->resize((size_t)w * h);
        std::vector<png_bytep> rows(h);
        for (int r = 0; r < h; ++r) rows[r] = (png_bytep)&(*out)[(size_t)r * w];
        png_read_image(p, rows.data());
        *width = w;
    }
    png_destroy_read_struct(&p, &info, nullptr);
    fclose(f);
    return ok;
}

// The height field of a generated map (from the run folder), shaped as the game shapes it.
inline bool map_field_load(const MapDef* m, std::vector<float>* field) {
    std::vector<uint16_t> dem;
    int width = 0;
    if (!m || !read_dem(std::string(TV_RUN_DIR) + "/" + m->dem, &dem, &width)) return false;
    field->resize((size_t)TERRAIN_N * TERRAIN_N);
    terrain_field_from_dem(dem.data(), width, m->dem_min, m->dem_max, m->dem_base, terrain_shape_of_map(m),
                           field->data());
    return true;
}

}  // namespace tvtest
