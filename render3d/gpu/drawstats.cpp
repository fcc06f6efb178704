/*
 * Tallies draws, program changes and texture binds over a window of frames, then prints tables and
 * writes a CSV file. drawstats_frame settles the switch on its first call, numbers the frames and
 * opens and closes the window; drawstats_pass selects the pass to which the counting calls add.
 * Closing the window runs the report over the collected rows. Everything lives in drawstats_state,
 * which is used without a lock, so the calls belong on one thread.
 */
#include "render3d/gpu/drawstats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/reports.h"
#include "runtime/devswitch.h"
#include "runtime/pack.h"

static const char* const outside_passes = "(outside passes)";

// Undecided, with a window of 60 frames from frame 90 unless the switches say otherwise.
// drawstats_reset repeats these values, so change both together.
DrawStatsState drawstats_state = {-1, 90, 60, false, 0, {}, {}, {}, 0, {}, -1};

// A signed decimal switch value; text reads as 0.
static int signed_value(const char* v) {
    if (!v) return 0;
    if (v[0] == '-') return -decimal_int(v + 1);
    return decimal_int(v);
}

void drawstats_reset() {
    drawstats_state = DrawStatsState{-1, 90, 60, false, 0, {}, {}, {}, 0, {}, -1};
}

bool drawstats_init() {
    DrawStatsState& s = drawstats_state;
    if (s.state != -1) return s.state == 1;
    // Set before the tests, so an early return also settles the matter and later calls do not read
    // the environment again.
    s.state = 0;
    if (!r3d_dev() || !r3d_dev_has("R3D_DRAWSTATS")) return false;
    s.state = 1;
    s.frames = decimal_int(getenv("R3D_DRAWSTATS"));
    // Values below 2 only switch the statistics on: 1 gives the default 60 frames, while 120
    // counts 120 frames.
    if (s.frames < 2) s.frames = 60;
    if (r3d_dev_has("R3D_DRAWSTATS_FROM")) s.first = signed_value(getenv("R3D_DRAWSTATS_FROM"));
    s.passes.clear();
    s.pass_programs.clear();
    s.pass_binds.clear();
    s.rows.clear();
    s.passes.reserve(8);
    s.rows.reserve(8);
    // Creates pass 0, so cur_pass is a valid index before the first count. state must already be 1
    // here, or drawstats_pass would return without adding it.
    drawstats_pass(outside_passes);
    return true;
}

void drawstats_pass(const char* name) {
    DrawStatsState& s = drawstats_state;
    if (s.state != 1) return;
    s.last_row = -1;
    for (size_t i = 0; i < s.passes.size(); ++i) {
        // Compared by text, so a pass entered again in a later frame finds its old index. Only the
        // pointer is kept, so the text must outlive the statistics.
        if (strcmp(s.passes[i], name) == 0) {
            s.cur_pass = (int)i;
            return;
        }
    }
    s.passes.push_back(name);
    // The three lists grow together, which keeps a pass index valid in each of them.
    s.pass_programs.push_back(0);
    s.pass_binds.push_back(0);
    s.cur_pass = (int)s.passes.size() - 1;
}

void drawstats_frame() {
    DrawStatsState& s = drawstats_state;
    if (!drawstats_init()) return;
    s.frame_no += 1;
    // Work done before the first named pass of a frame must not be charged to the last pass of the
    // frame before.
    drawstats_pass(outside_passes);
    if (s.frame_no == s.first) {
        s.counting = true;
        printf("r3d: drawstats counting frames %d..%d\n", s.frame_no, s.frame_no + s.frames - 1);
    }
    // With first 90 and frames 60 this is true as frame 150 begins, so frames 90 to 149 are
    // counted. The sum is taken in 64 bits because two large switch values could overflow an int.
    if ((int64_t)s.frame_no == (int64_t)s.first + s.frames) {
        s.counting = false;
        drawstats_report();
    }
}

void drawstats_count(int kind, int64_t instances, int64_t indices) {
    DrawStatsState& s = drawstats_state;
    if (s.state != 1 || !s.counting) return;
    const uint32_t program = gpu_program_cur;
    int r = s.last_row;
    // The row of the previous draw is tried first. A search follows only when pass, program or
    // kind differs, and a row is appended only when the search fails, so each combination has a
    // single row.
    if (r < 0 || s.rows[r].program != program || s.rows[r].kind != kind || s.rows[r].pass != s.cur_pass) {
        r = -1;
        for (size_t i = 0; i < s.rows.size(); ++i) {
            const DrawStatsRow& row = s.rows[i];
            if (row.pass == s.cur_pass && row.program == program && row.kind == kind) {
                r = (int)i;
                break;
            }
        }
        if (r < 0) {
            s.rows.push_back(DrawStatsRow{s.cur_pass, program, kind, 0, 0, 0});
            r = (int)s.rows.size() - 1;
        }
        s.last_row = r;
    }
    s.rows[r].draws += 1;
    s.rows[r].instances += instances;
    s.rows[r].indices += indices;
}

void drawstats_program_change(uint32_t current_id, uint32_t new_id) {
    DrawStatsState& s = drawstats_state;
    if (s.state != 1 || !s.counting || current_id == new_id) return;
    s.pass_programs[s.cur_pass] += 1;
}

void drawstats_tex_bind() {
    DrawStatsState& s = drawstats_state;
    if (s.state != 1 || !s.counting) return;
    s.pass_binds[s.cur_pass] += 1;
}

