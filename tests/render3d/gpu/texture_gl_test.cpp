/*
 * Checks the texture layer against a real driver. Images go in as raw pixels, PNG, PPM, Radiance
 * HDR or BC3 blocks, and the tests read them back through GL and compare them with the input, with
 * the layer's shadow rows and, for mip levels, with the driver's own result. The image loaders
 * pass size, channels and bits in the img_ globals, which have to be set before tex_from_pixels is
 * called. Reads and parameter queries work on the texture bound at that moment, so the order of
 * binds matters throughout.
 */
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render3d/gpu/bc3.h"
#include "render3d/gpu/png.h"
#include "runtime/files.h"
#include "support/tmpdir.h"
#include "texture_gl_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {
// Reads a whole file as bytes. A file that cannot be opened gives an empty string, just like an
// empty file, so callers check the size.
std::string slurp(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}
// Returns void because ASSERT_NE needs that. A failed open leaves this helper only; the calling
// test goes on.
void spill(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
}  // namespace

// Every format of tex_from_pixels holds its samples: 16-bit samples arrive most significant byte first and
// read back in the machine's order.
TEST_F(TexGl, FromPixelsRoundTrip) {
    // The last row asks for sRGB with 16-bit samples and still expects plain GL_RGBA16: the flag
    // changes the format for 8-bit images alone.
    struct Case {
        int channels, bits;
        bool srgb;
        GLenum ifmt, format;
    } cases[] = {
        {1, 8, false, GL_R8, GL_RED},         {2, 8, false, 0x822B, GL_RG},     {3, 8, false, GL_RGB8, GL_RGB},
        {4, 8, false, GL_RGBA8, GL_RGBA},     {3, 8, true, 0x8C41, GL_RGB},     {4, 8, true, 0x8C43, GL_RGBA},
        {1, 16, false, 0x822A, GL_RED},       {2, 16, false, GL_RG16, GL_RG},   {3, 16, false, GL_RGB16, GL_RGB},
        {4, 16, true, GL_RGBA16, GL_RGBA},
    };
    const int w = 5, h = 3;  // odd rows: the unpack alignment must be 1
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        int bytes = c.bits / 8;
        std::vector<uint8_t> px((size_t)w * h * c.channels * bytes);
        // Neighbouring bytes differ (11, 48, 85 and so on, wrapping at 256), so swapped channels
        // or bytes cannot pass unnoticed.
        for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 37 + 11);
        img_w = w;
        img_h = h;
        img_channels = c.channels;
        img_bits = c.bits;
        int id = tex_from_pixels(px.data(), c.srgb, false);
        ASSERT_GT(id, 0);
        // The new texture stays bound, and the level query and the read below rely on that.
        EXPECT_EQ(gpu_tex_bound(1), id);
        EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), (GLint)c.ifmt);
        EXPECT_EQ(row(id)[TEXS_IFMT], (int)c.ifmt);
        // Swapping is GL state that would also affect later uploads, so it has to be off again
        // after a 16-bit image.
        EXPECT_EQ(gl_int(GL_UNPACK_SWAP_BYTES), 0);

        // Sixteen spare bytes catch a read that runs too far. With a pack alignment of 4, the
        // 5-byte rows of the first case would start at 0, 8 and 16 and end at 21, past the 15
        // bytes of pixels.
        std::vector<uint8_t> back(px.size() + 16, 0xEE);
        gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
        gpu_tex_read(1, (int)c.format, c.bits == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE, back.data());
        for (size_t i = 0; i < px.size(); i += bytes) {
            if (c.bits == 8) {
                ASSERT_EQ(back[i], px[i]) << i;
            } else {
                uint16_t got;
                memcpy(&got, &back[i], 2);
                // Builds the expected sample from the big-endian input: bytes 11 and 48 make 11 *
                // 256 + 48 = 2864.
                ASSERT_EQ(got, (uint16_t)(px[i] << 8 | px[i + 1])) << i;
            }
        }
        EXPECT_EQ(back[px.size()], 0xEE);
        EXPECT_EQ(glGetError(), 0u);
        gpu_tex_free(id);
    }
}

