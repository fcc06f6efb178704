// lighting.glsl: light shared by the lit and the screen-space fragment stages: the key light's
// cascaded shadow, the sky's diffuse light, and helpers whose samplers and values come in as
// arguments. Uniforms that a program does not use are dropped by the compiler; programs must not
// declare these uniforms again.
uniform sampler2DArrayShadow u_shadow;
uniform mat4 u_cascade_vp[5];
uniform float u_cascade_split[5];
uniform float u_cascade_range[5];
uniform float u_cascade_texel[5];
uniform int u_force_cascade;
// View depth of a world point p for the camera the cascades were fitted to: dot(xyz, p) + w.
uniform vec4 u_shadow_depth;
// 0 clear sky .. 1 overcast: under a thick cloud cover the sun casts no hard shadows.
uniform float u_shadow_fade;
uniform sampler2D u_irradiance;
uniform sampler2DArray u_prefilter;
uniform sampler2D u_brdf;
uniform float u_prefilter_levels;
uniform vec3 u_hand_pos;
uniform vec3 u_hand_color;
uniform vec3 u_hand_dir;
uniform float u_hand_cone;
uniform float u_hand_reach;
uniform vec3 u_fire_pos;
uniform vec3 u_fire_color;

// Where a world point lands in cascade c: map coordinates and depth, w <= 0 for an unset matrix.
vec4 cascade_coord(int c, vec3 p) {
    vec4 q = u_cascade_vp[c] * vec4(p, 1.0);
    if (q.w <= 0.0) return vec4(-1.0, -1.0, 2.0, 0.0);
    return vec4(q.xyz / q.w * 0.5 + 0.5, 1.0);
}

// The cascade the search for world point p starts at (see cascade_shadow), and the last it may
// read: the forced one for both where one is forced.
int cascade_first(vec3 p, out int last) {
    int first = 0;
    last = 4;
    if (u_force_cascade >= 0 && u_force_cascade < 5) {
        first = last = u_force_cascade;
    } else {
        float d = dot(u_shadow_depth.xyz, p) + u_shadow_depth.w;
        for (int c = 1; c < 4; c++)
            if (d >= u_cascade_split[c]) first = c;
    }
    return first;
}

// Where a world point p with normal n lands in cascade c, pushed off the surface by push texels of
// it (s as cascade_coord gives it, and the texel), and whether the map holds it clear of its edges.
bool cascade_holds(int c, vec3 p, vec3 n, float push, vec2 edge, out vec4 s, out float texel) {
    texel = max(u_cascade_texel[c], 1e-4);
    s = cascade_coord(c, p + n * texel * push);
    return !(s.w <= 0.0 || any(lessThan(s.xy, edge)) || any(greaterThan(s.xy, 1.0 - edge)) || s.z > 1.0);
}

