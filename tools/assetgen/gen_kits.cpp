// The camp kit and the town kit's camp pieces, low-poly models at true scale in metres:
//   kit/camp/camp.gltf  firering, flame, log, sign, branch, bush, tent (its fly the tinted "camp_fly"),
//                       and the plants strawberry, mushroom, puffball, onion, yarrow, sprucetip, cattail,
//                       mussel, willow, flint, pitch, clay, dogbane
//   kit/town/town.gltf  crate, workbench, flatstone, chair, the town's buildings, dock, bench, fish and
//                       bobber (gen_town.cpp), and the cooking pieces pot and smoker
// Each primitive has its own material and a small generated PNG texture. Positions are multiples of
// 1/65536 so the accessor bounds the file carries are exact. The same input gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_kit_shapes.h"
#include "gen_vec.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace kitgen {

Frame frame_at(V3 o) { return {o, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
// Rotated by yaw about +y, then pitched about the local x axis.
Frame frame_yaw_pitch(V3 o, double yaw, double pitch) {
    // A positive pitch tips the local y axis towards local z, since the new y is ay * cp + az *
    // sp. With yaw 0 and pitch -0.25, as for the chair back, the panel's top leans towards -z by
    // about 0.25 m per metre of height. The three axes stay at right angles, unit length and
    // right-handed, which add_box relies on for its winding.
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    V3 ax = {cy, 0, -sy}, ay = {0, 1, 0}, az = {sy, 0, cy};
    V3 ry = ay * cp + az * sp, rz = az * cp - ay * sp;
    return {o, ax, ry, rz};
}

// Appends one vertex to the three parallel arrays, so entry i of pos, nrm and uv always belongs to
// the same vertex. Adding to one array without the others would shift every later vertex. Only
// positions go through q16; normals and uv are merely narrowed to float. The normal may come in at
// any length but must not be zero, as it has no direction then.
void put_vertex(GwPrim* p, V3 pos, V3 n, double u, double v) {
    n = unit(n);
    p->pos.insert(p->pos.end(), {(float)q16(pos.x), (float)q16(pos.y), (float)q16(pos.z)});
    p->nrm.insert(p->nrm.end(), {(float)n.x, (float)n.y, (float)n.z});
    p->uv.insert(p->uv.end(), {(float)u, (float)v});
}
// Three floats make a vertex. The shape builders read this before they add anything and use it as
// the base of their indices, which is what lets many shapes share one primitive.
uint32_t vcount(const GwPrim& p) { return (uint32_t)(p.pos.size() / 3); }
// Splits the quad along its a-c diagonal. The corners must be given in order round the edge,
// anticlockwise as seen from the front, because the winding of both triangles follows from that
// order.
void put_quad(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    p->idx.insert(p->idx.end(), {a, b, c, a, c, d});
}

// A box of half extents h about the frame's origin, each face with its own normal; uv in metres x k.
void add_box(GwPrim* p, const Frame& f, V3 h, double k) {
    // Every face gets four vertices of its own, 24 for a box, because a shared corner could carry
    // only one normal and the edges would look rounded. The extents are halves, so a box meant to
    // stand on the ground needs its frame's origin at height h.y.
    const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double ext[3] = {h.x, h.y, h.z};
    for (int a = 0; a < 3; ++a)
        for (int s = -1; s <= 1; s += 2) {
            // Taking the next two axes in cyclic order makes axes[b] x axes[c] point along
            // +axes[a], so the quad below winds outwards on the positive side.
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            V3 n = axes[a] * s, ub = axes[b] * ext[b], vc = axes[c] * ext[c], ctr = axes[a] * (s * ext[a]);
            // On the negative side the outward direction is reversed, so one edge vector is
            // reversed too. Without this the three negative faces would wind inwards while their
            // normals point out.
            if (s < 0) ub = ub * -1.0;
            const uint32_t base = vcount(*p);
            // Doubled because ext holds half extents. The crate's 0.38 half width at k 1.6 gives 2
            // * 0.38 * 1.6 = 1.216, so the planks repeat a little over once along it.
            const double su = 2 * ext[b] * k, sv = 2 * ext[c] * k;
            put_vertex(p, f.point(ctr - ub - vc), f.dir(n), 0, 0);
            put_vertex(p, f.point(ctr + ub - vc), f.dir(n), su, 0);
            put_vertex(p, f.point(ctr + ub + vc), f.dir(n), su, sv);
            put_vertex(p, f.point(ctr - ub + vc), f.dir(n), 0, sv);
            put_quad(p, base, base + 1, base + 2, base + 3);
        }
}

// A tapered cylinder from a to b (radii ra, rb) with n sides and flat caps; the side's u runs round,
// v along the length (both in metres x k); a wobble roughens the radius per side.
void add_cyl(GwPrim* p, V3 a, V3 b, double ra, double rb, int n, bool caps, double k, double wobble,
             uint32_t seed) {
    // The two ends must differ, as the axis is the direction between them. The side normals are
    // purely radial and take no account of the taper, so a steep cone is still shaded as an
    // upright tube.
    V3 axis = unit(b - a);
    // The helper vector must not be parallel to the axis or the cross product vanishes. An upright
    // cylinder, with |axis.y| at 0.9 or above, therefore uses x instead of y.
    V3 side = std::fabs(axis.y) < 0.9 ? unit(cross(axis, {0, 1, 0})) : unit(cross(axis, {1, 0, 0}));
    V3 up = cross(side, axis);
    const double len = std::sqrt(dot(b - a, b - a));
    Rng r{seed};
    // One radius factor per side, with a last entry equal to the first. The ring has n + 1 columns
    // because the seam needs two vertices at one place, with u at 0 and at its maximum; equal
    // factors keep the seam closed.
    std::vector<double> w(n + 1);
    for (int i = 0; i < n; ++i) w[i] = 1.0 + wobble * r.span(-1, 1);
    w[n] = w[0];
    const uint32_t base = vcount(*p);
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * PI * i / n;
        V3 d = side * std::cos(t) + up * std::sin(t);
        // The circumference comes from the mean of the two radii, so a taper squeezes the texture
        // at one end and stretches it at the other. The seat log, with radii 0.21 and 0.1995 and k
        // 1.5, gets u from 0 to about 1.93 and v from 0 to about 2.4.
        const double circ = 2 * PI * 0.5 * (ra + rb) * k;
        put_vertex(p, a + d * (ra * w[i]), d, circ * i / n, 0);
        put_vertex(p, b + d * (rb * w[i]), d, circ * i / n, len * k);
    }
    // Each column holds two vertices, the even one at a and the odd one at b. Side i uses columns
    // i and i + 1, and going up the axis first and then round winds it outwards.
    for (int i = 0; i < n; ++i) put_quad(p, base + 2 * i, base + 2 * i + 1, base + 2 * i + 3, base + 2 * i + 2);
    if (!caps) return;
    // The caps have vertices of their own, since their normals run along the axis and their uv is
    // a disc round (0.5, 0.5). They reuse w, so a wobbly rim still meets the side exactly.
    for (int e = 0; e < 2; ++e) {
        const V3 c = e ? b : a;
        const double rr = e ? rb : ra;
        const V3 nn = e ? axis : axis * -1.0;
        const uint32_t cb = vcount(*p);
        put_vertex(p, c, nn, 0.5, 0.5);
        for (int i = 0; i < n; ++i) {
            const double t = 2 * PI * i / n;
            V3 d = side * std::cos(t) + up * std::sin(t);
            put_vertex(p, c + d * (rr * w[i]), nn, 0.5 + 0.5 * std::cos(t), 0.5 + 0.5 * std::sin(t));
        }
        for (int i = 0; i < n; ++i) {
            // The cap ring has only n vertices, so the last triangle wraps to the first with the
            // modulo. The two ends face opposite ways and need opposite index orders.
            const uint32_t i0 = cb + 1 + i, i1 = cb + 1 + (i + 1) % n;
            if (e) p->idx.insert(p->idx.end(), {cb, i1, i0});
            else p->idx.insert(p->idx.end(), {cb, i0, i1});
        }
    }
}

// An ellipsoid of radii r, lumpy by a per-vertex factor; uv from the angles.
void add_blob(GwPrim* p, V3 c, V3 r, int seg, int rings, double lump, uint32_t seed) {
    // Builds a grid of rings + 1 rows and seg + 1 columns, row 0 at the top pole. All three radii
    // must be non-zero because the normals divide by them. The normals are those of the smooth
    // ellipsoid and ignore the lumps, so lumps change the outline but hardly the shading.
    Rng g{seed};
    std::vector<double> f((size_t)(seg + 1) * (rings + 1));
    // The last column copies the first one's factor, so the two edges of the uv seam lie at the
    // same point. A separate draw there would leave a crack down the side.
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= seg; ++i) f[(size_t)j * (seg + 1) + i] = (i == seg) ? f[(size_t)j * (seg + 1)] : 1.0 + lump * g.span(-1, 1);
    const uint32_t base = vcount(*p);
    for (int j = 0; j <= rings; ++j) {
        const double ph = PI * j / rings;
        for (int i = 0; i <= seg; ++i) {
            const double th = 2 * PI * i / seg;
            V3 d = {std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)};
            // Each pole is a whole row of vertices at one point. A factor per vertex would pull
            // that point apart into a spike, so the pole rows use 1.0.
            const double k = (j == 0 || j == rings) ? 1.0 : f[(size_t)j * (seg + 1) + i];
            V3 pos = {c.x + d.x * r.x * k, c.y + d.y * r.y * k, c.z + d.z * r.z * k};
            // The normal of an ellipsoid is the direction divided by the radii, not the direction
            // itself. On a flat leaf with a y radius of 0.012 this turns nearly all normals up or
            // down, as a flat surface needs.
            V3 n = unit({d.x / r.x, d.y / r.y, d.z / r.z});
            // u runs to 2, so the texture goes twice round the blob, while v goes once from the
            // top pole to the bottom.
            put_vertex(p, pos, n, (double)i / seg * 2, (double)j / rings);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = base + j * (seg + 1) + i, b = a + 1, cc = a + seg + 1, d = cc + 1;
            // At the top row a and b are the same point, and at the bottom row cc and d are, so
            // the triangle with no area is left out in each case. That gives 2 * seg * (rings - 1)
            // triangles: a berry with 5 segments and 3 rings has 20.
            if (j > 0) p->idx.insert(p->idx.end(), {a, b, d});
            if (j < rings - 1) p->idx.insert(p->idx.end(), {a, d, cc});
        }
}

