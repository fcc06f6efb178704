// The hiker models: two skinned bodies (hiker_m 1.75 m, hiker_f 1.65 m) with sixteen joints, each
// carrying the whole wardrobe as separate primitives named <body>.<type>.<piece>.<suffix>, and the
// single-mesh hiker with its five hk_ materials. Rest pose: standing, arms hanging, facing -z.
#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gen_common.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

// Builds the hikers' meshes, skeletons and textures and writes them out. body_make fixes the
// joints; helpers such as torso, arm, leg and hair_shell turn a body into cross-sections or
// ellipsoids, which tube and ellipsoid emit through vert and tri. vert weights a vertex by its
// position, using the zone set on the PB and the body in cur_body, so both must be right before
// geometry is added. The piece functions collect primitives by suffix in a Builder, and the
// writers snap them to a grid, compute their normals, add the joint nodes and write the document.
const float PI = 3.14159265f;

// These values are the joint indices stored in the vertices and the order in which skeleton adds
// the nodes. A parent must come before its children, and joint_names and joint_parent must keep
// the same order. Only the right hand has a joint of its own.
enum Joint { HIPS, SPINE, CHEST, NECK, HEAD, UARM_L, FARM_L, UARM_R, FARM_R, THIGH_L, SHIN_L, FOOT_L, THIGH_R,
             SHIN_R, FOOT_R, HAND_R, NJ };
const char* const joint_names[NJ] = {"hips",      "spine",   "chest",  "neck",    "head",   "upper_arm_l",
                                     "forearm_l", "upper_arm_r", "forearm_r", "thigh_l", "shin_l", "foot_l",
                                     "thigh_r",   "shin_r",  "foot_r", "hand_r"};
