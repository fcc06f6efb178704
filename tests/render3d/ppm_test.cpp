/*
 * Builds small PPM files in memory from a formula and checks what the reader makes of them:
 * box-averaged downscaling, refusal of bad headers and sizes, and reading from disk. A successful
 * decode returns a buffer that the test frees, and leaves its size and layout in the img_ globals,
 * so these are checked before the next decode. Expected pixels are worked out again from the same
 * formula.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/png.h"
#include "render3d/gpu/ppm.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header text and the w and h that drive the samples are independent, so a test can pair a
// header with too little data.
Bytes ppm(const std::string& head, int w, int h, int (*sample)(int x, int y, int c)) {
    Bytes f(head.begin(), head.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) f.push_back((uint8_t)sample(x, y, c));
    return f;
}

// The remainder keeps each value in 0 to 255, so the cast to a byte in ppm loses nothing and sums
// made from pattern match the file.
int pattern(int x, int y, int c) { return (x * 7 + y * 13 + c * 50) % 256; }

}  // namespace

TEST(PpmRead, BoxDownscale) {
    Bytes f = ppm("P6\n100 61\n255\n", 100, 61, pattern);
    uint8_t* px = ppm_decode(f.data(), (int)f.size(), 6);
    ASSERT_TRUE(px);
    EXPECT_EQ(img_w, 16);  // the last 4 columns and the last row are dropped
    EXPECT_EQ(img_h, 10);
    EXPECT_EQ(img_channels, 3);
    EXPECT_EQ(img_bits, 8);
    // First and last output rows, with first, middle and last columns below: X 15 averages source
    // columns 90 to 95, the last full block.
    for (int Y : {0, 9}) {
        for (int X : {0, 7, 15}) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = Y * 6; y < Y * 6 + 6; ++y)
                    for (int x = X * 6; x < X * 6 + 6; ++x) sum += pattern(x, y, c);
                EXPECT_EQ(px[(Y * 16 + X) * 3 + c], sum / 36) << X << "," << Y << " c" << c;
            }
        }
    }
    free(px);
    // Factor 0 and 1 read the image at full size; the magic is not examined.
    for (int factor : {0, 1}) {
        Bytes g = ppm("P3 3 2 255\n", 3, 2, pattern);
        uint8_t* full = ppm_decode(g.data(), (int)g.size(), factor);
        ASSERT_TRUE(full);
        EXPECT_EQ(img_w, 3);
        EXPECT_EQ(img_h, 2);
        // 3 x 2 pixels of 3 samples are the final 18 bytes, whatever the header's length.
        EXPECT_EQ(Bytes(full, full + 18), Bytes(g.end() - 18, g.end()));
        free(full);
    }
}

TEST(PpmRead, RefusedFiles) {
    struct Case {
        const char* name;
        Bytes file;
        int factor;
    };
    // The file one byte short has 11 of its 12 sample bytes; factor 3 on a 2 x 2 image would leave
    // 2 / 3 = 0 pixels a side.
    const Case cases[] = {
        {"comment after the magic", ppm("P6 #c\n2 2\n255\n", 2, 2, pattern), 1},
        {"zero width", ppm("P6\n0 2\n255\n", 0, 2, pattern), 1},
        {"one byte short", [] { Bytes b = ppm("P6\n2 2\n255\n", 2, 2, pattern); b.pop_back(); return b; }(), 1},
        {"size beyond the int range", ppm("P6\n99999999999 1\n255\n", 1, 1, pattern), 1},
        {"header only", Bytes{'P', '6'}, 1},
        {"one byte", Bytes{'P'}, 1},
        {"factor larger than the image", ppm("P6\n2 2\n255\n", 2, 2, pattern), 3},
    };
    for (const Case& c : cases) {
        // A marker value: a refused file must leave the global as it was.
        img_w = 55;
        EXPECT_EQ(ppm_decode(c.file.data(), (int)c.file.size(), c.factor), nullptr) << c.name;
        EXPECT_EQ(img_w, 55) << c.name;
    }
    EXPECT_EQ(ppm_read_pixels("/nonexistent/photo.ppm", 6), nullptr);
    // Sizes whose product overflows inside the size check.
    for (const char* name : {"ubsan-size-overflow.ppm", "ubsan-size-overflow.fuzzinput", "ubsan-fuzzer-a29ce3de.fuzzinput"}) {
        std::string f;
        ASSERT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/hostile/ppm/" + name, &f)) << name;
        // Either outcome passes, since free accepts null; the calls only have to return.
        for (int factor : {1, 2, 7}) free(ppm_decode((const uint8_t*)f.data(), (int)f.size(), factor));
    }
    // Each side fits an int, but three times their product exceeds even a signed 64-bit integer.
    Bytes big = ppm("P6\n2147483647 2147483647\n255\n", 1, 1, pattern);
    EXPECT_EQ(ppm_decode(big.data(), (int)big.size(), 1), nullptr);
}

TEST(PpmRead, FromAFile) {
    tvtest::TmpDir dir("ppm");
    Bytes f = ppm("P6\n4 4\n255\n", 4, 4, pattern);
    std::string p = dir / "photo.jpg.ppm";
    FILE* fp = fopen(p.c_str(), "wb");
    fwrite(f.data(), 1, f.size(), fp);
    fclose(fp);
    uint8_t* px = ppm_read_pixels(p.c_str(), 2);
    ASSERT_TRUE(px);
    EXPECT_EQ(img_w, 2);
    // The top left 2 x 2 block: (0 + 7 + 13 + 20) / 4 = 10.
    EXPECT_EQ(px[0], (pattern(0, 0, 0) + pattern(1, 0, 0) + pattern(0, 1, 0) + pattern(1, 1, 0)) / 4);
    free(px);
}
