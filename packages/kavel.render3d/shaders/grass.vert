// grass.vert: one blade of a grass tile. The instance number picks the blade (and, batched, the
// tile in the high 16 bits; culled, the slot of a blade the cull pass kept); blades fill each 16 m
// cell of the tile along a low-discrepancy sequence, so a tile that gains blades as the camera nears
// keeps the ones it had. The ground, the water, the snow line, steep slopes and the orthophoto shape
// and hide blades.
// Built with CULL_PASS it is the compute pass of the culled draw instead: it runs the whole test of
// whether a blade stands once per blade of the frame's tiles and writes each blade that does as a
// record of its shape (GRASS_REC_VEC4 vec4s, see BladeDraw), so that the draw drops nothing and each
// vertex only evaluates the shape at its height and projects it. Blades under GRASS_FAR_PX pixels
// tall go to a second draw of a blade with one segment (root and tip, two triangles): their records
// fill the buffer from its end down. On OpenGL (CULLED) the draws read the records in bunches; with
// CULL_RECORDS (Vulkan, whose vertex stage reads no storage buffers) the pass counts each record
// straight into its command's instances and the draws take one blade an instance, its record as
// attributes. The pass also finds the segments of a blade that cover no pixel centre of the target: a
// blade with none left is dropped. On Vulkan the draw folds the others onto a vertex of their
// neighbour, so that the rasterizer drops their triangles as having no area before setting them up;
// on OpenGL the pass sorts the blades by the run of segments they show into draws of meshes that hold
// only those segments (see blade_draw_of), so that no vertex or triangle of an empty one is set up.
#if defined(CULL_PASS) || !(defined(CULLED) || defined(CULL_RECORDS))
#define BLADE_TEST  // this stage decides which blades stand
#endif
#ifdef CULL_PASS
layout(local_size_x = 64) in;
// The frame's tiles (corner x, z, blades per cell, cells per edge) and each one's first blade, the
// kept blades' records, and indexed indirect commands (on Vulkan full blades, then far blades, their
// instance counts in blades; on OpenGL one a draw of blade_draw_of, in bunches), each followed by the
// number of blades it holds.
layout(std430, binding = 0) readonly buffer GrassTiles { vec4 cull_tiles[]; };
layout(std430, binding = 1) writeonly buffer GrassRecs { vec4 cull_recs[]; };
layout(std430, binding = 2) readonly buffer GrassStarts { uint cull_start[]; };
layout(std430, binding = 3) buffer GrassCmd { uint cull_cmd[]; };
uniform int u_n_tiles;
uniform int u_part_slots;  // OpenGL: slots of each of draws 2 to 7 (see blade_draw_of)
#ifdef CULL_RECORDS
// Where each command's count of blades lies: its instances.
const int GRASS_NEAR_COUNT = 1, GRASS_FAR_COUNT = 7;
#endif
#else
layout(location = 0) in vec3 a_pos;
#ifdef CULL_RECORDS
layout(location = 4) in vec4 a_rec0;
layout(location = 5) in vec4 a_rec1;
layout(location = 6) in vec4 a_rec2;
layout(location = 7) in vec4 a_rec3;
#endif
#endif

