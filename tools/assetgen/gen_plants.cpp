// Generated tree and rock models for the planting, with their textures:
//   conifer.gltf  conifer_{a,b,c,d,g,l}_LOD0..3: a tapered trunk and whorls of drooping needle cards;
//   aspen.gltf    aspen_{a,b,c,d}_LOD0..3: a slender white trunk, a few limbs and leaf-cluster cards;
//   rock.gltf     rock_{a,b,c,e,k,f,g,h,d,j}_LOD0..3: noise-displaced spheres with flat cut faces.
// Every level of a variant has the same primitives in the same order with the same textures (bark
// first, then the foliage), fewer and larger pieces the coarser it gets; every primitive stays below
// 65536 vertices so that its indices are 16-bit. Positions are multiples of 1/65536, the precision the
// file's numbers carry, so that the accessor bounds are exact. The same input gives the same bytes.
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_vec.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

const double PI = 3.14159265358979323846;
const double TAU = 2 * PI;
const double GOLDEN = 2.39996322972865332;

using namespace genvec;

uint32_t vertex_count(const GwPrim& p) { return (uint32_t)(p.pos.size() / 3); }

void put_vertex(GwPrim* p, V3 pos, V3 n, double u, double v) {
    n = unit(n);
    p->pos.insert(p->pos.end(), {(float)q16(pos.x), (float)q16(pos.y), (float)q16(pos.z)});
    p->nrm.insert(p->nrm.end(), {(float)n.x, (float)n.y, (float)n.z});
    p->uv.insert(p->uv.end(), {(float)u, (float)v});
}

void put_quad(GwPrim* p, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    p->idx.insert(p->idx.end(), {a, b, c, a, c, d});
}

// ---- tileable texture noise ----

double lattice3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    return gen_lattice_value(gen_hash_mix((uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^
                                          (uint32_t)z * 0xcb1ab31fu ^ seed * 0x9e3779b9u));
}

int wrap(int i, int n) { return ((i % n) + n) % n; }

// Value noise in [-1, 1] over x in [0, px) and y in [0, py) that repeats with those periods.
double tile_noise(double x, double y, int px, int py, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int ix = (int)fx, iy = (int)fy;
    double tx = gen_fade(x - fx), ty = gen_fade(y - fy);
    double a = lattice3(wrap(ix, px), wrap(iy, py), 0, seed), b = lattice3(wrap(ix + 1, px), wrap(iy, py), 0, seed);
    double c = lattice3(wrap(ix, px), wrap(iy + 1, py), 0, seed), d = lattice3(wrap(ix + 1, px), wrap(iy + 1, py), 0, seed);
    double top = a + (b - a) * tx, bot = c + (d - c) * tx;
    return top + (bot - top) * ty;
}

// Octaves of tile_noise over texture coordinates u, v in [0, 1), starting at fx x fy lattice cells.
double tile_fbm(double u, double v, int fx, int fy, int octaves, uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tile_noise(u * fx, v * fy, fx, fy, seed + 57u * (uint32_t)o);
        norm += amp;
        amp *= 0.5;
        fx *= 2;
        fy *= 2;
    }
    return sum / norm;
}

// Smooth 3D value noise for the rock shapes.
double noise3(V3 p, uint32_t seed) {
    double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    int ix = (int)fx, iy = (int)fy, iz = (int)fz;
    double tx = gen_fade(p.x - fx), ty = gen_fade(p.y - fy), tz = gen_fade(p.z - fz);
    double c[2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
            double a = lattice3(ix, iy + j, iz + k, seed), b = lattice3(ix + 1, iy + j, iz + k, seed);
            c[j][k] = a + (b - a) * tx;
        }
    double lo = c[0][0] + (c[1][0] - c[0][0]) * ty, hi = c[0][1] + (c[1][1] - c[0][1]) * ty;
    return lo + (hi - lo) * tz;
}

double fbm3(V3 p, int octaves, uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise3(p, seed + 131u * (uint32_t)o);
        norm += amp;
        amp *= 0.5;
        p = V3{p.x * 2.03 + 3.1, p.y * 2.03 - 1.7, p.z * 2.03 + 0.9};
    }
    return sum / norm;
}

// ---- images ----

struct Image {
    int w, h, ch;
    std::vector<uint8_t> px;
    Image(int w_, int h_, int ch_) : w(w_), h(h_), ch(ch_), px((size_t)w_ * h_ * ch_, 0) {}
    uint8_t* at(int x, int y) { return &px[((size_t)y * w + x) * ch]; }
};

uint8_t byte(double v) { return (uint8_t)gen_clamp(std::lround(v), 0, 255); }

