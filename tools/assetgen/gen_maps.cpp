// The two maps' elevation images, the home map's aerial photograph and the second map's cover mask.
//
// Every placed value comes from the map registry; the shapes below are laid out around the records'
// start points, lakes and sea so that the game's own placement finds its camp, signs, town and dock.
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
constexpr double CROWN_CUT = 0.25;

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

// ---- "tavrin": an island with a bay to the west of its centre ----

struct Tavrin {
    const MapDef* m;
    Frame f;
    double bay_x, bay_z, bay_r;
};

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
    *weight = gen_smooth(1.0, 0.75, std::hypot((s + 90.0) / 280.0, k / 170.0));
    return h;
}

double tavrin_height(const Tavrin& t, double x, double z, double* bench_w) {
    const MapDef* m = t.m;
    double inl = tavrin_inland(t, x, z);
    double h;
    *bench_w = 0.0;
    if (inl < 0.0) {
        h = std::fmax(m->sea + 0.09 * inl - 0.00008 * inl * inl, m->dem_min - m->dem_base + 4.0);
    } else {
        h = m->sea + 230.0 * (1.0 - std::exp(-inl / 900.0));
        double amp = 900.0 * gen_smooth(80.0, 1400.0, inl);
        double mnt = 0.8 * gen_ridge(x / 2200.0, z / 2200.0, 5, 21) + 0.2 * (0.5 + 0.5 * gen_fbm(x / 700.0, z / 700.0, 4, 23));
        h += amp * mnt;
        // The Tavrin Bells beyond the main lake from the camp, and the southern heights under Willow Vero.
        static const double bells[][4] = {{-250, 420, 1020, 380}, {150, 780, 880, 300}, {-620, 160, 800, 320},
                                          {-803, -1684, 360, 700}};
        for (const auto& b : bells) {
            double d2 = (x - b[0]) * (x - b[0]) + (z - b[1]) * (z - b[1]);
            h += b[2] * std::exp(-d2 / (2.0 * b[3] * b[3])) * (0.8 + 0.2 * gen_ridge(x / 500.0, z / 500.0, 3, 29));
        }
        double wsum = 0.0;
        // Main lake, baked in: its bed under the level inside the ellipse, its rim above it.
        double rho = ellipse_r(x, z, m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0]);
        {
            double L = m->lk_lvl[0];
            const double xs[] = {0, 0.5, 0.8, 0.9, 0.95, 1.0, 1.1, 1.5, 2.4};
            const double ys[] = {L - 56.5, L - 41.5, L - 13.5, L - 5.5, L - 1.7, L + 2.0, L + 5.5, L + 16.5, L + 38.5};
            double w = gen_smooth(2.4, 1.6, rho);
            h = w * gen_curve(xs, ys, 9, rho) + (1.0 - w) * h;
            wsum = std::fmax(wsum, w);
        }
        {
            double w;
            double b = tavrin_bench(t, x, z, rho, &w);
            h = w * b + (1.0 - w) * h;
            *bench_w = w;
            wsum = std::fmax(wsum, w);
        }
        // Crater Vero in the middle of the island and Willow Vero on the southern heights.
        for (int lake = 1; lake <= 2 && lake < m->lk_n; ++lake) {
            double L = m->lk_lvl[lake];
            double r = ellipse_r(x, z, m->lk_cx[lake], m->lk_cz[lake], m->lk_ex[lake], m->lk_ez[lake]);
            double w, v;
            if (lake == 1) {
                const double xs[] = {0, 0.6, 0.88, 0.96, 1.0, 1.2, 1.8, 3.0};
                const double ys[] = {L - 40, L - 20, L - 5.5, L - 1.5, L + 2.5, L + 11, L + 29, L + 50};
                v = gen_curve(xs, ys, 8, r);
                w = gen_smooth(3.0, 2.2, r);
            } else {
                const double xs[] = {0, 0.6, 0.88, 0.96, 1.0, 1.15, 1.5, 2.0, 2.6};
                const double ys[] = {L - 44, L - 21, L - 6, L - 1.8, L + 2.3, L + 19, L + 84, L + 124, L + 124};
                v = gen_curve(xs, ys, 9, r);
                w = gen_smooth(2.6, 1.9, r);
            }
            h = w * v + (1.0 - w) * h;
            wsum = std::fmax(wsum, w);
        }
        h += 1.2 * gen_fbm(x / 45.0, z / 45.0, 3, 31) * (1.0 - wsum);
    }
    // West Tarn on its sea stack in the bay.
    if (m->lk_n >= 4) {
        double L = m->lk_lvl[3];
        double r = ellipse_r(x, z, m->lk_cx[3], m->lk_cz[3], m->lk_ex[3], m->lk_ez[3]);
        const double xs[] = {0, 0.8, 0.95, 1.0, 1.15, 1.3, 1.42, 1.55, 1.7};
        const double ys[] = {L - 16, L - 5.5, L - 1.8, L + 1.8, L + 7, L + 8, -120, -300, -420};
        double v = gen_curve(xs, ys, 9, r);
        if (v > h) h = v;
    }
    // The summits round off under the top of the elevation range instead of being cut flat.
    double hi = m->dem_max - m->dem_base - 1.0, knee = hi - 170.0;
    if (h > knee) h = knee + 160.0 * std::tanh((h - knee) / 160.0);
    return gen_clamp(h, m->dem_min - m->dem_base + 1.0, hi);
}

