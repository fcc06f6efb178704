// Animal sign models for the kits: the camp kit's "scat" (a few dark pellets) and the town kit's three
// track decals, flat quads lying on the ground with alpha-tested prints pointing along -z:
// "track_hoof" (a pair of cloven hoof prints), "track_paw" (two four-toed paws) and "track_bear" (one
// broad clawed print). Sizes are at scale 1; the track layers scale them per species.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_vec.h"
#include "render3d/models/gltf_write.h"

namespace {

using namespace genvec;

const double PI = 3.14159265358979323846;

void vert(GwPrim& p, V3 pos, V3 n, double u, double v) {
    n = unit(n);
    p.pos.insert(p.pos.end(), {(float)q16(pos.x), (float)q16(pos.y), (float)q16(pos.z)});
    p.nrm.insert(p.nrm.end(), {(float)n.x, (float)n.y, (float)n.z});
    p.uv.insert(p.uv.end(), {(float)u, (float)v});
}

void node_of(GltfDoc* d, const std::string& name, const GwPrim& p) {
    d->meshes.push_back({p});
    const int n = gltf_node_add(d, name, -1, 0, 0, 0);
    d->nodes[n].mesh = (int)d->meshes.size() - 1;
}

// A ground quad of half width w and half length l, its texture across it (v grows toward -z).
GwPrim decal(const std::string& name, double w, double l) {
    GwPrim p;
    p.material = name;
    p.base_tex = name + ".png";
    p.alpha = true;
    const V3 up{0, 1, 0};
    vert(p, {-w, 0, l}, up, 0, 1);
    vert(p, {w, 0, l}, up, 1, 1);
    vert(p, {w, 0, -l}, up, 1, 0);
    vert(p, {-w, 0, -l}, up, 0, 0);
    p.idx = {0, 1, 2, 0, 2, 3};
    return p;
}

// Prints as a coverage function over the texture (u across, v along, both 0..1, v 0 at the front).
using Cover = std::function<double(double, double)>;

double ellipse(double u, double v, double cu, double cv, double ru, double rv) {
    const double a = (u - cu) / ru, b = (v - cv) / rv;
    return a * a + b * b;
}

// A cloven hoof pointing to v = 0: two halves with a split between them.
double hoof(double u, double v, double cu, double cv, double s) {
    const double du = u - cu;
    if (std::fabs(du) < 0.012 * s) return 0.0;
    const double side = du < 0 ? -1.0 : 1.0;
    const double e = ellipse(u, v, cu + side * 0.05 * s, cv, 0.055 * s, 0.13 * s);
    // Pointed toes.
    const double taper = (v - (cv - 0.13 * s)) / (0.26 * s);
    const double lim = 0.4 + 0.6 * std::min(1.0, std::max(0.0, taper * 1.6));
    return e < lim ? 1.0 : 0.0;
}

double paw(double u, double v, double cu, double cv, double s) {
    if (ellipse(u, v, cu, cv + 0.05 * s, 0.075 * s, 0.06 * s) < 1.0) return 1.0;
    const double toes[4][2] = {{-0.075, -0.045}, {-0.028, -0.1}, {0.028, -0.1}, {0.075, -0.045}};
    for (auto& t : toes)
        if (ellipse(u, v, cu + t[0] * s, cv + t[1] * s, 0.026 * s, 0.033 * s) < 1.0) return 1.0;
    return 0.0;
}

double bear(double u, double v) {
    // The broad pad, five toes in an arc and a claw mark ahead of each.
    if (ellipse(u, v, 0.5, 0.6, 0.3, 0.2) < 1.0 && v > 0.44) return 1.0;
    for (int i = 0; i < 5; ++i) {
        const double a = PI * (0.18 + 0.64 * i / 4.0);
        const double cu = 0.5 - std::cos(a) * 0.3, cv = 0.45 - std::sin(a) * 0.2;
        if (ellipse(u, v, cu, cv, 0.055, 0.06) < 1.0) return 1.0;
        const double ku = 0.5 - std::cos(a) * 0.36, kv = 0.45 - std::sin(a) * 0.3;
        if (ellipse(u, v, ku, kv, 0.012, 0.035) < 1.0) return 1.0;
    }
    return 0.0;
}

// Mud-dark prints with soft noise, transparent elsewhere.
int print_tex(const std::string& path, int n, const Cover& cover, uint32_t seed) {
    std::vector<unsigned char> px((size_t)n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            double c = 0.0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) c += cover(u + (sx - 0.5) / (2.0 * n), v + (sy - 0.5) / (2.0 * n));
            c /= 4.0;
            unsigned char* p = &px[((size_t)y * n + x) * 4];
            const double g = 0.5 + 0.5 * gen_fbm(x / 9.0, y / 9.0, 3, seed);
            p[0] = (unsigned char)(58 + 26 * g);
            p[1] = (unsigned char)(44 + 20 * g);
            p[2] = (unsigned char)(32 + 14 * g);
            p[3] = (unsigned char)(c >= 0.5 ? 255 : 0);
        }
    return gen_png_write(path, n, n, 4, 8, px.data());
}

}  // namespace

