/*
 * Prints the profiler's records as plain-text tables on standard output. The reports only read
 * prof_state, so their order does not matter. For median, p95, p99 and worst, a list goes through
 * prof_samples, which drops the first entries and sorts a copy, and the small pickers then index
 * into it. A size check before each such copy keeps it from being empty, which the pickers rely
 * on.
 */
#include "render3d/gpu/reports.h"

#include <algorithm>
#include <cstdio>

#include "render3d/gpu/prof.h"

StreamTotals stream_totals = {0, 0, 0, 0};

// Warm-up: the per-frame sample sets begin at frame 8, the frame times at the dt of frame 9.
static const size_t warm_frame = 8;

// Length is counted in bytes, so a multi-byte character fills more than one column. A zero or
// negative w returns early, before the cast to size_t could make it huge.
std::string prof_rjust(const std::string& text, int w) {
    if ((int)text.size() >= w) return text;
    return std::string((size_t)w - text.size(), ' ') + text;
}

std::string prof_rjust(int64_t v, int w) { return prof_rjust(std::to_string(v), w); }

std::string prof_pad(const char* text, int w) {
    std::string s = text ? text : "";
    if ((int)s.size() < w) s.append((size_t)w - s.size(), ' ');
    return s;
}

// Sorts a copy, as the callers' lists must stay in frame order. A list of from entries or fewer
// gives an empty result, which the pickers below cannot take.
std::vector<int64_t> prof_samples(const std::vector<int64_t>& list, size_t from) {
    std::vector<int64_t> s;
    if (list.size() > from) s.assign(list.begin() + (std::ptrdiff_t)from, list.end());
    std::sort(s.begin(), s.end());
    return s;
}

// The pickers need a sorted list with at least one entry. An even count takes the upper middle:
// s[2] of 4.
static int64_t median_of(const std::vector<int64_t>& s) { return s[s.size() / 2]; }
// Of 100 entries this is s[95]. Up to 20 entries it is the last one, so p95 equals the worst; for
// p99 that holds up to 100 entries.
static int64_t p95_of(const std::vector<int64_t>& s) { return s[s.size() * 95 / 100]; }
static int64_t p99_of(const std::vector<int64_t>& s) { return s[s.size() * 99 / 100]; }
static int64_t worst_of(const std::vector<int64_t>& s) { return s[s.size() - 1]; }

static std::string num(int64_t v) { return std::to_string(v); }

static void line(const std::string& s) { printf("%s\n", s.c_str()); }

void prof_report_gpu() {
    const ProfState& p = prof_state;
    if (!p.on) return;
    // The sum of the passes' means, so a pass sampled only now and then counts with its full mean.
    // Passes without samples are skipped, as their count is the divisor.
    int64_t total = 0;
    for (size_t i = 0; i < p.pass_names.size(); ++i)
        if (p.pass_samples[i] > 0) total += p.pass_ns[i] / p.pass_samples[i];
    line("");
    line("GPU time per pass (mean over the run):");
    for (size_t i = 0; i < p.pass_names.size(); ++i) {
        if (p.pass_samples[i] <= 0) continue;
        int64_t mean = p.pass_ns[i] / p.pass_samples[i];
        // A mean of 250000 in a total of 1000000 gives 25. Truncation can leave the column's sum
        // below 100.
        int64_t share = total < 1 ? 0 : mean * 100 / total;
        line("  " + prof_pad(p.pass_names[i], 22) + " " + prof_rjust(mean / 1000, 7) + " us   " + num(share) + "%");
    }
    line("  " + prof_pad("TOTAL", 22) + " " + prof_rjust(total / 1000, 7) + " us");
}

void prof_report_cover() {
    const ProfState& p = prof_state;
    if (!p.on || p.fr_cover.size() < 9) return;
    std::vector<int64_t> all(p.fr_cover.begin(), p.fr_cover.end());
    std::vector<int64_t> s = prof_samples(all, warm_frame);
    int64_t k = 0, total = 0;
    for (int64_t v : s)
        if (v > 0) {
            k += 1;
            total += v;
        }
    line("");
    line("ground cover generated per frame (the source of walking stutter):");
    line("  frames that generated anything: " + num(k) + " of " + num((int64_t)s.size()));
    // These figures include the frames that generated nothing, so the median is 0 when more than
    // half of them did.
    line("  median " + num(median_of(s)) + "   p95 " + num(p95_of(s)) + "   worst " + num(worst_of(s)) + "   total " +
         num(total));
}