// A tangent-space normal map from a tileable height map (values 0..1), strength in texels per unit.
Image normal_from_height(const std::vector<double>& hgt, int n, double strength) {
    Image img(n, n, 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double dx = hgt[(size_t)y * n + wrap(x + 1, n)] - hgt[(size_t)y * n + wrap(x - 1, n)];
            double dy = hgt[(size_t)wrap(y + 1, n) * n + x] - hgt[(size_t)wrap(y - 1, n) * n + x];
            V3 nv = unit(V3{-dx * strength, -dy * strength, 1.0});
            uint8_t* o = img.at(x, y);
            o[0] = byte(127.5 + 127.5 * nv.x), o[1] = byte(127.5 + 127.5 * nv.y), o[2] = byte(127.5 + 127.5 * nv.z);
        }
    return img;
}

// Occlusion in red, roughness in green, no metal in blue.
Image arm_from_height(const std::vector<double>& hgt, int n, double rough, double rough_var) {
    Image img(n, n, 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double h = hgt[(size_t)y * n + x];
            uint8_t* o = img.at(x, y);
            o[0] = byte(255 * (0.55 + 0.45 * h)), o[1] = byte(255 * (rough + rough_var * (0.5 - h))), o[2] = 0;
        }
    return img;
}

int write_image(const std::string& dir, const std::string& name, const Image& img) {
    return gen_png_write(dir + "/" + name, img.w, img.h, img.ch, 8, img.px.data());
}

struct TexSet {
    std::string diff, nrm, arm;
};

int write_set(const std::string& dir, const std::string& stem, const Image& diff, const std::vector<double>& hgt,
              double strength, double rough, TexSet* set) {
    set->diff = stem + ".png";
    set->nrm = stem + "_n.png";
    set->arm = stem + "_arm.png";
    int ok = write_image(dir, set->diff, diff);
    ok &= write_image(dir, set->nrm, normal_from_height(hgt, diff.w, strength));
    ok &= write_image(dir, set->arm, arm_from_height(hgt, diff.w, rough, 0.1));
    return ok;
}

// A tileable 256 x 256 set painted on all cores: texel(u, v, rgb) colours the texel whose centre is at
// u, v in [0, 1) and returns its height in [0, 1].
template <class Texel>
int paint_set(const std::string& dir, const std::string& stem, double strength, double rough, TexSet* set,
              const Texel& texel) {
    const int n = 256;
    Image img(n, n, 3);
    std::vector<double> hgt((size_t)n * n);
    gen_parallel_rows(n, [&](int y) {
        for (int x = 0; x < n; ++x) hgt[(size_t)y * n + x] = texel((x + 0.5) / n, (y + 0.5) / n, img.at(x, y));
    });
    return write_set(dir, stem, img, hgt, strength, rough, set);
}

// Conifer bark: vertical plates split by dark furrows; u runs around the trunk, v up it.
int conifer_bark(const std::string& dir, TexSet* set) {
    return paint_set(dir, "conifer_bark", 6.0, 0.86, set, [](double u, double v, uint8_t* o) {
        double warp = 0.08 * tile_fbm(u, v, 4, 4, 3, 71);
        double plates = 1 - std::fabs(tile_fbm(u + warp, v, 16, 2, 3, 72));
        double h = gen_smooth(0.45, 0.85, plates) * (0.8 + 0.2 * tile_fbm(u, v, 16, 16, 3, 73));
        double grain = 0.5 + 0.5 * tile_fbm(u, v, 32, 8, 2, 74);
        o[0] = byte(70 + 95 * h + 20 * grain), o[1] = byte(55 + 70 * h + 15 * grain), o[2] = byte(45 + 55 * h + 10 * grain);
        return h;
    });
}

// Aspen bark: smooth pale bark with dark horizontal lenticels and black scars.
int aspen_bark(const std::string& dir, TexSet* set) {
    return paint_set(dir, "aspen_bark", 2.5, 0.7, set, [](double u, double v, uint8_t* o) {
        double lent = tile_fbm(u, v, 6, 48, 2, 81);
        double scar = tile_fbm(u, v, 4, 6, 3, 82);
        double dark = gen_smooth(0.45, 0.6, lent) * 0.6 + gen_smooth(0.35, 0.5, scar);
        dark = gen_clamp(dark, 0, 1);
        double tone = 0.5 + 0.5 * tile_fbm(u, v, 8, 8, 3, 83);
        double l = (1 - 0.78 * dark) * (0.86 + 0.14 * tone);
        o[0] = byte(225 * l), o[1] = byte(224 * l), o[2] = byte(205 * l);
        return 1 - 0.7 * dark;
    });
}

// One stroke of a painted card: a capsule from a to b (texel units) of the given radius.
void paint_capsule(Image* img, double ax, double ay, double bx, double by, double r, const uint8_t* rgb) {
    int x0 = (int)std::floor(std::min(ax, bx) - r), x1 = (int)std::ceil(std::max(ax, bx) + r);
    int y0 = (int)std::floor(std::min(ay, by) - r), y1 = (int)std::ceil(std::max(ay, by) + r);
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    for (int y = std::max(y0, 0); y <= std::min(y1, img->h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, img->w - 1); ++x) {
            double px = x + 0.5 - ax, py = y + 0.5 - ay;
            double t = l2 > 0 ? gen_clamp((px * dx + py * dy) / l2, 0, 1) : 0;
            double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey > r * r) continue;
            uint8_t* o = img->at(x, y);
            o[0] = rgb[0], o[1] = rgb[1], o[2] = rgb[2], o[3] = 255;
        }
}

