// Wildlife on the generated "tavrin": populating the valley (ranges, spots, animals), the notice of
// twelve hikers against one animal with sight lines through the forest, and the animal step of every
// animal with twelve hikers in the party rows, split into the whole step, sight lines, notice and poses.
// Run from the run folder after the assets are generated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/poses.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/trip/maps.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        ok = map_switch("tavrin");
        items_init();
        if (ply_table.empty()) ply_init();
        // The step benchmarks run on the valley's animals whether or not the populate one ran first.
        if (ok == 1 && animal_list.empty()) {
            species_init();
            animals_populate(world_start.x, world_start.z);
        }
    }
    return ok == 1;
}

// Eleven remote hikers in a ring of 40 m round (x, z), the local one at its centre.
static void party_around(float x, float z) {
    hiker_state.x = x;
    hiker_state.z = z;
    hiker_state.y = terrain_height(x, z);
    hiker_state.speed = 1.4f;
    for (int i = 1; i < 12; ++i) {
        Player* p = ply_table[(size_t)i];
        const float a = 6.2831853f * (float)i / 11.0f;
        p->on = 1;
        p->x = x + std::cos(a) * 40.0f;
        p->z = z + std::sin(a) * 40.0f;
        p->noise = 1.0f;
        p->scent = 1.0f;
        p->still = 0;
        p->hidden = 0;
    }
}

static void BM_AnimalsPopulate(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Thing*> kept;
        for (Thing* t : thing_list)
            if (t->kind != 25 && t->kind != 26) kept.push_back(t);
        thing_list = kept;
        species_init();
        state.ResumeTiming();
        animals_populate(world_start.x, world_start.z);
    }
    state.counters["animals"] = (double)animal_list.size();
    state.counters["ranges"] = (double)range_list.size();
}
BENCHMARK(BM_AnimalsPopulate)->Unit(benchmark::kMillisecond)->Iterations(5);

// A forest animal: the bear nearest a tree-dense spot.
static Animal* forest_animal() {
    for (Animal* a : animal_list)
        if (a->alive && a->sp == 2) return a;
    return animal_list.empty() ? nullptr : animal_list[0];
}

static void BM_NoticeTwelveHikers(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    Animal* a = forest_animal();
    if (!a) {
        state.SkipWithError("no animals");
        return;
    }
    a->calm = 0.0f;
    party_around(a->x + 10.0f, a->z);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int s = 0; s < 12; ++s) {
            const float d = std::hypot(a->x - ply_x(s), a->z - ply_z(s));
            sum += animal_notice(a, s, d) - animal_calm_rate(a, s);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NoticeTwelveHikers)->Unit(benchmark::kMicrosecond);

static void BM_AnimalsTick(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    party_around(world_start.x, world_start.z);
    for (auto _ : state) animals_tick(1.0f / 60.0f, 1.0f / 3600.0f);
    state.counters["animals"] = (double)animal_list.size();
}
BENCHMARK(BM_AnimalsTick)->Unit(benchmark::kMicrosecond);

static void BM_AnimalsSightLines(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    party_around(world_start.x, world_start.z);
    for (auto _ : state) {
        int clear = 0;
        for (const Animal* a : animal_list)
            for (int s = 0; s < 12; ++s)
                clear += animal_sight_line(a->x, a->y + 0.9f, a->z, ply_x(s), hiker_state.y + 0.9f,
                                           ply_z(s));
        benchmark::DoNotOptimize(clear);
    }
}
BENCHMARK(BM_AnimalsSightLines)->Unit(benchmark::kMicrosecond);

static void BM_AnimalsNotice(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    party_around(world_start.x, world_start.z);
    for (Animal* a : animal_list) a->calm = 0.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Animal* a : animal_list)
            for (int s = 0; s < 12; ++s) {
                const float d = std::hypot(a->x - ply_x(s), a->z - ply_z(s));
                if (d < 900.0f) sum += animal_notice(a, s, d);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnimalsNotice)->Unit(benchmark::kMicrosecond);

static void BM_AnimalsPoses(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    for (Animal* a : animal_list) a->speed = 1.0f;
    for (auto _ : state)
        for (Animal* a : animal_list) animal_pose(a);
    state.counters["animals"] = (double)animal_list.size();
}
BENCHMARK(BM_AnimalsPoses)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
