// The terrain's ground textures: five seamless procedural materials (grass with rock, grassy path,
// grey rock, snow, cliff) as sRGB colour, OpenGL-convention normal maps (green up), AO / roughness /
// metal maps and one displacement map, under assets/polyhaven/textures.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/gen_common.h"

namespace {

// 1024 rather than the 2048 the file names give: fifteen maps at 2048 would hold about 300 MB more
// of texture memory in every running game under the software renderer.
constexpr int N = 1024;
// Slopes and hollows are measured over neighbouring texels; this keeps them as they were at 256.
constexpr double TEXEL_GAIN = N / 256.0;

// Hashes one lattice cell to 32 bits, with unsigned arithmetic that wraps on overflow, so a cell
// and seed give the same value on every run. tile_noise takes the low 24 bits of it; tile_cells
// splits it into two halves of 16 bits.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Value noise in [0, 1] that repeats every `period` lattice cells.
double tile_noise(double x, double y, int period, uint32_t seed) {
    int xi = (int)std::floor(x), yi = (int)std::floor(y);
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto v = [&](int a, int b) {
        // The second modulo lifts negative cells into 0..period-1. With a period of 32, cell 32
        // becomes 0 and cell -1 becomes 31, so both edges of the texture share lattice values and
        // meet without a seam.
        a = ((a % period) + period) % period;
        b = ((b % period) + period) % period;
        return (hash2(a, b, seed) & 0xffffff) / 16777215.0;
    };
    double a = v(xi, yi), b = v(xi + 1, yi), c = v(xi, yi + 1), d = v(xi + 1, yi + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of tiling noise over the unit square (u, v in 0..1), starting at `cells` cells.
double tile_fbm(double u, double v, int cells, int octaves, uint32_t seed) {
    double s = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the cell count keeps it whole, and so keeps each octave tiling: 32 cells and 5
        // octaves give 32, 64, 128, 256 and 512. A fractional factor would break the seam.
        int p = cells << o;
        s += amp * tile_noise(u * p, v * p, p, seed + (uint32_t)o * 101u);
        norm += amp;
        amp *= 0.5;
    }
    // The weights of 5 octaves add up to 0.96875, so dividing by their sum brings the result back
    // to the full 0..1 range.
    return s / norm;
}

// Tiling cellular noise: distance to the nearest of one jittered point per cell, 0..~1.
double tile_cells(double u, double v, int cells, uint32_t seed) {
    double x = u * cells, y = v * cells;
    int xi = (int)std::floor(x), yi = (int)std::floor(y);
    // Any start above the square root of 2 would do, since the point in the texel's own cell is at
    // most that far away.
    double best = 9;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = xi + dx, cy = yi + dy;
            // Only the hash uses the wrapped cell. The position below keeps the unwrapped cx and
            // cy, so a point across the edge lies at its real distance and not a whole tile away.
            int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
            uint32_t h = hash2(wx, wy, seed);
            double px = cx + (h & 0xffff) / 65535.0, py = cy + (h >> 16) / 65535.0;
            double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < best) best = d;
        }
    return best;
}

// The value is also added to the seed of the colour noise in mat_color, so a new order changes the
// look of the materials. CLIFF is handled by the default branch there and in mat_height.
enum Mat { GRASS_ROCK, GRASS_PATH, GRAY_ROCKS, SNOW, CLIFF };