// A needle sprig: u across the card, v along the branch from the trunk (v 0) to the tip (v 1). A twig
// down the middle, side twigs angled to the tip, short needles on all of them; clear elsewhere.
Image needle_sprig(uint32_t seed, double hue) {
    const int n = 256;
    Image img(n, n, 4);
    Rng rng{seed};
    const uint8_t twig[3] = {104, 80, 58};
    auto needles_along = [&](double ax, double ay, double bx, double by, double len, int count) {
        double dx = bx - ax, dy = by - ay, l = std::sqrt(dx * dx + dy * dy);
        if (l < 1) return;
        dx /= l, dy /= l;
        for (int i = 0; i < count; ++i) {
            double t = (i + rng.unit()) / count;
            double px = ax + (bx - ax) * t, py = ay + (by - ay) * t;
            for (int side = -1; side <= 1; side += 2) {
                double ang = side * rng.span(0.7, 1.15);
                double ca = std::cos(ang), sa = std::sin(ang);
                double nx = dx * ca - dy * sa, ny = dx * sa + dy * ca;
                double nl = len * (1.05 - 0.45 * t) * rng.span(0.8, 1.2);
                double shade = rng.span(0.78, 1.12);
                uint8_t col[3] = {byte((72 + 28 * hue) * shade), byte((128 + 22 * hue) * shade), byte((84 - 12 * hue) * shade)};
                paint_capsule(&img, px, py, px + nx * nl, py + ny * nl, 1.6, col);
            }
        }
    };
    // Main twig, gently bent.
    const double bend = rng.span(-10, 10);
    auto main_at = [&](double t, double* x, double* y) {
        *x = n * 0.5 + bend * std::sin(t * PI);
        *y = 2 + t * (n - 8);
    };
    const int sides = 12;
    for (int s = 0; s < sides; ++s) {
        double t = 0.08 + 0.84 * (s + rng.span(0.1, 0.6)) / sides;
        double x, y;
        main_at(t, &x, &y);
        for (int dir = -1; dir <= 1; dir += 2) {
            double reach = n * 0.46 * (1.0 - 0.6 * t) * rng.span(0.8, 1.05);
            double ang = rng.span(0.55, 0.85);
            double ex = x + dir * std::sin(ang) * reach, ey = y + std::cos(ang) * reach;
            paint_capsule(&img, x, y, ex, ey, 1.2, twig);
            needles_along(x, y, ex, ey, 16, (int)(reach / 3.5) + 2);
        }
    }
    for (int k = 0; k < 12; ++k) {
        double xa, ya, xb, yb;
        main_at(k / 12.0, &xa, &ya);
        main_at((k + 1) / 12.0, &xb, &yb);
        paint_capsule(&img, xa, ya, xb, yb, 2.2 - 1.2 * k / 12.0, twig);
        needles_along(xa, ya, xb, yb, 14, 5);
    }
    return img;
}

// A cluster of round aspen leaves on short stalks inside a circle, clear elsewhere.
Image leaf_cluster(uint32_t seed) {
    const int n = 256;
    Image img(n, n, 4);
    Rng rng{seed};
    const uint8_t stalk[3] = {96, 92, 60};
    for (int i = 0; i < 90; ++i) {
        double a = rng.unit() * TAU, r = std::sqrt(rng.unit()) * n * 0.33;
        double cx = n * 0.5 + std::cos(a) * r, cy = n * 0.5 + std::sin(a) * r;
        double len = rng.span(13, 20), wid = len * rng.span(0.72, 0.9);
        double turn = rng.unit() * TAU, c = std::cos(turn), s = std::sin(turn);
        paint_capsule(&img, cx, cy, cx - c * len * 0.9, cy - s * len * 0.9, 1.0, stalk);
        double shade = rng.span(0.75, 1.15), yellow = rng.unit();
        for (int y = (int)(cy - len - 1); y <= (int)(cy + len + 1); ++y)
            for (int x = (int)(cx - len - 1); x <= (int)(cx + len + 1); ++x) {
                if (x < 0 || y < 0 || x >= n || y >= n) continue;
                double px = x + 0.5 - cx, py = y + 0.5 - cy;
                double lu = px * c + py * s, lv = -px * s + py * c;
                // A rounded leaf with a pointed tip towards +lu.
                double e = (lu / len) * (lu / len) + (lv / (wid * (1.0 - 0.35 * gen_clamp(lu / len, 0, 1)))) * (lv / wid);
                if (e > 0.36) continue;
                double vein = std::fabs(lv) < 0.9 ? 0.82 : 1.0;
                double edge = 1.0 - 0.25 * gen_smooth(0.2, 0.36, e);
                uint8_t* o = img.at(x, y);
                double l = shade * vein * edge;
                o[0] = byte((112 + 40 * yellow) * l), o[1] = byte((158 + 14 * yellow) * l), o[2] = byte((70 - 10 * yellow) * l);
                o[3] = 255;
            }
    }
    return img;
}