uniform mat4 u_view;
uniform mat4 u_proj;
#ifndef CULL_PASS
uniform mat4 u_proj_view;  // u_proj u_view: one product a vertex in place of two
#endif
uniform float u_time;
uniform float u_wind;
uniform vec3 u_push;
uniform vec3 u_clear;  // trodden ground: x, z, radius
uniform float u_cull;
uniform float u_s0;
uniform float u_d0;
uniform float u_radius;
uniform float u_px_rad;  // screen pixels per radian of the vertical field of view; 0 keeps every blade
uniform int u_dbg;
uniform int u_tile_cells;
uniform int u_total;  // blades the cull pass took; the far blades' records end there
// The left vertex of each level of the blade mesh, root to tip (grass_blade_geometry), then the far
// blade's tip: a folded vertex takes its neighbour's place bit for bit.
uniform vec4 u_blade_lv[5];
#ifdef CULL_PASS
uniform vec4 u_px_view;  // the target's viewport: x, y, width, height; width 0 keeps every segment
#endif
#ifdef TILES
uniform vec4 u_tiles[256];  // corner x, corner z, blades per cell, 0
#elif defined(CULL_RECORDS) && !defined(CULL_PASS)
#elif defined(CULLED)
// Written by the cull pass (see CULL_PASS above). The records come through a buffer texture: the
// software renderer's vertex stage fetches a vec4 of it in one gather, where it loads a storage
// buffer one lane and one word at a time.
uniform samplerBuffer u_recs;
layout(std430, binding = 3) readonly buffer GrassCmd { uint cull_cmd[]; };
uniform int u_far;  // this draw's mesh is the far blade's (4 vertices a blade, else 8)
// This draw's records: the slot of its first, the step to the next (1 or -1), the command word that
// holds their number and the slots it has (a number past them counts the blades sent elsewhere).
uniform int u_rec_first;
uniform int u_rec_step;
uniform int u_rec_count;
uniform int u_rec_slots;
#elif !defined(CULL_PASS)
uniform vec2 u_tile;
uniform int u_per_cell;
#endif
uniform vec3 u_cam_pos;
#ifdef BLADE_TEST
uniform sampler2D u_ts_height;
uniform sampler2D u_ts_normal;
uniform sampler2D u_ortho;
#endif
uniform float u_ts_half;
uniform vec2 u_ts_origin;
uniform float u_ortho_on;
uniform float u_zoza_level;
uniform float u_sea_level;
uniform vec4 u_zoza;  // lake centre x, z, extent x, z
uniform float u_snow_line;

#ifndef CULL_PASS
out vec3 v_pos;
flat out vec3 v_nrm;  // the same over the whole blade
out float v_h;
flat out float v_var;
#endif

// Blades an instance of the per-tile and culled draws holds (GRASS_BUNCH of grass.h).
const int GRASS_BUNCH = 32;
// Words of one culled draw's command and the number of blades after it (OpenGL, GRASS_CMD_STRIDE of
// grass.cpp).
const int GRASS_CMD_STRIDE = 6;
// vec4s of a kept blade's record (GRASS_REC_BYTES / 16 of grass.cpp).
const int GRASS_REC_VEC4 = 4;
// Blades under this many pixels tall are drawn with one segment.
const float GRASS_FAR_PX = 1.5;

// A blade as its place, the ground and the photo make it.
struct BladeRec {
    vec3 root;
    float keep;     // what the ground lets grow here, 0..1
    float tall;     // height before keep scales it
    float tone;
    float cut;      // under this tall * keep * pixels per radian the blade shows as a speck
    float r2;       // the blade's second random value: its lean
};

// A standing blade's shape: a vertex at height t (0 root, 1 tip) and side x of the blade mesh lies at
// root + (x side + t push + t^2 lean, t high - t^2 (drop.x + t drop.y + t^2 drop.z)) in x, y, z.
struct BladeDraw {
    vec3 root;
    float tone;
    vec2 side;   // across the blade; mirrored where it turns its front face to the camera
    vec2 push;   // the body's bend, per unit of height
    vec2 lean;   // the blade's curve and the wind's bend, per unit of height squared
    float high;  // the tip's height before the bend lowers it
    vec3 drop;   // how far the bend lowers it
    vec2 nrm;    // x and z of the lit normal, flat over the blade (its y is positive)
};

BladeDraw blade_unpack(vec4 r0, vec4 r1, vec4 r2, vec4 r3) {
    return BladeDraw(r0.xyz, r0.w, r1.xy, r1.zw, r2.xy, r2.z, vec3(r2.w, r3.xy), r3.zw);
}

// The vertex of the blade mesh at `a` on blade d, in world space.
vec3 blade_vertex(BladeDraw d, vec3 a) {
    float t = a.y, t2 = t * t;
    vec2 h = a.x * d.side + t * d.push + t2 * d.lean;
    float y = t * d.high - t2 * (d.drop.x + t * (d.drop.y + t * d.drop.z));
    return d.root + vec3(h.x, y, h.y);
}