// The mip levels tex_from_pixels makes itself are the driver's own, texel for texel, in every linear
// 8-bit format, square or not, sides powers of two or not; sRGB levels are at most a step away from
// the driver's, in a few texels (its conversions are approximations of its own).
TEST_F(TexGl, MipLevelsAgreeWithTheDriversOwn) {
    struct Case {
        int channels;
        bool srgb;
        int w, h;
        GLenum format;
    } cases[] = {
        {1, false, 16, 16, GL_RED}, {2, false, 16, 16, GL_RG},   {3, false, 16, 16, GL_RGB},
        {4, false, 16, 16, GL_RGBA}, {4, false, 32, 8, GL_RGBA}, {4, false, 4, 64, GL_RGBA},
        {3, true, 16, 16, GL_RGB},  {4, true, 32, 8, GL_RGBA},   {4, false, 12, 6, GL_RGBA},
        {3, false, 75, 37, GL_RGB}, {1, false, 96, 96, GL_RED},  {4, true, 64, 64, GL_RGBA},
        {3, true, 256, 128, GL_RGB}, {4, true, 12, 6, GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + (c.srgb ? "sRGB " : "") + std::to_string(c.w) +
                     "x" + std::to_string(c.h));
        std::vector<uint8_t> px((size_t)c.w * c.h * c.channels);
        uint32_t seed = 12345;
        // A fixed seed gives the same noise on every run. Noisy texels make rounding differences
        // in the averages visible, which flat colours would hide.
        for (uint8_t& v : px) v = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 24);
        img_w = c.w;
        img_h = c.h;
        img_channels = c.channels;
        img_bits = 8;
        const int ours = tex_from_pixels(px.data(), c.srgb, true);
        ASSERT_GT(ours, 0);
        EXPECT_EQ(row(ours)[TEXS_MIPS], 1);
        // Read while our texture is still bound, so the driver's copy is made in the same internal
        // format.
        const GLint ifmt = tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT);
        GLuint theirs = 0;
        glGenTextures(1, &theirs);
        // Raw GL calls build the comparison texture, so the layer's shadow tables know nothing of
        // it.
        glBindTexture(GL_TEXTURE_2D, theirs);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, ifmt, c.w, c.h, 0, c.format, GL_UNSIGNED_BYTE, px.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
        int levels = 0, values = 0, differ = 0;
        // Walks the chain by halving the sides, rounding down and stopping at 1. For 75 x 37 that
        // is 37 x 18, 18 x 9, 9 x 4, 4 x 2, 2 x 1 and 1 x 1: seven levels with the base, which
        // matches 1 plus the whole part of log2(75).
        for (int l = 0, lw = c.w, lh = c.h;; l++) {
            std::vector<uint8_t> a((size_t)lw * lh * c.channels), b(a.size());
            glBindTexture(GL_TEXTURE_2D, (GLuint)ours);
            glGetTexImage(GL_TEXTURE_2D, l, c.format, GL_UNSIGNED_BYTE, a.data());
            glBindTexture(GL_TEXTURE_2D, theirs);
            glGetTexImage(GL_TEXTURE_2D, l, c.format, GL_UNSIGNED_BYTE, b.data());
            int worst = 0;
            for (size_t i = 0; i < a.size(); i++) {
                worst = std::max(worst, std::abs((int)a[i] - (int)b[i]));
                differ += a[i] != b[i];
            }
            // Linear formats must match exactly; sRGB ones may be off by one.
            EXPECT_LE(worst, c.srgb ? 1 : 0) << "level " << l;
            values += (int)a.size();
            levels++;
            if (lw == 1 && lh == 1) break;
            lw = std::max(lw / 2, 1);
            lh = std::max(lh / 2, 1);
        }
        EXPECT_EQ(levels, 1 + (int)std::log2((double)std::max(c.w, c.h)));
        // sRGB: one value in twenty at most, over the whole chain.
        EXPECT_LE(differ, c.srgb ? values / 20 : 0);
        EXPECT_EQ(glGetError(), 0u);
        glDeleteTextures(1, &theirs);
        gpu_tex_free(ours);
    }
}

