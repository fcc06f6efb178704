// Hand tools and camp objects for the two kits, at true scale in metres.
// The hand tools stand upright with the grip at the origin and their front toward -z, the way the
// hand carries them; the camp objects stand on the ground at y = 0.
#include <cmath>
#include <string>

#include "gen_common.h"
#include "gen_kit_shapes.h"

using namespace kitgen;

namespace {

// A ring of n short cylinders round centre c in the plane of the unit vectors a and b.
void add_ring(GwPrim* p, V3 c, V3 a, V3 b, double r, double thick, int n) {
    for (int i = 0; i < n; ++i) {
        const double t0 = 2 * PI * i / n, t1 = 2 * PI * (i + 1) / n;
        V3 p0 = c + a * (r * std::cos(t0)) + b * (r * std::sin(t0));
        V3 p1 = c + a * (r * std::cos(t1)) + b * (r * std::sin(t1));
        add_cyl(p, p0, p1, thick, thick, 4, false, 8.0);
    }
}

// ---- hand tools ----

void tool_rod(GltfDoc* d) {
    GwPrim cork = prim("tool_cork", "cork.png"), blank = prim("tool_blank", "blank.png"),
           metal = prim("tool_metal", "metal.png"), line = prim("tool_line", "line.png");
    // A 2.1 m rod: cork grip about the hand, a reel below the seat, the blank tapering to the tip
    // with six line guides, and the line running from the reel through them.
    add_cyl(&cork, {0, -0.26, 0}, {0, 0.12, 0}, 0.015, 0.013, 10, true, 6.0);
    add_cyl(&metal, {0, 0.12, 0}, {0, 0.2, 0}, 0.011, 0.011, 8, true, 6.0);  // reel seat
    add_cyl(&blank, {0, 0.2, 0}, {0, 2.1, 0}, 0.0085, 0.0025, 8, true, 8.0);
    // The reel: a spool on a short foot on the +z side.
    add_cyl(&metal, {0, 0.16, 0.011}, {0, 0.16, 0.045}, 0.006, 0.006, 6, false, 8.0);
    add_cyl(&metal, {-0.022, 0.16, 0.07}, {0.022, 0.16, 0.07}, 0.032, 0.032, 14, true, 6.0);
    add_cyl(&metal, {0.022, 0.16, 0.07}, {0.04, 0.16, 0.085}, 0.005, 0.005, 5, true, 8.0);  // handle
    V3 from = {0, 0.19, 0.07};
    const double gy[6] = {0.55, 0.85, 1.15, 1.45, 1.75, 2.02};
    for (int i = 0; i < 6; ++i) {
        const double t = (gy[i] - 0.2) / 1.9, rr = 0.0085 + (0.0025 - 0.0085) * t;
        const double h = 0.026 - 0.015 * t;  // standoff of the guide ring
        add_cyl(&metal, {0, gy[i], rr}, {0, gy[i], rr + h}, 0.0016, 0.0016, 4, false, 8.0);
        add_ring(&metal, {0, gy[i], rr + h + 0.006 - 0.002 * t}, {1, 0, 0}, {0, 0, 1}, 0.006 - 0.002 * t, 0.0011, 8);
        V3 to = {0, gy[i], rr + h + 0.006 - 0.002 * t};
        add_cyl(&line, from, to, 0.0012, 0.0012, 3, false, 8.0);
        from = to;
    }
    add_cyl(&line, from, {0, 2.1, 0.003}, 0.0012, 0.0012, 3, false, 8.0);
    node_add(d, "rod", {cork, blank, metal, line});
}

void tool_axe(GltfDoc* d) {
    GwPrim wood = prim("tool_handle", "handle.png"), steel = prim("tool_steel", "steel.png");
    // A 0.7 m camp axe held low on the haft; the head at the top, its bit forward (-z).
    add_cyl(&wood, {0, -0.14, 0}, {0, 0.58, 0}, 0.017, 0.014, 10, true, 4.0);
    add_blob(&wood, {0, -0.15, 0}, {0.022, 0.02, 0.024}, 8, 4, 0.0, 4001);  // knob
    add_box(&steel, frame_at({0, 0.56, 0.005}), {0.019, 0.045, 0.035}, 4.0);  // eye and poll
    // The cheeks narrow toward the bit, which flares top and bottom.
    const double x0 = 0.017, x1 = 0.003;
    const V3 q[8] = {{-x0, 0.52, -0.03}, {x0, 0.52, -0.03}, {x0, 0.60, -0.03}, {-x0, 0.60, -0.03},
                     {-x1, 0.49, -0.15}, {x1, 0.49, -0.15}, {x1, 0.635, -0.15}, {-x1, 0.635, -0.15}};
    auto quad = [&](int a, int b, int c, int e, V3 n) {
        const uint32_t base = vcount(steel);
        put_vertex(&steel, q[a], n, 0, 0);
        put_vertex(&steel, q[b], n, 1, 0);
        put_vertex(&steel, q[c], n, 1, 1);
        put_vertex(&steel, q[e], n, 0, 1);
        put_quad(&steel, base, base + 1, base + 2, base + 3);
    };
    quad(1, 5, 6, 2, unit({1, 0, -0.12}));
    quad(4, 0, 3, 7, unit({-1, 0, -0.12}));
    quad(3, 2, 6, 7, {0, 1, 0});
    quad(4, 5, 1, 0, {0, -1, 0});
    quad(5, 4, 7, 6, {0, 0, -1});
    node_add(d, "axe", {wood, steel});
}

void tool_torch(GltfDoc* d) {
    GwPrim stick = prim("tool_stick", "handle.png"), wrap = prim("tool_wrap", "wrap.png"),
           cord = prim("tool_cord", "cord.png");
    // A 0.6 m torch: a hardwood stick with a head of pitch-soaked cloth wrapped round its top.
    add_cyl(&stick, {0, -0.2, 0}, {0, 0.36, 0}, 0.016, 0.02, 8, true, 4.0, 0.08, 4101);
    add_cyl(&wrap, {0, 0.26, 0}, {0, 0.3, 0}, 0.024, 0.036, 12, false, 6.0, 0.1, 4102);
    add_cyl(&wrap, {0, 0.3, 0}, {0, 0.38, 0}, 0.036, 0.038, 12, false, 6.0, 0.12, 4103);
    add_cyl(&wrap, {0, 0.38, 0}, {0, 0.405, 0}, 0.038, 0.02, 12, true, 6.0, 0.1, 4104);
    for (int i = 0; i < 3; ++i) {
        const double y = 0.285 + 0.04 * i;
        add_cyl(&cord, {0, y, 0}, {0, y + 0.008, 0}, 0.039 - (i == 0 ? 0.006 : 0.0), 0.04, 12, false, 8.0);
    }
    node_add(d, "torch", {stick, wrap, cord});
}

void tool_flashlight(GltfDoc* d) {
    GwPrim body = prim("tool_alu", "alu.png"), grip = prim("tool_rubber", "rubber.png"),
           lens = prim("tool_lens", "lens.png");
    // A 0.2 m aluminium flashlight pointing forward (-z), held round its knurled body.
    add_cyl(&grip, {0, 0, 0.07}, {0, 0, 0.082}, 0.016, 0.014, 12, true, 8.0);  // tail cap
    add_cyl(&body, {0, 0, 0.07}, {0, 0, -0.07}, 0.0165, 0.0165, 12, false, 8.0);
    add_cyl(&grip, {0, 0, 0.04}, {0, 0, -0.04}, 0.0175, 0.0175, 12, false, 8.0);
    add_cyl(&body, {0, 0, -0.07}, {0, 0, -0.1}, 0.0165, 0.026, 14, false, 8.0);
    add_cyl(&body, {0, 0, -0.1}, {0, 0, -0.125}, 0.026, 0.026, 14, false, 8.0);
    add_cyl(&lens, {0, 0, -0.12}, {0, 0, -0.1235}, 0.023, 0.023, 14, true, 8.0);
    add_box(&grip, frame_at({0, 0.018, -0.02}), {0.006, 0.004, 0.009}, 8.0);  // switch
    node_add(d, "flashlight", {body, grip, lens});
}

void tool_radio(GltfDoc* d) {
    GwPrim shell = prim("tool_radio", "radio.png"), black = prim("tool_rubber", "rubber.png"),
           face = prim("tool_radioface", "radioface.png");
    // A handheld ranger radio 6.2 x 13 x 3.6 cm, its face forward (-z), with a whip antenna and knobs.
    add_box(&shell, frame_at({0, 0.065, 0}), {0.031, 0.065, 0.018}, 8.0);
    add_box(&face, frame_at({0, 0.07, -0.0185}), {0.026, 0.052, 0.001}, 1.0);
    add_cyl(&black, {0.015, 0.13, 0}, {0.015, 0.16, 0}, 0.006, 0.006, 8, true, 8.0);   // antenna base
    add_cyl(&black, {0.015, 0.16, 0}, {0.015, 0.3, 0}, 0.0028, 0.0018, 6, true, 8.0);   // whip
    add_blob(&black, {0.015, 0.302, 0}, {0.004, 0.004, 0.004}, 6, 3, 0.0, 4201);
    add_cyl(&black, {-0.012, 0.13, 0}, {-0.012, 0.145, 0}, 0.007, 0.007, 10, true, 8.0);  // volume knob
    add_box(&black, frame_at({-0.0325, 0.08, 0}), {0.002, 0.02, 0.008}, 8.0);             // talk key
    node_add(d, "radio", {shell, black, face});
}

void tool_camera(GltfDoc* d) {
    GwPrim body = prim("tool_cambody", "cambody.png"), metal = prim("tool_metal", "metal.png"),
           lens = prim("tool_lens", "lens.png");
    // A compact camera 11.5 x 7 x 4.5 cm held by its grip, the lens forward (-z).
    add_box(&body, frame_at({0, 0.02, 0}), {0.0575, 0.035, 0.02}, 8.0);
    add_box(&body, frame_at({-0.045, 0.02, -0.024}), {0.012, 0.032, 0.006}, 8.0);  // grip
    add_box(&body, frame_at({0.02, 0.062, 0.004}), {0.014, 0.008, 0.014}, 8.0);    // finder hump
    add_cyl(&metal, {0.012, 0.015, -0.02}, {0.012, 0.015, -0.042}, 0.026, 0.024, 18, false, 8.0);
    add_cyl(&body, {0.012, 0.015, -0.042}, {0.012, 0.015, -0.052}, 0.022, 0.022, 18, false, 8.0);
    add_cyl(&lens, {0.012, 0.015, -0.05}, {0.012, 0.015, -0.0525}, 0.017, 0.017, 18, true, 8.0);
    add_cyl(&metal, {-0.04, 0.055, 0}, {-0.04, 0.061, 0}, 0.006, 0.006, 10, true, 8.0);  // shutter button
    node_add(d, "camera", {body, metal, lens});
}

// ---- camp objects ----

void obj_feed(GltfDoc* d) {
    GwPrim seed = prim("obj_seed", "seed.png"), berry = prim("obj_berry", "feedberry.png");
    // A scattered handful on the ground, 0.5 m across.
    add_slab(&seed, {0, 0, 0}, 0.2, 0.16, -0.01, 0.015, 9, 4301);
    genvec::Rng g{4302};
    for (int i = 0; i < 14; ++i) {
        const double a = g.span(0, 2 * PI), r = g.span(0.02, 0.24);
        add_blob(&berry, {std::cos(a) * r, 0.014, std::sin(a) * r}, {0.011, 0.01, 0.011}, 6, 3, 0.1, 4310 + i);
    }
    node_add(d, "feed", {seed, berry});
}

void obj_lure(GltfDoc* d) {
    GwPrim stake = prim("obj_stake", "handle.png"), bag = prim("obj_bag", "sack.png"),
           cord = prim("tool_cord", "cord.png");
    // A scent bag tied to a 0.5 m stake pushed into the ground.
    add_cyl(&stake, {0, -0.05, 0}, {0, 0.5, 0}, 0.014, 0.011, 7, true, 4.0, 0.1, 4401);
    add_cyl(&cord, {0, 0.44, 0}, {0.0, 0.44, -0.05}, 0.003, 0.003, 4, false, 8.0);
    add_blob(&bag, {0, 0.37, -0.055}, {0.045, 0.06, 0.04}, 10, 6, 0.08, 4402);
    add_cyl(&cord, {0, 0.43, -0.055}, {0, 0.44, -0.05}, 0.012, 0.006, 6, false, 8.0);
    node_add(d, "lure", {stake, bag, cord});
}

void obj_trap(GltfDoc* d) {
    GwPrim wood = prim("obj_stake", "handle.png"), wire = prim("tool_metal", "metal.png");
    // A wire snare: an anchor stake, a bent sapling spring, a trigger peg and the open noose.
    add_cyl(&wood, {0.2, -0.05, 0}, {0.2, 0.3, 0}, 0.012, 0.01, 6, true, 4.0, 0.1, 4501);
    add_cyl(&wood, {-0.35, -0.02, 0.05}, {-0.1, 0.55, 0.02}, 0.014, 0.01, 6, false, 4.0, 0.05, 4502);
    add_cyl(&wood, {-0.1, 0.55, 0.02}, {0.15, 0.62, 0}, 0.01, 0.006, 6, true, 4.0, 0.05, 4503);
    add_cyl(&wood, {0.12, 0.22, 0}, {0.24, 0.22, 0}, 0.007, 0.007, 5, true, 4.0);  // trigger
    add_cyl(&wire, {0.15, 0.62, 0}, {0.14, 0.28, 0}, 0.0015, 0.0015, 4, false, 8.0);
    add_ring(&wire, {0.1, 0.16, 0}, {0, 1, 0}, {0, 0, 1}, 0.09, 0.0016, 14);
    node_add(d, "trap", {wood, wire});
}

// An A-frame tarp on two poles: ridge at h, eaves at e, half width w, half length l; both faces.
void tarp_sheet(GwPrim* sheet, double h, double e, double w, double l, double sag) {
    const int n = 6;
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < n; ++i) {
            const double z0 = -l + 2 * l * i / n, z1 = -l + 2 * l * (i + 1) / n;
            auto dip = [&](double z) { return sag * (1 - (z / l) * (z / l)); };
            V3 r0 = {0, h - dip(z0) * 0.4, z0}, r1 = {0, h - dip(z1) * 0.4, z1};
            V3 e0 = {side * w, e - dip(z0), z0}, e1 = {side * w, e - dip(z1), z1};
            V3 nn = unit(cross(r1 - r0, e0 - r0));
            if (nn.y < 0) nn = nn * -1.0;
            for (int face = 0; face < 2; ++face) {
                // The underside sits 6 mm below the top so that the two never fight over depth.
                V3 fn = face ? nn * -1.0 : nn, off = face ? fn * 0.006 : V3{0, 0, 0};
                const uint32_t b = vcount(*sheet);
                put_vertex(sheet, r0 + off, fn, (z0 + l) * 0.5, 0);
                put_vertex(sheet, r1 + off, fn, (z1 + l) * 0.5, 0);
                put_vertex(sheet, e1 + off, fn, (z1 + l) * 0.5, w * 0.55);
                put_vertex(sheet, e0 + off, fn, (z0 + l) * 0.5, w * 0.55);
                const V3 tri = cross(r1 - r0, e1 - r0);
                const bool flip = dot(tri, fn) < 0;
                if (flip) sheet->idx.insert(sheet->idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
                else put_quad(sheet, b, b + 1, b + 2, b + 3);
            }
        }
}

void obj_tarp(GltfDoc* d) {
    GwPrim sheet = prim("obj_tarp", "tarp.png"), pole = prim("obj_pole", "handle.png"),
           cord = prim("tool_cord", "cord.png");
    // A 3.4 x 3.4 m tarp over a ridge line at 2.1 m between two poles, its eaves guyed out at 1.2 m:
    // room for a ring of stones and the people round it.
    const double h = 2.1, e = 1.2, w = 1.7, l = 1.7;
    tarp_sheet(&sheet, h, e, w, l, 0.05);
    for (int end = -1; end <= 1; end += 2) {
        const double z = end * (l + 0.02);
        add_cyl(&pole, {0, 0, z}, {0, h + 0.08, z}, 0.022, 0.02, 8, true, 4.0);
        add_cyl(&cord, {0, h + 0.04, z}, {0, 0, z + end * 1.1}, 0.004, 0.004, 4, false, 8.0);
        for (int side = -1; side <= 1; side += 2)
            add_cyl(&cord, {side * w, e, end * l}, {side * (w + 0.7), 0, end * (l + 0.35)}, 0.003, 0.003, 4, false, 8.0);
    }
    for (int side = -1; side <= 1; side += 2)
        add_cyl(&cord, {side * w, e - 0.05, 0}, {side * (w + 0.75), 0, 0}, 0.003, 0.003, 4, false, 8.0);
    node_add(d, "tarp", {sheet, pole, cord});
}

void obj_bearbox(GltfDoc* d) {
    GwPrim steel = prim("obj_bearbox", "bearbox.png"), dark = prim("tool_rubber", "rubber.png"),
           metal = prim("tool_metal", "metal.png");
    // A steel food locker 1.1 x 0.7 x 0.65 m: the body, a lid lip, two latch hasps and a handle bar.
    add_box(&steel, frame_at({0, 0.3, 0}), {0.55, 0.3, 0.325}, 1.0);
    add_box(&steel, frame_at({0, 0.625, 0}), {0.57, 0.025, 0.345}, 1.0);
    add_box(&dark, frame_at({0, 0.02, 0}), {0.53, 0.02, 0.31}, 1.0);  // skid
    for (int s = -1; s <= 1; s += 2) {
        add_box(&metal, frame_at({s * 0.3, 0.57, -0.35}), {0.03, 0.05, 0.008}, 8.0);
        add_cyl(&metal, {s * 0.3, 0.52, -0.362}, {s * 0.3, 0.545, -0.362}, 0.01, 0.01, 8, true, 8.0);
    }
    add_cyl(&metal, {-0.12, 0.47, -0.345}, {0.12, 0.47, -0.345}, 0.01, 0.01, 8, true, 8.0);
    node_add(d, "bearbox", {steel, dark, metal});
}

void camp_bedroll_node(GltfDoc* d) {
    GwPrim shell = prim("camp_bedroll", "bedroll.png"), pad = prim("camp_pad", "pad.png");
    // Drawn at a third of its size: a sleeping bag on a pad, 2.0 x 0.8 m, the hood end rolled.
    const double k = 1.0 / (22282.0 / 65536.0);
    add_box(&pad, frame_at(V3{0, 0.012, 0} * k), V3{0.4, 0.012, 1.0} * k, 1.0 / k);
    add_blob(&shell, V3{0, 0.07, 0.05} * k, V3{0.34, 0.065, 0.88} * k, 14, 8, 0.02, 4601);
    add_cyl(&shell, V3{-0.34, 0.11, -0.82} * k, V3{0.34, 0.11, -0.82} * k, 0.1 * k, 0.1 * k, 14, true, 1.0 / k);
    node_add(d, "tarp", {shell, pad});
}

// ---- textures ----

void shade_cork(double u, double v, double* c) {
    shade_flat(u, v, c, 0.72, 0.55, 0.36, 4701, 0.5);
    if (hash01((int)(u * 48), (int)(v * 48), 4702) > 0.8) mix3(c, 0.4, 0.28, 0.16, 0.6);
}
void shade_blank(double u, double v, double* c) { shade_flat(u, v, c, 0.14, 0.18, 0.12, 4703, 0.15); }
void shade_line(double u, double v, double* c) { shade_flat(u, v, c, 0.85, 0.82, 0.55, 4704, 0.05); }
void shade_handle(double u, double v, double* c) {
    shade_wood(u, v, c);
    for (int k = 0; k < 3; ++k) c[k] *= 1.1;
}
void shade_steel(double u, double v, double* c) {
    const double n = tnoise(u * 16, v * 4, 16, 4705);
    c[0] = c[1] = 0.3 + 0.12 * n;
    c[2] = 0.33 + 0.12 * n;
    if (v > 0.8) c[0] = c[1] = c[2] = 0.72 + 0.1 * n;  // the honed edge
}
void shade_wrap(double u, double v, double* c) {
    const double n = tfbm(u, v, 8, 4706);
    const bool fold = std::fmod(v * 10 + u * 3, 1.0) < 0.18;
    c[0] = 0.36 + 0.2 * n - (fold ? 0.1 : 0);
    c[1] = 0.27 + 0.14 * n - (fold ? 0.08 : 0);
    c[2] = 0.16 + 0.08 * n - (fold ? 0.05 : 0);
}
void shade_cord(double u, double v, double* c) {
    const bool twist = std::fmod(u * 16 + v * 16, 1.0) < 0.5;
    c[0] = twist ? 0.62 : 0.52;
    c[1] = twist ? 0.55 : 0.45;
    c[2] = twist ? 0.4 : 0.32;
}
void shade_alu(double u, double v, double* c) {
    const double n = tnoise(u * 4, v * 64, 4, 4707);
    c[0] = 0.18 + 0.05 * n;
    c[1] = 0.2 + 0.05 * n;
    c[2] = 0.24 + 0.06 * n;
}
void shade_rubber(double u, double v, double* c) {
    const bool knurl = (((int)(u * 32)) + ((int)(v * 32))) % 2 == 0;
    c[0] = c[1] = c[2] = knurl ? 0.07 : 0.1;
}
void shade_lens(double u, double v, double* c) {
    const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
    c[0] = 0.75 - 0.5 * r;
    c[1] = 0.8 - 0.5 * r;
    c[2] = 0.85 - 0.4 * r;
}
void shade_radio(double u, double v, double* c) { shade_flat(u, v, c, 0.85, 0.48, 0.08, 4708, 0.15); }
void shade_radioface(double u, double v, double* c) {
    // The face: a speaker grille above, a small grey display, a keypad below.
    c[0] = c[1] = c[2] = 0.09;
    if (v < 0.42 && std::fmod(v * 40, 1.0) < 0.45 && u > 0.12 && u < 0.88) c[0] = c[1] = c[2] = 0.03;
    if (v > 0.48 && v < 0.62 && u > 0.15 && u < 0.85) {
        c[0] = 0.45;
        c[1] = 0.55;
        c[2] = 0.42;
    }
    if (v > 0.68 && v < 0.95 && u > 0.15 && u < 0.85) {
        const double ku = std::fmod((u - 0.15) / 0.7 * 3, 1.0), kv = std::fmod((v - 0.68) / 0.27 * 3, 1.0);
        if (ku > 0.15 && ku < 0.85 && kv > 0.15 && kv < 0.85) c[0] = c[1] = c[2] = 0.3;
    }
}
void shade_cambody(double u, double v, double* c) {
    const double n = tfbm(u, v, 16, 4709);
    c[0] = c[1] = c[2] = 0.06 + 0.05 * n;
}
void shade_seed(double u, double v, double* c) {
    shade_flat(u, v, c, 0.62, 0.5, 0.3, 4710, 0.3);
    if (hash01((int)(u * 64), (int)(v * 64), 4711) > 0.6) mix3(c, 0.3, 0.22, 0.12, 0.7);
    if (hash01((int)(u * 64), (int)(v * 64), 4712) > 0.85) mix3(c, 0.85, 0.8, 0.6, 0.7);
}
void shade_feedberry(double u, double v, double* c) { shade_flat(u, v, c, 0.23, 0.16, 0.42, 4713, 0.3); }
void shade_sack(double u, double v, double* c) {
    const bool weave = ((int)(u * 32) + (int)(v * 32)) % 2 == 0;
    shade_flat(u, v, c, 0.62, 0.52, 0.36, 4714, 0.25);
    if (weave) mix3(c, 0.5, 0.4, 0.26, 0.3);
}
void shade_tarp(double u, double v, double* c) {
    // Green ripstop with a darker hem along the edges.
    const bool grid = std::fmod(u * 24, 1.0) < 0.07 || std::fmod(v * 24, 1.0) < 0.07;
    shade_flat(u, v, c, 0.2, 0.36, 0.24, 4715, 0.15);
    if (grid) mix3(c, 0.14, 0.27, 0.17, 0.6);
}
void shade_bearbox(double u, double v, double* c) {
    shade_flat(u, v, c, 0.2, 0.27, 0.2, 4716, 0.2);
    if (std::fmod(v * 6, 1.0) < 0.04) mix3(c, 0.1, 0.13, 0.1, 0.8);
}
void shade_bedroll(double u, double v, double* c) {
    shade_flat(u, v, c, 0.62, 0.16, 0.1, 4717, 0.12);
    if (std::fmod(u * 10, 1.0) < 0.08) mix3(c, 0.42, 0.1, 0.06, 0.7);  // quilting seams
}
void shade_pad(double u, double v, double* c) { shade_flat(u, v, c, 0.22, 0.3, 0.5, 4718, 0.1); }

}  // namespace

