/*
 * Collects GPU pass times, CPU phase times and per-frame work counters into one global state while
 * the profiler is on. Pass begin and end bracket a timer query, and the collect step reads results
 * two frames late, when they are more likely to be ready. The add functions fill accumulators that
 * the frame record moves into per-frame lists and clears. Within a frame, the frame start comes
 * before the phase marks, and the swap mark before the record.
 */
#include "render3d/gpu/prof.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"

ProfState prof_state = {};
int64_t prof_clock_fixed = 0;

// The product of these two, 16 * 4, must not exceed the 64 elements of the query arrays in
// ProfState.
static const int prof_max_passes = 16;
static const int prof_ring = 4;

static int64_t prof_now() { return prof_clock_fixed ? prof_clock_fixed : (int64_t)clock_us(); }
// The fixed clock of the tests stands for the process's CPU time too.
static int64_t prof_proc_now() { return prof_clock_fixed ? prof_clock_fixed : (int64_t)clock_cpu_us(); }

// Leaves open_pass at 0, which has no effect while on is false; prof_init sets it to -1. The fixed
// clock is not touched.
void prof_reset() { prof_state = ProfState{}; }

void prof_init() {
    ProfState& p = prof_state;
    p.on = r3d_dev() && getenv("R3D_PROF") != nullptr;
    if (!p.on) return;
    p.pass_names.clear();
    p.pass_ns.clear();
    p.pass_samples.clear();
    p.pass_names.reserve(prof_max_passes);
    p.pass_ns.reserve(prof_max_passes);
    p.pass_samples.reserve(prof_max_passes);
    memset(p.queries, 0, sizeof p.queries);
    memset(p.query_started, 0, sizeof p.query_started);
    gpu_queries_new(prof_max_passes * prof_ring, p.queries);
    p.ring_frame = 0;
    p.open_pass = -1;
}

// Finds a pass by its text and adds it when new; a 17th name gives -1 and is not timed. The
// pointer itself is stored, so the name must outlive the profiler's data.
int prof_pass_index(const char* name) {
    ProfState& p = prof_state;
    for (size_t i = 0; i < p.pass_names.size(); ++i)
        if (strcmp(p.pass_names[i], name) == 0) return (int)i;
    if ((int)p.pass_names.size() >= prof_max_passes) return -1;
    p.pass_names.push_back(name);
    p.pass_ns.push_back(0);
    p.pass_samples.push_back(0);
    return (int)p.pass_names.size() - 1;
}

void prof_pass_begin(const char* name) {
    drawstats_pass(name);
    ProfState& p = prof_state;
    // Only one timer runs at a time: a pass begun inside another is not timed, and the first end
    // closes the outer timer.
    if (!p.on || p.open_pass != -1) return;
    int idx = prof_pass_index(name);
    if (idx < 0) return;
    p.open_pass = idx;
    // In frame 6, pass 2 uses element 6 % 4 + 4 * 2 = 10.
    int q = p.ring_frame % prof_ring + prof_ring * idx;
    p.query_started[q] = true;
    gpu_query_begin(p.queries[q]);
}

void prof_pass_end() {
    drawstats_pass("(outside passes)");
    ProfState& p = prof_state;
    if (!p.on || p.open_pass == -1) return;
    gpu_query_end();
    p.open_pass = -1;
}

void prof_collect() {
    ProfState& p = prof_state;
    if (!p.on) return;
    int f = p.ring_frame;
    p.ring_frame = f + 1;
    if (f + 1 < prof_ring) return;
    // f + 2 and f - 2 share a slot modulo 4: after frame 3 this is slot 1, written in frame 1 and
    // not reused before frame 5.
    int slot = (f + 2) % prof_ring;
    for (size_t i = 0; i < p.pass_names.size(); ++i) {
        int q = slot + prof_ring * (int)i;
        // A query that was never begun has no result; asking the GL for it would be an error.
        if (!p.query_started[q]) continue;
        p.result_cell = 0;
        // A result that cannot be had now is dropped, not waited for, so pass_samples may grow
        // more slowly than the frame count.
        if (!gpu_query_result(p.queries[q], &p.result_cell)) continue;
        // The whole 64-bit count: a pass of 2.15 s or more (a software driver compiling shaders
        // inside it, or a coarse timestamp period) must not wrap to a negative time.
        if (p.result_cell > (uint64_t)INT64_MAX) continue;
        p.pass_ns[i] += (int64_t)p.result_cell;
        p.pass_samples[i] += 1;
    }
}

