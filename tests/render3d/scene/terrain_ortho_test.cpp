#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "support/tmpdir.h"

namespace {

// An RGB photograph of w x h pixels over a square of half 32 m: one pixel a metre.
struct Ortho : ::testing::Test {
    int w = 64, h = 64;
    void SetUp() override { terrain_frame = {32, 0.0f, 0.0f}; }
    void TearDown() override { ortho_release(); }
    uint8_t* make(int color, int channels = 3) {
        uint8_t* px = (uint8_t*)std::malloc((size_t)w * h * channels);
        for (int k = 0; k < w * h; ++k) {
            px[k * channels] = (uint8_t)(color >> 16);
            px[k * channels + 1] = (uint8_t)(color >> 8);
            px[k * channels + 2] = (uint8_t)color;
            if (channels == 4) px[k * channels + 3] = 7;
        }
        return px;
    }
    void paint(int c, int r, int color) {
        uint8_t* p = ortho_image.pixels + (size_t)ortho_image.channels * ((size_t)r * ortho_image.width + c);
        p[0] = (uint8_t)(color >> 16);
        p[1] = (uint8_t)(color >> 8);
        p[2] = (uint8_t)color;
    }
};

}  // namespace

TEST(OrthoColour, Classification) {
    struct Case {
        int color;
        float open, forest, green;
    } cases[] = {
        {0x000000, 0.0f, 0.0f, 0.0f},          // black: no data
        {0x3C3E3C, 1.0f, 0.0f, 2.0f / 22.0f},  // G - max(R, B) = 2: not green; bright
        {0x3A3C3A, 1.0f, 0.0f, 2.0f / 22.0f},  // max channel exactly 60
        {0x3B3B3B, 0.0f, 0.0f, 0.0f},          // max 59: too dark for open ground
        {0x404340, 0.0f, 1.0f, 3.0f / 22.0f},  // G - max(R, B) = 3: green, dark: forest
        {0x203320, 0.0f, 1.0f, 19.0f / 22.0f},
        {0x285028, 0.0f, 1.0f, 1.0f},          // max 80: forest
        {0x285128, 0.0f, 0.5f, 1.0f},          // max 81: half forest
        {0x406940, 0.0f, 0.5f, 1.0f},          // max 105
        {0x406A40, 0.0f, 0.0f, 1.0f},          // max 106: bright green, neither
        {0xC0B090, 1.0f, 0.0f, 0.0f},          // bright rock
        {0x0A0B0A, 0.0f, 0.0f, 1.0f / 22.0f},  // dark grey: neither
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ortho_open_of(c.color), c.open) << std::hex << c.color;
        EXPECT_EQ(ortho_forest_of(c.color), c.forest) << std::hex << c.color;
        EXPECT_FLOAT_EQ(ortho_greenness_of(c.color), c.green) << std::hex << c.color;
    }
}