// Parents as Joint values, with -1 for the root. skeleton turns parent p into node 1 + p, because
// the model node takes index 0.
const int joint_parent[NJ] = {-1, HIPS, SPINE, CHEST, NECK, CHEST, UARM_L, CHEST, UARM_R, HIPS, THIGH_L, SHIN_L,
                              HIPS, THIGH_R, SHIN_R, FARM_R};

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float len(V3 a) { return std::sqrt(dot(a, a)); }
V3 lerp3(V3 a, V3 b, float t) { return a + (b - a) * t; }
float lerpf(float a, float b, float t) { return a + (b - a) * t; }
// The edges may be given in falling order, which torso and skirt use for ramps that grow
// downwards: sstep(1.05, 0.84, 0.945) is halfway and gives 0.5. Equal edges would divide by zero.
float sstep(float e0, float e1, float v) {
    float t = (v - e0) / (e1 - e0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// Body measurements; the female body is the male one scaled to 1.65 m with its own widths.
struct Body {
    // Starts the names of the primitives, and the shape helpers compare it with 'f' to pick
    // proportions.
    char letter;
    float k;  // height scale
    // Rest positions of the joints in model space, in metres; skeleton turns them into offsets
    // from the parent.
    V3 j[NJ];
    // Half widths in metres, measured from the body's middle. They are not multiplied by k, so
    // each body gives its own.
    float shoulder_x, hip_w, waist_w, chest_w, bust, shoulder_w;
};

// Heights are written for the 1.75 m body and multiplied by k, about 0.943 for the female one,
// while widths are chosen per body. Feet rest at y = 0, and a negative x is the left side.
Body body_make(int f) {
    Body b;
    b.letter = f ? 'f' : 'm';
    b.k = f ? 1.65f / 1.75f : 1.0f;
    float k = b.k;
    float sx = f ? 0.166f : 0.186f;
    b.shoulder_x = sx;
    b.hip_w = f ? 0.182f : 0.166f;
    b.waist_w = f ? 0.128f : 0.148f;
    b.chest_w = f ? 0.150f : 0.170f;
    b.bust = f ? 0.030f : 0.0f;
    b.shoulder_w = f ? 0.160f : 0.182f;
    float hx = f ? 0.095f : 0.090f;
    b.j[HIPS] = {0, 0.95f * k, 0};
    b.j[SPINE] = {0, 1.05f * k, 0};
    b.j[CHEST] = {0, 1.25f * k, 0};
    b.j[NECK] = {0, 1.47f * k, 0};
    b.j[HEAD] = {0, 1.555f * k, 0};
    // The arms hang clear of the hips: the wrist stands far enough out that a hand, and the cuff of a
    // jacket's sleeve, pass beside the jacket's hem rather than through it; the elbow lies on the way.
    const float wx = b.hip_w + 0.07f, ex = sx + (wx - sx) * 0.45f;
    // For the male body wx is 0.236 and ex is 0.186 + 0.05 * 0.45 = 0.2085, so the arm slants
    // outwards evenly from shoulder to wrist.
    b.j[UARM_L] = {-sx, 1.42f * k, 0.005f};
    b.j[FARM_L] = {-ex, 1.125f * k, 0.02f};
    b.j[UARM_R] = {sx, 1.42f * k, 0.005f};
    b.j[FARM_R] = {ex, 1.125f * k, 0.02f};
    b.j[HAND_R] = {wx, 0.865f * k, -0.005f};
    b.j[THIGH_L] = {-hx, 0.91f * k, 0};
    b.j[SHIN_L] = {-hx - 0.004f, 0.50f * k, -0.005f};
    b.j[FOOT_L] = {-hx - 0.006f, 0.085f * k, 0.02f};
    b.j[THIGH_R] = {hx, 0.91f * k, 0};
    b.j[SHIN_R] = {hx + 0.004f, 0.50f * k, -0.005f};
    b.j[FOOT_R] = {hx + 0.006f, 0.085f * k, 0.02f};
    // Rounds to the 1/65536 grid that the vertices use too. Differences of such small grid numbers
    // are exact in float, so the joint offsets that skeleton forms lie on the grid as well.
    for (V3& v : b.j) v = {std::lround(v.x * 65536.0f) / 65536.0f, std::lround(v.y * 65536.0f) / 65536.0f,
                           std::lround(v.z * 65536.0f) / 65536.0f};
    return b;
}

// Only the right wrist is stored, as HAND_R; the left one is its mirror image in x.
V3 wrist(const Body& b, int side) {
    V3 w = b.j[HAND_R];
    if (side < 0) w.x = -w.x;
    return w;
}

// Joint weights of one vertex: up to two joints.
struct W {
    // Equal joints mean that the vertex follows one joint alone; vert then writes a single full
    // weight.
    int j0, j1;
    float w1;  // weight of j1; j0 has 1 - w1
};

// Weight zones: which chain a vertex follows.
enum Zone { Z_TORSO, Z_ARM_L, Z_ARM_R, Z_LEG_L, Z_LEG_R, Z_FOOT_L, Z_FOOT_R, Z_HEAD, Z_HAIR, Z_SKIRT, Z_HIPS };

// The body that zone_weight measures against. The writers set it before building any piece, and
// the Body must stay alive for as long as vertices are added.
const Body* cur_body = nullptr;

// Parameter of p along the polyline a-b-c: segment 0 or 1 and the arc position in metres.
void chain2(V3 a, V3 b, V3 c, V3 p, int* seg, float* from_b) {
    // Projects p onto both segments and takes the nearer one; a tie goes to the first. Neither
    // segment may have zero length, as its squared length is a divisor.
    V3 ab = b - a, bc = c - b;
    float t0 = dot(p - a, ab) / dot(ab, ab);
    float t1 = dot(p - b, bc) / dot(bc, bc);
    // The distance uses the parameter clamped to the segment, while from_b uses the unclamped one,
    // so it goes on growing past the ends. With segments of 0.4 m, t0 = 0.75 gives -0.1 and t1 =
    // 0.25 gives +0.1.
    float d0 = len(p - (a + ab * (t0 < 0 ? 0 : (t0 > 1 ? 1 : t0))));
    float d1 = len(p - (b + bc * (t1 < 0 ? 0 : (t1 > 1 ? 1 : t1))));
    *seg = d0 <= d1 ? 0 : 1;
    // Signed distance past the middle joint along the chain.
    *from_b = *seg == 0 ? -(1.0f - t0) * len(ab) : t1 * len(bc);
}

// At the joint both sides weigh half; from r before it a holds the vertex alone, and from r past
// it b does.
W blend(int a, int b, float s, float r) {
    // s: distance past the joint between a and b; r: half width of the blend.
    return W{a, b, sstep(-r, r, s)};
}

// Weights a vertex of an arm or leg. A vertex holds only two joints, so one blend applies at a
// time: parent with top near the root, mid with tip near the end, top with mid elsewhere. The
// blend zones must therefore be short beside the limb. A negative parent or tip switches that
// blend off.
W limb_weight(int top, int mid, V3 pa, V3 pb, V3 pc, V3 p, int parent, float parent_r, int tip,
              V3 ptip, float tip_r) {
    int seg;
    float s;
    chain2(pa, pb, pc, p, &seg, &s);
    W w = blend(top, mid, s, 0.045f);
    // Near the top, the parent takes part; near the end, the tip joint.
    float from_top = dot(p - pa, (pb - pa) * (1.0f / len(pb - pa)));
    // from_top runs along the upper segment: at the joint itself parent and top share the vertex
    // equally, and parent_r above it the parent holds it alone. The test on w1 keeps this blend
    // away from vertices that already follow the middle joint.
    if (parent >= 0 && from_top < parent_r && w.w1 < 0.01f) return W{parent, top, sstep(-parent_r, parent_r, from_top)};
    if (tip >= 0) {
        // Measured along the lower segment from ptip. Anything more than tip_r beyond it belongs
        // wholly to the tip joint, which makes a hand or foot rigid.
        float past = dot(p - ptip, (pc - pb) * (1.0f / len(pc - pb)));
        if (past > -tip_r) return W{mid, tip, sstep(-tip_r, tip_r, past)};
    }
    return w;
}

// Chooses the joints for a rest-pose position. Clothes and skin in the same zone and place get the
// same weights, so they bend together and the skin stays under the cloth.
W zone_weight(Zone z, V3 p) {
    const Body& b = *cur_body;
    switch (z) {
    case Z_TORSO: {
        float y = p.y;
        W w;
        // Each blend is finished before the next branch takes over. On the male body hips turn
        // into spine between 0.95 and 1.05, spine into chest between 1.08 and 1.22, and chest into
        // neck around 1.47, so the changes of branch leave no jump in the weights.
        if (y < b.j[SPINE].y) w = blend(HIPS, SPINE, y - (b.j[HIPS].y + b.j[SPINE].y) * 0.5f, 0.05f);
        else if (y < b.j[CHEST].y + 0.05f) w = blend(SPINE, CHEST, y - (b.j[SPINE].y + b.j[CHEST].y) * 0.5f, 0.07f);
        else w = blend(CHEST, NECK, y - b.j[NECK].y, 0.025f);
        // The shoulders follow the upper arms a little.
        float ax = std::fabs(p.x);
        // The product of an outward and an upward ramp, so only the top outer corner of the torso
        // takes part. The arm gets half the weight at most, and only where the torso's own blend
        // rests on its first joint, because there is no room for a third.
        float sh = sstep(b.shoulder_x - 0.075f, b.shoulder_x - 0.005f, ax) * sstep(1.28f * b.k, 1.40f * b.k, y);
        if (sh > 0.01f && w.w1 < 0.01f) return W{w.j0, p.x < 0 ? UARM_L : UARM_R, 0.5f * sh};
        return w;
    }
    case Z_ARM_L:
    case Z_ARM_R: {
        int s = z == Z_ARM_L ? -1 : 1;
        int ua = s < 0 ? UARM_L : UARM_R, fa = s < 0 ? FARM_L : FARM_R;
        V3 w = wrist(b, s);
        // The chain runs on past the wrist, so that the hand's vertices still project onto the
        // lower segment.
        V3 tip = w + V3{0.01f * s, -0.2f * b.k, 0};
        // The right hand blends into HAND_R over 2 cm on each side of the wrist. The left side
        // passes -1, since it has no hand joint, and its hand stays with the forearm.
        return limb_weight(ua, fa, b.j[ua], b.j[fa], tip, p, CHEST, 0.035f, s > 0 ? HAND_R : -1, w, 0.02f);
    }
    case Z_LEG_L:
    case Z_LEG_R: {
        int s = z == Z_LEG_L ? -1 : 1;
        int th = s < 0 ? THIGH_L : THIGH_R, sh = s < 0 ? SHIN_L : SHIN_R, ft = s < 0 ? FOOT_L : FOOT_R;
        // The ankle is both the end of the chain and the tip, so the lowest part of a trouser leg
        // or boot shaft passes from shin to foot within 2.5 cm of it.
        return limb_weight(th, sh, b.j[th], b.j[sh], b.j[ft], p, HIPS, 0.05f, ft, b.j[ft], 0.025f);
    }
    case Z_FOOT_L:
    case Z_FOOT_R: {
        int s = z == Z_FOOT_L ? -1 : 1;
        int sh = s < 0 ? SHIN_L : SHIN_R, ft = s < 0 ? FOOT_L : FOOT_R;
        // Depends on height alone: all foot up to 1 cm above the ankle joint, all shin from 7 cm
        // above it.
        return W{sh, ft, 1.0f - sstep(b.j[ft].y + 0.01f, b.j[ft].y + 0.07f, p.y)};
    }
    case Z_HEAD:
        // The weights depend only on y here. Above this height everything is rigid on the head, so
        // eyes, brows and hair move exactly with the skull.
        if (p.y < b.j[HEAD].y + 0.02f) {
            if (p.y < b.j[NECK].y + 0.01f) return blend(CHEST, NECK, p.y - b.j[NECK].y, 0.02f);
            return blend(NECK, HEAD, p.y - b.j[HEAD].y, 0.03f);
        }
        return W{HEAD, HEAD, 0};
    case Z_HAIR:
        // Long hair hangs from the head and rests on the back and shoulders lower down.
        return blend(CHEST, HEAD, p.y - (b.j[NECK].y + 0.03f), 0.06f);
    case Z_SKIRT: {
        int th = p.x < 0 ? THIGH_L : THIGH_R;
        // The thigh's share grows from 5 cm under the hips to 0.7 at knee height. It fades to
        // nothing at x = 0, where the choice flips from left to right thigh; without that fade the
        // cloth would tear along the middle when the legs part.
        float f = sstep(b.j[HIPS].y - 0.05f, b.j[SHIN_L].y, p.y) * sstep(0.0f, 0.08f, std::fabs(p.x)) * 0.7f;
        return W{HIPS, th, f};
    }
    case Z_HIPS:
        return W{HIPS, HIPS, 0};
    }
    return W{HIPS, HIPS, 0};
}

// Primitive under construction.
struct PB {
    GwPrim p;
    // vert reads zone and cell for each vertex as it is added, so they work like a pen's settings:
    // a change affects only what is added later, and a value stays until it is set again.
    Zone zone = Z_TORSO;
    int cell = -1;  // >= 0: every vertex samples one cell of the 4 x 4 colour atlas
    // uscale counts texture repeats around a tube, vscale repeats per metre along it.
    float uscale = 1.0f, vscale = 4.0f;
};

// Appends one vertex to positions, texture coordinates, joints and weights together, which must
// stay the same length, and returns its index. Normals come later, from normals().
int vert(PB& pb, V3 pos, float u, float v) {
    GwPrim& p = pb.p;
    int i = (int)p.pos.size() / 3;
    p.pos.insert(p.pos.end(), {pos.x, pos.y, pos.z});
    if (pb.cell >= 0) {
        // The middle of the cell, so that filtering does not mix in a neighbour's colour. Cell 6
        // is column 2, row 1, which gives (0.625, 0.375).
        u = ((float)(pb.cell % 4) + 0.5f) / 4.0f;
        v = ((float)(pb.cell / 4) + 0.5f) / 4.0f;
    }
    p.uv.insert(p.uv.end(), {u, v});
    W w = zone_weight(pb.zone, pos);
    // A full weight on one joint is written as exactly 1 with the other slots at zero, so no slot
    // names a joint that has no influence.
    if (w.j0 == w.j1 || w.w1 <= 0.0f) {
        p.joints.insert(p.joints.end(), {(uint16_t)w.j0, 0, 0, 0});
        p.weights.insert(p.weights.end(), {1.0f, 0, 0, 0});
    } else if (w.w1 >= 1.0f) {
        p.joints.insert(p.joints.end(), {(uint16_t)w.j1, 0, 0, 0});
        p.weights.insert(p.weights.end(), {1.0f, 0, 0, 0});
    } else {
        p.joints.insert(p.joints.end(), {(uint16_t)w.j0, (uint16_t)w.j1, 0, 0});
        p.weights.insert(p.weights.end(), {1.0f - w.w1, w.w1, 0, 0});
    }
    return i;
}

V3 vpos(const PB& pb, int i) { return {pb.p.pos[3 * i], pb.p.pos[3 * i + 1], pb.p.pos[3 * i + 2]}; }

// A triangle wound so that its normal points away from 'inside'.
void tri(PB& pb, int a, int b, int c, V3 inside) {
    V3 pa = vpos(pb, a), pc = vpos(pb, c), pbb = vpos(pb, b);
    V3 n = cross(pbb - pa, pc - pa);
    V3 m = (pa + pbb + pc) * (1.0f / 3.0f);
    // Callers may pass the corners in any order as long as 'inside' really lies behind the face.
    // For a tube it is the middle of the two ring centres, for an ellipsoid its centre.
    if (dot(n, m - inside) < 0) std::swap(b, c);
    pb.p.idx.insert(pb.p.idx.end(), {(uint32_t)a, (uint32_t)b, (uint32_t)c});
}

// One cross-section of a tube: centre, half width along 'a', reach along +b and -b.
struct Ring {
    V3 c;
    // With b along +z, as for torso and limbs, rbp reaches to the back and rbn to the front,
    // because the hiker faces -z. With b along +y, as for feet, they reach up and down.
    float ra, rbp, rbn;
};

// Keeps the sign, since pow of a negative number with a fractional exponent is not a number.
// Exponents below 1 push the circle's points out towards the corners of a square.
float spow(float v, float e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }

// A tube through rings; 'a' and 'b' span the cross-sections; sq < 1 squares them off. Ends closed on request.
// wave: radial ripple amplitude (hair, puffer bands are done in texture).
void tube(PB& pb, const std::vector<Ring>& rings, V3 a, V3 b, int seg, bool cap0, bool cap1, float sq = 1.0f,
          float wave = 0.0f, int wave_n = 0) {
    int n = (int)rings.size();
    std::vector<int> base(n);
    float arc = 0;
    for (int i = 0; i < n; i++) {
        if (i > 0) arc += len(rings[i].c - rings[i - 1].c);
        base[i] = (int)pb.p.pos.size() / 3;
        // One vertex more than there are segments: the last lies on the first but carries the far
        // end of u, so the texture closes without running backwards. normals() joins the two
        // again.
        for (int s = 0; s <= seg; s++) {
            float th = 2 * PI * (float)s / (float)seg;
            float ca = spow(std::cos(th), sq), sb = spow(std::sin(th), sq);
            // The phase moves by 2.7 radians a ring, so the ripples wander around the tube instead
            // of forming straight ridges along it.
            float rr = 1.0f + (wave_n ? wave * std::sin((float)wave_n * th + 2.7f * (float)i) : 0.0f);
            float rb = sb > 0 ? rings[i].rbp : rings[i].rbn;
            V3 pos = rings[i].c + a * (ca * rings[i].ra * rr) + b * (sb * rb * rr);
            vert(pb, pos, (float)s / (float)seg * pb.uscale, arc * pb.vscale);
        }
    }
    for (int i = 0; i + 1 < n; i++) {
        V3 in = (rings[i].c + rings[i + 1].c) * 0.5f;
        for (int s = 0; s < seg; s++) {
            int p0 = base[i] + s, p1 = base[i] + s + 1, p2 = base[i + 1] + s, p3 = base[i + 1] + s + 1;
            tri(pb, p0, p1, p3, in);
            tri(pb, p0, p3, p2, in);
        }
    }
    for (int e = 0; e < 2; e++) {
        // A cap needs a neighbouring ring to know which way is out, so a tube of one ring stays
        // open.
        if (!(e == 0 ? cap0 : cap1) || n < 2) continue;
        int i = e == 0 ? 0 : n - 1;
        int j = e == 0 ? 1 : n - 2;
        V3 dir = rings[i].c - rings[j].c;
        float dl = len(dir);
        // The middle of the cap is pushed outwards by a quarter of the smaller of ra and rbp,
        // which makes a low dome: 0.04 m gives 1 cm. Rings with the same centre give no direction,
        // and then the cap is flat.
        V3 tip = rings[i].c + (dl > 0 ? dir * (0.25f * std::fmin(rings[i].ra, rings[i].rbp) / dl) : V3{0, 0, 0});
        int c = vert(pb, tip, 0.5f * pb.uscale, (arc + 0.02f) * pb.vscale);
        for (int s = 0; s < seg; s++) tri(pb, base[i] + s, base[i] + s + 1, c, rings[j].c);
    }
}

// An ellipsoid, optionally cut: only points with phi (from the top) below cut(theta) are kept.
// theta 0 faces -z (the front), increasing towards +x.
void ellipsoid(PB& pb, V3 c, V3 r, int nu, int nv, const std::function<float(float)>& cut = nullptr,
               const std::function<float(float, float)>& bump = nullptr, float front_r = -1) {
    // Vertices form a grid of nv + 1 rows by nu + 1 columns. The index arithmetic below relies on
    // nothing else being added in between.
    int base = (int)pb.p.pos.size() / 3;
    for (int i = 0; i <= nv; i++) {
        for (int s = 0; s <= nu; s++) {
            float th = 2 * PI * (float)s / (float)nu;
            float pmax = cut ? cut(th) : PI;
            // The rows are spread between the top and the cut for each theta separately, so the
            // last row lies exactly on the cut and a hairline comes out smooth, not stepped.
            float ph = pmax * (float)i / (float)nv;
            float k = bump ? 1.0f + bump(th, ph) : 1.0f;
            float dz = -std::cos(th);
            // Only the front half takes front_r, which lets a face be deeper than the back of the
            // head. Both halves meet where dz is 0, so there is no step.
            float rz = (dz < 0 && front_r > 0) ? front_r : r.z;
            V3 pos = c + V3{std::sin(ph) * std::sin(th) * r.x * k, std::cos(ph) * r.y * k, std::sin(ph) * dz * rz * k};
            vert(pb, pos, (float)s / (float)nu * pb.uscale, ph / PI * pb.vscale * 0.5f);
        }
    }
    for (int i = 0; i < nv; i++)
        for (int s = 0; s < nu; s++) {
            int p0 = base + i * (nu + 1) + s, p1 = p0 + 1, p2 = p0 + nu + 1, p3 = p2 + 1;
            // The first row is a single place repeated, so this triangle would have no area there.
            if (i > 0) tri(pb, p0, p1, p3, c);
            tri(pb, p0, p3, p2, c);
        }
}

// Smooth normals: face normals summed per vertex, then over vertices at the same place.
void normals(GwPrim& p) {
    // Must run once positions are final, since it reads both the shape and the shared places from
    // them, and it replaces any normals already in p.
    size_t nv = p.pos.size() / 3;
    std::vector<float> n(nv * 3, 0.0f);
    for (size_t t = 0; t + 2 < p.idx.size(); t += 3) {
        uint32_t a = p.idx[t], b = p.idx[t + 1], c = p.idx[t + 2];
        V3 pa{p.pos[3 * a], p.pos[3 * a + 1], p.pos[3 * a + 2]};
        V3 pb{p.pos[3 * b], p.pos[3 * b + 1], p.pos[3 * b + 2]};
        V3 pc{p.pos[3 * c], p.pos[3 * c + 1], p.pos[3 * c + 2]};
        // The cross product is left at its full length, twice the triangle's area, so large faces
        // count for more than slivers.
        V3 f = cross(pb - pa, pc - pa);
        for (uint32_t v : {a, b, c}) {
            n[3 * v] += f.x;
            n[3 * v + 1] += f.y;
            n[3 * v + 2] += f.z;
        }
    }
    // Vertices that share a place (tube seams, poles) share a normal.
    std::vector<std::pair<uint64_t, uint32_t>> keys(nv);
    for (size_t v = 0; v < nv; v++) {
        // Places are compared in steps of 0.05 mm. Masking to 21 bits keeps negative numbers
        // distinct from positive ones within about 52 m of the origin, and three such numbers fit
        // into one 64-bit key.
        auto q = [&](int k) { return (uint64_t)(int64_t)std::lround(p.pos[3 * v + k] * 20000.0f) & 0x1FFFFF; };
        keys[v] = {(q(0) << 42) | (q(1) << 21) | q(2), (uint32_t)v};
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < nv;) {
        size_t j = i;
        V3 s{0, 0, 0};
        while (j < nv && keys[j].first == keys[i].first) {
            uint32_t v = keys[j].second;
            s = s + V3{n[3 * v], n[3 * v + 1], n[3 * v + 2]};
            j++;
        }
        float l = len(s);
        // Faces that cancel out or have no area leave a sum near zero; pointing up avoids a
        // division by zero.
        V3 u = l > 1e-12f ? s * (1.0f / l) : V3{0, 1, 0};
        for (size_t k = i; k < j; k++) {
            uint32_t v = keys[k].second;
            n[3 * v] = u.x;
            n[3 * v + 1] = u.y;
            n[3 * v + 2] = u.z;
        }
        i = j;
    }
    p.nrm = n;
}

// ---- The body's surfaces, shared by the skin and the clothes over it ----

// Torso cross-section at height y, grown by off.
Ring torso_ring(const Body& b, float y, float off) {
    // Heights in the table belong to the 1.75 m body and are scaled by k below; the widths are
    // used as they are. Skin and clothes both take their shape from here and differ only in off,
    // so a garment with a larger off lies outside one with a smaller.
    float k = b.k;
    const float ys[] = {0.80f, 0.86f, 0.95f, 1.05f, 1.18f, 1.30f, 1.38f, 1.43f, 1.47f, 1.50f};
    const float rx[] = {0.10f, b.hip_w - 0.002f, b.hip_w, b.waist_w, (b.waist_w + b.chest_w) * 0.5f, b.chest_w,
                        b.shoulder_w - 0.01f, b.shoulder_w, 0.12f, 0.06f};
    const float rf[] = {0.07f, 0.095f, 0.10f, 0.092f, 0.10f + b.bust * 0.3f, 0.112f + b.bust, 0.104f + b.bust * 0.6f,
                        0.085f, 0.065f, 0.05f};
    const float rb[] = {0.08f, 0.112f + (b.letter == 'f' ? 0.01f : 0.0f), 0.108f, 0.088f, 0.092f, 0.098f, 0.098f,
                        0.085f, 0.065f, 0.05f};
    double yy[10], a[10], f[10], bb[10];
    for (int i = 0; i < 10; i++) {
        yy[i] = ys[i] * k;
        a[i] = rx[i] * (i == 0 || i >= 8 ? 1.0f : 1.0f);
        f[i] = rf[i];
        bb[i] = rb[i];
    }
    double yv = y;
    // The back goes into rbp and the front into rbn. Callers find the front surface at c.z - rbn
    // and set buttons, zips and pockets there. Heights outside the table keep the size of its
    // first or last row.
    return Ring{{0, y, 0.005f}, (float)gen_curve(yy, a, 10, yv) + off, (float)gen_curve(yy, bb, 10, yv) + off,
                (float)gen_curve(yy, f, 10, yv) + off};
}

// Torso between y0 and y1 (metres of the 1.75 m body, scaled), grown by off.
void torso(PB& pb, const Body& b, float y0, float y1, float off, bool cap0, bool cap1, float flare = 0.0f) {
    std::vector<Ring> rings;
    // About one ring every 3 cm and at least four in all: 0.84 to 1.49 gives 21 + 3 = 24 steps and
    // so 25 rings.
    int n = 3 + (int)((y1 - y0) / 0.03f);
    for (int i = 0; i <= n; i++) {
        float y = lerpf(y0, y1, (float)i / (float)n) * b.k;
        Ring r = torso_ring(b, y, off);
        // A loose hem flares out below the waist.
        float fl = flare * sstep(b.j[SPINE].y, y0 * b.k, y);
        r.ra += fl;
        r.rbp += fl;
        r.rbn += fl;
        rings.push_back(r);
    }
    // Set here because the PB may still carry the zone of a sleeve or leg added before.
    pb.zone = Z_TORSO;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 28, cap0, cap1, 0.9f);
}

// Arm from t0 to t1 (0 shoulder top, 1 wrist), grown by off; flare widens the end (cuffs).
void arm(PB& pb, const Body& b, int side, float t0, float t1, float off, float flare = 0.0f) {
    int ua = side < 0 ? UARM_L : UARM_R, fa = side < 0 ? FARM_L : FARM_R;
    // The tube starts a little above the shoulder joint with a small radius, which rounds the
    // shoulder off.
    V3 top = b.j[ua] + V3{0.0f, 0.028f * b.k, 0.0f};
    V3 sh = b.j[ua], el = b.j[fa], wr = wrist(b, side);
    const double ts[] = {0.0, 0.05, 0.12, 0.3, 0.5, 0.56, 0.7, 1.0};
    const double rs[] = {0.020, 0.042, 0.048, 0.046, 0.037, 0.038, 0.039, 0.028};
    const double rz[] = {0.020, 0.042, 0.048, 0.047, 0.038, 0.040, 0.040, 0.022};
    std::vector<Ring> rings;
    int n = 3 + (int)((t1 - t0) * 14);
    for (int i = 0; i <= n; i++) {
        float t = lerpf(t0, t1, (float)i / (float)n);
        // The path has three parts: up to 0.06 from the tip of the shoulder to the joint, up to
        // 0.52 along the upper arm, then the forearm. The radius tables use the same t, so the
        // elbow must stay near 0.52 in both.
        V3 c = t < 0.06f ? lerp3(top, sh, t / 0.06f) : (t < 0.52f ? lerp3(sh, el, (t - 0.06f) / 0.46f)
                                                                  : lerp3(el, wr, (t - 0.52f) / 0.48f));
        float fk = b.letter == 'f' ? 0.88f : 1.0f;
        // The flare acts over the last 0.15 before t1, wherever the sleeve ends; a negative one
        // draws the sleeve in.
        float r = (float)gen_curve(ts, rs, 8, t) * fk + off + flare * sstep(t1 - 0.15f, t1, t);
        float q = (float)gen_curve(ts, rz, 8, t) * fk + off + flare * sstep(t1 - 0.15f, t1, t);
        rings.push_back(Ring{c, r, q, q});
    }
    pb.zone = side < 0 ? Z_ARM_L : Z_ARM_R;
    // Closed only at the shoulder. The wrist end stays open, since the hand's closed tube starts
    // there.
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 16, t0 <= 0.0f, false);
}

