// The map images as textures: the relief built once per map, the fog rebuilt for a newly explored
// cell and after every trip load or reset, both clamped, not sRGB and without mipmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hud/map.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/texture_gl_fixture.h"
#include "render3d/scene/ortho.h"
#include "runtime/json.h"
#include "tests/support/ground.h"
#include "ui/theme.h"

namespace {

struct MapImagesGl : TexGl {
    MapDef def;
    std::unique_ptr<tvtest::Ground> ground;
    void SetUp() override {
        TexGl::SetUp();
        def.key = "testvale";
        def.sea = 0.0f;
        def.swim_r = 300.0f;
        map_current = &def;
        map_current_id = def.key;
        camp_spawn = {0.0f, 0.0f, 0.0f};
        ground = std::make_unique<tvtest::Ground>(6400, 0.0f, 0.0f,
                                                  [](float x, float) { return x < 1600.0f ? 20.0f : -30.0f; });
        testing::internal::CaptureStdout();
        shore_field_build();
        testing::internal::GetCapturedStdout();
        map_state_init();
    }
    void TearDown() override {
        map_current = nullptr;
        map_current_id.clear();
        ground.reset();
    }
    static void expect_plain(int tex) {
        ASSERT_GT(tex, 0);
        glBindTexture(GL_TEXTURE_2D, (GLuint)tex);
        EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), (GLint)GL_CLAMP_TO_EDGE);
        EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), (GLint)GL_CLAMP_TO_EDGE);
        EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), (GLint)GL_LINEAR);
        EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), (GLint)GL_RGBA8);
    }
    // The alpha of one fog cell as the texture holds it.
    static int fog_alpha(int c, int r) {
        std::vector<unsigned char> px((size_t)MAP_CELLS * 4);
        glBindTexture(GL_TEXTURE_2D, (GLuint)map_images.fog_tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px[(size_t)4 * (c + MAP_GRID * r) + 3];
    }
};

}  // namespace

TEST_F(MapImagesGl, ReliefOncePerMap) {
    const int builds = map_images.relief_builds;
    map_relief_build();
    const int tex = map_images.relief_tex;
    map_relief_build();
    EXPECT_EQ(map_images.relief_builds, builds + 1);
    EXPECT_EQ(map_images.relief_tex, tex);
    expect_plain(tex);
    EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), MAP_RELIEF_N);
    // Another map id builds anew; no map or no shore grid builds nothing.
    def.key = "another";
    map_current_id = def.key;
    map_relief_build();
    EXPECT_EQ(map_images.relief_builds, builds + 2);
    map_current = nullptr;
    map_current_id.clear();
    map_relief_build();
    EXPECT_EQ(map_images.relief_builds, builds + 2);
}

TEST_F(MapImagesGl, FogFollowsTheCellsAndEveryLoad) {
    const int builds = map_images.fog_builds;
    map_fog_build();
    map_fog_build();
    EXPECT_EQ(map_images.fog_builds, builds + 1);
    expect_plain(map_images.fog_tex);
    EXPECT_EQ(fog_alpha(64, 64), (int)(0.68f * 255.0f));
    // A newly explored cell clears on the next build.
    explored_cells[64 + MAP_GRID * 64] = 1;
    map_fog_build();
    EXPECT_EQ(map_images.fog_builds, builds + 2);
    EXPECT_EQ(fog_alpha(64, 64), 0);
    EXPECT_EQ(fog_alpha(63, 64), (int)(0.68f * 255.0f));
    EXPECT_EQ(fog_alpha(120, 64), 0);  // the sea stays clear
    // Two cell sets with the same index sum share a key: another trip's loaded cells still show.
    explored_cells[64 + MAP_GRID * 64] = 0;
    explored_cells[63 + MAP_GRID * 64] = 1;
    explored_cells[0] = 1;
    Val obj = json_object();
    map_explored_save(obj);
    map_state_reset();
    map_fog_build();
    const int after_reset = map_images.fog_builds;
    explored_cells[64 + MAP_GRID * 64] = 1;
    const uint32_t key = map_fog_build();
    map_explored_load(obj);
    EXPECT_EQ(map_fog_key(), key);
    map_fog_build();
    EXPECT_EQ(map_images.fog_builds, after_reset + 2);
    EXPECT_EQ(fog_alpha(64, 64), (int)(0.68f * 255.0f));
    EXPECT_EQ(fog_alpha(63, 64), 0);
    // A reset rebuilds too, even back to a key seen before.
    map_state_reset();
    map_fog_build();
    EXPECT_EQ(map_images.fog_builds, after_reset + 3);
}

// The photograph reaches the map as its own colours: a plain RGBA copy, averaged down past 2048.
TEST_F(MapImagesGl, PhotoCopyKeepsThePhotographsColours) {
    struct Case {
        int width, side;
    } cases[] = {{8, 8}, {4100, 1366}};
    for (const Case& c : cases) {
        uint8_t* px = (uint8_t*)malloc((size_t)c.width * c.width * 3);
        for (int i = 0; i < c.width * c.width; ++i) {
            px[3 * i] = 90;
            px[3 * i + 1] = (uint8_t)(i % c.width < c.width / 2 ? 120 : 20);
            px[3 * i + 2] = 60;
        }
        ASSERT_TRUE(ortho_image_set(px, c.width, c.width, 3));
        map_images.photo_map = "";
        map_photo_build();
        const int tex = map_images.photo_tex;
        ASSERT_GT(tex, 0);
        glBindTexture(GL_TEXTURE_2D, (GLuint)tex);
        EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), c.side) << c.width;
        EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), (GLint)GL_RGBA8);
        EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), (GLint)GL_CLAMP_TO_EDGE);
        std::vector<unsigned char> back((size_t)c.side * c.side * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        EXPECT_EQ(back[0], 90);
        EXPECT_EQ(back[1], 120);
        EXPECT_EQ(back[2], 60);
        EXPECT_EQ(back[3], 255);
        EXPECT_EQ(back[(size_t)4 * (c.side - 1) + 1], 20);
        // The same map keeps its copy.
        map_photo_build();
        EXPECT_EQ(map_images.photo_tex, tex);
    }
    ortho_release();
}
