// Scatter layers: many copies of one model kind from a flat list of 32-byte instances, their GPU
// buffers, the 96 m visibility grid and the view generation that tells layers when to re-partition.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

struct Mesh;
struct Model;
struct Prim;
struct Impostor;

// One instance: x, y (base height), z, scale, sin_yaw, cos_yaw, var_a, var_b. The view's cut of an
// impostor list holds in var_b's place the metres the card reaches below its base.
enum : int { INST_FLOATS = 8, INST_BYTES = 32 };

// One instance as the instance buffers hold it: position, scale, sine and cosine of the yaw and the
// two variation values.
inline void scatter_pack_instance(float* p, float x, float y, float z, float scale, float yaw, float var_a,
                                  float var_b) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = scale;
    p[4] = sinf(yaw);
    p[5] = cosf(yaw);
    p[6] = var_a;
    p[7] = var_b;
}

// The instances of one list that can show in a cascade or in the eye's view, in a buffer of their own.
struct CasterCut {
    uint32_t buf = 0;
    int n = 0;
    bool whole = false;  // every instance passed: the source buffer serves
    uint64_t key = 0;    // the source and the matrix the cut was made for; 0 = none
    // Far cards the horizon hides from every eye its bins serve: per instance of the source, 0 not
    // tested, 1 shown, 2 hidden; kept while the source, its partition and the bins hold.
    std::vector<uint8_t> hz_hidden;
    const float* hz_src = nullptr;
    int hz_n = 0, hz_runs = -1, hz_gen = -1;
};
// Cuts per layer: CASTER_SLOTS for each of the five cascades, then as many for the eye's view and
// for the water's mirrored view.
enum : int { CASTER_SLOTS = 8, CUT_VIEW = 5, CUT_MIRROR = 6, CUT_SETS = 7 };

struct Layer {
    Model* model;  // near model; level 0 for a layer with levels
    Impostor* imp;
    bool foliage;
    float wind;
    float flutter;
    float tint[3];
    std::vector<float> inst;  // at least count instances, grown on use up to cap
    int count;
    int cap;
    float near;  // 0 = every instance is near
    float cull;  // 0 = no limit
    uint32_t buf;
    int n_near;
    uint32_t imp_buf;
    uint32_t sh_buf;
    int n_sh;
    int n_far;
    std::vector<float> scratch;  // the partition's output, as many instances as its input
    float last_cam[3];
    float rough;
    bool blade;
    bool flower;
    bool card;
    bool cheap;
    Impostor* atlas;  // a card layer's card texture
    bool streamed;
    bool grounded;
    bool far_fill;  // a far stand drawn only as impostors of another layer's atlas: casts no shadow, owns no atlas
    float far_full;  // a far stand's trees come in, each at its own distance, up to this one (0: all at once)
    int view_gen;  // -1 = stale
    float gcell;   // 0 = no grid
    float gx0, gz0;
    int gnx, gnz;
    std::vector<int> gstart;      // gnx x gnz + 1
    std::vector<float> gsorted;   // instances ordered by cell
    std::vector<float> gymin, gymax;
    float gscale_max;  // largest instance scale of the grid
    // Lists cut to each cascade, to the eye's view and to the mirrored view (CASTER_SLOTS a set: the shadow or near list,
    // one per level, the impostors last), each kept while its source and the matrix hold.
    std::vector<CasterCut> sh_cut;
    int part_runs;  // partitions run: a list's content changes only with it
    std::vector<int> lod_start;  // first instance of each level in scratch, the impostors' last
    int far_start;               // first far instance of a single-model layer in scratch
    std::vector<float> vis;  // the grid's instances
    int n_vis;
    std::vector<Model*> lods;
    int n_lods;
    bool g_on;
    int g_n;
    uint32_t g_src, g_dst, g_cmds, g_counts;
    std::vector<Prim*> g_arena;
    int g_first[16];
    int g_base[16];
    Model* g_model;
    Model* g_model_sh;
    std::vector<float> lod_dist;
    std::vector<int> lod_card;
    std::vector<uint32_t> lod_buf;
    std::vector<int> n_lod;
    std::vector<int> lvl;  // level of each partitioned instance
    Model* card_model = nullptr;  // a card layer's own card mesh, freed with the layer
    std::vector<Model*> owned;    // glTF levels loaded for this layer alone, freed with it
};

struct ScatterView {
    float pos[3];
    float fwd[3];
};

