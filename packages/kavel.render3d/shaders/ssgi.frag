// ssgi.frag: ambient occlusion and one bounce of indirect light in screen space. Rays into the
// hemisphere over each pixel's surface test the scene depth; where they meet a nearby surface the
// pixel is occluded and takes that surface's light from the previous frame. A short second ring of
// rays darkens contact creases. Out: rgb the indirect light, a the openness (1 open). The AO_ONLY
// variant, for when the tonemap takes no indirect light, gathers none.
in vec2 v_uv;
uniform sampler2D u_depth;
uniform sampler2D u_prev_color;
uniform float u_frame;
uniform mat4 u_inv_proj;
uniform mat4 u_proj;
uniform vec2 u_texel;
uniform float u_radius;     // metres
uniform float u_intensity;  // of the indirect light
uniform float u_contact;    // strength of the contact darkening, 0 off
out vec4 frag;

const int AO_TAPS = 12;
const int AO_CONTACT_TAPS = 4;
const float AO_GOLDEN = 2.39996323;

// View position of the texel o away from this pixel's (the edge texel past the border).
vec3 ao_pos_at(ivec2 at, ivec2 o, ivec2 size) {
    float d = texelFetch(u_depth, clamp(at + o, ivec2(0), size - 1), 0).r;
    return lit_view_pos(u_inv_proj, v_uv + vec2(o) * u_texel, d);
}

vec2 ao_project(vec3 p) {
    vec4 q = u_proj * vec4(p, 1.0);
    return q.xy / q.w * 0.5 + 0.5;
}

// View depth (z, negative) of the scene at uv from its depth value: the occlusion test needs no
// more of the point.
float ao_z(vec2 uv, float d) {
    vec4 q = u_inv_proj * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return q.z / q.w;
}

// Occlusion of one ray end s over the surface point p: 1 when the scene lies in front of s within
// reach. The screen point of the ray end and the depth value there come back in uv and d.
float ao_test(vec3 p, vec3 s, float reach, out vec2 uv, out float d) {
    uv = ao_project(s);
    d = 1.0;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
    d = textureLod(u_depth, uv, 0.0).r;
    float hz = ao_z(uv, d);
    float bias = 0.002 * -p.z + 0.01;
    float in_front = step(s.z + bias, hz);
    return in_front * smoothstep(0.0, 1.0, reach / max(abs(p.z - hz), 1e-4));
}

void main() {
    ivec2 size = textureSize(u_depth, 0);
    ivec2 at = ivec2(v_uv * vec2(size));
    float depth = texelFetch(u_depth, at, 0).r;
    if (depth >= 1.0) {
        frag = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec3 p = lit_view_pos(u_inv_proj, v_uv, depth);

    // Normal from the nearer neighbour on each axis, so silhouettes do not bend it.
    vec3 px1 = ao_pos_at(at, ivec2(1, 0), size), px0 = ao_pos_at(at, ivec2(-1, 0), size);
    vec3 py1 = ao_pos_at(at, ivec2(0, 1), size), py0 = ao_pos_at(at, ivec2(0, -1), size);
    vec3 dx = abs(px1.z - p.z) < abs(p.z - px0.z) ? px1 - p : p - px0;
    vec3 dy = abs(py1.z - p.z) < abs(p.z - py0.z) ? py1 - p : p - py0;
    vec3 n = normalize(cross(dx, dy));
    if (dot(n, p) > 0.0) n = -n;

    vec3 up = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 b = cross(n, t);
    float rnd = noise_ign(gl_FragCoord.xy, u_frame);
    float spin = rnd * 2.0 * LIT_PI;

    float occ = 0.0;
    vec3 gi = vec3(0.0);
    // The ray's turn about the normal, k golden angles past the spin: one turn of the golden angle a
    // ray instead of a sine and a cosine each.
    vec2 spin_cs = vec2(cos(spin), sin(spin));
    vec2 cs = spin_cs;
    const vec2 golden = vec2(cos(AO_GOLDEN), sin(AO_GOLDEN));
    for (int k = 0; k < AO_TAPS; k++) {
        float f = (float(k) + rnd) / float(AO_TAPS);
        float r = sqrt((float(k) + 0.5) / float(AO_TAPS));
        vec3 dir = t * (r * cs.x) + b * (r * cs.y) + n * sqrt(max(1.0 - r * r, 0.0));
        cs = vec2(cs.x * golden.x - cs.y * golden.y, cs.x * golden.y + cs.y * golden.x);
        vec3 s = p + dir * u_radius * mix(0.15, 1.0, f * f);
        vec2 uv;
        float hd;
        float o = ao_test(p, s, u_radius, uv, hd);
        occ += o;
#ifndef AO_ONLY
        if (o > 0.0) {
            vec3 to_hit = lit_view_pos(u_inv_proj, uv, hd) - p;
            float len = length(to_hit);
            if (len > 1e-4) gi += textureLod(u_prev_color, uv, 0.0).rgb * max(dot(n, to_hit / len), 0.0) * o;
        }
#endif
    }
    float ao = clamp(1.0 - occ / float(AO_TAPS), 0.0, 1.0);

    float contact = 0.0;
    float near_reach = u_radius * 0.15;
    // Four rays a quarter turn apart, the first an eighth of a turn past the spin.
    cs = vec2(spin_cs.x - spin_cs.y, spin_cs.x + spin_cs.y) * 0.70710678;
    for (int k = 0; k < AO_CONTACT_TAPS; k++) {
        vec3 dir = normalize(t * cs.x + b * cs.y + n * 0.5);
        cs = vec2(-cs.y, cs.x);
        vec2 uv;
        float hd;
        contact += ao_test(p, p + dir * near_reach * (0.5 + 0.5 * rnd), near_reach, uv, hd);
    }
    ao *= 1.0 - clamp(0.35 * u_contact * contact / float(AO_CONTACT_TAPS), 0.0, 0.6);

    gi *= u_intensity * 0.5 / float(AO_TAPS);
    frag = vec4(max(gi, vec3(0.0)), ao);
}