TEST_F(TexGl, ReuploadKeepsTheParameters) {
    std::vector<uint8_t> px(8 * 8 * 4, 200);
    img_w = img_h = 8;
    img_channels = 4;
    img_bits = 8;
    int id = tex_from_pixels(px.data(), false, true);
    gpu_tex_param(1, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer gives the texture a new size and format without pixels. Filters and wrap
    // modes belong to the texture object, so both GL and the shadow row must keep them.
    gpu_tex_upload(GL_RGBA16F, 32, 16, GL_RGBA, GL_HALF_FLOAT, nullptr);
    EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), (GLint)GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), (GLint)GL_REPEAT);
    EXPECT_EQ(tex_int(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), (GLint)GL_CLAMP_TO_EDGE);
    const int32_t* r = row(id);
    EXPECT_EQ(r[TEXS_W], 32);
    EXPECT_EQ(r[TEXS_IFMT], (int)GL_RGBA16F);
    EXPECT_EQ(r[TEXS_MIN], (int)GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(r[TEXS_WRAP_T], (int)GL_CLAMP_TO_EDGE);
    // The mipmap and anisotropy fields also survive from the first upload.
    EXPECT_EQ(r[TEXS_MIPS], 1);
    EXPECT_NE(r[TEXS_ANISO], 0);
}