// A vertical card of width w and height h centred on its bottom edge, facing along angle a; both sides.
void add_card(GwPrim* p, V3 bottom, double w, double h, double a) {
    // s is half the width along the card and n the direction it faces; at angle 0 these are +x and
    // +z.
    V3 s = {std::cos(a) * w * 0.5, 0, -std::sin(a) * w * 0.5};
    V3 n = {std::sin(a), 0, std::cos(a)};
    // The back has its own four vertices with the opposite normal and the opposite winding, so the
    // card is lit and drawn from either side even when back faces are culled. v is 1 at the bottom
    // edge and 0 at the top, as image rows run downwards.
    for (int side = 0; side < 2; ++side) {
        V3 nn = side ? n * -1.0 : n;
        const uint32_t b = vcount(*p);
        put_vertex(p, bottom - s, nn, 0, 1);
        put_vertex(p, bottom + s, nn, 1, 1);
        put_vertex(p, bottom + s + V3{0, h, 0}, nn, 1, 0);
        put_vertex(p, bottom - s + V3{0, h, 0}, nn, 0, 0);
        if (side) p->idx.insert(p->idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        else put_quad(p, b, b + 1, b + 2, b + 3);
    }
}

// A slab: an irregular polygon of n corners round c, extruded from y0 to y1, the top a little smaller.
void add_slab(GwPrim* p, V3 c, double rx, double rz, double y0, double y1, int n, uint32_t seed) {
    // The slab has a top and walls but no underside, so it must rest on or sink into something.
    // Each corner's radius factor is drawn once and used for both the foot and the top, which
    // keeps a wall's edges in line.
    Rng g{seed};
    std::vector<double> rr(n);
    for (int i = 0; i < n; ++i) rr[i] = g.span(0.82, 1.08);
    // Taking i modulo n lets the wall loop ask for corner i + 1 past the end and get corner 0's
    // radius, which closes the outline.
    auto at = [&](int i, double shrink, double y) {
        const double t = 2 * PI * i / n;
        return V3{c.x + std::cos(t) * rx * rr[i % n] * shrink, y, c.z + std::sin(t) * rz * rr[i % n] * shrink};
    };
    const uint32_t top = vcount(*p);
    put_vertex(p, {c.x, y1, c.z}, {0, 1, 0}, 0.5, 0.5);
    for (int i = 0; i < n; ++i) {
        V3 q = at(i, 0.9, y1);
        // The uv comes from the position in the slab's own bounds. The farthest corner is at 1.08
        // * 0.9 = 0.972 of the radius, so the coordinates stay between 0.014 and 0.986 and the
        // texture does not wrap.
        put_vertex(p, q, {0, 1, 0}, 0.5 + (q.x - c.x) / (2 * rx), 0.5 + (q.z - c.z) / (2 * rz));
    }
    for (int i = 0; i < n; ++i) p->idx.insert(p->idx.end(), {top, top + 1 + (i + 1) % n, top + 1 + i});
    for (int i = 0; i < n; ++i) {
        V3 a0 = at(i, 1.0, y0), a1 = at(i + 1, 1.0, y0), b0 = at(i, 0.9, y1), b1 = at(i + 1, 0.9, y1);
        // The cross product of the rising edge and the foot edge points outwards and takes in the
        // slope of the shrunken top. One normal for all four vertices gives each wall a flat, hewn
        // look.
        V3 nn = unit(cross(b0 - a0, a1 - a0));
        const uint32_t b = vcount(*p);
        const double w = std::sqrt(dot(a1 - a0, a1 - a0));
        put_vertex(p, a0, nn, 0, 0);
        put_vertex(p, a1, nn, w, 0);
        put_vertex(p, b1, nn, w, y1 - y0);
        put_vertex(p, b0, nn, 0, y1 - y0);
        p->idx.insert(p->idx.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
    }
}

// ---- textures ----

double hash01(int x, int y, uint32_t seed) {
    // Keeps the low 24 bits of the mixed hash and divides by 2^24 - 1, so the result covers 0 to 1
    // with both ends possible. The casts to unsigned make a negative cell coordinate wrap in a
    // defined way.
    return (double)(gen_hash_mix((uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ seed * 0x9e3779b9u) & 0xFFFFFF) /
           16777215.0;
}
// Tileable value noise over a period of n cells.
double tnoise(double x, double y, int n, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = (int)fx, iy = (int)fy;
    // The remainder of a negative number is negative in C++, so n is added and the modulo taken
    // again: for n 4, cell -1 becomes 3. This wrap is what joins the right edge of a tile to its
    // left edge.
    auto w = [n](int i) { return ((i % n) + n) % n; };
    const double tx = gen_fade(x - fx), ty = gen_fade(y - fy);
    const double a = hash01(w(ix), w(iy), seed), b = hash01(w(ix + 1), w(iy), seed);
    const double c = hash01(w(ix), w(iy + 1), seed), d = hash01(w(ix + 1), w(iy + 1), seed);
    // Blends along x on the lower and the upper cell edge, then between those two along y. The
    // noise repeats without a seam only where the caller's coordinate covers a whole multiple of n
    // cells over the texture.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
// Sums four octaves, each with twice the cells and half the weight. The period passed to tnoise
// doubles with the frequency, so every octave still tiles over u and v from 0 to 1. The seeds used
// are seed to seed + 3, so callers with seeds closer than that share some octaves.
double tfbm(double u, double v, int base, uint32_t seed) {
    double s = 0, amp = 0.5;
    for (int o = 0; o < 4; ++o) {
        s += amp * tnoise(u * base, v * base, base, seed + o);
        base *= 2;
        amp *= 0.5;
    }
    // The weights add up to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that brings the
    // result back to 0 to 1, which the thresholds in the shaders count on.
    return s / 0.9375;
}

// Calls fn once per texel at its centre, so u and v lie strictly between 0 and 1, and row 0 has v
// near 0. The colour is preset to opaque black: a shader that sets only three channels comes out
// opaque, and among the shaders here only shade_flame writes the fourth.
bool tex_write(const std::string& path, int size, const Shade& fn) {
    std::vector<unsigned char> px((size_t)size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double c[4] = {0, 0, 0, 1};
            fn((x + 0.5) / size, (y + 0.5) / size, c);
            // Adding 0.5 before the cast rounds to the nearest level, and the clamp comes first
            // because converting a value outside the byte's range is undefined. Shaders may
            // therefore overshoot 1 without harm.
            for (int k = 0; k < 4; ++k) px[((size_t)y * size + x) * 4 + k] = (unsigned char)gen_clamp(c[k] * 255.0 + 0.5, 0, 255);
        }
    return gen_png_write(path, size, size, 4, 8, px.data()) != 0;
}

// Blends c towards the given colour by t: 0 leaves c as it is and 1 replaces it. Alpha is not
// touched.
void mix3(double* c, double r, double g, double b, double t) {
    c[0] = r * t + c[0] * (1 - t);
    c[1] = g * t + c[1] * (1 - t);
    c[2] = b * t + c[2] * (1 - t);
}

void shade_stone(double u, double v, double* c) {
    const double n = tfbm(u, v, 4, 11), f = tfbm(u, v, 16, 12);
    const double g = 0.26 + 0.16 * n + 0.06 * (f - 0.5);
    c[0] = g * 1.0;
    c[1] = g * 0.97;
    c[2] = g * 0.92;
    if (tnoise(u * 24, v * 24, 24, 13) > 0.86) mix3(c, 0.55, 0.6, 0.45, 0.35);  // lichen
}
void shade_char(double u, double v, double* c) {
    const double n = tfbm(u, v, 8, 21);
    const double g = 0.05 + 0.09 * n;
    c[0] = g;
    c[1] = g * 0.95;
    c[2] = g * 0.9;
    // The blend weight starts at 0 where n passes 0.72 and reaches 0.28 * 2.5 = 0.7 at n 1, so the
    // ash fades in with no hard edge.
    if (n > 0.72) mix3(c, 0.62, 0.6, 0.56, (n - 0.72) * 2.5);  // ash
}
void shade_bark(double u, double v, double* c) {
    // Cells are eight times longer along v than along u. add_cyl runs v along its length, so the
    // streaks follow the trunk or limb.
    const double streak = tnoise(u * 24, v * 3, 24, 31), n = tfbm(u, v, 8, 32);
    const double g = 0.2 + 0.16 * n + 0.1 * streak;
    c[0] = g * 1.25;
    c[1] = g * 0.92;
    c[2] = g * 0.62;
    if (streak < 0.18) mix3(c, 0.09, 0.06, 0.04, 0.7);  // furrows
}
void shade_wood(double u, double v, double* c) {
    // The rings are centred on (0.5, 0.5), where add_cyl puts the middle of its caps, so they sit
    // true on a sawn end. One ring takes 2 * pi / 60, about 0.105 in uv, so a cap of uv radius 0.5
    // shows nearly five; the noise bends them.
    const double rings = std::sin(std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 60.0 + 3 * tfbm(u, v, 4, 41));
    const double g = 0.62 + 0.06 * rings;
    c[0] = g * 1.0;
    c[1] = g * 0.8;
    c[2] = g * 0.55;
}
void shade_planks(double u, double v, double* c) {
    // Four boards across v, each with its own grain seed and lightness. The grain breaks off where
    // the seed changes, and the dark seam drawn last covers that break.
    const int board = (int)std::floor(v * 4);
    const double grain = tnoise(u * 4, v * 32, 4, 51 + board), n = hash01(board, 0, 52);
    const double g = 0.5 + 0.12 * grain + 0.1 * n;
    c[0] = g * 1.05;
    c[1] = g * 0.78;
    c[2] = g * 0.5;
    // The distance to the nearest board edge, in board widths. At 128 texels a board is 32 wide
    // and the centres beside an edge are 0.016 and 0.047 away, so with the 0.04 limit one texel on
    // either side turns dark.
    const double seam = std::fabs(v * 4 - std::round(v * 4));
    if (seam < 0.04) mix3(c, 0.16, 0.11, 0.07, 0.9);
}
void shade_leaf(double u, double v, double* c) {
    const double n = tfbm(u, v, 8, 61), d = tnoise(u * 32, v * 32, 32, 62);
    const double g = 0.12 + 0.2 * n + 0.08 * d;
    c[0] = g * 0.6;
    c[1] = g * 1.25;
    c[2] = g * 0.45;
}
void shade_berry(double u, double v, double* c) {
    const double n = tfbm(u, v, 4, 71);
    c[0] = 0.16 + 0.08 * n;
    c[1] = 0.1 + 0.04 * n;
    c[2] = 0.32 + 0.12 * n;
}
void shade_flame(double u, double v, double* c) {
    // A tongue of flame: hot and yellow low in the middle, orange at the edges, gone at the top.
    const double x = (u - 0.5) * 2, y = 1 - v;  // y 0 at the bottom
    const double wob = 0.12 * (tnoise(u * 6, v * 3, 6, 81) - 0.5);
    // Half the tongue's width, where 1 is the card's edge. It swells from about 0.61 at the foot
    // to about 0.68 near y 0.18, then narrows to about 0.46 at half height and to nothing at the
    // top.
    const double width = 0.85 * std::pow(std::max(0.0, 1 - y), 0.8) * (0.6 + 0.4 * std::sin(std::min(1.0, y * 4 + 0.3)));
    // e is the distance from the wavering middle line as a share of the local width: 0 at the
    // middle, 1 at the edge. The lower limit avoids dividing by zero where the tongue closes.
    const double e = std::fabs(x + wob) / std::max(width, 1e-3);
    const double core = gen_clamp(1 - e, 0, 1) * gen_clamp(1 - y * 1.1, 0, 1);
    c[0] = 1.0;
    c[1] = 0.35 + 0.6 * core;
    c[2] = 0.05 + 0.35 * core * core;
    // Alpha is either 1 or 0, a clean cut-out with no half-transparent texels. The y limit also
    // keeps the top rows of the image empty.
    c[3] = e < 1.0 && y < 0.97 ? 1.0 : 0.0;
}
void shade_canvas(double u, double v, double* c) {
    // A checkerboard of 64 by 64 cells. The texture is written at 64 texels, so each cell is
    // exactly one texel; another size would change the weave's look.
    const bool weft = ((int)(u * 64) + (int)(v * 64)) % 2 == 0;
    const double n = tfbm(u, v, 4, 91);
    c[0] = 0.18 + 0.05 * n + (weft ? 0.02 : 0);
    c[1] = 0.32 + 0.05 * n + (weft ? 0.02 : 0);
    c[2] = 0.22 + 0.04 * n;
}
void shade_metal(double u, double v, double* c) {
    const double n = tnoise(u * 8, v * 64, 8, 95);
    c[0] = c[1] = 0.5 + 0.1 * n;
    c[2] = 0.54 + 0.1 * n;
}
void shade_sign(double u, double v, double* c) {
    // Halving v shows only two of the four boards over the whole texture, each twice as wide as in
    // the planks texture.
    shade_planks(u, v * 0.5, c);
    for (int k = 0; k < 3; ++k) c[k] *= 0.8;
    // Carved lettering: a few pale strokes on the board's middle.
    const double x = u * 8, y = v * 4;
    if (y > 1.2 && y < 2.8 && x > 1 && x < 7) {
        // Cells of half a unit in x and a third of a unit in y make columns 2 to 13 and rows 0 to
        // 4. About 55 per cent of the cells get a stroke, which fills the first 0.6 of the cell's
        // width so that neighbouring strokes stay apart.
        const int col = (int)(x * 2), row = (int)((y - 1.2) * 3);
        if (hash01(col, row, 97) > 0.45 && std::fmod(x * 2, 1.0) < 0.6) mix3(c, 0.85, 0.78, 0.6, 0.85);
    }
}

void shade_flat(double u, double v, double* c, double r, double g, double b, uint32_t seed, double amount) {
    // The noise is centred on zero and scales all three channels alike, so the hue holds and only
    // the brightness moves. An amount of 0.4 means at most 20 per cent either way: shade_red's
    // 0.78 stays between 0.624 and 0.936.
    const double n = tfbm(u, v, 4, seed) - 0.5;
    c[0] = r * (1 + amount * n);
    c[1] = g * (1 + amount * n);
    c[2] = b * (1 + amount * n);
}
// The tent fly: a light neutral ripstop, so that the tint gives its colour.
void shade_fly(double u, double v, double* c) {
    const bool grid = std::fmod(u * 32, 1.0) < 0.08 || std::fmod(v * 32, 1.0) < 0.08;
    const double g = 0.86 + (grid ? -0.05 : 0.0) + 0.04 * (tfbm(u, v, 4, 111) - 0.5);
    c[0] = c[1] = c[2] = g;
}
void shade_tentdark(double u, double v, double* c) { shade_flat(u, v, c, 0.12, 0.12, 0.13, 112, 0.3); }
void shade_plant_leaf(double u, double v, double* c) {
    shade_leaf(u, v, c);
    const double vein = std::fabs(u - 0.5) < 0.02 ? 0.25 : 0.0;
    mix3(c, 0.4, 0.55, 0.25, vein);
}
void shade_red(double u, double v, double* c) { shade_flat(u, v, c, 0.78, 0.08, 0.07, 113, 0.4); }
void shade_gold(double u, double v, double* c) { shade_flat(u, v, c, 0.9, 0.62, 0.16, 114, 0.3); }
void shade_white(double u, double v, double* c) { shade_flat(u, v, c, 0.9, 0.89, 0.84, 115, 0.15); }
void shade_purple(double u, double v, double* c) { shade_flat(u, v, c, 0.72, 0.55, 0.82, 116, 0.3); }
void shade_reed(double u, double v, double* c) { shade_flat(u, v, c, 0.36, 0.45, 0.2, 117, 0.4); }
void shade_cattail(double u, double v, double* c) { shade_flat(u, v, c, 0.36, 0.2, 0.1, 118, 0.5); }
void shade_shell(double, double v, double* c) {
    // sin(v * 40) makes about 6.4 bands over v from 0 to 1. add_blob runs v from pole to pole, so
    // on a shell they lie as rings round the vertical axis.
    const double band = 0.5 + 0.5 * std::sin(v * 40);
    c[0] = 0.08 + 0.04 * band;
    c[1] = 0.09 + 0.04 * band;
    c[2] = 0.14 + 0.06 * band;
}
void shade_flint(double u, double v, double* c) {
    shade_flat(u, v, c, 0.3, 0.31, 0.33, 119, 0.5);
    if (tnoise(u * 12, v * 12, 12, 120) > 0.8) mix3(c, 0.75, 0.72, 0.66, 0.8);  // chalky cortex
}
void shade_amber(double u, double v, double* c) { shade_flat(u, v, c, 0.85, 0.5, 0.1, 121, 0.3); }
void shade_clay(double u, double v, double* c) {
    shade_flat(u, v, c, 0.55, 0.42, 0.34, 122, 0.35);
    // Ten layers along v. The noise shifts each by up to 0.3 of a layer, so they waver instead of
    // running dead straight.
    if (std::fmod(v * 10 + 0.3 * tnoise(u * 8, v * 8, 8, 123), 1.0) < 0.12) mix3(c, 0.45, 0.4, 0.38, 0.6);  // layers
}
void shade_stem(double u, double v, double* c) { shade_flat(u, v, c, 0.5, 0.2, 0.16, 124, 0.3); }
void shade_needle(double u, double v, double* c) {
    shade_leaf(u, v, c);
    c[0] *= 0.7;
    c[2] *= 0.9;
}
void shade_tip(double u, double v, double* c) { shade_flat(u, v, c, 0.5, 0.78, 0.3, 125, 0.2); }

// tex is a bare file name, and gen_kits must write an image of that name into the same kit's
// directory. Camp and town each need their own copy, which is why stone.png and metal.png are
// written twice.
GwPrim prim(const std::string& material, const std::string& tex, bool alpha) {
    GwPrim p;
    p.material = material;
    p.base_tex = tex;
    p.alpha = alpha;
    return p;
}

// Turns the primitives of one model into a mesh and a node of that name. prims is taken by value,
// so moving out of it leaves the caller's primitives alone.
void node_add(GltfDoc* d, const std::string& name, std::vector<GwPrim> prims) {
    std::vector<GwPrim> keep;
    for (GwPrim& p : prims)
        if (!p.idx.empty()) keep.push_back(std::move(p));
    d->meshes.push_back(keep);
    const int n = gltf_node_add(d, name, -1, 0, 0, 0);
    // The mesh was pushed just above, so its index is the last one. Pushing another mesh in
    // between would tie the node to the wrong shape.
    d->nodes[n].mesh = (int)d->meshes.size() - 1;
}

}  // namespace kitgen

namespace {

using namespace kitgen;

// ---- camp kit ----

void camp_firering(GltfDoc* d) {
    GwPrim stone = prim("camp_stone", "stone.png"), ch = prim("camp_char", "char.png"), wood = prim("camp_bark", "bark.png");
    // The fixed seed makes every run draw the same stones. The draws are taken in sequence, so an
    // extra draw or a changed order inside the loop alters every stone after it; the lumps have
    // seeds of their own and are not affected.
    Rng g{101};
    const int n = 11;
    for (int i = 0; i < n; ++i) {
        // Each stone may shift by 0.15 of its slot, about 5 degrees, which breaks the regular
        // spacing while keeping the stones in order round the ring.
        const double t = 2 * PI * (i + g.span(-0.15, 0.15)) / n;
        const double r = 0.58, s = g.span(0.15, 0.2);
        // The centre is at 0.7 s but the y radius is 0.95 s, so each stone sinks a quarter of s
        // into the ground; at s 0.2 it reaches 5 cm down.
        add_blob(&stone, {std::cos(t) * r, s * 0.7, std::sin(t) * r}, {s * 1.15, s * 0.95, s}, 7, 5, 0.12, 200 + i);
    }
    // Charcoal bed, a few charred log ends and the ash mound.
    add_slab(&ch, {0, 0, 0}, 0.44, 0.44, 0.0, 0.035, 12, 102);
    for (int i = 0; i < 4; ++i) {
        const double t = 2 * PI * i / 4 + 0.4, r0 = 0.32, r1 = 0.05;
        // Each log end rises from 0.06 at the outside to 0.12 near the middle, so the four lean
        // inwards over the charcoal.
        add_cyl(&wood, {std::cos(t) * r0, 0.06, std::sin(t) * r0}, {std::cos(t) * r1, 0.12, std::sin(t) * r1}, 0.045,
                0.035, 6, true, 4.0, 0.08, 300 + i);
    }
    node_add(d, "firering", {stone, ch, wood});
}

void camp_flame(GltfDoc* d) {
    GwPrim f = prim("camp_flame", "flame.png", true);
    // Three cards through the same vertical axis, at 0, 60 and 120 degrees. add_card makes both
    // sides, so a flame faces the viewer fairly well from any direction with no turning.
    for (int i = 0; i < 3; ++i) add_card(&f, {0, 0, 0}, 0.55, 0.75, PI * i / 3);
    node_add(d, "flame", {f});
}

void camp_log(GltfDoc* d) {
    // A seat log lying along x: barked sides, sawn ends.
    GwPrim bark = prim("camp_bark", "bark.png"), end = prim("camp_wood", "wood.png");
    const double r = 0.21, half = 0.8;
    // The far end is 5 per cent thinner and its centre is lowered to match, so both ends rest on
    // the ground. The caps are left off because they need the wood texture and hence another
    // primitive.
    add_cyl(&bark, {-half, r, 0}, {half, r * 0.95, 0}, r, r * 0.95, 12, false, 1.5, 0.04, 401);
    // End caps drawn with the wood texture.
    add_cyl(&end, {-half - 0.001, r, 0}, {-half, r, 0}, r * 0.97, r * 0.97, 12, true, 1.0, 0.0, 402);
    add_cyl(&end, {half, r * 0.95, 0}, {half + 0.001, r * 0.95, 0}, r * 0.92, r * 0.92, 12, true, 1.0, 0.0, 403);
    node_add(d, "log", {bark, end});
}

void camp_sign(GltfDoc* d) {
    GwPrim post = prim("camp_bark", "bark.png"), board = prim("camp_sign", "sign.png");
    add_box(&post, frame_at({0, 0.95, 0}), {0.055, 0.95, 0.055}, 2.0);
    add_box(&post, frame_at({0, 1.92, 0}), {0.07, 0.025, 0.07}, 2.0);  // cap
    // Two boards, the upper one a touch wider, on the post's front.
    add_box(&board, frame_at({0, 1.58, 0.075}), {0.46, 0.13, 0.02}, 1.0);
    add_box(&board, frame_at({0.05, 1.26, 0.075}), {0.4, 0.12, 0.02}, 1.0);
    node_add(d, "sign", {post, board});
}

void camp_branch(GltfDoc* d) {
    GwPrim bark = prim("camp_bark", "bark.png");
    // A fallen limb lying along x with a fork and a twig.
    add_cyl(&bark, {-0.75, 0.05, 0}, {0.7, 0.035, 0.04}, 0.05, 0.03, 7, true, 4.0, 0.06, 501);
    // The fork and the twig start inside the main limb, not on its surface, so no gap shows at the
    // joints.
    add_cyl(&bark, {0.1, 0.045, 0.01}, {0.62, 0.05, 0.34}, 0.028, 0.016, 6, true, 4.0, 0.05, 502);
    add_cyl(&bark, {-0.35, 0.048, 0}, {-0.55, 0.06, -0.22}, 0.018, 0.01, 5, true, 4.0, 0.05, 503);
    node_add(d, "branch", {bark});
}

void camp_bush(GltfDoc* d) {
    GwPrim leaf = prim("camp_leaf", "leaf.png"), berry = prim("camp_berry", "berry.png"), stem = prim("camp_bark", "bark.png");
    Rng g{601};
    struct Lobe {
        V3 c, r;
    };
    std::vector<Lobe> lobes;
    for (int i = 0; i < 6; ++i) {
        const double t = 2 * PI * i / 6 + g.span(-0.3, 0.3), rr = g.span(0.18, 0.34);
        const double s = g.span(0.3, 0.42);
        lobes.push_back({{std::cos(t) * rr, s * 0.9 + 0.12, std::sin(t) * rr}, {s, s * 0.85, s}});
    }
    // A seventh lobe in the middle fills the hollow that the ring of six leaves at the top.
    lobes.push_back({{0, 0.62, 0}, {0.36, 0.32, 0.36}});
    for (size_t i = 0; i < lobes.size(); ++i) add_blob(&leaf, lobes[i].c, lobes[i].r, 9, 6, 0.14, 700 + (uint32_t)i);
    for (int i = 0; i < 5; ++i) {
        const double t = 2 * PI * i / 5;
        // The stems run up into the lobes, whose undersides hang about 0.13 to 0.14 above the
        // ground before lumps, so the bush does not seem to float.
        add_cyl(&stem, {0, 0, 0}, {std::cos(t) * 0.2, 0.35, std::sin(t) * 0.2}, 0.02, 0.012, 5, false, 4.0, 0, 800 + i);
    }
    // Berries on the lobes' outer faces.
    for (int i = 0; i < 110; ++i) {
        // Subtracting 0.001 keeps the cast below lobes.size() even if the draw returns its upper
        // limit; the index runs from 0 to 6.
        const Lobe& l = lobes[(size_t)g.span(0, (double)lobes.size() - 0.001)];
        // ph is measured from straight up, so 0.2 to 1.9 covers the top and sides and stops a
        // little below the lobe's middle at 1.57. Berries hardly ever land on the hidden
        // underside.
        const double th = g.span(0, 2 * PI), ph = g.span(0.2, 1.9);
        V3 dir = {std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)};
        V3 at = {l.c.x + dir.x * l.r.x * 1.02, l.c.y + dir.y * l.r.y * 1.02, l.c.z + dir.z * l.r.z * 1.02};
        // Drops berries too near the ground. The three draws for this berry have already been
        // made, so skipping it does not change the ones that follow.
        if (at.y < 0.15) continue;
        add_blob(&berry, at, {0.038, 0.038, 0.038}, 5, 3, 0.0, 900 + i);
    }
    node_add(d, "bush", {leaf, stem, berry});
}


void camp_tent(GltfDoc* d) {
    // A ridge tent 1.6 m wide, 2.3 m long and 1.15 m high, the door on its +z end facing the ring.
    GwPrim fly = prim("camp_fly", "fly.png"), dark = prim("camp_tentdark", "tentdark.png"),
           pole = prim("camp_pole", "metal.png");
    const double hw = 0.8, hl = 1.15, h = 1.15, eave = 0.12;
    const double cloth = 0.012;  // the fly's thickness between its outer and inner faces
    auto panel = [&](int side) {
        // One roof panel from the ridge down to the eave, both faces.
        V3 r0 = {0, h, -hl - 0.08}, r1 = {0, h, hl + 0.08};
        V3 e0 = {side * (hw + 0.1), eave, -hl - 0.08}, e1 = {side * (hw + 0.1), eave, hl + 0.08};
        V3 n = unit(cross(e1 - r0, r1 - r0) * (double)side);
        // Whatever sign the cross product gives for this side, the outer normal of a roof has to
        // point up, and this test settles it.
        if (n.y < 0) n = n * -1.0;
        for (int face = 0; face < 2; ++face) {
            V3 nn = face ? n * -1.0 : n;
            // The inner face lies a little inside the outer one: drawn at the very same depth, the
            // two fought over the pixels in streaks and dots.
            const V3 in = face ? nn * cloth : V3{0, 0, 0};
            const uint32_t b = vcount(fly);
            put_vertex(&fly, r0 + in, nn, 0, 0);
            put_vertex(&fly, r1 + in, nn, 2.4, 0);
            put_vertex(&fly, e1 + in, nn, 2.4, 1.2);
            put_vertex(&fly, e0 + in, nn, 0, 1.2);
            const bool flip = (side > 0) != (face == 1);
            if (flip) fly.idx.insert(fly.idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
            else put_quad(&fly, b, b + 1, b + 2, b + 3);
        }
    };
    panel(-1);
    panel(1);
    // The two ends: the back closed in fly, the front with a dark door.
    for (int end = -1; end <= 1; end += 2) {
        const double z = end * hl;
        V3 a = {-hw, eave, z}, b2 = {hw, eave, z}, c = {0, h, z};
        GwPrim* p = end > 0 ? &dark : &fly;
        for (int face = 0; face < 2; ++face) {
            // Face 0 looks out of the tent and face 1 looks in. The inner one is shifted by the
            // cloth's thickness, as in the roof panels, so the two do not share a depth.
            V3 nn = {0, 0, (double)(face ? -end : end)};
            const V3 in = face ? nn * cloth : V3{0, 0, 0};
            const uint32_t b = vcount(*p);
            put_vertex(p, a + in, nn, 0, 1);
            put_vertex(p, b2 + in, nn, 1, 1);
            put_vertex(p, c + in, nn, 0.5, 0);
            // The order a, b2, c winds towards +z, so it serves the two faces that look that way:
            // the outside of the front and the inside of the back. The other two take the reverse.
            if ((end > 0) == (face == 0)) p->idx.insert(p->idx.end(), {b, b + 1, b + 2});
            else p->idx.insert(p->idx.end(), {b, b + 2, b + 1});
        }
        // The skirt below the eave.
        add_box(&dark, frame_at({0, eave * 0.5, z}), {hw, eave * 0.5, 0.01}, 1.0);
    }
    add_box(&dark, frame_at({-hw, eave * 0.5, 0}), {0.01, eave * 0.5, hl}, 1.0);
    add_box(&dark, frame_at({hw, eave * 0.5, 0}), {0.01, eave * 0.5, hl}, 1.0);
    // Poles at both ends and guy lines to the pegs.
    for (int end = -1; end <= 1; end += 2) {
        // The poles stand at 1.25 from the middle, just clear of the fly's edge at 1.23. The guy
        // lines come down 0.9 further out, so the tent with its pegs takes up 4.3 m along z.
        const double z = end * (hl + 0.1);
        add_cyl(&pole, {0, 0, z}, {0, h + 0.08, z}, 0.012, 0.012, 6, true, 4.0);
        add_cyl(&pole, {0, h + 0.05, z}, {0, 0.02, z + end * 0.9}, 0.004, 0.004, 4, false, 4.0);
        add_cyl(&pole, {0, 0, z + end * 0.9}, {0, 0.12, z + end * 0.9}, 0.01, 0.01, 4, true, 4.0);
    }
    node_add(d, "tent", {fly, dark, pole});
}

// Small rounded leaves: flattened ellipsoids tilted out from the centre.
void leaf_ring(GwPrim* p, V3 c, int n, double len, double wid, double lift, double tilt, uint32_t seed) {
    // Sets n flat blobs in a ring, with random shifts of up to 0.2 radians. tilt only raises each
    // leaf's centre by tilt * r, since add_blob cannot turn its shape; with length 0.07 and tilt
    // 0.2 that is under 8 mm.
    Rng g{seed};
    for (int i = 0; i < n; ++i) {
        const double t = 2 * PI * i / n + g.span(-0.2, 0.2);
        const double r = len * 0.55;
        V3 at = {c.x + std::cos(t) * r, c.y + lift + tilt * r, c.z + std::sin(t) * r};
        // The ellipsoid's axes stay with the world's, so a leaf's direction is imitated by mixing
        // length and width into the x and z radii. Along x or z the leaf is long and narrow, but
        // at 45 degrees both radii come out equal: about 0.051 for yarrow's 0.12 by 0.025.
        V3 rad = {std::fabs(std::cos(t)) * len * 0.5 + std::fabs(std::sin(t)) * wid * 0.5, 0.012,
                  std::fabs(std::sin(t)) * len * 0.5 + std::fabs(std::cos(t)) * wid * 0.5};
        // Multiplying the seed by 7 keeps rings with neighbouring seeds from sharing leaf seeds,
        // as long as a ring has no more than seven leaves.
        add_blob(p, at, rad, 7, 3, 0.05, seed * 7 + i);
    }
}

void plant_strawberry(GltfDoc* d) {
    GwPrim leaf = prim("plant_leaf", "plantleaf.png"), red = prim("plant_red", "red.png"), stem = prim("plant_stem", "stem.png");
    for (int k = 0; k < 3; ++k) {
        const double a = 2 * PI * k / 3 + 0.4;
        V3 c = {std::cos(a) * 0.1, 0, std::sin(a) * 0.1};
        add_cyl(&stem, c, c + V3{0, 0.07, 0}, 0.003, 0.003, 4, false, 4.0);
        leaf_ring(&leaf, c + V3{0, 0.06, 0}, 3, 0.07, 0.05, 0.01, 0.2, 1100 + k);
    }
    Rng g{1110};
    for (int i = 0; i < 6; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.06, 0.16);
        add_blob(&red, {std::cos(a) * r, 0.025, std::sin(a) * r}, {0.014, 0.018, 0.014}, 6, 4, 0.05, 1120 + i);
    }
    node_add(d, "strawberry", {leaf, stem, red});
}

void plant_mushroom(GltfDoc* d) {
    GwPrim gold = prim("plant_gold", "gold.png");
    // Each row holds x, z and a scale that applies to all the sizes of that mushroom.
    const double spots[3][3] = {{0, 0, 1.0}, {0.09, 0.04, 0.8}, {-0.06, 0.07, 0.7}};
    for (int i = 0; i < 3; ++i) {
        const double x = spots[i][0], z = spots[i][1], s = spots[i][2];
        // A chanterelle: a stem widening into a funnel cap with a wavy rim.
        add_cyl(&gold, {x, 0, z}, {x, 0.05 * s, z}, 0.012 * s, 0.016 * s, 7, false, 8.0);
        // The funnel starts at the stem's top with the stem's top radius, so the two join. The
        // wobble belongs to the funnel alone and gives the wavy rim.
        add_cyl(&gold, {x, 0.05 * s, z}, {x, 0.085 * s, z}, 0.016 * s, 0.055 * s, 9, false, 8.0, 0.12, 1200 + i);
        add_blob(&gold, {x, 0.083 * s, z}, {0.052 * s, 0.008 * s, 0.052 * s}, 9, 3, 0.1, 1210 + i);
    }
    node_add(d, "mushroom", {gold});
}

void plant_puffball(GltfDoc* d) {
    GwPrim white = prim("plant_white", "white.png");
    // Both balls have a y radius slightly larger than their centre's height, so they sink a few
    // millimetres and sit in the ground rather than touching it at a point.
    add_blob(&white, {0, 0.07, 0}, {0.09, 0.075, 0.09}, 10, 7, 0.04, 1300);
    add_blob(&white, {0.14, 0.035, 0.05}, {0.045, 0.038, 0.045}, 8, 5, 0.04, 1301);
    node_add(d, "puffball", {white});
}

void plant_onion(GltfDoc* d) {
    GwPrim leaf = prim("plant_reed", "reed.png"), flower = prim("plant_purple", "purple.png");
    Rng g{1400};
    for (int i = 0; i < 7; ++i) {
        const double a = g.span(0, 2 * PI), lean = g.span(0.03, 0.1);
        add_cyl(&leaf, {0, 0, 0}, {std::cos(a) * lean, g.span(0.22, 0.32), std::sin(a) * lean}, 0.006, 0.002, 4, false, 8.0);
    }
    add_cyl(&leaf, {0, 0, 0}, {0.01, 0.4, 0}, 0.004, 0.003, 4, false, 8.0);
    add_blob(&flower, {0.01, 0.42, 0}, {0.03, 0.028, 0.03}, 7, 5, 0.15, 1410);
    node_add(d, "onion", {leaf, flower});
}

void plant_yarrow(GltfDoc* d) {
    GwPrim stem = prim("plant_reed", "reed.png"), flower = prim("plant_white", "white.png"), leaf = prim("plant_leaf", "plantleaf.png");
    Rng g{1500};
    for (int i = 0; i < 4; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.02, 0.07), h = g.span(0.35, 0.5);
        V3 top = {std::cos(a) * r, h, std::sin(a) * r};
        add_cyl(&stem, {std::cos(a) * 0.01, 0, std::sin(a) * 0.01}, top, 0.004, 0.003, 4, false, 8.0);
        add_blob(&flower, top + V3{0, 0.01, 0}, {0.045, 0.012, 0.045}, 8, 3, 0.2, 1510 + i);
    }
    leaf_ring(&leaf, {0, 0, 0}, 6, 0.12, 0.025, 0.02, 0.3, 1520);
    node_add(d, "yarrow", {stem, flower, leaf});
}

void plant_sprucetip(GltfDoc* d) {
    // A spruce sapling with pale new growth at its tips.
    GwPrim trunk = prim("camp_bark", "bark.png"), needle = prim("plant_needle", "needle.png"), tip = prim("plant_tip", "tip.png");
    add_cyl(&trunk, {0, 0, 0}, {0, 0.7, 0}, 0.02, 0.006, 5, false, 4.0);
    for (int k = 0; k < 4; ++k) {
        const double y = 0.12 + 0.14 * k, r = 0.26 - 0.055 * k;
        // The skirts are 0.16 tall but 0.14 apart, so each overlaps the next by 0.02 and no bare
        // gap shows. The last one ends at 0.70, the top of the trunk.
        add_cyl(&needle, {0, y, 0}, {0, y + 0.16, 0}, r, 0.02, 8, true, 4.0, 0.1, 1600 + k);
        for (int i = 0; i < 5; ++i) {
            // Adding k radians turns each layer's tips against those below, so they do not line up
            // in columns.
            const double a = 2 * PI * i / 5 + k;
            add_blob(&tip, {std::cos(a) * r * 0.95, y + 0.02, std::sin(a) * r * 0.95}, {0.03, 0.018, 0.03}, 5, 3, 0.1, 1610 + k * 5 + i);
        }
    }
    add_blob(&tip, {0, 0.72, 0}, {0.02, 0.04, 0.02}, 5, 3, 0.0, 1650);
    node_add(d, "sprucetip", {trunk, needle, tip});
}

void plant_cattail(GltfDoc* d) {
    // Reeds standing up out of the water from the bottom, with brown heads.
    GwPrim reed = prim("plant_reed", "reed.png"), head = prim("plant_cattail", "cattail.png");
    Rng g{1700};
    for (int i = 0; i < 9; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.0, 0.25), h = g.span(1.6, 2.1), lean = g.span(0.02, 0.12);
        V3 base = {std::cos(a) * r, 0, std::sin(a) * r};
        V3 top = base + V3{std::cos(a) * lean, h, std::sin(a) * lean};
        add_cyl(&reed, base, top, 0.008, 0.004, 4, false, 8.0);
        // Three of the nine reeds carry a head. It follows the leaning stem from 78 to 90 per cent
        // of its length, which leaves a bare point of stem above it.
        if (i % 3 == 0) add_cyl(&head, base + (top - base) * 0.78, base + (top - base) * 0.9, 0.022, 0.02, 6, true, 8.0);
        // A blade leaf beside the stem.
        add_cyl(&reed, base + V3{0.02, 0, 0}, base + V3{0.02 + lean * 2, h * 0.85, 0.03}, 0.012, 0.002, 3, false, 8.0);
    }
    node_add(d, "cattail", {reed, head});
}

void plant_mussel(GltfDoc* d) {
    GwPrim shell = prim("plant_shell", "shell.png");
    Rng g{1800};
    for (int i = 0; i < 9; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.0, 0.22), yaw = g.span(0, PI);
        const double l = g.span(0.045, 0.065);
        V3 c = {std::cos(a) * r, 0.012, std::sin(a) * r};
        // As in leaf_ring, the yaw is imitated by mixing the long radius and the 0.45 short one
        // into x and z, so a shell lying at 45 degrees looks round from above.
        V3 rad = {std::fabs(std::cos(yaw)) * l + std::fabs(std::sin(yaw)) * l * 0.45, 0.018,
                  std::fabs(std::sin(yaw)) * l + std::fabs(std::cos(yaw)) * l * 0.45};
        add_blob(&shell, c, rad, 8, 4, 0.05, 1810 + i);
    }
    node_add(d, "mussel", {shell});
}

