#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/ground.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/post.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "support/terrain_checks.h"
#include "render3d/models/impostor.h"
#include "render3d/models/impostor_cache_file.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

extern SDL_Window* gl_game_window_sdl;

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";
constexpr int W = 320, H = 240;

// The generated maps and ground textures as the renderer's start-up loads them (run from the run folder).
class TerrainDraw : public ::testing::Test {
protected:
    Target* target = nullptr;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        gl_game_window_sdl = SDL_CreateWindow("terrain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(gl_game_window_sdl, nullptr) << SDL_GetError();
        ASSERT_EQ(gpu_backend_choose(), 1);
        ASSERT_TRUE(gpu_context_create(W, H, "Tavrin Vero"));
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        maps_register();
        r3d_dev_state = -1;
    }
    void TearDown() override {
        terrain_pass_target = nullptr;
        post_h = 0;
        if (target) {
            target_free(target);
            delete target;
        }
        terrain_release();
        ground_materials_free();
        sun_color = {0.0f, 0.0f, 0.0f};
        r3d_dev_state = -1;
    }

    static void load(const char* name) {
        const MapDef* m = mapdef_find(name);
        ASSERT_NE(m, nullptr);
        terrain_sea_set(m->sea);
        terrain_zoza_set(m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
        terrain_zoza_carve_set(m->zoza_baked ? 0 : 1);
        terrain_coast_set(m->isle_cx, m->isle_cz, m->coast_margin, m->coast_fall);
        terrain_reload(m->dem.c_str(), m->dem_min, m->dem_max, m->dem_base, m->origin_x, m->origin_z,
                       m->ortho.c_str(), m->half);
    }

    // Start-up steps 2 to 4 over the loaded map, and a scene target with depth.
    void prepare() {
        // A white key light: the terrain takes its colour from the light uniforms.
        sun_color = {3.0f, 3.0f, 3.0f};
        terrain_shadow_bake();
        ground_materials_load();
        terrain_init();
        target = target_new(W, H, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, 1, (int)GL_LINEAR);
        terrain_pass_target = target;
    }

    // One terrain frame from the camera; returns the target's pixels, rows bottom first.
    // With by_binding the pass finds the target as the bound framebuffer, as the frame leaves it.
    // A vertical view angle other than the camera's own comes in fov_deg.
    std::vector<uint8_t> frame(float x, float y, float z, float yaw_deg, float pitch_deg, bool by_binding = false,
                               float fov_deg = 0.0f) {
        frame_begin(x, y, z, yaw_deg, pitch_deg, by_binding, fov_deg);
        terrain_sun_prepare();
        terrain_draw();
        return frame_pixels();
    }
    // The camera set and the target cleared, as frame() starts.
    void frame_begin(float x, float y, float z, float yaw_deg, float pitch_deg, bool by_binding = false,
                     float fov_deg = 0.0f) {
        terrain_pass_target = by_binding ? nullptr : target;
        camera_init((float)W / (float)H);
        if (fov_deg > 0.0f) camera_state.fov = fov_deg * 3.14159265f / 180.0f;
        camera_set(x, y, z, yaw_deg, pitch_deg);
        camera_update();
        target_bind(target);
        gpu_depth_write(1);
        gpu_clear_color(0, 0, 65536, 65536);
        gpu_clear(0x4000 | 0x100);
    }
    // The target's pixels, rows bottom first, as frame() ends.
    std::vector<uint8_t> frame_pixels() {
        if (getenv("TD_DUMP")) tex_write_ppm((int)target->color, W, H, getenv("TD_DUMP"));
        std::vector<uint8_t> px((size_t)W * H * 4);
        gpu_bind_texture(1, target->color);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 1);
        gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
        gpu_fb_bind(gpu_default_fb());
        return px;
    }

    struct View {
        const char* name;
        float x, y, z, yaw, pitch;
    };
    // Views over the loaded "tavrin": near ground, the lake, the ranges from above, and behind.
    static std::vector<View> tavrin_views() {
        const MapDef* m = mapdef_find("tavrin");
        const float sx = m->start_x, sz = m->start_z, sh = terrain_height(sx, sz), yaw = (float)m->start_yaw;
        return {
            {"start view", sx, sh + 1.7f, sz, yaw, 0.0f},
            {"start view, 8 m up", sx, sh + 8.0f, sz, yaw, -2.0f},
            {"across the lake, low", 832.0f, sh + 4.0f, -264.0f, 124.0f, -3.0f},
            {"300 m up", sx, sh + 300.0f, sz, yaw, -32.0f},
            {"turned round", sx, sh + 1.7f, sz, yaw + 180.0f, 2.0f},
        };
    }

