// The town kit's buildings and the fishing pieces, at true scale in metres with the origin on the
// ground and the front facing -z (the way an actor at yaw 0 faces):
//   store      a timber general store, 9 x 7 m, with a porch, a false front and a sign board
//   cabin      a log-sided cabin, 6 x 5 m, with a porch and a stone chimney
//   board      a roofed notice board on two posts with pinned notices
//   hitchrail  a hitching rail 9 m long on five posts
//   dock       the walkway from the gangway foot out to the pierhead, its deck 0.58 m above the
//              origin (the water line + 0.02 m), the ramp from z +2 up to z -0.28, the walk to z -4.72
//   pierhead   the wider head, 8.8 x 1.6 m from z -4.72 to -6.32, at the same deck height
//   bench      a plank bench 1.6 m long
//   boat       a wooden rowboat 3.6 m long with three thwarts and two shipped oars, its waterline at y 0
//   berthpost  a mooring post 0.85 m tall with a rope coil, standing on the deck
//   fish       a trout 0.34 m long, nose to -z
//   bobber     a red-and-white float 8 cm across riding on the water line
#include <cmath>
#include <string>

#include "gen_kit_shapes.h"

namespace {

using namespace kitgen;

const double DECK = 0.58;

void shade_siding(double u, double v, double* c) {
    const int board = (int)std::floor(v * 8);
    const double grain = tnoise(u * 6, v * 48, 6, 701 + board), n = hash01(board, 3, 702);
    const double g = 0.42 + 0.1 * grain + 0.08 * n;
    c[0] = g * 1.08;
    c[1] = g * 0.74;
    c[2] = g * 0.47;
    const double seam = std::fabs(v * 8 - std::round(v * 8));
    if (seam < 0.06) mix3(c, 0.12, 0.08, 0.05, 0.85);
}
void shade_logwall(double u, double v, double* c) {
    const double t = v * 6 - std::floor(v * 6);
    const double round = std::sqrt(std::fmax(0.0, 1.0 - (2 * t - 1) * (2 * t - 1)));
    const double grain = tnoise(u * 8, v * 30, 8, 711);
    const double g = 0.22 + 0.3 * round + 0.06 * grain;
    c[0] = g * 1.1;
    c[1] = g * 0.8;
    c[2] = g * 0.55;
}
void shade_roof(double u, double v, double* c) {
    const int row = (int)std::floor(v * 10);
    const double off = (row & 1) * 0.5, col = std::floor(u * 8 + off);
    const double n = hash01((int)col, row, 721), edge = v * 10 - row;
    const double g = 0.2 + 0.07 * n + 0.03 * tnoise(u * 16, v * 16, 16, 722);
    c[0] = g * 0.95;
    c[1] = g * 1.0;
    c[2] = g * 0.95;
    if (edge > 0.88) mix3(c, 0.06, 0.06, 0.06, 0.8);
}
void shade_window(double u, double v, double* c) {
    c[0] = 0.12;
    c[1] = 0.16;
    c[2] = 0.2;
    const double fu = std::fabs(u - 0.5), fv = std::fabs(v - 0.5);
    if (fu > 0.42 || fv > 0.42 || fu < 0.04 || fv < 0.04) {
        c[0] = 0.86;
        c[1] = 0.84;
        c[2] = 0.76;
    } else if (u + v < 0.7) {
        mix3(c, 0.55, 0.62, 0.68, 0.35);
    }
}
void shade_door(double u, double v, double* c) {
    shade_flat(u, v, c, 0.36, 0.16, 0.1, 731, 0.2);
    const double fu = std::fabs(u - 0.5), fv = std::fabs(v - 0.5);
    if (fu > 0.4 || fv > 0.45 || (fv < 0.03)) mix3(c, 0.2, 0.09, 0.05, 0.8);
    if (std::fabs(u - 0.82) < 0.04 && std::fabs(v - 0.5) < 0.04) mix3(c, 0.8, 0.7, 0.3, 1.0);
}
void shade_signboard(double u, double v, double* c) {
    shade_flat(u, v, c, 0.18, 0.28, 0.2, 741, 0.15);
    // Pale letters as blocks in a row: the store's name seen from the trail.
    const double fu = u * 12 - std::floor(u * 12);
    if (v > 0.3 && v < 0.7 && u > 0.08 && u < 0.92 && fu > 0.2 && fu < 0.8 && hash01((int)(u * 12), 0, 742) > 0.2)
        mix3(c, 0.92, 0.88, 0.7, 1.0);
    if (v < 0.08 || v > 0.92 || u < 0.02 || u > 0.98) mix3(c, 0.85, 0.78, 0.55, 1.0);
}
void shade_notices(double u, double v, double* c) {
    shade_flat(u, v, c, 0.45, 0.32, 0.2, 751, 0.2);  // cork-brown backing
    for (int k = 0; k < 7; ++k) {
        const double x0 = 0.06 + 0.8 * hash01(k, 1, 752), y0 = 0.06 + 0.62 * hash01(k, 2, 753);
        const double w = 0.16 + 0.1 * hash01(k, 3, 754), h = 0.2 + 0.12 * hash01(k, 4, 755);
        if (u > x0 && u < x0 + w && v > y0 && v < y0 + h) {
            const double shade = 0.82 + 0.12 * hash01(k, 5, 756);
            c[0] = shade;
            c[1] = shade * 0.97;
            c[2] = shade * (k == 2 ? 0.7 : 0.9);
            const double line = (v - y0) * 40 - std::floor((v - y0) * 40);
            if (line < 0.25 && u > x0 + 0.02 && u < x0 + w - 0.02 && v > y0 + 0.03) mix3(c, 0.2, 0.2, 0.25, 0.6);
        }
    }
}
void shade_trout(double u, double v, double* c) {
    // v runs from the back (0) to the belly (1): olive back, a rose stripe along the flank, a silver belly, dark spots.
    const double back[3] = {0.24, 0.3, 0.16}, side[3] = {0.62, 0.64, 0.5}, belly[3] = {0.86, 0.86, 0.8};
    double t = v;
    for (int k = 0; k < 3; ++k) c[k] = t < 0.5 ? back[k] + (side[k] - back[k]) * (t / 0.5) : side[k] + (belly[k] - side[k]) * ((t - 0.5) / 0.5);
    const double stripe = std::exp(-std::pow((v - 0.5) / 0.07, 2));
    mix3(c, 0.82, 0.36, 0.38, 0.75 * stripe);
    const double sx = u * 24, sy = v * 10;
    const double dx = sx - std::floor(sx) - 0.5, dy = sy - std::floor(sy) - 0.5;
    if (v < 0.55 && dx * dx + dy * dy < 0.05 && hash01((int)sx, (int)sy, 761) > 0.35) mix3(c, 0.08, 0.08, 0.06, 0.9);
}
void shade_fin(double u, double v, double* c) { shade_flat(u, v, c, 0.5, 0.45, 0.32, 771, 0.2); }
void shade_bobred(double u, double v, double* c) { shade_flat(u, v, c, 0.85, 0.08, 0.06, 781, 0.1); }
void shade_bobwhite(double u, double v, double* c) { shade_flat(u, v, c, 0.95, 0.95, 0.92, 782, 0.05); }
void shade_pile(double u, double v, double* c) {
    shade_bark(u, v, c);
    c[0] *= 0.8;
    c[1] *= 0.8;
    c[2] *= 0.8;
}

// A gable roof over x in [-hw, hw], z in [-hd, hd], eaves at y0 rising by rise, overhang o.
void add_gable(GwPrim* p, double hw, double hd, double y0, double rise, double o) {
    const double a = std::atan2(rise, hd), run = (hd + o) / std::cos(a);
    for (int s = -1; s <= 1; s += 2) {
        const double zc = s * (hd + o) * 0.5, yc = y0 + (rise - o * std::tan(a)) * 0.5;
        add_box(p, frame_yaw_pitch({0, yc, zc}, 0.0, s * a), {hw + o, 0.06, run * 0.5}, 0.5);
    }
}

// Gable end walls: a triangle of the wall texture on each end at x = +-hw.
void add_gable_ends(GwPrim* p, double hw, double hd, double y0, double rise) {
    for (int s = -1; s <= 1; s += 2) {
        const double x = s * hw;
        const uint32_t b = vcount(*p);
        V3 n = {(double)s, 0, 0};
        put_vertex(p, {x, y0, -hd}, n, 0, 0);
        put_vertex(p, {x, y0, hd}, n, 2 * hd, 0);
        put_vertex(p, {x, y0 + rise, 0}, n, hd, rise);
        if (s > 0) p->idx.insert(p->idx.end(), {b, b + 2, b + 1});
        else p->idx.insert(p->idx.end(), {b, b + 1, b + 2});
    }
}

// A porch along the front (-z) of a building: a deck, posts and a shed roof.
void add_porch(GwPrim* deck, GwPrim* posts, GwPrim* roof, double hw, double z0, double depth, double h) {
    add_box(deck, frame_at({0, 0.2, z0 - depth * 0.5}), {hw, 0.1, depth * 0.5}, 1.0);
    add_box(deck, frame_at({0, 0.06, z0 - depth - 0.2}), {0.7, 0.06, 0.2}, 1.0);  // the step
    for (int i = 0; i < 4; ++i) {
        const double x = -hw + 0.15 + (2 * hw - 0.3) * i / 3.0;
        add_box(posts, frame_at({x, 0.3 + h * 0.5, z0 - depth + 0.12}), {0.08, h * 0.5, 0.08}, 1.0);
    }
    add_box(posts, frame_at({0, 0.3 + h, z0 - depth + 0.12}), {hw, 0.08, 0.08}, 1.0);
    const double a = 0.22;
    add_box(roof, frame_yaw_pitch({0, 0.3 + h + 0.25, z0 - depth * 0.5 + 0.05}, 0.0, -a), {hw + 0.2, 0.05, depth * 0.5 + 0.4},
            0.5);
}

void town_store(GltfDoc* d) {
    GwPrim wall = prim("town_siding", "siding.png"), roof = prim("town_roof", "roof.png");
    GwPrim trim = prim("town_frame", "frame.png"), deck = prim("town_planks", "planks.png");
    GwPrim win = prim("town_window", "window.png"), door = prim("town_door", "door.png");
    GwPrim sign = prim("town_signboard", "signboard.png");
    const double hw = 4.5, hd = 3.5, wall_h = 3.4;
    add_box(&trim, frame_at({0, 0.15, 0}), {hw + 0.1, 0.15, hd + 0.1}, 1.0);  // sill on its footing
    add_box(&wall, frame_at({0, 0.3 + wall_h * 0.5, 0}), {hw, wall_h * 0.5, hd}, 0.35);
    add_gable_ends(&wall, hw, hd, 0.3 + wall_h, 1.6);
    add_gable(&roof, hw, hd, 0.3 + wall_h, 1.6, 0.45);
    // The false front rises above the roof line over the porch.
    add_box(&wall, frame_at({0, 0.3 + wall_h + 0.9, -hd - 0.08}), {hw, 0.9, 0.08}, 0.35);
    add_box(&trim, frame_at({0, 0.3 + wall_h + 1.83, -hd - 0.08}), {hw + 0.08, 0.05, 0.12}, 1.0);
    add_box(&sign, frame_at({0, 0.3 + wall_h + 0.85, -hd - 0.18}), {3.2, 0.55, 0.03}, 1.0);
    // Door and two windows on the front, a window on each side.
    add_box(&door, frame_at({0, 0.3 + 1.1, -hd - 0.03}), {0.6, 1.1, 0.03}, 1.0);
    for (int s = -1; s <= 1; s += 2) {
        add_box(&win, frame_at({s * 2.6, 0.3 + 1.55, -hd - 0.03}), {0.8, 0.65, 0.03}, 1.0);
        add_box(&win, frame_at({s * (hw + 0.03), 0.3 + 1.6, 0.5}), {0.03, 0.55, 0.7}, 1.0);
    }
    add_porch(&deck, &trim, &roof, hw, -hd, 1.5, 2.7);
    // Barrels by the door.
    for (int s = -1; s <= 1; s += 2)
        add_cyl(&trim, {s * 1.3, 0.3, -hd - 0.6}, {s * 1.3, 1.1, -hd - 0.6}, 0.3, 0.28, 10, true, 1.0);
    node_add(d, "store", {wall, roof, trim, deck, win, door, sign});
}

void town_cabin(GltfDoc* d) {
    GwPrim wall = prim("town_logwall", "logwall.png"), roof = prim("town_roof", "roof.png");
    GwPrim trim = prim("town_frame", "frame.png"), deck = prim("town_planks", "planks.png");
    GwPrim win = prim("town_window", "window.png"), door = prim("town_door", "door.png");
    GwPrim stone = prim("town_stone", "stone.png");
    const double hw = 3.0, hd = 2.5, wall_h = 2.6;
    add_box(&stone, frame_at({0, 0.15, 0}), {hw + 0.1, 0.15, hd + 0.1}, 1.0);
    add_box(&wall, frame_at({0, 0.3 + wall_h * 0.5, 0}), {hw, wall_h * 0.5, hd}, 0.4);
    add_gable_ends(&wall, hw, hd, 0.3 + wall_h, 1.5);
    add_gable(&roof, hw, hd, 0.3 + wall_h, 1.5, 0.4);
    // Log ends at the corners.
    for (int i = 0; i < 4; ++i) {
        const double x = (i & 1 ? 1 : -1) * (hw + 0.05), z = (i & 2 ? 1 : -1) * (hd + 0.05);
        add_box(&trim, frame_at({x, 0.3 + wall_h * 0.5, z}), {0.12, wall_h * 0.5, 0.12}, 1.0);
    }
    add_box(&door, frame_at({-0.8, 0.3 + 1.0, -hd - 0.03}), {0.5, 1.0, 0.03}, 1.0);
    add_box(&win, frame_at({1.3, 0.3 + 1.35, -hd - 0.03}), {0.6, 0.5, 0.03}, 1.0);
    add_box(&win, frame_at({-hw - 0.03, 0.3 + 1.35, 0.4}), {0.03, 0.5, 0.6}, 1.0);
    // The chimney on the right gable end.
    add_box(&stone, frame_at({hw + 0.35, 2.6, 0.6}), {0.35, 2.6, 0.45}, 1.0);
    add_porch(&deck, &trim, &roof, hw, -hd, 1.4, 2.2);
    node_add(d, "cabin", {wall, roof, trim, deck, win, door, stone});
}

void town_board(GltfDoc* d) {
    GwPrim post = prim("town_frame", "frame.png"), roof = prim("town_roof", "roof.png");
    GwPrim face = prim("town_notices", "notices.png"), wood = prim("town_planks", "planks.png");
    for (int s = -1; s <= 1; s += 2) add_box(&post, frame_at({s * 1.05, 1.3, 0}), {0.07, 1.3, 0.07}, 1.0);
    add_box(&wood, frame_at({0, 1.55, 0}), {1.0, 0.65, 0.04}, 1.0);
    add_box(&face, frame_at({0, 1.55, -0.045}), {0.92, 0.58, 0.005}, 1.0);
    add_box(&face, frame_at({0, 1.55, 0.045}), {0.92, 0.58, 0.005}, 1.0);
    add_box(&post, frame_at({0, 2.28, 0}), {1.15, 0.05, 0.1}, 1.0);
    for (int s = -1; s <= 1; s += 2)
        add_box(&roof, frame_yaw_pitch({0, 2.48, s * 0.24}, 0.0, s * 0.6), {1.35, 0.035, 0.32}, 0.5);
    node_add(d, "board", {post, roof, wood, face});
}

void town_hitchrail(GltfDoc* d) {
    GwPrim post = prim("town_frame", "frame.png"), rail = prim("town_pile", "pile.png");
    for (int i = 0; i < 5; ++i)
        add_cyl(&post, {-4.4 + 2.2 * i, 0, 0}, {-4.4 + 2.2 * i, 1.15, 0}, 0.09, 0.08, 8, true, 1.5, 0.05, 790 + i);
    add_cyl(&rail, {-4.6, 1.05, 0}, {4.6, 1.05, 0}, 0.065, 0.065, 8, true, 1.0, 0.03, 796);
    // A water trough in front of the rail.
    add_box(&post, frame_at({0, 0.3, 1.2}), {1.2, 0.3, 0.35}, 1.0);
    node_add(d, "hitchrail", {post, rail});
}

// Piles from the deck down into the murk; kept short, since the water mirrors what lies under it too.
void add_piles(GwPrim* p, double x, double z, double top) {
    add_cyl(p, {x, -0.9, z}, {x, top, z}, 0.11, 0.1, 8, true, 1.0, 0.04, (uint32_t)(800 + x * 10 + z * 100));
}

void town_dock(GltfDoc* d) {
    GwPrim deck = prim("town_planks", "planks.png"), pile = prim("town_pile", "pile.png");
    GwPrim frame = prim("town_frame", "frame.png");
    const double hw = 0.8;
    // The ramp from the gangway foot (z +2, 0.05 up) to z -0.28 at the deck height.
    const double z0 = 2.0, z1 = -0.28, y0 = 0.05;
    const double len = std::hypot(z0 - z1, DECK - y0), a = std::atan2(DECK - y0, z0 - z1);
    add_box(&deck, frame_yaw_pitch({0, (y0 + DECK) * 0.5 - 0.05, (z0 + z1) * 0.5}, 0.0, a), {hw, 0.05, len * 0.5}, 0.6);
    // The walk to the pierhead.
    add_box(&deck, frame_at({0, DECK - 0.05, (z1 + -4.72) * 0.5}), {hw, 0.05, (z1 + 4.72) * 0.5}, 0.6);
    // Stringers and piles.
    for (int s = -1; s <= 1; s += 2) {
        add_box(&frame, frame_at({s * (hw - 0.08), DECK - 0.17, (z1 + -4.72) * 0.5}), {0.06, 0.08, (z1 + 4.72) * 0.5}, 1.0);
        for (int k = 0; k < 3; ++k) add_piles(&pile, s * (hw - 0.05), -0.4 - 2.0 * k, DECK - 0.1);
    }
    node_add(d, "dock", {deck, pile, frame});
}

void town_pierhead(GltfDoc* d) {
    GwPrim deck = prim("town_planks", "planks.png"), pile = prim("town_pile", "pile.png");
    GwPrim frame = prim("town_frame", "frame.png");
    const double z0 = -4.72, z1 = -6.32, hw = 4.4;
    add_box(&deck, frame_at({0, DECK - 0.05, (z0 + z1) * 0.5}), {hw, 0.05, (z0 - z1) * 0.5}, 0.6);
    add_box(&frame, frame_at({0, DECK - 0.17, z1 + 0.08}), {hw, 0.08, 0.06}, 1.0);
    add_box(&frame, frame_at({0, DECK - 0.17, z0 - 0.08}), {hw, 0.08, 0.06}, 1.0);
    for (int i = 0; i < 5; ++i) {
        const double x = -hw + 0.1 + (2 * hw - 0.2) * i / 4.0;
        add_piles(&pile, x, z1 + 0.12, DECK + 0.35);  // the outer piles stand up as mooring posts
        add_piles(&pile, x, z0 - 0.12, DECK - 0.1);
    }
    // A low bumper rail along the outer edge.
    add_box(&frame, frame_at({0, DECK + 0.1, z1 + 0.05}), {hw, 0.06, 0.05}, 1.0);
    node_add(d, "pierhead", {deck, pile, frame});
}

void town_bench(GltfDoc* d) {
    GwPrim seat = prim("town_planks", "planks.png"), legs = prim("town_frame", "frame.png");
    add_box(&seat, frame_at({0, 0.45, 0}), {0.8, 0.035, 0.2}, 1.0);
    add_box(&seat, frame_yaw_pitch({0, 0.75, 0.2}, 0.0, -0.18), {0.8, 0.12, 0.025}, 1.0);  // back rest
    for (int s = -1; s <= 1; s += 2) {
        add_box(&legs, frame_at({s * 0.68, 0.21, -0.12}), {0.04, 0.21, 0.04}, 1.0);
        add_box(&legs, frame_at({s * 0.68, 0.45, 0.17}), {0.04, 0.45, 0.04}, 1.0);
        add_box(&legs, frame_at({s * 0.68, 0.2, 0.02}), {0.03, 0.03, 0.16}, 1.0);
    }
    node_add(d, "bench", {seat, legs});
}

// The rowboat's hull surface: station t from the bow (0, z -1.8) to the transom (1, z +1.8) and girth
// s from the port gunwale (-1) over the keel to the starboard gunwale (+1).
V3 hull_point(double t, double s) {
    const double w = t < 0.55 ? std::pow(std::sin(PI * 0.5 * t / 0.55), 0.75) : 1.0 - 0.28 * std::pow((t - 0.55) / 0.45, 2);
    const double gun = t < 0.5 ? 0.4 + 0.14 * std::pow(1.0 - t / 0.5, 2) : 0.4 + 0.05 * std::pow((t - 0.5) / 0.5, 2);
    const double bot = t < 0.35 ? -0.16 + 0.3 * std::pow(1.0 - t / 0.35, 2) : -0.16 + 0.06 * std::pow((t - 0.35) / 0.65, 2);
    const double phi = s * PI * 0.5;
    return {0.66 * w * std::sin(phi), gun - (gun - bot) * std::pow(std::cos(phi), 0.5), -1.8 + 3.6 * t};
}

// The outward normal of the hull at (t, s), from the surface's two tangents.
V3 hull_normal(double t, double s) {
    const double e = 1e-3;
    const double t0 = std::fmax(t - e, 0.0), t1 = std::fmin(t + e, 1.0);
    const double s0 = std::fmax(s - e, -1.0), s1 = std::fmin(s + e, 1.0);
    V3 n = cross(hull_point(t1, s) - hull_point(t0, s), hull_point(t, s1) - hull_point(t, s0));
    const V3 p = hull_point(t, s);
    const V3 out = {p.x, p.y - 0.15, 0.0};
    if (dot(n, out) < 0) n = n * -1.0;
    if (dot(n, n) < 1e-14) n = {0, -1, 0};
    return unit(n);
}

// A triangle pair wound so that its face looks along n.
void put_quad_facing(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, uint32_t d, V3 n) {
    const auto& v = p->pos;
    auto at = [&](uint32_t i) { return V3{v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}; };
    const V3 f = cross(at(b) - at(a), at(c) - at(a)), g = cross(at(c) - at(a), at(d) - at(a));
    if (dot(f, n) + dot(g, n) >= 0)
        put_quad(p, a, b, c, d);
    else
        put_quad(p, a, d, c, b);
}

void put_tri_facing(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, V3 n) {
    const auto& v = p->pos;
    auto at = [&](uint32_t i) { return V3{v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}; };
    if (dot(cross(at(b) - at(a), at(c) - at(a)), n) >= 0)
        p->idx.insert(p->idx.end(), {a, b, c});
    else
        p->idx.insert(p->idx.end(), {a, c, b});
}

void shade_hull(double u, double v, double* c) {
    // v runs gunwale (0) - keel (0.5) - gunwale (1): a green topside, a white sheer strake and a red bottom.
    const double m = std::fabs(v - 0.5) * 2.0;
    const double n = 0.05 * tnoise(u * 8, v * 40, 8, 741);
    if (m > 0.86) {
        c[0] = 0.82 + n;
        c[1] = 0.8 + n;
        c[2] = 0.72 + n;
    } else if (m > 0.42) {
        c[0] = 0.1 + n;
        c[1] = 0.27 + n;
        c[2] = 0.2 + n;
    } else {
        c[0] = 0.42 + n;
        c[1] = 0.14 + n;
        c[2] = 0.1 + n;
    }
    const double lap = std::fabs(v * 14 - std::round(v * 14));
    if (lap < 0.07) mix3(c, 0.03, 0.04, 0.03, 0.5);
}

void town_boat(GltfDoc* d) {
    GwPrim hull = prim("town_hull", "hull.png"), inner = prim("town_planks", "planks.png");
    GwPrim wood = prim("town_frame", "frame.png"), oar = prim("town_pile", "pile.png");
    const int T = 28, S = 18;
    const double thick = 0.025, t0 = 0.012;
    // The stations start just aft of the stem, which the stem post closes.
    auto station = [&](double f) { return t0 + (1.0 - t0) * f; };
    // Outside and inside skins; the inside stands a plank's thickness in from the outside.
    for (int side = 0; side < 2; ++side) {
        GwPrim* p = side ? &inner : &hull;
        const uint32_t base = vcount(*p);
        for (int j = 0; j <= T; ++j)
            for (int i = 0; i <= S; ++i) {
                const double t = station((double)j / T), s = -1.0 + 2.0 * i / S;
                const V3 n = hull_normal(t, s);
                V3 q = hull_point(t, s);
                if (side) q = q - n * thick;
                put_vertex(p, q, side ? n * -1.0 : n, t * 3.6, (double)i / S);
            }
        for (int j = 0; j < T; ++j)
            for (int i = 0; i < S; ++i) {
                const uint32_t a = base + j * (S + 1) + i, b = a + 1, c = a + S + 1, e = c + 1;
                const double t = station((j + 0.5) / T), s = -1.0 + 2.0 * (i + 0.5) / S;
                const V3 n = hull_normal(t, s);
                put_quad_facing(p, a, b, e, c, side ? n * -1.0 : n);
            }
    }
    // The gunwale caps over both skins' top edges.
    for (int g = -1; g <= 1; g += 2) {
        const uint32_t base = vcount(wood);
        for (int j = 0; j <= T; ++j) {
            const double t = station((double)j / T);
            const V3 o = hull_point(t, g), n = hull_normal(t, g);
            put_vertex(&wood, o + V3{0, 0.012, 0}, {0, 1, 0}, t * 3.6, 0.0);
            put_vertex(&wood, o - n * (thick + 0.03) + V3{0, 0.012, 0}, {0, 1, 0}, t * 3.6, 0.1);
        }
        for (int j = 0; j < T; ++j) {
            const uint32_t a = base + j * 2;
            put_quad_facing(&wood, a, a + 1, a + 3, a + 2, {0, 1, 0});
        }
    }
    // The transom: a fan over the stern's outline, outside facing aft and inside facing forward.
    for (int side = 0; side < 2; ++side) {
        GwPrim* p = side ? &inner : &hull;
        const V3 n = side ? V3{0, 0, -1} : V3{0, 0, 1};
        const double dz = side ? -thick : 0.0;
        const uint32_t centre = vcount(*p);
        const V3 top = hull_point(1.0, -1.0), keel = hull_point(1.0, 0.0);
        put_vertex(p, {0, (top.y + keel.y) * 0.5, 1.8 + dz}, n, 0.5, 0.5);
        for (int i = 0; i <= S; ++i) {
            const V3 q = hull_point(1.0, -1.0 + 2.0 * i / S);
            put_vertex(p, {q.x * (side ? 0.96 : 1.0), q.y, 1.8 + dz}, n, q.x + 0.5, q.y);
        }
        // The straight top edge closes the outline.
        for (int i = 0; i < S; ++i) put_tri_facing(p, centre, centre + 1 + i, centre + 2 + i, n);
        put_tri_facing(p, centre, centre + 1 + S, centre + 1, n);
    }
    // Three thwarts: bow seat, rowing seat and stern sheet.
    const double seats[3][2] = {{0.2, 0.025}, {0.5, 0.03}, {0.85, 0.025}};
    for (const auto& st : seats) {
        const double t = st[0];
        const V3 q = hull_point(t, 1.0);
        const double hw = hull_point(t, 0.72).x - thick - 0.01;
        add_box(&wood, frame_at({0, 0.22, q.z}), {hw, st[1], 0.12}, 1.0);
        add_box(&wood, frame_at({0, 0.1, q.z}), {0.04, 0.1, 0.04}, 1.0);  // the seat's knee post
    }
    // Oarlocks on the gunwale by the rowing seat.
    const double lock_t = 0.56;
    for (int g = -1; g <= 1; g += 2) {
        const V3 q = hull_point(lock_t, g);
        add_cyl(&oar, {q.x, q.y, q.z}, {q.x, q.y + 0.09, q.z}, 0.018, 0.018, 6, true, 1.0);
    }
    // Two oars shipped inside, blades aft on the stern sheet.
    for (int g = -1; g <= 1; g += 2) {
        const V3 a = {g * 0.3, 0.27, -0.95}, b = {g * 0.36, 0.3, 1.05};
        add_cyl(&oar, a, b, 0.022, 0.02, 8, true, 1.0);
        const V3 dir = unit(b - a);
        const double yaw = std::atan2(dir.x, dir.z);
        add_box(&oar, frame_yaw_pitch(b + dir * 0.26, yaw, 0.0), {0.075, 0.008, 0.28}, 1.0);
        add_cyl(&oar, a - dir * 0.14, a, 0.016, 0.016, 6, true, 1.0);  // the grip
    }
    // The stem post closing the bow.
    add_cyl(&wood, hull_point(t0, 0.0) + V3{0, 0, 0.02}, hull_point(t0, 1.0) + V3{0, 0.02, 0.01}, 0.05, 0.045, 8, true, 1.0);
    // A painter line coiled at the bow.
    add_cyl(&wood, hull_point(0.06, 0.0) + V3{0, 0.2, 0}, hull_point(0.06, 0.0) + V3{0, 0.5, 0}, 0.03, 0.03, 6, true, 1.0);
    node_add(d, "boat", {hull, inner, wood, oar});
}

void town_berthpost(GltfDoc* d) {
    GwPrim post = prim("town_pile", "pile.png"), rope = prim("town_rope", "rope.png");
    // Origin on the deck surface; the foot runs a little into the planks.
    add_cyl(&post, {0, -0.08, 0}, {0, 0.82, 0}, 0.1, 0.092, 10, true, 1.0, 0.02, 811);
    add_cyl(&post, {0, 0.82, 0}, {0, 0.86, 0}, 0.11, 0.1, 10, true, 1.0);
    // A cleat across the post and a coil of line hung on it.
    add_box(&post, frame_at({0, 0.66, -0.11}), {0.1, 0.022, 0.025}, 1.0);
    const int n = 10;
    for (int k = 0; k < 3; ++k) {
        const double r = 0.118 + 0.012 * k, y = 0.5 + 0.03 * k;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2 * PI * i / n, a1 = 2 * PI * (i + 1) / n;
            add_cyl(&rope, {r * std::cos(a0), y, r * std::sin(a0)}, {r * std::cos(a1), y, r * std::sin(a1)}, 0.012,
                    0.012, 5, false, 1.0);
        }
    }
    node_add(d, "berthpost", {post, rope});
}

