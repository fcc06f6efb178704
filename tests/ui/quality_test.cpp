// The quality settings pushed into the renderer's working values, on stand-in layers and streams and
// without a GPU context, so that only the values and the rebuild guards are seen.
#include <gtest/gtest.h>

#include <vector>

#include "render3d/models/grass.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/sun.h"
#include "ui/quality.h"
#include "ui/settings.h"

namespace {

TEST(Quality, ValueMaps) {
    struct Case {
        int v;
        float veg, lod, terrain, shadow;
        int steps, res, aa, budget, light, aniso;
    } cases[] = {
        {0, 0.35f, 0.6f, 45, 1.0f, 0, 1024, 1, 1500, 256, 1},
        {1, 0.55f, 0.8f, 80, 0.3f, 12, 2048, 2, 2500, 512, 4},
        {2, 0.78f, 1.0f, 150, 0.6f, 24, 4096, 4, 5000, 1024, 8},
        {3, 1.0f, 1.25f, 260, 1.0f, 40, 4096, 1, 5000, 1024, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(veg_distance_factor(c.v), c.veg, 0.001f);
        EXPECT_NEAR(lod_factor(c.v), c.lod, 0.001f);
        EXPECT_EQ(terrain_detail_distance(c.v), c.terrain);
        EXPECT_NEAR(shadow_distance_factor(c.v), c.shadow, 0.001f);
        EXPECT_EQ(air_light_steps(c.v), c.steps);
        EXPECT_EQ(shadow_res_size(c.v), c.res);
        EXPECT_EQ(aa_samples(c.v), c.aa);
        EXPECT_EQ(streaming_budget_us(c.v), c.budget);
        EXPECT_EQ(lighting_quality_size(c.v), c.light);
        EXPECT_EQ(anisotropy_level(c.v), c.aniso);
    }
    EXPECT_EQ(air_light_steps(7), 0);
}

// One process-wide baseline: before the layers exist, then on them, in this order.
TEST(Quality, BaselineScalingAndSwitches) {
    settings_defaults();
    shadow_tables_make();

    // No layers yet: the switches and distances are set, nothing is scaled.
    settings_grass_q = 0;
    settings_shadow_q = 0;
    settings_terrain_q = 1;
    settings_vol = 0;
    settings_aa = 0;
    quality_apply();
    EXPECT_FALSE(grass_on);
    EXPECT_FALSE(shadows_on);
    EXPECT_EQ(terrain_far_split, 80.0f);
    EXPECT_FLOAT_EQ(terrain_far_band, 24.0f);
    EXPECT_EQ(vol_steps, 0.0f);
    EXPECT_EQ(post_fxaa, 1.0f);
    EXPECT_EQ(cascade_split[4], 6000.0f);

    Layer tree{};
    tree.cull = 1000.0f;
    tree.near = 200.0f;
    tree.lod_dist = {50.0f, 0.0f, 400.0f};
    tree.n_lods = 3;
    Layer bush{};
    bush.cull = 0.0f;
    bush.near = 80.0f;
    layer_list = {&tree, &bush};
    float bands[4] = {10, 20, 40, 80};
    Stream tufts{};
    tufts.reach = 120.0f;
    tufts.bands = bands;
    std::vector<Stream*> streams = {&tufts};
    stream_list = &streams;

    settings_veg_q = 1;
    settings_lod_q = 3;
    settings_grass_q = 1;
    settings_shadow_q = 1;
    settings_vol = 3;
    settings_aa = 2;
    settings_water_q = 1;
    settings_gi_q = 1;
    settings_stream_q = 0;
    settings_fog = 0.5f;
    quality_apply();
    EXPECT_NEAR(tree.cull, 550.0f, 0.1f);
    EXPECT_NEAR(tree.near, 137.5f, 0.1f);
    EXPECT_NEAR(tree.lod_dist[0], 34.375f, 0.01f);
    EXPECT_EQ(tree.lod_dist[1], 0.0f) << "a base of 0 stays 0";
    EXPECT_EQ(bush.cull, 0.0f);
    EXPECT_NEAR(tufts.reach, 66.0f, 0.05f);
    EXPECT_NEAR(bands[3], 44.0f, 0.05f);
    EXPECT_TRUE(grass_on);
    EXPECT_NEAR(grass_radius, 420.0f, 0.01f);
    EXPECT_TRUE(shadows_on);
    EXPECT_EQ(cascade_split[0], 16.0f);
    EXPECT_NEAR(cascade_split[4], 1800.0f, 0.5f);
    EXPECT_EQ(vol_steps, 40.0f);
    EXPECT_EQ(post_fxaa, 0.0f);
    EXPECT_EQ(post_samples, 4);
    EXPECT_EQ(water_refl_div, 2) << "the quarter-size reflection stays at half size";
    EXPECT_FALSE(r3d_no_refl);
    EXPECT_EQ(post_gi_strength, 0.0f) << "ambient occlusion without the bounce";
    EXPECT_EQ(stream_budget_us, 1500);
    EXPECT_EQ(fog_setting, 0.5f);

    // Scaling works from the bases: a second call, and a call at Ultra, do not drift.
    quality_apply();
    EXPECT_NEAR(tree.cull, 550.0f, 0.1f);
    settings_veg_q = 3;
    settings_lod_q = 2;
    settings_shadow_q = 3;
    quality_apply();
    EXPECT_NEAR(tree.cull, 1000.0f, 0.01f);
    EXPECT_NEAR(tree.near, 200.0f, 0.01f);
    EXPECT_NEAR(tree.lod_dist[2], 400.0f, 0.01f);
    EXPECT_NEAR(cascade_split[4], 6000.0f, 0.5f);

    // A layer planted after the baseline keeps its own values.
    Layer late{};
    late.cull = 700.0f;
    layer_list.push_back(&late);
    settings_veg_q = 0;
    quality_apply();
    EXPECT_EQ(late.cull, 700.0f);
    EXPECT_NEAR(tree.cull, 350.0f, 0.1f);

    // Reflections: Sky only turns the pass off and keeps the divisor.
    settings_water_q = 2;
    quality_apply();
    EXPECT_EQ(water_refl_div, 2);
    settings_water_q = 0;
    quality_apply();
    EXPECT_TRUE(r3d_no_refl);
    EXPECT_EQ(water_refl_div, 2);

    // The lighting quality waits for the rebuild after the first call.
    settings_light_q = 2;
    EXPECT_TRUE(lighting_changed());

    layer_list.clear();
    stream_list = nullptr;
}

}  // namespace
