// Draw statistics: the switch, the counting window, rows, the report and the CSV file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// The last two columns are totals of the whole pass, not of the row, so rows that share a pass
// repeat the same pair.
const char* const csv_header =
    "backend,width,height,frames,pass,kind,program,draws_per_frame,instances_per_frame,indices_per_frame,"
    "pass_program_changes_per_frame,pass_texture_binds_per_frame\n";

// Opened in binary so that newlines are compared byte for byte. A file that can't be opened gives
// an empty string, which then fails the comparison.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Fixture around state that is global to the process: the switches, the counters, the window size
// and the current program. The 640x360 set here is the size that the report and the CSV rows below
// must show.
class DrawStats : public ::testing::Test {
protected:
    void SetUp() override {
        // -1 stands for "not read yet". The tests set their environment after SetUp, so an answer
        // kept from an earlier test must not survive.
        dev_switch_state = -1;
        r3d_dev_state = -1;
        drawstats_reset();
        prof_reset();
        saved_w = gl_window.width;
        saved_h = gl_window.height;
        saved_prog = gpu_program_cur;
        gl_window.width = 640;
        gl_window.height = 360;
        gpu_program_cur = 0;
    }
    // Puts the window size and the program back and forgets the switch answers, so tests that
    // follow in the same process don't inherit counting.
    void TearDown() override {
        drawstats_reset();
        gl_window.width = saved_w;
        gl_window.height = saved_h;
        gpu_program_cur = saved_prog;
        dev_switch_state = -1;
        r3d_dev_state = -1;
    }
    // Renderer frames until frame_no reaches n, collecting the output.
    static std::string frames_to(int n) {
        // n is an absolute frame number, not a count: after frames_to(1), frames_to(3) runs two
        // frames. If frame_no is already n, no frame runs and the result is empty.
        testing::internal::CaptureStdout();
        while (drawstats_state.frame_no < n) drawstats_frame();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    int saved_w = 0, saved_h = 0;
    uint32_t saved_prog = 0;
};

// Counting needs R3D_DEV to be "1" and R3D_DRAWSTATS to be set. A frame count below 2 or one that
// is no number still switches it on, with 60 frames; a start frame is taken as given, even -3, and
// is 90 when unset.
TEST_F(DrawStats, SwitchValues) {
    struct Case {
        const char* dev;
        const char* frames;
        const char* from;
        int state, n, first;
    } cases[] = {
        {nullptr, "2", nullptr, 0, 60, 90}, {"0", "2", nullptr, 0, 60, 90}, {"1", nullptr, nullptr, 0, 60, 90},
        {"1", "1", nullptr, 1, 60, 90},     {"1", "0", nullptr, 1, 60, 90}, {"1", "abc", nullptr, 1, 60, 90},
        {"1", "2", nullptr, 1, 2, 90},      {"1", "25", "7", 1, 25, 7},     {"1", "5", "-3", 1, 5, -3},
    };
    for (const Case& c : cases) {
        EnvGuard dev("R3D_DEV", c.dev), ds("R3D_DRAWSTATS", c.frames), from("R3D_DRAWSTATS_FROM", c.from);
        // Both the developer switch and the statistics hold an answer from the row before, so both
        // are cleared before drawstats_init reads the new environment.
        r3d_dev_state = -1;
        drawstats_reset();
        EXPECT_EQ(drawstats_init(), c.state == 1);
        EXPECT_EQ(drawstats_state.state, c.state) << c.frames;
        EXPECT_EQ(drawstats_state.frames, c.n) << c.frames;
        EXPECT_EQ(drawstats_state.first, c.first) << c.frames;
        if (c.state == 1) {
            // Entry 0 exists from the start, so a draw made while no pass is open has a place to
            // be counted.
            ASSERT_EQ(drawstats_state.passes.size(), 1u);
            EXPECT_STREQ(drawstats_state.passes[0], "(outside passes)");
        }
    }
}

// With the switch off, the first hook settles the state at 0 and the others return without a
// trace. Even the "(outside passes)" entry is not created.
TEST_F(DrawStats, OffHooksDoNothing) {
    EnvGuard dev("R3D_DEV", nullptr);
    r3d_dev_state = -1;
    drawstats_frame();
    drawstats_pass("terrain");
    drawstats_count(0, 1, 3);
    drawstats_tex_bind();
    EXPECT_EQ(drawstats_state.state, 0);
    EXPECT_TRUE(drawstats_state.passes.empty());
    EXPECT_TRUE(drawstats_state.rows.empty());
}

TEST_F(DrawStats, NamesAndPerFrameText) {
    // Kind 4 is the last one with a name of its own; the out-of-range values 9 and -1 share its
    // text, so a bad kind can't index past the names.
    const char* names[] = {"mesh", "instanced", "terrain patch", "overlay range", "indirect", "indirect", "indirect"};
    const int kinds[] = {0, 1, 2, 3, 4, 9, -1};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(drawstats_kind_name(kinds[i]), names[i]);
    drawstats_state.frames = 60;
    // 61 / 60 is 1.016 and 7 / 60 is 0.116, shown with one decimal.
    EXPECT_EQ(drawstats_per_frame(61), "1.0");
    EXPECT_EQ(drawstats_per_frame(7), "0.1");
    EXPECT_EQ(drawstats_per_frame(0), "0.0");
    EXPECT_EQ(drawstats_per_frame(6000), "100.0");
    drawstats_state.frames = 3;
    // 5 / 3 is 1.666 and gives 1.6: the decimal is cut off, not rounded, which would give 1.7.
    EXPECT_EQ(drawstats_per_frame(5), "1.6");
}

TEST_F(DrawStats, CountsTheWindowByPassKindAndProgram) {
    TmpDir tmp("tvds");
    const std::string csv = tmp / "ds.csv";
    EnvGuard dev("R3D_DEV", "1"), ds("R3D_DRAWSTATS", "2"), from("R3D_DRAWSTATS_FROM", "3"),
        path("R3D_DRAWSTATS_CSV", csv.c_str());
    r3d_dev_state = -1;
    // The name is printed as vertex file, fragment file and defines joined by "|", with the
    // newline in the defines turned into ";" so that a row stays on one line.
    gpu_program_names_add(7001, "terrain.vert", "terrain.frag", "A\nB");

    // Frames 1 and 2: passes are collected, nothing is counted.
    std::string before = frames_to(1);
    // The pass is seen before the window opens. It still gets a line in the report, with zeros,
    // while its draw and its texture bind leave no row behind.
    prof_pass_begin("shadow");
    drawstats_count(0, 1, 36);
    drawstats_tex_bind();
    prof_pass_end();
    before += frames_to(3);
    // Both captures are joined, which shows that the line came once and that nothing was printed
    // ahead of it.
    EXPECT_EQ(before, "r3d: drawstats counting frames 3..4\n");

    // Frames 3 and 4 are counted.
    for (int f = 0; f < 2; ++f) {
        if (f == 1) frames_to(4);
        prof_pass_begin("terrain");
        // Called with the old and the new program before gpu_program_cur is changed. The loop ends
        // by setting it to 0, so both frames see one real change and the mean is 1.0.
        drawstats_program_change(gpu_program_cur, 7001);
        gpu_program_cur = 7001;
        // Two draws with the same pass, kind and program fall into one row: 2 draws, 2 instances
        // and 1200 indices a frame.
        drawstats_count(2, 1, 600);
        drawstats_count(2, 1, 600);
        drawstats_tex_bind();
        drawstats_tex_bind();
        drawstats_program_change(7001, 7001);  // the current program: no change
        prof_pass_end();
        // Set directly, without drawstats_program_change, so the outside line keeps 0.0 program
        // changes although its rows belong to program 55.
        gpu_program_cur = 55;  // a program without a name
        drawstats_count(3, 1, 12);
        // The last argument is the total over all instances: 40 * 36 = 1440, printed as it is and
        // not multiplied again.
        drawstats_count(1, 40, 40 * 36);
        gpu_program_cur = 0;
    }
    // The window starts at 3 and is 2 frames long, so reaching frame 5 closes it and prints the
    // report.
    std::string out = frames_to(5);
    EXPECT_FALSE(drawstats_state.counting);
    // The 4.0 is 2 terrain patches, 1 overlay range and 1 instanced draw. Rows go by draws,
    // largest first; the two rows with 1.0 keep the order in which they were first counted.
    EXPECT_EQ(out,
              "\n"
              "draw calls per frame (opengl, 640x360, mean of 2 frames from 3): 4.0\n"
              "  by kind:  mesh 0.0  instanced 1.0  terrain patch 2.0  overlay range 1.0  indirect 0.0\n"
              "\n"
              "  pass                        draws   instances   program changes   texture binds\n"
              "  (outside passes)               2.0        41.0               0.0             0.0\n"
              "  shadow                         0.0         0.0               0.0             0.0\n"
              "  terrain                        2.0         2.0               1.0             2.0\n"
              "\n"
              "  the 40 largest rows (pass / kind / program):\n"
              "      draws   instances      indices  pass                      kind            program\n"
              "        2.0         2.0       1200.0  terrain                   terrain patch   terrain.vert|terrain.frag|A;B\n"
              "        1.0         1.0         12.0  (outside passes)          overlay range   \n"
              "        1.0        40.0       1440.0  (outside passes)          instanced       \n"
              "  wrote " + csv + " (3 rows)\n");
    EXPECT_EQ(read_file(csv),
              std::string(csv_header) +
                  "opengl,640,360,2,\"terrain\",terrain patch,\"terrain.vert|terrain.frag|A;B\",2.0,2.0,1200.0,1.0,2.0\n"
                  "opengl,640,360,2,\"(outside passes)\",overlay range,\"\",1.0,1.0,12.0,0.0,0.0\n"
                  "opengl,640,360,2,\"(outside passes)\",instanced,\"\",1.0,40.0,1440.0,0.0,0.0\n");

    // Counting stops for good.
    drawstats_count(0, 1, 3);
    // The late draw added no row, and the frames up to 200 print no second report.
    EXPECT_EQ(drawstats_state.rows.size(), 3u);
    EXPECT_EQ(frames_to(200), "");
}

TEST_F(DrawStats, FortyRowsOnScreenAllInTheFile) {
    TmpDir tmp("tvds");
    const std::string csv = tmp / "rows.csv";
    EnvGuard dev("R3D_DEV", "1"), ds("R3D_DRAWSTATS", "2"), from("R3D_DRAWSTATS_FROM", "1"),
        path("R3D_DRAWSTATS_CSV", csv.c_str());
    r3d_dev_state = -1;
    frames_to(1);
    // 45 programs, 2 draws each (equal counts keep their creation order), then one more for program 9.
    for (uint32_t p = 1; p <= 45; ++p) {
        // These ids have no registered names, so the rows print an empty program and differ on
        // screen by their numbers alone.
        gpu_program_cur = 900000 + p;
        drawstats_count(0, 1, 3);
        drawstats_count(0, 1, 3);
    }
    gpu_program_cur = 900009;
    drawstats_count(0, 1, 3);
    // All draws fall into frame 1, but the mean is still over 2 frames: 3 draws become 1.5 with
    // 4.5 indices, and 2 draws become 1.0 with 3.0.
    std::string out = frames_to(3);
    EXPECT_NE(out.find("  wrote " + csv + " (45 rows)\n"), std::string::npos) << out;
    size_t screen_rows = 0;
    // The kind right after the pass name occurs in the row table but not in the pass table, so the
    // pass line is not counted.
    for (size_t i = 0; (i = out.find("  (outside passes)          mesh", i)) != std::string::npos; ++i) ++screen_rows;
    EXPECT_EQ(screen_rows, 40u);
    std::string file = read_file(csv);
    size_t lines = 0;
    for (char c : file) lines += c == '\n';
    // One header line and 45 rows: the limit of 40 applies to the screen and not to the file.
    EXPECT_EQ(lines, 46u);
    // The 3-draw row leads, then the others in creation order.
    EXPECT_EQ(drawstats_state.rows.size(), 45u);
    const std::string first_rows = std::string(csv_header) +
                                   "opengl,640,360,2,\"(outside passes)\",mesh,\"\",1.5,1.5,4.5,0.0,0.0\n"
                                   "opengl,640,360,2,\"(outside passes)\",mesh,\"\",1.0,1.0,3.0,0.0,0.0\n";
    EXPECT_EQ(file.substr(0, first_rows.size()), first_rows);
}

TEST_F(DrawStats, MissingFolderAndAFirstFrameThatNeverComes) {
    TmpDir tmp("tvds");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The default path, build/drawstats.csv, is relative. In a fresh folder without a build
    // directory the file can't be opened, and the report must say so.
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);
    EnvGuard dev("R3D_DEV", "1"), ds("R3D_DRAWSTATS", "3"), from("R3D_DRAWSTATS_FROM", "0");
    r3d_dev_state = -1;
    // First 0: no counting line; the report still comes at frame 0 + 3, with every count 0.
    std::string out = frames_to(3);
    EXPECT_EQ(out.find("counting frames"), std::string::npos) << out;
    EXPECT_NE(out.find("mean of 3 frames from 0): 0.0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nr3d: drawstats could not write build/drawstats.csv\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  wrote"), std::string::npos) << out;
    // Back to the old folder before tmp goes out of scope and before later tests use relative
    // paths.
    EXPECT_EQ(chdir(old), 0);
}

}  // namespace