void hand(PB& pb, const Body& b, int side) {
    V3 wr = wrist(b, side);
    float k = b.letter == 'f' ? 0.9f : 1.0f;
    std::vector<Ring> rings;
    const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.92f, 1.0f};
    const float ra[] = {0.022f, 0.025f, 0.026f, 0.020f, 0.014f, 0.006f};
    const float rq[] = {0.027f, 0.042f, 0.045f, 0.040f, 0.030f, 0.012f};
    for (int i = 0; i < 6; i++) {
        // The rings run about 19 cm down from the wrist on the male body. They are deeper in z
        // than wide in x, so the palm faces the thigh.
        V3 c = wr + V3{0.006f * side * ts[i], -0.19f * k * b.k * ts[i] - 0.005f, -0.012f * ts[i]};
        rings.push_back(Ring{c, ra[i] * k, rq[i] * k, rq[i] * k});
    }
    pb.zone = side < 0 ? Z_ARM_L : Z_ARM_R;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 14, true, true, 0.8f);
    // Thumb, in front of the palm.
    std::vector<Ring> th;
    for (int i = 0; i < 4; i++) {
        float t = (float)i / 3.0f;
        // The thumb lies towards the body and ahead of the hand in -z, and reaches into the palm
        // so that no gap shows.
        V3 c = wr + V3{-0.006f * side, -0.03f - 0.07f * t * k, -0.035f * k - 0.01f * t};
        th.push_back(Ring{c, 0.011f * k, 0.012f * k, 0.012f * k});
    }
    tube(pb, th, {1, 0, 0}, {0, 0, 1}, 8, true, true);
}

// Leg from t0 to t1 (0 top, 1 ankle), grown by off; flare widens the lower leg.
void leg(PB& pb, const Body& b, int side, float t0, float t1, float off, float flare = 0.0f) {
    int th = side < 0 ? THIGH_L : THIGH_R, sh = side < 0 ? SHIN_L : SHIN_R, ft = side < 0 ? FOOT_L : FOOT_R;
    // Starts 3 cm above the hip joint and slightly inwards, so the open top of the leg ends inside
    // the pelvis.
    V3 top = b.j[th] + V3{-0.006f * side, 0.03f * b.k, 0.0f};
    V3 kn = b.j[sh], an = b.j[ft];
    const double ts[] = {0.0, 0.12, 0.3, 0.47, 0.52, 0.64, 0.85, 1.0};
    const double rs[] = {0.078, 0.082, 0.072, 0.054, 0.053, 0.056, 0.042, 0.037};
    const double rb[] = {0.086, 0.088, 0.074, 0.054, 0.058, 0.066, 0.044, 0.040};
    std::vector<Ring> rings;
    float fk = b.letter == 'f' ? 0.97f : 1.0f;
    int n = 3 + (int)((t1 - t0) * 16);
    // The knee's place in t follows from the real lengths, about 0.51 on the male body, so t
    // advances evenly down the leg. That is close to the knee at 0.52 in the radius tables.
    float split = len(kn - top) / (len(kn - top) + len(an - kn));
    for (int i = 0; i <= n; i++) {
        float t = lerpf(t0, t1, (float)i / (float)n);
        V3 c = t < split ? lerp3(top, kn, t / split) : lerp3(kn, an, (t - split) / (1 - split));
        // The flare is measured on the whole leg and not up to t1, so trousers that end early get
        // only a small part of it.
        float fl = flare * sstep(0.3f, 1.0f, t);
        float r = (float)gen_curve(ts, rs, 8, t) * fk + off + fl;
        float q = (float)gen_curve(ts, rb, 8, t) * fk + off + fl;
        // Only the back takes q, whose table is deeper at the calf; front and sides share r.
        rings.push_back(Ring{c + V3{0, 0, 0.003f}, r, q, r});
    }
    pb.zone = side < 0 ? Z_LEG_L : Z_LEG_R;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 18, false, false);
}

