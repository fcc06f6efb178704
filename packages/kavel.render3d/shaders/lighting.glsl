// lighting.glsl: light shared by the lit fragment programs: the key light's cascaded shadow and the
// sky's diffuse light. Uniforms that a program does not use are dropped by the compiler.
uniform sampler2DArrayShadow u_shadow;
uniform mat4 u_cascade_vp[5];
uniform float u_cascade_split[5];
uniform float u_cascade_range[5];
uniform float u_cascade_texel[5];
uniform int u_force_cascade;
uniform sampler2D u_irradiance;

// Where a world point lands in cascade c: map coordinates and depth, w <= 0 for an unset matrix.
vec4 cascade_coord(int c, vec3 p) {
    vec4 q = u_cascade_vp[c] * vec4(p, 1.0);
    if (q.w <= 0.0) return vec4(-1.0, -1.0, 2.0, 0.0);
    return vec4(q.xyz / q.w * 0.5 + 0.5, 1.0);
}

// Lit fraction (0..1) of the key light at world point p with surface normal n, light direction l.
// The nearest cascade whose map holds the point is read, or the forced one; a point outside every
// map is lit. The point is pushed off the surface by about a texel of its cascade, and four
// filtered compares around it soften the edge.
float cascade_shadow(vec3 p, vec3 n, vec3 l) {
    int first = 0, last = 4;
    if (u_force_cascade >= 0 && u_force_cascade < 5) first = last = u_force_cascade;
    vec2 size = max(vec2(textureSize(u_shadow, 0).xy), vec2(1.0));
    vec2 o = 0.5 / size;
    vec2 edge = 1.5 / size;
    for (int c = first; c <= last; c++) {
        float texel = max(u_cascade_texel[c], 1e-4);
        float ndl = clamp(dot(n, l), 0.0, 1.0);
        vec3 q = p + n * texel * (1.0 + 1.5 * (1.0 - ndl));
        vec4 s = cascade_coord(c, q);
        if (s.w <= 0.0 || any(lessThan(s.xy, edge)) || any(greaterThan(s.xy, 1.0 - edge)) || s.z > 1.0) continue;
        float bias = texel * 2.0 / max(u_cascade_range[c], 1.0);
        float z = s.z - bias, layer = float(c);
        float lit = texture(u_shadow, vec4(s.xy + vec2(-o.x, -o.y), layer, z));
        lit += texture(u_shadow, vec4(s.xy + vec2(o.x, -o.y), layer, z));
        lit += texture(u_shadow, vec4(s.xy + vec2(-o.x, o.y), layer, z));
        lit += texture(u_shadow, vec4(s.xy + vec2(o.x, o.y), layer, z));
        return lit * 0.25;
    }
    return 1.0;
}

// The sky's diffuse light (radiance) arriving on a surface facing n.
vec3 sky_light(vec3 n) {
    vec3 d = normalize(n);
    vec2 uv = vec2(atan(d.x, -d.z) / 6.2831853 + 0.5, acos(clamp(d.y, -1.0, 1.0)) / 3.14159265);
    return textureLod(u_irradiance, uv, 0.0).rgb;
}
