#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/impostor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"

namespace {

// The generated maps as the renderer's start-up loads them (run from the run folder).
class MapTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("terrain", 320, 240));
        maps_register();
    }
    void TearDown() override {
        terrain_field_release();
        ortho_release();
    }

    static void load(const MapDef* m) {
        terrain_frame.half = m->half;
        terrain_sea_set(m->sea);
        terrain_zoza_set(m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
        terrain_zoza_carve_set(m->zoza_baked ? 0 : 1);
        terrain_coast_set(m->isle_cx, m->isle_cz, m->coast_margin, m->coast_fall);
        dem_load(m->dem.c_str(), m->dem_min, m->dem_max, m->dem_base, m->origin_x, m->origin_z);
        if (!m->ortho.empty()) ortho_load(m->ortho.c_str());
        terrain_generate();
    }

    // The map's render inputs and water with another elevation range, as a start-up applies them.
    static void apply_range(const MapDef* m, float dem_min, float dem_max) {
        MapDef d = *m;
        d.dem_min = dem_min;
        d.dem_max = dem_max;
        mapdef_apply_render(&d);
        terrain_sea_set(d.sea);
        terrain_zoza_set(d.zoza_lvl, d.zoza_cx, d.zoza_cz, d.zoza_ex, d.zoza_ez);
        terrain_zoza_carve_set(d.zoza_baked ? 0 : 1);
        terrain_coast_set(d.isle_cx, d.isle_cz, d.coast_margin, d.coast_fall);
    }

    // The CPU form of the same field, from the same image.
    static std::vector<float> cpu_field(const MapDef* m) {
        uint8_t* px = png_read(m->dem.c_str());
        EXPECT_NE(px, nullptr);
        std::vector<float> out;
        if (!px) return out;
        EXPECT_EQ(img_bits, 16);
        EXPECT_EQ(img_w, img_h);
        std::vector<uint16_t> dem((size_t)img_w * img_h);
        for (size_t k = 0; k < dem.size(); ++k) dem[k] = (uint16_t)(px[2 * k] << 8 | px[2 * k + 1]);
        std::free(px);
        out.resize((size_t)TERRAIN_N * TERRAIN_N);
        terrain_field_from_dem(dem.data(), img_w, m->dem_min, m->dem_max, m->dem_base, terrain_shape_current(),
                               out.data());
        return out;
    }
};

}  // namespace

TEST_F(MapTerrain, TavrinStartStandsAboveItsLake) {
    const MapDef* m = mapdef_find("tavrin");
    ASSERT_NE(m, nullptr);
    load(m);
    ASSERT_NE(dem_tex, 0u);
    ASSERT_NE(ortho_tex, 0u);
    ASSERT_NE(height_field, nullptr);
    EXPECT_EQ(dem_range.min, m->dem_min);
    EXPECT_EQ(terrain_frame.origin_x, m->origin_x);
    EXPECT_EQ(terrain_frame.origin_z, m->origin_z);

    float start = terrain_height(m->start_x, m->start_z);
    EXPECT_GT(start, m->zoza_lvl);
    EXPECT_NEAR(terrain_height_bilinear(m->start_x, m->start_z), start, 0.5f);
    // The lake's middle lies under its level; the far corner is sea.
    EXPECT_LT(terrain_height(m->zoza_cx, m->zoza_cz + 60.0f), m->zoza_lvl);
    EXPECT_LT(terrain_height(m->origin_x + 3600.0f, m->origin_z + 3600.0f), m->sea);
    // The photograph says the start is open ground.
    EXPECT_EQ(ortho_is_open(m->start_x, m->start_z), 1.0f);

    std::vector<float> cpu = cpu_field(m);
    ASSERT_EQ(cpu.size(), (size_t)TERRAIN_N * TERRAIN_N);
    float worst = 0.0f;
    for (size_t k = 0; k < cpu.size(); k += 1009) worst = std::max(worst, std::fabs(cpu[k] - height_field[k]));
    EXPECT_LT(worst, 0.05f);
}

TEST_F(MapTerrain, VidezHasItsLakeCutAndNoPhotograph) {
    const MapDef* m = mapdef_find("videz");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->zoza_baked);
    load(m);
    ASSERT_NE(height_field, nullptr);
    EXPECT_EQ(ortho_tex, 0u);
    EXPECT_EQ(ortho_color_at(m->start_x, m->start_z), 0);
    EXPECT_LT(terrain_height(m->zoza_cx, m->zoza_cz), m->zoza_lvl - 1.5f);
    // The start stands by the sea, above it.
    EXPECT_GT(terrain_height(m->start_x, m->start_z), m->sea);

    std::vector<float> cpu = cpu_field(m);
    ASSERT_EQ(cpu.size(), (size_t)TERRAIN_N * TERRAIN_N);
    float worst = 0.0f;
    for (size_t k = 0; k < cpu.size(); k += 1009) worst = std::max(worst, std::fabs(cpu[k] - height_field[k]));
    EXPECT_LT(worst, 0.05f);
}

