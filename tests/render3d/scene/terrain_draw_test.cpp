#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/scene/water.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

namespace {

// A height field owned by the test, with the pyramid built over it.
class Cdlod : public ::testing::Test {
protected:
    std::vector<float> field;
    std::vector<CdlodPatch> trace;

    void SetUp() override {
        field.assign((size_t)TERRAIN_N * TERRAIN_N, 0.0f);
        height_field = field.data();
        terrain_frame = {4096, 0.0f, 0.0f};
        r3d_dev_state = -1;
        cdlod_ranges_init();
        terrain_dev = {};
        terrain_far_split = 200.0f;
        terrain_far_band = 60.0f;
        camera_matrices.planes = nullptr;
        cdlod_trace = &trace;
    }
    void TearDown() override {
        cdlod_trace = nullptr;
        cdlod_minmax_free();
        height_field = nullptr;
        r3d_dev_state = -1;
    }
    void camera_at(float x, float y, float z) { camera_state.position = {x, y, z}; }
    void select() {
        trace.clear();
        cdlod_stats = {};
        cdlod_select(8, 0, 0);
    }
};

// Each quarter of the patch is one range of its indices: quad k of quarter q (x + 2 z) lies in that
// quadrant, row by row, and every quad has its two triangles.
TEST(CdlodPatch, IndexOrderRunsQuarterByQuarterWithTwoTrianglesAQuad) {
    std::vector<uint32_t> idx(CDLOD_INDICES);
    cdlod_patch_indices(idx.data());
    ASSERT_EQ(CDLOD_INDICES, 6144);
    ASSERT_EQ(CDLOD_QUARTER_INDICES * 4, CDLOD_INDICES);
    for (int i = 0; i < CDLOD_INDICES / 6; ++i) {
        const int q = i / 256, k = i % 256;
        const uint32_t c = (uint32_t)((q & 1) * 16 + k % 16), j = (uint32_t)((q >> 1) * 16 + k / 16);
        const uint32_t v = j * 33 + c;
        const uint32_t want[6] = {v, v + 33, v + 1, v + 1, v + 33, v + 34};
        for (int t = 0; t < 6; ++t) ASSERT_EQ(idx[(size_t)i * 6 + t], want[t]) << "quad " << i << " of quarter " << q;
    }
}

TEST_F(Cdlod, RangesDoubleFromR0AndTheSwitchReplacesR0) {
    for (int l = 0; l < CDLOD_LEVELS; ++l) EXPECT_EQ(cdlod_ranges[l], 48.0f * (float)(1 << l));
    EXPECT_EQ(cdlod_ranges[8], 12288.0f);
    {
        tvtest::EnvGuard dev("R3D_DEV", "1"), r0("R3D_CD_R0", "30m");
        r3d_dev_state = -1;
        cdlod_ranges_init();
        EXPECT_EQ(cdlod_ranges[0], 30.0f);
        EXPECT_EQ(cdlod_ranges[8], 30.0f * 256.0f);
    }
    {
        // Without the developer gate the switch does not count.
        tvtest::EnvGuard dev("R3D_DEV", "0"), r0("R3D_CD_R0", "30");
        r3d_dev_state = -1;
        cdlod_ranges_init();
        EXPECT_EQ(cdlod_ranges[0], 48.0f);
    }
}

TEST_F(Cdlod, NodeSizeScalesWithTheMap) {
    EXPECT_EQ(cdlod_node_size(0), 32.0f);
    EXPECT_EQ(cdlod_node_size(8), 8192.0f);
    terrain_frame.half = 2048;
    EXPECT_EQ(cdlod_node_size(0), 16.0f);
}

TEST_F(Cdlod, PyramidTakesSharedEdgesAndReducesToTheWholeField) {
    // A spike on the edge shared by level-0 blocks (0,0) and (1,0), a pit in the last sample.
    field[(size_t)5 * TERRAIN_N + 16] = 70.0f;
    field[(size_t)(TERRAIN_N - 1) * TERRAIN_N + TERRAIN_N - 1] = -30.0f;
    cdlod_minmax_build();
    ASSERT_EQ(cdlod_minmax[0][0].size(), 256u * 256u);
    ASSERT_EQ(cdlod_minmax[1][8].size(), 1u);
    EXPECT_EQ(cdlod_minmax[1][0][0], 70.0f);
    EXPECT_EQ(cdlod_minmax[1][0][1], 70.0f);
    EXPECT_EQ(cdlod_minmax[1][0][2], 0.0f);
    // The last block clamps its 17th row and column to sample 4095.
    EXPECT_EQ(cdlod_minmax[0][0][255 + 255 * 256], -30.0f);
    EXPECT_EQ(cdlod_minmax[0][8][0], -30.0f);
    EXPECT_EQ(cdlod_minmax[1][8][0], 70.0f);
    EXPECT_EQ(cdlod_minmax[1][1][0], 70.0f);
    EXPECT_EQ(cdlod_minmax[0][1][0], 0.0f);
}

TEST_F(Cdlod, DistanceTestsUseTheNearestPointAndTheFarthestCorner) {
    camera_at(0.0f, 10.0f, 0.0f);
    // Box 10..20 on x and z, 0..5 on y: nearest point (10, 5, 10), farthest corner (20, 0, 20).
    const float near2 = 100 + 25 + 100, far2 = 400 + 100 + 400;
    EXPECT_TRUE(cdlod_near_in_range(10, 10, 10, 0, 5, std::sqrt(near2) + 0.01f));
    EXPECT_FALSE(cdlod_near_in_range(10, 10, 10, 0, 5, std::sqrt(near2) - 0.01f));
    EXPECT_TRUE(cdlod_far_in_range(10, 10, 10, 0, 5, std::sqrt(far2) + 0.01f));
    EXPECT_FALSE(cdlod_far_in_range(10, 10, 10, 0, 5, std::sqrt(far2) - 0.01f));
    // Inside the box the nearest distance is 0.
    camera_at(15, 2, 15);
    EXPECT_TRUE(cdlod_near_in_range(10, 10, 10, 0, 5, 0.001f));
}

TEST_F(Cdlod, ProgramPickFollowsSplitBandAndOverrides) {
    camera_at(0, 0, 0);
    struct Case {
        float x0;  // box x0..x0 + 10 at z 0..10, y 0..0
        TerrainDev dev;
        int want;
    } cases[] = {
        {0, {}, TPROG_NEAR},        // wholly within split - band
        {135, {}, TPROG_SPLIT},     // reaches past 140
        {255, {}, TPROG_SPLIT},     // starts inside split + band
        {261, {}, TPROG_FAR},       // beyond split + band
        {0, {0, 0, 1, 0, 0, 0}, TPROG_SPLIT},
        {0, {0, 1, 0, 0, 0, 0}, TPROG_FAR},
        {0, {0, 1, 1, 0, 0, 0}, TPROG_SPLIT},  // no-split wins over far-only
        {261, {0, 0, 1, 1, 0, 0}, TPROG_NEAR},  // near-only wins over both
        {261, {0, 1, 0, 1, 0, 0}, TPROG_NEAR},
    };
    for (const Case& c : cases) {
        terrain_dev = c.dev;
        EXPECT_EQ(cdlod_program_pick(c.x0, 0, 10, 0, 0), c.want) << "x0 " << c.x0;
    }
}

TEST_F(Cdlod, SelectionTilesTheSquareOnceWithFinerLevelsNearTheCamera) {
    cdlod_minmax_build();
    camera_at(10.0f, 2.0f, 10.0f);
    select();
    ASSERT_GT(cdlod_stats.total, 0);
    EXPECT_EQ((size_t)cdlod_stats.total, trace.size());
    double area = 0.0;
    std::set<std::tuple<int, int, int>> seen;
    for (const CdlodPatch& p : trace) {
        float s = cdlod_node_size(p.level);
        area += (double)s * s;
        EXPECT_TRUE(seen.insert({p.level, p.bx, p.bz}).second);
        // Morph distances of the patch's own level.
        EXPECT_EQ(p.end, cdlod_ranges[p.level]);
        const float prev = p.level ? cdlod_ranges[p.level - 1] : 0.0f;
        EXPECT_FLOAT_EQ(p.start, prev + (p.end - prev) * 0.69999695f);
        // A patch lies beyond the range of the next finer level, unless it is the finest.
        if (p.level > 0) {
            float x0 = -4096.0f + p.bx * s, z0 = -4096.0f + p.bz * s;
            EXPECT_FALSE(cdlod_near_in_range(x0, z0, s, 0, 0, cdlod_ranges[p.level - 1])) << p.level;
        }
    }
    EXPECT_DOUBLE_EQ(area, 8192.0 * 8192.0);
    // Level-0 patches (32 m) around the camera: the blocks within 48 m.
    int l0 = 0;
    for (const CdlodPatch& p : trace) l0 += p.level == 0;
    EXPECT_GE(l0, 4);
    EXPECT_EQ(cdlod_stats.total - cdlod_stats.far - cdlod_stats.near,
              (int)std::count_if(trace.begin(), trace.end(), [](const CdlodPatch& p) { return p.prog == TPROG_SPLIT; }));
}

// Near ground is drawn first, so that it hides the ground behind it from the depth test: wherever the
// camera stands, the first patch holds it, and the children of a node come nearest first.
TEST_F(Cdlod, SelectionDrawsTheGroundUnderTheCameraFirst) {
    cdlod_minmax_build();
    const float spots[][2] = {{10, 10}, {-1500, 700}, {2500, -3000}, {-31, -2047}, {4000, 4000}};
    for (const auto& s : spots) {
        camera_at(s[0], 2.0f, s[1]);
        select();
        ASSERT_GT(trace.size(), 0u);
        const CdlodPatch& p = trace.front();
        const float size = cdlod_node_size(p.level), x0 = -4096.0f + p.bx * size, z0 = -4096.0f + p.bz * size;
        EXPECT_EQ(p.level, 0) << s[0] << " " << s[1];
        EXPECT_TRUE(s[0] >= x0 && s[0] <= x0 + size && s[1] >= z0 && s[1] <= z0 + size) << s[0] << " " << s[1];
        // The four finest patches of one parent come nearest first.
        auto dist = [&](const CdlodPatch& q) {
            const float qs = cdlod_node_size(q.level);
            return std::hypot(-4096.0f + (q.bx + 0.5f) * qs - s[0], -4096.0f + (q.bz + 0.5f) * qs - s[1]);
        };
        for (size_t k = 1; k < trace.size(); ++k) {
            const CdlodPatch &a = trace[k - 1], &b = trace[k];
            if (a.level == 0 && b.level == 0 && a.bx / 2 == b.bx / 2 && a.bz / 2 == b.bz / 2) {
                EXPECT_LE(dist(a), dist(b)) << b.bx << " " << b.bz;
            }
        }
    }
}

TEST_F(Cdlod, FarCameraDrawsNothing) {
    cdlod_minmax_build();
    struct {
        float x, y, z;
        bool any;
    } cases[] = {
        {0, 12289.0f, 0, false},             // high above the middle
        {4096 + 12289.0f, 0, 0, false},      // beyond the east edge
        {4096 + 12000.0f, 0, 0, true},       // just within range[8]
    };
    for (const auto& c : cases) {
        camera_at(c.x, c.y, c.z);
        select();
        EXPECT_EQ(cdlod_stats.total > 0, c.any) << c.x << " " << c.y;
        EXPECT_EQ(cdlod_select(8, 0, 0), c.any);
    }
}

TEST_F(Cdlod, FrustumPrunesNodesBehindTheCamera) {
    cdlod_minmax_build();
    camera_init(16.0f / 9.0f);
    camera_set(0.0f, 2.0f, 0.0f, 0.0f, 0.0f);  // looks along -z
    camera_update();
    ASSERT_NE(camera_matrices.planes, nullptr);
    select();
    ASSERT_GT(cdlod_stats.total, 0);
    for (const CdlodPatch& p : trace) {
        float s = cdlod_node_size(p.level);
        float z0 = -4096.0f + p.bz * s;
        // Nothing wholly behind the camera beyond the culling margin.
        EXPECT_LT(z0, s * 0.75f + 2.0f) << p.level << " " << p.bx << " " << p.bz;
    }
    camera_matrices.planes = nullptr;
}

// The view tests drop only patches that cannot reach the picture, against the selection without
// them. The main view: every vertex of a dropped patch, at any height its filtered texels give, lies
// beyond one side plane. The reflection in a plane at 5 m: every vertex of a dropped patch lies below
// the clip height, or the mirror images of those above it lie beyond one side plane.
TEST_F(Cdlod, BoxTestDropsOnlyPatchesWhollyOutsideTheView) {
    // Rolling hills with a sharp ridge.
    for (int z = 0; z < TERRAIN_N; ++z)
        for (int x = 0; x < TERRAIN_N; ++x)
            field[(size_t)z * TERRAIN_N + x] = 60.0f * std::sin(x / 41.0f) * std::cos(z / 57.0f) + (x % 512 == 300 ? 90.0f : 0.0f);
    cdlod_minmax_build();
    camera_init(16.0f / 9.0f);
    struct {
        float x, z, yaw, pitch;
    } views[] = {{0, 0, 0, -5}, {-1200, 800, 75, 10}, {2000, -2500, 200, -30}, {3900, 3900, 315, 0}};
    const float level = 5.0f, clip = level - 0.05f;
    const WaterPlane plane = water_plane;
    water_plane.level = level;
    size_t dropped[2] = {0, 0};
    for (const auto& v : views) {
        const float eye = std::max(terrain_height_bilinear(v.x, v.z), level) + 1.7f;
        camera_set(v.x, eye, v.z, v.yaw, v.pitch);
        camera_update();
        float* const planes = camera_matrices.planes;
        camera_matrices.planes = nullptr;
        select();
        const std::vector<CdlodPatch> all = trace;
        camera_matrices.planes = planes;
        for (int refl = 0; refl < 2; ++refl) {
            terrain_in_reflection = refl;
            reflection_clip_y = refl ? clip : -2147483648.0f;
            select();
            terrain_in_reflection = 0;
            reflection_clip_y = -2147483648.0f;
            std::set<std::tuple<int, int, int>> kept;
            for (const CdlodPatch& p : trace) kept.insert({p.level, p.bx, p.bz});
            dropped[refl] += all.size() - trace.size();
            const float* m = camera_matrices.vp.m;
            const float texel = 8192.0f / TERRAIN_N;
            for (const CdlodPatch& p : all) {
                if (kept.count({p.level, p.bx, p.bz})) continue;
                const float size = cdlod_node_size(p.level), x0 = -4096.0f + p.bx * size, z0 = -4096.0f + p.bz * size;
                // Per side plane (left, right, bottom, top), whether every vertex lies beyond it.
                bool beyond[4] = {true, true, true, true};
                for (int j = 0; j <= CDLOD_GRID; ++j)
                    for (int k = 0; k <= CDLOD_GRID; ++k) {
                        const float x = x0 + size * k / CDLOD_GRID, z = z0 + size * j / CDLOD_GRID;
                        const int i0 = std::clamp((int)std::floor((x + 4096.0f) / texel - 0.5f), 0, TERRAIN_N - 2);
                        const int j0 = std::clamp((int)std::floor((z + 4096.0f) / texel - 0.5f), 0, TERRAIN_N - 2);
                        for (int t = 0; t < 4; ++t) {
                            float y = field[(size_t)(j0 + (t >> 1)) * TERRAIN_N + i0 + (t & 1)];
                            if (refl) {
                                if (y < clip) continue;
                                y = 2.0f * level - y;
                            }
                            float c[4];
                            for (int r = 0; r < 4; ++r) c[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
                            beyond[0] = beyond[0] && c[0] < -c[3];
                            beyond[1] = beyond[1] && c[0] > c[3];
                            beyond[2] = beyond[2] && c[1] < -c[3];
                            beyond[3] = beyond[3] && c[1] > c[3];
                        }
                    }
                EXPECT_TRUE(beyond[0] || beyond[1] || beyond[2] || beyond[3])
                    << (refl ? "reflection " : "view ") << p.level << " " << p.bx << " " << p.bz;
            }
        }
    }
    EXPECT_GT(dropped[0], 0u);
    EXPECT_GT(dropped[1], 0u);
    water_plane = plane;
    camera_matrices.planes = nullptr;
}

TEST_F(Cdlod, ReleaseForgetsThePyramidAndMarksTheShadowStale) {
    cdlod_minmax_build();
    terrain_shadow_gen = 5;
    terrain_shadow_rot = 1.0f;
    terrain_carpet_set(7);
    height_field = nullptr;  // the field belongs to the test
    terrain_release();
    for (auto& side : cdlod_minmax)
        for (auto& lv : side) EXPECT_TRUE(lv.empty());
    EXPECT_EQ(terrain_shadow_gen, -1);
    int bits;
    std::memcpy(&bits, &terrain_shadow_rot, sizeof bits);
    EXPECT_EQ(bits, INT_MAX);
    EXPECT_EQ(carpet_tex, 0u);
    // With no pyramid the whole square stays flat at 0 and selection still works.
    camera_at(0, 1, 0);
    select();
    EXPECT_GT(cdlod_stats.total, 0);
}

// The snow and the rock of a node decide whether its patches may draw with the snowless or plain twin
// of their program: a peak, a bright photograph or a steep face anywhere the node's filter reaches
// keeps the full program.
TEST_F(Cdlod, SnowlessAndPlainTwinsOnlyWhereNeitherSnowNorRockCanShow) {
    const float saved_line = snow_line;
    const uint32_t saved_ortho = ortho_tex;
    snow_line = 1000.0f;
    // Block (bx, bz) of level 0 spans texels 16 bx .. 16 bx + 16; the fake texture id is never freed.
    auto photo_drop = [] {
        ortho_tex = 0;
        ortho_release();
    };
    struct Case {
        const char* what;
        void (*shape)(std::vector<float>& f);
        int photo;  // -1 no photograph, else the brightest grey of a 4 x 4 spot at texel (800, 800)
        int bx, bz;
        bool snowless, rockless;
    };
    const Case cases[] = {
        {"flat and low", [](std::vector<float>&) {}, -1, 50, 50, true, true},
        {"a dull photograph", [](std::vector<float>&) {}, 150, 50, 50, true, true},
        {"a bright photograph over the node", [](std::vector<float>&) {}, 230, 50, 50, false, true},
        {"a bright photograph over a neighbour", [](std::vector<float>&) {}, 230, 49, 49, false, true},
        {"a bright photograph two nodes away", [](std::vector<float>&) {}, 230, 47, 47, true, true},
        {"a peak within reach of the ragged line",
         [](std::vector<float>& f) { f[(size_t)805 * TERRAIN_N + 805] = 1000.0f - 130.0f; }, -1, 50, 50, false, false},
        {"a peak on a neighbour", [](std::vector<float>& f) { f[(size_t)785 * TERRAIN_N + 785] = 900.0f; }, -1, 50,
         50, false, true},
        {"a gentle rise", [](std::vector<float>& f) {
             for (int z = 0; z < TERRAIN_N; ++z)
                 for (int x = 0; x < TERRAIN_N; ++x) f[(size_t)z * TERRAIN_N + x] = 0.3f * (float)x;
         }, -1, 50, 50, true, true},
        // 2 m a 2 m texel: a slope of 0.29, rock shows.
        {"a steep face", [](std::vector<float>& f) {
             for (int z = 0; z < TERRAIN_N; ++z)
                 for (int x = 800; x < 816; ++x) f[(size_t)z * TERRAIN_N + x] = 2.0f * (float)(x - 800);
         }, -1, 50, 50, true, false},
        // One texel before the node's first: its normal still filters into the node.
        {"a step just outside the node", [](std::vector<float>& f) { f[(size_t)805 * TERRAIN_N + 798] = 4.0f; }, -1,
         50, 50, true, false},
        {"a step two texels outside", [](std::vector<float>& f) { f[(size_t)805 * TERRAIN_N + 797] = 4.0f; }, -1, 50,
         50, true, true},
    };
    for (const Case& c : cases) {
        std::fill(field.begin(), field.end(), 0.0f);
        c.shape(field);
        photo_drop();
        if (c.photo >= 0) {
            // The photograph at half the field's resolution: texel (800, 800) is its pixel (400, 400).
            const int w = TERRAIN_N / 2;
            uint8_t* px = (uint8_t*)std::calloc((size_t)w * w * 3, 1);
            for (int z = 400; z < 402; ++z)
                for (int x = 400; x < 402; ++x) std::memset(px + ((size_t)z * w + x) * 3, c.photo, 3);
            ASSERT_TRUE(ortho_image_set(px, w, w, 3));
            ortho_tex = 99;
        }
        cdlod_minmax_build();
        cdlod_photo_build();
        EXPECT_EQ(cdlod_snowless(0, c.bx, c.bz), c.snowless) << c.what;
        EXPECT_EQ(cdlod_rockless(0, c.bx, c.bz), c.rockless) << c.what;
    }
    // A photograph the pyramid was not built from keeps every node's snow.
    photo_drop();
    ortho_tex = 99;
    EXPECT_FALSE(cdlod_snowless(0, 50, 50));
    ortho_tex = saved_ortho;
    snow_line = saved_line;
}

// The selection draws each patch with the twin its node allows, and only when that twin was built.
TEST_F(Cdlod, SelectionDrawsPatchesWithTheTwinTheirNodeAllows) {
    const float saved_line = snow_line;
    uint32_t saved[TPROG_COUNT];
    std::memcpy(saved, terrain_progs, sizeof saved);
    snow_line = 1000.0f;
    // A steep ridge in the middle of the north-east quarter and a peak in the south-west one.
    for (int z = 3000; z < 3010; ++z)
        for (int x = 3000; x < 3100; ++x) field[(size_t)z * TERRAIN_N + x] = 3.0f * (float)(z - 3000);
    field[(size_t)1000 * TERRAIN_N + 1000] = 990.0f;
    cdlod_minmax_build();
    camera_at(0.0f, 2.0f, 0.0f);
    // 0 no twins, 1 both, 2 the plain ones alone (as under Vulkan); with the sun in the lit programs
    // (Vulkan) the quarters keep their patch's program.
    for (const int inline_sun : {0, 1}) {
        for (int twins : {0, 1, 2}) {
            sun_vis_inline = inline_sun;
            for (int k = 0; k < TPROG_COUNT; ++k) {
                const bool built = k < TPROG_SNOWLESS || (twins == 1) || (twins == 2 && k >= TPROG_PLAIN);
                terrain_progs[k] = built ? 100u + k : 0u;
            }
            select();
            ASSERT_GT(trace.size(), 0u);
            std::set<int> kinds;
            int mixed = 0;
            for (const CdlodPatch& p : trace) {
                for (int q = 0; q < 4; ++q) {
                    // A quarter is its child's square; the finest level's quarters take their own node.
                    const bool child = p.level && !inline_sun;
                    const int l = child ? p.level - 1 : p.level;
                    const int cx = child ? 2 * p.bx + (q & 1) : p.bx, cz = child ? 2 * p.bz + (q >> 1) : p.bz;
                    const float s = cdlod_node_size(p.level) * (inline_sun ? 1.0f : 0.5f);
                    const float x0 = -4096.0f + cdlod_node_size(p.level) * p.bx + (inline_sun ? 0 : q & 1) * s,
                                z0 = -4096.0f + cdlod_node_size(p.level) * p.bz + (inline_sun ? 0 : q >> 1) * s;
                    const int side = 256 >> l;
                    const size_t i = (size_t)cx + (size_t)cz * side;
                    int want = cdlod_program_pick(x0, z0, s, cdlod_minmax[0][l][i], cdlod_minmax[1][l][i]);
                    if (twins && cdlod_snowless(l, cx, cz)) {
                        if (cdlod_rockless(l, cx, cz))
                            want = TPROG_PLAIN + want;
                        else if (twins == 1)
                            want = TPROG_SNOWLESS + want;
                    }
                    EXPECT_EQ(p.drawn[q], want) << p.level << " " << p.bx << " " << p.bz << " quarter " << q;
                    auto holds = [&](float x, float z) { return x >= x0 && x < x0 + s && z >= z0 && z < z0 + s; };
                    // The peak's quarter keeps its snow; the ridge's keeps its rock.
                    if (holds(-4096.0f + 2000.0f, -4096.0f + 2000.0f)) {
                        EXPECT_LT(p.drawn[q], TPROG_SNOWLESS);
                    }
                    if (holds(-4096.0f + 6100.0f, -4096.0f + 6010.0f)) {
                        EXPECT_LT(p.drawn[q], TPROG_PLAIN);
                    }
                    kinds.insert(p.drawn[q] >= TPROG_PLAIN ? 2 : p.drawn[q] >= TPROG_SNOWLESS ? 1 : 0);
                }
                mixed += p.drawn[0] != p.drawn[1] || p.drawn[0] != p.drawn[2] || p.drawn[0] != p.drawn[3];
            }
            // Without the twins every quarter keeps its lit program; with them the flat ground goes plain and
            // the ridge keeps its rock without snow, in its own quarters only.
            EXPECT_EQ(kinds.size(), twins == 1 ? 3u : twins == 2 ? 2u : 1u);
            if (inline_sun) {
                EXPECT_EQ(mixed, 0);
            } else if (twins) {
                EXPECT_GT(mixed, 0);
            }
        }
    }
    sun_vis_inline = 0;
    std::memcpy(terrain_progs, saved, sizeof saved);
    snow_line = saved_line;
}

}  // namespace
