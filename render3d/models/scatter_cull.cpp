// GPU culling of tree layers under Vulkan: a compute program splits the instances into levels and
// impostors and fills the instance counts of indirect draws over one merged mesh per prim index.
#include <cstdio>
#include <cstring>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "runtime/devswitch.h"

// While this is 0, layer_gpu_cull_eligible refuses every layer and layer_gpu_cull returns 0.
uint32_t scatter_cull_prog = 0;
int scatter_cull_tried = 0;

// "0" wins over everything, and no value can turn culling on without multi-draw. On a software
// device a null value gives false and "1" gives true.
bool scatter_cull_wanted(bool vulkan_multidraw, bool software, const char* dev_value) {
    if (!vulkan_multidraw || (dev_value && strcmp(dev_value, "0") == 0)) return false;
    return !software || dev_value;
}

static void scatter_cull_program() {
    // Set before anything can fail, so an unwanted or failed program isn't tried again for each
    // layer.
    scatter_cull_tried = 1;
    const char* v = r3d_dev() && r3d_dev_has("R3D_GPU_CULL") ? r3d_dev_getenv("R3D_GPU_CULL") : nullptr;
    const bool vulkan_multidraw = gpu_is_vulkan() && gpu_has_multidraw();
    if (!scatter_cull_wanted(vulkan_multidraw, gpu_software_device(), v)) {
        // With multi-draw present and no switch set, a software device is the only reason left for
        // the refusal, so the message holds.
        if (vulkan_multidraw && !v) printf("r3d: scatter: tree layers are partitioned on the CPU (a software device)\n");
        return;
    }
    scatter_cull_prog = gpu_compute_program("scatter_cull", 4);
    if (scatter_cull_prog) printf("r3d: scatter: tree layers are culled on the GPU\n");
}

// Float vertex attribute `slot` of a mesh, tightly packed, in a buffer the CPU can read.
static bool attr_packed(const Mesh* m, int slot, int comps) {
    // Tight packing lets layer_arena_build copy a level's vertices in one memcpy: 3 components
    // need a stride of 12. The offset may be non-zero, as the copy adds it.
    if (slot >= m->n_attrs) return false;
    const MeshAttr& a = m->attrs[slot];
    return a.size == comps && a.size > 0 && a.type == 1 && a.stride == 4 * a.size && a.divisor == 0 &&
           a.buffer > 0 && gpu_buffer_ptr((uint32_t)a.buffer) != nullptr;
}

// Checks what layer_arena_build and the command table take for granted: each level has the same 1
// to 4 prims, with vertex and index data readable on the CPU. Only the first n_lods entries are
// looked at.
bool layer_lods_mergeable(const Layer* layer) {
    const int L = layer->n_lods;
    if (L < 1 || (int)layer->lods.size() < L || !layer->lods[0]) return false;
    const std::vector<Prim*>& base = layer->lods[0]->prims;
    const int P = (int)base.size();
    if (P < 1 || P > 4) return false;
    for (int k = 0; k < L; k++) {
        if ((int)layer->lod_card.size() > k && layer->lod_card[(size_t)k]) return false;
        const Model* m = layer->lods[(size_t)k];
        if (!m || (int)m->prims.size() != P) return false;
        for (int j = 0; j < P; j++) {
            const Prim* p = m->prims[(size_t)j];
            const Prim* p0 = base[(size_t)j];
            // The merged prim takes its textures from level 0, so a level with another diffuse
            // texture would be drawn with the wrong one.
            if (!p || !p0 || !p->mesh || !p0->mesh || p->diff != p0->diff || p->verts < 1) return false;
            const Mesh* mesh = p->mesh;
            // The indices are copied as two-byte values into one shared buffer, so any other index
            // type rules the layer out.
            if (mesh->ebo <= 0 || mesh->itype != GL_UNSIGNED_SHORT || !gpu_buffer_ptr((uint32_t)mesh->ebo))
                return false;
            // Attributes 0 to 2 go into shared buffers laid out by level 0, so component counts
            // must agree across levels.
            for (int a = 0; a < 3; a++)
                if (a >= p0->mesh->n_attrs || !attr_packed(mesh, a, p0->mesh->attrs[a].size)) return false;
        }
    }
    return true;
}

// At most 4 levels, because g_first, g_base and the commands are indexed by 4 * prim + level, and
// 4 prims by 4 levels fill their 16 slots.
bool layer_gpu_cull_eligible(const Layer* layer) {
    if (scatter_cull_prog == 0) return false;
    if (layer->n_lods < 2 || layer->n_lods > 4 || !layer->imp) return false;
    if (layer->streamed || layer->flower || layer->blade || layer->far_fill || layer->count <= 0) return false;
    return layer_lods_mergeable(layer);
}

