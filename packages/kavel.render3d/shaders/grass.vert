// grass.vert: one blade of a grass tile. The instance number picks the blade (and, batched, the
// tile in the high 16 bits; culled, the slot of a blade the cull pass kept); blades fill each 16 m
// cell of the tile along a low-discrepancy sequence, so a tile that gains blades as the camera nears
// keeps the ones it had. The ground, the water, the snow line, steep slopes and the orthophoto shape
// and hide blades.
// Built with CULL_PASS it is the compute pass of the culled draw instead: it runs the same test of
// whether a blade stands, less the orthophoto's part, once per blade of the frame's tiles and writes
// each blade that may stand as a record of everything the draw needs of it (GRASS_REC_VEC4 vec4s,
// see BladeRec); the draw's own test then drops the ones the photo clears, and each of the blade's
// vertices only bends and offsets the blade's shape. On OpenGL (CULLED) the draw reads the records
// from the storage buffer in bunches; with CULL_RECORDS (Vulkan, whose vertex stage reads no storage
// buffers) the pass counts each record straight into the command's instances and the draw takes one
// blade an instance, its record as attributes.
#ifdef CULL_PASS
layout(local_size_x = 64) in;
// The frame's tiles (corner x, z, blades per cell, cells per edge) and each one's first blade, the
// kept blades' records and the indexed indirect command (its instance count in bunches of kept
// blades on OpenGL, in blades on Vulkan) followed by the number kept.
layout(std430, binding = 0) readonly buffer GrassTiles { vec4 cull_tiles[]; };
layout(std430, binding = 1) writeonly buffer GrassRecs { vec4 cull_recs[]; };
layout(std430, binding = 2) readonly buffer GrassStarts { uint cull_start[]; };
layout(std430, binding = 3) buffer GrassCmd { uint cull_cmd[6]; };
uniform int u_n_tiles;
uniform int u_total;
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
#ifdef TILES
uniform vec4 u_tiles[256];  // corner x, corner z, blades per cell, 0
#elif defined(CULL_RECORDS) && !defined(CULL_PASS)
#elif defined(CULLED)
// Written by the cull pass (see CULL_PASS above).
layout(std430, binding = 1) readonly buffer GrassRecs { vec4 cull_recs[]; };
layout(std430, binding = 3) readonly buffer GrassCmd { uint cull_cmd[6]; };
#elif !defined(CULL_PASS)
uniform vec2 u_tile;
uniform int u_per_cell;
#endif
uniform vec3 u_cam_pos;
uniform sampler2D u_ts_height;
uniform sampler2D u_ts_normal;
uniform float u_ts_half;
uniform vec2 u_ts_origin;
#ifndef CULL_PASS
uniform sampler2D u_ortho;
#endif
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

// Blades an instance of the per-tile draw holds (GRASS_BUNCH of grass.h).
const int GRASS_BUNCH = 32;
// vec4s of a kept blade's record (GRASS_REC_BYTES / 16 of grass.cpp).
const int GRASS_REC_VEC4 = 4;

// A blade as its place and the ground make it, before the orthophoto has its say.
struct BladeRec {
    vec3 root;
    float keep;     // what the ground lets grow here, 0..1
    float tall;     // height before the photo and keep scale it
    float tone;
    float cut;      // under this tall * keep * pixels per radian the blade shows as a speck
    float r2;       // the blade's second random value: its lean
    vec3 nrm;       // the lit normal, flat over the blade
    float wide;     // width, negative where the blade is mirrored to face the camera
    vec2 sc;        // sine and cosine of its facing
    vec2 wind;      // wind bend per metre of height
};

