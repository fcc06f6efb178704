// The town kit's cooking pieces, at true scale in metres with the origin on the ground:
//   pot     a round iron pot with a wire bail, standing on three stones over the coals, a stew inside
//   smoker  a small plank box smoker on legs, with a door, a tin roof and a capped chimney
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_kit_shapes.h"
#include "gen_vec.h"

namespace kitgen {
namespace {

// A flat ring between radii r0 and r1 at height y, facing up (or down).
void add_annulus(GwPrim* p, double y, double r0, double r1, int n, bool up) {
    const uint32_t base = vcount(*p);
    const V3 nn = {0, up ? 1.0 : -1.0, 0};
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * PI * i / n, c = std::cos(t), s = std::sin(t);
        put_vertex(p, {c * r0, y, s * r0}, nn, 0.5 + 0.5 * c * r0 / r1, 0.5 + 0.5 * s * r0 / r1);
        put_vertex(p, {c * r1, y, s * r1}, nn, 0.5 + 0.5 * c, 0.5 + 0.5 * s);
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t a = base + 2 * i, b = a + 1, c = a + 3, d = a + 2;
        if (up) p->idx.insert(p->idx.end(), {a, d, c, a, c, b});
        else p->idx.insert(p->idx.end(), {a, b, c, a, c, d});
    }
}

// A flat disc of radius r at height y, facing up (or down).
void add_disc(GwPrim* p, double y, double r, int n, bool up) {
    const uint32_t c = vcount(*p);
    const V3 nn = {0, up ? 1.0 : -1.0, 0};
    put_vertex(p, {0, y, 0}, nn, 0.5, 0.5);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * PI * i / n;
        put_vertex(p, {std::cos(t) * r, y, std::sin(t) * r}, nn, 0.5 + 0.5 * std::cos(t), 0.5 + 0.5 * std::sin(t));
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t i0 = c + 1 + i, i1 = c + 1 + (i + 1) % n;
        if (up) p->idx.insert(p->idx.end(), {c, i1, i0});
        else p->idx.insert(p->idx.end(), {c, i0, i1});
    }
}

void town_pot(GltfDoc* d) {
    GwPrim iron = prim("town_soot", "soot.png"), wire = prim("town_metal", "metal.png");
    GwPrim stone = prim("town_stone", "stone.png"), stew = prim("town_stew", "stew.png");
    // Three stones round the coals, the pot's foot resting on them 0.11 m up.
    for (int i = 0; i < 3; ++i) {
        const double a = 2 * PI * i / 3 + 0.4;
        add_blob(&stone, {std::cos(a) * 0.14, 0.05, std::sin(a) * 0.14}, {0.08, 0.065, 0.07}, 8, 5, 0.12, 3100 + i);
    }
    // The pot: about 30 cm across the belly and 22 cm tall, a lathe of open bands.
    const double ys[] = {0.11, 0.135, 0.17, 0.21, 0.26, 0.295, 0.315, 0.33};
    const double rs[] = {0.085, 0.12, 0.148, 0.158, 0.15, 0.135, 0.138, 0.146};
    const int bands = (int)(sizeof ys / sizeof ys[0]) - 1;
    for (int i = 0; i < bands; ++i) add_cyl(&iron, {0, ys[i], 0}, {0, ys[i + 1], 0}, rs[i], rs[i + 1], 20, false, 3.0);
    add_disc(&iron, 0.11, 0.085, 20, false);
    // The rim's lip and the inner wall down to the stew.
    add_annulus(&iron, 0.33, 0.128, 0.146, 20, true);
    add_cyl(&iron, {0, 0.33, 0}, {0, 0.285, 0}, 0.128, 0.126, 20, false, 3.0);
    add_disc(&stew, 0.29, 0.127, 20, true);
    // Two lugs at the rim and the wire bail between them, raised and leaning back a little.
    const double lug = 0.152;
    for (int s = -1; s <= 1; s += 2) add_box(&iron, frame_at({s * lug, 0.312, 0}), {0.012, 0.018, 0.014}, 3.0);
    const int segs = 12;
    const double br = lug + 0.006, lean = 0.35;
    V3 prev = {-br, 0.318, 0};
    for (int k = 1; k <= segs; ++k) {
        const double t = PI * k / segs;
        const double up = std::sin(t) * br * 1.05;
        V3 at = {-std::cos(t) * br, 0.318 + up * std::cos(lean), -up * std::sin(lean)};
        add_cyl(&wire, prev, at, 0.0035, 0.0035, 5, false, 6.0);
        prev = at;
    }
    node_add(d, "pot", {iron, wire, stone, stew});
}

