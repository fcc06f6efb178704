// Actors and the six actor programs.
#include "render3d/models/actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/gpu/texture.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/scatter.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"

std::vector<Actor*>* actor_list = nullptr;
int actor_last_id = 0;
int actor_pass_count = 0;
AcProg acprog_plain, acprog_alpha, acprog_shadow, acprog_shadow_alpha, acprog_outline, acprog_outline_alpha;
int actor_refl_on = 0;
float actor_refl_level = 0.0f;

// Mat4 copy of the light matrix for the sphere test.
static Mat4* light_frustum_scratch = nullptr;

// Rigid actors that show the same model with the same looks (the primitives shown, their tints,
// emissive, roughness) draw as one batch: each run once, instanced by the actors' model matrices. A
// batch's list is made as its first actor's; actors join in each pass they are drawn in, so one
// moved, hidden or removed draws at its new place or not at all. The matrices of each pass kind (the
// lit pass, the reflection, each cascade) keep a buffer of their own, written when they change.
constexpr int ACTOR_BATCH_SLOTS = 2 + SHADOW_CASCADES;
constexpr int ACTOR_BATCH_KEEP = 64;  // batches kept before those unused for a while go
struct ActorBatchSlot {
    uint32_t buf;
    std::vector<float> held;  // 16 floats per instance, as in buf
};
struct ActorBatch {
    const Model* model;
    const Mesh* src;  // the vertex buffers drawn from, with its first attribute's buffer, index
    int32_t src_buf, src_ebo;  // buffer and count when made
    uint32_t src_count;
    uint64_t looks_key;
    float emis, rough;
    Mesh* mesh;  // made once two actors meet in a pass
    ActorRun* runs;
    int n_runs, lit_count;
    int shadow_first[3], shadow_count[3];  // coarser lists for the shadow after the lit one
    int last_pass;
    std::vector<Actor*> members;  // of the pass being drawn
    ActorBatchSlot slots[ACTOR_BATCH_SLOTS];
};
static std::vector<ActorBatch*> actor_batches;
int actor_batching = 1;
static std::vector<ActorBatch*> actor_batches_met;  // those with members in the pass being drawn
AcProg acprog_batch, acprog_batch_shadow;

static void actor_tex_bind(int unit, int texture) {
    gpu_active_unit(unit);
    gpu_bind_texture(1, texture);
}

AcProg acprog_new(const char* vs, const char* fs, const char* defines) {
    AcProg p;
    memset(&p, 0, sizeof p);
    p.prog = (int)program_build(vs, fs, defines);
    uint32_t id = (uint32_t)p.prog;
    int* locs[] = {&p.l_model, &p.l_lvp, &p.l_tint, &p.l_rough, &p.l_emis,
                   &p.l_view, &p.l_proj, &p.l_out, &p.l_ocol, &p.l_mh};
    const char* names[] = {"u_model", "u_light_vp", "u_tint", "u_rough_scale", "u_emissive",
                           "u_view", "u_proj", "u_outline", "u_outline_col", "u_model_h"};
    const int n_locs = (int)(sizeof names / sizeof names[0]);
    for (int i = 0; i < n_locs; i++) *locs[i] = -1;
    p.scene_frame = -1;
    if (id) {
        for (int i = 0; i < n_locs; i++) *locs[i] = gpu_uniform_location(id, names[i]);
        gpu_use_program(id);
        gpu_uniform1i(gpu_uniform_location(id, "u_diff"), 0);
        gpu_uniform1i(gpu_uniform_location(id, "u_nrm"), 1);
        gpu_uniform1i(gpu_uniform_location(id, "u_arm"), 2);
    }
    return p;
}

void actor_programs_init() {
    // A second start-up replaces the six programs; the actor list stays.
    for (AcProg* p : {&acprog_plain, &acprog_alpha, &acprog_shadow, &acprog_shadow_alpha, &acprog_outline,
                      &acprog_outline_alpha, &acprog_batch, &acprog_batch_shadow})
        if (p->prog > 0) gpu_program_free((uint32_t)p->prog);
    actor_batches_free();
    acprog_plain = acprog_new("skin.vert", "model.frag", "");
    acprog_alpha = acprog_new("skin.vert", "model.frag", "#define ALPHA_TEST\n");
    acprog_shadow = acprog_new("skin.vert", "shadow.frag", "#define SHADOW_PASS\n");
    acprog_shadow_alpha = acprog_new("skin.vert", "shadow.frag", "#define SHADOW_PASS\n#define ALPHA_TEST\n");
    acprog_outline = acprog_new("skin.vert", "outline.frag", "#define OUTLINE\n");
    acprog_outline_alpha = acprog_new("skin.vert", "outline.frag", "#define OUTLINE\n#define ALPHA_TEST\n");
    acprog_batch = acprog_new("skin.vert", "model.frag", "#define INSTANCED\n");
    acprog_batch_shadow = acprog_new("skin.vert", "shadow.frag", "#define SHADOW_PASS\n#define INSTANCED\n");
    if (!actor_list) actor_list = new std::vector<Actor*>();
}

static int actor_prim_count(const Actor* a) { return a->model ? (int)a->model->prims.size() : 0; }

Actor* actor_new(Model* model) {
    Actor* a = new Actor();
    a->model = model;
    a->scale = 1.0f;
    a->tint = new float[3]{1.0f, 1.0f, 1.0f};
    a->rough = 1.0f;
    a->mat = new float[16]();
    for (int i = 0; i < 4; i++) a->mat[5 * i] = 1.0f;
    a->visible = 1;
    a->casts = 1;
    a->id = ++actor_last_id;
    if (model) a->radius = (model->radius > model->height ? model->radius : model->height) + 1.0f;
    a->cull = 450.0f;
    if (!actor_list) actor_list = new std::vector<Actor*>();
    actor_list->push_back(a);
    return a;
}

void actor_place(Actor* a, float x, float y, float z, float yaw) {
    a->x = x;
    a->y = y;
    a->z = z;
    a->yaw = yaw;
    Mat4 m;
    mat4_model(&m, x, y, z, yaw, a->scale);
    memcpy(a->mat, m.m, sizeof m.m);
}

static bool actor_prim_named(const Prim* p, const char* material) {
    return p->name && material && strcmp(p->name, material) == 0;
}

void actor_tint_mesh(Actor* a, const char* material, float r, float g, float b) {
    if (!a->model) return;
    int n = actor_prim_count(a);
    if (!a->ptint) a->ptint = new ActorTint[n + 1]();
    for (int i = 0; i < n; i++)
        if (actor_prim_named(a->model->prims[i], material)) a->ptint[i] = {1, r, g, b};
}

void actor_hide_mesh(Actor* a, const char* material, int hidden) {
    if (!a->model) return;
    int n = actor_prim_count(a);
    if (!a->hide) a->hide = new int[n + 1]();
    for (int i = 0; i < n; i++)
        if (actor_prim_named(a->model->prims[i], material)) a->hide[i] = hidden != 0;
}

