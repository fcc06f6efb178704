// The kit generators' shared shapes, textures and nodes (made in gen_kits.cpp), and the hand-tool
// and camp-object pieces that gen_kit_tools.cpp adds to the two kits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gen_vec.h"
#include "render3d/models/gltf_write.h"

namespace kitgen {

using namespace genvec;

constexpr double PI = 3.14159265358979323846;

// A rotation as three basis columns, applied to local points and normals.
struct Frame {
    V3 o, ax, ay, az;
    V3 point(V3 p) const { return o + ax * p.x + ay * p.y + az * p.z; }
    V3 dir(V3 d) const { return ax * d.x + ay * d.y + az * d.z; }
};
Frame frame_at(V3 o);
// Rotated by yaw about +y, then pitched about the local x axis.
Frame frame_yaw_pitch(V3 o, double yaw, double pitch);

void put_vertex(GwPrim* p, V3 pos, V3 n, double u, double v);
uint32_t vcount(const GwPrim& p);
void put_quad(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// A box of half extents h about the frame's origin; uv in metres x k.
void add_box(GwPrim* p, const Frame& f, V3 h, double k = 1.0);
// A tapered cylinder from a to b with n sides, optional flat caps and a per-side wobble.
void add_cyl(GwPrim* p, V3 a, V3 b, double ra, double rb, int n, bool caps, double k = 1.0, double wobble = 0.0,
             uint32_t seed = 1);
// An ellipsoid of radii r, lumpy by a per-vertex factor.
void add_blob(GwPrim* p, V3 c, V3 r, int seg, int rings, double lump, uint32_t seed);
// An irregular polygon of n corners round c, extruded from y0 to y1.
void add_slab(GwPrim* p, V3 c, double rx, double rz, double y0, double y1, int n, uint32_t seed);

double hash01(int x, int y, uint32_t seed);
double tnoise(double x, double y, int n, uint32_t seed);
double tfbm(double u, double v, int base, uint32_t seed);
using Shade = std::function<void(double u, double v, double* rgba)>;
bool tex_write(const std::string& path, int size, const Shade& fn);
void mix3(double* c, double r, double g, double b, double t);
void shade_flat(double u, double v, double* c, double r, double g, double b, uint32_t seed, double amount);
void shade_bark(double u, double v, double* c);
void shade_wood(double u, double v, double* c);
void shade_metal(double u, double v, double* c);
void shade_canvas(double u, double v, double* c);

GwPrim prim(const std::string& material, const std::string& tex, bool alpha = false);
// Appends a node of the non-empty primitives.
void node_add(GltfDoc* d, const std::string& name, std::vector<GwPrim> prims);

}  // namespace kitgen

// Town kit: feed, lure, trap, tarp, bearbox and the hand tools rod, axe, torch, flashlight, radio,
// camera. Camp kit: tarp (the bedroll at a third of its size). Textures beside each file.
void gen_kit_tools_town(GltfDoc* town);
void gen_kit_tools_camp(GltfDoc* camp);
int gen_kit_tools_textures(const std::string& camp_dir, const std::string& town_dir);