void plant_willow(GltfDoc* d) {
    GwPrim stem = prim("camp_bark", "bark.png"), leaf = prim("plant_leaf", "plantleaf.png");
    Rng g{1900};
    for (int i = 0; i < 4; ++i) {
        const double a = g.span(0, 2 * PI), h = g.span(1.0, 1.5), lean = g.span(0.1, 0.3);
        V3 base = {std::cos(a) * 0.04, 0, std::sin(a) * 0.04};
        V3 top = base + V3{std::cos(a) * lean, h, std::sin(a) * lean};
        add_cyl(&stem, base, top, 0.014, 0.005, 5, false, 4.0);
        for (int k = 0; k < 7; ++k) {
            // Seven leaves from 35 to 89 per cent of the way up the shoot, on alternate sides.
            const double t = 0.35 + 0.09 * k, side = k % 2 ? 1.0 : -1.0;
            V3 at = base + (top - base) * t;
            // The offset is level and at right angles to the lean. The leaf radius is longest in
            // that same direction and slightly greater than the offset, so a leaf's inner end
            // reaches the shoot.
            V3 off = {-std::sin(a) * side * 0.05, 0.0, std::cos(a) * side * 0.05};
            // Narrow leaves along the shoot.
            add_blob(&leaf, at + off, {0.05 * std::fabs(std::sin(a)) + 0.012, 0.006, 0.05 * std::fabs(std::cos(a)) + 0.012}, 6, 3, 0.0, 1910 + i * 10 + k);
        }
    }
    node_add(d, "willow", {stem, leaf});
}

