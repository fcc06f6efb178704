/*
 * Keeps instanced ground cover around the camera by cutting the ground into square cells,
 * generating each wanted cell at a detail band chosen by distance, and caching the result as a
 * chunk. Once a frame's update is called, streams_update sets a time budget, fills the cells of
 * new streams on several threads, then walks every stream on the calling thread. A walk rebuilds
 * the stream's layer by copying in the visible chunks, and cells that miss the budget are retried
 * at the next update. The stamp, deadline and prefilled cells are globals shared by the streams,
 * so the walks must run one after another.
 */
#include "render3d/models/streams.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/threads.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/prof.h"
#include "render3d/gpu/reports.h"
#include "render3d/models/cover.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"

std::vector<Stream*>* stream_list = nullptr;
// Has to stay fixed once a stream exists, because stream_new sizes the keys array by it.
int stream_cap = STREAM_CAP_DEFAULT;
bool stream_noevict = false;
int stream_stamp = 0;
int64_t stream_deadline = 0;
int stream_budget_us = 2500;
int stream_evictions = 0;
int stream_log_count = 0;
int stream_cap_read = 0;

// A cell of a stream's first walk, filled on a thread before the walk takes it.
struct FirstCell {
    const Stream* s;
    int cx, cz, band;
    // Owns its data until generate takes it over.
    Chunk c;
    int64_t us;
};
static std::vector<FirstCell> first_cells;  // in the order the walks take them
static size_t first_next = 0;
static CellFill main_fill;  // the main thread's scratch

static int64_t now_us() { return (int64_t)clock_us(); }

// Packs band into 2 bits, cz + 4096 into the next 13 and cx + 4096 above them; the constant is
// both biases together, 4096 * 32768 + 4096 * 4. Cell (0, 0) at band 0 gives 134234112, and cell
// (1, -1) at band 2 gives 32768 - 4 + 2 more, 134266878.
int chunk_key(int cx, int cz, int band) {
    // In unsigned arithmetic, so that cells outside -4096..4095 wrap instead of overflowing.
    const uint32_t k = (uint32_t)cx * 32768u + (uint32_t)cz * 4u + (uint32_t)band + 0x8004000u;
    return (int)k;
}

// The multiplication spreads neighbouring cells and the shift folds high bits into the low 13 that
// are kept. Results run from 0 to 8191, so the table needs at least that many slots.
int chunk_hash(int key) {
    const uint32_t h = (uint32_t)key * 0x9e3779b9u;
    return (int)((h ^ (h >> 15)) & 0x1fffu);
}

// Floors instead of truncating, so that -1 with size 16 falls in cell -1 and cell 0 is not twice
// as wide.
int stream_cell(float v, float size) { return (int)floorf(v / size); }

// The cache needs a free hash slot, so the capacity stays within 1 .. STREAM_HASH_SLOTS - 1.
static void stream_switches_read() {
    stream_cap_read = 1;
    if (!r3d_dev()) return;
    const char* cap = r3d_dev_getenv("R3D_STREAM_CAP");
    if (cap) {
        int v = decimal_int(cap);
        int c = v < 1 ? 1 : (v > STREAM_HASH_SLOTS - 1 ? STREAM_HASH_SLOTS - 1 : v);
        if (c != v) printf("r3d: R3D_STREAM_CAP %d clamped to %d\n", v, c);
        stream_cap = c;
    }
    stream_noevict = r3d_dev_has("R3D_NOEVICT") != 0;
}

Stream* stream_new(Layer* layer, float size, float reach, float b0, float b1, float b2, float b3) {
    if (!stream_cap_read) stream_switches_read();
    Stream* s = new Stream();
    s->layer = layer;
    s->size = size;
    s->reach = reach;
    s->bands = new float[4]{b0, b1, b2, b3};
    s->keys = new int[(size_t)stream_cap];
    s->n = 0;
    // Marks a stream that has never walked: it gets the threaded fill and its first walk ignores
    // the deadline.
    s->last_cx = s->last_cz = STREAM_NEVER;
    s->pending = false;
    s->kind = 0;
    s->min_band = 0;
    s->view_gen = -1;
    // Zeroed because 0 means an empty slot; entries hold the chunk index plus one.
    s->htab = new int[STREAM_HASH_SLOTS]();
    if (layer) {
        layer->streamed = true;
        layer->grounded = true;
    }
    if (!stream_list) stream_list = new std::vector<Stream*>();
    stream_list->push_back(s);
    return s;
}

