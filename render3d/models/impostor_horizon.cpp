// The terrain's horizon seen from the eye, for leaving out far impostor cards the ground hides.
// Round the eye the horizon is kept in azimuth bins: for each, the steepest slope from the eye up to
// the lowest ground over the bin's arc, found at distances that grow by a fiftieth, a running maximum
// outwards. The terrain draws a vertex with the height field's bilinear height at its position, and
// its far patches join vertices a few coarse cells apart, so over any square the drawn ground lies no
// lower than the lowest texel of the square widened by those cells; the terrain's pyramid of block
// minima gives that bound. A card is hidden when, in every bin it spans, the line to its top passes below the horizon
// drawn nearer than it by a margin (depth precision, rounding).
#include "render3d/models/impostor_horizon.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"

namespace {

constexpr int kBins = 1024;  // a multiple of 4: no bin holds an axis inside it, so its arc lies in the box of its ends
constexpr int kSteps = 360;
constexpr float kFirst = 16.0f;  // metres to the first sample
constexpr float kGrow = 1.02f;

struct HorizonState {
    // The eye the bins were made for, the field and levels they were made from, and which bins are made.
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float r0 = 0.0f;
    int serial = -1;
    const float* field = nullptr;
    bool eye_set = false;
    std::vector<float> slope;  // kBins x kSteps running maxima
    std::vector<unsigned char> made;
};
HorizonState hz;

// The terrain's pyramid of block minima and maxima: level k's blocks are 16 << k texels a side.
constexpr int kLevels = CDLOD_LEVELS;
bool pyramid_ready() {
    for (int k = 0; k < kLevels; k++)
        if (cdlod_minmax[0][k].size() != (size_t)(256 >> k) * (size_t)(256 >> k) ||
            cdlod_minmax[1][k].size() != cdlod_minmax[0][k].size())
            return false;
    return 256 * 16 == TERRAIN_N;
}

// Whether the bins can be used for the eye, after making them current.
bool horizon_ready(float ex, float ey, float ez) {
    const float r0 = cdlod_ranges[0], half = (float)terrain_frame.half;
    if (!height_field || !(r0 > 0.0f) || !(half > 0.0f) || !pyramid_ready()) return false;
    if (!hz.eye_set || hz.eye[0] != ex || hz.eye[1] != ey || hz.eye[2] != ez || hz.r0 != r0 ||
        hz.serial != terrain_field_serial || hz.field != height_field) {
        hz.eye[0] = ex, hz.eye[1] = ey, hz.eye[2] = ez;
        hz.r0 = r0;
        hz.serial = terrain_field_serial;
        hz.field = height_field;
        hz.eye_set = true;
        if (hz.slope.empty()) hz.slope.resize((size_t)kBins * kSteps);
        hz.made.assign(kBins, 0);
    }
    return true;
}

// The lowest the terrain can draw anywhere over the world square [x0, x1] x [z0, z1]; -inf where
// the square leaves the field (no ground is drawn there).
float ground_floor(float x0, float z0, float x1, float z1) {
    const float half = (float)terrain_frame.half, per_m = (float)TERRAIN_N / (2.0f * half);
    const float ox = terrain_frame.origin_x - half, oz = terrain_frame.origin_z - half;
    // The texels a bilinear read anywhere in the square can weigh.
    const float tx0 = std::floor((x0 - ox) * per_m - 0.5f), tz0 = std::floor((z0 - oz) * per_m - 0.5f);
    const float tx1 = std::floor((x1 - ox) * per_m - 0.5f) + 1.0f, tz1 = std::floor((z1 - oz) * per_m - 0.5f) + 1.0f;
    const float last = (float)(TERRAIN_N - 1);
    if (tx0 < 0.0f || tz0 < 0.0f || tx1 > last || tz1 > last) return -INFINITY;
    const int i0 = (int)tx0, j0 = (int)tz0, i1 = (int)tx1, j1 = (int)tz1;
    // Blocks at least half the square's side: at most three a side to read.
    int k = 0;
    while (k < kLevels - 1 && (((i1 - i0) >> (5 + k)) > 0 || ((j1 - j0) >> (5 + k)) > 0)) k++;
    const int s = 4 + k, side = 256 >> k;
    const float* t = cdlod_minmax[0][k].data();
    float m = INFINITY;
    for (int bz = j0 >> s; bz <= (j1 >> s) && bz < side; bz++)
        for (int bx = i0 >> s; bx <= (i1 >> s) && bx < side; bx++) m = std::fmin(m, t[(size_t)bz * side + bx]);
    return m;
}

float sample_dist(int i) { return kFirst * std::pow(kGrow, (float)i); }

// The running maxima of one bin.
const float* bin_of(int b) {
    float* out = &hz.slope[(size_t)b * kSteps];
    if (hz.made[(size_t)b]) return out;
    hz.made[(size_t)b] = 1;
    const float w = 6.28318531f / (float)kBins;
    const float a0 = (float)b * w, a1 = a0 + w;
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const float ex = hz.eye[0], ey = hz.eye[1], ez = hz.eye[2];
    // How far the eye's height can stand from any drawn vertex: the terrain picks a patch's level by
    // the distance in three dimensions.
    const float lo = cdlod_minmax[0][kLevels - 1][0], hi = cdlod_minmax[1][kLevels - 1][0];
    const float dy = std::fmax(std::fabs(ey - lo), std::fabs(hi - ey));
    const float spacing = cdlod_node_size(0) / (float)CDLOD_GRID;
    float run = -INFINITY;
    for (int i = 0; i < kSteps; i++) {
        const float t = sample_dist(i);
        // The coarsest level a patch can have this far out, and the next that it morphs towards:
        // the vertices that shape the ground here lie within one cell of that next level.
        const float d3 = std::sqrt(t * t + dy * dy);
        const float lv = d3 > hz.r0 ? std::ceil(std::log2(d3 / hz.r0)) : 0.0f;
        const float slack = spacing * std::exp2(lv + 1.0f);
        const float xa = ex + t * c0, za = ez + t * s0, xb = ex + t * c1, zb = ez + t * s1;
        const float g = ground_floor(std::fmin(xa, xb) - slack, std::fmin(za, zb) - slack, std::fmax(xa, xb) + slack,
                                     std::fmax(za, zb) + slack);
        run = std::fmax(run, (g - ey) / t);
        out[i] = run;
    }
    return out;
}

}  // namespace

