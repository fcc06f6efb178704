// grass_cull.comp: runs grass.vert's test of whether a blade stands (ground, water, snow, slope,
// orthophoto, size on the screen, view) once per blade of the frame's tiles, and appends the kept
// blades to a list that one indirect draw of bunches then walks. Kept in step with grass.vert.
layout(local_size_x = 64) in;

layout(std430, binding = 0) readonly buffer GrassTiles { vec4 cull_tiles[]; };  // x, z, per cell, cells
layout(std430, binding = 1) writeonly buffer GrassIds { uint cull_ids[]; };     // tile << 19 | blade
layout(std430, binding = 2) readonly buffer GrassStarts { uint cull_start[]; }; // first blade of each tile
// Indexed indirect command (its instance count: bunches of 32 kept blades), then the number kept.
layout(std430, binding = 3) buffer GrassCmd { uint cull_cmd[6]; };

uniform int u_n_tiles;
uniform int u_total;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec3 u_clear;
uniform float u_cull;
uniform float u_radius;
uniform float u_px_rad;
uniform int u_dbg;
uniform vec3 u_cam_pos;
uniform sampler2D u_ts_height;
uniform sampler2D u_ts_normal;
uniform float u_ts_half;
uniform vec2 u_ts_origin;
uniform sampler2D u_ortho;
uniform float u_ortho_on;
uniform float u_zoza_level;
uniform float u_sea_level;
uniform vec4 u_zoza;
uniform float u_snow_line;

bool blade_stands(vec2 corner, int per_cell, int cells, int blade) {
    int cell = wind_idiv(blade, per_cell);
    int k = blade - cell * per_cell;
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

    float keep = 1.0 - smoothstep(0.85 * u_radius, u_radius, dist);
    if (dist >= u_cull) keep = 0.0;
    float tall = mix(0.22, 0.55, r1);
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
            vec3 c = textureLod(u_ortho, tuv, 0.0).rgb;
            float lum = dot(c, vec3(0.3, 0.59, 0.11));
            float green = clamp((c.g - 0.5 * (c.r + c.b)) * 8.0 + 0.5, 0.0, 1.0);
            keep *= 1.0 - smoothstep(0.55, 0.75, lum);
            keep *= smoothstep(0.04, 0.07, lum);
            tall *= mix(0.6, 1.1, green);
        }
    }
    float eye = distance(u_cam_pos, vec3(xz.x, gy, xz.y));
    if (tall * keep * u_px_rad < (1.0 + 1.5 * fract(r3 * 17.0)) * eye && u_px_rad > 0.0) keep = 0.0;
    vec4 cr = u_proj * (u_view * vec4(xz.x, gy, xz.y, 1.0));
    float nx = length(vec2(u_proj[0][0], abs(u_proj[2][0]) + 1.0));
    float ny = length(vec2(u_proj[1][1], abs(u_proj[2][1]) + 1.0));
    if (min(cr.w - abs(cr.x) + 3.0 * nx, cr.w - abs(cr.y) + 3.0 * ny) < 0.0 || cr.w < -3.0) keep = 0.0;
    return keep >= 0.05;
}

void main() {
    uint stride = gl_NumWorkGroups.x * 64u;
    for (uint i = gl_GlobalInvocationID.x; i < uint(u_total); i += stride) {
        // The tile: the last whose first blade is at or before i.
        int lo = 0, hi = u_n_tiles - 1;
        while (lo < hi) {
            int mid = (lo + hi + 1) >> 1;
            if (cull_start[mid] <= i) lo = mid;
            else hi = mid - 1;
        }
        vec4 t = cull_tiles[lo];
        int blade = int(i - cull_start[lo]);
        if (!blade_stands(t.xy, max(int(t.z), 1), max(int(t.w), 1), blade)) continue;
        uint at = atomicAdd(cull_cmd[5], 1u);
        cull_ids[at] = (uint(lo) << 19) | uint(blade);
        if ((at & 31u) == 0u) atomicMax(cull_cmd[1], at / 32u + 1u);
    }
}