// The actor's own index list and the buffers of its skinned vertices.
static void actor_dmesh_free(Actor* a) {
    if (a->dmesh) {
        gpu_mesh_free(a->dmesh);
        delete a->dmesh;
        a->dmesh = nullptr;
    }
    if (a->verts) {
        gpu_buffer_free(a->verts->buf);
        delete a->verts;
        a->verts = nullptr;
    }
}

void actor_free(Actor* a) {
    if (!a) return;
    delete[] a->tint;
    delete[] a->mat;
    delete[] a->ptint;
    delete[] a->hide;
    delete[] a->ocol;
    delete[] a->runs;
    actor_dmesh_free(a);
    skin_clone_free(a->skin);
    delete a;
}

void actor_remove(Actor* a) {
    std::vector<Actor*>* next = new std::vector<Actor*>();
    Actor* gone = nullptr;
    if (actor_list)
        for (Actor* b : *actor_list) {
            if (b->id != a->id) next->push_back(b);
            else gone = b;
        }
    delete actor_list;
    actor_list = next;
    // Only a listed actor belongs to the list; it goes with its arrays and own pose.
    if (gone) actor_free(gone);
}

void actors_reset(Actor* const* keep, int n_keep) {
    std::vector<Actor*>* next = new std::vector<Actor*>();
    for (int i = 0; i < n_keep; i++)
        if (keep[i] && std::find(next->begin(), next->end(), keep[i]) == next->end()) next->push_back(keep[i]);
    if (actor_list)
        for (Actor* b : *actor_list)
            if (std::find(next->begin(), next->end(), b) == next->end()) actor_free(b);
    delete actor_list;
    actor_list = next;
    outlines_clear();
    actor_batches_free();
}

void acprog_use(AcProg* p) {
    if (p->scene_frame == actor_pass_count) return;
    p->scene_frame = actor_pass_count;
    uint32_t id = (uint32_t)p->prog;
    gpu_use_program(id);
    gpu_uniform_mat4(p->l_view, camera_matrices.view.m);
    gpu_uniform_mat4(p->l_proj, camera_matrices.proj.m);
    gpu_uniform1f(p->l_mh, 0.0f);
    light_uniforms_apply(id);
    shadow_uniforms_apply(id);
    scene_uniforms_apply(id);
}

bool actor_visible(const Actor* a, int shadow) {
    if (!a->model) return false;
    if (!a->visible && (!shadow || !a->cast_hidden)) return false;
    if (shadow && !a->casts) return false;
    if (a->cull != 0.0f) {
        float dx = a->x - camera_state.position.x, dz = a->z - camera_state.position.z;
        float d2 = dx * dx + dz * dz;
        float limit = a->cull;
        if (shadow && limit > 300.0f) limit = 300.0f;
        if (limit * limit < d2) return false;
    }
    if (shadow) return true;
    if (a->radius == 0.0f) return true;
    float r = a->radius * a->scale;
    float cy = a->y + r;
    if (actor_refl_on) {
        // The reflection clips away all below its clip height.
        if (cy + 1.5f * r < reflection_clip_y) return false;
        cy = 2.0f * actor_refl_level - cy;
    }
    return camera_sphere_visible(a->x, cy, a->z, 1.5f * r);
}

Skin* actor_skin(const Actor* a) {
    if (a->skin) return a->skin;
    return a->model ? a->model->skin : nullptr;
}

int actor_drawn_prims(const Actor* a) {
    int n = actor_prim_count(a), u = 0;
    for (int i = 0; i < n; i++) u += !(a->hide && a->hide[i]);
    return u;
}

static bool actor_runs_make(Actor* a);

static uint64_t key_mix(uint64_t h, uint32_t v) { return (h ^ v) * 1099511628211ull; }

static uint32_t float_bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// The tint a shown primitive is drawn with: its own, else the actor's.
static void actor_prim_tint(const Actor* a, int i, float* out) {
    const bool own = a->ptint && a->ptint[i].on;
    out[0] = own ? a->ptint[i].r : a->tint[0];
    out[1] = own ? a->ptint[i].g : a->tint[1];
    out[2] = own ? a->ptint[i].b : a->tint[2];
}

// Reads count elements of comps floats of a vertex attribute from vertex first on; components the
// attribute lacks (all of them when the mesh has none) are 0.
static bool actor_attr_read(const Mesh* mesh, int slot, uint32_t first, int count, int comps, float* out) {
    const MeshAttr& at = mesh->attrs[slot];
    std::fill(out, out + (size_t)count * comps, 0.0f);
    if (slot >= mesh->n_attrs || at.size <= 0 || count <= 0) return true;
    const int bytes = at.type == 2 ? 1 : at.type == 3 ? 2 : 4, elem = at.size * bytes;
    const int stride = at.stride > 0 ? at.stride : elem;
    const int64_t from = (int64_t)at.offset + (int64_t)first * stride;
    const int64_t len = (int64_t)(count - 1) * stride + elem;
    std::vector<uint8_t> raw((size_t)len);
    if (!gpu_buffer_read((uint32_t)at.buffer, from, len, raw.data())) return false;
    const int take = at.size < comps ? at.size : comps;
    const float scale = !at.normalised || at.type == 1 ? 1.0f : at.type == 2 ? 1.0f / 255.0f : 1.0f / 65535.0f;
    for (int v = 0; v < count; v++) {
        const uint8_t* e = raw.data() + (size_t)v * stride;
        for (int c = 0; c < take; c++) {
            float f;
            if (at.type == 2) f = (float)e[c];
            else if (at.type == 3) {
                uint16_t u;
                memcpy(&u, e + 2 * c, 2);
                f = (float)u;
            } else memcpy(&f, e + 4 * c, 4);
            out[(size_t)v * comps + c] = f * scale;
        }
    }
    return true;
}

// Reads the first count indices of mesh's index buffer (bytes, shorts or words) into out; false when
// they cannot be read.
static bool actor_indices_read(const Mesh* mesh, int count, std::vector<uint32_t>* out) {
    const int isize = mesh->itype == GL_UNSIGNED_SHORT ? 2 : mesh->itype == GL_UNSIGNED_BYTE ? 1 : 4;
    std::vector<uint8_t> raw((size_t)count * isize);
    if (!gpu_buffer_read((uint32_t)mesh->ebo, 0, (int64_t)raw.size(), raw.data())) return false;
    out->resize((size_t)count);
    for (size_t i = 0; i < out->size(); i++) {
        const uint8_t* q = &raw[i * isize];
        (*out)[i] = isize == 1 ? q[0]
                  : isize == 2 ? (uint32_t)(q[0] | q[1] << 8)
                               : (uint32_t)(q[0] | q[1] << 8 | q[2] << 16 | (uint32_t)q[3] << 24);
    }
    return true;
}

