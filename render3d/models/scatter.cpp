/*
 * Holds scattered copies of models as flat instance arrays and finds which of them may be in view.
 * A layer is created and registered in layer_list, filled one instance at a time, then optionally
 * given levels and an impostor. Once its instances are in, they can be sorted into a ground grid,
 * whose cells are tested against the camera to collect the visible ones. The view update compares
 * the camera with the last accepted view, raises the shared generation on a real move and updates
 * the layers that have both levels and an impostor. The reset frees what the layers own and
 * empties the list.
 */
#include "render3d/models/scatter.h"

#include <cmath>
#include <cstring>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/impostor_ground.h"
#include "render3d/models/impostor_horizon.h"
#include "render3d/models/lod.h"
#include "render3d/models/streams.h"

std::vector<Layer*> layer_list;
int scatter_view_gen = 0;
ScatterView* scatter_last_view = nullptr;
int scatter_frozen = 0;
Mesh* card_mesh = nullptr;
uint32_t ident_instance_buf = 0;

// Both attributes advance once per instance through the 32-byte record: slot 3 reads x, y, z and
// scale from byte 0, slot 4 reads sine, cosine and the two variations from byte 16. This must
// match scatter_pack_instance.
void mesh_bind_instances(Mesh* mesh, uint32_t buffer) {
    if (!mesh) return;
    gpu_mesh_use_buffer(mesh, buffer);
    gpu_mesh_attrib_instanced(mesh, 3, 4, 1, INST_BYTES, 0);
    gpu_mesh_attrib_instanced(mesh, 4, 4, 1, INST_BYTES, 16);
    gpu_mesh_unbind();
}

// On a software device foliage textures are read without the anisotropic filter: a needle card seen
// edge-on near the eye costs that filter seconds a frame, and alpha-tested leaves show no streaks it
// would mend.
static void foliage_textures_plain(const Layer* layer, const Model* model) {
    if (!layer->foliage || !model || !gpu_software_device()) return;
    for (const Prim* p : model->prims) {
        tex_anisotropy_exempt(p->diff);
        tex_anisotropy_exempt(p->nrm);
        tex_anisotropy_exempt(p->arm);
    }
}

// The value-initialising new zeroes the fields not set here, so count, n_lods and gcell start at
// 0, meaning no instances, levels or grid. A negative cap becomes 0, and layer_add then drops
// everything. The model stays borrowed unless the layer later counts as a card layer, see
// scatter_reset.
Layer* layer_new(Model* model, int cap, bool foliage, float wind, float near, float cull) {
    Layer* l = new Layer();
    l->model = model;
    l->cap = cap < 0 ? 0 : cap;
    l->foliage = foliage;
    l->wind = wind;
    l->near = near;
    l->cull = cull;
    l->view_gen = -1;
    l->tint[0] = l->tint[1] = l->tint[2] = 1.0f;
    l->rough = 1.0f;
    l->last_cam[0] = 100000.0f;
    l->buf = gpu_buffer_new();
    l->imp_buf = gpu_buffer_new();
    l->sh_buf = gpu_buffer_new();
    if (model)
        for (Prim* p : model->prims) mesh_bind_instances(p->mesh, l->buf);
    foliage_textures_plain(l, model);
    layer_list.push_back(l);
    return l;
}

void layer_reserve(Layer* layer, int n) {
    if (n > layer->cap) n = layer->cap;
    const size_t have = layer->inst.size() / INST_FLOATS;
    if (n <= 0 || (size_t)n <= have) return;
    // Doubling keeps repeated adds cheap, and cap bounds it: with 64 instances held, a request for
    // 65 and a cap of 100, 128 is cut to 100. The resize may move the array, so pointers into inst
    // don't survive it.
    size_t grow = have * 2 > (size_t)n ? have * 2 : (size_t)n;
    if (grow > (size_t)layer->cap) grow = (size_t)layer->cap;
    layer->inst.resize(grow * INST_FLOATS, 0.0f);
}

void layer_scratch_reserve(Layer* layer, int n) {
    if (n > 0 && layer->scratch.size() < (size_t)n * INST_FLOATS) layer->scratch.resize((size_t)n * INST_FLOATS, 0.0f);
}

// A full layer drops the instance silently. Only the CPU list changes here; a grid built earlier
// doesn't contain the new instance.
void layer_add(Layer* layer, float x, float y, float z, float scale, float yaw, float var_a, float var_b) {
    if (layer->count >= layer->cap) return;
    layer_reserve(layer, layer->count + 1);
    scatter_pack_instance(&layer->inst[(size_t)layer->count * INST_FLOATS], x, y, z, scale, yaw, var_a, var_b);
    layer->count++;
}

