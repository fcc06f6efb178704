// Small glTF models for the loader, skin and actor tests, built with the writer.
#pragma once
#include <string>

#include "render3d/models/gltf_write.h"

namespace fixture {

// A box of 8 corners from (x0, y0, z0) to (x1, y1, z1): 12 triangles.
inline GwPrim box(const std::string& material, float x0, float y0, float z0, float x1, float y1, float z1) {
    GwPrim p;
    p.material = material;
    for (int i = 0; i < 8; i++) {
        p.pos.push_back(i & 1 ? x1 : x0);
        p.pos.push_back(i & 2 ? y1 : y0);
        p.pos.push_back(i & 4 ? z1 : z0);
        const float k = 0.57735027f;  // corner normals point away from the centre
        p.nrm.insert(p.nrm.end(), {i & 1 ? k : -k, i & 2 ? k : -k, i & 4 ? k : -k});
        p.uv.insert(p.uv.end(), {(float)(i & 1), (float)((i >> 1) & 1)});
    }
    // Counter-clockwise seen from outside.
    p.idx = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return p;
}

// "crate": a rigid model of two boxes (materials wood and iron). "figure": a skinned box over a chain
// hips -> spine -> head, each 1 m above the last, vertex i bound to joint i % 3.
inline GltfDoc kit() {
    GltfDoc d;
    d.meshes.push_back({box("wood", -1, 0, -0.5f, 1, 1, 0.5f), box("iron", -0.2f, 1, -2, 0.2f, 1.5f, 2)});
    GwPrim fig = box("cloth", -0.3f, 0, -0.3f, 0.3f, 2, 0.3f);
    for (int v = 0; v < 8; v++) {
        fig.joints.insert(fig.joints.end(), {(uint16_t)(v % 3), 0, 0, 0});
        fig.weights.insert(fig.weights.end(), {1, 0, 0, 0});
    }
    d.meshes.push_back({fig});
    gltf_node_add(&d, "crate", -1, 5, 0, 0);
    d.nodes[0].mesh = 0;
    int body = gltf_node_add(&d, "figure", -1, 0, 0, 0);
    d.nodes[body].mesh = 1;
    d.nodes[body].skin = 0;
    int hips = gltf_node_add(&d, "hips", -1, 0, 0, 0);
    int spine = gltf_node_add(&d, "spine", hips, 0, 1, 0);
    gltf_node_add(&d, "head", spine, 0, 1, 0);
    d.skins.push_back({{hips, spine, spine + 1}, {}});
    gltf_bind_from_rest(&d, 0);
    return d;
}

}  // namespace fixture