void town_smoker(GltfDoc* d) {
    GwPrim wood = prim("town_planks", "planks.png"), frame = prim("town_frame", "frame.png");
    GwPrim tin = prim("town_metal", "metal.png"), soot = prim("town_soot", "soot.png");
    // Four stub legs under a plank box 0.48 wide, 0.4 deep and 0.6 tall.
    const double hx = 0.24, hz = 0.2, y0 = 0.14, hy = 0.3;
    for (int i = 0; i < 4; ++i) {
        const double x = (i & 1 ? 1 : -1) * (hx - 0.03), z = (i & 2 ? 1 : -1) * (hz - 0.03);
        add_box(&frame, frame_at({x, y0 * 0.5, z}), {0.03, y0 * 0.5, 0.03}, 2.0);
    }
    add_box(&wood, frame_at({0, y0 + hy, 0}), {hx, hy, hz}, 1.6);
    // Corner battens down the box.
    for (int i = 0; i < 4; ++i) {
        const double x = (i & 1 ? 1 : -1) * hx, z = (i & 2 ? 1 : -1) * hz;
        add_box(&frame, frame_at({x, y0 + hy, z}), {0.02, hy + 0.005, 0.02}, 2.0);
    }
    // The door on the front face: a proud panel with a tin latch and two hinges.
    const double fz = hz + 0.012;
    add_box(&frame, frame_at({0, y0 + hy, fz}), {0.17, 0.23, 0.012}, 1.6);
    add_box(&tin, frame_at({0.14, y0 + hy, fz + 0.014}), {0.012, 0.035, 0.008}, 4.0);
    for (int s = -1; s <= 1; s += 2) add_box(&tin, frame_at({-0.165, y0 + hy + s * 0.15, fz + 0.012}), {0.018, 0.025, 0.006}, 4.0);
    // A low fire door at the foot, sooted.
    add_box(&soot, frame_at({0, y0 + 0.06, fz + 0.002}), {0.1, 0.045, 0.006}, 3.0);
    // The tin roof, overhanging, and the chimney with its rain cap on three stays.
    const double top = y0 + 2 * hy;
    add_box(&tin, frame_at({0, top + 0.012, 0}), {hx + 0.04, 0.012, hz + 0.04}, 2.0);
    const V3 cb = {0.1, top + 0.024, -0.06}, ct = {0.1, top + 0.46, -0.06};
    add_cyl(&tin, cb, ct, 0.045, 0.045, 12, false, 4.0);
    add_cyl(&soot, ct, ct + V3{0, 0.002, 0}, 0.04, 0.04, 12, true, 4.0);
    for (int k = 0; k < 3; ++k) {
        const double a = 2 * PI * k / 3;
        const V3 foot = ct + V3{std::cos(a) * 0.04, 0, std::sin(a) * 0.04};
        add_cyl(&tin, foot, foot + V3{std::cos(a) * 0.02, 0.05, std::sin(a) * 0.02}, 0.003, 0.003, 4, false, 6.0);
    }
    add_cyl(&tin, ct + V3{0, 0.05, 0}, ct + V3{0, 0.09, 0}, 0.085, 0.012, 12, true, 4.0);
    node_add(d, "smoker", {wood, frame, tin, soot});
}

// Blackened cast iron: soot over dark metal, a little rust where it wears.
void shade_soot(double u, double v, double* c) {
    const double n = tfbm(u, v, 4, 3201), f = tnoise(u * 32, v * 32, 32, 3202);
    const double g = 0.07 + 0.06 * n + 0.03 * f;
    c[0] = g * 1.02;
    c[1] = g;
    c[2] = g * 1.05;
    if (tnoise(u * 12, v * 12, 12, 3203) > 0.8) mix3(c, 0.3, 0.15, 0.07, 0.35);
}
// A thick stew: brown with flecks of green and pale bits of root.
void shade_stew(double u, double v, double* c) {
    const double n = tfbm(u, v, 4, 3301), f = tnoise(u * 24, v * 24, 24, 3302);
    c[0] = 0.36 + 0.1 * n;
    c[1] = 0.22 + 0.07 * n;
    c[2] = 0.1 + 0.03 * n;
    if (f > 0.82) mix3(c, 0.3, 0.42, 0.14, 0.8);
    else if (f < 0.12) mix3(c, 0.78, 0.7, 0.5, 0.7);
}

}  // namespace
}  // namespace kitgen

int gen_kit_cook_town(GltfDoc* town, const std::string& town_dir) {
    kitgen::town_pot(town);
    kitgen::town_smoker(town);
    int ok = kitgen::tex_write(town_dir + "/soot.png", 64, kitgen::shade_soot);
    ok &= kitgen::tex_write(town_dir + "/stew.png", 64, kitgen::shade_stew);
    return ok;
}