// Instances past the scratch limit are dropped. The first instance sets the height range, so
// resetting count is enough to reuse the scratch, and its buffer keeps its size between cells.
void cell_fill_add(CellFill* f, float x, float y, float z, float scale, float yaw, float v7, float v8) {
    if (f->count >= STREAM_SCRATCH_INSTANCES) return;
    const size_t at = (size_t)f->count * INST_FLOATS;
    if (f->inst.size() < at + INST_FLOATS) f->inst.resize(at + INST_FLOATS);
    scatter_pack_instance(&f->inst[at], x, y, z, scale, yaw, v7, v8);
    if (f->count == 0) {
        f->ymin = f->ymax = y;
    } else {
        f->ymin = fminf(f->ymin, y);
        f->ymax = fmaxf(f->ymax, y);
    }
    f->count += 1;
}

// Fills cell (cx, cz) at band b through scratch into c's own copy; us is the generator's time.
static void cell_fill_chunk(const Stream* s, int cx, int cz, int b, CellFill* scratch, Chunk* c, int64_t* us) {
    scratch->count = 0;
    const int64_t t0 = now_us();
    scatter_cell_fill(s, cx, cz, b, scratch);
    *us = now_us() - t0;
    // The chunk gets a copy of exact size because the scratch serves the next cell. An empty cell
    // keeps null data, and is still cached so that it isn't generated again.
    c->count = scratch->count;
    if (c->count > 0) {
        c->ymin = scratch->ymin;
        c->ymax = scratch->ymax;
        c->data = new float[(size_t)c->count * INST_FLOATS];
        memcpy(c->data, scratch->inst.data(), (size_t)c->count * INST_BYTES);
    }
}

// Calls visit(cx, cz, j, band) for every wanted cell around (px, pz), ring j by ring.
template <class F>
static void stream_walk(const Stream* s, float px, float pz, F&& visit) {
    const int cx0 = stream_cell(px, s->size), cz0 = stream_cell(pz, s->size);
    // Truncates, and the loop runs one ring further to make up for it: reach 100 with size 16
    // gives R = 6 and rings 0 to 7.
    const int R = (int)(s->reach / s->size);
    for (int j = 0; j <= R + 1; j++) {
        for (int cz = cz0 - j; cz <= cz0 + j; cz++) {
            const bool edge_row = cz == cz0 - j || cz == cz0 + j;
            // The first and last rows take every cell, the rows between only their two ends, 2 * j
            // apart. Ring 1 visits 3 + 2 + 3 = 8 cells. Ring 0 needs the step of 1, since a step
            // of 0 would never end.
            for (int cx = cx0 - j; cx <= cx0 + j; cx += (edge_row || j == 0) ? 1 : 2 * j) {
                const float dx = ((float)cx + 0.5f) * s->size - px, dz = ((float)cz + 0.5f) * s->size - pz;
                const float d = sqrtf(dx * dx + dz * dz);
                const int b = stream_band(s, d);
                if (b == 4 || b < s->min_band || d >= s->reach + s->size) continue;
                visit(cx, cz, j, b);
            }
        }
    }
}

// Expects ascending limits and returns the first one above d. With limits 10, 20, 40, 80 a
// distance of 10 is band 1, and 80 gives 4, which means beyond all bands.
int stream_band(const Stream* s, float d) {
    for (int b = 0; b < 4; b++)
        if (d < s->bands[b]) return b;
    return 4;
}

// Linear probing that stops at an empty slot, hence the need for a free one. The pointer goes
// stale when chunks grows or stream_evict compacts it.
Chunk* stream_find(Stream* s, int key) {
    int slot = chunk_hash(key);
    while (s->htab[slot] != 0) {
        const int i = s->htab[slot] - 1;
        if (s->keys[i] == key) return &s->chunks[(size_t)i];
        slot = (slot + 1) & (STREAM_HASH_SLOTS - 1);
    }
    return nullptr;
}

// Does not look for the key first; callers insert only keys that are not in the table.
void stream_hash_insert(Stream* s, int key, int index) {
    int slot = chunk_hash(key);
    while (s->htab[slot] != 0) slot = (slot + 1) & (STREAM_HASH_SLOTS - 1);
    s->htab[slot] = index + 1;
}

bool chunk_visible(const Stream* s, int cx, int cz, const Chunk* c) {
    const float e = s->size / 2;
    const float h = (c->ymax - c->ymin) / 2;
    // Radius of a sphere around the cell's box plus a margin of 8, as ymin and ymax cover only the
    // instances' positions. Size 16 with heights 0 to 4 gives sqrt(64 + 64 + 4) + 8, about 19.5.
    const float r = sqrtf(2 * e * e + h * h) + 8.0f;
    return camera_sphere_visible((float)cx * s->size + e, c->ymin + h, (float)cz * s->size + e, r);
}

