#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture_gl_fixture.h"
#include "render3d/models/impostor.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/sun.h"
#include "runtime/files.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_lavapipe.h"
#include "support/tmpdir.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr float T_PI = 3.14159265358979f;
constexpr int W = 64, H = 32, SUN_X = 40, SUN_Y = 8;

// A flat sky of (1, 0.5, 0.25) with one sun texel of 1000, in plain (not run-length) scanlines. The
// file is this process's own: the cases run side by side, each in a process of its own.
std::string write_fixture_sky() {
    std::string path = std::string(TV_BINARY_DIR) + "/sky_gl_test." + std::to_string((long)getpid()) + ".hdr";
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(H) + " +X " + std::to_string(W) + "\n";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (x == SUN_X && y == SUN_Y) s += std::string("\xfa\xfa\xfa\x8a", 4);  // 250 x 2^2
            else s += std::string("\x80\x40\x20\x81", 4);                          // (128, 64, 32) x 2^-7
        }
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
    }
    return path;
}

// The start-up's calls: held through the load, a size and a turn, then released.
int held_start(const std::string& path, float rot, int size) {
    ibl_hold_begin();
    CaptureStdout();
    const int ok = sky_hdri_load(path.c_str());
    GetCapturedStdout();
    ibl_size_set(size);
    sky_rotation_set(rot);
    ibl_hold_end();
    return ok;
}

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().string());
    return v;
}

struct SkyGl : TexGl {
    void SetUp() override {
        TexGl::SetUp();
        // The held builds keep their maps in a cache folder of the case's own.
        impostor_cache_dir = cache.path;
        sky_rotation_store(1.0f);  // a rotation stored before the load
        CaptureStdout();
        path = write_fixture_sky();
        loaded = sky_hdri_load(path.c_str());
        log = GetCapturedStdout();
        light_state_init();
    }
    std::vector<float> read(int tex, int kind, int n) {
        std::vector<float> px((size_t)n * 4);
        gpu_bind_texture(kind, (uint32_t)tex);
        gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
        gpu_tex_read(kind, GL_RGBA, GL_FLOAT, px.data());
        return px;
    }
    void TearDown() override {
        remove(path.c_str());
        impostor_cache_dir.clear();
        TexGl::TearDown();
    }
    tvtest::TmpDir cache{"skylight"};
    int loaded = 0;
    std::string path, log;
};

