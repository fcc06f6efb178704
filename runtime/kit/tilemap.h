// The 2D kit's character tile map (at most 96x64 cells) with sight, flood fill and A* paths,
// whole-degree angles, 64 registers, a message line and the 6512-byte state record.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

struct Cell {
    int32_t x, y;
};

// Allocates the registers, the map (all spaces) and the message line; run by gfx2d_init.
void gfx2d_map_init();

void gfx2d_map_size(int32_t w, int32_t h);
int32_t gfx2d_map_width();
int32_t gfx2d_map_height();
void gfx2d_map_row(int32_t row, const char* text);
void gfx2d_map_set(int32_t x, int32_t y, int32_t c);
// "#" outside the map.
int32_t gfx2d_map_get(int32_t x, int32_t y);
void gfx2d_map_fill(int32_t c);
void gfx2d_map_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
void gfx2d_map_border(int32_t c);
int32_t gfx2d_map_inside(int32_t x, int32_t y);
int32_t gfx2d_map_blocked(int32_t x, int32_t y, int32_t wall);

// The two solid characters (0 = not set) and the tile size in pixels (16 at start).
void gfx2d_map_solid_set(int32_t first, int32_t second);
void gfx2d_tile_size_set(int32_t pixels);
int32_t gfx2d_map_solid(int32_t x, int32_t y);
int32_t gfx2d_map_solid_px(int32_t px, int32_t py);
Cell gfx2d_px_to_cell(Cell p);

std::vector<Cell> gfx2d_line_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t gfx2d_map_sight(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wall);
std::vector<Cell> gfx2d_map_flood(int32_t x, int32_t y, int32_t wall);
// Cells of a shortest four-way path, both ends included; empty when there is none.
std::vector<Cell> gfx2d_map_path(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wall);
// (-1, -1) when no cell holds the character.
Cell gfx2d_map_random_cell(int32_t c);
Cell gfx2d_map_random_cell_far(int32_t c, Cell p, int32_t radius);

// Whole degrees, y down: 0 east, 90 south.
int32_t gfx2d_angle_to(Cell from, Cell to);
Cell gfx2d_move_polar(Cell p, int32_t deg, int32_t dist);
Cell gfx2d_dir_of(int32_t deg);
int32_t gfx2d_angle_diff(int32_t a, int32_t b);
int32_t iabs(int32_t n);
// Sine of a 16.16 angle in radians, 16.16, from the 256-entry table with linear interpolation.
int32_t fx_sin(int32_t rad);

int32_t gfx2d_reg_get(int32_t i);
void gfx2d_reg_set(int32_t i, int32_t value);
void gfx2d_msg_set(const char* text);
const char* gfx2d_msg();

// The state record on a caller's binary stream; neither opens, closes nor checks it.
void gfx2d_state_save(FILE* f);
void gfx2d_state_load(FILE* f);
