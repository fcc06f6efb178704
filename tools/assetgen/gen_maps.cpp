// The two maps' elevation images, the home map's aerial photograph and the second map's cover mask.
//
// Every placed value comes from the map registry; the shapes below are laid out around the records'
// start points, lakes and sea so that the game's own placement finds its camp, signs, town and dock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/trip/maps.h"
#include "render3d/scene/terrain_height.h"
#include "tools/assetgen/gen_common.h"

namespace {

constexpr int DEM_N = TERRAIN_N;
constexpr int COVER_N = 2048;
// Crown noise above this is canopy in the home map's forest, below it forest floor.
constexpr double CROWN_CUT = 0.05;

double ellipse_r(double x, double z, double cx, double cz, double ex, double ez) {
    double dx = (x - cx) / ex, dz = (z - cz) / ez;
    return std::sqrt(dx * dx + dz * dz);
}

// The start frame of a map: s metres ahead along the start facing, k metres to its right.
struct Frame {
    double sx, sz, dx, dz, rx, rz;
};

Frame frame_of(const MapDef* m) {
    double y = m->start_yaw * M_PI / 180.0;
    return {m->start_x, m->start_z, -std::sin(y), -std::cos(y), std::cos(y), -std::sin(y)};
}

void frame_at(const Frame& f, double x, double z, double* s, double* k) {
    *s = (x - f.sx) * f.dx + (z - f.sz) * f.dz;
    *k = (x - f.sx) * f.rx + (z - f.sz) * f.rz;
}

// The far shore's point: a low grassy spit that reaches from the camp's point out over the water at
// level L along the Far Shore trail (42 degrees left of the start facing), wide and even toward its
// end, where the trail's sign and the far cabin stand. Its even top runs out to end + 28 m or so;
// the height of the point, or far below any ground away from it.
double far_point(const MapDef* m, double x, double z, double L, double end) {
    const double y = (m->start_yaw + 42.0) * M_PI / 180.0, hx = -std::sin(y), hz = -std::cos(y);
    const double ox = x - m->start_x, oz = z - m->start_z;
    const double u = ox * hx + oz * hz, v = ox * hz - oz * hx;
    const double cu = gen_clamp(u, 24.0, end);
    const double dist = std::hypot(u - cu, v);
    const double rad = 21.0 + 3.0 * gen_fbm(u / 37.0, 4.1, 2, 111) + 4.0 * gen_smooth(end - 34.0, end - 4.0, u);
    if (dist > rad + 30.0) return -1.0e9;
    const double top = L + 2.3 + 0.6 * gen_smooth(rad, 0.3 * rad, dist) + 0.25 * gen_fbm(x / 13.0, z / 13.0, 2, 113);
    const double out = dist - rad;
    return out <= 0.0 ? top : top - 0.45 * out - 0.03 * out * out;
}

// ---- erosion of a coarse copy of a map's ground ----

// A square grid of heights over the terrain square, cell (0, 0)'s centre at (x0, z0).
struct Coarse {
    int n;
    double cell, x0, z0;
    std::vector<float> h;
};

Coarse coarse_of(const MapDef* m, int n) {
    double cell = 2.0 * m->half / n;
    return {n, cell, m->origin_x - m->half + 0.5 * cell, m->origin_z - m->half + 0.5 * cell, std::vector<float>((size_t)n * n)};
}

// Height and its gradient (metres a cell) at (u, v) in cells; u, v within 0 .. n - 1.
void coarse_sample(const Coarse& g, double u, double v, double* h, double* gu, double* gv) {
    int i = (int)u, j = (int)v;
    if (i > g.n - 2) i = g.n - 2;
    if (j > g.n - 2) j = g.n - 2;
    double fu = u - i, fv = v - j;
    size_t k = (size_t)j * g.n + i;
    double a = g.h[k], b = g.h[k + 1], c = g.h[k + g.n], d = g.h[k + g.n + 1];
    *gu = (b - a) * (1.0 - fv) + (d - c) * fv;
    *gv = (c - a) * (1.0 - fu) + (d - b) * fu;
    *h = a * (1.0 - fu) * (1.0 - fv) + b * fu * (1.0 - fv) + c * (1.0 - fu) * fv + d * fu * fv;
}

uint64_t rain_next(uint64_t* s) {
    uint64_t z = (*s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
double rain_unit(uint64_t* s) { return (double)(rain_next(s) >> 11) / 9007199254740992.0; }

// Rain drops that run downhill, taking up sediment while they gain speed on a slope and dropping it
// where they slow or climb: gullies down the faces, fans and filled hollows below. Run in order, so
// the result is the same on every run.
void erode_rain(Coarse& g, int drops, uint64_t seed, double capacity) {
    const int R = 2;
    std::vector<int> bdu, bdv;
    std::vector<double> bw;
    double sum = 0.0;
    for (int dv = -R; dv <= R; ++dv)
        for (int du = -R; du <= R; ++du) {
            double w = R + 0.5 - std::sqrt((double)(du * du + dv * dv));
            if (w <= 0.0) continue;
            bdu.push_back(du);
            bdv.push_back(dv);
            bw.push_back(w);
            sum += w;
        }
    for (double& w : bw) w /= sum;
    const double inertia = 0.08, min_slope = 0.02, erode = 0.25, deposit = 0.25, evaporate = 0.015, gravity = 4.0;
    const int n = g.n;
    uint64_t rs = seed;
    for (int d = 0; d < drops; ++d) {
        double u = 1.0 + rain_unit(&rs) * (n - 3), v = 1.0 + rain_unit(&rs) * (n - 3);
        double du = 0.0, dv = 0.0, speed = 1.0, water = 1.0, sed = 0.0;
        for (int step = 0; step < 80; ++step) {
            double h, gu, gv;
            coarse_sample(g, u, v, &h, &gu, &gv);
            du = du * inertia - gu * (1.0 - inertia);
            dv = dv * inertia - gv * (1.0 - inertia);
            double len = std::sqrt(du * du + dv * dv);
            if (len < 1e-9) break;
            du /= len;
            dv /= len;
            double nu = u + du, nv = v + dv;
            if (nu < 1.0 || nv < 1.0 || nu > n - 2.0 || nv > n - 2.0) break;
            double h2, t1, t2;
            coarse_sample(g, nu, nv, &h2, &t1, &t2);
            double dh = h2 - h;
            double fall = -dh / g.cell;
            double cap = std::fmax(fall, min_slope) * speed * water * capacity;
            int i = (int)u, j = (int)v;
            double fu = u - i, fv = v - j;
            if (dh > 0.0 || sed > cap) {
                double put = dh > 0.0 ? std::fmin(dh, sed) : (sed - cap) * deposit;
                sed -= put;
                size_t k = (size_t)j * n + i;
                g.h[k] += (float)(put * (1.0 - fu) * (1.0 - fv));
                g.h[k + 1] += (float)(put * fu * (1.0 - fv));
                g.h[k + n] += (float)(put * (1.0 - fu) * fv);
                g.h[k + n + 1] += (float)(put * fu * fv);
            } else {
                double take = std::fmin((cap - sed) * erode, -dh);
                for (size_t b = 0; b < bw.size(); ++b) {
                    int ci = i + bdu[b], cj = j + bdv[b];
                    if (ci < 0 || cj < 0 || ci >= n || cj >= n) continue;
                    g.h[(size_t)cj * n + ci] -= (float)(take * bw[b]);
                }
                sed += take;
            }
            speed = std::sqrt(std::fmax(speed * speed + fall * gravity, 0.0));
            water *= 1.0 - evaporate;
            u = nu;
            v = nv;
        }
    }
}

// Slopes steeper than the talus angle shed onto their lower neighbours, a share of the excess a pass.
void erode_talus(Coarse& g, int passes, double talus, double rate) {
    const int n = g.n;
    std::vector<float> next(g.h.size());
    for (int p = 0; p < passes; ++p) {
        gen_parallel_rows(n, [&](int r) {
            for (int c = 0; c < n; ++c) {
                double h0 = g.h[(size_t)r * n + c], acc = 0.0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        int rr = r + dr, cc = c + dc;
                        if ((dr == 0 && dc == 0) || rr < 0 || cc < 0 || rr >= n || cc >= n) continue;
                        double lim = talus * g.cell * ((dr != 0 && dc != 0) ? 1.41421356 : 1.0);
                        double d = g.h[(size_t)rr * n + cc] - h0;
                        if (d > lim) acc += rate * (d - lim);
                        else if (d < -lim) acc -= rate * (-d - lim);
                    }
                next[(size_t)r * n + c] = (float)(h0 + acc);
            }
        });
        g.h.swap(next);
    }
}

// Cells draining through each cell, each passing its water to its lowest neighbour (highest first).
std::vector<float> flow_accumulate(const Coarse& g) {
    const int n = g.n;
    std::vector<int> order((size_t)n * n);
    for (size_t k = 0; k < order.size(); ++k) order[k] = (int)k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return g.h[a] > g.h[b] || (g.h[a] == g.h[b] && a < b); });
    std::vector<float> acc(order.size(), 1.0f);
    for (int k : order) {
        int r = k / n, c = k % n, best = -1;
        double lo = g.h[k];
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                int rr = r + dr, cc = c + dc;
                if ((dr == 0 && dc == 0) || rr < 0 || cc < 0 || rr >= n || cc >= n) continue;
                double hn = g.h[(size_t)rr * n + cc];
                if (hn < lo) lo = hn, best = rr * n + cc;
            }
        if (best >= 0) acc[best] += acc[k];
    }
    return acc;
}

