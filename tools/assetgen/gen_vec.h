// Small double-precision vector math and a seeded generator for the model generators.
#pragma once
#include <cmath>
#include <cstdint>

namespace genvec {

struct V3 {
    double x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 unit(V3 a) {
    double l = std::sqrt(dot(a, a));
    return l > 1e-12 ? a * (1.0 / l) : V3{0, 1, 0};
}

// A seeded generator of its own, so models do not depend on the order of generation.
struct Rng {
    uint32_t s;
    double unit() {
        s = s * 1664525u + 1013904223u;
        return (double)(s >> 8) / 16777216.0;
    }
    double span(double a, double b) { return a + (b - a) * unit(); }
};

// Snapped to 1/65536, as the glTF writer prints numbers.
inline double q16(double v) { return std::round(v * 65536.0) / 65536.0; }

}  // namespace genvec