extern std::vector<Layer*> layer_list;
extern int scatter_view_gen;
extern ScatterView* scatter_last_view;  // null until the first view update
// 1 while the water reflection draws: partitions keep what the main view made.
extern int scatter_frozen;
// The unit card of impostor and card draws and a buffer of the one instance (0,0,0,1,0,1,0,0).
extern Mesh* card_mesh;
extern uint32_t ident_instance_buf;

void mesh_bind_instances(Mesh* mesh, uint32_t buffer);
Layer* layer_new(Model* model, int cap, bool foliage, float wind, float near, float cull);
void layer_add(Layer* layer, float x, float y, float z, float scale, float yaw, float var_a, float var_b);
// Room for n instances (at most cap) in the instance list, and for n in the partition's output.
void layer_reserve(Layer* layer, int n);
void layer_scratch_reserve(Layer* layer, int n);
void layer_set_lods(Layer* layer, const std::vector<Model*>& models, const float* dist);
void layer_lod_card(Layer* layer, int level);
void layer_set_impostor(Layer* layer, Impostor* imp);
void scatter_view_update();
void layer_grid_build(Layer* layer, float cell);
int layer_grid_visible(Layer* layer);
void scatter_reset();
// The receivers of the cascade about to be drawn (cascade_cur), for caster_reaches_view: the view's
// sides and the depth from which points read that cascade.
void caster_view_set();
// Whether the shadow of a box (centre c, half extents h), swept along the light away from the sun,
// can fall on those receivers or on their image in the reflecting water.
bool caster_reaches_view(const float* c, const float* h);

// ---- GPU culling (Vulkan) ----

// The compute program (0 = none) and whether it was tried; OpenGL never has one.
extern uint32_t scatter_cull_prog;
extern int scatter_cull_tried;
// The command table: 4 i + k level k of arena prim i, 16 the impostors, 17 + 3 i + s the shadow
// casters of prim i for level s; 20 bytes a command. The compute program's uniform block.
enum : int { CULL_CMDS = 29, CULL_CMD_BYTES = 20, CULL_CMD_IMP = 16, CULL_CMD_SHADOW = 17, CULL_BLOCK_BYTES = 144 };

// 1 when the layer is culled on the GPU; sets it up at the first call and when its count changes.
// Whether tree layers are culled on the GPU: under Vulkan with multi-draw indirect, but not on a software
// device, whose frames the CPU partition draws sooner. An honoured
// R3D_GPU_CULL (dev_value, null when unset or not honoured) of "0" turns it off, any other value on.
bool scatter_cull_wanted(bool vulkan_multidraw, bool software, const char* dev_value);
int layer_gpu_cull(Layer* layer);
bool layer_gpu_cull_eligible(const Layer* layer);
bool layer_lods_mergeable(const Layer* layer);
// One mesh per prim index over every level's prim (g_arena, g_first, g_base, g_model, g_model_sh).
void layer_arena_build(Layer* layer);
// The commands as uploaded, every instance count 0: CULL_CMDS x 5 words.
void layer_gpu_cull_commands(const Layer* layer, uint32_t* out);
// The uniform block of one dispatch for the current camera: CULL_BLOCK_BYTES.
void layer_gpu_cull_block(const Layer* layer, uint32_t* out);
void layer_gpu_cull_run(Layer* layer);

// ---- Drawing ----

// First command (-1 = plain instanced draws), draw count and commands per prim of the indirect mode.
struct IndirectDraw {
    int first, count, per_prim;
};
extern IndirectDraw indirect_draw;
extern int lod_level_cur;  // level layer_draw is drawing, -1 outside
extern int prepass_done;   // the frame sets it between the foliage prepass and the end of the scene pass
extern const int foliage_a2c;
extern int scatter_no_blades, scatter_no_cards, scatter_no_trees;

int layer_program(const Layer* layer, bool shadow, bool card);
void scatter_draw();
void scatter_shadow_draw(const float* light_vp);
void foliage_prepass();
bool layer_lod_casts(const Layer* layer, int level);
void layer_draw(Layer* layer, bool shadow, const float* light_vp, bool use_shadow_list);
void layer_draw_meshes(Layer* layer, Model* model, uint32_t buffer, int count, bool card, bool shadow,
                       const float* light_vp);
void layer_draw_impostors(Layer* layer);
void layer_impostor_shadows(Layer* layer, const float* light_vp);
void layer_draw_depth(Layer* layer, Model* model, uint32_t buffer, int count);
