// The generated trees and rocks, baked the way their layers bake impostors: every level shows about the
// same silhouette, the foliage is cut out by its mask and the colours are those of bark, needles,
// leaves and stone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "support/game_shot.h"
#include "support/gl_window.h"

namespace {

const std::string kKit = std::string(TV_RUN_DIR) + "/assets/kit";

class VegAssetsGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("veg", 320, 240));
        testing::internal::CaptureStdout();
        foliage_programs_init();
        testing::internal::GetCapturedStdout();
    }
};

// Coverage and mean covered colour of a baked atlas, read back through a PPM dump.
struct Bake {
    double cover = 0;
    double rgb[3] = {0, 0, 0};
};

// The pixels of a w x h dump; empty when the file is not one.
std::vector<uint8_t> read_dump(const std::string& path, int w, int h) {
    tvtest::Shot s = tvtest::read_ppm(path);
    return s.w == w && s.h == h ? s.rgb : std::vector<uint8_t>{};
}

Bake bake(Model* m, int views, int tw, int th, const std::string& save) {
    Impostor* imp = impostor_bake(m, views, tw, th);
    const int w = views * tw;
    const std::string a = std::string(TV_BINARY_DIR) + "/veg_alpha.ppm", c = std::string(TV_BINARY_DIR) + "/" + save;
    ppm_alpha_as_grey = true;
    tex_write_ppm(imp->albedo, w, th, a.c_str());
    ppm_alpha_as_grey = false;
    tex_write_ppm(imp->albedo, w, th, c.c_str());
    std::vector<uint8_t> alpha = read_dump(a, w, th), col = read_dump(c, w, th);
    Bake b;
    if (alpha.empty() || col.empty()) return b;
    long n = 0;
    for (size_t i = 0; i < (size_t)w * th; ++i)
        if (alpha[3 * i] > 127) {
            ++n;
            for (int k = 0; k < 3; ++k) b.rgb[k] += col[3 * i + k];
        }
    b.cover = (double)n / ((double)w * th);
    for (double& v : b.rgb) v = n ? v / n : 0;
    return b;
}

}  // namespace

TEST_F(VegAssetsGl, LevelsKeepTheSilhouetteAndTheColours) {
    struct Kind {
        const char* folder;
        const char* file;
        const char* prefix;
        std::vector<const char*> variants;
        int tw, th;
        double min_cover;
        int dominant;  // channel that must lead in the mean colour, -1 for grey stone
    } kinds[] = {
        {"conifer", "conifer.gltf", "conifer_", {"a", "b", "c", "d", "g", "l"}, 48, 96, 0.12, 1},
        {"aspen", "aspen.gltf", "aspen_", {"a", "b", "c", "d"}, 64, 64, 0.10, 1},
        {"rock", "rock.gltf", "rock_", {"a", "b", "c", "e", "k", "f", "g", "h", "d", "j"}, 48, 48, 0.30, -1},
    };
    for (const Kind& k : kinds)
        for (const char* v : k.variants) {
            Bake lods[4];
            std::vector<int> diff;
            for (int l = 0; l < 4; ++l) {
                const std::string node = std::string(k.prefix) + v + "_LOD" + std::to_string(l);
                Model* m = gltf_load(kKit + "/" + k.folder, k.file, node);
                ASSERT_NE(m, nullptr) << node;
                // Each primitive keeps one texture over all levels, its own and not the default.
                for (size_t j = 0; j < m->prims.size(); ++j) {
                    if (l == 0) diff.push_back(m->prims[j]->diff);
                    ASSERT_LT(j, diff.size()) << node;
                    EXPECT_EQ(m->prims[j]->diff, diff[j]) << node << " prim " << j;
                    EXPECT_NE(m->prims[j]->diff, 0) << node;
                    EXPECT_NE(m->prims[j]->diff, gltf_tex_grey) << node << " prim " << j << " has no texture";
                }
                lods[l] = bake(m, 4, k.tw, k.th, "veg_" + node + ".ppm");
            }
            const std::string name = std::string(k.prefix) + v;
            EXPECT_GT(lods[0].cover, k.min_cover) << name;
            for (int l = 1; l < 4; ++l) {
                EXPECT_GT(lods[l].cover, lods[0].cover * 0.6) << name << " LOD" << l;
                EXPECT_LT(lods[l].cover, lods[0].cover * 1.5) << name << " LOD" << l;
            }
            const double* c = lods[0].rgb;
            if (k.dominant >= 0) {
                EXPECT_GT(c[1], c[0]) << name << " is not green";
                EXPECT_GT(c[1], c[2]) << name << " is not green";
            } else {
                EXPECT_LT(std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}), 40) << name << " is not stone";
                EXPECT_GT(c[0], 40) << name << " is black";
            }
        }
}
