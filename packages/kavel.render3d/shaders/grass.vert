// grass.vert: one blade of a grass tile. The instance number picks the blade (and, batched, the
// tile in the high 16 bits; culled, the slot of a blade the cull pass kept); blades fill each 16 m
// cell of the tile along a low-discrepancy sequence, so a tile that gains blades as the camera nears
// keeps the ones it had. The ground, the water, the snow line, steep slopes and the orthophoto shape
// and hide blades.
// Built with CULL_PASS it is the compute pass of the culled draw instead: it runs the same test of
// whether a blade stands, less the orthophoto's part, once per blade of the frame's tiles and lists
// the blades that may; the draw's own test then drops the ones the photo clears.
// With CULL_RECORDS (Vulkan, whose vertex stage reads no storage buffers) the pass writes each kept
// blade whole (tile corner x, z, blades per cell * 16 + cells - 1, blade) and counts it straight into
// the command's instances; the draw takes one blade an instance and reads its record as an attribute.
#ifdef CULL_PASS
layout(local_size_x = 64) in;
// The frame's tiles (corner x, z, blades per cell, cells per edge) and each one's first blade, the
// kept blades as tile << 19 | blade, and the indexed indirect command (its instance count in bunches
// of kept blades) followed by the number kept.
layout(std430, binding = 0) readonly buffer GrassTiles { vec4 cull_tiles[]; };
#ifdef CULL_RECORDS
layout(std430, binding = 1) writeonly buffer GrassIds { vec4 cull_recs[]; };
#else
layout(std430, binding = 1) writeonly buffer GrassIds { uint cull_ids[]; };
#endif
layout(std430, binding = 2) readonly buffer GrassStarts { uint cull_start[]; };
layout(std430, binding = 3) buffer GrassCmd { uint cull_cmd[6]; };
uniform int u_n_tiles;
uniform int u_total;
#else
layout(location = 0) in vec3 a_pos;
#ifdef CULL_RECORDS
layout(location = 5) in vec4 a_kept;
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
layout(std430, binding = 0) readonly buffer GrassTiles { vec4 cull_tiles[]; };
layout(std430, binding = 1) readonly buffer GrassIds { uint cull_ids[]; };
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
    int blade = int(i - cull_start[lo]);
    vec2 corner = tile.xy;
    int per_cell = max(int(tile.z), 1);
    int cells = max(int(tile.w), 1);
    bool present = true;
#else
void main() {
#ifdef TILES
    // The batched path exists only where the instance index carries the draw's first instance.
    int inst = gl_InstanceIndex;
    vec4 tile = u_tiles[(inst >> 16) & 255];
    int blade = inst & 65535;
    vec2 corner = tile.xy;
    int per_cell = max(int(tile.z), 1);
    bool present = true;
    int cells = max(u_tile_cells, 1);
#elif defined(CULL_RECORDS)
    // One kept blade an instance, its record from the cull pass.
    int blade = int(a_kept.w);
    vec2 corner = a_kept.xy;
    int per_cell = max(int(a_kept.z) >> 4, 1);
    int cells = (int(a_kept.z) & 15) + 1;
    bool present = true;
#elif defined(CULLED)
    // Bunches as below, over the kept blades.
    int slot = gl_InstanceID * GRASS_BUNCH + (gl_VertexID >> 3);
    bool present = uint(slot) < cull_cmd[5];
    uint id = present ? cull_ids[slot] : 0u;
    vec4 tile = cull_tiles[id >> 19];
    int blade = int(id & 524287u);
    vec2 corner = tile.xy;
    int per_cell = max(int(tile.z), 1);
    int cells = max(int(tile.w), 1);
#else
    // Each instance draws a bunch of blades, 8 vertices each, in blade order; a tile's last bunch may
    // run past its blades.
    int blade = gl_InstanceID * GRASS_BUNCH + (gl_VertexID >> 3);
    vec2 corner = u_tile;
    int per_cell = max(u_per_cell, 1);
    int cells = max(u_tile_cells, 1);
    bool present = blade < cells * cells * per_cell;
#endif
#endif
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
    float r3 = rnd.z;

    vec2 tuv = (xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half);
    float gy = textureLod(u_ts_height, tuv, 0.0).r;
    vec3 gn = normalize(ter_normal_of(textureLod(u_ts_normal, tuv, 0.0).rg));

    float dist = distance(u_cam_pos.xz, xz);
    float spacing = u_s0 * (1.0 + dist / max(u_d0, 1e-3));

    // What the ground lets grow here, 0..1.
    float keep = 1.0 - smoothstep(0.85 * u_radius, u_radius, dist);
    if (dist >= u_cull || !present) keep = 0.0;
    float tall = mix(0.22, 0.55, r1);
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
        if (u_ortho_on > 0.5) {
#ifdef CULL_PASS
            // The draw reads the photo through the texture's own filter, anisotropic where the
            // settings ask, which a compute shader does not reproduce (the software renderer's spans
            // the footprint between invocations, blades metres apart, and runs for seconds): the pass
            // keeps every blade the photo could leave standing, at the tallest it could make it.
            tall *= 1.1;
#else
            vec3 c = textureLod(u_ortho, tuv, 0.0).rgb;
            float lum = dot(c, vec3(0.3, 0.59, 0.11));
            float green = clamp((c.g - 0.5 * (c.r + c.b)) * 8.0 + 0.5, 0.0, 1.0);
            keep *= 1.0 - smoothstep(0.55, 0.75, lum);
            // Needles, not grass, under the dark crowns of the forest.
            keep *= smoothstep(0.04, 0.07, lum);
            tall *= mix(0.6, 1.1, green);
            tone = mix(tone, green, 0.4);
#endif
        }
    } else {
        // Debug: every blade of the tile, toned by tile.
        tone = wind_hash(corner * 0.0137);
    }
    // A blade under two or so pixels tall on the screen shows only as a speck of its bright tip: the far
    // blades leave one by one, each at its own size, before they shrink to sparkle.
    float eye = distance(u_cam_pos, vec3(xz.x, gy, xz.y));
    if (tall * keep * u_px_rad < (1.0 + 1.5 * fract(r3 * 17.0)) * eye && u_px_rad > 0.0) keep = 0.0;
    // A blade stays within 3 m of its root: one whose root lies farther than that outside a side of
    // the view, or behind the camera, is dropped here rather than clipped triangle by triangle.
    vec4 cr = u_proj * (u_view * vec4(xz.x, gy, xz.y, 1.0));
    float nx = length(vec2(u_proj[0][0], abs(u_proj[2][0]) + 1.0));
    float ny = length(vec2(u_proj[1][1], abs(u_proj[2][1]) + 1.0));
    if (min(cr.w - abs(cr.x) + 3.0 * nx, cr.w - abs(cr.y) + 3.0 * ny) < 0.0 || cr.w < -3.0) keep = 0.0;
