// The shore-distance field: a 96 x 96 grid over the terrain square holding, for every water cell, the
// distance in metres to the nearest land cell (0 on land).
#pragma once

constexpr int SHORE_N = 96;
constexpr int SHORE_CELLS = SHORE_N * SHORE_N;
// Cell values at or above this count as out of reach of any land.
constexpr float SHORE_FAR = 90000.0f;

struct ShoreGrid {
    float* d;  // SHORE_N x SHORE_N, row j (along z) by column i (along x); null before the first build
    int cell;  // metres, (2 x half) / 96 truncated
    int half;
    float cx, cz;  // terrain centre
    int land;      // land cells of the last build
};
extern ShoreGrid shore_grid;

// Rebuilds the grid for the current map from the terrain; nothing without a current map.
void shore_field_build();
// Metres from (x, z) to the nearest shore, from the cell holding the point; beyond the grid the edge
// cell's value plus the distance to that cell's centre. 0 without a grid.
float shore_distance(float x, float z);
// Bilinear blend of shore_distance at the four surrounding cell centres.
float shore_distance_smooth(float x, float z);
// The largest reachable cell value (0 when none).
float shore_max();
// Cells that are land, over 9216.
float shore_land_share();

int shore_col(float x);
int shore_row(float z);
float shore_col_centre(int i);
float shore_row_centre(int j);
bool shore_is_water(float x, float z);
// The current map's swimming radius (9999 without a map), and the boat's, 2.6 times it.
float mapdef_swim_limit();
float mapdef_boat_limit();
// 0 up to 45 m short of the limit, rising linearly to 1 at the limit.
float shore_current_factor(float x, float z, float limit);
// Distance to the current map's island centre; 0 without a map.
float isle_distance(float x, float z);
