#include "render3d/gpu/bc3.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Px {
    uint8_t r, g, b, a;
};

std::vector<uint8_t> block_of(const std::vector<Px>& px) {
    std::vector<uint8_t> t(64);
    for (int i = 0; i < 16; i++) {
        const Px& p = px[(size_t)i % px.size()];
        t[(size_t)i * 4] = p.r;
        t[(size_t)i * 4 + 1] = p.g;
        t[(size_t)i * 4 + 2] = p.b;
        t[(size_t)i * 4 + 3] = p.a;
    }
    return t;
}

uint32_t lcg(uint32_t* s) {
    *s = *s * 1664525u + 1013904223u;
    return *s >> 8;
}

int worst_channel(const uint8_t* a, const uint8_t* b, int n, int from, int to, const uint8_t* only = nullptr) {
    int worst = 0;
    for (int i = 0; i < n; i++) {
        if (only && !only[i]) continue;
        for (int k = from; k < to; k++) worst = std::max(worst, std::abs((int)a[i * 4 + k] - (int)b[i * 4 + k]));
    }
    return worst;
}

}  // namespace

// What one block keeps of its texels: a flat block within the 5:6:5 rounding, a coverage alpha of 0 and
// 255 exactly, a ramp within half a step of the palette, and the endpoints always in the four-colour order (c0 >= c1).
TEST(Bc3, BlocksKeepTheirColourAndCoverage) {
    std::vector<Px> ramp, two, noise;
    for (int i = 0; i < 16; i++) ramp.push_back({(uint8_t)(40 + i * 8), (uint8_t)(90 + i * 4), 30, (uint8_t)(i * 17)});
    for (int i = 0; i < 16; i++) two.push_back(i % 3 ? Px{20, 120, 30, 255} : Px{0, 0, 0, 0});
    uint32_t seed = 7;
    for (int i = 0; i < 16; i++)
        noise.push_back({(uint8_t)(100 + lcg(&seed) % 40), (uint8_t)(60 + lcg(&seed) % 40), (uint8_t)(lcg(&seed) % 30),
                         (uint8_t)(lcg(&seed) % 256)});
    struct Case {
        const char* what;
        std::vector<Px> px;
        int colour_err, alpha_err;
    } cases[] = {
        {"flat", {{37, 141, 200, 77}}, 4, 0},
        {"black and clear", {{0, 0, 0, 0}}, 0, 0},
        {"a leaf over the clear background", two, 4, 0},
        {"a ramp", ramp, 20, 19},
        {"noise", noise, 24, 19},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> t = block_of(c.px);
        uint8_t block[16], back[64];
        bc3_encode_block(t.data(), nullptr, block);
        bc3_decode_block(block, back);
        EXPECT_LE(worst_channel(t.data(), back, 16, 0, 3), c.colour_err) << c.what;
        EXPECT_LE(worst_channel(t.data(), back, 16, 3, 4), c.alpha_err) << c.what;
        const int c0 = block[8] | (block[9] << 8), c1 = block[10] | (block[11] << 8);
        EXPECT_GE(c0, c1) << c.what;
    }
}

// Texels of weight 0 (discarded by the alpha test) do not pull the colour line: two greens beside
// clear black keep their own shades instead of sharing a ramp from black.
TEST(Bc3, DiscardedTexelsDoNotSteerTheColour) {
    std::vector<Px> px;
    for (int i = 0; i < 16; i++) px.push_back(i < 6 ? Px{0, 0, 0, 0} : (i % 2 ? Px{30, 70, 20, 255} : Px{60, 130, 40, 255}));
    const std::vector<uint8_t> t = block_of(px);
    uint8_t weight[16], block[16], back[64];
    for (int i = 0; i < 16; i++) weight[i] = t[(size_t)i * 4 + 3] ? 1 : 0;
    bc3_encode_block(t.data(), weight, block);
    bc3_decode_block(block, back);
    EXPECT_LE(worst_channel(t.data(), back, 16, 0, 3, weight), 4);
    EXPECT_EQ(worst_channel(t.data(), back, 16, 3, 4), 0);
}