    static int live_textures() {
        using IsTexture = unsigned char (*)(unsigned);
        static IsTexture is_texture = (IsTexture)SDL_GL_GetProcAddress("glIsTexture");
        int n = 0;
        for (unsigned id = 1; id < 400; ++id) n += is_texture(id) ? 1 : 0;
        return n;
    }
};

TEST_F(TerrainDraw, GroundTexturesFillAll15SlotsWithRepeatWrapping) {
    tvtest::EnvGuard dev("R3D_DEV", "1"), dbg("R3D_TEXDBG", "1");
    testing::internal::CaptureStdout();
    ground_materials_load();
    std::string out = testing::internal::GetCapturedStdout();
    for (int k = 0; k < GROUND_TEX_N; ++k) {
        EXPECT_NE(ground_tex[k], 0u) << ground_tex_files[k].file;
        char line[64];
        snprintf(line, sizeof line, "ter_tex[%d] = %u\n", k, ground_tex[k]);
        EXPECT_NE(out.find(line), std::string::npos) << line;
        int row = gpu_tex_slot((int)ground_tex[k]);
        EXPECT_EQ(gpu_tex_shadow[row + TEXS_WRAP_S], (int)GL_REPEAT);
        EXPECT_EQ(gpu_tex_shadow[row + TEXS_MIPS], 1);
    }
    // A second load replaces the textures rather than adding to them.
    int before = live_textures();
    ground_materials_load();
    EXPECT_EQ(live_textures(), before);
}