// Flags the triangles idx[0..count) that belong to a closed piece wound outwards, over vertices
// that are one where their kf key floats (the position first) are equal: every edge of the piece is
// met once each way, and it encloses a volume of its own (two faces back to back enclose none). From
// outside such a piece only its front faces can show.
static std::vector<uint8_t> actor_closed_tris(const uint32_t* idx, int count, const float* keys, int kf, int n_verts) {
    const int n_tris = count / 3;
    std::vector<uint8_t> flag((size_t)n_tris, 0);
    std::vector<uint32_t> order;
    for (int k = 0; k < n_tris * 3; k++) {
        if (idx[k] >= (uint32_t)n_verts) return flag;
        order.push_back(idx[k]);
    }
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    const size_t kb = (size_t)kf * sizeof(float);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = memcmp(keys + (size_t)a * kf, keys + (size_t)b * kf, kb);
        return c != 0 ? c < 0 : a < b;
    });
    std::unordered_map<uint32_t, uint32_t> weld;
    weld.reserve(order.size());
    uint32_t id = 0;
    for (size_t i = 0; i < order.size(); i++) {
        if (i > 0 && memcmp(keys + (size_t)order[i] * kf, keys + (size_t)order[i - 1] * kf, kb) != 0) id++;
        weld[order[i]] = id;
    }
    std::vector<uint32_t> root(id + 1);
    for (uint32_t i = 0; i <= id; i++) root[i] = i;
    auto find = [&](uint32_t x) {
        while (root[x] != x) x = root[x] = root[root[x]];
        return x;
    };
    std::vector<uint32_t> w((size_t)n_tris * 3);
    std::vector<uint64_t> edges;
    for (int t = 0; t < n_tris; t++) {
        uint32_t* c = &w[(size_t)t * 3];
        for (int e = 0; e < 3; e++) c[e] = weld[idx[t * 3 + e]];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;  // no area: never drawn
        for (int e = 0; e < 3; e++) edges.push_back((uint64_t)c[e] << 32 | c[(e + 1) % 3]);
        root[find(c[1])] = find(c[0]);
        root[find(c[2])] = find(c[0]);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<uint8_t> open(id + 1, 0);
    for (size_t i = 0; i < edges.size(); i++) {
        const uint64_t back = edges[i] << 32 | edges[i] >> 32;
        if ((i > 0 && edges[i] == edges[i - 1]) || (i + 1 < edges.size() && edges[i] == edges[i + 1]) ||
            !std::binary_search(edges.begin(), edges.end(), back))
            open[find((uint32_t)(edges[i] >> 32))] = 1;
    }
    // Each piece's signed volume against its size: positive and not flat.
    std::vector<double> vol(id + 1, 0.0), lo((size_t)(id + 1) * 3, 1e30), hi((size_t)(id + 1) * 3, -1e30);
    for (int t = 0; t < n_tris; t++) {
        const uint32_t* c = &w[(size_t)t * 3];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        const float* p[3];
        for (int v = 0; v < 3; v++) p[v] = keys + (size_t)idx[t * 3 + v] * kf;
        const uint32_t r = find(c[0]);
        vol[r] += (double)p[0][0] * ((double)p[1][1] * p[2][2] - (double)p[1][2] * p[2][1]) -
                  (double)p[0][1] * ((double)p[1][0] * p[2][2] - (double)p[1][2] * p[2][0]) +
                  (double)p[0][2] * ((double)p[1][0] * p[2][1] - (double)p[1][1] * p[2][0]);
        for (int v = 0; v < 3; v++)
            for (int k = 0; k < 3; k++) {
                lo[(size_t)r * 3 + k] = std::min(lo[(size_t)r * 3 + k], (double)p[v][k]);
                hi[(size_t)r * 3 + k] = std::max(hi[(size_t)r * 3 + k], (double)p[v][k]);
            }
    }
    for (uint32_t r = 0; r <= id; r++) {
        if (find(r) != r || open[r] || hi[(size_t)r * 3] < lo[(size_t)r * 3]) continue;
        double size = 0.0;
        for (int k = 0; k < 3; k++) size = std::max(size, hi[(size_t)r * 3 + k] - lo[(size_t)r * 3 + k]);
        if (!(vol[r] / 6.0 > 1e-4 * size * size * size)) open[r] = 1;
    }
    for (int t = 0; t < n_tris; t++) {
        const uint32_t* c = &w[(size_t)t * 3];
        flag[(size_t)t] = !(c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) && !open[find(c[0])];
    }
    return flag;
}

// The key floats of actor_closed_tris for a skinned set: position, joints and weights (vertices that
// meet at rest part when they follow other bones).
static std::vector<float> actor_verts_keys(const ActorVerts* v) {
    std::vector<float> keys((size_t)v->n * 11);
    for (int i = 0; i < v->n; i++) {
        float* k = &keys[(size_t)i * 11];
        for (int c = 0; c < 3; c++) k[c] = v->rest[(size_t)i * 6 + c] + 0.0f;  // -0 and 0 are one place
        for (int c = 0; c < 4; c++) {
            k[3 + c] = (float)v->joints[(size_t)i * 4 + c];
            k[7 + c] = v->weights[(size_t)i * 4 + c];
        }
    }
    return keys;
}

// The positions of a rigid source's vertices that index names (none when they cannot be read).
static std::vector<float> actor_source_keys(const Mesh* src, const std::vector<uint32_t>& index, int* n_verts) {
    uint32_t n = 0;
    for (uint32_t k : index) n = std::max(n, k + 1);
    std::vector<float> keys((size_t)n * 3);
    *n_verts = (int)n;
    if (n == 0 || !actor_attr_read(src, 0, 0, (int)n, 3, keys.data())) *n_verts = 0;
    for (float& f : keys) f += 0.0f;
    return keys;
}

// Puts each run's triangles of closed pieces (over all the runs' first lit indices) before its
// others, each part in its order, and counts them into the run's closed.
static void actor_runs_split(ActorRun* runs, int n_runs, std::vector<uint32_t>* index, int lit,
                             const std::vector<float>& keys, int kf, int n_verts) {
    const std::vector<uint8_t> flag = actor_closed_tris(index->data(), lit, keys.data(), kf, n_verts);
    std::vector<uint32_t> part;
    for (int r = 0; r < n_runs; r++) {
        ActorRun& run = runs[r];
        run.closed = 0;
        if (run.first % 3 != 0 || run.count % 3 != 0 || run.first + run.count > lit) continue;
        part.clear();
        for (int pass = 0; pass < 2; pass++)
            for (int t = run.first / 3; t < (run.first + run.count) / 3; t++)
                if (flag[(size_t)t] == (pass == 0))
                    part.insert(part.end(), index->begin() + t * 3, index->begin() + t * 3 + 3);
        for (int t = run.first / 3; t < (run.first + run.count) / 3; t++) run.closed += flag[(size_t)t] * 3;
        std::copy(part.begin(), part.end(), index->begin() + run.first);
    }
}