// On Vulkan a record carries the blade's empty segments (bit s for segment s from the root) in the
// sign bits of three fields that are never negative: the tone, the height and the last term of the drop.
float blade_sign_set(float x, bool on) { return on ? uintBitsToFloat(floatBitsToUint(x) | 0x80000000u) : x; }
int blade_empty_take(inout BladeDraw d) {
    uvec3 s = floatBitsToUint(vec3(d.tone, d.high, d.drop.z)) >> 31u;
    d.tone = abs(d.tone);
    d.high = abs(d.high);
    d.drop.z = abs(d.drop.z);
    return int(s.x | (s.y << 1u) | (s.z << 2u));
}

#ifdef BLADE_TEST
// Blade `blade` of the tile with minimum corner `corner`: its place, random values and what the
// ground, water, snow and slope let grow there. Returns false where nothing grows.
bool blade_stand(vec2 corner, int per_cell, int cells, int blade, bool present, out BladeRec b,
                 out vec3 gn, out float r3) {
    int cell = wind_idiv(blade, per_cell);
    int k = blade - cell * per_cell;
    // Cells and blades are numbered in integers, so a blade's place and its random values come out
    // bit for bit the same whatever the compiler fuses or reorders.
    int row = wind_idiv(cell, cells);
    ivec2 ci = ivec2(floor(corner / 16.0 + 0.5)) + ivec2(cell - row * cells, row);
    vec2 cell_corner = vec2(ci) * 16.0;
    vec2 shift = wind_rand3(ivec3(ci, -1)).xy;
    vec2 xz = cell_corner + fract(wind_seq(k) + shift) * 16.0;

    vec3 rnd = wind_rand3(ivec3(ci, k));
    float r1 = rnd.x;
    float r2 = rnd.y;
    r3 = rnd.z;
    float tall = mix(0.22, 0.55, r1);
    float cut = 1.0 + 1.5 * fract(r3 * 17.0);

    float dist = distance(u_cam_pos.xz, xz);
    float keep = 1.0 - smoothstep(0.85 * u_radius, u_radius, dist);
    if (dist >= u_cull || !present) keep = 0.0;
    // The ground below only lowers `keep` and takes the root no nearer than `dist`: a blade too small
    // to show even so (see blade_kept and blade_seen) leaves before the ground is read.
    if (keep < 0.05 || (tall * 1.11 * keep * u_px_rad < cut * dist && u_px_rad > 0.0)) return false;

    vec2 tuv = (xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half);
    float gy = textureLod(u_ts_height, tuv, 0.0).r;
    gn = normalize(ter_normal_of(textureLod(u_ts_normal, tuv, 0.0).rg));
    float tone = r2;
    if (u_dbg == 0) {
        if (u_zoza.z != 0.0) {
            vec2 e = (xz - u_zoza.xy) / max(abs(u_zoza.zw), vec2(1e-3));
            if (dot(e, e) < 1.7 && gy < u_zoza_level + 0.25) keep = 0.0;
        }
        if (u_sea_level < 30000.0 && gy < u_sea_level + 0.6) keep = 0.0;
        keep *= 1.0 - smoothstep(u_snow_line - 40.0, u_snow_line, gy + r2 * 30.0);
        keep *= smoothstep(0.74, 0.86, gn.y);
        if (u_clear.z > 0.0) keep *= smoothstep(0.6 * u_clear.z, u_clear.z, distance(xz, u_clear.xy) + (r2 - 0.5) * 1.6);
    } else {
        // Debug: every blade of the tile, toned by tile.
        tone = wind_hash(corner * 0.0137);
    }
    vec3 root = vec3(xz.x, gy, xz.y);
    float eye = distance(u_cam_pos, root);
    b.root = root;
    b.keep = keep;
    b.tall = tall;
    b.tone = tone;
    b.cut = cut * eye;
    b.r2 = r2;
    return keep >= 0.05;
}

