// Grass under OpenGL: the programs build from the real shaders, one instanced draw per tile, and
// blades stand on the ground in front of the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flat_ground.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/models/grass.h"
#include "render3d/scene/ortho.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "runtime/devswitch.h"
#include "support/gl_window.h"

namespace {

class GrassGl : public ::testing::Test {
protected:
    Target* target = nullptr;
    std::string log;
    void SetUp() override {
        r3d_dev_state = -1;
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("grass", 320, 180));
        testing::internal::CaptureStdout();
        foliage_programs_init();
        grass_init();
        log = testing::internal::GetCapturedStdout();
        target = target_new(320, 180, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_FLOAT, 1, (int)GL_LINEAR);
        camera_init(320.0f / 180.0f);
        // 1.75 m above flat ground at height 0, looking level along -z.
        camera_set(5.0f, 1.75f, 5.0f, 0.0f, -10.0f);
        camera_update();
        snow_line = 880.0f;
        flat_ground_set();
        // Short reach: software rendering of the full rings takes seconds a frame.
        grass_radius = 120.0f;
    }
    void TearDown() override {
        if (target) target_free(target);
        post_h = 0;
        if (terrain_height_tex) gpu_tex_free((int)terrain_height_tex);
        terrain_height_tex = 0;
        tvtest::gl_close();
    }
    // Rows of the picture, bottom up, as RGBA floats (on the 320 x 180 target unless given another).
    std::vector<float> draw(Target* to = nullptr, int w = 320, int h = 180) {
        target_bind(to ? to : target);
        gpu_depth_test(1);
        gpu_depth_write(1);
        gpu_clear_color(0.0f, 0.0f, 0.0f, 0.0f);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        grass_draw();
        std::vector<float> px((size_t)w * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, px.data());
        return px;
    }
    // An orthophoto made the game's way (mipmaps, anisotropic filter) over the 128 m around the camera:
    // 64 x 64 pixels in squares of 16 m, white and green in turn.
    uint32_t checker_photo() {
        std::vector<uint8_t> photo(64 * 64 * 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool white = ((x / 8) + (y / 8)) % 2 == 0;
                uint8_t* c = &photo[(size_t)(y * 64 + x) * 3];
                c[0] = white ? 250 : 90, c[1] = white ? 250 : 160, c[2] = white ? 250 : 60;
            }
        terrain_frame.half = 64, terrain_frame.origin_x = 5.0f, terrain_frame.origin_z = 5.0f;
        return terrain_image_texture(photo.data(), 64, 64, 3, 8, true);
    }
    // Pixels where any channel of two pictures differs by more than 1e-3.
    static int pixels_differing(const std::vector<float>& a, const std::vector<float>& b) {
        int differ = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                if (std::fabs(a[i + k] - b[i + k]) > 1e-3f) {
                    ++differ;
                    break;
                }
        return differ;
    }
    static int covered_rows(const std::vector<float>& px, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 320; ++x)
                if (px[(y * 320 + x) * 4 + 3] > 0.5f) ++n;
        return n;
    }
};

