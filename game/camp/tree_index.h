// The tree index: the planted forest's trees as a flat table with a grid of 16 m cells over the map.
#pragma once
#include <vector>

struct Layer;

constexpr int TREE_MAX = 200000;

struct TreeTable {
    // Parallel arrays of TREE_MAX entries.
    std::vector<float> x, z, back;
    std::vector<int> layer, inst;
    int count;
    std::vector<Layer*> layers;
    // Grid: n x n cells; the trees of cell c are order[start[c] .. start[c + 1] - 1].
    int n;
    std::vector<int> start, order;
    int indexed;
};
extern TreeTable tree_table;

// Fresh arrays, an empty table, layer list and grid.
void tree_index_init();
void tree_add(float x, float z, int layer, int instance);
void tree_layer_add(Layer* layer);
// Builds the grid and logs "trees indexed: N"; nothing without trees.
void tree_grid_build();
int tree_cell(float coordinate, float origin);
// The nearest tree strictly within radius; -1 when none, or before tree_grid_build has run.
int tree_nearest(float x, float z, float radius);

struct Thing;
// The tree the proxy last found, -1 none.
extern int tree_near;
// Queues an outline of one tree this frame; nothing for a bad tree, layer or model.
void tree_outline(int tree, float width, float r, float g, float b);
// 24 x the day number + the hour of day.
float hour_stamp();
bool tree_has_deadwood(int tree);
// Every tree has deadwood again; the world build runs it.
void deadwood_reset_all();
// Points the proxy at a party tree number (1000000 + tree); false outside the table.
bool tree_proxy_point(int number);
// Breaks deadwood off the proxy's tree into the pack.
void deadwood_take(Thing* proxy);