// The orthophoto under a point as the software renderer's anisotropic filter reads it in a vertex
// stage, where the footprint is a point: texels within one texel of it, weighted by a Gaussian of
// their squared distance taken from a 1024-step table. Read texel by texel, it comes out the same in
// the compute pass, which would otherwise span the footprint between invocations, blades metres apart.
vec3 photo_at(vec2 uv) {
    ivec2 size = textureSize(u_ortho, 0);
    vec2 tex = uv * vec2(size) - 0.5;
    int u0 = int(floor(tex.x - 1.0)), u1 = int(ceil(tex.x + 1.0));
    int v0 = int(floor(tex.y - 1.0)), v1 = int(ceil(tex.y + 1.0));
    float du = float(u0) - tex.x;
    float dq0 = (du * 2.0 + 1.0) * 1023.0;
    float q0 = du * du * 1023.0;
    vec3 sum = vec3(0.0);
    float den = 0.0;
    for (int v = v0; v <= v1; ++v) {
        float dv = float(v) - tex.y;
        float q = 1023.0 * dv * dv + q0;
        float dq = dq0;
        for (int u = u0; u <= u1; ++u) {
            int qi = int(q);
            if (qi <= 1023) {
                float w = exp(-2.0 * (float(max(qi, 0)) / 1023.0));
                sum += texelFetch(u_ortho, clamp(ivec2(u, v), ivec2(0), size - 1), 0).rgb * w;
                den += w;
            }
            q += dq;
            dq += 2046.0;
        }
    }
    return sum / max(den, 1e-6);
}

// What the photo makes of a blade: bright ground (rock, road, snow) and the dark crowns of the forest
// clear it, green ground makes it taller and greener.
void blade_photo(inout BladeRec b) {
    if (u_dbg != 0 || u_ortho_on <= 0.5) return;
    vec2 tuv = (b.root.xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half);
    vec3 c = photo_at(tuv);
    float lum = dot(c, vec3(0.3, 0.59, 0.11));
    float green = clamp((c.g - 0.5 * (c.r + c.b)) * 8.0 + 0.5, 0.0, 1.0);
    b.keep *= 1.0 - smoothstep(0.55, 0.75, lum);
    // Needles, not grass, under the dark crowns of the forest.
    b.keep *= smoothstep(0.04, 0.07, lum);
    b.tall *= mix(0.6, 1.1, green);
    b.tone = mix(b.tone, green, 0.4);
}

// A blade under two or so pixels tall on the screen shows only as a speck of its bright tip: the far
// blades leave one by one, each at its own size, before they shrink to sparkle.
bool blade_seen(BladeRec b) { return !(b.tall * b.keep * u_px_rad < b.cut && u_px_rad > 0.0); }

// The blade's width at the root. Far blades stand for more ground each, so they widen with the spacing.
float blade_width(vec2 xz) {
    float dist = distance(u_cam_pos.xz, xz);
    float spacing = u_s0 * (1.0 + dist / max(u_d0, 1e-3));
    return 0.035 * max(1.0, 0.6 * spacing / max(u_s0, 1e-3));
}

// How far from its root a vertex of the blade can lie, whatever the photo makes of it (at most 1.1
// times as tall): half its width across, the push (0.8 of its height), the curve and the wind's bend
// (see wind_bend: 0.093 of the wind strength) along the ground, and up or down its height and the
// drop of the bend.
float blade_reach(BladeRec b) {
    float tall = 1.11 * b.tall * b.keep;
    float wind = 0.0931 * abs(u_wind);
    float bend = 0.8 + wind;
    return 0.5 * blade_width(b.root.xz) + tall * (bend + 0.28 * (0.6 + 0.8 * b.r2) + 1.0 + 0.5 * bend * bend) + 0.05;
}