void plant_flint(GltfDoc* d) {
    GwPrim f = prim("plant_flint", "flint.png");
    add_blob(&f, {0, 0.05, 0}, {0.1, 0.06, 0.075}, 8, 5, 0.25, 2000);
    add_blob(&f, {0.14, 0.015, 0.06}, {0.03, 0.015, 0.022}, 5, 3, 0.2, 2001);
    add_blob(&f, {-0.1, 0.012, 0.1}, {0.025, 0.012, 0.02}, 5, 3, 0.2, 2002);
    node_add(d, "flint", {f});
}

void plant_pitch(GltfDoc* d) {
    // An old stump with amber beads of pitch on its bark.
    GwPrim bark = prim("camp_bark", "bark.png"), end = prim("camp_wood", "wood.png"), amber = prim("plant_amber", "amber.png");
    add_cyl(&bark, {0, 0, 0}, {0, 0.45, 0}, 0.19, 0.16, 10, false, 2.0, 0.08, 2100);
    add_cyl(&end, {0, 0.449, 0}, {0, 0.45, 0}, 0.155, 0.155, 10, true, 1.0, 0.0, 2101);
    const double beads[4][3] = {{0.3, 0.3, 0.03}, {1.7, 0.2, 0.025}, {3.5, 0.36, 0.02}, {0.5, 0.12, 0.018}};
    for (int i = 0; i < 4; ++i) {
        // Each row of beads is an angle, a height and a size. r repeats the stump's taper from
        // 0.19 at the ground to 0.16 at 0.45, so a bead at height 0.3 sits at 0.17, on the bark; a
        // change to the stump's radii must be made here too.
        const double a = beads[i][0], y = beads[i][1], s = beads[i][2], r = 0.19 - 0.03 * y / 0.45;
        add_blob(&amber, {std::cos(a) * r, y, std::sin(a) * r}, {s, s * 1.3, s}, 6, 4, 0.05, 2110 + i);
    }
    node_add(d, "pitch", {bark, end, amber});
}

