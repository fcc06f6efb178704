/*
 * Runs the texture layer against a fake GL that records the calls it receives, then checks both
 * those calls and the layer's own bookkeeping. That bookkeeping is global: gpu_tex_shadow holds a
 * row of integers per texture id, and gpu_tex_units holds what is bound where. A test binds a
 * texture, uploads or sets parameters through the bound target and reads the row back, so the bind
 * has to come first. Uploads made from decoded images take their size and format from the img_
 * globals. Each test opens a fakegl::Scope first, and several count on empty tables at that point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/vk/gvk.h"
#include "texture_fake_gl.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {
// gpu_tex_slot may grow the vector, so the pointer holds only until a higher id forces the next
// growth. Ids of 0 or less give slot -1 and must not be passed here.
const int32_t* row(int id) { return &gpu_tex_shadow[(size_t)gpu_tex_slot(id)]; }
int cap() { return (int)(gpu_tex_shadow.size() / TEXS_FIELDS); }
// The row stores the float's bit pattern in an integer field; memcpy reads it back without
// breaking the aliasing rules.
float aniso(int id) {
    float f;
    memcpy(&f, &row(id)[TEXS_ANISO], 4);
    return f;
}
int new_bound() {
    int id = gpu_tex_new();
    gpu_bind_texture(1, id);
    return id;
}
}  // namespace

TEST(TextureShadow, GrowsByDoublingFrom256) {
    fakegl::Scope gl;
    // Ids of 0 and below have no row, and asking for one must not allocate the table.
    EXPECT_EQ(gpu_tex_slot(0), -1);
    EXPECT_EQ(gpu_tex_slot(-4), -1);
    EXPECT_TRUE(gpu_tex_shadow.empty());
    EXPECT_EQ(gpu_tex_slot(1), 12);
    EXPECT_EQ(cap(), 256);
    // Id 255 is the last of 256 rows, so this call fits while id 256 below forces the first
    // doubling.
    EXPECT_EQ(gpu_tex_slot(255), 255 * 12);
    EXPECT_EQ(cap(), 256);
    // A marker in row 1, written before the table grows, to show later that growth copies the old
    // contents.
    gpu_tex_shadow[12 + TEXS_W] = 77;
    EXPECT_EQ(gpu_tex_slot(256), 256 * 12);
    EXPECT_EQ(cap(), 512);
    // One call may double several times: 512, 1024, 2048, 4096, 8192, the first size that holds
    // row 5000.
    EXPECT_EQ(gpu_tex_slot(5000), 5000 * 12);
    EXPECT_EQ(cap(), 8192);
    EXPECT_EQ(row(1)[TEXS_W], 77);  // old rows are kept
    // Rows added by growth start zeroed, including those nobody has asked for yet.
    EXPECT_EQ(row(4000)[TEXS_W], 0);
}

TEST(TextureShadow, UploadsWriteSizeAndFormatOnly) {
    fakegl::Scope gl;
    // No texture bound: GL still gets the upload, no row is written.
    gpu_tex_upload(GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(fakegl::count("glTexImage2D"), 1);
    EXPECT_TRUE(gpu_tex_shadow.empty());

    int id = new_bound();
    gpu_tex_upload(GL_RGBA8, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gpu_tex_param(1, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gpu_tex_param(1, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gpu_tex_param(1, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // gpu_tex_paramf takes 16.16 fixed point: 8 << 16 is 524288, and dividing by 65536 gives the
    // 8.0 read back below.
    gpu_tex_paramf(1, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8 << 16);
    gpu_tex_mipmaps(1);
    // A re-upload at a new size keeps filters, wraps, compare, anisotropy and the mipmaps flag.
    gpu_tex_upload(GL_RGBA16F, 128, 16, GL_RGBA, GL_HALF_FLOAT, nullptr);
    // Fetched after the second upload, so the row shows the new size next to the settings made
    // before it.
    const int32_t* r = row(id);
    EXPECT_EQ(r[TEXS_KIND], 1);
    EXPECT_EQ(r[TEXS_W], 128);
    EXPECT_EQ(r[TEXS_H], 16);
    EXPECT_EQ(r[TEXS_LAYERS], 1);
    EXPECT_EQ(r[TEXS_IFMT], (int)GL_RGBA16F);
    EXPECT_EQ(r[TEXS_MIN], (int)GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(r[TEXS_MAG], (int)GL_LINEAR);
    EXPECT_EQ(r[TEXS_WRAP_S], (int)GL_REPEAT);
    EXPECT_EQ(r[TEXS_WRAP_T], (int)GL_CLAMP_TO_EDGE);
    EXPECT_EQ(r[TEXS_COMPARE], (int)GL_LEQUAL);
    EXPECT_EQ(r[TEXS_MIPS], 1);
    EXPECT_EQ(aniso(id), 8.0f);

    // The array upload writes the array texture's row.
    int arr = gpu_tex_new();
    gpu_bind_texture(2, arr);
    gpu_tex_upload_array(GL_DEPTH_COMPONENT32F, 1024, 1024, 4, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Argument 5 of glTexImage3D is the depth, which for an array texture is the number of layers.
    EXPECT_EQ(fakegl::last("glTexImage3D")->args[5], 4);
    EXPECT_EQ(row(arr)[TEXS_KIND], 2);
    EXPECT_EQ(row(arr)[TEXS_LAYERS], 4);
    EXPECT_EQ(gpu_tex_units.bound_2d, id);  // array binds leave the 2D binding
}

// The compare field folds two GL parameters into one value: the function while comparing is on, 0
// once the mode is set to none.
TEST(TextureShadow, CompareIsTheFunctionAlone) {
    fakegl::Scope gl;
    int id = new_bound();
    struct Case {
        int pname, value, want;
    } cases[] = {
        {GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL, GL_LEQUAL},
        {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE, GL_LEQUAL},  // mode on keeps the function
        {GL_TEXTURE_COMPARE_MODE, GL_NONE, 0},
        {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE, 0},
        {GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL, GL_GEQUAL},
        {0x813C /* base level: not recorded */, 2, GL_GEQUAL},
    };
    // The cases share one texture and build on each other, so their order matters. After GL_NONE
    // has cleared the field, turning the mode on again does not bring GL_LEQUAL back; only a new
    // function fills it.
    for (const Case& c : cases) {
        gpu_tex_param(1, c.pname, c.value);
        EXPECT_EQ(row(id)[TEXS_COMPARE], c.want) << c.pname << " " << c.value;
    }
}