// dist must hold one distance per model. A null model still gets its buffer, so level indices stay
// aligned across the arrays, and an empty list leaves the layer as it was.
void layer_set_lods(Layer* layer, const std::vector<Model*>& models, const float* dist) {
    const int n = (int)models.size();
    if (n == 0) return;
    layer->lods = models;
    layer->n_lods = n;
    layer->lod_dist.assign(dist, dist + n);
    layer->lod_card.assign((size_t)n, 0);
    layer->n_lod.assign((size_t)n, 0);
    layer->lod_buf.assign((size_t)n, 0);
    for (int i = 0; i < n; i++) {
        layer->lod_buf[(size_t)i] = gpu_buffer_new();
        if (models[(size_t)i])
            for (Prim* p : models[(size_t)i]->prims) mesh_bind_instances(p->mesh, layer->lod_buf[(size_t)i]);
        foliage_textures_plain(layer, models[(size_t)i]);
    }
    layer->model = models[0];
    // The last level's distance is where the near range ends: distances 30, 80 and 200 give near =
    // 200.
    layer->near = dist[n - 1];
}

// Call it after layer_set_lods, which clears these flags. A marked level also keeps the layer off
// the GPU culling path, through layer_lods_mergeable.
void layer_lod_card(Layer* layer, int level) {
    if (level >= 0 && level < layer->n_lods) layer->lod_card[(size_t)level] = 1;
}

void layer_set_impostor(Layer* layer, Impostor* imp) {
    layer->imp = imp;
    if (card_mesh) mesh_bind_instances(card_mesh, layer->imp_buf);
}

// The stored view starts 100000 units away, so the first update normally counts as a move. Later
// ones compare with the last accepted view, not the previous frame, so slow drift still adds up to
// a move.
void scatter_view_update() {
    if (!scatter_last_view) scatter_last_view = new ScatterView{{100000.0f, 0, 0}, {0, 0, -1}};
    ScatterView* v = scatter_last_view;
    const Vec3& p = camera_state.position;
    const Vec3& f = camera_state.forward;
    const float dx = p.x - v->pos[0], dy = p.y - v->pos[1], dz = p.z - v->pos[2];
    bool moved = sqrtf(dx * dx + dy * dy + dz * dz) > 1.5f;
    // For unit vectors the bound is a cosine of about 0.999, so a turn of more than roughly 2.6
    // degrees counts even when the camera stands still.
    if (!moved) moved = v->fwd[0] * f.x + v->fwd[1] * f.y + v->fwd[2] * f.z < 65470.0f / 65536.0f;
    if (moved) {
        scatter_view_gen++;
        v->pos[0] = p.x, v->pos[1] = p.y, v->pos[2] = p.z;
        v->fwd[0] = f.x, v->fwd[1] = f.y, v->fwd[2] = f.z;
    }
    for (Layer* l : layer_list)
        if (l->n_lods > 1 && l->imp) layer_partition_update(l);
}

// A counting sort by cell: count, sum, then copy, keeping the insertion order within a cell. Cell
// c ends up as gsorted entries gstart[c] up to but not including gstart[c + 1]. Run it again after
// inst changes.
void layer_grid_build(Layer* layer, float cell) {
    const int n = layer->count;
    if (n == 0 || cell <= 0) return;
    const float* in = layer->inst.data();
    float x0 = in[0], x1 = in[0], z0 = in[2], z1 = in[2];
    for (int i = 1; i < n; i++) {
        const float* p = in + (size_t)i * INST_FLOATS;
        x0 = fminf(x0, p[0]), x1 = fmaxf(x1, p[0]);
        z0 = fminf(z0, p[2]), z1 = fmaxf(z1, p[2]);
    }
    layer->gcell = cell;
    layer->gx0 = x0;
    layer->gz0 = z0;
    // The extra cell takes in the far edge and gives a single instance a 1 x 1 grid; a span of 200
    // with 96-unit cells makes 3.
    layer->gnx = (int)((x1 - x0) / cell) + 1;
    layer->gnz = (int)((z1 - z0) / cell) + 1;
    const int g = layer->gnx * layer->gnz;
    layer->gstart.assign((size_t)g + 1, 0);
    layer->gymin.assign((size_t)g, 0.0f);
    layer->gymax.assign((size_t)g, 0.0f);
    std::vector<int> cells((size_t)n);
    layer->gscale_max = 0.0f;
    for (int i = 0; i < n; i++) {
        const float* p = in + (size_t)i * INST_FLOATS;
        layer->gscale_max = fmaxf(layer->gscale_max, fabsf(p[3]));
        int cx = (int)((p[0] - x0) / cell), cz = (int)((p[2] - z0) / cell);
        if (cx >= layer->gnx) cx = layer->gnx - 1;  // float rounding at the far edge
        if (cz >= layer->gnz) cz = layer->gnz - 1;
        const int c = cx + cz * layer->gnx;
        cells[(size_t)i] = c;
        // Counts go one slot ahead so the sum below turns them into starts. The first instance
        // seeds both heights; otherwise the initial 0 would stretch the range of a cell on high
        // ground.
        if (layer->gstart[(size_t)c + 1]++ == 0) {
            layer->gymin[(size_t)c] = layer->gymax[(size_t)c] = p[1];
        } else {
            layer->gymin[(size_t)c] = fminf(layer->gymin[(size_t)c], p[1]);
            layer->gymax[(size_t)c] = fmaxf(layer->gymax[(size_t)c], p[1]);
        }
    }
    // Cells holding 2, 0 and 3 instances turn 0, 2, 0, 3 into the starts 0, 2, 2, 5.
    for (int c = 0; c < g; c++) layer->gstart[(size_t)c + 1] += layer->gstart[(size_t)c];
    layer->gsorted.assign((size_t)n * INST_FLOATS, 0.0f);
    std::vector<int> next(layer->gstart.begin(), layer->gstart.end() - 1);
    for (int i = 0; i < n; i++) {
        const int at = next[(size_t)cells[(size_t)i]]++;
        memcpy(&layer->gsorted[(size_t)at * INST_FLOATS], in + (size_t)i * INST_FLOATS, INST_BYTES);
    }
    // Room for every instance lets layer_grid_visible copy cells without a bounds check.
    if (layer->vis.size() < (size_t)n * INST_FLOATS) layer->vis.assign((size_t)n * INST_FLOATS, 0.0f);
    layer->n_sh = n;
    gpu_buffer_data(layer->sh_buf, (int64_t)n * INST_BYTES, layer->inst.data(), 0);
}

