// The generated maps, read the way the game reads them, against what the game's placement and the
// built-in checks expect of the world: the island, its lakes and sea, the camp, signs, town and dock.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "runtime/rnd.h"
#include "tests/support/ground.h"
#include "tests/support/tmpdir.h"

namespace {

const float PI = 3.14159265358979f;

// Pixels sit row by row without padding. A 16-bit image takes two bytes per sample in px, so
// px.size() is bytes, not samples.
struct Image {
    int w = 0, h = 0, ch = 0, bits = 0;
    std::vector<uint8_t> px;  // 8-bit samples, or 16-bit in host order
};

// Only a 16-bit image without colour keeps its depth, as one linear channel. Everything else is
// converted to 8-bit RGB, so the colour and cover lookups can step three bytes per pixel. Returns
// false when the file can't be opened or decoded.
bool read_png(const std::string& path, Image* out) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    bool grey16 = (img.format & PNG_FORMAT_FLAG_LINEAR) != 0 && (img.format & PNG_FORMAT_FLAG_COLOR) == 0;
    out->w = (int)img.width;
    out->h = (int)img.height;
    if (grey16) {
        img.format = PNG_FORMAT_LINEAR_Y;
        out->ch = 1;
        out->bits = 16;
    } else {
        img.format = PNG_FORMAT_RGB;
        out->ch = 3;
        out->bits = 8;
    }
    // The size macro reads img.format, so the format has to be chosen before the buffer is sized.
    out->px.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out->px.data(), 0, nullptr) != 0;
}

// One map loaded as the game sees it: its height field, photograph or cover mask, current map.
struct World {
    MapDef* m = nullptr;
    std::vector<float> field;
    Image ortho, cover;
};

// Holds a map only once all its images have loaded. After a failed load the slot stays null and
// the next call tries again.
World* world_cache[2];

World* world_load(const char* key) {
    // Slot 0 belongs to "tavrin" and any other key lands in slot 1, so this works for exactly two
    // maps. A third needs its own slot.
    int slot = std::string(key) == "tavrin" ? 0 : 1;
    if (map_list.empty()) maps_register();
    if (!world_cache[slot]) {
        World* w = new World();
        w->m = mapdef_find(key);
        if (!w->m) return nullptr;
        if (!tvtest::map_field_load(w->m, &w->field)) return nullptr;
        if (!w->m->ortho.empty() && !read_png(std::string(TV_RUN_DIR) + "/" + w->m->ortho, &w->ortho)) return nullptr;
        if (!w->m->cover.empty() && !read_png(std::string(TV_RUN_DIR) + "/" + w->m->cover, &w->cover)) return nullptr;
        world_cache[slot] = w;
    }
    World* w = world_cache[slot];
    // The terrain globals are set on a cache hit too, because the other map's suite may have
    // pointed them at its own field in between.
    height_field = w->field.data();
    terrain_frame = {w->m->half, w->m->origin_x, w->m->origin_z};
    terrain_texel_scale = 0.0f;
    map_current = w->m;
    map_current_id = w->m->key;
    return w;
}

// Set by the fixture before a test body runs. The photograph and cover lookups read it, so they
// can't be used before world_load has succeeded.
World* W = nullptr;

float hb(float x, float z) { return terrain_height_bilinear(x, z); }
float hs(float x, float z) { return terrain_height(x, z); }
float wl(float x, float z) { return water_level_at(x, z); }