TEST_F(GrassGl, ProgramBuildsAndEveryVisibleTileIsOneDraw) {
    ASSERT_NE(grass_prog, 0u) << log;
    EXPECT_EQ(log.find("r3d: program failed"), std::string::npos) << log;
    EXPECT_FALSE(grass_tiled);
    EXPECT_EQ(grass_mesh_prog, 0u);
    ASSERT_NE(grass_blade, nullptr);
    EXPECT_EQ(grass_blade->count, 18u);
    std::vector<float> px = draw();
    EXPECT_GT(grass_tile_draws, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Blades cover the ground below the horizon and leave the sky empty.
    EXPECT_GT(covered_rows(px, 0, 60), 320 * 60 / 2);
    EXPECT_EQ(covered_rows(px, 150, 180), 0);
    // Fewer tiles are in view when the camera looks at the sky.
    const int ahead = grass_tile_draws;
    camera_set(5.0f, 1.75f, 5.0f, 0.0f, 80.0f);
    camera_update();
    draw();
    EXPECT_LT(grass_tile_draws, ahead);
}

TEST_F(GrassGl, NothingIsDrawnWhileOffOrInTheReflection) {
    terrain_in_reflection = 1;
    grass_tile_draws = 0;
    std::vector<float> px = draw();
    terrain_in_reflection = 0;
    EXPECT_EQ(grass_tile_draws, 0);
    EXPECT_EQ(covered_rows(px, 0, 180), 0);
    grass_on = false;
    px = draw();
    grass_on = true;
    EXPECT_EQ(covered_rows(px, 0, 180), 0);
}

TEST_F(GrassGl, TheHikerPushesBladesAside) {
    grass_wind = 0.0f;
    std::vector<float> still = draw();
    // The body right in front of the camera bends the nearest blades out of the way.
    grass_push[0] = 5.0f, grass_push[1] = 2.5f, grass_push[2] = 1.15f;
    std::vector<float> pushed = draw();
    grass_push[2] = 0.0f;
    EXPECT_LT(covered_rows(pushed, 0, 40), covered_rows(still, 0, 40));
}

// The compute pass keeps every blade the vertex stage would keep, so the picture is the same
// with it and without it, looking along the ground, down at it, from behind a hiker, and over an
// orthophoto made the game's way (mipmaps, anisotropic filter) whose sharp bright squares clear the
// grass; run ahead of the draw (as the frame does) or by the draw itself, and again by the draw when
// the view moved after the early pass.
TEST_F(GrassGl, TheCullPassDrawsTheSamePictureAsEveryTile) {
    ASSERT_NE(grass_cull_prog, 0u) << "the software renderer offers compute shaders\n" << log;
    ASSERT_NE(grass_culled_prog, 0u) << log;
    EXPECT_NE(log.find("r3d: grass: blades are culled on the GPU"), std::string::npos) << log;
    grass_wind = 0.0f;
    post_h = 180;  // blades are measured on the screen: the smallest leave, the small take one segment
    struct View {
        const char* name;
        float yaw, pitch, push;
        bool ortho;
    } views[] = {{"level", 0.0f, -10.0f, 0.0f, false},
                 {"down", 40.0f, -50.0f, 0.0f, false},
                 {"pushed", 0.0f, -10.0f, 1.15f, false},
                 {"over the orthophoto", 20.0f, -30.0f, 0.0f, true},
                 {"at the feet, most blades reaching out of the view", 0.0f, -80.0f, 0.0f, false}};
    const TerrainFrame frame_before = terrain_frame;
    const uint32_t photo_tex = checker_photo();
    ASSERT_NE(photo_tex, 0u);
    enum Cull { INLINE, EARLY, EARLY_THEN_MOVED };
    const char* cull_names[] = {"by the draw", "ahead of the draw", "ahead, then the view moved"};
    auto look = [](const View& v) {
        camera_set(5.0f, 1.75f, 5.0f, v.yaw, v.pitch);
        camera_update();
    };
    for (const View& v : views) {
        for (int cull = INLINE; cull <= EARLY_THEN_MOVED; ++cull) {
            const std::string what = std::string(v.name) + ", culled " + cull_names[cull];
            ortho_tex = v.ortho ? photo_tex : 0u;
            if (v.ortho) terrain_frame.half = 64, terrain_frame.origin_x = 5.0f, terrain_frame.origin_z = 5.0f;
            else terrain_frame = frame_before;
            look(v);
            grass_push[0] = 5.0f, grass_push[1] = 2.5f, grass_push[2] = v.push;
            grass_cull_wanted = false;
            const std::vector<float> all = draw();
            grass_cull_wanted = true;
            if (cull == EARLY_THEN_MOVED) {
                camera_set(5.0f, 1.75f, 5.0f, v.yaw + 90.0f, v.pitch);
                camera_update();
            }
            if (cull != INLINE) grass_cull_prepare();
            look(v);
            const std::vector<float> culled = draw();
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
            EXPECT_GT(covered_rows(culled, 0, 180), 320 * 180 / 8) << what;
            if (v.ortho && cull == INLINE) {
                // The photo's white squares clear blades that stand without it.
                ortho_tex = 0;
                grass_cull_wanted = false;
                EXPECT_GT(covered_rows(draw(), 0, 180), covered_rows(all, 0, 180) + 320 * 180 / 20) << what;
                grass_cull_wanted = true;
                ortho_tex = photo_tex;
            }
            EXPECT_EQ(pixels_differing(all, culled), 0) << what;
        }
    }
    ortho_tex = 0;
    terrain_frame = frame_before;
    gpu_tex_free((int)photo_tex);
    grass_push[2] = 0.0f;
}

// The cull pass alone decides which blades stand: blades the photo's white squares or the snow clear
// are not among those the draws take, and blades a pixel or two tall go to the draw of one segment.
TEST_F(GrassGl, OnlyStandingBladesReachTheDraws) {
    grass_wind = 0.0f;
    post_h = 180;
    const TerrainFrame frame_before = terrain_frame;
    const float snow_before = snow_line;
    struct Case {
        const char* name;
        float pitch;
        bool photo, snow;
    } cases[] = {{"bare ground", -30.0f, false, false},
                 {"photo", -30.0f, true, false},
                 {"snow everywhere", -30.0f, false, true},
                 {"level", -5.0f, false, false}};
    uint32_t photo_tex = 0;
    uint32_t kept[4][2] = {};
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        if (c.photo) photo_tex = checker_photo();
        ortho_tex = c.photo ? photo_tex : 0u;
        snow_line = c.snow ? -200.0f : snow_before;
        camera_set(5.0f, 1.75f, 5.0f, 20.0f, c.pitch);
        camera_update();
        const std::vector<float> px = draw();
        ASSERT_TRUE(grass_cull_counts(&kept[i][0], &kept[i][1])) << c.name;
        if (c.snow) {
            EXPECT_EQ(kept[i][0] + kept[i][1], 0u) << c.name;
            EXPECT_EQ(covered_rows(px, 0, 180), 0) << c.name;
        } else {
            EXPECT_GT(kept[i][0], 1000u) << c.name;
        }
        ortho_tex = 0;
        terrain_frame = frame_before;
    }
    snow_line = snow_before;
    if (photo_tex) gpu_tex_free((int)photo_tex);
    // The white squares cover half the ground around the camera.
    const uint32_t bare = kept[0][0] + kept[0][1], photo = kept[1][0] + kept[1][1];
    EXPECT_LT(photo, bare * 3 / 4) << bare;
    EXPECT_GT(photo, bare / 4) << bare;
    // Looking along the ground, the farthest blades in view are a pixel or so tall; looking down, fewer are.
    EXPECT_GT(kept[3][1], 100u) << kept[3][0];
    EXPECT_LT(kept[0][1], kept[3][1]);
}

