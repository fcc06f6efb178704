/*
 * Feeds small hand-built Radiance images to the HDR decoder and checks the pixels, the log line
 * and the results it leaves in globals. hdr_file puts a header in front of raw pixel bytes, and
 * read decodes them to floats while capturing stdout. The second decoder, hdr_decode_rgb9e5, gives
 * packed texels with a full chain of smaller levels and must agree with the float one on pixels,
 * refusals and results. The last test covers reading ahead with hdr_prefetch. The img_, hdr_peak
 * and hdr_sun globals survive from one read to the next, so the order of reads matters in several
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "support/tmpdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The empty line ends the header; the resolution line follows it and the pixel bytes start right
// after that line's newline.
Bytes hdr_file(const std::string& res, const Bytes& pixels) {
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1\n\n" + res + "\n";
    Bytes f(head.begin(), head.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

struct Read {
    std::vector<float> px;
    std::string log;
    bool ok = false;
};

// w and h must match the size in the file, because w * h * 3 floats are copied out of the
// decoder's buffer. They are not used when the decode fails.
Read read(const Bytes& f, int w, int h) {
    Read r;
    testing::internal::CaptureStdout();
    float* p = hdr_decode(f.data(), (int)f.size(), "sky.hdr");
    r.log = testing::internal::GetCapturedStdout();
    if (!p) return r;
    r.ok = true;
    r.px.assign(p, p + (size_t)w * h * 3);
    free(p);
    return r;
}

// Solid angle of one pixel in a sky image that spans 2 pi across and pi down, taken at the row's
// centre. Rows near the poles count less through the sine.
float omega(int row, int w, int h) {
    const float pi = 3.14159265358979f;
    float theta = ((float)row + 0.5f) * pi / (float)h;
    return (2 * pi / (float)w) * (pi / (float)h) * sinf(theta);
}

}  // namespace

TEST(HdrRead, RunLengthScanlines) {
    // Red: a zero count (skipped), a run of 5 (count 133), then 3 literals; green: one run of 8;
    // blue: 8 literals; exponent 136 throughout, so values equal the mantissas.
    Bytes s = {2, 2, 0, 8, 0, 133, 7, 3, 1, 2, 3, 136, 4, 8, 1, 2, 3, 4, 5, 6, 7, 8, 136, 136};
    Read r = read(hdr_file("-Y 1 +X 8", s), 8, 1);
    ASSERT_TRUE(r.ok) << r.log;
    const float red[8] = {7, 7, 7, 7, 7, 1, 2, 3};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(r.px[x * 3], red[x]) << x;
        EXPECT_EQ(r.px[x * 3 + 1], 4.0f) << x;
        EXPECT_EQ(r.px[x * 3 + 2], (float)(x + 1)) << x;
    }
    EXPECT_EQ(img_w, 8);
    EXPECT_EQ(img_h, 1);
    EXPECT_EQ(img_channels, 3);
    EXPECT_EQ(img_bits, 32);

    // Count 128 is a literal of 128 bytes.
    Bytes l = {2, 2, 0, 128, 128};
    for (int i = 0; i < 128; ++i) l.push_back((uint8_t)i);
    // A single run reaches at most 255 - 128 = 127, so 128 equal bytes need a run of 127 and then
    // a run of 1.
    for (int c = 0; c < 3; ++c) l.insert(l.end(), {255, c == 2 ? (uint8_t)136 : (uint8_t)0, 129, c == 2 ? (uint8_t)136 : (uint8_t)0});
    Read lr = read(hdr_file("-Y 1 +X 128", l), 128, 1);
    ASSERT_TRUE(lr.ok) << lr.log;
    EXPECT_EQ(lr.px[127 * 3], 127.0f);
    EXPECT_EQ(lr.px[5 * 3 + 1], 0.0f);

    // A scanline whose first bytes are 2, 2, 200 is flat.
    Read f = read(hdr_file("-Y 1 +X 2", {2, 2, 200, 136, 1, 1, 1, 137}), 2, 1);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.px, (std::vector<float>{2, 2, 200, 2, 2, 2}));
}

TEST(HdrRead, ExponentsPeakAndOrientation) {
    // Row 0: black whatever the mantissas, 1.0, 261120 (stored as 60000); row 1: the same peak again, later.
    Bytes px = {255, 255, 255, 0, 1, 1, 1, 136, 255, 255, 255, 146, 255, 255, 255, 146, 0, 0, 0, 0, 0, 0, 0, 0};
    // "+Y 2 -X 3" is read in the standard order all the same.
    for (const char* res : {"-Y 2 +X 3", "+Y 2 -X 3"}) {
        Read r = read(hdr_file(res, px), 3, 2);
        ASSERT_TRUE(r.ok) << res;
        EXPECT_EQ(r.px, (std::vector<float>{0, 0, 0, 1, 1, 1, 60000, 60000, 60000, 60000, 60000, 60000, 0, 0, 0, 0, 0, 0}));
        // Exponent 146 scales by 2^10, so each channel is 255 * 1024 = 261120. The peak is the sum
        // of the three channels before they are clamped to 60000.
        EXPECT_EQ(hdr_peak, 3 * 261120.0f);
        // The equal pixel at the start of row 1 does not replace the first one found.
        EXPECT_EQ(hdr_peak_x, 2);
        EXPECT_EQ(hdr_peak_y, 0);
    }
}

TEST(HdrRead, SunAndSkySums) {
    // 2 x 2: row 0 holds (25, 10, 30) and a pixel bright only in blue; row 1 holds (40, 30, 20).
    Bytes px = {25, 10, 30, 136, 0, 0, 90, 136, 0, 0, 0, 0, 40, 30, 20, 136};
    Read r = read(hdr_file("-Y 2 +X 2", px), 2, 2);
    ASSERT_TRUE(r.ok);
    float o0 = omega(0, 2, 2), o1 = omega(1, 2, 2);
    // The sun gets what exceeds 20 in a channel: red gives 25 - 20 = 5 in row 0 and 40 - 20 = 20
    // in row 1, each weighted by its row's solid angle.
    EXPECT_FLOAT_EQ(hdr_sun[0], 5 * o0 + 20 * o1);
    EXPECT_FLOAT_EQ(hdr_sun[1], 10 * o1);
    // Only the first pixel contributes, 30 - 20 = 10. The (0, 0, 90) pixel adds nothing despite
    // its bright blue.
    EXPECT_FLOAT_EQ(hdr_sun[2], 10 * o0 + 0 * o1);
    // (0, 0, 90) and (40, 30, 20) are equally bright: the first in scan order is the peak.
    EXPECT_EQ(hdr_peak, 90.0f);
    EXPECT_EQ(hdr_peak_x, 1);
    EXPECT_EQ(hdr_peak_y, 0);

    // The summary line: only the upper half adds to the sky, green capped at 20.
    const float pi = 3.14159265358979f;
    // Green in the upper row is 10 and 0, both under the cap. The cosine of the row's angle from
    // straight up, 45 degrees here, turns radiance into irradiance on a level surface.
    float sky = 10 * cosf(0.5f * pi / 2) * o0;
    char want[200];
    // The conversion has to cut off fractions exactly as the decoder does, because the log is
    // compared as text. 0.09 * 65536 is 5898.24 and prints as 5898.
    snprintf(want, sizeof want, "hdr: peak/1000 %lld sky irradiance(up) %lld sun irradiance %lld (Q16.16 = /65536)\n",
             (long long)((double)(90.0f / 1000.0f) * 65536), (long long)((double)sky * 65536),
             (long long)((double)hdr_sun[1] * 65536));
    EXPECT_EQ(r.log, want);

    // A dark image sets the peak to 0 and leaves its position where it was.
    Read d = read(hdr_file("-Y 1 +X 1", {0, 0, 0, 0}), 1, 1);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(hdr_peak, 0.0f);
    // Column 1 is left over from the 2 x 2 image above, so this check depends on that read.
    EXPECT_EQ(hdr_peak_x, 1);
    EXPECT_EQ(d.log, "hdr: peak/1000 0 sky irradiance(up) 0 sun irradiance 0 (Q16.16 = /65536)\n");
}

TEST(HdrRead, RefusedFiles) {
    Bytes ok_px = {1, 1, 1, 136};
    Bytes noempty = {'#', '?', 'R', '\n', '-', 'Y', ' ', '1', ' ', '+', 'X', ' ', '1', '\n', 1, 1, 1, 136};
    struct Case {
        const char* name;
        Bytes file;
    };
    // The size cases aim at overflow: 65536 * 65536 wraps to 0 in 32 bits, and 2000000000 squared
    // times 3 is 1.2e19, above the signed 64-bit limit of about 9.2e18. The run and literal cases
    // write 9 values into a scanline of 8.
    const Case cases[] = {
        {"no empty line", noempty},
        {"no digit for the width", hdr_file("-Y 1 +X x", ok_px)},
        {"no digit for the height", hdr_file("-Y +X 1", ok_px)},
        {"zero width", hdr_file("-Y 1 +X 0", ok_px)},
        {"size beyond the int range", hdr_file("-Y 99999999999 +X 1", ok_px)},
        {"w x h x 3 beyond the int range", hdr_file("-Y 65536 +X 65536", ok_px)},
        {"w x h x 3 beyond 64 bits", hdr_file("-Y 2000000000 +X 2000000000", ok_px)},
        {"flat data cut short", hdr_file("-Y 1 +X 2", ok_px)},
        {"run past the scanline", hdr_file("-Y 1 +X 8", {2, 2, 0, 8, 137, 1, 136, 2, 136, 3, 136, 136})},
        {"literal past the scanline", hdr_file("-Y 1 +X 8", {2, 2, 0, 8, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 136, 2, 136, 3, 136, 136})},
        {"run data cut short", hdr_file("-Y 1 +X 8", {2, 2, 0, 8, 136, 1, 136})},
        {"more rows declared than present", hdr_file("-Y 3 +X 1", {1, 1, 1, 136, 1, 1, 1, 136})},
    };
    // Sets the globals to known values, size 1 x 1 and peak 1 + 2 + 3 = 6, which the refused files
    // must leave alone.
    Read good = read(hdr_file("-Y 1 +X 1", {1, 2, 3, 136}), 1, 1);
    ASSERT_TRUE(good.ok);
    for (const Case& c : cases) {
        Read r = read(c.file, 1, 1);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.log, "hdr: bad header sky.hdr\n") << c.name;
        // The descriptor and the results keep the last good read.
        EXPECT_EQ(img_w, 1) << c.name;
        EXPECT_EQ(img_bits, 32) << c.name;
        EXPECT_EQ(hdr_peak, 6.0f) << c.name;
        // The texel reader refuses the same files in the same words.
        int levels = 7;
        testing::internal::CaptureStdout();
        uint32_t* t = hdr_decode_rgb9e5(c.file.data(), (int)c.file.size(), "sky.hdr", &levels);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "hdr: bad header sky.hdr\n") << c.name;
        EXPECT_EQ(t, nullptr) << c.name;
        EXPECT_EQ(levels, 0) << c.name;
        free(t);
        EXPECT_EQ(img_w, 1) << c.name;
    }
    testing::internal::CaptureStdout();
    int levels = 7;
    // A file that cannot be opened gets its own message, different from the one for bad contents.
    EXPECT_EQ(hdr_read_rgb9e5("/nonexistent/sky.hdr", &levels), nullptr);
    EXPECT_EQ(levels, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hdr: cannot read /nonexistent/sky.hdr\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(hdr_read("/nonexistent/sky.hdr"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hdr: cannot read /nonexistent/sky.hdr\n");
}

TEST(HdrRead, FromAFile) {
    tvtest::TmpDir dir("hdr");
    Bytes f = hdr_file("-Y 1 +X 1", {128, 64, 32, 137});
    std::string p = dir / "sky.hdr";
    FILE* fp = fopen(p.c_str(), "wb");
    fwrite(f.data(), 1, f.size(), fp);
    // Closing flushes the bytes to disk, so it must happen before the read.
    fclose(fp);
    testing::internal::CaptureStdout();
    float* px = hdr_read(p.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(px);
    // Exponent 137 scales by 2, so mantissa 128 becomes 256.
    EXPECT_EQ(px[0], 256.0f);
    EXPECT_EQ(px[1], 128.0f);
    EXPECT_EQ(px[2], 64.0f);
    free(px);
}

TEST(HdrTexels, SharedExponentPacking) {
    struct Case {
        const char* name;
        float in[3], out[3];
    };
    // Exact where the values sit on the shared exponent's steps; clamped to 0 .. 65408 otherwise.
    const Case cases[] = {
        {"black", {0, 0, 0}, {0, 0, 0}},
        {"one", {1, 1, 1}, {1, 1, 1}},
        {"powers of two", {1, 0.5f, 0.25f}, {1, 0.5f, 0.25f}},
        {"sun", {3200, 3072, 2816}, {3200, 3072, 2816}},
        {"the clamp of the reader", {60000, 60000, 60000}, {60032, 60032, 60032}},
        {"beyond the largest texel", {1e9f, 0, 0}, {65408, 0, 0}},
        {"negative and NaN", {-3, NAN, 2}, {0, 0, 2}},
        {"rounds up into the next exponent", {511.9f, 0, 0}, {512, 0, 0}},
        {"far below the brightest channel", {1000, 0.01f, 0.9f}, {1000, 0, 0}},
    };
    for (const Case& c : cases) {
        float got[3];
        hdr_rgb9e5_unpack(hdr_rgb9e5_pack(c.in[0], c.in[1], c.in[2]), got);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], c.out[k]) << c.name << " channel " << k;
    }
    // Within half a step of the brightest channel over a wide range.
    for (float v = 2e-5f; v < 60000; v *= 1.37f) {
        float got[3];
        hdr_rgb9e5_unpack(hdr_rgb9e5_pack(v, v * 0.7f, v * 0.3f), got);
        // The brightest mantissa is at least 256, so half a step is at most v / 512.
        const float tol = v / 500.0f;
        EXPECT_NEAR(got[0], v, tol) << v;
        EXPECT_NEAR(got[1], v * 0.7f, tol) << v;
        EXPECT_NEAR(got[2], v * 0.3f, tol) << v;
    }
    // The bits: red low, then green, blue and the exponent on top.
    EXPECT_EQ(hdr_rgb9e5_pack(1, 0, 0), 256u | 16u << 27);
    EXPECT_EQ(hdr_rgb9e5_pack(0, 1, 0), 256u << 9 | 16u << 27);
    EXPECT_EQ(hdr_rgb9e5_pack(0, 0, 1), 256u << 18 | 16u << 27);
}

TEST(HdrTexels, ChainLevelsAreBoxAverages) {
    struct Size {
        int w, h;
        int levels;
        int64_t texels;
    };
    // Each level halves both sides, rounding down but never below 1, until 1 x 1. For 5 x 3 that
    // is 15 + 2 + 1 = 18 texels in 3 levels.
    const Size sizes[] = {{1, 1, 1, 1}, {4096, 2048, 13, 11184811}, {5, 3, 3, 18}, {1, 4, 3, 7}, {8, 1, 4, 15}};
    for (const Size& z : sizes) {
        int levels = 0;
        EXPECT_EQ(hdr_chain_texels(z.w, z.h, &levels), z.texels) << z.w << "x" << z.h;
        EXPECT_EQ(levels, z.levels) << z.w << "x" << z.h;
    }

    // 5 x 3, values on texel steps: level 1 is 2 x 1 from rows 0-1 and columns 0-3 (the odd last row and
    // column fall out), level 2 the average of those two.
    Bytes px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) px.insert(px.end(), {(uint8_t)(8 * (x + 1)), (uint8_t)(16 * (y + 1)), (uint8_t)(4 * (x + y)), 136});
    const Bytes f = hdr_file("-Y 3 +X 5", px);
    Read r = read(f, 5, 3);
    ASSERT_TRUE(r.ok);
    // Saved now because the second decode writes the same globals.
    const float peak = hdr_peak, sun1 = hdr_sun[1];
    const int peak_x = hdr_peak_x, peak_y = hdr_peak_y;
    // Zeroed so that the sizes checked below must come from the second decode.
    img_w = img_h = 0;
    int levels = 0;
    testing::internal::CaptureStdout();
    uint32_t* t = hdr_decode_rgb9e5(f.data(), (int)f.size(), "sky.hdr", &levels);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), r.log);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(levels, 3);
    EXPECT_EQ(img_w, 5);
    EXPECT_EQ(img_h, 3);
    EXPECT_EQ(img_bits, 32);
    EXPECT_EQ(hdr_peak, peak);
    EXPECT_EQ(hdr_peak_x, peak_x);
    EXPECT_EQ(hdr_peak_y, peak_y);
    EXPECT_EQ(hdr_sun[1], sun1);
    // Captures t by reference, so the same lambda reads the strip images once t points to them. It
    // must not be called between a free and the next decode.
    auto texel = [&](int at, int k) {
        float v[3];
        hdr_rgb9e5_unpack(t[at], v);
        return v[k];
    };
    // One part in 256 is a full mantissa step at worst; the small constant covers expected values
    // of 0.
    auto near = [](float want) { return want / 256.0f + 1e-6f; };
    for (int i = 0; i < 15; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(texel(i, k), r.px[(size_t)i * 3 + k], near(r.px[(size_t)i * 3 + k])) << i;
    auto at = [&](int x, int y, int k) { return r.px[((size_t)y * 5 + x) * 3 + k]; };
    float l1[2][3];
    for (int x = 0; x < 2; ++x)
        for (int k = 0; k < 3; ++k) {
            // Column 0 in red is (8 + 16 + 8 + 16) / 4 = 12 and column 1 is 28, so level 2 expects
            // 20. Level 1 starts at texel 15, after the 5 * 3 texels of the full image, and level
            // 2 at 17.
            l1[x][k] = 0.25f * (at(2 * x, 0, k) + at(2 * x + 1, 0, k) + at(2 * x, 1, k) + at(2 * x + 1, 1, k));
            EXPECT_NEAR(texel(15 + x, k), l1[x][k], near(l1[x][k])) << "level 1 column " << x;
        }
    for (int k = 0; k < 3; ++k) {
        const float want = 0.5f * (l1[0][k] + l1[1][k]);
        EXPECT_NEAR(texel(17, k), want, near(want)) << "level 2";
    }
    free(t);

    // One row or one column: the levels halve along the long side only.
    struct Strip {
        const char* res;
        Bytes px;
        float level1[2][3];
    };
    // Both strips hold the same pixels and differ only in direction, so they must give the same
    // chain. Red averages (2 + 4) / 2 = 3 and (8 + 0) / 2 = 4, then 3.5.
    const Strip strips[] = {
        {"-Y 1 +X 4", {2, 4, 6, 136, 4, 8, 10, 136, 8, 8, 8, 136, 0, 0, 0, 0}, {{3, 6, 8}, {4, 4, 4}}},
        {"-Y 4 +X 1", {2, 4, 6, 136, 4, 8, 10, 136, 8, 8, 8, 136, 0, 0, 0, 0}, {{3, 6, 8}, {4, 4, 4}}},
    };
    for (const Strip& st : strips) {
        const Bytes sf = hdr_file(st.res, st.px);
        testing::internal::CaptureStdout();
        t = hdr_decode_rgb9e5(sf.data(), (int)sf.size(), "sky.hdr", &levels);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(t, nullptr) << st.res;
        ASSERT_EQ(levels, 3) << st.res;
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(texel(4 + i, k), st.level1[i][k]) << st.res << " " << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(texel(6, k), 0.5f * (st.level1[0][k] + st.level1[1][k])) << st.res;
        free(t);
    }
}

namespace {
// Replaces the file if it exists. A failed ASSERT only leaves this helper, which is why it returns
// void, and the calling test goes on.
void spill(const std::string& path, const Bytes& f) {
    FILE* fp = fopen(path.c_str(), "wb");
    ASSERT_TRUE(fp);
    fwrite(f.data(), 1, f.size(), fp);
    fclose(fp);
}

// A read of path through hdr_read_rgb9e5: texels, levels, log and the results it left.
struct ChainRead {
    std::vector<uint32_t> tex;
    int levels = -1;
    std::string log;
    int w = 0, h = 0, file_len = 0, peak_x = 0, peak_y = 0;
    float peak = 0, sun1 = 0;
    // Compares every member, so a result added to the struct is covered without further changes.
    bool operator==(const ChainRead&) const = default;
};
ChainRead chain_read(const std::string& path) {
    ChainRead r;
    // Cleared so that a failed read reports zeros here. hdr_peak and hdr_sun are not cleared and
    // still show the read before.
    img_w = img_h = img_file_len = 0;
    testing::internal::CaptureStdout();
    uint32_t* t = hdr_read_rgb9e5(path.c_str(), &r.levels);
    r.log = testing::internal::GetCapturedStdout();
    // The buffer carries no length; it is worked out from the size the read has just left in img_w
    // and img_h.
    if (t) r.tex.assign(t, t + hdr_chain_texels(img_w, img_h, nullptr));
    free(t);
    r.w = img_w;
    r.h = img_h;
    r.file_len = img_file_len;
    r.peak = hdr_peak;
    r.peak_x = hdr_peak_x;
    r.peak_y = hdr_peak_y;
    r.sun1 = hdr_sun[1];
    return r;
}
}  // namespace

TEST(HdrRead, PrefetchedReadMatchesItsOwnRead) {
    tvtest::TmpDir dir("hdrpre");
    const std::string a = dir / "a.hdr", b = dir / "b.hdr", gone = dir / "gone.hdr";
    spill(a, hdr_file("-Y 2 +X 3", {8, 16, 24, 140, 200, 10, 10, 140, 1, 2, 3, 130, 4, 4, 4, 136, 9, 9, 9, 137, 0, 0, 0, 0}));
    spill(b, hdr_file("-Y 1 +X 1", {128, 64, 32, 137}));
    const ChainRead plain_a = chain_read(a), plain_b = chain_read(b);
    // 3 x 2 goes straight to 1 x 1, hence two levels.
    ASSERT_EQ(plain_a.levels, 2);
    ASSERT_EQ(plain_a.w, 3);
    // Guards the test itself: if the two files gave equal texels, serving the wrong one would go
    // unnoticed.
    ASSERT_NE(plain_a.tex, plain_b.tex);

    struct Case {
        const char* name;
        std::string fetched, read;
    };
    const Case cases[] = {
        {"the prefetched file", a, a},
        {"another file than the prefetched one", a, b},
        {"a prefetched file that is missing", gone, gone},
    };
    for (const Case& c : cases) {
        // The results of an earlier read must not leak into either.
        chain_read(c.read == a ? b : a);
        const ChainRead want = chain_read(c.read);
        chain_read(c.read == a ? b : a);
        hdr_prefetch(c.fetched.c_str());
        EXPECT_EQ(chain_read(c.read), want) << c.name;
        // In the second case the fetched file is not the one read, so whatever may remain is
        // dropped before the next case.
        hdr_prefetch_drop();
    }
    EXPECT_EQ(chain_read(gone).log, "hdr: cannot read " + gone + "\n");

    // A prefetch is taken once: a second read reads the file as it is now.
    hdr_prefetch(a.c_str());
    EXPECT_EQ(chain_read(a), plain_a);
    // a now has the contents of b. A prefetch result kept for a second use would still give the
    // old 3-wide image.
    spill(a, hdr_file("-Y 1 +X 1", {128, 64, 32, 137}));
    ChainRead again = chain_read(a);
    EXPECT_EQ(again.tex, plain_b.tex);
    EXPECT_EQ(again.w, 1);
    // Dropped before it is read: the next read reads the file.
    hdr_prefetch(a.c_str());
    hdr_prefetch_drop();
    // The prefetch was dropped, so this must equal an ordinary read in texels, log and results
    // alike.
    EXPECT_EQ(chain_read(a), again);
}