// The start-up's shaping step keeps the heights pass in the bake cache: a second start-up reads the
// very heights back, a file that does not hold them is drawn over, and another elevation range is a
// file of its own.
// Heights read from the cache while the window opens are taken only under the key the step makes
// itself; the hollows' texture is the codes of that field.
TEST_F(MapTerrain, ShapingTakesTheHeightsReadAheadOnlyUnderItsOwnKey) {
    tvtest::TmpDir dir("heights-ahead");
    impostor_cache_dir = dir.path;
    const MapDef* m = mapdef_find("tavrin");
    ASSERT_NE(m, nullptr);
    auto apply = [&](float dem_min) { apply_range(m, dem_min, m->dem_max); };
    auto step = [&] {
        EXPECT_EQ(r3d_init_step(1), 1);
        EXPECT_NE(height_field, nullptr);
        return terrain_field_sum;
    };
    apply(m->dem_min);
    const uint64_t own = step();
    apply(m->dem_min - 5.0f);
    const uint64_t low = step();
    ASSERT_NE(own, low);
    struct Case {
        const char* what;
        float ahead, at_step;
        uint64_t want;
    };
    const Case cases[] = {
        {"read ahead under the step's own range", m->dem_min, m->dem_min, own},
        {"the range changed after the read began", m->dem_min, m->dem_min - 5.0f, low},
        {"changed the other way", m->dem_min - 5.0f, m->dem_min, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apply(c.ahead);
        r3d_images_prefetch();
        apply(c.at_step);
        EXPECT_EQ(step(), c.want);
        r3d_images_prefetch_end();
        std::vector<float> tex((size_t)TERRAIN_N * TERRAIN_N);
        gpu_bind_texture(1, terrain_height_tex);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, tex.data());
        EXPECT_EQ(std::memcmp(tex.data(), height_field, tex.size() * sizeof(float)), 0);
    }
    const size_t texels = (size_t)TERRAIN_N * TERRAIN_N;
    std::vector<float> hollows(2 * texels);
    const TerrainWater water = terrain_water_current();
    terrain_cavity_compute(height_field, TERRAIN_N, hollows.data(), &water);
    std::vector<uint8_t> want(2 * texels), got(2 * texels);
    terrain_cavity_encode(hollows.data(), texels, 2.0f * (float)terrain_frame.half / (float)TERRAIN_N, want.data());
    gpu_bind_texture(1, terrain_cavity_tex);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 1);
    gpu_tex_read(1, (int)GL_RG, (int)GL_UNSIGNED_BYTE, got.data());
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size()), 0);
    impostor_cache_dir = "";
}

TEST_F(MapTerrain, ShapingReadsItsHeightsBackFromTheBakeCache) {
    tvtest::TmpDir dir("heights");
    impostor_cache_dir = dir.path;
    const MapDef* m = mapdef_find("tavrin");
    ASSERT_NE(m, nullptr);
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("heights-", 0) == 0) names.push_back(e.path().string());
        return names;
    };
    auto shape = [&](float dem_min, float dem_max) {
        apply_range(m, dem_min, dem_max);
        testing::internal::CaptureStdout();
        EXPECT_EQ(r3d_init_step(1), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("gl error"), std::string::npos);
        EXPECT_NE(height_field, nullptr);
        return terrain_field_sum;
    };
    const uint64_t drawn = shape(m->dem_min, m->dem_max);
    ASSERT_EQ(files().size(), 1u);
    const std::string file = files()[0];
    const auto size = std::filesystem::file_size(file);
    const auto written = std::filesystem::last_write_time(file);
    // Read back, not drawn: a drawn pass writes its file again.
    EXPECT_EQ(shape(m->dem_min, m->dem_max), drawn);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    // The CPU field of a read-back start holds the very floats of the height texture.
    {
        std::vector<float> tex((size_t)TERRAIN_N * TERRAIN_N);
        gpu_bind_texture(1, terrain_height_tex);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, tex.data());
        EXPECT_EQ(std::memcmp(tex.data(), height_field, tex.size() * sizeof(float)), 0);
    }
    // A damaged file is drawn over and written again.
    std::filesystem::resize_file(file, size / 2);
    EXPECT_EQ(shape(m->dem_min, m->dem_max), drawn);
    EXPECT_EQ(files().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    // Other elevation ranges: fields of their own under keys of their own.
    const uint64_t low = shape(m->dem_min - 5.0f, m->dem_max);
    EXPECT_NE(low, drawn);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_NE(shape(m->dem_min, m->dem_max + 10.0f), drawn);
    EXPECT_EQ(files().size(), 3u);
    EXPECT_EQ(shape(m->dem_min - 5.0f, m->dem_max), low);
    // The key was that build's own: a build after it without the image files nothing under it.
    std::vector<std::filesystem::file_time_type> times;
    for (const std::string& f : files()) times.push_back(std::filesystem::last_write_time(f));
    dem_tex = 0;
    terrain_generate();
    ASSERT_EQ(files().size(), times.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(std::filesystem::last_write_time(files()[i]), times[i]);
    EXPECT_EQ(shape(m->dem_min - 5.0f, m->dem_max), low);
    impostor_cache_dir = "";
}