// Foot, or a shoe over it: off grows it, lift raises the top line, sole adds thickness below.
void foot(PB& pb, const Body& b, int side, float off, float toe_round = 0.0f, float top_lift = 0.0f) {
    int ft = side < 0 ? FOOT_L : FOOT_R;
    V3 an = b.j[ft];
    float k = b.letter == 'f' ? 0.92f : 1.0f;
    // Along -z from the heel to the toe: (z, centre y, half width, up, down).
    const float zs[] = {0.075f, 0.06f, 0.0f, -0.08f, -0.15f, -0.19f, -0.20f};
    const float cy[] = {0.05f, 0.05f, 0.05f, 0.038f, 0.03f, 0.028f, 0.028f};
    const float hw[] = {0.018f, 0.032f, 0.036f, 0.046f, 0.045f, 0.03f, 0.01f};
    const float up[] = {0.02f, 0.045f, 0.055f, 0.03f, 0.02f, 0.016f, 0.006f};
    const float dn[] = {0.02f, 0.045f, 0.05f, 0.038f, 0.03f, 0.026f, 0.008f};
    std::vector<Ring> rings;
    for (int i = 0; i < 7; i++) {
        // The rings go from the heel at +z to the toe at -z, shifted by the ankle's own z.
        // toe_round lengthens, widens and raises the toe end only.
        float z = an.z - 0.02f + zs[i] * k * (i == 0 ? 1.0f : 1.0f) - (i == 6 ? toe_round * 0.01f : 0.0f);
        float w = hw[i] * k + off + (i >= 4 ? toe_round * 0.006f : 0.0f);
        // The lift acts fully on the three rings from heel to ankle and at 0.3 of its size towards
        // the toe.
        float u = up[i] * k + off + top_lift * (i <= 2 ? 1.0f : 0.3f) + (i >= 4 ? toe_round * 0.01f : 0.0f);
        float d = dn[i] * k + off;
        float c = cy[i] * k;
        // The sole stays flat on the ground.
        if (c - d < 0.0f) d = c;
        rings.push_back(Ring{{an.x, c, z}, w, u, d});
    }
    pb.zone = side < 0 ? Z_FOOT_L : Z_FOOT_R;
    // Here b is the vertical axis, so a ring stands upright across the foot and its two reaches
    // are the top line and the sole.
    tube(pb, rings, {1, 0, 0}, {0, 1, 0}, 16, true, true, 0.75f);
}

// A flat sole under a foot: thickness h, grown by off.
void sole(PB& pb, const Body& b, int side, float off, float h) {
    int ft = side < 0 ? FOOT_L : FOOT_R;
    V3 an = b.j[ft];
    float k = b.letter == 'f' ? 0.92f : 1.0f;
    std::vector<Ring> rings;
    const float zs[] = {0.085f, 0.06f, -0.08f, -0.17f, -0.21f};
    const float hw[] = {0.025f, 0.04f, 0.052f, 0.046f, 0.02f};
    for (int i = 0; i < 5; i++) {
        float z = an.z - 0.02f + zs[i] * k;
        // The centre at half the thickness with a reach of half the thickness puts the sole
        // exactly between the ground and height h.
        rings.push_back(Ring{{an.x, h * 0.5f, z}, hw[i] * k + off, h * 0.5f, h * 0.5f});
    }
    pb.zone = side < 0 ? Z_FOOT_L : Z_FOOT_R;
    tube(pb, rings, {1, 0, 0}, {0, 1, 0}, 14, true, true, 0.5f);
}

// The head's shape: centre and radii.
struct HeadShape {
    V3 c;
    V3 r;
    float front;
};
HeadShape head_shape(const Body& b) {
    // Skull, hair, face, ears and cap all take their place and size from this shape, so a change
    // here moves them together.
    float s = b.letter == 'f' ? 0.96f : 1.0f;
    return {{0, 1.638f * b.k, -0.012f}, {0.077f * s, 0.112f * s, 0.095f * s}, 0.100f * s};
}

// Head and neck skin, with ears and nose.
void head_skin(PB& pb, const Body& b) {
    HeadShape h = head_shape(b);
    pb.zone = Z_HEAD;
    // The jaw narrows below the cheekbones.
    int base = (int)pb.p.pos.size() / 3;
    ellipsoid(pb, h.c, h.r, 28, 18, nullptr, nullptr, h.front);
    int end = (int)pb.p.pos.size() / 3;
    // Only the skull's own vertices are reshaped, so the loop must run before neck, ears and nose
    // are added. The weights that vert has already stored stay right, because in the head zone
    // they depend on y alone and y is not changed.
    for (int v = base; v < end; v++) {
        float& x = pb.p.pos[3 * v];
        float y = pb.p.pos[3 * v + 1];
        float& z = pb.p.pos[3 * v + 2];
        float below = (h.c.y - 0.02f - y) / (h.r.y * 0.9f);
        if (below > 0) {
            // The width shrinks by up to 30 percent, starting 2 cm under the head's centre and
            // complete at 0.9 of a vertical radius further down. The next step draws in the back
            // half as well, towards the nape.
            float f = 1.0f - 0.30f * sstep(0.0f, 1.0f, below);
            x *= f;
            if (z > h.c.z) z = h.c.z + (z - h.c.z) * (1.0f - 0.35f * sstep(0.0f, 1.0f, below));
        }
    }
    std::vector<Ring> neck;
    for (int i = 0; i < 5; i++) {
        // The neck runs from inside the chest to inside the skull, so its two open ends stay
        // hidden.
        float y = lerpf(1.42f, 1.585f, (float)i / 4.0f) * b.k;
        float r = (b.letter == 'f' ? 0.047f : 0.056f);
        neck.push_back(Ring{{0, y, 0.008f}, r, r, r + 0.004f});
    }
    tube(pb, neck, {1, 0, 0}, {0, 0, 1}, 16, false, false);
    // Recovers the head's scale from its width, 1 for the male and 0.96 for the female body, so
    // the offsets below can be given for the male head.
    float s = h.r.x / 0.077f;
    for (int side : {-1, 1}) ellipsoid(pb, h.c + V3{0.077f * s * side, 0.0f, 0.008f}, {0.011f, 0.029f * s, 0.019f}, 10, 6);
    ellipsoid(pb, h.c + V3{0, -0.014f * s, -0.097f * s}, {0.013f * s, 0.024f * s, 0.017f * s}, 10, 6);
}

// Eyes and mouth in the atlas colours.
void face_fixed(PB& pb, const Body& b) {
    HeadShape h = head_shape(b);
    float s = h.r.x / 0.077f;
    pb.zone = Z_HEAD;
    for (int side : {-1, 1}) {
        pb.cell = 0;
        ellipsoid(pb, h.c + V3{0.031f * s * side, 0.016f * s, -0.083f * s}, {0.0135f * s, 0.0095f * s, 0.008f}, 10, 6);
        pb.cell = 1;
        // The iris is a thin lens whose front stands about 2.5 mm ahead of the eye white on the
        // male head, so the white does not cover it.
        ellipsoid(pb, h.c + V3{0.031f * s * side, 0.016f * s, -0.0905f * s}, {0.0065f * s, 0.0065f * s, 0.003f}, 8, 5);
    }
    pb.cell = 2;
    ellipsoid(pb, h.c + V3{0, -0.047f * s, -0.088f * s}, {0.021f * s, 0.0045f * s, 0.008f}, 10, 5);
    // Returns to ordinary texture coordinates, so nothing added later to this primitive picks up
    // the lip colour by accident.
    pb.cell = -1;
}

void brows(PB& pb, const Body& b) {
    // Brows are added to the hair's primitive by hair_piece and so share its material and texture.
    HeadShape h = head_shape(b);
    float s = h.r.x / 0.077f;
    pb.zone = Z_HEAD;
    for (int side : {-1, 1})
        ellipsoid(pb, h.c + V3{0.032f * s * side, 0.036f * s, -0.088f * s}, {0.017f * s, 0.004f * s, 0.007f}, 8, 4);
}

// Hair over the skull: a shell grown by off, down to a hairline given in radians from the top at the
// front, the sides and the back.
void hair_shell(PB& pb, const Body& b, float off, float front, float side, float back, float scale_y = 1.0f,
                float bump = 0.0f, int bump_n = 0, float lift = 0.0f, float widen = 0.0f) {
    HeadShape h = head_shape(b);
    pb.zone = Z_HEAD;
    auto cut = [=](float th) {
        // The cosine blends the three angles around the head. For short hair, with 0.95 in front
        // and 1.45 at the side, the hairline at 60 degrees from the front lies at 1.2 radians.
        float c = std::cos(th);  // 1 at the front, -1 at the back
        return c >= 0 ? lerpf(side, front, c) : lerpf(side, back, -c);
    };
    // Without a bump count this stays empty, and ellipsoid then leaves the radius as it is.
    std::function<float(float, float)> bf = nullptr;
    if (bump_n)
        bf = [=](float th, float ph) { return bump * std::sin((float)bump_n * th) * std::sin((float)bump_n * ph); };
    // widen adds its full size at the sides and half at the back, none at the front, where the
    // radius is h.front + off, so wide styles do not grow over the face.
    V3 r = {h.r.x + off + widen, (h.r.y + off) * scale_y, h.r.z + off + widen * 0.5f};
    ellipsoid(pb, h.c + V3{0, lift, 0.004f}, r, 30, 12, cut, bf, h.front + off);
}

// Hair falling behind the head down to y_end, spreading by spread; wave ripples it.
void hair_drape(PB& pb, const Body& b, float y_end, float spread, float wave = 0.0f, float depth = 0.0f) {
    HeadShape h = head_shape(b);
    std::vector<Ring> rings;
    // Begins above the head's centre, beneath the shell that hair_piece adds first, so the open
    // top of the tube is covered.
    float y0 = h.c.y + 0.03f;
    int n = 8;
    for (int i = 0; i <= n; i++) {
        float t = (float)i / (float)n;
        float y = lerpf(y0, y_end, t);
        float z = h.c.z + 0.028f + 0.035f * t + depth;
        float ra = h.r.x + 0.018f + spread * t;
        float rb = h.r.z * 0.85f + 0.01f - 0.05f * t;
        // Reach towards the front, shrinking from 4.5 to 1.5 cm. Together with the centre moving
        // back it keeps the hair behind the face and off the neck.
        float rf = 0.045f - 0.03f * t;
        rings.push_back(Ring{{0, y, z}, ra, rb, rf});
    }
    pb.zone = Z_HAIR;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 24, false, true, 1.0f, wave, wave > 0 ? 9 : 0);
}

// A tail of hair along a path of points with radii.
void hair_tail(PB& pb, const std::vector<V3>& pts, float r0, float r1, Zone z = Z_HAIR) {
    std::vector<Ring> rings;
    for (size_t i = 0; i < pts.size(); i++) {
        // Needs at least two points, since the divisor is their number less one. The rings lie
        // flat in x and z whatever the path does, so a tail should run mostly downwards.
        float t = (float)i / (float)(pts.size() - 1);
        float r = lerpf(r0, r1, t);
        rings.push_back(Ring{pts[i], r, r, r});
    }
    pb.zone = z;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 12, true, true);
}

// ---- Pieces ----

struct Piece {
    std::vector<PB> prims;  // one per suffix used
};

