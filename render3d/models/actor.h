// Actors: placed instances of models with their own transform, tints, visibility, pose and outline,
// drawn by the lit pass, the reflection pass and once per shadow cascade with six actor programs.
#pragma once
#include <cstdint>
#include <vector>

struct Mesh;
struct Model;
struct Skin;

// A run of an actor's own index list: shown primitives that share their textures and tint.
struct ActorRun {
    int first, count;
    int diff, nrm, arm;
    float tint[3];
    // Its first closed indices: triangles of pieces that close up, wound outwards, whose back faces
    // cannot show from outside.
    int closed;
};

// A skinned actor's shown vertices in the order of its index list: their rest shape and weights as
// read back from the model's buffers when the list is made, and the vertices posed by the bones they
// were last skinned with, which every pass draws.
struct ActorVerts {
    int n;
    std::vector<float> rest;      // 6 per vertex: position, normal
    std::vector<float> weights;   // 4 per vertex
    std::vector<uint8_t> joints;  // 4 per vertex
    std::vector<float> posed;     // 6 per vertex
    std::vector<float> bones;     // 16 per joint: the pose of posed
    uint32_t buf;                 // posed, on the GPU (the texture coordinates are the list's own)
};

// Per-primitive tint: on flag, then the colour.
struct ActorTint {
    int32_t on;
    float r, g, b;
};

struct Actor {
    Model* model;  // null: never drawn
    float x, y, z;
    float yaw;
    float scale;
    float* tint;  // 3 floats
    float rough;
    float* mat;  // 16 floats, column-major: what is drawn
    int visible;
    int cast_hidden;
    int casts;
    int id;
    int cutout;
    float emissive;
    Skin* skin;        // own pose; null draws the model's skin
    ActorTint* ptint;  // one per primitive, or null
    int* hide;         // one per primitive, or null
    float radius;      // before scaling; 0 skips the view tests
    float cull;        // ground-plane distance limit; 0 never culls
    float outline;     // outline width in model units; 0 none
    float* ocol;       // 3 floats, or null for white
    // A model with merged buffers is drawn through an index list of the actor's own over them, its
    // shown primitives in runs; remade when what the actor shows or its tints change (runs_key).
    // A skinned actor's list is over buffers of its own (verts), skinned on the CPU once a pose.
    // Its index list is the lit list (lit_count indices, the runs), then coarser lists for the
    // shadow, one per ACTOR_SHADOW_CELLS entry (0 indices where none was made).
    Mesh* dmesh;
    ActorVerts* verts;
    ActorRun* runs;
    int n_runs;
    int lit_count;
    int shadow_first[3], shadow_count[3];
    uint64_t runs_key;
    // Where the actor's shadow can fall (box centre, half extents) for the sun and place in
    // reach_key; reach[3] < 0 when it cannot be bounded.
    float reach[6];
    float reach_key[6];
};

// The cells within which the shadow lists of a skinned actor merge the vertices of one joint, in model
// units; a cascade draws the coarsest list whose cell is no larger than its texel.
constexpr float ACTOR_SHADOW_CELLS[3] = {0.025f, 0.05f, 0.1f};

struct AcProg {
    int prog;
    int l_model, l_lvp, l_tint, l_rough, l_emis, l_view, l_proj, l_out, l_ocol, l_mh;
    int scene_frame;  // the actor pass whose shared uniforms the program holds
};

extern std::vector<Actor*>* actor_list;  // null until the programs or the first actor exist
extern int actor_last_id;
extern int actor_pass_count;
extern AcProg acprog_plain, acprog_alpha, acprog_shadow, acprog_shadow_alpha, acprog_outline, acprog_outline_alpha;
// Rigid actors sharing a model and its looks, drawn instanced; actor_batching 0 draws each alone.
extern AcProg acprog_batch, acprog_batch_shadow;
extern int actor_batching;
// Written by the water reflection pass around its actor pass: the mirrored view tests centres below
// the plane.
extern int actor_refl_on;
extern float actor_refl_level;

void actor_programs_init();
AcProg acprog_new(const char* vs, const char* fs, const char* defines);
Actor* actor_new(Model* model);
void actor_place(Actor* a, float x, float y, float z, float yaw);
void actor_tint_mesh(Actor* a, const char* material, float r, float g, float b);
void actor_hide_mesh(Actor* a, const char* material, int hidden);
// Drops a listed actor and frees it (its arrays and its own pose); an unlisted one is left alone.
void actor_remove(Actor* a);
void actor_free(Actor* a);
// Frees every listed actor except those in keep; the list becomes the kept actors, in keep order.
void actors_reset(Actor* const* keep = nullptr, int n_keep = 0);
void acprog_use(AcProg* p);
bool actor_visible(const Actor* a, int shadow);
void actor_draw(Actor* a, const AcProg* p, int shadow);
// Makes the actor's runs over its model's merged buffers (a skinned actor's over its own) if what it
// shows changed, and poses a skinned actor's vertices if its bones moved; false when the model has no
// merged buffers and is rigid, or a skinned model's vertices cannot be read (it is drawn primitive by
// primitive, a skinned one in its rest shape).
bool actor_runs_update(Actor* a);
// Draws the actor's runs: all in one draw without textures (0), run by run with the base colour
// bound (1), or with every texture and the run's tint (2). front_only culls the back faces of each
// run's closed part and draws its rest with both; false leaves the face culling as it is.
void actor_runs_draw(const Actor* a, const AcProg* p, int textures, bool front_only);
// Whether cascade c can be left without the actor: an earlier cascade's map holds every point its
// shadow can fall on, all of them nearer than that cascade's split.
bool actor_cascade_spared(Actor* a, int c);
void actors_draw();
// Drops the batches of actors drawn as one (done with the actor list's reset and new programs).
void actor_batches_free();
void actors_shadow_draw(const float* light_vp);
bool sphere_in_light_frustum(const float* light_vp, float x, float y, float z, float r);
// The skin an actor draws with: its own, else its model's; null for a rigid actor.
Skin* actor_skin(const Actor* a);
// Primitives that an actor draws (those not hidden).
int actor_drawn_prims(const Actor* a);