void plant_clay(GltfDoc* d) {
    // A low bank of clay with a dug face.
    GwPrim clay = prim("plant_clay", "clay.png");
    // The centre is at ground level, so only the upper half shows, as a bank 0.22 high.
    add_blob(&clay, {0, 0.0, 0}, {0.55, 0.22, 0.35}, 12, 6, 0.08, 2200);
    add_slab(&clay, {0.3, 0, 0.15}, 0.22, 0.16, 0.0, 0.09, 7, 2201);
    node_add(d, "clay", {clay});
}

void plant_dogbane(GltfDoc* d) {
    GwPrim stem = prim("plant_stem", "stem.png"), leaf = prim("plant_leaf", "plantleaf.png"), flower = prim("plant_white", "white.png");
    Rng g{2300};
    for (int i = 0; i < 6; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.02, 0.15), h = g.span(0.8, 1.1);
        V3 base = {std::cos(a) * r, 0, std::sin(a) * r};
        V3 top = base + V3{std::cos(a) * 0.05, h, std::sin(a) * 0.05};
        add_cyl(&stem, base, top, 0.006, 0.004, 4, false, 8.0);
        for (int k = 0; k < 3; ++k) {
            const double t = 0.4 + 0.2 * k;
            V3 at = base + (top - base) * t;
            for (int s2 = -1; s2 <= 1; s2 += 2) {
                // Leaves come in opposite pairs, and each pair is turned 0.9 radians from the one
                // below so that the plant has no flat side.
                const double b = a + PI / 2 + k * 0.9;
                V3 off = {std::cos(b) * 0.04 * s2, 0.0, std::sin(b) * 0.04 * s2};
                add_blob(&leaf, at + off, {0.045, 0.007, 0.045}, 6, 3, 0.0, 2310 + i * 10 + k * 2 + (s2 > 0));
            }
        }
        add_blob(&flower, top + V3{0, 0.015, 0}, {0.04, 0.022, 0.04}, 6, 3, 0.2, 2380 + i);
    }
    node_add(d, "dogbane", {stem, leaf, flower});
}

