/*
 * Sorts a layer's instances by their ground distance from the camera into mesh lists, a far card
 * list and a dropped rest, and uploads each list. layer_partition_update is the entry: it runs
 * once per view generation, hands the layer to GPU culling where that applies, and otherwise
 * narrows the source through a grid when there is one. Layers with two or more mesh levels go on
 * to lod_partition; the others are split in place into near and far. Both splits build their lists
 * in the layer's shared scratch array, so its contents last only until the next run.
 */
#include "render3d/models/lod.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/models/impostor.h"
#include "render3d/models/scatter.h"

// Nonzero prints the split of each partition of more than 1000 instances.
int lod_debug = 0;

// Sixteen fractional bits as an integer, cut towards zero: 1.5 prints as 98304.
static long long fx_print(float v) { return (long long)(v * 65536.0f); }

static void upload(uint32_t buffer, const float* p, int n) {
    gpu_buffer_data(buffer, (int64_t)n * INST_BYTES, n > 0 ? p : nullptr, 1);
}

// Where between a far stand's first and full distance the tree at p comes in, 0..1.
static float far_start(const float* p) {
    // Hashing the position in quarter units, not the index, gives a tree the same answer however
    // its list is ordered or cut. With lod_dist[0] at 100 and far_full at 200, a result of 0.25
    // holds a tree that is past its mesh levels at level 0 until 125.
    uint32_t h = (uint32_t)(int32_t)(p[0] * 4.0f) * 0x9E3779B1u ^ (uint32_t)(int32_t)(p[2] * 4.0f) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (float)(h & 0xFFFF) / 65535.0f;
}

// A counting sort with levels 0 to L - 1 for meshes, L for far cards and L + 1 for dropped
// instances. It reads lod_dist[L - 1], so L must be at least 1.
void lod_partition(Layer* layer, const float* src, int n) {
    const int L = layer->n_lods;
    const float cx = camera_state.position.x, cz = camera_state.position.z;
    const float cull2 = layer->cull * layer->cull;
    // start has one entry more than counts, because the running sum below also writes the end of
    // the last level.
    std::vector<int> counts((size_t)L + 2, 0), start((size_t)L + 3, 0);
    layer_scratch_reserve(layer, n);
    if (layer->lvl.size() < (size_t)n) layer->lvl.resize((size_t)n, 0);
    for (int i = 0; i < n; i++) {
        const float* p = src + (size_t)i * INST_FLOATS;
        const float dx = p[0] - cx, dz = p[2] - cz;
        const float d2 = dx * dx + dz * dz;
        int level;
        if (layer->cull != 0 && d2 > cull2) {
            level = L + 1;
        } else {
            // The first threshold above d wins, so lod_dist must ascend; zero entries are skipped.
            // With thresholds 50 and 120, d = 80 gives level 1 and d = 150 gives level 2, the far
            // list.
            const float d = sqrtf(d2);
            level = L;
            for (int l = 0; l < L; l++)
                if (layer->lod_dist[(size_t)l] != 0 && d < layer->lod_dist[(size_t)l]) {
                    level = l;
                    break;
                }
            // A last threshold of zero means the coarsest mesh has no end, so nothing goes to the
            // far list. This must come before the next test, which drops far instances of a layer
            // without cards.
            if (level == L && layer->lod_dist[(size_t)L - 1] == 0) level = L - 1;
            if (level == L && !layer->imp) level = L + 1;
            // A far stand that comes in over a span of distances: no line across the ground where it begins.
            if (layer->far_fill && level == L && d < layer->far_full &&
                d < layer->lod_dist[0] + (layer->far_full - layer->lod_dist[0]) * far_start(p))
                level = 0;
        }
        layer->lvl[(size_t)i] = level;
        counts[(size_t)level]++;
    }
    for (int l = 0; l < L + 2; l++) start[(size_t)l + 1] = start[(size_t)l] + counts[(size_t)l];
    layer->lod_start.assign(start.begin(), start.begin() + L + 1);
    // A separate write cursor per level; start must stay unchanged for the uploads below.
    std::vector<int> at(start.begin(), start.end());
    for (int i = 0; i < n; i++) {
        const int level = layer->lvl[(size_t)i];
        if (level > L) continue;
        memcpy(&layer->scratch[(size_t)at[(size_t)level]++ * INST_FLOATS], src + (size_t)i * INST_FLOATS,
               INST_BYTES);
    }
    // An empty level's buffer keeps its old contents, so its count has to be set to zero even
    // though nothing is uploaded.
    for (int l = 0; l < L; l++) {
        layer->n_lod[(size_t)l] = counts[(size_t)l];
        if (counts[(size_t)l] > 0)
            upload(layer->lod_buf[(size_t)l], &layer->scratch[(size_t)start[(size_t)l] * INST_FLOATS],
                   counts[(size_t)l]);
    }
    layer->n_near = counts[0];
    layer->n_far = counts[(size_t)L];
    if (lod_debug && n > 1000) {
        auto c = [&](int i) { return i < L + 2 ? counts[(size_t)i] : 0; };
        printf("lod partition: total %d dropped %d far %d l0 %d l1 %d l2 %d l3 %d dist0 %lld dist3 %lld cull %lld "
               "cam %lld %lld first %lld %lld\n",
               n, counts[(size_t)L + 1], counts[(size_t)L], c(0), c(1), c(2), c(3), fx_print(layer->lod_dist[0]),
               fx_print(layer->lod_dist[(size_t)L - 1]), fx_print(layer->cull), fx_print(cx), fx_print(cz),
               fx_print(src[0]), fx_print(src[2]));
    }
    if (layer->n_far > 0)
        upload(layer->imp_buf, &layer->scratch[(size_t)start[(size_t)L] * INST_FLOATS], layer->n_far);
    // Without a grid this list is the whole source, taken before any distance culling.
    if (layer->gcell == 0) {
        layer->n_sh = n;
        if (n > 0) upload(layer->sh_buf, src, n);
    }
}