// Appends a shown primitive's vertices to the actor's skinned set and its indices, moved to them, to
// index; false when its data cannot be read or an index names no vertex of it.
static bool actor_verts_add(ActorVerts* v, const Model* m, const Prim* pr, std::vector<float>* uv,
                            std::vector<uint32_t>* index) {
    const Mesh* src = m->merged ? m->merged : pr->mesh;
    const uint32_t first = m->merged ? pr->vfirst : 0;
    const int n = pr->verts, count = pr->mesh ? (int)pr->mesh->count : 0;
    if (!src || n <= 0 || count <= 0) return true;
    std::vector<uint32_t> idx((size_t)count);
    if (m->merged) {
        if (pr->ifirst > m->merged_index.size() || (size_t)count > m->merged_index.size() - pr->ifirst) return false;
        for (int k = 0; k < count; k++) idx[k] = m->merged_index[pr->ifirst + k] - first;
    } else if (src->ebo > 0) {
        if (!actor_indices_read(src, count, &idx)) return false;
    } else {
        for (int k = 0; k < count; k++) idx[k] = (uint32_t)k;
    }
    const uint32_t base = (uint32_t)v->n;
    for (uint32_t k : idx) {
        if (k >= (uint32_t)n) return false;
        index->push_back(base + k);
    }
    std::vector<float> pos((size_t)n * 3), nrm((size_t)n * 3), joints((size_t)n * 4);
    v->weights.resize((size_t)(v->n + n) * 4);
    uv->resize((size_t)(v->n + n) * 2);
    if (!actor_attr_read(src, 0, first, n, 3, pos.data()) || !actor_attr_read(src, 1, first, n, 3, nrm.data()) ||
        !actor_attr_read(src, 2, first, n, 2, uv->data() + (size_t)v->n * 2) ||
        !actor_attr_read(src, 5, first, n, 4, joints.data()) ||
        !actor_attr_read(src, 6, first, n, 4, v->weights.data() + (size_t)v->n * 4))
        return false;
    for (int i = 0; i < n; i++) {
        v->rest.insert(v->rest.end(), {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], nrm[3 * i], nrm[3 * i + 1],
                                       nrm[3 * i + 2]});
        for (int c = 0; c < 4; c++) {
            const float j = joints[4 * i + c];
            v->joints.push_back((uint8_t)(j < 0.0f ? 0 : j >= (float)(SKIN_MAX_JOINTS - 1) ? SKIN_MAX_JOINTS - 1 : j + 0.5f));
        }
    }
    v->n += n;
    return true;
}

// Poses the actor's vertices by its bones when they moved since the last time; a joint past the skin's
// leaves its share of the vertex in the rest shape.
static void actor_verts_pose(Actor* a) {
    ActorVerts* v = a->verts;
    const Skin* s = actor_skin(a);
    if (!v || !s || !a->dmesh) return;
    const size_t nb = (size_t)(s->n_joints > 0 ? s->n_joints : 0) * 16;
    const float* bones = nb ? s->bones[0].m : nullptr;
    if (v->buf && v->bones.size() == nb && (nb == 0 || memcmp(v->bones.data(), bones, nb * 4) == 0)) return;
    v->bones.assign(bones, bones + nb);
    v->posed.resize((size_t)v->n * 6);
    static const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < v->n; i++) {
        const float* r = &v->rest[(size_t)i * 6];
        const float* w = &v->weights[(size_t)i * 4];
        float* o = &v->posed[(size_t)i * 6];
        const float wsum = w[0] + w[1] + w[2] + w[3];
        // Vertices without weights stay in the rest shape.
        if (!(wsum > 0.0001f)) {
            memcpy(o, r, 6 * sizeof(float));
            continue;
        }
        float b[16] = {};
        for (int c = 0; c < 4; c++) {
            const int j = v->joints[(size_t)i * 4 + c];
            const float* m = (size_t)j * 16 < nb ? bones + (size_t)j * 16 : ident;
            for (int k = 0; k < 16; k++) b[k] += w[c] * m[k];
        }
        for (int k = 0; k < 3; k++) {
            o[k] = b[k] * r[0] + b[4 + k] * r[1] + b[8 + k] * r[2] + b[12 + k];
            o[3 + k] = b[k] * r[3] + b[4 + k] * r[4] + b[8 + k] * r[5];
        }
    }
    // A Vulkan buffer that a frame in flight reads would be waited for: the pose goes into a new one
    // under the same name, and the old one goes when its frames are done.
    if (v->buf && gpu_is_vulkan()) gpu_buffer_free(v->buf);
    const bool fresh = v->buf == 0;
    if (fresh) v->buf = gpu_buffer_new();
    gpu_buffer_data(v->buf, (int64_t)v->posed.size() * 4, v->posed.data(), 1);
    if (fresh) {
        gpu_mesh_use_buffer(a->dmesh, v->buf);
        gpu_mesh_attrib(a->dmesh, 0, 3, 1, 24, 0, 0);
        gpu_mesh_attrib(a->dmesh, 1, 3, 1, 24, 12, 0);
        gpu_mesh_unbind();
    }
}

// The shadow's list over the same vertices, which needs only the outline: the vertices in one cell
// (and, when group is given, of one group: the joint a skinned vertex follows most) merge into the
// one nearest their mean, and the triangles that lose a corner go. pos holds n vertices, stride floats
// apart; the list is made from the first lit indices and appended.
static void shadow_lod_append(const float* pos, int stride, const int* group, int n, float cell,
                              std::vector<uint32_t>* index, int lit) {
    if (n <= 0) return;
    std::unordered_map<uint64_t, int> cells;
    std::vector<int> cluster((size_t)n);
    std::vector<float> sum;
    for (int i = 0; i < n; i++) {
        const float* p = &pos[(size_t)i * stride];
        uint64_t key = group ? (uint64_t)group[i] : 0;
        for (int k = 0; k < 3; k++) key = key << 19 ^ (uint64_t)((int64_t)std::floor(p[k] / cell) & 0x7FFFF);
        auto it = cells.emplace(key, (int)cells.size()).first;
        cluster[i] = it->second;
        if ((size_t)it->second * 4 >= sum.size()) sum.resize((size_t)it->second * 4 + 4, 0.0f);
        for (int k = 0; k < 3; k++) sum[(size_t)it->second * 4 + k] += p[k];
        sum[(size_t)it->second * 4 + 3] += 1.0f;
    }
    std::vector<int> pick(cells.size(), -1);
    std::vector<float> best(cells.size(), 0.0f);
    for (int i = 0; i < n; i++) {
        const int c = cluster[i];
        const float* p = &pos[(size_t)i * stride];
        float d = 0.0f;
        for (int k = 0; k < 3; k++) {
            const float e = p[k] - sum[(size_t)c * 4 + k] / sum[(size_t)c * 4 + 3];
            d += e * e;
        }
        if (pick[c] < 0 || d < best[c]) pick[c] = i, best[c] = d;
    }
    for (int t = 0; t + 2 < lit; t += 3) {
        const uint32_t i0 = (*index)[t], i1 = (*index)[t + 1], i2 = (*index)[t + 2];
        if (i0 >= (uint32_t)n || i1 >= (uint32_t)n || i2 >= (uint32_t)n) continue;
        const uint32_t a = (uint32_t)pick[cluster[i0]], b = (uint32_t)pick[cluster[i1]], c = (uint32_t)pick[cluster[i2]];
        if (a != b && b != c && a != c) index->insert(index->end(), {a, b, c});
    }
}

// The skinned set's shadow list: its rest positions, grouped by the joint each follows most.
static void actor_shadow_lod(const ActorVerts* v, float cell, std::vector<uint32_t>* index, int lit) {
    std::vector<int> top_joint((size_t)std::max(v->n, 0));
    for (int i = 0; i < v->n; i++) {
        const float* w = &v->weights[(size_t)i * 4];
        int top = 0;
        for (int c = 1; c < 4; c++)
            if (w[c] > w[top]) top = c;
        top_joint[(size_t)i] = v->joints[(size_t)i * 4 + top];
    }
    shadow_lod_append(v->rest.data(), 6, top_joint.data(), v->n, cell, index, lit);
}

