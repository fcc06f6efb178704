// The wildlife models: kit/animals/animals.gltf with seven skinned low-poly quadrupeds at true scale
// (metres, facing -z, standing on y = 0): "deer" a mule deer with large ears, "elk" a bull with
// antlers, "bear" a heavy black bear, "fox" a slim red fox with a brush tail, "marmot", "hare" a
// long-eared snowshoe hare and "horse" a saddled horse. Each has one skin of eighteen joints: hips,
// spine, chest, neck, head, tail and three bones to each leg (leg_fl_u, leg_fl_l, leg_fl_f ...
// leg_br_f). Colours come from one palette texture, animals.png, by cell. The birds (kit/birds) follow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_vec.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

using namespace genvec;

const double PI = 3.14159265358979323846;

enum Joint { HIPS, SPINE, CHEST, NECK, HEAD, TAIL, FL_U, FL_L, FL_F, FR_U, FR_L, FR_F, BL_U, BL_L, BL_F, BR_U, BR_L, BR_F, NJ };
const char* const joint_names[NJ] = {"hips",     "spine",    "chest",    "neck",     "head",     "tail",
                                     "leg_fl_u", "leg_fl_l", "leg_fl_f", "leg_fr_u", "leg_fr_l", "leg_fr_f",
                                     "leg_bl_u", "leg_bl_l", "leg_bl_f", "leg_br_u", "leg_br_l", "leg_br_f"};
const int joint_parent[NJ] = {-1, HIPS, SPINE, CHEST, NECK, HIPS, CHEST, FL_U, FL_L, CHEST, FR_U, FR_L,
                              HIPS, BL_U, BL_L, HIPS, BR_U, BR_L};

// Palette cells of animals.png, 8 x 8 cells of 16 pixels.
enum Cell {
    C_DEER, C_WHITE, C_BLACK, C_ELK, C_MANE, C_ANTLER, C_BEAR, C_MUZZLE, C_FOX, C_FOXWHITE, C_FOXBLACK,
    C_MARMOT, C_BELLY, C_HARE, C_HAREWHITE, C_HORSE, C_HORSEBLACK, C_LEATHER, C_BLANKET, C_METAL, C_EAR,
    C_RUMP, C_HOOF, C_COUNT
};
const unsigned char palette[C_COUNT][3] = {
    {150, 126, 100}, {232, 228, 218}, {34, 30, 28},   {190, 158, 118}, {86, 60, 42},   {206, 190, 160},
    {72, 64, 58},    {176, 142, 104}, {206, 104, 44}, {238, 232, 222}, {40, 32, 28},   {136, 100, 64},
    {196, 162, 116}, {156, 132, 104}, {236, 234, 228}, {184, 112, 64}, {36, 30, 26},   {112, 66, 36},
    {156, 44, 38},   {160, 160, 164}, {196, 146, 136}, {220, 196, 156}, {52, 46, 42}};

// Weights of one vertex: joint a, and joint b with weight w (a has 1 - w).
struct Wt {
    int a, b;
    double w;
};
Wt one(int j) { return {j, j, 0.0}; }
Wt mix(int a, int b, double w) { return {a, b, w}; }

struct Shape {
    GwPrim p;
    int cell = 0;
};

void vert(Shape& s, V3 pos, Wt w) {
    s.p.pos.insert(s.p.pos.end(), {(float)q16(pos.x), (float)q16(pos.y), (float)q16(pos.z)});
    s.p.uv.insert(s.p.uv.end(), {(float)(((s.cell % 8) + 0.5) / 8.0), (float)(((s.cell / 8) + 0.5) / 8.0)});
    if (w.a == w.b || w.w <= 0.0) {
        s.p.joints.insert(s.p.joints.end(), {(uint16_t)w.a, 0, 0, 0});
        s.p.weights.insert(s.p.weights.end(), {1.0f, 0, 0, 0});
    } else if (w.w >= 1.0) {
        s.p.joints.insert(s.p.joints.end(), {(uint16_t)w.b, 0, 0, 0});
        s.p.weights.insert(s.p.weights.end(), {1.0f, 0, 0, 0});
    } else {
        const float wb = (float)w.w;
        s.p.joints.insert(s.p.joints.end(), {(uint16_t)w.a, (uint16_t)w.b, 0, 0});
        s.p.weights.insert(s.p.weights.end(), {1.0f - wb, wb, 0, 0});
    }
}

V3 vpos(const Shape& s, uint32_t i) { return {s.p.pos[3 * i], s.p.pos[3 * i + 1], s.p.pos[3 * i + 2]}; }

// A triangle wound so that its face points away from 'inside'.
void tri(Shape& s, uint32_t a, uint32_t b, uint32_t c, V3 inside) {
    V3 pa = vpos(s, a), pb = vpos(s, b), pc = vpos(s, c);
    V3 n = cross(pb - pa, pc - pa);
    V3 m = (pa + pb + pc) * (1.0 / 3.0);
    if (dot(n, m - inside) < 0) std::swap(b, c);
    s.p.idx.insert(s.p.idx.end(), {a, b, c});
}

// One cross-section of a tube: centre, half width (across, along x) and half height, its weights.
struct Ring {
    V3 c;
    double rx, ry;
    Wt w;
};

