/*
 * Exercises scattered layers from creation to culling: records are added to a fixed capacity,
 * sorted into a grid, and picked by cell for the current view. A global view generation tells
 * layers when their lists are out of date, and it rises when the camera moves or turns far enough
 * or the layers are reset. The last test checks that creating a layer also adjusts its textures to
 * the device. The layer list, camera and generation are globals shared by all tests, so the
 * fixture resets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "../gpu/texture_fake_gl.h"

namespace {

Model* dummy_model(float height) {
    Model* m = new Model();
    m->height = height;
    m->radius = 1;
    return m;
}

struct Scatter : ::testing::Test {
    glcount::Scope scope;
    void SetUp() override {
        scatter_reset();
        camera_state.position = {0, 0, 0};
        camera_state.forward = {0, 0, -1};
        camera_matrices.planes = nullptr;
    }
    void TearDown() override { scatter_reset(); }
};

void set_cam(float x, float y, float z, float yaw) {
    camera_state.position = {x, y, z};
    // A yaw of 0 looks along -z, and a quarter turn looks along -x.
    camera_state.forward = {-sinf(yaw), 0, -cosf(yaw)};
}

}  // namespace

TEST_F(Scatter, NewLayerDefaultsAndAdd) {
    Layer* l = layer_new(dummy_model(1), 2, true, 0.5f, 10, 20);
    ASSERT_EQ(layer_list.size(), 1u);
    EXPECT_EQ(layer_list[0], l);
    EXPECT_EQ(l->view_gen, -1);
    EXPECT_EQ(l->tint[1], 1.0f);
    EXPECT_EQ(l->rough, 1.0f);
    EXPECT_EQ(l->last_cam[0], 100000.0f);
    EXPECT_NE(l->buf, 0u);
    layer_add(l, 1, 2, 3, 4, (float)M_PI / 2, 0.25f, 1);
    layer_add(l, 5, 0, 0, 1, 0, 0, 0);
    layer_add(l, 9, 9, 9, 9, 0, 0, 0);  // full: ignored
    EXPECT_EQ(l->count, 2);
    // The yaw is stored as its sine and cosine. The cosine is computed here too, since that of a
    // float quarter turn is not exactly 0.
    EXPECT_EQ(std::vector<float>(l->inst.begin(), l->inst.begin() + 8),
              (std::vector<float>{1, 2, 3, 4, 1, cosf((float)M_PI / 2), 0.25f, 1}));
    // The refused third instance adds nothing: 2 records of 8 floats.
    EXPECT_EQ(l->inst.size(), 16u);
}

TEST_F(Scatter, ViewGenerationBumps) {
    struct Step {
        float x, yaw_deg;
        bool bump;
    } steps[] = {
        {0, 0, true},       // the first call: the stored view starts 100 km away
        {0, 0, false},      // still
        {1.5f, 0, false},   // exactly 1.5 m is not a move
        {1.6f, 0, true},    // 1.6 m from the origin
        {1.6f, 2.5f, false},
        {1.6f, 5.2f, true},  // over about 2.57 degrees from the last bump
    };
    // Dropping the stored view makes the first step start stale, whatever earlier tests left
    // behind.
    delete scatter_last_view;
    scatter_last_view = nullptr;
    for (const Step& s : steps) {
        set_cam(s.x, 0, 0, s.yaw_deg * (float)M_PI / 180);
        const int before = scatter_view_gen;
        scatter_view_update();
        // Moves are measured from the last bump and not from the last call. The turn to 2.5
        // degrees is not stored, so 5.2 counts in full and slow drift still adds up.
        EXPECT_EQ(scatter_view_gen - before, s.bump ? 1 : 0) << s.x << " " << s.yaw_deg;
    }
}

TEST_F(Scatter, GridCellsHeightsAndOrder) {
    Layer* l = layer_new(dummy_model(2), 8, false, 0, 0, 0);
    layer_add(l, 0, 1, 0, 1, 0, 0, 0);
    layer_add(l, 100, 5, 0, 1, 0, 0, 0);
    layer_add(l, 10, 3, 0, 1, 0, 0, 0);
    layer_add(l, 0, 0, 200, 1, 0, 0, 0);
    // The cells cover 100 m by 200 m in 96 m steps, so 2 columns and 3 rows.
    layer_grid_build(l, 96);
    EXPECT_EQ(l->gnx, 2);
    EXPECT_EQ(l->gnz, 3);
    // Running totals over the cells, row by row, with one closing entry. Cell i holds the records
    // from start i up to start i + 1: two in cell 0, one in cell 1, one in cell 4, the others
    // empty.
    EXPECT_EQ(l->gstart, (std::vector<int>{0, 2, 3, 3, 3, 4, 4}));
    EXPECT_EQ(l->gymin[0], 1.0f);
    // The range covers the instances' own y values; the model's height of 2 is not added.
    EXPECT_EQ(l->gymax[0], 3.0f);
    // Stable within a cell: x 0 before x 10.
    EXPECT_EQ(l->gsorted[0], 0.0f);
    EXPECT_EQ(l->gsorted[8], 10.0f);
    EXPECT_EQ(l->n_sh, 4);
    EXPECT_EQ(layer_grid_visible(l), 4);  // cull 0: every cell
    l->cull = 100;
    set_cam(0, 0, 0, 0);
    // The last row starts 192 m away, past the cull of 100, while the cell with x = 100 starts at
    // 96 and stays.
    EXPECT_EQ(layer_grid_visible(l), 3);  // the far row is out of reach
    EXPECT_EQ(l->vis[16], 100.0f);
}

TEST_F(Scatter, GridEdgeCases) {
    Layer* empty = layer_new(dummy_model(1), 4, false, 0, 0, 0);
    layer_grid_build(empty, 96);
    // With no instances there are no bounds to divide, so the cell size stays 0, which means no
    // grid.
    EXPECT_EQ(empty->gcell, 0.0f);
    Layer* line = layer_new(dummy_model(1), 4, false, 0, 0, 0);
    layer_add(line, 3, 0, 0, 1, 0, 0, 0);
    layer_add(line, 3, 0, 500, 1, 0, 0, 0);
    layer_grid_build(line, 96);
    // A line with no width still needs one column, and 500 / 96 = 5.2 takes 6 rows.
    EXPECT_EQ(line->gnx, 1);
    EXPECT_EQ(line->gnz, 6);
}

TEST_F(Scatter, ResetEmptiesListAndRestalesLayers) {
    layer_new(dummy_model(1), 4, false, 0, 0, 0);
    const int gen = scatter_view_gen;
    scatter_reset();
    EXPECT_TRUE(layer_list.empty());
    // The generation moves on and is not set back, so a layer partitioned earlier cannot match it
    // by chance.
    EXPECT_EQ(scatter_view_gen, gen + 1);
}

// On a software device foliage reads its textures without the anisotropic filter (a needle card
// edge-on near the eye stalls a software filter for seconds); other layers, and every layer on a
// hardware device, keep the level the settings chose.
TEST_F(Scatter, FoliageTexturesSkipTheAnisotropicFilterOnASoftwareDevice) {
    fakegl::Scope gl;
    auto textured = [](int* tex) {
        Model* m = dummy_model(1);
        Prim* p = new Prim();
        int* ids[3] = {&p->diff, &p->nrm, &p->arm};
        for (int k = 0; k < 3; ++k) {
            *ids[k] = tex[k] = gpu_tex_new();
            gpu_bind_texture(1, tex[k]);
            gpu_tex_upload(GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gpu_tex_mipmaps(1);
            // Starts each texture with a nonzero level, so a 0 found later can only come from
            // setting up the layer.
            gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, 8 << 16);
        }
        m->prims.push_back(p);
        return m;
    };
    auto aniso = [](int id) { return gpu_tex_shadow[(size_t)gpu_tex_slot(id) + TEXS_ANISO]; };
    struct Case {
        bool foliage, lods;
        const char* renderer;
        bool plain;
    } cases[] = {{true, false, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {true, true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {true, false, "softpipe", true},
                 {false, false, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
                 {false, true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
                 {true, false, "AMD Radeon RX 6600 (radeonsi)", false},
                 {true, true, "NVIDIA GeForce RTX 3060", false}};
    for (const Case& c : cases) {
        // The device name must be in place before the layer is made, because creation is when the
        // textures are adjusted.
        fakegl::renderer = c.renderer;
        int tex[3];
        Model* m = textured(tex);
        Layer* l = layer_new(c.lods ? nullptr : m, 4, c.foliage, 0, 10, 0);
        const float dist[2] = {10, 0};
        // With levels the layer is created without a model, so its textures are first seen here.
        // The null second level must be accepted too.
        if (c.lods) layer_set_lods(l, {m, nullptr}, dist);
        for (int id : tex)
            EXPECT_EQ(aniso(id) == 0, c.plain) << "foliage " << c.foliage << " lods " << c.lods << " on " << c.renderer;
    }
}