// These names serve twice: as part of the mesh names and as the selector compared in hair_piece. A
// new name needs a branch there too, and the writer's loops expect ten entries in each list.
const char* const hair_m[10] = {"short", "buzz", "bald", "sidepart", "afro", "mohawk", "undercut", "manbun",
                                "longhair", "curly"};
const char* const hair_f[10] = {"ponytail", "bun", "bob", "long", "braid", "pigtails", "pixie", "puffs", "bangs", "wavy"};
const char* const tops[10] = {"jacket", "tee", "flannel", "tank", "hoodie", "puffer", "turtleneck", "henley", "vest",
                              "parka"};
const char* const bottoms[10] = {"cargo", "jeans", "shorts", "joggers", "leggings", "skirt", "capri", "wide",
                                 "chinos", "rainpants"};
const char* const suits[10] = {"sundress", "maxidress", "sweaterdress", "suit", "overalls", "coverall", "romper",
                               "snowsuit", "ranger", "poncho"};
const char* const shoes[10] = {"boots", "runners", "mountain", "sandals", "rainboots", "slipons", "hightops",
                               "snowboots", "clogs", "oxfords"};

// The prims of one piece, keyed by suffix.
struct Builder {
    std::string mesh;
    std::deque<std::pair<std::string, PB>> prims;  // references stay valid as it grows
    // Finds the primitive of this suffix or starts it. Texture and vscale count only on the first
    // call; later calls get the existing primitive back with what was added and set before,
    // including its zone and cell.
    PB& get(const std::string& suffix, const std::string& tex, float vscale = 4.0f) {
        for (auto& p : prims)
            if (p.first == suffix) return p.second;
        prims.push_back({suffix, PB()});
        PB& pb = prims.back().second;
        pb.p.material = mesh + suffix;
        pb.p.base_tex = tex;
        pb.vscale = vscale;
        return pb;
    }
};

void hair_piece(Builder& B, const Body& b, const char* name) {
    // Each hair piece brings the complete head with it, skin, eyes, mouth and brows, so exactly
    // one hair piece must be shown at a time.
    head_skin(B.get(".skin", "skin.png"), b);
    face_fixed(B.get(".fixed", "fixed.png"), b);
    PB& h = B.get(".hair", "hair.png", 6.0f);
    h.uscale = 8.0f;
    brows(h, b);
    HeadShape hs = head_shape(b);
    std::string n = name;
    // The rearmost point of the skull at the height of its centre, from which tails, braid and bun
    // are measured.
    V3 back = hs.c + V3{0, 0.0f, hs.r.z};
    if (n == "short") hair_shell(h, b, 0.010f, 0.95f, 1.45f, 2.05f);
    else if (n == "buzz") hair_shell(h, b, 0.003f, 0.95f, 1.45f, 2.05f);
    else if (n == "bald") hair_shell(h, b, 0.004f, 1.75f, 1.6f, 2.1f, 1.0f, 0, 0, -0.03f);
    else if (n == "sidepart") {
        hair_shell(h, b, 0.013f, 0.92f, 1.45f, 2.05f);
        // A second shell 9 mm further out, with a shorter hairline, gives the longer layer on top.
        hair_shell(h, b, 0.022f, 0.55f, 0.75f, 0.9f, 1.0f, 0.0f, 0, 0.004f, 0.004f);
    } else if (n == "afro") hair_shell(h, b, 0.045f, 0.85f, 1.5f, 2.0f, 1.05f, 0.04f, 7, 0.02f, 0.03f);
    else if (n == "mohawk") {
        hair_shell(h, b, 0.002f, 0.95f, 1.45f, 2.05f);
        ellipsoid(h, hs.c + V3{0, 0.055f, 0.01f}, {0.016f, 0.09f, 0.11f}, 14, 10,
                  [](float) { return 1.9f; });
    } else if (n == "undercut") {
        hair_shell(h, b, 0.003f, 0.95f, 1.45f, 2.05f);
        // The larger shell ends at about the same angle all round, which leaves the cropped shell
        // visible below it.
        hair_shell(h, b, 0.024f, 0.95f, 0.95f, 1.0f, 1.0f, 0, 0, 0.006f);
    } else if (n == "manbun") {
        hair_shell(h, b, 0.010f, 0.95f, 1.45f, 2.05f);
        ellipsoid(h, back + V3{0, 0.055f, 0.0f}, {0.033f, 0.03f, 0.033f}, 12, 8);
    } else if (n == "longhair") {
        hair_shell(h, b, 0.014f, 0.92f, 1.5f, 2.05f);
        hair_drape(h, b, 1.40f * b.k, 0.02f);
    } else if (n == "curly") hair_shell(h, b, 0.022f, 0.9f, 1.5f, 2.05f, 1.0f, 0.05f, 11, 0.005f, 0.008f);
    else if (n == "ponytail") {
        hair_shell(h, b, 0.010f, 0.95f, 1.6f, 2.05f);
        hair_tail(h, {back + V3{0, 0.03f, -0.01f}, back + V3{0, 0.0f, 0.03f}, back + V3{0, -0.1f, 0.045f},
                      back + V3{0, -0.22f, 0.045f}},
                  0.03f, 0.012f);
    } else if (n == "bun") {
        hair_shell(h, b, 0.010f, 0.95f, 1.6f, 2.05f);
        ellipsoid(h, hs.c + V3{0, 0.075f, 0.07f}, {0.045f, 0.04f, 0.045f}, 14, 9);
    } else if (n == "bob") {
        hair_shell(h, b, 0.014f, 0.95f, 1.7f, 2.05f);
        hair_drape(h, b, 1.55f * b.k, 0.025f);
    } else if (n == "long") {
        hair_shell(h, b, 0.012f, 0.95f, 1.6f, 2.05f);
        hair_drape(h, b, 1.30f * b.k, 0.035f);
    } else if (n == "braid") {
        hair_shell(h, b, 0.010f, 0.95f, 1.6f, 2.05f);
        // Seven overlapping knots 4.5 cm apart, each 5.6 cm tall, getting slightly narrower
        // towards the end.
        for (int i = 0; i < 7; i++)
            ellipsoid(h, back + V3{0, -0.04f - 0.045f * (float)i, 0.03f}, {0.022f - 0.001f * i, 0.028f, 0.02f}, 10, 6);
    } else if (n == "pigtails") {
        hair_shell(h, b, 0.010f, 0.95f, 1.6f, 2.05f);
        for (int s : {-1, 1}) {
            V3 o = hs.c + V3{(hs.r.x + 0.005f) * s, 0.0f, 0.03f};
            hair_tail(h, {o, o + V3{0.02f * s, -0.05f, 0.01f}, o + V3{0.025f * s, -0.14f, 0.015f},
                          o + V3{0.02f * s, -0.22f, 0.01f}},
                      0.026f, 0.01f);
        }
    } else if (n == "pixie") hair_shell(h, b, 0.012f, 1.05f, 1.4f, 2.0f, 1.0f, 0.02f, 5);
    else if (n == "puffs") {
        hair_shell(h, b, 0.008f, 0.95f, 1.55f, 2.05f);
        for (int s : {-1, 1})
            ellipsoid(h, hs.c + V3{0.06f * s, 0.085f, 0.02f}, {0.055f, 0.05f, 0.055f}, 14, 10, nullptr,
                      [](float th, float ph) { return 0.05f * std::sin(9 * th) * std::sin(7 * ph); });
    } else if (n == "bangs") {
        hair_shell(h, b, 0.013f, 1.2f, 1.65f, 2.05f);
        hair_drape(h, b, 1.47f * b.k, 0.03f);
    } else if (n == "wavy") {
        hair_shell(h, b, 0.016f, 0.95f, 1.6f, 2.05f, 1.0f, 0.03f, 8);
        hair_drape(h, b, 1.33f * b.k, 0.05f, 0.06f);
    }
}

// Bare arms from 'from' (0 shoulder .. 1 wrist) and both hands.
void bare_arms(Builder& B, const Body& b, float from) {
    PB& s = B.get(".skin", "skin.png");
    for (int side : {-1, 1}) {
        // A sleeve that reaches the wrist hides the whole arm, so then only the hand is built.
        if (from < 0.98f) arm(s, b, side, from, 1.0f, 0.0f);
        hand(s, b, side);
    }
}

void bare_legs(Builder& B, const Body& b, float from) {
    // Leaves before asking for the skin primitive, since get would otherwise add an empty one to
    // the piece.
    if (from >= 0.98f) return;
    PB& s = B.get(".skin", "skin.png");
    for (int side : {-1, 1}) leg(s, b, side, from, 1.0f, 0.0f);
}

// Sleeves of a top down to 'to', grown by off. A sleeve that reaches the wrist gathers there into a cuff
// that closes round it, so the hand comes out of the cuff instead of a wide opening.
void sleeves(PB& pb, const Body& b, float to, float off, float flare = 0.0f) {
    // Limits the opening at the wrist to 8 mm over the skin. The jacket has off 0.016 and flare
    // 0.006; its flare becomes -0.008, so the radius ends at +0.008.
    if (to >= 0.9f) flare = std::min(flare, 0.008f - off);
    for (int side : {-1, 1}) arm(pb, b, side, 0.0f, to, off, flare);
}

// A skirt: a cone from the waist to y_end, widening by spread.
void skirt(PB& pb, const Body& b, float y_top, float y_end, float spread) {
    std::vector<Ring> rings;
    int n = 10;
    for (int i = 0; i <= n; i++) {
        float t = (float)i / (float)n;
        float y = lerpf(y_top, y_end, t) * b.k;
        // Below hip height the hip's cross-section is used over and over, since the body narrows
        // there and a skirt must not follow it. The height is put back into r.c.y afterwards.
        Ring r = torso_ring(b, std::fmax(y, 0.86f * b.k), 0.012f);
        // Two widenings add up: the given spread, eased in from top to hem, and 15 cm per metre
        // below the hips. A hem at 0.52 with spread 0.09 ends at 0.09 + 0.051 = 0.141 on the male
        // body.
        float w = spread * sstep(0.0f, 1.0f, t) + (y < 0.86f * b.k ? (0.86f * b.k - y) * 0.15f : 0.0f);
        r.c.y = y;
        r.ra += w;
        r.rbp += w * 0.8f;
        r.rbn += w * 0.8f;
        rings.push_back(r);
    }
    pb.zone = Z_SKIRT;
    tube(pb, rings, {1, 0, 0}, {0, 0, 1}, 32, false, false, 1.0f);
}

// Small solid parts (pockets, buttons, zips) in the torso's weights.
void blob(PB& pb, Zone z, V3 c, V3 r) {
    pb.zone = z;
    ellipsoid(pb, c, r, 10, 6);
}

// A vertical strip on the front of the torso between y0 and y1 at width w, grown by off.
void front_strip(PB& pb, const Body& b, float y0, float y1, float off, float w) {
    int n = 8;
    for (int i = 0; i < n; i++) {
        // The strip is a row of eight flat beads, each set on the body's surface at its own
        // height, so the row follows the curve of the chest.
        float ya = lerpf(y0, y1, (float)i / n) * b.k, yb = lerpf(y0, y1, (float)(i + 1) / n) * b.k;
        float ym = (ya + yb) * 0.5f;
        Ring r = torso_ring(b, ym, off);
        // A half height of 0.6 of the step is more than the half needed to touch, so neighbouring
        // beads overlap and no gap shows.
        blob(pb, Z_TORSO, {0, ym, r.c.z - r.rbn}, {w, (yb - ya) * 0.6f, 0.005f});
    }
}