// The coarser shadow lists of a rigid list over its source's positions (keys, n_verts of them), one
// per ACTOR_SHADOW_CELLS entry, appended after the lit list.
static void rigid_shadow_lods(const std::vector<float>& keys, int n_verts, std::vector<uint32_t>* index, int lit,
                              int* first, int* count) {
    for (int k = 0; k < 3; k++) {
        first[k] = (int)index->size();
        shadow_lod_append(keys.data(), 3, nullptr, n_verts, ACTOR_SHADOW_CELLS[k], index, lit);
        count[k] = (int)index->size() - first[k];
    }
}

// The coarsest of the shadow lists whose cells, at the scale given, are no coarser than the current
// cascade's texels; -1 for the lit list.
static int shadow_lod_for(const int* count, float scale) {
    int lod = -1;
    if (cascade_texel && cascade_cur >= 0 && cascade_cur < SHADOW_CASCADES)
        for (int k = 0; k < 3; k++)
            if (count[k] > 0 && ACTOR_SHADOW_CELLS[k] * scale <= cascade_texel[cascade_cur]) lod = k;
    return lod;
}

bool actor_runs_update(Actor* a) {
    bool ok = actor_runs_make(a);
    if (ok) actor_verts_pose(a);
    return ok;
}

// The actor's shown primitives in runs that share their textures and tint, in the order their first
// primitive comes, and each run's primitives in order.
static void actor_runs_group(const Actor* a, std::vector<ActorRun>* runs, std::vector<std::vector<int>>* members) {
    const Model* m = a->model;
    const int n = actor_prim_count(a);
    for (int i = 0; i < n; i++) {
        if (a->hide && a->hide[i]) continue;
        const Prim* pr = m->prims[i];
        float t[3];
        actor_prim_tint(a, i, t);
        size_t r = 0;
        while (r < runs->size() && !((*runs)[r].diff == pr->diff && (*runs)[r].nrm == pr->nrm &&
                                     (*runs)[r].arm == pr->arm && memcmp((*runs)[r].tint, t, sizeof t) == 0))
            r++;
        if (r == runs->size()) {
            runs->push_back(ActorRun{0, 0, pr->diff, pr->nrm, pr->arm, {t[0], t[1], t[2]}, 0});
            members->emplace_back();
        }
        (*members)[r].push_back(i);
    }
}

// Appends a rigid primitive's indices into its model's merged buffers.
static void actor_prim_indices(const Model* m, const Prim* pr, std::vector<uint32_t>* index) {
    const size_t from = pr->ifirst, count = pr->mesh ? pr->mesh->count : 0;
    if (from > m->merged_index.size() || count > m->merged_index.size() - from) return;
    index->insert(index->end(), m->merged_index.begin() + (std::ptrdiff_t)from,
                  m->merged_index.begin() + (std::ptrdiff_t)(from + count));
}

// The vertex buffers of src under a layout of mesh's own.
static void actor_vertex_layout(Mesh* mesh, const Mesh* src) {
    for (int slot = 0; slot < src->n_attrs; slot++) {
        const MeshAttr& at = src->attrs[slot];
        if (at.size <= 0) continue;
        gpu_mesh_use_buffer(mesh, (uint32_t)at.buffer);
        gpu_mesh_attrib(mesh, slot, at.size, at.type, at.stride, at.offset, at.normalised);
    }
}

// What the actor's runs depend on: its model, the primitives it shows and their tints (never 0).
static uint64_t actor_looks_key(const Actor* a) {
    const Model* m = a->model;
    const int n = actor_prim_count(a);
    const uintptr_t mp = reinterpret_cast<uintptr_t>(m);
    uint64_t key = key_mix(key_mix(14695981039346656037ull, (uint32_t)mp), (uint32_t)((uint64_t)mp >> 32));
    key = key_mix(key_mix(key, (uint32_t)n), (uint32_t)(actor_skin(a) != nullptr));
    for (int i = 0; i < n; i++) {
        const int shown = !(a->hide && a->hide[i]);
        key = key_mix(key, (uint32_t)shown);
        if (!shown) continue;
        float t[3];
        actor_prim_tint(a, i, t);
        for (int k = 0; k < 3; k++) key = key_mix(key, float_bits(t[k]));
    }
    return key | 1;
}

static bool actor_runs_make(Actor* a) {
    const Model* m = a->model;
    const bool skinned = actor_skin(a) != nullptr;
    if (!m || (!m->merged && !skinned)) return false;
    const uint64_t key = actor_looks_key(a);
    if (key == a->runs_key) return a->dmesh != nullptr;
    a->runs_key = key;
    std::vector<ActorRun> runs;
    std::vector<std::vector<int>> members;
    actor_runs_group(a, &runs, &members);
    std::vector<uint32_t> index;
    std::vector<float> uv;
    actor_dmesh_free(a);
    // A skinned actor's list is over the shown primitives' vertices alone, in buffers of its own.
    if (skinned) a->verts = new ActorVerts{0, {}, {}, {}, {}, {}, 0};
    for (size_t r = 0; r < runs.size(); r++) {
        runs[r].first = (int)index.size();
        for (int i : members[r]) {
            const Prim* pr = m->prims[i];
            if (a->verts) {
                if (actor_verts_add(a->verts, m, pr, &uv, &index)) continue;
                printf("r3d: actor %d: its skinned model's vertices cannot be read; drawn in the rest shape\n", a->id);
                actor_dmesh_free(a);
                return false;
            }
            actor_prim_indices(m, pr, &index);
        }
        runs[r].count = (int)index.size() - runs[r].first;
    }
    a->lit_count = (int)index.size();
    {
        int n_verts = a->verts ? a->verts->n : 0;
        const std::vector<float> keys =
            a->verts ? actor_verts_keys(a->verts) : actor_source_keys(m->merged, index, &n_verts);
        actor_runs_split(runs.data(), (int)runs.size(), &index, a->lit_count, keys, a->verts ? 11 : 3, n_verts);
        if (a->verts) {
            for (int k = 0; k < 3; k++) {
                a->shadow_first[k] = (int)index.size();
                actor_shadow_lod(a->verts, ACTOR_SHADOW_CELLS[k], &index, a->lit_count);
                a->shadow_count[k] = (int)index.size() - a->shadow_first[k];
            }
        } else {
            rigid_shadow_lods(keys, n_verts, &index, a->lit_count, a->shadow_first, a->shadow_count);
        }
    }
    // The model's vertex buffers under a layout of the actor's own, which owns only its indices; made
    // anew with the list, as the actor may have changed its model.
    a->dmesh = gpu_mesh_new();
    if (skinned) {
        gpu_mesh_add_vbuf(a->dmesh, uv.data(), (int64_t)uv.size() * 4, 0);
        gpu_mesh_attrib(a->dmesh, 2, 2, 1, 8, 0, 0);
    }
    if (!skinned) actor_vertex_layout(a->dmesh, m->merged);
    if (!index.empty()) gpu_mesh_set_ibuf(a->dmesh, index.data(), (int64_t)index.size() * 4, 4);
    gpu_mesh_unbind();
    a->dmesh->count = index.empty() || a->dmesh->ebo == 0 ? 0 : (uint32_t)index.size();
    delete[] a->runs;
    a->n_runs = (int)runs.size();
    a->runs = new ActorRun[runs.size() + 1];
    std::copy(runs.begin(), runs.end(), a->runs);
    return true;
}