void prof_report_chunks() {
    const ProfState& p = prof_state;
    if (!p.on || p.ch_us.empty()) return;
    line("");
    line("chunk generation (one chunk is atomic, so the worst chunk is the worst frame):");
    struct Group {
        int32_t kind, band;
        int64_t c, t, w;
    };
    // Searched linearly by kind and band and printed in order of first appearance. Each group gets
    // a chunk as soon as it is made, so c is never 0 as a divisor. Chunks of 300 and 500 us print
    // mean 400, worst 500 and total 0 ms.
    std::vector<Group> groups;
    for (size_t i = 0; i < p.ch_us.size(); ++i) {
        size_t g = 0;
        while (g < groups.size() && !(groups[g].kind == p.ch_kind[i] && groups[g].band == p.ch_band[i])) ++g;
        if (g == groups.size()) groups.push_back(Group{p.ch_kind[i], p.ch_band[i], 0, 0, 0});
        groups[g].c += 1;
        groups[g].t += p.ch_us[i];
        groups[g].w = std::max(groups[g].w, p.ch_us[i]);
    }
    for (const Group& g : groups)
        line("  kind " + num(g.kind) + " band " + num(g.band) + ": " + num(g.c) + " chunks, mean " + num(g.t / g.c) +
             " us, worst " + num(g.w) + " us, total " + num(g.t / 1000) + " ms");
    // The groups print whatever the number of frames; the per-frame line needs 16 entries, leaving
    // 8 after the warm-up.
    if (p.fr_gen.size() <= 15) return;
    std::vector<int64_t> s = prof_samples(p.fr_gen, warm_frame);
    int64_t k = 0, total = 0;
    for (int64_t v : s)
        if (v > 0) {
            k += 1;
            total += v;
        }
    line("  generation per frame (us): p95 " + num(p95_of(s)) + "  p99 " + num(p99_of(s)) + "  worst " +
         num(worst_of(s)) + "   frames that generated: " + num(k) + " of " + num((int64_t)s.size()) + "  total " +
         num(total / 1000) + " ms");
}

void prof_report_frames() {
    const ProfState& p = prof_state;
    if (!p.on || p.dts.size() <= 15) return;
    std::vector<int64_t> s = prof_samples(p.dts, warm_frame);
    const int64_t m = median_of(s);
    // With a median of 10000 us, a frame of 16000 counts as over 1.3x and 1.5x but not 2x, and
    // adds 4000 to stutter, its part beyond 12000. The counts overlap: a frame over 2x is in all
    // three.
    int64_t c13 = 0, c15 = 0, c2 = 0, stutter = 0;
    const int64_t threshold = m * 12 / 10;
    for (int64_t v : s) {
        if (v * 10 > m * 13) c13 += 1;
        if (v * 10 > m * 15) c15 += 1;
        if (v > m * 2) c2 += 1;
        if (v > threshold) stutter += v - threshold;
    }
    // A median of 0 (a clock that did not move) has no frame rate.
    const int64_t fps = m > 0 ? 1000000 / m : 0;
    line("");
    line("REAL frame time (us):");
    line("  median " + num(m) + "  p95 " + num(p95_of(s)) + "  p99 " + num(p99_of(s)) + "  worst " + num(worst_of(s)));
    line("  fps at median " + num(fps) + "   frames over 1.3x median: " + num(c13) + ", over 1.5x: " + num(c15) +
         ", over 2x: " + num(c2) + " \u2014 of " + num((int64_t)s.size()));
    line("  stutter: " + num(stutter / 1000) + " ms of frame time beyond 1.2x median over the run");
    const StreamTotals& st = stream_totals;
    line("  streaming totals over the run: walk " + num(st.walk_us / 1000) + " ms  (generate " + num(st.gen_us / 1000) +
         " ms, gather " + num(st.gather_us / 1000) + " ms), " + num(st.walks) + " stream-walks");
    if (p.sum_n <= 0) return;
    const int64_t a = p.sum_dt / p.sum_n, b = p.sum_cpu / p.sum_n, c = p.sum_game / p.sum_n;
    line("");
    // The GPU and swap figure is the remainder, mean dt minus mean CPU, not a measurement of its
    // own.
    line("MEAN frame " + num(a) + " us over " + num(p.sum_n) + " frames: CPU before the swap " + num(b) +
         " us (the game's own " + num(c) + " us), GPU and swap " + num(a - b) + " us");
    line("  renderer CPU by phase, mean per frame:");
    for (size_t i = 0; i < p.phase_names.size(); ++i)
        line("    " + prof_pad(p.phase_names[i], 20) + prof_rjust(p.phase_us[i] / p.sum_n, 8) + " us");
}

// Reads the per-frame lists at k without a range check, so all of them must reach that frame. The
// widths here and the heading in prof_report_slowest are separate literals to be changed together.
static void slowest_row(size_t k) {
    const ProfState& p = prof_state;
    line(prof_rjust((int64_t)k, 8) + "  " + prof_rjust(p.fr_dt[k], 6) + "us" + " " + prof_rjust(p.fr_cpu[k], 7) + "us" +
         " " + prof_rjust(p.fr_dt[k] - p.fr_cpu[k], 8) + "us" + "  " + prof_rjust(p.fr_gen[k], 7) + "us" + " " +
         prof_rjust(p.fr_game[k], 7) + "us" + " " + prof_rjust(p.fr_upload_bytes[k] / 1024, 7) + "KB" + "   " +
         prof_pad(p.fr_worst_name[k], 18) + " " + prof_rjust(p.fr_worst_us[k], 7) + "us");
}