void prof_frame_record() {
    drawstats_frame();
    ProfState& p = prof_state;
    if (!p.on) return;
    // This push comes first, so the size test below already counts this frame: size 10 means frame
    // 9.
    p.fr_cover.push_back(p.cover_work);
    p.cover_work = 0;
    int64_t t = prof_now(), d = 0;
    if (p.last_record != 0) {
        d = t - p.last_record;
        p.dts.push_back(d);
    }
    p.last_record = t;
    const int64_t proc = prof_proc_now();
    p.fr_proc.push_back(d != 0 ? proc - p.last_proc : 0);
    p.last_proc = proc;
    p.fr_dt.push_back(d);
    p.fr_gen.push_back(p.gen_us);
    p.fr_upload_us.push_back(p.upload_us);
    p.fr_bake.push_back(p.bake_us);
    p.fr_upload_bytes.push_back(p.upload_bytes);
    // Equals the swap mark minus the previous record's time: with records at 1000 and 17000 and
    // the mark at 9000, 9000 + 16000 - 17000 = 8000.
    int64_t cpu = (p.swap_mark != 0 && d != 0) ? p.swap_mark + d - t : 0;
    p.fr_cpu.push_back(cpu);
    p.fr_game.push_back(p.game_us);
    if (d != 0 && p.fr_cover.size() >= 10) {
        p.sum_dt += d;
        p.sum_cpu += cpu;
        p.sum_game += p.game_us;
        p.sum_n += 1;
    }
    p.fr_worst_us.push_back(p.worst_us);
    p.fr_worst_name.push_back(p.worst_name ? p.worst_name : "-");
    // Exactly 24 entries are appended per frame, so frame k's row starts at 24 * k.
    p.fr_phases.insert(p.fr_phases.end(), p.frame_phase_us, p.frame_phase_us + prof_trace_phases);
    std::fill(p.frame_phase_us, p.frame_phase_us + prof_trace_phases, 0);
    p.fr_programs.push_back(p.programs_made);
    p.programs_made = 0;
    p.fr_shadow_maps.push_back(p.shadow_maps);
    p.shadow_maps = 0;
    p.gen_us = 0;
    p.upload_us = 0;
    p.bake_us = 0;
    p.upload_bytes = 0;
    p.game_us = 0;
}

void prof_frame_begin() {
    ProfState& p = prof_state;
    if (!p.on) return;
    p.phase_mark = prof_now();
    p.worst_us = 0;
    p.worst_name = nullptr;
}

// Call it at the end of a step: the time since the previous mark, or since prof_frame_begin, is
// charged to name.
void prof_phase(const char* name) {
    ProfState& p = prof_state;
    if (!p.on) return;
    int64_t t = prof_now(), d = t - p.phase_mark;
    p.phase_mark = t;
    if (d > p.worst_us) {
        p.worst_us = d;
        p.worst_name = name;
    }
    size_t i = 0;
    while (i < p.phase_names.size() && strcmp(p.phase_names[i], name) != 0) ++i;
    if (i == p.phase_names.size()) {
        p.phase_names.push_back(name);
        p.phase_us.push_back(0);
    }
    // The current frame is not recorded yet, so size 9 means this is frame 9, the same start as
    // the sums in prof_frame_record.
    if (p.fr_cover.size() >= 9) p.phase_us[i] += d;
    if (i < (size_t)prof_trace_phases) p.frame_phase_us[i] += d;
}

void prof_swap_mark() {
    if (prof_state.on) prof_state.swap_mark = prof_now();
}

void prof_game_add(int64_t us) {
    if (prof_state.on) prof_state.game_us += us;
}

void prof_cover_add(int32_t n) {
    if (prof_state.on) prof_state.cover_work += n;
}

void prof_work_add(int64_t n) { prof_cover_add((int32_t)n); }

void prof_chunk_record(int32_t kind, int32_t band, int32_t instances, int64_t us) {
    ProfState& p = prof_state;
    if (!p.on) return;
    p.ch_kind.push_back(kind);
    p.ch_band.push_back(band);
    p.ch_instances.push_back(instances);
    p.ch_us.push_back(us);
    // The chunk's time also goes into the frame's total, so fr_gen is the sum over the chunks
    // generated since the last record.
    p.gen_us += us;
}

void prof_upload_add(int64_t us, int64_t bytes) {
    if (!prof_state.on) return;
    prof_state.upload_us += us;
    prof_state.upload_bytes += bytes;
}

void prof_bake_add(int64_t us) {
    if (prof_state.on) prof_state.bake_us += us;
}

void prof_program_made() {
    if (prof_state.on) prof_state.programs_made += 1;
}

void prof_shadow_maps(int32_t mask) {
    // Calls within a frame combine: masks 1 and 4 leave 5.
    if (prof_state.on) prof_state.shadow_maps |= mask;
}