// Height 0..1 of the material at (u, v).
double mat_height(int m, double u, double v) {
    switch (m) {
    case GRASS_ROCK: {
        double blades = tile_fbm(u, v, 32, 5, 11);
        // Stones are 1 within 0.1 of a cell's point and fade to 0 at 0.35. The coarse mask below
        // then keeps them only in patches.
        double stones = 1.0 - gen_smooth(0.1, 0.35, tile_cells(u, v, 6, 12));
        double rock_mask = gen_smooth(0.55, 0.7, tile_fbm(u, v, 3, 3, 13));
        return 0.4 * blades + 0.6 * stones * rock_mask;
    }
    case GRASS_PATH: {
        // The sine crosses zero twice over u, which gives two paths a tile, full where its size is
        // under 0.3 and gone from 0.6. The sideways wobble has a whole period in v, so it tiles
        // too. mat_color repeats this formula and must change with it.
        double path = 1.0 - gen_smooth(0.15, 0.3, std::fabs(std::sin((u + 0.08 * std::sin(v * 2 * M_PI)) * 2 * M_PI)) * 0.5);
        double pebbles = 1.0 - gen_smooth(0.05, 0.25, tile_cells(u, v, 24, 21));
        return 0.5 * tile_fbm(u, v, 24, 5, 22) * (1 - path) + 0.4 * pebbles * path;
    }
    case GRAY_ROCKS: {
        double c = tile_cells(u, v, 8, 31);
        return 0.7 * (1.0 - gen_smooth(0.0, 0.6, c)) + 0.3 * tile_fbm(u, v, 16, 6, 32);
    }
    case SNOW: return 0.6 * tile_fbm(u, v, 4, 3, 41) + 0.4 * tile_fbm(u, v, 32, 4, 42);
    default: {
        // Twelve whole bands fit into v, so the strata tile; the noise shifts them by up to 0.4 of
        // a band.
        double strata = 0.5 + 0.5 * std::sin((v * 12 + 0.4 * tile_fbm(u, v, 4, 3, 51)) * 2 * M_PI);
        return 0.5 * strata + 0.5 * tile_fbm(u, v, 12, 6, 52);
    }
    }
}

// The colours are linear; write_material encodes them to sRGB. Passing in the height h lets stones
// and strata take a colour that matches their relief.
void mat_color(int m, double u, double v, double h, double rgb[3]) {
    double n = tile_fbm(u, v, 8, 3, 60 + (uint32_t)m);
    auto mix = [&](const double* a, const double* b, double t) {
        for (int i = 0; i < 3; ++i) rgb[i] = a[i] + (b[i] - a[i]) * t;
    };
    switch (m) {
    case GRASS_ROCK: {
        const double g0[3] = {0.20, 0.30, 0.09}, g1[3] = {0.38, 0.44, 0.16}, r[3] = {0.45, 0.43, 0.40};
        mix(g0, g1, n);
        double t = gen_smooth(0.35, 0.5, h);
        double g[3] = {rgb[0], rgb[1], rgb[2]};
        mix(g, r, t);
        break;
    }
    case GRASS_PATH: {
        const double g[3] = {0.26, 0.34, 0.12}, d[3] = {0.42, 0.35, 0.25};
        double path = 1.0 - gen_smooth(0.15, 0.3, std::fabs(std::sin((u + 0.08 * std::sin(v * 2 * M_PI)) * 2 * M_PI)) * 0.5);
        mix(g, d, path);
        for (int c = 0; c < 3; ++c) rgb[c] *= 0.8 + 0.4 * n;
        break;
    }
    case GRAY_ROCKS: {
        const double a[3] = {0.30, 0.30, 0.30}, b[3] = {0.55, 0.54, 0.52};
        mix(a, b, 0.5 * h + 0.5 * n);
        break;
    }
    case SNOW: {
        const double a[3] = {0.80, 0.84, 0.90}, b[3] = {0.95, 0.96, 0.98};
        mix(a, b, h);
        break;
    }
    default: {
        const double a[3] = {0.33, 0.29, 0.25}, b[3] = {0.52, 0.48, 0.42};
        mix(a, b, 0.6 * h + 0.4 * n);
        break;
    }
    }
}

double mat_rough(int m, double h) {
    switch (m) {
    case SNOW: return 0.55 - 0.2 * h;
    case GRAY_ROCKS:
    case CLIFF: return 0.75 + 0.2 * h;
    default: return 0.85 + 0.1 * h;
    }
}

// Bump depth of the normal map: height units per texel.
double mat_bump(int m) { return m == SNOW ? 2.0 : m == GRASS_PATH ? 4.0 : 6.0; }

// Adding 0.5 rounds to nearest, and the clamp comes before the cast so that 1.0, which gives
// 255.5, ends as 255.
uint8_t to8(double v) { return (uint8_t)gen_clamp(v * 255.0 + 0.5, 0, 255); }
double srgb_of(double lin) {
    lin = gen_clamp(lin, 0, 1);
    return lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
}

