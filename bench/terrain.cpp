// Ground-height queries over a full 4096 x 4096 field, and collider queries among 50 000 trees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"

// Times height and collider queries on synthetic data that is built once, on first use. Each
// benchmark calls its ensure function before the timed loop, so the setup stays out of the
// figures. The queries read shared globals rather than arguments, and the random positions come
// from one generator with a fixed seed.
static std::vector<float> field;
static uint32_t lane = 0x12345678;

// Xorshift step; the top 24 bits over 2^24 give a value from 0 up to but not including 1, so
// 8388608 gives 0.5. The state must not be zero, or it would stay zero.
static float unit() {
    lane ^= lane << 13;
    lane ^= lane >> 17;
    lane ^= lane << 5;
    return (float)(lane >> 8) / 16777216.0f;
}

static void field_ensure() {
    if (!field.empty()) return;
    field.resize((size_t)TERRAIN_N * TERRAIN_N);
    for (int j = 0; j < TERRAIN_N; ++j)
        for (int i = 0; i < TERRAIN_N; ++i)
            field[(size_t)j * TERRAIN_N + i] = 40.0f * std::sin(i * 0.01f) * std::cos(j * 0.013f);
    // Only a pointer is kept, so field must not be resized after this.
    height_field = field.data();
    terrain_frame = {4096, 0.0f, 0.0f};
    terrain_texel_scale = 0.0f;
}

// Points on a walk across the square, so that successive queries touch nearby samples as the game does.
static void BM_TerrainHeight(benchmark::State& state) {
    field_ensure();
    float x = -3000.0f, z = -2500.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrain_height(x, z));
        x += 0.37f;
        z += 0.21f;
        // x wraps after about 16 200 steps and z after about 26 200, so successive crossings
        // follow different lines.
        if (x > 3000.0f) x = -3000.0f;
        if (z > 3000.0f) z = -2500.0f;
    }
}
BENCHMARK(BM_TerrainHeight);

static void BM_TerrainHeightBilinear(benchmark::State& state) {
    field_ensure();
    float x = -3000.0f, z = -2500.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrain_height_bilinear(x, z));
        x += 0.37f;
        z += 0.21f;
        if (x > 3000.0f) x = -3000.0f;
        if (z > 3000.0f) z = -2500.0f;
    }
}
BENCHMARK(BM_TerrainHeightBilinear);

// 50 000 trunks scattered over a 3 km square (about 5.6 a 16 m cell), queried at random points.
static void colliders_ensure() {
    if (collider_table.count) return;
    terrain_frame = {4096, 0.0f, 0.0f};
    colliders_clear();
    for (int i = 0; i < 50000; ++i)
        collider_add_column(unit() * 3000.0f - 1500.0f, unit() * 3000.0f - 1500.0f, 0.3f + unit() * 0.4f);
    collider_grid_build();
}

static std::vector<float> query_points() {
    // 4096 x, z pairs; the length 8192 must stay a power of two for the index mask in the loops.
    std::vector<float> p(2 * 4096);
    for (float& v : p) v = unit() * 3000.0f - 1500.0f;
    return p;
}

static void BM_ColliderOverlap(benchmark::State& state) {
    colliders_ensure();
    std::vector<float> p = query_points();
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collider_overlap(p[k], p[k + 1], 0.35f, 0.0f, 1.8f));
        // Steps one pair and wraps without a branch: 8190 + 2 = 8192, and 8192 & 8191 = 0.
        k = (k + 2) & (p.size() - 1);
    }
}
BENCHMARK(BM_ColliderOverlap);

static void BM_ColliderFloor(benchmark::State& state) {
    colliders_ensure();
    std::vector<float> p = query_points();
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collider_floor(p[k], p[k + 1], 0.35f, 0.0f, 0.55f, 0.0f));
        k = (k + 2) & (p.size() - 1);
    }
}
BENCHMARK(BM_ColliderFloor);

static void BM_ColliderGridBuild(benchmark::State& state) {
    colliders_ensure();
    for (auto _ : state) {
        // Marks the grid stale before the query, so the figure covers that one query as well as
        // the build.
        collider_table.valid = 0;
        benchmark::DoNotOptimize(collider_overlap(0.0f, 0.0f, 0.35f, 0.0f, 1.8f));
    }
}
BENCHMARK(BM_ColliderGridBuild);

BENCHMARK_MAIN();
