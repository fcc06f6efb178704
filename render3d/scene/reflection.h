// Planar water reflection: the scene drawn again with the camera mirrored in the reflecting water
// body's plane into a reduced-size target, and the cheap test that skips it when all the water in
// view lies behind the ground (the body cut once into wet rectangles, tested against the terrain
// between them and the camera).
#pragma once
#include <cstdint>
#include <vector>

struct Target;

// Wet rectangles of the plane: 4 floats each (x0, z0, x1, z1); count -1 while stale. Blocks: 6
// floats each (x0, z0, x1, z1, first rectangle, end rectangle).
struct WaterRects {
    std::vector<float> rects;
    int count;
    std::vector<float> blocks;
    int n_blocks;
    int64_t build_us;
    // Fine grid of the last build: cell size and cells per side (0 when there was none).
    float cell;
    int nx, nz;
};
extern WaterRects water_rects;

extern Target* water_refl;         // null until the first pass, dropped on a size or divider change
extern int water_refl_div;         // 2 by default, 4 for the lowest water quality
extern int terrain_in_reflection;  // 1 while the reflection pass draws

// Marks the rectangles for a rebuild at the next test.
void water_rects_stale();
void water_rects_build();
void water_rect_add(float x0, float z0, float x1, float z1);
void water_block_add(float x0, float z0, float x1, float z1, int first);
int water_cell_wet(float x, float z, float o);
bool water_rect_in_view(float x0, float z0, float x1, float z1);
bool water_rect_index_in_view(int i);
int water_point_hidden(float x, float z);
int water_rect_hidden(int i);
bool water_reflection_test();
void water_reflection_passes();
// Frees the target; the next pass makes it again.
void water_reflection_drop();
// The divider the settings ask for; a change drops the target.
void water_refl_divider_set(int div);
// The divider that an R3D_REFLDIV text gives: its whole number, or current when that is below 1.
int water_refl_div_parse(const char* text, int current);
// Forgets the rectangles, the target and the cached switches (tests).
void water_reflection_reset();