// Draws a run, n instances of it (0: not instanced); front_only culls the back faces of its closed
// part and draws the rest with both.
static void actor_run_ranges(const Mesh* mesh, const ActorRun& run, int n, bool front_only) {
    const int split = front_only ? run.closed : 0;
    for (int part = 0; part < 2; part++) {
        const int first = part == 0 ? run.first : run.first + split, count = part == 0 ? split : run.count - split;
        if (count <= 0) continue;
        if (front_only) gpu_cull(part == 0);
        if (n > 0) gpu_draw_range_instanced(mesh, first, count, n);
        else gpu_draw_range(mesh, first, count);
    }
}

void actor_runs_draw(const Actor* a, const AcProg* p, int textures, bool front_only) {
    if (!a->dmesh || a->dmesh->count == 0) return;
    if (textures == 0) {
        gpu_draw_range(a->dmesh, 0, a->lit_count);
        return;
    }
    for (int r = 0; r < a->n_runs; r++) {
        const ActorRun& run = a->runs[r];
        actor_tex_bind(0, run.diff);
        if (textures == 2) {
            gpu_uniform3fv(p->l_tint, run.tint);
            actor_tex_bind(1, run.nrm);
            actor_tex_bind(2, run.arm);
        }
        actor_run_ranges(a->dmesh, run, 0, front_only);
    }
}

static void actor_batch_free(ActorBatch* b) {
    if (b->mesh) {
        gpu_mesh_free(b->mesh);
        delete b->mesh;
    }
    for (ActorBatchSlot& sl : b->slots)
        if (sl.buf) gpu_buffer_free(sl.buf);
    delete[] b->runs;
    delete b;
}

void actor_batches_free() {
    for (ActorBatch* b : actor_batches) actor_batch_free(b);
    actor_batches.clear();
    actor_batches_met.clear();
}

// The vertex buffers a batch of the model draws from: its merged ones, else those of its only
// primitive; null when there are none or they give attributes where the matrices go.
static const Mesh* actor_batch_source(const Model* m) {
    const Mesh* src = m->merged ? m->merged : m->prims.size() == 1 ? m->prims[0]->mesh : nullptr;
    return src && src->ebo > 0 && src->count > 0 && src->n_attrs <= 3 ? src : nullptr;
}

// The batch an actor joins, or null when it draws alone (skinned, cut out, hidden, or over buffers
// no batch can use).
static ActorBatch* actor_batch_of(Actor* a) {
    if (!actor_batching || a->cutout || !a->model || actor_skin(a) || acprog_batch.prog <= 0 ||
        acprog_batch_shadow.prog <= 0)
        return nullptr;
    const Mesh* src = actor_batch_source(a->model);
    if (!src || actor_drawn_prims(a) == 0) return nullptr;
    const uint64_t key = actor_looks_key(a);
    for (ActorBatch* b : actor_batches)
        if (b->model == a->model && b->src == src && b->src_buf == src->attrs[0].buffer && b->src_ebo == src->ebo &&
            b->src_count == src->count && b->looks_key == key &&
            float_bits(b->emis) == float_bits(a->emissive) && float_bits(b->rough) == float_bits(a->rough))
            return b;
    if ((int)actor_batches.size() >= ACTOR_BATCH_KEEP) {
        // Looks that changed leave batches behind: those no pass met lately go.
        size_t k = 0;
        for (ActorBatch* b : actor_batches) {
            if (b->last_pass < actor_pass_count - 2 && b->members.empty()) actor_batch_free(b);
            else actor_batches[k++] = b;
        }
        actor_batches.resize(k);
    }
    ActorBatch* b = new ActorBatch();
    b->model = a->model;
    b->src = src;
    b->src_buf = src->attrs[0].buffer;
    b->src_ebo = src->ebo;
    b->src_count = src->count;
    b->looks_key = key;
    b->emis = a->emissive;
    b->rough = a->rough;
    actor_batches.push_back(b);
    return b;
}

// The batch's index list and runs, made as the actor's own are (a lone primitive's indices read
// back from its buffer), over the source's vertex buffers.
static bool actor_batch_mesh(ActorBatch* b, const Actor* a) {
    if (b->mesh) return b->mesh->count > 0;
    const Model* m = a->model;
    std::vector<ActorRun> runs;
    std::vector<uint32_t> index;
    if (m->merged) {
        std::vector<std::vector<int>> members;
        actor_runs_group(a, &runs, &members);
        for (size_t r = 0; r < runs.size(); r++) {
            runs[r].first = (int)index.size();
            for (int i : members[r]) actor_prim_indices(m, m->prims[i], &index);
            runs[r].count = (int)index.size() - runs[r].first;
        }
    } else {
        const Prim* pr = m->prims[0];
        if (!actor_indices_read(b->src, (int)b->src->count, &index)) index.clear();
        float t[3];
        actor_prim_tint(a, 0, t);
        runs.push_back(ActorRun{0, (int)index.size(), pr->diff, pr->nrm, pr->arm, {t[0], t[1], t[2]}, 0});
    }
    int n_verts = 0;
    const std::vector<float> keys = actor_source_keys(b->src, index, &n_verts);
    const int lit = (int)index.size();
    actor_runs_split(runs.data(), (int)runs.size(), &index, lit, keys, 3, n_verts);
    rigid_shadow_lods(keys, n_verts, &index, lit, b->shadow_first, b->shadow_count);
    b->mesh = gpu_mesh_new();
    actor_vertex_layout(b->mesh, b->src);
    if (!index.empty()) gpu_mesh_set_ibuf(b->mesh, index.data(), (int64_t)index.size() * 4, 4);
    gpu_mesh_unbind();
    b->mesh->count = b->mesh->ebo == 0 ? 0 : (uint32_t)index.size();
    b->lit_count = b->mesh->count > 0 ? lit : 0;
    b->n_runs = (int)runs.size();
    b->runs = new ActorRun[runs.size() + 1];
    std::copy(runs.begin(), runs.end(), b->runs);
    return b->mesh->count > 0;
}

// Gathers a in the pass being drawn; false when it draws alone.
static bool actor_batch_join(Actor* a) {
    ActorBatch* b = actor_batch_of(a);
    if (!b) return false;
    if (b->members.empty()) actor_batches_met.push_back(b);
    b->members.push_back(a);
    b->last_pass = actor_pass_count;
    return true;
}