void impostor_horizon_release() {
    std::vector<float>().swap(hz.slope);
    std::vector<unsigned char>().swap(hz.made);
    hz.field = nullptr;
    hz.eye_set = false;
}

bool impostor_horizon_hides(float x, float y_top, float z, float r, float ex, float ey, float ez) {
    const float dx = x - ex, dz = z - ez;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (!(d > 4.0f * r) || !(d - r > 2.0f * kFirst)) return false;
    if (!horizon_ready(ex, ey, ez)) return false;
    // The line to the card's top, raised by about a pixel at this distance, and the ground nearer
    // than the card's near side by a margin.
    const float top = y_top + 0.5f + 0.002f * d - ey;
    const float slope = top > 0.0f ? top / (d - r) : top / (d + r);
    const float front = d - r - (4.0f + 0.01f * d);
    const int i = (int)std::floor(std::log(front / kFirst) / std::log(kGrow));
    if (i < 0) return false;
    const int at = i < kSteps ? i : kSteps - 1;
    const float w = 6.28318531f / (float)kBins;
    float theta = std::atan2(dz, dx);
    if (theta < 0.0f) theta += 6.28318531f;
    const float phi = std::asin(r / d);
    const int b0 = (int)std::floor((theta - phi) / w), b1 = (int)std::floor((theta + phi) / w);
    for (int b = b0; b <= b1; b++) {
        const int bin = ((b % kBins) + kBins) % kBins;
        if (!(slope < bin_of(bin)[at])) return false;
    }
    return true;
}