// Works by whole cells, so the result can include single instances beyond cull or outside the
// view. It needs a built grid.
int layer_grid_visible(Layer* layer) {
    const float half = layer->gcell / 2;
    // 0.71 of a cell is just over half its diagonal, so a cell isn't dropped while a corner is
    // within cull: 96-unit cells add about 68.2.
    const float reach = layer->cull + layer->gcell * (46531.0f / 65536.0f);
    // Instances store their base height, so the sphere needs slack for what rises above it: a
    // height of 10 gives 24.
    const float hm = layer->model ? 2 * layer->model->height + 4 : 4.0f;
    const Vec3& cam = camera_state.position;
    int k = 0;
    for (int i = 0; i < layer->gnz; i++) {
        const float cz = layer->gz0 + (float)i * layer->gcell + half;
        for (int j = 0; j < layer->gnx; j++) {
            const float cx = layer->gx0 + (float)j * layer->gcell + half;
            const int n = j + i * layer->gnx;
            const int a = layer->gstart[(size_t)n], b = layer->gstart[(size_t)n + 1];
            if (a == b) continue;
            if (layer->cull != 0) {
                const float dx = cx - cam.x, dz = cz - cam.z;
                if (sqrtf(dx * dx + dz * dz) > reach) continue;
            }
            const float t = (layer->gymax[(size_t)n] - layer->gymin[(size_t)n]) / 2;
            const float r = sqrtf(2 * half * half + t * t) + hm;
            if (!camera_sphere_visible(cx, layer->gymin[(size_t)n] + t, cz, r)) continue;
            memcpy(&layer->vis[(size_t)k * INST_FLOATS], &layer->gsorted[(size_t)a * INST_FLOATS],
                   (size_t)(b - a) * INST_BYTES);
            k += b - a;
        }
    }
    layer->n_vis = k;
    return k;
}

static void impostor_free(Impostor* imp) {
    if (!imp) return;
    if (imp->albedo) gpu_tex_free(imp->albedo);
    if (imp->normal) gpu_tex_free(imp->normal);
    delete imp;
}

static void buffer_free(uint32_t id) {
    if (id) gpu_buffer_free(id);
}

// The layers are deleted here, so no Layer pointer may be used afterwards. Models not freed below
// are left alone.
void scatter_reset() {
    streams_free();
    impostor_ground_release();
    impostor_horizon_release();
    for (Layer* l : layer_list) {
        buffer_free(l->buf);
        buffer_free(l->imp_buf);
        buffer_free(l->sh_buf);
        for (const CasterCut& c : l->sh_cut) buffer_free(c.buf);
        for (uint32_t b : l->lod_buf) buffer_free(b);
        buffer_free(l->g_src);
        buffer_free(l->g_dst);
        buffer_free(l->g_cmds);
        buffer_free(l->g_counts);
        // g_model and g_model_sh hold these same Prim pointers, so the prims are freed once here
        // and the two models are deleted without touching theirs.
        for (Prim* p : l->g_arena) {
            if (p && p->mesh) gpu_mesh_free(p->mesh);
            if (p) delete p->mesh;
            delete p;
        }
        delete l->g_model;
        delete l->g_model_sh;
        // A far_fill layer borrows another layer's impostor; freeing it here too would free it
        // twice.
        if (!l->far_fill) impostor_free(l->imp);
        if (l->card) {
            // A card layer's own mesh is card_model, or its plain model when it has no levels.
            // With levels and no card_model, nothing is freed here.
            if (Model* card = l->card_model ? l->card_model : l->n_lods == 0 ? l->model : nullptr) {
                for (Prim* p : card->prims) {
                    if (p->mesh) gpu_mesh_free(p->mesh);
                    delete p->mesh;
                    delete p;
                }
                delete card;
            }
            impostor_free(l->atlas);
        }
        for (Model* m : l->owned) gltf_model_discard(m);
        delete l;
    }
    layer_list.clear();
    scatter_view_gen++;
}
