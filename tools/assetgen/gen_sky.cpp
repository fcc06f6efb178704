// The sky image: a clear to partly cloudy day sky as an equirectangular Radiance HDR file (RGBE,
// run-length scanlines, 2:1). The sky is a Preetham gradient for turbidity 2.6 with one small sun
// disc, clouds from fractal noise on a flat layer and a dim ground below the horizon. Only the sun
// disc has red or green above 20; everything else stays below 18.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/gen_common.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int SKY_W = 4096, SKY_H = 2048;
// The sun texel and the disc around its centre: 30.0 % round from the back, 27.8 % down from the zenith.
constexpr int SUN_COL = 1229, SUN_ROW = 569;
constexpr double SUN_RADIUS = 0.8 * PI / 180.0;
constexpr double SUN_RADIANCE = 3200.0;
constexpr double TURBIDITY = 2.6;
constexpr double SKY_CAP = 18.0;

struct V3 {
    double x, y, z;
};
double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Row 0 is the zenith and u = 0.5 looks along -z, as the game reads the image.
V3 dir_of(double u, double v) {
    double phi = (u - 0.5) * 2.0 * PI, theta = v * PI;
    return {std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi)};
}

struct Perez {
    double a, b, c, d, e;
};
double perez(const Perez& p, double cos_theta, double gamma) {
    double ct = cos_theta < 0.01 ? 0.01 : cos_theta;
    double cg = std::cos(gamma);
    return (1.0 + p.a * std::exp(p.b / ct)) * (1.0 + p.c * std::exp(p.d * gamma) + p.e * cg * cg);
}

struct SkyModel {
    Perez py, px, pyy;
    double zen_y, zen_x, zen_yy;
    double norm_y, norm_x, norm_yy;
    V3 sun;
};

SkyModel sky_model(const V3& sun) {
    const double t = TURBIDITY;
    SkyModel m;
    m.sun = sun;
    m.py = {0.1787 * t - 1.4630, -0.3554 * t + 0.4275, -0.0227 * t + 5.3251, 0.1206 * t - 2.5771, -0.0670 * t + 0.3703};
    m.px = {-0.0193 * t - 0.2592, -0.0665 * t + 0.0008, -0.0004 * t + 0.2125, -0.0641 * t - 0.8989, -0.0033 * t + 0.0452};
    m.pyy = {-0.0167 * t - 0.2608, -0.0950 * t + 0.0092, -0.0079 * t + 0.2102, -0.0441 * t - 1.6537, -0.0109 * t + 0.0529};
    const double ts = std::acos(sun.y);
    const double chi = (4.0 / 9.0 - t / 120.0) * (PI - 2.0 * ts);
    m.zen_y = (4.0453 * t - 4.9710) * std::tan(chi) - 0.2155 * t + 2.4192;
    const double t2 = t * t, s1 = ts, s2 = ts * ts, s3 = ts * ts * ts;
    m.zen_x = t2 * (0.00166 * s3 - 0.00375 * s2 + 0.00209 * s1) + t * (-0.02903 * s3 + 0.06377 * s2 - 0.03202 * s1 + 0.00394) +
              (0.11693 * s3 - 0.21196 * s2 + 0.06052 * s1 + 0.25886);
    m.zen_yy = t2 * (0.00275 * s3 - 0.00610 * s2 + 0.00317 * s1) + t * (-0.04214 * s3 + 0.08970 * s2 - 0.04153 * s1 + 0.00516) +
               (0.15346 * s3 - 0.26756 * s2 + 0.06670 * s1 + 0.26688);
    m.norm_y = perez(m.py, 1.0, ts);
    m.norm_x = perez(m.px, 1.0, ts);
    m.norm_yy = perez(m.pyy, 1.0, ts);
    return m;
}

// Linear sRGB of the clear sky towards d (d.y >= 0), scaled so that the zenith is about 1.
V3 clear_sky(const SkyModel& m, const V3& d) {
    double cg = dot(d, m.sun);
    double gamma = std::acos(cg > 1.0 ? 1.0 : cg < -1.0 ? -1.0 : cg);
    double Y = m.zen_y * perez(m.py, d.y, gamma) / m.norm_y;
    double x = m.zen_x * perez(m.px, d.y, gamma) / m.norm_x;
    double y = m.zen_yy * perez(m.pyy, d.y, gamma) / m.norm_yy;
    double X = x / y * Y, Z = (1.0 - x - y) / y * Y;
    double k = 0.32 / m.zen_y * 3.0;
    V3 c = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
            0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    c.x = c.x < 0 ? 0 : c.x * k;
    c.y = c.y < 0 ? 0 : c.y * k;
    c.z = c.z < 0 ? 0 : c.z * k;
    return c;
}

// Cloud cover 0..1 and a shade term towards d, from noise on a flat layer above the valley.
double cloud_cover(const V3& d, double* shade) {
    double h = d.y + 0.06;
    double px = d.x / h * 1.7 + 40.0, pz = d.z / h * 1.7 - 13.0;
    double n = gen_fbm(px, pz, 6, 9151u) * 0.5 + 0.5;
    double detail = gen_fbm(px * 3.1, pz * 3.1, 4, 7717u) * 0.5 + 0.5;
    double cover = gen_smooth(0.52, 0.74, n * 0.85 + detail * 0.15);
    *shade = gen_smooth(0.55, 0.9, n);
    // Thin towards the horizon, where the layer is seen edge on through haze.
    return cover * gen_smooth(0.02, 0.2, d.y);
}

