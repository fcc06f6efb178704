// End-of-run reports over synthetic profiler records.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "render3d/gpu/prof.h"
#include "render3d/gpu/reports.h"

namespace {

// Fills prof_state by hand, without a clock or a GPU, and compares the text that each report
// prints to stdout. The state is global, so it is reset on both sides of a test.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        prof_reset();
        prof_state.on = true;
        stream_totals = StreamTotals{0, 0, 0, 0};
    }
    void TearDown() override { prof_reset(); }

    // More frame records with the given dts (frame 0 has dt 0 and no dts entry).
    static void frames(const std::vector<int64_t>& dt) {
        // The per-frame lists grow together, one entry per frame, while dts has none for frame 0:
        // dts element k belongs to frame k + 1. In the first call dt[0] is therefore dropped, but
        // a later call uses all its values. The lists for phases, programs, shadow maps and
        // process time stay empty here; the trace tests fill them.
        ProfState& p = prof_state;
        for (size_t k = 0; k < dt.size(); ++k) {
            const bool frame0 = p.fr_dt.empty();
            p.fr_cover.push_back(0);
            p.fr_dt.push_back(frame0 ? 0 : dt[k]);
            if (!frame0) p.dts.push_back(dt[k]);
            p.fr_gen.push_back(0);
            p.fr_upload_us.push_back(0);
            p.fr_bake.push_back(0);
            p.fr_upload_bytes.push_back(0);
            p.fr_cpu.push_back(0);
            p.fr_game.push_back(0);
            p.fr_worst_us.push_back(0);
            p.fr_worst_name.push_back("-");
        }
    }

    template <typename F>
    static std::string out(F f) {
        testing::internal::CaptureStdout();
        f();
        // Text still in the stdio buffer would otherwise be missing from the capture.
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Reports, ColumnHelpersPadButNeverCut) {
    EXPECT_EQ(prof_rjust(42, 5), "   42");
    EXPECT_EQ(prof_rjust(-7, 3), " -7");
    EXPECT_EQ(prof_rjust(1234567, 3), "1234567");
    EXPECT_EQ(prof_pad("ab", 4), "ab  ");
    EXPECT_EQ(prof_pad("abcdef", 4), "abcdef");
    // The first two samples are dropped before sorting, so 5 and 1 go and 4, 2, 3 come back in
    // order. Skipping more than there are gives an empty list.
    EXPECT_EQ(prof_samples({5, 1, 4, 2, 3}, 2), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_TRUE(prof_samples({1, 2}, 8).empty());
}

TEST_F(Reports, ProfilerOffPrintsNothing) {
    // There are enough frames and a chunk for reports to have something to print, so the empty
    // output comes from the switch alone.
    std::vector<int64_t> dt(64, 1000);
    frames(dt);
    prof_state.ch_kind = {0};
    prof_state.ch_band = {0};
    prof_state.ch_instances = {10};
    prof_state.ch_us = {100};
    prof_state.on = false;
    EXPECT_EQ(out([] {
                  prof_report_gpu();
                  prof_report_cover();
                  prof_report_chunks();
                  prof_report_frames();
                  prof_report_slowest();
                  prof_report_trace();
              }),
              "");
}

TEST_F(Reports, GpuMeansSharesAndTotal) {
    EXPECT_EQ(out(prof_report_gpu), "\nGPU time per pass (mean over the run):\n  TOTAL                        0 us\n");
    ProfState& p = prof_state;
    // "never ran" has no samples: it gets no row, and its mean must not be divided by zero.
    p.pass_names = {"shadow", "never ran", "a pass name of 22 char", "terrain"};
    p.pass_ns = {3 * 1500000, 0, 2 * 999, 4 * 2500999};
    p.pass_samples = {3, 0, 2, 4};
    // Means 1500000, 999 and 2500999 ns; total 4001998 ns.
    EXPECT_EQ(out(prof_report_gpu),
              "\nGPU time per pass (mean over the run):\n"
              "  shadow                    1500 us   37%\n"
              "  a pass name of 22 char       0 us   0%\n"
              "  terrain                   2500 us   62%\n"
              "  TOTAL                     4001 us\n");
}

TEST_F(Reports, CoverNeedsNineRecordsAndStartsAtFrameEight) {
    // Frames 0 to 7 are warm-up, so eight records leave nothing to report and the ninth gives "1
    // of 1".
    frames(std::vector<int64_t>(8, 1000));
    EXPECT_EQ(out(prof_report_cover), "");
    frames(std::vector<int64_t>(1, 1000));
    prof_state.fr_cover[8] = 700;
    EXPECT_EQ(out(prof_report_cover),
              "\nground cover generated per frame (the source of walking stutter):\n"
              "  frames that generated anything: 1 of 1\n"
              "  median 700   p95 700   worst 700   total 700\n");
    frames(std::vector<int64_t>(3, 1000));
    prof_state.fr_cover[0] = 9999;  // warm-up, not counted
    // Frames 8 to 11 now count, those without cover included: sorted they are 0, 0, 700, 1600, and
    // element 4 / 2 is the median, 700. The total of 2300 shows that the 9999 of frame 0 stayed
    // out.
    prof_state.fr_cover[10] = 1600;
    EXPECT_NE(out(prof_report_cover)
                  .find("  frames that generated anything: 2 of 4\n"
              "  median 700   p95 1600   worst 1600   total 2300\n"),
              std::string::npos);
}

TEST_F(Reports, ChunksGroupByKindAndBandInFirstOrder) {
    ProfState& p = prof_state;
    // The four lists are parallel, one entry per chunk. Kind 1 band 0 holds chunks 0 and 2: 1500 +
    // 2501 = 4001 us, a mean of 2000 and a total of 4 ms, both cut. Groups are printed in the
    // order they first appear, not sorted.
    p.ch_kind = {1, 0, 1, 1};
    p.ch_band = {0, 2, 0, 1};
    p.ch_instances = {10, 20, 30, 40};
    p.ch_us = {1500, 300, 2501, 7};
    frames(std::vector<int64_t>(15, 1000));
    const std::string head =
        "\nchunk generation (one chunk is atomic, so the worst chunk is the worst frame):\n"
        "  kind 1 band 0: 2 chunks, mean 2000 us, worst 2501 us, total 4 ms\n"
        "  kind 0 band 2: 1 chunks, mean 300 us, worst 300 us, total 0 ms\n"
        "  kind 1 band 1: 1 chunks, mean 7 us, worst 7 us, total 0 ms\n";
    // 15 frame records: no per-frame line yet.
    EXPECT_EQ(out(prof_report_chunks), head);
    // The sixteenth record brings the per-frame line, over frames 8 to 15. The total is 4001 + 300
    // = 4301 us, printed as 4 ms, without the 50000 of frame 3.
    frames(std::vector<int64_t>(1, 1000));
    p.fr_gen[3] = 50000;  // warm-up
    p.fr_gen[9] = 4001;
    p.fr_gen[12] = 300;
    EXPECT_EQ(out(prof_report_chunks),
              head + "  generation per frame (us): p95 4001  p99 4001  worst 4001   frames that generated: 2 of 8  total 4 ms\n");
    // The times alone decide whether there is a report; the other three lists still hold entries.
    p.ch_us.clear();
    EXPECT_EQ(out(prof_report_chunks), "");
}

TEST_F(Reports, FrameTimesPercentilesOfOneToHundred) {
    // dts element 8 on: the values 1..100 in a shuffled order.
    std::vector<int64_t> dt(109, 0);
    // 37 and 100 share no factor, so each value from 1 to 100 comes up once. With n = 100 a
    // percentile is sorted element n * p / 100, counted from 0: element 50 is 51 and element 95 is
    // 96.
    for (int i = 0; i < 100; ++i) dt[9 + i] = (int64_t)((i * 37) % 100) + 1;
    // If a warm-up frame were counted, the worst would read 100000.
    for (int k = 1; k < 9; ++k) dt[k] = 100000;  // warm-up frames
    frames(dt);
    std::string s = out(prof_report_frames);
    EXPECT_NE(s.find("\nREAL frame time (us):\n  median 51  p95 96  p99 100  worst 100\n"), std::string::npos) << s;
    // fps 1000000 / 51; counts above 66.3, 76.5 and 102; threshold 61.
    EXPECT_NE(s.find("  fps at median 19607   frames over 1.3x median: 34, over 1.5x: 24, over 2x: 0 \xE2\x80\x94 of 100\n"),
              std::string::npos)
        << s;
    // Stutter: sum of 1..39 = 780 us.
    EXPECT_NE(s.find("  stutter: 0 ms of frame time beyond 1.2x median over the run\n"), std::string::npos) << s;
}

TEST_F(Reports, FrameTimesStutterAndStreamingLine) {
    // 1000 frames at 1204 us over a median of 1003 us: 1 us each beyond the 1203 us threshold.
    std::vector<int64_t> dt(1 + 8 + 2001, 1003);
    // Of the 2001 counted samples 1001 stay at 1003, just enough for the middle element, number
    // 1000, to be 1003. The limit 1.2 * 1003 = 1203.6 is cut to 1203, so each slow frame adds 1 us
    // and together they make 1 ms.
    for (int i = 0; i < 1000; ++i) dt[9 + i] = 1204;
    frames(dt);
    // The fields are the number of walks, then the walk, generate and gather times in
    // microseconds; 45999 prints as 45 ms and 999 as 0.
    stream_totals = StreamTotals{12, 45999, 3001, 999};
    std::string s = out(prof_report_frames);
    EXPECT_NE(s.find("  median 1003  p95 1204  p99 1204  worst 1204\n"), std::string::npos) << s;
    EXPECT_NE(s.find("over 1.3x median: 0, over 1.5x: 0, over 2x: 0 \xE2\x80\x94 of 2001\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  stutter: 1 ms of frame time beyond 1.2x median over the run\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  streaming totals over the run: walk 45 ms  (generate 3 ms, gather 0 ms), 12 stream-walks\n"),
              std::string::npos)
        << s;
    // No run sums: no MEAN block.
    EXPECT_EQ(s.find("MEAN"), std::string::npos) << s;
}

TEST_F(Reports, FrameTimesNeedSixteenSamples) {
    frames(std::vector<int64_t>(16, 1000));  // 15 dts
    EXPECT_EQ(out(prof_report_frames), "");
    // This call adds to existing records, so its value does enter dts. Eight of the 16 are
    // warm-up, which leaves 8.
    frames(std::vector<int64_t>(1, 1000));  // 16 dts: n = 8, every count 0
    std::string s = out(prof_report_frames);
    EXPECT_NE(s.find("over 2x: 0 \xE2\x80\x94 of 8\n  stutter: 0 ms"), std::string::npos) << s;
}

TEST_F(Reports, FrameTimesRunMeansAndPhases) {
    frames(std::vector<int64_t>(20, 1000));
    ProfState& p = prof_state;
    // The sums cover sum_n frames and are divided by it, with the remainder dropped: 3602 / 3 is
    // 1200. GPU and swap is what the CPU leaves of the frame, 16667 - 5001 = 11666.
    p.sum_dt = 3 * 16667;
    p.sum_cpu = 3 * 5001;
    p.sum_game = 3 * 1200 + 2;
    p.sum_n = 3;
    p.phase_names = {"terrain", "a very long phase name"};
    p.phase_us = {3 * 2100 + 1, 3 * 10};
    std::string s = out(prof_report_frames);
    EXPECT_NE(s.find("\n\nMEAN frame 16667 us over 3 frames: CPU before the swap 5001 us (the game's own 1200 us), GPU and "
                     "swap 11666 us\n"
                     "  renderer CPU by phase, mean per frame:\n"
                     "    terrain                 2100 us\n"
                     "    a very long phase name      10 us\n"),
              std::string::npos)
        << s;
}

TEST_F(Reports, TraceGivesTheProcessCpuOfTheFrameTimesFrames) {
    // 40 frames: the process's CPU time of frames 9 on is 1..31 us; the warm-up frames' never counts.
    frames(std::vector<int64_t>(40, 1000));
    ProfState& p = prof_state;
    p.fr_proc.assign(40, 900000);
    // 7 and 31 share no factor, so the 31 frames from 9 on get each value from 1 to 31 once. This
    // list has an entry for frame 0, so its warm-up ends at index 9, where that of dts ends at 8.
    for (int k = 9; k < 40; ++k) p.fr_proc[(size_t)k] = (int64_t)((k * 7) % 31) + 1;
    std::string s = out(prof_report_trace);
    EXPECT_EQ(s.find("\nprocess CPU per frame (us):\n  median 16  p95 30  p99 31  worst 31\n\nframe trace"), 0u) << s;
    // The frame times' own report stays as it was.
    EXPECT_EQ(out(prof_report_frames).find("process CPU"), std::string::npos);
    // Records without the process's times (fewer than the warm-up) print no line.
    p.fr_proc.resize(9);
    s = out(prof_report_trace);
    EXPECT_EQ(s.find("process CPU"), std::string::npos) << s;
    EXPECT_EQ(s.find("\nframe trace"), 0u) << s;
}

TEST_F(Reports, TraceRowsEveryFrameWithItsPhases) {
    frames(std::vector<int64_t>(10, 1000));
    ProfState& p = prof_state;
    p.phase_names = {"terrain", "post"};
    p.fr_phases.assign(10 * (size_t)prof_trace_phases, 0);
    // The phases are one flat list with prof_trace_phases entries per frame, so this is frame 9,
    // phase 1 ("post").
    p.fr_phases[9 * (size_t)prof_trace_phases + 1] = 123456;
    p.fr_programs.assign(10, 0);
    p.fr_programs[9] = 3;
    p.fr_shadow_maps.assign(10, 0);
    // The mask prints lowest bit first: bits 0, 1 and 4 give 11001.
    p.fr_shadow_maps[9] = 1 | 2 | 16;
    p.fr_proc.assign(10, 2500);
    p.fr_cpu[9] = 700;
    p.fr_upload_us[9] = 40;
    p.fr_game[9] = 5;
    const std::string s = out(prof_report_trace);
    const std::string head =
        "\nprocess CPU per frame (us):\n  median 2500  p95 2500  p99 2500  worst 2500\n"
        "\nframe trace (us; proc: CPU time of all the process's threads; made: programs and pipelines made in the "
        "frame; maps: the shadow cascades drawn, the nearest first; phase columns by number):\n  phase 0: terrain\n"
        "  phase 1: post\n"
        "   frame       dt      cpu     proc  made  maps   upload     game      p0      p1\n";
    ASSERT_EQ(s.substr(0, head.size()), head) << s;
    EXPECT_NE(s.find("\n       0        0        0     2500     0 00000        0        0       0       0\n"), std::string::npos)
        << s;
    EXPECT_NE(s.find("\n       9     1000      700     2500     3 11001       40        5       0  123456\n"), std::string::npos)
        << s;
    // Three lines for the process CPU, five for the trace's heading with its two phase names, and
    // one row for each of the ten frames, warm-up included.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 3 + 5 + 10);
    // Lists shorter than the frame records (a record before they were kept) print zeros, not past their end.
    p.fr_phases.clear();
    p.fr_programs.clear();
    p.fr_shadow_maps.clear();
    p.fr_proc.clear();
    EXPECT_NE(out(prof_report_trace).find("\n       9     1000      700        0     0 00000       40        5       0       0\n"),
              std::string::npos);
    p.fr_dt.resize(8);  // within the warm-up: nothing
    EXPECT_EQ(out(prof_report_trace), "");
}

TEST_F(Reports, SlowestFramesRows) {
    std::vector<int64_t> dt(40, 1000);
    frames(dt);
    const std::string head =
        "\nthe 20 slowest frames (median 1.0 ms), and what was in them:\n"
        "   frame      dt      cpu   gpu-wait  cover-gen     game  uploaded   slowest CPU phase\n";
    // With every frame at the median there are no rows, only the heading.
    EXPECT_EQ(out(prof_report_slowest), head);

    ProfState& p = prof_state;
    // Only fr_dt is edited. The expected rows leave out frame 5 (warm-up) and frame 12 (below the
    // median), and list 1000 us once, under the lowest counted frame that has it, 8. The GPU wait
    // is dt less CPU, 1005 - 400 = 605, and 4095 bytes are cut to 3KB.
    p.fr_dt[31] = 1005;
    p.fr_cpu[31] = 400;
    p.fr_gen[31] = 12;
    p.fr_game[31] = 77;
    p.fr_upload_bytes[31] = 4095;
    p.fr_worst_us[31] = 250;
    p.fr_worst_name[31] = "terrain";
    p.fr_dt[5] = 90000;  // warm-up, never listed
    p.fr_dt[12] = 999;
    EXPECT_EQ(out(prof_report_slowest),
              head +
                  "      31    1005us     400us      605us       12us      77us       3KB   terrain                250us\n"
                  "       8    1000us       0us     1000us        0us       0us       0KB   -                        0us\n");
    p.fr_dt[31] = 1001;
    std::string s = out(prof_report_slowest);
    EXPECT_EQ(s.substr(head.size()).find("      31    1001us"), 0u) << s;
    // 102 characters is one row with its newline, so nothing may follow frame 31 here.
    EXPECT_EQ(s.size(), head.size() + 102) << s;
}

TEST_F(Reports, SlowestFramesTiesAndLimit) {
    std::vector<int64_t> dt(100, 16999);
    for (int k = 70; k < 100; ++k) dt[k] = 17000 + (k - 70);  // 30 distinct values above the median
    dt[75] = 17029;                                            // ties frame 99: the lower number is listed
    frames(dt);
    std::string s = out(prof_report_slowest);
    // 16999 us is cut to tenths, not rounded up to 17.0.
    EXPECT_NE(s.find("(median 16.9 ms)"), std::string::npos) << s;
    // 20 rows at most, the largest first.
    size_t rows = 0;
    // Rows end in "us" and a newline, which the heading lines don't, so this counts rows only.
    for (size_t i = 0; (i = s.find("us\n", i)) != std::string::npos; ++i) ++rows;
    EXPECT_EQ(rows, 20u) << s;
    // 9 is the length of "in them:" with its newline and 87 that of the column line, so frame 75
    // must be the very first row.
    EXPECT_EQ(s.find("      75   17029us"), s.find("in them:\n") + 9 + 87) << s;
    EXPECT_EQ(s.find("      99   17029us"), std::string::npos) << s;
    // Frame 99 is dropped as a tie, so twenty rows run from 17029 down to 17010, which is frame
    // 80; frame 79 would be the twenty-first.
    EXPECT_NE(s.find("      80   17010us"), std::string::npos) << s;
    EXPECT_EQ(s.find("      79   17009us"), std::string::npos) << s;
    // 31 frame records are too few for this report, however many entries dts still has; the next
    // test shows that 32 are enough.
    prof_state.fr_dt.resize(31);
    EXPECT_EQ(out(prof_report_slowest), "");
}

TEST_F(Reports, SlowestMedianUnderAMillisecond) {
    frames(std::vector<int64_t>(32, 99));
    EXPECT_NE(out(prof_report_slowest).find("(median 0.0 ms)"), std::string::npos);
}

}  // namespace
