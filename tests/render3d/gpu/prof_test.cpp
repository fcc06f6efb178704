// The profiler's switch, frame records, phases and pass table, on a fixed clock and without a GPU.
#include <gtest/gtest.h>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/prof.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

class Prof : public ::testing::Test {
protected:
    void SetUp() override {
        dev_switch_state = -1;
        r3d_dev_state = -1;
        prof_reset();
        drawstats_reset();
        prof_clock_fixed = 0;
    }
    void TearDown() override {
        prof_reset();
        drawstats_reset();
        prof_clock_fixed = 0;
        dev_switch_state = -1;
        r3d_dev_state = -1;
    }
    static void on() {
        EnvGuard dev("R3D_DEV", "1"), p("R3D_PROF", "1");
        r3d_dev_state = -1;
        prof_init();
        ASSERT_TRUE(prof_state.on);
    }
    // One renderer frame at time t: record, begin.
    static void frame_at(int64_t t) {
        prof_clock_fixed = t;
        prof_frame_record();
        prof_frame_begin();
    }
};

TEST_F(Prof, SwitchNeedsTheDeveloperGate) {
    struct Case {
        const char* dev;
        const char* prof;
        bool on;
    } cases[] = {{nullptr, "1", false}, {"0", "1", false}, {"1", nullptr, false}, {"1", "0", true}, {"yes", "", true}};
    for (const Case& c : cases) {
        EnvGuard dev("R3D_DEV", c.dev), p("R3D_PROF", c.prof);
        r3d_dev_state = -1;
        prof_reset();
        prof_init();
        EXPECT_EQ(prof_state.on, c.on) << (c.dev ? c.dev : "-") << " " << (c.prof ? c.prof : "-");
        EXPECT_EQ(prof_state.open_pass, c.on ? -1 : 0);
    }
}

TEST_F(Prof, OffRecordsNothingButDrivesTheDrawStatistics) {
    EnvGuard dev("R3D_DEV", "1"), ds("R3D_DRAWSTATS", "2"), from("R3D_DRAWSTATS_FROM", "100");
    r3d_dev_state = -1;
    prof_init();
    ASSERT_FALSE(prof_state.on);
    frame_at(1000);
    prof_pass_begin("terrain");
    prof_phase("terrain");
    prof_game_add(5);
    prof_chunk_record(1, 0, 10, 20);
    prof_pass_end();
    prof_collect();
    EXPECT_TRUE(prof_state.fr_dt.empty());
    EXPECT_TRUE(prof_state.pass_names.empty());
    EXPECT_TRUE(prof_state.ch_us.empty());
    EXPECT_EQ(prof_state.game_us, 0);
    EXPECT_EQ(drawstats_state.frame_no, 1);
    ASSERT_EQ(drawstats_state.passes.size(), 2u);
    EXPECT_STREQ(drawstats_state.passes[1], "terrain");
    EXPECT_EQ(drawstats_state.cur_pass, 0);  // the pass end went back outside
}

TEST_F(Prof, FrameRecordsAndRunSums) {
    on();
    // Frame 0 at t=1000; frame k ends at 1000 + 100k; the swap mark 30 us before each record.
    for (int k = 0; k < 12; ++k) {
        if (k > 0) {
            prof_clock_fixed = 1000 + 100 * k - 30;
            prof_swap_mark();
        }
        prof_game_add(k);
        prof_cover_add(512 + k);
        prof_upload_add(3, 32 * k);
        prof_bake_add(2);
        frame_at(1000 + 100 * k);
    }
    const ProfState& p = prof_state;
    ASSERT_EQ(p.fr_dt.size(), 12u);
    EXPECT_EQ(p.fr_dt[0], 0);
    EXPECT_EQ(p.fr_cpu[0], 0);
    EXPECT_EQ(p.fr_dt[1], 100);
    EXPECT_EQ(p.fr_cpu[1], 70);
    ASSERT_EQ(p.dts.size(), 11u);
    EXPECT_EQ(p.dts[0], 100);
    EXPECT_EQ(p.fr_cover[3], 515);
    EXPECT_EQ(p.fr_game[4], 4);
    EXPECT_EQ(p.fr_upload_bytes[5], 160);
    EXPECT_EQ(p.fr_bake[5], 2);
    EXPECT_STREQ(p.fr_worst_name[6], "-");
    EXPECT_EQ(p.fr_worst_us[6], 0);
    // Records 9, 10 and 11 are summed.
    EXPECT_EQ(p.sum_n, 3);
    EXPECT_EQ(p.sum_dt, 300);
    EXPECT_EQ(p.sum_cpu, 210);
    EXPECT_EQ(p.sum_game, 9 + 10 + 11);
    EXPECT_EQ(p.cover_work, 0);
    EXPECT_EQ(p.game_us, 0);
}