BladeRec blade_from(vec4 r0, vec4 r1, vec4 r2, vec4 r3) {
    return BladeRec(r0.xyz, r0.w, r1.x, r1.y, r1.z, r1.w, r2.xyz, r2.w, r3.xy, r3.zw);
}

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

    vec2 tuv = (xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half);
    float gy = textureLod(u_ts_height, tuv, 0.0).r;
    gn = normalize(ter_normal_of(textureLod(u_ts_normal, tuv, 0.0).rg));

    float dist = distance(u_cam_pos.xz, xz);
    float keep = 1.0 - smoothstep(0.85 * u_radius, u_radius, dist);
    if (dist >= u_cull || !present) keep = 0.0;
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
    b.tall = mix(0.22, 0.55, r1);
    b.tone = tone;
    b.cut = (1.0 + 1.5 * fract(r3 * 17.0)) * eye;
    b.r2 = r2;
    return keep >= 0.05;
}

// A blade under two or so pixels tall on the screen shows only as a speck of its bright tip: the far
// blades leave one by one, each at its own size, before they shrink to sparkle.
bool blade_seen(float tall, float keep, float cut) { return !(tall * keep * u_px_rad < cut && u_px_rad > 0.0); }

// A blade stays within 3 m of its root: one whose root lies farther than that outside a side of the
// view, or behind the camera, is dropped rather than clipped triangle by triangle.
bool blade_in_view(vec3 root) {
    vec4 cr = u_proj * (u_view * vec4(root, 1.0));
    float nx = length(vec2(u_proj[0][0], abs(u_proj[2][0]) + 1.0));
    float ny = length(vec2(u_proj[1][1], abs(u_proj[2][1]) + 1.0));
    return !(min(cr.w - abs(cr.x) + 3.0 * nx, cr.w - abs(cr.y) + 3.0 * ny) < 0.0 || cr.w < -3.0);
}

// The blade's facing, lit normal, width and wind, for a blade that stands.
void blade_shape(inout BladeRec b, vec3 gn, float r3) {
    vec2 xz = b.root.xz;
    float dist = distance(u_cam_pos.xz, xz);
    float spacing = u_s0 * (1.0 + dist / max(u_d0, 1e-3));
    // Far blades stand for more ground each, so they widen with the spacing.
    float wide = 0.035 * max(1.0, 0.6 * spacing / max(u_s0, 1e-3));
    float yaw = r3 * 6.2831853;
    float s = sin(yaw), c = cos(yaw);
    vec3 face = vec3(s, 0.0, c);
    // Seen from behind, the blade is mirrored so that its front face looks at the camera.
    if (dot(face, u_cam_pos - b.root) < 0.0) {
        wide = -wide;
        face = -face;
    }
    b.nrm = normalize(mix(face, gn, 0.6));
    b.wide = wide;
    b.sc = vec2(s, c);
    b.wind = wind_bend(xz, u_time, u_wind);
}

#ifdef CULL_PASS
// The test of blade i of the frame's tiles, counted across them; from the place of the blade to the
// verdict it is the vertex stage's own.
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
    if (!blade_stand(tile.xy, max(int(tile.z), 1), max(int(tile.w), 1), int(i - cull_start[lo]), true, b, gn, r3)) return;
    // The draw reads the photo through the texture's own filter, anisotropic where the settings ask,
    // which a compute shader does not reproduce (the software renderer spans the footprint between
    // invocations, blades metres apart, and runs for seconds): the pass keeps every blade the photo
    // could leave standing, at the tallest it could make it.
    float photo_tall = u_dbg == 0 && u_ortho_on > 0.5 ? 1.1 : 1.0;
    if (!blade_seen(b.tall * photo_tall, b.keep, b.cut) || !blade_in_view(b.root)) return;
    blade_shape(b, gn, r3);
#ifdef CULL_RECORDS
    uint at = atomicAdd(cull_cmd[1], 1u);
#else
    uint at = atomicAdd(cull_cmd[5], 1u);
    if ((at & 31u) == 0u) atomicMax(cull_cmd[1], at / 32u + 1u);
