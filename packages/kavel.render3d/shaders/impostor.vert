// impostor.vert: far instances as billboards cut from a ring of baked views; the view is the one
// nearest the eye's azimuth about the instance in the model's own space.
layout(location = 0) in vec2 a_pos;  // x -0.5..0.5, y 0..1
layout(location = 1) in vec2 a_uv;
layout(location = 3) in vec4 a_inst0;  // x, y, z, scale
layout(location = 4) in vec4 a_inst1;  // sin yaw, cos yaw, var a, metres the card reaches below its base

uniform mat4 u_view_proj;
uniform float u_clip_y;
uniform mat4 u_light_vp;
uniform vec3 u_cam_pos;
uniform vec3 u_face_dir;
uniform float u_radius;
uniform float u_height;
uniform float u_tiles;

out float v_u;       // across the card, 0..1
out float v_below;   // metres of the card below the trunk's base (0 above it)
out float v_len;     // the card's height in metres, with what reaches below the base

out vec2 v_uv;
out vec3 v_pos;
out vec2 v_yaw;
out float v_var;

const float TAU = 6.28318531;

#ifdef GROUND_LOOKUP
// The height field and the terrain's level spacing: the card reaches down to the lowest ground the
// terrain's coarse far patches can draw under its trunk. Without GROUND_LOOKUP the instance carries
// that depth, found as its list was cut.
uniform sampler2D u_ts_height;
uniform float u_ts_half;
uniform vec2 u_ts_origin;
uniform vec2 u_ter_lod;  // range of the finest level, its vertex spacing

float ts_h(vec2 xz) {
    return textureLod(u_ts_height, (xz - (u_ts_origin - vec2(u_ts_half))) / (2.0 * u_ts_half), 0.0).r;
}

// The lowest height of the corners of the terrain cells around xz at the spacing the coarse
// patches have at this distance (and the next level, which they morph towards).
float drawn_ground_low(vec2 xz, float d) {
    float level = max(0.0, ceil(log2(max(d, 1.0) / u_ter_lod.x)));
    float cell = u_ter_lod.y * exp2(level + 1.0);
    vec2 o = u_ts_origin - vec2(u_ts_half);
    vec2 g = floor((xz - o) / cell) * cell + o;
    float low = min(min(ts_h(g), ts_h(g + vec2(cell, 0.0))), min(ts_h(g + vec2(0.0, cell)), ts_h(g + vec2(cell))));
    return mix(min(low, ts_h(xz)), 1e9, u_ter_lod.x <= 0.0 || u_ts_half <= 0.0);
}
#endif

void main() {
    vec3 base = a_inst0.xyz;
#ifdef SHADOW_PASS
    vec3 f = -u_face_dir;
#else
    vec3 f = base - u_cam_pos;
#endif
    f.y = 0.0;
    float fl = length(f);
    f = fl > 1e-4 ? f / fl : vec3(0.0, 0.0, 1.0);
    // The eye's direction from the instance, in model space (the yaw undone).
    vec3 e = -f;
    float s = a_inst1.x, c = a_inst1.y;
    vec2 em = vec2(e.x * c - e.z * s, e.x * s + e.z * c);
    float az = atan(em.x, -em.y);
    float tile = mod(floor(az / TAU * u_tiles + 0.5), u_tiles);
    // The azimuth the chosen tile was baked from, back in world space, so the card faces that view.
    float a = tile / u_tiles * TAU;
    vec2 vm = vec2(sin(a), -cos(a));
    vec3 vw = vec3(vm.x * c + vm.y * s, 0.0, -vm.x * s + vm.y * c);
    vec3 right = vec3(vw.z, 0.0, -vw.x);
    float sc = a_inst0.w;
    float below = 0.0;
#if defined(GROUND_LOOKUP) && !defined(SHADOW_PASS)
    below = clamp(base.y - drawn_ground_low(base.xz, distance(u_cam_pos, base)), 0.0, 40.0);
#elif !defined(SHADOW_PASS)
    below = a_inst1.w;
#endif
    float len = u_height * sc;
    float y = a_pos.y > 0.5 ? a_pos.y * len : -below;
    vec3 w = base + right * (a_pos.x * 2.0 * u_radius * sc) + vec3(0.0, y, 0.0);
    v_uv = vec2((tile + a_uv.x) / u_tiles, a_pos.y > 0.5 ? a_uv.y : -below / max(len, 1e-3));
    v_u = a_uv.x;
    v_below = a_pos.y > 0.5 ? 0.0 : below;
    v_len = len;
    v_pos = w;
    v_yaw = a_inst1.xy;
    v_var = a_inst1.z;
#ifdef SHADOW_PASS
    gl_Position = u_light_vp * vec4(w, 1.0);
#else
    gl_Position = u_view_proj * vec4(w, 1.0);
    gl_ClipDistance[0] = w.y - u_clip_y;  // the reflection drops what lies below the water
#endif
}