// A tube through rings with closed ends; cross-sections lie across the path, their width along x.
void tube(Shape& s, const std::vector<Ring>& rings, int seg, bool cap0 = true, bool cap1 = true) {
    const int n = (int)rings.size();
    std::vector<uint32_t> base(n);
    for (int i = 0; i < n; ++i) {
        V3 d = unit(rings[std::min(i + 1, n - 1)].c - rings[std::max(i - 1, 0)].c);
        V3 a = V3{1, 0, 0} - d * d.x;
        if (dot(a, a) < 1e-6) a = V3{0, 0, 1} - d * d.z;
        a = unit(a);
        V3 b = unit(cross(d, a));
        if (b.y < 0 || (std::fabs(b.y) < 1e-6 && b.z > 0)) b = b * -1.0;
        base[i] = (uint32_t)(s.p.pos.size() / 3);
        for (int k = 0; k < seg; ++k) {
            const double t = 2 * PI * k / seg;
            vert(s, rings[i].c + a * (std::cos(t) * rings[i].rx) + b * (std::sin(t) * rings[i].ry), rings[i].w);
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        V3 in = (rings[i].c + rings[i + 1].c) * 0.5;
        for (int k = 0; k < seg; ++k) {
            const uint32_t p0 = base[i] + k, p1 = base[i] + (k + 1) % seg, p2 = base[i + 1] + k,
                           p3 = base[i + 1] + (k + 1) % seg;
            tri(s, p0, p1, p3, in);
            tri(s, p0, p3, p2, in);
        }
    }
    for (int e = 0; e < 2; ++e) {
        if (!(e ? cap1 : cap0) || n < 2) continue;
        const int i = e ? n - 1 : 0, j = e ? n - 2 : 1;
        V3 dir = unit(rings[i].c - rings[j].c);
        const uint32_t c = (uint32_t)(s.p.pos.size() / 3);
        vert(s, rings[i].c + dir * (0.35 * std::min(rings[i].rx, rings[i].ry)), rings[i].w);
        for (int k = 0; k < seg; ++k) tri(s, base[i] + k, base[i] + (k + 1) % seg, c, rings[j].c);
    }
}

// An ellipsoid about c with radii r along the axes ax, ay, az.
void blob(Shape& s, V3 c, V3 r, Wt w, int nu = 12, int nv = 8, V3 ax = {1, 0, 0}, V3 ay = {0, 1, 0},
          V3 az = {0, 0, 1}) {
    const uint32_t top = (uint32_t)(s.p.pos.size() / 3);
    vert(s, c + ay * r.y, w);
    for (int i = 1; i < nv; ++i) {
        const double ph = PI * i / nv;
        for (int k = 0; k < nu; ++k) {
            const double th = 2 * PI * k / nu;
            vert(s, c + ax * (std::sin(ph) * std::cos(th) * r.x) + ay * (std::cos(ph) * r.y) +
                        az * (std::sin(ph) * std::sin(th) * r.z), w);
        }
    }
    const uint32_t bot = (uint32_t)(s.p.pos.size() / 3);
    vert(s, c - ay * r.y, w);
    auto at = [&](int i, int k) { return top + 1 + (uint32_t)((i - 1) * nu + (k % nu)); };
    for (int k = 0; k < nu; ++k) tri(s, top, at(1, k), at(1, k + 1), c);
    for (int i = 1; i + 1 < nv; ++i)
        for (int k = 0; k < nu; ++k) {
            tri(s, at(i, k), at(i, k + 1), at(i + 1, k + 1), c);
            tri(s, at(i, k), at(i + 1, k + 1), at(i + 1, k), c);
        }
    for (int k = 0; k < nu; ++k) tri(s, bot, at(nv - 1, k + 1), at(nv - 1, k), c);
}

// An ellipsoid whose long axis (radius r.z) points along dir.
void blob_along(Shape& s, V3 c, V3 dir, V3 r, Wt w, int nu = 10, int nv = 6) {
    V3 az = unit(dir);
    V3 ax = V3{1, 0, 0} - az * az.x;
    if (dot(ax, ax) < 1e-6) ax = V3{0, 1, 0} - az * az.y;
    ax = unit(ax);
    V3 ay = unit(cross(az, ax));
    if (ay.y < 0) ay = ay * -1.0;
    blob(s, c, {r.x, r.y, r.z}, w, nu, nv, ax, ay, az);
}

// Smooth normals, shared by vertices at the same place.
void normals(GwPrim& p) {
    const size_t nv = p.pos.size() / 3;
    std::vector<double> n(nv * 3, 0.0);
    for (size_t t = 0; t + 2 < p.idx.size(); t += 3) {
        const uint32_t a = p.idx[t], b = p.idx[t + 1], c = p.idx[t + 2];
        V3 pa{p.pos[3 * a], p.pos[3 * a + 1], p.pos[3 * a + 2]};
        V3 pb{p.pos[3 * b], p.pos[3 * b + 1], p.pos[3 * b + 2]};
        V3 pc{p.pos[3 * c], p.pos[3 * c + 1], p.pos[3 * c + 2]};
        V3 f = cross(pb - pa, pc - pa);
        for (uint32_t v : {a, b, c}) {
            n[3 * v] += f.x;
            n[3 * v + 1] += f.y;
            n[3 * v + 2] += f.z;
        }
    }
    p.nrm.resize(nv * 3);
    for (size_t v = 0; v < nv; ++v) {
        V3 u = unit({n[3 * v], n[3 * v + 1], n[3 * v + 2]});
        p.nrm[3 * v] = (float)u.x;
        p.nrm[3 * v + 1] = (float)u.y;
        p.nrm[3 * v + 2] = (float)u.z;
    }
}

// The body plan of one species, metres at scale 1.
struct Plan {
    const char* node;
    double body_y;           // torso centre height
    double z_front, z_rear;  // chest front (negative) and rump (positive)
    double rx, ry;           // torso half width and half height at the middle
    double front_k, rear_k;  // cross-section factors at the chest and the rump
    double hump = 0.0;       // the shoulders raised (bear)
    double leg_x, leg_r, leg_r_low, foot_r;
    double hind_long = 0.0;  // hind legs longer and folded (hare)
    V3 neck0, neck1;         // neck from the chest to the poll
    double neck_r0, neck_r1;
    V3 head_c, head_r;       // skull, long along the snout
    double snout_len, snout_r, snout_drop;
    int body, belly, dark, legs, hoof;  // cells
};

struct Rig {
    V3 j[NJ];
};

V3 vlerp(V3 a, V3 b, double t) { return a + (b - a) * t; }

// Legs, torso, neck and head of a plan; the joints it sets up are left in rig.
void quad_body(Shape& s, const Plan& P, Rig* rig) {
    Rig& R = *rig;
    const double zf = P.z_front, zr = P.z_rear;
    const double shoulder_z = zf + 0.22 * (zr - zf), hip_z = zr - 0.2 * (zr - zf);
    R.j[HIPS] = {0, P.body_y, hip_z};
    R.j[SPINE] = {0, P.body_y, 0.5 * (zf + zr)};
    R.j[CHEST] = {0, P.body_y + P.hump * 0.5, shoulder_z};
    R.j[NECK] = P.neck0;
    R.j[HEAD] = P.neck1;
    R.j[TAIL] = {0, P.body_y + P.ry * P.rear_k * 0.55, zr};
    // Torso from the rump to the chest front.
    s.cell = P.body;
    std::vector<Ring> torso;
    const int nt = 14;
    for (int i = 0; i <= nt; ++i) {
        // t runs a little past the rump (0) and the chest front (1) so that both ends round off.
        const double t = -0.1 + 1.2 * i / nt;
        const double z = zr + (zf - zr) * t;
        const double e = (t - 0.5) / 0.6;
        const double end = std::sqrt(std::max(1.0 - e * e * e * e, 0.0));
        const double tc = std::clamp(t, 0.0, 1.0);
        double k = (tc < 0.5 ? P.rear_k + (1.0 - P.rear_k) * (tc / 0.5) : 1.0 + (P.front_k - 1.0) * ((tc - 0.5) / 0.5));
        k *= 0.12 + 0.88 * std::pow(end, 0.6);
        const double hump = P.hump * std::exp(-std::pow((tc - 0.72) / 0.16, 2));
        const double belly = 0.04 * P.ry * std::sin(PI * tc);
        Wt w = tc < 0.3 ? one(HIPS) : tc < 0.5 ? mix(HIPS, SPINE, (tc - 0.3) / 0.2)
                                    : tc < 0.7 ? mix(SPINE, CHEST, (tc - 0.5) / 0.2) : one(CHEST);
        // A deep chest behind the forelegs and a tucked-up belly before the hind legs.
        const double chest = std::exp(-std::pow((tc - 0.7) / 0.16, 2)), waist = std::exp(-std::pow((tc - 0.33) / 0.13, 2));
        const double ry = P.ry * k * (1.0 + 0.16 * chest - 0.1 * waist);
        const double cy = P.body_y + hump * 0.6 - belly - 0.07 * P.ry * chest + 0.06 * P.ry * waist;
        torso.push_back({{0, cy, z}, P.rx * k * (1.0 + 0.06 * chest - 0.06 * waist), ry + hump * 0.4, w});
    }
    tube(s, torso, 14);
    // Legs: upper from inside the body, knee, ankle, toe on the ground.
    const int leg_j[4] = {FL_U, FR_U, BL_U, BR_U};
    for (int l = 0; l < 4; ++l) {
        const bool front = l < 2;
        const double side = (l % 2 == 0) ? -1.0 : 1.0;
        const double x = side * P.leg_x;
        const double z = front ? shoulder_z + 0.02 : hip_z;
        const double top = P.body_y + (front ? P.hump * 0.3 : 0.0);
        V3 up{x, top, z};
        double knee_y = front ? top * 0.48 : top * 0.55;
        double knee_dz = front ? 0.0 : -0.08 * top;  // stifle forward
        double ankle_y = front ? top * 0.14 : top * 0.2;
        double ankle_dz = front ? 0.01 : 0.06 * top + P.hind_long * 0.6;  // hock back
        if (!front && P.hind_long > 0) {
            knee_y = top * 0.5;
            ankle_y = 0.06;
        }
        V3 knee{x, knee_y, z + knee_dz};
        V3 ankle{x, ankle_y, z + ankle_dz};
        V3 toe{x, P.foot_r, z + ankle_dz - (P.hind_long > 0 && !front ? P.hind_long : 0.3 * P.foot_r)};
        const int u = leg_j[l], lo = u + 1, f = u + 2;
        R.j[u] = up;
        R.j[lo] = knee;
        R.j[f] = ankle;
        s.cell = P.legs;
        const double r0 = P.leg_r * (front ? 1.0 : 1.2), r1 = P.leg_r_low;
        std::vector<Ring> leg = {
            {up + V3{0, 0.06 * top, 0}, r0 * 1.1, r0 * 1.5, one(u)},
            {vlerp(up, knee, 0.45), r0 * 0.95, r0 * 1.2, one(u)},
            {knee, (r0 + r1) * 0.5, (r0 + r1) * 0.55, mix(u, lo, 0.5)},
            {vlerp(knee, ankle, 0.55), r1, r1, one(lo)},
            {ankle, r1 * 0.95, r1 * 1.05, mix(lo, f, 0.5)},
        };
        tube(s, leg, 8, true, false);
        s.cell = P.hoof;
        std::vector<Ring> foot = {
            {ankle + V3{0, -0.01, 0}, r1 * 0.95, r1 * 1.0, one(f)},
            {vlerp(ankle, toe, 0.7), P.foot_r * 1.0, P.foot_r * 0.9, one(f)},
            {toe, P.foot_r * 0.9, P.foot_r * 0.7, one(f)},
        };
        tube(s, foot, 8, false, true);
    }
    // Neck and head.
    s.cell = P.body;
    std::vector<Ring> neck;
    for (int i = 0; i <= 4; ++i) {
        const double t = i / 4.0;
        Wt w = t < 0.25 ? mix(CHEST, NECK, 0.5 + 2 * t) : t < 0.8 ? one(NECK) : mix(NECK, HEAD, (t - 0.8) / 0.4);
        const double r = P.neck_r0 + (P.neck_r1 - P.neck_r0) * t;
        neck.push_back({vlerp(P.neck0 + V3{0, -0.02, 0.04}, P.neck1, t), r * 0.85, r, w});
    }
    tube(s, neck, 10);
    blob(s, P.head_c, P.head_r, one(HEAD), 12, 8);
    // The snout: forward and down from the skull.
    V3 sd = unit(V3{0, -P.snout_drop, -1});
    V3 s0 = P.head_c + V3{0, -0.15 * P.head_r.y, -0.5 * P.head_r.z};
    std::vector<Ring> snout = {{s0, P.snout_r * 1.15, P.snout_r * 1.2, one(HEAD)},
                               {s0 + sd * (P.snout_len * 0.6), P.snout_r * 0.9, P.snout_r * 0.95, one(HEAD)},
                               {s0 + sd * P.snout_len, P.snout_r * 0.6, P.snout_r * 0.65, one(HEAD)}};
    tube(s, snout, 10);
    s.cell = P.dark;
    blob(s, s0 + sd * (P.snout_len + 0.005), {P.snout_r * 0.45, P.snout_r * 0.4, P.snout_r * 0.2}, one(HEAD), 8, 5);
    // Eyes.
    for (int e = -1; e <= 1; e += 2)
        blob(s, P.head_c + V3{e * P.head_r.x * 0.82, P.head_r.y * 0.25, -P.head_r.z * 0.35},
             V3{0.018, 0.018, 0.018} * (P.head_r.x / 0.07), one(HEAD), 6, 4);
}

V3 head_top(const Plan& P, double side, double fwd) {
    return P.head_c + V3{side * P.head_r.x * 0.6, P.head_r.y * 0.8, fwd * P.head_r.z};
}

// A tail as a tube from the rump, bending down.
void tail(Shape& s, V3 root, V3 dir, double length, double r0, double r1, int cell, double bushy = 1.0) {
    s.cell = cell;
    std::vector<Ring> t;
    for (int i = 0; i <= 5; ++i) {
        const double u = i / 5.0;
        V3 c = root + dir * (length * u) + V3{0, -0.25 * length * u * u, 0};
        const double r = (r0 + (r1 - r0) * u) * (1.0 + (bushy - 1.0) * std::sin(PI * std::min(u * 1.1, 1.0)));
        t.push_back({c, r, r, mix(HIPS, TAIL, std::min(1.0, 0.5 + u))});
    }
    tube(s, t, 8);
}

// Ears: leaf shapes standing out from the head.
void ears(Shape& s, const Plan& P, double len, double wid, double spread, double back, int cell, int inner) {
    for (int e = -1; e <= 1; e += 2) {
        V3 base = head_top(P, e * 0.9, back);
        V3 dir = unit(V3{e * spread, 1.0, 0.25});
        s.cell = cell;
        blob_along(s, base + dir * (len * 0.5), dir, {wid, wid * 0.28, len * 0.5}, one(HEAD), 8, 6);
        s.cell = inner;
        blob_along(s, base + dir * (len * 0.5) + V3{0, 0, -wid * 0.2}, dir, {wid * 0.7, wid * 0.15, len * 0.42},
                   one(HEAD), 8, 6);
    }
}

void deer_extras(Shape& s, const Plan& P) {
    ears(s, P, 0.2, 0.07, 1.4, 0.3, C_DEER, C_EAR);
    // The white rump patch and the black-tipped tail.
    s.cell = C_WHITE;
    blob(s, {0, P.body_y + 0.05, P.z_rear + 0.06}, {0.08, 0.1, 0.05}, one(HIPS), 10, 6);
    tail(s, {0, P.body_y + 0.12, P.z_rear + 0.08}, unit({0, -0.6, 1}), 0.15, 0.032, 0.02, C_WHITE);
    s.cell = C_BLACK;
    blob(s, {0, P.body_y - 0.01, P.z_rear + 0.17}, {0.022, 0.035, 0.022}, one(TAIL), 6, 4);
    // White throat.
    s.cell = C_WHITE;
    blob_along(s, vlerp(P.neck0, P.neck1, 0.75) + V3{0, -0.03, -0.04}, P.neck1 - P.neck0, {0.05, 0.03, 0.05},
               one(NECK), 8, 5);
}

// One antler beam sweeping back and up with its tines.
void antler(Shape& s, V3 base, double side) {
    s.cell = C_ANTLER;
    std::vector<V3> beam;
    for (int i = 0; i <= 6; ++i) {
        const double u = i / 6.0;
        beam.push_back(base + V3{side * (0.08 + 0.3 * u), 0.75 * u - 0.1 * u * u, 0.45 * u - 0.2 * u * u * u});
    }
    std::vector<Ring> r;
    for (int i = 0; i <= 6; ++i) {
        const double rr = 0.028 - 0.014 * i / 6.0;
        r.push_back({beam[i], rr, rr, one(HEAD)});
    }
    tube(s, r, 6);
    const double at[5] = {0.12, 0.25, 0.45, 0.62, 0.82};
    const double len[5] = {0.3, 0.28, 0.32, 0.24, 0.18};
    for (int t = 0; t < 5; ++t) {
        const double u = at[t] * 6.0;
        const int i = std::min(5, (int)u);
        V3 p = vlerp(beam[i], beam[i + 1], u - i);
        V3 dir = t < 2 ? unit(V3{side * 0.15, 0.45, -1.0}) : unit(V3{side * 0.1, 1.0, -0.25 + 0.15 * t});
        std::vector<Ring> tine = {{p, 0.016, 0.016, one(HEAD)}, {p + dir * len[t], 0.006, 0.006, one(HEAD)}};
        tube(s, tine, 6);
    }
}

void elk_extras(Shape& s, const Plan& P) {
    ears(s, P, 0.17, 0.06, 1.6, 0.35, C_ELK, C_EAR);
    for (int e = -1; e <= 1; e += 2) antler(s, head_top(P, e * 0.6, 0.1), e);
    // The dark shaggy mane under the neck and the pale rump.
    s.cell = C_MANE;
    blob_along(s, vlerp(P.neck0, P.neck1, 0.45) + V3{0, -0.06, 0}, P.neck1 - P.neck0, {0.19, 0.2, 0.3}, one(NECK),
               10, 6);
    s.cell = C_RUMP;
    blob(s, {0, P.body_y + 0.08, P.z_rear + 0.09}, {0.13, 0.15, 0.07}, one(HIPS), 10, 6);
    tail(s, {0, P.body_y + 0.14, P.z_rear + 0.14}, unit({0, -0.6, 1}), 0.12, 0.04, 0.025, C_RUMP);
}

void bear_extras(Shape& s, const Plan& P) {
    // Round ears, the pale muzzle, claws and a stub of a tail.
    for (int e = -1; e <= 1; e += 2) {
        s.cell = C_BEAR;
        blob(s, head_top(P, e * 1.05, 0.25), {0.05, 0.05, 0.022}, one(HEAD), 8, 5);
    }
    s.cell = C_MUZZLE;
    V3 sd = unit(V3{0, -P.snout_drop, -1});
    V3 s0 = P.head_c + V3{0, -0.15 * P.head_r.y, -0.5 * P.head_r.z};
    blob_along(s, s0 + sd * (P.snout_len * 0.55), sd, {P.snout_r * 1.08, P.snout_r * 1.05, P.snout_len * 0.5},
               one(HEAD), 10, 6);
    s.cell = C_BLACK;
    blob(s, s0 + sd * (P.snout_len + 0.01), {0.035, 0.028, 0.02}, one(HEAD), 8, 5);
    tail(s, {0, P.body_y + 0.1, P.z_rear + 0.12}, unit({0, -0.3, 1}), 0.07, 0.04, 0.03, C_BEAR);
    const int feet[4] = {FL_F, FR_F, BL_F, BR_F};
    (void)feet;
}

void fox_extras(Shape& s, const Plan& P) {
    // Tall pointed ears, the white chin and chest, the long brush with its white tip.
    for (int e = -1; e <= 1; e += 2) {
        V3 base = head_top(P, e * 0.8, 0.2);
        V3 dir = unit(V3{e * 0.45, 1.0, 0.1});
        s.cell = C_FOXBLACK;
        std::vector<Ring> ear = {{base, 0.03, 0.012, one(HEAD)},
                                 {base + dir * 0.05, 0.02, 0.008, one(HEAD)},
                                 {base + dir * 0.085, 0.004, 0.003, one(HEAD)}};
        tube(s, ear, 6);
    }
    s.cell = C_FOXWHITE;
    blob_along(s, vlerp(P.neck0, P.neck1, 0.5) + V3{0, -0.03, -0.02}, P.neck1 - P.neck0, {0.04, 0.03, 0.06},
               one(NECK), 8, 5);
    V3 root{0, P.body_y + 0.03, P.z_rear + 0.05};
    V3 dir = unit({0, -0.35, 1});
    tail(s, root, dir, 0.38, 0.03, 0.04, C_FOX, 1.9);
    s.cell = C_FOXWHITE;
    blob_along(s, root + dir * 0.38 + V3{0, -0.25 * 0.38, 0}, dir, {0.035, 0.035, 0.05}, one(TAIL), 8, 5);
}

void marmot_extras(Shape& s, const Plan& P) {
    for (int e = -1; e <= 1; e += 2) {
        s.cell = C_MARMOT;
        blob(s, head_top(P, e * 1.0, 0.3), {0.018, 0.016, 0.01}, one(HEAD), 6, 4);
    }
    s.cell = C_BELLY;
    blob(s, {0, P.body_y - 0.05, -0.02}, {0.1, 0.06, 0.16}, one(SPINE), 10, 6);
    s.cell = C_BELLY;
    blob(s, P.head_c + V3{0, -0.02, -0.07}, {0.04, 0.03, 0.03}, one(HEAD), 8, 5);
    tail(s, {0, P.body_y + 0.03, P.z_rear + 0.05}, unit({0, -0.2, 1}), 0.16, 0.03, 0.035, C_MARMOT, 1.3);
}

void hare_extras(Shape& s, const Plan& P) {
    // Long upright ears with dark tips, a white scut.
    for (int e = -1; e <= 1; e += 2) {
        V3 base = head_top(P, e * 0.6, 0.35);
        V3 dir = unit(V3{e * 0.18, 1.0, 0.35});
        s.cell = C_HARE;
        blob_along(s, base + dir * 0.065, dir, {0.022, 0.01, 0.07}, one(HEAD), 8, 6);
        s.cell = C_BLACK;
        blob_along(s, base + dir * 0.128, dir, {0.012, 0.008, 0.012}, one(HEAD), 6, 4);
    }
    s.cell = C_HAREWHITE;
    blob(s, {0, P.body_y + 0.03, P.z_rear + 0.06}, {0.03, 0.03, 0.03}, one(TAIL), 8, 5);
    blob(s, {0, P.body_y - 0.05, -0.04}, {0.06, 0.05, 0.12}, one(SPINE), 10, 6);
}

void horse_extras(Shape& s, const Plan& P) {
    ears(s, P, 0.12, 0.035, 0.4, 0.45, C_HORSE, C_HORSEBLACK);
    // The mane along the crest of the neck and the long tail.
    s.cell = C_HORSEBLACK;
    std::vector<Ring> mane;
    for (int i = 0; i <= 5; ++i) {
        const double t = i / 5.0;
        V3 c = vlerp(P.neck0, P.neck1, t) + V3{0, P.neck_r0 + (P.neck_r1 - P.neck_r0) * t - 0.02, 0.05};
        mane.push_back({c, 0.03, 0.06, t < 0.5 ? mix(CHEST, NECK, 0.5 + t) : one(NECK)});
    }
    tube(s, mane, 6);
    s.cell = C_HORSEBLACK;
    std::vector<Ring> t;
    V3 root{0, P.body_y + 0.2, P.z_rear + 0.14};
    for (int i = 0; i <= 6; ++i) {
        const double u = i / 6.0;
        V3 c = root + V3{0, -0.9 * u, 0.22 * u - 0.05 * u * u};
        const double r = 0.05 + 0.04 * std::sin(PI * u * 0.8);
        t.push_back({c, r, r * 0.8, mix(HIPS, TAIL, std::min(1.0, 0.5 + u))});
    }
    tube(s, t, 8);
    // The saddle: a red blanket, the leather seat with its pommel and cantle, stirrups.
    const double top = P.body_y + P.ry;
    const double zc = -0.16;
    s.cell = C_BLANKET;
    blob(s, {0, top - 0.05, zc + 0.04}, {P.rx + 0.04, 0.07, 0.34}, one(SPINE), 14, 8);
    s.cell = C_LEATHER;
    blob(s, {0, top + 0.0, zc}, {P.rx * 0.75, 0.07, 0.26}, one(SPINE), 14, 8);
    blob(s, {0, top + 0.07, zc - 0.22}, {0.07, 0.07, 0.05}, one(SPINE), 8, 5);
    blob(s, {0, top + 0.06, zc + 0.22}, {0.13, 0.06, 0.04}, one(SPINE), 8, 5);
    for (int e = -1; e <= 1; e += 2) {
        const double x = e * (P.rx + 0.05);
        std::vector<Ring> strap = {{{x, top - 0.02, zc}, 0.008, 0.025, one(SPINE)},
                                   {{x, P.body_y - 0.25, zc}, 0.008, 0.025, one(SPINE)}};
        tube(s, strap, 4);
        s.cell = C_METAL;
        std::vector<Ring> iron = {{{x, P.body_y - 0.25, zc - 0.06}, 0.02, 0.02, one(SPINE)},
                                  {{x, P.body_y - 0.32, zc}, 0.02, 0.02, one(SPINE)},
                                  {{x, P.body_y - 0.25, zc + 0.06}, 0.02, 0.02, one(SPINE)}};
        tube(s, iron, 5);
        s.cell = C_LEATHER;
    }
    // A girth round the belly.
    std::vector<Ring> girth;
    for (int i = 0; i <= 10; ++i) {
        const double a = PI * i / 10.0;
        girth.push_back({{(P.rx + 0.015) * std::cos(a), P.body_y - (P.ry + 0.01) * std::sin(a) * 0.95, zc - 0.02},
                         0.02, 0.02, one(SPINE)});
    }
    tube(s, girth, 4);
}

// The species, each its body plan and the parts of its own.
struct Species {
    Plan plan;
    void (*extras)(Shape&, const Plan&);
};

const Species species[] = {
    {.plan = {.node = "deer", .body_y = 0.82, .z_front = -0.5, .z_rear = 0.46, .rx = 0.16, .ry = 0.22,
     .front_k = 0.95, .rear_k = 0.95, .leg_x = 0.1, .leg_r = 0.055, .leg_r_low = 0.026, .foot_r = 0.028,
     .neck0 = {0, 0.97, -0.43}, .neck1 = {0, 1.3, -0.63}, .neck_r0 = 0.11, .neck_r1 = 0.068,
     .head_c = {0, 1.35, -0.71}, .head_r = {0.07, 0.075, 0.1}, .snout_len = 0.17, .snout_r = 0.05,
     .snout_drop = 0.45, .body = C_DEER, .belly = C_WHITE, .dark = C_BLACK, .legs = C_DEER, .hoof = C_HOOF},
     .extras = deer_extras},
    {.plan = {.node = "elk", .body_y = 1.18, .z_front = -0.85, .z_rear = 0.8, .rx = 0.26, .ry = 0.32,
     .front_k = 1.05, .rear_k = 0.92, .leg_x = 0.15, .leg_r = 0.085, .leg_r_low = 0.038, .foot_r = 0.042,
     .neck0 = {0, 1.38, -0.74}, .neck1 = {0, 1.8, -1.05}, .neck_r0 = 0.2, .neck_r1 = 0.12,
     .head_c = {0, 1.86, -1.14}, .head_r = {0.1, 0.11, 0.15}, .snout_len = 0.27, .snout_r = 0.07,
     .snout_drop = 0.55, .body = C_ELK, .belly = C_ELK, .dark = C_BLACK, .legs = C_MANE, .hoof = C_HOOF},
     .extras = elk_extras},
    {.plan = {.node = "bear", .body_y = 0.62, .z_front = -0.68, .z_rear = 0.62, .rx = 0.3, .ry = 0.32,
     .front_k = 1.0, .rear_k = 1.0, .hump = 0.08, .leg_x = 0.17, .leg_r = 0.11, .leg_r_low = 0.085, .foot_r = 0.075,
     .neck0 = {0, 0.7, -0.58}, .neck1 = {0, 0.74, -0.82}, .neck_r0 = 0.24, .neck_r1 = 0.18,
     .head_c = {0, 0.76, -0.92}, .head_r = {0.16, 0.15, 0.16}, .snout_len = 0.17, .snout_r = 0.075,
     .snout_drop = 0.25, .body = C_BEAR, .belly = C_BEAR, .dark = C_BLACK, .legs = C_BEAR, .hoof = C_BEAR},
     .extras = bear_extras},
    {.plan = {.node = "fox", .body_y = 0.32, .z_front = -0.3, .z_rear = 0.28, .rx = 0.08, .ry = 0.095,
     .front_k = 1.0, .rear_k = 0.9, .leg_x = 0.05, .leg_r = 0.026, .leg_r_low = 0.013, .foot_r = 0.018,
     .neck0 = {0, 0.38, -0.26}, .neck1 = {0, 0.45, -0.36}, .neck_r0 = 0.06, .neck_r1 = 0.045,
     .head_c = {0, 0.47, -0.41}, .head_r = {0.055, 0.05, 0.06}, .snout_len = 0.1, .snout_r = 0.026,
     .snout_drop = 0.12, .body = C_FOX, .belly = C_FOXWHITE, .dark = C_FOXBLACK, .legs = C_FOXBLACK,
     .hoof = C_FOXBLACK}, .extras = fox_extras},
    {.plan = {.node = "marmot", .body_y = 0.17, .z_front = -0.22, .z_rear = 0.22, .rx = 0.12, .ry = 0.11,
     .front_k = 0.85, .rear_k = 1.15, .leg_x = 0.075, .leg_r = 0.035, .leg_r_low = 0.025, .foot_r = 0.022,
     .neck0 = {0, 0.19, -0.18}, .neck1 = {0, 0.23, -0.24}, .neck_r0 = 0.08, .neck_r1 = 0.065,
     .head_c = {0, 0.25, -0.28}, .head_r = {0.065, 0.06, 0.07}, .snout_len = 0.045, .snout_r = 0.035,
     .snout_drop = 0.25, .body = C_MARMOT, .belly = C_BELLY, .dark = C_BLACK, .legs = C_MARMOT, .hoof = C_BLACK},
     .extras = marmot_extras},
    {.plan = {.node = "hare", .body_y = 0.2, .z_front = -0.2, .z_rear = 0.2, .rx = 0.085, .ry = 0.1, .front_k = 0.8,
     .rear_k = 1.2, .hump = 0.02, .leg_x = 0.05, .leg_r = 0.024, .leg_r_low = 0.016, .foot_r = 0.02,
     .hind_long = 0.1, .neck0 = {0, 0.24, -0.16}, .neck1 = {0, 0.3, -0.2}, .neck_r0 = 0.06, .neck_r1 = 0.05,
     .head_c = {0, 0.32, -0.24}, .head_r = {0.045, 0.05, 0.06}, .snout_len = 0.04, .snout_r = 0.028,
     .snout_drop = 0.3, .body = C_HARE, .belly = C_HAREWHITE, .dark = C_BLACK, .legs = C_HAREWHITE,
     .hoof = C_HAREWHITE}, .extras = hare_extras},
    {.plan = {.node = "horse", .body_y = 1.22, .z_front = -0.88, .z_rear = 0.84, .rx = 0.27, .ry = 0.33,
     .front_k = 1.0, .rear_k = 1.0, .leg_x = 0.16, .leg_r = 0.09, .leg_r_low = 0.045, .foot_r = 0.055,
     .neck0 = {0, 1.42, -0.72}, .neck1 = {0, 1.95, -1.08}, .neck_r0 = 0.2, .neck_r1 = 0.11,
     .head_c = {0, 1.96, -1.2}, .head_r = {0.1, 0.11, 0.14}, .snout_len = 0.42, .snout_r = 0.075,
     .snout_drop = 1.05, .body = C_HORSE, .belly = C_HORSE, .dark = C_HORSEBLACK, .legs = C_HORSE,
     .hoof = C_HORSEBLACK}, .extras = horse_extras},
};

void animal_add(GltfDoc& d, const Plan& P, void (*extras)(Shape&, const Plan&)) {
    Shape s;
    s.p.material = P.node;
    s.p.base_tex = "animals.png";
    Rig rig;
    quad_body(s, P, &rig);
    extras(s, P);
    normals(s.p);
    d.meshes.push_back({s.p});
    const int mesh = (int)d.meshes.size() - 1;
    const int m = gltf_node_add(&d, P.node, -1, 0, 0, 0);
    d.nodes[m].mesh = mesh;
    d.nodes[m].skin = (int)d.skins.size();
    GwSkin sk;
    std::vector<int> idx(NJ);
    for (int j = 0; j < NJ; ++j) {
        const int par = joint_parent[j];
        V3 rel = par < 0 ? rig.j[j] : rig.j[j] - rig.j[par];
        idx[j] = gltf_node_add(&d, joint_names[j], par < 0 ? -1 : idx[par], (float)q16(rel.x), (float)q16(rel.y),
                               (float)q16(rel.z));
        sk.joints.push_back(idx[j]);
    }
    d.skins.push_back(sk);
    gltf_bind_from_rest(&d, (int)d.skins.size() - 1);
}

// A 128 x 128 image of 8 x 8 colour cells of 16 pixels, each with a faint grain of fur or feather:
// noise of amplitude amp over the pixel grid scaled by (fx, fy).
int cell_palette_write(const std::string& path, const unsigned char (*colours)[3], int count, double amp, double fx,
                       double fy, int seed) {
    const int N = 128, cell = 16;
    std::vector<unsigned char> px((size_t)N * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int c = (y / cell) * 8 + x / cell;
            unsigned char* p = &px[((size_t)y * N + x) * 4];
            const unsigned char* col = c < count ? colours[c] : colours[0];
            const int g = (int)(amp * gen_noise(x * fx, y * fy, seed));
            for (int k = 0; k < 3; ++k) p[k] = (unsigned char)std::clamp((int)col[k] + g, 0, 255);
            p[3] = 255;
        }
    return gen_png_write(path, N, N, 4, 8, px.data());
}

int palette_write(const std::string& path) { return cell_palette_write(path, palette, C_COUNT, 6.0, 0.9, 0.9, 71); }

// ---- Birds: kit/birds/birds.gltf ----
// "jay" a Steller's jay, blue with a black crested head; "raven" all black with a heavy bill and a
// wedge tail; "eagle" a broad-winged brown golden eagle with a pale nape. Facing -z, feet on y = 0.
// Joints: body (root), head, tail, wing_l, wing_r. The wings are spread and swept back in the bind
// pose for flight; the perched pose turns them 1.2 rad down about the body's long axis, folding them
// against the flanks.
enum BirdJoint { B_BODY, B_HEAD, B_TAIL, B_WING_L, B_WING_R, BNJ };
const char* const bird_joint_names[BNJ] = {"body", "head", "tail", "wing_l", "wing_r"};

enum BirdCell { BC_JAY, BC_JAYDARK, BC_BLACK, BC_RAVEN, BC_BILL, BC_EAGLE, BC_NAPE, BC_YELLOW, BC_EAGLEDARK, BC_COUNT };
const unsigned char bird_palette[BC_COUNT][3] = {{38, 78, 160}, {22, 30, 60},  {18, 18, 22},
                                                 {30, 30, 38},  {40, 38, 36},  {104, 70, 40},
                                                 {190, 150, 84}, {220, 180, 40}, {66, 44, 28}};

struct BirdPlan {
    const char* node;
    double len;         // bill to tail tip
    double body_y;      // body centre height perched
    V3 body_r;          // body half width, half height, half length
    double head_r;      // skull radius
    double bill_len, bill_r;
    double tail_len, tail_w;
    double span, chord;  // one wing's length and its width at the root
    double leg;          // leg length under the body
    int body, head, wing, tail, bill, feet, tip;  // cells
    double crest = 0.0;  // crest length (jay)
};

const BirdPlan bird_plans[] = {
    {.node = "jay", .len = 0.31, .body_y = 0.1, .body_r = {0.04, 0.042, 0.075}, .head_r = 0.03, .bill_len = 0.03,
     .bill_r = 0.008, .tail_len = 0.13, .tail_w = 0.035, .span = 0.21, .chord = 0.1, .leg = 0.05, .body = BC_JAY,
     .head = BC_BLACK, .wing = BC_JAY, .tail = BC_JAY, .bill = BC_BLACK, .feet = BC_BLACK, .tip = BC_JAYDARK,
     .crest = 0.05},
    {.node = "raven", .len = 0.62, .body_y = 0.19, .body_r = {0.075, 0.08, 0.15}, .head_r = 0.05, .bill_len = 0.075,
     .bill_r = 0.018, .tail_len = 0.22, .tail_w = 0.07, .span = 0.58, .chord = 0.2, .leg = 0.1, .body = BC_RAVEN,
     .head = BC_RAVEN, .wing = BC_BLACK, .tail = BC_BLACK, .bill = BC_BILL, .feet = BC_BILL, .tip = BC_BLACK},
    {.node = "eagle", .len = 0.85, .body_y = 0.3, .body_r = {0.11, 0.12, 0.21}, .head_r = 0.065, .bill_len = 0.06,
     .bill_r = 0.022, .tail_len = 0.3, .tail_w = 0.11, .span = 1.0, .chord = 0.38, .leg = 0.15, .body = BC_EAGLE,
     .head = BC_EAGLE, .wing = BC_EAGLE, .tail = BC_EAGLEDARK, .bill = BC_YELLOW, .feet = BC_YELLOW,
     .tip = BC_EAGLEDARK},
};

struct BirdRig {
    V3 j[BNJ];
};

void bird_build(Shape& s, const BirdPlan& P, BirdRig* rig) {
    const V3 r = P.body_r;
    const V3 bc{0, P.body_y, 0};
    rig->j[B_BODY] = bc;
    // Body: a plump ellipsoid, the breast forward and a little higher.
    s.cell = P.body;
    blob(s, bc, {r.x, r.y, r.z}, one(B_BODY), 14, 9);
    blob(s, bc + V3{0, r.y * 0.25, -r.z * 0.55}, {r.x * 0.85, r.y * 0.8, r.z * 0.5}, one(B_BODY), 12, 8);
    // Head on a short neck.
    const V3 hc = bc + V3{0, r.y * 1.05, -r.z * 0.95};
    rig->j[B_HEAD] = bc + V3{0, r.y * 0.6, -r.z * 0.75};
    s.cell = P.head;
    blob(s, hc, {P.head_r * 0.9, P.head_r, P.head_r * 1.1}, one(B_HEAD), 12, 8);
    tube(s, {{rig->j[B_HEAD] + V3{0, -r.y * 0.2, 0.02 * P.len}, r.x * 0.7, r.y * 0.6, one(B_BODY)},
             {hc + V3{0, -P.head_r * 0.3, P.head_r * 0.3}, P.head_r * 0.8, P.head_r * 0.8, one(B_HEAD)}},
         10);
    if (P.node == std::string("eagle")) {
        s.cell = BC_NAPE;
        blob(s, hc + V3{0, P.head_r * 0.2, P.head_r * 0.55}, {P.head_r * 0.85, P.head_r * 0.75, P.head_r * 0.8},
             one(B_HEAD), 10, 7);
    }
    if (P.crest > 0) {
        s.cell = P.head;
        const V3 dir = unit(V3{0, 1.0, 0.75});
        blob_along(s, hc + V3{0, P.head_r * 0.7, P.head_r * 0.1} + dir * (P.crest * 0.45), dir,
                   {P.head_r * 0.45, P.head_r * 0.3, P.crest * 0.5}, one(B_HEAD), 8, 6);
    }
    // Bill, hooked down a little for the raven and the eagle.
    s.cell = P.bill;
    const V3 bdir = unit(V3{0, -0.25, -1});
    blob_along(s, hc + V3{0, -P.head_r * 0.1, -P.head_r * 0.9} + bdir * (P.bill_len * 0.5), bdir,
               {P.bill_r, P.bill_r * 1.1, P.bill_len * 0.55}, one(B_HEAD), 8, 6);
    // Eyes.
    s.cell = BC_BLACK;
    for (int e = -1; e <= 1; e += 2)
        blob(s, hc + V3{e * P.head_r * 0.78, P.head_r * 0.2, -P.head_r * 0.35}, {P.head_r * 0.16, P.head_r * 0.16, P.head_r * 0.16},
             one(B_HEAD), 6, 4);
    // Tail: a flat fan behind the rump, fanning wider at the tip (a wedge for the raven).
    rig->j[B_TAIL] = bc + V3{0, r.y * 0.1, r.z * 0.8};
    s.cell = P.tail;
    std::vector<Ring> tl;
    for (int i = 0; i <= 4; ++i) {
        const double u = i / 4.0;
        const V3 c = rig->j[B_TAIL] + V3{0, -0.18 * P.tail_len * u, P.tail_len * u};
        const double w = P.tail_w * (0.55 + 0.6 * u) * (P.node == std::string("raven") ? 1.0 - 0.35 * u * u : 1.0);
        tl.push_back({c, w, P.tail_w * 0.12 * (1.2 - 0.6 * u), mix(B_BODY, B_TAIL, std::min(1.0, 0.3 + u))});
    }
    tube(s, tl, 8);
    // Legs and feet.
    s.cell = P.feet;
    for (int e = -1; e <= 1; e += 2) {
        const V3 hip = bc + V3{e * r.x * 0.4, -r.y * 0.6, r.z * 0.05};
        const V3 foot{e * r.x * 0.4, 0.004, -r.z * 0.05};
        tube(s, {{hip, P.bill_r * 0.9, P.bill_r * 0.9, one(B_BODY)}, {foot, P.bill_r * 0.6, P.bill_r * 0.6, one(B_BODY)}},
             6);
        blob_along(s, foot + V3{0, 0, -P.leg * 0.25}, {0, 0, -1}, {P.bill_r * 0.7, P.bill_r * 0.4, P.leg * 0.35},
                   one(B_BODY), 6, 4);
    }
    // Wings from the shoulders, spread and swept back; the outer feathers in the tip colour.
    for (int e = -1; e <= 1; e += 2) {
        const int j = e < 0 ? B_WING_L : B_WING_R;
        const V3 sh = bc + V3{e * r.x * 0.75, r.y * 0.45, -r.z * 0.3};
        rig->j[j] = sh;
        const V3 dir = unit(V3{(double)e, 0.02, 0.3});
        s.cell = P.wing;
        blob_along(s, sh + dir * (P.span * 0.3) + V3{0, 0, P.chord * 0.25}, dir,
                   {P.chord * 0.5, P.chord * 0.07, P.span * 0.33}, one(j), 10, 6);
        const V3 dir2 = unit(V3{(double)e, 0.0, 0.55});
        s.cell = P.tip;
        blob_along(s, sh + dir * (P.span * 0.55) + dir2 * (P.span * 0.2) + V3{0, 0, P.chord * 0.2}, dir2,
                   {P.chord * 0.33, P.chord * 0.05, P.span * 0.27}, one(j), 10, 6);
    }
}

void bird_add(GltfDoc& d, const BirdPlan& P) {
    Shape s;
    s.p.material = P.node;
    s.p.base_tex = "birds.png";
    BirdRig rig;
    bird_build(s, P, &rig);
    normals(s.p);
    d.meshes.push_back({s.p});
    const int mesh = (int)d.meshes.size() - 1;
    const int m = gltf_node_add(&d, P.node, -1, 0, 0, 0);
    d.nodes[m].mesh = mesh;
    d.nodes[m].skin = (int)d.skins.size();
    GwSkin sk;
    int idx[BNJ];
    for (int j = 0; j < BNJ; ++j) {
        const int par = j == B_BODY ? -1 : B_BODY;
        V3 rel = par < 0 ? rig.j[j] : rig.j[j] - rig.j[par];
        idx[j] = gltf_node_add(&d, bird_joint_names[j], par < 0 ? -1 : idx[par], (float)q16(rel.x), (float)q16(rel.y),
                               (float)q16(rel.z));
        sk.joints.push_back(idx[j]);
    }
    d.skins.push_back(sk);
    gltf_bind_from_rest(&d, (int)d.skins.size() - 1);
}

int bird_palette_write(const std::string& path) {
    return cell_palette_write(path, bird_palette, BC_COUNT, 5.0, 1.3, 0.7, 83);
}

}  // namespace

int gen_birds(const std::string& out) {
    const std::string dir = out + "/assets/kit/birds";
    if (!mkdir_p(dir)) return 0;
    GltfDoc d;
    for (const BirdPlan& P : bird_plans) bird_add(d, P);
    return gltf_write(d, dir, "birds") && bird_palette_write(dir + "/birds.png");
}

int gen_animals(const std::string& out) {
    const std::string dir = out + "/assets/kit/animals";
    if (!mkdir_p(dir)) return 0;
    GltfDoc d;
    for (const Species& sp : species) animal_add(d, sp.plan, sp.extras);
    return gltf_write(d, dir, "animals") && palette_write(dir + "/animals.png");
}