// Tiles on which no blade can stand or show, as the heights of the ground's blocks tell, do not reach
// the cull pass, and the picture is the one every tile paints: tiles wholly in a lake, tiles whose
// nearest point lies farther from a raised camera than a blade can be a pixel tall, and every tile
// once the snow lies below the ground.
TEST_F(GrassGl, TilesWhereNoBladeStandsSkipTheCullPass) {
    grass_wind = 0.0f;
    post_h = 180;
    const TerrainFrame frame_before = terrain_frame;
    const TerrainZoza lake_before = terrain_zoza;
    const TerrainSea sea_before = terrain_sea;
    const float snow_before = snow_line;
    terrain_frame.half = 64, terrain_frame.origin_x = 5.0f, terrain_frame.origin_z = 5.0f;
    for (int side = 0; side < 2; ++side) cdlod_minmax[side][0].assign((size_t)256 * 256, 0.0f);  // flat at 0
    camera_update();
    const float px_rad = 0.5f * 180.0f * camera_matrices.proj.m[5];
    struct Case {
        const char* name;
        float height, pitch;
        bool lake, snow;
    } cases[] = {{"a lake ahead", 1.75f, -15.0f, true, false},
                 {"raised camera", 0.2f * px_rad, -30.0f, false, false},
                 {"snow below the ground", 1.75f, -15.0f, false, true}};
    for (const Case& c : cases) {
        // A lake whose blade-free ellipse reaches from 11 to 89 m ahead, its water 0.5 m above the
        // ground; the sea well below.
        terrain_zoza = lake_before;
        terrain_sea = sea_before;
        if (c.lake) {
            terrain_zoza.level = 0.5f, terrain_zoza.cx = 5.0f, terrain_zoza.cz = -45.0f;
            terrain_zoza.ex = 30.0f, terrain_zoza.ez = 30.0f;
            terrain_sea.level = -50.0f, terrain_sea.on = 1;
        }
        snow_line = c.snow ? -1.0f : snow_before;
        camera_set(5.0f, c.height, 5.0f, 0.0f, c.pitch);
        camera_update();
        grass_cull_wanted = false;
        const std::vector<float> all = draw();
        const int every_tile = grass_tile_draws;
        grass_cull_wanted = true;
        const std::vector<float> culled = draw();
        uint32_t full = 0, small = 0;
        ASSERT_TRUE(grass_cull_counts(&full, &small)) << c.name;
        EXPECT_EQ(pixels_differing(all, culled), 0) << c.name;
        if (c.snow) {
            EXPECT_EQ(grass_tile_draws, 0) << c.name;
            EXPECT_EQ(covered_rows(culled, 0, 180), 0) << c.name;
            continue;
        }
        EXPECT_GT(full + small, 100u) << c.name;
        EXPECT_LT(grass_tile_draws, every_tile) << c.name;
        EXPECT_GT(covered_rows(culled, 0, 180), 100) << c.name;
    }
    for (auto& side : cdlod_minmax) side[0].clear();
    terrain_frame = frame_before;
    terrain_zoza = lake_before;
    terrain_sea = sea_before;
    snow_line = snow_before;
}