void top_piece(Builder& B, const Body& b, const char* name) {
    // Each branch adds the cloth, then trims in the .fixed primitive, and last the skin that the
    // garment leaves bare. Bare skin starts a little before the cloth ends, so no gap opens when
    // the body bends.
    std::string n = name;
    if (n == "jacket") {
        PB& t = B.get(".top", "cloth.png");
        torso(t, b, 0.84f, 1.49f, 0.022f, false, false, 0.01f);
        sleeves(t, b, 1.0f, 0.016f, 0.006f);
        // The same primitive as t, because get finds .top again; the collar becomes part of the
        // jacket.
        PB& c = B.get(".top", "cloth.png");
        std::vector<Ring> collar;
        for (int i = 0; i < 3; i++) {
            float y = (1.45f + 0.03f * i) * b.k;
            collar.push_back(Ring{{0, y, 0.012f}, 0.075f, 0.075f, 0.07f - 0.01f * i});
        }
        c.zone = Z_TORSO;
        tube(c, collar, {1, 0, 0}, {0, 0, 1}, 20, false, false);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = 6;
        front_strip(f, b, 0.86f, 1.46f, 0.022f, 0.006f);
        for (int s : {-1, 1}) {
            f.cell = 6;
            Ring r = torso_ring(b, 1.0f * b.k, 0.024f);
            blob(f, Z_TORSO, {0.085f * s, 1.0f * b.k, r.c.z - r.rbn + 0.015f}, {0.035f, 0.004f, 0.004f});
        }
        bare_arms(B, b, 1.0f);
    } else if (n == "tee" || n == "tank" || n == "henley") {
        PB& t = B.get(".top", n == "henley" ? "knit.png" : "cloth.png");
        torso(t, b, 0.86f, n == "tank" ? 1.43f : 1.49f, 0.010f, false, false, 0.004f);
        if (n != "tank") sleeves(t, b, n == "henley" ? 1.0f : 0.33f, 0.012f, 0.004f);
        if (n == "tank") {
            PB& s = B.get(".skin", "skin.png");
            // The neckline of a tank top lies lower, so chest skin is added from 3 cm under its
            // edge up to the neck.
            torso(s, b, 1.40f, 1.50f, 0.0f, false, false);
        }
        if (n == "henley") {
            PB& f = B.get(".fixed", "fixed.png");
            f.cell = 7;
            for (int i = 0; i < 3; i++) {
                float y = (1.36f + 0.035f * i) * b.k;
                Ring r = torso_ring(b, y, 0.012f);
                blob(f, Z_TORSO, {0, y, r.c.z - r.rbn}, {0.006f, 0.006f, 0.003f});
            }
        }
        // The tee's sleeve ends at 0.33 and the skin begins at 0.31, under the cloth. The henley
        // covers the arm completely and needs only the hands.
        bare_arms(B, b, n == "tank" ? 0.0f : (n == "henley" ? 1.0f : 0.31f));
    } else if (n == "flannel") {
        PB& t = B.get(".top", "plaid.png", 5.0f);
        t.uscale = 4.0f;
        torso(t, b, 0.84f, 1.49f, 0.013f, false, false, 0.006f);
        sleeves(t, b, 0.93f, 0.014f, 0.004f);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = 7;
        for (int i = 0; i < 6; i++) {
            float y = (0.92f + 0.095f * i) * b.k;
            Ring r = torso_ring(b, y, 0.013f);
            blob(f, Z_TORSO, {0, y, r.c.z - r.rbn}, {0.006f, 0.006f, 0.003f});
        }
        bare_arms(B, b, 0.92f);
    } else if (n == "hoodie") {
        PB& t = B.get(".top", "knit.png");
        torso(t, b, 0.82f, 1.49f, 0.02f, false, false, 0.008f);
        sleeves(t, b, 1.0f, 0.018f, -0.004f);
        // The hood lies folded behind the neck; the front pocket sits low.
        ellipsoid(t, {0, 1.46f * b.k, 0.07f}, {0.1f, 0.05f, 0.06f}, 14, 8);
        // The surface at pocket height; the pocket's centre is sunk 12 mm behind it, so only a
        // shallow bulge shows.
        Ring r = torso_ring(b, 0.98f * b.k, 0.02f);
        t.zone = Z_TORSO;
        ellipsoid(t, {0, 0.98f * b.k, r.c.z - r.rbn + 0.012f}, {0.1f, 0.06f, 0.014f}, 14, 6);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = 13;
        for (int s : {-1, 1}) {
            Ring q = torso_ring(b, 1.38f * b.k, 0.02f);
            blob(f, Z_TORSO, {0.03f * s, 1.34f * b.k, q.c.z - q.rbn - 0.004f}, {0.004f, 0.05f, 0.004f});
        }
        bare_arms(B, b, 1.0f);
    } else if (n == "puffer" || n == "parka") {
        bool parka = n == "parka";
        PB& t = B.get(".top", parka ? "cloth.png" : "quilt.png", parka ? 4.0f : 7.0f);
        torso(t, b, parka ? 0.72f : 0.84f, 1.49f, parka ? 0.038f : 0.04f, false, false, parka ? 0.03f : 0.01f);
        sleeves(t, b, 1.0f, parka ? 0.028f : 0.03f, 0.004f);
        std::vector<Ring> collar;
        for (int i = 0; i < 3; i++) {
            float y = (1.45f + 0.035f * i) * b.k;
            collar.push_back(Ring{{0, y, 0.012f}, 0.085f, 0.085f, 0.08f});
        }
        // sleeves has left the zone on an arm; without this the collar would swing with it.
        t.zone = Z_TORSO;
        tube(t, collar, {1, 0, 0}, {0, 0, 1}, 20, false, false);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = parka ? 9 : 6;
        if (parka) {
            // Fur trim round the hood's edge behind the neck.
            std::vector<Ring> fur;
            for (int i = 0; i < 3; i++) fur.push_back(Ring{{0, (1.53f + 0.012f * i) * b.k, 0.015f}, 0.09f, 0.095f, 0.085f});
            f.zone = Z_TORSO;
            tube(f, fur, {1, 0, 0}, {0, 0, 1}, 20, false, false, 1.0f, 0.08f, 13);
        }
        front_strip(f, b, parka ? 0.74f : 0.86f, 1.46f, parka ? 0.038f : 0.04f, 0.006f);
        bare_arms(B, b, 1.0f);
    } else if (n == "turtleneck") {
        PB& t = B.get(".top", "knit.png");
        torso(t, b, 0.85f, 1.49f, 0.012f, false, false, 0.004f);
        sleeves(t, b, 1.0f, 0.012f);
        std::vector<Ring> roll;
        for (int i = 0; i < 4; i++) {
            float y = (1.45f + 0.035f * i) * b.k;
            float r = (b.letter == 'f' ? 0.047f : 0.056f) + 0.016f;
            roll.push_back(Ring{{0, y, 0.008f}, r, r, r + 0.004f});
        }
        // The roll takes the head zone, as the neck skin does, so it bends with the neck and the
        // skin does not come through. Its radius is the neck's plus 16 mm.
        t.zone = Z_HEAD;
        tube(t, roll, {1, 0, 0}, {0, 0, 1}, 18, false, false, 1.0f, 0.05f, 16);
        bare_arms(B, b, 1.0f);
    } else if (n == "vest") {
        PB& t = B.get(".top", "cloth.png");
        torso(t, b, 0.86f, 1.47f, 0.024f, false, false, 0.006f);
        // A long-sleeved shirt under the fleece.
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = 7;
        // The shirt's sleeves go into the .fixed primitive with an atlas colour, so they stay
        // apart from the vest's own material.
        sleeves(f, b, 0.95f, 0.008f);
        front_strip(f, b, 0.88f, 1.44f, 0.024f, 0.005f);
        bare_arms(B, b, 0.94f);
    }
}

void bottom_piece(Builder& B, const Body& b, const char* name) {
    std::string n = name;
    const char* tex = n == "jeans" ? "denim.png" : (n == "leggings" || n == "joggers" ? "knit.png" : "cloth.png");
    PB& p = B.get(".pants", tex);
    // Closed at the bottom, where the open tops of the legs end inside it, and open at the waist,
    // where the top hangs over it.
    auto pelvis = [&](float off) { torso(p, b, 0.80f, 1.02f, off, true, false); };
    // Where bare skin starts on the leg. At 1.0 bare_legs adds nothing; shorter trousers set it
    // slightly above their own end, such as 0.33 for shorts that stop at 0.36.
    float hem = 1.0f;
    if (n == "cargo") {
        pelvis(0.012f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.014f, 0.004f);
        for (int s : {-1, 1}) {
            // Thigh pockets on the outside.
            V3 k = lerp3(b.j[s < 0 ? THIGH_L : THIGH_R], b.j[s < 0 ? SHIN_L : SHIN_R], 0.5f);
            // The pocket follows the leg's weights, so it stays on the thigh when the knee or hip
            // bends.
            blob(p, s < 0 ? Z_LEG_L : Z_LEG_R, k + V3{0.075f * s, 0, 0}, {0.02f, 0.06f, 0.045f});
        }
    } else if (n == "jeans" || n == "chinos") {
        pelvis(0.009f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.009f, 0.004f);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = n == "jeans" ? 5 : 12;
        Ring r = torso_ring(b, 1.0f * b.k, 0.012f);
        blob(f, Z_HIPS, {0, 1.0f * b.k, r.c.z - r.rbn}, {0.012f, 0.012f, 0.004f});
    } else if (n == "shorts") {
        pelvis(0.012f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 0.36f, 0.016f, 0.01f);
        hem = 0.33f;
    } else if (n == "joggers") {
        pelvis(0.014f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 0.93f, 0.017f, -0.008f);
        // A second, tighter tube forms the cuff. It starts at 0.9, inside the wider leg that ends
        // at 0.93, so the joint between them is covered.
        for (int s : {-1, 1}) leg(p, b, s, 0.9f, 1.0f, 0.006f);
    } else if (n == "leggings") {
        pelvis(0.004f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 0.95f, 0.004f);
        hem = 0.94f;
    } else if (n == "skirt") {
        pelvis(0.006f);
        skirt(p, b, 1.0f, 0.56f, 0.07f);
        hem = 0.18f;
    } else if (n == "capri") {
        pelvis(0.01f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 0.74f, 0.011f, 0.006f);
        hem = 0.72f;
    } else if (n == "wide") {
        pelvis(0.014f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.016f, 0.045f);
    } else if (n == "rainpants") {
        // The primitive already exists with the cloth texture, and get ignores a new one, so the
        // texture is replaced directly.
        p.p.base_tex = "shell.png";
        pelvis(0.016f);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.02f, 0.01f);
    }
    bare_legs(B, b, hem);
}

