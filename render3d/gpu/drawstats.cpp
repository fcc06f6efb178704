#include "render3d/gpu/drawstats.h"

int drawstats_counting = 0;

void drawstats_count(int, int64_t, int64_t) {
    if (!drawstats_counting) return;
}

void drawstats_program_change(uint32_t, uint32_t) {
    if (!drawstats_counting) return;
}

void drawstats_tex_bind() {
    if (!drawstats_counting) return;
}
