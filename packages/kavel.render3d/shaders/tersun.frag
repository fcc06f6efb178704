// tersun.frag: how much of the sun reaches each terrain pixel (1 lit, 0 in shadow): the terrain's
// shadow on itself times the shadows that the trees, rocks and figures cast into the cascades.
uniform sampler2D u_normal;
uniform sampler2D u_tershadow;
uniform vec3 u_sun_dir;
in vec3 v_pos;
in vec2 v_tuv;
in float v_dist;
out vec4 frag;

// cascade_shadow with the same cascade search and the same four filtered compares, taken once after
// the search instead of inside it: the software rasterizer runs a loop's body for every pixel of a
// block until the last of them leaves, so compares in the body are paid for each cascade tried.
float ter_cascade_shadow(vec3 p, vec3 n, vec3 l) {
    if (u_shadow_fade >= 1.0) return 1.0;
    int first = 0, last = 4;
    if (u_force_cascade >= 0 && u_force_cascade < 5) {
        first = last = u_force_cascade;
    } else {
        float d = dot(u_shadow_depth.xyz, p) + u_shadow_depth.w;
        for (int c = 1; c < 4; c++)
            if (d >= u_cascade_split[c]) first = c;
    }
    vec2 size = max(vec2(textureSize(u_shadow, 0).xy), vec2(1.0));
    vec2 o = 0.5 / size;
    vec2 edge = 1.5 / size;
    float ndl = clamp(dot(n, l), 0.0, 1.0);
    int hit = -1;
    vec4 s = vec4(0.0);
    for (int c = first; c <= last; c++) {
        float texel = max(u_cascade_texel[c], 1e-4);
        s = cascade_coord(c, p + n * texel * (1.0 + 1.5 * (1.0 - ndl)));
        if (!(s.w <= 0.0 || any(lessThan(s.xy, edge)) || any(greaterThan(s.xy, 1.0 - edge)) || s.z > 1.0)) {
            hit = c;
            break;
        }
    }
    if (hit < 0) return 1.0;
    float bias = max(u_cascade_texel[hit], 1e-4) * 2.0 / max(u_cascade_range[hit], 1.0);
    float z = s.z - bias, layer = float(hit);
    float lit = texture(u_shadow, vec4(s.xy + vec2(-o.x, -o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(o.x, -o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(-o.x, o.y), layer, z));
    lit += texture(u_shadow, vec4(s.xy + vec2(o.x, o.y), layer, z));
    return mix(lit * 0.25, 1.0, u_shadow_fade);
}

// Ground under the reflection's water line is clipped by the vertex stage's clip distance: no discard
// here, which would hold the depth test back until after the shading of every hidden fragment.
void main() {
    float lit = mix(texture(u_tershadow, v_tuv).r, 1.0, u_shadow_fade);
    if (u_sun_dir.y <= 0.0) lit = 0.0;
    if (lit > 0.0) {
        vec3 n = normalize(ter_normal_of(textureLod(u_normal, v_tuv, 0.0).rg));
        lit *= ter_cascade_shadow(v_pos, n, normalize(u_sun_dir));
    }
    frag = vec4(lit, lit, lit, 1.0);
}
