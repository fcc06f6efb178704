// Ground for the ground-cover tests: a height field of one sample a metre around the origin, shaped
// by a function of x and z, with no map (water at 0), no photograph and no camp.
#pragma once
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "render3d/models/cover.h"
#include "render3d/models/streams.h"
#include "render3d/scene/terrain_height.h"

struct CoverGround {
    std::vector<float> field;
    bool lanes_fresh = rng_streams == nullptr;
    uint32_t lanes[RNG_LANES] = {};
    template <typename F>
    explicit CoverGround(F height) : field((size_t)TERRAIN_N * TERRAIN_N) {
        for (int j = 0; j < TERRAIN_N; j++)
            for (int i = 0; i < TERRAIN_N; i++)
                field[(size_t)j * TERRAIN_N + i] = height((float)(i - TERRAIN_N / 2), (float)(j - TERRAIN_N / 2));
        terrain_frame = TerrainFrame{TERRAIN_N / 2, 0, 0};
        terrain_texel_scale = 0.0f;
        height_field = field.data();
        map_current = nullptr;
        camp_ring = CampRing{};
        if (!lanes_fresh)
            for (int i = 0; i < RNG_LANES; i++) lanes[i] = rng_streams[i];
    }
    // The random lanes go back to what they were, so that the generator's draws leak into no other test.
    ~CoverGround() {
        height_field = nullptr;
        terrain_texel_scale = 0.0f;
        camp_ring = CampRing{};
        if (lanes_fresh) rng_streams = nullptr;
        else
            for (int i = 0; i < RNG_LANES; i++) rng_streams[i] = lanes[i];
    }
};

// The instances one 32 m cell of a stream of the kind generates, 8 floats each.
inline std::vector<float> cover_cell(int kind, int cx, int cz, int band) {
    Stream s{};
    s.size = 32;
    s.kind = kind;
    CellFill f{};
    scatter_cell_fill(&s, cx, cz, band, &f);
    f.inst.resize((size_t)f.count * 8);
    return f.inst;
}
