// Procedural vegetation meshes built from flat quads (crossed cards, the flower tuft, the stalk and the
// grass blade), and card layers that show a baked view of another model.
#pragma once
#include <string>

struct Mesh;
struct Model;
struct Layer;

// 8 floats per vertex: position, normal, texture coordinate.
enum : int { VEG_VERT_FLOATS = 8 };
// The width and height of a card layer's one baked view.
enum : int { VEG_CARD_TEXELS = 512 };

void veg_mesh_upload(Mesh* mesh);
// A unit line for a matrix to stretch between two points.
Model* veg_line_model();
Model* veg_card_model();
Model* veg_tuft_model();
// The bake cache key of the tuft's card: its geometry, the card size and the flower bake switch as it
// stands, on this renderer with these shaders.
std::string veg_tuft_card_key();
Model* veg_stalk_model();
Model* veg_blade_model();
// A card layer showing one view of model baked into RGBA8 atlases, read from the bake cache
// under key (impostor_cache_key of the model's folder and node) when kept there; empty: baked, no cache.
Layer* veg_card_layer(Model* model, int capacity, float wind, float cull, const std::string& key);
void layer_set_flutter(Layer* layer, float value);