static void gather(Stream* s, int cx, int cz, const Chunk* c) {
    Layer* l = s->layer;
    // A chunk goes in whole or not at all. One that would pass the layer's cap is left out, though
    // a smaller one later in the walk may still fit.
    if (c->count <= 0 || !l || l->count + c->count > l->cap || !chunk_visible(s, cx, cz, c)) return;
    const int64_t t0 = now_us();
    layer_reserve(l, l->count + c->count);
    memcpy(&l->inst[(size_t)l->count * INST_FLOATS], c->data, (size_t)c->count * INST_BYTES);
    l->count += c->count;
    stream_totals.gather_us += now_us() - t0;
}

// Searches for the latest stamp that at least half the chunks have reached, and drops those older.
// With stamps 1 to 6 and T = 6 the tries are 3, 5 and 4, so m = 4 and chunks 4, 5, 6 stay. Chunks
// used in the current walk are always kept, so an eviction may free nothing.
void stream_evict(Stream* s) {
    const int T = stream_stamp;
    int lo = 0, hi = T;
    for (int k = 0; k < 24 && lo < hi; k++) {
        // Rounds up, so that lo = mid moves forward when only two values are left.
        const int mid = (int)(((int64_t)lo + hi + 1) / 2);
        int c = 0;
        for (int i = 0; i < s->n; i++)
            if (s->chunks[(size_t)i].used >= mid) c++;
        if (c < s->n / 2) hi = mid - 1;
        else lo = mid;
    }
    const int m = T <= 0 ? 0 : lo;
    int kept = 0;
    for (int i = 0; i < s->n; i++) {
        Chunk& c = s->chunks[(size_t)i];
        if (c.used >= m || c.used == T) {
            s->chunks[(size_t)kept++] = c;
        } else {
            delete[] c.data;
        }
    }
    s->chunks.resize((size_t)kept);
    s->n = kept;
    // Compacting changed the indices, and clearing single slots would break probe chains, so the
    // table is rebuilt whole.
    memset(s->htab, 0, sizeof(int) * STREAM_HASH_SLOTS);
    for (int i = 0; i < kept; i++) {
        s->keys[i] = s->chunks[(size_t)i].key;
        stream_hash_insert(s, s->keys[i], i);
    }
    stream_evictions += 1;
}

// Generates the chunk of (cx, cz) at band b, or takes it from the first walk's fills, caches it when
// there is room and gathers it.
static void generate(Stream* s, int cx, int cz, int b, int key) {
    Chunk c{key, 0, nullptr, 0, 0.0f, 0.0f};
    int64_t us = 0;
    // The prefill used the same stream_walk in the same stream order, so the next entry is
    // normally the one wanted. If stream or key differ, the cell is generated here instead.
    if (first_next < first_cells.size() && first_cells[first_next].s == s && first_cells[first_next].c.key == key) {
        FirstCell& f = first_cells[first_next++];
        c = f.c;
        us = f.us;
        // The data now belongs to c; without this, streams_update would free it a second time.
        f.c.data = nullptr;
    } else {
        cell_fill_chunk(s, cx, cz, b, &main_fill, &c, &us);
    }
    stream_totals.gen_us += us;
    prof_chunk_record(s->kind, b, c.count, us);
    if (r3d_debug && b == 0 && stream_log_count < 40) {
        stream_log_count++;
        printf("stream kind %d band 0 chunk %d,%d: %d instances\n", s->kind, cx, cz, c.count);
    }
    if (s->n >= stream_cap && !stream_noevict) stream_evict(s);
    prof_cover_add(c.count + 512);
    // Tested again because eviction can be switched off or find nothing to drop. Without room the
    // chunk is copied to the layer, freed, and generated anew when next wanted.
    if (s->n < stream_cap) {
        c.used = stream_stamp;
        s->chunks.push_back(c);
        s->keys[s->n] = key;
        stream_hash_insert(s, key, s->n);
        s->n += 1;
        gather(s, cx, cz, &s->chunks.back());
    } else {
        gather(s, cx, cz, &c);
        delete[] c.data;
    }
}