TEST_F(Ortho, NearestPixelAndEdges) {
    EXPECT_EQ(ortho_color_at(0.0f, 0.0f), 0);
    EXPECT_EQ(ortho_is_open(0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(ortho_image_set(make(0x808080, 4), w, h, 4));
    paint(0, 0, 0x102030);
    paint(63, 63, 0x405060);
    paint(33, 10, 0x708090);
    EXPECT_EQ(ortho_color_at(-32.0f, -32.0f), 0x102030);
    EXPECT_EQ(ortho_color_at(1.99f, -21.5f), 0x708090);  // column 33, row 10
    EXPECT_EQ(ortho_color_at(-500.0f, -99.0f), 0x102030);
    EXPECT_EQ(ortho_color_at(500.0f, 99.0f), 0x405060);
    EXPECT_EQ(ortho_color_at(NAN, NAN), 0x102030);
    EXPECT_FLOAT_EQ(ortho_image.scale, 1.0f);
    paint(5, 5, 0);
    EXPECT_EQ(ortho_color_at(-26.5f, -26.5f), 0);
    EXPECT_EQ(ortho_open(-26.5f, -26.5f), 0.0f);
    EXPECT_EQ(ortho_forest(-26.5f, -26.5f), 0.0f);
    // Release clears the pixels and the cached scale.
    ortho_release();
    EXPECT_EQ(ortho_color_at(1.99f, -21.5f), 0);
    EXPECT_EQ(ortho_image.scale, 0.0f);
}

TEST_F(Ortho, OpenGroundNeedsFifteenOfTwentyFive) {
    ASSERT_TRUE(ortho_image_set(make(0x304D30), w, h, 3));  // forest everywhere
    // The samples around (0, 0) fall on pixels 12, 22, 32, 42 and 52 of each axis.
    int painted = 0;
    for (int r = 12; r <= 52 && painted < 15; r += 10) {
        for (int c = 12; c <= 52 && painted < 15; c += 10) {
            paint(c, r, 0xA0A0A0);
            if (++painted == 14) {
                EXPECT_EQ(ortho_is_open(0.0f, 0.0f), 0.0f);
            }
        }
    }
    EXPECT_EQ(ortho_is_open(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(ortho_is_open(0.4f, 0.4f), 1.0f);
}

TEST_F(Ortho, LayoutsAndShortImages) {
    uint8_t* grey = (uint8_t*)std::malloc(16);
    EXPECT_FALSE(ortho_image_set(grey, 4, 4, 1));
    std::free(grey);
    EXPECT_EQ(ortho_image.pixels, nullptr);
    // A photograph shorter than it is wide: rows beyond its last read the last row.
    h = 16;
    ASSERT_TRUE(ortho_image_set(make(0x202020), w, h, 3));
    paint(40, 15, 0x656565);
    EXPECT_EQ(ortho_color_at(8.5f, 31.0f), 0x656565);
    EXPECT_EQ(ortho_color_at(8.5f, -20.5f), 0x202020);
}

namespace {

bool write_png(const std::string& path, int w, int h, png_uint_32 format, const std::vector<uint8_t>& px) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)w;
    img.height = (png_uint_32)h;
    img.format = format;
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

}  // namespace

TEST_F(Ortho, LoadingFromFiles) {
    tvtest::TmpDir dir("tv-ortho");
    // Without a GL context the loaders keep what they read but make no texture.
    testing::internal::CaptureStdout();
    dem_load((dir / "missing.png").c_str(), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("png: cannot read"), std::string::npos) << out;
    EXPECT_EQ(dem_tex, 0u);
    EXPECT_EQ(dem_range.min, 1.0f);
    EXPECT_EQ(dem_range.max, 2.0f);
    EXPECT_EQ(dem_range.base, 3.0f);
    EXPECT_EQ(terrain_frame.origin_x, 4.0f);
    EXPECT_EQ(terrain_frame.origin_z, 5.0f);
    terrain_frame = {32, 0.0f, 0.0f};

    std::vector<uint8_t> rgb((size_t)w * h * 3, 0x50);
    rgb[3 * (10 * w + 20) + 1] = 0x90;  // column 20, row 10
    ASSERT_TRUE(write_png(dir / "photo.png", w, h, PNG_FORMAT_RGB, rgb));
    ortho_load((dir / "photo.png").c_str());
    ASSERT_NE(ortho_image.pixels, nullptr);
    EXPECT_EQ(ortho_image.channels, 3);
    EXPECT_EQ(ortho_color_at(-11.5f, -21.5f), 0x509050);
    EXPECT_EQ(ortho_forest(-11.5f, -21.5f), 0.0f);
    EXPECT_EQ(ortho_open(0.0f, 0.0f), 1.0f);

    // An unreadable or grey image changes nothing.
    std::vector<uint8_t> grey((size_t)w * h, 200);
    ASSERT_TRUE(write_png(dir / "grey.png", w, h, PNG_FORMAT_GRAY, grey));
    testing::internal::CaptureStdout();
    ortho_load((dir / "grey.png").c_str());
    ortho_load((dir / "missing.png").c_str());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("r3d: orthophoto is not 8-bit RGB or RGBA: "), std::string::npos) << out;
    EXPECT_EQ(ortho_color_at(-11.5f, -21.5f), 0x509050);
}