// One pass of a 3 x 3 binomial blur over an n x n field.
void coarse_blur(int n, std::vector<float>* f) {
    std::vector<float> soft(f->size());
    gen_parallel_rows(n, [&](int r) {
        for (int c = 0; c < n; ++c) {
            double s = 0.0, wsum = 0.0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    int rr = std::clamp(r + dr, 0, n - 1), cc = std::clamp(c + dc, 0, n - 1);
                    double w = (dr == 0 ? 2.0 : 1.0) * (dc == 0 ? 2.0 : 1.0);
                    s += w * (*f)[(size_t)rr * n + cc];
                    wsum += w;
                }
            soft[(size_t)r * n + c] = (float)(s / wsum);
        }
    });
    f->swap(soft);
}

// A coarse field at world (x, z) through a uniform cubic B-spline: smooth, no cell edges.
double coarse_smooth_at(const Coarse& g, const std::vector<float>& f, double x, double z) {
    double u = (x - g.x0) / g.cell, v = (z - g.z0) / g.cell;
    int i = (int)std::floor(u), j = (int)std::floor(v);
    double tu = u - i, tv = v - j, wu[4], wv[4];
    auto weights = [](double t, double* w) {
        w[0] = (1 - t) * (1 - t) * (1 - t) / 6.0;
        w[1] = (4 - 6 * t * t + 3 * t * t * t) / 6.0;
        w[3] = t * t * t / 6.0;
        w[2] = 1.0 - w[0] - w[1] - w[3];
    };
    weights(tu, wu);
    weights(tv, wv);
    double s = 0.0;
    for (int b = 0; b < 4; ++b) {
        int jj = std::clamp(j - 1 + b, 0, g.n - 1);
        double row = 0.0;
        for (int a = 0; a < 4; ++a) row += wu[a] * f[(size_t)jj * g.n + std::clamp(i - 1 + a, 0, g.n - 1)];
        s += wv[b] * row;
    }
    return s;
}