TEST(TextureShadow, ParamsWithoutABoundTexture) {
    fakegl::Scope gl(true);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    EXPECT_EQ(fakegl::count("glTexParameteri"), 1);
    EXPECT_EQ(fakegl::count("glGetError"), 0);  // no record, no check
    EXPECT_TRUE(gpu_tex_shadow.empty());
    gpu_tex_paramf(1, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4 << 16);
    EXPECT_EQ(fakegl::count("glGetError"), 1);  // paramf checks in every case
    EXPECT_TRUE(gpu_tex_shadow.empty());
}

TEST(TextureUnits, BindsFillTheUnitTable) {
    fakegl::Scope gl;
    EXPECT_TRUE(gpu_tex_units.unit.empty());
    // Array bindings are tracked apart from the per-unit table, which the first 2D bind creates.
    gpu_bind_texture(2, 9);  // array binds do not make the table
    EXPECT_TRUE(gpu_tex_units.unit.empty());
    EXPECT_EQ(gpu_tex_bound(2), 9);
    gpu_active_unit(3);
    EXPECT_EQ(fakegl::last("glActiveTexture")->args[0], (long long)GL_TEXTURE0 + 3);
    gpu_bind_texture(1, 5);
    // ASSERT rather than EXPECT, because the lines below index into the table.
    ASSERT_EQ(gpu_tex_units.unit.size(), 32u);
    EXPECT_EQ(gpu_tex_units.unit[3], 5);
    // -1 marks a unit that has never had a 2D texture bound, as distinct from 0.
    EXPECT_EQ(gpu_tex_units.unit[0], -1);
    // Kind 3 is a 2D bind.
    gpu_active_unit(4);
    gpu_bind_texture(3, 6);
    EXPECT_EQ(fakegl::last("glBindTexture")->args[0], (long long)GL_TEXTURE_2D);
    EXPECT_EQ(gpu_tex_units.unit[4], 6);
    EXPECT_EQ(gpu_tex_bound(1), 6);
    EXPECT_EQ(gpu_tex_target(3), (int)GL_TEXTURE_2D);
    EXPECT_EQ(gpu_tex_target(2), (int)GL_TEXTURE_2D_ARRAY);
    // Unit 32 reaches GL and is not recorded.
    gpu_active_unit(32);
    gpu_bind_texture(1, 7);
    EXPECT_EQ(fakegl::last("glBindTexture")->args[1], 7);
    EXPECT_EQ(gpu_tex_units.unit.size(), 32u);
    // The current 2D binding is still followed on unit 32, although the table ends at index 31.
    EXPECT_EQ(gpu_tex_bound(1), 7);
}

