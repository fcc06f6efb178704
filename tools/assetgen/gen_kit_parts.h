// The shape and texture pieces the kit generators share: frames, boxes, tubes, blobs, materials,
// nodes and small tiling textures.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gen_vec.h"
#include "render3d/models/gltf_write.h"

namespace kitgen {

using genvec::V3;

// A rotation as three basis columns, applied to local points and normals.
struct Frame {
    V3 o, ax, ay, az;
    V3 point(V3 p) const { return o + ax * p.x + ay * p.y + az * p.z; }
    V3 dir(V3 d) const { return ax * d.x + ay * d.y + az * d.z; }
};
inline Frame frame_at(V3 o) { return {o, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
// Rotated by yaw about +y, then pitched about the local x axis.
inline Frame frame_yaw_pitch(V3 o, double yaw, double pitch) {
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    V3 ax = {cy, 0, -sy}, ay = {0, 1, 0}, az = {sy, 0, cy};
    V3 ry = ay * cp + az * sp, rz = az * cp - ay * sp;
    return {o, ax, ry, rz};
}

void put_vertex(GwPrim* p, V3 pos, V3 n, double u, double v);
uint32_t vcount(const GwPrim& p);
void put_quad(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// A box of half extents h about the frame's origin, each face with its own normal; uv in metres x k.
void add_box(GwPrim* p, const Frame& f, V3 h, double k = 1.0);
// A tapered cylinder from a to b (radii ra, rb) with n sides and optional flat caps.
void add_cyl(GwPrim* p, V3 a, V3 b, double ra, double rb, int n, bool caps, double k = 1.0, double wobble = 0.0,
             uint32_t seed = 1);
// An ellipsoid of radii r, lumpy by a per-vertex factor.
void add_blob(GwPrim* p, V3 c, V3 r, int seg, int rings, double lump, uint32_t seed);
// A primitive with its own material and base texture file.
GwPrim prim(const std::string& material, const std::string& tex, bool alpha = false);
// A node of the given primitives (empty ones dropped).
void node_add(GltfDoc* d, const std::string& name, std::vector<GwPrim> prims);

// Tileable value noise over a period of n cells, and four octaves of it.
double tnoise(double x, double y, int n, uint32_t seed);
double tfbm(double u, double v, int base, uint32_t seed);
void mix3(double* c, double r, double g, double b, double t);
using Shade = std::function<void(double u, double v, double* rgba)>;
bool tex_write(const std::string& path, int size, const Shade& fn);

// The cooking pieces of the town kit, pot and smoker, with their textures in dir.
int town_cook_pieces(GltfDoc* d, const std::string& dir);

}  // namespace kitgen
