// Foliage programs: every program variant the scatter layers draw with, the impostor and bake
// programs, and the scatter's shared objects.
#pragma once
#include <cstdint>

// Indices into foliage_progs, in build order.
enum FoliageProg : int {
    FP_PLAIN,
    FP_FOLIAGE,
    FP_FOLIAGE_DEPTH,
    FP_EQUAL,
    FP_WIND,
    FP_BLADE,
    FP_FLOWER,
    FP_CARD,
    FP_CARD_SHADOW,
    FP_CHEAP_CARD,
    FP_SHADOW,
    FP_WIND_SHADOW,
    FP_FOLIAGE_SHADOW,
    FP_IMPOSTOR,
    FP_IMPOSTOR_SHADOW,
    FP_BAKE,
    FP_FLOWER_BAKE,
    FP_CARD_BAKE,
    FP_IMPOSTOR_LOOKUP,  // the impostors of GPU-culled lists, which read the ground themselves
    FP_COUNT
};

struct FoliageProgDef {
    const char* vs;
    const char* fs;
    const char* defines;
};
extern const FoliageProgDef foliage_prog_defs[FP_COUNT];

extern uint32_t foliage_progs[FP_COUNT];
extern float blade_base_color[3];
extern float blade_tip_color[3];
extern float tint_white[3];

void foliage_programs_init();