// ---- town kit: the camp's pieces ----

void town_crate(GltfDoc* d) {
    GwPrim wood = prim("town_planks", "planks.png"), frame = prim("town_frame", "frame.png");
    // A plank crate 0.8 x 0.55 x 0.6 m with corner posts and a lid rim.
    add_box(&wood, frame_at({0, 0.29, 0}), {0.38, 0.27, 0.28}, 1.6);
    for (int i = 0; i < 4; ++i) {
        // The two low bits of i pick the sign of x and of z, which visits all four corners once.
        const double x = i & 1 ? 0.38 : -0.38, z = i & 2 ? 0.28 : -0.28;
        add_box(&frame, frame_at({x, 0.29, z}), {0.035, 0.29, 0.035}, 2.0);
    }
    add_box(&frame, frame_at({0, 0.565, 0.28}), {0.4, 0.025, 0.025}, 2.0);
    add_box(&frame, frame_at({0, 0.565, -0.28}), {0.4, 0.025, 0.025}, 2.0);
    add_box(&frame, frame_at({0.38, 0.565, 0}), {0.025, 0.025, 0.3}, 2.0);
    add_box(&frame, frame_at({-0.38, 0.565, 0}), {0.025, 0.025, 0.3}, 2.0);
    node_add(d, "crate", {wood, frame});
}