void kit_scat(GltfDoc* camp) {
    GwPrim p;
    p.material = "scat";
    p.base_tex = "scat.png";
    Rng g{911};
    for (int k = 0; k < 7; ++k) {
        const double a = g.span(0, 2 * PI), d = g.span(0.0, 0.055);
        const V3 c{std::cos(a) * d, 0.011, std::sin(a) * d};
        const double r = g.span(0.011, 0.015);
        const V3 rr{r, r * 0.8, r * 1.25};
        const double yaw = g.span(0, PI);
        const uint32_t base = (uint32_t)(p.pos.size() / 3);
        const int nu = 8, nv = 5;
        for (int i = 0; i <= nv; ++i)
            for (int s = 0; s <= nu; ++s) {
                const double th = 2 * PI * s / nu, ph = PI * i / nv;
                const double lx = std::sin(ph) * std::cos(th) * rr.x, ly = std::cos(ph) * rr.y,
                             lz = std::sin(ph) * std::sin(th) * rr.z;
                const V3 o{lx * std::cos(yaw) + lz * std::sin(yaw), ly, -lx * std::sin(yaw) + lz * std::cos(yaw)};
                const V3 n{o.x / (rr.x * rr.x), o.y / (rr.y * rr.y), o.z / (rr.z * rr.z)};
                vert(p, c + o, n, (double)s / nu, (double)i / nv);
            }
        for (int i = 0; i < nv; ++i)
            for (int s = 0; s < nu; ++s) {
                const uint32_t a0 = base + (uint32_t)(i * (nu + 1) + s), a1 = a0 + 1, b0 = a0 + (uint32_t)(nu + 1),
                               b1 = b0 + 1;
                p.idx.insert(p.idx.end(), {a0, b0, a1, a1, b0, b1});
            }
    }
    node_of(camp, "scat", p);
}

int kit_scat_texture(const std::string& dir) {
    const int n = 32;
    std::vector<unsigned char> px((size_t)n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double g = 0.5 + 0.5 * gen_fbm(x / 5.0, y / 5.0, 3, 913);
            unsigned char* p = &px[((size_t)y * n + x) * 4];
            p[0] = (unsigned char)(38 + 22 * g);
            p[1] = (unsigned char)(28 + 16 * g);
            p[2] = (unsigned char)(20 + 10 * g);
            p[3] = 255;
        }
    return gen_png_write(dir + "/scat.png", n, n, 4, 8, px.data());
}

void kit_tracks(GltfDoc* town) {
    node_of(town, "track_hoof", decal("track_hoof", 0.09, 0.16));
    node_of(town, "track_paw", decal("track_paw", 0.08, 0.16));
    node_of(town, "track_bear", decal("track_bear", 0.11, 0.12));
}

int kit_track_textures(const std::string& dir) {
    int ok = 1;
    // Two hoof prints, a left one ahead and a right one behind.
    ok &= print_tex(dir + "/track_hoof.png", 128,
                    [](double u, double v) { return std::max(hoof(u, v, 0.3, 0.28, 0.95), hoof(u, v, 0.7, 0.72, 0.95)); },
                    921);
    ok &= print_tex(dir + "/track_paw.png", 128,
                    [](double u, double v) { return std::max(paw(u, v, 0.3, 0.3, 1.4), paw(u, v, 0.7, 0.72, 1.4)); }, 922);
    ok &= print_tex(dir + "/track_bear.png", 128, bear, 923);
    return ok;
}