// Rock surfaces: speckled granite, granite with lichen patches, banded slate.
int rock_texture(const std::string& dir, const std::string& stem, int kind, TexSet* set) {
    return paint_set(dir, stem, 4.0, 0.88, set, [kind](double u, double v, uint8_t* o) {
        double base = 0.5 + 0.5 * tile_fbm(u, v, 4, 4, 5, 91 + (uint32_t)kind);
        double fine = 0.5 + 0.5 * tile_fbm(u, v, 32, 32, 2, 95 + (uint32_t)kind);
        double speck = tile_noise(u * 96, v * 96, 96, 96, 99 + (uint32_t)kind);
        double r, g, b, h;
        if (kind == 2) {
            double band = 0.5 + 0.5 * std::sin(TAU * (v * 9 + 0.6 * tile_fbm(u, v, 3, 3, 3, 97)));
            h = 0.55 * base + 0.3 * band + 0.15 * fine;
            double l = 0.55 + 0.4 * h;
            r = 150 * l, g = 152 * l, b = 158 * l;
        } else {
            h = 0.7 * base + 0.3 * fine;
            double l = 0.62 + 0.38 * h;
            r = 176 * l, g = 172 * l, b = 166 * l;
            if (speck > 0.55) r *= 0.55, g *= 0.55, b *= 0.55;
            else if (speck < -0.6) r = std::min(255.0, r * 1.18), g = std::min(255.0, g * 1.18), b = std::min(255.0, b * 1.18);
        }
        if (kind == 1) {
            double patch = tile_fbm(u, v, 6, 6, 4, 98);
            double lichen = 0.75 * gen_smooth(0.2, 0.4, patch);
            double orange = gen_smooth(0.4, 0.55, tile_fbm(u, v, 10, 10, 2, 96));
            double lr = 148 + 50 * orange, lg = 152 - 30 * orange, lb = 100 - 30 * orange;
            r += (lr - r) * lichen, g += (lg - g) * lichen, b += (lb - b) * lichen;
            h += 0.1 * lichen;
        }
        o[0] = byte(r), o[1] = byte(g), o[2] = byte(b);
        return gen_clamp(h, 0, 1);
    });
}

// ---- shapes ----