#ifdef CULL_PASS
    if (keep < 0.05) return;
#ifdef CULL_RECORDS
    uint at = atomicAdd(cull_cmd[1], 1u);
    cull_recs[at] = vec4(corner, float(per_cell * 16 + cells - 1), float(blade));
#else
    uint at = atomicAdd(cull_cmd[5], 1u);
    cull_ids[at] = (uint(lo) << 19) | uint(blade);
    if ((at & 31u) == 0u) atomicMax(cull_cmd[1], at / 32u + 1u);
#endif
}

void main() {
    uint stride = gl_NumWorkGroups.x * 64u;
    for (uint i = gl_GlobalInvocationID.x; i < uint(u_total); i += stride) blade_test(i);
}
#else
    if (keep < 0.05) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // the whole blade lies outside the clip volume
        v_pos = vec3(0.0);
        v_nrm = vec3(0.0, 1.0, 0.0);
        v_h = 0.0;
        v_var = 0.0;
        return;
    }
    tall *= keep;
    // Far blades stand for more ground each, so they widen with the spacing.
    float wide = 0.035 * max(1.0, 0.6 * spacing / max(u_s0, 1e-3));

    float yaw = r3 * 6.2831853;
    float s = sin(yaw), c = cos(yaw);
    vec3 face = vec3(s, 0.0, c);
    vec3 root = vec3(xz.x, gy, xz.y);
    vec3 p = vec3(a_pos.x * wide, a_pos.y * tall, a_pos.z * tall * (0.6 + 0.8 * r2));
    // Seen from behind, the blade is mirrored so that its front face looks at the camera.
    if (dot(face, u_cam_pos - root) < 0.0) {
        p.x = -p.x;
        face = -face;
    }
    vec3 w = vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);

    float t2 = a_pos.y * a_pos.y;
    vec2 bend = wind_bend(xz, u_time, u_wind) * t2 * tall;
    if (u_push.z > 0.0) {
        vec2 d = xz - u_push.xy;
        float pd = length(d);
        if (pd < u_push.z && pd > 1e-4) {
            float f = 1.0 - pd / u_push.z;
            bend += d / pd * f * 0.8 * tall * a_pos.y;
            w.y *= 1.0 - 0.55 * f;
        }
    }
    w.xz += bend;
    w.y -= 0.5 * dot(bend, bend) / max(tall, 1e-3);

    vec3 world = root + w;
    v_pos = world;
    v_nrm = normalize(mix(face, gn, 0.6));
    v_h = a_pos.y;
    v_var = tone;
    gl_Position = u_proj * (u_view * vec4(world, 1.0));
}
#endif
