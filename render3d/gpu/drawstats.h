// Draw statistics hooks fed by the GPU layer's draws and program changes.
#pragma once
#include <cstdint>

// Counting is off until the statistics report exists; the hooks then cost one test.
extern int drawstats_counting;

void drawstats_count(int kind, int64_t instances, int64_t indices);
void drawstats_program_change(uint32_t current_id, uint32_t new_id);
void drawstats_tex_bind();
