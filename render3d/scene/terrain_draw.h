// The terrain drawn as continuous-distance level of detail: one 33 x 33 patch stretched over the
// nodes of a quadtree on the terrain square, a min/max height pyramid for the node boxes, the four
// terrain programs with their uniforms, the terrain's baked sun shadow, the sun-visibility pass, and
// the reload and release of a map's terrain.
#pragma once
#include <cstdint>
#include <vector>

struct Mesh;
struct Target;

constexpr int CDLOD_LEVELS = 9;
constexpr int CDLOD_GRID = 32;  // quads per patch side
constexpr int CDLOD_INDICES = CDLOD_GRID * CDLOD_GRID * 6;
// The patch's indices run quarter by quarter (x + 2 z of its quadrants), so that each quarter is one
// range of the index buffer.
constexpr int CDLOD_QUARTER_INDICES = CDLOD_INDICES / 4;

// Program slots of terrain_progs: the three lit programs, the sun program, the lit three again without
// snow (TPROG_SNOWLESS + the lit slot) for patches the snow cannot reach, and without snow or rock
// (TPROG_PLAIN + the lit slot) for those that have no steep face either.
enum : int {
    TPROG_SPLIT,
    TPROG_FAR,
    TPROG_NEAR,
    TPROG_SUN,
    TPROG_SNOWLESS,
    TPROG_PLAIN = TPROG_SNOWLESS + 3,
    TPROG_COUNT = TPROG_PLAIN + 3
};

// Patches of the last pass, far and near ones among them, and the draws and program changes that drew
// them.
struct CdlodStats {
    int total, far, near;
    int draws, programs;
};

// One drawn patch: its node, lit program slot (-1 in the sun pass), morph distances, per quarter
// the slot of the program it drew with (its own lit slot, or its snowless or plain twin; -1 in the
// sun pass), and the quarters left out as outside the view (bit q).
struct CdlodPatch {
    int level, bx, bz, prog;
    float start, end;
    int drawn[4];
    int hidden;
};

// whole_patches: every quarter of a listed patch is drawn, those outside the view too.
struct TerrainDev {
    int wire, far_only, no_split, near_only, no_terrain, whole_patches;
};

extern Mesh* cdlod_mesh;
extern float cdlod_ranges[CDLOD_LEVELS];
// [0] minimum, [1] maximum; level L holds (256 >> L)^2 heights, block (bx, bz) at bx + bz * (256 >> L).
extern std::vector<float> cdlod_minmax[2][CDLOD_LEVELS];
extern CdlodStats cdlod_stats;
// When set, every patch drawn is appended to it (debugging and tests).
extern std::vector<CdlodPatch>* cdlod_trace;
extern TerrainDev terrain_dev;
extern uint32_t terrain_progs[TPROG_COUNT];
extern float terrain_far_split, terrain_far_band;
extern float snow_line;
extern float ground_wet;
extern uint32_t terrain_shadow_tex;
extern float terrain_shadow_rot;  // the bits of INT_MAX: never baked
extern int terrain_shadow_gen;    // -1: stale
// The target the current terrain pass draws into and whose depth the sun pass tests against (the
// scene target or the reflection target); null takes the framebuffer bound when the pass starts, with
// its depth texture and size.
extern const Target* terrain_pass_target;
// Sun visibility: the texture of the last sun pass and the done-for-this-pass flag. The lit programs
// take the sun themselves (sun_vis_inline, one draw of the ground a pass) unless R3D_SUN_PASS asks for
// the separate pass, which also lays the ground's depth before the lit one.
extern uint32_t sun_vis_tex;
extern int sun_vis_done;
extern int sun_vis_inline;
extern int sun_vis_drawing;
// 1 when a compute pass places each pass's patch vertices once for the passes that draw them
// (OpenGL 4.3; R3D_TER_VS keeps the placement in every pass's vertex stage).
extern int terrain_verts_shared;