// Blades, and segments of blades, that cover no pixel centre of the target leave the draws, and the
// picture stays the one every tile paints: on the whole target, in a viewport of a quarter of it
// (whose pixel centres lie twice as far apart on the blades), and with 4 samples a pixel, whose
// samples lie off the centres, where every standing blade stays.
TEST_F(GrassGl, BladesThatCoverNoPixelCentreLeaveTheDraws) {
    grass_wind = 0.0f;
    post_h = 180;
    camera_set(5.0f, 1.75f, 5.0f, 20.0f, -10.0f);
    camera_update();
    const int msaa = gpu_fb_new();
    gpu_fb_bind(msaa);
    const int colour_rb = gpu_rb_new(), depth_rb = gpu_rb_new();
    gpu_rb_storage(colour_rb, (int)GL_RGBA16F, 320, 180, 4);
    gpu_fb_attach_rb(0, colour_rb);
    gpu_rb_storage(depth_rb, (int)GL_DEPTH_COMPONENT32F, 320, 180, 4);
    gpu_fb_attach_depth_rb(depth_rb);
    ASSERT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    struct Case {
        const char* name;
        int x, y, w, h;
        bool samples;
    } cases[] = {{"the whole target", 0, 0, 320, 180, false},
                 {"a quarter viewport", 100, 50, 160, 90, false},
                 {"4 samples a pixel", 0, 0, 320, 180, true}};
    uint32_t kept[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        auto paint = [&] {
            if (c.samples) gpu_fb_bind(msaa);
            else target_bind(target);
            gpu_viewport(c.x, c.y, c.w, c.h);
            gpu_depth_test(1);
            gpu_depth_write(1);
            gpu_clear_color(0, 0, 0, 0);
            gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
            grass_draw();
            if (c.samples) {
                gpu_fb_bind_read(msaa);
                gpu_fb_bind_draw((int)target->fbo);
                gpu_blit(320, 180, (int)GL_COLOR_BUFFER_BIT);
            }
            target_bind(target);
            std::vector<float> px((size_t)320 * 180 * 4);
            glReadPixels(0, 0, 320, 180, GL_RGBA, GL_FLOAT, px.data());
            return px;
        };
        grass_cull_wanted = false;
        const std::vector<float> all = paint();
        grass_cull_wanted = true;
        const std::vector<float> culled = paint();
        uint32_t full = 0, far = 0;
        ASSERT_TRUE(grass_cull_counts(&full, &far)) << c.name;
        kept[i] = full + far;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.name;
        EXPECT_GT(covered_rows(culled, 0, 180), c.w * c.h / 8) << c.name;
        EXPECT_EQ(pixels_differing(all, culled), 0) << c.name;
    }
    EXPECT_LT(kept[0], kept[2] - kept[2] / 10);
    EXPECT_LT(kept[1], kept[0] - kept[0] / 10);
    gpu_fb_bind(0);
    gpu_fb_free(msaa);
    gpu_rb_free(colour_rb);
    gpu_rb_free(depth_rb);
}