TEST_F(TexGl, FreeingATextureBoundOnTwoUnits) {
    int id = tex_solid(1, 2, 3, 4);
    int other = tex_solid(5, 6, 7, 8);
    gpu_active_unit(0);
    gpu_bind_texture(1, id);
    gpu_active_unit(3);
    gpu_bind_texture(1, id);
    gpu_active_unit(1);
    gpu_bind_texture(1, other);
    // Freed while unit 1 is active, so the layer has to clear units 0 and 3 without either being
    // current, and must leave the other texture on unit 1 alone.
    gpu_tex_free(id);
    EXPECT_EQ(gpu_tex_units.unit[0], 0);
    EXPECT_EQ(gpu_tex_units.unit[3], 0);
    EXPECT_EQ(gpu_tex_units.unit[1], other);
    // A kind of 0 marks the row as free.
    EXPECT_EQ(row(id)[TEXS_KIND], 0);
    for (int u : {0, 3}) {
        // Switches units with the raw call to ask GL itself, not the layer's record of the units.
        glActiveTexture(GL_TEXTURE0 + u);
        EXPECT_EQ(gl_int(GL_TEXTURE_BINDING_2D), 0) << u;  // GL let go of the name on both units
    }
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(TexGl, ArrayLayersAndCompareMode) {
    int id = gpu_tex_new();
    gpu_bind_texture(2, id);
    std::vector<float> depth(4 * 4 * 3);
    // A layer has 16 texels, so the whole division i / 16 is the layer number and the layers hold
    // 0, 0.25 and 0.5. Floats hold these exactly, which allows the plain comparison below.
    for (size_t i = 0; i < depth.size(); i++) depth[i] = (float)(i / 16) * 0.25f;
    gpu_tex_upload_array(GL_DEPTH_COMPONENT32F, 4, 4, 3, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    gpu_tex_param(2, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gpu_tex_param(2, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gpu_tex_param(2, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    EXPECT_EQ(tex_int(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE), (GLint)GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(row(id)[TEXS_KIND], 2);
    EXPECT_EQ(row(id)[TEXS_LAYERS], 3);
    // One shadow field covers both compare settings: with comparing turned on it holds the
    // function.
    EXPECT_EQ(row(id)[TEXS_COMPARE], (int)GL_LEQUAL);
    // The value -1 occurs nowhere in the input, so texels the read missed would show.
    std::vector<float> back(depth.size(), -1.0f);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(2, GL_DEPTH_COMPONENT, GL_FLOAT, back.data());
    EXPECT_EQ(back, depth);
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(TexGl, SkyTextureFromHdr) {
    tvtest::TmpDir dir("texhdr");
    // 4 x 2 flat pixels: mantissa 128 at exponent 129 is 1.0, at 130 is 2.0.
    std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 4\n";
    // The other mantissas follow the same scale: 64 and 32 give 0.5 and 0.25 in the first row, and
    // twice that in the second, whose exponent is one higher.
    for (int i = 0; i < 8; i++) file += std::string{(char)128, (char)64, (char)32, (char)(i < 4 ? 129 : 130)};
    spill(dir / "sky.hdr", file);
    // Captured to keep the test output quiet; the text is not compared.
    CaptureStdout();
    int id = tex_from_hdr((dir / "sky.hdr").c_str());
    GetCapturedStdout();
    ASSERT_GT(id, 0);
    // Shared-exponent texels: a quarter of the float image, half of a half-float one.
    constexpr GLint kRGB9E5 = 0x8C3D;
    EXPECT_EQ(tex_level_int(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), kRGB9E5);
    const int32_t* r = row(id);
    EXPECT_EQ(r[TEXS_IFMT], (int)kRGB9E5);
    EXPECT_EQ(r[TEXS_W], 4);
    EXPECT_EQ(r[TEXS_H], 2);
    // The picture repeats sideways, where the left and right edges of a sky meet, and is clamped
    // at the top and bottom.
    EXPECT_EQ(r[TEXS_WRAP_S], (int)GL_REPEAT);
    EXPECT_EQ(r[TEXS_WRAP_T], (int)GL_CLAMP_TO_EDGE);
    EXPECT_EQ(r[TEXS_MIN], (int)GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(r[TEXS_MIPS], 1);
    EXPECT_EQ(r[TEXS_ANISO], 0);
    std::vector<float> back(4 * 2 * 3);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, GL_RGB, GL_FLOAT, back.data());
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], 0.5f);
    EXPECT_EQ(back[2], 0.25f);
    // Four pixels of three floats make a row, so index 12 is the first value of the second one.
    EXPECT_EQ(back[12], 2.0f);  // the second row
    // The chain came with the image: 2 x 1 of the 2 x 2 averages (1.5, 0.75, 0.375), then 1 x 1.
    GLint w1 = 0, h1 = 0, w2 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_HEIGHT, &h1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &w2);
    EXPECT_EQ(w1, 2);
    EXPECT_EQ(h1, 1);
    EXPECT_EQ(w2, 1);
    float mip[3 * 2] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGB, GL_FLOAT, mip);
    EXPECT_EQ(mip[0], 1.5f);
    EXPECT_EQ(mip[1], 0.75f);
    EXPECT_EQ(mip[5], 0.375f);
    EXPECT_EQ(glGetError(), 0u);
    // A file that cannot be read gives 0, which is not a texture name.
    EXPECT_EQ(tex_from_hdr((dir / "missing.hdr").c_str()), 0);
}

TEST_F(TexGl, PpmDumpOfA3x2Texture) {
    tvtest::TmpDir dir("texppm");
    std::vector<uint8_t> px(3 * 2 * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(10 + i);
    img_w = 3;
    img_h = 2;
    img_channels = 4;
    img_bits = 8;
    int id = tex_from_pixels(px.data(), false, false);
    tex_write_ppm(id, 3, 2, (dir / "a.ppm").c_str());
    std::string out = slurp(dir / "a.ppm");
    // The header takes 3 + 4 + 4 = 11 bytes, and six pixels of three bytes take 18.
    ASSERT_EQ(out.size(), 11u + 18u);
    EXPECT_EQ(out.substr(0, 11), "P6\n3 2\n255\n");
    // Source pixels are four bytes wide and written ones three: alpha is dropped and the rows keep
    // their order.
    for (int p = 0; p < 6; p++)
        for (int c = 0; c < 3; c++) EXPECT_EQ((uint8_t)out[11 + p * 3 + c], px[(size_t)p * 4 + c]) << p;

    // A process-wide switch that writes alpha into all three channels. It is turned off right
    // after the call, or the later dumps would be grey too.
    ppm_alpha_as_grey = true;
    tex_write_ppm(id, 3, 2, (dir / "alpha.ppm").c_str());
    ppm_alpha_as_grey = false;
    out = slurp(dir / "alpha.ppm");
    ASSERT_EQ(out.size(), 29u);
    for (int p = 0; p < 6; p++)
        for (int c = 0; c < 3; c++) EXPECT_EQ((uint8_t)out[11 + p * 3 + c], px[(size_t)p * 4 + 3]) << p;
    // The dump leaves the texture bound as it was.
    EXPECT_EQ(gpu_tex_bound(1), id);

    // Asking for less than the texture holds writes the part asked for and stays inside the buffer.
    tex_write_ppm(id, 1, 1, (dir / "small.ppm").c_str());
    // A header of 11 bytes and one pixel of 3.
    EXPECT_EQ(slurp(dir / "small.ppm").size(), 14u);
    tex_write_ppm(id, 3, 2, (dir / "no/such/dir.ppm").c_str());  // silently nothing
}

TEST_F(TexGl, PpmFileToTexture) {
    tvtest::TmpDir dir("texppmr");
    std::string file = "P6\n100 61\n255\n";
    // The pattern repeats after 251 bytes while a row has 300, so rows differ from one another.
    for (int i = 0; i < 100 * 61 * 3; i++) file += (char)(i % 251);
    spill(dir / "photo.ppm", file);
    // Shrinks the picture by 6 and drops the remainder: 100 / 6 is 16 and 61 / 6 is 10. The img_
    // globals then hold the reduced size.
    int id = ppm_read((dir / "photo.ppm").c_str(), 6);
    ASSERT_GT(id, 0);
    EXPECT_EQ(img_w, 16);
    EXPECT_EQ(img_h, 10);
    EXPECT_EQ(row(id)[TEXS_W], 16);
    EXPECT_EQ(row(id)[TEXS_H], 10);
    EXPECT_EQ(row(id)[TEXS_IFMT], 0x8C41);  // sRGB, no mipmaps
    EXPECT_EQ(row(id)[TEXS_MIPS], 0);
    EXPECT_EQ(ppm_read((dir / "none.ppm").c_str(), 1), 0);
}

TEST_F(TexGl, DebugDumpNamesTheBrightestPixel) {
    int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    std::vector<float> px(4 * 2 * 4, 0.0f);
    // GL counts rows from the bottom and the dump from the top, so row 1 of 2 is printed as 2 - 1
    // - 1 = 0.
    float* p = &px[(1 * 4 + 2) * 4];  // row 1 (the top of the picture), column 2
    p[0] = 70000.0f;
    p[1] = 3.5f;
    p[2] = 1.0f;
    p[3] = 0.5f;
    gpu_tex_upload(GL_RGBA32F, 4, 2, GL_RGBA, GL_FLOAT, px.data());
    CaptureStdout();
    tex_debug_dump(id, 4, 2, "hdr");
    int32_t bits;
    float r = 70000.0f;
    memcpy(&bits, &r, 4);
    // Values are printed as 16.16 fixed point divided by 100: 70000 * 65536 / 100 is 45875200. The
    // second line clamps colours to 65000, hence 42598400; 3.5 gives 2293 and 1.0 gives 655, with
    // the fraction cut. Alpha is not divided, so 0.5 is 32768.
    EXPECT_EQ(GetCapturedStdout(), "hdr: max 45875200/100 at 2 0 (top-down)\n  rgba (clamped/100): 42598400 2293 655 "
                                   "32768  finite 0  bits " +
                                       std::to_string(bits) + "\n");
    int black = gpu_tex_new();
    gpu_bind_texture(1, black);
    std::vector<float> zero(3 * 3 * 4, 0.0f);
    gpu_tex_upload(GL_RGBA32F, 3, 3, GL_RGBA, GL_FLOAT, zero.data());
    CaptureStdout();
    tex_debug_dump(black, 3, 3, "z");
    // When no pixel is brighter than the rest the first one is named: row 0 from the bottom,
    // printed as 2 from the top.
    EXPECT_EQ(GetCapturedStdout(), "z: max 0/100 at 0 2 (top-down)\n  rgba (clamped/100): 0 0 0 0  finite 1  bits 0\n");
}

// The anisotropy setting reaches GL for mipmapped textures, in the levels the setting maps to; a
// software renderer filters them trilinearly (its anisotropic filter has no bound on its work).
TEST_F(TexGl, AnisotropyReachesGl) {
    std::vector<uint8_t> px(8 * 8 * 4, 50);
    img_w = img_h = 8;
    img_channels = 4;
    img_bits = 8;
    int mipped = tex_from_pixels(px.data(), true, true);
    int plain = tex_from_pixels(px.data(), true, false);
    // A shading map left out: anisotropy 1 now and after every setting.
    int exempt = tex_from_pixels(px.data(), false, true);
    tex_anisotropy_exempt(exempt);
    // Left bound on purpose, so the loop can check that changing the setting brings the binding
    // back.
    gpu_bind_texture(1, (uint32_t)plain);
    ASSERT_EQ(glGetError(), 0u) << "anisotropic filtering missing from the driver";
    // The setting is rounded down to a power of two and kept between 1 and 16: 3 becomes 2, 0
    // becomes 1 and 100 becomes 16.
    struct Case {
        int n;
        float level;
    } cases[] = {{3, 2.0f}, {0, 1.0f}, {100, 16.0f}};
    for (const Case& c : cases) {
        tex_anisotropy_set(c.n);
        EXPECT_EQ(gpu_tex_bound(1), plain);
        gpu_bind_texture(1, (uint32_t)mipped);
        GLfloat v = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &v);
        EXPECT_EQ(v, gpu_software_device() ? 1.0f : c.level) << c.n;
        gpu_bind_texture(1, (uint32_t)plain);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &v);
        EXPECT_EQ(v, 1.0f) << c.n;  // GL's default: never set
        gpu_bind_texture(1, (uint32_t)exempt);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &v);
        EXPECT_EQ(v, 1.0f) << c.n;
        // Restores the binding that the next round checks right after the setting changes.
        gpu_bind_texture(1, (uint32_t)plain);
    }
    EXPECT_EQ(glGetError(), 0u);
}

// PNG files become mipmapped textures; the masked form fills the dark background first.
TEST_F(TexGl, PngFilesToTextures) {
    tvtest::TmpDir dir("texpng");
    // Three pixels in a row, so the lit colour can spread in one direction and its reach can be
    // counted.
    const uint8_t rgb[3 * 3] = {200, 100, 50, 0, 0, 0, 0, 0, 0};  // one lit pixel, then two dark ones
    png_image im;
    // The PNG library wants the structure zeroed before the version and size are filled in.
    memset(&im, 0, sizeof im);
    im.version = PNG_IMAGE_VERSION;
    im.width = 3;
    im.height = 1;
    im.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows.
    ASSERT_TRUE(png_image_write_to_file(&im, (dir / "cut.png").c_str(), 0, rgb, 0, nullptr));

    // A pass carries the lit colour one pixel further: none leaves both dark pixels, one fills the
    // second, and 24 are more than enough for the third.
    struct Case {
        int passes;
        uint8_t second, third;
    } cases[] = {{0, 0, 0}, {1, 200, 0}, {24, 200, 200}};
    for (const Case& c : cases) {
        int id = tex_from_png_masked((dir / "cut.png").c_str(), false, c.passes);
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(id)[TEXS_IFMT], (int)GL_RGB8);
        EXPECT_EQ(row(id)[TEXS_MIPS], 1);
        uint8_t back[9] = {};
        gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
        gpu_tex_read(1, GL_RGB, GL_UNSIGNED_BYTE, back);
        EXPECT_EQ(back[0], 200) << c.passes;
        EXPECT_EQ(back[3], c.second) << c.passes;
        EXPECT_EQ(back[6], c.third) << c.passes;
    }
    int srgb = tex_from_png((dir / "cut.png").c_str(), true);
    EXPECT_EQ(row(srgb)[TEXS_IFMT], 0x8C41);
    CaptureStdout();
    // An unreadable file gives 0 and a message naming the path.
    EXPECT_EQ(tex_from_png((dir / "none.png").c_str(), true), 0);
    EXPECT_EQ(GetCapturedStdout(), "png: cannot read " + (dir / "none.png") + "\n");
    EXPECT_EQ(glGetError(), 0u);
}

