// Level-of-detail partition of scatter layers: near, far, per-level and shadow lists, uploaded into
// the layer's buffers at most once per scatter view generation.
#pragma once

struct Layer;

// Layers over this many instances get a 96 m grid at their first partition.
enum : int { LAYER_GRID_MIN = 2000 };

void layer_partition_update(Layer* layer);
void lod_partition(Layer* layer, const float* src, int n);

// R3D_LODDBG: partition log lines and the level tints of the scatter draws.
extern int lod_debug;