// A blade's segments that cover no pixel centre do not reach the vertex stage: the draws take each
// blade with a mesh of the segments it shows, fewer vertices than the kept blades' whole meshes hold
// (8 a full blade, 4 a far one), and the picture stays the one every tile paints.
TEST_F(GrassGl, EmptySegmentsReachNoVertexStage) {
    grass_wind = 0.0f;
    post_h = 180;
    struct Case {
        const char* name;
        float yaw, pitch;
    } cases[] = {{"along the ground", 20.0f, -10.0f}, {"level", 0.0f, -3.0f}, {"looking down", 0.0f, -25.0f}};
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case& c : cases) {
        camera_set(5.0f, 1.75f, 5.0f, c.yaw, c.pitch);
        camera_update();
        grass_cull_wanted = false;
        const std::vector<float> all = draw();
        grass_cull_wanted = true;
        target_bind(target);
        gpu_depth_test(1);
        gpu_depth_write(1);
        gpu_clear_color(0.0f, 0.0f, 0.0f, 0.0f);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        grass_cull_prepare();
        glBeginQuery(0x82F0, query);  // vertex shader invocations
        grass_draw();
        glEndQuery(0x82F0);
        std::vector<float> culled((size_t)320 * 180 * 4);
        glReadPixels(0, 0, 320, 180, GL_RGBA, GL_FLOAT, culled.data());
        GLuint64 shaded = 0;
        glGetQueryObjectui64v(query, 0x8866, &shaded);  // the result
        uint32_t full = 0, far = 0;
        ASSERT_TRUE(grass_cull_counts(&full, &far)) << c.name;
        EXPECT_GT(full, 1000u) << c.name;
        const uint64_t whole = 8ull * full + 4ull * far;
        EXPECT_LT(shaded, whole - whole / 8) << c.name << ": " << full << " full and " << far << " far blades";
        EXPECT_GT(shaded, 4ull * (full + far)) << c.name;
        EXPECT_EQ(pixels_differing(all, culled), 0) << c.name;
    }
    glDeleteQueries(1, &query);
}

// A blade whose root lies outside the view is dropped only when no part of it can reach into the
// view: the same view drawn with a frustum twice as wide and high, on a target twice the size, keeps
// the blades that lean or bend in over the edges, and its middle matches the narrow picture.
TEST_F(GrassGl, BladesLeftOutsideTheViewCouldNotReachIntoIt) {
    struct Case {
        const char* name;
        float yaw, pitch, wind, push;
    } cases[] = {{"calm, looking along the ground", 30.0f, -10.0f, 0.0f, 0.0f},
                 {"gale, looking down at the feet", 0.0f, -55.0f, 9.0f, 0.0f},
                 {"gale, a hiker at the bottom edge", 60.0f, -40.0f, 9.0f, 1.15f}};
    Target* wide = target_new(640, 360, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_FLOAT, 1, (int)GL_LINEAR);
    for (const Case& c : cases) {
        grass_wind = c.wind;
        grass_push[0] = 5.0f, grass_push[1] = 4.0f, grass_push[2] = c.push;
        camera_set(5.0f, 1.75f, 5.0f, c.yaw, c.pitch);
        camera_update();
        post_h = 180;
        const std::vector<float> narrow = draw();
        uint32_t full = 0, far = 0;
        ASSERT_TRUE(grass_cull_counts(&full, &far)) << c.name;
        // Half the scale in x and y: the same rays through the middle 320 x 180 pixels, the blades
        // measured on the same pixels per radian.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 2; ++row) camera_matrices.proj.m[col * 4 + row] *= 0.5f;
        post_h = 360;
        const std::vector<float> big = draw(wide, 640, 360);
        uint32_t wide_full = 0, wide_far = 0;
        ASSERT_TRUE(grass_cull_counts(&wide_full, &wide_far)) << c.name;
        std::vector<float> middle(320 * 180 * 4);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x)
                for (int k = 0; k < 4; ++k) middle[(y * 320 + x) * 4 + k] = big[((y + 90) * 640 + x + 160) * 4 + k];
        EXPECT_GT(wide_full + wide_far, full + far + 1000) << c.name;
        EXPECT_GT(covered_rows(narrow, 0, 180), 320 * 180 / 8) << c.name;
        // Vertices snap to the pixel grid of each picture apart: an edge pixel here and there.
        EXPECT_LT(pixels_differing(narrow, middle), 320 * 180 / 2000) << c.name;
    }
    target_free(wide);
    grass_push[2] = 0.0f;
}