void layer_partition_update(Layer* layer) {
    if (scatter_frozen) return;
    // The frozen test comes first and leaves view_gen alone, so a generation missed while frozen
    // is still handled afterwards.
    if (layer->view_gen == scatter_view_gen) return;
    layer->view_gen = scatter_view_gen;
    layer->part_runs++;
    if (layer_gpu_cull(layer)) {
        layer_gpu_cull_run(layer);
        return;
    }
    const uint64_t t0 = clock_us();
    const float* src = layer->inst.data();
    int n = layer->count;
    if (!layer->streamed) {
        if (layer->gcell == 0 && layer->count > LAYER_GRID_MIN) layer_grid_build(layer, 96.0f);
        if (layer->gcell != 0) {
            n = layer_grid_visible(layer);
            src = layer->vis.data();
        }
    } else if (!layer->imp && layer->near == 0 && layer->n_lods <= 1) {
        // With no cards, near limit or further levels there is nothing to split, so the list goes
        // up whole, without even the cull distance applied.
        layer->n_near = layer->count;
        layer->n_far = 0;
        layer->n_sh = layer->count;
        upload(layer->buf, layer->inst.data(), layer->count);
        prof_upload_add((int64_t)(clock_us() - t0), (int64_t)layer->count * INST_BYTES);
        return;
    }
    if (layer->n_lods >= 2) {
        lod_partition(layer, src, n);
        prof_upload_add((int64_t)(clock_us() - t0), (int64_t)n * INST_BYTES);
        return;
    }
    const float cx = camera_state.position.x, cz = camera_state.position.z;
    const float cull2 = layer->cull * layer->cull, near2 = layer->near * layer->near;
    // Near instances fill the output from the front, far ones from the back.
    layer_scratch_reserve(layer, n);
    // Each instance takes at most one slot, so the two ends cannot meet. With n = 5, near
    // instances 0 and 3 and far ones 1 and 4, slots 0 and 1 hold 0 and 3, slot 4 holds 1, slot 3
    // holds 4, and far_start is 3.
    const int cap = n;
    int k = 0, j = 0;
    for (int i = 0; i < n; i++) {
        const float* p = src + (size_t)i * INST_FLOATS;
        const float dx = p[0] - cx, dz = p[2] - cz;
        const float d2 = dx * dx + dz * dz;
        if (layer->cull != 0 && d2 > cull2) continue;
        // A near distance of zero means no limit: all that pass the cull are drawn as near.
        if (layer->near == 0 || d2 < near2) {
            memcpy(&layer->scratch[(size_t)k++ * INST_FLOATS], p, INST_BYTES);
        } else if (layer->imp) {
            j++;
            memcpy(&layer->scratch[(size_t)(cap - j) * INST_FLOATS], p, INST_BYTES);
        }
    }
    layer->n_near = k;
    layer->n_far = j;
    layer->far_start = cap - j;
    if (atlas_dump && layer->imp) {
        const float* s = layer->scratch.data();
        if (k > 0)
            printf("near full-mesh instances: %d (first at %lld %lld %lld)\n", k, fx_print(s[0]), fx_print(s[1]),
                   fx_print(s[2]));
        printf("layer: near %d far %d\n", k, j);
        for (int i = 0; i < k; i++) {
            const float* p = s + (size_t)i * INST_FLOATS;
            printf("  near %lld %lld %lld s %lld\n", fx_print(p[0]), fx_print(p[1]), fx_print(p[2]), fx_print(p[3]));
        }
    }
    if (layer->gcell == 0) {
        layer->n_sh = layer->count;
        if (layer->count > 0) upload(layer->sh_buf, layer->inst.data(), layer->count);
    }
    upload(layer->buf, layer->scratch.data(), k);
    if (j > 0) upload(layer->imp_buf, &layer->scratch[(size_t)(cap - j) * INST_FLOATS], j);
    prof_upload_add((int64_t)(clock_us() - t0), (int64_t)(k + j + layer->n_sh) * INST_BYTES);
}
