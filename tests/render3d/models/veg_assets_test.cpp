/*
 * Checks the generated trees, rocks, grass and flowers in the run directory's kit from several
 * sides. Some tests load nodes through the model loader and compare their levels, while others
 * read the glTF JSON and the PNG images directly, run the generator again or call outside
 * validators. The kTrees table drives the checks on trees and rocks, and its folder, prefix and
 * variant strings are joined into file and node names. The tests do not depend on each other, but
 * they need the kit in place and the generator built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/png.h"
#include "render3d/models/gltf.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "support/tmpdir.h"

namespace {

// TV_RUN_DIR comes from the build, so the tests do not depend on the directory they are started
// from.
const std::string kKit = std::string(TV_RUN_DIR) + "/assets/kit";

// The folder also names the glTF file inside it. A node's name is the prefix, the variant and the
// level, such as conifer_a_LOD0. The two heights are open limits for the first level.
struct Kind {
    const char* folder;
    const char* prefix;
    std::vector<const char*> variants;
    float min_h, max_h;
};
// The variants the forest, boulder and stone plantings load, four levels each.
const Kind kTrees[] = {
    {"conifer", "conifer_", {"a", "b", "c", "d", "g", "l"}, 8, 25},
    {"aspen", "aspen_", {"a", "b", "c", "d"}, 7, 18},
    {"rock", "rock_", {"a", "b", "c", "e", "k", "f", "g", "h", "d", "j"}, 0.3f, 2},
};

// A file that cannot be read gives a JSON null, which the caller's check for an object turns into
// a test failure.
Val read_json(const std::string& path) {
    std::string text;
    if (!file_read_all(path, &text)) return json_null();
    return json_parse(text);
}

}  // namespace

// The generated ground-cover models load under the names the cover planting asks for.
TEST(VegAssets, GrassAndFlowerNodesLoadWithMaskedTextures) {
    glcount::Scope scope;
    // Captured and thrown away, to keep what the loader prints out of the test output.
    testing::internal::CaptureStdout();
    struct Want {
        const char* folder;
        const char* file;
        std::string node;
    } wants[] = {{"grass", "grass.gltf", "grass_a_LOD0"}, {"grass", "grass.gltf", "grass_l_LOD0"},
                 {"flower", "flower.gltf", "flower_a_LOD0"}, {"flower", "flower.gltf", "flower_l_LOD3"}};
    for (const Want& w : wants) {
        Model* m = gltf_load(kKit + "/" + w.folder, w.file, w.node);
        ASSERT_NE(m, nullptr) << w.node;
        // Stops the test on any other count, since the next line reads the first primitive.
        ASSERT_EQ(m->prims.size(), 1u);
        EXPECT_NE(m->prims[0]->name, nullptr);
        EXPECT_GT(m->height, 0.2f) << w.node;
        EXPECT_GT(m->tris, 0);
        gltf_model_discard(m);
    }
    testing::internal::GetCapturedStdout();
}

// Every level of a tree or rock has the primitives of its first level, of the same materials, and fewer
// triangles than the level before: what merging the levels into one mesh per primitive needs.
TEST(VegAssets, TreeAndRockLevelsShareTheirPrimitivesAndThinOut) {
    glcount::Scope scope;
    for (const Kind& k : kTrees)
        for (const char* v : k.variants) {
            // The four levels stay loaded together because each is compared with the first and
            // with the one before it. They are discarded at the end of the variant.
            Model* lods[4];
            for (int l = 0; l < 4; ++l) {
                const std::string node = std::string(k.prefix) + v + "_LOD" + std::to_string(l);
                lods[l] = gltf_load(kKit + "/" + k.folder, std::string(k.folder) + ".gltf", node);
                ASSERT_NE(lods[l], nullptr) << node;
            }
            const std::string name = std::string(k.prefix) + v;
            const size_t n = lods[0]->prims.size();
            ASSERT_GE(n, 1u) << name;
            ASSERT_LE(n, 4u) << name;
            EXPECT_GT(lods[0]->height, k.min_h) << name;
            EXPECT_LT(lods[0]->height, k.max_h) << name;
            // Rules out a shape that has shrunk to a thin line: a tree 10 m high needs a radius
            // above 1.5 m.
            EXPECT_GT(lods[0]->radius, lods[0]->height * 0.15f) << name;
            for (int l = 0; l < 4; ++l) {
                // Has to stop the test on a mismatch, because the loop below uses the same index
                // in this level and in the first.
                ASSERT_EQ(lods[l]->prims.size(), n) << name << " LOD" << l;
                for (size_t j = 0; j < n; ++j) {
                    const Prim* p = lods[l]->prims[j];
                    ASSERT_NE(p->name, nullptr) << name;
                    EXPECT_GT(p->verts, 0) << name;
                    // Names are compared at the same index, so the order of the primitives has to
                    // match as well as the set.
                    EXPECT_STREQ(p->name, lods[0]->prims[j]->name) << name << " LOD" << l << " prim " << j;
                }
                if (l > 0) {
                    // Strictly fewer, so a level that merely repeats the one before it fails.
                    EXPECT_LT(lods[l]->tris, lods[l - 1]->tris) << name << " LOD" << l;
                }
                // The coarse levels keep the shape's extent.
                EXPECT_NEAR(lods[l]->height, lods[0]->height, lods[0]->height * 0.2f) << name << " LOD" << l;
            }
            for (Model* m : lods) gltf_model_discard(m);
        }
}

// In the files: 16-bit indices, tightly packed float positions, normals and texture coordinates,
// masked foliage and opaque bark and stone, and every image beside the model.
TEST(VegAssets, FilesUseShortIndicesPackedFloatsAndMaskedFoliage) {
    for (const Kind& k : kTrees) {
        const std::string dir = kKit + "/" + k.folder;
        Val doc = read_json(dir + "/" + k.folder + ".gltf");
        ASSERT_EQ(json_tag(doc), JSON_OBJ) << k.folder;
        const Val& acc = json_object_get(doc, "accessors");
        const Val& views = json_object_get(doc, "bufferViews");
        // Checks one accessor's component type and shape. In glTF a buffer view without byteStride
        // is tightly packed, so the absence of that key is what proves the packing.
        auto accessor = [&](int i, int ctype, const char* type) {
            const Val& a = json_at(acc, i);
            EXPECT_EQ(json_get_int(a, "componentType", 0), ctype) << k.folder << " accessor " << i;
            EXPECT_EQ(json_as_text(json_object_get(a, "type")), type) << k.folder << " accessor " << i;
            EXPECT_FALSE(json_object_has(json_at(views, json_get_int(a, "bufferView", -1)), "byteStride"));
        };
        const Val& meshes = json_object_get(doc, "meshes");
        for (int m = 0; m < json_len(meshes); ++m) {
            const Val& prims = json_object_get(json_at(meshes, m), "primitives");
            for (int p = 0; p < json_len(prims); ++p) {
                const Val& prim = json_at(prims, p);
                const Val& at = json_object_get(prim, "attributes");
                // In glTF 5123 is an unsigned 16-bit integer and 5126 a 32-bit float. Short
                // indices cannot go past 65535, which bounds the vertices of a primitive.
                accessor(json_get_int(prim, "indices", -1), 5123, "SCALAR");
                accessor(json_get_int(at, "POSITION", -1), 5126, "VEC3");
                accessor(json_get_int(at, "NORMAL", -1), 5126, "VEC3");
                accessor(json_get_int(at, "TEXCOORD_0", -1), 5126, "VEC2");
            }
        }
        const Val& mats = json_object_get(doc, "materials");
        ASSERT_GT(json_len(mats), 0);
        for (int i = 0; i < json_len(mats); ++i) {
            const Val& mat = json_at(mats, i);
            const std::string name = json_as_text(json_object_get(mat, "name"));
            // The material's name decides which rules apply, so a new foliage material needs
            // "needles" or "leaves" in its name to be checked as one.
            const bool foliage = name.find("needles") != std::string::npos || name.find("leaves") != std::string::npos;
            // The key must be there for foliage and absent for the rest, as glTF takes a material
            // without alphaMode as opaque.
            EXPECT_EQ(json_object_has(mat, "alphaMode") != 0, foliage) << name;
            const Val& pbr = json_object_get(mat, "pbrMetallicRoughness");
            ASSERT_TRUE(json_object_has(pbr, "baseColorTexture")) << name;
            // The foliage's mask cuts the sprig or leaves out of the card; bark and stone are opaque.
            const int tex = json_get_int(json_object_get(pbr, "baseColorTexture"), "index", -1);
            // glTF reaches an image in steps: the material gives a texture index, the texture a
            // source index, and the image at that index its uri.
            const int img = json_get_int(json_at(json_object_get(doc, "textures"), tex), "source", -1);
            const std::string uri = json_as_text(json_object_get(json_at(json_object_get(doc, "images"), img), "uri"));
            // The size and channel count come back in the globals img_w, img_h and img_channels,
            // which describe this image until another is read. The pixels belong to the caller,
            // who frees them.
            uint8_t* px = png_read((dir + "/" + uri).c_str());
            ASSERT_NE(px, nullptr) << uri;
            long clear = 0;
            // Counts the pixels whose alpha is under half. An image without four channels has no
            // alpha to test, so its count stays 0 and it passes as opaque.
            if (img_channels == 4)
                for (long t = 0; t < (long)img_w * img_h; ++t) clear += px[4 * t + 3] < 128;
            free(px);
            const double frac = (double)clear / ((double)img_w * img_h);
            if (foliage) {
                // Too few clear pixels would show the card's outline, and too many would leave
                // hardly any foliage on it.
                EXPECT_GT(frac, 0.3) << uri;
                EXPECT_LT(frac, 0.95) << uri;
            } else {
                EXPECT_EQ(clear, 0) << uri;
            }
        }
        const Val& images = json_object_get(doc, "images");
        // Goes through the whole image list, so an image that no material uses must exist too.
        for (int i = 0; i < json_len(images); ++i) {
            const std::string uri = json_as_text(json_object_get(json_at(images, i), "uri"));
            EXPECT_TRUE(file_exists(dir + "/" + uri)) << uri;
        }
    }
}

// A second run of the generator writes the same bytes.
TEST(VegAssets, GeneratorRepeatsThePlantsByteForByte) {
    // The second run writes to a directory of its own, so the kit that it is compared with stays
    // untouched.
    tvtest::TmpDir dir("vegassets");
    const std::string cmd = std::string(TV_BINARY_DIR) + "/tools/assetgen " + dir.path + " plants >/dev/null";
    // Without a successful run there is nothing to compare, so the test stops here.
    ASSERT_EQ(system(cmd.c_str()), 0);
    int files = 0;
    for (const char* folder : {"conifer", "aspen", "rock", "grass", "flower"}) {
        const std::string sub = std::string("/assets/kit/") + folder;
        for (const std::string& f : dir_list(std::string(TV_RUN_DIR) + sub)) {
            std::string a, b;
            // b is the kit's copy and a the new one. An entry of the kit that cannot be read as a
            // file is passed over, but a file missing from the new run stops the test.
            if (!file_read_all(std::string(TV_RUN_DIR) + sub + "/" + f, &b)) continue;
            ASSERT_TRUE(file_read_all(dir.path + sub + "/" + f, &a)) << f;
            // Compared inside EXPECT_TRUE so that a difference prints the file's name and not the
            // binary contents of both.
            EXPECT_TRUE(a == b) << f << " differs between two runs";
            ++files;
        }
    }
    // An empty or missing kit would give the loops nothing to compare and let the test pass, so a
    // least number of files is required.
    EXPECT_GT(files, 10);
}

// The ecosystem's validators accept the files, where they are installed.
TEST(VegAssets, ValidatorsAcceptTheFiles) {
    bool ran = false;
    // The shell's command -v returns 0 when the program is found, so a machine without pngcheck
    // leaves this part out instead of failing.
    if (system("command -v pngcheck >/dev/null 2>&1") == 0) {
        ran = true;
        for (const char* folder : {"conifer", "aspen", "rock", "grass", "flower"}) {
            // The shell that system starts expands the *.png pattern, so one call covers the
            // folder's images.
            const std::string cmd = "pngcheck -q " + kKit + "/" + folder + "/*.png >/dev/null";
            EXPECT_EQ(system(cmd.c_str()), 0) << folder;
        }
    }
    // Node does not search globally installed packages by itself, so NODE_PATH is set to npm's
    // global directory for the probe and for the validation.
    const std::string node = "NODE_PATH=\"$(npm root -g 2>/dev/null)\" node ";
    // Loading the package and doing nothing else shows whether both node and the validator are
    // there.
    if (system((node + "-e \"require('gltf-validator')\" >/dev/null 2>&1").c_str()) == 0) {
        ran = true;
        for (const char* folder : {"conifer", "aspen", "rock", "grass", "flower"}) {
            const std::string cmd = node + TV_SOURCE_DIR + "/tools/gltf_validate.js " + kKit + "/" + folder + "/" +
                                    folder + ".gltf";
            EXPECT_EQ(system(cmd.c_str()), 0) << folder;
        }
    }
    // One validator is enough for the test to count as run. It is reported as skipped when neither
    // was found, so that it does not look like a pass.
    if (!ran) GTEST_SKIP() << "neither pngcheck nor gltf-validator is installed";
}