// A blade reads the key light's shadow from one cascade, the nearest whose map holds it: with one
// map at a time all in shadow, the nearest blades darken with the first, farther ones with the
// next, and every blade with exactly one of them.
TEST_F(GrassGl, EachBladeTakesItsShadowFromOneCascadeNearestFirst) {
    grass_wind = 0.0f;
    const float haze_before = sky_haze;
    const SunState sun_before = sun_state;
    const Vec3 dir_before = sun_dir, colour_before = sun_color;
    sky_haze = 0.0f;
    sun_state.dir[0] = 0.0f, sun_state.dir[1] = 0.8f, sun_state.dir[2] = 0.6f;
    sun_dir = {0.0f, 0.8f, 0.6f};
    sun_color = {3.0f, 3.0f, 3.0f};
    camera_set(5.0f, 1.75f, 5.0f, 0.0f, -6.0f);
    camera_update();
    shadow_state_reset();
    shadow_init();
    ASSERT_EQ(shadow_maps_ok(), 1);
    shadow_pass();  // fits the cascades to the view; with no casters every map is lit
    auto layer_depth = [](int layer, float depth) {
        gpu_fb_bind(shadow_fbo);
        gpu_fb_attach_depth_layer(shadow_maps, layer);
        gpu_depth_write(1);
        glClearDepth(depth);
        gpu_clear((int)GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
    };
    auto lum = [](const std::vector<float>& px, size_t i) { return px[i] + px[i + 1] + px[i + 2]; };
    const std::vector<float> lit = draw();
    const int kLayers = 3;  // the blades within the short reach lie in the first three
    std::vector<std::vector<float>> dark;
    for (int layer = 0; layer < kLayers; ++layer) {
        layer_depth(layer, 0.0f);
        dark.push_back(draw());
        layer_depth(layer, 1.0f);
    }
    int blade_px = 0, unshaded = 0, twice = 0;
    double row_sum[kLayers] = {}, row_n[kLayers] = {};
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t i = (size_t)(y * 320 + x) * 4;
            if (lit[i + 3] < 0.5f) continue;
            ++blade_px;
            int by = 0;
            for (int layer = 0; layer < kLayers; ++layer)
                if (lum(dark[layer], i) < 0.8f * lum(lit, i)) {
                    ++by;
                    row_sum[layer] += y, row_n[layer] += 1;
                }
            unshaded += by == 0;
            twice += by > 1;
        }
    ASSERT_GT(blade_px, 320 * 180 / 8);
    EXPECT_EQ(twice, 0);
    EXPECT_LT(unshaded, blade_px / 100) << "of " << blade_px;
    // Rows count bottom up: the nearer cascade shades the lower rows.
    // Few blades stand past 60 m on so small a picture before they shrink under a pixel.
    for (int layer = 0; layer < kLayers; ++layer) EXPECT_GT(row_n[layer], 10.0) << "cascade " << layer;
    for (int layer = 1; layer < kLayers; ++layer)
        EXPECT_LT(row_sum[layer - 1] / row_n[layer - 1], row_sum[layer] / row_n[layer]) << "cascade " << layer;
    shadow_state_reset();
    sky_haze = haze_before;
    sun_state = sun_before;
    sun_dir = dir_before, sun_color = colour_before;
}

}  // namespace