// The 6144 patch indices: per quad (c, j) with v = j * 33 + c, (v, v+33, v+1) and (v+1, v+33, v+34),
// quarter by quarter, and in a quarter row by row with c running fastest.
void cdlod_patch_indices(uint32_t* out);
// range[L] = r0 * 2^L, r0 48 or R3D_CD_R0.
void cdlod_ranges_init();
// The scene's pixels per radian (rows under the vertical view angle) at and above which the ranges
// keep r0: a little under the default scene at 960 x 540 (420 rows under the 42 degree view, 547).
constexpr float CDLOD_FULL_PX_PER_RAD = 540.0f;
// The ranges for a scene of that many rows under that vertical view angle (radians): below the full
// detail scale r0 shrinks with the pixels per radian, so that a patch's vertices keep the spacing on
// the screen they have in the default scene, and drawing fewer rows draws fewer triangles. R3D_CD_R0
// keeps its r0 whatever the scene.
void cdlod_ranges_fit(int rows, float fov);
void cdlod_init();
void cdlod_minmax_build();
void cdlod_minmax_free();
float cdlod_node_size(int level);
bool cdlod_near_in_range(float x0, float z0, float size, float ymin, float ymax, float range);
bool cdlod_far_in_range(float x0, float z0, float size, float ymin, float ymax, float range);
// The lit program a patch over that box uses (TPROG_SPLIT, TPROG_FAR or TPROG_NEAR), overrides included.
int cdlod_program_pick(float x0, float z0, float size, float ymin, float ymax);
// Per node, the brightest red, green and blue of the photograph over it (3 bytes a block, levels as
// the height pyramid), for the photograph the pyramid was built from; empty without one.
extern std::vector<uint8_t> cdlod_photo_max[CDLOD_LEVELS];
void cdlod_photo_build();
// True when no snow can lie on the node: its neighbourhood stays below the lowest the ragged snow line
// reaches, and the photograph there is nowhere bright enough to read as snow.
bool cdlod_snowless(int level, int bx, int bz);
// Per node, the steepest gradient of the height field over it and one texel round it, as the sum of
// the squared central differences (metres) along x and z; levels as the height pyramid.
extern std::vector<float> cdlod_grad_max[CDLOD_LEVELS];
// True when no face of the node is steep enough to show rock.
bool cdlod_rockless(int level, int bx, int bz);
// The lit program slot of the ground over quarter q (x + 2 z) of node (level, bx, bz): its lit slot
// by distance, or that slot's snowless or plain twin where those are built and the quarter allows.
int cdlod_quarter_slot(int level, int bx, int bz, int q);
// Bit q set when quarter q of the node's patch reaches no pixel of the view (its box lies outside a
// side plane of the camera, as a node's box in the selection).
int cdlod_quarters_hidden(int level, int bx, int bz);
bool cdlod_select(int level, int bx, int bz);
// Adds the patch over the node to the pass's list (cdlod_patches_draw draws the list).
void cdlod_patch_draw(int level, int bx, int bz);
// Draws the patches the selection listed: in the sun pass in their order, nearest first; in the lit
// pass by program, each quarter with its own slot, and in the order listed within one program.
void cdlod_patches_draw();

void terrain_init();
void terrain_uniforms_apply(uint32_t program);
void terrain_shadow_bake();
Target* sun_target_ensure(int width, int height);
Target* terrain_sun_pass(int width, int height, uint32_t depth_tex);
void terrain_sun_prepare();
// True when this frame's sun pass has laid the ground's depth in the depth the scene draws with (the
// sun is not inline and the scene is not multisampled): whatever draws next tests against the ground
// already, so the lit ground may come after it and shade only the ground left in sight, to the same
// picture.
bool terrain_lit_after_scene();
void terrain_draw();
void terrain_reload(const char* elevation, float dem_min, float dem_max, float dem_base, float origin_x,
                    float origin_z, const char* ortho, int half);
void terrain_release();
void terrain_init_all();
void terrain_init_part(int part);