void suit_piece(Builder& B, const Body& b, const char* name) {
    // A suit stands in for both top and bottom, so every branch must cover the torso and the legs,
    // and add the skin that stays visible.
    std::string n = name;
    if (n == "sundress" || n == "maxidress") {
        PB& t = B.get(".top", "cloth.png");
        torso(t, b, 0.95f, 1.40f, 0.010f, false, false);
        skirt(t, b, 1.0f, n == "sundress" ? 0.52f : 0.16f, n == "sundress" ? 0.09f : 0.12f);
        // Shoulder straps.
        for (int s : {-1, 1}) {
            Ring r = torso_ring(b, 1.42f * b.k, 0.011f);
            // One flat ellipsoid for each strap, centred in the depth of the shoulder and 9 cm
            // deep to either side, so it shows at the front and the back.
            blob(t, Z_TORSO, {0.09f * s, 1.43f * b.k, r.c.z}, {0.014f, 0.03f, 0.09f});
        }
        PB& s = B.get(".skin", "skin.png");
        torso(s, b, 1.37f, 1.50f, 0.0f, false, false);
        bare_arms(B, b, 0.0f);
        bare_legs(B, b, n == "sundress" ? 0.1f : 0.6f);
    } else if (n == "sweaterdress") {
        PB& t = B.get(".top", "knit.png");
        torso(t, b, 0.95f, 1.49f, 0.014f, false, false);
        skirt(t, b, 1.0f, 0.68f, 0.05f);
        sleeves(t, b, 1.0f, 0.014f);
        bare_arms(B, b, 1.0f);
        bare_legs(B, b, 0.0f);
    } else if (n == "suit" || n == "ranger" || n == "coverall" || n == "snowsuit") {
        bool one = n == "coverall" || n == "snowsuit";
        float off = n == "snowsuit" ? 0.04f : (n == "suit" ? 0.018f : 0.014f);
        PB& t = B.get(".top", n == "snowsuit" ? "quilt.png" : "cloth.png", n == "snowsuit" ? 7.0f : 4.0f);
        torso(t, b, n == "suit" ? 0.84f : 0.92f, 1.49f, off, false, false, n == "suit" ? 0.01f : 0.0f);
        sleeves(t, b, 1.0f, off * 0.8f, 0.004f);
        // A coverall or snowsuit puts its legs into .top, so the whole garment is one primitive
        // and takes one colour; suit and ranger keep separate trousers.
        PB& p = one ? t : B.get(".pants", "cloth.png");
        // Grown by only 0.8 of off, so the trousers' waist lies inside the jacket or shirt where
        // the two overlap.
        torso(p, b, 0.80f, 1.0f, off * 0.8f, true, false);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, off, 0.006f);
        PB& f = B.get(".fixed", "fixed.png");
        if (n == "suit") {
            // Shirt front and tie in the jacket's opening.
            f.cell = 7;
            Ring r = torso_ring(b, 1.38f * b.k, off);
            blob(f, Z_TORSO, {0, 1.36f * b.k, r.c.z - r.rbn + 0.004f}, {0.035f, 0.11f, 0.006f});
            f.cell = 8;
            blob(f, Z_TORSO, {0, 1.33f * b.k, r.c.z - r.rbn - 0.003f}, {0.012f, 0.12f, 0.004f});
        } else if (n == "ranger") {
            f.cell = 11;
            Ring r = torso_ring(b, 1.32f * b.k, off);
            blob(f, Z_TORSO, {-0.07f, 1.32f * b.k, r.c.z - r.rbn}, {0.016f, 0.02f, 0.005f});
            f.cell = 12;
            // A band from the torso's own shape, 4 mm outside the shirt, makes the belt; the
            // stripes of the coverall are cut from the leg in the same way.
            torso(f, b, 0.97f, 1.0f, off + 0.004f, false, false);
        } else if (n == "coverall") {
            f.cell = 6;
            front_strip(f, b, 0.86f, 1.47f, off, 0.006f);
            f.cell = 10;
            for (int s : {-1, 1}) leg(f, b, s, 0.66f, 0.70f, off + 0.004f);
        } else {
            f.cell = 9;
            std::vector<Ring> fur;
            for (int i = 0; i < 3; i++) fur.push_back(Ring{{0, (1.47f + 0.02f * i) * b.k, 0.012f}, 0.085f, 0.09f, 0.08f});
            f.zone = Z_TORSO;
            tube(f, fur, {1, 0, 0}, {0, 0, 1}, 20, false, false, 1.0f, 0.08f, 13);
            f.cell = 6;
            front_strip(f, b, 0.86f, 1.46f, off, 0.006f);
        }
        if (n == "suit") {
            std::vector<Ring> collar;
            for (int i = 0; i < 3; i++) collar.push_back(Ring{{0, (1.45f + 0.03f * i) * b.k, 0.012f}, 0.07f, 0.07f, 0.065f});
            t.zone = Z_TORSO;
            tube(t, collar, {1, 0, 0}, {0, 0, 1}, 20, false, false);
        }
        bare_arms(B, b, 1.0f);
    } else if (n == "overalls") {
        // Denim bib and legs over a short-sleeved shirt.
        PB& p = B.get(".pants", "denim.png");
        torso(p, b, 0.80f, 1.05f, 0.014f, true, false);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.015f, 0.006f);
        Ring r = torso_ring(b, 1.2f * b.k, 0.016f);
        blob(p, Z_TORSO, {0, 1.2f * b.k, r.c.z - r.rbn + 0.01f}, {0.1f, 0.13f, 0.014f});
        for (int s : {-1, 1}) blob(p, Z_TORSO, {0.08f * s, 1.38f * b.k, 0.0f}, {0.018f, 0.09f, 0.11f});
        PB& t = B.get(".top", "cloth.png");
        torso(t, b, 0.95f, 1.49f, 0.010f, false, false);
        sleeves(t, b, 0.3f, 0.012f, 0.004f);
        PB& f = B.get(".fixed", "fixed.png");
        f.cell = 5;
        for (int s : {-1, 1}) blob(f, Z_TORSO, {0.08f * s, 1.31f * b.k, r.c.z - r.rbn + 0.0f}, {0.01f, 0.01f, 0.005f});
        bare_arms(B, b, 0.29f);
    } else if (n == "romper") {
        PB& t = B.get(".top", "cloth.png");
        torso(t, b, 0.80f, 1.49f, 0.012f, true, false, 0.004f);
        sleeves(t, b, 0.3f, 0.012f, 0.004f);
        for (int s : {-1, 1}) leg(t, b, s, 0.0f, 0.3f, 0.018f, 0.012f);
        PB& f = B.get(".pants", "cloth.png");
        torso(f, b, 1.0f, 1.04f, 0.016f, false, false);
        bare_arms(B, b, 0.29f);
        bare_legs(B, b, 0.28f);
    } else if (n == "poncho") {
        PB& t = B.get(".top", "shell.png");
        // A cape from the shoulders over the arms to the knees, with the hood behind the neck.
        std::vector<Ring> rings;
        for (int i = 0; i <= 12; i++) {
            float tt = (float)i / 12.0f;
            float y = lerpf(1.50f, 0.62f, tt) * b.k;
            // Under waist height the waist's cross-section is kept, so the cape falls freely.
            // r.c.y is put back below, as in skirt.
            Ring r = torso_ring(b, std::fmax(y, 1.0f * b.k), 0.02f);
            // Most of the width opens in the first 18 percent, over the shoulders and past the
            // arms; the rest grows slowly to the hem.
            float w = (b.shoulder_x + 0.08f) * sstep(0.0f, 0.18f, tt) + 0.07f * tt;
            r.c.y = y;
            // Taking the larger value means that the cape is at no point narrower than the body
            // ring grown by 2 cm.
            r.ra = std::fmax(r.ra, 0.09f + w * (tt < 0.18f ? 0.9f : 1.0f));
            r.rbp = std::fmax(r.rbp, 0.09f + 0.1f * sstep(0.0f, 0.3f, tt));
            r.rbn = std::fmax(r.rbn, 0.09f + 0.11f * sstep(0.0f, 0.3f, tt));
            rings.push_back(r);
        }
        t.zone = Z_TORSO;
        tube(t, rings, {1, 0, 0}, {0, 0, 1}, 32, false, false);
        ellipsoid(t, {0, 1.49f * b.k, 0.07f}, {0.1f, 0.06f, 0.065f}, 14, 8);
        PB& p = B.get(".pants", "cloth.png");
        torso(p, b, 0.80f, 1.0f, 0.012f, true, false);
        for (int s : {-1, 1}) leg(p, b, s, 0.0f, 1.0f, 0.012f, 0.004f);
        PB& s = B.get(".skin", "skin.png");
        for (int side : {-1, 1}) {
            // The cape hides the upper arms, so the skin starts just past the elbow.
            arm(s, b, side, 0.55f, 1.0f, 0.0f);
            hand(s, b, side);
        }
    }
}

void shoe_piece(Builder& B, const Body& b, const char* name) {
    std::string n = name;
    PB& s = B.get(".shoe", n == "runners" || n == "hightops" || n == "slipons" ? "cloth.png" : "leather.png");
    PB& f = B.get(".fixed", "fixed.png");
    for (int side : {-1, 1}) {
        int sh = side < 0 ? SHIN_L : SHIN_R;
        (void)sh;
        if (n == "boots" || n == "mountain" || n == "hightops" || n == "snowboots") {
            float off = n == "snowboots" ? 0.02f : (n == "mountain" ? 0.012f : 0.008f);
            foot(s, b, side, off, n == "mountain" ? 1.0f : 0.5f);
            float top = n == "snowboots" ? 0.78f : (n == "hightops" ? 0.9f : 0.85f);
            // The shaft is a piece of the leg's own surface from 'top' to the ankle, grown more
            // than the foot, so it closes around the ankle and bends with the shin.
            leg(s, b, side, top, 1.0f, off + 0.012f, 0.0f);
            f.cell = n == "hightops" ? 4 : 3;
            // The sole is 4 mm wider than the shoe and stands out as a rim. Its cell is set just
            // before, because vert reads the colour as the vertices are added.
            sole(f, b, side, off + 0.004f, n == "mountain" || n == "snowboots" ? 0.03f : 0.02f);
            if (n == "snowboots") {
                f.cell = 9;
                leg(f, b, side, top - 0.03f, top + 0.02f, off + 0.03f);
            } else {
                f.cell = 13;
                // Three laces, each 18 mm higher and 12 mm further back than the last, follow the
                // slope of the instep.
                for (int i = 0; i < 3; i++) {
                    int ft = side < 0 ? FOOT_L : FOOT_R;
                    V3 an = b.j[ft];
                    blob(f, side < 0 ? Z_FOOT_L : Z_FOOT_R, {an.x, 0.085f + 0.018f * i, an.z - 0.06f + 0.012f * i},
                         {0.03f, 0.003f, 0.004f});
                }
            }
        } else if (n == "runners" || n == "slipons" || n == "oxfords" || n == "clogs") {
            float off = n == "clogs" ? 0.012f : 0.006f;
            foot(s, b, side, off, n == "clogs" ? 2.0f : 0.3f, n == "oxfords" ? -0.004f : 0.0f);
            f.cell = n == "runners" || n == "slipons" ? 4 : (n == "clogs" ? 15 : 14);
            sole(f, b, side, off + 0.003f, n == "clogs" ? 0.035f : 0.018f);
            if (n == "runners") {
                f.cell = 10;
                int ft = side < 0 ? FOOT_L : FOOT_R;
                V3 an = b.j[ft];
                blob(f, side < 0 ? Z_FOOT_L : Z_FOOT_R, {an.x + 0.04f * side, 0.04f, an.z - 0.05f},
                     {0.006f, 0.012f, 0.05f});
            }
        } else if (n == "sandals") {
            f.cell = 15;
            sole(f, b, side, 0.006f, 0.02f);
            PB& sk = B.get(".skin", "skin.png");
            // Sandals are the one style that shows the foot, so they add it as skin; the straps go
            // into the .shoe primitive.
            foot(sk, b, side, 0.0f);
            int ft = side < 0 ? FOOT_L : FOOT_R;
            V3 an = b.j[ft];
            for (float z : {-0.08f, 0.0f})
                blob(s, side < 0 ? Z_FOOT_L : Z_FOOT_R, {an.x, 0.055f + (z == 0 ? 0.015f : 0.0f), an.z - 0.02f + z},
                     {0.05f, 0.012f, 0.016f});
        } else if (n == "rainboots") {
            foot(s, b, side, 0.012f, 1.0f);
            leg(s, b, side, 0.62f, 1.0f, 0.04f, 0.0f);
            f.cell = 3;
            sole(f, b, side, 0.014f, 0.022f);
        }
    }
}