// A blade lies within `reach` of its root: one whose root lies farther than that outside a side of
// the view, or behind the camera, is dropped rather than clipped triangle by triangle.
bool blade_in_view(vec3 root, float reach) {
    vec4 cr = u_proj * (u_view * vec4(root, 1.0));
    float nx = length(vec2(u_proj[0][0], abs(u_proj[2][0]) + 1.0));
    float ny = length(vec2(u_proj[1][1], abs(u_proj[2][1]) + 1.0));
    return !(min(cr.w - abs(cr.x) + reach * nx, cr.w - abs(cr.y) + reach * ny) < 0.0 || cr.w < -reach);
}

// Whether blade `blade` of a tile stands once the photo had its say and is big enough and in view.
bool blade_kept(vec2 corner, int per_cell, int cells, int blade, bool present, out BladeRec b, out vec3 gn,
                out float r3) {
    if (!blade_stand(corner, per_cell, cells, blade, present, b, gn, r3)) return false;
    // The photo's read is the dearest part: blades out of view, or too small even at the most the
    // photo makes of them (1.1 times as tall), leave before it.
    BladeRec tallest = b;
    tallest.tall *= 1.11;
    if (!blade_in_view(b.root, blade_reach(b)) || !blade_seen(tallest)) return false;
    blade_photo(b);
    return b.keep >= 0.05 && blade_seen(b);
}

// A kept blade under GRASS_FAR_PX pixels tall on the screen is drawn with one segment.
bool blade_far(BladeRec b) { return u_px_rad > 0.0 && b.tall * b.keep * u_px_rad < GRASS_FAR_PX * distance(u_cam_pos, b.root); }

// The shape of a kept blade: its facing, lit normal, width, height, curve, wind and push.
BladeDraw blade_shape(BladeRec b, vec3 gn, float r3) {
    vec2 xz = b.root.xz;
    float wide = blade_width(xz);
    float yaw = r3 * 6.2831853;
    float s = sin(yaw), c = cos(yaw);
    vec3 face = vec3(s, 0.0, c);
    // Seen from behind, the blade is mirrored so that its front face looks at the camera.
    if (dot(face, u_cam_pos - b.root) < 0.0) {
        wide = -wide;
        face = -face;
    }
    float tall = b.tall * b.keep;
    vec2 wind = wind_bend(xz, u_time, u_wind) * tall;
    BladeDraw d;
    d.root = b.root;
    d.tone = b.tone;
    d.side = wide * vec2(c, -s);
    // The mesh's tip lies 0.28 t^2 off in its own +z.
    d.lean = 0.28 * tall * (0.6 + 0.8 * b.r2) * vec2(s, c) + wind;
    d.push = vec2(0.0);
    d.high = tall;
    vec2 away = xz - u_push.xy;
    float pd = length(away);
    if (pd < u_push.z && pd > 1e-4) {
        float f = 1.0 - pd / u_push.z;
        d.push = away / pd * f * 0.8 * tall;
        d.high *= 1.0 - 0.55 * f;
    }
    // The bend keeps the blade's length: it lowers the blade by half its square over the height.
    d.drop = vec3(dot(d.push, d.push), 2.0 * dot(wind, d.push), dot(wind, wind)) * (0.5 / max(tall, 1e-3));
    d.nrm = normalize(mix(face, gn, 0.6)).xz;
    return d;
}
#endif

#ifdef CULL_PASS
// Whether clip-space point c lies within the view volume, a little inside its faces.
bool clip_inside(vec4 c) { return all(lessThanEqual(abs(c.xyz), vec3(0.999 * c.w))); }

// The window positions of level `a` of the blade mesh on blade d: its left vertex in xy, the mirrored
// right one in zw. False when either lies near or behind the eye; `inside` turns false when either
// lies outside the view volume.
bool blade_level_px(BladeDraw d, vec3 a, out vec4 px, inout bool inside) {
    vec4 c0 = u_proj * (u_view * vec4(blade_vertex(d, a), 1.0));
    vec4 c1 = u_proj * (u_view * vec4(blade_vertex(d, vec3(-a.x, a.yz)), 1.0));
    inside = inside && clip_inside(c0) && clip_inside(c1);
    px = vec4(u_px_view.xy + (c0.xy / max(c0.w, 1e-3) * 0.5 + 0.5) * u_px_view.zw,
              u_px_view.xy + (c1.xy / max(c1.w, 1e-3) * 0.5 + 0.5) * u_px_view.zw);
    return min(c0.w, c1.w) > 1e-3;
}