// The slots the terrain samples keep the image's own format; the others, where the renderer samples
// BC3, are BC3 chains that decode to the image within the blocks' error.
TEST_F(TerrainDraw, GroundSlotsNothingSamplesAreKeptAsBc3) {
    ASSERT_TRUE(gpu_tex_bc3_ok());
    ground_materials_load();
    for (int k = 0; k < GROUND_TEX_N; ++k) {
        const GroundTexFile& f = ground_tex_files[k];
        ASSERT_NE(ground_tex[k], 0u) << f.file;
        const int row = gpu_tex_slot((int)ground_tex[k]);
        const bool bc3 = gpu_tex_shadow[row + TEXS_IFMT] == (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        EXPECT_EQ(bc3, !f.sampled) << f.file;
        EXPECT_EQ(gpu_tex_shadow[row + TEXS_MIN], (int)GL_LINEAR_MIPMAP_LINEAR) << f.file;
        if (f.sampled) continue;
        uint8_t* png = png_read((std::string("assets/polyhaven/textures/") + f.file).c_str());
        ASSERT_NE(png, nullptr) << f.file;
        const int w = img_w, h = img_h, ch = img_channels;
        EXPECT_EQ(gpu_tex_shadow[row + TEXS_W], w) << f.file;
        std::vector<uint8_t> px((size_t)w * h * 4);
        gpu_bind_texture(1, ground_tex[k]);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
        double err = 0;
        for (size_t i = 0, n = (size_t)w * h; i < n; ++i)
            err += std::abs((int)px[i * 4] - (int)png[i * (size_t)ch]) +
                   std::abs((int)px[i * 4 + 1] - (int)png[i * (size_t)ch + (ch > 1 ? 1 : 0)]);
        std::free(png);
        EXPECT_LT(err / (2.0 * w * h), 6.0) << f.file;
    }
}

// The BC3 slots' chains go into the bake cache on the first load and come back from it on the next,
// texel for texel; a slot whose file changed misses, is encoded again and filed under a key of its own,
// and a damaged file is encoded over.
TEST_F(TerrainDraw, GroundChainsComeBackFromTheBakeCache) {
    ASSERT_TRUE(gpu_tex_bc3_ok());
    tvtest::TmpDir cache("ground-cache"), root("ground-root");
    impostor_cache_dir = cache.path;
    namespace fs = std::filesystem;
    const std::string real = fs::absolute("assets/polyhaven/textures").string();
    fs::create_directories(root / "textures");
    for (const GroundTexFile& f : ground_tex_files) fs::create_symlink(real + "/" + f.file, root / (std::string("textures/") + f.file));
    const std::string assets = shader_asset_root;
    shader_asset_root = root.path;
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(cache.path))
            if (e.path().filename().string().rfind("ground-", 0) == 0) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto slot_texels = [](int k) {
        const int row = gpu_tex_slot((int)ground_tex[k]);
        std::vector<uint8_t> px((size_t)gpu_tex_shadow[row + TEXS_W] * gpu_tex_shadow[row + TEXS_H] * 4);
        gpu_bind_texture(1, ground_tex[k]);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    std::vector<int> packed;
    for (int k = 0; k < GROUND_TEX_N; ++k)
        if (!ground_tex_files[k].sampled) packed.push_back(k);
    ASSERT_GE(packed.size(), 2u);
    const int slot = packed[0], other = packed[1];

    ground_materials_load();
    const std::vector<std::string> made = files();
    ASSERT_EQ(made.size(), packed.size());
    std::vector<fs::file_time_type> times;
    for (const std::string& f : made) times.push_back(fs::last_write_time(f));
    const std::vector<uint8_t> encoded = slot_texels(slot), encoded_other = slot_texels(other);

    ground_materials_load();
    EXPECT_EQ(files(), made);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(fs::last_write_time(made[i]), times[i]) << made[i];
    EXPECT_EQ(slot_texels(slot), encoded);

    // The slot's file now holds the other slot's image: a key of its own, the other image's texels.
    const std::string slot_file = root / ("textures/" + std::string(ground_tex_files[slot].file));
    const std::string key = ground_chain_key(slot_file);
    fs::remove(slot_file);
    fs::create_symlink(real + "/" + ground_tex_files[other].file, slot_file);
    EXPECT_NE(ground_chain_key(slot_file), key);
    EXPECT_EQ(ground_chain_key(slot_file), ground_chain_key(root / ("textures/" + std::string(ground_tex_files[other].file))));
    EXPECT_EQ(ground_chain_key(root / "textures/none.png"), "");
    ground_materials_load();
    EXPECT_EQ(slot_texels(slot), encoded_other);

    // A damaged file is encoded over.
    const std::string damaged = cache / (key + ".bin");
    ASSERT_TRUE(fs::exists(damaged));
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
    fs::remove(slot_file);
    fs::create_symlink(real + "/" + ground_tex_files[slot].file, slot_file);
    ground_materials_load();
    EXPECT_EQ(slot_texels(slot), encoded);
    ImpostorCacheHeader head;
    std::ifstream in(damaged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(impostor_cache_header(bytes, &head));
    EXPECT_EQ(head.format, 4u);

    shader_asset_root = assets;
    impostor_cache_dir = "";
}

TEST_F(TerrainDraw, TavrinStartShowsTexturedLitTerrainUnderTheSky) {
    load("tavrin");
    prepare();
    const MapDef* m = mapdef_find("tavrin");
    tvtest::EnvGuard dev("R3D_DEV", "1"), dbg("R3D_DEBUG", "1");
    r3d_dev_state = -1;
    testing::internal::CaptureStdout();
    std::vector<uint8_t> px = frame(m->start_x, terrain_height(m->start_x, m->start_z) + 1.7f, m->start_z,
                                    m->start_yaw, 0.0f);
    std::string out = testing::internal::GetCapturedStdout();
    int t = -1, f = -1, n = -1, b = -1;
    size_t at = out.find("cdlod patches drawn: ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(sscanf(out.c_str() + at, "cdlod patches drawn: %d (far %d, near %d, band %d)", &t, &f, &n, &b), 4);
    EXPECT_GT(t, 0);
    EXPECT_EQ(t, f + n + b);
    EXPECT_EQ(t, cdlod_stats.total);

    // Below the horizon: terrain, not the clear colour, and not one flat colour.
    double sum = 0, sum2 = 0;
    int terrain = 0, count = 0;
    for (int y = 0; y < H / 3; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &px[((size_t)y * W + x) * 4];
            double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            sum += l, sum2 += l * l, ++count;
            terrain += !(p[0] == 0 && p[1] == 0 && p[2] == 255);
        }
    double mean = sum / count, var = sum2 / count - mean * mean;
    EXPECT_GT(terrain, count * 9 / 10);
    EXPECT_GT(var, 1.0);
    EXPECT_GT(mean, 10.0);
    // Looking up, the top row is sky.
    px = frame(m->start_x, terrain_height(m->start_x, m->start_z) + 1.7f, m->start_z, m->start_yaw, 35.0f);
    int sky = 0;
    for (int x = 0; x < W; ++x) {
        const uint8_t* p = &px[((size_t)(H - 1) * W + x) * 4];
        sky += p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
    EXPECT_GT(sky, W / 2);
}

// Where patches of two levels meet, their sides must close: a crack between them lets the clear colour
// (the sky in the game) through the ground as single pixels and thin lines. A pixel of clear colour
// with ground on all four sides is such a hole.
TEST_F(TerrainDraw, NoSkyShowsThroughTheGroundBetweenLevels) {
    load("tavrin");
    prepare();
    // The full ranges, and the shorter ones of the lowest preset's scene at 960 x 540 (334 rows).
    for (int rows : {0, 334})
    for (const View& v : tavrin_views()) {
        post_h = rows;
        SCOPED_TRACE(rows);
        std::vector<uint8_t> px = frame(v.x, v.y, v.z, v.yaw, v.pitch);
        auto clear = [&](int x, int y) {
            const uint8_t* p = &px[((size_t)y * W + x) * 4];
            return p[0] == 0 && p[1] == 0 && p[2] == 255;
        };
        int holes = 0, ground = 0;
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x) {
                ground += !clear(x, y);
                holes += clear(x, y) && !clear(x - 1, y) && !clear(x + 1, y) && !clear(x, y - 1) && !clear(x, y + 1);
            }
        EXPECT_GT(ground, W * H / 4) << v.name;
        EXPECT_EQ(holes, 0) << v.name;
    }
}

// The ranges follow the scene's pixels per radian below the default scene's, so that the patches'
// vertices keep their spacing on the screen: a smaller scene draws fewer patches, a zoomed or larger
// one keeps the full ranges, and the developer switch fixes r0. The sun pass and the lit pass of one
// frame select the very same patches with the same morph, or the lit ground would miss the depth the
// sun pass laid.
TEST_F(TerrainDraw, RangesKeepTheVertexSpacingOnTheScreenOfTheDefaultScene) {
    load("tavrin");
    prepare();
    const View start = tavrin_views()[0];
    const float full_spacing = CDLOD_FULL_PX_PER_RAD / 48.0f;  // pixels per metre of distance at range[0]
    struct Case {
        const char* what;
        int rows;
        float fov_deg;
        const char* r0_switch;
        bool shorter;
        int refl_rows;  // above 0: drawn as the water reflection's pass into a target of these rows
    };
    const Case cases[] = {
        {"no scene targets yet", 0, 42.0f, nullptr, false, 0},
        {"the default preset's scene", 420, 42.0f, nullptr, false, 0},
        {"a 1080-row scene", 1080, 42.0f, nullptr, false, 0},
        {"the lowest preset's scene", 334, 42.0f, nullptr, true, 0},
        {"the smallest dynamic scene", 180, 42.0f, nullptr, true, 0},
        {"the lowest preset's scene zoomed in", 334, 20.0f, nullptr, false, 0},
        {"the lowest preset's scene with R3D_CD_R0", 334, 42.0f, "40", false, 0},
        // The reflection's sun and lit passes fit their own quarter-size target, not the scene.
        {"the default preset's reflection at a quarter", 420, 42.0f, nullptr, true, 105},
        {"the default scene after a reflection", 420, 42.0f, nullptr, false, 0},
    };
    std::vector<CdlodPatch> trace;
    int full_patches = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvtest::EnvGuard dev("R3D_DEV", c.r0_switch ? "1" : "0"), r0("R3D_CD_R0", c.r0_switch);
        r3d_dev_state = -1;
        cdlod_ranges_init();
        post_h = c.rows;
        trace.clear();
        cdlod_trace = &trace;
        Target* refl = c.refl_rows > 0 ? target_new(W, c.refl_rows, (int)GL_RGBA8, (int)GL_RGBA,
                                                    (int)GL_UNSIGNED_BYTE, 1, (int)GL_LINEAR)
                                       : nullptr;
        water_refl = refl;
        terrain_in_reflection = refl ? 1 : 0;
        frame(start.x, start.y, start.z, start.yaw, start.pitch, false, c.fov_deg);
        terrain_in_reflection = 0;
        water_refl = nullptr;
        if (refl) {
            target_free(refl);
            delete refl;
        }
        cdlod_trace = nullptr;
        const bool refl_case = c.refl_rows > 0;
        const int rows = refl_case ? c.refl_rows : c.rows;
        const float want_r0 = c.r0_switch ? (float)atoi(c.r0_switch) : 48.0f;
        for (int l = 0; l < CDLOD_LEVELS; ++l) ASSERT_FLOAT_EQ(cdlod_ranges[l], cdlod_ranges[0] * (float)(1 << l));
        if (c.shorter) {
            const float px_per_rad = (float)rows / (2.0f * std::tan(0.5f * c.fov_deg * 3.14159265f / 180.0f));
            EXPECT_LT(cdlod_ranges[0], want_r0);
            EXPECT_NEAR(px_per_rad / cdlod_ranges[0], full_spacing, full_spacing * 1e-3f);
        } else {
            EXPECT_EQ(cdlod_ranges[0], want_r0);
        }
        // The sun pass's patches (no program) come first, then the lit pass's, the same ones.
        const size_t n = trace.size() / 2;
        ASSERT_GT(n, 0u);
        ASSERT_EQ(trace.size(), 2 * n);
        for (size_t i = 0; i < n; ++i) {
            const CdlodPatch &a = trace[i], &b = trace[n + i];
            EXPECT_EQ(a.prog, -1);
            EXPECT_NE(b.prog, -1);
            EXPECT_TRUE(a.level == b.level && a.bx == b.bx && a.bz == b.bz && a.start == b.start && a.end == b.end) << i;
        }
        if (c.rows == 420) full_patches = (int)n;
        if (c.shorter && !refl_case) {
            EXPECT_LT((int)n, full_patches);
        }
    }
}

// Over the depth its sun pass laid, the lit ground may come after the scene's other geometry: the
// picture is the very same, with the ground hidden behind that geometry no longer shaded. The other
// geometry is a triangle over the lower left half of the view, nearer than the far ground and farther
// than the near ground, so that each wins somewhere.
TEST_F(TerrainDraw, GroundLitAfterTheSceneDrawsTheSamePictureAndShadesLess) {
    load("tavrin");
    prepare();
    const char* vs =
        "#version 410 core\n"
        "void main() {\n"
        "    vec2 p = vec2(float((gl_VertexID & 1) << 1) - 1.0, float(gl_VertexID & 2) - 1.0);\n"
        "    gl_Position = vec4(p, 0.996, 1.0);\n"
        "}\n";
    const char* fs = "#version 410 core\nout vec4 frag;\nvoid main() { frag = vec4(1.0, 0.0, 1.0, 1.0); }\n";
    const uint32_t solid = gpu_program_new(vs, fs, "solid.vert", "solid.frag", "");
    ASSERT_NE(solid, 0u);
    Mesh* tri = mesh_fullscreen_new();
    GLuint query = 0;
    glGenQueries(1, &query);
    const View v = tavrin_views()[0];
    auto draw = [&](bool ground_last, GLuint64* shaded) {
        frame_begin(v.x, v.y, v.z, v.yaw, v.pitch);
        terrain_sun_prepare();
        EXPECT_TRUE(terrain_lit_after_scene());
        auto other = [&] {
            target_bind(target);
            gpu_depth_test(1);
            gpu_depth_func((int)GL_LESS);
            gpu_use_program(solid);
            gpu_draw(tri);
        };
        auto ground = [&] {
            glBeginQuery(0x8914, query);  // samples passed
            terrain_draw();
            glEndQuery(0x8914);
            glGetQueryObjectui64v(query, 0x8866, shaded);  // the result
        };
        if (ground_last) other(), ground();
        else ground(), other();
        // The lit draw has used the sun pass up.
        EXPECT_FALSE(terrain_lit_after_scene());
        return frame_pixels();
    };
    GLuint64 first = 0, last = 0;
    const std::vector<uint8_t> before = draw(false, &first), after = draw(true, &last);
    int solid_px = 0, ground_px = 0, differ = 0;
    for (size_t i = 0; i < before.size(); i += 4) {
        const bool magenta = before[i] == 255 && before[i + 1] == 0 && before[i + 2] == 255;
        solid_px += magenta;
        ground_px += !magenta && !(before[i] == 0 && before[i + 1] == 0 && before[i + 2] == 255);
        differ += std::memcmp(&before[i], &after[i], 4) != 0;
    }
    EXPECT_GT(solid_px, W * H / 10);
    EXPECT_GT(ground_px, W * H / 10);
    EXPECT_EQ(differ, 0);
    EXPECT_LT(last, first - (GLuint64)(solid_px / 2));
    glDeleteQueries(1, &query);
    gpu_bind_forget();
    gpu_program_free(solid);
}

// A patch draws each quarter with the twin its own ground allows (no snow, or no snow and no rock),
// and the picture is the one the full programs draw: a quarter drawn plain over rock or snow would
// show grass there. The views hold patches whose quarters draw with different programs.
TEST_F(TerrainDraw, QuartersDrawWithTheirOwnTwinsAndThePictureOfTheFullPrograms) {
    load("tavrin");
    prepare();
    uint32_t saved[TPROG_COUNT];
    std::memcpy(saved, terrain_progs, sizeof saved);
    std::vector<CdlodPatch> trace;
    int mixed = 0;
    for (const View& v : tavrin_views()) {
        trace.clear();
        cdlod_trace = &trace;
        const std::vector<uint8_t> twins = frame(v.x, v.y, v.z, v.yaw, v.pitch);
        cdlod_trace = nullptr;
        ASSERT_FALSE(trace.empty()) << v.name;
        int shown = 0;
        for (const CdlodPatch& p : trace) {
            mixed += p.drawn[0] != p.drawn[1] || p.drawn[0] != p.drawn[2] || p.drawn[0] != p.drawn[3];
            shown += p.prog != -1 && p.hidden != 15;
        }
        // Each run of quarters with one program is one draw; a patch whose quarters all lie outside
        // the view draws none.
        EXPECT_GE(cdlod_stats.draws, shown) << v.name;
        for (int k = TPROG_SNOWLESS; k < TPROG_COUNT; ++k) terrain_progs[k] = 0;
        const std::vector<uint8_t> full = frame(v.x, v.y, v.z, v.yaw, v.pitch);
        std::memcpy(terrain_progs, saved, sizeof saved);
        int worst = 0, off = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            const int d = std::abs((int)twins[i] - (int)full[i]);
            worst = std::max(worst, d);
            off += d > 2;
        }
        EXPECT_LE(off, W * H / 1000) << v.name << ", largest difference " << worst;
    }
    EXPECT_GT(mixed, 0);
}

// The ground is the very same picture whether the compute pass places the patches' vertices once for
// both passes or each pass's vertex stage places them (R3D_TER_VS), and whether the quarters outside
// the view are left out or drawn (R3D_TWHOLE): a vertex placed from a stale list or camera, or a
// quarter left out that reaches the view, changes pixels. The views run in turn, so each moves the
// camera away from the placement the last one left.
TEST_F(TerrainDraw, SharedVerticesAndQuartersLeftOutDrawThePictureOfEveryPassPlacingItsOwn) {
    load("tavrin");
    prepare();
    ASSERT_EQ(terrain_verts_shared, 1);
    const std::vector<View> views = tavrin_views();
    std::vector<std::vector<uint8_t>> shared, whole, own;
    std::vector<CdlodPatch> trace;
    int hidden = 0;
    for (const View& v : views) {
        trace.clear();
        cdlod_trace = &trace;
        shared.push_back(frame(v.x, v.y, v.z, v.yaw, v.pitch));
        cdlod_trace = nullptr;
        for (const CdlodPatch& p : trace)
            for (int q = 0; q < 4; ++q) hidden += (p.hidden >> q) & 1;
        terrain_dev.whole_patches = 1;
        whole.push_back(frame(v.x, v.y, v.z, v.yaw, v.pitch));
        terrain_dev.whole_patches = 0;
    }
    EXPECT_GT(hidden, 0);
    {
        tvtest::EnvGuard dev("R3D_DEV", "1"), own_stage("R3D_TER_VS", "1");
        r3d_dev_state = -1;
        terrain_init();
        EXPECT_EQ(terrain_verts_shared, 0);
        for (const View& v : views) own.push_back(frame(v.x, v.y, v.z, v.yaw, v.pitch));
    }
    r3d_dev_state = -1;
    terrain_init();
    EXPECT_EQ(terrain_verts_shared, 1);
    for (size_t i = 0; i < views.size(); ++i) {
        int ground = 0;
        for (size_t k = 0; k < shared[i].size(); k += 4) ground += !(shared[i][k] == 0 && shared[i][k + 2] == 255);
        EXPECT_GT(ground, W * H / 4) << views[i].name;
        EXPECT_TRUE(shared[i] == whole[i]) << views[i].name;
        EXPECT_TRUE(shared[i] == own[i]) << views[i].name;
    }
}

// The reflection's clip plane drops the ground below the clip height: under it the view keeps the
// clear colour, above it the ground is drawn as before.
TEST_F(TerrainDraw, ClipPlaneDropsTheGroundBelowTheClipHeight) {
    load("tavrin");
    prepare();
    const MapDef* m = mapdef_find("tavrin");
    const float eye = terrain_height(m->start_x, m->start_z) + 1.7f;
    auto ground = [&](float clip_y) {
        reflection_clip_y = clip_y;
        gpu_clip_plane(1);
        std::vector<uint8_t> px = frame(m->start_x, eye, m->start_z, m->start_yaw, -20.0f);
        gpu_clip_plane(0);
        reflection_clip_y = -2147483648.0f;
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += !(px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 255);
        return n;
    };
    const int all = ground(-2147483648.0f);
    EXPECT_GT(all, W * H / 2);
    // Above the highest ground of the map nothing is left to draw.
    EXPECT_EQ(ground(m->dem_max - m->dem_base + 10.0f), 0);
}

// After a map load the elevation texture is gone (only the field's build reads it) while the field
// keeps its relief, and the terrain's own shadow holds its visibility in one float a texel: for a
// low sun, lit and shadowed ground both, every value within 0..1.
TEST_F(TerrainDraw, LoadFreesTheElevationTextureAndTheShadowBakeKeepsOneFloatATexel) {
    load("tavrin");
    EXPECT_EQ(dem_tex, 0u);
    const MapDef* m = mapdef_find("tavrin");
    float lo = 1e9f, hi = -1e9f;
    for (int k = 0; k < 64; ++k) {
        const float h = terrain_height(m->origin_x - 3000.0f + 93.0f * (float)k, m->origin_z + 41.0f * (float)k);
        lo = std::min(lo, h), hi = std::max(hi, h);
    }
    EXPECT_GT(hi - lo, 50.0f) << "the field lost its relief";

    const Vec3 sun = sun_dir;
    sun_dir = {0.8f, 0.12f, 0.59f};
    terrain_shadow_bake();
    sun_dir = sun;
    ASSERT_NE(terrain_shadow_tex, 0u);
    const int row = gpu_tex_slot((int)terrain_shadow_tex);
    EXPECT_EQ(gpu_tex_shadow[row + TEXS_IFMT], 0x822E) << "R32F";
    EXPECT_EQ(gpu_tex_shadow[row + TEXS_W], 2048);
    std::vector<float> vis((size_t)2048 * 2048);
    gpu_bind_texture(1, terrain_shadow_tex);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, vis.data());
    size_t lit = 0, dark = 0, outside = 0;
    for (float v : vis) {
        lit += v == 1.0f;
        dark += v < 0.5f;
        outside += !(v >= 0.0f && v <= 1.0f);
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(lit, vis.size() / 4);
    EXPECT_GT(dark, vis.size() / 200);
}

// The first shadow bake over a field is kept in the bake cache and read back texel for texel by the
// next load of the same field under the same sun; a bake for another sun is drawn, not kept; the
// folder keeps the newest few shadows only.
TEST_F(TerrainDraw, TheFirstShadowBakeOfAFieldIsKeptAndReadBackExactly) {
    namespace fs = std::filesystem;
    tvtest::TmpDir dir("shadowcache");
    const std::string old_dir = impostor_cache_dir;
    impostor_cache_dir = dir.path;
    const Vec3 sun = sun_dir;
    auto shadows = [&] {
        std::vector<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("shadow-", 0) == 0) out.push_back(e.path().string());
        return out;
    };
    auto texels = [] {
        std::vector<float> vis((size_t)2048 * 2048);
        gpu_bind_texture(1, terrain_shadow_tex);
        gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(1, (int)GL_RED, (int)GL_FLOAT, vis.data());
        return vis;
    };
    sun_dir = {0.8f, 0.12f, 0.59f};
    load("tavrin");
    const std::vector<float> baked = texels();
    ASSERT_EQ(shadows().size(), 1u);
    EXPECT_NE(terrain_field_sum, 0u);

    load("tavrin");
    EXPECT_TRUE(texels() == baked) << "the kept shadow differs from the bake";
    // A file whose texels were changed shows that the second load read it rather than baking.
    const std::string file = shadows()[0];
    const std::string edited = tvtest::with_albedo(tvtest::file_bytes(file), [](std::vector<unsigned char>* a) {
        const float quarter = 0.25f;
        std::memcpy(a->data(), &quarter, 4);
    });
    ASSERT_FALSE(edited.empty());
    std::ofstream(file, std::ios::binary) << edited;
    load("tavrin");
    EXPECT_EQ(texels()[0], 0.25f);

    // The sun moves on: drawn again, nothing more kept.
    sun_dir = {0.5f, 0.4f, 0.76f};
    terrain_shadow_bake();
    EXPECT_NE(texels()[0], 0.25f);
    EXPECT_EQ(shadows().size(), 1u);

    // The sun back where it was (the clock set back and forth): the bake before is taken up again,
    // the edited texel with it, rather than drawn afresh, and the same sun once more draws nothing;
    // the second sun's bake comes back as it was. Only the one bake before is kept: after a third
    // sun the first is drawn again.
    const std::vector<float> second = texels();
    sun_dir = {0.8f, 0.12f, 0.59f};
    terrain_shadow_bake();
    EXPECT_EQ(texels()[0], 0.25f);
    terrain_shadow_bake();
    EXPECT_EQ(texels()[0], 0.25f);
    sun_dir = {0.5f, 0.4f, 0.76f};
    terrain_shadow_bake();
    EXPECT_TRUE(texels() == second);
    sun_dir = {0.3f, 0.6f, 0.74f};
    terrain_shadow_bake();
    EXPECT_FALSE(texels() == second);
    sun_dir = {0.8f, 0.12f, 0.59f};
    terrain_shadow_bake();
    EXPECT_TRUE(texels() == baked) << "the first sun's shadow differs from its first bake";
    EXPECT_EQ(shadows().size(), 1u);

    for (int k = 0; k < 10; k++) std::ofstream(dir / ("shadow-old" + std::to_string(k) + ".bin")) << "x";
    impostor_cache_trim("shadow-", 8);
    EXPECT_EQ(shadows().size(), 8u);
    sun_dir = sun;
    impostor_cache_dir = old_dir;
}