// Positions on the 1/65536 grid, the precision of the numbers in the model's JSON, so that the
// bounds written there are the exact bounds of the data.
void grid(GwPrim& p) {
    for (float& v : p.pos) v = (float)std::lround(v * 65536.0f) / 65536.0f;
}

void piece_add(GltfDoc& d, Builder& B) {
    for (auto& pr : B.prims) {
        // The order matters: normals are computed from, and joined by, the rounded positions that
        // are written. The primitive is copied into mesh 0, which the writers create beforehand.
        grid(pr.second.p);
        normals(pr.second.p);
        d.meshes[0].push_back(pr.second.p);
    }
}

// Nodes: 0 the model node, then the sixteen joints in the hiker's joint order.
void skeleton(GltfDoc& d, const Body& b, const std::string& node) {
    // The model node comes first and carries mesh and skin. The document must have no nodes yet,
    // since the parent index below assumes that joint 0 lands at node 1.
    int m = gltf_node_add(&d, node, -1, 0, 0, 0);
    d.nodes[m].mesh = 0;
    d.nodes[m].skin = 0;
    GwSkin sk;
    for (int j = 0; j < NJ; j++) {
        int par = joint_parent[j];
        // A node's translation is relative to its parent, so the parent's position is taken off;
        // the hips have no parent and keep theirs.
        V3 rel = par < 0 ? b.j[j] : b.j[j] - b.j[par];
        int idx = gltf_node_add(&d, joint_names[j], par < 0 ? -1 : 1 + par, rel.x, rel.y, rel.z);
        sk.joints.push_back(idx);
    }
    d.skins.push_back(sk);
    // Runs after the nodes and the skin are in the document, since it works on skin 0 by its
    // index.
    gltf_bind_from_rest(&d, 0);
}

int hiker_body_write(const std::string& dir, int f) {
    Body b = body_make(f);
    // Must come before the first piece, as vert needs the body for its weights. b lives to the end
    // of the function and so outlasts all use here.
    cur_body = &b;
    GltfDoc d;
    d.meshes.resize(1);
    std::string L(1, b.letter);
    const char* const* hl = f ? hair_f : hair_m;
    for (int i = 0; i < 10; i++) {
        // Builds names such as f.hair.bun; get adds the suffix, so the skin's material becomes
        // f.hair.bun.skin.
        Builder B{L + ".hair." + hl[i], {}};
        hair_piece(B, b, hl[i]);
        piece_add(d, B);
    }
    for (int i = 0; i < 10; i++) {
        // A fresh Builder for every piece keeps its primitives apart from those of other pieces.
        // Both bodies use the same lists for clothes; only the hair lists differ.
        Builder B{L + ".top." + tops[i], {}};
        top_piece(B, b, tops[i]);
        piece_add(d, B);
        Builder C{L + ".bottom." + bottoms[i], {}};
        bottom_piece(C, b, bottoms[i]);
        piece_add(d, C);
        Builder S{L + ".suit." + suits[i], {}};
        suit_piece(S, b, suits[i]);
        piece_add(d, S);
        Builder H{L + ".shoes." + shoes[i], {}};
        shoe_piece(H, b, shoes[i]);
        piece_add(d, H);
    }
    skeleton(d, b, f ? "hiker_f" : "hiker_m");
    return gltf_write(d, dir, f ? "hiker_f" : "hiker_m");
}

// The single-mesh hiker: one short-haired body in a jacket, cargo trousers, boots and a cap.
int hiker_single_write(const std::string& dir) {
    Body b = body_make(0);
    cur_body = &b;
    GltfDoc d;
    d.meshes.resize(1);
    // The name is a filler: take replaces each material name when it merges.
    Builder H{"x", {}}, T{"x", {}}, P{"x", {}}, S{"x", {}};
    hair_piece(H, b, "short");
    top_piece(T, b, "jacket");
    bottom_piece(P, b, "cargo");
    shoe_piece(S, b, "boots");
    // Everything of a colour goes into one primitive of the five named materials.
    std::vector<std::pair<std::string, PB>> merged;
    auto take = [&](const std::string& mat, const PB& src) {
        for (auto& m : merged)
            if (m.first == mat) {
                // Taken before the new positions are appended, so it is the number of vertices
                // already there. Adding it to the source's indices makes them point at their own
                // vertices in the joined arrays.
                uint32_t base = (uint32_t)m.second.p.pos.size() / 3;
                GwPrim& a = m.second.p;
                a.pos.insert(a.pos.end(), src.p.pos.begin(), src.p.pos.end());
                a.uv.insert(a.uv.end(), src.p.uv.begin(), src.p.uv.end());
                a.joints.insert(a.joints.end(), src.p.joints.begin(), src.p.joints.end());
                a.weights.insert(a.weights.end(), src.p.weights.begin(), src.p.weights.end());
                for (uint32_t i : src.p.idx) a.idx.push_back(base + i);
                return;
            }
        // The first source of a material is copied whole and decides its texture; later ones give
        // only their geometry.
        merged.push_back({mat, src});
        merged.back().second.p.material = mat;
    };
    for (Builder* B : {&H, &T, &P, &S})
        for (auto& pr : B->prims) {
            const std::string& s = pr.first;
            // The suffixes .shoe and .fixed both end up in hk_boots, as they match none of the
            // earlier tests.
            std::string mat = s == ".skin" ? "hk_skin" : s == ".hair" ? "hk_hair" : s == ".top" ? "hk_jacket"
                             : s == ".pants" ? "hk_pants" : "hk_boots";
            take(mat, pr.second);
        }
    PB cap;
    cap.p.material = "hk_cap";
    cap.p.base_tex = "cloth.png";
    // Grown by 2 cm and lifted a little, against 1 cm for the short hair, so the hair stays under
    // the cap. The peak below keeps the head zone that hair_shell has set.
    hair_shell(cap, b, 0.02f, 1.05f, 1.2f, 1.45f, 1.0f, 0, 0, 0.006f);
    HeadShape hs = head_shape(b);
    ellipsoid(cap, hs.c + V3{0, 0.035f, -0.1f}, {0.075f, 0.006f, 0.06f}, 16, 6);
    merged.push_back({"hk_cap", cap});
    for (auto& m : merged) {
        // The first primitive merged into this material is the head's .fixed one, which brings
        // fixed.png along, so the texture is set here.
        if (m.first == "hk_boots") m.second.p.base_tex = "leather.png";
        grid(m.second.p);
        normals(m.second.p);
        d.meshes[0].push_back(m.second.p);
    }
    skeleton(d, b, "hiker");
    return gltf_write(d, dir, "hiker");
}

// Greyscale-on-white textures that the look colours tint, and the colour atlas of the fixed parts.
int hiker_textures(const std::string& dir) {
    const int N = 128;
    auto write = [&](const char* name, const std::function<int(int, int)>& f) {
        // Builds an opaque grey image from a function of the pixel. Values are clamped because
        // several patterns can pass 255, such as hair at 200 + 50 + 8.
        std::vector<unsigned char> px(N * N * 4);
        for (int y = 0; y < N; y++)
            for (int x = 0; x < N; x++) {
                int v = f(x, y);
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                unsigned char* p = &px[(y * N + x) * 4];
                p[0] = p[1] = p[2] = (unsigned char)v;
                p[3] = 255;
            }
        return gen_png_write(dir + "/" + name, N, N, 4, 8, px.data());
    };
    // The divisor s is the size of the coarsest noise cell in pixels, so a larger one gives
    // broader spots. The result lies in -1..1.
    auto nz = [](int x, int y, double s, uint32_t seed) { return gen_fbm(x / s, y / s, 3, seed); };
    int ok = 1;
    ok &= write("skin.png", [&](int x, int y) { return 212 + (int)(6 * nz(x, y, 9, 11)); });
    ok &= write("hair.png", [&](int x, int y) {
        // Cells 1.6 pixels wide and 40 tall give long streaks down the image, which run along the
        // hair as v follows its length.
        double st = gen_noise(x / 1.6, y / 40.0, 21);
        return 200 + (int)(50 * st) + (int)(8 * nz(x, y, 5, 22));
    });
    ok &= write("cloth.png", [&](int x, int y) { return 236 + ((x + y) % 2 ? 8 : -8) + (int)(6 * nz(x, y, 12, 31)); });
    ok &= write("knit.png", [&](int x, int y) {
        // A period of 4 pixels gives 32 whole ribs across the 128, so the ribs meet at the edge.
        return 232 + (int)(14 * std::cos(x * 2 * PI / 4.0)) + (int)(6 * nz(x, y, 6, 41));
    });
    ok &= write("denim.png", [&](int x, int y) { return 225 + (((x + 2 * y) / 2) % 3 == 0 ? 22 : -6) + (int)(10 * nz(x, y, 10, 51)); });
    ok &= write("plaid.png", [&](int x, int y) {
        // Bands 16 pixels wide alternate in both directions and darken twice where they cross. The
        // pattern repeats every 32 pixels, a divisor of 128, so it tiles.
        int a = (x / 16) % 2, b2 = (y / 16) % 2;
        int thin = (x % 32 == 8 || y % 32 == 8) ? 1 : 0;
        return 255 - 55 * a - 55 * b2 - 40 * thin + ((x + y) % 2 ? 4 : -4);
    });
    ok &= write("quilt.png", [&](int x, int y) {
        // Each band of 32 pixels rises from 160 at the seam to 255 in its middle and falls again,
        // which reads as padding.
        double t = (y % 32) / 32.0;
        return 160 + (int)(95 * std::sin(t * PI)) + (int)(4 * nz(x, y, 8, 61));
    });
    ok &= write("leather.png", [&](int x, int y) { return 225 + (int)(22 * nz(x, y, 7, 71)); });
    ok &= write("shell.png", [&](int x, int y) { return 240 + (int)(8 * nz(x, y, 20, 81)); });
    // Fixed colours, 4 x 4 cells: eye white, iris, lips, dark sole, white sole, brass, zip grey, shirt
    // white, tie, fur, orange, gold, belt, laces, black, strap.
    static const unsigned char cells[16][3] = {
        {236, 234, 228}, {52, 36, 24},   {156, 82, 74},  {46, 42, 40},   {232, 230, 224}, {184, 146, 66},
        {118, 120, 126}, {238, 238, 236}, {48, 40, 72},  {226, 216, 196}, {228, 118, 34}, {204, 164, 52},
        {82, 56, 36},    {204, 202, 196}, {22, 22, 24},  {112, 76, 46}};
    std::vector<unsigned char> px(64 * 64 * 4);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Rows of four cells, 16 pixels each, matching the way vert splits a cell number: cell
            // 6 covers x 32 to 47 and y 16 to 31, and vert samples it at (40, 24).
            const unsigned char* c = cells[(y / 16) * 4 + x / 16];
            unsigned char* p = &px[(y * 64 + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    ok &= gen_png_write(dir + "/fixed.png", 64, 64, 4, 8, px.data());
    return ok;
}

}  // namespace

int gen_hikers(const std::string& out) {
    std::string d2 = out + "/assets/kit/hiker2", d1 = out + "/assets/kit/hiker";
    if (!mkdir_p(d2) || !mkdir_p(d1)) return 0;
    // Stops at the first failure. The textures are written to both folders, because the models in
    // each of them name the same files.
    return hiker_textures(d2) && hiker_textures(d1) && hiker_body_write(d2, 0) && hiker_body_write(d2, 1) &&
           hiker_single_write(d1);
}