// The edges may be given in falling order, which turns the ramp round: smoothstep(590, 490, h) is
// 1 at h = 490 and below, 0 at 590 and above. They must differ, since their difference is the
// divisor.
float smoothstep(float e0, float e1, float v) {
    float t = (v - e0) / (e1 - e0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// One minus the upward part of the surface normal, from height differences taken over 4 m. Flat
// ground gives 0 and a cliff approaches 1. A 4 m rise over those 4 m, a 45 degree slope, gives 1 -
// 4 / sqrt(32), about 0.29, so limits on this value are not gradients.
float slope_factor(float x, float z) {
    float dx = hb(x + 2, z) - hb(x - 2, z), dz = hb(x, z + 2) - hb(x, z - 2);
    return 1.0f - 4.0f / std::sqrt(dx * dx + dz * dz + 16.0f);
}

// Needs more than 0.9 m of height above the water, so a low beach counts as not dry although no
// water covers it.
bool dry_ground(float x, float z) { return hs(x, z) > wl(x, z) + 0.9f; }

// Nearest pixel as 0xRRGGBB, with points off the map clamped to the border. Returns 0 when the map
// has no photograph, the same value as a black pixel. Both axes are scaled and clamped by the
// width, so the photograph must be square.
int ortho_color_at(float x, float z) {
    const Image& o = W->ortho;
    if (o.px.empty()) return 0;
    float scale = (float)o.w / (2.0f * (float)W->m->half);
    int px = (int)std::floor(((x - W->m->origin_x) + W->m->half) * scale);
    int pz = (int)std::floor(((z - W->m->origin_z) + W->m->half) * scale);
    px = px < 0 ? 0 : (px > o.w - 1 ? o.w - 1 : px);
    pz = pz < 0 ? 0 : (pz > o.w - 1 ? o.w - 1 : pz);
    const uint8_t* p = &o.px[(size_t)3 * (px + (size_t)o.w * pz)];
    return p[0] << 16 | p[1] << 8 | p[2];
}

// How far green stands above the stronger of red and blue, negative when it doesn't. 0x304020 has
// 48, 64 and 32, which gives 16.
int green_of(int c) {
    int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g - (r > b ? r : b);
}
int max_of(int c) {
    int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return std::max(r, std::max(g, b));
}
// Colour 0 means no data, so it is neither open nor forest. Open ground is hardly green and not
// dark.
bool ortho_open_of(int c) { return c != 0 && green_of(c) < 3 && max_of(c) >= 60; }
// Darker green means denser forest. 0x304020 peaks at 64 and scores 1, 0x506040 peaks at 96 and
// scores 0.5, and a green peaking above 105 scores 0.
float ortho_forest_of(int c) {
    if (c == 0 || green_of(c) <= 2) return 0.0f;
    return max_of(c) <= 80 ? 1.0f : (max_of(c) <= 105 ? 0.5f : 0.0f);
}

// Takes 25 samples on a 40 m square and wants at least 15 of them open, so a few stray pixels
// don't decide the result.
bool ortho_is_open(float x, float z) {
    int n = 0;
    for (int dz = -20; dz <= 20; dz += 10)
        for (int dx = -20; dx <= 20; dx += 10) n += ortho_open_of(ortho_color_at(x + dx, z + dz));
    return n >= 15;
}

// Returns 0 to 1 for channel 0, 1 or 2, with points off the map clamped to the border. A map
// without a cover mask reads as 0.
float cover_sample(float x, float z, int channel) {
    const Image& c = W->cover;
    if (c.px.empty()) return 0.0f;
    float k = (float)c.w / (2.0f * (float)W->m->half);
    int i = (int)std::floor((x - W->m->origin_x + W->m->half) * k);
    int j = (int)std::floor((z - W->m->origin_z + W->m->half) * k);
    i = i < 0 ? 0 : (i > c.w - 1 ? c.w - 1 : i);
    j = j < 0 ? 0 : (j > c.h - 1 ? c.h - 1 : j);
    return c.px[channel + (size_t)(i + (size_t)c.w * j) * 3] / 255.0f;
}

// The cover mask decides when the map has one, and the photograph is asked only without it. A mask
// byte of 52 or more in channel 1 counts as open.
bool ground_is_open(float x, float z) {
    if (!W->cover.px.empty()) return cover_sample(x, z, 1) > 0.2f;
    return ortho_is_open(x, z);
}

// ---- the camp layout ----

struct Camp {
    // The yaw is in radians. rise is the height span in metres within 11.5 m of the centre, and
    // wet counts the ring samples less than 1.2 m above the water.
    float x, z, yaw, rise;
    int wet;
};

// Side results of the latest camp_ground_score call. Read them before scoring another spot, which
// overwrites them.
float g_rise;
int g_wet;

// Lower is better. The score is the height span in metres plus penalties over five rings of 16
// samples. One low sample costs 10, which outweighs any ordinary unevenness, so the search
// strongly avoids water.
float camp_ground_score(float x, float z) {
    float lo = hs(x, z), hi = lo, penalty = 0;
    int wet = 0;
    const float radii[5] = {3, 6, 9, 11.5f, 14};
    for (int ri = 0; ri < 5; ++ri) {
        for (int i = 0; i < 16; ++i) {
            float t = 2 * PI * i / 16, px = x + radii[ri] * std::cos(t), pz = z + radii[ri] * std::sin(t);
            float h = hs(px, pz);
            if (h < wl(px, pz) + 1.2f) {
                penalty += 10;
                ++wet;
            }
            // The 14 m ring is left out of the height span and only tested for nearness to water.
            if (ri < 4) {
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
            // Steepness is judged on the 9 m ring, where the tests look at the pitches. A slope
            // factor of 0.17 adds 20 * 0.05 = 1, as much as a metre of rise.
            if (ri == 2) {
                float g = slope_factor(px, pz);
                if (g > 0.12f) penalty += 20 * (g - 0.12f);
            }
        }
    }
    g_rise = hi - lo;
    g_wet = wet;
    return g_rise + penalty;
}

// Scores 525 spots on a 2 m lattice, from 40 m behind the start to 8 m ahead and 20 m to either
// side. (dx, dz) points ahead and (sx, sz) sideways: yaw 0 gives (0, -1) and (1, 0).
Camp camp_choose(const MapDef* m) {
    float y = m->start_yaw * PI / 180.0f, dx = -std::sin(y), dz = -std::cos(y), sx = std::cos(y), sz = -std::sin(y);
    float px = m->start_x + 6 * dx + 2 * sx, pz = m->start_z + 6 * dz + 2 * sz;
    float bx = px, bz = pz, best = 1000000;
    for (int f = -40; f <= 8; f += 2)
        for (int k = -20; k <= 20; k += 2) {
            float cx = m->start_x + f * dx + k * sx, cz = m->start_z + f * dz + k * sz;
            // The pull toward the preferred spot, 6 m ahead and 2 m sideways, is weak: lying 20 m
            // away from it costs as much as 1 m of rise. On a tie the earlier candidate stays.
            float score = camp_ground_score(cx, cz) + 0.05f * std::hypot(cx - px, cz - pz);
            if (score < best) best = score, bx = cx, bz = cz;
        }
    // The last spot scored is rarely the winner, so it is scored again to leave its own rise and
    // wet count in the globals.
    camp_ground_score(bx, bz);
    return {bx, bz, y, g_rise, g_wet};
}

// Pitches are handed out alternately from the two ends of the arc: p = 0, 1, 2, 3 take places 0,
// 11, 1, 10. Places run from 42.5 to 317.5 degrees off the yaw, which leaves an 85 degree gap in
// front. p must be 0 to 11.
float pitch_angle(const Camp& c, int p) {
    int m = p % 2 == 0 ? p / 2 : 11 - (p - 1) / 2;
    return c.yaw + (42.5f + 25.0f * m) * PI / 180.0f;
}
// Angles follow the yaw convention used throughout: angle a points along (-sin a, -cos a).
void camp_spot(const Camp& c, float a, float r, float* x, float* z) {
    *x = c.x - r * std::sin(a);
    *z = c.z - r * std::cos(a);
}

// ---- the trail signs ----

struct Signs {
    // Index 0 is the sign by the shore ahead, 1 the high ground to the side, 2 the one out at 42
    // degrees and 3 the far high ground. shore_w is the distance from the start at which dry
    // ground ends, 140 if it never does.
    float x[4], z[4];
    int lakeside;
    float shore_w;
};

Signs signs_place(const MapDef* m) {
    Signs s{};
    float a = m->start_x, b = m->start_z, g = m->start_yaw * PI / 180.0f;
    float w = 6;
    for (; w < 140; w += 2)
        if (!dry_ground(a - std::sin(g) * w, b - std::cos(g) * w)) break;
    if (w > 140) w = 140;
    s.shore_w = w;
    // Dry ground already ends 0.9 m above the water, so stopping there doesn't prove a lake. This
    // looks up to 20 m further for a bed at least 0.3 m under.
    for (int i = 0; i <= 20; i += 2) {
        float px = a - std::sin(g) * (w + i), pz = b - std::cos(g) * (w + i);
        if (hs(px, pz) < wl(px, pz) - 0.3f) s.lakeside = 1;
    }
    // The sign stands 5 m back from where dry ground ended: a stop at 40 m puts it at 35 m.
    s.x[0] = a - std::sin(g) * (w - 5);
    s.z[0] = b - std::cos(g) * (w - 5);
    float best = -1e9f;
    s.x[1] = a, s.z[1] = b;
    // Highest of 12 probes along the sideways direction that isn't too steep. Dryness isn't tested
    // here, and if no probe passes the sign stays at the start.
    for (float d = 90; d <= 178; d += 8) {
        float px = a + std::cos(g) * d, pz = b - std::sin(g) * d;
        if (slope_factor(px, pz) < 0.45f && hs(px, pz) > best) best = hs(px, pz), s.x[1] = px, s.z[1] = pz;
    }
    float h = g + 42 * PI / 180;
    float d = 230;
    // Comes inward from 230 m, so the farthest dry probe wins. If none is dry the loop ends at d =
    // 38 and the sign stands there.
    for (; d > 40; d -= 4)
        if (dry_ground(a - std::sin(h) * d, b - std::cos(h) * d)) break;
    s.x[2] = a - std::sin(h) * d;
    s.z[2] = b - std::cos(h) * d;
    // The yaw of the same sideways direction sign 1 uses, because -sin(c) equals cos(g) and
    // -cos(c) equals -sin(g). The fan below can then turn it by 14 degrees either way.
    float c = std::atan2(-std::cos(g), std::sin(g));
    best = -1e9f;
    // Falls back to sign 1's spot when none of the 48 far probes is both dry and gentle enough.
    s.x[3] = s.x[1], s.z[3] = s.z[1];
    for (float dd = 260; dd <= 380; dd += 8)
        for (int k = -1; k <= 1; ++k) {
            float phi = c + k * 14 * PI / 180;
            float px = a - dd * std::sin(phi), pz = b - dd * std::cos(phi);
            if (slope_factor(px, pz) < 0.55f && dry_ground(px, pz) && hs(px, pz) > best)
                best = hs(px, pz), s.x[3] = px, s.z[3] = pz;
        }
    return s;
}

// ---- the far cabin behind the Far Shore sign ----

struct Cabin {
    float x, z;
    int probed;  // 1 when a probe behind the sign passed, 0 when it stands on the sign's spot
};

// The half turn added to the sign's bearing makes the probes run from the sign back toward the
// start. With the sign at 230 m and the first probe passing, the cabin stands 212 m from the
// start. The nearest passing probe wins.
Cabin far_cabin_place(const Signs& s, const MapDef* m) {
    const float y = (m->start_yaw + 42) * PI / 180 + PI;
    Cabin c{s.x[2], s.z[2], 0};
    for (int d = 18; d <= 62; d += 4) {
        float px = s.x[2] - d * std::sin(y), pz = s.z[2] - d * std::cos(y);
        if (hs(px, pz) > wl(px, pz) + 0.9f && slope_factor(px, pz) < 0.4f) {
            c = {px, pz, 1};
            break;
        }
    }
    return c;
}

// The far cabin stands on its own dry, even spot, well away from the camp it is the far end of.
void expect_far_cabin_clear_of_camp(const MapDef* m) {
    Signs s = signs_place(m);
    Cabin k = far_cabin_place(s, m);
    Camp c = camp_choose(m);
    const float gap = std::hypot(k.x - c.x, k.z - c.z);
    printf("%s: Far Shore sign at %.0f,%.0f, far cabin at %.0f,%.0f, %.0f m from the camp\n", m->key.c_str(), s.x[2],
           s.z[2], k.x, k.z, gap);
    // Without this the fallback to the sign's own spot would pass unnoticed, as that spot may
    // satisfy the other checks.
    EXPECT_EQ(k.probed, 1) << "no dry, even ground behind the Far Shore sign";
    EXPECT_GT(gap, 90.0f) << "the far cabin stands by the camp";
    // The ground it stands on is even over its whole footprint.
    for (int a = 0; a < 8; ++a) {
        float x = k.x + 3.2f * std::sin(a * PI / 4), z = k.z + 3.2f * std::cos(a * PI / 4);
        EXPECT_GT(hs(x, z), wl(x, z) + 0.9f) << "footprint " << a;
        EXPECT_LT(std::fabs(hs(x, z) - hs(k.x, k.z)), 1.2f) << "footprint " << a;
    }
}

// ---- the town and its dock ----

struct Town {
    // sited and wet are 1 when a town spot and water were found. dock_p is the bearing from the
    // start to the dock in radians, and shore_q the distance along it to the waterline.
    float x, z;
    int sited, wet;
    float dock_x, dock_z, dock_p, shore_q;
};

Town town_place(const MapDef* m) {
    Town t{};
    // The signs are opposite to the ahead direction elsewhere, so the town is looked for behind
    // the start.
    float y = m->start_yaw * PI / 180.0f, fx = std::sin(y), fz = std::cos(y);
    float best = 100;
    t.x = m->start_x, t.z = m->start_z;
    for (float d = 130; d <= 229; d += 9) {
        float px = m->start_x + d * fx, pz = m->start_z + d * fz;
        float g = slope_factor(px, pz);
        // Takes the flattest probe more than 2 m above the water. best starts at 100, above any
        // slope factor, so the first such probe is always accepted. Without one the town stays at
        // the start with sited 0.
        if (g < best && hs(px, pz) > wl(px, pz) + 2) best = g, t.x = px, t.z = pz, t.sited = 1;
    }
    float base = y - 38 * PI / 180, bestq = 99999, bestp = base;
    for (int j = 0; j < 36; ++j) {
        // Fans out from the base bearing in 10 degree steps on alternating sides: j = 0, 1, 2, 3
        // give 0, -10, +10, -20 degrees. The 36 values cover the full circle. The integer division
        // (j + 1) / 2 pairs the two sides.
        float p = base + ((j + 1) / 2) * 10 * PI / 180 * (j % 2 ? -1.0f : 1.0f);
        // The limit q < bestq means a later bearing is searched only as far as it could still win,
        // so water must be strictly nearer to replace the best.
        for (float q = 4; q <= 198 && q < bestq; q += 2) {
            float px = m->start_x - q * std::sin(p), pz = m->start_z - q * std::cos(p);
            if (hs(px, pz) < wl(px, pz) - 0.3f) {
                bestq = q, bestp = p, t.wet = 1;
                break;
            }
        }
        // Water on the base bearing is taken at once, even if another bearing has some closer.
        if (j == 0 && t.wet) break;
    }
    float q = 0;
    // The 2 m search only found a wet sample, so the waterline is walked again in 0.25 m steps.
    // When no water was found the walk may run to 200 m, which the tests catch by requiring
    // shore_q below 198.
    for (; q < std::min(bestq, 200.0f); q += 0.25f) {
        float px = m->start_x - q * std::sin(bestp), pz = m->start_z - q * std::cos(bestp);
        if (hs(px, pz) < wl(px, pz) + 0.05f) break;
    }
    t.shore_q = q;
    t.dock_p = bestp;
    // The dock point lies 2 m past the waterline, and expect_dock_walkable steps back the same 2 m
    // to find the gangway.
    t.dock_x = m->start_x - (q + 2) * std::sin(bestp);
    t.dock_z = m->start_z - (q + 2) * std::cos(bestp);
    return t;
}

// ---- the shore-distance grid ----

struct Shore {
    // Metres to the nearest land cell for the 96 by 96 cells, row by row in z, and exactly 0 on
    // land. x0 and z0 are the low corner of the grid.
    std::vector<float> v;
    int cell;
    float x0, z0;
};

// A two-pass distance transform: land cells start at 0, sea cells at a huge value, and the sweeps
// lower them through their neighbours. A cell is land or sea by the height at its centre alone.
Shore shore_build(const MapDef* m) {
    Shore s;
    s.v.assign(96 * 96, 0);
    // Stored as a whole number of metres, so the fraction is dropped and 96 cells can end short of
    // the map's far edge.
    s.cell = 2 * m->half / 96;
    s.x0 = m->origin_x - m->half;
    s.z0 = m->origin_z - m->half;
    for (int j = 0; j < 96; ++j)
        for (int i = 0; i < 96; ++i)
            s.v[j * 96 + i] = hb(s.x0 + (i + 0.5f) * s.cell, s.z0 + (j + 0.5f) * s.cell) < m->sea ? 99999.0f : 0.0f;
    // A side step costs one cell and a diagonal one 1.414 cells. With 85 m cells, land two columns
    // and one row away gives 85 + 120.2 = 205.2 m, a little over the straight 190.1 m.
    float st = (float)s.cell, dg = s.cell * 1.414215f;
    auto at = [&](int i, int j) -> float& { return s.v[j * 96 + i]; };
    for (int j = 0; j < 96; ++j)
        for (int i = 0; i < 96; ++i) {
            float& c = at(i, j);
            if (i > 0) c = std::min(c, at(i - 1, j) + st);
            if (j > 0) c = std::min(c, at(i, j - 1) + st);
            if (i > 0 && j > 0) c = std::min(c, at(i - 1, j - 1) + dg);
            if (i < 95 && j > 0) c = std::min(c, at(i + 1, j - 1) + dg);
        }
    // The first sweep can't carry distances from land to the right in the same row or from the
    // rows below. This one must run after it and in the opposite order.
    for (int j = 95; j >= 0; --j)
        for (int i = 95; i >= 0; --i) {
            float& c = at(i, j);
            if (i < 95) c = std::min(c, at(i + 1, j) + st);
            if (j < 95) c = std::min(c, at(i, j + 1) + st);
            if (i < 95 && j < 95) c = std::min(c, at(i + 1, j + 1) + dg);
            if (i > 0 && j < 95) c = std::min(c, at(i - 1, j + 1) + dg);
        }
    return s;
}

// Inside the grid the cell's value is returned unchanged, so it jumps at cell borders and tests
// may compare it with 0 exactly. Outside, the distance to the nearest border cell's centre is
// added, so it keeps growing away from the map.
float shore_distance(const Shore& s, float x, float z) {
    int i = (int)std::floor((x - s.x0) / s.cell), j = (int)std::floor((z - s.z0) / s.cell);
    int ic = std::clamp(i, 0, 95), jc = std::clamp(j, 0, 95);
    float v = s.v[jc * 96 + ic];
    if (i == ic && j == jc) return v;
    return v + std::hypot(x - (s.x0 + (ic + 0.5f) * s.cell), z - (s.z0 + (jc + 0.5f) * s.cell));
}

// True when the 8 shore directions at 1.5 and 3 m hold water and the feet are within drinking reach.
bool water_reachable_at(float x, float z) {
    float y = hs(x, z), w = wl(x, z);
    // The feet may be at most 1.2 m above the water or 0.5 m under it.
    if (w - y < -1.2f || w - y > 0.5f) return false;
    for (float d : {1.5f, 3.0f})
        for (int i = 0; i < 8; ++i) {
            float a = i * PI / 4, px = x + d * std::sin(a), pz = z + d * std::cos(a);
            if (hs(px, pz) < wl(px, pz) - 0.15f) return true;
        }
    return false;
}

// Walks from (x, z) along yaw in 0.16 m steps until the ground ahead lies 1.35 m under the water;
// the metres walked, or -1 when the limit is reached first.
float walk_in(float x, float z, float yaw, float limit) {
    for (float d = 0; d < limit; d += 0.16f) {
        // The depth is tested one step ahead of d, so a result of 0 is valid and means the first
        // step already reaches deep water. Callers must therefore test for >= 0, not for > 0.
        float px = x - (d + 0.16f) * std::sin(yaw), pz = z - (d + 0.16f) * std::cos(yaw);
        if (hs(px, pz) < wl(px, pz) - 1.35f) return d;
    }
    return -1;
}

// The walk from 6 m before the dock point out along the dock: the ground up to the gangway stays
// walkable and out of swimming depth.
void expect_dock_walkable(const Town& t) {
    float sp = std::sin(t.dock_p), cp = std::cos(t.dock_p);
    float prev = hs(t.dock_x + 6 * sp, t.dock_z + 6 * cp);
    // Negative a lies on the landward side of the dock point, and the walk ends where the gangway
    // begins. Neighbouring samples may differ by up to 0.55 m per 0.16 m step.
    for (float a = -6; a <= -2; a += 0.16f) {
        float x = t.dock_x - a * sp, z = t.dock_z - a * cp;
        float h = hs(x, z);
        EXPECT_GT(h, wl(x, z) - 1.35f) << a << " m along the dock";
        EXPECT_LT(std::fabs(h - prev), 0.55f) << a << " m along the dock";
        prev = h;
    }
    // The gangway starts on the shore, so the deck is reached without stepping off a bank.
    float gx = t.dock_x + 2 * sp, gz = t.dock_z + 2 * cp;
    // Only ground too high above the deck fails, because the check has no lower limit.
    float deck = wl(gx, gz) + 0.02f + 0.05f;
    EXPECT_LT(hs(gx, gz) - deck, 0.55f);
}

class MapsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        W = world_load(map_name());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use W
        // without checking it.
        ASSERT_NE(W, nullptr) << "the generated images of " << map_name() << " cannot be read";
    }
    virtual const char* map_name() const = 0;
};

// Each map's field is read once for its suite; every test's set-up then points the terrain at it.
class Tavrin : public MapsWorld {
public:
    // This runs before any fixture object exists, so it can't ask map_name() and repeats the key.
    // The two must agree, or the wrong map is loaded ahead.
    static void SetUpTestSuite() { world_load("tavrin"); }

protected:
    const char* map_name() const override { return "tavrin"; }
};
class Videz : public MapsWorld {
public:
    static void SetUpTestSuite() { world_load("videz"); }

protected:
    const char* map_name() const override { return "videz"; }
};

}  // namespace