// How near the rasterizer's rounding could bring a pixel centre to a triangle, well over it.
const float BLADE_PX_MARGIN = 1.0 / 32.0;

// The edges of triangle (a, b, c) as lines n.x x + n.y y + d, unit normals, pointing in for either
// way round of the triangle.
struct PxTriangle {
    vec3 nx, ny, d;
};
PxTriangle px_triangle(vec2 a, vec2 b, vec2 c) {
    vec3 ex = vec3(b.x - a.x, c.x - b.x, a.x - c.x), ey = vec3(b.y - a.y, c.y - b.y, a.y - c.y);
    vec3 inv = 1.0 / max(sqrt(ex * ex + ey * ey), vec3(1e-12));
    if (ex.x * ey.y - ey.x * ex.y < 0.0) inv = -inv;
    PxTriangle t;
    t.nx = -ey * inv;
    t.ny = ex * inv;
    t.d = -(t.nx * vec3(a.x, b.x, c.x) + t.ny * vec3(a.y, b.y, c.y));
    return t;
}

// Whether window point p lies in the triangle or within the margin of its edges.
bool px_near(PxTriangle t, vec2 p) { return all(greaterThanEqual(t.nx * p.x + t.ny * p.y + t.d, vec3(-BLADE_PX_MARGIN))); }

// Whether the segment between two levels (left and right vertex each, as blade_level_px gives them)
// covers no pixel centre: none lies in its box, or none of the few there (3 by 3 at most) lies in or
// near either of its triangles (those of grass_blade_geometry). Only the box's part over the viewport
// counts, which also keeps the centres' numbers in range.
bool blade_segment_empty(vec4 lo, vec4 hi) {
    vec2 vmin = u_px_view.xy - 1.0, vmax = u_px_view.xy + u_px_view.zw + 1.0;
    vec2 bmin = clamp(min(min(lo.xy, lo.zw), min(hi.xy, hi.zw)), vmin, vmax);
    vec2 bmax = clamp(max(max(lo.xy, lo.zw), max(hi.xy, hi.zw)), vmin, vmax);
    ivec2 c0 = ivec2(ceil(bmin - 0.5 - BLADE_PX_MARGIN)), c1 = ivec2(floor(bmax - 0.5 + BLADE_PX_MARGIN));
    ivec2 n = c1 - c0 + 1;
    if (n.x <= 0 || n.y <= 0) return true;
    if (n.x > 3 || n.y > 3) return false;
    PxTriangle t0 = px_triangle(lo.xy, lo.zw, hi.xy), t1 = px_triangle(lo.zw, hi.zw, hi.xy);
    bool near = false;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            vec2 p = vec2(c0 + ivec2(i, j)) + 0.5;
            near = near || (i < n.x && j < n.y && (px_near(t0, p) || px_near(t1, p)));
        }
    return !near;
}

// The segments of blade d that cover no pixel centre: bit s for segment s from the root; the far
// blade's one segment sets all three. A level near or behind the eye keeps every segment. `inside`
// tells whether every vertex of the full blade lies within the view volume (true when not measured,
// with several samples a pixel; of no meaning for a far blade).
int blade_empty_segments(BladeDraw d, bool far, out bool inside) {
    inside = true;
    if (u_px_view.z <= 0.0) return 0;
    vec4 p0, p1, p2, p3;
    bool ok = blade_level_px(d, u_blade_lv[0].xyz, p0, inside);
    if (far) return ok && blade_level_px(d, u_blade_lv[4].xyz, p1, inside) && blade_segment_empty(p0, p1) ? 7 : 0;
    ok = blade_level_px(d, u_blade_lv[1].xyz, p1, inside) && ok;
    ok = blade_level_px(d, u_blade_lv[2].xyz, p2, inside) && ok;
    ok = blade_level_px(d, u_blade_lv[3].xyz, p3, inside) && ok;
    if (!ok) return 0;
    return (blade_segment_empty(p0, p1) ? 1 : 0) | (blade_segment_empty(p1, p2) ? 2 : 0) |
           (blade_segment_empty(p2, p3) ? 4 : 0);
}

