// Generated models: a small test kit written with the glTF writer, so that the asset tree carries one
// skinned and one textured model that the loader's checks read from disk.
#include <string>
#include <vector>

#include "gen_common.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

// Builds one document in memory holding a plain box and a box skinned to three joints, writes it
// as glTF, then paints the two PNG textures pixel by pixel beside it. Both meshes come from the
// same box helper, and gen_models adds material, texture and joint data on top. It returns 0 at
// the first step that fails, leaving any files already written in place.
GwPrim gen_box(const std::string& material, float x0, float y0, float z0, float x1, float y1, float z1) {
    GwPrim p;
    p.material = material;
    // 1/sqrt(3), which gives the diagonal corner normals unit length.
    const float k = 0.57735027f;
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of i pick the x, y and z side, so corner 5 is (x1, y0, z1).
        p.pos.insert(p.pos.end(), {i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0});
        p.nrm.insert(p.nrm.end(), {i & 1 ? k : -k, i & 2 ? k : -k, i & 4 ? k : -k});
        p.uv.insert(p.uv.end(), {(float)(i & 1), (float)((i >> 1) & 1)});
    }
    // Triangles wind counter-clockwise seen from outside; reordering corners would flip a face.
    p.idx = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return p;
}

}  // namespace

int gen_models(const std::string& out) {
    std::string dir = out + "/assets/kit/fixture";
    if (!mkdir_p(dir)) return 0;
    GltfDoc d;
    GwPrim crate = gen_box("planks", -0.5f, 0, -0.5f, 0.5f, 1, 0.5f);
    crate.base_tex = "planks.jpg";  // read as planks.png
    d.meshes.push_back({crate});
    GwPrim body = gen_box("cloth", -0.3f, 0, -0.3f, 0.3f, 2, 0.3f);
    body.base_tex = "cloth.png";
    for (int v = 0; v < 8; v++) {
        // Each vertex follows one joint at full weight: v = 5 gives 2, the third entry of the
        // skin's list below.
        body.joints.insert(body.joints.end(), {(uint16_t)((v >> 1) % 3), 0, 0, 0});
        body.weights.insert(body.weights.end(), {1, 0, 0, 0});
    }
    d.meshes.push_back({body});
    int c = gltf_node_add(&d, "crate", -1, 0, 0, 0);
    // Mesh numbers are positions in d.meshes, so they depend on the push order above.
    d.nodes[c].mesh = 0;
    int f = gltf_node_add(&d, "figure", -1, 0, 0, 0);
    d.nodes[f].mesh = 1;
    d.nodes[f].skin = 0;
    int hips = gltf_node_add(&d, "hips", -1, 0, 0, 0);
    int spine = gltf_node_add(&d, "spine", hips, 0, 1, 0);
    int head = gltf_node_add(&d, "head", spine, 0, 1, 0);
    d.skins.push_back({{hips, spine, head}, {}});
    // Needs the joint nodes and skin 0 in place, so it follows both.
    gltf_bind_from_rest(&d, 0);
    if (!gltf_write(d, dir, "kit")) return 0;
    // Planks: brown boards with darker seams; cloth: a blue weave. 16 x 16 each.
    std::vector<unsigned char> planks(16 * 16 * 4), cloth(16 * 16 * 4);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            unsigned char* p = &planks[(y * 16 + x) * 4];
            // Rows 0, 4, 8 and 12 are seams.
            bool seam = y % 4 == 0;
            p[0] = seam ? 70 : 150;
            p[1] = seam ? 45 : 100;
            p[2] = seam ? 25 : 60;
            p[3] = 255;
            unsigned char* c = &cloth[(y * 16 + x) * 4];
            bool weft = (x + y) % 2 == 0;
            c[0] = weft ? 40 : 60;
            c[1] = weft ? 60 : 80;
            c[2] = weft ? 130 : 160;
            c[3] = 255;
        }
    // If the planks image fails, cloth is not attempted.
    return gen_png_write(dir + "/planks.png", 16, 16, 4, 8, planks.data()) &&
           gen_png_write(dir + "/cloth.png", 16, 16, 4, 8, cloth.data());
}