// ---- "tavrin": an island with a bay to the west of its centre ----

struct Tavrin {
    const MapDef* m;
    Frame f;
    double bay_x, bay_z, bay_r;
    double lift[3];  // metres the ground round lakes 0..2 is moved so that its low side meets the water
};

// A lake laid into the ground h at level L: a shore that wanders between 0.87 and 0.97 of the ellipse,
// a shelving bed under it, a bank rising from the water, and the ground round it moved by lift, fading
// out at reach (in ellipse radii), so that the valley's own slopes come down to the water instead of a
// wall standing round it. *w is set to how much the lake shapes this point.
double lake_lay(double h, double x, double z, double L, double cx, double cz, double ex, double ez, double lift, double reach,
                double depth, uint32_t seed, double* w) {
    double ux = (x - cx) / ex, uz = (z - cz) / ez;
    double r = std::sqrt(ux * ux + uz * uz);
    *w = gen_smooth(reach, 1.15, r);
    if (r > reach) return h;
    h += lift * *w;
    double a = std::atan2(uz, ux);
    double wander = gen_fbm(1.9 * std::cos(a) + 0.37 * seed, 1.9 * std::sin(a), 3, seed);
    double rs = 0.92 + 0.05 * gen_clamp(1.6 * wander, -1.0, 1.0);
    double me = std::sqrt(ex * ez);
    double d = (r - rs) * me;  // metres beyond the shore, about
    double grain = 0.5 * gen_fbm(x / 17.0, z / 17.0, 2, seed + 5);
    if (d >= 0.0) {
        // The grain comes in over the first metres from the water, as it fades out on the bed below:
        // the bank slopes into the water instead of standing over it on a step of the grain's height.
        grain *= gen_smooth(0.0, 6.0, d);
        double lo = L + 0.4 + std::fmin(0.12 * d, 4.0) + grain - 0.5 * std::fmax(0.0, d - 0.45 * me);
        // Grass down to the water for the first metres, the slope steepening behind.
        double hi = L + 0.4 + 0.22 * d + 0.012 * d * d + 4.0 * std::fmax(0.0, d - 80.0) + std::fmax(0.0, grain);
        // The bank meets the valley's own slope in a rounded shoulder, not along the crest that the
        // shading's hollows term lit as a pale band above the water.
        const double top = std::fmax(hi, lo), k = 18.0, over = std::fmax(k - std::fabs(h - top), 0.0) / k;
        h = std::fmax(std::fmin(h, top) - over * over * k * 0.25, lo);
    } else {
        double bed = L + 0.4 + std::fmax(0.2 * d, -1.5) - depth * gen_smooth(-4.0, -0.55 * me * rs, d) + grain * gen_smooth(0.0, -6.0, d);
        // Ground lower than the bed by the shore is raised to a slope of 0.3 into the water, so that the
        // bank does not drop off the shore's edge in a wall whose top stands over the water.
        h = std::fmax(std::fmin(h, bed), L + 0.4 + 0.3 * d);
    }
    return h;
}

// The lowest quarter of the ground on rings round a lake.
double lake_ring_low(const std::vector<float>& samples) {
    std::vector<float> v = samples;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 4];
}

// Metres inside the coast (negative out at sea), before the lakes and mountains.
double tavrin_inland(const Tavrin& t, double x, double z) {
    const MapDef* m = t.m;
    double dx = (x - m->isle_cx) / 3700.0, dz = (z - m->isle_cz) / 3750.0;
    double q = std::pow(dx * dx * dx * dx + dz * dz * dz * dz, 0.25);
    double inl = (1.0 - q) * 3700.0;
    double beach = std::hypot(x - (t.bay_x + t.bay_r), z - t.bay_z);
    inl += 220.0 * gen_fbm(x / 1400.0, z / 1400.0, 4, 11) * gen_smooth(300.0, 900.0, beach);
    // The bay: a disc whose east edge lies 1480 m west of the centre, open to the west border.
    double bx = x > t.bay_x ? x - t.bay_x : 0.0;
    double reach = 170.0 * (0.5 + 0.5 * gen_fbm(x / 600.0, z / 600.0, 3, 13)) * gen_smooth(t.bay_x - 200.0, t.bay_x - 700.0, x);
    double bay = t.bay_r + reach - std::hypot(bx, z - t.bay_z);
    if (-bay < inl) inl = -bay;
    double e = std::fmin(std::fmin(x - (m->origin_x - m->half), (m->origin_x + m->half) - x),
                         std::fmin(z - (m->origin_z - m->half), (m->origin_z + m->half) - z));
    if (e - 300.0 < inl) inl = e - 300.0;
    return inl;
}

// The camp bench: a gentle meadow falling toward the main lake, a shore bank and a knoll.
double tavrin_bench(const Tavrin& t, double x, double z, double rho, double* weight) {
    double s, k;
    frame_at(t.f, x, z, &s, &k);
    static const double ps[] = {-400, 24, 34, 46, 120, 250};
    static const double ph[] = {-16.6, -35.68, -37.88, -41.48, -60, -80};
    double h = gen_curve(ps, ph, 6, s);
    double into_lake = std::fmax(gen_smooth(0.0, 30.0, s), gen_smooth(1.05, 0.92, rho));
    h -= std::fmax(0.0, std::fabs(k) - 60.0) * 0.3 * into_lake;
    h += 7.0 * std::exp(-((s + 70) * (s + 70) + (k - 100) * (k - 100)) / (2.0 * 25.0 * 25.0));
    // Outside the lake's ellipse the bench never drops under the lake's level.
    double L = t.m->lk_lvl[0];
    h = std::fmax(h, L - 60.0 + 62.5 * gen_smooth(0.93, 1.0, rho));
    *weight = gen_smooth(1.7, 0.8, std::hypot((s + 90.0) / 280.0, k / 170.0));
    return h;
}