// Whether only the front faces of the actor's closed pieces can show in the view: its matrix keeps
// the winding, and its bounds (a metre wider for poses) lie wholly past the near plane, so that
// nothing clips a piece open nor puts the eye inside one. Never in the mirrored view.
static bool actor_faces_out(const Actor* a) {
    const float* m = a->mat;
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                      m[8] * (m[1] * m[6] - m[2] * m[5]);
    if (!(det > 0.0f) || a->cutout || actor_refl_on) return false;
    float s = 0.0f;
    for (int c = 0; c < 3; c++)
        s = fmaxf(s, sqrtf(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]));
    const Model* md = a->model;
    const float cy = md->ymin + md->height * 0.5f;
    const float r = sqrtf(md->radius * md->radius + md->height * md->height * 0.25f) * s + 1.0f;
    const float c[3] = {m[4] * cy + m[12], m[5] * cy + m[13], m[6] * cy + m[14]};
    const float* v = camera_matrices.view.m;
    const float depth = -(v[2] * c[0] + v[6] * c[1] + v[10] * c[2] + v[14]);
    return depth - r > camera_state.near_z * 1.01f;
}

// Draws the batches met in this pass and empties them: a batch of one actor as ever with alone, the
// others each in one instanced draw per run (a shadow in one for all runs, with light_vp); slot names
// the pass kind.
static void actor_batches_flush(int shadow, int slot, AcProg* alone, const float* light_vp) {
    AcProg* p = shadow ? &acprog_batch_shadow : &acprog_batch;
    // Those alone first, with the program the pass drew its other actors with.
    size_t k = 0;
    for (ActorBatch* b : actor_batches_met) {
        if (b->members.size() > 1 && actor_batch_mesh(b, b->members[0])) {
            actor_batches_met[k++] = b;
            continue;
        }
        for (Actor* a : b->members) actor_draw(a, alone, shadow);
        b->members.clear();
    }
    actor_batches_met.resize(k);
    for (ActorBatch* b : actor_batches_met) {
        const int n = (int)b->members.size();
        ActorBatchSlot& sl = b->slots[slot];
        bool same = sl.held.size() == (size_t)n * 16;
        for (int i = 0; i < n && same; i++) same = memcmp(&sl.held[(size_t)i * 16], b->members[i]->mat, 64) == 0;
        if (!same) {
            sl.held.resize((size_t)n * 16);
            for (int i = 0; i < n; i++) memcpy(&sl.held[(size_t)i * 16], b->members[i]->mat, 64);
            if (!sl.buf) sl.buf = gpu_buffer_new();
            gpu_buffer_data(sl.buf, (int64_t)sl.held.size() * 4, sl.held.data(), 1);
        }
        if (!shadow) acprog_use(p);
        gpu_use_program((uint32_t)p->prog);
        if (shadow && b == actor_batches_met[0]) gpu_uniform_mat4(p->l_lvp, light_vp);
        if (!shadow) {
            gpu_uniform1f(p->l_emis, b->emis);
            gpu_uniform1f(p->l_rough, b->rough);
        }
        gpu_cull(0);
        gpu_mesh_use_buffer(b->mesh, sl.buf);
        for (int c = 0; c < 4; c++) gpu_mesh_attrib_instanced(b->mesh, 3 + c, 4, 1, 64, 16 * c);
        if (shadow) {
            float scale = 0.0f;
            for (const Actor* a : b->members) scale = std::max(scale, a->scale);
            const int lod = shadow_lod_for(b->shadow_count, scale);
            if (lod >= 0) gpu_draw_range_instanced(b->mesh, b->shadow_first[lod], b->shadow_count[lod], n);
            else gpu_draw_range_instanced(b->mesh, 0, b->lit_count, n);
        } else {
            bool out = true;
            for (int i = 0; i < n && out; i++) out = actor_faces_out(b->members[i]);
            for (int r = 0; r < b->n_runs; r++) {
                const ActorRun& run = b->runs[r];
                actor_tex_bind(0, run.diff);
                gpu_uniform3fv(p->l_tint, run.tint);
                actor_tex_bind(1, run.nrm);
                actor_tex_bind(2, run.arm);
                actor_run_ranges(b->mesh, run, n, out);
            }
            gpu_cull(0);
        }
        b->members.clear();
    }
    actor_batches_met.clear();
}

void actor_draw(Actor* a, const AcProg* p, int shadow) {
    gpu_use_program((uint32_t)p->prog);
    gpu_uniform_mat4(p->l_model, a->mat);
    if (!shadow) {
        gpu_uniform1f(p->l_emis, a->emissive);
        gpu_uniform1f(p->l_rough, a->rough);
    }
    gpu_cull(0);
    if (actor_runs_update(a)) {
        // An opaque shadow needs no textures: every run in one draw, from the coarser list where the
        // cascade's texels are as coarse as its cells.
        const int lod = shadow && !a->cutout ? shadow_lod_for(a->shadow_count, a->scale) : -1;
        if (lod >= 0) gpu_draw_range(a->dmesh, a->shadow_first[lod], a->shadow_count[lod]);
        else actor_runs_draw(a, p, !shadow ? 2 : a->cutout ? 1 : 0, !shadow && actor_faces_out(a));
        gpu_cull(0);
        return;
    }
    int n = actor_prim_count(a);
    for (int i = 0; i < n; i++) {
        if (a->hide && a->hide[i]) continue;
        const Prim* pr = a->model->prims[i];
        if (!shadow || a->cutout) actor_tex_bind(0, pr->diff);
        if (!shadow) {
            float t[3];
            actor_prim_tint(a, i, t);
            gpu_uniform3fv(p->l_tint, t);
            actor_tex_bind(1, pr->nrm);
            actor_tex_bind(2, pr->arm);
        }
        gltf_prim_draw(a->model, pr);
    }
}

void actors_draw() {
    if (!actor_list) return;
    actor_pass_count++;
    actor_census_check();
    for (Actor* a : *actor_list) {
        if (!actor_visible(a, 0) || actor_batch_join(a)) continue;
        AcProg* p = a->cutout ? &acprog_alpha : &acprog_plain;
        acprog_use(p);
        actor_draw(a, p, 0);
    }
    if (!actor_batches_met.empty()) {
        acprog_use(&acprog_plain);
        actor_batches_flush(0, actor_refl_on ? 1 : 0, &acprog_plain, nullptr);
    }
    outlines_draw();
    gpu_cull(1);
}

bool sphere_in_light_frustum(const float* light_vp, float x, float y, float z, float r) {
    if (!light_frustum_scratch) light_frustum_scratch = new Mat4[1];
    memcpy(light_frustum_scratch->m, light_vp, 64);
    Vec3 c, p1, p2, p3;
    mat4_transform_point(&c, light_frustum_scratch, x, y, z);
    mat4_transform_point(&p1, light_frustum_scratch, x + r, y, z);
    mat4_transform_point(&p2, light_frustum_scratch, x, y + r, z);
    mat4_transform_point(&p3, light_frustum_scratch, x, y, z + r);
    float ex = fabsf(p1.x - c.x) + fabsf(p2.x - c.x) + fabsf(p3.x - c.x);
    if (fabsf(c.x) - ex > 1.0f) return false;
    float ey = fabsf(p1.y - c.y) + fabsf(p2.y - c.y) + fabsf(p3.y - c.y);
    if (fabsf(c.y) - ey > 1.0f) return false;
    return true;
}

