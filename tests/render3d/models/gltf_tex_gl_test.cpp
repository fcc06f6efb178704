/*
 * Writes small PNGs and one-box glTF models into a temporary directory, loads them through the
 * real loader and compares the texture ids on the first primitive. Equal ids show that two models
 * share a texture; where ids are not enough, the pixels are read back from GL. The PNGs must exist
 * before the load that names them, and a GL context must be open before any load.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "model_fixture_io.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/gltf.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"

namespace {

// An 8-bit RGBA PNG of w x 1 pixels.
void write_png(const std::string& path, const std::vector<uint8_t>& rgba) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(w);
    png_init_io(w, f);
    // Four bytes a pixel: the 16 bytes of kLitLeft give a width of 4.
    int width = (int)rgba.size() / 4;
    png_set_IHDR(w, info, width, 1, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w, info);
    png_write_row(w, rgba.data());
    png_write_end(w, nullptr);
    png_destroy_write_struct(&w, &info);
    // Closing flushes the buffered bytes, so a load that follows finds the whole file.
    fclose(f);
}

// Level 0 of a 2D texture as RGBA bytes.
std::vector<uint8_t> read_tex(int id, int w) {
    gpu_active_unit(0);
    gpu_bind_texture(1, id);
    // Room for one row only, so the texture must be one texel high and no wider than w.
    std::vector<uint8_t> px((size_t)w * 4);
    gpu_tex_read(1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

class GltfTex : public ::testing::Test {
protected:
    tvtest::TmpDir dir{"gltftex"};
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("tex", 320, 200));
    }
    // A one-box model whose material has the given textures (file names beside the model).
    Model* load(const std::string& name, const std::string& material, const std::string& base, const std::string& normal,
                const std::string& mr, bool alpha, std::string* log = nullptr) {
        GltfDoc d;
        GwPrim p = fixture::box(material, 0, 0, 0, 1, 1, 1);
        p.base_tex = base;
        p.normal_tex = normal;
        p.mr_tex = mr;
        p.alpha = alpha;
        d.meshes.push_back({p});
        gltf_node_add(&d, "thing", -1, 0, 0, 0);
        d.nodes[0].mesh = 0;
        // A fatal ASSERT cannot be used in a function that returns a value; callers check the
        // returned model for null instead.
        EXPECT_TRUE(gltf_write(d, dir.path, name));
        Model* m = nullptr;
        std::string out = fixture::load(dir.path, name + ".gltf", "thing", &m);
        // Replaces the earlier text, so a caller reusing one string sees the messages of the last
        // load alone.
        if (log) *log = out;
        return m;
    }
};

// Four opaque pixels, the first coloured and the rest black. Alpha is 255 throughout, so only the
// colours show whether dilation ran.
const std::vector<uint8_t> kLitLeft = {200, 100, 50, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

}  // namespace

TEST_F(GltfTex, JpegNamesReadPngAndTexturesAreShared) {
    write_png(dir / "bark.png", kLitLeft);
    Model* a = load("a", "bark", "bark.jpg", "", "", false);
    ASSERT_NE(a, nullptr);
    int id = a->prims[0]->diff;
    EXPECT_GT(id, 0);
    EXPECT_NE(id, gltf_tex_grey);
    EXPECT_EQ(a->prims[0]->nrm, gltf_tex_flat);
    EXPECT_EQ(a->prims[0]->arm, gltf_tex_grey);
    file_delete(dir / "bark.png");  // the second model must not read it again
    // Another material name, so the shared id must come from the image and not from a material of
    // the same name.
    Model* b = load("b", "bark2", "bark.jpg", "", "", false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->prims[0]->diff, id);
}

TEST_F(GltfTex, AlphaMaterialsDilateTheirTextures) {
    write_png(dir / "leaf.png", kLitLeft);
    write_png(dir / "plain.png", kLitLeft);
    Model* a = load("a", "leaf", "", "leaf.png", "", true);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> px = read_tex(a->prims[0]->nrm, 4);
    // Index 4 * i is the red of texel i: the 200 of the first has spread over the three black
    // ones.
    for (int i = 0; i < 4; i++) EXPECT_EQ(px[4 * i], 200) << i;

    // First loaded without an alpha mode: stays undilated for a later alpha material too.
    Model* b = load("b", "plain", "", "plain.png", "", false);
    Model* c = load("c", "plain2", "", "plain.png", "", true);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->prims[0]->nrm, b->prims[0]->nrm);
    px = read_tex(c->prims[0]->nrm, 4);
    // Red of the second texel, which would be 200 had the later alpha material dilated the shared
    // texture.
    EXPECT_EQ(px[4], 0);
}

TEST_F(GltfTex, MaterialNamesLendTheirTextures) {
    write_png(dir / "c.png", kLitLeft);
    write_png(dir / "n.png", kLitLeft);
    write_png(dir / "m.png", kLitLeft);
    write_png(dir / "own.png", kLitLeft);
    Model* first = load("first", "bark", "c.png", "n.png", "m.png", false);
    ASSERT_NE(first, nullptr);
    std::string log;
    Model* bare = load("bare", "bark", "", "", "", false, &log);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->prims[0]->diff, first->prims[0]->diff);
    EXPECT_EQ(bare->prims[0]->nrm, first->prims[0]->nrm);
    EXPECT_EQ(bare->prims[0]->arm, first->prims[0]->arm);
    EXPECT_EQ(log.find("has no textures"), std::string::npos);
    Model* own = load("own", "bark", "own.png", "", "", false);
    ASSERT_NE(own, nullptr);
    // Both files hold the same pixels, so textures are told apart by file, not by content.
    EXPECT_NE(own->prims[0]->diff, first->prims[0]->diff);
    // A later material of the same name with its own image leaves the first one's entry in place.
    EXPECT_EQ(gltf_mat_cache[gltf_material_find("bark")].diff, first->prims[0]->diff);

    // An unreadable image gives id 0 and is not tried again.
    Model* broken = load("broken", "rock", "missing.png", "", "", false, &log);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->prims[0]->diff, 0);
    EXPECT_NE(log.find("png: "), std::string::npos);
    load("broken2", "rock2", "missing.png", "", "", false, &log);
    // The log now holds the second load only; no png message means the failure was remembered.
    EXPECT_EQ(log.find("png: "), std::string::npos);
}