// The lit fraction at s of cascade c (texel as cascade_holds gives it): four filtered compares o
// (half a texel of the maps) around it, less the cloud cover's fade.
float cascade_lit(vec4 s, int c, float texel, vec2 o) {
    float bias = texel * 2.0 / max(u_cascade_range[c], 1.0);
    float z = s.z - bias, layer = float(c);
    float lit = texture(u_shadow, vec4(s.xy + vec2(-o.x, -o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(o.x, -o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(-o.x, o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(o.x, o.y), layer, z));
    return mix(lit * 0.25, 1.0, u_shadow_fade);
}

// Lit fraction (0..1) of the key light at world point p with surface normal n, light direction l.
// The nearest cascade whose map holds the point is read, or the forced one; a point outside every
// map is lit. The search starts at the cascade before the one of the point's slice: the boxes of
// nearer ones reach the point only along the light, far from the casters drawn into them. The
// point is pushed off the surface by about a texel of its cascade, and four filtered compares
// around it soften the edge.
float cascade_shadow(vec3 p, vec3 n, vec3 l) {
    if (u_shadow_fade >= 1.0) return 1.0;
    int last;
    int first = cascade_first(p, last);
    vec2 size = max(vec2(textureSize(u_shadow, 0).xy), vec2(1.0));
    vec2 o = 0.5 / size;
    vec2 edge = 1.5 / size;
    float ndl = clamp(dot(n, l), 0.0, 1.0);
    float push = 1.0 + 1.5 * (1.0 - ndl);
    for (int c = first; c <= last; c++) {
        vec4 s;
        float texel;
        if (cascade_holds(c, p, n, push, edge, s, texel)) return cascade_lit(s, c, texel, o);
    }
    return 1.0;
}

// cascade_shadow for a point of the view the cascades were fitted to, without its loop (which the
// software renderer runs at about twice the cost of the same steps written out): the search stops
// after the third cascade, by when such a point lies in a map. Where all three miss, the point is
// lit, as it is where every map misses.
float cascade_shadow_seen(vec3 p, vec3 n, vec3 l) {
    if (u_shadow_fade >= 1.0) return 1.0;
    int last;
    int c = cascade_first(p, last);
    vec2 size = max(vec2(textureSize(u_shadow, 0).xy), vec2(1.0));
    vec2 edge = 1.5 / size;
    float ndl = clamp(dot(n, l), 0.0, 1.0);
    float push = 1.0 + 1.5 * (1.0 - ndl);
    vec4 s;
    float texel;
    bool held = cascade_holds(c, p, n, push, edge, s, texel);
    if (!held && c < last) held = cascade_holds(++c, p, n, push, edge, s, texel);
    if (!held && c < last) held = cascade_holds(++c, p, n, push, edge, s, texel);
    return held ? cascade_lit(s, c, texel, 0.5 / size) : 1.0;
}

// The sky's diffuse light (radiance) arriving on a surface facing n.
vec3 sky_light(vec3 n) {
    vec3 d = normalize(n);
    vec2 uv = vec2(atan(d.x, -d.z) / 6.2831853 + 0.5, acos(clamp(d.y, -1.0, 1.0)) / 3.14159265);
    return textureLod(u_irradiance, uv, 0.0).rgb;
}

const float LIT_PI = 3.14159265;

// The hand light reaching p: its irradiance on a surface facing it, with l the unit direction
// towards the light. A point light, or a spot round the hand light's direction when its cone is -1
// or more, fading to nothing at its reach.
vec3 hand_light_at(vec3 p, out vec3 l) {
    vec3 d = u_hand_pos - p;
    float l2 = dot(d, d);
    float r2 = u_hand_reach * u_hand_reach;
    l = vec3(0.0, 1.0, 0.0);
    if (l2 <= 0.0 || l2 >= r2) return vec3(0.0);
    l = d * inversesqrt(l2);
    float spot = 1.0;
    if (u_hand_cone >= -1.0) spot = smoothstep(u_hand_cone, u_hand_cone + 0.05, dot(-l, normalize(u_hand_dir)));
    float fade = 1.0 - l2 / r2;
    return u_hand_color * (spot * fade * fade / (1.0 + l2));
}

// The camp fire reaching p: a point light falling off with distance; l as for the hand light.
vec3 fire_light_at(vec3 p, out vec3 l) {
    vec3 d = u_fire_pos - p;
    float l2 = dot(d, d);
    l = vec3(0.0, 1.0, 0.0);
    if (l2 <= 0.0) return vec3(0.0);
    l = d * inversesqrt(l2);
    return u_fire_color / (1.0 + l2);
}

// The hand light's irradiance on a surface at p facing n.
vec3 hand_light(vec3 p, vec3 n) {
    vec3 l;
    vec3 e = hand_light_at(p, l);
    return e * max(dot(n, l), 0.0);
}

// The camp fire's irradiance on a surface at p facing n.
vec3 fire_light(vec3 p, vec3 n) {
    vec3 l;
    vec3 e = fire_light_at(p, l);
    return e * max(dot(n, l), 0.0);
}

// Position in view space of a screen point (uv 0..1) at a depth-buffer value.
vec3 lit_view_pos(mat4 inv_proj, vec2 uv, float depth) {
    vec4 p = inv_proj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}

// Position in the world of a screen point (uv 0..1) at a depth-buffer value.
vec3 lit_world_pos(mat4 inv_vp, vec2 uv, float depth) {
    vec4 p = inv_vp * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}

// Equirectangular coordinate of a direction in the image-based light maps: v = 0 straight up,
// u = 0.5 on the horizon along -z.
vec2 lit_equirect_uv(vec3 d) {
    return vec2(atan(d.x, -d.z) / (2.0 * LIT_PI) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / LIT_PI);
}

// The sky's radiance along direction d blurred to roughness rough: the two prefiltered layers
// round the roughness, blended. Black before the maps exist.
vec3 sky_radiance(vec3 d, float rough) {
    float top = max(u_prefilter_levels, 1.0) - 1.0;
    float layer = clamp(rough, 0.0, 1.0) * top;
    float l0 = floor(layer);
    vec2 uv = lit_equirect_uv(d);
    vec3 a = texture(u_prefilter, vec3(uv, l0)).rgb;
    vec3 b = texture(u_prefilter, vec3(uv, min(l0 + 1.0, top))).rgb;
    return mix(a, b, layer - l0);
}

// The sky's light mirrored by a surface facing n seen along v (towards the eye), with roughness
// rough and reflectance f0 at normal incidence: the blurred sky along the mirror direction times
// the split-sum table's scale and bias. Radiance, like sky_light. A mirror direction under the
// horizon meets the valley's ground, not the sky, so the light fades out below it.
vec3 sky_specular(vec3 n, vec3 v, float rough, vec3 f0) {
    float r = clamp(rough, 0.0, 1.0);
    vec3 d = reflect(-v, n);
    vec2 ab = texture(u_brdf, vec2(clamp(dot(n, v), 0.0, 1.0), r)).rg;
    return sky_radiance(d, r) * ((f0 * ab.x + ab.y) * smoothstep(-0.15, 0.1, d.y));
}

// Henyey-Greenstein phase function for the cosine between the light and the view ray.
float lit_hg_phase(float cos_t, float g) {
    float g2 = g * g;
    return (1.0 - g2) / (4.0 * LIT_PI * pow(max(1.0 + g2 - 2.0 * g * cos_t, 1e-4), 1.5));
}

// The shadow cascade for a view depth: the first whose split lies beyond it, the last one past
// every split, or the forced one.
int lit_cascade_of(float view_depth, float split[5], int forced) {
    if (forced >= 0 && forced < 5) return forced;
    for (int i = 0; i < 5; i++)
        if (view_depth < split[i]) return i;
    return 4;
}

// Light reaching a point whose clip coordinates in cascade c are q: 1 lit, 0 shadowed, 1 outside
// the cascade.
float lit_cascade_shadow_clip(sampler2DArrayShadow maps, vec4 q, int c, float bias) {
    vec3 s = q.xyz / q.w * 0.5 + 0.5;
    if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
    return texture(maps, vec4(s.xy, float(c), s.z - bias));
}

// Light reaching world point p through cascade c: 1 lit, 0 shadowed, 1 outside the cascade.
float lit_cascade_shadow(sampler2DArrayShadow maps, mat4 cascade_vp, int c, vec3 p, float bias) {
    return lit_cascade_shadow_clip(maps, cascade_vp * vec4(p, 1.0), c, bias);
}

// Terrain texture coordinate of a world position over a square of half size h about origin.
vec2 lit_terrain_uv(vec2 xz, vec2 origin, float h) {
    return (xz - (origin - vec2(h))) / (2.0 * max(h, 1.0));
}