// Joins each prim's levels end to end in one mesh. Needs layer_lods_mergeable to hold and g_dst to
// exist, since the meshes are bound to it as their instance source.
void layer_arena_build(Layer* layer) {
    const int L = layer->n_lods;
    const std::vector<Prim*>& base = layer->lods[0]->prims;
    const int P = (int)base.size();
    layer->g_arena.clear();
    for (int j = 0; j < P; j++) {
        int64_t vsum = 0, isum = 0;
        for (int k = 0; k < L; k++) {
            const Prim* p = layer->lods[(size_t)k]->prims[(size_t)j];
            // Where this level starts in the merged mesh. If level 0 has 1000 vertices and 3000
            // indices, level 1 gets first index 3000 and base vertex 1000.
            layer->g_first[4 * j + k] = (int)isum;
            layer->g_base[4 * j + k] = (int)vsum;
            vsum += p->verts;
            isum += p->mesh->count;
        }
        Mesh* mesh = gpu_mesh_new();
        std::vector<float> floats;
        for (int a = 0; a < 3; a++) {
            const int c = base[(size_t)j]->mesh->attrs[a].size;
            floats.assign((size_t)vsum * c, 0.0f);
            for (int k = 0; k < L; k++) {
                const Prim* p = layer->lods[(size_t)k]->prims[(size_t)j];
                const MeshAttr& at = p->mesh->attrs[a];
                const uint8_t* src = static_cast<const uint8_t*>(gpu_buffer_ptr((uint32_t)at.buffer)) + at.offset;
                memcpy(&floats[(size_t)layer->g_base[4 * j + k] * c], src, (size_t)p->verts * c * 4);
            }
            gpu_mesh_add_vbuf(mesh, floats.data(), (int64_t)floats.size() * 4, 0);
            gpu_mesh_attrib(mesh, a, c, 1, 4 * c, 0, 0);
        }
        std::vector<uint16_t> idx((size_t)isum);
        for (int k = 0; k < L; k++) {
            const Prim* p = layer->lods[(size_t)k]->prims[(size_t)j];
            // The indices are copied unchanged, because the draw adds the base vertex. They
            // therefore still fit 16 bits when the merged mesh has more than 65536 vertices.
            memcpy(&idx[(size_t)layer->g_first[4 * j + k]], gpu_buffer_ptr((uint32_t)p->mesh->ebo),
                   (size_t)p->mesh->count * 2);
        }
        gpu_mesh_set_ibuf(mesh, idx.data(), (int64_t)idx.size() * 2, 2);
        mesh->count = (uint32_t)isum;
        mesh_bind_instances(mesh, layer->g_dst);
        const Prim* p0 = base[(size_t)j];
        layer->g_arena.push_back(new Prim{mesh, p0->diff, p0->nrm, p0->arm, (int)vsum, p0->name});
    }
    const Model* m0 = layer->lods[0];
    // Shadows take their size from level 2, or from the last level when there are fewer, in step
    // with the shadow commands, which draw level 2. Both models share the arena's prims and differ
    // only in these measures.
    const Model* ms = layer->lods[(size_t)(L - 1 < 2 ? L - 1 : 2)];
    layer->g_model = new Model{layer->g_arena, m0->radius, m0->height, m0->ymin, 0, nullptr};
    layer->g_model_sh = new Model{layer->g_arena, ms->radius, ms->height, ms->ymin, 0, nullptr};
}

// A command's words are index count, instance count, first index, base vertex and first instance.
// Word 1 stays 0 for the compute program to fill. Unused commands stay all zero and draw nothing.
void layer_gpu_cull_commands(const Layer* layer, uint32_t* out) {
    memset(out, 0, (size_t)CULL_CMDS * 5 * 4);
    const int L = layer->n_lods, n = layer->count;
    const int P = layer->lods.empty() || !layer->lods[0] ? 0 : (int)layer->lods[0]->prims.size();
    for (int i = 0; i < P && i < 4; i++)
        for (int k = 0; k < L && k < 4; k++) {
            uint32_t* c = out + (4 * i + k) * 5;
            c[0] = layer->lods[(size_t)k]->prims[(size_t)i]->mesh->count;
            c[2] = (uint32_t)layer->g_first[4 * i + k];
            c[3] = (uint32_t)layer->g_base[4 * i + k];
            // Each level owns a run of n instances in g_dst, so it can't overflow into the next
            // even if all fall in one level. With n = 500 level 2 starts at 1000, and the
            // impostors of a three-level layer at 1500.
            c[4] = (uint32_t)(k * n);
        }
    uint32_t* imp = out + CULL_CMD_IMP * 5;
    imp[0] = card_mesh ? card_mesh->count : 0;
    imp[4] = (uint32_t)(L * n);
    // These draw the instances of levels 0 to 2, each from its own run, but all with level 2's
    // coarser geometry. Prim 1 with s = 2 is command 22, and prim 3 with s = 2 is 28, the last in
    // the table.
    if (L > 2)
        for (int i = 0; i < P && i < 4; i++)
            for (int s = 0; s < 3; s++) {
                uint32_t* c = out + (CULL_CMD_SHADOW + 3 * i + s) * 5;
                c[0] = layer->lods[2]->prims[(size_t)i]->mesh->count;
                c[2] = (uint32_t)layer->g_first[4 * i + 2];
                c[3] = (uint32_t)layer->g_base[4 * i + 2];
                c[4] = (uint32_t)(s * n);
            }
}