TEST_F(SkyGl, LoadFindsTheSunAndLogsIt) {
    ASSERT_EQ(loaded, 1) << log;
    EXPECT_EQ(sky_w, W);
    EXPECT_EQ(sky_h, H);
    float omega = 2 * T_PI / W * T_PI / H * sinf((SUN_Y + 0.5f) * T_PI / H);
    float irr = (1000.0f - 20.0f) * omega;
    long long q = (long long)((double)irr * 65536.0);
    char want[160];
    snprintf(want, sizeof want, "sun irradiance: %lld %lld %lld (Q16.16) clip 1310720\nsky: 64x32 sun at texel 40,8\n", q, q,
             q);
    size_t at = log.find("sun irradiance: ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.substr(at, strlen(want)), std::string(want)) << log;
    EXPECT_NEAR(sun_color.x, irr * 2.3f, 1e-4f);
    EXPECT_NEAR(sun_color_base.z, irr * 2.3f, 1e-4f);
    Vec3 d;
    sky_dir_from_uv(&d, 81.0f / 128.0f, 17.0f / 64.0f);
    EXPECT_FLOAT_EQ(sun_dir_photo.x, d.x);
    EXPECT_FLOAT_EQ(sun_dir.y, d.y);
    // The light was built unturned, whatever rotation was stored before.
    EXPECT_EQ(sky_rot, 0.0f);
    EXPECT_EQ(ibl_valid, 1);
    EXPECT_EQ(ibl_rot, 0.0f);
}

TEST_F(SkyGl, ImageLightMaps) {
    ASSERT_EQ(loaded, 1);
    const int32_t* ri = row(ibl_irradiance);
    EXPECT_EQ(ri[TEXS_W], 128);
    EXPECT_EQ(ri[TEXS_H], 64);
    EXPECT_EQ(ri[TEXS_IFMT], (int)GL_RGB16F);
    EXPECT_EQ(ri[TEXS_WRAP_S], (int)GL_REPEAT);
    EXPECT_EQ(ri[TEXS_WRAP_T], (int)GL_CLAMP_TO_EDGE);
    const int32_t* rp = row(ibl_prefilter);
    EXPECT_EQ(rp[TEXS_KIND], 2);
    EXPECT_EQ(rp[TEXS_W], 512);
    EXPECT_EQ(rp[TEXS_H], 256);
    EXPECT_EQ(rp[TEXS_LAYERS], 6);
    EXPECT_EQ(rp[TEXS_MIN], (int)GL_LINEAR);
    const int32_t* rb = row(ibl_brdf);
    EXPECT_EQ(rb[TEXS_W], 256);
    EXPECT_EQ(rb[TEXS_IFMT], (int)GL_RG16F);
    EXPECT_EQ(glGetError(), 0u);
    EXPECT_EQ(gl_int(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(gpu_fb_cur, 0);

    // A flat sky gives the flat value back as diffuse light (normals facing well down never see the sun).
    std::vector<float> irr = read(ibl_irradiance, 1, 128 * 64);
    for (int y = 54; y < 64; y += 3)
        for (int x = 0; x < 128; x += 9) {
            const float* p = &irr[((size_t)y * 128 + x) * 4];
            EXPECT_NEAR(p[0], 1.0f, 0.02f) << x << "," << y;
            EXPECT_NEAR(p[1], 0.5f, 0.01f) << x << "," << y;
            EXPECT_NEAR(p[2], 0.25f, 0.005f) << x << "," << y;
        }
    // Every layer of the prefiltered map is the flat sky too away from the sun, and layer 0 is the sky itself.
    std::vector<float> pre = read(ibl_prefilter, 2, 512 * 256 * 6);
    for (int layer = 0; layer < 6; ++layer) {
        const float* p = &pre[(((size_t)layer * 256 + 230) * 512 + 50) * 4];
        EXPECT_NEAR(p[0], 1.0f, 0.03f) << layer;
        EXPECT_NEAR(p[2], 0.25f, 0.01f) << layer;
    }
    // The BRDF table: scale and bias in 0..1; a smooth surface seen head on reflects F0 alone.
    std::vector<float> brdf = read(ibl_brdf, 1, 256 * 256);
    const float* smooth_head_on = &brdf[((size_t)0 * 256 + 255) * 4];
    EXPECT_NEAR(smooth_head_on[0], 1.0f, 0.05f);
    EXPECT_NEAR(smooth_head_on[1], 0.0f, 0.05f);
    for (size_t i = 0; i < brdf.size(); i += 4 * 97) {
        EXPECT_GE(brdf[i], 0.0f);
        EXPECT_LE(brdf[i] + brdf[i + 1], 1.05f);
    }
}

TEST_F(SkyGl, RotationRebuildsOnlyAtANewAngle) {
    ASSERT_EQ(loaded, 1);
    sky_rotation_set(0.0f);  // built at this angle already
    EXPECT_EQ(ibl_rot, 0.0f);
    sky_rotation_set(2.0f * T_PI);  // a full turn is another angle
    EXPECT_EQ(ibl_rot, 2.0f * T_PI);
    const float a = T_PI / 2;
    sky_rotation_set(a);
    EXPECT_EQ(ibl_rot, a);
    const Vec3 p = sun_dir_photo;
    EXPECT_NEAR(sun_dir.x, cosf(a) * p.x - sinf(a) * p.z, 1e-6);
    EXPECT_NEAR(sun_dir.z, sinf(a) * p.x + cosf(a) * p.z, 1e-6);
    EXPECT_NEAR(sky_rot_sin, 1.0f, 1e-6);
    ibl_size_set(256);  // a new width rebuilds the maps that exist
    EXPECT_EQ(row(ibl_prefilter)[TEXS_W], 256);
    EXPECT_EQ(row(ibl_prefilter)[TEXS_H], 128);
    EXPECT_EQ(glGetError(), 0u);
}

// The start-up holds the light while its loading steps ask for it at several rotations and sizes: the
// release builds it once, at the last rotation asked for, exactly as a direct build there, and keeps
// a rotation stored after that request.
TEST_F(SkyGl, HeldLightIsBuiltOnceAtTheLastRequest) {
    ASSERT_EQ(loaded, 1);
    const float a = 1.25f;
    sky_rotation_set(a);
    const std::vector<float> want_pre = read(ibl_prefilter, 2, 512 * 256 * 6);
    const std::vector<float> want_irr = read(ibl_irradiance, 1, 128 * 64);
    const int builds = ibl_builds;

    ibl_hold_begin();
    CaptureStdout();
    ASSERT_EQ(sky_hdri_load(path.c_str()), 1);
    GetCapturedStdout();
    sky_rotation_set(0.5f);
    ibl_size_set(256);
    ibl_size_set(512);
    sky_rotation_set(a);
    EXPECT_EQ(ibl_valid, 1);
    EXPECT_EQ(ibl_rot, a);
    sky_rotation_set(a);  // asked at this very angle already
    sky_rotation_store(2.0f);
    EXPECT_EQ(ibl_builds, builds);
    ibl_hold_end();
    EXPECT_EQ(ibl_builds, builds + 1);
    EXPECT_EQ(ibl_held, 0);
    EXPECT_EQ(ibl_rot, a);
    EXPECT_EQ(sky_rot, 2.0f);
    EXPECT_NEAR(sky_rot_sin, sinf(2.0f), 1e-6);
    EXPECT_EQ(read(ibl_prefilter, 2, 512 * 256 * 6), want_pre);
    EXPECT_EQ(read(ibl_irradiance, 1, 128 * 64), want_irr);
    ibl_hold_end();  // nothing asked since
    EXPECT_EQ(ibl_builds, builds + 1);
    EXPECT_EQ(glGetError(), 0u);
}

// The sky's turning in play asks for the light without building it: frames that draw nothing build
// nothing, and the next drawn frame builds it once, at the last rotation asked, exactly as a direct
// build there; a direct build meanwhile meets the request.
TEST_F(SkyGl, TurnInPlayIsBuiltByTheNextDrawnFrameOnly) {
    ASSERT_EQ(loaded, 1);
    sun_path_setup(0.0f, 10.5f, 150.0f * T_PI / 180.0f);
    const int builds = ibl_builds;
    sky_set_hour(12.9f);  // 36 degrees
    ASSERT_GT(sky_daylight, 0.05f);
    const float asked = sky_rot;
    ASSERT_NEAR(std::fabs(asked), 36.0f * T_PI / 180.0f, 1e-4);
    sky_set_hour(13.1f);  // 3 more, too few for another
    const float later = sky_rot;
    EXPECT_EQ(ibl_valid, 1);
    EXPECT_EQ(ibl_rot, asked);
    for (int f = 0; f < 3; ++f) r3d_frame_undrawn();
    EXPECT_EQ(ibl_builds, builds);
    r3d_frame(0.0f);
    EXPECT_EQ(ibl_builds, builds + 1);
    EXPECT_EQ(ibl_rot, asked);
    EXPECT_EQ(sky_rot, later);
    EXPECT_NEAR(sky_rot_sin, sinf(later), 1e-6);
    const std::vector<float> pre = read(ibl_prefilter, 2, 512 * 256 * 6), irr = read(ibl_irradiance, 1, 128 * 64);
    r3d_frame(0.0f);
    EXPECT_EQ(ibl_builds, builds + 1);

    sky_rotation_store(asked);
    sky_precompute();
    sky_rotation_store(later);
    EXPECT_EQ(read(ibl_prefilter, 2, 512 * 256 * 6), pre);
    EXPECT_EQ(read(ibl_irradiance, 1, 128 * 64), irr);

    sky_set_hour(15.5f);  // another large turn, then a direct build before any frame
    const int waiting = ibl_builds;
    sky_rotation_set(0.25f);
    EXPECT_EQ(ibl_builds, waiting + 1);
    r3d_frame(0.0f);
    EXPECT_EQ(ibl_builds, waiting + 1);
    EXPECT_EQ(ibl_rot, 0.25f);
    EXPECT_EQ(glGetError(), 0u);
}

// The held build keeps its maps in the cache, keyed on the sky file, the rotation and the size: the
// same start-up again reads them back exactly and draws nothing; any other key, a file cut short or
// one with a damaged header draws them again.
TEST_F(SkyGl, HeldLightComesFromTheCacheUnlessItsKeyOrFileChanged) {
    ASSERT_EQ(loaded, 1);
    auto start = [&](float rot, int size) { return held_start(path, rot, size); };
    auto kept = [&] { return files_in(cache.path); };
    int builds = ibl_builds;
    ASSERT_EQ(start(1.0f, 512), 1);
    EXPECT_EQ(ibl_builds, builds + 1);
    const std::vector<std::string> files = kept();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename().string().rfind("sky-", 0), 0u);
    const std::vector<float> irr = read(ibl_irradiance, 1, 128 * 64), pre = read(ibl_prefilter, 2, 512 * 256 * 6),
                             brdf = read(ibl_brdf, 1, 256 * 256);

    builds = ibl_builds;
    ASSERT_EQ(start(1.0f, 512), 1);
    EXPECT_EQ(ibl_builds, builds);
    EXPECT_EQ(ibl_valid, 1);
    EXPECT_EQ(ibl_rot, 1.0f);
    EXPECT_EQ(row(ibl_prefilter)[TEXS_LAYERS], 6);
    EXPECT_EQ(row(ibl_irradiance)[TEXS_WRAP_S], (int)GL_REPEAT);
    EXPECT_EQ(read(ibl_irradiance, 1, 128 * 64), irr);
    EXPECT_EQ(read(ibl_prefilter, 2, 512 * 256 * 6), pre);
    EXPECT_EQ(read(ibl_brdf, 1, 256 * 256), brdf);
    EXPECT_EQ(glGetError(), 0u);

    std::string file;
    ASSERT_TRUE(file_read_all(files[0], &file));
    auto put = [](const std::string& at, const std::string& bytes) {
        FILE* f = fopen(at.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    };
    std::string sky;
    ASSERT_TRUE(file_read_all(path, &sky));
    struct Miss {
        const char* what;
        float rot;
        int size;
        void (*change)(std::string* file, std::string* sky);
    } misses[] = {
        {"another rotation", 1.5f, 512, nullptr},
        {"another size", 1.0f, 256, nullptr},
        {"another sky", 1.0f, 512, [](std::string*, std::string* s) { (*s)[s->size() - 8] ^= 0x10; }},
        {"a file cut short", 1.0f, 512, [](std::string* f, std::string*) { f->resize(f->size() - 100); }},
        {"a damaged header", 1.0f, 512, [](std::string* f, std::string*) { (*f)[12] ^= 0x40; }},
        {"a file of nothing", 1.0f, 512, [](std::string* f, std::string*) { f->clear(); }},
    };
    for (const Miss& m : misses) {
        std::string f = file, s = sky;
        if (m.change) m.change(&f, &s);
        put(files[0], f);
        put(path, s);
        builds = ibl_builds;
        ASSERT_EQ(start(m.rot, m.size), 1) << m.what;
        EXPECT_EQ(ibl_builds, builds + 1) << m.what;
        EXPECT_EQ(row(ibl_prefilter)[TEXS_W], m.size) << m.what;
        EXPECT_EQ(glGetError(), 0u) << m.what;
    }
    // A damaged file was drawn again and kept whole: the next start reads it.
    put(path, sky);
    put(files[0], file.substr(0, 50));
    ASSERT_EQ(start(1.0f, 512), 1);
    builds = ibl_builds;
    ASSERT_EQ(start(1.0f, 512), 1);
    EXPECT_EQ(ibl_builds, builds);
    EXPECT_EQ(read(ibl_prefilter, 2, 512 * 256 * 6), pre);
}

// A sky four times wider than the light's source: rows in fours of bright, dark, dark, bright. The
// source reads the sky's level of its own size, the 4 x 4 average of 1; read at full size it would
// take the dark middle rows of each four alone.
TEST_F(SkyGl, WideSkyLightReadsTheLevelOfItsSize) {
    ASSERT_EQ(loaded, 1);
    const int w = 4096, h = 2048;
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
    for (int y = 0; y < h; ++y) {
        const bool bright = y % 4 == 0 || y % 4 == 3;
        s += std::string{2, 2, (char)(w >> 8), (char)(w & 255)};
        // Mantissa 128 at exponent 130 is 2.0; exponent 0 is black.
        for (int c = 0; c < 4; ++c)
            for (int x = 0; x < w; x += 127) {
                const int n = w - x < 127 ? w - x : 127;
                s += std::string{(char)(128 + n), (char)(c < 3 ? (bright ? 128 : 0) : (bright ? 130 : 0))};
            }
    }
    const std::string path = std::string(TV_BINARY_DIR) + "/sky_gl_wide_test." + std::to_string((long)getpid()) + ".hdr";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(s.data(), 1, s.size(), f);
    fclose(f);
    CaptureStdout();
    const int ok = sky_hdri_load(path.c_str());
    const std::string out = GetCapturedStdout();
    remove(path.c_str());
    ASSERT_EQ(ok, 1) << out;
    EXPECT_EQ(sky_w, w);
    std::vector<float> pre = read(ibl_prefilter, 2, 512 * 256 * 6);
    for (int y = 60; y < 200; y += 23)
        for (int x = 0; x < 512; x += 61) {
            const float* p = &pre[((size_t)y * 512 + x) * 4];  // layer 0: the sharp sky
            EXPECT_NEAR(p[0], 1.0f, 0.05f) << x << "," << y;
        }
    std::vector<float> irr = read(ibl_irradiance, 1, 128 * 64);
    EXPECT_NEAR(irr[((size_t)32 * 128 + 64) * 4 + 1], 1.0f, 0.05f);
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(SkyGl, DrawFillsTheBackgroundAndRestoresDepthState) {
    ASSERT_EQ(loaded, 1);
    r3d_sky_program = program_build("fullscreen.vert", "sky.frag", "");
    ASSERT_NE(r3d_sky_program, 0u);
    camera_init(1.0f);
    camera_update();
    sky_relight = 1.0f;
    Target* t = target_new(64, 64, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 1, GL_LINEAR);
    target_bind(t);
    gpu_clear_color(0, 0, 0, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gpu_depth_test(1);
    gpu_depth_write(0);
    gpu_depth_func(GL_GREATER);
    sky_draw();
    EXPECT_EQ(gpu_state_cache.depth_write, 1);
    EXPECT_EQ(gpu_state_cache.depth_func, (int)GL_LESS);
    std::vector<float> px = read((int)t->color, 1, 64 * 64);
    // The flat sky, saturated by 1.35 about its luminance and scaled by 0.95.
    const float l = 0.2126f * 1.0f + 0.7152f * 0.5f + 0.0722f * 0.25f;
    const float want[3] = {(l + 1.35f * (1.0f - l)) * 0.95f, (l + 1.35f * (0.5f - l)) * 0.95f,
                           (l + 1.35f * (0.25f - l)) * 0.95f};
    const float* c = &px[((size_t)32 * 64 + 32) * 4];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], want[k], 0.03f) << k;
    EXPECT_EQ(glGetError(), 0u);
    target_free(t);
    delete t;
}

// The Vulkan build keeps its maps as OpenGL's does: the next start-up reads every layer back exactly
// as built and draws nothing; a file cut short is drawn again.
struct SkyVk : vklava::Clean {
    void SetUp() override {
        CaptureStdout();
        const bool up = vklava::device();
        GetCapturedStdout();
        ASSERT_TRUE(up) << gvk_fail_reason;
        ASSERT_TRUE(vklava::programs_ready(64, 64));
        impostor_cache_dir = cache.path;
        path = write_fixture_sky();
        light_state_init();
    }
    void TearDown() override {
        remove(path.c_str());
        impostor_cache_dir.clear();
        vklava::Clean::TearDown();
        gpu_backend = 1;
    }
    // The three maps as the cache keeps them: half floats, every layer.
    std::vector<uint16_t> maps() {
        std::vector<uint16_t> v((size_t)128 * 64 * 3 + (size_t)ibl_size * (ibl_size / 2) * 3 * 6 + 256 * 256 * 2);
        uint16_t* at = v.data();
        gpu_bind_texture(1, (uint32_t)ibl_irradiance);
        gpu_tex_read(1, GL_RGB, GL_HALF_FLOAT, at);
        at += 128 * 64 * 3;
        gpu_bind_texture(2, (uint32_t)ibl_prefilter);
        gpu_tex_read(2, GL_RGB, GL_HALF_FLOAT, at);
        at += (size_t)ibl_size * (ibl_size / 2) * 3 * 6;
        gpu_bind_texture(1, (uint32_t)ibl_brdf);
        gpu_tex_read(1, GL_RG, GL_HALF_FLOAT, at);
        return v;
    }
    tvtest::TmpDir cache{"skylight-vk"};
    std::string path;
};

TEST_F(SkyVk, HeldLightComesBackFromTheCacheAsBuilt) {
    int builds = ibl_builds;
    ASSERT_EQ(held_start(path, 1.0f, 256), 1);
    EXPECT_EQ(ibl_builds, builds + 1);
    const std::vector<std::string> files = files_in(cache.path);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<uint16_t> built = maps();
    // Every layer of the prefiltered map was read, each a rougher blur of the sky than the last.
    const size_t layer = (size_t)256 * 128 * 3, pre = (size_t)128 * 64 * 3;
    for (int l = 0; l < 6; l++) {
        const auto first = built.begin() + (std::ptrdiff_t)(pre + l * layer);
        EXPECT_NE(std::count(first, first + (std::ptrdiff_t)layer, (uint16_t)0), (std::ptrdiff_t)layer) << l;
        if (l > 0) {
            EXPECT_FALSE(std::equal(first - (std::ptrdiff_t)layer, first, first)) << l;
        }
    }

    builds = ibl_builds;
    ASSERT_EQ(held_start(path, 1.0f, 256), 1);
    EXPECT_EQ(ibl_builds, builds);
    EXPECT_EQ(ibl_valid, 1);
    EXPECT_EQ(ibl_rot, 1.0f);
    EXPECT_EQ(maps(), built);

    std::string file;
    ASSERT_TRUE(file_read_all(files[0], &file));
    FILE* f = fopen(files[0].c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size() - 100, f);
    fclose(f);
    builds = ibl_builds;
    ASSERT_EQ(held_start(path, 1.0f, 256), 1);
    EXPECT_EQ(ibl_builds, builds + 1);
    EXPECT_EQ(maps(), built);
}

}  // namespace
