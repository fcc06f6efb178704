// Developer profiler (R3D_PROF): GPU time of the render passes through a 4-slot ring of timer
// queries per pass, CPU time of the renderer's steps, one record per frame and one per generated
// ground-cover chunk. It prints nothing; the end-of-run reports read this state.
// The pass and frame entries also drive the draw statistics, profiler on or off.
#pragma once
#include <cstdint>
#include <vector>

struct ProfState {
    bool on;  // decided once, at renderer start-up

    // GPU passes, at most 16, by the callers' constant names.
    std::vector<const char*> pass_names;
    std::vector<int64_t> pass_ns, pass_samples;
    uint32_t queries[64];  // pass p, ring slot s: element s + 4 * p
    bool query_started[64];
    int ring_frame;  // collects done so far
    int open_pass;   // pass whose timer runs, -1 none
    uint64_t result_cell;

    // CPU phases.
    int64_t phase_mark;
    int64_t worst_us;
    const char* worst_name;
    std::vector<const char*> phase_names;
    std::vector<int64_t> phase_us;
    // The current frame's time by phase index (the first prof_trace_phases phases).
    int64_t frame_phase_us[24];

    // Accumulators between two frame records.
    int32_t cover_work;
    int64_t gen_us, upload_us, upload_bytes, bake_us, game_us;
    int32_t programs_made;
    int32_t shadow_maps;  // bit i: shadow cascade i was drawn this frame
    int64_t swap_mark;    // not reset by a record
    int64_t last_record;  // time of the previous record, 0 before the first
    int64_t last_proc;    // the process's CPU time at the previous record

    // Frame records: entry k of each list describes frame k.
    std::vector<int32_t> fr_cover;
    std::vector<int64_t> fr_dt, fr_gen, fr_upload_us, fr_bake, fr_upload_bytes, fr_cpu, fr_game, fr_worst_us;
    std::vector<const char*> fr_worst_name;
    // Row k (prof_trace_phases entries) holds frame k's time in each phase; programs and pipelines
    // made in frame k (the renderer's own and those a driver made for new state).
    std::vector<int64_t> fr_phases;
    std::vector<int32_t> fr_programs, fr_shadow_maps;
    // CPU time of every thread of the process (the driver's raster threads among them) between the
    // records of frames k-1 and k: the frame's own work, whatever the machine's load stretched it to.
    std::vector<int64_t> fr_proc;
    std::vector<int64_t> dts;  // dt of frames 1, 2, ...

    // Chunk records, in generation order.
    std::vector<int32_t> ch_kind, ch_band, ch_instances;
    std::vector<int64_t> ch_us;

    // Run sums over the frames from frame 9 on.
    int64_t sum_dt, sum_cpu, sum_game;
    int32_t sum_n;
};
extern ProfState prof_state;

void prof_init();
int prof_pass_index(const char* name);
void prof_pass_begin(const char* name);
void prof_pass_end();
void prof_collect();
void prof_frame_record();
void prof_frame_begin();
void prof_phase(const char* name);
void prof_swap_mark();
void prof_game_add(int64_t us);
void prof_cover_add(int32_t n);
// The vegetation code's name for the cover work of a frame.
void prof_work_add(int64_t n);
void prof_chunk_record(int32_t kind, int32_t band, int32_t instances, int64_t us);
void prof_upload_add(int64_t us, int64_t bytes);
void prof_bake_add(int64_t us);
// A program or pipeline was made for a draw of this frame.
void prof_program_made();
// The shadow cascades this frame drew, bit i for cascade i.
void prof_shadow_maps(int32_t mask);

// Phases the per-frame rows keep; later names count only to the run sums.
const int prof_trace_phases = 24;

// When not 0, the profiler's clock reads this value in place of clock_us (for tests).
extern int64_t prof_clock_fixed;

// Everything back to the state before prof_init (the queries are not freed).
void prof_reset();