// Returns 1 when the layer is ready for layer_gpu_cull_run and 0 when the caller must partition it
// on the CPU.
int layer_gpu_cull(Layer* layer) {
    if (!scatter_cull_tried) scatter_cull_program();
    if (!layer_gpu_cull_eligible(layer)) {
        layer->g_on = false;  // the draws go back to the partition's lists, not the last dispatch's
        return 0;
    }
    // Only the count is compared: instances edited in place at the same count aren't uploaded
    // again here.
    if (layer->g_on && layer->g_n == layer->count) return 1;
    const int L = layer->n_lods, n = layer->count;
    if (!layer->g_src) {
        layer->g_src = gpu_buffer_new();
        layer->g_dst = gpu_buffer_new();
        layer->g_cmds = gpu_buffer_new();
        layer->g_counts = gpu_buffer_new();
        gpu_buffer_pin(layer->g_dst);
        gpu_buffer_pin(layer->g_cmds);
        gpu_buffer_pin(layer->g_counts);
    }
    gpu_buffer_data(layer->g_src, (int64_t)n * INST_BYTES, layer->inst.data(), 0);
    // No data is passed, only room: a run of n per level and one for impostors. 500 instances at 3
    // levels take 64000 bytes.
    gpu_buffer_data(layer->g_dst, (int64_t)n * INST_BYTES * (L + 1), nullptr, 0);
    // The merged meshes depend on the models and not on the count, so they're built once. The
    // commands carry n in their first instances and must be rewritten when it changes.
    if (layer->g_arena.empty()) layer_arena_build(layer);
    uint32_t cmds[CULL_CMDS * 5];
    layer_gpu_cull_commands(layer, cmds);
    gpu_buffer_data(layer->g_cmds, (int64_t)sizeof cmds, cmds, 0);
    const uint32_t zero[5] = {0, 0, 0, 0, 0};
    gpu_buffer_data(layer->g_counts, (int64_t)sizeof zero, zero, 0);
    // The grid gives the impostor shadows their per-cascade lists, as on the partition's path.
    if (layer->gcell == 0 && layer->count > LAYER_GRID_MIN) layer_grid_build(layer, 96.0f);
    // The grid build fills this buffer too, but a small layer has no grid and an existing grid
    // isn't rebuilt, so the upload is repeated here.
    layer->n_sh = n;
    gpu_buffer_data(layer->sh_buf, (int64_t)n * INST_BYTES, layer->inst.data(), 0);
    layer->g_n = n;
    layer->g_on = true;
    return 1;
}

// Floats and integers share one block of 36 words: f and out point at the same memory, so an index
// means the same word in both. The order is fixed by the compute program. Words not written stay
// 0, including the first 16 when there are no planes.
void layer_gpu_cull_block(const Layer* layer, uint32_t* out) {
    memset(out, 0, CULL_BLOCK_BYTES);
    float* f = reinterpret_cast<float*>(out);
    const int L = layer->n_lods;
    if (const float* p = camera_matrices.planes) memcpy(f, p, 16 * sizeof(float));
    f[16] = camera_state.position.x;
    f[17] = camera_state.position.y;
    f[18] = camera_state.position.z;
    f[19] = layer->cull;
    for (int k = 0; k < L && k < 4; k++) {
        f[20 + k] = layer->lod_dist[(size_t)k];
        const Model* m = layer->lods[(size_t)k];
        out[24 + k] = m ? (uint32_t)m->prims.size() : 0;
    }
    out[28] = (uint32_t)layer->count;
    out[29] = (uint32_t)layer->count;
    out[30] = (uint32_t)L;
    out[31] = 1;
    // Twice the height of level 0 and 4 are the same two amounts layer_grid_visible adds up as
    // slack around a cell.
    f[32] = 2 * (layer->lods[0] ? layer->lods[0]->height : 0.0f);
    f[33] = 4.0f;
}

// Call it only after layer_gpu_cull returned 1, which creates and fills these buffers. Their order
// in the array is the order the program receives them in, and nothing is read back to the CPU
// here.
void layer_gpu_cull_run(Layer* layer) {
    uint32_t block[CULL_BLOCK_BYTES / 4];
    layer_gpu_cull_block(layer, block);
    const uint32_t bufs[4] = {layer->g_src, layer->g_dst, layer->g_cmds, layer->g_counts};
    gpu_compute_run(scatter_cull_prog, block, CULL_BLOCK_BYTES, bufs, 1);
}
