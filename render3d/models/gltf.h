// glTF 2.0 models: one named node of a .gltf JSON file with one external binary buffer becomes a Model
// of Prims (a GPU mesh, three textures and the material name each), with its extents and its Skin.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/json.h"

struct Mesh;
struct Skin;

// Attribute slots: 0 position, 1 normal, 2 texture coordinate, 5 joint indices, 6 joint weights.
struct Prim {
    Mesh* mesh;
    int diff;  // base colour (sRGB)
    int nrm;   // normal map
    int arm;   // metallic-roughness map
    int verts;
    char* name;  // the material name; null when there is none
    // Where the primitive lies in its model's merged buffers: first vertex, first of merged_index.
    uint32_t vfirst = 0, ifirst = 0;
};

struct Model {
    std::vector<Prim*> prims;
    float radius;  // horizontal, about the vertical axis, in mesh space
    float height;
    float ymin;
    int tris;
    Skin* skin;
    // Every primitive's vertices in one set of buffers and their indices into them in primitive order
    // (also kept here, for the index lists of actors); null for a model of one primitive or of
    // primitives whose vertex layouts differ. A skinned model's primitives keep no buffers of their
    // own then: they are drawn through gltf_prim_draw.
    Mesh* merged = nullptr;
    std::vector<uint32_t> merged_index = {};
};

extern Val gltf_doc;
extern FILE* gltf_buf_file;
extern int64_t gltf_buf_size;  // bytes of buffers[0] that views may address
extern std::string gltf_dir;
extern int gltf_last_count, gltf_last_ctype, gltf_last_comps;
extern int gltf_alpha;
// Joints of the node's skin in the file while its primitives load; -1 when the node has no skin.
extern int gltf_joint_limit;
extern int gltf_tex_grey, gltf_tex_flat;

Model* gltf_load(const std::string& dir, const std::string& file, const std::string& node);
// 1: one "gltf: node: ..." line per loaded model (and one per skin); 0: models are tallied per folder
// and gltf_log_summary prints one line per folder and clears the tally.
extern int gltf_log_each;
void gltf_log_summary();
// Null after a "gltf: " line when the primitive's data are damaged; nothing is uploaded then.
Prim* gltf_prim_load(const Val& primitive);
// Tightly packed elements (count x components x component size, plus 8 spare bytes) for the caller to
// free with delete[]; null after a "gltf: " line when the accessor does not fit its view and buffer.
uint8_t* gltf_accessor_read(int index);
int gltf_attrib_upload(Mesh* mesh, const Val& attributes, const char* key, int slot);
int gltf_skin_attribs(Mesh* mesh, const Val& attributes);
// The image URI of a material's texture slot; false when the slot is absent.
bool gltf_texture_uri(const Val& material, const char* slot, std::string* uri);
int gltf_texture_load(const std::string& uri, int srgb);
int gltf_material_find(const char* name);
void gltf_material_remember(const char* name, int diff, int nrm, int arm);
// A relative path inside the model's folder from a URI (percent escapes decoded); false for absolute
// paths, "..", schemes, backslashes and empty names.
bool gltf_uri_safe(const std::string& uri, std::string* out);
// One primitive of the model: its range of the merged buffers, else its own mesh.
void gltf_prim_draw(const Model* m, const Prim* p);
// Frees the meshes and records of a model that was never handed out.
void gltf_model_discard(Model* m);

// Texture cache and material cache, 256 entries each (tests read them).
struct GltfTexEntry {
    std::string path;
    int id;
};
struct GltfMatEntry {
    std::string name;
    int diff, nrm, arm;
};
extern std::vector<GltfTexEntry> gltf_tex_cache;
extern std::vector<GltfMatEntry> gltf_mat_cache;