// The ground before the map's facts are laid into it: the sea floor, the coast's rise, the ranges
// and the Tavrin Bells. inl is set to the metres inside the coast.
double tavrin_natural(const Tavrin& t, double x, double z, double* inl_out) {
    const MapDef* m = t.m;
    double inl = tavrin_inland(t, x, z);
    *inl_out = inl;
    if (inl < 0.0) return std::fmax(m->sea + 0.09 * inl - 0.00008 * inl * inl, m->dem_min - m->dem_base + 4.0);
    double h = m->sea + 230.0 * (1.0 - std::exp(-inl / 900.0));
    // The ranges stand back from the main lake: lower slopes round its basin, the heights beyond.
    double basin = 0.12 + 0.88 * gen_smooth(1.2, 6.5, ellipse_r(x, z, m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0]));
    // The upper lakes lie in hollows of their own, opening out into the ranges.
    static const double floor_of[] = {0.0, 1.0, 0.45};
    for (int lake = 1; lake <= 2 && lake < m->lk_n; ++lake)
        basin = std::fmin(basin, floor_of[lake] + (1.0 - floor_of[lake]) *
                                     gen_smooth(1.4, 5.0, ellipse_r(x, z, m->lk_cx[lake], m->lk_cz[lake], m->lk_ex[lake], m->lk_ez[lake])));
    double amp = 1850.0 * gen_smooth(80.0, 1300.0, inl) * basin;
    // Warped ridged noise: ranges that bend and branch instead of a lattice of crests.
    double wx = x + 420.0 * gen_fbm(x / 1900.0, z / 1900.0, 3, 25);
    double wz = z + 420.0 * gen_fbm(x / 1900.0 + 5.3, z / 1900.0 - 2.9, 3, 27);
    // Four octaves of crests: finer ones only draw thin creases across the meadows.
    double mnt = 0.8 * gen_ridge(wx / 2200.0, wz / 2200.0, 4, 21) + 0.2 * (0.5 + 0.5 * gen_fbm(x / 700.0, z / 700.0, 5, 23));
    h += amp * mnt;
    // The Tavrin Bells beyond the main lake from the camp, and the southern heights under Willow Vero.
    static const double bells[][4] = {{-520, 640, 720, 620}, {60, 980, 620, 420}, {-860, 200, 560, 460},
                                      {-803, -1684, 360, 700}};
    double crest = gen_ridge(wx / 520.0, wz / 520.0, 4, 29);
    for (const auto& b : bells) {
        double d2 = (x - b[0]) * (x - b[0]) + (z - b[1]) * (z - b[1]);
        h += 1.3 * b[2] * std::exp(-d2 / (2.0 * b[3] * b[3])) * (0.7 + 0.3 * crest) * basin;
    }
    // The summits round off under the top of the elevation range instead of being cut flat.
    double hi = m->dem_max - m->dem_base - 1.0, knee = hi - 300.0;
    if (h > knee) h = knee + 285.0 * std::tanh((h - knee) / 285.0);
    return h;
}

// The map's facts laid into the natural ground h: the lakes at their levels, the camp bench, West
// Tarn's stack, the range of the elevation image. bench_w is set to the bench's weight.
double tavrin_facts(const Tavrin& t, double x, double z, double h, double inl, double* bench_w) {
    const MapDef* m = t.m;
    *bench_w = 0.0;
    if (inl >= 0.0) {
        double wsum = 0.0;
        // Main lake, baked in, and the camp bench on its shore.
        double rho = ellipse_r(x, z, m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0]);
        {
            double w;
            h = lake_lay(h, x, z, m->lk_lvl[0], m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0], t.lift[0], 2.6, 52.0, 301, &w);
            wsum = std::fmax(wsum, w);
        }
        {
            double w;
            double b = tavrin_bench(t, x, z, rho, &w);
            h = w * b + (1.0 - w) * h;
            *bench_w = w;
            wsum = std::fmax(wsum, w);
        }
        // Willow Vero in a hollow of the southern heights and Crater Vero in the middle of the island.
        for (int lake = 1; lake <= 2 && lake < m->lk_n; ++lake) {
            double w;
            h = lake_lay(h, x, z, m->lk_lvl[lake], m->lk_cx[lake], m->lk_cz[lake], m->lk_ex[lake], m->lk_ez[lake], t.lift[lake],
                         3.6, 38.0, 301 + 7 * lake, &w);
            wsum = std::fmax(wsum, std::pow(w, 6.0));
        }
        // Ground texture at walking scale, and broken crests on the heights.
        h += (1.2 * gen_fbm(x / 45.0, z / 45.0, 3, 31) + 7.0 * gen_ridge(x / 110.0, z / 110.0, 3, 33) * gen_smooth(300.0, 800.0, h)) *
             (1.0 - wsum);
        h = std::fmax(h, far_point(m, x, z, m->lk_lvl[0], 124.0));
    }
    // West Tarn in the broken crown of a sea stack in the bay, with skerries round it.
    if (m->lk_n >= 4) {
        const double L = m->lk_lvl[3], cx = m->lk_cx[3], cz = m->lk_cz[3], ex = m->lk_ex[3], ez = m->lk_ez[3];
        const double me = std::sqrt(ex * ez);
        double ux = (x - cx) / ex, uz = (z - cz) / ez, r = std::sqrt(ux * ux + uz * uz), a = std::atan2(uz, ux);
        if (r < 4.5) {
            double edge = 1.55 + 0.32 * gen_fbm(1.6 * std::cos(a) + 3.1, 1.6 * std::sin(a), 3, 91) + 0.14 * gen_fbm(x / 45.0, z / 45.0, 3, 93);
            edge = std::fmax(edge, 1.38);
            double crown = L + 2.5 + 18.0 * gen_ridge(x / 38.0, z / 38.0, 3, 95) * gen_smooth(1.0, 1.4, r) + 1.2 * gen_fbm(x / 9.0, z / 9.0, 2, 97);
            double out = (r - edge) * me;
            double v = crown;
            if (out > 0.0) v = crown - 3.2 * out - 9.0 * gen_smooth(0.0, 6.0, out) * (0.6 + 0.4 * gen_fbm(x / 14.0, z / 14.0, 2, 99));
            h = std::fmax(h, v);
        }
        static const double skerry[][4] = {{-200, 70, 30, -150}, {-70, 250, 42, -118}, {-260, -150, 34, -142}, {120, 230, 18, -186},
                                           {-330, 180, 20, -176}, {40, -210, 14, -196}};
        for (const auto& k : skerry) {
            double sx = cx + k[0], sz = cz + k[1];
            double ka = std::atan2(z - sz, x - sx);
            double rad = k[2] * (1.0 + 0.35 * gen_fbm(1.4 * std::cos(ka) + k[0] * 0.01, 1.4 * std::sin(ka), 2, 101));
            double d = std::hypot(x - sx, z - sz) / rad;
            if (d > 6.0) continue;
            double top = k[3] + 6.0 * gen_ridge(x / 21.0, z / 21.0, 2, 103) - 8.0 * d * d;
            double v = d < 1.0 ? top : k[3] - 8.0 - 6.0 * (d - 1.0) * rad;
            h = std::fmax(h, v);
        }
        double w;
        h = lake_lay(h, x, z, L, cx, cz, ex, ez, 0.0, 1.25, 14.0, 331, &w);
    }
    double hi = m->dem_max - m->dem_base - 1.0;
    return gen_clamp(h, m->dem_min - m->dem_base + 1.0, hi);
}