TEST_F(Prof, NoSwapMarkMeansNoCpuTime) {
    on();
    for (int k = 0; k < 3; ++k) frame_at(500 + 10 * k);
    EXPECT_EQ(prof_state.fr_cpu, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(prof_state.sum_n, 0);
}

TEST_F(Prof, PhasesKeepTheFirstWorstAndCountFromFrameNine) {
    on();
    static const char* const names[3] = {"shadow pass", "terrain", "post"};
    char other_text[] = "terrain";  // the same name at another address is the same phase
    for (int k = 0; k < 10; ++k) {
        int64_t t = 10000 * (k + 1);
        frame_at(t);
        prof_clock_fixed = t + 50;
        prof_phase(names[0]);
        prof_clock_fixed = t + 100;
        prof_phase(k % 2 ? other_text : names[1]);  // 50 us too: the first stays worst
        prof_clock_fixed = t + 120;
        prof_phase(names[2]);
    }
    frame_at(200000);
    const ProfState& p = prof_state;
    ASSERT_EQ(p.phase_names.size(), 3u);
    EXPECT_STREQ(p.fr_worst_name[3], "shadow pass");
    EXPECT_EQ(p.fr_worst_us[3], 50);
    // Only the phases after record 8 (frame 9) are totalled.
    EXPECT_EQ(p.phase_us, (std::vector<int64_t>{100, 100, 40}));
}

TEST_F(Prof, FrameRowsKeepEachPhaseTheProgramsMadeTheShadowMapsAndTheProcessTime) {
    on();
    // 25 phase names: the 25th counts to the run sums but has no column in the rows.
    static char names[25][8];
    for (int i = 0; i < 25; ++i) snprintf(names[i], sizeof names[i], "ph%d", i);
    for (int k = 0; k < 3; ++k) {
        const int64_t t = 1000 * (k + 1);
        frame_at(t);
        for (int i = 0; i < 25; ++i) {
            prof_clock_fixed = t + 10 * (i + 1);
            prof_phase(names[i]);
        }
        prof_clock_fixed = t + 300 + k;
        prof_phase(names[2]);  // a phase met twice in a frame adds up
        for (int m = 0; m < k; ++m) prof_program_made();
        prof_shadow_maps(1 << k);
        prof_shadow_maps(16);  // the masks of a frame add up
    }
    frame_at(4000);
    const ProfState& p = prof_state;
    ASSERT_EQ(p.fr_phases.size(), 4u * prof_trace_phases);
    // Frame 0 began no phases; frames 1..3 are rows 1..3.
    EXPECT_EQ(p.fr_phases[0], 0);
    for (int k = 1; k <= 3; ++k) {
        const int64_t* row = &p.fr_phases[(size_t)k * prof_trace_phases];
        EXPECT_EQ(row[0], 10) << k;
        EXPECT_EQ(row[1], 10) << k;
        EXPECT_EQ(row[2], 10 + 300 + (k - 1) - 250) << k;
        EXPECT_EQ(row[23], 10) << k;
    }
    EXPECT_EQ(p.phase_names.size(), 25u);
    EXPECT_EQ(p.fr_programs, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(p.fr_shadow_maps, (std::vector<int32_t>{0, 17, 18, 20}));
    // The test clock stands for the process's CPU time too: each frame's equals its dt.
    EXPECT_EQ(p.fr_proc, (std::vector<int64_t>{0, 1000, 1000, 1000}));
    EXPECT_EQ(p.programs_made, 0);
}

TEST_F(Prof, PassTableHoldsSixteenAndTimesOnlyTheOuterPass) {
    on();
    static char names[17][8];
    for (int i = 0; i < 17; ++i) snprintf(names[i], sizeof names[i], "p%d", i);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(prof_pass_index(names[i]), i);
    EXPECT_EQ(prof_pass_index(names[16]), -1);
    EXPECT_EQ(prof_pass_index("p3"), 3);

    prof_pass_begin("p2");
    EXPECT_EQ(prof_state.open_pass, 2);
    EXPECT_TRUE(prof_state.query_started[0 + 4 * 2]);
    prof_pass_begin("p5");  // nested: no timer of its own
    EXPECT_EQ(prof_state.open_pass, 2);
    EXPECT_FALSE(prof_state.query_started[4 * 5]);
    prof_pass_end();
    EXPECT_EQ(prof_state.open_pass, -1);
    prof_pass_begin(names[16]);  // a 17th name never gets a timer
    EXPECT_EQ(prof_state.open_pass, -1);
    prof_pass_end();
}

TEST_F(Prof, CollectRingSlots) {
    on();
    prof_pass_index("a");
    // The slot a frame writes is the collect count mod 4; the first three collects read nothing.
    int written[6];
    for (int f = 0; f < 6; ++f) {
        written[f] = prof_state.ring_frame % 4;
        prof_collect();
    }
    EXPECT_EQ(prof_state.ring_frame, 6);
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[5], 1);
    // Nothing was started, so nothing was read.
    EXPECT_EQ(prof_state.pass_samples[0], 0);
}

}  // namespace