V3 sky_pixel(const SkyModel& m, int col, int row) {
    const V3 d = dir_of((col + 0.5) / SKY_W, (row + 0.5) / SKY_H);
    const V3 dh = {d.x, d.y < 0 ? 0.0 : d.y, d.z};
    double len = std::sqrt(dot(dh, dh));
    const V3 up = {dh.x / len, dh.y / len, dh.z / len};
    V3 c = clear_sky(m, up);
    const double cg = dot(d, m.sun);
    const double gamma = std::acos(cg > 1.0 ? 1.0 : cg < -1.0 ? -1.0 : cg);
    if (d.y > 0) {
        double shade = 0;
        double a = cloud_cover(d, &shade) * 0.9;
        // The sun shines through a clear gap.
        a *= gen_smooth(4.0 * PI / 180.0, 12.0 * PI / 180.0, gamma);
        double lit = 1.9 + 3.0 * std::pow(cg > 0 ? cg : 0.0, 6.0);
        double grey = lit * (1.0 - 0.45 * shade);
        V3 cloud = {grey * 1.0, grey * 0.98, grey * 0.95};
        c = {c.x + (cloud.x - c.x) * a, c.y + (cloud.y - c.y) * a, c.z + (cloud.z - c.z) * a};
    } else {
        // Below the horizon: haze fading into a dim ground lit by the sky.
        double g = gen_smooth(0.0, 0.12, -d.y);
        V3 ground = {0.32, 0.30, 0.26};
        c = {c.x + (ground.x - c.x) * g, c.y + (ground.y - c.y) * g, c.z + (ground.z - c.z) * g};
    }
    c.x = c.x < SKY_CAP ? c.x : SKY_CAP;
    c.y = c.y < SKY_CAP ? c.y : SKY_CAP;
    c.z = c.z < SKY_CAP ? c.z : SKY_CAP;
    if (gamma < SUN_RADIUS) {
        double r = gamma / SUN_RADIUS;
        double limb = 1.0 - 0.6 * (1.0 - std::sqrt(1.0 - r * r));
        double L = SUN_RADIANCE * limb;
        c = {c.x + L * 1.0, c.y + L * 0.96, c.z + L * 0.88};
    }
    return c;
}

void rgbe_of(const V3& c, uint8_t* o) {
    double v = c.x > c.y ? c.x : c.y;
    v = v > c.z ? v : c.z;
    if (v < 1e-32) {
        o[0] = o[1] = o[2] = o[3] = 0;
        return;
    }
    int e;
    double f = std::frexp(v, &e) * 256.0 / v;
    o[0] = (uint8_t)(c.x * f);
    o[1] = (uint8_t)(c.y * f);
    o[2] = (uint8_t)(c.z * f);
    o[3] = (uint8_t)(e + 128);
}

// One channel of a scanline in the new run-length form: runs of 4 or more as (128 + n, value),
// the rest as literal blocks of up to 128.
void rle_channel(const uint8_t* line, int w, int c, std::vector<uint8_t>* out) {
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 127 && line[(x + run) * 4 + c] == line[x * 4 + c]) ++run;
        if (run >= 4) {
            out->push_back((uint8_t)(128 + run));
            out->push_back(line[x * 4 + c]);
            x += run;
            continue;
        }
        int start = x, n = 0;
        while (x < w && n < 128) {
            int r = 1;
            while (x + r < w && r < 4 && line[(x + r) * 4 + c] == line[x * 4 + c]) ++r;
            if (r >= 4) break;
            ++x;
            ++n;
        }
        out->push_back((uint8_t)n);
        for (int k = 0; k < n; ++k) out->push_back(line[(start + k) * 4 + c]);
    }
}

}  // namespace

// The whole file in memory.
std::vector<uint8_t> gen_sky_file() {
    const double phi = ((SUN_COL + 0.5) / SKY_W - 0.5) * 2.0 * PI, theta = (SUN_ROW + 0.5) / SKY_H * PI;
    const V3 sun = {std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi)};
    const SkyModel m = sky_model(sun);
    std::vector<std::vector<uint8_t>> rows(SKY_H);
    gen_parallel_rows(SKY_H, [&](int row) {
        std::vector<uint8_t> line((size_t)SKY_W * 4);
        for (int col = 0; col < SKY_W; ++col) rgbe_of(sky_pixel(m, col, row), &line[(size_t)col * 4]);
        std::vector<uint8_t>& out = rows[row];
        out = {2, 2, (uint8_t)(SKY_W >> 8), (uint8_t)(SKY_W & 255)};
        for (int c = 0; c < 4; ++c) rle_channel(line.data(), SKY_W, c, &out);
    });
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n-Y " + std::to_string(SKY_H) + " +X " +
                       std::to_string(SKY_W) + "\n";
    std::vector<uint8_t> file(head.begin(), head.end());
    for (const auto& r : rows) file.insert(file.end(), r.begin(), r.end());
    return file;
}

int gen_sky(const std::string& out) {
    const std::string path = out + "/assets/polyhaven/hdri/kloofendal_48d_partly_cloudy_puresky_4k.hdr";
    if (!gen_make_parent(path)) return 0;
    std::vector<uint8_t> file = gen_sky_file();
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        printf("assetgen: cannot write %s\n", path.c_str());
        return 0;
    }
    return 1;
}
