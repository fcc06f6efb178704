// Writing glTF models: a .gltf JSON file and one .bin buffer in the subset the loader reads, with
// materials, PNG texture names, node trees and skins. The asset generator and the tests use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/json.h"

struct GwPrim {
    std::string material;  // empty: no material
    std::vector<float> pos;  // 3 per vertex
    std::vector<float> nrm;  // 3 per vertex, or empty
    std::vector<float> uv;   // 2 per vertex, or empty
    std::vector<uint16_t> joints;  // 4 per vertex, or empty
    std::vector<float> weights;    // 4 per vertex, with joints
    std::vector<uint32_t> idx;     // triangle list
    std::string base_tex, normal_tex, mr_tex;  // image file names beside the model, or empty
    bool alpha = false;                        // writes "alphaMode": "MASK"
};

struct GwNode {
    std::string name;
    int mesh = -1;
    int skin = -1;
    std::vector<int> children;
    float t[3] = {0, 0, 0};
    float r[4] = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
};

struct GwSkin {
    std::vector<int> joints;
    std::vector<float> inv_bind;  // 16 per joint, column-major; empty writes none
};

struct GltfDoc {
    std::vector<std::vector<GwPrim>> meshes;
    std::vector<GwNode> nodes;
    std::vector<GwSkin> skins;
};

// The JSON document and the buffer bytes; the buffer's uri is bin_name.
void gltf_build(const GltfDoc& doc, const std::string& bin_name, Val* json, std::string* bin);
// Writes dir/name.gltf and dir/name.bin; 0 when a file cannot be written.
int gltf_write(const GltfDoc& doc, const std::string& dir, const std::string& name);
// Inverse bind matrices of a skin from the rest pose of its nodes.
void gltf_bind_from_rest(GltfDoc* doc, int skin);
// Appends a node and returns its index; parent -1 makes a root.
int gltf_node_add(GltfDoc* doc, const std::string& name, int parent, float tx, float ty, float tz);