#ifndef CULL_RECORDS
// The OpenGL draw that takes a kept blade with empty segments `empty` (blade_empty_segments): 0 the
// full blade (also when only its middle segment is empty, which shows between the others), 1 the far
// blade's one segment, 2 to 6 the segments of levels 1 to 3, 0 to 2, 2 to 3, 1 to 2 and 0 to 1, and
// 7 the full blade of one that reaches out of the view volume: the software renderer clips a batch
// of triangles one by one when any of its vertices lies outside, so such blades keep to bunches of
// their own. The first u_total slots take draw 0 from the start up and draw 1 from the end down;
// after them each of draws 2 to 7 has u_part_slots. A blade whose draw is full goes to draw 0: its
// empty segments cover no pixel centre, so drawn they add nothing to the picture.
int blade_draw_of(bool far, int empty, bool inside) {
    const int by_empty[7] = int[7](0, 2, 0, 4, 3, 5, 6);
    return far ? 1 : inside ? by_empty[empty] : 7;
}
#endif

// The test of blade i of the frame's tiles, counted across them; from the place of the blade to the
// verdict it is the per-tile draw's own.
void blade_test(uint i) {
    // The tile: the last whose first blade is at or before i.
    int lo = 0, hi = u_n_tiles - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) >> 1;
        if (cull_start[mid] <= i) lo = mid;
        else hi = mid - 1;
    }
    vec4 tile = cull_tiles[lo];
    BladeRec b;
    vec3 gn;
    float r3;
    if (!blade_kept(tile.xy, max(int(tile.z), 1), max(int(tile.w), 1), int(i - cull_start[lo]), true, b, gn, r3)) return;
    BladeDraw d = blade_shape(b, gn, r3);
    const bool far = blade_far(b);
    bool inside;
    const int empty = blade_empty_segments(d, far, inside);
    if (empty == 7) return;  // it covers no pixel centre
    uint at;
#ifdef CULL_RECORDS
    d.tone = blade_sign_set(d.tone, (empty & 1) != 0);
    d.high = blade_sign_set(d.high, (empty & 2) != 0);
    d.drop.z = blade_sign_set(d.drop.z, (empty & 4) != 0);
    // Full blades from the first slot up, far ones from the last down.
    if (far) {
        uint k = atomicAdd(cull_cmd[GRASS_FAR_COUNT], 1u);
        at = uint(u_total) - 1u - k;
        atomicMin(cull_cmd[10], at);  // the far command's first instance
    } else {
        at = atomicAdd(cull_cmd[GRASS_NEAR_COUNT], 1u);
    }
#else
    int c = blade_draw_of(far, empty, inside);
    uint k = 0u;
    if (c >= 2) {
        k = atomicAdd(cull_cmd[c * GRASS_CMD_STRIDE + 5], 1u);
        if (k >= uint(u_part_slots)) c = 0;
    }
    if (c < 2) k = atomicAdd(cull_cmd[c * GRASS_CMD_STRIDE + 5], 1u);
    if ((k % uint(GRASS_BUNCH)) == 0u) atomicMax(cull_cmd[c * GRASS_CMD_STRIDE + 1], k / uint(GRASS_BUNCH) + 1u);
    at = c == 0 ? k : c == 1 ? uint(u_total) - 1u - k : uint(u_total + (c - 2) * u_part_slots) + k;
#endif
    uint o = at * uint(GRASS_REC_VEC4);
    cull_recs[o] = vec4(d.root, d.tone);
    cull_recs[o + 1u] = vec4(d.side, d.push);
    cull_recs[o + 2u] = vec4(d.lean, d.high, d.drop.x);
    cull_recs[o + 3u] = vec4(d.drop.yz, d.nrm);
}