// A closed-sided tube from a to b around a straight axis, sides x rings, tapering r0 to r1; u wraps
// u_turns times around, v runs v_per_m a metre. No caps: the ends hide in the ground or the crown.
void tube(GwPrim* p, V3 a, V3 b, double r0, double r1, int sides, int rings, double u_turns, double v_per_m) {
    V3 axis = b - a;
    double len = std::sqrt(dot(axis, axis));
    V3 d = unit(axis);
    V3 side = unit(std::fabs(d.y) < 0.9 ? cross(d, V3{0, 1, 0}) : cross(d, V3{1, 0, 0}));
    V3 up = cross(side, d);
    double slope = (r0 - r1) / (len > 0 ? len : 1);
    uint32_t base = vertex_count(*p);
    for (int j = 0; j <= rings; ++j) {
        double t = (double)j / rings, r = r0 + (r1 - r0) * t;
        V3 c = a + axis * t;
        for (int i = 0; i <= sides; ++i) {
            double ang = TAU * i / sides;
            V3 radial = side * std::cos(ang) + up * std::sin(ang);
            put_vertex(p, c + radial * r, radial + d * slope, u_turns * i / sides, len * t * v_per_m);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < sides; ++i) {
            uint32_t k = base + (uint32_t)(j * (sides + 1) + i);
            put_quad(p, k, k + 1, k + 1 + (uint32_t)(sides + 1), k + (uint32_t)(sides + 1));
        }
}

// A foliage card bent along a path: from origin along dir for len, sagging by droop x len at the tip,
// width w0 at the base narrowing to w1, segs segments, turned by roll about its axis. u crosses the
// card, v runs along it. Normals lean outward from the tree's axis so that the crown shades round.
void branch_card(GwPrim* p, V3 origin, V3 dir, double len, double w0, double w1, int segs, double droop, double roll) {
    V3 flat = cross(V3{0, 1, 0}, dir);
    flat = dot(flat, flat) < 1e-6 ? V3{1, 0, 0} : unit(flat);
    V3 lift = unit(cross(dir, flat));
    V3 across = flat * std::cos(roll) + lift * std::sin(roll);
    V3 out = unit(V3{dir.x, 0, dir.z});
    uint32_t base = vertex_count(*p);
    for (int s = 0; s <= segs; ++s) {
        double t = (double)s / segs;
        V3 c = origin + dir * (len * t) + V3{0, -droop * len * t * t, 0};
        V3 tangent = unit(dir * len + V3{0, -2 * droop * len * t, 0});
        V3 face = unit(cross(across, tangent));
        if (face.y < 0) face = face * -1.0;
        V3 n = face + out * 0.8 + V3{0, 0.3, 0};
        double w = w0 + (w1 - w0) * t;
        put_vertex(p, c - across * (w / 2), n, 0, t);
        put_vertex(p, c + across * (w / 2), n, 1, t);
    }
    for (int s = 0; s < segs; ++s) {
        uint32_t k = base + (uint32_t)(2 * s);
        put_quad(p, k, k + 1, k + 3, k + 2);
    }
}

// An upright card of half width w and height h standing on c, across the direction of angle a; its
// top is narrowed to taper x w.
void upright_card(GwPrim* p, V3 c, double a, double w, double h, V3 n, double taper = 1) {
    V3 across{std::cos(a) * w, 0, std::sin(a) * w};
    uint32_t base = vertex_count(*p);
    put_vertex(p, c - across, n, 0, 0);
    put_vertex(p, c + across, n, 1, 0);
    put_vertex(p, c + across * taper + V3{0, h, 0}, n, 1, 1);
    put_vertex(p, c - across * taper + V3{0, h, 0}, n, 0, 1);
    put_quad(p, base, base + 1, base + 2, base + 3);
}

// A primitive in the material with the set's colour, normal and occlusion-roughness textures.
GwPrim textured_prim(const std::string& material, const TexSet& tex) {
    GwPrim p;
    p.material = material;
    p.base_tex = tex.diff, p.normal_tex = tex.nrm, p.mr_tex = tex.arm;
    return p;
}

// A primitive of cards cut out by the alpha of their one texture.
GwPrim card_prim(const std::string& material, const std::string& tex) {
    GwPrim p;
    p.material = material;
    p.base_tex = tex;
    p.alpha = true;
    return p;
}

struct Conifer {
    const char* v;
    double height, crown_base, radius, shape, droop, rise;
    int branches;
};

// Per level: whorls, branches fewer than the variant's count, cards per branch, card segments, trunk
// sides and rings, and the core: upright crossed cards through the crown (the sprig's outline, wide
// at its base, is the crown's), their count and width against the crown's radius. The coarsest
// level is the core alone.
struct ConiferLod {
    int whorls, fewer, cards, segs, sides, rings, core;
    double core_w;
};
const ConiferLod CONIFER_LODS[4] = {
    {16, 0, 2, 3, 10, 6, 2, 0.7}, {10, 1, 2, 2, 8, 4, 2, 0.8}, {5, 2, 1, 1, 6, 2, 3, 1.0}, {0, 0, 0, 1, 4, 1, 3, 1.3}};

std::vector<GwPrim> conifer_model(const Conifer& c, int lod, const TexSet& bark, const std::string& needles, uint32_t seed) {
    const ConiferLod& L = CONIFER_LODS[lod];
    GwPrim trunk = textured_prim("conifer_bark", bark), crown = card_prim(std::string("conifer_needles_") + c.v, needles);
    const double h = c.height;
    tube(&trunk, V3{0, -0.3, 0}, V3{0, h * 0.93, 0}, 0.32, 0.03, L.sides, L.rings, 2, 0.5);

    const int nb = std::max(3, c.branches - L.fewer);
    const double y0 = h * c.crown_base, y1 = h * 0.94;
    // Fewer, broader cards on coarser levels keep about the crown's cover.
    const double cover = L.whorls ? (double)(CONIFER_LODS[0].whorls * c.branches * CONIFER_LODS[0].cards) / (L.whorls * nb * L.cards) : 1;
    const double widen = std::pow(cover, 0.55);
    Rng rng{seed};
    for (int w = 0; w < L.whorls; ++w) {
        double f = (w + 0.5) / L.whorls;
        double y = y0 + (y1 - y0) * f;
        double env = std::pow(1.0 - f, c.shape) * 0.92 + 0.08;
        double spin = w * GOLDEN + rng.span(-0.3, 0.3);
        for (int b = 0; b < nb; ++b) {
            double az = spin + TAU * b / nb + rng.span(-0.25, 0.25);
            double len = c.radius * env * rng.span(0.85, 1.1);
            double el = c.rise * f - c.droop * (1 - f) * 0.4 + rng.span(-0.05, 0.05);
            V3 dir = unit(V3{std::cos(az) * std::cos(el), std::sin(el), std::sin(az) * std::cos(el)});
            double w0 = std::min(len * 0.8 * widen, len * 1.3) + 0.2, w1 = w0 * 0.55;
            V3 origin{std::cos(az) * 0.1, y, std::sin(az) * 0.1};
            double droop = c.droop * (0.6 + 0.6 * (1 - f));
            if (L.cards == 1) {
                branch_card(&crown, origin, dir, len, w0 * 1.2, w1 * 1.2, L.segs, droop, 0.6);
            } else {
                for (int k = 0; k < L.cards; ++k)
                    branch_card(&crown, origin, dir, len, w0, w1, L.segs, droop, k == 0 ? 0.5 : -0.5);
            }
        }
    }
    // The core, from just above the crown base to the tip.
    const double base = y0 * 0.7 + h * 0.02;
    for (int k = 0; k < L.core; ++k) {
        double a = PI * k / L.core + 0.3;
        upright_card(&crown, V3{0, base, 0}, a, c.radius * L.core_w, h - base, V3{-std::sin(a), 0.4, std::cos(a)}, 0.15);
    }
    return {trunk, crown};
}

struct Aspen {
    const char* v;
    double height, lean, crown_r, crown_h;
};

struct AspenLod {
    int limbs, limb_sides, clusters, sides, rings;
};
const AspenLod ASPEN_LODS[4] = {{12, 4, 70, 8, 5}, {7, 3, 34, 6, 3}, {4, 3, 14, 5, 2}, {0, 3, 6, 4, 1}};

std::vector<GwPrim> aspen_model(const Aspen& a, int lod, const TexSet& bark, const std::string& leaves, uint32_t seed) {
    const AspenLod& L = ASPEN_LODS[lod];
    GwPrim trunk = textured_prim("aspen_bark", bark), crown = card_prim(std::string("aspen_leaves_") + a.v, leaves);
    const double h = a.height;
    const V3 top{a.lean, h * 0.88, a.lean * 0.4};
    tube(&trunk, V3{0, -0.3, 0}, top, 0.16, 0.035, L.sides, L.rings, 1, 0.6);
    const V3 centre{a.lean * 0.75, h - a.crown_h * 0.55, a.lean * 0.3};
    Rng rng{seed};
    for (int i = 0; i < L.limbs; ++i) {
        double f = (i + 0.5) / L.limbs;
        double y = h * (0.42 + 0.4 * f);
        double az = i * GOLDEN;
        V3 from = V3{0, -0.3, 0} + (top - V3{0, -0.3, 0}) * ((y + 0.3) / (top.y + 0.3));
        double reach = a.crown_r * (0.9 - 0.4 * f);
        V3 to = from + V3{std::cos(az) * reach, reach * 1.1, std::sin(az) * reach};
        tube(&trunk, from, to, 0.05 * (1.1 - 0.5 * f), 0.012, L.limb_sides, 1, 1, 0.6);
    }
    const double size = 1.35 * std::sqrt((double)ASPEN_LODS[0].clusters / L.clusters);
    for (int i = 0; i < L.clusters; ++i) {
        // Clusters fill the crown's ellipsoid, thicker towards its surface.
        double yv = 1 - 2 * (i + 0.5) / L.clusters;
        double ring = std::sqrt(std::max(0.0, 1 - yv * yv));
        double az = i * GOLDEN + rng.span(-0.2, 0.2);
        double depth = rng.span(0.55, 1.0);
        V3 dir{std::cos(az) * ring, yv, std::sin(az) * ring};
        V3 at = centre + V3{dir.x * a.crown_r, dir.y * a.crown_h * 0.5, dir.z * a.crown_r} * depth;
        V3 n = dir + V3{0, 0.4, 0};
        double s = size * rng.span(0.85, 1.15);
        double turn = rng.unit() * PI;
        for (int k = 0; k < 2; ++k) upright_card(&crown, at - V3{0, s * 0.5, 0}, turn + PI / 2 * k, s * 0.5, s, n);
    }
    return {trunk, crown};
}

// ---- rocks ----

struct Rock {
    const char* v;
    double rx, ry, rz, amp, freq;
    int cuts;
    int tex;
};

// The rock's radius along a unit direction: a noisy ellipsoid trimmed by flat cut planes.
struct RockShape {
    const Rock* r;
    std::vector<V3> plane_n;
    std::vector<double> plane_d;
    uint32_t seed;
    V3 at(V3 d) const {
        // Broad lumps, then sharper ridged detail.
        double k = 1 + r->amp * fbm3(d * r->freq + V3{5.3, 1.1, 7.7}, 4, seed);
        double ridge = 1 - std::fabs(fbm3(d * (r->freq * 2.5) + V3{1.7, 9.2, 3.3}, 3, seed + 17u));
        k += r->amp * 0.6 * (ridge * ridge - 0.5);
        V3 p{d.x * r->rx * k, d.y * r->ry * k, d.z * r->rz * k};
        // Pull the point back along its direction onto any cut plane it lies beyond.
        double s = 1;
        for (size_t i = 0; i < plane_n.size(); ++i) {
            double dp = dot(p, plane_n[i]);
            if (dp > plane_d[i]) s = std::min(s, plane_d[i] / dp);
        }
        p = p * s;
        if (p.y < -0.1 * r->ry) p.y = -0.1 * r->ry + (p.y + 0.1 * r->ry) * 0.15;  // a flattened underside
        return p;
    }
};

// A unit icosphere subdivided levels times.
void icosphere(int levels, std::vector<V3>* verts, std::vector<uint32_t>* tris) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    *verts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (V3& v : *verts) v = unit(v);
    *tris = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
             3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto middle = [&](uint32_t a, uint32_t b) {
            std::pair<uint32_t, uint32_t> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            verts->push_back(unit((*verts)[a] + (*verts)[b]));
            uint32_t i = (uint32_t)verts->size() - 1;
            mid[key] = i;
            return i;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < tris->size(); i += 3) {
            uint32_t a = (*tris)[i], b = (*tris)[i + 1], c = (*tris)[i + 2];
            uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        *tris = next;
    }
}

