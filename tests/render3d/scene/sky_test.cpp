#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "render3d/scene/sun.h"
#include "runtime/files.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

std::vector<uint8_t> gen_sky_file();

namespace {

constexpr float T_PI = 3.14159265358979f;
const char* const SKY_PATH = "assets/polyhaven/hdri/kloofendal_48d_partly_cloudy_puresky_4k.hdr";

TEST(SkyDirections, FromEquirectangularCoordinates) {
    struct Case {
        float u, v, x, y, z;
    } cases[] = {
        {0.5f, 0.5f, 0, 0, -1},   // the horizon straight ahead
        {0.75f, 0.5f, 1, 0, 0},   // a quarter turn to +x
        {0.25f, 0.5f, -1, 0, 0},
        {0.0f, 0.5f, 0, 0, 1},    // behind
        {0.3f, 0.0f, 0, 1, 0},    // the zenith
        {0.3f, 1.0f, 0, -1, 0},   // the nadir
    };
    for (const Case& c : cases) {
        Vec3 d;
        sky_dir_from_uv(&d, c.u, c.v);
        EXPECT_NEAR(d.x, c.x, 1e-6) << c.u << "," << c.v;
        EXPECT_NEAR(d.y, c.y, 1e-6) << c.u << "," << c.v;
        EXPECT_NEAR(d.z, c.z, 1e-6) << c.u << "," << c.v;
    }
    // The centre of texel (0, 0) of a 4096 x 2048 image: a hair from straight up.
    Vec3 d;
    sky_dir_from_uv(&d, 1.0f / 8192.0f, 1.0f / 4096.0f);
    EXPECT_GT(d.y, 0.99999f);
    EXPECT_NEAR(acosf(d.y), T_PI / 4096.0f, 1e-5);
}

// Without a sky the start-up still turns the sky and sets up the sun path; none of it may fail.
TEST(SkyMissing, LoadFailsAndTheSunStillRuns) {
    sun_color = sun_color_base = {0, 0, 0};  // as at program start
    CaptureStdout();
    EXPECT_EQ(sky_hdri_load("no/such/sky.hdr"), 0);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out.rfind("hdr: ", 0), 0u) << out;
    EXPECT_EQ(out.find("sky: "), std::string::npos);
    EXPECT_EQ(sky_tex, 0);
    sky_rotation_set(96.0f * T_PI / 180.0f);
    sun_path_setup(96.0f * T_PI / 180.0f, 10.5f, 150.0f * T_PI / 180.0f);
    sky_set_moon_phase(0.3f);
    sky_set_hour(13.0f);
    sky_draw();
    EXPECT_EQ(ibl_valid, 0);
    EXPECT_EQ(sun_path_on, 1);
    EXPECT_TRUE(std::isfinite(sun_dir.x) && std::isfinite(sun_dir.y) && std::isfinite(sun_dir.z));
    EXPECT_EQ(sun_color.x, 0.0f);  // no photographed sun, no colour
}

TEST(SkyMissing, BrokenFileFailsWithTheReadersLine) {
    std::string path = std::string(TV_BINARY_DIR) + "/broken_sky_test.hdr";
    std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 512 +X 1024\n\x02\x02\x04";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    CaptureStdout();
    EXPECT_EQ(sky_hdri_load(path.c_str()), 0);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out.rfind("hdr: bad header ", 0), 0u) << out;
    EXPECT_EQ(sky_tex, 0);
    remove(path.c_str());
}

// The generated sky as the game reads it.
struct SkyAsset : ::testing::Test {
    static float* px;
    static void SetUpTestSuite() {
        CaptureStdout();
        px = hdr_read((std::string(TV_RUN_DIR) + "/" + SKY_PATH).c_str());
        GetCapturedStdout();
    }
    static void TearDownTestSuite() { free(px); }
};
float* SkyAsset::px = nullptr;

TEST_F(SkyAsset, RunLengthScanlinesTwoToOne) {
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(img_w, 2 * img_h);
    EXPECT_EQ(img_w, 4096);  // the size the file's name gives
    std::string bytes;
    ASSERT_TRUE(file_read_all(std::string(TV_RUN_DIR) + "/" + SKY_PATH, &bytes));
    size_t p = bytes.find("\n\n");
    ASSERT_NE(p, std::string::npos);
    p = bytes.find('\n', p + 2) + 1;
    EXPECT_EQ((uint8_t)bytes[p], 2);
    EXPECT_EQ((uint8_t)bytes[p + 1], 2);
    EXPECT_LT(bytes.size(), (size_t)img_w * img_h * 4 / 2);  // runs do compress it
}