void main() {
    uint stride = gl_NumWorkGroups.x * 64u;
    for (uint i = gl_GlobalInvocationID.x; i < uint(u_total); i += stride) blade_test(i);
}
#else
#ifdef CULL_RECORDS
// A full blade's vertex `a` with the empty segments folded away: the levels below the lowest segment
// that shows take the place of that segment's root vertex, those above the highest take the place of
// its left tip vertex; each folded triangle then has two or three vertices in one place. A middle
// segment folds only together with the root's or the tip's.
vec3 blade_fold(vec3 a, int empty) {
    if (empty == 0) return a;
    int level = int(a.y * 3.0 + 0.5);
    int lo = (empty & 1) != 0 ? ((empty & 2) != 0 ? 2 : 1) : 0;
    int hi = (empty & 4) != 0 ? (((empty & 2) != 0 && lo < 2) ? 1 : 2) : 3;
    if (level < lo) return u_blade_lv[lo].xyz;
    if (level > hi) return u_blade_lv[hi].xyz;
    return a;
}
#endif

void main() {
    BladeDraw d;
    vec3 a = a_pos;
    bool stands = true;
#if defined(CULL_RECORDS)
    // One kept blade an instance, its record from the cull pass.
    d = blade_unpack(a_rec0, a_rec1, a_rec2, a_rec3);
    a = blade_fold(a, blade_empty_take(d));
#elif defined(CULLED)
    // Bunches of the kept blades of this draw, 8 vertices each (4 for far ones), of which the mesh
    // takes those of the segments the blades show; a last bunch may run past them.
    int k = gl_InstanceID * GRASS_BUNCH + (u_far != 0 ? gl_VertexID >> 2 : gl_VertexID >> 3);
    stands = uint(k) < min(cull_cmd[u_rec_count], uint(u_rec_slots));
    int o = stands ? (u_rec_first + u_rec_step * k) * GRASS_REC_VEC4 : 0;
    d = blade_unpack(texelFetch(u_recs, o), texelFetch(u_recs, o + 1), texelFetch(u_recs, o + 2),
                     texelFetch(u_recs, o + 3));
#else
#ifdef TILES
    // The batched path exists only where the instance index carries the draw's first instance.
    int inst = gl_InstanceIndex;
    vec4 tile = u_tiles[(inst >> 16) & 255];
    int blade = inst & 65535;
    int per_cell = max(int(tile.z), 1);
    int cells = max(u_tile_cells, 1);
    bool present = true;
#else
    // Each instance draws a bunch of blades, 8 vertices each, in blade order; a tile's last bunch may
    // run past its blades.
    vec4 tile = vec4(u_tile, 0.0, 0.0);
    int blade = gl_InstanceID * GRASS_BUNCH + (gl_VertexID >> 3);
    int per_cell = max(u_per_cell, 1);
    int cells = max(u_tile_cells, 1);
    bool present = blade < cells * cells * per_cell;
#endif
    BladeRec b;
    vec3 gn;
    float r3;
    stands = blade_kept(tile.xy, per_cell, cells, blade, present, b, gn, r3);
    if (stands) {
        d = blade_shape(b, gn, r3);
        // A far blade as the culled draw's one segment: its middle vertices join the tip's, and the
        // triangles between them have no area.
        if (blade_far(b) && a.y > 0.0) a = vec3(a.x < 0.0 ? -0.06 : 0.06, 1.0, 0.28);
    }
#endif
    if (!stands) {
#ifdef CULLED
        // Past the draw's blades: every vertex in one place within the view, where the triangles have
        // no area, so that the software renderer does not clip the batch they are in.
        gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
#else
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // the whole blade lies outside the clip volume
#endif
        v_pos = vec3(0.0);
        v_nrm = vec3(0.0, 1.0, 0.0);
        v_h = 0.0;
        v_var = 0.0;
        return;
    }
    vec3 world = blade_vertex(d, a);
    v_pos = world;
    v_nrm = ter_normal_of(d.nrm);
    v_h = a.y;
    v_var = d.tone;
    gl_Position = u_proj_view * vec4(world, 1.0);
}
#endif
