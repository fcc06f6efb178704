/*
 * Compiles every foliage, impostor and bake program from one table and creates the small objects
 * the scatter code shares. The table row, the FoliageProg value and the slot in foliage_progs are
 * the same number. The blade colours set here are starting values that the seasonal tint later
 * overwrites.
 */
#include "render3d/models/foliage.h"

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "runtime/devswitch.h"

// Shared by the colour and depth variants so both compile with the same switches. Each define
// needs its own newline, as a directive ends with its line.
#define FOLIAGE_DEFS "#define FOLIAGE\n#define WIND\n#define ALPHA_TEST\n#define NEAR_FADE\n"

// Rows must follow the enum: row 7, the plain CARD entry, is FP_CARD. A row left out would still
// compile, shifting later programs and leaving null strings at the end.
const FoliageProgDef foliage_prog_defs[FP_COUNT] = {
    {"model.vert", "model.frag", ""},
    {"model.vert", "model.frag", FOLIAGE_DEFS},
    {"model.vert", "depth.frag", FOLIAGE_DEFS},
    {"model.vert", "model.frag", "#define FOLIAGE\n#define WIND\n#define EQ_PASS\n#define NEAR_FADE\n"},
    {"model.vert", "model.frag", "#define WIND\n"},
    {"model.vert", "model.frag", "#define FOLIAGE\n#define WIND\n#define BLADE\n"},
    {"model.vert", "model.frag", "#define FOLIAGE\n#define WIND\n#define FLOWER\n"},
    {"model.vert", "model.frag", "#define FOLIAGE\n#define WIND\n#define CARD\n"},
    {"model.vert", "model.frag", "#define SHADOW_PASS\n#define WIND\n#define CARD\n"},
    {"model.vert", "model.frag", "#define CARD\n#define CHEAP\n"},
    {"model.vert", "shadow.frag", "#define SHADOW_PASS\n"},
    {"model.vert", "shadow.frag", "#define SHADOW_PASS\n#define WIND\n"},
    {"model.vert", "shadow.frag", "#define SHADOW_PASS\n#define WIND\n#define ALPHA_TEST\n"},
    {"impostor.vert", "impostor.frag", ""},
    {"impostor.vert", "impostor.frag", "#define SHADOW_PASS\n"},
    {"model.vert", "bake.frag", ""},
    {"model.vert", "bake.frag", "#define FLOWER\n"},
    {"model.vert", "bake.frag", "#define CARD\n"},
    {"impostor.vert", "impostor.frag", "#define GROUND_LOOKUP\n"},
};

uint32_t foliage_progs[FP_COUNT];
float blade_base_color[3];
float blade_tip_color[3];
float tint_white[3];

// Has to run before any layer is made, because it empties layer_list at the end.
void foliage_programs_init() {
    atlas_dump = r3d_dev_has("R3D_DUMP_ATLAS") ? 1 : 0;
    for (int i = 0; i < FP_COUNT; i++)
        foliage_progs[i] = program_build(foliage_prog_defs[i].vs, foliage_prog_defs[i].fs, foliage_prog_defs[i].defines);
    // Colours are counts of 1/65536, so 2949 is about 0.045. They match the b0 and t0 values in
    // foliage_season_tint.
    const float k = 1.0f / 65536.0f;
    blade_base_color[0] = 2949 * k, blade_base_color[1] = 3932 * k, blade_base_color[2] = 1638 * k;
    blade_tip_color[0] = 14418 * k, blade_tip_color[1] = 17695 * k, blade_tip_color[2] = 8520 * k;
    tint_white[0] = tint_white[1] = tint_white[2] = 1.0f;
    card_mesh = mesh_card_new();
    static const float ident[8] = {0, 0, 0, 1, 0, 1, 0, 0};
    ident_instance_buf = gpu_buffer_new();
    gpu_buffer_data(ident_instance_buf, sizeof ident, ident, 0);
    layer_list.clear();
}