TEST(TextureUnits, FreeingClearsEveryUnitThatHeldIt) {
    fakegl::Scope gl(true);
    // The expected log names texture 1, so this must be the first id handed out in the test.
    int id = gpu_tex_new();
    gpu_active_unit(0);
    gpu_bind_texture(1, id);
    gpu_tex_upload(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_active_unit(3);
    gpu_bind_texture(1, id);
    gpu_active_unit(1);
    // Another texture passes through unit 1 first, so the table has to hold the latest bind and
    // not the first.
    gpu_bind_texture(1, 40);
    gpu_bind_texture(1, id);  // bound 2D again
    // Id 0 must not reach glDeleteTextures.
    gpu_tex_free(0);
    EXPECT_EQ(fakegl::count("glDeleteTextures"), 0);
    CaptureStdout();
    gpu_tex_free(id);
    std::string out = GetCapturedStdout();
    // The messages come in ascending unit order, 0, 1, 3, although the binds were made in the
    // order 0, 3, 1.
    EXPECT_EQ(out, "gpu: texture 1 freed while bound on unit 0\ngpu: texture 1 freed while bound on unit 1\n"
                   "gpu: texture 1 freed while bound on unit 3\n");
    // A freed texture leaves 0 in its units, while unit 2, never bound, keeps -1.
    EXPECT_EQ(gpu_tex_units.unit[0], 0);
    EXPECT_EQ(gpu_tex_units.unit[1], 0);
    EXPECT_EQ(gpu_tex_units.unit[3], 0);
    EXPECT_EQ(gpu_tex_units.unit[2], -1);
    EXPECT_EQ(gpu_tex_bound(1), 0);
    // The whole row is wiped, so a later texture with this id cannot inherit old settings.
    for (int f = 0; f < TEXS_FIELDS; f++) EXPECT_EQ(row(id)[f], 0);
    // -1 names no texture: the never-bound units stay -1.
    gpu_tex_free(-1);
    // Clearing every unit equal to the freed id would match the -1 marker here and turn it into 0.
    EXPECT_EQ(gpu_tex_units.unit[2], -1);
}

// sRGB changes the internal format for 8-bit images of 3 or 4 channels; with 1 channel both
// settings expect the same one.
TEST(TextureFromPixels, FormatTable) {
    fakegl::Scope gl;
    struct Case {
        int channels, bits;
        bool srgb;
        int ifmt, format, type;
    } cases[] = {
        {1, 8, false, 0x8229, 0x1903, 0x1401}, {1, 8, true, 0x8229, 0x1903, 0x1401},
        {1, 16, false, 0x822A, 0x1903, 0x1403}, {2, 8, true, 0x822B, 0x8227, 0x1401},
        {2, 16, false, 0x822C, 0x8227, 0x1403}, {3, 8, false, 0x8051, 0x1907, 0x1401},
        {3, 8, true, 0x8C41, 0x1907, 0x1401},   {3, 16, true, 0x8054, 0x1907, 0x1403},
        {4, 8, false, 0x8058, 0x1908, 0x1401},  {4, 8, true, 0x8C43, 0x1908, 0x1401},
        {4, 16, true, 0x805B, 0x1908, 0x1403},  {7, 32, false, 0x8229, 0x1903, 0x1401},  // odd counts: 1 channel, 8-bit
    };
    for (const Case& c : cases) {
        // Old calls are dropped so that the last upload and the swap list below belong to this
        // case alone.
        fakegl::calls.clear();
        // tex_from_pixels has no size or format parameters; it reads them from these globals, so
        // they must be set before the call.
        img_w = 5;
        img_h = 3;
        img_channels = c.channels;
        img_bits = c.bits;
        int id = tex_from_pixels(nullptr, c.srgb, false);
        const fakegl::Call* up = fakegl::last("glTexImage2D");
        // Stops the test here if no upload was made, since the pointer is read next.
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->args[2], c.ifmt) << c.channels << "/" << c.bits << "/" << c.srgb;
        EXPECT_EQ(up->args[5], c.format);
        EXPECT_EQ(up->args[6], c.type);
        EXPECT_EQ(row(id)[TEXS_IFMT], c.ifmt);
        // The byte swap is on for the upload of 16-bit samples only, and off afterwards.
        std::vector<long long> swaps;
        for (const fakegl::Call& k : fakegl::calls)
            if (k.name == "glPixelStorei" && k.args[0] == (long long)GL_UNPACK_SWAP_BYTES) swaps.push_back(k.args[1]);
        // A 16-bit case gives 1 then 0, an 8-bit case 0 then 0. Swapping left on would corrupt
        // later uploads of 16-bit samples.
        EXPECT_EQ(swaps, (std::vector<long long>{c.bits == 16 ? 1 : 0, 0}));
    }
}