void town_workbench(GltfDoc* d) {
    GwPrim top = prim("town_planks", "planks.png"), legs = prim("town_frame", "frame.png");
    // A trestle bench: a 1.6 x 0.6 m top at 0.86 m on two A-frame trestles.
    add_box(&top, frame_at({0, 0.84, 0}), {0.8, 0.04, 0.3}, 1.2);
    for (int s = -1; s <= 1; s += 2) {
        const double x = s * 0.6;
        for (int k = -1; k <= 1; k += 2) {
            // Each leg leans out along z by 14 degrees.
            Frame f = frame_yaw_pitch({x, 0.41, k * 0.14}, 0.0, k * 0.24);
            add_box(&legs, f, {0.035, 0.42, 0.035}, 2.0);
        }
        add_box(&legs, frame_at({x, 0.77, 0}), {0.04, 0.03, 0.3}, 2.0);   // head beam
        add_box(&legs, frame_at({x, 0.28, 0}), {0.025, 0.025, 0.24}, 2.0);  // brace
    }
    // Its half length of 0.6 reaches the middle of both trestles, which stand at x -0.6 and 0.6.
    add_box(&legs, frame_at({0, 0.3, 0}), {0.6, 0.025, 0.025}, 2.0);  // stretcher
    node_add(d, "workbench", {top, legs});
}