// Fills the whole height map first, because the second pass reads neighbours in other rows. The
// three flags only choose which files are written; all buffers are computed either way.
int write_material(const std::string& dir, int m, const char* name, bool arm, bool nor, bool disp) {
    std::vector<double> h((size_t)N * N);
    gen_parallel_rows(N, [&](int y) {
        for (int x = 0; x < N; ++x) h[(size_t)y * N + x] = mat_height(m, (x + 0.5) / N, (y + 0.5) / N);
    });
    auto H = [&](int x, int y) { return h[(size_t)((y + N) % N) * N + (size_t)((x + N) % N)]; };
    std::vector<uint8_t> diff((size_t)N * N * 3), nrm((size_t)N * N * 3), armp((size_t)N * N * 3), dsp((size_t)N * N);
    gen_parallel_rows(N, [&](int y) {
        for (int x = 0; x < N; ++x) {
            size_t i = (size_t)y * N + x;
            double rgb[3];
            mat_color(m, (x + 0.5) / N, (y + 0.5) / N, h[i], rgb);
            for (int c = 0; c < 3; ++c) diff[i * 3 + c] = to8(srgb_of(rgb[c]));
            // Rows run top to bottom, so +v (green) points toward smaller rows.
            double k = mat_bump(m) * TEXEL_GAIN;
            // Central differences over two texels, hence the 2.0 in nz. For grass k is 6 * 4 = 24,
            // so a height difference of 0.05 gives dx = 1.2, nx / l of about -0.51 and a red value
            // of 62; flat ground gives 128.
            double dx = (H(x + 1, y) - H(x - 1, y)) * k, dv = (H(x, y - 1) - H(x, y + 1)) * k;
            double nx = -dx, ny = -dv, nz = 2.0, l = std::sqrt(nx * nx + ny * ny + nz * nz);
            nrm[i * 3] = to8(nx / l * 0.5 + 0.5);
            nrm[i * 3 + 1] = to8(ny / l * 0.5 + 0.5);
            nrm[i * 3 + 2] = to8(nz / l * 0.5 + 0.5);
            double cavity = ((H(x - 1, y) + H(x + 1, y) + H(x, y - 1) + H(x, y + 1)) * 0.25 - h[i]) * TEXEL_GAIN;
            // Occlusion darkens hollows, where the neighbours' mean lies above the texel, and low
            // ground in general: height 0.6 with a cavity of 0.05 gives 1 - 0.2 - 0.1 = 0.7. The
            // floor of 0.3 keeps deep cracks from going black.
            armp[i * 3] = to8(gen_clamp(1.0 - 4.0 * std::fmax(cavity, 0.0) - 0.25 * (1 - h[i]), 0.3, 1.0));
            armp[i * 3 + 1] = to8(mat_rough(m, h[i]));
            armp[i * 3 + 2] = 0;
            dsp[i] = to8(h[i]);
        }
    });
    std::string base = dir + "/" + name;
    int ok = gen_png_write(base + "_diff_2k.png", N, N, 3, 8, diff.data());
    if (nor) ok &= gen_png_write(base + "_nor_gl_2k.png", N, N, 3, 8, nrm.data());
    if (arm) ok &= gen_png_write(base + "_arm_2k.png", N, N, 3, 8, armp.data());
    if (disp) ok &= gen_png_write(base + "_disp_2k.png", N, N, 1, 8, dsp.data());
    return ok;
}

}  // namespace

int gen_ground(const std::string& out) {
    std::string dir = out + "/assets/polyhaven/textures";
    // gen_make_parent creates the folder that holds a path, so a dummy file name is added to get
    // dir itself.
    if (!gen_make_parent(dir + "/x")) return 0;
    int ok = 1;
    ok &= write_material(dir, GRASS_ROCK, "aerial_grass_rock", true, true, true);
    ok &= write_material(dir, GRASS_PATH, "grass_path_2", true, true, false);
    ok &= write_material(dir, GRAY_ROCKS, "gray_rocks", true, true, false);
    ok &= write_material(dir, SNOW, "snow_02", true, true, false);
    ok &= write_material(dir, CLIFF, "cliff_side", false, true, false);
    if (ok) printf("assetgen: ground textures written under %s\n", dir.c_str());
    return ok;
}