// The box the actor's shadow can fall in (centre, half extents): the actor's box swept down the
// sunlight until its top lies under the ground. False when no ground stops it within reach.
static bool actor_shadow_reach(Actor* a, float* box) {
    const float* L = shadow_light_dir();
    const float key[6] = {a->x, a->y, a->z, L ? L[0] : 0.0f, L ? L[1] : 0.0f, L ? L[2] : 0.0f};
    if (a->reach[3] != 0.0f && memcmp(key, a->reach_key, sizeof key) == 0) {
        memcpy(box, a->reach, sizeof a->reach);
        return box[3] > 0.0f;
    }
    memcpy(a->reach_key, key, sizeof key);
    a->reach[3] = -1.0f;
    const float len = L ? sqrtf(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]) : 0.0f;
    if (!height_field || !(len > 0.0f) || L[1] <= 0.0f || a->radius == 0.0f) return false;
    // The model's extents, a metre wider each way for poses past its rest shape.
    const float s = a->scale, e = a->radius * s, ey = a->model->height * 0.5f * s + 1.0f;
    const float f[3] = {-L[0] / len, -L[1] / len, -L[2] / len};
    const float c0[3] = {a->x, a->y + (a->model->ymin + a->model->height * 0.5f) * s, a->z};
    // Boxes a box apart overlap along the sweep; the ground is taken at the lowest of nine points
    // under each, less room for what lies between them.
    float end = -1.0f;
    for (float t = 0.0f; t <= 160.0f; t += e) {
        const float cx = c0[0] + f[0] * t, cy = c0[1] + f[1] * t, cz = c0[2] + f[2] * t;
        float ground = 1e30f;
        for (int i = -1; i <= 1; i++)
            for (int k = -1; k <= 1; k++) ground = fminf(ground, terrain_height_bilinear(cx + e * i, cz + e * k));
        if (cy + ey < ground - 2.0f) {
            end = t;
            break;
        }
    }
    if (end < 0.0f) return false;
    for (int k = 0; k < 3; k++) {
        a->reach[k] = c0[k] + f[k] * end * 0.5f;
        a->reach[3 + k] = fabsf(f[k]) * end * 0.5f + (k == 1 ? ey : e);
    }
    memcpy(box, a->reach, sizeof a->reach);
    return true;
}

bool actor_cascade_spared(Actor* a, int c) {
    if (c <= 0 || !cascade_vp || !cascade_split || !cascade_texel || cascade_force >= 0 || !a->model) return false;
    float b[6];
    if (!actor_shadow_reach(a, b)) return false;
    // The reach box bounds the actor's box swept down the light; the sweep itself is the hull of the
    // two end boxes (centre -+ h, half extents e), which lies much tighter in the view and the maps
    // when the light falls across them.
    const float* L = a->reach_key + 3;
    const float len = sqrtf(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    const float s = a->scale, ey = a->model->height * 0.5f * s + 1.0f;
    const float half_run = fmaxf(b[4] - ey, 0.0f) * len / L[1];
    float h[3], e[3];
    for (int k = 0; k < 3; k++) {
        h[k] = -L[k] / len * half_run;
        e[k] = fmaxf(b[3 + k] - fabsf(h[k]), 0.0f);
    }
    // The farthest view depth of the sweep, for the camera the cascades were fitted to.
    const float* v = camera_matrices.view.m;
    const float row[4] = {-v[2], -v[6], -v[10], -v[14]};
    float depth = row[3], run = 0.0f;
    for (int k = 0; k < 3; k++) depth += row[k] * b[k] + fabsf(row[k]) * e[k], run += row[k] * h[k];
    depth += fabsf(run);
    // A point is read from its map clear of the edges (1.5 texels and the filter's half texel), pushed
    // off its surface by up to 2.5 texels.
    const float lim = 1.0f - 4.0f / (float)(shadow_map_size > 0 ? shadow_map_size : 1);
    // Surfaces read the first map from the one before their slice that holds them; the air of the
    // volumetric pass reads the map of its slice.
    if (!(depth < cascade_split[c - 1])) return false;
    for (int j = 0; j < c && j < SHADOW_CASCADES; j++) {
        if (j + 1 < SHADOW_CASCADES && !(depth < cascade_split[j + 1])) continue;
        const float m = 4.0f * cascade_texel[j] + 0.5f;
        bool held = true;
        for (int k = 0; k < 16 && held; k++) {
            const float end = (k & 8) ? 1.0f : -1.0f;
            float p[3];
            for (int n = 0; n < 3; n++) p[n] = b[n] + end * h[n] + ((k >> n) & 1 ? 1.0f : -1.0f) * (e[n] + m);
            Vec3 q;
            const float w = mat4_transform_point(&q, &cascade_vp[j], p[0], p[1], p[2]);
            held = w > 0.0f && fabsf(q.x / w) <= lim && fabsf(q.y / w) <= lim && q.z / w <= 1.0f;
        }
        if (held) return true;
    }
    return false;
}

void actors_shadow_draw(const float* light_vp) {
    if (!actor_list) return;
    int cascade = cascade_cur;
    for (AcProg* p : {&acprog_shadow, &acprog_shadow_alpha}) {
        gpu_use_program((uint32_t)p->prog);
        gpu_uniform_mat4(p->l_lvp, light_vp);
    }
    bool census = actor_census_due();
    caster_view_set();
    for (Actor* a : *actor_list) {
        if (!actor_visible(a, 1)) continue;
        float height = a->model->height;
        if (a->radius != 0.0f) {
            float h = height * 0.5f * a->scale;
            float r = a->radius * a->scale;
            if (h > r) r = h;
            if (!sphere_in_light_frustum(light_vp, a->x, a->y + h, a->z, 1.5f * r)) continue;
            // The box about the same sphere: a shadow that cannot fall where this cascade is read.
            const float c[3] = {a->x, a->y + h, a->z}, e[3] = {1.5f * r, 1.5f * r, 1.5f * r};
            if (!caster_reaches_view(c, e)) continue;
        }
        float dx = a->x - camera_state.position.x, dz = a->z - camera_state.position.z;
        float d = sqrtf(dx * dx + dz * dz);
        float rr = a->radius * a->scale;
        float inner = d - rr > 0.0f ? d - rr : 0.0f;
        if (!shadow_caster_test(inner, d + rr, height * a->scale)) continue;
        if (actor_cascade_spared(a, cascade)) continue;
        AcProg* p = a->cutout ? &acprog_shadow_alpha : &acprog_shadow;
        if (census) actor_shadow_census_count(a);
        if (!actor_batch_join(a)) actor_draw(a, p, 1);
    }
    const int slot = cascade >= 0 && cascade < SHADOW_CASCADES ? 2 + cascade : -1;
    if (slot >= 0) actor_batches_flush(1, slot, &acprog_shadow, light_vp);
    else {
        for (ActorBatch* b : actor_batches_met) {
            for (Actor* a : b->members) actor_draw(a, &acprog_shadow, 1);
            b->members.clear();
        }
        actor_batches_met.clear();
    }
    if (census) actor_shadow_census_print(cascade);
    prof_phase("shadow actors");
}
