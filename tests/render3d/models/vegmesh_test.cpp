/*
 * Runs the vegetation mesh builders under a counting GL layer and checks the arrays they upload,
 * so the geometry is tested from the recorded calls. Each test passes a builder to build(), which
 * copies the vertex and index bytes out of the glBufferData records; vert() then picks out single
 * vertices to compare with hand-worked values. Expected sizes are written in 16.16 fixed point and
 * turned into floats by fx(). The default texture handles and the random state are globals that
 * outlive a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/vegmesh.h"
#include "runtime/rnd.h"

namespace {

struct Built {
    Model* model;
    std::vector<float> verts;
    std::vector<uint32_t> idx;
};

// Builds a model under the counting GL and keeps the vertex and index arrays it uploaded.
template <class F>
Built build(F fn) {
    glcount::Scope scope;
    Built b;
    b.model = fn();
    for (const glcount::Call& c : glcount::calls) {
        if (c.name != "glBufferData") continue;
        // A later upload to the same target replaces the earlier one, so a builder that uploads
        // several meshes would leave just its last here.
        if (c.args[0] == GL_ARRAY_BUFFER) {
            b.verts.resize(c.data.size() / 4);
            memcpy(b.verts.data(), c.data.data(), c.data.size());
        } else if (c.args[0] == GL_ELEMENT_ARRAY_BUFFER) {
            b.idx.resize(c.data.size() / 4);
            memcpy(b.idx.data(), c.data.data(), c.data.size());
        }
    }
    return b;
}

// The pointer reaches into b.verts, so it holds only while b lives and its vector is not resized.
const float* vert(const Built& b, int i) { return &b.verts[(size_t)i * VEG_VERT_FLOATS]; }
float fx(int v) { return (float)v / 65536.0f; }

}  // namespace

TEST(VegMesh, CardIndexTableAndCorners) {
    Built b = build(veg_card_model);
    EXPECT_EQ(b.idx, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(b.verts.size(), 64u);
    const float* v2 = vert(b, 2);
    // A vertex is position, normal, then u and v: this corner is at (0.5, 1, 0), faces -z and has
    // texture corner (1, 1).
    EXPECT_EQ(std::vector<float>(v2, v2 + 8), (std::vector<float>{0.5f, 1, 0, 0, 0, -1, 1, 1}));
    const float* v4 = vert(b, 4);
    EXPECT_EQ(std::vector<float>(v4, v4 + 8), (std::vector<float>{0, 0, -0.5f, -1, 0, 0, 0, 0}));
    EXPECT_EQ(b.model->prims.size(), 1u);
    EXPECT_EQ(b.model->prims[0]->mesh->count, 12u);
    EXPECT_EQ(b.model->tris, 4);
    EXPECT_FLOAT_EQ(b.model->radius, 0.5f);
}

TEST(VegMesh, TuftGeometryAndRandomState) {
    rnd_seed(99);
    Built b = build(veg_tuft_model);
    // The state must end at 5 although the seed was 99 just before.
    EXPECT_EQ(rnd_state, 5u);
    // 908 vertices are 227 quads of 4, and 227 x 6 gives the 1362 indices. The last quad starts at
    // index 226 x 6 = 1356 and vertex 226 x 4 = 904.
    ASSERT_EQ(b.verts.size(), 908u * VEG_VERT_FLOATS);
    ASSERT_EQ(b.idx.size(), 1362u);
    EXPECT_EQ(b.idx[1356], 904u);
    const float* v0 = vert(b, 0);
    EXPECT_EQ(v0[0], 0.0f);
    EXPECT_EQ(v0[1], 0.0f);
    EXPECT_FLOAT_EQ(v0[2], -fx(524));  // -0.008
    const float* v2 = vert(b, 2);
    EXPECT_NEAR(v2[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v2[1], fx(43254));  // 0.66
    EXPECT_FLOAT_EQ(v2[2], fx(524));
    // First floret (quad 2): t 0, h 0.28, a 4.7998, centre radius 0.05775, bottom y = h - 0.016.
    const float* f0 = vert(b, 8);
    const float a = 2.0f * 157280.0f / 65536.0f;
    const float r = fx(3604) * fx(68813);
    const float w = fx(1835) * fx(72090);
    EXPECT_NEAR(a, 4.7998f, 1e-4f);
    EXPECT_NEAR(r, 0.05775f, 1e-4f);
    // The corner sits w to one side of the floret's centre, against the tangent (-sin a, cos a).
    EXPECT_NEAR(f0[0], r * cosf(a) + sinf(a) * w, 1e-6f);
    EXPECT_NEAR(f0[2], r * sinf(a) - cosf(a) * w, 1e-6f);
    EXPECT_FLOAT_EQ(f0[1], fx(18350) - fx(1049));
    EXPECT_FLOAT_EQ(f0[6], 1.0f);  // floret texture range starts at u 1
    // Its top vertices lean outward by 0.6 w along the radial direction.
    const float* f3 = vert(b, 11);
    EXPECT_NEAR(f3[0] - f0[0], cosf(a) * fx(39322) * w, 1e-6f);
    EXPECT_FLOAT_EQ(b.model->height, fx(44564));
    EXPECT_EQ(b.model->tris, 454);
}

TEST(VegMesh, StalkAndBladeRows) {
    Built s = build(veg_stalk_model);
    ASSERT_EQ(s.verts.size(), 116u * VEG_VERT_FLOATS);
    EXPECT_EQ(s.idx.size(), 174u);
    // Quads 2 and 3 share a leaf level, 90 degrees apart.
    const float* q2 = vert(s, 9), *q3 = vert(s, 13);
    EXPECT_FLOAT_EQ(q2[1], q3[1]);
    EXPECT_NEAR(q2[0] * q3[0] + q2[2] * q3[2], 0.0f, 1e-6f);
    // Quad 25: t = 11/12, bottom b = 0.27 + 0.36 t.
    EXPECT_FLOAT_EQ(vert(s, 100)[1], fx(17695) + fx(23593) * (11.0f / 12.0f));

    Built b = build(veg_blade_model);
    ASSERT_EQ(b.verts.size(), 10u * VEG_VERT_FLOATS);
    // Five rows of two vertices make four segments, each split into two triangles.
    EXPECT_EQ(b.idx, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8}));
    const float* tip = vert(b, 9);
    EXPECT_FLOAT_EQ(tip[0], fx(3277) * fx(7864));  // 0.05 x the 0.12 floor
    EXPECT_FLOAT_EQ(tip[2], fx(18350));
    const float* row2 = vert(b, 5);
    EXPECT_FLOAT_EQ(row2[1], 0.5f);
    EXPECT_NEAR(row2[0], 0.05f * (1 - 0.25f * sqrtf(0.5f)), 1e-4f);
}

TEST(VegMesh, DefaultTexturesMadeOnce) {
    // Clearing both handles first makes the card build create the textures, whatever earlier tests
    // left behind.
    gltf_tex_grey = gltf_tex_flat = 0;
    Built a = build(veg_card_model);
    const int grey = gltf_tex_grey;
    Built b = build(veg_blade_model);
    EXPECT_EQ(gltf_tex_grey, grey);
    EXPECT_EQ(a.model->prims[0]->diff, b.model->prims[0]->diff);
    EXPECT_EQ(a.model->prims[0]->nrm, gltf_tex_flat);
    EXPECT_EQ(a.model->prims[0]->name, nullptr);
}