GwPrim rock_model(const Rock& r, int lod, const TexSet& tex, uint32_t seed) {
    RockShape shape{&r, {}, {}, seed};
    Rng rng{seed * 7u + 3u};
    for (int i = 0; i < r.cuts; ++i) {
        double az = rng.unit() * TAU, el = rng.span(-0.2, 1.0);
        V3 n = unit(V3{std::cos(az) * std::cos(el), std::sin(el), std::sin(az) * std::cos(el)});
        // A plane short of the ellipsoid's extent along its normal takes a flat face off.
        double reach = std::sqrt(r.rx * r.rx * n.x * n.x + r.ry * r.ry * n.y * n.y + r.rz * r.rz * n.z * n.z);
        shape.plane_n.push_back(n);
        shape.plane_d.push_back(rng.span(0.72, 0.9) * reach);
    }
    std::vector<V3> dirs;
    std::vector<uint32_t> tris;
    icosphere(3 - lod, &dirs, &tris);
    std::vector<V3> pts;
    for (V3 d : dirs) pts.push_back(shape.at(d));
    // A coarse sphere misses the shape's far points: stretch each level onto the finest level's box.
    if (lod > 0) {
        std::vector<V3> fine_dirs, fine;
        std::vector<uint32_t> fine_tris;
        icosphere(3, &fine_dirs, &fine_tris);
        for (V3 d : fine_dirs) fine.push_back(shape.at(d));
        auto box = [](const std::vector<V3>& v, V3* lo, V3* hi) {
            *lo = *hi = v[0];
            for (V3 q : v) {
                lo->x = std::min(lo->x, q.x), lo->y = std::min(lo->y, q.y), lo->z = std::min(lo->z, q.z);
                hi->x = std::max(hi->x, q.x), hi->y = std::max(hi->y, q.y), hi->z = std::max(hi->z, q.z);
            }
        };
        V3 lo, hi, flo, fhi;
        box(pts, &lo, &hi);
        box(fine, &flo, &fhi);
        auto fit = [](double v, double a, double b, double fa, double fb) { return fa + (v - a) * (fb - fa) / (b - a); };
        for (V3& q : pts) q = V3{fit(q.x, lo.x, hi.x, flo.x, fhi.x), fit(q.y, lo.y, hi.y, flo.y, fhi.y), fit(q.z, lo.z, hi.z, flo.z, fhi.z)};
    }
    // Faces wound to face outward, then smooth normals of the displaced surface.
    std::vector<V3> nrm(pts.size(), V3{0, 0, 0});
    for (size_t i = 0; i < tris.size(); i += 3) {
        V3 a = pts[tris[i]], b = pts[tris[i + 1]], c = pts[tris[i + 2]];
        V3 f = cross(b - a, c - a);
        if (dot(f, dirs[tris[i]] + dirs[tris[i + 1]] + dirs[tris[i + 2]]) < 0) {
            std::swap(tris[i + 1], tris[i + 2]);
            f = f * -1.0;
        }
        for (int k = 0; k < 3; ++k) nrm[tris[i + k]] = nrm[tris[i + k]] + f;
    }
    // Texture coordinates projected along each face's main axis; a vertex is split per axis it meets.
    GwPrim p = textured_prim(std::string("rock_") + r.v, tex);
    std::map<std::pair<uint32_t, int>, uint32_t> split;
    for (size_t i = 0; i < tris.size(); i += 3) {
        V3 a = pts[tris[i]], b = pts[tris[i + 1]], c = pts[tris[i + 2]];
        V3 f = cross(b - a, c - a);
        int axis = std::fabs(f.x) > std::fabs(f.y) ? (std::fabs(f.x) > std::fabs(f.z) ? 0 : 2) : (std::fabs(f.y) > std::fabs(f.z) ? 1 : 2);
        for (int k = 0; k < 3; ++k) {
            uint32_t src = tris[i + k];
            auto key = std::make_pair(src, axis);
            auto it = split.find(key);
            if (it == split.end()) {
                V3 q = pts[src];
                double u = axis == 0 ? q.z : q.x, v = axis == 1 ? q.z : q.y;
                put_vertex(&p, q, nrm[src], u * 0.8, v * 0.8);
                it = split.emplace(key, vertex_count(p) - 1).first;
            }
            p.idx.push_back(it->second);
        }
    }
    return p;
}