#endif
    uint o = at * uint(GRASS_REC_VEC4);
    cull_recs[o] = vec4(b.root, b.keep);
    cull_recs[o + 1u] = vec4(b.tall, b.tone, b.cut, b.r2);
    cull_recs[o + 2u] = vec4(b.nrm, b.wide);
    cull_recs[o + 3u] = vec4(b.sc, b.wind);
}

void main() {
    uint stride = gl_NumWorkGroups.x * 64u;
    for (uint i = gl_GlobalInvocationID.x; i < uint(u_total); i += stride) blade_test(i);
}
#else
void main() {
    BladeRec b;
    bool stands;
#if defined(CULL_RECORDS)
    // One kept blade an instance, its record from the cull pass.
    // The cull kept only these; the test on the record keeps the photo's branch below from resting on
    // uniforms alone (lavapipe compiles a variant for each set of values such a branch reads).
    b = blade_from(a_rec0, a_rec1, a_rec2, a_rec3);
    stands = b.keep >= 0.05;
#elif defined(CULLED)
    // Bunches as below, over the kept blades.
    int slot = gl_InstanceID * GRASS_BUNCH + (gl_VertexID >> 3);
    stands = uint(slot) < cull_cmd[5];
    int o = stands ? slot * GRASS_REC_VEC4 : 0;
    b = blade_from(cull_recs[o], cull_recs[o + 1], cull_recs[o + 2], cull_recs[o + 3]);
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
    vec3 gn;
    float r3;
    stands = blade_stand(tile.xy, per_cell, cells, blade, present, b, gn, r3);
#endif
    float tall = b.tall, keep = b.keep, tone = b.tone;
    if (stands && u_dbg == 0 && u_ortho_on > 0.5) {
        vec2 tuv = (b.root.xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half);
        vec3 c = textureLod(u_ortho, tuv, 0.0).rgb;
        float lum = dot(c, vec3(0.3, 0.59, 0.11));
        float green = clamp((c.g - 0.5 * (c.r + c.b)) * 8.0 + 0.5, 0.0, 1.0);
        keep *= 1.0 - smoothstep(0.55, 0.75, lum);
        // Needles, not grass, under the dark crowns of the forest.
        keep *= smoothstep(0.04, 0.07, lum);
        tall *= mix(0.6, 1.1, green);
        tone = mix(tone, green, 0.4);
    }
    stands = stands && keep >= 0.05 && blade_seen(tall, keep, b.cut);
#if !defined(CULLED) && !defined(CULL_RECORDS)
    // The cull pass has already dropped the blades outside the view.
    stands = stands && blade_in_view(b.root);
    if (stands) blade_shape(b, gn, r3);
#endif
    if (!stands) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // the whole blade lies outside the clip volume
        v_pos = vec3(0.0);
        v_nrm = vec3(0.0, 1.0, 0.0);
        v_h = 0.0;
        v_var = 0.0;
        return;
    }
    tall *= keep;
    float s = b.sc.x, c = b.sc.y;
    vec3 p = vec3(a_pos.x * b.wide, a_pos.y * tall, a_pos.z * tall * (0.6 + 0.8 * b.r2));
    vec3 w = vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);

    vec2 xz = b.root.xz;
    float t2 = a_pos.y * a_pos.y;
    vec2 bend = b.wind * t2 * tall;
    // No push (radius 0) fails the test as well: no branch on the push uniform alone.
    vec2 d = xz - u_push.xy;
    float pd = length(d);
    if (pd < u_push.z && pd > 1e-4) {
        float f = 1.0 - pd / u_push.z;
        bend += d / pd * f * 0.8 * tall * a_pos.y;
        w.y *= 1.0 - 0.55 * f;
    }
    w.xz += bend;
    w.y -= 0.5 * dot(bend, bend) / max(tall, 1e-3);

    vec3 world = b.root + w;
    v_pos = world;
    v_nrm = b.nrm;
    v_h = a_pos.y;
    v_var = tone;
    gl_Position = u_proj * (u_view * vec4(world, 1.0));
}
#endif