void town_flatstone(GltfDoc* d) {
    GwPrim s = prim("town_stone", "stone.png");
    add_slab(&s, {0, 0, 0}, 0.48, 0.38, 0.0, 0.13, 9, 1001);
    node_add(d, "flatstone", {s});
}

void town_chair(GltfDoc* d) {
    GwPrim seat = prim("town_canvas", "canvas.png"), metal = prim("town_metal", "metal.png");
    // A folding camp chair: crossed legs either side, a slung seat at 0.45 m and a leaning back.
    for (int s = -1; s <= 1; s += 2) {
        const double x = s * 0.24;
        add_cyl(&metal, {x, 0, -0.22}, {x, 0.46, 0.2}, 0.012, 0.012, 6, true, 4.0);
        add_cyl(&metal, {x, 0, 0.22}, {x, 0.46, -0.2}, 0.012, 0.012, 6, true, 4.0);
        add_cyl(&metal, {x, 0.44, -0.22}, {x, 0.92, -0.34}, 0.012, 0.012, 6, true, 4.0);  // back upright
        add_cyl(&metal, {x, 0.46, 0.22}, {x, 0.62, 0.2}, 0.011, 0.011, 6, true, 4.0);      // arm post
        add_cyl(&metal, {x, 0.62, 0.22}, {x, 0.64, -0.26}, 0.011, 0.011, 6, true, 4.0);    // arm
    }
    add_box(&seat, frame_at({0, 0.44, 0}), {0.24, 0.012, 0.21}, 1.0);
    // The pitch of -0.25 matches the back uprights, which move 0.12 back over 0.48 of height, and
    // the panel's centre lies close to their line. Change the two together.
    add_box(&seat, frame_yaw_pitch({0, 0.7, -0.28}, 0.0, -0.25), {0.24, 0.19, 0.01}, 1.0);
    node_add(d, "chair", {seat, metal});
}

}  // namespace

// The animal sign pieces (gen_sign.cpp).
void kit_scat(GltfDoc* camp);
int kit_scat_texture(const std::string& dir);
void kit_tracks(GltfDoc* town);
// The town's buildings, dock, bench and the fishing pieces (gen_town.cpp).
void gen_kit_town_buildings(GltfDoc* town);
int gen_kit_town_textures(const std::string& dir);
int kit_track_textures(const std::string& dir);

// Returns non-zero only if both kits were written in full. If a directory cannot be made it stops
// before any model is built.
int gen_kits(const std::string& out) {
    const std::string camp = out + "/assets/kit/camp", town = out + "/assets/kit/town";
    if (!mkdir_p(camp) || !mkdir_p(town)) return 0;
    GltfDoc c;
    // Each call appends its mesh to the document, so this order sets the order in the file. All
    // the camp's nodes must be in c before the gltf_write below.
    camp_firering(&c);
    camp_flame(&c);
    camp_log(&c);
    camp_sign(&c);
    camp_branch(&c);
    camp_bush(&c);
    camp_tent(&c);
    plant_strawberry(&c);
    plant_mushroom(&c);
    plant_puffball(&c);
    plant_onion(&c);
    plant_yarrow(&c);
    plant_sprucetip(&c);
    plant_cattail(&c);
    plant_mussel(&c);
    plant_willow(&c);
    plant_flint(&c);
    plant_pitch(&c);
    plant_clay(&c);
    plant_dogbane(&c);
    gen_kit_tools_camp(&c);
    kit_scat(&c);
    int ok = gltf_write(c, camp, "camp");
    // Using &= rather than && means a failed write does not stop the rest, and the failure is
    // still remembered. The bits are combined, so a step must report success with a value whose
    // lowest bit is set: 1 & 2 would count as failure.
    ok &= kit_scat_texture(camp);
    ok &= tex_write(camp + "/stone.png", 128, shade_stone);
    ok &= tex_write(camp + "/char.png", 64, shade_char);
    ok &= tex_write(camp + "/bark.png", 128, shade_bark);
    ok &= tex_write(camp + "/wood.png", 64, shade_wood);
    ok &= tex_write(camp + "/leaf.png", 128, shade_leaf);
    ok &= tex_write(camp + "/berry.png", 32, shade_berry);
    ok &= tex_write(camp + "/flame.png", 64, shade_flame);
    ok &= tex_write(camp + "/sign.png", 128, shade_sign);
    ok &= tex_write(camp + "/fly.png", 128, shade_fly);
    ok &= tex_write(camp + "/tentdark.png", 64, shade_tentdark);
    ok &= tex_write(camp + "/metal.png", 32, shade_metal);
    ok &= tex_write(camp + "/plantleaf.png", 64, shade_plant_leaf);
    ok &= tex_write(camp + "/red.png", 32, shade_red);
    ok &= tex_write(camp + "/gold.png", 32, shade_gold);
    ok &= tex_write(camp + "/white.png", 32, shade_white);
    ok &= tex_write(camp + "/purple.png", 32, shade_purple);
    ok &= tex_write(camp + "/reed.png", 32, shade_reed);
    ok &= tex_write(camp + "/cattail.png", 32, shade_cattail);
    ok &= tex_write(camp + "/shell.png", 32, shade_shell);
    ok &= tex_write(camp + "/flint.png", 64, shade_flint);
    ok &= tex_write(camp + "/amber.png", 32, shade_amber);
    ok &= tex_write(camp + "/clay.png", 64, shade_clay);
    ok &= tex_write(camp + "/stem.png", 32, shade_stem);
    ok &= tex_write(camp + "/needle.png", 64, shade_needle);
    ok &= tex_write(camp + "/tip.png", 32, shade_tip);

    GltfDoc t;
    town_crate(&t);
    town_workbench(&t);
    town_flatstone(&t);
    town_chair(&t);
    gen_kit_town_buildings(&t);
    gen_kit_tools_town(&t);
    ok &= gltf_write(t, town, "town");
    ok &= gen_kit_tools_textures(camp, town);
    kit_tracks(&t);
    ok &= gen_kit_cook_town(&t, town);
    // Writes the same document under the same name as before, now with the nodes added since then.
    // Any new town piece has to be added to t before this call to reach the final file.
    ok &= gltf_write(t, town, "town");
    ok &= kit_track_textures(town);
    ok &= gen_kit_town_textures(town);
    ok &= tex_write(town + "/planks.png", 128, shade_planks);
    // The town's frame timber has its own file name but uses the bark shader, so a change to
    // shade_bark also alters the crate and the workbench.
    ok &= tex_write(town + "/frame.png", 64, shade_bark);
    ok &= tex_write(town + "/stone.png", 128, shade_stone);
    ok &= tex_write(town + "/canvas.png", 64, shade_canvas);
    ok &= tex_write(town + "/metal.png", 32, shade_metal);
    printf("assetgen: camp kit and town kit written under %s/assets/kit\n", out.c_str());
    return ok;
}
