// The terrain's horizon seen from the eye, for leaving out far impostor cards the ground hides.
// Round the eye the horizon is kept in azimuth bins: for each, the steepest slope from the eye up to
// the lowest ground over the bin's arc, found at distances that grow by a twenty-fifth, a running maximum
// outwards. The terrain draws a vertex with the height field's bilinear height at its position, and
// its far patches join vertices a few coarse cells apart, so over any square the drawn ground lies
// between the lowest and highest texel of the square widened by those cells; the terrain's pyramid
// of block minima and maxima gives those bounds. A card is hidden when, in every bin it spans, the
// line to its top passes below the horizon drawn nearer than it by a margin (depth precision,
// rounding). The eye's bins serve every eye within kReach of where they were made, with the card
// widened and the slopes judged over a window of bins to cover the moved eye, so that a list cut
// keeps its answers while they hold. The water's mirrored view has a test of its own (see
// impostor_horizon_hides_mirrored), over bins made for its eye alone.
#include "render3d/models/impostor_horizon.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"

namespace {

// A multiple of 4: no bin holds an axis inside it, so its arc lies in the box of its ends.
constexpr int kBins = 512;
constexpr int kSteps = 180;
constexpr float kFirst = 16.0f;  // metres to the first sample
constexpr float kGrow = 1.04f;

struct HorizonState {
    // The eye the bins were made for, and the field and levels they were made from.
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float r0 = 0.0f;
    int serial = -1;
    const float* field = nullptr;
    bool eye_set = false;
    bool eye_clear = false;  // the eye stands above the ground round it
    // Only the bins that cards fall in are made: each bin's row of kSteps in the pools, -1 = none,
    // and how many of the row's samples are made, from the eye outwards, as far as a card needed.
    std::vector<int> row, ceil_row, made;
    std::vector<float> slope;  // running maxima
    std::vector<float> own;    // the samples' own slopes
    float spacing = 0.0f;      // the finest vertex spacing
    // Each sample's vertex slack on level ground (NaN until found).
    float slack0[kSteps];
    // The highest ground at each sample (NaN until found), for the mirrored view.
    std::vector<float> ceil;
    // How far the eye may move from where the bins were made before they are made again (0: they
    // serve that eye alone).
    float reach = 0.0f;
    // The last eye tested for standing above the ground, and the answer.
    float tested[3] = {NAN, NAN, NAN};
    bool tested_clear = false;
    // For an eye that moved: each bin's running maxima over the samples of the least slope of the
    // bins within kWin of it, rows as for the slopes, and how many are made.
    std::vector<int> win_row, win_made;
    std::vector<float> win;
};
// The eye's view keeps its bins while the eye moves a little; the mirrored view's serve one eye.
constexpr float kReach = 0.5f;
HorizonState hz_eye, hz_mirror;
HorizonState* hz = &hz_eye;
int hz_generation = 0;  // of the eye's bins, counted up each time they are made

// The terrain's pyramid of block minima and maxima: level k's blocks are 16 << k texels a side.
constexpr int kLevels = CDLOD_LEVELS;
bool pyramid_ready() {
    for (int k = 0; k < kLevels; k++)
        if (cdlod_minmax[0][k].size() != (size_t)(256 >> k) * (size_t)(256 >> k) ||
            cdlod_minmax[1][k].size() != cdlod_minmax[0][k].size())
            return false;
    return 256 * 16 == TERRAIN_N;
}

bool eye_above_ground(float ex, float ey, float ez);

// Whether the bins can be used for the eye, after making them current: only while the terrain draws
// solid ground and the eye stands above it.
bool horizon_ready(float ex, float ey, float ez) {
    const float r0 = cdlod_ranges[0], half = (float)terrain_frame.half;
    if (!height_field || !(r0 > 0.0f) || !(half > 0.0f) || !pyramid_ready()) return false;
    if (terrain_dev.no_terrain || terrain_dev.wire) return false;
    const float mx = ex - hz->eye[0], my = ey - hz->eye[1], mz = ez - hz->eye[2];
    const float moved = std::sqrt(mx * mx + my * my + mz * mz);
    if (!hz->eye_set || !(moved <= hz->reach) || hz->r0 != r0 || hz->serial != terrain_field_serial ||
        hz->field != height_field) {
        hz->eye[0] = ex, hz->eye[1] = ey, hz->eye[2] = ez;
        hz->r0 = r0;
        hz->serial = terrain_field_serial;
        hz->field = height_field;
        hz->eye_set = true;
        hz->row.assign(kBins, -1);
        hz->ceil_row.assign(kBins, -1);
        hz->made.assign(kBins, 0);
        for (float& v : hz->slack0) v = NAN;
        hz->slope.clear(), hz->own.clear(), hz->ceil.clear();
        hz->spacing = cdlod_node_size(0) / (float)CDLOD_GRID;
        hz->eye_clear = eye_above_ground(ex, ey, ez);
        if (hz == &hz_eye) hz_generation++;
        hz->win_row.assign(kBins, -1);
        hz->win_made.assign(kBins, 0);
        hz->win.clear();
        hz->tested[0] = ex, hz->tested[1] = ey, hz->tested[2] = ez;
        hz->tested_clear = hz->eye_clear;
    }
    if (hz->tested[0] != ex || hz->tested[1] != ey || hz->tested[2] != ez) {
        hz->tested[0] = ex, hz->tested[1] = ey, hz->tested[2] = ez;
        hz->tested_clear = eye_above_ground(ex, ey, ez);
    }
    return hz->eye_clear && hz->tested_clear;
}

// The lowest and highest heights of the texels a bilinear read anywhere over the world square
// [x0, x1] x [z0, z1] can weigh, from the terrain's pyramid; false where the square leaves the field
// (no ground is drawn there).
bool ground_bound(float x0, float z0, float x1, float z1, float* lo, float* hi) {
    const float half = (float)terrain_frame.half, per_m = (float)TERRAIN_N / (2.0f * half);
    const float ox = terrain_frame.origin_x - half, oz = terrain_frame.origin_z - half;
    const float tx0 = std::floor((x0 - ox) * per_m - 0.5f), tz0 = std::floor((z0 - oz) * per_m - 0.5f);
    const float tx1 = std::floor((x1 - ox) * per_m - 0.5f) + 1.0f, tz1 = std::floor((z1 - oz) * per_m - 0.5f) + 1.0f;
    const float last = (float)(TERRAIN_N - 1);
    if (!(tx0 >= 0.0f && tz0 >= 0.0f && tx1 <= last && tz1 <= last)) return false;
    const int i0 = (int)tx0, j0 = (int)tz0, i1 = (int)tx1, j1 = (int)tz1;
    // Blocks at least a quarter of the square's side: at most five a side to read.
    int k = 0;
    while (k < kLevels - 1 && (((i1 - i0) >> (6 + k)) > 0 || ((j1 - j0) >> (6 + k)) > 0)) k++;
    const int s = 4 + k, n = 256 >> k;
    const float* tl = cdlod_minmax[0][k].data();
    const float* th = cdlod_minmax[1][k].data();
    float l = INFINITY, h = -INFINITY;
    for (int bz = j0 >> s; bz <= (j1 >> s) && bz < n; bz++)
        for (int bx = i0 >> s; bx <= (i1 >> s) && bx < n; bx++) {
            const size_t at = (size_t)bz * n + bx;
            l = std::fmin(l, tl[at]), h = std::fmax(h, th[at]);
        }
    *lo = l, *hi = h;
    return true;
}

// How far from a point the vertices that shape the drawn ground there can lie, for vertices up to t
// metres from the eye that stand up to dy above or below it: a cell of the level after the coarsest
// a patch can have that far out (the one it morphs towards). The terrain picks a patch's level by the
// distance in three dimensions from the eye that draws it, which stands up to the reach away.
float vertex_slack(float t, float dy) {
    const float d3 = std::sqrt(t * t + dy * dy) + hz->reach;
    const float lv = d3 > hz->r0 ? std::ceil(std::log2(d3 / hz->r0)) : 0.0f;
    return hz->spacing * std::exp2(lv + 1.0f);
}

// The lowest (side 0) or highest (side 1) the drawn ground stands over the box [x0, x1] x [z0, z1]
// at most t metres from the eye, widened by the slack of the vertices there; the heights of the
// widened box bound how far those vertices stand from the eye, which can widen it again.
float box_bound(int side, float x0, float z0, float x1, float z1, float t, float slack) {
    for (int pass = 0; pass < 4; pass++) {
        float lo, hi;
        if (!ground_bound(x0 - slack, z0 - slack, x1 + slack, z1 + slack, &lo, &hi)) break;
        const float need = vertex_slack(t + slack, std::fmax(std::fabs(hz->eye[1] - lo), std::fabs(hi - hz->eye[1])));
        if (need <= slack) return side == 0 ? lo : hi;
        slack = need;
    }
    // Unsettled, or off the field: no bound.
    return side == 0 ? -INFINITY : INFINITY;
}

// The cosines and sines of each bin's two edges.
struct BinEdges {
    float c0[kBins], s0[kBins], c1[kBins], s1[kBins];
    BinEdges() {
        const float w = 6.28318531f / (float)kBins;
        for (int b = 0; b < kBins; b++) {
            const float a0 = (float)b * w, a1 = a0 + w;
            c0[b] = std::cos(a0), s0[b] = std::sin(a0), c1[b] = std::cos(a1), s1[b] = std::sin(a1);
        }
    }
};
const BinEdges bin_edges;

// The same over bin b's arc from t0 to t1 metres out; slack is vertex_slack(t1, 0).
float arc_bound(int side, int b, float t0, float t1, float slack) {
    const float c0 = bin_edges.c0[b], s0 = bin_edges.s0[b], c1 = bin_edges.c1[b], s1 = bin_edges.s1[b];
    const float ex = hz->eye[0], ez = hz->eye[2];
    const float xs[4] = {ex + t0 * c0, ex + t0 * c1, ex + t1 * c0, ex + t1 * c1};
    const float zs[4] = {ez + t0 * s0, ez + t0 * s1, ez + t1 * s0, ez + t1 * s1};
    float x0 = xs[0], x1 = xs[0], z0 = zs[0], z1 = zs[0];
    for (int k = 1; k < 4; k++)
        x0 = std::fmin(x0, xs[k]), x1 = std::fmax(x1, xs[k]), z0 = std::fmin(z0, zs[k]), z1 = std::fmax(z1, zs[k]);
    return box_bound(side, x0, z0, x1, z1, t1, slack);
}

// The distance of each sample.
struct SampleDists {
    float t[kSteps + 1];
    SampleDists() {
        for (int i = 0; i <= kSteps; i++) t[i] = kFirst * std::pow(kGrow, (float)i);
    }
};
const SampleDists sample_dists;
float sample_dist(int i) { return sample_dists.t[i]; }

// The vertex slack at sample i on level ground, found on first use.
float sample_slack(int i) {
    float& v = hz->slack0[i];
    if (std::isnan(v)) v = vertex_slack(sample_dist(i), 0.0f);
    return v;
}

// Whether the eye stands above the ground under it; from under the ground the terrain hides nothing.
bool eye_above_ground(float ex, float ey, float ez) { return terrain_height_bilinear(ex, ez) < ey; }

// The running maxima of one bin, made at least up to sample last.
const float* bin_of(int b, int last) {
    int& r = hz->row[(size_t)b];
    if (r < 0) {
        r = (int)(hz->slope.size() / kSteps);
        hz->slope.resize(hz->slope.size() + kSteps), hz->own.resize(hz->own.size() + kSteps);
    }
    float* out = &hz->slope[(size_t)r * kSteps];
    float* own = &hz->own[(size_t)r * kSteps];
    int& made = hz->made[(size_t)b];
    float run = made > 0 ? out[made - 1] : -INFINITY;
    for (int i = made; i <= last && i < kSteps; i++) {
        const float t = sample_dist(i);
        own[i] = (arc_bound(0, b, t, t, sample_slack(i)) - hz->eye[1]) / t;
        run = std::fmax(run, own[i]);
        out[i] = run;
    }
    if (made <= last) made = last < kSteps ? last + 1 : kSteps;
    return out;
}

// The slopes of one bin's samples themselves, made at least up to sample last.
const float* own_of(int b, int last) {
    bin_of(b, last);
    return &hz->own[(size_t)hz->row[(size_t)b] * kSteps];
}

// Bins within this many of a bin hold every point where a line from an eye that moved up to kReach
// meets a sample's circle, when the line's far end lies in that bin.
constexpr int kWin = 3;
static_assert(kReach / kFirst < 0.9f * (float)kWin * 6.28318531f / (float)kBins, "the window covers the reach");

// The running maxima over samples of the least own slope of bins b - kWin .. b + kWin, made at least
// up to sample last.
const float* win_of(int b, int last) {
    int& r = hz->win_row[(size_t)b];
    if (r < 0) r = (int)(hz->win.size() / kSteps), hz->win.resize(hz->win.size() + kSteps);
    float* out = &hz->win[(size_t)r * kSteps];
    int& made = hz->win_made[(size_t)b];
    if (made > last || made >= kSteps) return out;
    const float* own[2 * kWin + 1];
    for (int k = -kWin; k <= kWin; k++) own[k + kWin] = own_of(((b + k) % kBins + kBins) % kBins, last);
    float run = made > 0 ? out[made - 1] : -INFINITY;
    for (int i = made; i <= last && i < kSteps; i++) {
        float least = INFINITY;
        for (const float* o : own) least = std::fmin(least, o[i]);
        run = std::fmax(run, least);
        out[i] = run;
    }
    made = last < kSteps ? last + 1 : kSteps;
    return out;
}

// The highest the ground stands at sample i of bin b, found on first use.
float ceiling_at(int b, int i) {
    int& r = hz->ceil_row[(size_t)b];
    if (r < 0) r = (int)(hz->ceil.size() / kSteps), hz->ceil.resize(hz->ceil.size() + kSteps, NAN);
    float& out = hz->ceil[(size_t)r * kSteps + (size_t)i];
    if (std::isnan(out)) out = arc_bound(1, b, sample_dist(i), sample_dist(i), sample_slack(i));
    return out;
}

// What the tests of one card share: its distance, the bins it spans and the last sample nearer than
// it by the margin; false when the card is too near or too wide for the horizon to judge.
struct CardSpan {
    float d;
    int b0, b1, at;
};

bool card_span(float x, float z, float r, CardSpan* c) {
    const float dx = x - hz->eye[0], dz = z - hz->eye[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (!(d > 4.0f * r) || !(d - r > 2.0f * kFirst)) return false;
    const float front = d - r - (4.0f + 0.01f * d);
    const int i = (int)std::floor(std::log(front / kFirst) / std::log(kGrow));
    if (i < 0) return false;
    const float w = 6.28318531f / (float)kBins;
    float theta = std::atan2(dz, dx);
    if (theta < 0.0f) theta += 6.28318531f;
    const float phi = std::asin(r / d);
    *c = {d, (int)std::floor((theta - phi) / w), (int)std::floor((theta + phi) / w), i < kSteps ? i : kSteps - 1};
    return true;
}

// The steepest slope from the eye to a point of the card at height y, raised by about a pixel.
float card_slope(const CardSpan& c, float r, float y) {
    const float top = y + 0.5f + 0.002f * c.d - hz->eye[1];
    return top > 0.0f ? top / (c.d - r) : top / (c.d + r);
}

int bin_index(int b) { return ((b % kBins) + kBins) % kBins; }

// The first sample index at which t_i reaches t (t >= kFirst).
int sample_at(float t) { return (int)std::floor(std::log(t / kFirst) / std::log(kGrow)); }

}  // namespace

void impostor_horizon_release() {
    for (HorizonState* h : {&hz_eye, &hz_mirror}) {
        std::vector<float>().swap(h->slope);
        std::vector<float>().swap(h->own);
        std::vector<float>().swap(h->ceil);
        std::vector<float>().swap(h->win);
        std::vector<int>().swap(h->row);
        std::vector<int>().swap(h->ceil_row);
        std::vector<int>().swap(h->win_row);
        std::vector<int>().swap(h->win_made);
        h->field = nullptr;
        h->eye_set = false;
    }
}

// From an eye up to m from where the bins were made, a line to a point of the card leaves that
// point's bin by at most kWin bins at any sample's circle, and at a sample t out it stands at most
// m + |slope| m above the line from there: the card is taken m wider and higher, the slope raised by
// (1 + |slope|) m / t at the nearest sample, and each bin judged by the least slope of its window.
static bool eye_hides(float x, float y_top, float z, float r, float m) {
    CardSpan c;
    if (!card_span(x, z, r + m, &c)) return false;
    float slope = card_slope(c, r + m, y_top + m);
    if (m > 0.0f) slope += (1.0f + std::fabs(slope)) * m / kFirst;
    for (int b = c.b0; b <= c.b1; b++)
        if (!(slope < (m > 0.0f ? win_of(bin_index(b), c.at) : bin_of(bin_index(b), c.at))[c.at])) return false;
    return true;
}

static bool eye_ready(float ex, float ey, float ez) {
    hz = &hz_eye;
    hz->reach = kReach;
    return horizon_ready(ex, ey, ez);
}

int impostor_horizon_generation(float ex, float ey, float ez) { return eye_ready(ex, ey, ez) ? hz_generation : -1; }

bool impostor_horizon_hides_within_reach(float x, float y_top, float z, float r) {
    hz = &hz_eye;
    return hz->eye_set && hz->eye_clear && eye_hides(x, y_top, z, r, kReach);
}

// The mirrored camera stands at the eye's image under the water and the pass clips the ground below
// the clip height away, so a line of sight that comes out of the water inside a hill sees on through
// it. A line is stopped where it runs from the air into the ground. So the card is hidden when, in
// every bin it spans, there is a sample where even the lowest mirrored line to the card runs above
// the water and the highest ground there, and a farther one, nearer than the card by the margin,
// where even the highest line runs below the lowest ground: every line to the card enters the ground
// between them, where it is drawn.
static bool mirrored_hides(float x, float y_top, float y_low, float z, float r, float ex, float ey, float ez,
                           float level, float clip) {
    const float m = 2.0f * level - ey;
    const float lo = std::fmax(y_low, clip) - 0.5f;
    if (!(ey > level) || !(m < clip) || !(y_top > lo) || !(lo > m)) return false;
    if (!horizon_ready(ex, ey, ez)) return false;
    CardSpan c;
    if (!card_span(x, z, r, &c)) return false;
    const float top = y_top + 0.5f + 0.002f * c.d;
    // The mirrored lines' heights t metres out: the lowest, to the lowest point's far side, and the
    // highest, to the top's near side.
    const float rise_lo = (lo - m) / (c.d + r), rise_hi = (top - m) / (c.d - r);
    // The lowest line leaves the water here.
    const float t_out = (clip - m) / rise_lo;
    const int first = t_out >= kFirst ? sample_at(t_out) + 1 : 0;
    for (int b = c.b0; b <= c.b1; b++) {
        const int bin = bin_index(b);
        const float* down = own_of(bin, c.at);
        int i = first;
        while (i < c.at && !(m + rise_lo * sample_dist(i) > std::fmax(ceiling_at(bin, i), clip))) i++;
        int j = i + 1;
        for (; j <= c.at; j++) {
            const float t = sample_dist(j);
            if (m + rise_hi * t < hz->eye[1] + down[j] * t) break;
        }
        if (j > c.at) return false;
    }
    return true;
}

bool impostor_horizon_hides_mirrored(float x, float y_top, float y_low, float z, float r, float ex, float ey,
                                     float ez, float level, float clip) {
    hz = &hz_mirror;
    hz->reach = 0.0f;
    const bool hidden = mirrored_hides(x, y_top, y_low, z, r, ex, ey, ez, level, clip);
    hz = &hz_eye;
    return hidden;
}