void prof_report_slowest() {
    const ProfState& p = prof_state;
    if (!p.on || p.fr_dt.size() < 32) return;
    std::vector<int64_t> s = prof_samples(p.fr_dt, warm_frame);
    const int64_t m = median_of(s);
    line("");
    // 16667 us prints as 16.6, the tenth cut rather than rounded.
    line("the 20 slowest frames (median " + num(m / 1000) + "." + num(m / 100 % 10) + " ms), and what was in them:");
    line("   frame      dt      cpu   gpu-wait  cover-gen     game  uploaded   slowest CPU phase");
    int rows = 0;
    // Each round finds the largest dt not above limit, prints its frame and sets limit just below
    // it. Frames of equal dt thus give one row, the earliest. With a median of 10 and only 30 and
    // 20 above it, the rows are 30, 20 and the first frame at 10; limit is then 9 and the loop
    // ends.
    int64_t limit = worst_of(s), smallest = 0;
    while (rows < 20 && limit > m) {
        size_t best = 0;
        bool found = false;
        for (size_t k = warm_frame; k < p.fr_dt.size(); ++k) {
            int64_t d = p.fr_dt[k];
            if (d <= limit && (!found || d > p.fr_dt[best])) {
                best = k;
                found = true;
            }
        }
        if (!found) break;
        slowest_row(best);
        rows += 1;
        smallest = p.fr_dt[best];
        limit = smallest - 1;
    }
    if (rows > 0 && rows < 20 && smallest > m + 1) {
        for (size_t k = warm_frame; k < p.fr_dt.size(); ++k) {
            if (p.fr_dt[k] == m) {
                slowest_row(k);
                break;
            }
        }
    }
}

// Shadow cascades drawn as a 5-digit mask, cascade 0 on the left ("11001": 0, 1 and 4).
static std::string maps_text(int32_t mask) {
    std::string s;
    // Bit i is cascade i, so a mask of 19 gives "11001"; higher bits are not shown.
    for (int i = 0; i < 5; ++i) s += (mask >> i & 1) ? '1' : '0';
    return s;
}

void prof_report_trace() {
    const ProfState& p = prof_state;
    if (!p.on || p.fr_dt.size() <= warm_frame) return;
    const size_t n_ph = std::min(p.phase_names.size(), (size_t)prof_trace_phases);
    // The frame times' frames, by their CPU time over all the process's threads: a frame long here did
    // more work, one long only in its dt waited longer for the cores.
    if (p.fr_proc.size() > warm_frame + 1) {
        // Index 8 of dts holds the dt of frame 9, while fr_proc is indexed by frame, so one more
        // entry is skipped to cover the same frames.
        const std::vector<int64_t> c = prof_samples(p.fr_proc, warm_frame + 1);
        line("");
        line("process CPU per frame (us):");
        line("  median " + num(median_of(c)) + "  p95 " + num(p95_of(c)) + "  p99 " + num(p99_of(c)) + "  worst " +
             num(worst_of(c)));
    }
    line("");
    line("frame trace (us; proc: CPU time of all the process's threads; made: programs and pipelines made in the "
         "frame; maps: the shadow cascades drawn, the nearest first; phase columns by number):");
    for (size_t i = 0; i < n_ph; ++i) line("  phase " + num((int64_t)i) + ": " + p.phase_names[i]);
    std::string head = "   frame       dt      cpu     proc  made  maps   upload     game";
    for (size_t i = 0; i < n_ph; ++i) head += prof_rjust("p" + num((int64_t)i), 8);
    line(head);
    // Warm-up frames get rows too. fr_cpu, fr_upload_us and fr_game must be as long as fr_dt; the
    // lists checked against k print 0 where they end early.
    for (size_t k = 0; k < p.fr_dt.size(); ++k) {
        std::string row = prof_rjust((int64_t)k, 8) + " " + prof_rjust(p.fr_dt[k], 8) + " " + prof_rjust(p.fr_cpu[k], 8) +
                          " " + prof_rjust(k < p.fr_proc.size() ? p.fr_proc[k] : 0, 8) + " " + prof_rjust(k < p.fr_programs.size() ? p.fr_programs[k] : 0, 5) + " " +
                          maps_text(k < p.fr_shadow_maps.size() ? p.fr_shadow_maps[k] : 0) + " " +
                          prof_rjust(p.fr_upload_us[k], 8) + " " + prof_rjust(p.fr_game[k], 8);
        // fr_phases is one flat list with a fixed number of slots a frame: with 4 slots, phase 2
        // of frame 3 would be entry 14.
        const size_t at = k * (size_t)prof_trace_phases;
        for (size_t i = 0; i < n_ph; ++i)
            row += prof_rjust(at + i < p.fr_phases.size() ? p.fr_phases[at + i] : 0, 8);
        line(row);
    }
}