TEST(TextureFromPixels, SamplingSetUp) {
    fakegl::Scope gl;
    int solid = tex_solid(10, 20, 30, 255);
    // tex_solid overwrites the image descriptor as a side effect, so code that still needs the
    // values of a loaded image must save them first.
    EXPECT_EQ(img_w, 2);
    EXPECT_EQ(img_channels, 4);
    EXPECT_EQ(img_bits, 8);
    const int32_t* r = row(solid);
    EXPECT_EQ(r[TEXS_IFMT], (int)GL_RGBA8);
    EXPECT_EQ(r[TEXS_WRAP_S], (int)GL_REPEAT);
    EXPECT_EQ(r[TEXS_WRAP_T], (int)GL_REPEAT);
    EXPECT_EQ(r[TEXS_MIN], (int)GL_LINEAR);
    EXPECT_EQ(r[TEXS_MAG], (int)GL_LINEAR);
    EXPECT_EQ(r[TEXS_MIPS], 0);
    EXPECT_EQ(r[TEXS_ANISO], 0);
    EXPECT_EQ(fakegl::count("glGenerateMipmap"), 0);

    // Width, height and bit depth are still those left by tex_solid; only the channel count
    // changes.
    img_channels = 3;
    int mip = tex_from_pixels(nullptr, true, true);
    EXPECT_EQ(row(mip)[TEXS_MIN], (int)GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(row(mip)[TEXS_MIPS], 1);
    // No level has been set in this test, so 16 is the one in force from the start.
    EXPECT_EQ(aniso(mip), 16.0f);
    EXPECT_EQ(gpu_tex_bound(1), mip);

    // Render targets clamp at the edge instead of repeating, and the one filter passed is used for
    // both minifying and magnifying.
    int rt = tex_render_new(8, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, GL_NEAREST);
    EXPECT_EQ(row(rt)[TEXS_WRAP_S], (int)GL_CLAMP_TO_EDGE);
    EXPECT_EQ(row(rt)[TEXS_MIN], (int)GL_NEAREST);
    EXPECT_EQ(row(rt)[TEXS_MAG], (int)GL_NEAREST);
}

TEST(TextureAnisotropy, LevelsAndReapplication) {
    fakegl::Scope gl;
    img_w = img_h = 4;
    img_channels = 4;
    img_bits = 8;
    int mipped = tex_from_pixels(nullptr, false, true);
    int plain = tex_from_pixels(nullptr, false, false);
    // Has mipmaps but was never given an anisotropy. Its field must stay 0 below, so having
    // mipmaps is not enough for a texture to be updated.
    int no_aniso = gpu_tex_new();
    gpu_bind_texture(1, no_aniso);
    gpu_tex_upload(GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_mipmaps(1);
    // Changing the level has to bind other textures; plain is bound now so that the restored
    // binding can be checked.
    gpu_bind_texture(1, plain);

    struct Case {
        int n, level;
    } cases[] = {{3, 2}, {0, 1}, {100, 16}, {4, 4}, {15, 8}, {16, 16}, {-5, 1}};
    // Requests are limited to 1 .. 16 and rounded down to a power of two: 15 gives 8, 100 gives
    // 16, -5 gives 1. Every accepted level must also reach the existing mipmapped texture.
    for (const Case& c : cases) {
        tex_anisotropy_set(c.n);
        EXPECT_EQ(tex_aniso_level, c.level << 16) << c.n;
        EXPECT_EQ(aniso(mipped), (float)c.level) << c.n;
    }
    EXPECT_EQ(row(plain)[TEXS_ANISO], 0);
    EXPECT_EQ(row(no_aniso)[TEXS_ANISO], 0);
    EXPECT_EQ(gpu_tex_bound(1), plain);  // the texture bound before is bound again

    // The same level again changes nothing.
    tex_anisotropy_set(2);
    // The last case left level 1, so the call above did change it to 2. A request for 3 rounds to
    // 2 as well and must make no GL call.
    fakegl::calls.clear();
    tex_anisotropy_set(3);
    EXPECT_TRUE(fakegl::calls.empty());
    // New mipmapped textures take the level directly.
    int later = tex_from_pixels(nullptr, false, true);
    EXPECT_EQ(aniso(later), 2.0f);
}

TEST(TextureVulkanSide, RecordsWithoutGL) {
    fakegl::Scope gl;
    // With this backend the layer still fills its tables but sends nothing to GL, as the empty
    // call list at the end confirms.
    gpu_backend = 2;
    gpu_pixel_store(GL_UNPACK_SWAP_BYTES, 1);
    EXPECT_EQ(gvk_swap_bytes, 1);
    gpu_pixel_store(GL_UNPACK_ALIGNMENT, 1);  // ignored
    EXPECT_EQ(gvk_swap_bytes, 1);
    // Only the value 1 switches swapping on; 2 turns it off.
    gpu_pixel_store(GL_UNPACK_SWAP_BYTES, 2);
    EXPECT_EQ(gvk_swap_bytes, 0);
    // Id 3 never came from gpu_tex_new; its row is made on demand.
    gpu_bind_texture(1, 3);
    gpu_tex_upload(GL_RGBA8, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_param(1, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    EXPECT_EQ(row(3)[TEXS_W], 16);
    EXPECT_EQ(row(3)[TEXS_MAG], (int)GL_NEAREST);
    EXPECT_FALSE(gpu_tex_valid(3));  // no Vulkan image slots in this build
    EXPECT_TRUE(fakegl::calls.empty());
}
