/*
 * Checks the number-crunching side of the Vulkan backend, with plain TESTs that create no image,
 * sampler or command buffer. Tables of GL inputs are run through the format, half-float,
 * mip-count, pixel-conversion and sampler-info functions, and each row carries the exact result
 * expected. Two inputs are not arguments but globals, gvk_swap_bytes and gvk_max_anisotropy, so
 * the tests that set them put a neutral value back at the end. Rows are compared with EXPECT
 * rather than ASSERT, so a bad row neither hides later rows nor skips that reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/vk/gvk.h"

namespace {

// Copies the representation with memcpy, which avoids the undefined behaviour of a pointer cast
// and keeps NaN and the sign of zero intact.
uint32_t bits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

}  // namespace

// Channels and bytes describe the samples that pixel conversion works with, not the GL name or the
// packed texel: 0x8051 is RGB in GL but has four channels here, and the 32-bit A2B10G10R10 counts
// as four 2-byte components. Zero channels does not mean unsupported, since the E5B9G9R9 row still
// has a Vulkan format; VK_FORMAT_UNDEFINED does.
TEST(VkImageFormats, GlFormatTable) {
    const struct {
        uint32_t gl;
        VkFormat vk;
        int channels, bytes;
        bool depth;
    } cases[] = {
        {0x8051, VK_FORMAT_R8G8B8A8_UNORM, 4, 1, false},      {0x8058, VK_FORMAT_R8G8B8A8_UNORM, 4, 1, false},
        {0x8059, VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, 2, false}, {0x8C41, VK_FORMAT_R8G8B8A8_SRGB, 4, 1, false},
        {0x8C43, VK_FORMAT_R8G8B8A8_SRGB, 4, 1, false},       {0x8054, VK_FORMAT_R16G16B16A16_UNORM, 4, 2, false},
        {0x805B, VK_FORMAT_R16G16B16A16_UNORM, 4, 2, false},  {0x8229, VK_FORMAT_R8_UNORM, 1, 1, false},
        {0x822A, VK_FORMAT_R16_UNORM, 1, 2, false},           {0x822B, VK_FORMAT_R8G8_UNORM, 2, 1, false},
        {0x822C, VK_FORMAT_R16G16_UNORM, 2, 2, false},        {0x822E, VK_FORMAT_R32_SFLOAT, 1, 4, false},
        {0x822F, VK_FORMAT_R16G16_SFLOAT, 2, 2, false},       {0x8814, VK_FORMAT_R32G32B32A32_SFLOAT, 4, 4, false},
        {0x881A, VK_FORMAT_R16G16B16A16_SFLOAT, 4, 2, false}, {0x881B, VK_FORMAT_R16G16B16A16_SFLOAT, 4, 2, false},
        {0x81A6, VK_FORMAT_D32_SFLOAT, 1, 4, true},           {0x8CAC, VK_FORMAT_D32_SFLOAT, 1, 4, true},
        {0x8C3D, VK_FORMAT_E5B9G9R9_UFLOAT_PACK32, 0, 0, false},  // the sky's packed texels: no conversions
        {0x822D, VK_FORMAT_UNDEFINED, 0, 0, false},  // GL_R16F has none
        {0x8230, VK_FORMAT_UNDEFINED, 0, 0, false},  // nor GL_RG32F
    };
    for (const auto& c : cases) {
        // The streamed enum prints in decimal, so a failure on 0x8051 is reported as 32849.
        EXPECT_EQ(gvk_format_of_gl(c.gl), c.vk) << c.gl;
        EXPECT_EQ(gvk_format_channels(c.gl), c.channels) << c.gl;
        EXPECT_EQ(gvk_format_component_bytes(c.gl), c.bytes) << c.gl;
        EXPECT_EQ(gvk_is_depth_format(c.gl), c.depth) << c.gl;
    }
}

// Covers the edges of the range. 65504 is the largest finite half, so 70000 becomes infinity, and
// NaN becomes infinity too. The smallest normal half is 2^-14, about 6.1e-05, giving 0x0400; 1e-6
// lies below it and is flushed to zero instead of becoming a subnormal, with the sign kept, hence
// 0x8000 for -1e-6.
TEST(VkImageFormats, HalfFloats) {
    const struct {
        float f;
        uint16_t h;
    } cases[] = {{1.0f, 0x3C00}, {65504.0f, 0x7BFF}, {70000.0f, 0x7C00}, {NAN, 0x7C00}, {INFINITY, 0x7C00},
                 {1e-6f, 0},     {-2.0f, 0xC000},   {0.5f, 0x3800},     {-1e-6f, 0x8000}, {6.1035156e-05f, 0x0400}};
    for (const auto& c : cases) EXPECT_EQ(gvk_half_from_float(bits(c.f)), c.h) << c.f;
}

TEST(VkImageFormats, MipCountsAndLayoutAccess) {
    // The larger side decides, halving and rounding down to 1: 300, 150, 75, 37, 18, 9, 4, 2, 1 is
    // nine levels. In the same way 1 x 5 goes 5, 2, 1 and has three.
    EXPECT_EQ(gvk_mip_count(300, 200), 9);
    EXPECT_EQ(gvk_mip_count(1, 1), 1);
    EXPECT_EQ(gvk_mip_count(2048, 2048), 12);
    EXPECT_EQ(gvk_mip_count(1, 5), 3);
    EXPECT_EQ(gvk_layout_access(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL), VK_ACCESS_2_SHADER_READ_BIT);
    EXPECT_EQ(gvk_layout_access(VK_IMAGE_LAYOUT_UNDEFINED), VK_ACCESS_2_NONE);
    EXPECT_EQ(gvk_layout_access(VK_IMAGE_LAYOUT_PRESENT_SRC_KHR), VK_ACCESS_2_NONE);
    EXPECT_EQ(gvk_gl_channels(GL_RGB), 3);
    EXPECT_EQ(gvk_gl_channels(GL_RED), 1);
    EXPECT_EQ(gvk_gl_channels(GL_RGBA), 4);
    EXPECT_EQ(gvk_gl_type_bytes(GL_HALF_FLOAT), 2);
    EXPECT_EQ(gvk_gl_type_bytes(GL_FLOAT), 4);
    EXPECT_EQ(gvk_gl_type_bytes(GL_UNSIGNED_BYTE), 1);
}

// In each row sc and sb are the source's channels and bytes per sample, dc and db the
// destination's. The GL type picks the bit pattern for one in channels the source lacks: 255,
// 0xFFFF, half 0x3C00 or float 1.0. A refused conversion returns 0 and prints its reason.
TEST(VkImageFormats, PixelConversions) {
    struct Case {
        const char* what;
        std::vector<uint8_t> src;
        int sc, sb, dc, db;
        uint32_t type;
        int swap;
        int ok;
        std::vector<uint8_t> want;
        std::string line;
    };
    float one = 1.0f;
    std::vector<uint8_t> f1(4);
    memcpy(f1.data(), &one, 4);
    const Case cases[] = {
        {"RGB bytes into RGBA", {1, 2, 3, 4, 5, 6}, 3, 1, 4, 1, GL_UNSIGNED_BYTE, 0, 1, {1, 2, 3, 255, 4, 5, 6, 255}, ""},
        {"a swapped 16-bit sample", {0x12, 0x34}, 1, 2, 1, 2, GL_UNSIGNED_SHORT, 1, 1, {0x34, 0x12}, ""},
        {"16-bit RGB gains opaque alpha", {1, 2, 3, 4, 5, 6}, 3, 2, 4, 2, GL_UNSIGNED_SHORT, 0, 1,
         {1, 2, 3, 4, 5, 6, 0xFF, 0xFF}, ""},
        {"half alpha for half types", {0, 0x3C, 0, 0x3C, 0, 0x3C}, 3, 2, 4, 2, GL_HALF_FLOAT, 0, 1,
         {0, 0x3C, 0, 0x3C, 0, 0x3C, 0, 0x3C}, ""},
        {"floats into halves", f1, 1, 4, 1, 2, GL_FLOAT, 0, 1, {0x00, 0x3C}, ""},
        {"float alpha is 1.0", f1, 1, 4, 2, 4, GL_FLOAT, 0, 1, {f1[0], f1[1], f1[2], f1[3], f1[0], f1[1], f1[2], f1[3]},
         ""},
        {"extra source channels dropped", {1, 2, 3, 4}, 4, 1, 2, 1, GL_UNSIGNED_BYTE, 0, 1, {1, 2}, ""},
        {"bytes into halves", {1, 2, 3, 4}, 4, 1, 4, 2, GL_UNSIGNED_BYTE, 0, 0, {},
         "r3d: vulkan: no conversion from 1-byte to 2-byte samples\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The converter takes no swap argument; it reads this global, so it has to be set for
        // every row, including those that want 0.
        gvk_swap_bytes = c.swap;
        // Eight spare bytes of 0xEE follow the expected output, so that a write past the last
        // pixel shows up.
        std::vector<uint8_t> out(c.want.size() + 8, 0xEE);
        testing::internal::CaptureStdout();
        // Derived from the source size: six bytes of 3 x 1-byte samples are two pixels, while six
        // bytes of 3 x 2-byte samples are one.
        int64_t pixels = (int64_t)c.src.size() / (c.sc * c.sb);
        EXPECT_EQ(gvk_pixels_convert(c.src.data(), out.data(), pixels, c.sc, c.sb, c.dc, c.db, c.type), c.ok);
        // Rows that succeed have an empty line, so they also prove that nothing is printed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        if (c.ok) {
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + (long)c.want.size()), c.want);
            EXPECT_EQ(out[c.want.size()], 0xEE);  // nothing written past the pixels
        }
    }
    gvk_swap_bytes = 0;
}

// Address modes and compare ops are written as raw Vulkan values: 0 repeat, 2 clamp to edge, 3
// clamp to border; 1 less, 3 less or equal. A min filter without mipmaps expects a maximum LOD of
// 0.25 with nearest mip mode, which rounds to level 0 yet still lets minification be told from
// magnification. Mipmapped ones expect 1000, in effect no clamp.
TEST(VkSamplers, CreateInfoFromGlState) {
    // Stands in for the device limit: a request for 16 is cut to 8, and one for 4 passes
    // unchanged.
    gvk_max_anisotropy = 8.0f;
    const float f16 = 16.0f, f1 = 1.0f, f4 = 4.0f;
    // Anisotropy travels as an int holding the bits of a float, so a plain 16 would be read as a
    // tiny denormal.
    int a16, a1, a4;
    memcpy(&a16, &f16, 4);
    memcpy(&a1, &f1, 4);
    memcpy(&a4, &f4, 4);
    struct Case {
        const char* what;
        int min, mag, ws, wt, compare, aniso;
        int32_t minf, magf, mipmode, u, v, w;
        float max_lod;
        uint32_t aniso_on;
        float max_aniso;
        uint32_t compare_on;
        int32_t op;
    } cases[] = {
        {"unset filters", 0, 0, GL_REPEAT, GL_REPEAT, 0, 0, VK_FILTER_NEAREST, VK_FILTER_LINEAR,
         VK_SAMPLER_MIPMAP_MODE_LINEAR, 0, 0, 0, 1000.0f, 0, 0.0f, 0, 0},
        {"linear min ignores anisotropy", GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, a16,
         VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, 2, 2, 2, 0.25f, 0, 0.0f, 0, 0},
        {"anisotropy capped by the device", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, a16,
         VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, 0, 0, 0, 1000.0f, 1, 8.0f, 0, 0},
        {"anisotropy below the cap", GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, a4,
         VK_FILTER_LINEAR, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, 0, 0, 0, 1000.0f, 1, 4.0f, 0, 0},
        {"anisotropy 1 is off", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, a1, VK_FILTER_LINEAR,
         VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, 0, 0, 0, 1000.0f, 0, 0.0f, 0, 0},
        {"greater compares less or equal", GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_BORDER, GL_CLAMP_TO_EDGE, GL_GREATER, 0,
         VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, 3, 2, 2, 0.25f, 0, 0.0f, 1, 3},
        {"never compares less or equal", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_NEVER, 0, VK_FILTER_LINEAR,
         VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, 0, 0, 0, 0.25f, 0, 0.0f, 1, 3},
        {"less and always", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, GL_LESS, 0, VK_FILTER_NEAREST,
         VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, 0, 0, 0, 0.25f, 0, 0.0f, 1, 1},
        {"mirrored repeat is repeat; T sets W", GL_LINEAR, GL_LINEAR, 0x8370, GL_CLAMP_TO_EDGE, 0, 0,
         VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, 0, 2, 2, 0.25f, 0, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VkSamplerCreateInfo ci = gvk_sampler_info(c.min, c.mag, c.ws, c.wt, c.compare, c.aniso, 0.0f);
        EXPECT_EQ(ci.minFilter, c.minf);
        EXPECT_EQ(ci.magFilter, c.magf);
        EXPECT_EQ(ci.mipmapMode, c.mipmode);
        EXPECT_EQ(ci.addressModeU, c.u);
        EXPECT_EQ(ci.addressModeV, c.v);
        EXPECT_EQ(ci.addressModeW, c.w);
        EXPECT_EQ(ci.maxLod, c.max_lod);
        EXPECT_EQ(ci.minLod, 0.0f);
        EXPECT_EQ(ci.anisotropyEnable, c.aniso_on);
        // Vulkan ignores maxAnisotropy while anisotropy is disabled, so its value matters only
        // when enabled; compareOp below is treated the same way.
        if (c.aniso_on) {
            EXPECT_EQ(ci.maxAnisotropy, c.max_aniso);
        }
        EXPECT_EQ(ci.compareEnable, c.compare_on);
        if (c.compare_on) {
            EXPECT_EQ(ci.compareOp, c.op);
        }
        // With a less-or-equal depth compare, a white border makes lookups outside the map pass
        // for references up to 1.
        EXPECT_EQ(ci.borderColor, VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE);
    }
    // A bias applies only to mipmapped filters.
    EXPECT_EQ(gvk_sampler_info(GL_LINEAR_MIPMAP_LINEAR, 0, 0, 0, 0, 0, -1.5f).mipLodBias, -1.5f);
    EXPECT_EQ(gvk_sampler_info(GL_LINEAR, 0, 0, 0, 0, 0, -1.5f).mipLodBias, 0.0f);
    // A cap of 1 leaves anisotropy nothing to add for whatever runs next in this process.
    gvk_max_anisotropy = 1.0f;
}

TEST(VkSamplers, BiasAndMemoHash) {
    // Close to log2(1280 / 1920) - 1 = -0.585 - 1. The tolerance is tight enough to tell the small
    // offset from the bare formula: for 960 / 1920 an exact -2 would miss by 7e-5 and fail.
    EXPECT_NEAR(gvk_mip_bias_for(1280, 1920), -1.58492f, 1e-5);
    EXPECT_NEAR(gvk_mip_bias_for(960, 1920), -1.99993f, 1e-5);
    // Equal sizes give no bias at all, not the -1 the formula would yield, and a size of 0 also
    // gives 0 instead of the logarithm of zero.
    EXPECT_EQ(gvk_mip_bias_for(1920, 1920), 0.0f);
    EXPECT_EQ(gvk_mip_bias_for(0, 1920), 0.0f);
    EXPECT_EQ(gvk_mip_bias(), 0.0f);
    // The memo key is odd, differs with any field, and wraps in 32 bits.
    uint32_t h = gvk_sampler_hash(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0, 0.0f);
    // With the low bit forced on, a key can never be 0.
    EXPECT_EQ(h & 1u, 1u);
    // The multipliers are 31 to the powers 6, 5, 4 and 3, for the two filters and two wrap modes;
    // the three remaining fields are zero here and add nothing. Unsigned arithmetic makes the wrap
    // well defined.
    EXPECT_EQ(h, (uint32_t)(0x2601u * 887503681u + 0x2601u * 28629151u + 0x2901u * 923521u + 0x2901u * 29791u) | 1u);
    EXPECT_NE(h, gvk_sampler_hash(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0, -1.0f));
    EXPECT_NE(h, gvk_sampler_hash(GL_LINEAR, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0, 0.0f));
}
