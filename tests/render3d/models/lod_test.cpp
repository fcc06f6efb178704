/*
 * Each test builds a layer of instances along +x, raises the view generation and partitions the
 * layer, then reads the lists back. A single-model layer splits into near and far lists around its
 * near distance, and a layer with levels sorts its instances by a table of distances. In both, the
 * impostor takes what lies past the last model, and the cull distance drops the rest. The camera,
 * the generation, the freeze flag and the layer list are globals, so the fixture sets them before
 * each test and empties the list afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/prof.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"

namespace {

struct Lod : ::testing::Test {
    glcount::Scope scope;
    Model model{};
    Impostor imp{};
    void SetUp() override {
        scatter_reset();
        scatter_frozen = 0;
        camera_state.position = {0, 0, 0};
        // With no planes set and the camera at the origin, the expected lists follow from distance
        // alone.
        camera_matrices.planes = nullptr;
        model.height = 1;
    }
    void TearDown() override {
        for (Layer* l : layer_list) l->imp = nullptr;  // the fixture owns the impostor
        scatter_reset();
    }
    // Instances along +x at the given distances.
    Layer* line(const std::vector<float>& xs, float near, float cull, bool with_imp) {
        // The capacity equals the number of instances, so scratch has exactly that many records
        // and the far list ends at its last one.
        Layer* l = layer_new(&model, (int)xs.size(), false, 0, near, cull);
        for (float x : xs) layer_add(l, x, 0, 0, 1, 0, 0, 0);
        if (with_imp) l->imp = &imp;
        return l;
    }
    // A layer partitions at most once per view generation, so the generation must rise first or a
    // second call would leave the old lists.
    void repartition(Layer* l) {
        scatter_view_gen++;
        layer_partition_update(l);
    }
};

// Reads the first float of each record, its x, which identifies the instance in these tests.
std::vector<float> xs_of(const float* p, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; i++) out.push_back(p[i * INST_FLOATS]);
    return out;
}

}  // namespace

TEST_F(Lod, SingleModelNearFarCull) {
    // 10 is exactly near (far list), 20 exactly cull (kept), 21 dropped.
    Layer* l = line({1, 10, 5, 20, 21, 15}, 10, 20, true);
    repartition(l);
    EXPECT_EQ(l->n_near, 2);
    // Far starts at record 6 - 3 = 3 of scratch, which leaves record 2 unused because the instance
    // at 21 was dropped.
    EXPECT_EQ(l->n_far, 3);
    EXPECT_EQ(xs_of(l->scratch.data(), 2), (std::vector<float>{1, 5}));
    // The far list grows down from the end: reverse walk order.
    EXPECT_EQ(xs_of(&l->scratch[3 * INST_FLOATS], 3), (std::vector<float>{15, 20, 10}));
    // The shadow list is not cut by distance: it still holds the instance at 21.
    EXPECT_EQ(l->n_sh, 6);

    // Without an impostor nothing can draw past near, so 10 and 30 go into no list although a cull
    // of 0 sets no limit.
    Layer* noimp = line({1, 10, 30}, 10, 0, false);
    repartition(noimp);
    EXPECT_EQ(noimp->n_near, 1);
    EXPECT_EQ(noimp->n_far, 0);

    // A near of 0 means no near limit, so even the instance at 1000 is drawn as the model.
    Layer* all = line({1, 1000}, 0, 0, false);
    repartition(all);
    EXPECT_EQ(all->n_near, 2);
}

TEST_F(Lod, OncePerGenerationAndFrozen) {
    Layer* l = line({1, 50}, 10, 0, true);
    repartition(l);
    EXPECT_EQ(l->n_near, 1);
    camera_state.position = {50, 0, 0};
    layer_partition_update(l);  // same generation: nothing
    EXPECT_EQ(l->n_near, 1);
    EXPECT_EQ(l->view_gen, scatter_view_gen);
    scatter_frozen = 1;
    // The count is 1 from either camera position, so only the x value read at the end tells the
    // two partitions apart.
    repartition(l);
    EXPECT_EQ(l->n_near, 1);
    scatter_frozen = 0;
    // The generation was raised once, under the freeze, and is not raised again, yet this call
    // must partition from x = 50.
    layer_partition_update(l);
    EXPECT_EQ(l->n_near, 1);  // now the instance at 50 is the near one
    EXPECT_EQ(l->scratch[0], 50.0f);
}

TEST_F(Lod, LevelsImpostorAndDropped) {
    struct Case {
        float last;  // distance of the last level
        bool with_imp;
        // Values 0 to 2 are model levels, 3 is the impostor and 4 is dropped. A distance equal to
        // a bound belongs to the next level, so 10 gives 1. At 70, past a last level of 50, the
        // result is 3 with an impostor and 4 without.
        std::vector<int> levels;  // of instances at 5, 10, 25, 40, 70, 200 (cull 100)
    } cases[] = {
        {50, true, {0, 1, 1, 2, 3, 4}},
        {50, false, {0, 1, 1, 2, 4, 4}},
        {0, true, {0, 1, 1, 2, 2, 4}},  // an unlimited last level takes everything beyond
    };
    for (const Case& c : cases) {
        Layer* l = line({5, 10, 25, 40, 70, 200}, 0, 100, c.with_imp);
        std::vector<Model*> lods = {&model, &model, &model};
        const float dist[3] = {10, 30, c.last};
        layer_set_lods(l, lods, dist);
        // Setting the levels overwrites the near distance of 0 given at creation with the last
        // level's distance.
        EXPECT_EQ(l->near, c.last);
        repartition(l);
        EXPECT_EQ(std::vector<int>(l->lvl.begin(), l->lvl.begin() + 6), c.levels) << c.last << c.with_imp;
        std::vector<int> count(5, 0);
        for (int v : c.levels) count[(size_t)v]++;
        EXPECT_EQ(l->n_lod, std::vector<int>(count.begin(), count.begin() + 3));
        EXPECT_EQ(l->n_near, count[0]);
        EXPECT_EQ(l->n_far, count[3]);
        EXPECT_EQ(l->n_sh, 6);
    }
}

// With bounds 10 and 50, level 0 gets 5 and 1, level 1 gets 40 and 35, and 60 goes to the
// impostor. The levels lie one after another in scratch, each in the order the instances were
// added.
TEST_F(Lod, LevelsKeepSourceOrderInScratch) {
    Layer* l = line({40, 5, 35, 1, 60}, 0, 0, true);
    std::vector<Model*> lods = {&model, &model};
    const float dist[2] = {10, 50};
    layer_set_lods(l, lods, dist);
    repartition(l);
    EXPECT_EQ(xs_of(l->scratch.data(), 5), (std::vector<float>{5, 1, 40, 35, 60}));
}

// A layer of 2000 instances is still walked directly; one more gives it a grid with 96 m cells.
TEST_F(Lod, GridThreshold) {
    std::vector<float> xs(2000);
    for (size_t i = 0; i < xs.size(); i++) xs[i] = (float)i;
    Layer* at = line(xs, 0, 0, false);
    repartition(at);
    EXPECT_EQ(at->gcell, 0.0f);
    xs.push_back(2000);
    Layer* over = line(xs, 0, 0, false);
    repartition(over);
    EXPECT_EQ(over->gcell, 96.0f);
    EXPECT_EQ(over->n_near, 2001);
    EXPECT_EQ(over->n_sh, 2001);
    // A streamed layer never gets a grid and is all near.
    Layer* st = line(xs, 0, 0, false);
    // The flag is set before the first partition, since that is where the grid would be built.
    st->streamed = true;
    repartition(st);
    EXPECT_EQ(st->gcell, 0.0f);
    EXPECT_EQ(st->n_near, 2001);
}

// Every partition reports its uploads to the profiler: the instances it sends, 32 bytes each.
TEST_F(Lod, PartitionUploadsReachTheProfiler) {
    prof_reset();
    prof_state.on = 1;
    Layer* single = line({1, 10, 5, 20, 21, 15}, 10, 20, true);
    repartition(single);
    // Two near, three far and the six of the shadow list.
    EXPECT_EQ(prof_state.upload_bytes, (2 + 3 + 6) * 32);

    Layer* levels = line({1, 5, 9, 30}, 0, 0, false);
    Model* lods[2] = {&model, &model};
    const float dist[2] = {4, 0};
    layer_set_lods(levels, std::vector<Model*>(lods, lods + 2), dist);
    // The byte count keeps adding up across layers, so the second layer is measured as a
    // difference.
    const int64_t before = prof_state.upload_bytes;
    repartition(levels);
    // The instance at 1 is in level 0, and 5, 9 and 30 are in the unlimited level 1. Each is
    // counted once, 128 bytes in all.
    EXPECT_EQ(prof_state.upload_bytes - before, 4 * 32);
    prof_reset();
}

TEST_F(Lod, OpenGlTreeLayersPartitionOnTheCpu) {
    // Clearing the flag makes the partition try to set up its culling program again. Here that
    // leaves no program, and the lists must still come out right: 5 and 20 in the levels, 60 in
    // the impostor list.
    scatter_cull_tried = 0;
    Layer* l = line({5, 20, 60}, 0, 0, true);
    std::vector<Model*> lods = {&model, &model};
    const float dist[2] = {10, 50};
    layer_set_lods(l, lods, dist);
    repartition(l);
    EXPECT_EQ(scatter_cull_tried, 1);
    EXPECT_EQ(scatter_cull_prog, 0u);
    EXPECT_FALSE(l->g_on);
    EXPECT_EQ(l->g_src, 0u);
    EXPECT_EQ(l->n_lod, (std::vector<int>{1, 1}));
    EXPECT_EQ(l->n_far, 1);
}