TEST_F(TerrainDraw, FarCameraDrawsNoPatchAndReloadLeavesNothingOfTheOtherMap) {
    load("tavrin");
    prepare();
    const uint32_t tavrin_ortho = ortho_tex;
    ASSERT_NE(tavrin_ortho, 0u);
    ASSERT_NE(terrain_shadow_tex, 0u);
    const MapDef* m = mapdef_find("tavrin");
    frame(m->origin_x, 12288.0f + 2000.0f, m->origin_z, 0.0f, -89.0f);
    EXPECT_EQ(cdlod_stats.total, 0);
    const int live = live_textures();

    load("videz");
    EXPECT_EQ(ortho_tex, 0u);
    EXPECT_NE(terrain_height_tex, 0u);
    EXPECT_EQ(terrain_shadow_gen, -1);
    const MapDef* v = mapdef_find("videz");
    EXPECT_EQ(terrain_frame.half, v->half);
    // The pyramid is the new field's.
    ASSERT_NO_FATAL_FAILURE(tvtest::expect_pyramid_bounds_field());
    std::vector<uint8_t> px =
        frame(v->start_x, terrain_height(v->start_x, v->start_z) + 1.7f, v->start_z, v->start_yaw, -10.0f, true);
    EXPECT_GT(cdlod_stats.total, 0);
    int drawn = 0;
    for (size_t k = 0; k < px.size(); k += 4) drawn += !(px[k] == 0 && px[k + 1] == 0 && px[k + 2] == 255);
    EXPECT_GT(drawn, W * H / 3);

    load("tavrin");
    EXPECT_NE(ortho_tex, 0u);
    EXPECT_EQ(live_textures(), live);
}

}  // namespace