void stream_update(Stream* s, float px, float pz) {
    const int cx0 = stream_cell(px, s->size), cz0 = stream_cell(pz, s->size);
    // Nothing is redone while the camera stays in its cell, no cell is pending and the view
    // generation is unchanged.
    if (cx0 == s->last_cx && cz0 == s->last_cz && !s->pending && s->view_gen == scatter_view_gen) return;
    // Has to be read before last_cx is overwritten below.
    const bool first = s->last_cx == STREAM_NEVER;
    s->view_gen = scatter_view_gen;
    s->last_cx = cx0;
    s->last_cz = cz0;
    if (s->layer) s->layer->count = 0;
    stream_totals.walks += 1;
    // One stamp per walk, so a chunk carrying the current value was used in this very walk, which
    // is what stream_evict protects.
    stream_stamp += 1;
    const int64_t t0 = now_us();
    bool pending = false;
    stream_walk(s, px, pz, [&](int cx, int cz, int j, int b) {
        const int key = chunk_key(cx, cz, b);
        if (Chunk* c = stream_find(s, key)) {
            c->used = stream_stamp;
            gather(s, cx, cz, c);
            return;
        }
        // A first walk and the nearest band 0 cells are generated whatever the time; the others
        // only until the deadline.
        if (first || (b == 0 && j <= 1) || now_us() < stream_deadline) {
            generate(s, cx, cz, b, key);
            return;
        }
        pending = true;
        if (b == 3) return;
        // Until the wanted band is ready, the same cell from a coarser band stands in if cached,
        // the closest band first: band 0 tries 1, 2, 3, band 1 tries 2, 3, and band 2 only 3.
        Chunk* f = stream_find(s, chunk_key(cx, cz, b + 1));
        if (!f && b <= 1) f = stream_find(s, chunk_key(cx, cz, b + 2));
        if (!f && b == 0) f = stream_find(s, chunk_key(cx, cz, b + 3));
        if (f) {
            f->used = stream_stamp;
            gather(s, cx, cz, f);
        }
    });
    s->pending = pending;
    stream_totals.walk_us += now_us() - t0;
    if (s->layer) s->layer->view_gen = -1;
}

// The cells the streams' first walks will generate, all filled at once over a few threads.
static void streams_first_fill(float px, float pz) {
    for (Stream* s : *stream_list) {
        if (s->last_cx != STREAM_NEVER) continue;
        // The list is complete before the threads start, so the references they hold into it
        // cannot move.
        stream_walk(s, px, pz, [&](int cx, int cz, int, int b) {
            const int key = chunk_key(cx, cz, b);
            if (!stream_find(s, key)) first_cells.push_back(FirstCell{s, cx, cz, b, Chunk{key, 0, nullptr, 0, 0.0f, 0.0f}, 0});
        });
    }
    if (first_cells.empty()) return;
    // Fields that work out their scale at the first read do so here, before the threads read them.
    terrain_height_bilinear(px, pz);
    ortho_forest(px, pz);
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    n = n < 1 ? 1 : (n > 8 ? 8 : n);
    std::atomic<size_t> next{0};
    threads_bands(n, (int)n, [&next](int64_t, int64_t) {
        CellFill scratch{};
        // The counter hands each cell to exactly one thread, so slow cells don't hold up a fixed
        // share. The band limits passed in are therefore ignored. Each thread has its own scratch
        // and writes only to the entries it took.
        for (size_t i; (i = next.fetch_add(1)) < first_cells.size();) {
            FirstCell& f = first_cells[i];
            cell_fill_chunk(f.s, f.cx, f.cz, f.band, &scratch, &f.c, &f.us);
        }
    });
}

void streams_update() {
    if (!stream_list) return;
    // Set before the first fill, so time spent there counts against the budget that the walks of
    // older streams share.
    stream_deadline = now_us() + stream_budget_us;
    const Vec3& p = camera_state.position;
    streams_first_fill(p.x, p.z);
    for (Stream* s : *stream_list) stream_update(s, p.x, p.z);
    // Frees the fills no walk took; those taken are null. The swap then releases the list's
    // memory, which clear would keep.
    for (FirstCell& f : first_cells) delete[] f.c.data;
    std::vector<FirstCell>().swap(first_cells);
    first_next = 0;
}

void streams_free() {
    if (!stream_list) return;
    for (Stream* s : *stream_list) {
        for (Chunk& c : s->chunks) delete[] c.data;
        delete[] s->keys;
        delete[] s->htab;
        delete[] s->bands;
        delete s;
    }
    delete stream_list;
    // Makes a second call harmless and lets stream_new start a fresh list.
    stream_list = nullptr;
}

void stream_report() {
    if (!stream_list) return;
    printf("\nground-cover chunk caches (cap %d each, %d evictions over the run):\n", stream_cap, stream_evictions);
    int64_t total = 0;
    for (const Stream* s : *stream_list) {
        int64_t I = 0;
        for (int i = 0; i < s->n; i++) I += s->chunks[(size_t)i].count;
        printf("  stream kind %d: %d chunks, %lld instances\n", s->kind, s->n, (long long)I);
        total += I;
    }
    // Counts 32 bytes an instance and rounds down, so 1000 instances show as 31 KB.
    printf("  %lld instances held, %lld KB\n", (long long)total, (long long)(total * 32 / 1024));
}
