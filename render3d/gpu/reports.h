// End-of-run performance reports over the profiler's records, printed when a benchmark run ends.
// Times in whole microseconds (GPU in nanoseconds), divided with truncation; columns right-aligned
// with spaces and never cut. Each report is silent with the profiler off or too little data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The ground-cover streamer's run totals; it adds to them, they start at 0 and only grow.
struct StreamTotals {
    int32_t walks;      // refresh walks
    int64_t walk_us;    // time of the walks
    int64_t gen_us;     // time generating chunk cells
    int64_t gather_us;  // time gathering cached chunks' instances into their layers
};
extern StreamTotals stream_totals;

void prof_report_gpu();
void prof_report_cover();
void prof_report_chunks();
void prof_report_frames();
void prof_report_slowest();
// R3D_PROF_TRACE, after the others: the process's CPU time per frame (median, p95, p99, worst over the
// frame times' frames), then every frame's row: dt, CPU before the swap, the process's CPU time,
// programs made, shadow maps drawn, uploads, the game's time and each phase.
void prof_report_trace();

// Text padded on the left (right-aligned) or on the right to w characters; longer texts stay whole.
std::string prof_rjust(const std::string& text, int w);
std::string prof_rjust(int64_t v, int w);
std::string prof_pad(const char* text, int w);

// The entries of a list from index from on, sorted ascending.
std::vector<int64_t> prof_samples(const std::vector<int64_t>& list, size_t from);
