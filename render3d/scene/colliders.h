// World colliders: vertical cylinders in one flat table, indexed by a grid of 16 m cells over
// the terrain square, with push-out and standing-height queries.
#pragma once

constexpr int COLLIDER_MAX = 120000;
constexpr int COLLIDER_CELL = 16;
// The span of a column of any height.
constexpr float COLLIDER_COLUMN = 16777216.0f;

struct ColliderTable {
    // Parallel arrays of COLLIDER_MAX entries, allocated on the first add and kept.
    float* x;
    float* z;
    float* r;
    float* ymin;
    float* ymax;
    // The height up to which a collider hides what stands behind it from a line of sight (a building,
    // a rock); below every ground for one that hides nothing (a trunk, a post, a tent), the default.
    float* sight_top;
    int count;
    // Grid: n x n cells, cell k = cz * n + cx holds index[start[k] .. start[k + 1] - 1].
    int n;
    int* start;
    int* index;
    int valid;
    // The terrain square the grid was built over.
    int half;
    float origin_x, origin_z;
    int dropped;  // adds refused since the last clear
};
extern ColliderTable collider_table;
// Corrected x, z of the last collider_overlap.
extern float collider_out[2];

// The new collider's index, -1 when the table is full.
int collider_add(float x, float z, float radius, float ymin, float ymax);
void collider_add_column(float x, float z, float radius);
// Collider i hides what stands behind it up to the height top.
void collider_hides_to(int i, float top);
// Rewrites entry i (a moved or parked collider); the grid is rebuilt at the next query.
void collider_set(int i, float x, float z, float radius, float ymin, float ymax);
void collider_grid_build();
bool collider_overlap(float x, float z, float radius, float ymin, float ymax);
bool collider_overlap_column(float x, float z, float radius);
float collider_floor(float x, float z, float radius, float y, float step, float floor);
int collider_path_clear(float x0, float z0, float x1, float z1, float radius);
// The segment from a to b runs through a collider that hides (between its ymin and sight top).
bool collider_sight_blocked(float ax, float ay, float az, float bx, float by, float bz);
void colliders_clear();
