// Draw statistics (R3D_DRAWSTATS): draws, instances, indices, program changes and texture binds of
// a window of frames, by pass, draw kind and program; a report on standard output and a CSV file.
// Under OpenGL a texture bind counts when it reaches the driver (not one of a texture already bound).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DrawStatsRow {
    int pass;          // index into passes
    uint32_t program;  // GPU program current at the draw
    int kind;          // draw kind 0..4
    int64_t draws, instances, indices;
};

struct DrawStatsState {
    int state;      // -1 not decided, 0 off, 1 on
    int first;      // frame number at which counting begins
    int frames;     // frames counted
    bool counting;  // inside the window of frames
    int frame_no;   // frames seen since the switch was decided, from 1
    std::vector<const char*> passes;  // callers' constant texts; pass 0 is "(outside passes)"
    std::vector<int64_t> pass_programs, pass_binds;
    int cur_pass;
    std::vector<DrawStatsRow> rows;  // in order of creation
    int last_row;                    // row of the previous draw, -1 none
};
extern DrawStatsState drawstats_state;

bool drawstats_init();
void drawstats_frame();
void drawstats_pass(const char* name);
void drawstats_count(int kind, int64_t instances, int64_t indices);
void drawstats_program_change(uint32_t current_id, uint32_t new_id);
void drawstats_tex_bind();
const char* drawstats_kind_name(int kind);
// A count per counted frame with one decimal, truncated: 61 over 60 frames is "1.0".
std::string drawstats_per_frame(int64_t total);
void drawstats_report();
// Back to the undecided state with empty lists, so the switch is read again.
void drawstats_reset();
