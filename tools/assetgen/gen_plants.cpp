// Generated vegetation and rock models for the planting: conifers, aspens and rocks, each variant with
// four levels of detail named kind_variant_LODk, coarser with every level. Plain untextured shapes.
#include <cmath>
#include <string>
#include <vector>

#include "gen_common.h"
#include "render3d/models/gltf_write.h"
#include "runtime/files.h"

namespace {

const double TAU = 6.283185307179586;

// A closed cone (or frustum when r1 > 0) around the y axis from y0 to y1 with n sides.
GwPrim gen_cone(const std::string& material, int n, double r0, double r1, double y0, double y1) {
    GwPrim p;
    p.material = material;
    double slope = (r0 - r1) / (y1 - y0);
    for (int i = 0; i <= n; ++i) {
        double a = TAU * i / n, s = std::sin(a), c = std::cos(a);
        double nl = std::sqrt(1 + slope * slope);
        for (int k = 0; k < 2; ++k) {
            double r = k ? r1 : r0;
            p.pos.insert(p.pos.end(), {(float)(r * s), (float)(k ? y1 : y0), (float)(r * c)});
            p.nrm.insert(p.nrm.end(), {(float)(s / nl), (float)(slope / nl), (float)(c / nl)});
            p.uv.insert(p.uv.end(), {(float)i / n, (float)k});
        }
    }
    for (int i = 0; i < n; ++i) {
        uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        p.idx.insert(p.idx.end(), {a, c, b, b, c, d});
    }
    // The base disc.
    uint32_t centre = (uint32_t)p.pos.size() / 3;
    p.pos.insert(p.pos.end(), {0, (float)y0, 0});
    p.nrm.insert(p.nrm.end(), {0, -1, 0});
    p.uv.insert(p.uv.end(), {0.5f, 0.5f});
    for (int i = 0; i < n; ++i) p.idx.insert(p.idx.end(), {centre, (uint32_t)(2 * (i + 1)), (uint32_t)(2 * i)});
    return p;
}

// A lumpy rock: a sphere of rings x sides, squashed, its radius shaken by a seeded noise.
GwPrim gen_rock(int rings, int sides, double rx, double ry, double rz, uint32_t seed) {
    GwPrim p;
    p.material = "rock";
    for (int j = 0; j <= rings; ++j) {
        double v = (double)j / rings, phi = v * TAU / 2, sy = -std::cos(phi), sr = std::sin(phi);
        for (int i = 0; i <= sides; ++i) {
            double a = TAU * (i % sides) / sides;
            double x = sr * std::sin(a), z = sr * std::cos(a);
            double k = 1 + 0.18 * gen_noise(2.5 * x + 7, 2.5 * z + 2.5 * sy, seed);
            p.pos.insert(p.pos.end(), {(float)(x * rx * k), (float)((sy + 1) * ry * k * 0.5), (float)(z * rz * k)});
            p.nrm.insert(p.nrm.end(), {(float)x, (float)sy, (float)z});
            p.uv.insert(p.uv.end(), {(float)i / sides, (float)v});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < sides; ++i) {
            uint32_t a = j * (sides + 1) + i, b = a + 1, c = a + sides + 1, d = c + 1;
            p.idx.insert(p.idx.end(), {a, b, c, b, d, c});
        }
    return p;
}

int add_model(GltfDoc* d, const std::string& name, std::vector<GwPrim> prims) {
    d->meshes.push_back(std::move(prims));
    int n = gltf_node_add(d, name, -1, 0, 0, 0);
    d->nodes[n].mesh = (int)d->meshes.size() - 1;
    return n;
}

const int SIDES[4] = {12, 8, 6, 4};

}  // namespace

int gen_plants(const std::string& out) {
    int ok = 1;
    {
        GltfDoc d;
        const char* v[6] = {"a", "b", "c", "d", "g", "l"};
        for (int i = 0; i < 6; ++i) {
            double h = 9 + 1.5 * i, w = 2.2 + 0.2 * (i % 3);
            for (int k = 0; k < 4; ++k) {
                std::vector<GwPrim> prims = {gen_cone("bark", SIDES[k] / 2 + 2, 0.3, 0.12, 0, h * 0.45)};
                int tiers = 3 - (k > 1 ? 1 : 0) - (k > 2 ? 1 : 0);
                for (int t = 0; t < tiers; ++t) {
                    double y0 = h * (0.2 + 0.25 * t), r = w * (1 - 0.28 * t);
                    prims.push_back(gen_cone("needles", SIDES[k], r, 0, y0, y0 + h * (0.8 - 0.2 * t)));
                }
                add_model(&d, std::string("conifer_") + v[i] + "_LOD" + std::to_string(k), prims);
            }
        }
        ok &= mkdir_p(out + "/assets/kit/conifer") && gltf_write(d, out + "/assets/kit/conifer", "conifer");
    }
    {
        GltfDoc d;
        const char* v[4] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            double h = 8 + i;
            for (int k = 0; k < 4; ++k) {
                std::vector<GwPrim> prims = {gen_cone("bark", SIDES[k] / 2 + 2, 0.18, 0.08, 0, h * 0.7),
                                             gen_cone("leaves", SIDES[k], 1.6, 0.3, h * 0.35, h)};
                add_model(&d, std::string("aspen_") + v[i] + "_LOD" + std::to_string(k), prims);
            }
        }
        ok &= mkdir_p(out + "/assets/kit/aspen") && gltf_write(d, out + "/assets/kit/aspen", "aspen");
    }
    {
        GltfDoc d;
        const char* v[10] = {"a", "b", "c", "e", "k", "f", "g", "h", "d", "j"};
        for (int i = 0; i < 10; ++i) {
            double rx = 0.9 + 0.05 * i, ry = 0.55 + 0.04 * (i % 4), rz = 0.8 + 0.03 * (i % 5);
            for (int k = 0; k < 4; ++k)
                add_model(&d, std::string("rock_") + v[i] + "_LOD" + std::to_string(k),
                          {gen_rock(SIDES[k] / 2 + 1, SIDES[k], rx, ry, rz, 900u + (uint32_t)i)});
        }
        ok &= mkdir_p(out + "/assets/kit/rock") && gltf_write(d, out + "/assets/kit/rock", "rock");
    }
    return ok;
}
