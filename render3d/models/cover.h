// Ground cover: grass card layers, flower layers and grass tufts with their streams, the carpet
// baked from the grass, and the seeded generator of one stream cell.
#pragma once
#include <string>
#include <vector>

struct Layer;
struct Model;
struct Stream;
struct CellFill;

// The six grass card layers in creation order ("d", "e", "f", "a", "b", "c"), the flower layers
// in list order and the tuft layer; empty until the ground cover is set up.
extern std::vector<Layer*> grass_layers;
extern std::vector<Layer*> flower_layers;
extern Layer* blade_layer;
extern Stream* blade_stream;
extern std::vector<Stream*> flower_streams;
// The flower variant letter of each entry of flower_layers.
extern std::string flower_variants;

// The grass card layer of variant v ('a' .. 'f'), null when there is none.
Layer* grass_layer_of(char v);
void cover_plant();
// Levels prefix_LOD0 .. prefix_LOD3 of assets/kit/<folder>/<folder>.gltf at d0 .. d3, then the
// layer's card as a last, unlimited level; the layer stays as it is without LOD0 or LOD3.
// lod0, when not null, is level 0 already loaded; the layer owns it from here on.
void layer_lods_load(Layer* layer, const std::string& folder, const std::string& prefix, float d0, float d1,
                     float d2, float d3, Model* lod0 = nullptr);

// The instances of one cell of a stream at one band, from the cell alone, added to out; safe to run
// for several cells at once on other threads.
void scatter_cell_fill(const Stream* s, int cx, int cz, int band, CellFill* out);
// The patch class of a warped point: |H| mod 13 of its 11 m patch hash; -1 for H = INT_MIN.
int cover_patch_class(float wx, float wz);