void shade_rope(double u, double v, double* c) {
    const double twist = 0.5 + 0.5 * std::sin((u + v) * 2 * PI * 6);
    const double g = 0.55 + 0.15 * twist + 0.05 * tnoise(u * 8, v * 8, 8, 751);
    c[0] = g * 0.95;
    c[1] = g * 0.82;
    c[2] = g * 0.58;
}

void town_fish(GltfDoc* d) {
    GwPrim body = prim("town_trout", "trout.png"), fin = prim("town_fin", "fin.png");
    // The body as a spindle along z, rings of an ellipse slightly deeper than wide; uv v from back to belly.
    const int rings = 10, seg = 12;
    const double len = 0.34, z_nose = -0.17;
    auto radius = [](double t) { return std::pow(std::sin(3.14159265358979 * std::pow(t, 0.8)), 0.9); };
    const uint32_t base = vcount(body);
    for (int j = 0; j <= rings; ++j) {
        const double t = (double)j / rings, z = z_nose + len * t;
        const double r = t < 0.02 ? 0.002 : radius(t) * (t > 0.85 ? 1.0 - (t - 0.85) * 3.0 : 1.0);
        const double ry = 0.038 * r + 0.003, rx = 0.022 * r + 0.002;
        for (int i = 0; i <= seg; ++i) {
            const double th = 2 * PI * i / seg;
            V3 pos = {std::sin(th) * rx, 0.04 + std::cos(th) * ry, z};
            V3 n = {std::sin(th) / rx, std::cos(th) / ry, 0};
            put_vertex(&body, pos, n, t, (1.0 - std::cos(th)) * 0.5);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = base + j * (seg + 1) + i, b = a + 1, c = a + seg + 1, e = c + 1;
            body.idx.insert(body.idx.end(), {a, e, b, a, c, e});
        }
    // The tail fan, the dorsal fin and two pectorals as thin boxes.
    add_box(&fin, frame_yaw_pitch({0, 0.04, 0.19}, 0.0, 0.0), {0.003, 0.035, 0.03}, 1.0);
    add_box(&fin, frame_yaw_pitch({0, 0.085, -0.01}, 0.0, 0.5), {0.002, 0.015, 0.03}, 1.0);
    for (int s = -1; s <= 1; s += 2) add_box(&fin, frame_yaw_pitch({s * 0.022, 0.015, -0.09}, s * 0.5, 0.3), {0.012, 0.002, 0.018}, 1.0);
    node_add(d, "fish", {body, fin});
}

void town_bobber(GltfDoc* d) {
    GwPrim red = prim("town_bobred", "bobred.png"), white = prim("town_bobwhite", "bobwhite.png");
    // A red cap over a white belly, 8 cm across, with a short white stem; the water line at y 0.
    const double r = 0.04;
    const int seg = 14, rings = 8;
    for (int half = 0; half < 2; ++half) {
        GwPrim* p = half ? &white : &red;
        const uint32_t base = vcount(*p);
        for (int j = 0; j <= rings; ++j) {
            const double ph = (half ? PI / 2 + PI / 2 * j / rings : PI / 2 * j / rings);
            for (int i = 0; i <= seg; ++i) {
                const double th = 2 * PI * i / seg;
                V3 n = {std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)};
                put_vertex(p, {n.x * r, 0.01 + n.y * r, n.z * r}, n, (double)i / seg, (double)j / rings);
            }
        }
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < seg; ++i) {
                const uint32_t a = base + j * (seg + 1) + i, b = a + 1, c = a + seg + 1, e = c + 1;
                p->idx.insert(p->idx.end(), {a, b, e, a, e, c});
            }
    }
    add_cyl(&white, {0, 0.01 + r - 0.005, 0}, {0, 0.01 + r + 0.045, 0}, 0.005, 0.004, 6, true, 1.0);
    add_cyl(&red, {0, 0.01 + r + 0.045, 0}, {0, 0.01 + r + 0.055, 0}, 0.006, 0.006, 6, true, 1.0);
    node_add(d, "bobber", {red, white});
}

}  // namespace