int tavrin_make(const std::string& out, const MapDef* m) {
    Tavrin t{m, frame_of(m), m->isle_cx - 1480.0 - 1050.0, m->isle_cz + 10.0, 1050.0, {0.0, 0.0, 0.0}};
    const double texel = 2.0 * m->half / DEM_N;
    // The natural ground on an 8 m grid, worn down by rain and by rock falling to its talus slope;
    // what that took away and laid down is carried over to the full field.
    Coarse g = coarse_of(m, 1024);
    std::vector<float> g0(g.h.size());
    gen_parallel_rows(g.n, [&](int r) {
        for (int c = 0; c < g.n; ++c) {
            double inl;
            g.h[(size_t)r * g.n + c] = (float)tavrin_natural(t, g.x0 + c * g.cell, g.z0 + r * g.cell, &inl);
        }
    });
    g0 = g.h;
    erode_rain(g, 700000, 0x7a5c1e3d11ull, 6.0);
    erode_talus(g, 24, 0.8, 0.1);
    std::vector<float> worn(g.h.size());
    for (size_t k = 0; k < worn.size(); ++k) worn[k] = g.h[k] - g0[k];
    // Single drops leave thin trails of silt across the flats; a light blur keeps the gullies and
    // fans and drops the trails.
    coarse_blur(g.n, &worn);
    std::vector<float> acc = flow_accumulate(g);
    for (float& a : acc) a = std::log2(a);
    // Water passed from cell to cell runs in straight lines of cells on an even slope; blurred, the
    // wet lines keep to the hollows without ruling the faces.
    coarse_blur(g.n, &acc);
    // Each lake's ground is moved so that the low quarter of its surroundings lies just above the water.
    for (int lake = 0; lake < 3; ++lake) {
        t.lift[lake] = 0.0;
        if (lake >= m->lk_n) continue;
        std::vector<float> ring;
        for (double rr : {1.15, 1.4, 1.8})
            for (int k = 0; k < 96; ++k) {
                double an = k * 2.0 * M_PI / 96.0;
                double px = m->lk_cx[lake] + rr * m->lk_ex[lake] * std::cos(an), pz = m->lk_cz[lake] + rr * m->lk_ez[lake] * std::sin(an);
                ring.push_back((float)coarse_smooth_at(g, g.h, px, pz));
            }
        t.lift[lake] = m->lk_lvl[lake] + 6.0 - lake_ring_low(ring);
    }

    std::vector<float> hf((size_t)DEM_N * DEM_N);
    std::vector<float> bw((size_t)DEM_N * DEM_N);
    std::vector<float> flow((size_t)DEM_N * DEM_N);
    std::vector<uint16_t> dem((size_t)DEM_N * DEM_N);
    gen_parallel_rows(DEM_N, [&](int r) {
        double z = m->origin_z - m->half + (r + 0.5) * texel;
        for (int c = 0; c < DEM_N; ++c) {
            double x = m->origin_x - m->half + (c + 0.5) * texel;
            double inl, w;
            double h = tavrin_natural(t, x, z, &inl);
            h += coarse_smooth_at(g, worn, x, z) * gen_smooth(60.0, 500.0, inl);
            h = tavrin_facts(t, x, z, h, inl, &w);
            uint16_t s = dem_sample_of_height(h, m->dem_min, m->dem_max, m->dem_base);
            dem[(size_t)r * DEM_N + c] = s;
            hf[(size_t)r * DEM_N + c] = dem_height_of_sample(s / 65535.0f, m->dem_min, m->dem_max, m->dem_base);
            bw[(size_t)r * DEM_N + c] = (float)w;
            flow[(size_t)r * DEM_N + c] = (float)coarse_smooth_at(g, acc, x, z);
        }
    });
    if (!gen_png_write(out + "/" + m->dem, DEM_N, DEM_N, 1, 16, dem.data())) return 0;

    // The aerial photograph over the same square, one pixel a texel.
    std::vector<uint8_t> rgb((size_t)DEM_N * DEM_N * 3);
    auto H = [&](int c, int r) {
        c = c < 0 ? 0 : (c > DEM_N - 1 ? DEM_N - 1 : c);
        r = r < 0 ? 0 : (r > DEM_N - 1 ? DEM_N - 1 : r);
        return (double)hf[(size_t)r * DEM_N + c];
    };
    gen_parallel_rows(DEM_N, [&](int r) {
        double z = m->origin_z - m->half + (r + 0.5) * texel;
        for (int c = 0; c < DEM_N; ++c) {
            double x = m->origin_x - m->half + (c + 0.5) * texel;
            double h = H(c, r);
            double dx = H(c + 2, r) - H(c - 2, r), dz = H(c, r + 2) - H(c, r - 2);
            double slope = 1.0 - 4.0 * 2.0 / std::sqrt((dx * dx + dz * dz) + 64.0);
            double wl = water_level_at((float)x, (float)z);
            double above = h - wl;
            double n1 = gen_fbm(x / 9.0, z / 9.0, 2, 41), n2 = gen_fbm(x / 23.0, z / 23.0, 2, 43);
            double n3 = gen_fbm(x / 5.0, z / 5.0, 1, 47);
            double big = gen_fbm(x / 300.0, z / 300.0, 3, 49);
            double fl = flow[(size_t)r * DEM_N + c];  // log2 of the 8 m cells draining here
            // Facing north (toward -z) keeps snow and shade; a face toward the sun dries out.
            double len = std::sqrt(dx * dx + dz * dz) + 1e-6;
            double north = len > 0.4 ? dz / len : 0.0;
            // Soft light of a morning sun from the south-east, as a photograph has it, and the shade
            // down in the gullies.
            double lit = (-dx * 0.45 + 8.0 * 0.75 + dz * 0.45) / std::sqrt(dx * dx + dz * dz + 64.0);
            double shade = gen_clamp(0.9 + 0.16 * (lit - 0.6) - 0.012 * std::fmax(fl - 5.0, 0.0), 0.86, 1.06);
            double R, G, B;
            bool keep_class = true;
            if (above < 0.0) {
                // Shallows show the bed; deep water is dark blue-green.
                double deep = gen_smooth(0.0, 9.0, -above);
                R = 62 - 46 * deep + 6 * n2;
                G = 76 - 48 * deep + 6 * n2;
                B = 82 - 26 * deep + 6 * n2;
                keep_class = false;
            } else if (above < 1.5) {
                // The waterline: pale gravel where the bank is steep or the water runs in, dark
                // wet silt on the flats.
                double gravel = gen_clamp(gen_smooth(0.05, 0.2, slope) + gen_smooth(4.0, 7.0, fl) + 0.4 * n2, 0.0, 1.0);
                R = 96 + 50 * gravel + 10 * n1;
                G = 90 + 47 * gravel + 10 * n1;
                B = 72 + 44 * gravel + 8 * n3;
            } else {
                // Snow lies above the line, longer on north faces and in gullies, never on cliffs.
                double line = m->snow_line - 60.0 * north - std::fmin(24.0 * std::fmax(fl - 4.0, 0.0), 220.0) + 35.0 * big + 12.0 * n2;
                double holds = 1.0 - gen_smooth(0.42, 0.58, slope);
                bool snowy = h > line && holds > 0.5;
                // The treeline climbs on the faces toward the sun and wanders; below it the forest
                // keeps to the valley sides, opens along the wet lines and avalanche tracks, and
                // breaks into clumps toward its top.
                double tree_top = 535.0 + 45.0 * big - 35.0 * north + 20.0 * n2;
                double patch = 0.8 * gen_fbm(x / 700.0, z / 700.0, 4, 51) + 0.3 * gen_fbm(x / 120.0, z / 120.0, 3, 55) + 0.2 * n2 +
                               0.18 * gen_smooth(0.03, 0.14, slope) - 0.5 * gen_smooth(tree_top - 140.0, tree_top, h);
                bool track = fl > 8.5 + 1.5 * gen_fbm(x / 60.0, z / 60.0, 2, 61) || (slope < 0.03 && fl > 6.0);
                bool forest = above > 24.0 + 10.0 * n2 && h < tree_top && slope < 0.33 && patch > 0.08 &&
                              bw[(size_t)r * DEM_N + c] < 0.2 + 0.35 * (0.5 + 0.5 * gen_fbm(x / 70.0, z / 70.0, 3, 63)) && !track;
                double rocky = gen_clamp(gen_smooth(0.3, 0.46, slope) + gen_smooth(900.0, 1180.0, h + 80.0 * big) * 0.8, 0.0, 1.0);
                if (snowy) {
                    double firn = gen_smooth(0.25, 0.45, slope);
                    R = 236 - 22 * firn + 5 * n1;
                    G = R + 3;
                    B = R + 9;
                } else if (forest && gen_fbm(x / 6.0, z / 6.0, 2, 53) > CROWN_CUT) {
                    // Crowns with dark forest floor between them, which reads neither as forest nor
                    // as open ground: the planting puts its trees on the crowns.
                    R = 46 + 6 * n1;
                    B = 40 + 5 * n3;
                    G = std::fmin(std::fmax(R, B) + 28 + 4 * n2, 75.0);  // dark enough after the shade
                    keep_class = false;
                } else if (forest) {
                    // Needles and shade under the crowns: darker than any open ground.
                    R = 53 + 3 * n1;  // under 60 after the shade: not open ground
                    G = R - 2;
                    B = 45 + 4 * n2;
                    keep_class = false;
                } else if (rocky > 0.5 || slope > 0.38 || h > 620.0) {
                    // Rock on the faces and the heights, pale scree where it gathers below them,
                    // and the alpine turf between.
                    double scree = gen_smooth(0.22, 0.34, slope) * (1.0 - gen_smooth(0.42, 0.5, slope)) * gen_smooth(640.0, 760.0, h);
                    double turf = gen_smooth(0.46, 0.26, slope + 0.12 * n2) * (1.0 - gen_smooth(900.0, 1100.0, h + 90.0 * big));
                    double strata = 0.5 + 0.5 * gen_fbm(x / 40.0, z / 14.0 + h / 9.0, 2, 57);
                    // Weathered rock darkens in the gullies and under lichen, and shows iron here and there.
                    double stain = 0.5 + 0.5 * gen_fbm(x / 160.0, z / 160.0, 3, 59);
                    double dark = 1.0 - 0.22 * gen_smooth(5.0, 9.0, fl) - 0.18 * stain;
                    R = (78 + 26 * strata + 6 * n2) * dark;
                    G = R - 4 - 4 * stain;
                    B = R - 10 - 6 * stain;
                    R += (134 - R) * scree * 0.7;
                    G += (130 - G) * scree * 0.7;
                    B += (122 - B) * scree * 0.7;
                    R += (90 + 10 * n1 - R) * turf;
                    G += (92 + 10 * n1 - G) * turf;
                    B += (58 - B) * turf;
                } else {
                    // Meadow, greener and darker along the wet lines where water gathers.
                    double wet = gen_smooth(5.5, 8.0, fl);
                    R = 108 + 14 * n1 - 18 * wet;
                    B = 76 + 10 * n2 - 8 * wet;
                    G = R + 1 - 2.0 * std::fabs(n3);
                }
            }
            R *= shade;
            G *= shade;
            B *= shade;
            if (keep_class) {
                // Open ground stays open to the planting: bright and not green.
                double top = std::fmax(R, B);
                if (G > top + 2.0) G = top + 2.0;
                double mx = std::fmax(top, G);
                if (mx < 62.0) {
                    double k = 62.0 / mx;
                    R *= k, G *= k, B *= k;
                }
            }
            uint8_t* p = &rgb[((size_t)r * DEM_N + c) * 3];
            // Pure black means no data to the readers: the darkest water stays above it.
            p[0] = (uint8_t)gen_clamp(std::floor(R), 1, 255);
            p[1] = (uint8_t)gen_clamp(std::floor(G), 1, 255);
            p[2] = (uint8_t)gen_clamp(std::floor(B), 1, 255);
        }
    });
    return gen_png_write(out + "/" + m->ortho, DEM_N, DEM_N, 3, 8, rgb.data());
}