const char* drawstats_kind_name(int kind) {
    switch (kind) {
        case 0: return "mesh";
        case 1: return "instanced";
        case 2: return "terrain patch";
        case 3: return "overlay range";
        default: return "indirect";
    }
}

std::string drawstats_per_frame(int64_t total) {
    int frames = drawstats_state.frames > 0 ? drawstats_state.frames : 1;
    // Scaling by ten before the integer division keeps one decimal: 100 draws over 60 frames give
    // 1000 / 60 = 16, printed as 1.6.
    int64_t t = total * 10 / frames;
    int64_t last = t % 10;
    return std::to_string(t / 10) + "." + std::to_string(last < 0 ? -last : last);
}

void drawstats_report() {
    const DrawStatsState& s = drawstats_state;
    const char* backend = gpu_backend_name();
    const int w = gl_window.width, h = gl_window.height;

    int64_t total = 0, kind_draws[5] = {0, 0, 0, 0, 0};
    std::vector<int64_t> pass_draws(s.passes.size(), 0), pass_inst(s.passes.size(), 0);
    for (const DrawStatsRow& r : s.rows) {
        total += r.draws;
        // A kind outside 0 to 4 is added to slot 4, matching the default name in
        // drawstats_kind_name, so the kinds still add up to the total.
        kind_draws[r.kind >= 0 && r.kind <= 4 ? r.kind : 4] += r.draws;
        pass_draws[r.pass] += r.draws;
        pass_inst[r.pass] += r.instances;
    }

    printf("\n");
    printf("draw calls per frame (%s, %dx%d, mean of %d frames from %d): %s\n", backend, w, h, s.frames, s.first,
           drawstats_per_frame(total).c_str());
    std::string kinds = "  by kind:";
    for (int k = 0; k <= 4; ++k) kinds += std::string("  ") + drawstats_kind_name(k) + " " + drawstats_per_frame(kind_draws[k]);
    printf("%s\n", kinds.c_str());
    printf("\n");
    printf("  pass                        draws   instances   program changes   texture binds\n");
    for (size_t p = 0; p < s.passes.size(); ++p) {
        printf("  %s %s %s %s %s\n", prof_pad(s.passes[p], 24).c_str(), prof_rjust(drawstats_per_frame(pass_draws[p]), 9).c_str(),
               prof_rjust(drawstats_per_frame(pass_inst[p]), 11).c_str(),
               prof_rjust(drawstats_per_frame(s.pass_programs[p]), 17).c_str(),
               prof_rjust(drawstats_per_frame(s.pass_binds[p]), 15).c_str());
    }

    // A copy, so rows keeps the order that last_row indexes. The stable sort leaves rows with
    // equal draws in order of creation.
    std::vector<DrawStatsRow> sorted = s.rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DrawStatsRow& a, const DrawStatsRow& b) { return a.draws > b.draws; });
    printf("\n");
    printf("  the 40 largest rows (pass / kind / program):\n");
    printf("      draws   instances      indices  pass                      kind            program\n");
    for (size_t i = 0; i < sorted.size() && i < 40; ++i) {
        const DrawStatsRow& r = sorted[i];
        printf("  %s %s %s  %s  %s  %s\n", prof_rjust(drawstats_per_frame(r.draws), 9).c_str(),
               prof_rjust(drawstats_per_frame(r.instances), 11).c_str(),
               prof_rjust(drawstats_per_frame(r.indices), 12).c_str(), prof_pad(s.passes[r.pass], 24).c_str(),
               prof_pad(drawstats_kind_name(r.kind), 14).c_str(), gpu_program_name(r.program));
    }

    const char* csv = r3d_dev_has("R3D_DRAWSTATS_CSV") ? getenv("R3D_DRAWSTATS_CSV") : "build/drawstats.csv";
    FILE* f = pack_fopen(csv, "wb");
    if (!f) {
        printf("r3d: drawstats could not write %s\n", csv);
        fflush(stdout);
        return;
    }
    fputs("backend,width,height,frames,pass,kind,program,draws_per_frame,instances_per_frame,indices_per_frame,"
          "pass_program_changes_per_frame,pass_texture_binds_per_frame\n",
          f);
    // The file gets every row, not just the 40 printed. Its last two columns are totals of the
    // whole pass repeated on each of its rows, so adding them up over rows would count a pass
    // several times.
    for (const DrawStatsRow& r : sorted) {
        fprintf(f, "%s,%d,%d,%d,\"%s\",%s,\"%s\",%s,%s,%s,%s,%s\n", backend, w, h, s.frames, s.passes[r.pass],
                drawstats_kind_name(r.kind), gpu_program_name(r.program), drawstats_per_frame(r.draws).c_str(),
                drawstats_per_frame(r.instances).c_str(), drawstats_per_frame(r.indices).c_str(),
                drawstats_per_frame(s.pass_programs[r.pass]).c_str(), drawstats_per_frame(s.pass_binds[r.pass]).c_str());
    }
    // Buffered output may reach the disk only on closing, so success is reported after fclose has
    // returned 0.
    bool ok = fclose(f) == 0;
    if (ok) printf("  wrote %s (%zu rows)\n", csv, sorted.size());
    else printf("r3d: drawstats could not write %s\n", csv);
    fflush(stdout);
}
