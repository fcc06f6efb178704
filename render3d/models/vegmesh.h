// Procedural vegetation meshes built from flat quads (crossed cards, the flower tuft, the stalk and the
// grass blade), and card layers that show a baked view of another model.
#pragma once

struct Mesh;
struct Model;
struct Layer;

// 8 floats per vertex: position, normal, texture coordinate.
enum : int { VEG_VERT_FLOATS = 8 };

void veg_mesh_upload(Mesh* mesh);
Model* veg_card_model();
Model* veg_tuft_model();
Model* veg_stalk_model();
Model* veg_blade_model();
Layer* veg_card_layer(Model* model, int capacity, float wind, float cull);
void layer_set_flutter(Layer* layer, float value);