// ---- "videz": a valley with a sound up its floor and a lake on a bench ----

struct Videz {
    const MapDef* m;
    Frame f;
    double sound[3][2];  // the sound's axis from beyond the border to its head
    double dry[2][2];    // the dry valley from the head up to the lake's bench
};

double seg_dist(double x, double z, const double* a, const double* b, double* along) {
    double vx = b[0] - a[0], vz = b[1] - a[1];
    double t = ((x - a[0]) * vx + (z - a[1]) * vz) / (vx * vx + vz * vz);
    t = gen_clamp(t, 0.0, 1.0);
    if (along) *along = t;
    return std::hypot(x - (a[0] + t * vx), z - (a[1] + t * vz));
}

// The elevation image's ground: the lake is not in it (the height-field pass cuts it).
double videz_height(const Videz& v, double x, double z, double* valley_d) {
    const MapDef* m = v.m;
    double ds = std::fmin(seg_dist(x, z, v.sound[0], v.sound[1], nullptr), seg_dist(x, z, v.sound[1], v.sound[2], nullptr));
    double sound;
    if (ds < 75.0)
        sound = m->sea - 3.0 - 9.0 * (1.0 - ds / 75.0) * (1.0 - ds / 75.0);
    else if (ds < 115.0)
        sound = m->sea - 3.0 + 6.0 * (ds - 75.0) / 40.0;
    else
        sound = m->sea + 3.0 + 0.05 * (ds - 115.0);
    double t;
    double dd = seg_dist(x, z, v.dry[0], v.dry[1], &t);
    double bench = m->lk_lvl[0] + 1.5;
    double valley = m->sea + 3.0 + (bench - m->sea - 3.0) * gen_smooth(0.0, 1.0, t) + 0.06 * dd;
    double floor = std::fmin(sound, valley);
    double dmin = std::fmin(ds, dd);
    *valley_d = dmin;
    // Spurs and knolls run down onto the valley floor and bays reach up between them, away from the
    // sound's shore: the height above the water where the forest begins wanders up and down the slopes
    // instead of running along the valley at one level.
    double spurs = (70.0 * gen_fbm(x / 340.0, z / 340.0, 3, 113) + 12.0 * gen_fbm(x / 80.0, z / 80.0, 2, 127)) *
                   gen_smooth(170.0, 320.0, ds) * gen_smooth(170.0, 320.0, dd);
    double h = floor + 260.0 * gen_smooth(350.0, 1500.0, dmin) +
               300.0 * gen_ridge(x / 1300.0, z / 1300.0, 5, 61) * gen_smooth(250.0, 1200.0, dmin) +
               0.8 * gen_fbm(x / 40.0, z / 40.0, 3, 67) * gen_smooth(130.0, 260.0, ds) + std::fmax(spurs, -0.6 * (floor - m->sea));
    // The lake's bench, level ground around the ellipse.
    double dl = ellipse_r(x, z, m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0]);
    double w = gen_smooth(2.6, 1.6, dl);
    h = w * (bench + 0.3 * gen_fbm(x / 60.0, z / 60.0, 2, 71)) + (1.0 - w) * h;
    h = std::fmax(h, far_point(m, x, z, m->sea, 96.0));
    double lo = m->dem_min - m->dem_base + 1.0, hi = m->dem_max - m->dem_base - 1.0;
    return gen_clamp(h, lo, hi);
}