// Whole images: partial edge blocks, the output independent of the thread count, and the sizes of a
// mip chain.
TEST(Bc3, ImagesEncodeTheSameOnAnyThreadCount) {
    EXPECT_EQ(bc3_size(6, 5), 64u);
    EXPECT_EQ(bc3_size(1, 1), 16u);
    EXPECT_EQ(bc3_size(0, 4), 0u);
    EXPECT_EQ(bc3_chain_size(12, 12, 4), 144u + 64u + 16u + 16u);

    std::vector<uint8_t> small(6 * 5 * 4);
    for (size_t i = 0; i < small.size(); i++) small[i] = (uint8_t)(i % 4 == 3 ? 255 : 80 + (i / 4) % 6 * 20);
    std::vector<uint8_t> blocks(bc3_size(6, 5));
    bc3_encode(small.data(), 6, 5, nullptr, blocks.data(), 1);
    for (int by = 0; by < 2; by++)
        for (int bx = 0; bx < 2; bx++) {
            uint8_t back[64];
            bc3_decode_block(&blocks[(size_t)(by * 2 + bx) * 16], back);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++) {
                    const int sx = bx * 4 + x, sy = by * 4 + y;
                    if (sx >= 6 || sy >= 5) continue;
                    for (int k = 0; k < 4; k++)
                        EXPECT_NEAR(back[(y * 4 + x) * 4 + k], small[((size_t)sy * 6 + sx) * 4 + k], 12)
                            << sx << "," << sy << " channel " << k;
                }
        }

    const int w = 512, h = 256;
    std::vector<uint8_t> img((size_t)w * h * 4), mask((size_t)w * h);
    uint32_t seed = 11;
    for (size_t i = 0; i < img.size(); i++) img[i] = (uint8_t)lcg(&seed);
    for (size_t i = 0; i < mask.size(); i++) mask[i] = img[i * 4 + 3] > 128;
    std::vector<uint8_t> one(bc3_size(w, h)), many(bc3_size(w, h));
    bc3_encode(img.data(), w, h, mask.data(), one.data(), 1);
    bc3_encode(img.data(), w, h, mask.data(), many.data(), 7);
    EXPECT_EQ(one, many);
}

// The next mip level: the rounded mean of 2 x 2 texels, an odd last column or row clamped.
TEST(Bc3, HalvingAveragesTwoByTwo) {
    struct Case {
        int w, h;
        std::vector<uint8_t> src;  // one channel, repeated into all four
        std::vector<uint8_t> want;
    } cases[] = {
        {2, 2, {1, 2, 3, 4}, {3}},
        {1, 4, {10, 20, 30, 41}, {15, 36}},
        {5, 1, {0, 4, 8, 12, 200}, {2, 10}},
        {3, 3, {0, 0, 9, 0, 0, 9, 9, 9, 9}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src;
        for (uint8_t v : c.src) src.insert(src.end(), {v, v, v, v});
        std::vector<uint8_t> dst(c.want.size() * 4, 0xee);
        rgba_half(src.data(), c.w, c.h, dst.data());
        for (size_t i = 0; i < c.want.size(); i++)
            for (int k = 0; k < 4; k++) EXPECT_EQ(dst[i * 4 + (size_t)k], c.want[i]) << c.w << "x" << c.h << " " << i;
    }
}

// sRGB levels: a flat image keeps its code at every level for every code (its light converted and
// back), alpha stays linear, and the same level comes out on any thread count.
TEST(Bc3, SrgbHalvingKeepsFlatCodesOnAnyThreadCount) {
    std::vector<uint8_t> flat(4 * 4 * 4), half(2 * 2 * 4);
    for (int v = 0; v < 256; v++) {
        for (size_t i = 0; i < flat.size(); i += 4) flat[i] = flat[i + 1] = flat[i + 2] = flat[i + 3] = (uint8_t)v;
        texels_half_filtered_srgb(flat.data(), 4, 4, 4, half.data(), 1);
        for (uint8_t got : half) ASSERT_EQ(got, v);
    }
    // Black and white side by side: the mean light (0.5) is code 188, the mean alpha 128 (127.5 up).
    const uint8_t pair[2 * 2 * 4] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};
    uint8_t mean[4];
    texels_half_filtered_srgb(pair, 2, 2, 4, mean, 1);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(mean[k], 188, 1) << k;
    EXPECT_NEAR(mean[3], 128, 1);
    const int w = 64, h = 512;
    std::vector<uint8_t> img((size_t)w * h * 3);
    uint32_t seed = 99;
    for (uint8_t& v : img) v = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 24);
    std::vector<uint8_t> one((size_t)w * h * 3 / 4), many(one.size());
    texels_half_filtered_srgb(img.data(), w, h, 3, one.data(), 1);
    texels_half_filtered_srgb(img.data(), w, h, 3, many.data(), 8);
    EXPECT_EQ(one, many);
}