TEST(MapsImages, GeneratedFilesAreValidPngs) {
    if (system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck is not installed";
    for (const char* f : {"tavrin_island.png", "tavrin_island_ortho.png", "videz_1m.png", "videz_cover.png"}) {
        std::string cmd = std::string("pngcheck -q ") + TV_RUN_DIR + "/assets/usgs/" + f + " >/dev/null";
        EXPECT_EQ(system(cmd.c_str()), 0) << f;
    }
}

TEST(MapsImages, GeneratorRepeatsItselfByteForByte) {
    tvtest::TmpDir dir("assetgen");
    std::string exe = std::string(TV_BINARY_DIR) + "/tools/assetgen";
    std::string cmd = exe + " " + dir.path + " maps >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    for (const char* f : {"tavrin_island.png", "tavrin_island_ortho.png", "videz_1m.png", "videz_cover.png"}) {
        std::string a, b;
        ASSERT_TRUE(file_read_all(dir.path + "/assets/usgs/" + f, &a)) << f;
        ASSERT_TRUE(file_read_all(std::string(TV_RUN_DIR) + "/assets/usgs/" + f, &b)) << f;
        // Comparing through EXPECT_TRUE keeps the two files' raw bytes out of the failure message.
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
}

TEST_F(Tavrin, ImagesHaveTheSizesTheGameReads) {
    EXPECT_EQ(W->ortho.w, W->ortho.h);
    EXPECT_GE(W->ortho.w, 2048);
    int black = 0;
    for (size_t i = 0; i < W->ortho.px.size(); i += 3)
        black += W->ortho.px[i] == 0 && W->ortho.px[i + 1] == 0 && W->ortho.px[i + 2] == 0;
    // A black pixel would be neither open nor forest to the colour tests, and so leave a hole in
    // both.
    EXPECT_EQ(black, 0) << "black reads as no data";
}

TEST_F(Tavrin, IslandEdgesAndSea) {
    const MapDef* m = W->m;
    int above = 0;
    // Walks the four edges at once. Corners are counted twice, which doesn't matter while the
    // expected count is 0.
    for (int i = 0; i < TERRAIN_N; ++i) {
        above += height_field[i] >= m->sea;
        above += height_field[(size_t)(TERRAIN_N - 1) * TERRAIN_N + i] >= m->sea;
        above += height_field[(size_t)i * TERRAIN_N] >= m->sea;
        above += height_field[(size_t)i * TERRAIN_N + TERRAIN_N - 1] >= m->sea;
    }
    EXPECT_EQ(above, 0) << "edge samples above the sea";
    Shore s = shore_build(m);
    int land = 0;
    for (float v : s.v) land += v == 0.0f;
    // The integer division rounds down, so passing takes at least 5530 of the 9216 cells.
    EXPECT_GE(land * 100 / 9216, 60) << "land cells " << land;
    EXPECT_EQ(s.cell, 85);
    EXPECT_GT(shore_distance(s, m->origin_x + 3600, m->origin_z + 3600), 0.0f);
    // With 85 m cells the grid ends between 4032 and 4080 m from the origin, so these two probes
    // lie on either side of its edge and exercise the off-grid part of shore_distance.
    float inside = shore_distance(s, m->origin_x + 4000, m->origin_z);
    float outside = shore_distance(s, m->origin_x + 4300, m->origin_z);
    EXPECT_GE(outside, inside);
    EXPECT_LE(outside - inside, 500.0f);
    Camp c = camp_choose(m);
    float fx, fz;
    camp_spot(c, pitch_angle(c, 0), 6.4f, &fx, &fz);
    EXPECT_EQ(shore_distance(s, fx, fz), 0.0f);
}

TEST_F(Tavrin, SwimmerWestIsHeldAtTheSwimLimit) {
    const MapDef* m = W->m;
    Shore s = shore_build(m);
    float cx = m->isle_cx, cz = m->isle_cz, coast = -1;
    for (float d = 600; d < 4200; d += 25) {
        // Water within 1500 m is passed over, so the coast found lies from 1525 m out. Together
        // with the limit below it has to be under 1800 m.
        if (d > 1500 && shore_distance(s, cx - d, cz) > 0) {
            coast = d;
            break;
        }
    }
    ASSERT_GT(coast, 0) << "no west coast";
    EXPECT_LT(coast, 1800.0f);
    // Heading west the swimmer stalls once the current is full; it must get there without landing.
    float x = cx - (coast - 60), farthest = 0;
    bool wet = false, landed = false, stalled = false;
    // Starts 60 m inland and moves west 0.25 m at a time. The step cap allows 10 km, so the loop
    // ends even if the limit is never met.
    for (int step = 0; step < 40000 && !stalled; ++step, x -= 0.25f) {
        float sd = shore_distance(s, x, cz);
        if (sd > 0) wet = true;
        // Land counts as a landing only after the swimmer has been in the water, so the dry start
        // doesn't trip it.
        if (wet && sd == 0) landed = true;
        farthest = std::max(farthest, sd);
        stalled = sd >= m->swim_r;
    }
    EXPECT_FALSE(landed);
    EXPECT_TRUE(stalled);
    EXPECT_GE(farthest, 0.7f * m->swim_r);
    // Shore distance changes by whole cells, so the stall can come past swim_r. Up to 60 m over is
    // accepted.
    EXPECT_LE(farthest, m->swim_r + 60);
}

TEST_F(Tavrin, LakesLieAtTheirLevels) {
    const MapDef* m = W->m;
    for (int i = 0; i < m->lk_n; ++i) {
        float L = m->lk_lvl[i];
        int dry_in = 0, low_rim = 0, n_in = 0;
        for (int a = 0; a < 72; ++a) {
            float t = a * 2 * PI / 72;
            // Fractions of the ellipse's radii. Inside 0.8 the bed must lie more than 0.5 m under
            // the level, while the strip from there to the edge is left untested.
            for (float r : {0.0f, 0.3f, 0.6f, 0.8f}) {
                float x = m->lk_cx[i] + r * m->lk_ex[i] * std::cos(t), z = m->lk_cz[i] + r * m->lk_ez[i] * std::sin(t);
                if (i == 0 && std::hypot(x - m->start_x, z - m->start_z) < 160) continue;  // the camp's point
                ++n_in;
                dry_in += hs(x, z) >= L - 0.5f;
            }
            // From the edge outward to 1.3 radii the ground must be above the lake's level, or the
            // water would have no bank to hold it.
            for (float r : {1.0f, 1.1f, 1.3f}) {
                float x = m->lk_cx[i] + r * m->lk_ex[i] * std::cos(t), z = m->lk_cz[i] + r * m->lk_ez[i] * std::sin(t);
                if (hs(x, z) <= L) {
                    ++low_rim;
                    printf("%s rim %.1f at (%.0f, %.0f) r %.1f: %.2f\n", m->lk_names[i].c_str(), L, x, z, r, hs(x, z));
                }
            }
        }
        EXPECT_EQ(dry_in, 0) << m->lk_names[i] << ": bed above its level at " << dry_in << " of " << n_in;
        EXPECT_EQ(low_rim, 0) << m->lk_names[i] << ": rim under its level";
        EXPECT_LT(hs(m->lk_cx[i], m->lk_cz[i]), L - 4) << m->lk_names[i];
    }
}

TEST_F(Tavrin, StartAndCamp) {
    const MapDef* m = W->m;
    EXPECT_EQ(water_body_at(m->start_x, m->start_z), 1) << "the start lies inside the main lake's ellipse";
    EXPECT_GT(hs(m->start_x, m->start_z), m->zoza_lvl + 1.2f);
    EXPECT_TRUE(ortho_is_open(m->start_x, m->start_z));
    Camp c = camp_choose(m);
    printf("camp at %.1f,%.1f rise %.2f wet %d\n", c.x, c.z, c.rise, c.wet);
    EXPECT_LE(c.rise, 2.6f);
    EXPECT_EQ(c.wet, 0);
    EXPECT_LE(slope_factor(c.x, c.z), 0.35f);
    for (int p = 0; p < 12; ++p) {
        float x, z;
        camp_spot(c, pitch_angle(c, p), 9, &x, &z);
        EXPECT_GT(hs(x, z), wl(x, z) + 1.0f) << "pitch " << p;
        EXPECT_LE(slope_factor(x, z), 0.25f) << "pitch " << p;
    }
    // Ground 12 m over the water within 870 m, gentle clear ground 36 to 300 m out.
    float sx, sz;
    camp_spot(c, pitch_angle(c, 0), 6.4f, &sx, &sz);
    bool high = false, gentle = false;
    // The !high test stops only the outer loop, so the current direction is finished first. That
    // costs time but can't change the result.
    for (int a = 0; a < 36 && !high; ++a)
        for (float d = 30; d <= 870; d += 30) {
            float x = sx + d * std::sin(a * PI / 18), z = sz + d * std::cos(a * PI / 18);
            if (hs(x, z) - wl(x, z) > 12) high = true;
        }
    for (int r = 3; r <= 25 && !gentle; ++r)
        for (int a = 0; a < 24; ++a) {
            float x = sx + 12 * r * std::sin(a * PI / 12), z = sz + 12 * r * std::cos(a * PI / 12);
            float dx = hs(x + 2, z) - hs(x - 2, z), dz = hs(x, z + 2) - hs(x, z - 2);
            // This is a true gradient, rise over run, unlike slope_factor: 0.25 here corresponds
            // to only about 0.03 there.
            if (hs(x, z) >= wl(x, z) + 2 && std::sqrt(dx * dx + dz * dz) / 4 <= 0.25f) gentle = true;
        }
    EXPECT_TRUE(high);
    EXPECT_TRUE(gentle);
}

TEST_F(Tavrin, ViewAheadAndTheLineToTown) {
    const MapDef* m = W->m;
    float y = m->start_yaw * PI / 180, h0 = hs(m->start_x, m->start_z);
    for (float d = 1; d <= 58; d += 1) {
        float x = m->start_x - d * std::sin(y), z = m->start_z - d * std::cos(y);
        EXPECT_LE(hs(x, z), h0 + 0.5f) << d << " m ahead";
        EXPECT_EQ(ortho_forest_of(ortho_color_at(x, z)), 0.0f) << d << " m ahead";
    }
    Town t = town_place(m);
    EXPECT_TRUE(t.sited);
    float len = std::hypot(t.x - m->start_x, t.z - m->start_z);
    // Stops at the town when it is nearer than 200 m, so ground beyond it isn't held to these
    // limits.
    for (float d = 0; d <= 200 && d <= len; d += 5) {
        float x = m->start_x + (t.x - m->start_x) * d / len, z = m->start_z + (t.z - m->start_z) * d / len;
        EXPECT_TRUE(dry_ground(x, z)) << d << " m toward the town";
        EXPECT_LT(slope_factor(x, z), 0.05f) << d << " m toward the town";
        if (d <= 30) {
            EXPECT_EQ(ortho_forest_of(ortho_color_at(x, z)), 0.0f) << d << " m toward the town";
        }
    }
    // A deer lined up 600 m out along the bearing to the town stands on dry land.
    float fx = m->start_x + (t.x - m->start_x) * 600 / len, fz = m->start_z + (t.z - m->start_z) * 600 / len;
    EXPECT_TRUE(dry_ground(fx, fz));
    // Some lines of sight around the camp are hidden by the ground.
    int blocked = 0;
    for (int p = 0; p < 9; ++p) {
        // p = 0 looks from the start itself and the other eight from a ring 250 m out. Viewpoints
        // under water are skipped.
        float ox = m->start_x + (p ? 250 * std::sin(p * PI / 4) : 0), oz = m->start_z + (p ? 250 * std::cos(p * PI / 4) : 0);
        if (hs(ox, oz) < wl(ox, oz)) continue;
        float eye = hs(ox, oz) + 1.6f;
        for (float r : {60.0f, 120.0f, 200.0f})
            for (int b = 0; b < 36; ++b) {
                float tx = ox + r * std::sin(b * PI / 18), tz = oz + r * std::cos(b * PI / 18);
                float th = hs(tx, tz) + 0.4f;
                // Checks the line from 5% to 92.5% of its length, which keeps the ground at both
                // ends from counting as an obstacle.
                for (int k = 2; k <= 37; ++k) {
                    float f = k / 40.0f;
                    // The sight line is interpolated from eye to target. From 51.6 m down to 41.6
                    // m it is at 46.6 m halfway, so ground there blocks it only above 47.1 m.
                    if (hs(ox + (tx - ox) * f, oz + (tz - oz) * f) > eye + (th - eye) * f + 0.5f) {
                        ++blocked;
                        break;
                    }
                }
            }
    }
    EXPECT_GT(blocked, 0);
}

TEST_F(Tavrin, LakeshoreSignSwimAndDrink) {
    const MapDef* m = W->m;
    Signs s = signs_place(m);
    float g = m->start_yaw * PI / 180;
    printf("lakeshore shore at %.0f m\n", s.shore_w);
    EXPECT_LT(s.shore_w, 140.0f);
    EXPECT_EQ(s.lakeside, 1);
    EXPECT_EQ(water_body_at(s.x[0], s.z[0]), 1);
    float walked = walk_in(s.x[0], s.z[0], g, 40);
    EXPECT_GE(walked, 0.0f);
    EXPECT_LE(walked, 22.0f) << "from the sign to swimming depth";
    int paces = 0;
    // Counts metres ahead of the sign, and ends at 61 when no bank is found, which the check below
    // then fails.
    for (; paces <= 60; ++paces)
        if (water_reachable_at(s.x[0] - paces * std::sin(g), s.z[0] - paces * std::cos(g))) break;
    EXPECT_LE(paces, 60) << "no drinkable bank ahead of the sign";
    float dx = s.x[0] - paces * std::sin(g) - m->start_x, dz = s.z[0] - paces * std::cos(g) - m->start_z;
    EXPECT_LE(std::hypot(dx, dz), 80.0f);
    bool deep = false;
    for (int d = 0; d < 200 && !deep; ++d) {
        float x = s.x[0] - d * std::sin(g), z = s.z[0] - d * std::cos(g);
        deep = wl(x, z) - hs(x, z) > 4;
    }
    EXPECT_TRUE(deep) << "no diving water within 200 m of the sign";
    // signs_place doesn't test sign 1 for dryness and may fall back to an untested spot, so all
    // four are checked here.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(dry_ground(s.x[i], s.z[i])) << "sign " << i;
}

TEST_F(Tavrin, FarCabinStandsClearOfTheCamp) { expect_far_cabin_clear_of_camp(W->m); }

TEST_F(Tavrin, TownAndDockReachTheWater) {
    const MapDef* m = W->m;
    Town t = town_place(m);
    EXPECT_EQ(t.wet, 1);
    EXPECT_LT(t.shore_q, 198.0f);
    expect_dock_walkable(t);
    EXPECT_GT(hs(t.x, t.z), wl(t.x, t.z) + 2);
}

TEST_F(Tavrin, EnoughForestAndStones) {
    const MapDef* m = W->m;
    Camp c = camp_choose(m);
    auto in_camp = [&](float x, float z, float margin) {
        return (x - c.x) * (x - c.x) + (z - c.z) * (z - c.z) < (14 + margin) * (14 + margin);
    };
    // Stones: the placement has no noise, so it is run as the game runs it.
    rnd_state = 29;
    auto unit = [] { return (float)(rnd_next() % 10000) / 10000.0f; };
    int stones = 0;
    for (float z = m->start_z - 800; z < m->start_z + 800; z += 5)
        for (float x = m->start_x - 800; x < m->start_x + 800; x += 5) {
            float jx = unit(), jz = unit(), accept = unit();
            // Four draws whose values aren't needed here. They come before any rejection, so each
            // cell uses seven numbers and the sequence stays in step.
            unit(), unit(), unit(), unit();
            float px = x + jx * 5, pz = z + jz * 5, above = hb(px, pz) - wl(px, pz);
            // The order matters: the shoreline minimum comes before the steepness cut and the
            // water rule last. Closed ground 1 m above the water goes from 0.3 to 0.4, and to 0.08
            // if it is also steep.
            float chance = ground_is_open(px, pz) ? 0.75f : 0.3f;
            if (above > 0.1f && above < 2.2f) chance = std::max(chance, 0.4f);
            if (slope_factor(px, pz) > 0.8f) chance *= 0.2f;
            if (above < 0.05f) chance = 0;
            if (!(accept < chance)) continue;
            if (in_camp(px, pz, 1)) continue;
            ++stones;
        }
    printf("stones %d\n", stones);
    EXPECT_GE(stones, 2900);
    // Trees: a lower bound of the planting's expected count, with the noise at its least helpful.
    double expect = 0;
    float z = m->tree_z0, c0 = 7.5f;
    while (z < m->tree_z1) {
        float x = m->tree_x0;
        while (x < m->tree_x1) {
            float q = (x - m->start_x) * (x - m->start_x) + (z - m->start_z) * (z - m->start_z);
            // Cells are 7.5 m within 1500 m of the start, 9 m up to 3000 m and 16 m beyond; q is a
            // squared distance. The value outlives the column loop, because the row step below
            // uses that of the last column.
            c0 = q > 9000000 ? 16 : (q > 2250000 ? 9 : 7.5f);
            float px = x + c0 / 2, pz = z + c0 / 2, h = hb(px, pz), sl = slope_factor(px, pz);
            int col = ortho_color_at(px, pz);
            float f = ortho_forest_of(col);
            float d = 0.75f * 0.55f;
            // The inputs are squared distances from the world's origin, so planting thins to 6%
            // within 200 m and is unaffected past 500 m.
            d *= 0.06f + 0.94f * smoothstep(40000, 250000, px * px + pz * pz);
            float lo = 0.15f * d;
            // Blends from a sparse floor to at least 0.9 by the photograph's forest value. With d
            // at its full 0.4125, f = 0 gives 0.06, f = 0.5 gives 0.48 and f = 1 gives 0.9.
            d = lo + (std::max(d, 0.9f) - lo) * f;
            // Together the two ramps leave slopes up to 0.25 untouched and allow no trees from
            // 0.45.
            d *= smoothstep(0.55f, 0.35f, sl) * (1 - smoothstep(0.25f, 0.45f, sl));
            d *= smoothstep(590, 490, h);
            float w = wl(px, pz) + 38.5f;
            // The 38.5 and the offsets combine to no trees below 24.1 m above the water and no
            // reduction from 26 m up.
            d *= smoothstep(w - 14.4f, w - 12.5f, h);
            // Also a squared distance: nothing grows within about 24 m of the start, and the limit
            // is gone by about 37 m.
            d *= smoothstep(600, 1400, q);
            float gr = std::min(1.0f, std::max(0, green_of(col)) / 22.0f);
            float p = d * (0.15f + 0.85f * smoothstep(0.15f, 0.5f, gr));
            if (ortho_is_open(px, pz)) p *= 0.05f;
            // Adds up chances instead of drawing trees, so the total is an expected count and
            // needs no random numbers.
            if (!in_camp(px, pz, 4)) expect += p * 0.62 * 0.8;
            x += c0;
        }
        z += c0;
    }
    printf("trees expected at least %.0f\n", expect);
    EXPECT_GE(expect, 3700 * 1.5);
}

TEST_F(Videz, TroutVeroOnItsBench) {
    const MapDef* m = W->m;
    float L0 = m->lk_lvl[0], cx = m->lk_cx[0], cz = m->lk_cz[0];
    EXPECT_GT(L0 - hs(cx, cz), 1.5f);
    // The start's water is the sea, while the lake tested here has its own level, so the walk
    // below must ask for the level at each point.
    EXPECT_EQ(wl(m->start_x, m->start_z), m->sea);
    float ux = m->start_x - cx, uz = m->start_z - cz, ul = std::hypot(ux, uz);
    ux /= ul, uz /= ul;
    float d = 0;
    for (; d < 260; d += 2)
        if (hs(cx + d * ux, cz + d * uz) >= wl(cx + d * ux, cz + d * uz)) break;
    EXPECT_LT(d, 260.0f);
    // Stands 4 m outside the shoreline found on the line from the lake to the start. The negated
    // arguments undo the (-sin, -cos) convention, so the yaw faces the lake's centre.
    float px = cx + (d + 4) * ux, pz = cz + (d + 4) * uz, yaw = std::atan2(-(cx - px), -(cz - pz));
    float walked = walk_in(px, pz, yaw, 60);
    EXPECT_GE(walked, 0.0f) << "no swimming water within a walk of the shore";
    int steps = 0;
    // True when the bed 2.5 m in front lies more than 0.15 m under the water.
    auto ahead = [&](float x, float z) {
        float ax = x - 2.5f * std::sin(yaw), az = z - 2.5f * std::cos(yaw);
        return hs(ax, az) < wl(ax, az) - 0.15f;
    };
    while (steps < 40 && !ahead(px - steps * std::sin(yaw), pz - steps * std::cos(yaw))) ++steps;
    EXPECT_LT(steps, 40);
    EXPECT_TRUE(water_reachable_at(px - steps * std::sin(yaw), pz - steps * std::cos(yaw)));
}

TEST_F(Videz, FarCabinStandsClearOfTheCamp) { expect_far_cabin_clear_of_camp(W->m); }

TEST_F(Videz, SignsCampTownAndTheSound) {
    const MapDef* m = W->m;
    Signs s = signs_place(m);
    printf("videz shore at %.0f m\n", s.shore_w);
    EXPECT_LT(s.shore_w, 140.0f);
    EXPECT_EQ(s.lakeside, 1);
    for (int i = 0; i < 4; ++i) EXPECT_GT(hs(s.x[i], s.z[i]), wl(s.x[i], s.z[i]) + 0.9f) << "sign " << i;
    float g = m->start_yaw * PI / 180;
    int steps = 0;
    auto ahead = [&](float x, float z) {
        float ax = x - 2.5f * std::sin(g), az = z - 2.5f * std::cos(g);
        return hs(ax, az) < wl(ax, az) - 0.15f;
    };
    while (steps < 150 && !ahead(s.x[0] - steps * std::sin(g), s.z[0] - steps * std::cos(g))) ++steps;
    EXPECT_LT(steps, 150) << "no cast into the sound from the Lakeshore sign";
    // The extra 2.5 m is the reach of the ahead test, so this asks about the very point that was
    // found wet. It must be body 0, where Tavrin's lakeshore sign expects 1.
    EXPECT_EQ(water_body_at(s.x[0] - (steps + 2.5f) * std::sin(g), s.z[0] - (steps + 2.5f) * std::cos(g)), 0);
    Camp c = camp_choose(m);
    printf("videz camp at %.1f,%.1f rise %.2f wet %d\n", c.x, c.z, c.rise, c.wet);
    // Videz is allowed far more unevenness than Tavrin's 2.6 m, though no ring sample may be near
    // the water there either.
    EXPECT_LE(c.rise, 8.0f);
    EXPECT_EQ(c.wet, 0);
    for (int p = 0; p < 12; ++p) {
        float x, z;
        camp_spot(c, pitch_angle(c, p), 9, &x, &z);
        EXPECT_GT(hs(x, z), wl(x, z) + 0.9f) << "pitch " << p;
    }
    Town t = town_place(m);
    EXPECT_TRUE(t.sited);
    EXPECT_EQ(t.wet, 1);
    expect_dock_walkable(t);
    EXPECT_TRUE(file_exists(std::string(TV_RUN_DIR) + "/" + m->cover));
    int forest = 0;
    for (int j = 0; j < W->cover.h; j += 8)
        for (int i = 0; i < W->cover.w; i += 8) forest += W->cover.px[((size_t)j * W->cover.w + i) * 3] > 128;
    EXPECT_GT(forest, 0);
}