TEST_F(SkyAsset, OneSmallSunDiscAboveTheHorizon) {
    ASSERT_NE(px, nullptr);
    const int w = img_w, h = img_h;
    EXPECT_LT(hdr_peak_y, h / 2);
    EXPECT_GT(hdr_peak_y, h / 20);  // not at the pole
    // A disc under a degree and a half across, whatever the image's size.
    const int k = w / 1024 > 1 ? w / 1024 : 1, reach = 4 * k;
    int bright = 0, far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* q = px + ((size_t)y * w + x) * 3;
            if (q[0] > 20 || q[1] > 20) {
                ++bright;
                far += abs(x - hdr_peak_x) > reach || abs(y - hdr_peak_y) > reach;
            }
        }
    EXPECT_GE(bright, 5 * k * k);
    EXPECT_LE(bright, 60 * k * k);
    EXPECT_EQ(far, 0);
    // A sun that lights the valley: the irradiance over the clip, warm and well above zero.
    EXPECT_GT(hdr_sun[0], 1.0f);
    EXPECT_LT(hdr_sun[0], 4.0f);
    EXPECT_GE(hdr_sun[0], hdr_sun[2]);
}

TEST_F(SkyAsset, BlueAboveDimBelow) {
    ASSERT_NE(px, nullptr);
    const int w = img_w, h = img_h;
    double up[3] = {0, 0, 0}, down[3] = {0, 0, 0};
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
            up[c] += px[((size_t)(h / 16) * w + x) * 3 + c];
            down[c] += px[((size_t)(h - 1 - h / 8) * w + x) * 3 + c];
        }
    EXPECT_GT(up[2], up[0]);
    EXPECT_GT(up[1] + up[2], 2 * (down[1] + down[2]));
    EXPECT_GT(down[0], 0.0);
}

// The texels the game uploads: the same sun and light as the floats, and the level the image-based
// light reads (1024 wide) the 4 x 4 averages of the floats.
TEST_F(SkyAsset, TexelChainAgreesWithTheFloats) {
    ASSERT_NE(px, nullptr);
    const int w = img_w, h = img_h, peak_x = hdr_peak_x, peak_y = hdr_peak_y;
    const float sun[3] = {hdr_sun[0], hdr_sun[1], hdr_sun[2]};
    int levels = 0;
    CaptureStdout();
    uint32_t* t = hdr_read_rgb9e5((std::string(TV_RUN_DIR) + "/" + SKY_PATH).c_str(), &levels);
    GetCapturedStdout();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(img_w, w);
    EXPECT_EQ(img_h, h);
    EXPECT_EQ(hdr_peak_x, peak_x);
    EXPECT_EQ(hdr_peak_y, peak_y);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(hdr_sun[c], sun[c]) << c;
    ASSERT_EQ(levels, 13);
    const size_t level2 = (size_t)w * h + (size_t)(w / 2) * (h / 2);
    const int w2 = w / 4;
    for (int y2 = 0; y2 < h / 4; y2 += 37)
        for (int x2 = 0; x2 < w2; x2 += 29) {
            float want[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    for (int c = 0; c < 3; ++c) want[c] += px[((size_t)(4 * y2 + dy) * w + 4 * x2 + dx) * 3 + c] / 16;
            float got[3], top[3];
            hdr_rgb9e5_unpack(t[level2 + (size_t)y2 * w2 + x2], got);
            hdr_rgb9e5_unpack(t[(size_t)(4 * y2) * w + 4 * x2], top);
            const float m = fmaxf(want[0], fmaxf(want[1], want[2]));
            const float* f = px + ((size_t)(4 * y2) * w + 4 * x2) * 3;
            const float mf = fmaxf(f[0], fmaxf(f[1], f[2]));
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(got[c], want[c], m / 256 + 1e-6f) << x2 << "," << y2;
                EXPECT_NEAR(top[c], f[c], mf / 256 + 1e-6f) << x2 << "," << y2;
            }
        }
    free(t);
}

TEST_F(SkyAsset, GeneratorRepeatsItselfByteForByte) {
    std::string disk;
    ASSERT_TRUE(file_read_all(std::string(TV_RUN_DIR) + "/" + SKY_PATH, &disk));
    std::vector<uint8_t> a = gen_sky_file();
    std::vector<uint8_t> b = gen_sky_file();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(std::string(a.begin(), a.end()) == disk);
}

}  // namespace

// The generator's own code, built into this test.
#include "tools/assetgen/gen_common.cpp"
#include "tools/assetgen/gen_sky.cpp"