void add_model(GltfDoc* d, const std::string& name, std::vector<GwPrim> prims) {
    d->meshes.push_back(std::move(prims));
    int n = gltf_node_add(d, name, -1, 0, 0, 0);
    d->nodes[(size_t)n].mesh = (int)d->meshes.size() - 1;
}

std::string lod_name(const std::string& kind, const char* v, int k) {
    return kind + "_" + v + "_LOD" + std::to_string(k);
}

}  // namespace

int gen_plants(const std::string& out) {
    int ok = 1;
    {
        const std::string dir = out + "/assets/kit/conifer";
        ok &= mkdir_p(dir);
        TexSet bark;
        ok &= conifer_bark(dir, &bark);
        static const Conifer kinds[6] = {
            {"a", 16.0, 0.12, 3.0, 1.0, 0.35, 0.35, 7}, {"b", 18.0, 0.20, 2.6, 0.9, 0.12, 0.25, 6},
            {"c", 14.0, 0.42, 2.8, 0.6, -0.05, 0.45, 5}, {"d", 10.0, 0.05, 2.4, 1.1, 0.25, 0.3, 6},
            {"g", 17.0, 0.10, 1.9, 1.0, 0.2, 0.3, 6},    {"l", 15.0, 0.25, 2.7, 1.0, 0.45, 0.3, 5},
        };
        GltfDoc d;
        for (int i = 0; i < 6; ++i) {
            const std::string tex = std::string("conifer_needles_") + kinds[i].v + ".png";
            Image sprig = needle_sprig(401u + (uint32_t)i, (i % 3) / 2.0);
            ok &= write_image(dir, tex, sprig);
            for (int k = 0; k < 4; ++k)
                add_model(&d, lod_name("conifer", kinds[i].v, k), conifer_model(kinds[i], k, bark, tex, 500u + (uint32_t)i));
        }
        ok &= gltf_write(d, dir, "conifer");
    }
    {
        const std::string dir = out + "/assets/kit/aspen";
        ok &= mkdir_p(dir);
        TexSet bark;
        ok &= aspen_bark(dir, &bark);
        static const Aspen kinds[4] = {
            {"a", 11.0, 0.25, 2.2, 5.5}, {"b", 12.5, -0.35, 2.0, 6.5}, {"c", 9.5, 0.15, 2.4, 5.0}, {"d", 13.0, 0.4, 2.3, 6.0}};
        GltfDoc d;
        for (int i = 0; i < 4; ++i) {
            const std::string tex = std::string("aspen_leaves_") + kinds[i].v + ".png";
            ok &= write_image(dir, tex, leaf_cluster(601u + (uint32_t)i));
            for (int k = 0; k < 4; ++k)
                add_model(&d, lod_name("aspen", kinds[i].v, k), aspen_model(kinds[i], k, bark, tex, 700u + (uint32_t)i));
        }
        ok &= gltf_write(d, dir, "aspen");
    }
    {
        const std::string dir = out + "/assets/kit/rock";
        ok &= mkdir_p(dir);
        TexSet sets[3];
        ok &= rock_texture(dir, "rock_granite", 0, &sets[0]);
        ok &= rock_texture(dir, "rock_lichen", 1, &sets[1]);
        ok &= rock_texture(dir, "rock_slate", 2, &sets[2]);
        // Boulders a, b, c, e, k, f and stones g, h, d, j.
        static const Rock kinds[10] = {
            {"a", 1.00, 0.75, 0.90, 0.22, 1.6, 3, 0}, {"b", 1.00, 0.80, 0.85, 0.16, 1.8, 6, 0},
            {"c", 1.10, 0.45, 0.95, 0.16, 1.5, 4, 2}, {"e", 0.75, 1.10, 0.70, 0.18, 1.7, 5, 0},
            {"k", 1.00, 0.70, 1.00, 0.26, 1.4, 2, 1}, {"f", 0.95, 0.80, 0.90, 0.15, 2.0, 8, 1},
            {"g", 1.00, 0.60, 0.85, 0.14, 1.3, 2, 0}, {"h", 1.00, 0.35, 0.80, 0.12, 1.5, 3, 2},
            {"d", 0.90, 0.70, 0.85, 0.15, 1.8, 6, 0}, {"j", 0.95, 0.65, 0.95, 0.18, 1.4, 1, 1},
        };
        GltfDoc d;
        for (int i = 0; i < 10; ++i)
            for (int k = 0; k < 4; ++k)
                add_model(&d, lod_name("rock", kinds[i].v, k), {rock_model(kinds[i], k, sets[kinds[i].tex], 900u + (uint32_t)i)});
        ok &= gltf_write(d, dir, "rock");
    }
    return ok;
}