void gen_kit_town_buildings(GltfDoc* town) {
    town_store(town);
    town_cabin(town);
    town_board(town);
    town_hitchrail(town);
    town_dock(town);
    town_pierhead(town);
    town_bench(town);
    town_boat(town);
    town_berthpost(town);
    town_fish(town);
    town_bobber(town);
}

int gen_kit_town_textures(const std::string& dir) {
    int ok = tex_write(dir + "/siding.png", 128, shade_siding);
    ok &= tex_write(dir + "/logwall.png", 128, shade_logwall);
    ok &= tex_write(dir + "/roof.png", 128, shade_roof);
    ok &= tex_write(dir + "/window.png", 64, shade_window);
    ok &= tex_write(dir + "/door.png", 64, shade_door);
    ok &= tex_write(dir + "/signboard.png", 128, shade_signboard);
    ok &= tex_write(dir + "/notices.png", 128, shade_notices);
    ok &= tex_write(dir + "/trout.png", 128, shade_trout);
    ok &= tex_write(dir + "/fin.png", 32, shade_fin);
    ok &= tex_write(dir + "/bobred.png", 32, shade_bobred);
    ok &= tex_write(dir + "/bobwhite.png", 32, shade_bobwhite);
    ok &= tex_write(dir + "/pile.png", 64, shade_pile);
    ok &= tex_write(dir + "/hull.png", 128, shade_hull);
    ok &= tex_write(dir + "/rope.png", 32, shade_rope);
    return ok;
}