int videz_make(const std::string& out, const MapDef* m) {
    Frame f = frame_of(m);
    // The sound passes 150 m ahead of the start, across its facing, and ends 700 m up the valley.
    double ax = f.sx + 150.0 * f.dx, az = f.sz + 150.0 * f.dz;
    double tx = -f.dz, tz = f.dx;
    if (tz < 0) tx = -tx, tz = -tz;  // toward the high-z border
    Videz v{m, f, {{ax + 1700.0 * tx, az + 1700.0 * tz}, {ax, az}, {ax - 700.0 * tx, az - 700.0 * tz}}, {}};
    v.dry[0][0] = v.sound[2][0];
    v.dry[0][1] = v.sound[2][1];
    v.dry[1][0] = m->lk_cx[0];
    v.dry[1][1] = m->lk_cz[0];
    const double texel = 2.0 * m->half / DEM_N;
    std::vector<uint16_t> dem((size_t)DEM_N * DEM_N);
    gen_parallel_rows(DEM_N, [&](int r) {
        double z = m->origin_z - m->half + (r + 0.5) * texel;
        for (int c = 0; c < DEM_N; ++c) {
            double x = m->origin_x - m->half + (c + 0.5) * texel;
            double vd;
            dem[(size_t)r * DEM_N + c] = dem_sample_of_height(videz_height(v, x, z, &vd), m->dem_min, m->dem_max, m->dem_base);
        }
    });
    if (!gen_png_write(out + "/" + m->dem, DEM_N, DEM_N, 1, 16, dem.data())) return 0;

    // The cover mask: channel 0 forest on the benches, channel 1 stony open ground (grass and sage below
    // the open threshold), nothing on water.
    TerrainShape shape = terrain_shape_of_map(m);
    const double ct = 2.0 * m->half / COVER_N;
    std::vector<uint8_t> cover((size_t)COVER_N * COVER_N * 3);
    gen_parallel_rows(COVER_N, [&](int r) {
        double z = m->origin_z - m->half + (r + 0.5) * ct;
        for (int c = 0; c < COVER_N; ++c) {
            double x = m->origin_x - m->half + (c + 0.5) * ct;
            double vd;
            auto g = [&](double px, double pz) {
                double h0 = videz_height(v, px, pz, &vd);
                return (double)terrain_shape(shape, (float)px, (float)pz, (float)h0);
            };
            double dx = g(x + 2, z) - g(x - 2, z), dz = g(x, z + 2) - g(x, z - 2);
            double slope = 1.0 - 4.0 / std::sqrt(dx * dx + dz * dz + 16.0);
            double h = g(x, z);
            double wl = water_level_at((float)x, (float)z);
            uint8_t* p = &cover[((size_t)r * COVER_N + c) * 3];
            p[0] = p[1] = p[2] = 0;
            if (h < wl) continue;
            double patch = gen_fbm(x / 700.0, z / 700.0, 4, 73);
            // The forest's edge wanders in bays and tongues a few hundred metres deep, ragged at tens of
            // metres, so that across the straight valley it never runs along one line or one height.
            double edge = 330.0 + 190.0 * gen_fbm(x / 480.0, z / 480.0, 3, 89) + 55.0 * gen_fbm(x / 70.0, z / 70.0, 2, 97);
            double rise = 15.0 + 11.0 * gen_fbm(x / 260.0, z / 260.0, 2, 91);
            bool forest = vd > edge && slope < 0.45 && patch > -0.25 && h - wl > rise;
            // Groves out on the open benches, thinning away from the edge.
            double grove = gen_fbm(x / 55.0, z / 55.0, 3, 101);
            if (!forest && vd > 170.0 && slope < 0.45 && h - wl > 6.0 &&
                grove > 0.22 + 0.45 * gen_smooth(0.0, 320.0, edge - vd))
                forest = true;
            if (forest) {
                p[0] = (uint8_t)(200 + (int)(30 * gen_fbm(x / 15.0, z / 15.0, 2, 79)));
                continue;
            }
            // Stony ground in patches and fields, and round the camp; elsewhere grass and sage that the
            // boulders and most stones leave alone.
            double stony = gen_fbm(x / 140.0, z / 140.0, 3, 107);
            bool camp = std::hypot(x - m->start_x, z - m->start_z) < 140.0;
            p[1] = (uint8_t)(camp || stony > 0.18 ? 190 + (int)(30 * gen_fbm(x / 15.0, z / 15.0, 2, 83))
                                                  : 30 + (int)(10 * gen_fbm(x / 15.0, z / 15.0, 2, 83)));
        }
    });
    return gen_png_write(out + "/" + m->cover, COVER_N, COVER_N, 3, 8, cover.data());
}

}  // namespace

int gen_maps(const std::string& out) {
    maps_register();
    MapDef* saved = map_current;
    int ok = 1;
    for (MapDef* m : map_list) {
        map_current = m;
        if (m->key == "tavrin") ok &= tavrin_make(out, m);
        if (m->key == "videz") ok &= videz_make(out, m);
    }
    map_current = saved;
    if (ok) printf("assetgen: maps written under %s/assets/usgs\n", out.c_str());
    return ok;
}
