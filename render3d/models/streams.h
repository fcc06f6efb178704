// Ground-cover streams: square cells of a scatter layer generated around the camera by distance
// band, cached as chunks under an 8192-slot hash, evicted by age when full, and gathered into the
// layer's instance list whenever the camera changes cell or view.
#pragma once
#include <cstdint>
#include <vector>

struct Layer;

enum : int {
    STREAM_HASH_SLOTS = 8192,
    STREAM_CAP_DEFAULT = 4096,
    STREAM_SCRATCH_INSTANCES = 262144,
    STREAM_NEVER = 999999,  // last_cx of a stream that was never updated
};

struct Chunk {
    int key;
    int used;     // stream_stamp of the last update that wanted it
    float* data;  // count instances of 8 floats; null when count is 0
    int count;
    float ymin, ymax;
};

// One cell's instances as its generator makes them: 8 floats each, at most STREAM_SCRATCH_INSTANCES,
// and their height span.
struct CellFill {
    std::vector<float> inst;
    int count;
    float ymin, ymax;
};

struct Stream {
    Layer* layer;
    float size;   // cell edge, metres
    float reach;  // cells centred reach + size or farther are not wanted
    float* bands;  // 4 thresholds: band 0 below bands[0], ..., band 3 below bands[3]
    std::vector<Chunk> chunks;
    int* keys;  // stream_cap entries: key of the chunk at each index
    int n;
    int last_cx, last_cz;
    bool pending;
    int kind;    // 4 tufts, 20 + i flower layer i
    int min_band;
    int view_gen;
    int* htab;  // STREAM_HASH_SLOTS: 0 empty, else chunk index + 1
};

extern std::vector<Stream*>* stream_list;  // null until the first stream
extern int stream_cap;
extern bool stream_noevict;
extern int stream_stamp;
extern int64_t stream_deadline;
extern int stream_budget_us;
extern int stream_evictions;
extern int stream_log_count;
extern int stream_cap_read;  // 1 once the switches are read

int chunk_key(int cx, int cz, int band);
int chunk_hash(int key);
int stream_cell(float v, float size);

Stream* stream_new(Layer* layer, float size, float reach, float b0, float b1, float b2, float b3);
void cell_fill_add(CellFill* f, float x, float y, float z, float scale, float yaw, float v7, float v8);
int stream_band(const Stream* s, float d);
Chunk* stream_find(Stream* s, int key);
void stream_hash_insert(Stream* s, int key, int index);
void stream_update(Stream* s, float px, float pz);
bool chunk_visible(const Stream* s, int cx, int cz, const Chunk* c);
void stream_evict(Stream* s);
// Updates every stream around the camera; the cells of the streams' first walks fill on threads.
void streams_update();
void streams_free();
void stream_report();