// BC3 chains: the driver offers them on this renderer, reads every level's blocks as our decoder does
// (the colour in its four-colour form whatever the endpoints' order), and the shadow row names the
// format and the mips; with the switch off the backend reports no BC3.
TEST_F(TexGl, Bc3ChainsDecodeAsOurDecoderReadsThem) {
    ASSERT_TRUE(gpu_tex_bc3_ok());
    // The levels are 12 x 8, 6 x 4, 3 x 2 and 1 x 1, a full chain that includes sizes that are not
    // multiples of a block.
    const int w = 12, h = 8, levels = 4;
    std::vector<uint8_t> img((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &img[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(x * 21), p[1] = (uint8_t)(y * 30), p[2] = (uint8_t)((x ^ y) * 17);
            // Alpha is solid on the left half and varies by row on the right, so both flat and
            // changing alpha blocks are encoded.
            p[3] = (uint8_t)(x < 6 ? 255 : y * 36);
        }
    // A block covers 4 x 4 texels in 16 bytes, and partial blocks count as whole ones: 6 + 2 + 1 +
    // 1 blocks make 160 bytes.
    std::vector<uint8_t> chain(bc3_chain_size(w, h, levels));
    std::vector<std::vector<uint8_t>> pixels;
    size_t at = 0;
    for (int l = 0, lw = w, lh = h; l < levels; l++, lw = std::max(lw / 2, 1), lh = std::max(lh / 2, 1)) {
        // Each level is the top left corner of the image, not an average. The test compares
        // decoders, so the levels need known contents, not correct filtering.
        std::vector<uint8_t> lvl((size_t)lw * lh * 4);
        for (int y = 0; y < lh; y++)
            for (int x = 0; x < lw; x++) memcpy(&lvl[((size_t)y * lw + x) * 4], &img[((size_t)y * w + x) * 4], 4);
        bc3_encode(lvl.data(), lw, lh, nullptr, &chain[at], 1);
        at += bc3_size(lw, lh);
        pixels.push_back(lvl);
    }
    // The first block written with c0 < c1: a three-colour reading of it would differ from ours.
    chain[8] = 0x00, chain[9] = 0x10, chain[10] = 0x1f, chain[11] = 0xf8, chain[12] = 0xe4;
    const int id = gpu_tex_new();
    gpu_bind_texture(1, (uint32_t)id);
    gpu_tex_upload_bc3(w, h, levels, chain.data());
    EXPECT_EQ(glGetError(), 0u);
    // Hides the fixture's row helper and indexes the table directly: a texture's fields start at
    // its id times TEXS_FIELDS.
    const int32_t* row = &gpu_tex_shadow[(size_t)id * TEXS_FIELDS];
    EXPECT_EQ(row[TEXS_IFMT], (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    EXPECT_EQ(row[TEXS_MIPS], 1);
    EXPECT_EQ(row[TEXS_W], w);
    at = 0;
    for (int l = 0, lw = w, lh = h; l < levels; l++, lw = std::max(lw / 2, 1), lh = std::max(lh / 2, 1)) {
        std::vector<uint8_t> got((size_t)lw * lh * 4);
        glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        // Blocks per row, rounded up: a width of 6 needs 2, and widths of 3 and 1 need 1.
        const int bw = (lw + 3) / 4;
        for (int y = 0; y < lh; y++)
            for (int x = 0; x < lw; x++) {
                uint8_t dec[64];
                // Finds the block holding the texel, then its place inside. In the 6 x 4 level,
                // texel 5,3 is in block 1 at column 1 of row 3, so its bytes start at (3 * 4 + 1)
                // * 4 = 52.
                bc3_decode_block(&chain[at + ((size_t)(y / 4) * bw + (size_t)(x / 4)) * 16], dec);
                // A difference of 1 is accepted, since decoders may round the interpolated colours
                // differently.
                for (int k = 0; k < 4; k++)
                    ASSERT_NEAR(got[((size_t)y * lw + x) * 4 + k], dec[((y % 4) * 4 + x % 4) * 4 + k], 1)
                        << "level " << l << " texel " << x << "," << y << " channel " << k;
            }
        at += bc3_size(lw, lh);
    }
    gpu_tex_free(id);
    // The switch is process-wide, so it is set back once the check is done.
    gpu_tex_bc3_off = 1;
    EXPECT_FALSE(gpu_tex_bc3_ok());
    gpu_tex_bc3_off = 0;
}
