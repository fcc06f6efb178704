// lighting.glsl: helpers shared by the lit and the screen-space fragment stages. Samplers and
// uniform values come in as arguments; each stage declares its own uniforms.

const float LIT_PI = 3.14159265;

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

// Light reaching world point p through cascade c: 1 lit, 0 shadowed, 1 outside the cascade.
float lit_cascade_shadow(sampler2DArrayShadow maps, mat4 cascade_vp, int c, vec3 p, float bias) {
    vec4 q = cascade_vp * vec4(p, 1.0);
    vec3 s = q.xyz / q.w * 0.5 + 0.5;
    if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
    return texture(maps, vec4(s.xy, float(c), s.z - bias));
}

// Terrain texture coordinate of a world position over a square of half size h about origin.
vec2 lit_terrain_uv(vec2 xz, vec2 origin, float h) {
    return (xz - (origin - vec2(h))) / (2.0 * max(h, 1.0));
}