void gen_kit_tools_town(GltfDoc* town) {
    tool_rod(town);
    tool_axe(town);
    tool_torch(town);
    tool_flashlight(town);
    tool_radio(town);
    tool_camera(town);
    obj_feed(town);
    obj_lure(town);
    obj_trap(town);
    obj_tarp(town);
    obj_bearbox(town);
}

void gen_kit_tools_camp(GltfDoc* camp) { camp_bedroll_node(camp); }

int gen_kit_tools_textures(const std::string& camp, const std::string& town) {
    int ok = 1;
    ok &= tex_write(town + "/cork.png", 64, shade_cork);
    ok &= tex_write(town + "/blank.png", 32, shade_blank);
    ok &= tex_write(town + "/line.png", 32, shade_line);
    ok &= tex_write(town + "/handle.png", 64, shade_handle);
    ok &= tex_write(town + "/steel.png", 64, shade_steel);
    ok &= tex_write(town + "/wrap.png", 64, shade_wrap);
    ok &= tex_write(town + "/cord.png", 32, shade_cord);
    ok &= tex_write(town + "/alu.png", 64, shade_alu);
    ok &= tex_write(town + "/rubber.png", 32, shade_rubber);
    ok &= tex_write(town + "/lens.png", 32, shade_lens);
    ok &= tex_write(town + "/radio.png", 32, shade_radio);
    ok &= tex_write(town + "/radioface.png", 64, shade_radioface);
    ok &= tex_write(town + "/cambody.png", 64, shade_cambody);
    ok &= tex_write(town + "/seed.png", 64, shade_seed);
    ok &= tex_write(town + "/feedberry.png", 32, shade_feedberry);
    ok &= tex_write(town + "/sack.png", 64, shade_sack);
    ok &= tex_write(town + "/tarp.png", 128, shade_tarp);
    ok &= tex_write(town + "/bearbox.png", 64, shade_bearbox);
    ok &= tex_write(camp + "/bedroll.png", 64, shade_bedroll);
    ok &= tex_write(camp + "/pad.png", 32, shade_pad);
    return ok;
}
