// Generated ground-cover models: grass tufts (grass_a..l, LOD0) and flowers (flower_a..l, LOD0..LOD3),
// alpha-masked crossed cards with their own textures, the same texture per primitive on every level.
#include <cmath>
#include <string>
#include <vector>

#include "gen_common.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

const double VEG_TAU = 6.283185307179586;
const double NRM_LEN = 1.044030650891055;  // length of (sin, 0.3, cos)

float veg_q16(double v) { return (float)(std::round(v * 65536.0) / 65536.0); }

// n upright cards of half width w and height h turned evenly about the y axis, texture u 0..1 across;
// texture v runs from the image's top row (v 0) at the card's top to its bottom row (v 1) at the foot.
void veg_cards(GwPrim* p, int n, double w, double h, double y0, double turn) {
    for (int c = 0; c < n; ++c) {
        const double a = turn + VEG_TAU / 2 * c / n;
        const double dx = cos(a) * w, dz = sin(a) * w;
        const uint32_t b = (uint32_t)(p->pos.size() / 3);
        const double xs[4] = {-dx, dx, dx, -dx}, zs[4] = {-dz, dz, dz, -dz}, ys[4] = {y0, y0, y0 + h, y0 + h};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k) {
            // Positions on the file's 1/65536 grid keep the accessor bounds exact; normals are unit.
            p->pos.insert(p->pos.end(), {veg_q16(xs[k]), veg_q16(ys[k]), veg_q16(zs[k])});
            p->nrm.insert(p->nrm.end(), {(float)(-sin(a) / NRM_LEN), (float)(0.3 / NRM_LEN), (float)(cos(a) / NRM_LEN)});
            p->uv.insert(p->uv.end(), {us[k], vs[k]});
        }
        p->idx.insert(p->idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

// RGBA texture of grass blades: tapered strokes, darker at the base.
std::vector<uint8_t> grass_texture(int n, uint32_t seed, double hue) {
    std::vector<uint8_t> px((size_t)n * n * 4, 0);
    for (int b = 0; b < 14; ++b) {
        const double x0 = (0.1 + 0.8 * (gen_noise(b * 3.1, 0.5, seed) * 0.5 + 0.5)) * n;
        const double lean = gen_noise(b * 1.7, 2.5, seed) * 0.25 * n;
        const double top = (0.55 + 0.45 * (gen_noise(b * 2.3, 4.5, seed) * 0.5 + 0.5)) * n;
        for (int y = 0; y < (int)top; ++y) {
            const double t = y / top;
            const double cx = x0 + lean * t * t, half = 2.2 * (1 - t) + 0.4;
            for (int x = (int)(cx - half); x <= (int)(cx + half); ++x) {
                if (x < 0 || x >= n) continue;
                uint8_t* o = &px[((size_t)(n - 1 - y) * n + x) * 4];  // y counts up from the bottom row
                const double l = 0.45 + 0.55 * t;
                o[0] = (uint8_t)(l * (70 + 40 * hue));
                o[1] = (uint8_t)(l * (120 + 30 * hue));
                o[2] = (uint8_t)(l * 40);
                o[3] = 255;
            }
        }
    }
    return px;
}

// RGBA texture of a flower: a green stem below and a round head of the variant's colour above.
std::vector<uint8_t> flower_texture(int n, const uint8_t* rgb) {
    std::vector<uint8_t> px((size_t)n * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* o = &px[((size_t)(n - 1 - y) * n + x) * 4];
            const double u = (x + 0.5) / n - 0.5, v = (y + 0.5) / n;
            const double d = sqrt(u * u + (v - 0.78) * (v - 0.78));
            if (d < 0.2) {
                const double l = 0.75 + 0.25 * cos(atan2(v - 0.78, u) * 5);
                o[0] = (uint8_t)(rgb[0] * l), o[1] = (uint8_t)(rgb[1] * l), o[2] = (uint8_t)(rgb[2] * l), o[3] = 255;
                if (d < 0.05) o[0] = 220, o[1] = 180, o[2] = 40;
            } else if (fabs(u) < 0.025 && v < 0.7) {
                o[0] = 50, o[1] = 100, o[2] = 35, o[3] = 255;
            }
        }
    return px;
}

}  // namespace

int gen_vegetation(const std::string& out) {
    int ok = 1;
    const char* v[12] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    {
        const std::string dir = out + "/assets/kit/grass";
        ok &= mkdir_p(dir);
        GltfDoc d;
        for (int i = 0; i < 12; ++i) {
            const std::string tex = std::string("grass_") + v[i] + ".png";
            std::vector<uint8_t> px = grass_texture(128, 101 + i, (i % 4) / 3.0);
            ok &= gen_png_write(dir + "/" + tex, 128, 128, 4, 8, px.data());
            GwPrim p;
            p.material = std::string("grass_") + v[i];
            p.base_tex = tex;
            p.alpha = true;
            veg_cards(&p, 3, 0.22 + 0.02 * (i % 3), 0.35 + 0.05 * (i % 4), 0, 0.3 * i);
            d.meshes.push_back({p});
            int node = gltf_node_add(&d, std::string("grass_") + v[i] + "_LOD0", -1, 0, 0, 0);
            d.nodes[(size_t)node].mesh = (int)d.meshes.size() - 1;
        }
        ok &= gltf_write(d, dir, "grass");
    }
    {
        static const uint8_t colours[12][3] = {{230, 230, 235}, {240, 200, 40},  {150, 80, 200},  {220, 60, 70},
                                               {90, 120, 230},  {245, 150, 60},  {235, 120, 180}, {250, 240, 150},
                                               {120, 60, 160},  {200, 40, 40},   {170, 200, 250}, {250, 180, 200}};
        const std::string dir = out + "/assets/kit/flower";
        ok &= mkdir_p(dir);
        GltfDoc d;
        for (int i = 0; i < 12; ++i) {
            const std::string tex = std::string("flower_") + v[i] + ".png";
            std::vector<uint8_t> px = flower_texture(64, colours[i]);
            ok &= gen_png_write(dir + "/" + tex, 64, 64, 4, 8, px.data());
            const double h = 0.3 + 0.04 * (i % 5);
            for (int k = 0; k < 4; ++k) {
                GwPrim p;
                p.material = std::string("flower_") + v[i];
                p.base_tex = tex;
                p.alpha = true;
                veg_cards(&p, k < 2 ? 3 - k : 1, h * 0.35, h, 0, 0.5 * i);
                d.meshes.push_back({p});
                int node = gltf_node_add(&d, std::string("flower_") + v[i] + "_LOD" + std::to_string(k), -1, 0, 0, 0);
                d.nodes[(size_t)node].mesh = (int)d.meshes.size() - 1;
            }
        }
        ok &= gltf_write(d, dir, "flower");
    }
    return ok;
}