int tavrin_make(const std::string& out, const MapDef* m) {
    Tavrin t{m, frame_of(m), m->isle_cx - 1480.0 - 1050.0, m->isle_cz + 10.0, 1050.0};
    const double texel = 2.0 * m->half / DEM_N;
    std::vector<float> hf((size_t)DEM_N * DEM_N);
    std::vector<float> bw((size_t)DEM_N * DEM_N);
    std::vector<uint16_t> dem((size_t)DEM_N * DEM_N);
    gen_parallel_rows(DEM_N, [&](int r) {
        double z = m->origin_z - m->half + (r + 0.5) * texel;
        for (int c = 0; c < DEM_N; ++c) {
            double x = m->origin_x - m->half + (c + 0.5) * texel;
            double w;
            double h = tavrin_height(t, x, z, &w);
            uint16_t s = dem_sample_of_height(h, m->dem_min, m->dem_max, m->dem_base);
            dem[(size_t)r * DEM_N + c] = s;
            hf[(size_t)r * DEM_N + c] = dem_height_of_sample(s / 65535.0f, m->dem_min, m->dem_max, m->dem_base);
            bw[(size_t)r * DEM_N + c] = (float)w;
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
            int R, G, B;
            if (above < 0.0) {
                double deep = gen_smooth(0.0, 6.0, -above);
                R = (int)(40 - 24 * deep);
                G = (int)(62 - 28 * deep);
                B = (int)(70 - 18 * deep);
            } else if (above < 1.5) {
                R = 148 + (int)(8 * n1);
                G = 140 + (int)(8 * n1);
                B = 118 + (int)(6 * n2);
            } else if (h > m->snow_line) {
                R = 232 + (int)(4 * n1);
                G = R + 2;
                B = R + 6;
            } else if (slope > 0.38 || h > 620.0) {
                R = 128 + (int)(14 * n1);
                G = R - 4;
                B = R - 9;
            } else {
                double patch = gen_fbm(x / 900.0, z / 900.0, 4, 51) + 0.25 * n2;
                bool forest = above > 24.0 && h < 560.0 && slope < 0.32 && patch > -0.18 &&
                              bw[(size_t)r * DEM_N + c] < 0.25;
                // Crowns with dark forest floor between them, which reads neither as forest nor as
                // open ground: the planting puts its trees on the crowns.
                if (forest && gen_fbm(x / 6.0, z / 6.0, 2, 53) > CROWN_CUT) {
                    R = 30 + (int)(7 * n1);
                    B = 26 + (int)(7 * n3);
                    G = (R > B ? R : B) + 20 + (int)(5 * n2);
                } else if (forest) {
                    R = 44 + (int)(6 * n1);
                    G = R - 3;
                    B = 30 + (int)(5 * n2);
                } else {
                    R = 112 + (int)(14 * n1);
                    G = R - 2 - (int)(2.0 + 2.0 * n3);
                    B = 86 + (int)(10 * n2);
                }
            }
            uint8_t* p = &rgb[((size_t)r * DEM_N + c) * 3];
            // Pure black means no data to the readers: the darkest water stays above it.
            p[0] = (uint8_t)gen_clamp(R, 1, 255);
            p[1] = (uint8_t)gen_clamp(G, 1, 255);
            p[2] = (uint8_t)gen_clamp(B, 1, 255);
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
    double h = floor + 260.0 * gen_smooth(350.0, 1500.0, dmin) +
               300.0 * gen_ridge(x / 1300.0, z / 1300.0, 5, 61) * gen_smooth(250.0, 1200.0, dmin) +
               0.8 * gen_fbm(x / 40.0, z / 40.0, 3, 67) * gen_smooth(130.0, 260.0, ds);
    // The lake's bench, level ground around the ellipse.
    double dl = ellipse_r(x, z, m->lk_cx[0], m->lk_cz[0], m->lk_ex[0], m->lk_ez[0]);
    double w = gen_smooth(2.6, 1.6, dl);
    h = w * (bench + 0.3 * gen_fbm(x / 60.0, z / 60.0, 2, 71)) + (1.0 - w) * h;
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

    // The cover mask: channel 0 forest on the benches, channel 1 open grass and sage, nothing on water.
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
            if (vd > 330.0 && slope < 0.45 && patch > -0.25 && h - wl > 26.0)
                p[0] = (uint8_t)(200 + (int)(30 * gen_fbm(x / 15.0, z / 15.0, 2, 79)));
            else
                p[1] = (uint8_t)(190 + (int)(30 * gen_fbm(x / 15.0, z / 15.0, 2, 83)));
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
